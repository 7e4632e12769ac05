// Windowed aggregates: SUM/COUNT/AVG/MIN/MAX OVER (PARTITION BY … ORDER BY …
// frame) with SQL Server's frames, collation and grouping; the refusals are
// in engine_refusals_test.cpp.
#include "platform/sqlserver/tests/engine_fixture.h"

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

// Five movements of two keys; 'a1' and 'A1 ' are one key under the
// collation, row 3 has no quantity.
#define MOVES                                                                                                  \
    "CREATE TABLE #m (ID int IDENTITY(1,1) PRIMARY KEY, K varchar(10), D int, Q decimal(18,4), B decimal(18,4)) " \
    "INSERT INTO #m (K, D, Q) VALUES ('a1', 1, 1.5), ('A1 ', 2, 2.25), ('a1', 2, NULL), ('b', 1, 4), ('b', 3, -1) "

const Case kWindows[] = {
    {"RunningSumPerPartition",
     MOVES "SELECT ID, SUM(Q) OVER (PARTITION BY K ORDER BY ID ROWS UNBOUNDED PRECEDING) FROM #m ORDER BY ID",
     Rows{{"1", "1.5"}, {"2", "3.75"}, {"3", "3.75"}, {"4", "4"}, {"5", "3"}}},
    {"BetweenUnboundedAndCurrentRowIsTheSame",
     MOVES "SELECT ID, SUM(Q) OVER (PARTITION BY K ORDER BY ID ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
           "FROM #m ORDER BY ID",
     Rows{{"1", "1.5"}, {"2", "3.75"}, {"3", "3.75"}, {"4", "4"}, {"5", "3"}}},
    {"OrderWithoutFrameCountsTiesTogether",
     MOVES "SELECT ID, COUNT(*) OVER (PARTITION BY K ORDER BY D), "
           "COUNT(*) OVER (PARTITION BY K ORDER BY D, ID ROWS UNBOUNDED PRECEDING) FROM #m ORDER BY ID",
     Rows{{"1", "1", "1"}, {"2", "3", "2"}, {"3", "3", "3"}, {"4", "1", "1"}, {"5", "2", "2"}}},
    {"WithoutOrderTheWholePartition",
     MOVES "SELECT ID, SUM(Q) OVER (PARTITION BY K), SUM(Q) OVER () FROM #m ORDER BY ID",
     Rows{{"1", "3.75", "6.75"},
          {"2", "3.75", "6.75"},
          {"3", "3.75", "6.75"},
          {"4", "3", "6.75"},
          {"5", "3", "6.75"}}},
    {"DescendingAndMovingFrames",
     MOVES "SELECT ID, SUM(D) OVER (ORDER BY ID DESC ROWS UNBOUNDED PRECEDING), "
           "SUM(Q) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW), "
           "SUM(Q) OVER (ORDER BY ID ROWS BETWEEN CURRENT ROW AND UNBOUNDED FOLLOWING) FROM #m ORDER BY ID",
     Rows{{"1", "9", "1.5", "6.75"},
          {"2", "8", "3.75", "5.25"},
          {"3", "6", "2.25", "3"},
          {"4", "4", "4", "3"},
          {"5", "3", "3", "-1"}}},
    {"AnEmptySumIsNull",
     MOVES "SELECT ID, SUM(Q) OVER (ORDER BY ID ROWS BETWEEN CURRENT ROW AND CURRENT ROW) FROM #m WHERE ID = 3",
     Rows{{"3", "NULL"}}},
    {"AverageOfIntegersTruncatedAndMaximumOfText",
     MOVES "SELECT ID, AVG(D) OVER (PARTITION BY K), MAX(K) OVER (), MIN(D) OVER (PARTITION BY K) FROM #m ORDER BY ID",
     Rows{{"1", "1", "b", "1"}, {"2", "1", "b", "1"}, {"3", "1", "b", "1"}, {"4", "2", "b", "1"}, {"5", "2", "b", "1"}}},
    {"InTheQuerysOrderBy", MOVES "SELECT ID FROM #m ORDER BY SUM(Q) OVER (PARTITION BY K), ID",
     Rows{{"4"}, {"5"}, {"1"}, {"2"}, {"3"}}},
    {"OverTheGroupsOfAGroupedQuery",
     MOVES "SELECT D, SUM(Q), SUM(SUM(Q)) OVER (ORDER BY D) FROM #m GROUP BY D ORDER BY D",
     Rows{{"1", "5.5", "5.5"}, {"2", "2.25", "7.75"}, {"3", "-1", "6.75"}}},
    {"InASubqueryOfAWhere",
     MOVES "SELECT ID FROM #m WHERE ID IN (SELECT s.ID FROM (SELECT ID, SUM(D) OVER (ORDER BY ID ROWS UNBOUNDED "
           "PRECEDING) AS r FROM #m) s WHERE s.r > 5) ORDER BY ID",
     Rows{{"4"}, {"5"}}},
    {"InAView",
     "CREATE VIEW V_RUNNING AS SELECT ADW, WL_ID, SUM(ABASE) OVER (PARTITION BY WL_ID ORDER BY ADW ROWS "
     "UNBOUNDED PRECEDING) AS R FROM D1801DW",
     std::nullopt, nullptr, "SELECT ADW, R FROM V_RUNNING ORDER BY ADW", Rows{{"1", "1"}, {"2", "13"}, {"3", "1"}}},
    // a running balance that starts again at each key's opening row: the
    // window's UPDATE and the row-by-row one give the same balances
    {"RunningBalanceAsOneUpdate",
     MOVES "UPDATE t SET B = r.B FROM #m t INNER JOIN (SELECT ID, SUM(CASE WHEN D = 1 THEN 10 ELSE ISNULL(Q, 0) END) "
           "OVER (PARTITION BY K ORDER BY ID ROWS UNBOUNDED PRECEDING) AS B FROM #m) r ON r.ID = t.ID "
           "SELECT ID, B FROM #m ORDER BY ID",
     Rows{{"1", "10"}, {"2", "12.25"}, {"3", "12.25"}, {"4", "10"}, {"5", "9"}}},
    {"RunningBalanceRowByRow",
     MOVES "DECLARE @b decimal(18,4) SET @b = 0 "
           "UPDATE #m SET @b = CASE WHEN D = 1 THEN 10 ELSE @b + ISNULL(Q, 0) END, B = @b "
           "SELECT ID, B FROM #m ORDER BY ID",
     Rows{{"1", "10"}, {"2", "12.25"}, {"3", "12.25"}, {"4", "10"}, {"5", "9"}}},
};

INSTANTIATE_TEST_SUITE_P(Windows, EngineCases, ::testing::ValuesIn(kWindows), caseName);

} // namespace
