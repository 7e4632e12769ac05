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
using tovix::host::testing::LoggedInHost;
using tovix::host::testing::MenuCase;

namespace {

TEST_F(DemoDatabase, AdministratorOpensEveryFinanceModuleFromTheMenu)
{
    ScopedRecordingSink sink;
    std::unique_ptr<LoggedInHost> host;
    ASSERT_NO_FATAL_FAILURE(logIn(host));
    MainWindow &w = *host->window;
    // Filters and report options taken as they come.
    tovix::basekit::ScopedModalDriver driver([](tovix::basekit::TFrm_Base &f) {
        if (auto *d = qobject_cast<tovix::basekit::TFrm_Base_Dialog *>(&f))
            d->btn_ok->click();
    });
    const MenuCase lists[] = {
        {628, "TCW628", "期初应收款", 1},
        {629, "TCW629", "期初应付款", 1},
        {631, "TCW631", "销售收款", 1},
        {632, "TCW631M", "销售收款明细表", 1, "收款明细表"},
        {633, "TCW631G", "销售收款汇总表", 1, "收款汇总表"},
        {641, "TCW641", "采购付款", 1},
        {642, "TCW641M", "采购付款明细表", 1, "付款明细表"},
        {643, "TCW641G", "采购付款汇总表", 1, "付款汇总表"},
    };
    ASSERT_NO_FATAL_FAILURE(opensEachFromTheMenu(w, lists));
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    w.mdiArea()->closeAllSubWindows();
}

} // namespace
