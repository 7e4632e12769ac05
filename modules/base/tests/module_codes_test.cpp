// The library's entry: which form each module code opens, and the answer to
// the codes it does not open.
#include "tests/support/form_testing/form_test.h"

#include "modules/base/module_codes.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/module_host.h"

#include <QPointer>
#include <memory>

extern "C" void ProcDLL1(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;

namespace {

class FakeHost : public ModuleHost {
public:
    QWidget frameWidget;
    std::vector<QPointer<QWidget>> added;
    QWidget *frame() override { return &frameWidget; }
    void addModuleForm(QWidget *form) override { added.emplace_back(form); }
    void redrawFrame() override {}
};

Trecord recordFor(int code)
{
    Trecord r;
    r.modcode = code;
    r.str[0] = QString::number(code);
    return r;
}

class BaseEntry : public tovix::testing::DbFormTest {};

TEST_F(BaseEntry, CodesOutsideTheTableAnswerInThePlainBox)
{
    for (int code : {101, 102, 109, 0, 200}) {
        SCOPED_TRACE(code);
        sink->clear();
        FakeHost host;
        const Trecord r = recordFor(code);
        ProcDLL1(&r, &host);
        EXPECT_TRUE(host.added.empty());
        EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base_Common *>().isEmpty());
        ASSERT_EQ(sink->messages().size(), 1u);
        EXPECT_EQ(sink->lastText(), "模块未制作" + QString::number(code));
    }
}

} // namespace
