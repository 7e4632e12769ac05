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
using tovix::host::testing::kDemoPassword;

namespace {

struct PosMenuCase {
    int code;
    const char *entry; // the menu's text
    const char *form;  // the form it opens
    const char *caption;
    int rows; // at least, as the list opens on the demo data
};

TEST_F(DemoDatabase, AdministratorOpensEveryPosModuleFromTheMenu)
{
    ScopedRecordingSink sink;
    HostSession session(*data, settings);
    ASSERT_EQ(session.login("ADMIN", kDemoPassword).status, LoginStatus::Accepted);
    PluginLoader loader(QStringLiteral(TOVIX_PROGRAM_DIR));
    MainWindow w(session.menu(), loader);
    w.resize(1024, 768);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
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
    const QStringList inTree = treeCodes(w);
    const auto entries = menuEntries(w);
    const PosMenuCase lists[] = {
        {701, "会员资料", "TV702", "会员信息管理", 10},
        {704, "促销方案", "TV704", "促销方案", 1},
        {710, "POS终端", "tV701", "终端资料", 6},
        {711, "积分换购设定", "TV705", "积分换购", 1},
        {718, "POS日结单", "TV718", "POS日结单", 1},
        {719, "POS销售单", "TV719", "POS销售单", 1},
        {721, "POS销售明细表", "TV722M", "POS单明细表", 1},
        {722, "POS销售汇总表", "TV722G", "POS销售单汇总查询", 1},
        {731, "交班明细表", "TV731", "交班明细表", 1},
    };
    for (const PosMenuCase &c : lists) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(inTree.contains(QString::number(c.code)));
        const auto entry = entries.find(QString::fromUtf8(c.entry));
        ASSERT_NE(entry, entries.end());
        const auto before = w.mdiArea()->subWindowList().size();
        entry->second->trigger();
        ASSERT_EQ(w.mdiArea()->subWindowList().size(), before + 1);
        QWidget *form = w.mdiArea()->subWindowList().last()->widget();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->objectName(), c.form);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(form->isVisible());
        auto *list = qobject_cast<tovix::basekit::TFrm_Base_Panel *>(form);
        ASSERT_TRUE(list);
        EXPECT_GE(list->AdoQry_Main->recordCount(), c.rows);
    }
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    w.mdiArea()->closeAllSubWindows();
}

TEST_F(DemoDatabase, AdministratorOpensTheDailyCloseFromTheMenu)
{
    ScopedRecordingSink sink;
    HostSession session(*data, settings);
    ASSERT_EQ(session.login("ADMIN", kDemoPassword).status, LoginStatus::Accepted);
    PluginLoader loader(QStringLiteral(TOVIX_PROGRAM_DIR));
    MainWindow w(session.menu(), loader);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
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
