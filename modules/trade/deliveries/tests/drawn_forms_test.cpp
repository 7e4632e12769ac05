// Deliveries (202) and goods receipts (212) against the real schema: the
// order-line picker's offer and its refusals, the placeholder links, and the
// documents opened through ProcDLL2, drawn from orders through the picker
// and saved as a user does.
#include "modules/trade/deliveries/drawn_forms.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/popup_host.h"
#include "modules/trade/tests/trade_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::trade;
using tovix::testing::typeText;

namespace {

// One side of the family: its tables and partner.
struct Side {
    DrawnSide side;
    int code;
    const char *orders, *orderLines, *docs, *docLines, *link, *partner;
};

const Side kSides[] = {
    {DrawnSide::Sales, 202, "D8101", "D8101A", "D8102", "D8102A", "D8101AID", "K1"},
    {DrawnSide::Purchase, 212, "D8201", "D8201A", "D8202", "D8202A", "D8201AID", "G1"},
};

class DrawnForms : public tovix::trade::testing::TradeFormTest<DrawnEditor> {
protected:
    void SetUp() override
    {
        TradeFormTest::SetUp();
        db->run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('02','箱');"
                "INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('K2','乙公司');"
                "INSERT INTO D1103 (KH_GYS_ID, KG_NAME) VALUES ('G2','丙工厂');"
                "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('02','分仓');"
                "INSERT INTO D1801 (WL_ID, WL_NAME, PYM, WL_YS, DJ, CHECK_KC) VALUES ('A1','螺丝','LS',1,2,0),"
                " ('A2','螺母','LM',1,3,0), ('B9','垫片','DP',1,1,1), ('X_1','百分%','BF',1,1,0);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, ABASE, TM) VALUES (1,'A1','01',1,1,'69001'),"
                " (2,'A2','01',1,1,'69002'), (3,'B9','01',1,1,'69003'), (4,'A1','02',0,12,'69004'),"
                " (5,'X_1','01',1,1,'69005');"
                "SET IDENTITY_INSERT D1801DW OFF;"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',100), ('A2','01',20), ('B9','01',-1),"
                " ('X_1','01',5);");
        U_glo().GPARAM24 = false;
    }

    // An order of the side's partner (or another) with lines (item, unit,
    // quantity, price); the lines' IDs in order.
    std::vector<int> order(const Side &s, const QString &no, const QString &partner,
                           std::vector<std::tuple<QString, int, double, double>> lines, int state = 0)
    {
        db->run(QString("INSERT INTO %1 (NOID, KH_GYS_ID, BDATE, T) VALUES ('%2','%3','2024-05-02',%4)")
                    .arg(s.orders, no, partner)
                    .arg(state));
        std::vector<int> ids;
        for (const auto &[item, unit, qty, price] : lines) {
            db->run(QString("INSERT INTO %1 (NOID, WL_ID, ADW, SL, DJ, MONEY) VALUES ('%2','%3',%4,%5,%6,%7)")
                        .arg(s.orderLines, no, item)
                        .arg(unit)
                        .arg(qty)
                        .arg(price)
                        .arg(qty * price));
            ids.push_back(db->value(QString("SELECT MAX(ID) FROM %1").arg(s.orderLines)).toInt());
        }
        return ids;
    }
    // A document of the side taking qty of an order line, approved or not.
    void drawn(const Side &s, const QString &no, int line, double qty, int approved)
    {
        db->run(QString("INSERT INTO %1 (NOID, C, T, KH_GYS_ID, CK_ID) VALUES ('%2',0,%3,'%4','01');"
                        "INSERT INTO %5 (NOID, %6, WL_ID, ADW, SL) VALUES ('%2',%7,'A1',1,%8)")
                    .arg(s.docs, no)
                    .arg(approved)
                    .arg(s.partner, s.docLines, s.link)
                    .arg(line)
                    .arg(qty));
    }
    tovix::ResultSet offer(const Side &s, const QString &search = {}, const QString &warehouse = "01")
    {
        return db->rows(orderLineSql(s.side, s.partner, warehouse, search));
    }
    static double cell(const tovix::ResultSet &rs, size_t row, const char *column)
    {
        return rs.rows[row][size_t(rs.columnIndex(QLatin1String(column)))].toDouble();
    }
};

TEST_F(DrawnForms, ThePickerOffersWhatApprovedDocumentsLeftOpen)
{
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        const auto ids = order(s, "S1", s.partner, {{"A1", 1, 10, 5}, {"A2", 1, 4, 1}});
        order(s, "S2", s.partner, {{"A1", 1, 3, 5}}, 1);           // suspended
        order(s, "S3", s.side == DrawnSide::Sales ? "K2" : "G2", {{"A1", 1, 3, 5}}); // another partner
        drawn(s, "F1", ids[0], 3, 1); // approved
        drawn(s, "F2", ids[0], 2, 0); // awaiting approval: does not count
        drawn(s, "F3", ids[1], 4, 1); // A2 fully taken
        const tovix::ResultSet rs = offer(s);
        ASSERT_EQ(rs.rows.size(), 1u);
        EXPECT_EQ(cell(rs, 0, "ID"), ids[0]);
        EXPECT_EQ(cell(rs, 0, "SEND_SL"), 3);
        EXPECT_EQ(cell(rs, 0, "NOSEND_SL"), 7);
        EXPECT_EQ(cell(rs, 0, "KC"), 100);
        // Taking it writes what is open at the order's price.
        const TakenLine t = takeOrderLine(s.side, {rs.rows[0][size_t(rs.columnIndex("KC"))], 10, 3, 5, 2});
        EXPECT_TRUE(t.refusal.isEmpty());
        EXPECT_EQ(t.quantity, 7);
        if (s.side == DrawnSide::Sales) {
            EXPECT_EQ((std::pair{t.salePrice, t.saleAmount}), (std::pair{5.0, 35.0}));
            EXPECT_EQ((std::pair{t.price, t.amount}), (std::pair{2.0, 14.0}));
        } else {
            EXPECT_EQ((std::pair{t.price, t.amount}), (std::pair{5.0, 35.0}));
        }
        // Another warehouse has no stock row: KC is NULL.
        EXPECT_TRUE(offer(s, {}, "02").rows[0][size_t(rs.columnIndex("KC"))].isNull());
        db->run(QString("delete from %1; delete from %2; delete from %3; delete from %4")
                    .arg(s.orders, s.orderLines, s.docs, s.docLines));
    }
}

TEST_F(DrawnForms, TheFirstFiftyOpenLinesInOrderAndALiteralSearch)
{
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        // 60 lines of S1, every one taken by an approved document.
        order(s, "S1", s.partner, {});
        QStringList values;
        for (int i = 0; i < 60; ++i)
            values << "('S1','A1',1,1,1,1)";
        db->run(QString("INSERT INTO %1 (NOID, WL_ID, ADW, SL, DJ, MONEY) VALUES %2;"
                        "INSERT INTO %3 (NOID, %4, WL_ID, ADW, SL) SELECT 'F1', ID, 'A1', 1, 1 FROM %1;"
                        "INSERT INTO %5 (NOID, C, T, KH_GYS_ID, CK_ID) VALUES ('F1',0,1,'%6','01')")
                    .arg(s.orderLines, values.join(u','), s.docLines, s.link, s.docs, s.partner));
        const auto open = order(s, "S2", s.partner, {{"A2", 1, 2, 1}, {"X_1", 1, 1, 1}});
        tovix::ResultSet rs = offer(s);
        ASSERT_EQ(rs.rows.size(), 2u);
        EXPECT_EQ(cell(rs, 0, "ID"), open[0]);
        // "%" and "_" match themselves: X_1 and 百分% only.
        for (const QString &text : {QStringLiteral("_"), QStringLiteral("%"), QStringLiteral("X_")}) {
            SCOPED_TRACE(text.toStdString());
            rs = offer(s, text);
            ASSERT_EQ(rs.rows.size(), 1u);
            EXPECT_EQ(cell(rs, 0, "ID"), open[1]);
        }
        EXPECT_EQ(offer(s, "S2").rows.size(), 2u); // the order number
        EXPECT_EQ(offer(s, "LM").rows.size(), 1u); // the pinyin initials
        db->run(QString("delete from %1; delete from %2; delete from %3; delete from %4")
                    .arg(s.orders, s.orderLines, s.docs, s.docLines));
    }
}

TEST_F(DrawnForms, TakingARowIsRefusedAsTheSideSays)
{
    struct Case {
        DrawnSide side;
        QVariant stock;
        double ordered, sent;
        const char *refusal;
    };
    const Case cases[] = {
        {DrawnSide::Sales, QVariant(), 10, 0, "该商品在此仓库不存在!您可以选择其他仓库试试!"},
        {DrawnSide::Sales, 0.0, 10, 0, "该商品无库存!"},
        {DrawnSide::Sales, -1.0, 10, 0, ""},
        {DrawnSide::Sales, 5.0, 10, 10, "该商品已经出完货!"},
        {DrawnSide::Purchase, QVariant(), 10, 0, ""},
        {DrawnSide::Purchase, 0.0, 10, 10, "该商品已经收货完成!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal);
        EXPECT_EQ(takeOrderLine(c.side, {c.stock, c.ordered, c.sent, 1, 1}).refusal, QString::fromUtf8(c.refusal));
    }
}

TEST_F(DrawnForms, FreeLinesGetPlaceholdersFromTheBottomUp)
{
    tovix::data::ClientDataSet lines;
    lines.addField("NOID", tovix::data::FieldType::String, 12);
    lines.addField("WL_ID", tovix::data::FieldType::String, 20);
    lines.addField("SL", tovix::data::FieldType::Float);
    lines.addField("D8101AID", tovix::data::FieldType::Integer);
    lines.createDataSet();
    for (const auto &[noid, link] : {std::pair{"S1", 15}, std::pair{"", 0}, std::pair{"", 0}}) {
        lines.append();
        lines.fieldByName("NOID")->setAsString(noid);
        lines.fieldByName("WL_ID")->setAsString("A1");
        lines.fieldByName("SL")->setAsFloat(1);
        if (link)
            lines.fieldByName("D8101AID")->setAsInteger(link);
        lines.post();
    }
    EXPECT_EQ(placeholderLinks(lines, "D8101AID"), "");
    QStringList links;
    for (lines.first(); !lines.eof(); lines.next())
        links << lines.fieldByName("D8101AID")->asString();
    EXPECT_EQ(links.join(','), "15,-3,-2");
    lines.last();
    lines.edit();
    lines.fieldByName("SL")->setAsFloat(0);
    lines.post();
    EXPECT_EQ(placeholderLinks(lines, "D8101AID"), "数量必须大于0");
}

TEST_F(DrawnForms, FloatText)
{
    EXPECT_EQ(floatText(1234.5), "1234.5");
    EXPECT_EQ(floatText(20), "20");
}

// The order-line picker draws a zero of the delivered quantity empty.
TEST_F(DrawnForms, ThePickerDrawsANothingDeliveredEmpty)
{
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        const auto ids = order(s, "S1", s.partner, {{"A1", 1, 10, 5}, {"A2", 1, 4, 3}});
        drawn(s, "F1", ids[0], 3, 1);
        driveModals();
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);
        QStringList shown;
        onEditor = [&](DrawnEditor &e) {
            typeText(e.KH_ID, s.partner);
            e.DBGridEh->setFocus();
            e.DBGridEh->setSelectedIndex(0);
            auto *orders = e.DBGridEh->column(0);
            orders->OnEditButtonClick(*orders);
            OrderLinePicker *p = e.OrderPicker;
            ASSERT_TRUE(tovix::widgets::PopupHost::instance().isShowing(p));
            for (int row = 0; row < p->AdoQry_Main->recordCount(); ++row)
                for (int i = 0; i < p->DBGridEh->columnCount(); ++i)
                    if (isColumn(p->DBGridEh->column(i), "SEND_SL"))
                        shown << p->DBGridEh->cellText(row, i);
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        onEditor = nullptr;
        EXPECT_EQ(shown.join(u'|'), "3|");
    }
}

// By keys alone: F3 in the order column opens the picker on its first row,
// each Down moves one row, Enter takes the highlighted row (in the list or in
// the search text) and the picker stays for the next one.
TEST_F(DrawnForms, ThePickerTakesTheRowTheUserMovedTo)
{
    const Side &s = kSides[0];
    const auto ids = order(s, "S1", s.partner, {{"A1", 1, 10, 5}, {"A1", 4, 2, 50}, {"A2", 1, 4, 3}});
    struct Case {
        const char *name;
        std::vector<Qt::Key> keys; // after F3
        std::vector<int> taken;    // order lines, by their place
    };
    const Case cases[] = {
        {"Enter takes the first row", {Qt::Key_Return}, {0}},
        {"Down, Enter takes the second", {Qt::Key_Down, Qt::Key_Return}, {1}},
        {"Down twice, Enter takes the third", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {2}},
        {"Enter, Down, Enter", {Qt::Key_Return, Qt::Key_Down, Qt::Key_Return}, {0, 2}},
    };
    driveModals();
    auto *list = openHosted<WarehouseList>(s.code);
    ASSERT_TRUE(list);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList taken;
        onEditor = [&](DrawnEditor &e) {
            typeText(e.KH_ID, s.partner);
            e.DBGridEh->setFocus();
            e.DBGridEh->setSelectedIndex(0);
            QTest::keyClick(e.DBGridEh->view(), Qt::Key_F3);
            OrderLinePicker *p = e.OrderPicker;
            ASSERT_TRUE(tovix::widgets::PopupHost::instance().isShowing(p));
            EXPECT_EQ(p->DBGridEh->row(), 0);
            for (Qt::Key k : c.keys)
                QTest::keyClick(QApplication::focusWidget(), k);
            EXPECT_TRUE(tovix::widgets::PopupHost::instance().isShowing(p));
            auto &lines = *e.AdoQry_Main;
            for (lines.first(); !lines.eof(); lines.next())
                taken << lines.fieldByName(s.link)->asString();
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        QStringList wanted;
        for (int at : c.taken)
            wanted << QString::number(ids[size_t(at)]);
        EXPECT_EQ(taken, wanted);
    }
}

// As a user: 202 and 212 opened through ProcDLL2, partner and warehouse
// typed, the order column's button, a search, Insert twice and a
// double-click, a free line typed, saved; then edited with a return on a line.
TEST_F(DrawnForms, DrawnFromOrdersThroughThePickerAndEditedWithAReturn)
{
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        const auto ids = order(s, "S1", s.partner, {{"A1", 1, 10, 5}, {"A1", 4, 2, 50}, {"A2", 1, 4, 3}});
        onEditor = nullptr;
        driveModals();
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);
        QString number;
        onEditor = [&](DrawnEditor &e) {
            number = e.Edit1->text();
            EXPECT_EQ(e.CK_ID->text(), "01"); // the user's warehouse
            // Without a partner the picker does not open.
            auto *orders = e.DBGridEh->column(0);
            orders->OnEditButtonClick(*orders);
            EXPECT_EQ(sink->lastText(), s.side == DrawnSide::Sales ? "在选择订单前应先填写一个有效的客户!"
                                                                   : "在选择订单前应先填写一个有效的供应商!");
            typeText(e.KH_ID, s.partner);
            typeText(e.findChild<QLineEdit *>("YW_ID"), "Y1");
            typeText(e.findChild<QLineEdit *>("SEND_ID"), "01");
            e.DBGridEh->setFocus();
            e.DBGridEh->setSelectedIndex(0);
            orders->OnEditButtonClick(*orders);
            OrderLinePicker *p = e.OrderPicker;
            ASSERT_TRUE(tovix::widgets::PopupHost::instance().isShowing(p));
            EXPECT_EQ(p->AdoQry_Main->recordCount(), 3);
            // The order's price and amount are shown with two decimals.
            QStringList shown;
            for (int i = 0; i < p->DBGridEh->columnCount(); ++i)
                if (isColumn(p->DBGridEh->column(i), "DJ") || isColumn(p->DBGridEh->column(i), "MONEY"))
                    shown << p->DBGridEh->cellText(0, i);
            EXPECT_EQ(shown.join(u' '), "5.00 50.00");
            typeText(p->wl_name, "A1");
            EXPECT_EQ(p->AdoQry_Main->recordCount(), 2);
            typeText(p->wl_name, "");
            // Insert twice: two rows go into the lines, the picker stays.
            QTest::keyClick(p->DBGridEh->view(), Qt::Key_Insert);
            QTest::keyClick(p->DBGridEh->view(), Qt::Key_Insert);
            EXPECT_TRUE(tovix::widgets::PopupHost::instance().isShowing(p));
            EXPECT_EQ(p->AdoQry_Main->recordCount(), 1);
            EXPECT_EQ(p->Label7->text(), "1");
            // A double-click takes the last one and closes.
            p->DBGridEh->OnDblClick(*p->DBGridEh);
            EXPECT_FALSE(tovix::widgets::PopupHost::instance().isShowing(p));
            // The customer (and on deliveries the warehouse) are fixed now.
            EXPECT_FALSE(e.KH_ID->isEnabled());
            EXPECT_EQ(e.CK_ID->isEnabled(), s.side == DrawnSide::Purchase);
            // A linked line keeps its unit.
            ASSERT_TRUE(tovix::testing::locateRow(*e.AdoQry_Main, "ADW", "4"));
            EXPECT_FALSE(e.runFormAction([&] { e.showdw(); }));
            EXPECT_EQ(sink->lastText(), s.side == DrawnSide::Sales ? "从订单取的销售记录不可更改单位!"
                                                                   : "从订单取的采购记录不可更改单位!");
            // A free line typed.
            e.AdoQry_Main->append();
            e.AdoQry_Main->fieldByName("WL_ID")->setText("B9");
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("SL")->setText("2");
            e.AdoQry_Main->post();
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        ASSERT_FALSE(number.isEmpty());
        const QString link = QString(s.link);
        EXPECT_EQ(db->table(QString("select C, T, CK_ID, EDATE, KH_GYS_ID from %1").arg(s.docs)),
                  QString("0:0:01:null:%1").arg(s.partner));
        const QString price = s.side == DrawnSide::Sales ? "SJ" : "DJ";
        EXPECT_EQ(db->table(QString("select %1, WL_ID, ADW, SL, %2, CK_ID from %3 order by ID").arg(link, price, s.docLines)),
                  QString("%1:A1:1:10:5:01 %2:A1:4:2:50:01 %3:A2:1:4:3:01 null:B9:3:2:%4:01")
                      .arg(ids[0])
                      .arg(ids[1])
                      .arg(ids[2])
                      .arg(s.side == DrawnSide::Sales ? "0" : "0"));
        if (s.side == DrawnSide::Sales) {
            // The cost: item cost x unit factor.
            EXPECT_EQ(db->table("select DJ, MONEY, SMONEY from D8102A where ADW=4"), "24:48:100");
            EXPECT_EQ(db->value("select TOLMONEY from D8102"), "162");
        } else {
            EXPECT_EQ(db->value("select TOLMONEY from D8202"), "162");
        }
        EXPECT_EQ(list->AdoQry_Main->fieldByName("NOID")->asString(), number);
        EXPECT_EQ(list->AdoQry_Main->fieldByName("T")->asString(), "0");

        // An approved return took 3 of the first line back.
        const int first = db->value(QString("select MIN(ID) from %1").arg(s.docLines)).toInt();
        const QString returns = s.side == DrawnSide::Sales ? "D8103A" : "D8203A";
        const QString back = s.side == DrawnSide::Sales ? "D8102AID" : "D8202AID";
        db->run(QString("update %1 set SL_RETURN=3, sl_return_money=15 where ID=%2;"
                        "insert into %3 (NOID, %4, WL_ID, ADW, SL) values ('R1', %2, 'A1', 1, 3)")
                    .arg(s.docLines)
                    .arg(first)
                    .arg(returns, back));
        // Lowering the returned line below 3 is refused, nothing written.
        onEditor = [&](DrawnEditor &e) {
            ASSERT_TRUE(tovix::testing::locateRow(*e.AdoQry_Main, "ID", QString::number(first)));
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("SL")->setText("2");
            e.AdoQry_Main->post();
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_EQ(sink->lastText(), "商品【A1】的数量不能小于已退货数量3.000!");
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Edit->trigger();
        EXPECT_EQ(db->value(QString("select SL from %1 where ID=%2").arg(s.docLines).arg(first)), "10");
        // A remark, the A2 line removed, a line added: the return still
        // points to its line and what was returned stays.
        onEditor = [&](DrawnEditor &e) {
            ASSERT_TRUE(tovix::testing::locateRow(*e.AdoQry_Main, "WL_ID", "A2"));
            e.AdoQry_Main->deleteRecord();
            e.AdoQry_Main->append();
            e.AdoQry_Main->fieldByName("WL_ID")->setText("A1");
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("SL")->setText("1");
            e.AdoQry_Main->post();
            typeText(e.NOTE, "改");
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Edit->trigger();
        EXPECT_EQ(db->value(QString("select NOTE from %1").arg(s.docs)), "改");
        EXPECT_EQ(db->table(QString("select SL, SL_RETURN, sl_return_money from %1 where ID=%2").arg(s.docLines).arg(first)),
                  "10:3:15");
        EXPECT_EQ(db->count(QString("select count(*) from %1 where WL_ID='A2'").arg(s.docLines)), 0);
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.docLines)), 4);
        EXPECT_EQ(db->value(QString("select %1 from %2").arg(back, returns)), QString::number(first));
        // The document its returns point to is not deleted.
        sink->answer("y");
        list->Act_Delete->trigger();
        EXPECT_EQ(sink->lastText(), "该单据已有后续单据引用,不能删除!");
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.docs)), 1);
    }
}

// The warehouse variant on both lists: rights, approval, the user's
// warehouses, the state of new documents.
TEST_F(DrawnForms, TheWarehouseVariantFollowsTheUserAndTheSwitches)
{
    const QString today = tovix::today().toString("yyyy-MM-dd");
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        const QString price = s.side == DrawnSide::Sales ? "SJ" : "DJ";
        db->run(QString("INSERT INTO %1 (NOID, C, T, KH_GYS_ID, CK_ID, YW_ID, SEND_ID, USER_ID, BDATE) VALUES"
                        " ('F1',0,0,'%2','01','Y1','01','TEST','%3'), ('F2',0,1,'%2','02','Y1','01','TEST','%3'),"
                        " ('F3',1,0,'%2','01','Y1','01','TEST','%3');"
                        "INSERT INTO %4 (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY) VALUES ('F1','A1',1,'01',2,7,14);"
                        "INSERT INTO sys_USER_CK (USER_ID, CK_ID) VALUES ('TEST','01');"
                        // the copy, born approved in 02, takes its 2 from there
                        "IF NOT EXISTS (SELECT 1 FROM D1802 WHERE WL_ID='A1' AND CK_ID='02') "
                        "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','02',10)")
                    .arg(s.docs, s.partner, today, s.docLines));
        onEditor = nullptr;
        driveModals();
        auto &g = U_glo();
        struct Case {
            bool approval, userWarehouses;
            const char *rights;
            QStringList listed;
        };
        // Rights: everything but seeing cost and changing prices.
        const Case cases[] = {
            {true, false, "11111111111", {"F1", "F2"}},
            {false, true, "11111111010", {"F1"}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.rights);
            g.G_SK = c.approval;
            g.G_CHKCK = c.userWarehouses;
            auto *list = openHosted<WarehouseList>(s.code, c.rights);
            ASSERT_TRUE(list);
            QStringList listed;
            for (int i = 1; i <= list->AdoQry_Main->recordCount(); ++i) {
                list->AdoQry_Main->setRecNo(i);
                listed << list->AdoQry_Main->fieldByName("NOID")->asString();
            }
            listed.sort();
            EXPECT_EQ(listed, c.listed);
            bool approvalColumn = false;
            for (int i = 0; i < list->DBGridEh->columnCount(); ++i)
                approvalColumn |= list->DBGridEh->column(i)->Title == QStringLiteral("审批");
            EXPECT_EQ(approvalColumn, c.approval);
            ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "NOID", "F1"));
            const QColor colour = list->DBGridEh->cellParams(list->AdoQry_Main->recNo() - 1, 0, false, false).background;
            EXPECT_EQ(colour == QColor(0x80, 0xFF, 0xFF), c.approval);
            const bool cost = c.rights[8] == '1';
            onEditor = [&](DrawnEditor &e) {
                for (int i = 0; i < e.DBGridEh->columnCount(); ++i) {
                    auto *col = e.DBGridEh->column(i);
                    if (col->FieldName == "DJ" || col->FieldName == "MONEY") {
                        EXPECT_EQ(col->Visible, cost);
                    }
                    if (s.side == DrawnSide::Sales && (col->FieldName == "SJ" || col->FieldName == "SMONEY")) {
                        EXPECT_EQ(col->ReadOnly, !cost);
                    }
                }
                EXPECT_EQ(e.AdoQry_Main->fieldByName("DJ")->asFloat(), cost ? 7 : 0);
                EXPECT_EQ(e.FirstControl.data(), e.findChild<QWidget *>("BDATE"));
                e.EntryMode = kModeReadOnly;
                e.Close();
            };
            list->Act_Edit->trigger();
        }
        g.G_SK = false;
        g.G_CHKCK = false;
        // A copy goes to the user's warehouse and takes the new documents' state.
        g.G_ckid = "02";
        g.G_CkName = QStringLiteral("分仓");
        g.G_SKSTR = "1";
        g.G_CKCOUNT_W = true;
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "NOID", "F1"));
        onEditor = [&](DrawnEditor &e) {
            EXPECT_EQ(e.CK_ID->text(), "02");
            EXPECT_FALSE(e.CK_ID->isEnabled());
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_CopyAdd->trigger();
        EXPECT_EQ(db->table(QString("select C, T, CK_ID from %1 where NOID not like 'F%'").arg(s.docs)), "0:1:02");
        EXPECT_EQ(db->table(QString("select CK_ID, SL from %1 where NOID not like 'F%'").arg(s.docLines)), "02:2");
        EXPECT_EQ(list->AdoQry_Main->fieldByName("T")->asString(), "0");
        g.G_ckid = "01";
        g.G_SKSTR = "0";
        g.G_CKCOUNT_W = false;
        db->run(QString("delete from %1; delete from %2; delete from sys_USER_CK").arg(s.docs, s.docLines));
    }
}

TEST_F(DrawnForms, TheDeliveryListRowShowsTheCustomersContactAfterASave)
{
    db->run("UPDATE D1102 SET FZR='王五', TEL='139-0000', ADDR='北京路1号' WHERE KH_GYS_ID='K1';"
            "UPDATE D1102 SET FZR='赵六', TEL='021-8888', ADDR=NULL WHERE KH_GYS_ID='K2'");
    std::function<void(DrawnEditor &)> onEditor;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        activate(&f);
        settle();
        if (auto *filter = qobject_cast<DocumentFilter *>(&f))
            QTest::keyClick(filter->Edit1, Qt::Key_F2);
        else if (auto *e = qobject_cast<DrawnEditor *>(&f); e && onEditor)
            onEditor(*e);
    });
    auto *list = openHosted<WarehouseList>(202);
    ASSERT_TRUE(list);
    const auto contact = [&] {
        QStringList out;
        for (const char *f : {"FZR", "TEL", "ADDR"})
            out << list->AdoQry_Main->fieldByName(QLatin1String(f))->asString();
        return out.join(u'|');
    };
    const auto deliver = [&](const char *customer) {
        return [&, customer](DrawnEditor &e) {
            typeText(e.KH_ID, customer);
            typeText(e.findChild<QLineEdit *>("YW_ID"), "Y1");
            typeText(e.findChild<QLineEdit *>("SEND_ID"), "01");
            e.AdoQry_Main->append();
            e.AdoQry_Main->fieldByName("WL_ID")->setText("A1");
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("SL")->setText("2");
            e.AdoQry_Main->post();
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
    };
    // A new delivery: its row shows the customer's contact as a reload would.
    onEditor = deliver("K1");
    list->Act_Add->trigger();
    EXPECT_EQ(contact(), "王五|139-0000|北京路1号");
    // The next one, for another customer, shows that customer's.
    onEditor = deliver("K2");
    list->Act_Add->trigger();
    EXPECT_EQ(list->AdoQry_Main->fieldByName("KH_GYS_ID")->asString(), "K2");
    EXPECT_EQ(contact(), "赵六|021-8888|");
    // An edit reads the contact as it is now.
    db->run("UPDATE D1102 SET TEL='021-9999' WHERE KH_GYS_ID='K2'");
    onEditor = [&](DrawnEditor &e) {
        typeText(e.NOTE, "改");
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    };
    list->Act_Edit->trigger();
    EXPECT_EQ(contact(), "赵六|021-9999|");
    EXPECT_EQ(db->count("select count(*) from D8102"), 2);
}

} // namespace
