#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/beep.h"
#include "platform/widgets/support/delphi_color.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

using namespace tovix::widgets;
using tovix::widgets::delphiColor;

namespace {

// A lookup over three codes that records what the edit asks of it.
class FakeLink : public TBase_Link {
public:
    explicit FakeLink(QWidget *owner) : TBase_Link(owner)
    {
        resize(200, 150);
        AdoQry_Tmp->addField("CODE", tovix::data::FieldType::String, 10);
        fill();
        grid = DBGridEh->view();
    }
    void fill()
    {
        if (AdoQry_Tmp->active())
            return;
        AdoQry_Tmp->createDataSet();
        for (const char *s : {"001", "002", "003"}) {
            AdoQry_Tmp->append();
            AdoQry_Tmp->fieldByName("CODE")->setAsString(QString::fromLatin1(s));
            AdoQry_Tmp->post();
        }
        AdoQry_Tmp->first();
    }
    void RefreshDate(bool filter) override
    {
        refreshes.push_back(filter);
        fill();
    }
    void DBGridEhDblClick(QObject *) override { ++picks; }
    void closeList() override
    {
        ++closes;
        TBase_Link::closeList();
    }
    int row() const { return AdoQry_Tmp->recNo(); }

    QWidget *grid = nullptr;
    std::vector<bool> refreshes;
    int picks = 0;
    int closes = 0;
};

class LinkEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovix::widgets::setBeepHook([this] { ++beeps; });
        window = std::make_unique<QWidget>();
        window->resize(500, 400);
        auto *lay = new QVBoxLayout(window.get());
        edit = new TLinkEdit(window.get());
        other = new QLineEdit(window.get());
        lay->addWidget(edit);
        lay->addWidget(other);
        lay->addStretch(1);
        link = new FakeLink(window.get());
        edit->MyForm = link;
        edit->OnButtonClick = [this](QObject *) { ++buttonClicks; };
        edit->OnKeyPress = [this](QObject *, QChar &) { ++keyPresses; };
        edit->OnKeyUp = [this](QObject *, int &, Qt::KeyboardModifiers) { ++keyUps; };
        edit->OnExit = [this](QObject *) { ++exits; };
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { tovix::widgets::setBeepHook({}); }

    std::unique_ptr<QWidget> window;
    TLinkEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    FakeLink *link = nullptr;
    int beeps = 0, buttonClicks = 0, keyPresses = 0, keyUps = 0, exits = 0;
};

struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

struct KeyCase {
    const char *name;
    QString startText;
    std::vector<Stroke> strokes;
    bool showing;
    std::vector<bool> refreshes;
    int buttonClicks;
    int beeps;
    int keyPresses;
    QString endText;
};

TEST_F(LinkEditTest, KeysShowRefreshAndCloseTheLookup)
{
    const auto none = Qt::NoModifier;
    const std::vector<KeyCase> cases = {
        {"first letter shows, key-up narrows", "", {{Qt::Key_A, none}}, true, {true}, 0, 0, 1, "a"},
        {"shift+letter does not show but refreshes", "", {{Qt::Key_A, Qt::ShiftModifier}}, false,
         {true}, 0, 0, 1, "a"},
        {"ctrl+letter does not show", "x", {{Qt::Key_B, Qt::ControlModifier}}, false, {true}, 0, 0,
         1, "x"},
        {"backspace emptying closes", "", {{Qt::Key_A, none}, {Qt::Key_Backspace, none}}, false,
         {true}, 0, 0, 1, ""},
        {"backspace on empty keeps closed", "", {{Qt::Key_Backspace, none}}, false, {}, 0, 0, 0,
         ""},
        {"F3 shows and fires, key-up does not refresh", "ab", {{Qt::Key_F3, none}}, true, {}, 1, 0,
         0, "ab"},
        {"ctrl+F3 does nothing special", "ab", {{Qt::Key_F3, Qt::ControlModifier}}, false, {}, 0, 0,
         0, "ab"},
        {"enter beeps and never reaches OnKeyPress", "ab", {{Qt::Key_Return, none}}, true, {true},
         0, 1, 0, "ab"},
        {"down with the lookup hidden stays in the edit", "ab", {{Qt::Key_Down, none}}, false, {},
         0, 0, 0, "ab"},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        link->hide();
        edit->setText(c.startText);
        edit->setFocus();
        edit->end(false);
        link->refreshes.clear();
        buttonClicks = beeps = keyPresses = 0;
        for (const Stroke &s : c.strokes)
            QTest::keyClick(edit, s.key, s.mods);
        EXPECT_EQ(link->isVisible(), c.showing);
        EXPECT_EQ(link->refreshes, c.refreshes);
        EXPECT_EQ(buttonClicks, c.buttonClicks);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(keyPresses, c.keyPresses);
        EXPECT_EQ(edit->text(), c.endText);
        EXPECT_TRUE(edit->hasFocus());
    }
}

TEST_F(LinkEditTest, LookupSitsAtTheEditsBottomLeftAsAnOverlay)
{
    QTest::keyClick(edit, Qt::Key_A);
    ASSERT_TRUE(link->isVisible());
    EXPECT_EQ(link->parentWidget(), window.get());
    EXPECT_FALSE(link->isWindow());
    EXPECT_EQ(link->pos(), edit->mapTo(window.get(), QPoint(0, edit->height())));
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(LinkEditTest, DownMovesIntoTheLookupAndItsKeysWrap)
{
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_TRUE(link->grid->hasFocus());
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(exits, 0) << "moving into the lookup is not leaving the edit";
    EXPECT_EQ(link->row(), 2) << "the Down that moves into the list moves one row too";
    QTest::keyClick(link->grid, Qt::Key_Up);
    EXPECT_EQ(link->row(), 1);
    QTest::keyClick(link->grid, Qt::Key_Up);
    EXPECT_EQ(link->row(), 3) << "up on the first row wraps to the last";
    QTest::keyClick(link->grid, Qt::Key_Down);
    EXPECT_EQ(link->row(), 1) << "down on the last row wraps to the first";
    QTest::keyClick(link->grid, Qt::Key_Down);
    EXPECT_EQ(link->row(), 2);
    QTest::keyClick(link->grid, Qt::Key_Return);
    EXPECT_EQ(link->picks, 1);
    EXPECT_TRUE(link->isVisible()) << "the concrete lookup closes itself";
}

TEST_F(LinkEditTest, FocusDecidesWhetherTheLookupStays)
{
    QTest::keyClick(edit, Qt::Key_A);
    QTest::mouseClick(link->DBGridEh->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      link->DBGridEh->view()->visualRect(link->DBGridEh->view()->model()->index(1, 0)).center());
    EXPECT_TRUE(link->grid->hasFocus());
    EXPECT_TRUE(link->isVisible()) << "clicking into the lookup keeps it";
    edit->setFocus();
    EXPECT_TRUE(link->isVisible()) << "back to its own edit keeps it";
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_FALSE(link->isVisible()) << "tabbing away hides it";
    EXPECT_EQ(exits, 1);

    // From inside the lookup to a third control.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_B);
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_TRUE(link->grid->hasFocus());
    other->setFocus();
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(link->closes, 0) << "hidden, not closed";
}

TEST_F(LinkEditTest, AClosedWindowOpensAgainOutsideTheEdit)
{
    // The edit had the focus when its window closed; the window opens again
    // with the focus on another control, as a reused card does.
    window->hide();
    window->show();
    other->setFocus();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QApplication::processEvents();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 0);
    // Entered in this showing, leaving it counts.
    edit->setFocus();
    other->setFocus();
    EXPECT_EQ(exits, 1);
}

TEST_F(LinkEditTest, EscInTheLookupClosesItAndStaysThere)
{
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_Down);
    bool windowSawEsc = false;
    struct Spy : QObject {
        bool *flag;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                *flag = true;
            return false;
        }
    } spy;
    spy.flag = &windowSawEsc;
    window->installEventFilter(&spy);
    QTest::keyClick(link->grid, Qt::Key_Escape);
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(link->closes, 1);
    EXPECT_FALSE(link->AdoQry_Tmp->active()) << "closing closes the list";
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(windowSawEsc);
}

TEST_F(LinkEditTest, HintStripPaleUntilTheLookupItselfHasFocus)
{
    const QColor pale = delphiColor(TBase_Link::kHintPale);
    const QColor active = delphiColor(TBase_Link::kHintActive);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(link->hintColor(), pale);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(link->hintColor(), active);
    edit->setFocus();
    EXPECT_EQ(link->hintColor(), pale);
}

TEST_F(LinkEditTest, AutoRepeatReleasesAreDropped)
{
    edit->setText("ab");
    for (bool repeat : {true, true, false}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c", repeat);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::NoModifier, "c", repeat);
        QApplication::sendEvent(edit, &release);
    }
    EXPECT_EQ(keyUps, 1);
    EXPECT_EQ(link->refreshes.size(), 1u);
    EXPECT_EQ(edit->text(), "abccc");
}

TEST_F(LinkEditTest, WithoutLookupButtonAndF3OnlyFireTheEvent)
{
    edit->MyForm = nullptr;
    QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_EQ(buttonClicks, 1);
    ASSERT_TRUE(edit->buttonVisible());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->buttonRect().center());
    EXPECT_EQ(buttonClicks, 2);
    EXPECT_FALSE(link->isVisible());
    other->setFocus();
    EXPECT_FALSE(edit->buttonVisible());
}

TEST_F(LinkEditTest, ButtonClickShowsLookupWithoutTakingFocus)
{
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->buttonRect().center());
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->CheckKeypress);
}

TEST_F(LinkEditTest, ReadOnlyEditOffersNoLookup)
{
    // A locked edit (a document's partner while editing) keeps its value:
    // neither the button, F3 nor typing drops the lookup to pick another.
    edit->setText("001");
    QTest::keyClick(edit, Qt::Key_F3);
    ASSERT_TRUE(link->isVisible());
    edit->setReadOnly(true);
    EXPECT_FALSE(link->isVisible());
    EXPECT_FALSE(edit->buttonVisible());
    buttonClicks = 0;
    link->refreshes.clear();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->buttonRect().center());
    QTest::keyClick(edit, Qt::Key_F3);
    QTest::keyClick(edit, Qt::Key_A);
    edit->EditButtonClick();
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(buttonClicks, 0);
    EXPECT_TRUE(link->refreshes.empty());
    EXPECT_EQ(edit->text(), "001");

    edit->setReadOnly(false);
    EXPECT_TRUE(edit->buttonVisible());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->buttonRect().center());
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(buttonClicks, 1);
}

} // namespace
