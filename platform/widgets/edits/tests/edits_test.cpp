/*
 * Checks the edits in a running application. It covers the date edit's mask, value and minimum
 * width, and the spin edit's clamping. It also covers the stored-length limit under keys and
 * input-method commits, property storage across two instances of one dialog, and the default INI
 * file name. Tests that type first show and activate a window, since key clicks need a focused
 * widget.
 */
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/edits/spin_edit.h"
#include "platform/widgets/edits/stored_length.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace tovix::widgets;

TEST(DateEdit, EmptyMaskValueAndTyping)
{
    DateEdit e;
    EXPECT_EQ(e.Text(), QStringLiteral("    -  -  "));
    EXPECT_TRUE(e.isEmpty());
    EXPECT_FALSE(e.value().isValid());
    EXPECT_TRUE(e.isValidDate());

    e.setValue(QDate(2024, 3, 5));
    EXPECT_EQ(e.Text(), "2024-03-05");
    EXPECT_EQ(e.value(), QDate(2024, 3, 5));

    e.setValue(QDate());
    EXPECT_TRUE(e.isEmpty());

    e.show();
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    e.setFocus();
    // Focus puts the cursor at the year and the mask skips the dashes, so eight digits fill the
    // whole date.
    QTest::keyClicks(&e, "20240229");
    EXPECT_EQ(e.Text(), "2024-02-29");
    EXPECT_EQ(e.value(), QDate(2024, 2, 29));
}

TEST(DateEdit, IncompleteOrImpossibleDatesHaveNoValue)
{
    const char *texts[] = {"2024-  -  ", "2023-02-29", "2024-13-01", "  24-01-01"};
    for (const char *t : texts) {
        DateEdit e;
        // Dashes are removed because the mask puts them back. "  24-01-01" fails as a year below
        // 100, and "2024-  -  " fails on its blank month and day.
        e.setText(QString::fromLatin1(t).remove(QLatin1Char('-')));
        EXPECT_FALSE(e.value().isValid()) << t;
        EXPECT_FALSE(e.isValidDate()) << t;
        EXPECT_FALSE(e.isEmpty()) << t;
    }
}

TEST(DateEdit, ASqueezedEditStillShowsTheWholeDate)
{
    // A row of wide neighbours in a narrow window leaves the date its room.
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *wide = new QLineEdit(&window);
    wide->setMinimumWidth(400);
    row->addWidget(wide, 1);
    auto *date = new DateEdit(&window);
    row->addWidget(date);
    date->setValue(QDate(2026, 12, 14));
    // The requested 300 pixels are less than the wide neighbour's minimum of 400 alone.
    window.resize(300, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int text = date->fontMetrics().horizontalAdvance(date->text());
    EXPECT_GT(date->width(), text);
    EXPECT_GE(date->width(), date->minimumSizeHint().width());
}

TEST(SpinEdit, ValuesArePulledIntoTheRange)
{
    SpinEdit s;
    s.setRange(1, 500);
    struct Case {
        int in, out;
    } cases[] = {{60, 60}, {0, 1}, {501, 500}, {-3, 1}};
    for (const Case &c : cases) {
        s.setValue(c.in);
        EXPECT_EQ(s.value(), c.out) << c.in;
    }
    SpinEdit year;
    year.setRange(2008, 2013);
    year.setValue(2026);
    EXPECT_EQ(year.value(), 2013);
    // Bounds left at 0 and 0 impose no range.
    SpinEdit free;
    free.setValue(123456);
    EXPECT_EQ(free.value(), 123456);
}

namespace {

// What an input method does when the user picks Chinese text.
void commitText(QWidget *w, const QString &text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Upper-cases the input, so the tests can see that the inner validator still runs under the limit.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

// A varchar(6) edit: keys and input-method commits count code page 936
// bytes (Chinese two, '€' one); what would pass the limit is refused whole.
TEST(StoredLengthLimit, TypingStopsAtTheStoredLength)
{
    QWidget window;
    auto *e = new QLineEdit(&window);
    e->setValidator(new UpperCase(e));
    limitStoredLength(e, 6);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    e->setFocus();

    // The typed letters cost 2 bytes and the two characters 4, reaching the limit of 6 exactly.
    // '台' would make 8 and 'c' 7, so both are refused.
    QTest::keyClicks(e, "ab");
    commitText(e, QStringLiteral("收银"));
    EXPECT_EQ(e->text(), QStringLiteral("AB收银"));
    commitText(e, QStringLiteral("台"));
    QTest::keyClicks(e, "c");
    EXPECT_EQ(e->text(), QStringLiteral("AB收银")) << "8 bytes would pass 6";

    e->clear();
    QTest::keyClicks(e, "abcde");
    // Five letters and '€' make 6 bytes, so 'f' is refused.
    commitText(e, QStringLiteral("€"));
    QTest::keyClicks(e, "f");
    EXPECT_EQ(e->text(), QStringLiteral("ABCDE€")) << "the upper-case validator still runs";

    // Backspace drops '€' and leaves 5 bytes. '中' at the start would make 7 and is refused, but
    // after Delete removes 'A' it fits at 6.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Home);
    commitText(e, QStringLiteral("中"));
    EXPECT_EQ(e->text(), QStringLiteral("ABCDE"));
    QTest::keyClick(e, Qt::Key_Delete);
    commitText(e, QStringLiteral("中"));
    EXPECT_EQ(e->text(), QStringLiteral("中BCDE"));

    EXPECT_EQ(storedLengthLimit(e), 6);
    // Lifting the limit puts the upper-case validator back on its own.
    limitStoredLength(e, 0);
    EXPECT_EQ(storedLengthLimit(e), 0);
    QTest::keyClicks(e, "xyz");
    EXPECT_EQ(e->text(), QStringLiteral("中XYZBCDE")) << "no limit, the upper-case validator kept";
}

TEST(PropStorage, CheckBoxesAndRadioButtonsSurviveARun)
{
    QTemporaryDir dir;
    // A path in a fresh temporary folder, so no file from an earlier run interferes.
    const QString file = dir.filePath("TovixTest");
    auto makeDialog = [](QWidget &w) {
        w.setObjectName("TCK255AF");
        auto *lay = new QVBoxLayout(&w);
        auto *ys = new QCheckBox(&w);
        ys->setObjectName("YS");
        ys->setChecked(true);
        auto *rtree = new QCheckBox(&w);
        rtree->setObjectName("rtree");
        auto *rb1 = new QRadioButton(&w);
        rb1->setObjectName("RB1");
        rb1->setChecked(true);
        auto *rb2 = new QRadioButton(&w);
        rb2->setObjectName("RB2");
        for (QWidget *c : {static_cast<QWidget *>(ys), static_cast<QWidget *>(rtree),
                           static_cast<QWidget *>(rb1), static_cast<QWidget *>(rb2)})
            lay->addWidget(c);
    };
    const QStringList props = {"YS.Checked", "rtree.Checked", "RB1.Checked", "RB2.Checked"};
    {
        QWidget w;
        makeDialog(w);
        PropStorage ps(&w);
        ps.setIniFileName(file);
        ps.setStoredProps(props);
        ps.setActive(true);
        ps.load(); // nothing stored yet: the designed states stay
        EXPECT_TRUE(w.findChild<QCheckBox *>("YS")->isChecked());
        w.findChild<QCheckBox *>("YS")->setChecked(false);
        w.findChild<QCheckBox *>("rtree")->setChecked(true);
        // Checking RB2 unchecks RB1, since radio buttons under one parent are exclusive.
        w.findChild<QRadioButton *>("RB2")->setChecked(true);
        EXPECT_TRUE(ps.save());
    }
    QWidget w;
    makeDialog(w);
    PropStorage ps(&w);
    ps.setIniFileName(file);
    ps.setStoredProps(props);
    // The storage stays inactive until setActive(true), so this load must leave the designed
    // states.
    ps.load();
    EXPECT_TRUE(w.findChild<QCheckBox *>("YS")->isChecked()) << "inactive storage loads nothing";
    ps.setActive(true);
    // RB1's stored false cannot by itself uncheck a checked exclusive radio button. RB2 is loaded
    // after it, takes the check and clears RB1.
    ps.load();
    EXPECT_FALSE(w.findChild<QCheckBox *>("YS")->isChecked());
    EXPECT_TRUE(w.findChild<QCheckBox *>("rtree")->isChecked());
    EXPECT_TRUE(w.findChild<QRadioButton *>("RB2")->isChecked());
    EXPECT_FALSE(w.findChild<QRadioButton *>("RB1")->isChecked());
}

TEST(PropStorage, SavingNeverWritesIntoTheProgramItself)
{
    // Without a display name the title is the application name, which is the
    // program's file name unless set otherwise.
    const QString program = QCoreApplication::applicationFilePath();
    const QString oldName = QCoreApplication::applicationName();
    // Naming the application after the program file makes the default file name collide with the
    // program.
    QCoreApplication::setApplicationName(QFileInfo(program).fileName());
    QGuiApplication::setApplicationDisplayName(QString());
    const QString file = PropStorage::defaultIniFileName();
    // Restored right after the call, so later tests see the usual name.
    QCoreApplication::setApplicationName(oldName);
    EXPECT_EQ(file, program + ".ini");
}

TEST(PropStorage, DefaultFileIsTheTitleInTheProgramFolder)
{
    // A display name that is not the program's file name is used as it is, without ".ini".
    QGuiApplication::setApplicationDisplayName("销售汇总");
    EXPECT_EQ(PropStorage::defaultIniFileName(),
              QCoreApplication::applicationDirPath() + "/销售汇总");
    // Cleared again so other tests fall back to the application name.
    QGuiApplication::setApplicationDisplayName(QString());
}
