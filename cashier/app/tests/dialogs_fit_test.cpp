// Every dialog of the till fits the smallest screen the till is made for
// (800x600, the offscreen platform's screen): its frame and its OK and Cancel
// on the screen.
#include "cashier/login/tfrm_db.h"
#include "cashier/login/tlogin.h"
#include "cashier/login/treg_zd.h"
#include "cashier/login/tset_password.h"
#include "cashier/payment/ts001.h"
#include "cashier/payment/ts010.h"
#include "cashier/receipts/grid_settings.h"
#include "cashier/receipts/terminal_settings.h"
#include "cashier/sale/sale_dialogs.h"
#include "cashier/store/tests/store_fixture.h"
#include "cashier/sync/bill_list_forms.h"
#include "cashier/sync/ts003.h"
#include "cashier/sync/ts005.h"
#include "platform/basekit/forms/net_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

using namespace tovix::cashier;
using tovix::basekit::TFrm_Base_Dialog;

namespace {

class DialogsFitTest : public tovix::testing::StoreTest {};

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

TEST_F(DialogsFitTest, EveryDialogFitsTheSmallestScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->geometry().size(), QSize(800, 600)) << "the offscreen platform's screen";
    const QRect area = screen->availableGeometry();
    const QString folder = dir.path();
    const QString settings = folder + QStringLiteral("/TOVIX.DLL");
    struct Case {
        const char *name;
        std::function<TFrm_Base_Dialog *()> make;
    };
    const Case cases[] = {
        {"login", [&] { return new tlogin(LoginSetup{folder, nullptr, nullptr, {}}); }},
        {"terminal registration", [&] { return new TREG_ZD(folder); }},
        {"password change", [] { return new tset_password; }},
        {"store repair", [&] { return new TFrm_db(folder); }},
        {"network settings", [] { return new tovix::basekit::TFrm_Net; }},
        {"payment", [&] { return new TS001(settings); }},
        {"top-up", [] { return new TS010; }},
        {"terminal settings", [&] { return new TS004(folder); }},
        {"template samples", [] { return new TS004_1; }},
        {"templates of other terminals", [] { return new TS004_2; }},
        {"grid settings", [] { return new TS008; }},
        {"lock", [] { return new TS002; }},
        {"close", [] { return new Ts011; }},
        {"bill date", [] { return new TS012; }},
        {"item chooser", [] { return newTS009(nullptr); }},
        {"member chooser", [] { return newTS015(nullptr); }},
        {"redemption rules", [] { return new TS013; }},
        {"hold and recall", [] { return new TS003; }},
        {"synchronisation", [] { return new TS005; }},
        {"last bills", [] { return new TS006; }},
        {"sales lines", [] { return new TS007; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TFrm_Base_Dialog> d(c.make());
        d->show();
        QApplication::setActiveWindow(d.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(d->frameGeometry()))
            << rectText(d->frameGeometry()).toStdString() << " on " << rectText(area).toStdString();
        // Taller controls scroll, never sideways.
        if (auto *scroll = d->findChild<QScrollArea *>(QStringLiteral("ClientScroll"))) {
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
        }
        for (QPushButton *b : {d->btn_ok, d->btn_Cancel}) {
            if (!b->isVisible())
                continue;
            const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
            EXPECT_TRUE(area.contains(r)) << b->objectName().toStdString() << " at " << rectText(r).toStdString();
        }
        d->hide();
    }
}

} // namespace
