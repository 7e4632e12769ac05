// The arrival check's rules without a window: the difference, the marks and
// the batch run on the real schema.
#include "modules/stock/arrival/arrival_logic.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/test_database.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tovix::stock;

namespace {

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
        EXPECT_EQ(quitMark(c.received), c.quitMark);
        EXPECT_EQ(giveBackRefusal(c.received).has_value(), c.giveBackRefused);
    }
    EXPECT_EQ(giveBackRefusal(1).value_or(""), QStringLiteral("放弃前请先将收货数量清0"));
    EXPECT_DOUBLE_EQ(fullyReceived(2.123456), 2.1235);
}

class ArrivalBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovix::basekit::resetGlobals();
        tovix::basekit::U_glo().G_QtyFormat = "0.00";
        db.run("INSERT INTO D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE, USER_ID, y, y_note) VALUES "
               "('T1', 1, '01', '02', GETDATE(), 'U1', 0, '旧');"
               "INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL, SL_Y) VALUES ('T1','01','A',1,10,NULL),"
               " ('T1','01','B',2,5,NULL), ('T2','01','A',1,4,1);");
    }
    tovix::testing::TestDatabase db;
};

TEST_F(ArrivalBatch, StoresTheCheckByNumberAndItem)
{
    struct Case {
        const char *name;
        ArrivalSave save;
        const char *head;  // y:YNAME:y_note:y_wc
        const char *lines; // the transfer's items with their received quantity
    };
    const Case cases[] = {
        {"sent 10 received 7",
         {.number = "T1", .mark = 1, .userName = "李四", .note = "少'3", .difference = "3",
          .lines = {{.item = "A", .received = 7}, {.item = "B", .received = 5}}},
         "1:李四:少'3:3", "A:7 B:5"},
        {"an empty received quantity counts as 0",
         {.number = "T1", .mark = 0, .userName = "李四", .note = "", .difference = "15",
          .lines = {{.item = "A"}, {.item = "B", .received = 0}}},
         "0:李四::15", "A:0 B:0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.run(arrivalBatch(c.save));
        EXPECT_EQ(db.table("SELECT CONVERT(int,y), YNAME, y_note, CONVERT(int,y_wc) FROM D8303 WHERE NOID='T1'"), c.head);
        EXPECT_EQ(db.table("SELECT WL_ID, SL_Y FROM D8303A WHERE NOID='T1' ORDER BY WL_ID"), c.lines);
        EXPECT_FALSE(db.value("SELECT YDATE FROM D8303 WHERE NOID='T1'").isEmpty());
    }
    // another transfer's line of the same item is not touched
    EXPECT_EQ(db.value("SELECT SL_Y FROM D8303A WHERE NOID='T2'"), "1");
}

TEST_F(ArrivalBatch, RefusesATransferAnotherUserDeleted)
{
    db.run("delete from D8303 WHERE NOID='T1'");
    db.run("INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL, SL_Y) VALUES ('T1','01','C',3,2,NULL)");
    const ArrivalSave save{.number = "T1", .mark = 1, .userName = "李四", .difference = "0",
                           .lines = {{.item = "C", .received = 2}}};
    try {
        db.run(arrivalBatch(save));
        FAIL() << "the batch went through";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("该单据已被其他用户删除,不能保存!")), -1)
            << e.what();
    }
    EXPECT_EQ(db.value("SELECT COALESCE(SL_Y,-1) FROM D8303A WHERE NOID='T1'"), "-1");
}

} // namespace
