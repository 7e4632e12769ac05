// The card builder's spins, radios, choices, memos and the fields that live at
// a place of a comma list column, read from and written to the sys_co row of
// the real schema (its param list, its PriceLen and CM columns).
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/sys_params.h"
#include "platform/core/result_set.h"
#include "platform/data/client_dataset.h"
#include "platform/sqltext/sql_literal.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::typeText;

namespace {

// Every place-bound field below uses this list: nine comma-separated places of the param column.
// The empty case shows what a missing place reads as: Flag and Exact are ticked, as if each place
// held the padding 1, and the written list then has all nine places filled.
const ListColumn kList{.column = "param", .places = 9, .padding = "1"};

// One field of each way a place is read and written.
const std::vector<FieldDescription> &fields()
{
    // Each entry binds one control, named by .object, either to a place of kList or, for PriceLen
    // and CM, to a column of its own. The cases below show the options at work. Flag is ticked by
    // x or 1 and cleared only by 0, while Exact (onlyOn) is ticked only by 1. Inverted is ticked
    // by 0 and writes 0 when ticked, 1 when not. Digits shows a stored 4 as 6 and 12 as 10. Member
    // shows 2 as a ticked 4 and writes 0 when unticked.
    static const std::vector<FieldDescription> f{
        {.object = "Flag", .caption = "开", .kind = FieldKind::Check, .list = &kList, .place = 0},
        {.object = "Exact", .caption = "仅一", .kind = FieldKind::Check, .list = &kList, .place = 1,
         .texts = {.onlyOn = true}},
        {.object = "Inverted", .caption = "反", .kind = FieldKind::Check, .list = &kList, .place = 2,
         .texts = {.on = "0", .off = "1", .onlyOn = true}},
        {.object = "Digits", .caption = "位数", .kind = FieldKind::Spin, .list = &kList, .place = 3, .minimum = 4,
         .maximum = 10, .atLeast = 6, .initial = "6"},
        {.object = "Way", .caption = "方法", .kind = FieldKind::Choice, .list = &kList, .place = 4, .initial = "1",
         .choices = {{"1", "Way1", "甲"}, {"2", "Way2", "乙"}, {"3", "Way3", "丙"}}},
        {.object = "Member", .caption = "会员", .kind = FieldKind::Spin, .list = &kList, .place = 5, .minimum = 4,
         .maximum = 6, .initial = "5", .unset = "1", .texts = {.off = "0"}, .switchObject = "MemberOn"},
        {.object = "R1", .caption = "条码", .kind = FieldKind::Radio, .group = "code", .list = &kList, .place = 6},
        {.object = "R2", .caption = "编码", .kind = FieldKind::Radio, .group = "code", .list = &kList, .place = 7},
        {.object = "Prefix", .caption = "前缀", .list = &kList, .place = 8, .initial = "99", .unset = "1",
         .inputMask = "99"},
        {.column = "PriceLen", .object = "PriceLen", .caption = "单价", .kind = FieldKind::Spin, .minimum = 0,
         .maximum = 4, .initial = "2"},
        {.column = "CM", .object = "CM", .caption = "优惠", .kind = FieldKind::Memo, .initial = "1=50"},
    };
    return f;
}

// The fixture builds one card holding every field on a dialog form over the test database. Each
// test fills it from sys_co, reads the controls through shown(), and writes through writeTheRow()
// or writeRow().
class CardFields : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        form.SetUserParam("901", "", "", "", "", "1");
        // The card gets the form, its client panel and a fresh grid. The grid joins the client
        // layout before addFields runs, so the controls are made inside a layout that is already
        // on the form.
        card = std::make_unique<CardBuilder>(form, form.ClientPanel, new QGridLayout);
        form.ClientLayout->addLayout(card->grid());
        card->addFields(fields());
    }
    void TearDown() override
    {
        card.reset();
        DbFormTest::TearDown();
    }

    template <class W>
    W *named(const char *object) const
    {
        // Controls are found by object name: each field's .object, each choice's second text (Way1
        // to Way3) and the switchObject MemberOn. A name that matches nothing gives null.
        return form.findChild<W *>(QLatin1String(object));
    }

    // The sys_co row as the card shows it.
    void fillFromTheRow()
    {
        tovix::ResultSet row;
        ASSERT_TRUE(form.opensql(row, QStringLiteral("select * from sys_co")));
        // A column the row lacks gets nullopt, and so does any column when sys_co has no row;
        // otherwise the value comes from the first row.
        card->fill([&](const QString &column) -> std::optional<QVariant> {
            if (row.rows.empty() || row.columnIndex(column) < 0)
                return std::nullopt;
            return row.value(0, column);
        });
    }

    // The controls in place order: boxes 1/0, spins their number (a
    // switched one + or - before it), the chosen radio's caption, the text.
    QString shown() const
    {
        const auto tick = [](const QAbstractButton *b) {
            return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        };
        // Way stays empty when none of the three radios is checked.
        QString way;
        for (const char *r : {"Way1", "Way2", "Way3"})
            if (named<QRadioButton>(r)->isChecked())
                way = named<QRadioButton>(r)->text();
        // The parts follow place order and end with PriceLen; the memo is left out. For example,
        // "1 1 0 6 甲 -5 0 1 99 3" reads: Flag ticked, Exact ticked, Inverted off, Digits 6, Way's
        // first radio, MemberOn off with Member at 5, R1 off, R2 on, Prefix 99 and PriceLen 3.
        return QStringList{tick(named<QCheckBox>("Flag")), tick(named<QCheckBox>("Exact")),
                           tick(named<QCheckBox>("Inverted")), QString::number(named<QSpinBox>("Digits")->value()), way,
                           (named<QCheckBox>("MemberOn")->isChecked() ? "+" : "-") +
                               QString::number(named<QSpinBox>("Member")->value()),
                           tick(named<QRadioButton>("R1")), tick(named<QRadioButton>("R2")),
                           named<QLineEdit>("Prefix")->text(), QString::number(named<QSpinBox>("PriceLen")->value())}
            .join(u' ');
    }

    // What the card holds, written to the row as a form's save statement would.
    void writeTheRow()
    {
        // The list column comes back as one comma text under "param". PriceLen is spliced in
        // unquoted as a number, while param and CM are quoted. With no WHERE, every sys_co row is
        // updated.
        const RecordValues v = card->values();
        db->run("UPDATE sys_co SET param = " + tovix::sqltext::QuotedStr(valueOf(v, "param")) +
                ", PriceLen = " + valueOf(v, "PriceLen") + ", CM = " + tovix::sqltext::QuotedStr(valueOf(v, "CM")));
    }

    TFrm_Base_Dialog form;
    // Declared after form, so card is destroyed before the form it was built on.
    std::unique_ptr<CardBuilder> card;
};

TEST_F(CardFields, EachPlaceIsReadByItsKindAndWrittenBackInItsPlace)
{
    // Each case stores a param text and a PriceLen, expects the controls to show them as shown()
    // reports, and expects a given param to be written back. In the "above the ranges" case, 12
    // shows as Digits' maximum 10 and Member's 2 as its minimum 4, and the places past the ninth
    // are not written. In the last case, the text "0 0" fills only places 0 and 1.
    const struct {
        const char *name;
        const char *stored;
        int priceLen;
        const char *shown;
        const char *written;
    } cases[] = {
        {"empty: every place the padding", "", 3, "1 1 0 6 甲 -5 0 1 99 3", "1,1,1,6,1,0,0,1,99"},
        {"every place set", "0,2,0,4,3,5,1,0,05", 7, "0 0 1 6 丙 +5 1 0 05 4", "0,0,0,6,3,5,1,0,05"},
        {"no numbers, no choice, both radios off", "x,1,7,x,9,-3,0,0,34", -1, "1 1 0 6 甲 -5 0 0 34 0",
         "1,1,1,6,1,0,0,0,34"},
        {"above the ranges, places beyond the list dropped", "1,1,1,12,2,2,1,1,88,extra,more", 2,
         "1 1 0 10 乙 +4 0 1 88 2", "1,1,1,10,2,4,0,1,88"},
        {"a blank between places is a separator", "0 0", 2, "0 0 0 6 甲 -5 0 1 99 2", "0,0,1,6,1,0,0,1,99"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only param and PriceLen change; CM keeps what the row held.
        db->run("UPDATE sys_co SET param = " + tovix::sqltext::QuotedStr(QString::fromUtf8(c.stored)) +
                ", PriceLen = " + QString::number(c.priceLen));
        fillFromTheRow();
        EXPECT_EQ(shown(), QString::fromUtf8(c.shown));
        // The expected param always has exactly nine places, each rewritten by its field's rules.
        // In the empty case that is 1 for the unticked Inverted, 0 for the unticked Member, and 0
        // then 1 for the two radios.
        writeTheRow();
        EXPECT_EQ(db->value("SELECT param FROM sys_co"), QString::fromUtf8(c.written));
        // What was written reads back as it was shown.
        card->clear();
        // clear() ran first, so this fill has to set every control itself instead of finding the
        // first fill's values still in place.
        fillFromTheRow();
        EXPECT_EQ(shown(), QString::fromUtf8(c.shown));
    }
}

TEST_F(CardFields, WhatTheUserClicksAndTypesIsWrittenInItsPlace)
{
    // The empty param makes every place read from its padding. CM is reset so that the appended
    // line is the only change to the memo.
    db->run("UPDATE sys_co SET param = '', CM = '1=50'");
    fillFromTheRow();
    // The form is activated so that the clicks and key presses below reach its controls.
    activate(&form);
    QTest::mouseClick(named<QRadioButton>("Way3"), Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(named<QCheckBox>("Inverted"), Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(named<QCheckBox>("MemberOn"), Qt::LeftButton, {}, QPoint(6, 6));
    typeText(named<QSpinBox>("Member"), "6");
    QTest::mouseClick(named<QRadioButton>("R1"), Qt::LeftButton, {}, QPoint(6, 6));
    typeText(named<QLineEdit>("Prefix"), "12");
    typeText(named<QSpinBox>("Digits"), "4");
    // A spin emptied keeps its number.
    typeText(named<QSpinBox>("PriceLen"), "");
    named<QPlainTextEdit>("CM")->setFocus();
    // Ctrl+End puts the caret after the last character, so Return and 2=90 add a second line,
    // giving the two-line text checked below.
    QTest::keyClick(named<QPlainTextEdit>("CM"), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(named<QPlainTextEdit>("CM"), Qt::Key_Return);
    QTest::keyClicks(named<QPlainTextEdit>("CM"), "2=90");
    EXPECT_FALSE(named<QRadioButton>("R2")->isChecked());
    writeTheRow();
    // Traced place by place: padding 1 for Flag and Exact, 0 for the ticked Inverted, 4 as typed
    // (although Digits reads a stored 4 as 6), 3 for Way3, 6 for the ticked Member, 1 and 0 for R1
    // and R2, and 12 for Prefix.
    EXPECT_EQ(db->value("SELECT param FROM sys_co"), "1,1,0,4,3,6,1,0,12");
    EXPECT_EQ(db->value("SELECT PriceLen FROM sys_co"), "2");
    EXPECT_EQ(db->value("SELECT CM FROM sys_co"), "1=50\n2=90");
    // Unticked, the switched spin writes its off text.
    QTest::mouseClick(named<QCheckBox>("MemberOn"), Qt::LeftButton, {}, QPoint(6, 6));
    // Place 5 is Member. values() is read again after the click, so the switch's new state is
    // taken without any save.
    EXPECT_EQ(splitCommaText(valueOf(card->values(), "param")).at(5), "0");
    // placeKey names one place of the list, and values() answers for it too: place 4 still holds
    // Way3's 3.
    EXPECT_EQ(valueOf(card->values(), placeKey("param", 4)), "3");
}

// The controls each kind makes, where they stand and what clear() leaves.
TEST_F(CardFields, EachKindMakesItsControlsAndClearShowsTheInitialValues)
{
    QGridLayout *grid = card->grid();
    // Finds the widget's grid cell and returns the text of a QLabel in the cell to its left. It
    // returns "-" when the widget is in column 0 or that cell holds no label.
    const auto labelOf = [&](QWidget *w) {
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &col, &rs, &cs);
        QLayoutItem *item = col > 0 ? grid->itemAtPosition(row, col - 1) : nullptr;
        auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        return label ? label->text() : QStringLiteral("-");
    };
    // A check box and a radio carry their caption as their own text, so nothing stands to their
    // left. The choice is a plain QWidget holding its radios. The Member spin sits in a box with
    // MemberOn, and MemberOn's text is the caption. labelOf looks beside whatever is in the grid
    // itself: the control, or else its parent box.
    const struct {
        const char *key;
        const char *className;
        const char *placedLabel; // the caption label left of what is placed ("-": none)
    } cases[] = {
        {"PARAM.0", "QCheckBox", "-"},      {"PARAM.3", "QSpinBox", "位数"}, {"PARAM.4", "QWidget", "方法"},
        {"PARAM.5", "QSpinBox", "-"},       {"PARAM.6", "QRadioButton", "-"}, {"PARAM.8", "QLineEdit", "前缀"},
        {"PriceLen", "QSpinBox", "单价"},   {"CM", "QPlainTextEdit", "优惠"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        QWidget *w = card->control(QLatin1String(c.key));
        ASSERT_TRUE(w);
        EXPECT_STREQ(w->metaObject()->className(), c.className);
        // a switched spin and a group's radios stand in a box of their own
        QWidget *placed = grid->indexOf(w) >= 0 ? w : w->parentWidget();
        EXPECT_EQ(labelOf(placed), QString::fromUtf8(c.placedLabel));
    }
    // The radios of a group stand side by side and exclude one another.
    EXPECT_EQ(named<QRadioButton>("R1")->parentWidget(), named<QRadioButton>("R2")->parentWidget());
    EXPECT_EQ(card->switchOf(placeKey("param", 5)), named<QCheckBox>("MemberOn"));
    EXPECT_EQ(named<QCheckBox>("MemberOn")->text(), "会员");
    EXPECT_EQ(named<QLineEdit>("Prefix")->inputMask(), "99");

    // Values that differ from the initial ones are filled first, so the clear() that follows has
    // to change every control.
    db->run("UPDATE sys_co SET param = '0,0,0,9,2,6,0,1,42', PriceLen = 4, CM = 'x'");
    fillFromTheRow();
    card->clear();
    // After clear(): all boxes and both radios are off, Digits is 6, Way's first radio is on,
    // MemberOn is off with 5, Prefix is empty (the double space) and PriceLen is 2. The memo is
    // empty too, even though its field's initial value is 1=50.
    EXPECT_EQ(shown(), "0 0 0 6 甲 -5 0 0  2");
    EXPECT_EQ(named<QPlainTextEdit>("CM")->toPlainText(), "");
}

// A list's row (a data set over sys_co) fills the card the same way, and
// takes the card's values back: the list column whole, a spin as a number,
// a memo as its text.
TEST_F(CardFields, ADataSetRowFillsTheCardAndTakesItsValuesBack)
{
    db->run("UPDATE sys_co SET param = '0,2,0,4,3,5,1,0,05', PriceLen = 3, CM = 'a'");
    // A data set row over the same table, in place of the ResultSet that fillFromTheRow uses.
    tovix::data::ClientDataSet row{"row"};
    ASSERT_TRUE(form.opensql(row, QStringLiteral("select * from sys_co")));
    card->fillFromRow(&row);
    // The same display as the "every place set" case, except that PriceLen is 3.
    EXPECT_EQ(shown(), "0 0 1 6 丙 +5 1 0 05 3");
    EXPECT_EQ(named<QPlainTextEdit>("CM")->toPlainText(), "a");
    activate(&form);
    QTest::mouseClick(named<QRadioButton>("Way2"), Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(named<QCheckBox>("MemberOn"), Qt::LeftButton, {}, QPoint(6, 6));
    typeText(named<QSpinBox>("PriceLen"), "1");
    static const RecordDescription record{.table = "sys_co", .key = "id", .name = "co"};
    // The data set is put into edit before writeRow sets the fields of its current record.
    row.edit();
    card->writeRow(&row, record);
    // Traced: Exact's stored 2 is written as 0, the ticked Inverted gives 0, Digits' stored 4
    // (shown as 6) is written as 6, Way2 gives 2 and the unticked Member gives 0. CM was not
    // touched, so it keeps a.
    EXPECT_EQ(row.fieldByName("param")->asString(), "0,0,0,6,2,0,1,0,05");
    EXPECT_EQ(row.fieldByName("PriceLen")->asInteger(), 1);
    EXPECT_EQ(row.fieldByName("CM")->asString(), "a");
}

} // namespace
