// List decisions: query composition, delete batches, rights.
#include "platform/basekit/forms/list_logic.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tovix::basekit;

TEST(ListLogic, QueryJoinsItsConditions)
{
    struct Case {
        QStringList conditions;
        QString sql;
    };
    const Case cases[] = {
        {{}, "SELECT * FROM d8101"},
        {{"", "  "}, "SELECT * FROM d8101"},
        {{"(d8101.t=0)"}, "SELECT * FROM d8101 where (d8101.t=0)"},
        {{"", "(c='1')", "(d8101.BDATE>='2024-01-01')"},
         "SELECT * FROM d8101 where (c='1') and (d8101.BDATE>='2024-01-01')"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(composeListSql("SELECT * FROM d8101", c.conditions), c.sql);
}

TEST(ListLogic, DeleteBatchQuotesEveryKey)
{
    struct Case {
        QString tmpl;
        QStringList keys;
        QString batch;
    };
    const Case cases[] = {
        {"delete from D8101 Where NOID=%S", {"SO1"}, "delete from D8101 Where NOID='SO1'"},
        {"delete from d701 Where zd_id=%s", {"O'1"}, "delete from d701 Where zd_id='O''1'"},
        {"delete from D8101A where NOID=%S;delete from D8101 where NOID=%S;", {"A", "B"},
         "delete from D8101A where NOID='A';delete from D8101 where NOID='A';\r\n"
         "delete from D8101A where NOID='B';delete from D8101 where NOID='B'"},
        {"delete from X where K=%S", {}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(deleteBatch(c.tmpl, c.keys), c.batch);
}
