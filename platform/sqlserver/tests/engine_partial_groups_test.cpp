// A grouping over a view of a UNION ALL, or over such a derived table, runs
// through its partial aggregates: each case gives the rows (or the error) of
// the plain way, on a database of its own for each way. A view SQLite folds
// into the query (one table's rows) is grouped as that table is, by SQLite.
#include "platform/sqlserver/engine_testing.h"
#include "platform/sqlserver/tests/engine_fixture.h"

namespace tovix::sql::enginetest {
namespace {

// Statements run in order on every fresh database, before any case's SQL runs. Later views read
// the tables and views made by earlier strings: PG_V needs PG_A to PG_C, and PG_TT reads PG_T. So
// the order cannot change. PG_X filters both branches on N = -1. No inserted row has that value
// (PG_D holds 1,2,3,NULL,4,5,1 and PG_E holds 1,2,NULL), so it always yields no rows.
const char *const kGroupSetup[] = {
    "CREATE TABLE PG_A (K varchar(10) NOT NULL, W varchar(4) NULL, Q decimal(18,4) NULL, D datetime NULL, N int NULL) "
    "CREATE TABLE PG_B (K varchar(10) NOT NULL, Q decimal(18,4) NULL, N int NULL) "
    "CREATE TABLE PG_C (K varchar(10) NOT NULL, Q decimal(18,4) NULL)",
    // C is an empty branch; W is a constant in B's branch
    "CREATE VIEW PG_V AS "
    "SELECT 'A' AS SRC, K, W, Q, D, N FROM PG_A "
    "UNION ALL SELECT 'B', K, 'W2', -Q, '2024-01-02', N FROM PG_B "
    "UNION ALL SELECT 'C', K, NULL, Q, NULL, NULL FROM PG_C",
    "INSERT INTO PG_A VALUES ('a', 'W1', 1.5, '2024-01-01', 1) "
    "INSERT INTO PG_A VALUES ('A', 'W1', 2.25, '2024-01-03', 2) "
    "INSERT INTO PG_A VALUES ('b', 'W1', NULL, NULL, NULL) "
    "INSERT INTO PG_A VALUES ('c ', 'W2', 0.5, '2024-02-01', 5) "
    "INSERT INTO PG_B VALUES ('a', 4, 3) "
    "INSERT INTO PG_B VALUES ('b', NULL, NULL) "
    "INSERT INTO PG_B VALUES ('d', 1.25, 7) "
    "INSERT INTO PG_B VALUES ('C', 0.75, 2)",
    // keys equal only under the collation, NULL keys, times of several days,
    // amounts that round; PG_X has no rows
    "CREATE TABLE PG_D (K varchar(10) NULL, S varchar(10) NULL, D datetime NULL, Q decimal(18,4) NULL, "
    "P decimal(18,2) NULL, N int NULL) "
    "CREATE TABLE PG_E (K varchar(10) NULL, Q decimal(18,4) NULL, N int NULL)",
    "CREATE VIEW PG_W AS SELECT K, S, D, Q, P, N, Q AS QN FROM PG_D "
    "UNION ALL SELECT K, 'e', '2024-03-05 10:30', Q, 1.25, N, N FROM PG_E",
    "CREATE VIEW PG_X AS SELECT K, Q FROM PG_D WHERE N = -1 UNION ALL SELECT K, Q FROM PG_E WHERE N = -1",
    "INSERT INTO PG_D VALUES ('x', 's', '2024-03-01 09:15', 1.2345, 2.5, 1) "
    "INSERT INTO PG_D VALUES ('X', 'S', '2024-03-01 09:45', 0.0001, 0.35, 2) "
    "INSERT INTO PG_D VALUES ('x  ', NULL, '2024-03-01 17:00', 2.00005, 1.15, 3) "
    "INSERT INTO PG_D VALUES (NULL, NULL, '2024-03-02 09:00', 3, 2, NULL) "
    "INSERT INTO PG_D VALUES (' x', 's ', NULL, -1.5, 0.05, 4) "
    "INSERT INTO PG_D VALUES ('甲', '乙', '2024-03-02 23:59', 0.3333, 3, 5) "
    "INSERT INTO PG_D VALUES ('y', 'a', '2024-03-05 10:00', 1, 1, 1) "
    "INSERT INTO PG_E VALUES ('Y ', 2.5, 1) "
    "INSERT INTO PG_E VALUES (NULL, NULL, 2) "
    "INSERT INTO PG_E VALUES ('甲 ', 1.1111, NULL)",
    // keys that differ only past their first bytes, texts below a blank,
    // integers past 2^53 beside reals in one column
    "CREATE TABLE PG_F (T varchar(30) NULL, B varchar(4) NULL, I bigint NULL) "
    "CREATE TABLE PG_G (T varchar(30) NULL, B varchar(4) NULL, R decimal(18,4) NULL)",
    "CREATE VIEW PG_O AS SELECT T, B, I AS N FROM PG_F UNION ALL SELECT T, B, R FROM PG_G",
    "INSERT INTO PG_F VALUES ('abcdefghijklmnopqrs1', 'a', 9007199254740993) "
    "INSERT INTO PG_F VALUES ('ABCDEFGHIJKLMNOPQRS0', 'z', 9007199254740992) "
    "INSERT INTO PG_F VALUES ('abcdefghijklmnopqrs', 'b', -5) "
    "INSERT INTO PG_F VALUES ('abcdefghijklmnopqrs\t', 'c', 3) "
    "INSERT INTO PG_F VALUES ('a', 'd', NULL) "
    "INSERT INTO PG_F VALUES ('a\t', 'e', -9007199254740993) "
    "INSERT INTO PG_F VALUES ('A ', 'f', 0) "
    "INSERT INTO PG_F VALUES ('a!', 'g', 7) "
    "INSERT INTO PG_F VALUES (NULL, 'h', 1) "
    "INSERT INTO PG_G VALUES ('甲乙', 'a', 2.5) "
    "INSERT INTO PG_G VALUES ('甲', 'b', -0.5) "
    "INSERT INTO PG_G VALUES ('abcdefghijklmnopqrs1 ', 'c', 3.0) "
    "INSERT INTO PG_G VALUES ('x', 'd', NULL) "
    "INSERT INTO PG_G VALUES ('9', 'z', -9007199254740992)",
    // sales by the hour through a view of a table with an index on its
    // times: its rows can be read in the order of the times
    "CREATE TABLE PG_H (D datetime NULL, K varchar(10) NULL, Q decimal(18,4) NULL, N int NULL) "
    "CREATE INDEX IX_PG_H_D ON PG_H (D) "
    "CREATE TABLE PG_U (K varchar(10) NOT NULL, NAME varchar(20) NULL)",
    "CREATE VIEW PG_HV AS SELECT PG_H.D, PG_H.K, PG_U.NAME, PG_H.Q, PG_H.N, "
    "SUBSTRING(CONVERT(char(19), PG_H.D, 120), 12, 2) AS HH FROM PG_H LEFT OUTER JOIN PG_U ON PG_U.K = PG_H.K",
    "INSERT INTO PG_U VALUES ('x', '乙') INSERT INTO PG_U VALUES ('y', 'b') INSERT INTO PG_U VALUES ('z', 'A')",
    "INSERT INTO PG_H VALUES ('2024-03-02 09:15', 'x', 1.5, 1) "
    "INSERT INTO PG_H VALUES ('2024-03-01 09:45', 'X', 2.25, 2) "
    "INSERT INTO PG_H VALUES ('2024-03-01 09:05', 'y', 0.5, 3) "
    "INSERT INTO PG_H VALUES ('2024-03-01 17:00', 'x  ', 1, 4) "
    "INSERT INTO PG_H VALUES (NULL, 'z', 3, 5) "
    "INSERT INTO PG_H VALUES ('2024-03-03 23:59', NULL, 0.25, 6) "
    "INSERT INTO PG_H VALUES ('2024-03-02 09:30', 'z', 4, 7) "
    "INSERT INTO PG_H VALUES ('2023-12-31 23:00', 'y', 1.25, 8) "
    "INSERT INTO PG_H VALUES ('2024-03-02 10:00', 'Y', 0.75, 9) "
    "INSERT INTO PG_H VALUES ('2024-03-02 09:59', 'x', 2, 10)",
    // views SQLite folds into the query reading them (one table's rows, or
    // such a view's) beside ones it reads apart (grouped, DISTINCT, joined)
    "CREATE VIEW PG_T AS SELECT K, W, Q * 2 AS Q2, N, CASE WHEN N > 1 THEN 'big' ELSE 'small' END AS B, "
    "(SELECT MAX(b.N) FROM PG_B b WHERE b.K = PG_A.K) AS BN FROM PG_A WHERE K <> 'zz'",
    "CREATE VIEW PG_TT AS SELECT K, Q2, N FROM PG_T WHERE N IS NOT NULL",
    "CREATE VIEW PG_TS AS SELECT K, SUM(Q) AS Q FROM PG_A GROUP BY K",
    "CREATE VIEW PG_TD AS SELECT DISTINCT K, W FROM PG_A",
    "CREATE VIEW PG_TJ AS SELECT a.K, a.Q, b.N FROM PG_A a INNER JOIN PG_B b ON b.K = a.K",
};

// One parameter of the PartialGroups suite. Its name becomes the test's suffix through the
// INSTANTIATE lambda, so each name must be unique and a valid gtest identifier.
struct GroupCase {
    const char *name;
    const char *sql;
    // Compared with how many partial groups the partial run's first call wrote. True demands that
    // the count rose. False demands it stayed at zero, which is how the NotSplit cases prove their
    // shape is left to the plain way.
    bool partial; // written through the partial aggregates
};

// Makes gtest print a failing parameter as its name instead of the struct's raw bytes.
std::ostream &operator<<(std::ostream &os, const GroupCase &c) { return os << c.name; }

// Each case's SQL runs on two fresh databases, plain and partial, and the plain outcome is the
// expectation. A case whose flag is false must still give the same rows, but without a single
// partial group written. Examples are DISTINCT aggregates, AVG, MIN of text, subqueries, plain
// tables, folded one-table views, constant keys and GETDATE keys. For an error case such as
// ErrorInsideTheRows, the ok flag and the error text are compared rather than rows.
const GroupCase kGroupCases[] = {
    {"EveryAggregate",
     "SELECT RTRIM(UPPER(K)) AS K, SUM(Q) AS S, COUNT(*) AS C, COUNT(Q) AS CQ, MIN(D) AS MD, MAX(N) AS MN, MIN(Q) AS MQ "
     "FROM PG_V GROUP BY K ORDER BY K",
     true},
    {"SumOfNullsIsNull", "SELECT RTRIM(UPPER(K)) AS K, SUM(Q) AS S, SUM(N) AS SN, COUNT(N) AS CN FROM PG_V WHERE K = 'b' GROUP BY K", true},
    {"EmptyBranchGivesNoGroup", "SELECT SRC, COUNT(*) AS C FROM PG_V GROUP BY SRC ORDER BY SRC", true},
    {"Having", "SELECT RTRIM(UPPER(K)) AS K, SUM(Q) AS S FROM PG_V GROUP BY K HAVING SUM(Q) > 2 AND COUNT(*) > 1 ORDER BY S DESC", true},
    {"DistinctAggregateNotSplit", "SELECT RTRIM(UPPER(K)) AS K, COUNT(DISTINCT N) AS DN, SUM(DISTINCT N) AS SN FROM PG_V GROUP BY K ORDER BY K",
     false},
    {"ExpressionOfKeys", "SELECT RTRIM(UPPER(K)) + '-' + W AS KW, LEN(K) AS L, SUM(N) AS S FROM PG_V GROUP BY K, W ORDER BY 1, 2",
     true},
    {"WhereOnAConstantOfOneBranch", "SELECT RTRIM(UPPER(K)) AS K, SUM(Q) AS S, COUNT(*) AS C FROM PG_V WHERE W = 'W2' GROUP BY K ORDER BY K",
     true},
    {"WhereWithAVariable",
     "DECLARE @w varchar(4) SET @w = 'W1' SELECT RTRIM(UPPER(K)) AS K, SUM(N) AS S FROM PG_V WHERE W = @w AND N >= 1 GROUP BY K ORDER BY K",
     true},
    {"UnionDerivedTable",
     "SELECT RTRIM(UPPER(x.K)) AS K, SUM(x.Q) AS S, COUNT(x.Q) AS C FROM (SELECT K, Q FROM PG_A UNION ALL SELECT K, Q FROM PG_B) x "
     "GROUP BY x.K ORDER BY x.K",
     true},
    // every column of the UNION, in order: its branches read straight
    {"UnionBranchesReadStraight",
     "SELECT UPPER(RTRIM(x.K)) AS K, x.N, SUM(x.Q) AS S, MAX(x.D) AS MD, COUNT(x.W) AS CW FROM (SELECT K, N, Q, D, W "
     "FROM PG_A UNION ALL SELECT K, N, -Q, '2024-01-02', 'W2' FROM PG_B UNION ALL SELECT K, N, Q, NULL, NULL FROM PG_W) x "
     "GROUP BY x.K, x.N ORDER BY 1, 2",
     true},
    {"UnionWithANameTwiceReadsItsFirstColumn",
     "SELECT x.K, SUM(x.K) AS S FROM (SELECT N AS K, K FROM PG_A UNION ALL SELECT N, K FROM PG_B) x "
     "GROUP BY x.K ORDER BY 1",
     true},
    {"GroupedDerivedTableUnderAJoin",
     "SELECT p.K, p.S, b.N FROM (SELECT RTRIM(UPPER(x.K)) AS K, SUM(x.Q) AS S FROM (SELECT K, Q FROM PG_A UNION ALL SELECT K, Q FROM PG_V) x "
     "GROUP BY x.K) p LEFT OUTER JOIN PG_B b ON b.K = p.K WHERE ROUND(p.S, 4) <> 0 ORDER BY p.K",
     true},
    {"LiteralsInTheSumsAndTheWhere",
     "SELECT RTRIM(UPPER(K)) AS K, SUM(CASE WHEN D < '2024-01-02' THEN Q ELSE 0 END) AS S1, "
     "SUM(CASE WHEN D < '2024-02-15' THEN N ELSE 0.5 END) AS S2, COUNT(*) AS C FROM PG_V "
     "WHERE D < '2024-03-01' AND Q > -3.5 GROUP BY K ORDER BY K",
     true},
    // more than 16 arguments: SQLite checks those beyond against the hidden columns
    {"ManyLiterals",
     "SELECT RTRIM(UPPER(K)) AS K, SUM(CASE WHEN N > 0 THEN 1 ELSE 0 END) AS C0, SUM(CASE WHEN N > 1 THEN 2 ELSE 0 END) AS C1, SUM(CASE WHEN N > 2 THEN 3 ELSE 0 END) AS C2, SUM(CASE WHEN N > 3 THEN 4 ELSE 0 END) AS C3, SUM(CASE WHEN N > 4 THEN 5 ELSE 0 END) AS C4, SUM(CASE WHEN N > 5 THEN 6 ELSE 0 END) AS C5, SUM(CASE WHEN N > 6 THEN 7 ELSE 0 END) AS C6, SUM(CASE WHEN N > 7 THEN 8 ELSE 0 END) AS C7, SUM(CASE WHEN N > 8 THEN 9 ELSE 0 END) AS C8, SUM(CASE WHEN N > 9 THEN 10 ELSE 0 END) AS C9 FROM PG_V WHERE N < 99 GROUP BY K ORDER BY K",
     true},
    // enough groups that the hash grows several times
    {"ManyGroups",
     "SELECT COUNT(*) AS G, SUM(g.S) AS S, SUM(g.C) AS C, MAX(g.KK) AS MK FROM (SELECT x.KK, SUM(x.N) AS S, "
     "COUNT(*) AS C FROM (SELECT a.K + b.K + c.K + d.K AS KK, a.N AS N FROM PG_V a CROSS JOIN PG_V b "
     "CROSS JOIN PG_V c CROSS JOIN PG_V d UNION ALL SELECT K, N FROM PG_A) x GROUP BY x.KK) g",
     true},
    {"UpdateFromAGroupedView",
     "CREATE TABLE #t (K varchar(10), S1 decimal(18,2), S2 decimal(18,2)) "
     "INSERT INTO #t (K) SELECT K FROM PG_A "
     "UPDATE #t SET S1 = m.S1, S2 = m.S2 FROM (SELECT K AS KK, SUM(CASE WHEN D < '2024-01-02' THEN Q ELSE 0 END) AS S1, "
     "SUM(CASE WHEN D < '2024-02-15' THEN Q ELSE 0 END) AS S2 FROM PG_V v WHERE (v.D < '2024-03-01') GROUP BY v.K) m "
     "WHERE K = m.KK "
     "SELECT K, S1, S2 FROM #t ORDER BY K, S1 DROP TABLE #t",
     true},
    {"OrderByAnAggregate", "SELECT RTRIM(UPPER(K)) AS K FROM PG_V GROUP BY K ORDER BY SUM(N) DESC, K", true},
    {"KeysOnly", "SELECT W FROM PG_V GROUP BY W ORDER BY W", true},
    {"IntoATempTable",
     "CREATE TABLE #g (K varchar(10), S decimal(18,4)) INSERT INTO #g SELECT K, SUM(Q) FROM PG_V GROUP BY K "
     "SELECT RTRIM(UPPER(K)) AS K, S FROM #g ORDER BY K",
     true},
    {"AvgNotSplit", "SELECT RTRIM(UPPER(K)) AS K, AVG(N) AS A FROM PG_V GROUP BY K ORDER BY K", false},
    {"MinOfTextNotSplit", "SELECT W, MIN(K) AS MK, MAX(K) AS XK FROM PG_V GROUP BY W ORDER BY W", false},
    {"SubqueryInTheListNotSplit",
     "SELECT RTRIM(UPPER(K)) AS K, (SELECT COUNT(*) FROM PG_B) AS B, SUM(N) AS S FROM PG_V GROUP BY K ORDER BY K", false},
    {"CorrelatedNotSplit",
     "SELECT a.K, (SELECT SUM(v.N) FROM PG_V v WHERE v.K = a.K GROUP BY v.K) AS S FROM PG_A a ORDER BY a.K", false},
    {"TableNotSplit", "SELECT RTRIM(UPPER(K)) AS K, SUM(Q) AS S FROM PG_A GROUP BY K ORDER BY K", false},
    {"ErrorInsideTheRows", "SELECT RTRIM(UPPER(K)) AS K, SUM(N / (N - N)) AS S FROM PG_V GROUP BY K", true},
    {"KeysEqualUnderTheCollation",
     "SELECT UPPER(RTRIM(K)) AS K, COUNT(*) AS C, SUM(Q) AS S, MIN(D) AS MD FROM PG_W GROUP BY K ORDER BY 1", true},
    {"TwoCollatedKeysWithNulls",
     "SELECT UPPER(RTRIM(K)) AS K, UPPER(RTRIM(S)) AS S, COUNT(*) AS C, MAX(N) AS MN FROM PG_W GROUP BY S, K ORDER BY 2, 1",
     true},
    {"GroupsInTheirKeysOrderWithoutOrderBy", "SELECT N, COUNT(*) AS C, SUM(Q) AS S FROM PG_W GROUP BY N", true},
    {"IntegersAndRealsOfOneValueMeet", "SELECT QN, COUNT(*) AS C FROM PG_W GROUP BY QN", true},
    {"LongTextKeysInOrder", "SELECT UPPER(RTRIM(T)) AS T, COUNT(*) AS C FROM PG_O GROUP BY T", true},
    {"TextKeysInOrderBeforeANumber", "SELECT UPPER(RTRIM(T)) AS T, N, COUNT(*) AS C FROM PG_O GROUP BY T, N", true},
    {"NumberKeysInOrderBeforeAText", "SELECT N, B, COUNT(*) AS C FROM PG_O GROUP BY N, B", true},
    {"ShortTextKeysInOrderBeforeANumber", "SELECT B, N, COUNT(*) AS C FROM PG_O GROUP BY B, N", true},
    {"EmptySource", "SELECT K, SUM(Q) AS S, COUNT(*) AS C FROM PG_X GROUP BY K ORDER BY K", true},
    {"DailyAndHourlyBuckets",
     "SELECT CONVERT(char(10), D, 20) AS DAY, SUBSTRING(CONVERT(char(19), D, 120), 12, 2) AS HH, SUM(Q) AS S, "
     "COUNT(*) AS C FROM PG_W GROUP BY CONVERT(char(10), D, 20), SUBSTRING(CONVERT(char(19), D, 120), 12, 2)",
     true},
    {"ExpressionKeyWithoutAName",
     "SELECT DATEDIFF(day, '2024-03-01', D), COUNT(*), SUM(N) FROM PG_W GROUP BY DATEDIFF(day, '2024-03-01', D) ORDER BY 1",
     true},
    {"ExpressionKeyInsideTheItems",
     "SELECT UPPER(SUBSTRING(K, 1, 1)) + '*' AS F, CASE WHEN N > 2 THEN 'big' WHEN N IS NULL THEN NULL ELSE 'small' END AS B, "
     "SUM(Q * N) AS S FROM PG_W GROUP BY SUBSTRING(K, 1, 1), CASE WHEN N > 2 THEN 'big' WHEN N IS NULL THEN NULL ELSE 'small' END "
     "ORDER BY 1, 2",
     true},
    {"SumsOfExpressionsRound",
     "SELECT UPPER(RTRIM(K)) AS K, SUM(Q * P) AS QP, SUM(ROUND(Q, 2)) AS R, SUM(Q) / NULLIF(COUNT(Q), 0) AS M, "
     "SUM(CONVERT(decimal(18,2), Q)) AS C2 FROM PG_W GROUP BY K ORDER BY 1",
     true},
    {"HavingAndOrderByOnAnExpressionKey",
     "SELECT CONVERT(char(10), D, 20) AS DAY, SUM(Q) AS S FROM PG_W GROUP BY CONVERT(char(10), D, 20) "
     "HAVING SUM(Q) > 0.5 AND CONVERT(char(10), D, 20) >= '2024-03-01' ORDER BY SUM(Q) DESC, CONVERT(char(10), D, 20)",
     true},
    {"KeyOfTheMomentNotSplit",
     "SELECT DATEDIFF(day, D, GETDATE()) - DATEDIFF(day, '2024-03-01', GETDATE()) AS A, COUNT(*) AS C FROM PG_W "
     "GROUP BY DATEDIFF(day, D, GETDATE()) ORDER BY 1",
     false},
    {"TemporaryTable",
     "CREATE TABLE #t (K varchar(10), Q decimal(18,4), N int) INSERT INTO #t SELECT K, Q, N FROM PG_W "
     "SELECT UPPER(RTRIM(K)) AS K, SUM(Q) AS S, COUNT(N) AS C, MAX(N) AS MN FROM #t GROUP BY K HAVING COUNT(*) > 0 DROP TABLE #t",
     true},
    {"TableVariable",
     "DECLARE @t TABLE (K varchar(10), Q decimal(18,4)) INSERT INTO @t SELECT K, Q FROM PG_W "
     "SELECT UPPER(RTRIM(K)) AS K, SUM(Q) AS S FROM @t GROUP BY K ORDER BY 1",
     true},
    // An ORDER BY of keys only, ascending: its keys lead and the groups come
    // in its order, the rest of the keys after; where the first is a date
    // bucket of a column read through its index, each bucket's groups go as
    // the rows pass it.
    {"OrderByKeysInAnotherOrderThanTheGroupBy",
     "SELECT UPPER(RTRIM(K)) AS KK, NAME, CONVERT(char(10), D, 20) AS DAY, SUM(Q) AS S, COUNT(*) AS C FROM PG_HV "
     "GROUP BY K, NAME, CONVERT(char(10), D, 20) ORDER BY DAY, K, NAME",
     true},
    {"HourlyBucketsInTheOrderOfTheTimes",
     "SELECT CONVERT(char(10), D, 20) AS DAY, HH, UPPER(RTRIM(K)) AS KK, NAME, SUM(Q) AS S, MAX(N) AS MN FROM PG_HV "
     "WHERE D >= '2024-01-01' GROUP BY CONVERT(char(10), D, 20), HH, K, NAME ORDER BY DAY, HH, K",
     true},
    {"BucketsOfTheTimesWithoutAWhere",
     "SELECT CONVERT(varchar(7), D, 120) AS M, NAME, SUM(N) AS S FROM PG_HV GROUP BY NAME, CONVERT(varchar(7), D, 120) "
     "ORDER BY CONVERT(varchar(7), D, 120), NAME",
     true},
    {"YearsAndTheTimesThemselves",
     "SELECT YEAR(D) AS Y, D, COUNT(*) AS C FROM PG_HV GROUP BY D, YEAR(D) ORDER BY YEAR(D), D", true},
    {"OrderByANameOfTheSourceBesideItsAlias",
     "SELECT NAME AS K, UPPER(RTRIM(K)) AS KK, SUM(Q) AS S FROM PG_HV GROUP BY K, NAME ORDER BY K, KK", true},
    {"OrderByDescendingLeftToTheSort",
     "SELECT CONVERT(char(10), D, 20) AS DAY, NAME, SUM(Q) AS S FROM PG_HV GROUP BY CONVERT(char(10), D, 20), NAME "
     "ORDER BY DAY DESC, NAME",
     true},
    {"OrderByKeysOverAUnionWithoutAnIndex",
     "SELECT CONVERT(char(10), D, 20) AS DAY, UPPER(RTRIM(S)) AS SS, SUM(Q) AS Q, COUNT(*) AS C FROM PG_W "
     "GROUP BY S, CONVERT(char(10), D, 20) ORDER BY CONVERT(char(10), D, 20), S",
     true},
    {"OneTableViewReadAsItsTable",
     "SELECT RTRIM(UPPER(K)) AS K, B, SUM(Q2) AS S, COUNT(*) AS C, MAX(BN) AS MB FROM PG_T GROUP BY K, B ORDER BY 1, 2", false},
    {"ViewOfAOneTableViewReadAsItsTable", "SELECT RTRIM(UPPER(K)) AS K, SUM(Q2) AS S, SUM(N) AS SN FROM PG_TT GROUP BY K ORDER BY 1",
     false},
    {"GroupedOneTableView", "SELECT RTRIM(UPPER(K)) AS K, SUM(Q) AS S, COUNT(*) AS C FROM PG_TS GROUP BY K ORDER BY 1", true},
    {"DistinctOneTableView", "SELECT W, COUNT(*) AS C FROM PG_TD GROUP BY W ORDER BY 1", true},
    {"JoinedView", "SELECT RTRIM(UPPER(K)) AS K, SUM(Q) AS S, SUM(N) AS SN FROM PG_TJ GROUP BY K ORDER BY 1", true},
    {"ConstantKeyNotSplit", "SELECT W, COUNT(*) AS C FROM PG_V GROUP BY W, 1 ORDER BY 1 DESC", false},
    {"ColumnBesideAnExpressionKeyNotSplit", "SELECT SUBSTRING(K, 1, 1) AS F, S FROM PG_W GROUP BY SUBSTRING(K, 1, 1)", false},
};

// Outcome of a case's first run. Rows stays empty when the call gave no result set, so a failed
// call and a successful one compare field by field alike.
struct GroupAnswer {
    bool ok = false;
    QString error;
    Rows rows;
};

// Switches the mode, builds its own Fixture and runs the setup and then the SQL three times.
// Through written it reports only what the first run wrote. Runs two and three must repeat the
// first's ok flag and rows. Their error text is not compared, and their writes are not counted.
GroupAnswer groupsOnFreshDatabase(const char *sql, bool partial, int *written)
{
    // Set before the Fixture exists, so every statement of this database, the setup's included,
    // runs under the chosen way.
    detail::setPartialGroups(partial);
    Fixture f;
    for (const char *s : kGroupSetup) {
        const CallResult r = f.run(s);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function and
        // this one returns a value. A failed setup string is reported, and the remaining strings
        // still run.
        EXPECT_TRUE(r.ok) << s << "\n -> " << r.error.toStdString();
    }
    // The counter is read as a difference around the one call, so partial groups written by the
    // setup or by earlier cases in the process are not counted.
    const int before = detail::partialGroupsWritten();
    const CallResult r = f.run(sql);
    *written = detail::partialGroupsWritten() - before;
    // rowsOf runs only when the call produced a result set. A call that failed, or returned none,
    // keeps an empty Rows.
    const GroupAnswer first{r.ok, r.error, r.rows ? rowsOf(*r.rows) : Rows{}};
    // the second run translates the text's shape (literals as parameters),
    // the third finds it: the same answer
    for (int run = 2; run <= 3; ++run) {
        const CallResult again = f.run(sql);
        EXPECT_EQ(again.ok, first.ok) << "run " << run << ": " << again.error.toStdString();
        EXPECT_EQ(again.rows ? rowsOf(*again.rows) : Rows{}, first.rows) << "run " << run;
    }
    // Leaves the mode on whatever way this call used. The PartialGroupsRows tests later expect the
    // counter to rise, which needs partial groups enabled.
    detail::setPartialGroups(true);
    return first;
}

// Empty fixture. It exists only to carry GroupCase as the suite's parameter type.
class PartialGroups : public ::testing::TestWithParam<GroupCase> {};

// The plain way runs first and then the partial way, each on a database of its own. Worked case,
// EmptyBranchGivesNoGroup: PG_A and PG_B give four rows each and PG_C none. So both ways must
// return exactly A,4 and B,4, with no C group.
TEST_P(PartialGroups, GiveThePlainAnswer)
{
    const GroupCase &c = GetParam();
    int plainWritten = 0, partialWritten = 0;
    const GroupAnswer plain = groupsOnFreshDatabase(c.sql, false, &plainWritten);
    const GroupAnswer partial = groupsOnFreshDatabase(c.sql, true, &partialWritten);
    // The plain way must never touch the partial aggregates, or the comparison below would test
    // the partial way against itself.
    EXPECT_EQ(plainWritten, 0);
    // A bool comparison, so it fails both when a shape meant to stay whole was split and when a
    // shape meant to be split was not.
    EXPECT_EQ(partialWritten > 0, c.partial) << c.sql;
    EXPECT_EQ(partial.ok, plain.ok) << partial.error.toStdString();
    EXPECT_EQ(partial.error, plain.error);
    // Both row sets are printed, so a mismatch shows where the two ways part.
    EXPECT_EQ(partial.rows, plain.rows) << show(partial.rows) << "\nplain:\n" << show(plain.rows);
}

// The lambda turns each case's name into the test's suffix, for example
// Cases/PartialGroups.GiveThePlainAnswer/EveryAggregate.
INSTANTIATE_TEST_SUITE_P(Cases, PartialGroups, ::testing::ValuesIn(kGroupCases),
                         [](const ::testing::TestParamInfo<GroupCase> &i) { return std::string(i.param.name); });

// The plain answers themselves, so that both ways cannot be wrong alike.
TEST(PartialGroupsRows, VariantsOfAKeyMeetAndSumsStayExact)
{
    // One database with partial groups on, which the previous suite's reset leaves in place. The
    // expected rows are worked by hand, so this test fails even if both ways agree on a wrong
    // answer.
    Fixture f;
    for (const char *s : kGroupSetup)
        ASSERT_TRUE(f.run(s).ok) << s;
    const int before = detail::partialGroupsWritten();
    // Worked from the setup. 'a' and 'A' meet with Q of 1.5+2.25-4 = -0.25, a count of 3, and N of
    // 1+2+3 = 6. 'c ' and 'C' meet with 0.5-0.75 = -0.25 and N of 5+2 = 7. 'b' has only NULL Q and
    // N, so SUM is NULL while COUNT(*) is 2. Keys meet only if the collation ignores case and
    // trailing blanks.
    EXPECT_EQ(f.rows("SELECT RTRIM(UPPER(K)) AS K, SUM(Q) AS S, COUNT(*) AS C, SUM(N) AS SN FROM PG_V GROUP BY K ORDER BY K"),
              (Rows{{"A", "-0.25", "3", "6"},
                    {"B", "NULL", "2", "NULL"},
                    {"C", "-0.25", "2", "7"},
                    {"D", "-1.25", "1", "7"}}));
    // Proves that the rows checked above came through the partial aggregates, not the plain way.
    EXPECT_GT(detail::partialGroupsWritten(), before);
}

// Grouped by the day of times read through their index, in the days' order,
// the first days' groups come in a first part while later rows are still to
// be read: a row that fails on the last days fails a later part, as the
// plain way's call fails, not the call. In every session's first call too.
TEST(PartialGroupsRows, DaysInTheOrderOfTheirIndexComeBeforeTheLastRowIsRead)
{
    // Builds 3000 rows with N from 0 to 2999, from four cross joins of the digits filtered below
    // 3000. Each row's D is N hours after 2024-01-01, so there are 125 days. Its K is k0 to k6 by
    // N % 7, so each day's 24 hours hold all seven keys. PG_SK gets no rows, so NAME is always
    // NULL through the left join.
    Fixture f;
    const char *const setup[] = {
        "CREATE TABLE PG_S (D datetime NULL, K varchar(10) NULL, N int NULL) "
        "CREATE INDEX IX_PG_S_D ON PG_S (D) "
        "CREATE TABLE PG_SK (K varchar(10) NOT NULL PRIMARY KEY, NAME varchar(20) NULL) "
        // joined as the bills' lines are to their items: a view of one table
        // alone is SQLite's to group
        "CREATE VIEW PG_SV AS SELECT s.D, s.K, s.N, k.NAME FROM PG_S s LEFT OUTER JOIN PG_SK k ON k.K = s.K",
        "CREATE TABLE #d (D int) "
        "INSERT INTO #d VALUES (0) INSERT INTO #d VALUES (1) INSERT INTO #d VALUES (2) INSERT INTO #d VALUES (3) "
        "INSERT INTO #d VALUES (4) INSERT INTO #d VALUES (5) INSERT INTO #d VALUES (6) INSERT INTO #d VALUES (7) "
        "INSERT INTO #d VALUES (8) INSERT INTO #d VALUES (9) "
        "INSERT INTO PG_S (D, K, N) SELECT DATEADD(hour, N, '2024-01-01'), 'k' + CONVERT(varchar(2), N % 7), N FROM "
        "(SELECT a.D + b.D * 10 + c.D * 100 + e.D * 1000 AS N FROM #d a CROSS JOIN #d b CROSS JOIN #d c CROSS JOIN #d e) x "
        "WHERE N < 3000",
    };
    for (const char *sql : setup)
        ASSERT_TRUE(f.run(sql).ok) << sql;
    // Every row adds CONVERT(int,'1'), that is 1, except N = 2990, whose 'x' fails the conversion.
    // 2990 / 24 = 124, so the failing row falls on day 124 counted from zero, which is the last
    // day.
    const QString sql = QStringLiteral(
        "SELECT CONVERT(char(10), D, 20) AS DAY, K, SUM(CONVERT(int, CASE WHEN N = 2990 THEN 'x' ELSE '1' END)) AS C "
        "FROM PG_SV WHERE D >= '2024-01-01' GROUP BY K, CONVERT(char(10), D, 20) ORDER BY DAY, K");
    // A whole call on its own new session reads every row before returning, so it meets N = 2990
    // and fails.
    const CallResult whole = f.db->newSession()->run(sql);
    EXPECT_FALSE(whole.ok);
    auto fresh = f.db->newSession();
    // A new session's first call, asking for a first part of ten groups. It must succeed even
    // though the failing row has not been read yet.
    CallResult first = fresh->runInParts(sql, {}, 10);
    ASSERT_TRUE(first.ok && first.rows) << first.error.toStdString();
    EXPECT_TRUE(first.moreRows);
    // Worked example. The first row is 2024-01-01 and k0, from hours 0, 7, 14 and 21, giving 4.
    // The first day's seven keys are rows one to seven. Rows eight to ten are k0 to k2 of
    // 2024-01-02, and k2 there is hours 30, 37 and 44, giving 3.
    EXPECT_EQ(rowsOf(*first.rows).front(), (std::vector<QString>{"2024-01-01", "k0", "4"}));
    EXPECT_EQ(rowsOf(*first.rows).back(), (std::vector<QString>{"2024-01-02", "k2", "3"}));
    // Counts the groups received across all parts. Parts of seven are then read until the session
    // holds no rows or a part fails, whose error is kept.
    size_t given = first.rows->rows.size();
    QString error;
    while (fresh->holdsRows()) {
        const CallResult next = fresh->nextRows(7);
        if (!next.ok) {
            error = next.error;
            break;
        }
        given += next.rows ? next.rows->rows.size() : 0;
    }
    // The part that meets the bad row fails with the whole call's error text.
    EXPECT_EQ(error, whole.error);
    // The 124 days before the failing one hold 124 × 7 = 868 groups. A total above 800 shows that
    // most of them arrived in parts before the failure.
    EXPECT_GT(given, 800u); // the days before the failing row's
}

} // namespace
} // namespace tovix::sql::enginetest
