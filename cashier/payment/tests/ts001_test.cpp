// The payment dialog driven as a cashier would: keys into the amount fields,
// Enter, the keypad's full-amount key, Up/Down, and the font size.
#include "cashier/payment/ts001.h"

#include "platform/text/ini_file.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace tovix::cashier;
using tovix::basekit::mrOk;
using tovix::basekit::U_glo;

namespace {

class TS001Test : public tovix::testing::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        U_glo().GPOSPARAM19 = 2;
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath(QStringLiteral("TOVIX.DLL"));
    }
    std::unique_ptr<TS001> dialog(bool changeLimit = true)
    {
        tovix::text::IniFile(settings).writeBool(QStringLiteral("POS"), QStringLiteral("OT2"), changeLimit);
        auto d = std::make_unique<TS001>(settings);
        return d;
    }
    // Shows it for due; the cash field has the focus.
    void pay(TS001 &d, const char *due, bool writeOff = true, bool coupon = true, bool redemption = false)
    {
        d.ShowPayment(QString::fromLatin1(due), QStringLiteral("0"), writeOff, coupon, false, true, false, redemption);
        activate(&d);
        d.LABZ06->setFocus();
        settle();
    }

    QTemporaryDir dir;
    QString settings;
};

} // namespace

TEST_F(TS001Test, EnterClosesOnlyWhenThePaymentIsComplete)
{
    struct Case {
        const char *name;
        bool changeLimit;
        const char *cash;
        const char *change;
        bool ok;
    };
    const Case cases[] = {
        {"exact change", true, "50", "15.00", true},
        {"change of 100 or more", true, "200", "165.00", false},
        {"no change limit", false, "200", "165.00", true},
        {"not enough", true, "30", "-5.00", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = dialog(c.changeLimit);
        pay(*d, "35");
        tovix::testing::typeText(d->LABZ06, QString::fromLatin1(c.cash));
        EXPECT_EQ(d->LABZ07->text().trimmed(), QString::fromLatin1(c.change));
        QTest::keyClick(d->LABZ06, Qt::Key_Return);
        EXPECT_EQ(d->ModalResult() == mrOk, c.ok);
        d->close();
    }
}

TEST_F(TS001Test, AWriteOffAboveDueKeepsTheFocus)
{
    auto d = dialog();
    pay(*d, "35");
    tovix::testing::typeText(d->LABZ02, QStringLiteral("40"));
    QTest::keyClick(d->LABZ02, Qt::Key_Return);
    EXPECT_NE(d->ModalResult(), int(mrOk));
    QTest::keyClick(d->LABZ02, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(d->LABZ02->hasFocus());
    tovix::testing::typeText(d->LABZ02, QStringLiteral("0.5"));
    QTest::keyClick(d->LABZ02, Qt::Key_Tab);
    settle();
    EXPECT_FALSE(d->LABZ02->hasFocus());
    EXPECT_EQ(d->LABZ02->text(), QStringLiteral("0.50"));
    d->close();
}

TEST_F(TS001Test, TheKeypadStarPaysWhatIsOpen)
{
    auto d = dialog();
    pay(*d, "35");
    tovix::testing::typeText(d->LABZ03, QStringLiteral("10"));
    d->LABZ06->setFocus();
    QTest::keyClick(d->LABZ06, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(d->LABZ06->text(), QStringLiteral("25.00"));
    EXPECT_EQ(d->ModalResult(), int(mrOk));
    d->CommitField();
    EXPECT_EQ(d->LABZ03->text().trimmed(), QStringLiteral("10.00"));
    EXPECT_EQ(d->LABZ06->text().trimmed(), QStringLiteral("25.00"));
    EXPECT_EQ(d->LABZ07->text().trimmed(), QStringLiteral("0.00"));
    EXPECT_EQ(d->payment(), (Payment{.due = 35, .coupon = 10, .cash = 25}));
    d->close();
}

// Every row shown and typed with its own amount: each reaches its own name.
TEST_F(TS001Test, ThePaymentNamesEachRowsAmount)
{
    auto d = dialog();
    d->ShowPayment(QStringLiteral("35"), QStringLiteral("0"), true, true, true, true, false, false);
    activate(d.get());
    settle();
    const std::pair<QLineEdit *, const char *> typed[] = {
        {d->LABZ02, "1"}, {d->LABZ03, "2"}, {d->LABZ04, "3"}, {d->LABZ05, "4"}, {d->LABZ06, "30"}};
    for (const auto &[edit, amount] : typed) {
        tovix::testing::typeText(edit, QString::fromLatin1(amount));
        QTest::keyClick(edit, Qt::Key_Tab);
        settle();
    }
    d->LABZ06->setFocus();
    settle();
    QTest::keyClick(d->LABZ06, Qt::Key_Return);
    ASSERT_EQ(d->ModalResult(), int(mrOk));
    d->CommitField();
    EXPECT_EQ(d->payment(), (Payment{.due = 35, .writeOff = 1, .coupon = 2, .storedValue = 3, .bankCard = 4,
                                     .cash = 30, .change = 5}));
    EXPECT_EQ(d->shownWidth(), 5) << "35.00";
    d->close();
}

TEST_F(TS001Test, KeysAreFilteredAndUpDownRingOverTheShownFields)
{
    auto d = dialog();
    pay(*d, "35");
    tovix::testing::typeText(d->LABZ06, QStringLiteral("1.2.3a"));
    EXPECT_EQ(d->LABZ06->text(), QStringLiteral("1.23"));
    QTest::keyClick(d->LABZ06, Qt::Key_Space);
    EXPECT_EQ(d->LABZ06->text(), QString());
    QTest::keyClick(d->LABZ06, Qt::Key_Return);
    EXPECT_NE(d->ModalResult(), int(mrOk)) << "an empty field";

    d->LABZ06->setFocus();
    QTest::keyClick(d->LABZ06, Qt::Key_Down);
    settle();
    EXPECT_TRUE(d->LABZ02->hasFocus());
    QTest::keyClick(d->LABZ02, Qt::Key_Up);
    settle();
    EXPECT_TRUE(d->LABZ06->hasFocus());
    d->close();

    // Only the cash row: Up and Down stay.
    auto only = dialog();
    only->ShowPayment(QStringLiteral("35"), QStringLiteral("0"), false, false, false, false, false, false);
    activate(only.get());
    only->LABZ06->setFocus();
    QTest::keyClick(only->LABZ06, Qt::Key_Down);
    settle();
    EXPECT_TRUE(only->LABZ06->hasFocus());
    EXPECT_EQ(only->rowsShown(), (std::array<bool, 6>{true, false, false, false, false, true}));
    only->close();
}

TEST_F(TS001Test, ARedemptionBillWithNothingDueLocksTheAmounts)
{
    auto d = dialog();
    pay(*d, "0", true, true, true);
    EXPECT_TRUE(d->Label1->isVisibleTo(d.get()));
    QTest::keyClicks(d->LABZ06, QStringLiteral("5"));
    EXPECT_EQ(d->LABZ06->text().trimmed(), QStringLiteral("0.00"));
    QTest::keyClick(d->LABZ06, Qt::Key_Return);
    EXPECT_EQ(d->ModalResult(), int(mrOk));
    d->close();
}

TEST_F(TS001Test, CtrlKeypadPlusGrowsTheFontAndKeepsIt)
{
    auto d = dialog();
    pay(*d, "35");
    const int before = d->fontSize();
    QTest::keyClick(d->LABZ06, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(d->fontSize(), before + 1);
    EXPECT_EQ(tovix::text::IniFile(settings).readInteger(QStringLiteral("POS"), QStringLiteral("FORMFONTSIZE")),
              before + 1);
    QTest::keyClick(d->LABZ06, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(d->fontSize(), before + 1);
    d->close();
}

TEST_F(TS001Test, EveryAmountFieldTakesTheDialogsFontSize)
{
    // As on the till: a window of the sale screen, whose colours come from a style sheet.
    QWidget screen;
    screen.setStyleSheet(QStringLiteral("QLabel{color:white;}"));
    tovix::text::IniFile(settings).writeInteger(QStringLiteral("POS"), QStringLiteral("FORMFONTSIZE"), 30);
    auto d = std::make_unique<TS001>(settings, &screen);
    pay(*d, "35");
    for (QWidget *w : std::initializer_list<QWidget *>{d->LABZ01, d->LABZ02, d->LABZ03, d->LABZ05, d->LABZ06,
                                                        d->LABZ07}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->fontInfo().pointSize(), 30);
    }
    d->close();
}

// The field typed in is white with black text; a field left takes the top
// strip's colour and the change label's text colour, in either layout.
TEST_F(TS001Test, AFieldIsWhiteWhileTypedInAndTakesTheStripsColoursWhenLeft)
{
    struct Case {
        bool black;
        QColor strip, text;
    };
    const Case cases[] = {{false, QColor(0xF4, 0xF4, 0xF4), Qt::black}, {true, Qt::black, Qt::white}};
    auto colours = [](QLineEdit *e) {
        e->ensurePolished();
        const QImage shot = e->grab().toImage();
        return std::pair(shot.pixelColor(4, shot.height() / 2), e->palette().color(QPalette::Text));
    };
    const std::pair<QColor, QColor> typing{Qt::white, Qt::black};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.black ? "black layout" : "colour layout");
        auto d = dialog();
        d->ShowPayment(QStringLiteral("35"), QStringLiteral("0"), true, true, false, true, c.black, false);
        activate(d.get());
        settle();
        ASSERT_TRUE(d->LABZ06->hasFocus());
        EXPECT_EQ(colours(d->LABZ06), typing);
        EXPECT_EQ(colours(d->LABZ05), std::pair(c.strip, c.text));

        tovix::testing::typeText(d->LABZ06, QStringLiteral("50"));
        QTest::keyClick(d->LABZ06, Qt::Key_Up); // to the bank card
        settle();
        ASSERT_TRUE(d->LABZ05->hasFocus());
        EXPECT_EQ(colours(d->LABZ05), typing);
        EXPECT_EQ(d->LABZ05->selectedText(), d->LABZ05->text());
        EXPECT_EQ(d->LABZ06->text(), QStringLiteral("50.00"));
        EXPECT_EQ(colours(d->LABZ06), std::pair(c.strip, c.text));

        // A refused write-off keeps the field as it is typed in.
        tovix::testing::typeText(d->LABZ02, QStringLiteral("40"));
        settle();
        EXPECT_EQ(colours(d->LABZ05), std::pair(c.strip, c.text));
        QTest::keyClick(d->LABZ02, Qt::Key_Down);
        settle();
        ASSERT_TRUE(d->LABZ02->hasFocus());
        EXPECT_EQ(colours(d->LABZ02), typing);
        d->close();
    }
}

// Esc cancels the payment from whichever field has the focus, though the
// dialog shows no cancel button.
TEST_F(TS001Test, EscCancelsThePayment)
{
    for (int field : {5, 1}) {
        SCOPED_TRACE(field);
        auto d = dialog();
        pay(*d, "35");
        QLineEdit *e = field == 5 ? d->LABZ06 : d->LABZ02;
        tovix::testing::typeText(e, QStringLiteral("5"));
        ASSERT_EQ(d->ModalResult(), int(tovix::basekit::mrNone));
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_EQ(d->ModalResult(), int(tovix::basekit::mrCancel));
        d->close();
    }
}

// The black layout has no light margin: the black panel fills the dialog,
// and the colour layout gets its frame back.
TEST_F(TS001Test, TheBlackLayoutFillsTheDialogToItsEdges)
{
    auto d = dialog();
    const QMargins normal = d->layout()->contentsMargins();
    for (bool black : {true, false, true}) {
        SCOPED_TRACE(black ? "black layout" : "colour layout");
        d->ShowPayment(QStringLiteral("35"), QStringLiteral("0"), true, true, false, true, black, false);
        activate(d.get());
        settle();
        const QImage shot = d->grab().toImage();
        const QPoint edges[] = {{1, 1}, {shot.width() - 2, 1}, {1, shot.height() - 2},
                                {shot.width() - 2, shot.height() - 2}, {shot.width() / 2, shot.height() - 2}};
        for (QPoint p : edges) {
            SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
            if (black)
                EXPECT_EQ(shot.pixelColor(p), QColor(Qt::black));
            else
                EXPECT_NE(shot.pixelColor(p), QColor(Qt::black));
        }
        EXPECT_EQ(d->layout()->contentsMargins(), black ? QMargins() : normal);
        d->close();
    }
}
