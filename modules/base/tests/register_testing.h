#pragma once
// What the register tests and benchmarks share: a call record carrying
// every right, and a module's form made and opened from its code as the
// library's entry makes it.
#include "modules/base/module_codes.h"
#include "platform/basekit/module_rights.h"
#include "platform/basekit/trecord.h"
#include "tests/support/form_testing/module_host.h"

#include <memory>

namespace tovix::base::testing {

inline tovix::basekit::Trecord recordFor(int code, const QString &rights = QStringLiteral("11111111111"))
{
    tovix::basekit::Trecord r = tovix::testing::moduleRecord(code);
    tovix::basekit::putRights(r, tovix::basekit::ModuleRights::fromText(rights));
    return r;
}

// The form of the code, initialised with recordFor(code); null when the code
// has no form of that class.
template <class Form>
std::unique_ptr<Form> openModule(int code)
{
    for (const BaseModule &m : baseModules())
        if (m.code == code) {
            std::unique_ptr<Form> f(dynamic_cast<Form *>(m.create(nullptr)));
            if (f)
                f->InitForm(recordFor(code));
            return f;
        }
    return nullptr;
}

} // namespace tovix::base::testing
