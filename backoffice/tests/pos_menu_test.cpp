// The POS back office as the host opens it: the real libRV_POS.so from the
// program folder through the plug-in table, each POS entry of the menu on
// the demo database.
#include "backoffice/plugin_loader.h"
#include "backoffice/tests/demo_menu_test.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/panel_form.h"
#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace tovix::host;
using tovix::basekit::ScopedRecordingSink;
using tovix::host::testing::DemoDatabase;
using tovix::host::testing::LoggedInHost;
using tovix::host::testing::MenuCase;

namespace {

TEST_F(DemoDatabase, AdministratorOpensEveryPosModuleFromTheMenu)
{
    ScopedRecordingSink sink;
    std::unique_ptr<LoggedInHost> host;
    ASSERT_NO_FATAL_FAILURE(logIn(host, "ADMIN", true, QSize(1024, 768)));
    MainWindow &w = *host->window;
    // Filters and report options taken as they come; the detail's options,
    // which have no OK, by their first grouping.
    tovix::basekit::ScopedModalDriver driver([](tovix::basekit::TFrm_Base &f) {
        if (f.objectName() == "TV722MF") {
            auto *first = f.findChild<QPushButton *>(QStringLiteral("BTN1"));
            ASSERT_TRUE(first);
            first->click();
        } else if (auto *d = qobject_cast<tovix::basekit::TFrm_Base_Dialog *>(&f)) {
            d->btn_ok->click();
        }
    });
    const MenuCase lists[] = {
        {701, "TV702", "会员信息管理", 10, "会员资料"},
        {704, "TV704", "促销方案", 1},
        {710, "tV701", "终端资料", 6, "POS终端"},
        {711, "TV705", "积分换购", 1, "积分换购设定"},
        {718, "TV718", "POS日结单", 1},
        {719, "TV719", "POS销售单", 1},
        {721, "TV722M", "POS单明细表", 1, "POS销售明细表"},
        {722, "TV722G", "POS销售单汇总查询", 1, "POS销售汇总表"},
        {731, "TV731", "交班明细表", 1},
    };
    ASSERT_NO_FATAL_FAILURE(opensEachFromTheMenu(w, lists));
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    w.mdiArea()->closeAllSubWindows();
}

TEST_F(DemoDatabase, AdministratorOpensTheDailyCloseFromTheMenu)
{
    ScopedRecordingSink sink;
    std::unique_ptr<LoggedInHost> host;
    ASSERT_NO_FATAL_FAILURE(logIn(host));
    MainWindow &w = *host->window;
    const auto entries = menuEntries(w);
    const auto entry = entries.find(QStringLiteral("POS日结"));
    ASSERT_NE(entry, entries.end());
    QStringList shown;
    QSize size;
    tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) {
        shown << f.objectName() + ":" + f.windowTitle();
        EXPECT_TRUE(f.isVisible());
        size = f.frameGeometry().size();
        f.setModalResult(tovix::basekit::mrCancel);
    });
    entry->second->trigger();
    EXPECT_EQ(shown, QStringList{"TV717:POS销售日结"});
    // It fits the smallest screen the shops run.
    EXPECT_LE(size.width(), 1024);
    EXPECT_LE(size.height(), 768);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

} // namespace
