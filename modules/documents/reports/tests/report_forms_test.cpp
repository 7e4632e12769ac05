// The family's summary report and its options dialog read from a test
// descriptor over the till's sales (no plug-in's code): the dialog shown at
// once, a preset, F3 and the user's own choice of columns, a refusal.
#include "modules/documents/reports/summary_forms.h"
#include "modules/documents/reports/tests/till_sales.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/query_form.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/report_form_test.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::reports;
using tovix::reports::testing::seedTillSales;
using tovix::reports::testing::tillSummary;

namespace {

class TillSummary : public SummaryReport {
public:
    using SummaryReport::SummaryReport;

protected:
    SummaryDialog *createDialog() override { return new SummaryDialog(tillSummary(), this); }
};

class FamilyForms : public tovix::testing::ReportFormTest<tovix::testing::DbFormTest> {
protected:
    void SetUp() override
    {
        ReportFormTest::SetUp();
        userFile = tovix::testing::ownUserFile();
        seedTillSales(*db);
        U_glo().G_UserId = tovix::testing::TestDatabase::kUser;
    }
    void TearDown() override
    {
        QFile::remove(userFile);
        ReportFormTest::TearDown();
    }

    std::unique_ptr<TillSummary> open()
    {
        auto report = std::make_unique<TillSummary>();
        report->InitForm(tovix::testing::moduleRecord(722, tovix::testing::kAllRights));
        return report;
    }

    QString userFile;
};

TEST_F(FamilyForms, TillSummaryByPresetThenByTheUsersChoice)
{
    int shown = 0;
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<SummaryDialog *>(&f);
        ASSERT_TRUE(d);
        ++shown;
        // one source, no partner: neither radios nor a partner edit
        EXPECT_FALSE(d->BSCHK1);
        EXPECT_FALSE(d->KH_ID);
        EXPECT_TRUE(d->CK_ID);
        EXPECT_EQ(d->YW_ID->DispLabelForId->text(), "营 业 员");
        // the date pair to be typed in
        EXPECT_TRUE(d->BDATE->isVisibleTo(d));
        EXPECT_TRUE(d->EDATE->isVisibleTo(d));
        march(*d);
        click(*d, "BTN1"); // by terminal
    };
    auto report = open();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(titles(*report->DBGridEh),
              (QStringList{"开单日期", "终端", "终端名称", "原价金额", "金额", "本金", "盈利"}));
    auto &rows = *report->AdoQry_Main;
    EXPECT_EQ(rows.recordCount(), 3); // terminal 01 on two days, 02 on one
    EXPECT_DOUBLE_EQ(rows.sum("金额"), 16.5);
    EXPECT_DOUBLE_EQ(rows.sum("本金"), 12);
    // widths from the set's rows, the amounts with two decimals
    EXPECT_EQ(report->DBGridEh->findColumn("终端")->Width, 60);
    EXPECT_EQ(report->DBGridEh->findColumn("终端名称")->Width, 100);
    EXPECT_EQ(report->DBGridEh->findColumn("金额")->DisplayFormat, "0.00");
    EXPECT_TRUE(report->DBGridEh->findColumn("开单日期")->HideDuplicates);
    EXPECT_TRUE(report->Lab_Condition->text().startsWith("●按 【终端】   ●开单日期:03-01 至 03-31"));

    // F3: the warehouse and the amount ticked in the grid of the set's rows, by month
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<SummaryDialog *>(&f);
        ASSERT_TRUE(d);
        ++shown;
        tovix::data::ClientDataSet &set = *d->currentSet();
        EXPECT_EQ(d->DBG_OTH->dataSet(), &set);
        for (const char *name : {"仓库", "金额"}) {
            ASSERT_TRUE(set.locate("group_name", QString::fromUtf8(name)));
            set.edit();
            set.fieldByName("group_show")->setValue(true);
            set.post();
        }
        d->RB2->setChecked(true);
        QTest::mouseClick(d->btn_ok, Qt::LeftButton);
    };
    activate(report.get());
    QTest::keyClick(report->DBGridEh->view(), Qt::Key_F3);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(titles(*report->DBGridEh), (QStringList{"年", "月", "仓库", "金额"}));
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows.sum("金额"), 16.5);
    EXPECT_TRUE(report->DBGridEh->findColumn("年")->Alignment == Qt::AlignCenter);
    EXPECT_TRUE(report->Lab_Condition->text().startsWith("●按 自定义汇总 ●开单日期:"));
    EXPECT_TRUE(sink->messages().empty());
}

// The report runs the statement its dialog built, handed over as a value:
// the list's statement is the report's own, the body's slot 1 stays empty.
TEST_F(FamilyForms, TheReportRunsTheStatementItsDialogHandsIt)
{
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<SummaryDialog *>(&f);
        ASSERT_TRUE(d);
        march(*d);
        click(*d, "BTN3"); // by warehouse
    };
    auto report = open();
    ASSERT_TRUE(report->Dialog);
    const ReportStatement &built = report->Dialog->statement();
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(report->Statement.sql, built.sql);
    EXPECT_EQ(report->ListSql(), built.sql);
    EXPECT_EQ(report->Lab_Condition->text(), built.caption);
    EXPECT_TRUE(bodyParamsOf(*report).headQuery.isEmpty());
    EXPECT_EQ(report->AdoQry_Main->recordCount(), 2); // 总店 on two days
}

TEST_F(FamilyForms, ReversedDatesKeepTheDialogOpen)
{
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<SummaryDialog *>(&f);
        ASSERT_TRUE(d);
        d->BDATE->setValue(QDate(2024, 3, 2));
        d->EDATE->setValue(QDate(2024, 3, 1));
        click(*d, "BTN3");
        EXPECT_EQ(d->ModalResult(), mrNone);
        f.setModalResult(mrCancel);
    };
    auto report = open();
    EXPECT_EQ(texts(), (std::vector<QString>{"开始日期不能大于结束日期!"}));
    // nothing run: a refresh asks for the options
    report->Act_Refresh->trigger();
    EXPECT_EQ(sink->lastText(), "您还没选择任何汇总参数,请按【F3】呼出汇总选项!");
    EXPECT_FALSE(report->DBGridEh->FullGrid());
}

} // namespace
