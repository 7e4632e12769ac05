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

TEST_F(BaseEntry, EachCodeOpensItsListWithItsCaption)
{
    struct Case {
        int code;
        const char *form, *caption;
    };
    const Case cases[] = {
        {103, "TB003", "计量单位资料"},
        {104, "TB004", "类别资料设定"},
        {107, "TB007", "仓库基本资料"},
        {108, "TB008", "部门基本资料"},
        {111, "TB006", "区域详细划分"},
        {112, "TB002", "公司职员"},
        {123, "TB123", "送货方式资料"},
        {124, "TB124", "付款方式"},
        {125, "TB125", "货币基本资料"},
    };
    // A filter shown on opening is cancelled.
    ScopedModalDriver driver([](TFrm_Base &f) { f.setModalResult(mrCancel); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        FakeHost host;
        const Trecord r = recordFor(c.code);
        ProcDLL1(&r, &host);
        ASSERT_EQ(host.added.size(), 1u);
        auto *form = qobject_cast<TFrm_Base_Common *>(host.added.front().data());
        ASSERT_TRUE(form);
        EXPECT_EQ(QString::fromLatin1(form->metaObject()->className()).section(':', -1), c.form);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->Tag, c.code);
        EXPECT_EQ(form->parentWidget(), &host.frameWidget);
        EXPECT_EQ(form->UserParam1, QString::number(c.code));
        // Each call makes a new form.
        ProcDLL1(&r, &host);
        ASSERT_EQ(host.added.size(), 2u);
        EXPECT_NE(host.added[0], host.added[1]);
    }
}

} // namespace
