#include "platform/widgets/support/popup_host.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace tovix::widgets;

TEST(PopupPlacement, ScreenCornerLeaves25PixelsAtTheBottom)
{
    EXPECT_EQ(screenCornerPosition(QRect(0, 0, 1024, 768), QSize(318, 329)), QPoint(706, 414));
    EXPECT_EQ(screenCornerPosition(QRect(1920, 0, 1280, 1024), QSize(382, 281)),
              QPoint(1920 + 898, 718));
}

TEST(PopupPlacement, OverlayStaysInsideItsWindow)
{
    struct Case {
        QPoint wanted;
        QPoint expected;
    } cases[] = {
        {{10, 20}, {10, 20}},   // fits
        {{450, 20}, {300, 20}}, // past the right edge
        {{10, 350}, {10, 250}}, // past the bottom
        {{-5, -5}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keepInside(c.wanted, QSize(200, 150), QSize(500, 400)), c.expected);
    EXPECT_EQ(keepInside({10, 10}, QSize(600, 500), QSize(500, 400)), QPoint(0, 0));
}

// A drop-down goes below its control, else above it, never over it; where
// neither side holds it, it takes the larger side's room.
TEST(PopupPlacement, ADropDownNeverCoversItsControl)
{
    const QSize area(400, 300);
    struct Case {
        const char *name;
        QRect anchor;
        QSize popup;
        QRect expected;
    } cases[] = {
        {"room below", {10, 20, 120, 22}, {200, 150}, {10, 42, 200, 150}},
        {"no room below: above", {10, 250, 120, 22}, {200, 150}, {10, 100, 200, 150}},
        {"past the right edge: moved left", {300, 20, 90, 22}, {200, 150}, {200, 42, 200, 150}},
        {"neither side: the room below", {10, 100, 120, 22}, {200, 329}, {10, 122, 200, 178}},
        {"neither side: the room above", {10, 180, 120, 22}, {200, 329}, {10, 0, 200, 180}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect r = besideAnchor(c.anchor, c.popup, area);
        EXPECT_EQ(r, c.expected);
        EXPECT_FALSE(r.intersects(c.anchor));
    }
}

class PopupHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(600, 450);
        auto *lay = new QVBoxLayout(window.get());
        owner = new QLineEdit(window.get());
        other = new QLineEdit(window.get());
        lay->addWidget(owner);
        lay->addWidget(other);
        lay->addStretch(1);
        popup = new QListWidget(window.get());
        popup->resize(200, 120);
        popup->hide();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        owner->setFocus();
    }
    void TearDown() override { PopupHost::overrideCanPlaceWindows(-1); }

    std::unique_ptr<QWidget> window;
    QLineEdit *owner = nullptr;
    QLineEdit *other = nullptr;
    QListWidget *popup = nullptr;
};

TEST_F(PopupHostTest, ScreenCornerFallsBackToTheWindowCorner)
{
    PopupHost::overrideCanPlaceWindows(0);
    PopupHost::instance().show(popup, owner, PopupPlacement::ScreenCorner);
    EXPECT_FALSE(popup->isWindow());
    EXPECT_EQ(popup->pos(), QPoint(600 - 200, 450 - 120 - 25));
    EXPECT_TRUE(owner->hasFocus());
}

TEST_F(PopupHostTest, ScreenCornerUsesAToolWindowWhereWindowsCanBePlaced)
{
    PopupHost::overrideCanPlaceWindows(1);
    PopupHost::instance().show(popup, owner, PopupPlacement::ScreenCorner);
    EXPECT_TRUE(popup->isWindow());
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(popup->pos(), screenCornerPosition(owner->screen()->geometry(), popup->size()));
    for (int i = 0; i < 20 && !owner->hasFocus(); ++i)
        QTest::qWait(5);
    EXPECT_TRUE(owner->hasFocus()) << "the focus goes back to the owner";
    // Under the anchor again: back into the window as an overlay.
    PopupHost::instance().hide(popup);
    PopupHost::instance().show(popup, owner, PopupPlacement::UnderAnchor);
    EXPECT_FALSE(popup->isWindow());
    EXPECT_EQ(popup->pos(), owner->mapTo(window.get(), QPoint(0, owner->height())));
}

// In a small window a drop-down whose control sits low opens above it; where
// it fits on neither side it is made as high as the room, and takes its own
// size again where it fits.
TEST_F(PopupHostTest, ADropDownInASmallWindowLeavesItsControlFree)
{
    PopupHost &host = PopupHost::instance();
    popup->resize(200, 329);
    auto *edit = new QLineEdit(window.get()); // placed by hand, out of the layout
    edit->show();
    struct Case {
        const char *name;
        QSize window;
        bool above;
        int height;
    } cases[] = {
        {"low in a small window: above, its own size", {400, 450}, true, 329},
        {"fits nowhere: the larger room", {400, 200}, false, -1},
        {"a tall window: below, its own size again", {600, 800}, false, 329},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.hide(popup);
        window->resize(c.window);
        edit->setGeometry(10, c.above ? c.window.height() - 40 : 30, 120, 22);
        host.show(popup, edit, PopupPlacement::UnderAnchor);
        const QRect field = edit->geometry();
        EXPECT_FALSE(popup->geometry().intersects(field));
        EXPECT_TRUE(QRect(QPoint(0, 0), window->size()).contains(popup->geometry()));
        EXPECT_EQ(popup->geometry().bottom() < field.top(), c.above);
        if (c.height > 0)
            EXPECT_EQ(popup->height(), c.height);
        else
            EXPECT_EQ(popup->geometry().bottom(), window->height() - 1);
    }
}

// A corner pop-up wider or higher than the screen (a line picker with many
// columns on an 800x600 screen) is made as large as the screen's free area
// and lies wholly on it; once smaller again it takes its own size.
TEST_F(PopupHostTest, ACornerPopupLargerThanTheScreenStaysOnIt)
{
    PopupHost &host = PopupHost::instance();
    const QRect free = owner->screen()->availableGeometry();
    // A picker whose layout asks for more than the screen's width.
    auto *wide = new QWidget(window.get());
    auto *row = new QHBoxLayout(wide);
    auto *list = new QListWidget(wide);
    list->setMinimumWidth(free.width() / 2 + 150);
    row->addWidget(list);
    row->addWidget(new QLineEdit(wide));
    row->itemAt(1)->widget()->setMinimumWidth(free.width() / 2 + 150);
    wide->hide();
    for (QWidget *shown : {static_cast<QWidget *>(popup), wide}) {
        for (const int canPlace : {1, 0}) {
            SCOPED_TRACE(canPlace);
            PopupHost::overrideCanPlaceWindows(canPlace);
            host.hide(shown);
            shown->resize(free.width() + 300, 400);
            host.show(shown, owner, PopupPlacement::ScreenCorner);
            const QRect area = canPlace ? free : QRect(QPoint(0, 0), window->size());
            const QRect at = canPlace ? shown->geometry() : QRect(shown->pos(), shown->size());
            EXPECT_TRUE(area.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
            EXPECT_EQ(shown->width(), area.width());
        }
        host.hide(shown);
    }
    host.hide(popup);
    popup->resize(200, 120);
    host.show(popup, owner, PopupPlacement::ScreenCorner);
    EXPECT_EQ(popup->size(), QSize(200, 120));
}

// Down from the owner into a pop-up that is a window of its own: the window
// takes the focus once the platform has activated it, and the Down moves
// its list then, not lost meanwhile.
TEST_F(PopupHostTest, DownIntoAToolWindowMovesItsListOnceItIsActive)
{
    PopupHost::overrideCanPlaceWindows(1);
    PopupHost &host = PopupHost::instance();
    popup->addItems({"one", "two", "three"});
    popup->setCurrentRow(0);
    host.show(popup, owner, PopupPlacement::ScreenCorner);
    ASSERT_TRUE(popup->isWindow());
    for (int i = 0; i < 20 && !owner->hasFocus(); ++i)
        QTest::qWait(5);
    ASSERT_TRUE(owner->hasFocus());
    host.stepInto(popup);
    for (int i = 0; i < 40 && popup->currentRow() == 0; ++i)
        QTest::qWait(5);
    EXPECT_TRUE(popup->hasFocus());
    EXPECT_EQ(popup->currentRow(), 1);
}

TEST_F(PopupHostTest, DownMovesInTabAwayHides)
{
    PopupHost &host = PopupHost::instance();
    host.show(popup, owner, PopupPlacement::UnderAnchor);
    host.focusInto(popup);
    EXPECT_TRUE(popup->hasFocus());
    other->setFocus();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PopupHostTest, PopupDiesWithItsCreator)
{
    auto *creator = new QWidget(window.get());
    QPointer<QListWidget> p = new QListWidget(creator);
    PopupHost::instance().show(p, owner, PopupPlacement::UnderAnchor);
    ASSERT_EQ(p->parentWidget(), window.get());
    delete creator;
    EXPECT_TRUE(p.isNull());
}

// A menu opened from a button in the pop-up keeps the pop-up: Esc closes the
// menu only, an entry chosen by keys runs with the pop-up still showing.
TEST_F(PopupHostTest, AMenuOpenedInThePopupKeepsIt)
{
    auto *panel = new QWidget(window.get());
    auto *button = new QToolButton(panel);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    int chosen = 0;
    menu->addAction("one", [&] { chosen = 1; });
    button->setMenu(menu);
    panel->resize(200, 120);
    PopupHost &host = PopupHost::instance();
    host.show(panel, owner, PopupPlacement::UnderAnchor);
    host.focusInto(panel);
    ASSERT_TRUE(panel->isVisible());
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        button->setFocus();
        QTimer::singleShot(0, [&] {
            auto *open = QApplication::activePopupWidget();
            ASSERT_EQ(open, menu);
            if (key == Qt::Key_Return)
                QTest::keyClick(open, Qt::Key_Down);
            QTest::keyClick(open, Qt::Key(key));
        });
        QTest::keyClick(button, Qt::Key_Space);
        QApplication::processEvents();
        EXPECT_TRUE(panel->isVisible()) << key;
    }
    EXPECT_EQ(chosen, 1);
    // Back in the window (the menu was the active window last).
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    other->setFocus();
    EXPECT_FALSE(panel->isVisible());
}
