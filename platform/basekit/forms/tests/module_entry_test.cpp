// The module-entry mechanism with a fake host.
#include "tests/support/form_testing/form_test.h"

#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/module_entry.h"

#include <QPointer>

using namespace tovix::basekit;
using tovix::testing::FormTest;

namespace {

class FakeHost : public ModuleHost {
public:
    QWidget frameWidget;
    std::vector<QWidget *> added;
    std::vector<std::string> calls;
    QWidget *frame() override { return &frameWidget; }
    void addModuleForm(QWidget *form) override
    {
        added.push_back(form);
        calls.push_back("add");
    }
    void redrawFrame() override { calls.push_back("redraw"); }
};

struct Seen {
    int inits = 0;
    QString firstParam, moduleParam;
    int modcode = 0;
    QPointer<QWidget> form;
};
Seen g_seen;

class ListForm : public TFrm_Base_Common {
public:
    using TFrm_Base_Common::TFrm_Base_Common;
    void InitForm(const Trecord &r) override
    {
        TFrm_Base_Common::InitForm(r);
        ++g_seen.inits;
        g_seen.firstParam = UserParam1;
        g_seen.modcode = record()->modcode;
        g_seen.form = this;
    }
};

class DialogModule : public TFrm_Base_Dialog {
public:
    using TFrm_Base_Dialog::TFrm_Base_Dialog;
    void InitForm(const Trecord &r) override
    {
        g_seen.moduleParam = UserParam1; // set before InitForm
        TFrm_Base_Common::InitForm(r);
        ++g_seen.inits;
        g_seen.form = this;
    }
};

// Reads the user parameters before its base's InitForm sets them.
class ParamsFirstForm : public TFrm_Base_Common {
public:
    using TFrm_Base_Common::TFrm_Base_Common;
    void InitForm(const Trecord &r) override
    {
        g_seen.moduleParam = UserParam1 + "/" + UserParam6;
        TFrm_Base_Common::InitForm(r);
        ++g_seen.inits;
        g_seen.form = this;
    }
};

Trecord recordFor(int code)
{
    Trecord r;
    r.modcode = code;
    r.str[0] = QString::number(code);
    r.str[5] = "1";
    return r;
}

class ModuleEntry : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        g_seen = {};
    }
};

TEST_F(ModuleEntry, CodesOpenTheirFormsTheWayTheirKindSays)
{
    ModuleTable table;
    table.list(201, [](QWidget *o) { return new ListForm(o); })
        .list(902, [](QWidget *o) { return new ListForm(o); }, true)
        .dialog(901, [](QWidget *o) { return new DialogModule(o); })
        .nothing(612)
        .list(233, [](QWidget *o) { return new ListForm(o); }, false, [](const Trecord &) {
            DISPINFO("系统检测到您只登记一个仓库,调拔功能必须存在多个仓库方可使用!", MsgNotice);
            return false;
        });

    struct Case {
        const char *name;
        int code;
        std::vector<std::string> calls;
        int inits;
        int tag;
        QString message;
        bool formLeft;
    };
    const Case cases[] = {
        {"list module", 201, {"add"}, 1, 201, "", true},
        {"dialog module", 901, {"redraw"}, 1, 0, "", false},
        {"accepted without a form", 612, {}, 0, 0, "", false},
        {"refused by its check", 233, {}, 0, 0, "系统检测到您只登记一个仓库,调拔功能必须存在多个仓库方可使用!", false},
        {"unknown code", 999, {}, 0, 0, "模块未制作999", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_seen = {};
        sink->clear();
        FakeHost host;
        int modalShown = 0;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            ++modalShown;
            EXPECT_EQ(f.Tag, 0);
            f.setModalResult(mrOk);
        });
        table.open(recordFor(c.code), host);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(g_seen.inits, c.inits);
        EXPECT_EQ(sink->lastText(), c.message);
        EXPECT_EQ(bool(g_seen.form), c.formLeft);
        if (c.formLeft) {
            auto *f = static_cast<TFrm_Base *>(g_seen.form.data());
            EXPECT_EQ(f->Tag, c.tag);
            EXPECT_EQ(f->parent(), &host.frameWidget);
            EXPECT_EQ(g_seen.firstParam, QString::number(c.code));
            EXPECT_EQ(g_seen.modcode, c.code);
        }
        if (c.code == 901) {
            EXPECT_EQ(modalShown, 1);
            EXPECT_EQ(g_seen.moduleParam, "901");
            EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base *>().empty());
        }
    }
}

TEST_F(ModuleEntry, SingleInstanceShowsTheOpenFormAgain)
{
    ModuleTable table;
    table.list(902, [](QWidget *o) { return new ListForm(o); }, true)
        .list(201, [](QWidget *o) { return new ListForm(o); });
    FakeHost host;
    table.open(recordFor(902), host);
    table.open(recordFor(902), host);
    table.open(recordFor(201), host);
    table.open(recordFor(201), host);
    ASSERT_EQ(host.added.size(), 4u);
    EXPECT_EQ(host.added[0], host.added[1]);
    EXPECT_NE(host.added[2], host.added[3]);
    EXPECT_EQ(g_seen.inits, 3);

    // Closed, the single instance is gone and the next call makes a fresh one;
    // a closed list of the other kind is not the entry's to free.
    QPointer<QWidget> single = host.added[0];
    QPointer<QWidget> other = host.added[2];
    single->close();
    other->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(single.isNull());
    EXPECT_FALSE(other.isNull());
    table.open(recordFor(902), host);
    ASSERT_EQ(host.added.size(), 5u);
    EXPECT_TRUE(host.added[4]);
    EXPECT_EQ(g_seen.inits, 4);
}

TEST_F(ModuleEntry, RowsOpenTheirFormsAsTheirKindSaysUnderTheirCaptions)
{
    ModuleTable table;
    table.add({listModule<ListForm>(201, "销售订单"), singleListModule<ListForm>(902, "系统模块设定")})
        .add(dialogModule<DialogModule>(931, "备份/还原"));

    struct Case {
        int code;
        const char *caption;
        std::vector<std::string> calls; // of two calls
        bool sameForm;
    };
    const Case cases[] = {
        {201, "销售订单", {"add", "add"}, false},
        {902, "系统模块设定", {"add", "add"}, true},
        {931, "备份/还原", {"redraw", "redraw"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        FakeHost host;
        QStringList modalTitles;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            modalTitles << f.windowTitle();
            f.setModalResult(mrCancel);
        });
        table.open(recordFor(c.code), host);
        table.open(recordFor(c.code), host);
        EXPECT_EQ(host.calls, c.calls);
        for (QWidget *f : host.added)
            EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.caption));
        if (host.added.size() == 2) {
            EXPECT_EQ(host.added[0] == host.added[1], c.sameForm);
        }
        if (c.calls.front() == "redraw") {
            EXPECT_EQ(modalTitles, QStringList(2, QString::fromUtf8(c.caption)));
        } else {
            EXPECT_TRUE(modalTitles.isEmpty());
        }
    }
}

TEST_F(ModuleEntry, ARowsCheckComesBeforeItsFormOrItsUnbuiltAnswer)
{
    bool pass = false;
    int checks = 0;
    const ModulePrecheck check = [&](const Trecord &) {
        ++checks;
        if (!pass)
            DISPINFO(QStringLiteral("refused"), MsgNotice);
        return pass;
    };
    ModuleTable table;
    table.add({listModule<ListForm>(233, "调拨单", check), dialogModule<DialogModule>(931, "备份/还原", check),
               unbuiltModule(234, check)});
    struct Case {
        int code;
        bool pass;
        const char *message; // "" none
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {233, false, "refused", {}},         {233, true, "", {"add"}},
        {931, false, "refused", {}},         {931, true, "", {"redraw"}},
        {234, false, "refused", {}},         {234, true, "模块未制作234", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        sink->clear();
        checks = 0;
        pass = c.pass;
        FakeHost host;
        ScopedModalDriver driver([](TFrm_Base &f) { f.setModalResult(mrCancel); });
        table.open(recordFor(c.code), host);
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(host.calls, c.calls);
        if (*c.message) {
            ASSERT_EQ(sink->messages().size(), 1u);
            EXPECT_EQ(sink->lastText(), QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(sink->messages().empty());
        }
    }
}

TEST_F(ModuleEntry, AListRowWithUserParamsGetsThemBeforeInitForm)
{
    ModuleTable table;
    table.add({listModule<ParamsFirstForm>(201, "销售订单"),
               withUserParams(listModule<ParamsFirstForm>(704, "促销方案")),
               withUserParams(singleListModule<ParamsFirstForm>(902, "系统模块设定"))});
    struct Case {
        int code;
        const char *seenBeforeInit;
    };
    const Case cases[] = {{201, "/"}, {704, "704/1"}, {902, "902/1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        g_seen = {};
        FakeHost host;
        table.open(recordFor(c.code), host);
        EXPECT_EQ(host.calls, std::vector<std::string>{"add"});
        EXPECT_EQ(g_seen.inits, 1);
        EXPECT_EQ(g_seen.moduleParam, QString::fromUtf8(c.seenBeforeInit));
        ASSERT_TRUE(g_seen.form);
        EXPECT_EQ(static_cast<TFrm_Base *>(g_seen.form.data())->Tag, c.code);
        EXPECT_EQ(static_cast<TFrm_Base_Common *>(g_seen.form.data())->UserParam1, QString::number(c.code));
    }
}

TEST_F(ModuleEntry, UnknownCodeStyles)
{
    FakeHost host;
    ModuleTable(ModuleTable::Unknown::Ignore).open(recordFor(5), host);
    EXPECT_TRUE(sink->messages().empty());
    ModuleTable(ModuleTable::Unknown::PlainBox).open(recordFor(5), host);
    EXPECT_EQ(sink->lastText(), "模块未制作5");
}

} // namespace
