// The in/out reports opened through the library's entry on the real schema:
// the options shown at once, the rows of March, F3 with other dates, the
// refresh before any OK, 252's columns by their sums, 254's colours and Tab,
// the item detail from the balance check, the stock query and the
// distribution report, the options' rows on the engine and Esc on their
// lookups.
#include "modules/stock/closing/closing_forms.h"
#include "modules/stock/inout/inout_forms.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"
#include "tests/support/fake_file_chooser.h"
#include "platform/workbook/workbook_reader.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using namespace tovix::stock;
using tovix::reports::ProcedureDialog;
using tovix::reports::ProcedureReport;
using tovix::testing::typeText;

namespace {

// Warehouses 01 and 02; A (with a spec) and B in pieces, C never moved.
// Opening: A 10 in 01, B 3 in 02, C 4 in 01. In March: 5 of A bought into
// 01 for 20 and 2 sold; in February 1 of A bought (before the period).
const char *const kStockRows = R"(
insert into D1007 (CK_ID, CK_NAME) values ('01', '总店')
insert into D1007 (CK_ID, CK_NAME) values ('02', '分店')
insert into D1003 (DW_ID, DW_NAME) values ('01', '个')
insert into D1801 (WL_ID, WL_NAME, WL_GG) values ('A', '甲', '500g')
insert into D1801 (WL_ID, WL_NAME) values ('B', '乙')
insert into D1801 (WL_ID, WL_NAME) values ('C', '丙')
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('B', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('C', '01', 1, 1)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('A', '01', 14, 10, 20)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('B', '02', 3, 3, 12)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('C', '01', 4, 4, 8)
insert into D8202 (NOID, T, CK_ID, BDATE) values ('R00', 1, '01', '2024-02-10')
insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R00', 'A', 1, 1, 2)
insert into D8202 (NOID, T, CK_ID, BDATE) values ('R01', 1, '01', '2024-03-05')
insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R01', 'A', 1, 5, 20)
insert into D8102 (NOID, T, CK_ID, BDATE) values ('D02', 1, '01', '2024-03-10')
insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) values ('D02', 'A', 1, 2, 4)
)";

class InOutReports : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        db->run(kStockRows);
    }

    // Opens the report through the entry; the options dialog that shows at
    // once gets dates (and drive's changes), then OK (or Cancel).
    template <class Form>
    Form *open(int code, QDate from, QDate to, const std::function<void(ProcedureDialog &)> &drive = {}, bool ok = true)
    {
        shown = 0;
        return openHosted<Form>(code, tovix::testing::kAllRights, [=, this](TFrm_Base &f) {
            auto *d = qobject_cast<ProcedureDialog *>(&f);
            ASSERT_TRUE(d);
            ++shown;
            answer(*d, from, to, drive, ok);
        });
    }
    static void answer(ProcedureDialog &d, QDate from, QDate to, const std::function<void(ProcedureDialog &)> &drive, bool ok)
    {
        d.BDATE->setValue(from);
        d.EDATE->setValue(to);
        if (drive)
            drive(d);
        if (ok)
            d.btn_ok->click();
        else
            d.setModalResult(mrCancel);
    }
    // The grid's text of a column by field, row by row.
    static QStringList column(ProcedureReport &r, const QString &field)
    {
        QStringList out;
        const int c = r.DBGridEh->findColumn(field)->Index();
        for (int i = 0; i < r.AdoQry_Main->recordCount(); ++i)
            out << r.DBGridEh->cellText(i, c);
        return out;
    }
    int shown = 0;
};

TEST_F(InOutReports, SummaryShowsItsOptionsAtOnceAndLoadsAgainOnF3)
{
    auto *r = open<TCK253>(253, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(r);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(r->windowTitle(), "进出存汇总表");
    EXPECT_EQ(r->Act_Locate->text(), "汇总(F3)");
    EXPECT_FALSE(r->Busy);
    // only A moved in March: opening 10 + 1 bought before, 5 in, 2 out, 14 left
    EXPECT_EQ(column(*r, "wl_id"), QStringList({"A"}));
    EXPECT_EQ(column(*r, "BeginKc"), QStringList({"11"}));
    EXPECT_EQ(column(*r, "TOL_IN"), QStringList({"5"}));
    EXPECT_EQ(column(*r, "TOL_OUT"), QStringList({"2"}));
    EXPECT_EQ(column(*r, "END_KC"), QStringList({"14"}));
    EXPECT_EQ(column(*r, "idj"), QStringList({"4.0000"}));
    EXPECT_TRUE(r->Lab_Condition->text().startsWith(" ●帐目日期:03-01 至 03-31 (31天)"));

    // F3: February alone, with every stocked item (YS unticked); C has no
    // movement, so its averages in and out stay empty
    {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *d = qobject_cast<ProcedureDialog *>(&f);
            ASSERT_TRUE(d);
            answer(*d, QDate(2024, 2, 1), QDate(2024, 2, 29), [](ProcedureDialog &d) { d.box("YS")->setChecked(false); }, true);
        });
        activate(r);
        QTest::keyClick(r->DBGridEh->view(), Qt::Key_F3);
    }
    EXPECT_EQ(column(*r, "wl_id"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(column(*r, "TOL_IN"), QStringList({"1", "", ""}));
    EXPECT_EQ(column(*r, "idj"), QStringList({"2.0000", "", ""}));
    EXPECT_EQ(column(*r, "bdj"), QStringList({"2.0000", "4.0000", "2.0000"}));
}

// 253 on paper and in the export: the footer's totals after the last row,
// the pages landscape (16 columns do not fit across a portrait A4), the item
// codes as texts with their zeros.
TEST_F(InOutReports, SummaryPrintsAndExportsItsTotals)
{
    db->run("update D1801 set WL_ID = '0101000001' where WL_ID = 'C'; "
            "update D1801DW set WL_ID = '0101000001' where WL_ID = 'C'; "
            "update D1802 set WL_ID = '0101000001' where WL_ID = 'C'; "
            "update D1801 set WL_NAME = '好日子香辣牛肉干五连包家庭装', WL_GG = '250克*20袋'; "
            "update D1802 set BEGIN_SL = BEGIN_SL * 1000 + 293, BEGIN_MONEY = BEGIN_MONEY * 1000000 + 0.5");
    auto *r = open<TCK253>(253, QDate(2024, 2, 1), QDate(2024, 2, 29),
                           [](ProcedureDialog &d) { d.box("YS")->setChecked(false); });
    ASSERT_TRUE(r);
    ASSERT_EQ(column(*r, "wl_id"), QStringList({"0101000001", "A", "B"}));
    QStringList footer;
    for (int i = 0; i < r->DBGridEh->columnCount(); ++i)
        if (r->DBGridEh->column(i)->Visible)
            footer << r->DBGridEh->footerText(i);
    EXPECT_TRUE(footer.contains("17879")) << footer.join(u'|').toStdString(); // 10293 + 3293 + 4293 at the start

    QTemporaryDir dir;
    const QString pdf = dir.filePath("253.pdf");
    TFrm_Sys_Report::setPrintTarget(pdf);
    {
        ScopedModalDriver driver([](TFrm_Base &f) {
            auto *report = qobject_cast<TFrm_Sys_Report *>(&f);
            ASSERT_TRUE(report);
            report->btn_print->click();
        });
        r->Act_Print->trigger();
    }
    TFrm_Sys_Report::setPrintTarget({});
    ASSERT_TRUE(r->ReportForm);
    const ReportContent &printed = r->ReportForm->content();
    ASSERT_EQ(printed.footers.size(), 1u);
    EXPECT_EQ(printed.footers[0], footer);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto box = QRegularExpression(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])").match(QString::fromLatin1(file.readAll()));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble()) << "landscape";

    const QString xlsx = dir.filePath("253.xlsx");
    tovix::testing::ScopedFakeFileChooser chooser;
    chooser->answers << xlsx;
    r->Act_Export->trigger();
    const auto read = tovix::workbook::readFirstSheet(xlsx);
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    const auto &rows = read.sheet.rows();
    ASSERT_EQ(rows.size(), 1u + 2u + 3u + 1u); // title, two title rows, the items, the totals
    EXPECT_EQ(rows[0].value(0), "进出存汇总表");
    EXPECT_EQ(rows[3].value(0), "0101000001");
    QStringList last = rows.back();
    while (last.size() < footer.size())
        last << QString();
    EXPECT_EQ(last, footer);
}

TEST_F(InOutReports, ARefreshBeforeAnyOkAsksForF3)
{
    auto *r = open<TCK252>(252, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(shown, 1);
    r->Act_Refresh->trigger();
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].text, "您还没选择任何查询参数,请按【F3】呼出查询选项!");
    EXPECT_FALSE(r->AdoQry_Main->active() && r->AdoQry_Main->recordCount() > 0);
}

TEST_F(InOutReports, ClassesHideMovementColumnsWithoutMovements)
{
    for (const bool hide : {true, false}) {
        auto *r = open<TCK252>(252, QDate(2024, 3, 1), QDate(2024, 3, 31),
                               [&](ProcedureDialog &d) { d.box("showAllDate")->setChecked(hide); });
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->DBGridEh->findColumn("IN6")->Visible);  // the purchase
        EXPECT_TRUE(r->DBGridEh->findColumn("OU2")->Visible);  // the sale
        EXPECT_EQ(r->DBGridEh->findColumn("IN1")->Visible, !hide);
        EXPECT_EQ(r->DBGridEh->findColumn("OU10")->Visible, !hide);
        EXPECT_TRUE(r->DBGridEh->findColumn("TOL_IN")->Visible);
        EXPECT_TRUE(r->DBGridEh->findColumn("BeginKc")->Visible);
    }
}

TEST_F(InOutReports, MovementsColourTheirTotalsAndTabToTheNextItem)
{
    auto *r = open<TCK254>(254, QDate(2024, 3, 1), QDate(2024, 3, 31),
                           [](ProcedureDialog &d) { d.box("YS")->setChecked(false); });
    ASSERT_TRUE(r);
    // A: opening, two movements, the total, the closing; B and C: three rows each
    EXPECT_EQ(column(*r, "wl_id"), QStringList({"A", "", "", "", "", "B", "", "", "C", "", ""}));
    EXPECT_EQ(column(*r, "jc"), QStringList({"11", "16", "14", "14", "14", "3", "3", "3", "4", "4", "4"}));
    EXPECT_EQ(column(*r, "indj"), QStringList({"", "4.0000", "", "4.0000", "", "", "", "", "", "", ""}));
    const int type = r->DBGridEh->findColumn("TYPE_NAME")->Index();
    EXPECT_EQ(r->DBGridEh->cellParams(3, type, false, false).fontColor, QColor(Qt::blue));
    EXPECT_EQ(r->DBGridEh->cellParams(4, type, false, false).fontColor, QColor(Qt::red));
    EXPECT_NE(r->DBGridEh->cellParams(1, type, false, false).fontColor, QColor(Qt::red));
    EXPECT_FALSE(r->DBGridEh->TitleSort());

    r->DBGridEh->setFocus();
    r->AdoQry_Main->setRecNo(1);
    QTest::keyClick(r->DBGridEh->view(), Qt::Key_Tab);
    EXPECT_EQ(r->AdoQry_Main->recNo(), 6); // B
    QTest::keyClick(r->DBGridEh->view(), Qt::Key_Tab);
    EXPECT_EQ(r->AdoQry_Main->recNo(), 9); // C
    QTest::keyClick(r->DBGridEh->view(), Qt::Key_Tab);
    EXPECT_EQ(r->AdoQry_Main->recNo(), 11); // stays on the last row
    QTest::keyClick(r->DBGridEh->view(), Qt::Key_Tab);
    EXPECT_EQ(r->AdoQry_Main->recNo(), 1); // and goes round
}

// The detail from each caller: the warehouse rule and the current stock.
TEST_F(InOutReports, TheItemDetailTakesItsCallersWarehouseAndStock)
{
    struct Case {
        const char *caller;
        const char *source; // the caller's row
        QStringList warehouses, stock;
    };
    const Case cases[] = {
        {"242", "SELECT 'A' AS WL_ID, '甲' AS wl_name, '' AS wl_gg, '01' AS ck_id, 14 AS kc, 9 AS other",
         {"", "总店", "总店", "", ""}, {"", "", "", "", "14"}},
        {"256", "SELECT 'B' AS WL_ID, '乙' AS wl_name, '' AS wl_gg, '02' AS ck_id, 7 AS KC",
         {"", "", ""}, {"", "", "7"}},
        {"255", "SELECT 'A' AS WL_ID, '甲' AS wl_name, '500g' AS wl_gg, 14 AS 总店, 14 AS total",
         {"", "总店", "总店", "", ""}, {"", "", "", "", "14"}},
    };
    for (const Case &c : cases) {
        tovix::data::ClientDataSet source;
        source.loadFromResultSet(db->rows(c.source));
        TCK255_1 d;
        d.SetUserParam(c.caller, "0", "", "", "", "1");
        d.Initck("01", "01");
        d.BDATE->setValue(QDate(2024, 3, 1));
        d.EDATE->setValue(QDate(2024, 3, 31));
        d.InitForm("ReadOnly", &source);
        QStringList ck, stock, in;
        const auto *grid = d.DBGridEh;
        for (int i = 0; i < d.Rows->recordCount(); ++i) {
            ck << grid->cellText(i, grid->findColumn("CK_NAME")->Index());
            stock << grid->cellText(i, grid->findColumn("wl_gg")->Index());
        }
        EXPECT_EQ(ck, c.warehouses) << c.caller;
        EXPECT_EQ(stock, c.stock) << c.caller;
        EXPECT_EQ(d.titDATE->text(), "(31天)");
    }
    // zero quantities are drawn empty; the label names item and spec
    tovix::data::ClientDataSet source;
    source.loadFromResultSet(db->rows("SELECT 'A' AS WL_ID, '甲' AS wl_name, '500g' AS wl_gg, '01' AS ck_id, 14 AS KC"));
    TCK255_1 d;
    d.SetUserParam("256", "0", "", "", "", "1");
    d.BDATE->setValue(QDate(2024, 3, 1));
    d.EDATE->setValue(QDate(2024, 3, 31));
    d.InitForm("ReadOnly", &source);
    EXPECT_EQ(d.wl_name->text(), "甲 / 500g");
    QStringList in;
    for (int i = 0; i < d.Rows->recordCount(); ++i)
        in << d.DBGridEh->cellText(i, d.DBGridEh->findColumn("in1")->Index());
    EXPECT_EQ(in, QStringList({"", "5", "", "5", ""}));
    // The footer sums the movement, not the period's total under it.
    EXPECT_EQ(d.DBGridEh->footerText(d.DBGridEh->findColumn("in1")->Index()), "5");
}

// The balance check's double click opens the detail.
TEST_F(InOutReports, TheBalanceCheckOpensTheDetail)
{
    tovix::data::ClientDataSet rows;
    rows.loadFromResultSet(db->rows("SELECT 'A' AS WL_ID, '甲' AS wl_name, '' AS wl_gg, '01' AS ck_id, 14 AS kc"));
    QString caption, stock;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto *d = qobject_cast<TCK255_1 *>(&f);
        ASSERT_TRUE(d);
        caption = d->windowTitle();
        stock = d->Rows->active() ? QString::number(d->Rows->recordCount()) : QString();
        f.setModalResult(mrCancel);
    });
    openItemDetail(nullptr, {"242", "0", "", "", "", "1"}, rows);
    EXPECT_EQ(caption, "进销存明细表");
    EXPECT_FALSE(stock.isEmpty());
}

// The options run on the engine: the range's last day counted, a typed
// item shown without a movement, the warehouse part of the condition.
TEST_F(InOutReports, TheOptionsRowsAndConditionsOnTheEngine)
{
    db->run("insert into D8102 (NOID, T, CK_ID, BDATE) values ('D31', 1, '01', '2024-03-31 20:00')");
    db->run("insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) values ('D31', 'A', 1, 1, 2)");
    const QString dates = " ●帐目日期:03-01 至 03-31 (31天)";
    const struct {
        const char *name;
        int code;
        const char *item, *ck1, *field;
        QStringList items, values;
        QString condition;
    } cases[] = {
        {"the last day counted", 253, "", "", "TOL_OUT", {"A"}, {"3"}, dates},
        {"a typed item without a movement", 253, "C", "", "END_KC", {"C"}, {"4"}, dates + "  ●商品编号:=C"},
        {"the first warehouse named", 253, "", "01", "TOL_OUT", {"A"}, {"3"}, dates + "  ●仓库从:01 至 ZZZZZZ"},
        {"no warehouse part on the movements", 254, "A", "01", "jc", {"A", "", "", "", "", ""},
         {"11", "16", "14", "13", "13", "13"}, dates + "  ●商品编号:=A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto drive = [&](ProcedureDialog &d) {
            activate(&d);
            typeText(d.linkEntry("WL_ID"), c.item);
            typeText(d.linkEntry("CK_ID1"), c.ck1);
        };
        ProcedureReport *r = c.code == 253 ? static_cast<ProcedureReport *>(open<TCK253>(253, QDate(2024, 3, 1), QDate(2024, 3, 31), drive))
                                       : open<TCK254>(254, QDate(2024, 3, 1), QDate(2024, 3, 31), drive);
        ASSERT_TRUE(r);
        EXPECT_EQ(column(*r, "wl_id"), c.items);
        EXPECT_EQ(column(*r, c.field), c.values);
        EXPECT_EQ(r->Lab_Condition->text(), c.condition);
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    }
}

TEST_F(InOutReports, EscClosesTheShowingLookupBeforeTheOptions)
{
    QStringList stayed;
    int result = -1;
    auto *r = open<TCK252>(252, QDate(2024, 3, 1), QDate(2024, 3, 31), [&](ProcedureDialog &d) {
        activate(&d);
        for (tovix::widgets::TLinkEdit *edit : {d.linkEntry("WL_ID"), d.linkEntry("CK_ID1"), d.linkEntry("CK_ID2")}) {
            typeText(edit, "");
            QTest::keyClick(edit, Qt::Key_F3);
            settle();
            const bool shown = edit->MyForm && edit->MyForm->isVisible();
            QTest::keyClick(edit, Qt::Key_Escape);
            settle();
            if (shown && !edit->MyForm->isVisible() && d.ModalResult() == mrNone)
                stayed << edit->objectName();
        }
        QTest::keyClick(d.linkEntry("WL_ID"), Qt::Key_Escape); // now the dialog's cancel
        result = d.ModalResult();
    }, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(stayed, QStringList({"WL_ID", "CK_ID1", "CK_ID2"}));
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(r->AdoQry_Main->active() && r->AdoQry_Main->recordCount() > 0);
}

} // namespace
