// The base-data plug-in as the host opens it: the real libRV_BASE.so from the
// program folder through the plug-in table, on a database made from the
// schema with the administrator and the demo data.
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/panel_form.h"
#include "platform/data/client_dataset.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/sqlserver/engine.h"
#include "backoffice/host_session.h"
#include "backoffice/main_window.h"
#include "backoffice/plugin_loader.h"
#include "resources/tovixres.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/test_database.h"
#include "backoffice/tests/demo_menu_test.h"
#include "tools/tovix-demo-data/demo_data.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace tovix::host;
using tovix::host::testing::DemoDatabase;
using tovix::host::testing::LoggedInHost;
using tovix::host::testing::MenuCase;
using tovix::basekit::ScopedRecordingSink;

namespace {

// The lists the codes open, by their captions.
const MenuCase kBaseModules[] = {
    {101, "TB001", "商品基本资料"}, {103, "TB003", "计量单位资料"}, {104, "TB004", "类别资料设定"},
    {107, "TB007", "仓库基本资料"},
    {108, "TB008", "部门基本资料"}, {111, "TB006", "区域详细划分"},   {112, "TB002", "公司职员"},
    {113, "TB113", "客户基本资料"}, {114, "TB114", "供应商基本资料"}, {122, "TB122", "现金银行"},
    {123, "TB123", "送货方式资料"}, {124, "TB124", "付款方式"},       {125, "TB125", "货币基本资料"},
};

TEST_F(DemoDatabase, AdministratorOpensEveryBaseModuleFromTheMenu)
{
    ScopedRecordingSink sink;
    std::unique_ptr<LoggedInHost> host;
    ASSERT_NO_FATAL_FAILURE(logIn(host));
    MainWindow &w = *host->window;
    // Lists opening with their filter get it cancelled.
    tovix::basekit::ScopedModalDriver driver(
        [](tovix::basekit::TFrm_Base &f) { f.setModalResult(tovix::basekit::mrCancel); });

    ASSERT_NO_FATAL_FAILURE(opensEachFromTheMenu(w, kBaseModules));
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    w.mdiArea()->closeAllSubWindows();
}

TEST_F(DemoDatabase, AdministratorOpensEveryTradeModuleFromTheMenu)
{
    ScopedRecordingSink sink;
    std::unique_ptr<LoggedInHost> host;
    ASSERT_NO_FATAL_FAILURE(logIn(host));
    MainWindow &w = *host->window;
    // The filter opening each list and the options of each report are taken
    // as they come (the lists: the last 30 days, or as each list opens).
    tovix::basekit::ScopedModalDriver driver([](tovix::basekit::TFrm_Base &f) {
        if (auto *d = qobject_cast<tovix::basekit::TFrm_Base_Dialog *>(&f))
            d->btn_ok->click();
    });
    // The rows at least, under the list's opening filter (reports: their options as they come).
    const MenuCase trade[] = {
        {197, "TCK200", "销售报价", 3},   {201, "TCK201", "销售订单", 3},   {211, "TCK211", "采购订单", 3},
        {202, "TCK202", "销售开单", 3},   {212, "TCK212", "采购收货", 3},   {203, "TCK203", "现款销售", 0},
        {281, "TCK281", "库存综合分析", 0}, {282, "TCK282", "经营综合分析", 0},
        {213, "TCK213", "现款采购", 0},   {204, "TCK204", "销售退货单", 0}, {214, "TCK214", "采购退货单", 0},
        {198, "TCK200M", "报价明细表", 0}, {261, "TCK211G", "采购汇总表", 0}, {262, "TCK211M", "采购明细表", 0},
        {271, "TCK201G", "销售汇总表", 0}, {272, "TCK201M", "销售明细表", 0},
        {231, "TCK231", "盘点单", 0},     {235, "TCK235", "盘点录入", 0},
        {252, "TCK252", "进出存分类表", 0}, {253, "TCK253", "进出存汇总表", 0}, {254, "TCK254", "进出存明细表", 0},
        {263, "TCK263", "采购年报表(金额)", 0}, {273, "TCK273", "销售年报表(金额)", 0},
        {255, "TCK255", "库存分布查询", 0},     {256, "TCK255A", "库存查询", 0},
        {283, "TCK283", "保质期提醒", 0},
    };
    ASSERT_NO_FATAL_FAILURE(opensEachFromTheMenu(w, trade));
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    w.mdiArea()->closeAllSubWindows();
}

TEST_F(DemoDatabase, AdministratorOpensTheStockDialogsFromTheMenu)
{
    ScopedRecordingSink sink;
    std::unique_ptr<LoggedInHost> host;
    ASSERT_NO_FATAL_FAILURE(logIn(host));
    MainWindow &w = *host->window;
    const auto entries = menuEntries(w);
    const struct {
        int code;
        const char *form, *caption;
    } dialogs[] = {{242, "TCK342", "库存期间月结"},
                   {901, "TRVsys_co", "系统设置"},
                   {932, "TCKS01", "系统初始化"},
                   {933, "TCKS02", "帐套清转"}};
    for (const auto &c : dialogs) {
        SCOPED_TRACE(c.code);
        const auto entry = entries.find(QString::fromUtf8(c.caption));
        ASSERT_NE(entry, entries.end());
        QStringList shown;
        tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) {
            shown << f.objectName() + ":" + f.windowTitle();
            EXPECT_TRUE(f.isVisible());
            f.setModalResult(tovix::basekit::mrCancel);
        });
        entry->second->trigger();
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.form) + ":" + QString::fromUtf8(c.caption)});
        EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    }
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(DemoDatabase, CloseOnAModuleFormClosesItsTab)
{
    ScopedRecordingSink sink;
    std::unique_ptr<LoggedInHost> host;
    ASSERT_NO_FATAL_FAILURE(logIn(host));
    MainWindow &w = *host->window;
    tovix::basekit::ScopedModalDriver driver(
        [](tovix::basekit::TFrm_Base &f) { f.setModalResult(tovix::basekit::mrCancel); });
    QTabBar *tabs = w.mdiArea()->findChild<QTabBar *>();
    ASSERT_TRUE(tabs);

    // Another module stays open behind, so a tab left over would show.
    ASSERT_TRUE(w.openModule(103));
    for (const MenuCase &c : kBaseModules) {
        if (c.code == 103)
            continue;
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(w.openModule(c.code));
        ASSERT_EQ(w.mdiArea()->subWindowList().size(), 2);
        QPointer<QWidget> form = w.mdiArea()->activeSubWindow()->widget();
        ASSERT_TRUE(form);
        EXPECT_EQ(tabs->count(), 2);
        // The form's own "关闭" on its tool bar, clicked.
        QAction *close = form->findChild<QAction *>(QStringLiteral("Act_Quit"));
        ASSERT_TRUE(close);
        QToolButton *button = nullptr;
        for (QToolBar *bar : form->findChildren<QToolBar *>())
            if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(close)))
                button = b;
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), "关闭");
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(w.mdiArea()->subWindowList()[0]->widget()->objectName(), "TB003");
        EXPECT_EQ(tabs->count(), 1);
    }
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    w.mdiArea()->closeAllSubWindows();
}

TEST_F(DemoDatabase, CashiersWithoutRightsAreRefused)
{
    // The cashiers' role grants the POS modules and nothing of the base data.
    {
        ScopedRecordingSink sink;
        std::unique_ptr<LoggedInHost> host;
        ASSERT_NO_FATAL_FAILURE(logIn(host, "01", false));
        MainWindow &w = *host->window;
        const QStringList codes = treeCodes(w);
        EXPECT_FALSE(codes.isEmpty());
        for (const QString &c : codes)
            EXPECT_TRUE(c.startsWith(u'7')) << c.toStdString();
        const auto entries = menuEntries(w);
        for (const MenuCase &c : kBaseModules) {
            EXPECT_EQ(entries.count(QString::fromUtf8(c.caption)), 0u) << c.code;
            EXPECT_FALSE(w.openModule(c.code)) << c.code;
        }
    }
    // Without the role they hold no right at all.
    db.run("delete from sys_USER_SPA where SP_ID='01'");
    for (const char *user : {"01", "02", "03", "04"}) {
        SCOPED_TRACE(user);
        ScopedRecordingSink sink;
        std::unique_ptr<LoggedInHost> host;
        ASSERT_NO_FATAL_FAILURE(logIn(host, user));
        MainWindow &w = *host->window;
        // No module in the tree or the menu, the host's notice instead.
        EXPECT_TRUE(treeCodes(w).isEmpty());
        ASSERT_EQ(w.moduleTree()->topLevelItemCount(), 1);
        EXPECT_EQ(w.moduleTree()->topLevelItem(0)->text(0), "没有可用的模块,请与系统管理员联系!");
        const auto entries = menuEntries(w);
        for (const MenuCase &c : kBaseModules) {
            EXPECT_EQ(entries.count(QString::fromUtf8(c.caption)), 0u) << c.code;
            EXPECT_FALSE(w.openModule(c.code)) << c.code;
        }
        EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
        EXPECT_TRUE(sink->messages().empty());
    }
}

} // namespace
