// One filter description on the real schema: the condition it builds selects
// the rows its description names, its refusals, and the dialog the card
// builder lays out from it, driven as a user would.
#include "platform/basekit/forms/described_filter.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::typeText;

namespace {

// An order list's filter: dates described as a span first, the customer, the
// note by LIKE, the number range; a module picked and kinds of a state column.
const FilterDescription &ordersFilter()
{
    // Order list description: the dates lead the description, a looked-up customer fills its name
    // label KG_NAME, the note is matched by LIKE and cut to five stored bytes, and the order
    // number runs between Edit1 and Edit2. It is held in a function-local static, so every test
    // and every DescribedFilter built from it share one instance.
    static const FilterDescription f{
        .dateColumn = "D8101.BDATE",
        .dateTitle = "开单日期",
        .entries = {{.kind = FilterEntryKind::Lookup,
                     .field = {.column = "KH_GYS_ID", .object = "KH_ID", .caption = "客户代号",
                               .lookup = &records::customers(), .nameLabel = "KG_NAME"},
                     .column = "D8101.KH_GYS_ID",
                     .description = "  ●客户编号:%1"},
                    {.field = {.column = "NOTE", .object = "NOTE", .caption = "备注", .storedLength = 5},
                     .column = "D8101.NOTE",
                     .match = FilterMatch::Like,
                     .description = " ●备注:%1"},
                    {.kind = FilterEntryKind::Range,
                     .field = {.column = "NOID", .object = "Edit1", .caption = "订单号"},
                     .column = "D8101.NOID",
                     .match = FilterMatch::Range,
                     .description = " ●订 单 号:%1 至 %2",
                     .toObject = "Edit2"}},
    };
    return f;
}

const FilterDescription &kindsFilter()
{
    // Log description: datesDescribedFirst is false, so the module entry's text comes before the
    // date span. The kind boxes add the values of each ticked box (Add and Copy for one, D for the
    // other) as allowed values of the eid column.
    static const FilterDescription f{
        .dateColumn = "sys_LOG_IUD.wdatetime",
        .dateCaption = "记录时间",
        .dateDescription = " 记录时间 [%1至%2]",
        .datesDescribedFirst = false,
        .entries = {{.kind = FilterEntryKind::Picked,
                     .field = {.column = "MOD_ID", .object = "mod_id", .caption = "模块编号",
                               .lookup = &records::modules()},
                     .column = "sys_LOG_IUD.modid",
                     .description = " 模块编号=[%1]",
                     .wholeNumberRefusal = "模块编号必须是数字!"}},
        .kinds = {.column = "sys_LOG_IUD.eid",
                  .caption = "操作方式",
                  .boxes = {{.object = "Chk_Add", .caption = "新增", .values = {"Add", "Copy"}, .description = "-新增"},
                            {.object = "Chk_DEL", .caption = "删除", .values = {"D"}, .description = "-删除"}},
                  .noneTickedRefusal = "您至少选择一种操作方式",
                  .description = " 操作方式 [%1]"},
    };
    return f;
}

// The first and last days of May are used by most cases. S1 and S2 sit exactly on them and S3 sits
// one day past, so each case checks both edges of the span.
const QDate kMay1(2024, 5, 1), kMay31(2024, 5, 31);

class Filters : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        // Customer names that the lookup shows in the KG_NAME label once a code is typed in the
        // dialog.
        db->run("insert into D1102 (KH_GYS_ID, KG_NAME) values ('K1', '甲'), ('K2', '乙')");
        // The rows cover both edges of May and one day in June, notes holding the LIKE pattern
        // characters % and _ as well as their plain look-alikes, an empty note, and a quote inside
        // a NOID. QuotedStr lets that quote be inserted.
        const QString rows[][4] = {{"S1", "K1", "2024-05-01", "5%off"}, {"S2", "K2", "2024-05-31", "50off"},
                                 {"S3", "K1", "2024-06-01", ""},      {"S'4", "K1", "2024-05-10", "a_b"},
                                 {"S5", "K2", "2024-05-20", "axb"}};
        for (const auto &r : rows)
            db->run(QString("insert into D8101 (NOID, KH_GYS_ID, BDATE, NOTE) values (%1, %2, %3, %4)")
                        .arg(QuotedStr(r[0]), QuotedStr(r[1]), QuotedStr(r[2]), QuotedStr(r[3])));
    }
    // Runs the built condition against D8101 and returns the NOIDs in the database's order, which
    // places S'4 before S1 in every expected list.
    QString selected(const QString &condition)
    {
        return db->table("select NOID from D8101 where " + condition + " order by NOID");
    }
};

TEST_F(Filters, TheConditionSelectsTheRowsItDescribes)
{
    struct Case {
        FilterInput in;
        const char *description, *noids;
    };
    // Trimming is shown by " K1 " matching as K1. A blank note adds neither text nor condition.
    // The pieces of the description follow the order of the entries, not the order of the input:
    // the customer comes before the number range even when it is typed last.
    const Case cases[] = {
        {{.from = kMay1, .to = kMay31}, " ●开单日期:05-01 至 05-31 (31天)", "S'4 S1 S2 S5"},
        {{.from = kMay1, .to = kMay31, .texts = {{"KH_ID", " K1 "}, {"NOTE", " "}}},
         " ●开单日期:05-01 至 05-31 (31天)  ●客户编号:K1", "S'4 S1"},
        // The pattern characters of a LIKE text match only themselves.
        {{.from = kMay1, .to = kMay31, .texts = {{"NOTE", "5%"}}}, " ●开单日期:05-01 至 05-31 (31天) ●备注:5%", "S1"},
        {{.from = kMay1, .to = kMay31, .texts = {{"NOTE", "a_"}}}, " ●开单日期:05-01 至 05-31 (31天) ●备注:a_", "S'4"},
        // Either end of a range alone, both, and a quote inside.
        {{.from = kMay1, .to = kMay31, .texts = {{"Edit1", "S2"}}}, " ●开单日期:05-01 至 05-31 (31天) ●订 单 号:S2 至 ",
         "S2 S5"},
        {{.from = kMay1, .to = kMay31, .texts = {{"Edit2", "S2"}}}, " ●开单日期:05-01 至 05-31 (31天) ●订 单 号: 至 S2",
         "S'4 S1 S2"},
        {{.from = kMay1, .to = QDate(2024, 6, 1), .texts = {{"Edit1", "S2"}, {"Edit2", "S3"}}},
         " ●开单日期:05-01 至 06-01 (32天) ●订 单 号:S2 至 S3", "S2 S3"},
        {{.from = kMay1, .to = kMay31, .texts = {{"Edit1", "S'4"}, {"Edit2", "S'4"}, {"KH_ID", "K1"}}},
         " ●开单日期:05-01 至 05-31 (31天)  ●客户编号:K1 ●订 单 号:S'4 至 S'4", "S'4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        // The date span alone keeps S1 on 05-01 and S2 on 05-31, so without dateToInclusive the
        // to-date still takes in its whole day.
        const FilterOutcome r = filterCondition(ordersFilter(), c.in);
        ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
        EXPECT_EQ(r.description, QString::fromUtf8(c.description));
        EXPECT_EQ(selected(r.condition), c.noids);
    }
}

// One search text looked for in several columns at once, beside another
// entry that still narrows by "and".
TEST_F(Filters, OneTextLookedForInSeveralColumns)
{
    static const FilterDescription f{
        .entries = {{.field = {.column = "KH_GYS_ID", .object = "KH_ID", .caption = "客户"},
                     .column = "D8101.KH_GYS_ID"},
                    {.field = {.column = "NOTE", .object = "TEXT", .caption = "单号/备注"},
                     .column = "D8101.NOID",
                     .match = FilterMatch::Like,
                     .description = "单号/备注    包含   %1",
                     .orColumns = {"D8101.NOTE"}}},
    };
    struct Case {
        FilterInput in;
        const char *description, *noids;
    };
    // The customer entry has no description, so it narrows by "and" but adds nothing to the text.
    // A text of "5" matches S5 by its NOID and S1 and S2 by their notes. A blank text gives an
    // empty condition and description.
    const Case cases[] = {
        {{.texts = {{"TEXT", "5"}}}, "单号/备注    包含   5", "S1 S2 S5"},
        {{.texts = {{"TEXT", "5"}, {"KH_ID", "K2"}}}, "单号/备注    包含   5", "S2 S5"},
        {{.texts = {{"TEXT", "'"}}}, "单号/备注    包含   '", "S'4"},
        {{.texts = {{"TEXT", "%"}}}, "单号/备注    包含   %", "S1"},
        {{.texts = {{"TEXT", " "}}}, "", "S'4 S1 S2 S3 S5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        const FilterOutcome r = filterCondition(f, c.in);
        ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
        EXPECT_EQ(r.description, QString::fromUtf8(c.description));
        // An empty condition would leave "where" with nothing after it, so 1=1 stands in for "all
        // rows".
        EXPECT_EQ(selected(r.condition.isEmpty() ? QStringLiteral("1=1") : r.condition), c.noids);
    }
}

TEST_F(Filters, KindsAndDatesDescribedLast)
{
    // N3's Edit is not the value of any box, and N4 falls in June, so neither is ever selected. N2
    // at 23:59:59 on 31 May checks that the last day counts whole on a datetime column.
    db->run("INSERT INTO sys_LOG_IUD (eid, modid, noid, user_id, computerid, wdatetime) VALUES"
            " ('Add',201,'N1','U1','PC','2024-05-01 00:00:00'), ('Copy',202,'N2','U1','PC','2024-05-31 23:59:59'),"
            " ('Edit',201,'N3','U1','PC','2024-05-02 00:00:00'), ('D',201,'N4','U1','PC','2024-06-01 00:00:00'),"
            " ('D',201,'N5','U1','PC','2024-05-03 00:00:00')");
    struct Case {
        FilterInput in;
        const char *description, *noids;
    };
    // With both boxes ticked, the kind texts are joined in box order. Unticking Chk_Add leaves
    // only D, and the module text " 201" is trimmed before it is compared and described.
    const Case cases[] = {
        {{.from = kMay1, .to = kMay31}, " 记录时间 [2024-05-01至2024-05-31] 操作方式 [-新增-删除]", "N1 N2 N5"},
        {{.from = kMay1, .to = kMay31, .texts = {{"mod_id", " 201"}}, .unticked = {"Chk_Add"}},
         " 模块编号=[201] 记录时间 [2024-05-01至2024-05-31] 操作方式 [-删除]", "N5"},
        {{.from = kMay1, .to = kMay31, .unticked = {"Chk_DEL"}},
         " 记录时间 [2024-05-01至2024-05-31] 操作方式 [-新增]", "N1 N2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        const FilterOutcome r = filterCondition(kindsFilter(), c.in);
        ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
        EXPECT_EQ(r.description, QString::fromUtf8(c.description));
        EXPECT_EQ(db->table("select noid from sys_LOG_IUD where " + r.condition + " order by noid"), c.noids);
    }
}

// A column of days compared as they are stored: the to-date with "<=".
TEST_F(Filters, AnInclusiveToDateComparesTheDaysAsStored)
{
    // Copies the shared static description, so changing the date settings here leaves the other
    // tests unchanged.
    FilterDescription f = ordersFilter();
    f.dateDescription = "●开单日期:%1至%2";
    // With dateToInclusive set, the to-date is compared with "<=" on the stored day. The
    // dateDescription set on the line above swaps the short span text for full dates.
    f.dateToInclusive = true;
    const FilterOutcome r = filterCondition(f, {.from = kMay1, .to = kMay31, .texts = {{"KH_ID", "K2"}}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.description, "●开单日期:2024-05-01至2024-05-31  ●客户编号:K2");
    EXPECT_TRUE(r.condition.startsWith("(D8101.BDATE>='2024-05-01') AND (D8101.BDATE<='2024-05-31') "))
        << r.condition.toStdString();
    EXPECT_EQ(selected(r.condition), "S2 S5");
}

// A column composed at run time stays with the description's copies after
// the description it was made for is gone.
TEST_F(Filters, ComposedColumnsLiveWithTheCopies)
{
    std::optional<FilterDescription> made{std::in_place};
    const QString table = QStringLiteral("D8101");
    // hold keeps the text composed at run time inside the description, and the column points at
    // that held copy instead of at the temporary QString.
    made->dateColumn = made->hold(table + QStringLiteral(".BDATE"));
    made->entries.push_back({.field = {.column = "NOTE", .object = "NOTE"},
                             .column = made->hold(table + QStringLiteral(".NOTE")),
                             .match = FilterMatch::Like});
    const FilterDescription copy = *made;
    // Destroys the original. The copy must still hold its own composed columns, or the condition
    // below would be built from freed text.
    made.reset();
    const FilterOutcome out = filterCondition(copy, {.from = kMay1, .to = kMay31, .texts = {{"NOTE", "off"}}});
    ASSERT_TRUE(out.ok()) << out.refusal.toStdString();
    EXPECT_EQ(selected(out.condition), "S1 S2");
}

// Uses TEST rather than TEST_F: a refusal is decided before any SQL runs, so no database is
// needed.
TEST(FilterRefusals, FirstRefusalWithItsControl)
{
    struct Case {
        const char *name;
        const FilterDescription &filter;
        FilterInput in;
        const char *object, *refusal;
    };
    // Each case breaks several rules at once, and only the first check reached is reported. Dates
    // out of order are refused on BDATE before the non-numeric "x". The 1.5 is refused as not a
    // whole number before the unticked boxes. With no other fault, the refusal names the first
    // box.
    const Case cases[] = {
        {"dates out of order", kindsFilter(),
         {.from = kMay31, .to = kMay1, .texts = {{"mod_id", "x"}}, .unticked = {"Chk_Add", "Chk_DEL"}}, "BDATE",
         "开始日期不能大于结束日期!"},
        {"not a whole number", kindsFilter(),
         {.from = kMay1, .to = kMay31, .texts = {{"mod_id", "1.5"}}, .unticked = {"Chk_Add", "Chk_DEL"}}, "mod_id",
         "模块编号必须是数字!"},
        {"no kind ticked", kindsFilter(), {.from = kMay1, .to = kMay31, .unticked = {"Chk_Add", "Chk_DEL"}},
         "Chk_Add", "您至少选择一种操作方式"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FilterOutcome r = filterCondition(c.filter, c.in);
        EXPECT_EQ(r.refusedObject, c.object);
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal));
        // A refused outcome carries no condition, so a caller cannot run a half-built filter.
        EXPECT_TRUE(r.condition.isEmpty());
    }
}

// The dialog laid out from the description: the entries with their captions,
// the date caption, the kinds ticked; OK gives the condition of what was
// typed, a refusal keeps it open with the focus in the refused control.
TEST_F(Filters, DialogLaysOutTheDescriptionAndBuildsItsCondition)
{
    DescribedFilter dialog(ordersFilter(), nullptr);
    dialog.SetUserParam("201", "", "", "", "", "");
    dialog.InitForm();
    activate(&dialog);
    auto *customer = dialog.linkEntry("KH_ID");
    ASSERT_TRUE(customer);
    // A Lookup entry's link edit takes its lookup kind from the record set named in the
    // description.
    EXPECT_EQ(customer->CheckParam1, records::customers().lookupKind);
    ASSERT_TRUE(dialog.entryEdit("NOTE") && dialog.entryEdit("Edit1") && dialog.entryEdit("Edit2"));
    EXPECT_EQ(dialog.card().nameLabel("KH_GYS_ID")->objectName(), "KG_NAME");

    // A customer typed shows its name on leaving; an empty one is allowed.
    dialog.BDATE->setValue(kMay1);
    dialog.EDATE->setValue(kMay31);
    // Typing K2 and leaving the edit fills the KG_NAME label from the D1102 row inserted in SetUp.
    typeText(customer, "K2");
    typeText(dialog.entryEdit("NOTE"), "50off-more");
    EXPECT_EQ(dialog.card().nameLabel("KH_GYS_ID")->text(), "乙");
    // storedLength 5 stops the edit at five characters, so "-more" never reaches it or the
    // condition.
    EXPECT_EQ(dialog.entryEdit("NOTE")->text(), "50off"); // five bytes
    dialog.btn_ok->click();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    // S2 is the only May row with customer K2 and a note containing 50off. S5 is left out by its
    // note.
    EXPECT_EQ(selected(dialog.Condition), "S2");
    EXPECT_EQ(dialog.ConditionCaption, " ●开单日期:05-01 至 05-31 (31天)  ●客户编号:K2 ●备注:50off");

    // A disabled entry narrows nothing.
    customer->setEnabled(false);
    dialog.entryEdit("NOTE")->clear();
    dialog.btn_ok->click();
    // Once the customer is disabled and the note cleared, only the date span narrows, giving every
    // May row.
    EXPECT_EQ(selected(dialog.Condition), "S'4 S1 S2 S5");
    EXPECT_TRUE(sink->messages().empty());
}

// A register's filter: no dates, and a box left unticked when it opens.
TEST_F(Filters, ADialogWithoutDatesOpensWithTheBoxesItsDescriptionTicks)
{
    static const FilterDescription f{
        .entries = {{.field = {.column = "NOTE", .object = "NOTE", .caption = "备注"},
                     .column = "D8101.NOTE",
                     .match = FilterMatch::Like}},
        .kinds = {.column = "D8101.KH_GYS_ID",
                  .boxes = {{.object = "K1", .caption = "甲", .values = {"K1"}},
                            {.object = "K2", .caption = "乙", .values = {"K2"}, .ticked = false}},
                  .noneTickedRefusal = "甲和乙必须选定一个"},
    };
    DescribedFilter dialog(f, nullptr);
    dialog.SetUserParam("241", "", "", "", "", "");
    dialog.InitForm();
    activate(&dialog);
    // A description without a dateColumn hides the date panel, so no date span enters the
    // condition.
    EXPECT_FALSE(dialog.DatePanel->isVisible());
    ASSERT_TRUE(dialog.kindBox("K1") && dialog.kindBox("K2"));
    EXPECT_TRUE(dialog.kindBox("K1")->isChecked());
    EXPECT_FALSE(dialog.kindBox("K2")->isChecked());
    dialog.btn_ok->click();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    // Only the ticked K1 box adds a value. With no dates, S3 from June is kept as well.
    EXPECT_EQ(selected(dialog.Condition), "S'4 S1 S3");
    EXPECT_TRUE(sink->messages().empty());
}

TEST_F(Filters, DialogRefusalKeepsItOpenWithTheFocusInTheControl)
{
    DescribedFilter dialog(kindsFilter(), nullptr);
    dialog.SetUserParam("921", "", "", "", "", "");
    dialog.InitForm();
    activate(&dialog);
    auto *module = dialog.linkEntry("mod_id");
    ASSERT_TRUE(module);
    EXPECT_EQ(module->CheckParam1, records::modules().lookupKind);
    // A Picked entry with no nameLabel gets no DispLabel.
    EXPECT_FALSE(module->DispLabel); // a picked code shows no name
    ASSERT_TRUE(dialog.kindBox("Chk_Add") && dialog.kindBox("Chk_DEL"));
    EXPECT_TRUE(dialog.kindBox("Chk_Add")->isChecked() && dialog.kindBox("Chk_DEL")->isChecked());
    bool dateCaption = false;
    for (QLabel *l : dialog.DatePanel->findChildren<QLabel *>())
        dateCaption = dateCaption || l->text() == "记录时间";
    EXPECT_TRUE(dateCaption);

    dialog.BDATE->setValue(kMay1);
    dialog.EDATE->setValue(kMay31);
    // "9a" is not a whole number. The focus is then put on a kind box, so moving it back to the
    // module edit shows the refusal's doing.
    typeText(module, "9a");
    dialog.kindBox("Chk_Add")->setFocus();
    dialog.btn_ok->click();
    EXPECT_NE(dialog.ModalResult(), mrOk);
    // The refusal leaves the dialog without mrOk and moves the focus to the refused control.
    EXPECT_EQ(QApplication::focusWidget(), module);
    dialog.kindBox("Chk_Add")->setChecked(false);
    dialog.kindBox("Chk_DEL")->setChecked(false);
    module->setText("201");
    dialog.btn_ok->click();
    EXPECT_NE(dialog.ModalResult(), mrOk);
    EXPECT_EQ(QApplication::focusWidget(), dialog.kindBox("Chk_Add"));
    // Unlike filterCondition, the dialog shows each refusal through the message sink, in the order
    // it met them.
    EXPECT_EQ(texts(), std::vector<QString>({"模块编号必须是数字!", "您至少选择一种操作方式"}));
}

} // namespace

// A dialog given a description built for it alone keeps its own copy; a
// picked code naming a label shows the name its drop-down fills, and F3
// lists that drop-down.
TEST_F(Filters, APickedCodeWithANameListsItsDropDown)
{
    struct DropDown : tovix::widgets::TBase_Link {
        using TBase_Link::TBase_Link;
        int lists = 0;
        void RefreshDate(bool filter) override { lists += filter ? 0 : 1; }
    };
    // The description is a temporary that dies after this statement, so the dialog must work from
    // its own copy for everything below.
    DescribedFilter dialog(FilterDescription{.dateColumn = "D8101.BDATE",
                                             .dateTitle = "开单日期",
                                             .entries = {{.kind = FilterEntryKind::Picked,
                                                          .field = {.column = "KH_GYS_ID", .object = "KH_ID",
                                                                    .caption = "客户", .nameLabel = "KG_NAME"},
                                                          .column = "D8101.KH_GYS_ID",
                                                          .description = " ●客户:%1"}}},
                           nullptr);
    dialog.SetUserParam("201", "", "", "", "", "");
    dialog.InitForm();
    activate(&dialog);
    auto *customer = dialog.linkEntry("KH_ID");
    // Naming KG_NAME gives the Picked entry a display label, unlike the module entry in the
    // previous test.
    ASSERT_TRUE(customer && customer->DispLabel);
    EXPECT_EQ(customer->DispLabel->objectName(), "KG_NAME");
    auto *dropDown = new DropDown(&dialog);
    // F3 lists through MyForm, so the counting drop-down is put in its place before the key is
    // pressed.
    customer->MyForm = dropDown;
    customer->setFocus();
    QTest::keyClick(customer, Qt::Key_F3);
    settle();
    EXPECT_EQ(dropDown->lists, 1);
    dropDown->Close();

    dialog.BDATE->setValue(kMay1);
    dialog.EDATE->setValue(kMay31);
    // Setting the text directly also yields a condition on OK. K2 in May gives S2 and S5, with no
    // note to narrow further.
    customer->setText("K2");
    dialog.btn_ok->click();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(selected(dialog.Condition), "S2 S5");
    EXPECT_EQ(dialog.ConditionCaption, " ●开单日期:05-01 至 05-31 (31天) ●客户:K2");
}
