// The stock analysis and the business analyses opened through the library's
// entry and driven by their buttons on the real schema.
#include "modules/stock/analysis/analysis_forms.h"
#include "modules/stock/analysis/tests/analysis_seed.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "tests/support/form_testing/form_test.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

// The fixture template is instantiated on this entry's address, so every form the tests open goes
// through the library's own entry point.
extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::stock::TCK281;
using tovix::stock::TCK282;

namespace {

// The exact notice a refresh gives before any query has run. Both tests compare the sink against
// it and then clear the sink, so later message checks start from empty.
const std::vector<RecordingSink::Message> kNoQuery = {
    {QStringLiteral("未进行过任何查询请求!至少要进行一次才可刷新!请点以下按钮进行查询"), MsgNotice}};

// Each test starts from the analysis seed on the real schema, with printing sent to a file in a
// per-fixture temporary directory.
class Analyses : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        // The seed runs after the base SetUp because the database only exists once that has
        // returned.
        db->run(QString::fromUtf8(tovix::stock::testing::kAnalysisSeed));
        // Printing goes to a file inside dir, so the print actions can run headless. TearDown
        // empties the target before the base teardown, so it never points into a directory that
        // has been removed.
        TFrm_Sys_Report::setPrintTarget(dir.filePath("print.pdf"));
    }
    void TearDown() override
    {
        TFrm_Sys_Report::setPrintTarget({});
        ModuleFormTest::TearDown();
    }
    template <class Form>
    Form *open(int code)
    {
        // openHosted can return null. Activation happens only for a real form, and each test then
        // stops on ASSERT_TRUE.
        Form *f = openHosted<Form>(code);
        if (f)
            activate(f);
        return f;
    }
    // Returns a field's text for every record, in dataset order. A missing field gives a one-entry
    // list naming it, so the list comparison fails and shows the name instead of crashing.
    static QStringList column(tovix::data::ClientDataSet &ds, const char *field)
    {
        QStringList out;
        const tovix::data::Field *f = ds.findField(QString::fromLatin1(field));
        if (!f)
            return {QStringLiteral("no field ") + QString::fromLatin1(field)};
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.textAt(r, f->index());
        return out;
    }
    static void press(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // A click on a column's title, as the user clicks it.
    static void clickTitle(tovix::widgets::TDBGridEh &grid, int col)
    {
        // Only a horizontal, visible header that shows the column with a non-zero width is
        // clicked. The click lands in the middle of that section, 4 pixels above the header's
        // bottom edge. If no header qualifies, a failure is recorded and the test goes on.
        for (QHeaderView *h : grid.findChildren<QHeaderView *>())
            if (h->orientation() == Qt::Horizontal && h->isVisible() && col < h->count() && !h->isSectionHidden(col)
                && h->sectionSize(col) > 0) {
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                  QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() - 4));
                return;
            }
        ADD_FAILURE() << "no title " << col;
    }
    // Prints, and the module id the report dialog showed under.
    static QString printedUnder(TFrm_Base_Qry &f)
    {
        QString id;
        // The driver handles each modal form shown during the print. It copies the report's
        // UserParam1 and cancels, so the trigger returns. If no report appears, the returned id
        // stays empty.
        ScopedModalDriver driver([&](TFrm_Base &shown) {
            if (auto *report = qobject_cast<TFrm_Sys_Report *>(&shown))
                id = report->UserParam1;
            shown.setModalResult(mrCancel);
        });
        f.Act_Print->trigger();
        return id;
    }
    QTemporaryDir dir;
};

TEST_F(Analyses, TheStockAnalysisRunsBothButtons)
{
    // With the business date at 2024-05-10, the limit is h = 12*2024+5+1. For 2024, month k fills
    // while 6 > k-2, which gives months 1 to 7. For 2025, 12*2025 lies above h, so nothing runs.
    U_glo().G_JTdate = QDate(2024, 5, 10);
    TCK281 *f = open<TCK281>(281);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "库存综合分析");
    EXPECT_TRUE(f->RB1->isChecked());
    EXPECT_EQ(f->Y->value(), QDate::currentDate().year());
    EXPECT_EQ(f->Y->maximum(), QDate::currentDate().year() + 1);
    EXPECT_EQ(f->Y->minimum(), 2008);
    // These actions are both disabled and hidden on this form, not only disabled.
    for (QAction *a : {f->Act_Look, f->Act_Locate, f->Act_Filter, f->Act_Order, f->Act_SetColumn}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    }
    // The print's id is UserParam1 plus the layout digit. Printing before any query gives digit 0,
    // and afterwards UserParam1 is back to its plain value.
    const QString id = f->UserParam1;
    EXPECT_EQ(printedUnder(*f), id + "0");
    EXPECT_EQ(f->UserParam1, id);

    // A refresh before any button.
    f->Act_Refresh->trigger();
    EXPECT_EQ(sink->messages(), kNoQuery);
    sink->clear();

    // The share of funds on the current stock: A 300 of 400, B 100, C none.
    press(f->Button1);
    // The shares are 100*300/400 = 75 and 100*100/400 = 25. C has no money and gets 0.
    EXPECT_EQ(column(*f->AdoQry_Main, "wl_id"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "bl"), QStringList({"75", "25", "0"}));
    EXPECT_EQ(f->DBGridEh->FrozenCols(), 0);
    // bl orders by money: the marker first, then up, then down.
    clickTitle(*f->DBGridEh, 6);
    // Three clicks on bl's title bring the rows back to their starting order.
    EXPECT_EQ(column(*f->AdoQry_Main, "wl_id"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(f->BlMarker, -1);
    clickTitle(*f->DBGridEh, 6);
    EXPECT_EQ(column(*f->AdoQry_Main, "wl_id"), QStringList({"C", "B", "A"}));
    clickTitle(*f->DBGridEh, 6);
    EXPECT_EQ(column(*f->AdoQry_Main, "wl_id"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(printedUnder(*f), id + "1");

    // The stock at the end of a day: nothing in stock in total gives no share.
    f->RB2->setChecked(true);
    f->EDATE->setValue(QDate(2023, 12, 31));
    press(f->Button1);
    EXPECT_EQ(column(*f->AdoQry_Main, "MONEY"), QStringList({"75", "0", "0"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "BL"), QStringList({"100", "0", "0"}));

    // The year stock up to the business period: months 1 to 7, the opening in.
    f->Y->setValue(2024);
    press(f->Button2);
    // The year stock freezes its first four columns, while the share-of-funds grid froze none.
    EXPECT_EQ(f->DBGridEh->FrozenCols(), 4);
    EXPECT_EQ(column(*f->AdoQry_Main, "WL_ID"), QStringList({"A", "C"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "S1"), QStringList({"15", "0"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "S7"), QStringList({"19", "-2"}));
    // Month 8 lies beyond the business period, so S8 stays empty.
    EXPECT_EQ(column(*f->AdoQry_Main, "S8"), QStringList({"", ""}));
    EXPECT_EQ(f->FormParam1, "年份:2024");
    EXPECT_EQ(printedUnder(*f), id + "2");
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();

    // A year beyond the period runs nothing; the refresh re-runs the last.
    f->Y->setValue(2025);
    press(f->Button2);
    const std::vector<RecordingSink::Message> beyond = {{QStringLiteral("选择年份已超出进销存期间年份!"), MsgNotice}};
    EXPECT_EQ(sink->messages(), beyond);
    f->Act_Refresh->trigger();
    EXPECT_EQ(column(*f->AdoQry_Main, "S1"), QStringList({"15", "0"}));
}

TEST_F(Analyses, TheBusinessAnalysesRunEachButton)
{
    TCK282 *f = open<TCK282>(282);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "经营综合分析");
    const int year = QDate::currentDate().year();
    // The date edits default to the bounds of the current year, and the comparison label stays
    // hidden until its button runs.
    EXPECT_EQ(f->BDATE->value(), QDate(year, 1, 1));
    EXPECT_EQ(f->EDATE->value(), QDate(year, 12, 31));
    EXPECT_EQ(f->Y->maximum(), year + 1);
    EXPECT_FALSE(f->Label4->isVisible());
    const QString id = f->UserParam1;
    f->Act_Refresh->trigger();
    EXPECT_EQ(sink->messages(), kNoQuery);
    sink->clear();

    f->BDATE->setValue(QDate(2024, 1, 1));
    f->EDATE->setValue(QDate(2024, 12, 31));
    // Each BTN index is the Tag minus one, so BTN[0] runs the purchase prices. WCS is the highest
    // price minus the lowest: for A, 12 - 9 = 3.
    press(f->BTN[0]);
    EXPECT_EQ(column(*f->AdoQry_Main, "WL_ID"), QStringList({"A", "B", "D"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "MAX_KG_NAME"), QStringList({"供三", "供三", "供二"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "MIN_KG_NAME"), QStringList({"供一", "供三", "供二"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "WCS"), QStringList({"3", "0", "0"}));
    EXPECT_EQ(f->DBGridEh->column(5)->Title, "最高价|供应商");
    EXPECT_EQ(f->FormParam1, "采购价格分析");
    EXPECT_EQ(f->FormParam2, "日期:2024-01-01至2024-12-31");
    EXPECT_EQ(printedUnder(*f), id + "0");
    press(f->BTN[1]);
    EXPECT_EQ(column(*f->AdoQry_Main, "WL_ID"), QStringList({"A", "C"}));
    // A date that is none is refused before anything runs.
    f->EDATE->setText("2024-02-30");
    press(f->BTN[0]);
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(column(*f->AdoQry_Main, "WL_ID"), QStringList({"A", "C"}));
    EXPECT_EQ(f->Marked, 2);
    sink->clear();
    f->EDATE->setValue(QDate(2024, 12, 31));
    EXPECT_EQ(f->DBGridEh->column(8)->Title, "最低价|客户");

    // The profit per month: C sold below cost in March.
    f->Y->setValue(2024);
    // BTN[4] runs Tag 5, the profit per month. It uses the months layout, which freezes four
    // columns and prints under digit 1.
    press(f->BTN[4]);
    EXPECT_EQ(f->DBGridEh->FrozenCols(), 4);
    EXPECT_EQ(column(*f->AdoQry_Main, "WL_ID"), QStringList({"A", "C"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "M3"), QStringList({"25", "-4"}));
    EXPECT_EQ(f->FormParam2, "年份:2024");
    EXPECT_EQ(printedUnder(*f), id + "1");
    // The same button again takes the year as it stands now.
    press(f->BTN[2]);
    EXPECT_EQ(column(*f->AdoQry_Main, "WL_ID"), QStringList({"A", "B"}));
    f->Y->setValue(2025);
    press(f->BTN[2]);
    EXPECT_EQ(column(*f->AdoQry_Main, "WL_ID"), QStringList({"C"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "S1"), QStringList({"7"}));

    // The comparison: February and March have both sides.
    f->Y->setValue(2024);
    // BTN[5] shows Label4 and freezes only the row-name column. January has purchases but no
    // sales, so L1 stays empty.
    press(f->BTN[5]);
    EXPECT_TRUE(f->Label4->isVisible());
    EXPECT_EQ(f->DBGridEh->FrozenCols(), 1);
    EXPECT_EQ(column(*f->AdoQry_Main, "N"), QStringList({"采购额", "销售额", "利  润"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "L3"), QStringList({"30", "81", "21"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "A2"), QStringList({"-0.75", "3.05", "1.1"}));
    EXPECT_EQ(column(*f->AdoQry_Main, "L1"), QStringList({"", "", ""}));
    EXPECT_EQ(printedUnder(*f), id + "2");
    // After every print, UserParam1 is restored and no message was left in the sink.
    EXPECT_EQ(f->UserParam1, id);
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

} // namespace
