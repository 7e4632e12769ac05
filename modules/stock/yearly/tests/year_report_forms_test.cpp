// The year reports opened through the library's entry on the real schema:
// the options at once, the rows without the month list's row, the condition
// kept for the print, no source ticked, a refresh before any options, F3
// with other dates, the print to a PDF and Esc on the item lookup.
#include "modules/stock/yearly/year_report_forms.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/messages.h"
#include "lookup/dialogs/sys_link.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/core/clock.h"
#include "tests/support/form_testing/dataset_rows.h"
#include "tests/support/form_testing/form_test.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::reports::ProcedureDialog;
using tovix::stock::TCK263;
using tovix::stock::TCK273;
using tovix::testing::CellsAs;
using tovix::testing::rowsOf;

namespace {

class YearReports : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        db->run(R"(
insert into D8202 (NOID, C, T, BDATE) values ('P1', 1, 1, '2023-12-31')
insert into D8202A (NOID, WL_ID, MONEY) values ('P1', 'A', 100)
insert into D8202 (NOID, C, T, BDATE) values ('P2', 1, 1, '2024-02-10')
insert into D8202A (NOID, WL_ID, MONEY) values ('P2', 'A', 40)
insert into D8203 (NOID, T, BDATE) values ('T1', 1, '2024-02-20')
insert into D8203A (NOID, WL_ID, SMONEY) values ('T1', 'A', 15)
)");
    }
    // Types the range into the options and confirms with the OK button.
    static void answer(ProcedureDialog &d, const QString &from, const QString &to)
    {
        d.BDATE->setText(from);
        d.EDATE->setText(to);
        d.btn_ok->click();
    }
};

TEST_F(YearReports, TheOptionsShowAtOnceAndTheYearsLoadWithoutTheMonthList)
{
    TCK263 *f = openHosted<TCK263>(263, tovix::testing::kAllRights, [](TFrm_Base &d) {
        auto *o = qobject_cast<ProcedureDialog *>(&d);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->BDATE->value(), QDate(tovix::today().year(), 1, 1));
        answer(*o, "2023-01-01", "2024-12-31");
    });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "采购年报表(金额)");
    EXPECT_EQ(rowsOf(*f->AdoQry_Main, {"wl_id", "2", "12", "total"}, CellsAs::Numbers),
              (QStringList{"2023|0|100|100", "2024|25|0|25"}));
    EXPECT_EQ(f->Lab_Condition->text(), " ●日期范围:01-01 至 12-31 (731天)");
    EXPECT_EQ(f->FormParam2, f->Lab_Condition->text());
    EXPECT_FALSE(f->Act_Filter->isVisible());
    EXPECT_FALSE(f->Act_Order->isEnabled());
    EXPECT_FALSE(f->Act_SetColumn->isEnabled());
    EXPECT_EQ(f->Act_Locate->text(), "汇总(F3)");
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(YearReports, ARangeWithoutDocumentsLeavesTheGridEmpty)
{
    TCK273 *f = openHosted<TCK273>(273, tovix::testing::kAllRights, [](TFrm_Base &d) {
        answer(*qobject_cast<ProcedureDialog *>(&d), "2020-01-01", "2020-12-31");
    });
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->AdoQry_Main->active());
    EXPECT_TRUE(f->AdoQry_Main->isEmpty());
}

TEST_F(YearReports, NoSourceTickedKeepsTheDialogOpenWithTheNotice)
{
    int shown = 0;
    TCK273 *f = openHosted<TCK273>(273, tovix::testing::kAllRights, [&](TFrm_Base &d) {
        ++shown;
        auto *o = qobject_cast<ProcedureDialog *>(&d);
        for (QCheckBox *c : o->sourceBoxes())
            c->setChecked(false);
        o->btn_ok->click();
        EXPECT_EQ(o->ModalResult(), mrNone);
        o->setModalResult(mrCancel);
    });
    ASSERT_TRUE(f);
    EXPECT_EQ(shown, 1);
    const std::vector<RecordingSink::Message> notice = {{"<数据来源> 至少选择一项以上进行查询", MsgNotice}};
    EXPECT_EQ(sink->messages(), notice);
    EXPECT_FALSE(f->AdoQry_Main->active());

    sink->clear();
    f->Act_Refresh->trigger();
    const std::vector<RecordingSink::Message> refresh = {{"您还没选择任何汇总参数,请按【F3】呼出汇总选项!", MsgNotice}};
    EXPECT_EQ(sink->messages(), refresh);
}

TEST_F(YearReports, F3WithOtherDatesLoadsAgainAndThePrintGoesToAPdf)
{
    TCK263 *f = openHosted<TCK263>(263, tovix::testing::kAllRights, [](TFrm_Base &d) {
        answer(*qobject_cast<ProcedureDialog *>(&d), "2023-01-01", "2024-12-31");
    });
    ASSERT_TRUE(f);
    ASSERT_EQ(f->AdoQry_Main->recordCount(), 2);
    {
        ScopedModalDriver driver([](TFrm_Base &d) {
            auto *o = qobject_cast<ProcedureDialog *>(&d);
            ASSERT_TRUE(o);
            answer(*o, "2024-01-01", "2024-12-31");
        });
        activate(f);
        QTest::keyClick(f->DBGridEh->view(), Qt::Key_F3);
    }
    EXPECT_EQ(rowsOf(*f->AdoQry_Main, {"wl_id", "2", "12", "total"}, CellsAs::Numbers), (QStringList{"2024|25|0|25"}));
    EXPECT_EQ(f->Lab_Condition->text(), " ●日期范围:01-01 至 12-31 (366天)");
    EXPECT_EQ(f->FormParam2, f->Lab_Condition->text());

    // The print: the caption and the condition over the year's row, on paper.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("year.pdf");
    TFrm_Sys_Report::setPrintTarget(pdf);
    ReportContent printed;
    bool printedOk = false;
    {
        ScopedModalDriver driver([&](TFrm_Base &d) {
            auto *report = qobject_cast<TFrm_Sys_Report *>(&d);
            ASSERT_TRUE(report);
            printed = report->content();
            printedOk = report->print();
            d.setModalResult(mrOk);
        });
        f->Act_Print->trigger();
    }
    TFrm_Sys_Report::setPrintTarget({});
    EXPECT_TRUE(printedOk);
    EXPECT_EQ(printed.title, "采购年报表(金额)");
    EXPECT_EQ(printed.condition, " ●日期范围:01-01 至 12-31 (366天)");
    ASSERT_EQ(printed.rows.size(), 1u);
    EXPECT_EQ(printed.rows[0].value(0), "2024");
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(YearReports, EscClosesTheShowingItemLookupBeforeTheOptions)
{
    db->run(R"(
insert into D1003 (DW_ID, DW_NAME) values ('01', '个')
insert into D1801 (WL_ID, WL_NAME) values ('A', '甲')
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '01', 1, 1)
)");
    bool shown = false, stayed = false;
    int result = -1;
    TCK273 *f = openHosted<TCK273>(273, tovix::testing::kAllRights, [&](TFrm_Base &d) {
        auto *o = qobject_cast<ProcedureDialog *>(&d);
        ASSERT_TRUE(o);
        activate(o);
        tovix::widgets::TLinkEdit *item = o->linkEntry("WL_ID");
        item->setFocus();
        QTest::keyClick(item, Qt::Key_F3);
        settle();
        shown = item->MyForm->isVisible();
        QTest::keyClick(item, Qt::Key_Escape);
        settle();
        stayed = !item->MyForm->isVisible() && o->ModalResult() == mrNone;
        QTest::keyClick(item, Qt::Key_Escape); // now the dialog's cancel
        result = o->ModalResult();
        if (result == mrNone)
            o->setModalResult(mrCancel);
    });
    ASSERT_TRUE(f);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(f->AdoQry_Main->active());
}

} // namespace
