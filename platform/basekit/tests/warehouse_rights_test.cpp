/*
 * Tests the SYS_USER_CK insert for one user's warehouse right. Nothing is written when neither box
 * is ticked. Otherwise the row ends in 1 when write is ticked and 0 when only read is, and
 * apostrophes in the user or warehouse are doubled.
 */
#include "platform/basekit/warehouse_rights.h"

#include <gtest/gtest.h>

using namespace tovix::basekit;

TEST(WarehouseRights, ARowWhenReadOrWriteIsTickedWithWFromWrite)
{
    struct Case {
        bool read, write;
        const char *insert;
    } cases[] = {
        {false, false, ""},
        {true, false, "insert into SYS_USER_CK values('U1','01',0);"},
        {false, true, "insert into SYS_USER_CK values('U1','01',1);"}, // read unticked, write ticked
        {true, true, "insert into SYS_USER_CK values('U1','01',1);"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(warehouseRightInsert({.userId = "U1", .warehouse = "01", .read = c.read, .write = c.write}),
                  QString::fromUtf8(c.insert))
            << c.read << c.write;
    EXPECT_EQ(warehouseRightInsert({.userId = "O'B", .warehouse = "0'1", .read = true}),
              "insert into SYS_USER_CK values('O''B','0''1',0);");
}
