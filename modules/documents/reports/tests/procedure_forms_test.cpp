// The family's procedure report read from a test descriptor over the till's
// lines (no plug-in's code): the statement handed over as a value, the
// dates' order checked by the statement, the prices worked out after a load,
// a column hidden by its sum while a box is ticked, Tab over groups of rows.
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

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::reports;
using tovix::reports::testing::seedTillSales;

namespace {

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
            return ReportStatement{
                .sql = "SELECT D712A.NOID, D712A.WL_ID, D712A.SL, D712A.MONEY, 0 AS Z FROM D712A INNER JOIN D712 ON "
                       "D712.NOID = D712A.NOID WHERE D712.F = 1 AND " +
                       dates.condition + " ORDER BY D712A.WL_ID, D712A.NOID",
                .caption = dates.caption};
        };
        d.columns = {{.field = "NOID", .title = "单号"},
                     {.field = "WL_ID", .title = "商品"},
                     {.field = "SL", .title = "数量", .footerSum = true},
                     {.field = "MONEY", .title = "金额", .footerSum = true},
                     {.field = "DJ2", .title = "单价", .format = "0.0000"},
                     {.field = "Z", .title = "空", .footerSum = true}};
        d.unitPrices = {{.field = "DJ2", .money = "MONEY", .quantity = "SL", .rounded = true}};
        d.hideEmpty = {"Z"};
        d.hideEmptyBox = "hideZero";
        d.tabGroupField = "WL_ID";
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
    std::unique_ptr<ProcedureReport> open()
    {
        auto report = std::make_unique<ProcedureReport>(tillLines());
        report->InitForm(tovix::testing::moduleRecord(722, tovix::testing::kAllRights));
        return report;
    }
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
        EXPECT_EQ(d->ModalResult(), mrNone);
        focused = d->BDATE->hasFocus();
        f.setModalResult(mrCancel);
    };
    auto report = open();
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
            march(*d);
            d->box("hideZero")->setChecked(c.hideZero);
            click(*d, "btn_ok");
        };
        auto report = open();
        EXPECT_EQ(column(*report, "NOID"), (QStringList{"B1", "B2", "B3"}));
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
        report->AdoQry_Main->setRecNo(1);
        QTest::keyClick(report->DBGridEh->view(), Qt::Key_Tab);
        EXPECT_EQ(report->AdoQry_Main->recNo(), 3);
        QTest::keyClick(report->DBGridEh->view(), Qt::Key_Tab);
        QTest::keyClick(report->DBGridEh->view(), Qt::Key_Tab);
        EXPECT_EQ(report->AdoQry_Main->recNo(), 1);
    }
}

TEST(ProcedureRules, PricesAndGroups)
{
    EXPECT_FALSE(unitPriceOf(0, 3, false));
    EXPECT_FALSE(unitPriceOf(5, 0, true));
    EXPECT_DOUBLE_EQ(*unitPriceOf(10, 3, false), 10.0 / 3);
    EXPECT_DOUBLE_EQ(*unitPriceOf(10, 3, true), 3.3333);
    const QStringList ids{"A", "A", "B"};
    const GroupStep next = nextGroupRow(ids, 0, false);
    EXPECT_EQ(next.row, 2);
    EXPECT_TRUE(next.consumed);
    EXPECT_FALSE(next.atEnd);
    EXPECT_TRUE(nextGroupRow(ids, 2, false).atEnd);
    EXPECT_EQ(nextGroupRow(ids, 2, true).row, 0);
}

} // namespace
