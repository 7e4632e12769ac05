// The back office on the smallest screen it is made for (800×600, the test's
// offscreen screen, see CMakeLists.txt), as the administrator opens it from
// the menu on the demo database: each dialog and card fits the screen's free
// area, scrolling inside where its controls need more, with OK and Cancel in
// view below the scrolled part; a register edited in the grid opens at its
// first column.
#include "backoffice/tests/demo_menu_test.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/list_form.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/widgets/grid/db_grid.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

using namespace tovix::host;
using tovix::basekit::ScopedModalDriver;
using tovix::basekit::ScopedRecordingSink;
using tovix::basekit::TFrm_Base;
using tovix::basekit::TFrm_Base_Dialog;
using tovix::host::testing::DemoDatabase;
using tovix::host::testing::LoggedInHost;

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What keeps a dialog from fitting the screen: its frame past the free area,
// OK or Cancel hidden, clipped, off the screen or scrolled with the controls.
int columnOf(const tovix::widgets::TDBGridEh &grid, const char *field)
{
    for (int i = 0; i < grid.columnCount(); ++i)
        if (grid.column(i)->FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList fitFaults(TFrm_Base_Dialog &d)
{
    QCoreApplication::processEvents();
    QStringList faults;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (!area.contains(d.frameGeometry()))
        faults << "frame " + rectText(d.frameGeometry()) + " on " + rectText(area);
    for (QPushButton *b : {d.btn_ok, d.btn_Cancel}) {
        const QString name = b->objectName();
        if (!b->isVisible()) {
            faults << name + " hidden";
            continue;
        }
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (!area.contains(r))
            faults << name + " at " + rectText(r);
        if (b->visibleRegion().boundingRect() != b->rect())
            faults << name + " clipped to " + rectText(b->visibleRegion().boundingRect());
        for (QWidget *p = b->parentWidget(); p && p != &d; p = p->parentWidget())
            if (qobject_cast<QScrollArea *>(p))
                faults << name + " scrolls with the controls";
    }
    return faults;
}

class SmallScreen : public DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 600));
        ASSERT_NO_FATAL_FAILURE(logIn(host, "ADMIN", true, QSize(800, 600)));
    }

    // The form in the frame's active tab.
    template <class Form>
    Form *activeForm()
    {
        QMdiSubWindow *child = host->window->mdiArea()->activeSubWindow();
        return child ? qobject_cast<Form *>(child->widget()) : nullptr;
    }

    std::unique_ptr<LoggedInHost> host;
};

TEST_F(SmallScreen, DialogsAndCardsFitWithTheirButtonsInReach)
{
    ScopedRecordingSink sink;
    MainWindow &w = *host->window;
    tovix::basekit::U_glo().GPARAM23 = QStringLiteral("1"); // the full item card
    struct Case {
        int code;
        const char *dialog; // shown as the module opens, or by the list's add
    };
    const Case cases[] = {
        {911, "TSYS_USER_1"},
        {722, "TV722GF"},
        {101, "TB001_1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        QStringList shown;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            shown << f.objectName();
            if (auto *d = qobject_cast<TFrm_Base_Dialog *>(&f)) {
                EXPECT_EQ(fitFaults(*d), QStringList()) << f.objectName().toStdString();
                // The list's filter is taken as it comes.
                if (f.objectName() != c.dialog && qobject_cast<tovix::basekit::TFrm_Sys_Filter *>(&f)) {
                    d->btn_ok->click();
                    return;
                }
            }
            f.setModalResult(tovix::basekit::mrCancel);
        });
        ASSERT_TRUE(w.openModule(c.code));
        if (!shown.contains(c.dialog)) {
            auto *list = activeForm<tovix::basekit::TFrm_Base_List>();
            ASSERT_TRUE(list);
            list->Act_Add->trigger();
        }
        EXPECT_TRUE(shown.contains(c.dialog)) << shown.join(u' ').toStdString();
        w.mdiArea()->closeAllSubWindows();
    }
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(SmallScreen, OpeningBalancesOpenAtTheFirstColumn)
{
    ScopedRecordingSink sink;
    ASSERT_TRUE(host->window->openModule(628));
    auto *list = activeForm<tovix::basekit::TFrm_Base_List>();
    ASSERT_TRUE(list);
    QCoreApplication::processEvents();
    QTableView *view = list->DBGridEh->view();
    const int shownWidth = view->viewport()->width();
    // The customer's code and name show whole, and the opening balance the
    // cursor stands in beside them.
    for (const char *field : {"KH_GYS_ID", "KG_NAME", "BEGIN_MONEY"}) {
        const int col = columnOf(*list->DBGridEh, field);
        ASSERT_GE(col, 0);
        const int x = view->columnViewportPosition(col);
        EXPECT_TRUE(x >= 0 && x + view->columnWidth(col) <= shownWidth)
            << field << " at " << x << " of " << shownWidth;
    }
    EXPECT_EQ(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->minimum());
    EXPECT_EQ(list->DBGridEh->SelectedIndex(), columnOf(*list->DBGridEh, "BEGIN_MONEY"));
    host->window->mdiArea()->closeAllSubWindows();
}

} // namespace
