#pragma once
// Opening a module in a test as the host opens it: a host stand-in, the call
// record for a code and rights, and the module's form opened through any
// library's entry.
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/module_host.h"
#include "platform/basekit/module_rights.h"
#include "platform/basekit/trecord.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace tovix::testing {

// Records the forms a module adds to its frame and the redraws it asks for.
class RecordingHost : public tovix::basekit::ModuleHost {
public:
    QWidget frameWidget;
    std::vector<QPointer<QWidget>> forms;
    int redraws = 0;
    QWidget *frame() override { return &frameWidget; }
    void addModuleForm(QWidget *form) override { forms.emplace_back(form); }
    void redrawFrame() override { ++redraws; }
};

// Every right of a module.
inline const QString kAllRights = QStringLiteral("11111111111");

// The record a host passes for the module of code: the rights as their text
// ("1" or "0" per right, in order; none when empty).
inline tovix::basekit::Trecord moduleRecord(int code, const QString &rights = {})
{
    tovix::basekit::Trecord r;
    r.modcode = code;
    r.str[0] = QString::number(code);
    if (!rights.isEmpty())
        tovix::basekit::putRights(r, tovix::basekit::ModuleRights::fromText(rights));
    return r;
}

// Calls the library's entry for code in host, as the host does; answer (when
// given) drives the dialogs shown while the module opens (a list's filter). The first form
// of class Form the module put into the frame, or null.
template <class Form>
Form *openHosted(tovix::basekit::ModuleEntry entry, RecordingHost &host, int code, const QString &rights = kAllRights,
                 const tovix::basekit::ModalDriver &answer = {})
{
    const tovix::basekit::Trecord r = moduleRecord(code, rights);
    if (answer) {
        tovix::basekit::ScopedModalDriver driver(answer);
        entry(&r, &host);
    } else {
        entry(&r, &host); // the test's own driver, if any, answers
    }
    auto forms = host.frameWidget.findChildren<Form *>(Qt::FindDirectChildrenOnly);
    return forms.isEmpty() ? nullptr : forms.front();
}

// The same with every right, the form taken out of the host as a window of
// its own; null when the code opens no form of that class.
template <class Form>
std::unique_ptr<Form> openModule(tovix::basekit::ModuleEntry entry, int code,
                                 const tovix::basekit::ModalDriver &answer = {})
{
    RecordingHost host;
    Form *form = openHosted<Form>(entry, host, code, kAllRights, answer);
    if (form)
        form->setParent(nullptr, form->windowFlags());
    return std::unique_ptr<Form>(form);
}

} // namespace tovix::testing
