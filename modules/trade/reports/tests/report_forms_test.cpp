// The summary and detail reports opened through ProcDLL2 as the host opens
// them, driven as a user does: the options dialog shown at once, a preset or
// grouping button, F3, refresh, Tab through the groups, printing to a PDF.
#include "modules/trade/reports/report_forms.h"
#include "modules/trade/tests/trade_documents_seed.h"
#include "platform/basekit/forms/query_form.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/report_form_test.h"
#include "tests/support/form_testing/report_printing.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using namespace tovix::trade;

namespace {

class ReportForms : public tovix::testing::ReportFormTest<tovix::testing::ModuleFormTest<&ProcDLL2>> {
protected:
    void SetUp() override
    {
        ReportFormTest::SetUp();
        tovix::trade::testing::seedReportDocuments(*db);
        tovix::trade::testing::seedSummaryColumns(*db);
        auto &g = U_glo();
        g.G_UserId = tovix::testing::TestDatabase::kUser;
        g.G_QtyFormat = "0.000";
        g.G_PriceFormat = "0.00";
        g.G_AmountFormat = "0.00";
        g.GPARAM4 = true;
    }
    void TearDown() override
    {
        TFrm_Sys_Report::setPrintTarget({});
        ReportFormTest::TearDown();
    }

    static std::vector<int> groupIds(tovix::data::ClientDataSet &ds)
    {
        std::vector<int> ids;
        const int f = ds.fieldByName("groupid")->index();
        for (int r = 0; r < ds.recordCount(); ++r)
            ids.push_back(ds.valueAt(r, f).toInt());
        return ids;
    }
};

TEST_F(ReportForms, SalesSummaryByPresetFromTheDialogShownAtOnce)
{
    int shown = 0;
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<TCK201GF *>(&f);
        ASSERT_TRUE(d);
        ++shown;
        march(*d);
        if (shown == 1) {
            // nothing chosen yet: the report stays empty
            f.setModalResult(mrCancel);
            return;
        }
        click(*d, "BTN1"); // by customer
    };
    auto *report = openHosted<TCK201G>(271);
    ASSERT_TRUE(report);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(report->Act_Locate->text(), "汇总(F3)");
    EXPECT_FALSE(report->Act_Filter->isVisible());
    EXPECT_FALSE(report->Act_SetColumn->isEnabled());
    EXPECT_FALSE(report->DBGridEh->FullGrid());

    // refresh before any run: the hint
    report->Act_Refresh->trigger();
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->lastText(), "您还没选择任何汇总参数,请按【F3】呼出汇总选项!");

    activate(report);
    QTest::keyClick(report->DBGridEh->view(), Qt::Key_F3);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(report->DBGridEh->FullGrid());
    EXPECT_EQ(titles(*report->DBGridEh), (QStringList{"开单日期", "客户", "数量", "销售额", "成本", "毛利"}));
    auto &rows = *report->AdoQry_Main;
    EXPECT_EQ(rows.recordCount(), 4); // three days of 甲公司 and the daily close
    EXPECT_DOUBLE_EQ(rows.sum("销售额"), 63);
    EXPECT_DOUBLE_EQ(rows.sum("数量"), 21);
    EXPECT_DOUBLE_EQ(rows.sum("成本"), 48);
    EXPECT_EQ(report->DBGridEh->findColumn("客户")->Width, 120);
    EXPECT_EQ(report->DBGridEh->findColumn("销售额")->DisplayFormat, "0.00");
    EXPECT_TRUE(report->Lab_Condition->text().startsWith("●按 [客户]   ●数据来源->实际收退:"));
    EXPECT_EQ(sink->messages().size(), 1u);

    // Printed as the grid shows it: the amounts with their two decimals.
    tovix::testing::ReportPrintDriver print(QStringLiteral("summary.pdf"));
    onDialog = [&](TFrm_Base &f) { ASSERT_TRUE(print.answer(f)); };
    report->Act_Print->trigger();
    ASSERT_TRUE(report->ReportForm);
    const ReportContent &printed = report->ReportForm->content();
    std::vector<QStringList> onScreen;
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < report->DBGridEh->columnCount(); ++c)
            if (report->DBGridEh->column(c)->Visible)
                cells << report->DBGridEh->cellText(r, c);
        onScreen.push_back(cells);
    }
    EXPECT_EQ(printed.rows, onScreen);
    const auto sales = titles(*report->DBGridEh).indexOf("销售额");
    ASSERT_GE(sales, 0);
    for (const QStringList &row : printed.rows)
        EXPECT_TRUE(QRegularExpression(R"(^-?\d+\.\d\d$)").match(row[sales]).hasMatch()) << row[sales].toStdString();
}

TEST_F(ReportForms, SummaryDialogRefusesAndKeepsItsOptions)
{
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<SummaryDialog *>(&f);
        ASSERT_TRUE(d);
        march(*d);
        for (QCheckBox *k : {d->BSCHK1_1, d->BSCHK1_2, d->BSCHK1_3, d->BSCHK1_4})
            k->setChecked(false);
        click(*d, "BTN1");
        EXPECT_EQ(d->ModalResult(), mrNone); // refused, still open
        d->BSCHK2->setChecked(true);
        EXPECT_FALSE(d->findChild<QPushButton *>("BTN7")->isEnabled()); // by warehouse: goods movements only
        EXPECT_FALSE(d->CK_ID->isEnabled());
        d->BSCHK2_1->setChecked(false);
        d->BSCHK2_2->setChecked(false);
        click(*d, "BTN1");
        d->BSCHK2_2->setChecked(true);
        d->BSCHK2_3->setChecked(false);
        d->BSCHK2_4->setChecked(false);
        click(*d, "BTN1");
        d->BSCHK2_4->setChecked(true);
        d->RB4->setChecked(true);
        d->BDATE->setValue(QDate(2024, 1, 1));
        f.setModalResult(mrCancel);
    };
    std::unique_ptr<TCK201G> first(openHosted<TCK201G>(271));
    ASSERT_TRUE(first);
    std::vector<QString> texts;
    for (const auto &m : sink->messages())
        texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<QString>{"<现款销售、销售出货、销售退货、POS销售> 至少选择一项以上进行查询",
                                           "<已完成、未完成>  至少选择一项以上进行查询",
                                           "<未中止、中止> 至少选择一项以上进行查询"}));
    first.reset();

    // a new report: the options come back from the INI, the dates do not
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<SummaryDialog *>(&f);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->BSCHK2->isChecked());
        EXPECT_FALSE(d->BSCHK2_1->isChecked());
        EXPECT_TRUE(d->BSCHK2_2->isChecked());
        EXPECT_FALSE(d->BSCHK2_3->isChecked());
        EXPECT_FALSE(d->BSCHK1_1->isChecked());
        EXPECT_TRUE(d->RB4->isChecked());
        const QDate today = tovix::today();
        EXPECT_EQ(d->BDATE->value(), QDate(today.year(), today.month(), 1));
        EXPECT_EQ(d->EDATE->value(), today);
        f.setModalResult(mrCancel);
    };
    EXPECT_TRUE(openHosted<TCK201G>(271));
}

TEST_F(ReportForms, SalesDetailGroupsTabsAndPrints)
{
    tovix::testing::ReportPrintDriver print(QStringLiteral("detail.pdf"));
    const QString pdf = print.pdf();
    const QString &printedKey = print.printedKey;
    bool &failPrint = print.failPrint;
    bool orders = false, baseUnits = false;
    onDialog = [&](TFrm_Base &f) {
        if (print.answer(f))
            return;
        auto *d = qobject_cast<TCK201MF *>(&f);
        ASSERT_TRUE(d);
        march(*d);
        (orders ? d->BSCHK2 : d->BSCHK1)->setChecked(true);
        (baseUnits ? d->RB2 : d->RB1)->setChecked(true);
        click(*d, orders ? "BTN1" : "BTN4"); // by customer, by warehouse
    };
    auto *report = openHosted<TCK201M>(272);
    ASSERT_TRUE(report);
    auto &rows = *report->AdoQry_Main;
    EXPECT_EQ(groupIds(rows), (std::vector<int>{0, 1, 1, 2, 0, 1, 2, 4}));
    EXPECT_EQ(report->SourceMark, 1);
    EXPECT_EQ(titles(*report->DBGridEh),
              (QStringList{"单据类型", "日期", "单号", "部门", "编号", "描述", "单据单位", "数量", "单价", "金额"}));
    // the return line red, the heading bold on its colour, totals red and blue
    const auto params = [&](int row) { return report->DBGridEh->cellParams(row, 2, false, false); };
    EXPECT_EQ(rows.valueAt(2, rows.fieldByName("NOID")->index()).toString(), "R1");
    EXPECT_EQ(params(2).fontColor, QColor(Qt::red));
    EXPECT_EQ(params(0).background, QColor(0x95, 0x9C, 0xB0));
    EXPECT_TRUE(params(0).font.bold());
    EXPECT_EQ(params(0).fontColor, QColor(Qt::white));
    EXPECT_EQ(params(3).fontColor, QColor(Qt::blue));
    EXPECT_EQ(params(7).fontColor, QColor(Qt::red));
    EXPECT_FALSE(params(1).fontColor == QColor(Qt::red));

    // Tab: from a line to the next heading, from the last row to the first
    activate(report);
    report->DBGridEh->view()->setFocus();
    rows.setRecNo(2);
    QTest::keyClick(report->DBGridEh->view(), Qt::Key_Tab);
    EXPECT_EQ(rows.recNo(), 5);
    rows.setRecNo(8);
    QTest::keyClick(report->DBGridEh->view(), Qt::Key_Tab);
    EXPECT_EQ(rows.recNo(), 1);

    report->Act_Print->trigger();
    EXPECT_EQ(printedKey, "2721");
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(report->UserParam1, "272");

    // orders in base units: the other template, the base-unit columns
    orders = true;
    baseUnits = true;
    report->Act_Locate->trigger();
    EXPECT_EQ(report->SourceMark, 0);
    EXPECT_TRUE(report->DBGridEh->findColumn("BASE_SL")->Visible);
    EXPECT_FALSE(report->DBGridEh->findColumn("SL")->Visible);
    EXPECT_TRUE(report->DBGridEh->findColumn("BASE_SL_NOSEND")->Visible);
    EXPECT_EQ(report->DBGridEh->findColumn("MONEY_SEND")->displayTitle(), "出货|金额");
    failPrint = true;
    report->Act_Print->trigger();
    EXPECT_EQ(printedKey, "2720");
    EXPECT_EQ(report->UserParam1, "272");
    report->Act_Refresh->trigger();
    EXPECT_EQ(report->FormParam2, report->Lab_Condition->text());
}

TEST_F(ReportForms, DetailDialogDaysAndUnits)
{
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<DetailDialog *>(&f);
        ASSERT_TRUE(d);
        d->DAY->setValue(7);
        f.setModalResult(mrCancel);
    };
    delete openHosted<TCK211M>(262);
    // the stored DAY sets the range of the next report
    U_glo().GPARAM4 = false;
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<DetailDialog *>(&f);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->DAY->value(), 7);
        EXPECT_EQ(d->BDATE->value(), tovix::today().addDays(-6));
        EXPECT_EQ(d->EDATE->value(), tovix::today());
        // one unit per item: the base unit, not to be changed
        EXPECT_TRUE(d->RB2->isChecked());
        EXPECT_FALSE(d->RB1->isEnabled());
        EXPECT_FALSE(d->RB2->isEnabled());
        EXPECT_EQ(d->UnitLabel->text(), "3、系统未使用多单位 ");
        f.setModalResult(mrCancel);
    };
    auto *report = openHosted<TCK211M>(262);
    ASSERT_TRUE(report);
    report->Act_Print->trigger();
    EXPECT_EQ(sink->lastText(), "您还没选择任何汇总参数,请按【F3】呼出汇总选项!");
}

TEST_F(ReportForms, PurchaseSummaryAndQuotationDetail)
{
    db->run("INSERT INTO D8100 (NOID, KH_GYS_ID, YW_ID, BDATE) VALUES ('Q1','K1','Y1','2024-03-05');"
            "INSERT INTO D8100A (NOID, WL_ID, ADW, SL, DJ) VALUES ('Q1','A1',1,1,3), ('Q1','A1',2,1,33);");
    onDialog = [&](TFrm_Base &f) {
        march(*qobject_cast<TFrm_Sys_Filter *>(&f));
        click(f, "BTN1");
    };
    auto *purchases = openHosted<TCK211G>(261, "11111111011"); // without the cost right
    ASSERT_TRUE(purchases);
    EXPECT_EQ(titles(*purchases->DBGridEh), (QStringList{"开单日期", "供应商", "数量", "采购金额"}));
    EXPECT_DOUBLE_EQ(purchases->AdoQry_Main->sum("数量"), 25);
    EXPECT_DOUBLE_EQ(purchases->AdoQry_Main->sum("采购金额"), 0);
    EXPECT_TRUE(purchases->DBGridEh->findColumn("供应商")->HideDuplicates);

    auto *quotes = openHosted<TCK200M>(198);
    ASSERT_TRUE(quotes);
    EXPECT_EQ(groupIds(*quotes->AdoQry_Main), (std::vector<int>{0, 1})); // the case line is not in the base unit
    EXPECT_DOUBLE_EQ(quotes->AdoQry_Main->sum("DJ"), 3);
    EXPECT_TRUE(quotes->Lab_Condition->text().endsWith("  ●单位:<单据单位>"));
    EXPECT_TRUE(sink->messages().empty());
}

// Each options dialog names its filters as the report says: the partner, the
// item, the warehouse where it filters by one, and the salesman.
TEST_F(ReportForms, EveryDialogCaptionsItsFilters)
{
    struct R {
        int code;
        const char *captions;
    };
    for (const R &r : {R{271, "客    户|商    品|仓    库|业 务 员"}, R{261, "供 应 商|商    品|仓    库|业 务 员"},
                       R{272, "客户代号|商    品|仓    库|业 务 员"}, R{262, "供 应 商|商    品|仓    库|采 购 员"},
                       R{198, "客    户|商    品|业 务 员"}}) {
        SCOPED_TRACE(r.code);
        QStringList captions;
        onDialog = [&](TFrm_Base &f) {
            auto *d = qobject_cast<ReportDialog *>(&f);
            ASSERT_TRUE(d);
            for (tovix::widgets::TLinkEdit *e : {d->KH_ID, d->wl_id, d->CK_ID, d->YW_ID})
                if (e)
                    captions << e->DispLabelForId->text();
            f.setModalResult(mrCancel);
        };
        delete openHosted<TFrm_Base_Qry>(r.code);
        EXPECT_EQ(captions.join(u'|'), QString::fromUtf8(r.captions));
    }
}

// The quotation detail shows a 13-digit barcode whole.
TEST_F(ReportForms, TheQuotationDetailShowsABarcodeWhole)
{
    db->run("UPDATE D1801DW SET TM='6930000214838' WHERE ADW=1;"
            "INSERT INTO D8100 (NOID, KH_GYS_ID, YW_ID, BDATE) VALUES ('Q1','K1','Y1','2024-03-05');"
            "INSERT INTO D8100A (NOID, WL_ID, ADW, SL, DJ) VALUES ('Q1','A1',1,1,3);");
    onDialog = [&](TFrm_Base &f) {
        march(*qobject_cast<TFrm_Sys_Filter *>(&f));
        click(f, "BTN1");
    };
    auto *quotes = openHosted<TCK200M>(198);
    ASSERT_TRUE(quotes);
    auto &grid = *quotes->DBGridEh;
    ASSERT_EQ(groupIds(*quotes->AdoQry_Main), (std::vector<int>{0, 1}));
    for (int i = 0; i < grid.columnCount(); ++i)
        if (grid.column(i)->FieldName == "TM") {
            const QString shown = grid.cellText(1, i);
            EXPECT_EQ(shown, "6930000214838");
            EXPECT_GE(grid.column(i)->Width, grid.fontMetrics().horizontalAdvance(shown) + 8);
        }
}

// Pictures of the dialogs and a detail for a look by eye (TOVIX_FORM_SHOTS=folder).
TEST_F(ReportForms, Screenshots)
{
    const QByteArray folder = qgetenv("TOVIX_FORM_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP();
    onDialog = [&](TFrm_Base &f) {
        f.grab().save(QString::fromLocal8Bit(folder) + "/" + f.metaObject()->className() + ".png");
        if (auto *d = qobject_cast<TFrm_Sys_Filter *>(&f))
            march(*d);
        if (qobject_cast<DetailDialog *>(&f))
            click(f, "BTN4");
        else
            f.setModalResult(mrCancel);
    };
    delete openHosted<TCK201G>(271);
    delete openHosted<TCK211G>(261);
    auto *detail = openHosted<TCK201M>(272);
    ASSERT_TRUE(detail);
    detail->resize(900, 400);
    activate(detail);
    detail->grab().save(QString::fromLocal8Bit(folder) + "/TCK201M.png");
}

// The summary over the column set the database is made with.
class ShippedSummaryColumns : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
        tovix::trade::testing::seedReportDocuments(*db);
        U_glo().G_UserId = tovix::testing::TestDatabase::kUser;
    }
    void TearDown() override
    {
        QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
        ModuleFormTest::TearDown();
    }
};

TEST_F(ShippedSummaryColumns, EverySalesAmountShowsTwoDecimals)
{
    ScopedModalDriver driver([this](TFrm_Base &f) {
        activate(&f);
        settle();
        auto *d = qobject_cast<TCK201GF *>(&f);
        ASSERT_TRUE(d);
        d->BDATE->setValue(QDate(2024, 3, 1));
        d->EDATE->setValue(QDate(2024, 3, 31));
        QTest::mouseClick(d->findChild<QPushButton *>("BTN1"), Qt::LeftButton); // by customer
    });
    auto *report = openHosted<TCK201G>(271);
    ASSERT_TRUE(report);
    ASSERT_GT(report->AdoQry_Main->recordCount(), 0);
    const auto amounts = db->rows("SELECT group_name FROM sys_GROUP WHERE group_id = 270 AND A = 1 AND "
                                  "group_class = 'S' AND group_sql <> 'sl'");
    ASSERT_GE(amounts.rows.size(), 5u);
    for (const auto &row : amounts.rows) {
        const QString name = row[0].toString();
        SCOPED_TRACE(name.toStdString());
        auto *c = report->DBGridEh->findColumn(name);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->DisplayFormat, "0.00");
    }
}

} // namespace
