// Values and types: typing, SELECT forms, dates, decimals, built-in functions,
// the answers of aggregates and arithmetic, collation, typed result columns.
#include "platform/sqlserver/tests/engine_fixture.h"

using namespace tovix::sql;
using tovix::ColumnType;
using namespace tovix::sql::enginetest;

namespace {

// Names and texts compare without case or trailing blanks, and + between a text and an int adds.
// Traced: MAX(ZD_ID) + 1 gives 106, so the text '105' was converted rather than joined into
// '1051', and 'x'+1 must fail with a conversion error. In QuotedNumbersIntoColumns, '     12.50'
// is stored as 12.5 and '020.00' as 20, while vipf+(-5) reads back as 95.
const Case kCollationAndTyping[] = {
    {"CaseInsensitiveLogin",
     "select user_id from sys_user where user_id='admin' and password='e14fcd72fc01736928c70c08a0328de5'",
     Rows{{"ADMIN"}}},
    {"TrailingBlanksIgnored", "select ck_name from D1007 where ck_id='01  '", Rows{{"总店"}}},
    {"TextPlusIntAdds", "SELECT MAX(ZD_ID) + 1 AS a FROM D701", Rows{{"106"}}},
    {"TextPlusTextConcatenates",
     "SELECT D1004.CLASS_ID, D1004.CLASS_NAME + ' (' + CONVERT(varchar(10),COUNT(D1801.WL_ID)) + ')' AS "
     "CLASS_NAME, D1004.OID FROM D1004 LEFT OUTER JOIN D1801 ON D1004.CLASS_ID = D1801.CLASS_ID GROUP BY "
     "D1004.CLASS_ID, D1004.CLASS_NAME, D1004.OID ORDER BY D1004.OID, D1004.CLASS_ID",
     Rows{{"01", "饮料 (1)", "Z"}, {"02", "零食 (1)", "Z"}}},
    {"NullPropagatesThroughConcatenation",
     "select wl_name+isnull(wl_gg,'') as a, wl_name+wl_gg as b from d1801 where wl_id='A2'",
     Rows{{"薯片", "NULL"}}},
    {"ConcatenatedKeyInDelete", "delete from D1802 WHERE (WL_ID + CK_ID ='A201')", std::nullopt, nullptr,
     "select count(*) from d1802", Rows{{"1"}}},
    {"StrictConversion", "select 'x'+1", std::nullopt, "转换"},
    {"QuotedNumbersIntoColumns",
     "update d702 set vipf=vipf+(-5), vipm='     12.50', vipc='020.00' where vipid='V001'", std::nullopt, nullptr,
     "select vipf, vipm, vipc from d702", Rows{{"95", "12.5", "20"}}},
};
// In ConcatenatedKeyInDelete, WL_ID + CK_ID = 'A201' removes the matching d1802 row, and the check
// query then counts the one row left.
INSTANTIATE_TEST_SUITE_P(Typing, EngineCases, ::testing::ValuesIn(kCollationAndTyping), caseName);

// In TopOrderByInDerivedTable, the inner TOP 2 with DESC takes the two highest NOIDs, and the
// outer ORDER BY lists them in ascending order. In TopInUnionMembers, the TOP 0 branch gives
// nothing, so only W1 and W2 remain, sorted by ID.
const Case kSelectForms[] = {
    {"TopOrderByInDerivedTable",
     "SELECT * FROM (SELECT TOP 2 NOID FROM D712 ORDER BY NOID DESC) tmp ORDER BY NOID",
     Rows{{"10510000002"}, {"10510000003"}}},
    {"TopInUnionMembers",
     "SELECT TOP 0 '0000' AS ck_id, 'W1' AS ck_name ,1 as id FROM D1801IMP WHERE (X IS NOT NULL) UNION SELECT "
     "TOP 1 '0000' AS ck_id, 'W1' AS ck_name ,1 as id FROM D1801IMP WHERE (X IS NOT NULL) UNION SELECT TOP 1 "
     "'0000' AS ck_id, 'W2' AS ck_name ,2 as id FROM D1801IMP WHERE (Y IS NOT NULL)  ORDER BY ID ",
     Rows{{"0000", "W1", "1"}, {"0000", "W2", "2"}}},
    {"LimitAfterAppendedConditions",
     "SELECT top 1 D1801.wl_id FROM D1801 INNER JOIN D1801DW on D1801.wl_id = D1801DW.wl_id WHERE "
     "(D1801.WL_YS = 1) and (D1801DW.T=1)  and ((D1801DW.TM like '%0003%'))",
     Rows{{"A2"}}},
    {"NestedJoins",
     "SELECT D8102A.ID, D8102A.NOID, D1003.DW_NAME FROM D1003 INNER JOIN D8102A INNER JOIN D8102 ON "
     "D8102A.NOID = D8102.NOID and (D8102.T=1) INNER JOIN D1801 ON D8102A.WL_ID = D1801.WL_ID INNER JOIN "
     "D1801DW ON D8102A.ADW = D1801DW.ADW ON D1003.DW_ID = D1801DW.DW_ID LEFT OUTER JOIN D1802 ON D8102A.WL_ID "
     "= D1802.WL_ID AND D1802.ck_id = '01' where (d8102.KH_gys_ID='K1')",
     Rows{{"1", "S1", "瓶"}}},
    {"RightOuterNestedJoin",
     "SELECT D712.NOID, D702.VIPNAME FROM D702 RIGHT OUTER JOIN D712 INNER JOIN D1007 on D712.CK_ID = "
     "D1007.CK_ID on D702.VIPID = D712.VIPID WHERE D712.NOID < '10510000003' ORDER BY D712.NOID",
     Rows{{"10510000001", "张三"}, {"10510000002", "NULL"}}},
    {"BlankAfterDot", "SELECT D712. NOID FROM D712 WHERE (D712. T = 0) AND D712. NOID='10510000001'",
     Rows{{"10510000001"}}},
    {"BracketNames", "SELECT [CK_NAME] FROM[D1007] WHERE [CK_ID]='02'", Rows{{"分店"}}},
    {"LocalStoreLimit",
     "select * from (select * from d1801dw where (D1801DW.tm like'%6900%') ORDER BY TM limit 2) aa",
     Rows{{"1", "A1", "01", "1", "1", "690001", "3", "2.8"}, {"2", "A1", "02", "12", "0", "690002", "33", "30"}}},
    {"InBetweenAndExists",
     "select noid from d712 where s1 in (3,6) and bdate between '2024-3-1' and '2024-4-1' and exists (select * "
     "from d712a where d712a.noid = d712.noid) order by noid",
     Rows{{"10510000001"}, {"10510000003"}}},
    // ORDER BY takes a plain name from the select list first, then from the
    // sources
    {"OrderByNameOfTheSelectList",
     "SELECT d1801dw.wl_id, d1801dw.adw FROM d1801 INNER JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id "
     "ORDER BY wl_id DESC, adw",
     Rows{{"A2", "3"}, {"A1", "1"}, {"A1", "2"}}},
    {"OrderByNameOfTheSelectListGrouped",
     "SELECT d1801dw.wl_id, COUNT(*) AS n FROM d1801 INNER JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id "
     "GROUP BY d1801dw.wl_id ORDER BY wl_id DESC",
     Rows{{"A2", "1"}, {"A1", "2"}}},
    {"OrderByAliasBeforeTheSourceColumn", "SELECT wl_name AS wl_id, wl_id AS k FROM d1801 ORDER BY wl_id",
     Rows{{"可乐", "A1"}, {"薯片", "A2"}, {"无码商品", "00"}}},
    {"OrderByNameTwiceInTheSelectListAmbiguous",
     "SELECT d1801.wl_id, d1801dw.wl_id FROM d1801 INNER JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id "
     "ORDER BY wl_id",
     std::nullopt, "列名 'wl_id' 不明确"},
    {"OrderByNameOfTwoSourcesOutsideTheSelectListAmbiguous",
     "SELECT d1801.wl_name FROM d1801 INNER JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id ORDER BY wl_id",
     std::nullopt, "列名 'wl_id' 不明确"},
    {"EmptyGroupByFails", "select wl_id from d1801 group by ", std::nullopt, "附近有语法错误"},
    {"UnknownColumnWorded", "select nosuch from d1801", std::nullopt, "列名 'nosuch' 无效"},
    {"UnknownTableWorded", "select * from nosuch", std::nullopt, "对象名 'nosuch' 无效"},
};
// Traced for ORDER BY: an alias in the select list wins over a source column, so
// OrderByAliasBeforeTheSourceColumn sorts by wl_name. A name written twice in the select list, or
// found in two sources but not in the list, is refused as ambiguous. LocalStoreLimit accepts LIMIT
// inside a derived table.
INSTANTIATE_TEST_SUITE_P(Select, EngineCases, ::testing::ValuesIn(kSelectForms), caseName);

// X RIGHT JOIN Y: every row of Y, X's columns NULL where no row of X
// matches; wherever the join stands, whatever the WHERE names. A bare *
// gives the columns in the order the FROM names the tables.
const Case kRightJoins[] = {
    {"Single",
     "SELECT D712.NOID, D702.VIPNAME FROM D702 RIGHT JOIN D712 ON D702.VIPID = D712.VIPID ORDER BY D712.NOID",
     Rows{{"10510000001", "张三"}, {"10510000002", "NULL"}, {"10510000003", "NULL"}}, nullptr, nullptr, {},
     {"INSERT INTO D702 (VIPID, VIPNAME) VALUES ('V002','李四')"}},
    {"OfAJoinTreeWithNestedOn",
     "SELECT D712.NOID, D712A.WL_ID, D1007.CK_NAME, D702.VIPNAME FROM D702 RIGHT OUTER JOIN D712 INNER JOIN "
     "D712A ON D712.NOID = D712A.NOID INNER JOIN D1007 ON D712.CK_ID = D1007.CK_ID ON D702.VIPID = D712.VIPID "
     "ORDER BY D712.NOID",
     Rows{{"10510000001", "A1", "总店", "张三"}, {"10510000002", "A2", "总店", "NULL"},
          {"10510000003", "A1", "总店", "NULL"}}},
    {"InsideALargerTree",
     "SELECT D1007.CK_NAME, D712.NOID, D702.VIPNAME, D701.ZD_NAME FROM D1007 INNER JOIN D702 RIGHT JOIN D712 ON "
     "D702.VIPID = D712.VIPID ON D1007.CK_ID = D712.CK_ID LEFT JOIN D701 ON D701.ZD_ID = D712.ZD_ID ORDER BY "
     "D712.NOID",
     Rows{{"总店", "10510000001", "张三", "一号机"}, {"总店", "10510000002", "NULL", "一号机"},
          {"总店", "10510000003", "NULL", "一号机"}}},
    {"OfAJoinTreeOnTheLeft",
     "SELECT D701.ZD_ID, D712.NOID, D1007.CK_NAME FROM D1007 INNER JOIN D712 ON D1007.CK_ID = D712.CK_ID RIGHT "
     "JOIN D701 ON D701.ZD_ID = D712.ZD_ID ORDER BY D701.ZD_ID, D712.NOID",
     Rows{{"099", "NULL", "NULL"}, {"105", "10510000001", "总店"}, {"105", "10510000002", "总店"},
          {"105", "10510000003", "总店"}}},
    {"InASubquery",
     "SELECT COUNT(*) FROM D712 WHERE NOID IN (SELECT D712.NOID FROM D702 RIGHT JOIN D712 ON D702.VIPID = "
     "D712.VIPID WHERE D702.VIPID IS NULL)",
     Rows{{"2"}}},
    {"WhereOnThePreservedSide",
     "SELECT D712.NOID, D702.VIPNAME FROM D702 RIGHT JOIN D712 ON D702.VIPID = D712.VIPID WHERE D712.BDATE >= "
     "'2024-03-31' ORDER BY D712.NOID",
     Rows{{"10510000002", "NULL"}, {"10510000003", "NULL"}}},
    {"WhereOnTheNullExtendedSideMakesItInner",
     "SELECT D712.NOID, D702.VIPNAME FROM D702 RIGHT JOIN D712 ON D702.VIPID = D712.VIPID WHERE D702.VIPNAME = "
     "'张三' ORDER BY D712.NOID",
     Rows{{"10510000001", "张三"}}},
    {"WhereIsNullOnTheNullExtendedSide",
     "SELECT D712.NOID FROM D702 RIGHT JOIN D712 ON D702.VIPID = D712.VIPID WHERE D702.VIPID IS NULL ORDER BY "
     "D712.NOID",
     Rows{{"10510000002"}, {"10510000003"}}},
    {"OnNarrowsOnlyTheNullExtendedSide",
     "SELECT D712.NOID, D702.VIPNAME FROM D702 RIGHT JOIN D712 ON D702.VIPID = D712.VIPID AND D702.VIPNAME = "
     "'李四' ORDER BY D712.NOID",
     Rows{{"10510000001", "NULL"}, {"10510000002", "NULL"}, {"10510000003", "NULL"}}},
    {"StarInTheWrittenOrder",
     "SELECT * FROM D1007 RIGHT JOIN D701 ON D1007.CK_ID = D701.CK_ID ORDER BY D701.ZD_ID",
     Rows{{"01", "总店", "Z", "ZD", "099", "二号机", "01"}, {"01", "总店", "Z", "ZD", "105", "一号机", "01"},
          {"NULL", "NULL", "NULL", "NULL", "200", "三号机", "09"}},
     nullptr, nullptr, {}, {"INSERT INTO D701 VALUES ('200','三号机','09')"}},
    {"StarOverAJoinTreeOnTheLeft",
     "SELECT * FROM D1003 INNER JOIN D1007 ON D1003.DW_ID = D1007.CK_ID RIGHT JOIN D701 ON D1007.CK_ID = "
     "D701.CK_ID ORDER BY D701.ZD_ID",
     Rows{{"01", "瓶", "01", "总店", "Z", "ZD", "099", "二号机", "01"},
          {"01", "瓶", "01", "总店", "Z", "ZD", "105", "一号机", "01"},
          {"NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "200", "三号机", "09"}},
     nullptr, nullptr, {}, {"INSERT INTO D701 VALUES ('200','三号机','09')"}},
    {"QualifiedStars",
     "SELECT D701.*, D1007.CK_NAME, D1007.* FROM D1007 RIGHT JOIN D701 ON D1007.CK_ID = D701.CK_ID ORDER "
     "BY D701.ZD_ID",
     Rows{{"099", "二号机", "01", "总店", "01", "总店", "Z", "ZD"},
          {"105", "一号机", "01", "总店", "01", "总店", "Z", "ZD"},
          {"200", "三号机", "09", "NULL", "NULL", "NULL", "NULL", "NULL"}},
     nullptr, nullptr, {}, {"INSERT INTO D701 VALUES ('200','三号机','09')"}},
    {"FullJoinKept",
     "SELECT D1007.CK_ID, D701.ZD_ID FROM D1007 FULL JOIN D701 ON D1007.CK_ID = D701.CK_ID ORDER BY D1007.CK_ID, "
     "D701.ZD_ID",
     Rows{{"NULL", "200"}, {"01", "099"}, {"01", "105"}, {"02", "NULL"}}, nullptr, nullptr, {},
     {"INSERT INTO D701 VALUES ('200','三号机','09')"}},
};
// Several cases insert a row that matches nothing. In Single, V002 in D702 must vanish, leaving
// three rows, while D701's '200' must appear with every D1007 column NULL.
// OnNarrowsOnlyTheNullExtendedSide keeps all three D712 rows with NULL names because its condition
// sits in ON, whereas WhereOnTheNullExtendedSideMakesItInner drops them. StarInTheWrittenOrder
// gives D1007's four columns first, then D701's three.
INSTANTIATE_TEST_SUITE_P(RightJoins, EngineCases, ::testing::ValuesIn(kRightJoins), caseName);

// WITH (INDEX(name)): the table read by that index, the same rows; other
// hints, an index by number and two indexes are passed over.
const char *const kUnitIndex = "CREATE INDEX IX_D1801DW_ADW_ABASE ON D1801DW (ADW, ABASE)";
// Only the first three cases create kUnitIndex in their setup. The hints that are passed over run
// without it, and an unknown index name is refused with both the table and the index named in the
// error.
const Case kIndexHints[] = {
    {"JoinByTheNamedIndex",
     "SELECT l.NOID, l.SL * u.ABASE AS Q FROM D712A l INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) "
     "ON u.ADW = l.ADW ORDER BY l.NOID",
     Rows{{"10510000001", "1"}, {"10510000002", "1"}, {"10510000003", "12"}}, nullptr, nullptr,
     {}, {kUnitIndex}},
    {"BesideOtherHintsWithoutAnAlias",
     "SELECT COUNT(*), SUM(D1801DW.ABASE) FROM D1801DW WITH (NOLOCK, INDEX = IX_D1801DW_ADW_ABASE) WHERE ADW >= 2",
     Rows{{"2", "13"}}, nullptr, nullptr, {}, {kUnitIndex}},
    {"IndexInParenthesesAfterTheEquals",
     "SELECT u.TM FROM D1801DW AS u WITH (INDEX = (IX_D1801DW_ADW_ABASE)) WHERE u.ADW = 3", Rows{{"690003"}},
     nullptr, nullptr, {}, {kUnitIndex}},
    {"IndexByNumberPassedOver", "SELECT u.TM FROM D1801DW u WITH (INDEX(0)) WHERE u.ADW = 2", Rows{{"690002"}}},
    {"TwoIndexesPassedOver", "SELECT u.TM FROM D1801DW u WITH (INDEX(IX_A, IX_B)) WHERE u.ADW = 2",
     Rows{{"690002"}}},
    {"UnknownIndexWorded", "SELECT u.TM FROM D1801DW u WITH (INDEX(IX_NONE)) WHERE u.ADW = 2", std::nullopt,
     "表 'D1801DW' (在 FROM 子句中指定)上的索引 'IX_NONE' 不存在。"},
};
INSTANTIATE_TEST_SUITE_P(IndexHints, EngineCases, ::testing::ValuesIn(kIndexHints), caseName);

// In MonthCloseIdiom, DATEDIFF(mm, 0, x) counts the months since the base date, and DATEADD(mm, n,
// 0) returns to the first of x's month; one more month then gives the first of the next month.
// MonthReopenIdiom's setup runs the close first, so its -1 lands back on the first of the starting
// month. HalfOpenRange uses >= and < so that a whole month is covered without naming its last
// instant.
const Case kDates[] = {
    {"HalfOpenRange", "select noid from d712 where (bdate>='2024-03-01') and (bdate<'2024-04-01') order by noid",
     Rows{{"10510000001"}, {"10510000002"}}},
    {"ShortDateAndTrailingBlankLiterals",
     "select noid from d712 where (bdate>='2024/3/1') and (bdate<'2024-4-1 ') order by noid",
     Rows{{"10510000001"}, {"10510000002"}}},
    {"ConvertStyle20YearMonthChineseAliases",
     "select convert(char(10),BDATE,20) as 开单日期, year(BDATE) as 年, month(BDATE) as 月, sum(S1) as 金额 "
     "from d712 group by convert(char(10),BDATE,20), year(BDATE), month(BDATE) order by 1",
     Rows{{"2024-03-01", "2024", "3", "3"}, {"2024-03-31", "2024", "3", "5"}, {"2024-04-01", "2024", "4", "6"}}},
    {"MonthCloseIdiom",
     "UPDATE sys_CO  SET CK_END_DATE = (SELECT DATEADD(m, 1, DATEADD(mm, DATEDIFF(mm, 0, (select CK_END_DATE "
     "from sys_CO)), 0))) ",
     std::nullopt, nullptr, "select convert(char(10),CK_END_DATE,20) from sys_co", Rows{{"2024-02-01"}}},
    {"MonthReopenIdiom",
     "UPDATE sys_CO  SET CK_END_DATE = (SELECT DATEADD(m, - 1, DATEADD(mm, DATEDIFF(mm, 0, (select CK_END_DATE "
     "from sys_CO)), 0))) ",
     std::nullopt, nullptr, "select convert(char(10),CK_END_DATE,20) from sys_co", Rows{{"2024-01-01"}},
     {"UPDATE sys_CO  SET CK_END_DATE = (SELECT DATEADD(m, 1, DATEADD(mm, DATEDIFF(mm, 0, (select CK_END_DATE "
      "from sys_CO)), 0))) "}},
    {"DatetimeNormalisedOnWrite", "update sys_co set CK_END_DATE='2024-3-5'", std::nullopt, nullptr,
     "select year(CK_END_DATE), month(CK_END_DATE), convert(char(10),CK_END_DATE,20) from sys_co",
     Rows{{"2024", "3", "2024-03-05"}}},
    {"BadDateRefused", "update sys_co set CK_END_DATE='2024-13-45'", std::nullopt, "日期"},
    // datetime keeps 1/300 second, smalldatetime the minute
    {"DayBoundTakesTheNextMidnight",
     "select noid from d712 where bdate >= '2024-03-31' and bdate <= '2024-03-31 23:59:59.999' order by noid",
     Rows{{"10510000002"}, {"10510000003"}}},
    {"DayBoundOfTheLastTick",
     "select noid from d712 where bdate between '2024-03-31' and '2024-03-31 23:59:59.997' order by noid",
     Rows{{"10510000002"}}},
    {"MillisecondsRoundToTicks",
     "select datepart(ms, convert(datetime, '2024-03-01 10:00:00.001')), datepart(ms, cast('2024-03-01 "
     "10:00:00.002' as datetime)), datepart(ms, convert(datetime, '2024-03-01 10:00:00.005')), datepart(ms, "
     "convert(datetime, '2024-03-01 10:00:00.994')), datepart(ms, convert(datetime, '2024-03-01 10:00:00.998'))",
     Rows{{"0", "3", "7", "993", "997"}}},
    {"NearlyMidnightIsTheNextDay",
     "select convert(char(19), convert(datetime, '2024-03-31 23:59:59.999'), 120), convert(char(10), "
     "dateadd(ms, -1, '2024-04-01'), 120), datepart(ms, dateadd(ms, -2, '2024-04-01'))",
     Rows{{"2024-04-01 00:00:00", "2024-04-01", "997"}}},
    {"WrittenValueRounds", "update sys_co set CK_END_DATE='2024-03-31 23:59:59.999'", std::nullopt, nullptr,
     "select convert(char(19), CK_END_DATE, 120), datepart(ms, CK_END_DATE) from sys_co",
     Rows{{"2024-04-01 00:00:00", "0"}}},
    {"ValueOfAnExpressionRounds",
     "update sys_co set CK_END_DATE = '2024-03-31 23:59:59.99' + substring('89', 2, 1)", std::nullopt, nullptr,
     "select convert(char(19), CK_END_DATE, 120) from sys_co", Rows{{"2024-04-01 00:00:00"}}},
    {"VariableRounds",
     "declare @d datetime set @d = '2024-03-01 10:00:00.998' select datepart(ms, @d), datepart(ms, dateadd(ms, 2, @d))",
     Rows{{"997", "0"}}},
    {"SmallDatetimeToTheMinute",
     "declare @a smalldatetime, @b smalldatetime set @a = '2024-03-01 10:20:29.998' set @b = '2024-03-01 "
     "10:20:29.999' select convert(char(19), @a, 120), convert(char(19), @b, 120), convert(char(19), "
     "convert(smalldatetime, '2024-03-31 23:59:30'), 120)",
     Rows{{"2024-03-01 10:20:00", "2024-03-01 10:21:00", "2024-04-01 00:00:00"}}},
    {"SmallDatetimeColumnToTheMinute",
     "create table #s (d smalldatetime) insert into #s values ('2024-03-01 10:20:45') insert into #s select bdate "
     "from d712 where noid = '10510000002' select convert(char(19), d, 120) from #s order by d",
     Rows{{"2024-03-01 10:21:00"}, {"2024-04-01 00:00:00"}}},
};
// datetime keeps ticks of 1/300 second, so .001 reads 0, .002 reads 3, .005 reads 7, .994 reads
// 993 and .998 reads 997, while .999 reaches the next midnight. That is why
// DayBoundTakesTheNextMidnight takes in 10510000003, whose bdate falls at that midnight, and
// DayBoundOfTheLastTick, which ends at .997, does not. smalldatetime rounds to the minute:
// 10:20:29.998 stays 10:20, but 10:20:29.999 becomes 10:21.
INSTANTIATE_TEST_SUITE_P(Dates, EngineCases, ::testing::ValuesIn(kDates), caseName);

const Case kDecimals[] = {
    {"ScaleRoundingOnWrite", "update d702 set vipm=vipm+0.1 where vipid='V001'", std::nullopt, nullptr,
     "select vipid from d702 where vipm<0.8", Rows{}},
    {"SumOfDecimalsCompared", "select noid from d8103 where (select sum(smoney) from d8103a) < 0.8", Rows{}},
    {"NoIntegerDivision", "select money/kc from d1801 where wl_id='A1'", Rows{{"2.5"}}},
    {"ConvertDecimal",
     "select convert(decimal(18,3),D1802.KC/D1801DW.ABASE) from D1802 inner join D1801DW on "
     "D1802.WL_ID=D1801DW.WL_ID where D1801DW.ADW=2",
     Rows{{"0.833"}}},
    {"DivisionByZeroIsAnError", "select 1/0", std::nullopt, "以零作除数"},
    {"DivisionByZeroRollsBack", "update d1801 set dj=money/kc where wl_id='A2'", std::nullopt, "以零作除数",
     "select dj from d1801 where wl_id='A2'", Rows{{"0"}}},
};
INSTANTIATE_TEST_SUITE_P(Decimals, EngineCases, ::testing::ValuesIn(kDecimals), caseName);

// Built-in functions and conversions, each with SQL Server's answer.
const Case kFunctions[] = {
    {"StrWithoutArgumentsCounted", "select str()", std::nullopt, "STR 函数要求有 1 至 3 个参数。"},
    {"LeftArgumentsCounted", "select left('abc')", std::nullopt, "LEFT 函数要求有 2 个参数。"},
    {"GetdateTakesNoArguments", "select getdate(1)", std::nullopt, "GETDATE 函数要求有 0 个参数。"},
    {"UnknownFunctionRefused", "select instr('abc', 'b')", std::nullopt, "'INSTR' 不是可以识别的 内置函数名称。"},
    {"RoundTruncatesWithThirdArgument", "select round(2.349, 2, 1), round(2.345, 2), round(-2.349, 2, 1)",
     Rows{{"2.34", "2.35", "-2.34"}}},
    {"ConvertIntFromText", "select convert(int, ' 12 '), cast('-7' as int), convert(int, ''), convert(int, 2.9)",
     Rows{{"12", "-7", "0", "2"}}},
    {"ConvertIntRefusesWord", "select convert(int, 'x')", std::nullopt,
     "在将 varchar 值 'x' 转换成数据类型 int 时失败。"},
    {"ConvertIntRefusesTrailingLetters", "select convert(int, '12abc')", std::nullopt,
     "在将 varchar 值 '12abc' 转换成数据类型 int 时失败。"},
    {"CastIntRefusesFraction", "select cast('1.5' as int)", std::nullopt,
     "在将 varchar 值 '1.5' 转换成数据类型 int 时失败。"},
    {"CastIntOfColumnChecksAtRunTime", "select cast(ck_name as int) from d1007", std::nullopt,
     "转换成数据类型 int 时失败"},
    {"CastFloatRefusesWord", "select cast('abc' as float)", std::nullopt, "从数据类型 varchar 转换为 float 时出错。"},
    {"CastFloatFromText", "select cast(' 2.5 ' as float), cast('1e3' as float)", Rows{{"2.5", "1000"}}},
    {"CastBitRefusesWord", "select cast('x' as bit)", std::nullopt, "在将 varchar 值 'x' 转换成数据类型 bit 时失败。"},
    {"CastBitFromText", "select cast('true' as bit), cast('0' as bit), cast(' 2' as bit), cast(0.5 as bit)",
     Rows{{"1", "0", "1", "1"}}},
    {"ConvertDecimalRefusesWord", "select convert(decimal(18,2), 'abc')", std::nullopt,
     "从数据类型 varchar 转换为 numeric 时出错。"},
    {"ConvertDecimalRounds", "select convert(decimal(18,2), '2.345'), convert(decimal(18,1), 2.25)",
     Rows{{"2.35", "2.3"}}},
    {"ConvertDecimalOverflow", "select convert(decimal(4,2), 123)", std::nullopt,
     "将 int 转换为数据类型 numeric 时出现算术溢出错误。"},
    {"ConvertMoneyRefusesWord", "select convert(money, 'abc')", std::nullopt, "无法将 char 值转换为 money"},
    {"TryConvertGivesNull", "select try_convert(int, 'x'), try_convert(decimal(9,2), '1.5')",
     Rows{{"NULL", "1.5"}}},
    {"FailedConversionFailsTheBatch", "update d1007 set ck_name='y' where ck_id='01' select convert(int, 'x')",
     std::nullopt, "转换成数据类型 int 时失败", "select ck_name from d1007 where ck_id='01'", Rows{{"总店"}}},
    {"ConversionInUntakenBranchIsNoError", "if 1 = 0 select convert(int, 'x') else select 1", Rows{{"1"}}},
    {"IntColumnRefusesFractionText", "update d712 set t='1.5' where noid='10510000001'", std::nullopt,
     "在将 varchar 值 '1.5' 转换成数据类型 int 时失败。"},
};
INSTANTIATE_TEST_SUITE_P(Functions, EngineCases, ::testing::ValuesIn(kFunctions), caseName);

// A prefix joined by literal concatenation in front of a case's SELECT: a table variable holding
// the rows (1, 1.50, 1.5) and (2, 2.25, 2.25). It ends in a blank so that the following SELECT
// stays a separate word.
#define TWO_ROWS                                                                                                  \
    "declare @t table (i int, d decimal(10,2), m money) insert into @t values (1, 1.50, 1.5) insert into @t " \
    "values (2, 2.25, 2.25) "

// Result types and values of aggregates, string functions and arithmetic as SQL Server gives them.
const Case kAnswers[] = {
    {"AvgOfIntIsInt", TWO_ROWS "select avg(i), sum(i), count(i), min(d), max(i) from @t",
     Rows{{"1", "3", "2", "1.5", "2"}}},
    {"AvgOfNegativeIntTruncatesTowardZero", "declare @t table (i int) insert into @t values (-1) insert into @t "
     "values (-2) select avg(i) from @t", Rows{{"-1"}}},
    {"DecimalAggregatesKeepTheirScale",
     TWO_ROWS "select convert(varchar(20), avg(d)), convert(varchar(20), sum(d)), convert(varchar(20), avg(m)) "
     "from @t", Rows{{"1.875000", "3.75", "1.88"}}},
    {"SumOfTextRefused", "select sum(ck_name) from d1007", std::nullopt, "操作数数据类型 varchar 对于 sum 运算符无效。"},
    {"CharindexHonoursStart",
     "select charindex('b', 'abcabc'), charindex('b', 'abcabc', 3), charindex('x', 'abc'), charindex('', 'abc'), "
     "charindex('c', 'abc', -5)",
     Rows{{"2", "5", "0", "0", "3"}}},
    {"StrRightAlignsAndRounds",
     "select str(123.456, 7, 2), str(123.456), str(-2.5), str(123456, 3), str(1234.5678, 6, 2), str(null)",
     Rows{{" 123.46", "       123", "        -3", "***", "1234.6", "NULL"}}},
    {"RightAndLeft", "declare @n int set @n = 2 select right('abcdef', @n), right('abc', 5), right('abc', 0), "
     "left('abcdef', @n), left('饮料abc', 3)",
     Rows{{"ef", "abc", "", "ab", "饮料a"}}},
    {"RightRefusesNegativeLength", "select right('abc', -1)", std::nullopt, "传递给 RIGHT 函数的长度参数无效。"},
    {"SubstringStartBelowOne",
     "select substring('abc', -1, 3), substring('abc', 0, 2), substring('abcdef', 2, 3), substring('abc', 5, 1)",
     Rows{{"a", "a", "bcd", ""}}},
    {"SubstringRefusesNegativeLength", "declare @n int set @n = -1 select substring('abc', 1, @n)", std::nullopt,
     "传递给 SUBSTRING 函数的长度参数无效。"},
    {"DecimalDivisionScale",
     "select convert(varchar(20), 1.0/3), convert(varchar(20), 2.0/3), 1/3, convert(varchar(20), 10/4.0)",
     Rows{{"0.333333", "0.666666", "0", "2.500000"}}},
    {"DecimalSumAndProductScale",
     "select convert(varchar(20), 1.50 + 2.250), convert(varchar(20), 2.5 * 2.0), convert(varchar(20), 0.1 * 3)",
     Rows{{"3.750", "5.00", "0.3"}}},
    {"MoneyToTextHasTwoDecimals",
     "declare @m money set @m = 1234.5678 select convert(varchar(20), @m), convert(varchar(20), @m * 2)",
     Rows{{"1234.57", "2469.14"}}},
    {"DecimalToTextKeepsScale", "select convert(varchar(20), convert(decimal(10,3), 1.5))", Rows{{"1.500"}}},
    {"IsnullTakesTheFirstType",
     "declare @i int declare @s varchar(3) select isnull(@i, 2.7), isnull(@s, 'abcdef'), isnull(null, 2.7)",
     Rows{{"2", "abc", "2.7"}}},
    {"CoalesceAndCaseByPrecedence",
     "select convert(varchar(10), coalesce(null, 1, 2.5)), convert(varchar(10), case when 1 = 1 then 1 else 2.50 "
     "end)",
     Rows{{"1.0", "1.00"}}},
    {"SearchesIgnoreCase",
     "select charindex('B', 'abc'), replace('aBcb', 'b', 'x'), patindex('%[0-9]%', 'ab12'), patindex('%C', 'abc'), "
     "patindex('b%', 'abc')",
     Rows{{"2", "axcx", "3", "3", "0"}}},
    {"LikeClassesBlanksAndEscape",
     "select case when 'abc  ' like 'abc' then 1 else 0 end, case when 'ABC' like 'a%' then 1 else 0 end, case "
     "when 'b' like '[a-c]' then 1 else 0 end, case when 'b' like '[^a-c]' then 1 else 0 end, case when '10%' "
     "like '10!%' escape '!' then 1 else 0 end, case when '100' like '10!%' escape '!' then 1 else 0 end, case "
     "when 'abc' like 'abc ' then 1 else 0 end, case when 'x' like '[xyz]' then 1 else 0 end",
     Rows{{"1", "1", "1", "0", "1", "0", "0", "1"}}},
    {"IntegerBeyondIntIsNumeric", "select 3000000000 / 7000, 2147483647 / 2, convert(varchar(20), 10510000001)",
     Rows{{"428571.428571", "1073741823", "10510000001"}}},
    {"NumberLongerThanItsText", "select convert(varchar(3), 12345), convert(char(2), 5), convert(varchar(4), -12)",
     Rows{{"*", "5 ", "-12"}}},
    {"DecimalLongerThanItsTextRefused", "select convert(varchar(4), 123.45)", std::nullopt,
     "将 numeric 转换为数据类型 varchar 时出现算术溢出错误。"},
    {"ModuloOfDecimals", "select 5.5 % 2, 7 % 3, -7 % 3", Rows{{"1.5", "1", "-1"}}},
    {"MoneyStyles",
     "declare @m money set @m = 1234567.891 select convert(varchar(20), @m, 1), convert(varchar(20), @m, 2), "
     "convert(varchar(20), -@m, 1)",
     Rows{{"1,234,567.89", "1234567.8910", "-1,234,567.89"}}},
    {"MoneyStyleUnknownRefused", "declare @m money set @m = 1 select convert(varchar(20), @m, 3)", std::nullopt,
     "3 不是有效的样式号"},
    {"DatetimeStyleYearFirst", "select convert(char(10), convert(datetime, '20240301', 112), 20)",
     Rows{{"2024-03-01"}}},
    {"DatetimeStyleDayFirstRefused", "select convert(datetime, '01/03/2024', 103)", std::nullopt, "样式 103"},
    {"LikeOnDatetimeMatchesStyleZeroText",
     "select count(*) from d712 where bdate like 'Mar%2024%' and bdate not like '2024%'", Rows{{"2"}}},
    {"LikeOverColumns",
     "select ck_id from d1007 where ck_name like '总%' and ck_id like '0[0-9]' and ck_id not like '%2'",
     Rows{{"01"}}},
    {"AliasedTableInASubqueryLeavesItsNameToTheOuterQuery",
     "select ck_id, (select count(*) from d1007 x where x.ck_id >= D1007.ck_id) from d1007 order by ck_id",
     Rows{{"01", "2"}, {"02", "1"}}},
};
// Traced from TWO_ROWS: avg(i) is (1+2)/2 truncated to the int 1, avg(d) is 1.875 shown at scale
// 6, and avg(m) is the money value 1.88. str(123.456) defaults to length 10 with no decimals,
// giving 123 right-aligned, and str(123456, 3) does not fit, giving ***. 3000000000 exceeds int,
// so it is numeric and /7000 keeps its decimals, while 2147483647 / 2 stays integer. An int too
// long for varchar(3) becomes '*', but a decimal that is too long is an overflow error.
INSTANTIATE_TEST_SUITE_P(Answers, EngineCases, ::testing::ValuesIn(kAnswers), caseName);

// Text compares without case and trailing blanks wherever SQL Server compares
// it, not only between plain columns.
const char *const kLowerCaseShop = "INSERT INTO d1007 (ck_id, ck_name, pym) VALUES ('03', '总店', 'zd ')";
// kLowerCaseShop adds shop 03 with shop 01's name and a pym of 'zd ', which matches shop 01's pym
// under the collation. So DISTINCT ck_name + pym counts 2 over three rows, and GROUP BY gives
// groups of 2 and 1.
const Case kCollation[] = {
    {"DistinctOfLiterals",
     "SELECT COUNT(*) FROM (SELECT DISTINCT x FROM (SELECT 'a' AS x UNION ALL SELECT 'A' UNION ALL SELECT 'a ') t) d",
     Rows{{"1"}}},
    {"DistinctOfExpression", "SELECT COUNT(*) FROM (SELECT DISTINCT ck_name + pym AS k FROM d1007) d", Rows{{"2"}},
     nullptr, nullptr, {}, {kLowerCaseShop}},
    {"GroupByExpression", "SELECT COUNT(*) FROM d1007 GROUP BY ck_name + pym ORDER BY 1 DESC", Rows{{"2"}, {"1"}},
     nullptr, nullptr, {}, {kLowerCaseShop}},
    {"UnionOfLiterals", "SELECT COUNT(*) FROM (SELECT 'abc' AS a UNION SELECT 'ABC ') t", Rows{{"1"}}},
    {"UnionLiteralBeforeColumn", "SELECT COUNT(*) FROM (SELECT 'zd' AS a UNION SELECT pym FROM d1007) t",
     Rows{{"2"}}},
    {"SimpleCaseOfExpression", "SELECT CASE upper(pym) WHEN 'zd' THEN 1 ELSE 0 END FROM d1007 WHERE ck_id = '01'",
     Rows{{"1"}}},
    {"SimpleCaseOfVariable", "DECLARE @s varchar(5) SET @s = 'Zd ' SELECT CASE @s WHEN 'zd' THEN 1 ELSE 0 END",
     Rows{{"1"}}},
    {"InListOfExpression", "SELECT ck_id FROM d1007 WHERE upper(pym) IN ('zd', 'x')", Rows{{"01"}}},
    {"VariableInColumnList", "DECLARE @s varchar(5) SET @s = 'Fd' SELECT ck_id FROM d1007 WHERE @s IN (pym, oid)",
     Rows{{"02"}}},
    {"ExpressionEqualsVariable", "DECLARE @s varchar(10) SET @s = 'zd' SELECT ck_id FROM d1007 WHERE pym + '' = @s",
     Rows{{"01"}}},
    {"BetweenOfExpression", "SELECT ck_id FROM d1007 WHERE pym + '' BETWEEN 'fa' AND 'fz'", Rows{{"02"}}},
    {"MinMaxOfTextExpression", "SELECT MIN(x + ''), MAX(x + '') FROM (SELECT 'B' AS x UNION ALL SELECT 'a') t",
     Rows{{"a", "B"}}},
    {"OrderByExpression", "SELECT x FROM (SELECT 'B' AS x UNION ALL SELECT 'a') t ORDER BY x + ''",
     Rows{{"a"}, {"B"}}},
};
// Literals, expressions and variables follow the same rule as columns: 'a', 'A' and 'a ' make one
// DISTINCT value, and MIN and MAX of 'B' and 'a' give a and B because case is ignored when
// ordering.
INSTANTIATE_TEST_SUITE_P(Collation, EngineCases, ::testing::ValuesIn(kCollation), caseName);

// Checks the declared type and scale of each result column, not only its text.
TEST(Engine, AggregateColumnsTypedAsSqlServerTypesThem)
{
    Fixture f;
    CallResult r = f.run(TWO_ROWS "select avg(i) as a, sum(d) as s, avg(d) as ad, count(*) as c, max(m) as m, "
                                  "1.0/3 as q from @t");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(r.rows.has_value());
    struct Expected {
        ColumnType type;
        int scale;
    };
    // A scale of -1 marks the columns that are not decimal. avg(i) stays Integer; sum(d) keeps d's
    // scale 2 while avg(d) widens to 6; max(m) over money is Decimal with scale 4; 1.0/3 has scale
    // 6, matching the 0.333333 in DecimalDivisionScale.
    const Expected expected[] = {{ColumnType::Integer, -1}, {ColumnType::Decimal, 2}, {ColumnType::Decimal, 6},
                                 {ColumnType::Integer, -1}, {ColumnType::Decimal, 4}, {ColumnType::Decimal, 6}};
    // ASSERT first, so the loop never indexes past the returned columns.
    ASSERT_EQ(r.rows->columns.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(r.rows->columns[i].type, expected[i].type) << r.rows->columns[i].name.toStdString();
        EXPECT_EQ(r.rows->columns[i].scale, expected[i].scale) << r.rows->columns[i].name.toStdString();
    }
}

// getdate must read the clock passed in OpenOptions, so this test opens a database of its own
// instead of using a Fixture.
TEST(Engine, GetdateIsTypedAndFromTheClock)
{
    QTemporaryDir dir;
    OpenOptions o;
    o.create = true;
    // The expected value on the last line is the time this FixedClock reports, so changing one
    // requires changing the other.
    o.clock = std::make_shared<FixedClock>();
    auto db = Database::open(dir.filePath("c.db"), o);
    auto s = db->newSession();
    CallResult r = s->run("SELECT getdate() as D");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.rows->columns.size(), 1u);
    // The alias comes back with its written case.
    EXPECT_EQ(r.rows->columns[0].name, "D");
    EXPECT_EQ(r.rows->columns[0].type, ColumnType::DateTime);
    EXPECT_EQ(r.rows->rows[0][0].toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
}

// Column types follow the sources: wl_id is text, kc is decimal with scale 3 and wl_ys is integer;
// convert(bit, 1) is Boolean, and the scalar subquery keeps bdate's DateTime.
TEST(Engine, ResultColumnsAreTyped)
{
    Fixture f;
    CallResult r = f.run("select wl_id, kc, wl_ys, convert(bit,1) as t, (select bdate from d712 where "
                         "noid='10510000001') as d from d1801 where wl_id='A1'");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto &c = r.rows->columns;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].type, ColumnType::Text);
    EXPECT_EQ(c[1].type, ColumnType::Decimal);
    EXPECT_EQ(c[1].scale, 3);
    EXPECT_EQ(c[2].type, ColumnType::Integer);
    EXPECT_EQ(c[3].type, ColumnType::Boolean);
    EXPECT_EQ(c[4].type, ColumnType::DateTime);
    EXPECT_EQ(r.rows->rows[0][3].toBool(), true);
}

TEST(Engine, BinaryLiteralsAreBytes)
{
    Fixture f;
    // As a value, with an odd digit count, empty, and stored and read back.
    CallResult r = f.run("select 0x41420A, 0X1, 0x");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.rows->rows.size(), 1u);
    const auto &row = r.rows->rows[0];
    EXPECT_EQ(row[0].toByteArray(), QByteArray("AB\n"));
    EXPECT_EQ(row[1].toByteArray(), QByteArray("\x01", 1));
    EXPECT_EQ(row[2].toByteArray(), QByteArray());
    // 20000 bytes filled with i * 7 truncated to char; since 7 and 256 share no factor, every byte
    // value appears, and the literal runs to 40000 hex digits.
    QByteArray big(20000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    // Semicolons separate the statements. The row starts with a two-byte value, so the UPDATE must
    // replace it with all 20000 bytes in the image column of the temporary table.
    r = f.session->run("CREATE TABLE #pict (id int, p image); INSERT INTO #pict VALUES (1, 0x00FF); UPDATE #pict SET p=0x" +
                       QString::fromLatin1(big.toHex().toUpper()) + " WHERE id=1; SELECT p FROM #pict");
    // left(200) keeps the printed error short in case it repeats the long batch.
    ASSERT_TRUE(r.ok) << r.error.left(200).toStdString();
    ASSERT_EQ(r.rows->rows.size(), 1u);
    // The image value comes back typed as Blob and equal to big, byte for byte.
    EXPECT_EQ(r.rows->columns[0].type, ColumnType::Blob);
    EXPECT_EQ(r.rows->rows[0][0].toByteArray(), big);
}

} // namespace
