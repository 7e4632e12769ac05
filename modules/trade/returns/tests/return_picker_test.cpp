// The returns' source-line pickers as a user meets them in 204 and 214
// opened through ProcDLL2: the period menu beside the dates, the dates kept
// while the editor lives, and on 214 the rows coloured by stock and what is
// left to return, a row without stock in the warehouse refused.
#include "modules/trade/returns/return_forms.h"
#include "platform/basekit/forms/date_presets.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/popup_host.h"
#include "modules/trade/tests/trade_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QLineEdit>
#include <QTest>

#include <functional>

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::trade;
using tovix::testing::locateRow;
using tovix::testing::typeText;
using tovix::widgets::PopupHost;

namespace {

struct Side {
    int code;
    const char *sources, *sourceLines, *partner;
};

const Side kSides[] = {
    {204, "D8102", "D8102A", "K1"},
    {214, "D8202", "D8202A", "G1"},
};

class ReturnPickers : public tovix::trade::testing::TradeFormTest<ReturnEditor> {
protected:
    void SetUp() override
    {
        TradeFormTest::SetUp();
        // Today is 2024-03-20.
        db->clock().set(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
        // A1 in stock, A2 with a stock row of 0, A3 without a stock row in 01.
        db->run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('02','分仓');"
                "INSERT INTO D1801 (WL_ID, WL_NAME, PYM, WL_YS, DJ, CHECK_KC) VALUES ('A1','螺丝','LS',1,2,0),"
                " ('A2','螺母','LM',1,3,0), ('A3','垫片','DP',1,1,0);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, ABASE, TM) VALUES (1,'A1','01',1,1,'69001'),"
                " (2,'A2','01',1,1,'69002'), (3,'A3','01',1,1,'69003');"
                "SET IDENTITY_INSERT D1801DW OFF;"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',100), ('A2','01',0), ('A3','02',9);");
        auto &g = U_glo();
        g.G_SK = false;
        g.G_SKSTR = "1";
    }

    // An approved source document of the side dated day, with lines of
    // (item, unit, quantity, returned); the lines' IDs in order.
    std::vector<QString> source(const Side &s, const QString &no, const QDate &day,
                                std::vector<std::tuple<QString, int, double, double>> lines)
    {
        db->run(QString("INSERT INTO %1 (NOID, C, T, KH_GYS_ID, CK_ID, YW_ID, USER_ID, BDATE) VALUES"
                        " ('%2',0,1,'%3','01','Y1','TEST','%4')")
                    .arg(s.sources, no, s.partner, day.toString("yyyy-MM-dd")));
        std::vector<QString> ids;
        for (const auto &[item, unit, qty, returned] : lines) {
            db->run(QString("INSERT INTO %1 (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY, SL_RETURN%2) VALUES"
                            " ('%3','%4',%5,'01',%6,5,%7,%8%9)")
                        .arg(s.sourceLines, s.code == 204 ? ",SJ,SMONEY" : "", no, item)
                        .arg(unit)
                        .arg(qty)
                        .arg(qty * 5)
                        .arg(returned)
                        .arg(s.code == 204 ? QString(",5,%1").arg(qty * 5) : QString()));
            ids.push_back(db->value(QString("SELECT MAX(ID) FROM %1").arg(s.sourceLines)));
        }
        return ids;
    }

    // Opens the side's list through the entry, a new return in it, the
    // partner typed and the picker opened from the source column's button;
    // then runs check on the editor and its picker.
    void withPicker(const Side &s, const std::function<void(ReturnEditor &, ReturnLinePicker &)> &check)
    {
        bool ran = false;
        onEditor = [&](ReturnEditor &e) {
            typeText(e.KH_ID, s.partner);
            typeText(e.findChild<QLineEdit *>("YW_ID"), "Y1");
            openPicker(e);
            ASSERT_TRUE(PopupHost::instance().isShowing(e.LinePicker));
            ran = true;
            check(e, *e.LinePicker);
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        driveModals();
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);
        list->Act_Add->trigger();
        onEditor = {};
        EXPECT_TRUE(ran);
    }

    static void openPicker(ReturnEditor &e)
    {
        e.DBGridEh->setFocus();
        e.DBGridEh->setSelectedIndex(0);
        auto *sources = e.DBGridEh->column(0);
        sources->OnEditButtonClick(*sources);
    }

    static QStringList listed(tovix::data::ClientDataSet &rows, const char *field)
    {
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.fieldByName(QLatin1String(field))->asString();
        return out;
    }
};

// The period menu sets the dates only; the next search runs with them, and
// they stay for the next opening while the editor lives.
TEST_F(ReturnPickers, PeriodMenuSetsTheDatesForTheNextQuery)
{
    const QDate today(2024, 3, 20);
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        source(s, "F1", QDate(2024, 3, 18), {{"A1", 1, 10, 0}, {"A2", 2, 5, 0}});
        source(s, "L1", QDate(2024, 2, 10), {{"A1", 1, 7, 0}});
        withPicker(s, [&](ReturnEditor &e, ReturnLinePicker &p) {
            EXPECT_EQ(p.BDATE->value(), today.addDays(-20));
            EXPECT_EQ(p.EDATE->value(), today);
            EXPECT_EQ(listed(*p.AdoQry_Main, "NOID"), QStringList({"F1", "F1"}));
            EXPECT_EQ(p.btn_dateset->text(), "时段选择");

            const qsizetype queries = calls->queries.size();
            ASSERT_TRUE(tovix::testing::chooseMenuEntry(p.btn_dateset, QStringLiteral("上月")));
            EXPECT_EQ(p.BDATE->value(), QDate(2024, 2, 1));
            EXPECT_EQ(p.EDATE->value(), QDate(2024, 2, 29));
            // The dates alone do not run the query.
            EXPECT_EQ(calls->queries.size(), queries);
            EXPECT_EQ(p.AdoQry_Main->recordCount(), 2);
            // A search runs it for the new dates.
            typeText(p.wl_name, "A1");
            EXPECT_EQ(listed(*p.AdoQry_Main, "NOID"), QStringList({"L1"}));
            EXPECT_EQ(p.Label7->text(), "1");

            // Closed and opened again: the dates stay, the search is gone.
            QTest::keyClick(p.wl_name, Qt::Key_Escape);
            EXPECT_FALSE(PopupHost::instance().isShowing(&p));
            openPicker(e);
            ASSERT_TRUE(PopupHost::instance().isShowing(&p));
            EXPECT_EQ(p.BDATE->value(), QDate(2024, 2, 1));
            EXPECT_TRUE(p.wl_name->text().isEmpty());
            EXPECT_EQ(listed(*p.AdoQry_Main, "NOID"), QStringList({"L1"}));
            ASSERT_TRUE(tovix::testing::chooseMenuEntry(p.btn_dateset, QStringLiteral("最近7天")));
            EXPECT_EQ(p.BDATE->value(), today.addDays(-6));
            EXPECT_EQ(p.EDATE->value(), today);
        });
        db->run(QString("delete from %1; delete from %2").arg(s.sources, s.sourceLines));
    }
}

// 214 colours its rows by the stock of the return's warehouse and what is
// left to return, and refuses a row whose item has no stock row there; 204
// colours nothing and takes such a row.
TEST_F(ReturnPickers, StockColoursAndRefusal)
{
    const QColor none, blue(0, 0, 255), red(Qt::red);
    struct Row {
        const char *item;
        double quantity, returned;
        QColor on214; // the font colour 214 draws the row in
    };
    const Row rows[] = {
        {"A1", 10, 4, none}, // in stock, 6 left
        {"A2", 5, 0, red},   // stock 0
        {"A1", 6, 6, red},   // nothing left to return
        {"A3", 4, 0, blue},  // no stock row in the warehouse
    };
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        std::vector<std::tuple<QString, int, double, double>> lines;
        for (const Row &r : rows)
            lines.emplace_back(r.item, QString(r.item).right(1).toInt(), r.quantity, r.returned);
        const auto ids = source(s, "F1", tovix::today(), lines);
        withPicker(s, [&](ReturnEditor &e, ReturnLinePicker &p) {
            ASSERT_EQ(p.AdoQry_Main->recordCount(), 4);
            for (size_t i = 0; i < std::size(rows); ++i) {
                SCOPED_TRACE(i);
                ASSERT_TRUE(locateRow(*p.AdoQry_Main, "ID", ids[i]));
                const int row = p.AdoQry_Main->recNo() - 1;
                for (int col = 0; col < p.DBGridEh->columnCount(); ++col) {
                    const QColor colour = p.DBGridEh->cellParams(row, col, false, false).fontColor;
                    const QColor expected = s.code == 214 ? rows[i].on214 : none;
                    if (expected.isValid())
                        EXPECT_EQ(colour, expected);
                    else
                        EXPECT_TRUE(colour != red && colour != blue) << colour.name().toStdString();
                }
            }
            // The row without stock in the warehouse.
            ASSERT_TRUE(locateRow(*p.AdoQry_Main, "ID", ids[3]));
            sink->clear();
            QTest::keyClick(p.DBGridEh->view(), Qt::Key_Insert);
            if (s.code == 214) {
                EXPECT_EQ(sink->lastText(), "该商品在此仓库不存在!您应该选择一个存在此商品的仓库!");
                EXPECT_EQ(p.AdoQry_Main->recordCount(), 4);
                EXPECT_TRUE(listed(*e.AdoQry_Main, "WL_ID").join("").trimmed().isEmpty());
            } else {
                EXPECT_TRUE(sink->messages().empty());
                EXPECT_EQ(p.AdoQry_Main->recordCount(), 3);
                EXPECT_EQ(listed(*e.AdoQry_Main, "WL_ID"), QStringList({"A3"}));
            }
            // Stock 0 is no refusal on either side.
            ASSERT_TRUE(locateRow(*p.AdoQry_Main, "ID", ids[1]));
            QTest::keyClick(p.DBGridEh->view(), Qt::Key_Insert);
            EXPECT_TRUE(listed(*e.AdoQry_Main, "WL_ID").contains("A2"));
        });
        db->run(QString("delete from %1; delete from %2").arg(s.sources, s.sourceLines));
    }
}

// 204 draws a zero of the returned and of the returnable quantity empty;
// 214 shows its zeros.
TEST_F(ReturnPickers, SalesDrawZeroQuantitiesEmpty)
{
    const struct {
        size_t line;
        const char *column;
        bool zero;
    } cells[] = {{0, "SL_RETURN", true}, {0, "CAN_RETURN", false}, {1, "SL_RETURN", false}, {1, "CAN_RETURN", true}};
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        const auto ids = source(s, "F1", tovix::today(), {{"A1", 1, 10, 0}, {"A1", 1, 6, 6}});
        withPicker(s, [&](ReturnEditor &, ReturnLinePicker &p) {
            for (const auto &c : cells) {
                SCOPED_TRACE(QString("%1 %2").arg(c.line).arg(c.column).toStdString());
                ASSERT_TRUE(locateRow(*p.AdoQry_Main, "ID", ids[c.line]));
                int col = -1;
                for (int i = 0; i < p.DBGridEh->columnCount(); ++i)
                    if (isColumn(p.DBGridEh->column(i), c.column))
                        col = i;
                ASSERT_GE(col, 0);
                const QString shown = p.DBGridEh->cellText(p.AdoQry_Main->recNo() - 1, col);
                EXPECT_EQ(shown.isEmpty(), c.zero && s.code == 204) << shown.toStdString();
            }
        });
        db->run(QString("delete from %1; delete from %2").arg(s.sources, s.sourceLines));
    }
}

} // namespace
