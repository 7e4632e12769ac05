// The receipt and payment reports opened through ProcDLL6 as the host opens
// them and driven as a user does: the options dialog shown at once (as tall
// as its rows), the refusal before the first OK, each source run from the
// dialog, the rows drawn (zeros empty, the groups' colours), printing under
// the source's key.
#include "modules/finance/reports/report_forms.h"
#include "modules/finance/tests/finance_form_test.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/report_form_test.h"
#include "tests/support/form_testing/report_printing.h"
#include "tests/support/form_testing/typing.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace tovix::basekit;
using tovix::reports::ProcedureDialog;
using tovix::reports::ProcedureReport;

namespace {

// One side's parameters: the name that ends each test's name, the module ids of its detail and
// summary reports, the head table the fixture's receipt goes into, the partner it is booked
// against, and the column titles each report view is expected to show.
struct ReportFormSide {
    const char *name;
    // The module ids handed to openHosted; the detail's id also makes the print key and is what
    // UserParam1 must hold after printing.
    int detail, summary;
    const char *head, *partner;
    QStringList ledgerTitles, paidTitles, summaryTitles, groupedTitles;
};

// Two sides, so each TEST_P below runs twice, once as Receipts and once as Payments.
const ReportFormSide kFormSides[] = {
    {"Receipts", 632, 633, "D631", "K1",
     {"客户编号", "客户简称", "日期", "单号", "类型", "应收款", "收款|退货冲抵", "收款|已收", "结存"},
     {"收款类型", "日期", "单号", "收款帐户", "金额"},
     {"客户编号", "客户简称", "期初应收", "本期应收", "本期收款", "期末应收"},
     {"客户编号", "客户简称", "金额"}},
    {"Payments", 642, 643, "D641", "G1",
     {"供应商编号", "供应商简称", "日期", "单号", "类型", "应付款", "付款|退货冲抵", "付款|已付", "结存"},
     {"付款类型", "日期", "单号", "付款帐户", "金额"},
     {"供应商编号", "供应商简称", "期初应付", "本期应付", "本期付款", "期末应付"},
     {"供应商编号", "供应商简称", "金额"}},
};

// The report tests over the finance fixture, run once per side; each test sets onDialog to drive
// the options dialog whenever the report shows it.
class SettlementReports : public tovix::testing::ReportFormTest<tovix::finance::testing::FinanceFormTest>,
                          public ::testing::WithParamInterface<ReportFormSide> {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, since the insert below needs its db.
        ReportFormTest::SetUp();
        // a receipt of 40 on the 10th against the first document
        db->run(QStringLiteral("INSERT INTO %1 (T, NOID, KH_GYS_ID, JY_KM, KM_ID, JY_ID, MONEY, BDATE, USER_ID) "
                               "VALUES (1,'S1','%2',0,'1001','1',40,'2024-01-10','TEST')")
                    .arg(QLatin1String(GetParam().head), QLatin1String(GetParam().partner)));
    }
    void TearDown() override
    {
        // The print target is cleared before the base tears down, so a test's print redirection
        // does not carry into the next test.
        TFrm_Sys_Report::setPrintTarget({});
        ReportFormTest::TearDown();
    }
    // The options of January 2024 with a source, OK clicked.
    void runWith(ProcedureDialog &d, bool ledger, int reportType = 1)
    {
        // The whole of January, which covers the fixture's receipt of the 10th.
        d.BDATE->setValue(QDate(2024, 1, 1));
        d.EDATE->setValue(QDate(2024, 1, 31));
        (ledger ? d.BSCHK1 : d.BSCHK2)->setChecked(true);
        // Only the summary's dialog has report type buttons; in the detail's dialog the first is
        // null and reportType is ignored. The type is 1-based, so type 4 ticks ReportTypes[3].
        if (d.ReportTypes[0])
            d.ReportTypes[size_t(reportType - 1)]->setChecked(true);
        d.btn_ok->click();
    }
    // Linear scan comparing each row's text in the field; gives the first matching row, or -1 when
    // none matches, which the callers assert against.
    static int rowOf(tovix::data::ClientDataSet &ds, const char *field, const QString &value)
    {
        const int f = ds.fieldByName(field)->index();
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, f).toString() == value)
                return r;
        return -1;
    }
};

TEST_P(SettlementReports, DetailRunsBothSourcesAndPrintsUnderTheSourcesKey)
{
    const ReportFormSide &side = GetParam();
    // The driver answers the print forms; printedKey and failPrint are references into it, so
    // reading and setting them later sees and steers each print.
    tovix::testing::ReportPrintDriver print(QStringLiteral("detail.pdf"));
    const QString &printedKey = print.printedKey;
    bool &failPrint = print.failPrint;
    int shown = 0;
    bool ledger = true;
    onDialog = [&](TFrm_Base &f) {
        // Forms belonging to printing are handled by the driver and skipped here.
        if (print.answer(f))
            return;
        auto *d = qobject_cast<ProcedureDialog *>(&f);
        ASSERT_TRUE(d);
        // The first show is the one openHosted triggers; it is cancelled, so the report starts
        // with no options chosen.
        if (++shown == 1) {
            // the dates from the first of the month to today, to be typed in
            EXPECT_EQ(d->BDATE->value().day(), 1);
            EXPECT_TRUE(d->BDATE->isVisibleTo(d));
            f.setModalResult(mrCancel);
            return;
        }
        // Later shows run with whatever source `ledger` holds when Act_Locate is triggered.
        runWith(*d, ledger);
    };
    auto *report = openHosted<ProcedureReport>(side.detail);
    ASSERT_TRUE(report);
    // Exactly one show proves the dialog opened at once and was not shown again.
    EXPECT_EQ(shown, 1);
    // nothing chosen yet: reload and print refuse
    for (QAction *a : {report->Act_Refresh, report->Act_Print}) {
        // Cleared before each trigger, so lastText is the message of that action alone.
        sink->clear();
        a->trigger();
        EXPECT_EQ(sink->lastText(), "您还没选择任何汇总参数,请按【F3】呼出汇总选项!");
    }
    EXPECT_TRUE(printedKey.isEmpty());

    // the ledger: its columns, zeros empty, no group colours
    report->Act_Locate->trigger();
    auto &rows = *report->AdoQry_Main;
    EXPECT_EQ(titles(*report->DBGridEh), side.ledgerTitles);
    EXPECT_EQ(report->SourceMark, 0);
    // The partner's opening row, whose MNAME carries the opening caption; the row after it is
    // taken to be the partner's first document.
    const int opening = rowOf(rows, "KH_GYS_ID", side.partner);
    ASSERT_GE(opening, 0);
    EXPECT_EQ(rows.valueAt(opening, rows.fieldByName("MNAME")->index()).toString(), "期初");
    const int a = report->DBGridEh->findColumn("A")->Index(), c = report->DBGridEh->findColumn("C")->Index();
    // Column A of the opening row holds 0 and is drawn empty, while the document row's A holds its
    // amount.
    EXPECT_EQ(report->DBGridEh->cellText(opening, a), "");       // 0
    EXPECT_NE(report->DBGridEh->cellText(opening + 1, a), "");   // the first document
    EXPECT_EQ(report->DBGridEh->cellText(opening + 1, c), "");   // 0
    // Ledger rows carry no group colour, unlike the receipts' headings checked below.
    EXPECT_NE(report->DBGridEh->cellParams(opening, 1, false, false).background, QColor(0x95, 0x9C, 0xB0));
    report->Act_Print->trigger();
    // The key is the module id followed by SourceMark, e.g. 632 with the ledger gives "6320".
    EXPECT_EQ(printedKey, QString::number(side.detail) + "0");
    EXPECT_EQ(report->UserParam1, QString::number(side.detail));

    // the receipts through SYS_M: their columns, the heading coloured
    ledger = false;
    report->Act_Locate->trigger();
    EXPECT_EQ(titles(*report->DBGridEh), side.paidTitles);
    EXPECT_EQ(report->SourceMark, 1);
    ASSERT_GT(rows.recordCount(), 0);
    // A groupid of 0 marks a partner's heading row, drawn in the group colour and bold.
    EXPECT_EQ(rows.valueAt(0, rows.fieldByName("groupid")->index()).toInt(), 0);
    const auto heading = report->DBGridEh->cellParams(0, 1, false, false);
    EXPECT_EQ(heading.background, QColor(0x95, 0x9C, 0xB0));
    EXPECT_TRUE(heading.font.bold());
    EXPECT_GE(rowOf(rows, "NOID", "S1"), 0);
    // the module id comes back after a failed print too
    failPrint = true;
    report->Act_Print->trigger();
    EXPECT_EQ(printedKey, QString::number(side.detail) + "1");
    EXPECT_EQ(report->UserParam1, QString::number(side.detail));
    EXPECT_TRUE(report->Lab_Condition->text().contains("●日期：2024-01-01 至 2024-01-31"));
}

TEST_P(SettlementReports, SummaryRunsTheLedgerAndTheReceiptsByReportType)
{
    const ReportFormSide &side = GetParam();
    bool ledger = true;
    int type = 4;
    bool typesVisibleWithLedger = true, typesVisibleWithReceipts = false;
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<ProcedureDialog *>(&f);
        ASSERT_TRUE(d);
        // The summary's dialog has four report type buttons.
        ASSERT_TRUE(d->ReportTypes[3]);
        // Ticking each source in turn shows the types hide with the ledger and show with the
        // receipts; the results are kept and checked after the report opens.
        d->BSCHK1->setChecked(true);
        typesVisibleWithLedger = d->ReportTypes[0]->isVisible();
        d->BSCHK2->setChecked(true);
        typesVisibleWithReceipts = d->ReportTypes[0]->isVisible();
        runWith(*d, ledger, type);
    };
    auto *report = openHosted<ProcedureReport>(side.summary);
    ASSERT_TRUE(report);
    EXPECT_FALSE(typesVisibleWithLedger);
    EXPECT_TRUE(typesVisibleWithReceipts);
    EXPECT_EQ(report->Act_Locate->text(), "汇总(F3)");
    EXPECT_EQ(titles(*report->DBGridEh), side.summaryTitles);
    auto &rows = *report->AdoQry_Main;
    EXPECT_GE(rowOf(rows, "KH_GYS_ID", side.partner), 0);

    ledger = false;
    report->Act_Locate->trigger();
    EXPECT_EQ(titles(*report->DBGridEh), side.groupedTitles);
    // Only the fixture's partner has receipts in January, so the grouped view has one row: its id
    // in column 0 and 40 in column 2.
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.valueAt(0, 0).toString(), side.partner);
    EXPECT_DOUBLE_EQ(rows.valueAt(0, 2).toDouble(), 40);
    // Type 4 groups without dates, and the condition line says so.
    EXPECT_TRUE(report->Lab_Condition->text().contains("●不计日期"));
    // Type 2 puts year and month columns in front of the grouped titles.
    type = 2;
    report->Act_Locate->trigger();
    EXPECT_EQ(titles(*report->DBGridEh), (QStringList{"年", "月"} + side.groupedTitles));
}

// A partner typed into the detail's options (its lookup hung) narrows the
// ledger's call and the receipts alike, and is named in the condition line.
TEST_P(SettlementReports, APartnerTypedInTheOptionsNarrowsBothSources)
{
    const ReportFormSide &side = GetParam();
    const QString partner = QString::fromLatin1(side.partner);
    // The side is told by its head table; the receipts name a customer, the payments a supplier.
    const QString named = (QString::fromLatin1(side.head) == "D631" ? " ●客户：" : " ●供应商：") + partner;
    bool ledger = true, hung = false;
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<ProcedureDialog *>(&f);
        ASSERT_TRUE(d);
        auto *edit = d->linkEntry("KH_ID");
        ASSERT_TRUE(edit);
        // The partner edit must already have its lookup form attached when the dialog shows.
        hung = edit->MyForm != nullptr;
        tovix::testing::typeText(edit, partner);
        runWith(*d, ledger);
    };
    auto *report = openHosted<ProcedureReport>(side.detail);
    ASSERT_TRUE(report);
    EXPECT_TRUE(hung);
    auto &rows = *report->AdoQry_Main;
    ASSERT_GT(rows.recordCount(), 0);
    const int id = rows.fieldByName("KH_GYS_ID")->index();
    // Every ledger row belongs to the typed partner.
    for (int r = 0; r < rows.recordCount(); ++r)
        EXPECT_EQ(rows.valueAt(r, id).toString(), partner) << r;
    EXPECT_TRUE(report->Lab_Condition->text().endsWith(named)) << report->Lab_Condition->text().toStdString();

    // the receipts: one heading, the partner's
    ledger = false;
    report->Act_Locate->trigger();
    // Heading rows (groupid 0) carry the partner id in NOID, so collecting them lists the partners
    // shown.
    const int group = rows.fieldByName("groupid")->index(), noid = rows.fieldByName("NOID")->index();
    QStringList headings;
    for (int r = 0; r < rows.recordCount(); ++r)
        if (rows.valueAt(r, group).toInt() == 0)
            headings << rows.valueAt(r, noid).toString();
    EXPECT_EQ(headings, QStringList{partner});
    EXPECT_GE(rowOf(rows, "NOID", "S1"), 0);
    EXPECT_TRUE(report->Lab_Condition->text().endsWith(named)) << report->Lab_Condition->text().toStdString();
}

// The options of the detail and the summary, either source ticked, leave
// no empty band between their last row and their buttons.
TEST_P(SettlementReports, TheOptionsAreAsTallAsTheirRows)
{
    int shown = 0;
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<ProcedureDialog *>(&f);
        ASSERT_TRUE(d);
        // Activated and settled so that layout has run before positions are measured.
        activate(d);
        // The receipts first, then the ledger, so both dialogs are measured with each source
        // ticked.
        for (QRadioButton *source : {d->BSCHK2, d->BSCHK1}) {
            SCOPED_TRACE(source->objectName().toStdString());
            source->setChecked(true);
            settle();
            ++shown;
            // The OK button's top in dialog coordinates; everything measured lies above it.
            const int buttons = d->btn_ok->mapTo(d, QPoint(0, 0)).y();
            int last = 0;
            for (QWidget *w : d->findChildren<QWidget *>()) {
                // the controls and captions, not the panels they stand on
                const bool leaf = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
                const int top = w->mapTo(d, QPoint(0, 0)).y();
                if (leaf && w->isVisible() && top < buttons)
                    last = std::max(last, top + w->height());
            }
            // At most 40 pixels between the lowest visible leaf and the buttons.
            EXPECT_LE(buttons - last, 40) << d->height();
        }
        // Cancelled, so no report runs after the measuring.
        f.setModalResult(mrCancel);
    };
    openHosted<ProcedureReport>(GetParam().detail);
    openHosted<ProcedureReport>(GetParam().summary);
    // Two dialogs times two sources.
    EXPECT_EQ(shown, 4);
}

// The ledgers' amounts: an exact zero drawn empty, anything else as it is.
TEST_P(SettlementReports, LedgerAmountsDrawAZeroEmpty)
{
    // The column sets of the side under test, told by its head table.
    const auto &side = QString::fromLatin1(GetParam().head) == "D631" ? tovix::finance::receiptReports()
                                                                      : tovix::finance::paymentReports();
    tovix::data::ClientDataSet ds("AdoQry_Main");
    // Four rows: an exact zero, a null, 0.01 and -5; the null is drawn empty like the zero, and
    // the other values are drawn with two decimals.
    ds.loadFromResultSet(db->rows(
        "SELECT CAST(0 AS decimal(18,4)) AS A, CAST(0 AS decimal(18,4)) AS B, CAST(0 AS decimal(18,4)) AS C, "
        "CAST(0 AS decimal(18,4)) AS D UNION ALL SELECT NULL, NULL, NULL, NULL UNION ALL SELECT 0.01, 0.01, 0.01, "
        "0.01 UNION ALL SELECT -5, -5, -5, -5"));
    // Both the detail ledger's and the summary ledger's columns, each applied to a bare grid over
    // the same rows.
    for (const auto *columns : {&side.ledgerDetail, &side.ledgerSummary}) {
        tovix::widgets::TDBGridEh grid;
        tovix::basekit::setColumns(grid, *columns);
        grid.setDataSet(&ds);
        for (const char *field : {"A", "B", "C", "D"}) {
            SCOPED_TRACE(field);
            const int c = grid.findColumn(field)->Index();
            EXPECT_EQ((QStringList{grid.cellText(0, c), grid.cellText(1, c), grid.cellText(2, c), grid.cellText(3, c)}),
                      (QStringList{"", "", "0.01", "-5.00"}));
        }
    }
}

// Each test is named after the side, e.g.
// Sides/SettlementReports.TheOptionsAreAsTallAsTheirRows/Payments.
INSTANTIATE_TEST_SUITE_P(Sides, SettlementReports, ::testing::ValuesIn(kFormSides),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
