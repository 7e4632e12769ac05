// The arrival check's rules without a window: the difference, the marks and
// the batch run on the real schema.
#include "modules/stock/arrival/arrival_logic.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/test_database.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tovix::stock;

namespace {

// Each case is run through three rules at once. 0.1 + 0.2 is slightly more than 0.3 in binary, so
// a raw subtraction would not read as zero; the expected "0" shows the difference text absorbs
// that noise. 10 - 7.5 = 2.5 shows as "2", so the fraction is dropped.
TEST(ArrivalRules, DifferenceAndMarks)
{
    struct Case {
        double sent, received;
        const char *difference;
        int quitMark;
        bool giveBackRefused;
    };
    const Case cases[] = {
        {10, 7, "3", 1, true},
        {10, 10, "0", 1, true},
        {10, 0, "10", 0, false},
        {0.3, 0.1 + 0.2, "0", 1, true}, // no difference from the sums' binary noise
        {10, 7.5, "2", 1, true},        // cut to a whole number
        {7, 10, "-3", 1, true},         // more arrived than was sent
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sent << " sent, " << c.received << " received");
        EXPECT_EQ(arrivalDifferenceText(c.sent, c.received), c.difference);
        // In these cases the quit mark is 0 and giving back is allowed only when nothing was
        // received; any other received quantity, including more than was sent, gives mark 1 and a
        // refusal.
        EXPECT_EQ(quitMark(c.received), c.quitMark);
        EXPECT_EQ(giveBackRefusal(c.received).has_value(), c.giveBackRefused);
    }
    EXPECT_EQ(giveBackRefusal(1).value_or(""), QStringLiteral("放弃前请先将收货数量清0"));
    // 2.123456 comes back as 2.1235, so a fully received quantity keeps four decimals and the
    // fifth digit rounds the fourth up.
    EXPECT_DOUBLE_EQ(fullyReceived(2.123456), 2.1235);
}

class ArrivalBatch : public ::testing::Test {
protected:
    // The "0.00" quantity format is what later makes received quantities store at two decimals. T2
    // shares item A with T1 so a test can see that the batch touches only T1's lines.
    void SetUp() override
    {
        tovix::basekit::resetGlobals();
        tovix::basekit::U_glo().G_QtyFormat = "0.00";
        db.run("INSERT INTO D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE, USER_ID, y, y_note) VALUES "
               "('T1', 1, '01', '02', GETDATE(), 'U1', 0, '旧');"
               "INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL, SL_Y) VALUES ('T1','01','A',1,10,NULL),"
               " ('T1','01','B',2,5,NULL), ('T2','01','A',1,4,1);");
    }
    // Google Test builds a new fixture for every test, so SetUp's rows are inserted again before
    // each one.
    tovix::testing::TestDatabase db;
};

// T1 as loaded: A 10 in unit row 1, B 5 in unit row 2.
ArrivalSave loadedT1(int mark, std::optional<double> a, std::optional<double> b, const QString &note = {})
{
    // The lines mirror SetUp's T1 rows exactly (item, unit row and quantity sent). The batch
    // compares against those rows, so a mismatch here would be refused.
    return {.number = "T1",
            .mark = mark,
            .userName = "李四",
            .note = note,
            .lines = {{.item = "A", .unit = 1, .sent = 10, .received = a},
                      {.item = "B", .unit = 2, .sent = 5, .received = b}}};
}

// The cases run one after another on the same T1, and each save overwrites the previous one. The
// difference is total sent minus total received: 15 - 12 = 3, an empty received counts as 0 so 15
// - 0 = 15, 15 - 12.5 = 2.5 cut to 2, and 15 - 18 = -3.
TEST_F(ArrivalBatch, StoresTheCheckByNumberAndItem)
{
    struct Case {
        const char *name;
        ArrivalSave save;
        const char *head;  // y:YNAME:y_note:y_wc
        const char *lines; // the transfer's items with their received quantity
    };
    const Case cases[] = {
        {"sent 10 received 7", loadedT1(1, 7, 5, "少'3"), "1:李四:少'3:3", "A:7 B:5"},
        {"an empty received quantity counts as 0", loadedT1(0, std::nullopt, 0), "0:李四::15", "A:0 B:0"},
        {"the difference cut to a whole number", loadedT1(1, 7.5, 5), "1:李四::2", "A:7.5 B:5"},
        {"more arrived than was sent", loadedT1(1, 13, 5), "1:李四::-3", "A:13 B:5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.run(arrivalBatch(c.save));
        EXPECT_EQ(db.table("SELECT CONVERT(int,y), YNAME, y_note, CONVERT(int,y_wc) FROM D8303 WHERE NOID='T1'"), c.head);
        // This checks that y_wc is stored without a fraction, beyond its integer conversion
        // matching.
        EXPECT_EQ(db.value("SELECT y_wc - CONVERT(int,y_wc) FROM D8303 WHERE NOID='T1'").toDouble(), 0);
        EXPECT_EQ(db.table("SELECT WL_ID, SL_Y FROM D8303A WHERE NOID='T1' ORDER BY WL_ID"), c.lines);
        EXPECT_FALSE(db.value("SELECT YDATE FROM D8303 WHERE NOID='T1'").isEmpty());
    }
    // another transfer's line of the same item is not touched
    EXPECT_EQ(db.value("SELECT SL_Y FROM D8303A WHERE NOID='T2'"), "1");
}

// Quantities sent with decimals are the stored ones as the check loads them.
TEST_F(ArrivalBatch, DecimalQuantitiesSentMatchTheStoredLines)
{
    // T3's quantities sent carry decimals, and each line is received in full, so the difference
    // must be 0.
    db.run("INSERT INTO D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE, USER_ID, y) VALUES "
           "('T3', 1, '01', '02', GETDATE(), 'U1', 0);"
           "INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL) VALUES ('T3','01','A',1,2.3456), ('T3','01','B',2,0.1),"
           " ('T3','01','C',3,0.2);");
    // The sent values are read back from the table so they equal the stored column values exactly,
    // as a loaded check would have them.
    const tovix::ResultSet loaded = db.rows("SELECT WL_ID, ADW, SL FROM D8303A WHERE NOID='T3' ORDER BY WL_ID");
    ArrivalSave save{.number = "T3", .mark = 1, .userName = "李四"};
    for (size_t r = 0; r < loaded.rows.size(); ++r)
        save.lines.push_back({.item = loaded.rows.value(r, 0).toString(),
                              .unit = loaded.rows.value(r, 1).toInt(),
                              .sent = loaded.rows.value(r, 2).toDouble(),
                              .received = loaded.rows.value(r, 2).toDouble()});
    db.run(arrivalBatch(save));
    EXPECT_EQ(db.table("SELECT CONVERT(int,y), CONVERT(int,y_wc) FROM D8303 WHERE NOID='T3'"), "1:0");
    // received at the quantity format's two decimals
    EXPECT_EQ(db.table("SELECT WL_ID, SL_Y FROM D8303A WHERE NOID='T3' ORDER BY WL_ID"), "A:2.35 B:0.1 C:0.2");
}

// What the batch's refusal says; empty when it went through.
QString refusalOf(tovix::testing::TestDatabase &db, const QString &sql)
{
    // This relies on db.run throwing a std::exception whose message carries the batch's error
    // text.
    try {
        db.run(sql);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST_F(ArrivalBatch, RefusesATransferAnotherUserDeleted)
{
    // The head is gone but a line of T1 remains. COALESCE turns a still-NULL SL_Y into -1, proving
    // the refused batch wrote nothing to the line.
    db.run("delete from D8303 WHERE NOID='T1'");
    db.run("INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL, SL_Y) VALUES ('T1','01','C',3,2,NULL)");
    const ArrivalSave save{.number = "T1", .mark = 1, .userName = "李四",
                           .lines = {{.item = "C", .unit = 3, .sent = 2, .received = 2}}};
    const QString refusal = refusalOf(db, arrivalBatch(save));
    EXPECT_NE(refusal.indexOf(QStringLiteral("该单据已被其他用户删除,不能保存!")), -1) << refusal.toStdString();
    EXPECT_EQ(db.value("SELECT COALESCE(SL_Y,-1) FROM D8303A WHERE NOID='T1'"), "-1");
}

// The transfer's lines changed since the check loaded them: refused, and
// neither the head nor a line takes anything of the check.
TEST_F(ArrivalBatch, RefusesLinesThatAreNotTheOnesLoaded)
{
    struct Case {
        const char *name;
        const char *change;
    };
    const Case cases[] = {
        {"a quantity sent changed", "UPDATE D8303A SET SL=6 WHERE NOID='T1' AND WL_ID='A'"},
        {"a line added", "INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL) VALUES ('T1','01','C',3,5)"},
        {"a line removed", "DELETE FROM D8303A WHERE NOID='T1' AND WL_ID='B'"},
        {"an item replaced", "UPDATE D8303A SET WL_ID='C', ADW=3 WHERE NOID='T1' AND WL_ID='B'"},
        {"a unit changed", "UPDATE D8303A SET ADW=4 WHERE NOID='T1' AND WL_ID='B'"},
        {"every line removed", "DELETE FROM D8303A WHERE NOID='T1'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lines are rebuilt before each case because every change alters them. The head is
        // never reset, since every save is expected to be refused.
        db.run("DELETE FROM D8303A WHERE NOID='T1';"
               "INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL, SL_Y) VALUES ('T1','01','A',1,10,NULL),"
               " ('T1','01','B',2,5,NULL);");
        db.run(c.change);
        const QString before = db.table("SELECT WL_ID, ADW, SL, SL_Y FROM D8303A WHERE NOID='T1' ORDER BY WL_ID");
        // The refusal must hold both for confirming (mark 1, full quantities) and for giving back
        // (mark 0, all zero).
        for (const int mark : {1, 0}) {
            const QString refusal = refusalOf(db, arrivalBatch(loadedT1(mark, mark ? 10 : 0, mark ? 5 : 0)));
            EXPECT_NE(refusal.indexOf(transferChangedText()), -1) << refusal.toStdString();
            EXPECT_EQ(db.table("SELECT WL_ID, ADW, SL, SL_Y FROM D8303A WHERE NOID='T1' ORDER BY WL_ID"), before);
            // The head must still read as SetUp left it: y 0, no YNAME, the old note and y_wc 0.
            EXPECT_EQ(db.table("SELECT CONVERT(int,y), YNAME, y_note, y_wc FROM D8303 WHERE NOID='T1'"), "0:null:旧:0");
        }
    }
    // The exact text that transferChangedText returns is fixed here, because the cases above only
    // search for it inside the batch's error.
    EXPECT_EQ(transferChangedText(), QStringLiteral("该调拨单的明细已被修改,请重新打开后再点收!"));
}

} // namespace
