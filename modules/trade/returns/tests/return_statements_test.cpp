// The returns' statements against the engine on fixture documents: the
// source-line picker, what a source line can still take back, and the
// returned quantities raised, restored and deleted in one batch.
#include "modules/trade/returns/return_documents.h"
#include "modules/trade/returns/return_statements.h"
#include "modules/trade/tests/trade_documents_seed.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"

#include <thread>

using namespace tovix::trade;

namespace {

class ReturnStatements : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        tovix::trade::testing::seedReportDocuments(*db);
        db->run("UPDATE sys_co SET CK_END_DATE='2000-01-01';"
                "UPDATE D1801 SET DJ = 2.5 WHERE WL_ID = 'A1';"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',24);");
    }
    QString value(const QString &sql) { return db->value(sql); }
};

struct Side {
    const ReturnSide *side;
    const tovix::documents::DocumentDescriptor &(*document)();
    const char *partner;
    const char *sourceLines, *returnHead, *returnLines, *amount;
    const char *kindOfFirst;
    double firstPrice, firstQty;
};

const Side kSides[] = {
    {&salesReturn(), &salesReturnDocument, "K1", "D8102A", "D8103", "D8103A", "SMONEY", "现款销售", 3, 10},
    {&purchaseReturn(), &purchaseReturnDocument, "G1", "D8202A", "D8203", "D8203A", "MONEY", "采购收货", 2, 20},
};

TEST_F(ReturnStatements, PickerOffersTheApprovedLinesOfThePartner)
{
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.side->module);
        db->run(QString("UPDATE %1 SET SL_RETURN = 4 WHERE ID = 1").arg(s.sourceLines));
        const auto rs = db->rows(returnPickerSql(*s.side, QDate(2024, 3, 1), QDate(2024, 3, 31), "01", s.partner, ""));
        ASSERT_GE(rs.rows.size(), 1u);
        EXPECT_EQ(rs.number(0, "ID"), 1);
        EXPECT_EQ(rs.number(0, "SL") - rs.number(0, "SL_RETURN"), s.firstQty - 4); // what can come back
        EXPECT_EQ(rs.number(0, "SJ"), s.firstPrice);                 // the source's price
        EXPECT_EQ(rs.number(0, "DJ"), 2.5);                          // the item's cost now
        EXPECT_EQ(rs.number(0, "KC"), 24);                           // stock of the return's warehouse
        EXPECT_EQ(rs.text(0, "T"), QString::fromUtf8(s.kindOfFirst));
        for (size_t r = 0; r < rs.rows.size(); ++r)
            EXPECT_NE(rs.text(r, "NOID"), "S3"); // awaiting approval
    }
    // sales: a to-date takes that whole day; February's delivery of another customer stays out
    const auto day = db->rows(returnPickerSql(salesReturn(), QDate(2024, 3, 5), QDate(2024, 3, 5), "01", "K1", ""));
    ASSERT_EQ(day.rows.size(), 1u);
    EXPECT_EQ(day.text(0, "NOID"), "S1");
    // the search as typed: a number, a name, a pattern character taken literally
    struct Search {
        const char *text;
        size_t rows;
    } searches[] = {{"S2", 1}, {"可乐", 2}, {"%", 0}, {"A'", 0}};
    for (const auto &c : searches)
        EXPECT_EQ(db->rows(returnPickerSql(salesReturn(), QDate(2024, 3, 1), QDate(2024, 3, 31), "01", "K1", c.text))
                      .rows.size(),
                  c.rows)
            << c.text;
    // purchases: the cash purchase is offered with its kind, without stock in this warehouse
    const auto cash = db->rows(returnPickerSql(purchaseReturn(), QDate(2024, 3, 1), QDate(2024, 3, 31), "01", "G1", "G2"));
    ASSERT_EQ(cash.rows.size(), 1u);
    EXPECT_EQ(cash.text(0, "T"), "现款采购");
    EXPECT_TRUE(cash.isNull(0, "KC"));
}

TEST_F(ReturnStatements, OverReturnIsMeasuredAgainstWhatTheSourceStillHolds)
{
    // source line 1 of 10 with the approved R1 holding 4 of it
    db->run("UPDATE D8102A SET SL_RETURN = 4, sl_return_money = 12 WHERE ID = 1;"
            "INSERT INTO D8103 (NOID, T, KH_GYS_ID, CK_ID, YW_ID, JY_ID, BDATE) VALUES ('R2',0,'K1','01','Y1','1','2024-03-08');"
            "INSERT INTO D8103A (NOID, D8102AID, WL_ID, ADW, CK_ID, SL, SJ, SMONEY) VALUES ('R2',1,'A1',1,'01',3,3,9);");
    const auto returnable = [&](const QString &noid) {
        const auto rs = db->rows(returnableSql(salesReturn(), noid, {1, 2}));
        std::map<qint64, double> m;
        for (size_t r = 0; r < rs.rows.size(); ++r)
            m[qint64(rs.number(r, "ID"))] = rs.number(r, "CAN_RETURN");
        return m;
    };
    struct Case {
        const char *name;
        const char *noid; // the return being saved
        double quantity;
        const char *refusal;
    } cases[] = {
        {"ExactlyTheRest", "R9", 6, ""},
        {"ABitMore", "R9", 6.01, "第1行退货数量不能大于可退数量6.000!"},
        // R2 awaits approval: it takes nothing from the rest, and its own edit sees the same rest
        {"AwaitingApprovalCountsNothing", "R2", 6, ""},
        // R1 is approved: edited, it keeps its own 4
        {"ApprovedEditKeepsItsOwn", "R1", 10, ""},
        {"ApprovedEditBeyond", "R1", 10.5, "第1行退货数量不能大于可退数量10.000!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // line 1 takes the one case of source 2, line 2 the case's quantity from source 1
        const QString refusal = overReturnRefusal({{1, 2, 1}, {2, 1, c.quantity}}, returnable(c.noid), "0.000");
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal).replace("第1行", "第2行"));
    }
    // a source line that is gone takes nothing back
    EXPECT_EQ(overReturnRefusal({{3, 99, 1}}, {}, "0.00"), "第3行退货数量不能大于可退数量0.00!");
}

TEST_F(ReturnStatements, ReturnedQuantitiesRiseAndComeBackInOneBatch)
{
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.side->module);
        const QString r1 = s.side->module == 204 ? "R1" : "H1";
        const QString check = QString("SELECT SL_RETURN, sl_return_money FROM %1 WHERE ID = 1").arg(s.sourceLines);
        const auto returned = [&] {
            const auto rs = db->rows(check);
            return std::make_pair(rs.number(0, "SL_RETURN"), rs.number(0, "sl_return_money"));
        };
        const double qty = s.side->module == 204 ? 4 : 5;
        const double money = s.side->module == 204 ? 12 : 10; // SMONEY of the sales return, MONEY of the purchase one
        db->run(returnedMove(*s.side, r1, +1));
        EXPECT_EQ(returned(), std::make_pair(qty, money));
        // an edit: down by the old lines, up by the new ones
        db->run(returnedMove(*s.side, r1, -1) + QString(";UPDATE %1 SET SL = 2, %2 = %2 / 2 WHERE NOID = '%3';")
                                                   .arg(s.returnLines, s.amount, r1) +
                returnedMove(*s.side, r1, +1));
        EXPECT_EQ(returned(), std::make_pair(2.0, money / 2));
        // awaiting approval: nothing moves
        db->run(QString("UPDATE %1 SET T = 0 WHERE NOID = '%2';").arg(s.returnHead, r1) + returnedMove(*s.side, r1, +1));
        EXPECT_EQ(returned(), std::make_pair(2.0, money / 2));
        db->run(QString("UPDATE %1 SET T = 1 WHERE NOID = '%2'").arg(s.returnHead, r1));
    }

    // a multi-row delete of two approved returns and one awaiting approval
    db->run("INSERT INTO D8103 (NOID, T, KH_GYS_ID, CK_ID, YW_ID, JY_ID, BDATE) VALUES"
            " ('R2',1,'K1','01','Y1','1','2024-03-08'), ('R3',0,'K1','01','Y1','1','2024-03-08');"
            "INSERT INTO D8103A (NOID, D8102AID, WL_ID, ADW, CK_ID, SL, SJ, SMONEY) VALUES"
            " ('R2',1,'A1',1,'01',3,3,9), ('R3',1,'A1',1,'01',1,3,3);");
    db->run(returnedMove(salesReturn(), "R2", +1)); // R1 holds 2 (6.00), R2 3 (9.00)
    const QString batch = tovix::basekit::deleteBatch(returnDeleteTemplate(salesReturn()), {"R1", "R2", "R3"});
    // one statement failing: nothing changes
    EXPECT_THROW(db->run(batch + ";RAISERROR('x',16,1)"), std::exception);
    EXPECT_EQ(value("SELECT SL_RETURN FROM D8102A WHERE ID = 1"), "5");
    EXPECT_EQ(value("SELECT COUNT(*) FROM D8103A"), "3");
    db->run(batch);
    EXPECT_EQ(value("SELECT SL_RETURN FROM D8102A WHERE ID = 1"), "0");
    EXPECT_EQ(value("SELECT sl_return_money FROM D8102A WHERE ID = 1"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM D8103"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM D8103A"), "0"); // the lines went with their heads
    EXPECT_TRUE(returnDeleteTemplate(salesReturn()).endsWith("t.noid =%S;delete from d8103 Where NOID=%S"));
}

// A new approved return of quantity of source line 1, saved as the editor saves it.
QString newReturn(const Side &s, const QString &number, double quantity)
{
    using namespace tovix::documents;
    using tovix::basekit::QuotedStr;
    HeadSave head{.mode = SaveMode::Add, .number = number};
    head.columns = {{"KH_GYS_ID", QuotedStr(QString::fromLatin1(s.partner))}, {"CK_ID", "'01'"}, {"YW_ID", "'Y1'"}, {"JY_ID", "'1'"},
                    {"BDATE", "'2024-03-09'"}, {"USER_ID", "'TEST'"}};
    head.insertOnly = {{"EDATE", "NULL"}, {"T", "'1'"}};
    const SaveLine line{.item = "A1",
                        .unit = 1,
                        .quantity = quantity,
                        .values = {{QString::fromLatin1(s.side->sourceId), "1"},
                                   {"CK_ID", "'01'"},
                                   {"SL", tovix::basekit::sqlQty(quantity)}}};
    return returnSaveBatch(s.document(), *s.side, head, {line}, {{1, 1, quantity}}, 3);
}

TEST_F(ReturnStatements, SessionsThatAllSawTheRestTakeBackNoMoreThanTheSourceHolds)
{
    tovix::basekit::U_glo().G_QtyFormat = "0.000";
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.side->module);
        db->run(QString("UPDATE %1 SET SL = 10, SL_RETURN = 0, sl_return_money = 0 WHERE ID = 1").arg(s.sourceLines));
        // Sixteen clerks each saw 10 returnable and save a return of 1 at once.
        std::vector<std::unique_ptr<tovix::testing::OtherSession>> clerks;
        for (int i = 0; i < 16; ++i)
            clerks.push_back(std::make_unique<tovix::testing::OtherSession>());
        std::vector<QString> answers(clerks.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < clerks.size(); ++i)
            threads.emplace_back([&, i] {
                answers[i] = clerks[i]->exec(newReturn(s, QString("N%1").arg(i), 1), QString::number(s.side->module));
            });
        for (auto &t : threads)
            t.join();
        std::map<QString, int> outcomes;
        for (const QString &a : answers)
            ++outcomes[a];
        EXPECT_EQ(outcomes, (std::map<QString, int>{{"Y", 10}, {"第1行退货数量不能大于可退数量0.000!", 6}}));
        EXPECT_EQ(value(QString("SELECT SL_RETURN FROM %1 WHERE ID = 1").arg(s.sourceLines)), "10");
        EXPECT_EQ(value(QString("SELECT COUNT(*) FROM %1 WHERE NOID LIKE 'N%'").arg(s.returnLines)), "10");
        EXPECT_EQ(value(QString("SELECT COUNT(*) FROM %1 WHERE NOID LIKE 'N%'").arg(s.returnHead)), "10");
    }
}

} // namespace
