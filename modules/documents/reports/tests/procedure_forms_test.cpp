// The family's procedure report read from test descriptors over the till's
// lines (no plug-in's code): the statement handed over as a value, the
// dates' order checked by the statement, the prices worked out after a load,
// a column hidden by its sum while a box is ticked, Tab over groups of rows;
// two data sources, each with its statement, columns and print key, the
// report types of one, the choice kept for the next dialog, rows in groups.
#include "modules/documents/reports/procedure_forms.h"
#include "modules/documents/reports/tests/till_sales.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/report_form_test.h"
#include "tests/support/form_testing/report_printing.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::reports;
using tovix::reports::testing::seedTillSales;

namespace {

// The descriptor is built once in a static lambda, so every test shares the same object. Its
// statement refuses through refusedDates like the report family's own builders.
const ProcedureDescriptor &tillLines()
{
    static const ProcedureDescriptor d = [] {
        ProcedureDescriptor d{.caption = "收银明细", .dialogCaption = "收银明细选项",
                              .filter = {.dateColumn = "BDATE"}};
        d.boxes = {{.object = "hideZero", .caption = "隐藏无数据的栏目"}};
        d.statement = [](const ProcedureOptions &o) {
            const ReportDates dates = reportDates(QStringLiteral("D712.BDATE"), o.filter.from, o.filter.to);
            if (!dates.ok())
                return refusedDates(dates);
            // Z is always 0, so its footer sum is zero, which lets the hideZero box hide it.
            return ReportStatement{
                .sql = "SELECT D712A.NOID, D712A.WL_ID, D712A.SL, D712A.MONEY, 0 AS Z FROM D712A INNER JOIN D712 ON "
                       "D712.NOID = D712A.NOID WHERE D712.F = 1 AND " +
                       dates.condition + " ORDER BY D712A.WL_ID, D712A.NOID",
                .caption = dates.caption};
        };
        // DJ2 is not selected; it is filled after the load from MONEY and SL by unitPrices and
        // shown with four decimals.
        d.columns = {{.field = "NOID", .title = "单号"},
                     {.field = "WL_ID", .title = "商品"},
                     {.field = "SL", .title = "数量", .footerSum = true},
                     {.field = "MONEY", .title = "金额", .footerSum = true},
                     {.field = "DJ2", .title = "单价", .format = "0.0000"},
                     {.field = "Z", .title = "空", .footerSum = true}};
        d.unitPrices = {{.field = "DJ2", .money = "MONEY", .quantity = "SL", .rounded = true}};
        d.hideEmpty = {"Z"};
        d.hideEmptyBox = "hideZero";
        // Tab steps between runs of equal WL_ID, which the statement's ORDER BY keeps together.
        d.tabGroupField = "WL_ID";
        return d;
    }();
    return d;
}

// The till's bills by two sources: by bill (fixed columns, the rows in
// groups: a heading, the lines with SL below 0 on B2, the total) and by item
// (the statement's own columns, the report types), each printed under a key
// of its own; the choice kept for the next dialog.
const ProcedureDescriptor &tillSources()
{
    static const ProcedureDescriptor d = [] {
        ProcedureDescriptor d{.caption = "收银来源", .dialogCaption = "收银来源选项", .filter = {.dateColumn = "BDATE"}};
        // Both sources capture this shared tail by value, so each statement appends its date
        // condition after "AND ".
        const QString lines = QStringLiteral(" FROM D712A INNER JOIN D712 ON D712.NOID = D712A.NOID WHERE D712.F = 1 AND ");
        d.dataSources = {
            {.caption = "按【单据】",
             .statement =
                 [lines](const ProcedureOptions &o) {
                     const ReportDates dates = reportDates(QStringLiteral("D712.BDATE"), o.filter.from, o.filter.to);
                     if (!dates.ok())
                         return refusedDates(dates);
                     // The rows come in groups: 0 is the heading, 1 each bill line with SL lowered
                     // by 2 so some quantities go below zero, and 4 the total. This gives the five
                     // rows checked below.
                     return ReportStatement{
                         .sql = "SELECT 0 AS groupid, '一号机' AS NOID, NULL AS SL, NULL AS MONEY UNION ALL "
                                "SELECT 1, D712A.NOID, D712A.SL - 2, D712A.MONEY" +
                                lines + dates.condition + " UNION ALL SELECT 4, '合计', NULL, 16.5",
                         .caption = "按单据" + dates.caption};
                 },
             .columns = {{.field = "NOID", .title = "单号"},
                         {.field = "SL", .title = "数量"},
                         {.field = "MONEY", .title = "金额"}},
             .printKey = "7220"},
            {.caption = "按【商品】",
             .statement =
                 [lines](const ProcedureOptions &o) {
                     const ReportDates dates = reportDates(QStringLiteral("D712.BDATE"), o.filter.from, o.filter.to);
                     if (!dates.ok())
                         return refusedDates(dates);
                     return ReportStatement{.sql = "SELECT D712A.WL_ID AS 商品, SUM(D712A.MONEY) AS MONEY" + lines +
                                                   dates.condition + " GROUP BY D712A.WL_ID ORDER BY D712A.WL_ID",
                                            .caption = "按商品 ●" + reportTypeCaption(o.reportType) + dates.caption};
                 },
             .reportTypes = true,
             .printKey = "7221"}};
        // The chosen source and report type are kept under TillSources, which
        // TheChosenSourceAndReportTypeOpenTheNextDialog relies on.
        d.storedChoices = true;
        d.storedAs = "TillSources";
        d.groupRows = true;
        // False here; a copy in RowsInGroups sets it to hide MONEY without the cost right.
        d.costHidden = false;
        d.hiddenActions = {"Act_SetColumn"};
        return d;
    }();
    return d;
}

class ProcedureForms : public tovix::testing::ReportFormTest<tovix::testing::DbFormTest> {
protected:
    void SetUp() override
    {
        ReportFormTest::SetUp();
        seedTillSales(*db);
    }
    // The report is opened under module 722, and its dialog is answered while open runs, so each
    // test sets onDialog before calling open.
    std::unique_ptr<ProcedureReport> open(const ProcedureDescriptor &d = tillLines(),
                                          const QString &rights = tovix::testing::kAllRights)
    {
        auto report = std::make_unique<ProcedureReport>(d);
        report->InitForm(tovix::testing::moduleRecord(722, rights));
        return report;
    }
    static void clickOn(QAbstractButton *b)
    {
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    // Without report types ReportTypes[0] is null; the first radio's visibility stands for the
    // whole row.
    static bool typesShown(ProcedureDialog &d) { return d.ReportTypes[0] && d.ReportTypes[0]->isVisible(); }
    static QStringList column(ProcedureReport &r, const char *field)
    {
        QStringList out;
        const int c = r.DBGridEh->findColumn(field)->Index();
        for (int i = 0; i < r.AdoQry_Main->recordCount(); ++i)
            out << r.DBGridEh->cellText(i, c);
        return out;
    }
};

TEST_F(ProcedureForms, ReversedDatesKeepTheDialogOpenWithTheFocusOnTheFromDate)
{
    bool focused = false;
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<ProcedureDialog *>(&f);
        ASSERT_TRUE(d);
        d->BDATE->setValue(QDate(2024, 3, 2));
        d->EDATE->setValue(QDate(2024, 3, 1));
        click(*d, "btn_ok");
        // mrNone means the refusal kept the dialog open; the cancel below lets open return.
        EXPECT_EQ(d->ModalResult(), mrNone);
        focused = d->BDATE->hasFocus();
        f.setModalResult(mrCancel);
    };
    auto report = open();
    // Exactly one message: the refusal, with nothing else shown.
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].text, "开始日期不能大于结束日期!");
    EXPECT_TRUE(focused);
    // nothing run: a refresh asks for the options
    report->Act_Refresh->trigger();
    EXPECT_EQ(sink->lastText(), "您还没选择任何查询参数,请按【F3】呼出查询选项!");
    EXPECT_FALSE(report->AdoQry_Main->active());
}

TEST_F(ProcedureForms, TheStatementLoadsWithItsPricesItsEmptyColumnAndTabOverGroups)
{
    const struct {
        bool hideZero;
        bool zShown;
    } cases[] = {{true, false}, {false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hideZero);
        onDialog = [&](TFrm_Base &f) {
            auto *d = qobject_cast<ProcedureDialog *>(&f);
            ASSERT_TRUE(d);
            // march sets the range to March, as the "03-01 至 03-31 (31天)" captions show.
            march(*d);
            d->box("hideZero")->setChecked(c.hideZero);
            click(*d, "btn_ok");
        };
        auto report = open();
        EXPECT_EQ(column(*report, "NOID"), (QStringList{"B1", "B2", "B3"}));
        // DJ2 is MONEY divided by SL, rounded to four places.
        EXPECT_EQ(column(*report, "DJ2"), (QStringList{"2.7500", "3.0000", "2.0000"}));
        EXPECT_EQ(report->DBGridEh->findColumn("Z")->Visible, c.zShown);
        EXPECT_EQ(report->Lab_Condition->text(), " ●开单日期:03-01 至 03-31 (31天)");
        // the statement held as the dialog handed it, not through the body's slot
        EXPECT_TRUE(report->Statement.sql.contains("D712.F = 1"));
        EXPECT_TRUE(bodyParamsOf(*report).headQuery.isEmpty());
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();

        // Tab: to the next item's first row, then round to the first.
        activate(report.get());
        report->DBGridEh->setFocus();
        // From row 1, Tab reaches row 3, the first row of the next item; two more presses come
        // back to row 1.
        report->AdoQry_Main->setRecNo(1);
        QTest::keyClick(report->DBGridEh->view(), Qt::Key_Tab);
        EXPECT_EQ(report->AdoQry_Main->recNo(), 3);
        QTest::keyClick(report->DBGridEh->view(), Qt::Key_Tab);
        QTest::keyClick(report->DBGridEh->view(), Qt::Key_Tab);
        EXPECT_EQ(report->AdoQry_Main->recNo(), 1);
    }
}

TEST_F(ProcedureForms, EachDataSourceRunsItsStatementIntoItsColumnsAndPrintsUnderItsKey)
{
    tovix::testing::ReportPrintDriver print;
    struct Case {
        const char *radio, *type;
        int source;
        QStringList titles;
        QString caption, key;
    };
    const Case cases[] = {
        {"BSCHK1", nullptr, 0, {"单号", "数量", "金额"}, "按单据 ●开单日期:03-01 至 03-31 (31天)", "7220"},
        {"BSCHK2", "RB3", 1, {"商品", "MONEY"}, "按商品 ●年报表 ●开单日期:03-01 至 03-31 (31天)", "7221"},
    };
    // While run is null (the dialog shown during open) the dialog is cancelled, so no source has
    // run when printing is first tried.
    const Case *run = nullptr;
    bool typesWithFirst = true, typesWithSecond = false;
    onDialog = [&](TFrm_Base &f) {
        // Print dialogs are answered by the driver before anything else.
        if (print.answer(f))
            return;
        auto *d = qobject_cast<ProcedureDialog *>(&f);
        ASSERT_TRUE(d);
        if (!run) {
            f.setModalResult(mrCancel);
            return;
        }
        march(*d);
        // Both radios are clicked to record whether the report types show with each source; only
        // the second source sets reportTypes.
        clickOn(d->BSCHK2);
        typesWithSecond = typesShown(*d);
        clickOn(d->BSCHK1);
        typesWithFirst = typesShown(*d);
        clickOn(d->findChild<QRadioButton *>(run->radio));
        if (run->type)
            clickOn(d->findChild<QRadioButton *>(run->type));
        click(*d, "btn_ok");
    };
    auto report = open(tillSources());
    // no source run yet: nothing to print under
    report->Act_Print->trigger();
    EXPECT_EQ(sink->lastText(), "您还没选择任何查询参数,请按【F3】呼出查询选项!");
    EXPECT_TRUE(print.printedKey.isEmpty());
    EXPECT_FALSE(report->Act_SetColumn->isVisible());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.radio);
        run = &c;
        report->Act_Locate->trigger();
        EXPECT_FALSE(typesWithFirst);
        EXPECT_TRUE(typesWithSecond);
        // SourceMark records which source's statement was run.
        EXPECT_EQ(report->SourceMark, c.source);
        EXPECT_EQ(titles(*report->DBGridEh), c.titles);
        EXPECT_EQ(report->Lab_Condition->text(), c.caption);
        EXPECT_GT(report->AdoQry_Main->recordCount(), 0);
        report->Act_Print->trigger();
        EXPECT_EQ(print.printedKey, c.key);
        // Printing leaves the module number in UserParam1.
        EXPECT_EQ(report->UserParam1, "722");
        EXPECT_FALSE(report->Act_SetColumn->isVisible());
    }
}

TEST_F(ProcedureForms, TheChosenSourceAndReportTypeOpenTheNextDialog)
{
    int opened = 0;
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<ProcedureDialog *>(&f);
        ASSERT_TRUE(d);
        // The first dialog picks the second source and type 2. The report is then destroyed and a
        // new one opened, whose dialog must show both from storage.
        if (++opened == 1) {
            EXPECT_TRUE(d->BSCHK1->isChecked());
            EXPECT_FALSE(typesShown(*d));
            march(*d);
            clickOn(d->BSCHK2);
            clickOn(d->ReportTypes[1]);
            click(*d, "btn_ok");
            return;
        }
        EXPECT_TRUE(d->BSCHK2->isChecked());
        EXPECT_TRUE(typesShown(*d));
        EXPECT_TRUE(d->ReportTypes[1]->isChecked());
        EXPECT_EQ(d->options().reportType, 2);
        f.setModalResult(mrCancel);
    };
    open(tillSources()).reset();
    open(tillSources());
    EXPECT_EQ(opened, 2);
}

TEST_F(ProcedureForms, RowsInGroupsAreDrawnByTheirGroupAndTabGoesToTheNextHeading)
{
    // the amounts as the statement gives them, the cost right or not, where the descriptor says so
    ProcedureDescriptor costHidden = tillSources();
    costHidden.costHidden = true;
    const struct {
        const ProcedureDescriptor *d;
        bool moneyShown;
    } cases[] = {{&tillSources(), true}, {&costHidden, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.moneyShown);
        onDialog = [&](TFrm_Base &f) {
            auto *d = qobject_cast<ProcedureDialog *>(&f);
            ASSERT_TRUE(d);
            march(*d);
            click(*d, "btn_ok");
        };
        // The 0 in the rights string withholds the cost right, so MONEY is hidden only where the
        // descriptor sets costHidden.
        auto report = open(*c.d, "11111111011"); // no cost right
        auto &grid = *report->DBGridEh;
        ASSERT_EQ(report->AdoQry_Main->recordCount(), 5); // heading, B1-B3, total
        EXPECT_EQ(grid.findColumn("MONEY")->Visible, c.moneyShown);
        const auto heading = grid.cellParams(0, 0, false, false);
        // The heading row has a grey-blue background and bold font.
        EXPECT_EQ(heading.background, QColor(0x95, 0x9C, 0xB0));
        EXPECT_TRUE(heading.font.bold());
        EXPECT_NE(grid.cellParams(1, 0, false, false).fontColor, QColor(Qt::red)); // SL 0
        EXPECT_EQ(grid.cellParams(2, 0, false, false).fontColor, QColor(Qt::red)); // SL below 0
        EXPECT_FALSE(grid.cellParams(2, 0, false, false).font.bold());
        const auto total = grid.cellParams(4, 0, false, false);
        // The total row is bold red, like a negative line but bold.
        EXPECT_EQ(total.fontColor, QColor(Qt::red));
        EXPECT_TRUE(total.font.bold());

        activate(report.get());
        grid.setFocus();
        report->AdoQry_Main->setRecNo(1);
        QTest::keyClick(grid.view(), Qt::Key_Tab);
        EXPECT_EQ(report->AdoQry_Main->recNo(), 5); // no further heading: the last row
        QTest::keyClick(grid.view(), Qt::Key_Tab);
        EXPECT_EQ(report->AdoQry_Main->recNo(), 1);
    }
}

TEST(ProcedureRules, PricesAndGroups)
{
    // No price without money or quantity; the price is money divided by quantity, and rounding
    // keeps four places (10/3 gives 3.3333).
    EXPECT_FALSE(unitPriceOf(0, 3, false));
    EXPECT_FALSE(unitPriceOf(5, 0, true));
    EXPECT_DOUBLE_EQ(*unitPriceOf(10, 3, false), 10.0 / 3);
    EXPECT_DOUBLE_EQ(*unitPriceOf(10, 3, true), 3.3333);
    const QStringList ids{"A", "A", "B"};
    // From row 0 of {"A","A","B"} the next group starts at row 2; from row 2 there is none
    // (atEnd), and with wrapping the step goes back to row 0.
    const GroupStep next = nextGroupRow(ids, 0, false);
    EXPECT_EQ(next.row, 2);
    EXPECT_TRUE(next.consumed);
    EXPECT_FALSE(next.atEnd);
    EXPECT_TRUE(nextGroupRow(ids, 2, false).atEnd);
    EXPECT_EQ(nextGroupRow(ids, 2, true).row, 0);
}

} // namespace
