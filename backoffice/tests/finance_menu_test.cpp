// Finance as the host opens it: the real libRV_CW.so from the program folder
// through the plug-in table, each finance entry of the menu on the demo
// database.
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

struct FinanceMenuCase {
    int code;
    const char *entry; // the menu's text
    const char *form;  // the form it opens
    const char *caption;
    int rows; // at least, as the list opens on the demo data
};

TEST_F(DemoDatabase, AdministratorOpensEveryFinanceModuleFromTheMenu)
{
    ScopedRecordingSink sink;
    HostSession session(*data, settings);
    ASSERT_EQ(session.login("ADMIN", kDemoPassword).status, LoginStatus::Accepted);
    PluginLoader loader(QStringLiteral(TOVIX_PROGRAM_DIR));
    MainWindow w(session.menu(), loader);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Filters and report options taken as they come.
    tovix::basekit::ScopedModalDriver driver([](tovix::basekit::TFrm_Base &f) {
        if (auto *d = qobject_cast<tovix::basekit::TFrm_Base_Dialog *>(&f))
            d->btn_ok->click();
    });
    const QStringList inTree = treeCodes(w);
    const auto entries = menuEntries(w);
    const FinanceMenuCase lists[] = {
        {628, "期初应收款", "TCW628", "期初应收款", 1},
        {629, "期初应付款", "TCW629", "期初应付款", 1},
        {631, "销售收款", "TCW631", "销售收款", 1},
        {632, "收款明细表", "TCW631M", "销售收款明细表", 1},
        {633, "收款汇总表", "TCW631G", "销售收款汇总表", 1},
        {641, "采购付款", "TCW641", "采购付款", 1},
        {642, "付款明细表", "TCW641M", "采购付款明细表", 1},
        {643, "付款汇总表", "TCW641G", "采购付款汇总表", 1},
    };
    for (const FinanceMenuCase &c : lists) {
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

} // namespace
