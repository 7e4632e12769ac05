// The engine against a real database built by the schema loader from the
// fixture files: one table of cases per feature.
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/engine_testing.h"
#include "tests/support/qt_printers.h"
#include "tests/support/result_rows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

using namespace tovix::sql;

namespace {

using tovix::testing::cellText;
using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::show;

// A Clock whose now() never moves, so a database opened with it gives getdate() one value that a
// test can compare exactly.
class FixedClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)); }
};

// One fresh database per use: a file in its own temporary directory, built from the fixture schema
// and seed scripts, with one session on it. Tests needing another connection call
// db->newSession(); tests that reopen the file reset session before db, as the destructor does.
class Fixture {
public:
    // Members are initialised in declaration order, so dir already exists when the body asks it
    // for a path; destruction runs the other way, closing the session, then the database, before
    // the directory and its file are removed.
    Fixture()
    {
        path = dir.filePath(QStringLiteral("pos.db"));
        // Only a fixture creates its file; reopening the same path elsewhere passes no options.
        OpenOptions o;
        o.create = true;
        db = Database::open(path, o);
        // Used inside QStringLiteral, so the macro must expand to a string literal.
        const QString base = QStringLiteral(TOVIX_SQL_FIXTURE_DIR);
        // The scripts load in the order listed, schema before seed, so the seed can fill the
        // tables the first script defines.
        db->loadSchema({base + QStringLiteral("/fixture.sql"), base + QStringLiteral("/seed.sql")});
        // Taken after loading, so every run() goes to a database that already holds the seed rows
        // the case tables expect.
        session = db->newSession();
    }

    // Takes UTF-8 so the Chinese literals and names in the case tables reach the engine intact.
    CallResult run(const char *sql) { return session->run(QString::fromUtf8(sql)); }

    // For queries whose success is assumed: a failure is recorded with the SQL and the error but,
    // being EXPECT rather than ASSERT, does not stop the test, and the caller then compares
    // against empty Rows.
    Rows rows(const char *sql)
    {
        CallResult r = run(sql);
        EXPECT_TRUE(r.ok) << sql << "\n -> " << r.error.toStdString();
        // A call that succeeds without a result set, such as a plain update, also yields empty
        // Rows.
        return r.rows ? rowsOf(*r.rows) : Rows{};
    }

    // Declared first so the directory is built before path and removed last, after the database is
    // closed.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;
};

// ---------------------------------------------------------------------------
// Case table: setup batches (each must succeed), the batch under test, its
// expected rows or error, and a check query of the side effect.

struct Case {
    // Also the gtest name of the case through caseName, so it must be unique within its table and
    // made only of letters, digits and underscores.
    const char *name;
    // The batch under test, run once through the fixture's session after every setup batch.
    const char *sql;
    // std::nullopt leaves the returned rows unchecked; cases that test only an error or a side
    // effect are written that way.
    std::optional<Rows> rows;          // expected rows of the call
    // When set, the call must fail and its message must contain this text; rows is then ignored.
    const char *error = nullptr;       // expected text inside the error
    // Runs whether the call failed or not, so it also proves that a failed batch left nothing
    // behind.
    const char *check = nullptr;       // check query after the call
    // Compared only when check is set; the default empty Rows expects the check query to return
    // nothing.
    Rows checkRows = {};
    // Run in order on the same fresh database before sql; any failure ends the case. Fields are
    // positional, so a case that needs setup spells out every field before it, hence the runs of
    // std::nullopt, nullptr, nullptr, {} in the tables.
    std::vector<const char *> setup = {};
};

// Lets gtest print a failing parameter as its name instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const Case &c) { return os << c.name; }

// Parameterised over Case; each INSTANTIATE_TEST_SUITE_P below feeds it one table under its own
// prefix.
class EngineCases : public ::testing::TestWithParam<Case> {};

TEST_P(EngineCases, Runs)
{
    const Case &c = GetParam();
    // A new Fixture per case, so no case sees another's writes.
    Fixture f;
    for (const char *s : c.setup) {
        CallResult r = f.run(s);
        // ASSERT rather than EXPECT: a failed setup ends the case at once, so later expectations
        // never rest on half-made data.
        ASSERT_TRUE(r.ok) << s << " -> " << r.error.toStdString();
    }
    CallResult r = f.run(c.sql);
    if (c.error) {
        ASSERT_FALSE(r.ok) << "expected failure: " << c.sql;
        EXPECT_NE(r.error.indexOf(QString::fromUtf8(c.error)), -1) << r.error.toStdString();
        // Other tests show resultText() reading "Y" after a successful call; this keeps a failing
        // call from also reporting success in its text.
        EXPECT_NE(r.resultText(), QStringLiteral("Y"));
    } else {
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Only cases with rows set have their result compared; the rest need only a successful
        // call.
        if (c.rows) {
            ASSERT_TRUE(r.rows.has_value());
            // rowsOf turns each cell into text, a null into "NULL", which is why every expected
            // cell in the tables is a string.
            Rows got = rowsOf(*r.rows);
            EXPECT_EQ(got, *c.rows) << "got " << show(got) << " expected " << show(*c.rows);
        }
    }
    // Runs after a failure too, which is how the rollback cases show that nothing stayed.
    if (c.check) {
        Rows got = f.rows(c.check);
        EXPECT_EQ(got, c.checkRows) << "got " << show(got) << " expected " << show(c.checkRows);
    }
}

// Gives names such as Typing/EngineCases.Runs/CaseInsensitiveLogin, prefix from the instantiation
// and suffix from Case::name.
std::string caseName(const ::testing::TestParamInfo<Case> &info) { return info.param.name; }

// Text compares without case or trailing blanks: 'admin' finds the row whose id comes back as
// ADMIN, and '01  ' finds shop 01. + adds when one side is a number (MAX(ZD_ID) + 1 gives 106, so
// the largest ZD_ID is 105) and concatenates two texts; one NULL operand makes the whole
// concatenation NULL, which isnull avoids. A DELETE keyed on WL_ID + CK_ID leaves one stock row,
// and 'x' + 1 must fail with a conversion error rather than give a value.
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
// QuotedNumbersIntoColumns shows quoted numbers converting on write: vipf + (-5) reads back 95, so
// vipf held 100; the leading blanks of '     12.50' and leading zeros of '020.00' are dropped, and
// the values read back as 12.5 and 20.
INSTANTIATE_TEST_SUITE_P(Typing, EngineCases, ::testing::ValuesIn(kCollationAndTyping), caseName);

// TOP with ORDER BY inside a derived table picks the two highest NOIDs and the outer ORDER BY
// sorts them ascending. In the UNION case TOP 0 adds nothing, the two TOP 1 members add one row
// each, and ORDER BY ID applies to the whole union. In nested joins an ON may follow the inner
// joins it encloses. A blank after a dot, bracketed names with no space before them and a LIMIT
// inside a derived table must all parse.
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
    {"EmptyGroupByFails", "select wl_id from d1801 group by ", std::nullopt, "附近有语法错误"},
    {"UnknownColumnWorded", "select nosuch from d1801", std::nullopt, "列名 'nosuch' 无效"},
    {"UnknownTableWorded", "select * from nosuch", std::nullopt, "对象名 'nosuch' 无效"},
};
// The last three cases pin the wording of errors: an empty GROUP BY gives the syntax-error text,
// and an unknown column or table is named, quoted, in its message. InBetweenAndExists also
// compares dates written without zero padding.
INSTANTIATE_TEST_SUITE_P(Select, EngineCases, ::testing::ValuesIn(kSelectForms), caseName);

// Date literals in several spellings act as datetimes: '2024/3/1' and '2024-4-1 ' with a trailing
// blank select the same two bills as the padded forms. Style 20 of convert gives yyyy-mm-dd in its
// first ten characters, so grouping on it splits bills by day, and ORDER BY 1 sorts on that text.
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
};
// DATEDIFF(mm, 0, d) counts months from day zero and DATEADD(mm, that count, 0) turns it back into
// the first of d's month; one month is then added. The check expects 2024-02-01, so the seeded end
// date lies in January 2024. MonthReopenIdiom runs the close as setup, reaching 2024-02-01, then
// steps back to 2024-01-01. '2024-3-5' is stored normalised so year, month and style 20 agree, and
// month 13, day 45 must be refused.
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
// Dividing by zero is an error, not NULL. In the update case the divisor is kc, so A2's kc is
// zero; the check shows dj still 0, so the failed update changed nothing.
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
// Argument counts are checked per function and an unknown name is refused. round with a third
// argument truncates: 2.349 gives 2.34 and -2.349 gives -2.34, while round(2.345, 2) gives 2.35.
// convert to int trims blanks, reads '' as 0 and cuts 2.9 to 2 but refuses 'x', '12abc' and '1.5'.
// bit takes any non-zero as 1. decimal rounds 2.345 to 2.35 and 2.25 to 2.3, and 123 overflows
// decimal(4,2). try_convert gives NULL instead of failing; a failed conversion undoes the earlier
// update in its batch, and one in an untaken IF branch is never evaluated.
INSTANTIATE_TEST_SUITE_P(Functions, EngineCases, ::testing::ValuesIn(kFunctions), caseName);

// Shared prefix: a table variable @t with rows (1, 1.50, 1.5) and (2, 2.25, 2.25) in int,
// decimal(10,2) and money columns, ending in a blank so the SELECT glued on after it stays a
// separate statement. Over it avg(i) is 3/2 cut to 1, avg(d) is 3.75/2 = 1.875 kept at scale 6
// (1.875000), sum(d) keeps scale 2 (3.75), and avg(m) stays money, printed with two decimals as
// 1.88. With -1 and -2, avg truncates toward zero to -1.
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
     Rows{{"*", "5", "-12"}}},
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
// charindex starting at 3 finds the second 'b' at 5, treats a start of -5 as 1 and an empty search
// as 0. str pads to ten characters by default, rounds -2.5 to -3 and gives *** when 123456 cannot
// fit in three. substring from -1 for 3 covers positions -1, 0 and 1, leaving 'a'. Decimal
// division keeps six decimals and cuts rather than rounds: 2.0/3 is 0.666666. isnull takes its
// first argument's type, so 2.7 becomes int 2. LIKE ignores trailing blanks in the value but not
// in the pattern.
INSTANTIATE_TEST_SUITE_P(Answers, EngineCases, ::testing::ValuesIn(kAnswers), caseName);

// Batches of several statements, each run as one call that succeeds or fails whole. Both IF cases
// run the same text; only the setup setting ck_qs = 1 sends the second to the view branch, which
// gives admin one shop. RAISERROR fires because after the update A1 has more than one unit row
// with T = 1, and the check shows the update undone. In the primary-key case the first INSERT is
// fine and the second reuses NOID 10510000001, so the error names PK_D712 and the first row is
// gone too.
const Case kBatches[] = {
    {"IfElseReturnsChosenBranch",
     "if exists (select top 1 ck_qs from sys_co  where ck_qs=1) select CK_ID, CK_NAME FROM VIEW_CK  where "
     "(user_id='admin')  else select ck_id,ck_name from d1007 ",
     Rows{{"01", "总店"}, {"02", "分店"}}},
    {"IfElseOtherBranch",
     "if exists (select top 1 ck_qs from sys_co  where ck_qs=1) select CK_ID, CK_NAME FROM VIEW_CK  where "
     "(user_id='admin')  else select ck_id,ck_name from d1007 ",
     Rows{{"01", "总店"}}, nullptr, nullptr, {}, {"update sys_co set ck_qs=1"}},
    {"RaiserrorAbortsAndRollsBack",
     "update d1801dw set t=1 where adw=2;if EXISTS( select c from ( SELECT COUNT(*) AS c FROM D1801DW WHERE (T "
     "= 1) AND (WL_ID = 'A1')GROUP BY T) t where c>1) RAISERROR ('当您把一个已引用的主单位替换时会出现此错误!请把主"
     "单位还原回更改前的值', 16, 1,NULL ,NULL ); ",
     std::nullopt, "当您把一个已引用的主单位替换时会出现此错误!请把主单位还原回更改前的值",
     "select t from d1801dw where adw=2", Rows{{"0"}}},
    {"PrimaryKeyTextAndWholeBatchRolledBack",
     "INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, DJ,ODJ,i, MONEY, ZK, NOTE) VALUES "
     "('10510000009','A2','1','3','01','1','5','5','0','5','1',' ');INSERT INTO D712 "
     "(NOID,CK_ID,ZD_ID,CLASSID,VIPID,VIPF,yw_id,BDATE,USER_ID,S1,S2,S3,S4,S5,S6,S7,NOTE) VALUES "
     "('10510000001','01','105','1',NULL,0,NULL,'2024-03-02 10:00:00','ADMIN',5,0,0,0,0,5,0,NULL);",
     std::nullopt, "PK_D712", "select count(*) from d712a where noid='10510000009'", Rows{{"0"}}},
    {"NotNullWorded", "insert into d1007 (ck_name) values ('x')", std::nullopt, "不能将值 NULL 插入列 'CK_ID'"},
    {"StatementsWithoutSeparators",
     "Update D1007 set CK_NAME='东店' where CK_ID='02'insert into D1004 ValueS('03','日用','','Z','RY')",
     std::nullopt, nullptr,
     "select ck_name from d1007 where ck_id='02' union all select class_name from d1004 where class_id='03'",
     Rows{{"东店"}, {"日用"}}},
    {"FirstResultAndTempDropped",
     "SELECT CK_ID INTO #TCK  FROM D1007; select count(*) as n from #TCK;DROP TABLE #TCK ", Rows{{"2"}}},
    {"DefaultsFilled",
     "INSERT INTO D712 (NOID, CK_ID, ZD_ID, BDATE, S1) VALUES ('10510000004','01','105','2024-03-02 10:00:00',1)",
     std::nullopt, nullptr, "select T, F, TJ, case when RDATE is null then 0 else 1 end from d712 where noid='10510000004'",
     Rows{{"0", "1", "0", "1"}}},
    {"PositionalInsertAndDateNormalised",
     "INSERT INTO D704 VALUES(0,'01','1','1','','0','0','0','0','0','2024-03-01','2024-03-31');", std::nullopt,
     nullptr, "select FINDEX, I, T, BDATE from D704", Rows{{"0", "1", "1", "2024-03-01 00:00:00"}}},
    {"PositionalInsertSelect",
     "INSERT INTO D713 SELECT '10001-' + CK_ID AS NOID, CK_ID, GETDATE(), 'user', NULL FROM (SELECT D712A.CK_ID "
     "FROM D712A GROUP BY D712A.CK_ID) TMP ;",
     std::nullopt, nullptr, "select noid, ck_id, user_id from d713", Rows{{"10001-01", "01", "user"}}},
    {"DeleteWithoutFrom",
     "insert into sys_back (bdate, path) values(getdate(),'/tmp/x');delete sys_back where noid='1'", std::nullopt,
     nullptr, "select count(*) from sys_back", Rows{{"0"}}},
    {"UpdateFromWithQualifiedSet",
     "UPDATE D8102A SET DJ=M.DJ*D.ABASE,MONEY=D8102A.SL*M.DJ*D.ABASE FROM D1801 M,d1801dw D WHERE "
     "(D8102A.WL_ID=M.WL_ID) AND D8102A.ADW=D.ADW AND (NOID='S1');update d1801 set d1801.kc = d1801.kc-1 where "
     "d1801.wl_id='A1'",
     std::nullopt, nullptr, "select dj, money from d8102a union all select kc, 0 from d1801 where wl_id='A1'",
     Rows{{"2.5", "2.5"}, {"9", "0"}}},
    {"UpdateFromAliasedTarget",
     "update T set KC = T.KC + 1 FROM D1802 T INNER JOIN D1007 C ON C.CK_ID = T.CK_ID WHERE T.WL_ID = 'A1'",
     std::nullopt, nullptr, "select kc from d1802 where wl_id='A1'", Rows{{"11"}}},
    {"QuirkyUpdateCountsRows",
     "DECLARE @i int Set @i = 0 Update D1801IMP Set @i = @i + 1,b "
     "='01'+substring(convert(varchar(10),1000000000+@i),5,6) where e='饮料'",
     std::nullopt, nullptr, "select c, b from d1801imp order by c",
     Rows{{"c1", "01000001"}, {"c2", "01000002"}, {"c3", "NULL"}, {"c4", "01000003"}}},
    {"CreateTempUpdateFrom",
     "CREATE TABLE #tmp (idd int identity(1,1), wl_id varchar(20), s1 decimal(18,2) NULL) insert into "
     "#tmp(wl_id) SELECT wl_id FROM d1801 where kc>0; update #tmp set s1=m.sl from (SELECT wl_id, SUM(SL) AS SL "
     "FROM d712a group by wl_id) m where #tmp.wl_id=m.wl_id; SELECT * FROM #tmp;drop table #tmp",
     Rows{{"1", "A1", "2"}}},
    {"TableVariable",
     "DECLARE @TMP TABLE (wl_id varchar(20), kc decimal(18,2)) insert into @tmp(wl_id,kc) SELECT wl_id,kc FROM "
     "d1802 SELECT * FROM @tmp ORDER BY WL_ID",
     Rows{{"A1", "10"}, {"A2", "0"}}},
    {"UnknownProcedure", "EXEC SYS_NOPE", std::nullopt, "找不到存储过程 'SYS_NOPE'"},
    {"UndeclaredVariable", "set @x = 1", std::nullopt, "必须声明标量变量"},
    {"BadInputNeverPartial", "insert into d1007 (ck_id, ck_name) values ('09','x');select * from d1007 where",
     std::nullopt, "附近有语法错误", "select count(*) from d1007 where ck_id='09'", Rows{{"0"}}},
    {"IntColumnRefusesText", "update d712 set t='abc' where noid='10510000001'", std::nullopt, "abc"},
};
// Statements may follow each other with no separator ('02'insert), a # table made by SELECT INTO
// is dropped in the same call, defaults fill T, F, TJ and RDATE, and positional inserts store
// dates as yyyy-mm-dd hh:mm:ss. In QuirkyUpdateCountsRows @i grows by one per updated row and b is
// '01' plus six characters of 1000000000 + @i from position 5: for @i = 1 that gives '01' +
// '000001'; c3 is not matched and stays NULL. A syntax error anywhere means nothing in the batch
// is applied.
INSTANTIATE_TEST_SUITE_P(Batches, EngineCases, ::testing::ValuesIn(kBatches), caseName);

// Assignments to variables and parameters convert to the declared type.
const Case kAssignment[] = {
    {"VarcharCutToLength", "DECLARE @s varchar(3) SET @s = 'abcdef' SELECT @s", Rows{{"abc"}}},
    {"DeclareInitialiserCut", "DECLARE @s varchar(3) = 'abcdef', @c char(2) = 'xyz' SELECT @s, @c",
     Rows{{"abc", "xy"}}},
    {"VarcharCountsCodePageBytes", "DECLARE @s varchar(5) SET @s = '中文字符' SELECT @s", Rows{{"中文"}}},
    {"NvarcharCountsCharacters", "DECLARE @s nvarchar(3) SET @s = N'中文字符' SELECT @s", Rows{{"中文字"}}},
    {"VarcharWithoutLengthHoldsOne", "DECLARE @s varchar SET @s = 'abc' SELECT @s", Rows{{"a"}}},
    {"NumberToTextVariable", "DECLARE @s varchar(10), @d decimal(18,2) SET @d = 1.5 SET @s = @d SELECT @s, 12 + @s",
     Rows{{"1.50", "13.5"}}},
    {"IntFromTextWithBlanks", "DECLARE @i int SET @i = ' 12 ' SELECT @i + 1", Rows{{"13"}}},
    {"IntRefusesTextThatIsNoNumber", "DECLARE @i int SET @i = '12abc'", std::nullopt,
     "在将 varchar 值 '12abc' 转换成数据类型 int 时失败。"},
    {"IntRefusesFractionText", "DECLARE @i int = '1.5'", std::nullopt,
     "在将 varchar 值 '1.5' 转换成数据类型 int 时失败。"},
    {"IntRefusesColumnText", "DECLARE @i int SET @i = (SELECT ck_name FROM d1007 WHERE ck_id = '01')",
     std::nullopt, "转换成数据类型 int 时失败"},
    {"IntTruncatesDecimal", "DECLARE @i int, @j int SET @i = 1.9 SET @j = -1.9 SELECT @i, @j", Rows{{"1", "-1"}}},
    {"TinyintOverflow", "DECLARE @t tinyint SET @t = 300", std::nullopt, "算术溢出错误"},
    {"BitFromText", "DECLARE @b bit, @c bit SET @b = 'true' SET @c = '0' SELECT @b, @c", Rows{{"1", "0"}}},
    {"DecimalRoundsToScale", "DECLARE @d decimal(18,2), @e decimal(18,2) SET @d = 2.345 SET @e = '1.005' SELECT @d, @e",
     Rows{{"2.35", "1.01"}}},
    {"DecimalRefusesText", "DECLARE @d decimal(18,2) SET @d = 'abc'", std::nullopt, "转换为 numeric 时出错"},
    {"DecimalOverflow", "DECLARE @d decimal(4,2) SET @d = 123.4", std::nullopt, "算术溢出错误"},
    {"DatetimeNormalised", "DECLARE @t datetime SET @t = '2024/3/5' SELECT @t, convert(char(10), @t, 20)",
     Rows{{"2024-03-05 00:00:00", "2024-03-05"}}},
    {"DatetimeRefusesBadText", "DECLARE @t datetime SET @t = '2024-13-01'", std::nullopt, "日期"},
    {"ParameterCutToLength", "EXEC P_ECHO @s = 'abcdef', @i = '7'", Rows{{"ab", "8"}}, nullptr, nullptr, {},
     {"CREATE PROCEDURE P_ECHO @s varchar(2), @i int AS SELECT @s, @i + 1"}},
    {"QuirkyUpdateVariableConverted",
     "DECLARE @s varchar(4) SET @s = '' UPDATE d1007 SET @s = @s + ck_id SELECT @s", Rows{{"0102"}}, nullptr,
     nullptr, {}, {"INSERT INTO d1007 (ck_id, ck_name) VALUES ('03', 'x')"}},
    {"SelectAssignsLastRow", "DECLARE @n varchar(10) SELECT @n = ck_id FROM d1007 ORDER BY ck_id DESC SELECT @n",
     Rows{{"01"}}},
    {"SelectTopAssigns", "DECLARE @n varchar(10) SELECT TOP 1 @n = ck_id FROM d1007 ORDER BY ck_id DESC SELECT @n",
     Rows{{"02"}}},
    {"SelectAssignsSeveralAndConverts",
     "DECLARE @a int, @b varchar(2) SELECT @a = ck_id, @b = ck_name FROM d1007 WHERE ck_id = '02' SELECT @a, @b",
     Rows{{"2", "分"}}},
    {"SelectAssignWithoutRowsKeepsValue",
     "DECLARE @a varchar(10) SET @a = 'keep' SELECT @a = ck_id FROM d1007 WHERE 1 = 0 SELECT @a", Rows{{"keep"}}},
    {"SelectAssignReturnsNoRows", "DECLARE @n int SELECT @n = COUNT(*) FROM d1007 SELECT @n + 1", Rows{{"3"}}},
    {"SelectAssignReadsItsVariableRowByRow",
     "DECLARE @s varchar(20), @k int SELECT @s = '', @k = 0 SELECT @s = @s + ck_id + ',', @k = @k + 1 FROM d1007 "
     "SELECT @s, @k",
     Rows{{"01,02,", "2"}}},
    {"SelectAssignRowByRowConverts",
     "DECLARE @s varchar(3) SET @s = '' SELECT @s = @s + ck_id FROM d1007 SELECT @s", Rows{{"010"}}},
    {"SelectAssignConversionErrorFails", "DECLARE @i int SELECT @i = ck_name FROM d1007", std::nullopt,
     "转换成数据类型 int 时失败"},
    {"SelectAssignMixedWithRetrievalRefused", "DECLARE @a varchar(10) SELECT @a = ck_id, ck_name FROM d1007",
     std::nullopt, "向变量赋值的 SELECT 语句不能与数据检索操作结合使用。"},
    {"SelectAssignUndeclared", "SELECT @zz = 1", std::nullopt, "必须声明标量变量"},
};
// varchar lengths count code-page bytes, so varchar(5) keeps two Chinese characters (4 bytes) and
// drops a third, which would make 6; nvarchar counts characters, and varchar with no length holds
// one. An int takes 1.9 as 1 and -1.9 as -1; decimal(18,2) rounds '1.005' to 1.01. Row-by-row
// assignment converts after each row: with varchar(3), '' + '01' is '01', then '01' + '02' is cut
// to '010'. Through UPDATE over three shops with varchar(4), '0102' + '03' is cut back to '0102'.
// SELECT assigns from the last row read, and TOP 1 from the first.
INSTANTIATE_TEST_SUITE_P(Assignment, EngineCases, ::testing::ValuesIn(kAssignment), caseName);

// A value too long for a char/varchar column fails the batch; blanks past the
// length are dropped. varchar counts code page 936 bytes (Chinese: two).
const Case kTruncation[] = {
    {"InsertTooLongRefused",
     "INSERT INTO d1007 (ck_id, ck_name) VALUES ('03', 'x') INSERT INTO d1007 (ck_id, ck_name) VALUES "
     "('12345678901', 'x')",
     std::nullopt, "将截断字符串或二进制数据。", "select count(*) from d1007", Rows{{"2"}}},
    {"ExactLengthFits", "INSERT INTO d1007 (ck_id) VALUES ('1234567890')", std::nullopt, nullptr,
     "select count(*) from d1007 where ck_id = '1234567890'", Rows{{"1"}}},
    {"BlanksPastLengthDropped", "INSERT INTO d1007 (ck_id, pym) VALUES ('1234567890   ', 'X' + '   ')",
     std::nullopt, nullptr, "select ck_id + '|' from d1007 where ck_id like '12%'", Rows{{"1234567890|"}}},
    {"ChineseFitsByBytes", "INSERT INTO d1003 VALUES ('03', '一二三四五六七八九十')", std::nullopt, nullptr,
     "select dw_name from d1003 where dw_id = '03'", Rows{{"一二三四五六七八九十"}}},
    {"ChineseTooLongByBytes", "INSERT INTO d1003 VALUES ('03', '一二三四五六七八九十a')", std::nullopt,
     "将截断字符串"},
    {"NumberTooLong", "INSERT INTO d1007 (ck_id) VALUES (12345678901)", std::nullopt, "将截断字符串"},
    {"VariableTooLong", "DECLARE @s varchar(20) SET @s = '12345678901' INSERT INTO d1007 (ck_id) VALUES (@s)",
     std::nullopt, "将截断字符串"},
    {"UpdateTooLongRolledBack",
     "UPDATE d1007 SET pym = 'A' WHERE ck_id = '02' UPDATE d1007 SET ck_name = ck_name + 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' "
     "WHERE ck_id = '01'",
     std::nullopt, "将截断字符串", "select pym from d1007 where ck_id = '02'", Rows{{"FD"}}},
    {"UpdateFromTooLong",
     "UPDATE c SET ck_id = w.wl_name + '1234567' FROM d1007 c, d1801 w WHERE c.ck_id = '01' AND w.wl_id = 'A1'",
     std::nullopt, "将截断字符串"},
    {"UpdateFromFits",
     "UPDATE c SET ck_id = w.wl_name + '123456' FROM d1007 c, d1801 w WHERE c.ck_id = '01' AND w.wl_id = 'A1'",
     std::nullopt, nullptr, "select ck_id from d1007 order by ck_name", Rows{{"02"}, {"可乐123456"}}},
    {"InsertSelectTooLong", "INSERT INTO d1003 (dw_id, dw_name) SELECT wl_id + '123456789', wl_name FROM d1801",
     std::nullopt, "将截断字符串", "select count(*) from d1003", Rows{{"2"}}},
    {"InsertSelectFits", "INSERT INTO d1003 (dw_id, dw_name) SELECT wl_id + 'x', wl_name FROM d1801",
     std::nullopt, nullptr, "select count(*) from d1003", Rows{{"5"}}},
    // the third text of one shape runs the shape's shared program
    {"TooLongInARepeatedShape", "INSERT INTO d1003 VALUES ('05', '一二三四五六七八九十a')", std::nullopt,
     "将截断字符串", nullptr, {},
     {"INSERT INTO d1003 VALUES ('03', '一')", "INSERT INTO d1003 VALUES ('04', '二')"}},
    {"BlanksDroppedInARepeatedShape", "INSERT INTO d1007 (ck_id, pym) VALUES ('1234567890   ', 'c')", std::nullopt,
     nullptr, "select ck_id + '|' from d1007 where pym = 'c'", Rows{{"1234567890|"}},
     {"INSERT INTO d1007 (ck_id, pym) VALUES ('03', 'a')", "INSERT INTO d1007 (ck_id, pym) VALUES ('04', 'b')"}},
    {"BranchNotTakenNeverFails", "IF 1 = 0 INSERT INTO d1007 (ck_id) VALUES ('12345678901')", std::nullopt,
     nullptr, "select count(*) from d1007", Rows{{"2"}}},
};
// From the cases: ck_id takes ten characters but not eleven, and dw_name takes ten Chinese
// characters (20 bytes) but not one byte more. In UpdateFromFits A1's two-character name (4 bytes)
// plus '123456' fills ck_id's ten exactly, while '1234567' is one too many.
// UpdateTooLongRolledBack shows the batch's first update undone, with pym still FD. INSERT ...
// SELECT is all or nothing: d1003 keeps its 2 rows when any row is too long. The repeated-shape
// cases run two texts of one shape as setup, so the third takes the shared program path.
INSTANTIATE_TEST_SUITE_P(Truncation, EngineCases, ::testing::ValuesIn(kTruncation), caseName);

// Text compares without case and trailing blanks wherever SQL Server compares
// it, not only between plain columns.
const char *const kLowerCaseShop = "INSERT INTO d1007 (ck_id, ck_name, pym) VALUES ('03', '总店', 'zd ')";
// kLowerCaseShop adds shop 03 with shop 01's name and pym 'zd ', lower case with a trailing blank.
// The counts show these compare equal to shop 01's values wherever text is compared: DISTINCT of
// name + pym gives 2 keys for three shops, and GROUP BY gives groups of 2 and 1. 'a', 'A' and 'a '
// form one DISTINCT value. MIN and MAX of 'B' and 'a' are 'a' and 'B', and ORDER BY sorts them the
// same way, which a byte-wise order would reverse.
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
// In UnionLiteralBeforeColumn the literal 'zd' merges with a pym value from d1007, so two distinct
// values remain; each case gets its own Fixture, so the shop added by kLowerCaseShop never reaches
// another case.
INSTANTIATE_TEST_SUITE_P(Collation, EngineCases, ::testing::ValuesIn(kCollation), caseName);

// ---------------------------------------------------------------------------

// SQLite's memory statistics take one process-wide mutex on every allocation
// and free: the engine turns them off before SQLite is first used.
TEST(Engine, SqliteMemoryStatisticsAreOff)
{
    QTemporaryDir dir;
    OpenOptions o;
    o.create = true;
    auto db = Database::open(dir.filePath(QStringLiteral("m.db")), o);
    // A real CREATE and INSERT first, so SQLite has allocated memory by the time the status is
    // read.
    ASSERT_TRUE(db->newSession()->run(QStringLiteral("CREATE TABLE T (A int) INSERT INTO T VALUES (1)")).ok);
    sqlite3_int64 used = -1, highest = -1;
    // With memory statistics off SQLite counts nothing, so the current value must read 0 even
    // after real work; the last argument 0 leaves the high-water mark unreset.
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 0), SQLITE_OK);
    EXPECT_EQ(used, 0);
}

TEST(Engine, AggregateColumnsTypedAsSqlServerTypesThem)
{
    Fixture f;
    // One call mixes aggregates over integer, decimal and money columns with a literal decimal
    // division.
    CallResult r = f.run(TWO_ROWS "select avg(i) as a, sum(d) as s, avg(d) as ad, count(*) as c, max(m) as m, "
                                  "1.0/3 as q from @t");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(r.rows.has_value());
    struct Expected {
        ColumnType type;
        int scale;
    };
    // Scale -1 marks a column without a scale, here avg(i) and count(*). sum(d) keeps the column's
    // scale 2, avg(d) and 1.0/3 get scale 6, and max(m) over money gets scale 4.
    const Expected expected[] = {{ColumnType::Integer, -1}, {ColumnType::Decimal, 2}, {ColumnType::Decimal, 6},
                                 {ColumnType::Integer, -1}, {ColumnType::Decimal, 4}, {ColumnType::Decimal, 6}};
    // Checked first so the loop never indexes past the returned columns.
    ASSERT_EQ(r.rows->columns.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(r.rows->columns[i].type, expected[i].type) << r.rows->columns[i].name.toStdString();
        EXPECT_EQ(r.rows->columns[i].scale, expected[i].scale) << r.rows->columns[i].name.toStdString();
    }
}

// Texts differing only in their literals share one translation: answers that
// depend on a literal's value stay right for every value.
TEST(Engine, SharedShapesKeepValueDependentAnswers)
{
    Fixture f;
    struct Step {
        const char *sql;
        Rows rows;
        // When set, the step must fail with this text and its rows are not compared.
        const char *error = nullptr;
    };
    // literals in conditions are bound as parameters; each shape runs four times or more
    const Rows both = Rows{{"2"}};
    // Steps of one shape sit together, so later ones run through the shared program with new
    // literal values. left(..., -1) and convert(int, 'xy') must still fail with their own
    // messages. The last division crosses the int range: 1000000001 / 2 is integer division giving
    // 500000000, but 2999999999 is past int, so its division is numeric and must equal
    // 1499999999.5.
    const Step steps[] = {
        {"select count(*) from d1007 where substring('abcdef', 2, 3) = 'bcd'", both},
        {"select count(*) from d1007 where substring('abcdef', 3, 2) = 'cd'", both},
        {"select count(*) from d1007 where substring('abcdef', 4, 1) = 'd'", both},
        {"select count(*) from d1007 where substring('abcdef', 0, 3) = 'ab'", both},
        {"select count(*) from d1007 where substring('abcdef', -1, 3) = 'a'", both},
        {"select count(*) from d1007 where left('abcdef', 2) = 'ab'", both},
        {"select count(*) from d1007 where left('abcdef', 3) = 'abc'", both},
        {"select count(*) from d1007 where left('abcdef', 4) = 'abcd'", both},
        {"select count(*) from d1007 where left('abcdef', -1) = ''", {}, "传递给 LEFT 函数的长度参数无效。"},
        {"select count(*) from d1007 where convert(int, '12') = 12", both},
        {"select count(*) from d1007 where convert(int, '13') = 13", both},
        {"select count(*) from d1007 where convert(int, '14') = 14", both},
        {"select count(*) from d1007 where convert(int, 'xy') = 15", {}, "在将 varchar 值 'xy' 转换成数据类型 int 时失败。"},
        {"select count(*) from d1007 where 1000000001 / 2 = 500000000", both},
        {"select count(*) from d1007 where 1100000001 / 2 = 550000000", both},
        {"select count(*) from d1007 where 1200000001 / 2 = 600000000", both},
        {"select count(*) from d1007 where 2999999999 / 2 = 1499999999.5", both},
    };
    for (const Step &s : steps) {
        CallResult r = f.run(s.sql);
        if (s.error) {
            EXPECT_FALSE(r.ok) << s.sql;
            EXPECT_NE(r.error.indexOf(QString::fromUtf8(s.error)), -1) << s.sql << " -> " << r.error.toStdString();
            // A failing step has no rows to compare.
            continue;
        }
        // ASSERT ends the test at the first unexpected failure instead of adding a row mismatch on
        // top of it.
        ASSERT_TRUE(r.ok) << s.sql << " -> " << r.error.toStdString();
        ASSERT_TRUE(r.rows.has_value()) << s.sql;
        EXPECT_EQ(rowsOf(*r.rows), s.rows) << s.sql << ": got " << show(rowsOf(*r.rows));
    }
}

TEST(Engine, IfNotExistsBlockIsIdempotent)
{
    Fixture f;
    // Inserts bill 10510000009 and one line only if the bill is absent. The first run inserts; the
    // second finds the bill and skips the block, yet both must report success, and exactly one
    // line exists afterwards.
    const char *sql =
        "if not exists(select noid from d712 where noid='10510000009')  begin INSERT INTO D712 (NOID, CK_ID, "
        "ZD_ID, CLASSID, VIPID, YW_ID,BDATE,USER_ID, NOTE, S1, S2, S3,S4, S5, S6, S7, T,F,TJ) "
        "VALUES('10510000009','01','105','1',NULL,NULL,'2024-03-02 10:00:00','ADMIN','',3,0,0,0,0,3,0,0,0,1);INSERT "
        "INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) "
        "VALUES('10510000009',1,'A1','1','01','1','3','3','3','1',' ','0','0'); end;";
    EXPECT_EQ(f.run(sql).resultText(), "Y");
    EXPECT_EQ(f.run(sql).resultText(), "Y");
    EXPECT_EQ(f.rows("select count(*) from d712a where noid='10510000009'"), Rows{{"1"}});
}

TEST(Engine, TempTablesAndTableVariablesLiveForOneCall)
{
    Fixture f;
    // identity(1,1) starts again with each new table, so both runs giving id 1 shows the second
    // call built its own #tmp rather than finding the first.
    const char *tmp =
        "CREATE TABLE #tmp (idd int identity(1,1), wl_id varchar(20)) insert into #tmp(wl_id) SELECT wl_id FROM "
        "d1801 where kc>0; SELECT * FROM #tmp";
    EXPECT_EQ(f.rows(tmp), (Rows{{"1", "A1"}}));
    EXPECT_EQ(f.rows(tmp), (Rows{{"1", "A1"}})) << "the first call's table must be gone";
    // No successful call on this session left a #TCK, so naming it must fail.
    EXPECT_FALSE(f.run("select * from #TCK").ok);
    // a failed call leaves nothing behind either
    EXPECT_FALSE(f.run("SELECT CK_ID INTO #TCK FROM D1007; select 1/0").ok);
    // SELECT INTO must create #TCK afresh here and copy both shops, so the failed call's table did
    // not stay.
    EXPECT_EQ(f.rows("SELECT CK_ID INTO #TCK FROM D1007; select count(*) from #TCK"), Rows{{"2"}});
}

TEST(Engine, GetdateIsTypedAndFromTheClock)
{
    QTemporaryDir dir;
    OpenOptions o;
    o.create = true;
    // getdate() on this database is expected to read the FixedClock value.
    o.clock = std::make_shared<FixedClock>();
    auto db = Database::open(dir.filePath("c.db"), o);
    auto s = db->newSession();
    CallResult r = s->run("SELECT getdate() as D");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // ASSERT before indexing columns[0].
    ASSERT_EQ(r.rows->columns.size(), 1u);
    // The alias comes back in the case it was written.
    EXPECT_EQ(r.rows->columns[0].name, "D");
    EXPECT_EQ(r.rows->columns[0].type, ColumnType::DateTime);
    // Built the same way as in FixedClock, so both sides are the same local date and time.
    EXPECT_EQ(r.rows->rows[0][0].toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
}

TEST(Engine, ResultColumnsAreTyped)
{
    Fixture f;
    // Five columns of one row of A1: text, decimal with scale 3, integer, bit and a datetime from
    // a scalar subquery.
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
    // convert(bit, 1) is reported as Boolean and its cell reads true.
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
    // Each pair of hex digits is one byte, so 0x41420A gives three bytes.
    EXPECT_EQ(row[0].toByteArray(), QByteArray("AB\n"));
    // An odd digit count still gives whole bytes: 0X1 is the single byte 1.
    EXPECT_EQ(row[1].toByteArray(), QByteArray("\x01", 1));
    // 0x alone gives an empty array, not a null.
    EXPECT_EQ(row[2].toByteArray(), QByteArray());
    // 20000 bytes of i * 7 wrapped to char make a literal of 40000 hex digits, far past the short
    // forms above.
    QByteArray big(20000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    // A two-byte value is stored in an image column of a temp table, replaced by the long one and
    // read back, all in one call.
    r = f.session->run("CREATE TABLE #pict (id int, p image); INSERT INTO #pict VALUES (1, 0x00FF); UPDATE #pict SET p=0x" +
                       QString::fromLatin1(big.toHex().toUpper()) + " WHERE id=1; SELECT p FROM #pict");
    // left(200) keeps the failure message short if the error quotes the long text.
    ASSERT_TRUE(r.ok) << r.error.left(200).toStdString();
    ASSERT_EQ(r.rows->rows.size(), 1u);
    EXPECT_EQ(r.rows->columns[0].type, ColumnType::Blob);
    EXPECT_EQ(r.rows->rows[0][0].toByteArray(), big);
}

TEST(Engine, SessionsKeepTheirOwnTempTables)
{
    Fixture f;
    // A second session on the same database; both run the same text naming #TCK at the same time.
    auto other = f.db->newSession();
    const char *sql = "SELECT CK_ID INTO #TCK  FROM D1007; select count(*) as n from #TCK;DROP TABLE #TCK ";
    // Atomic because both threads add to it.
    std::atomic<int> good{0};
    auto work = [&](Session *s) {
        for (int i = 0; i < 20; ++i) {
            CallResult r = s->run(QString::fromUtf8(sql));
            // A good run returns one row with the count 2, the number of shops. Twenty runs on
            // each of two threads must all be good, 40 in total, so neither session ever sees or
            // drops the other's #TCK.
            if (r.ok && r.rows && r.rows->rows.size() == 1 && r.rows->rows[0][0].toInt() == 2)
                ++good;
        }
    };
    std::thread a(work, f.session.get());
    std::thread b(work, other.get());
    // Both threads are joined before the count is read.
    a.join();
    b.join();
    EXPECT_EQ(good.load(), 40);
}

TEST(Engine, NativeProcedureRunsTextInTheCallersSession)
{
    Fixture f;
    // The call writes @PARAM and @sqltext; the lookups by "param" and "sqltext" must find them for
    // groupid to come back as 1.
    f.db->registerProcedure("SYS_TEST", [](ProcedureContext &ctx, const ProcedureArgs &args) {
        // Runs in the caller's session, so the text can name #TCK, created earlier in the same
        // call.
        ResultSet rs = ctx.query(args.value("sqltext").toString());
        ResultSet out;
        out.columns.push_back({QStringLiteral("groupid"), ColumnType::Integer});
        out.columns.push_back({QStringLiteral("n"), ColumnType::Integer});
        // One row: the param value and how many rows the inner query returned.
        out.rows.push_back({QVariant(qlonglong(args.value("param").toLongLong())), QVariant(qlonglong(rs.rows.size()))});
        ctx.setResult(std::move(out));
    });
    // Doubled quotes in the @sqltext literal become single quotes, so the inner text compares
    // ck_name with 'x'. #TCK holds only shop 01, so the inner query returns one row and the result
    // is (1, 1); the inner text also drops #TCK.
    CallResult r = f.run("SELECT CK_ID INTO #TCK FROM D1007 WHERE (ck_id='01');exec sys_test @PARAM=1,"
                         "@sqltext=' SELECT * FROM d1007 where ck_id in (select ck_id from #TCK) and ck_name<>''x'' "
                         ";DROP TABLE #TCK '");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(rowsOf(*r.rows), (Rows{{"1", "1"}}));
}

TEST(Engine, NativeProcedureFailureRollsBack)
{
    Fixture f;
    f.db->registerProcedure("SYS_FAIL", [](ProcedureContext &ctx, const ProcedureArgs &) {
        // The delete runs inside the call; the throw that follows must undo it, leaving both
        // shops.
        ctx.execute("delete from d1007");
        throw SqlError(QStringLiteral("库存不足"));
    });
    CallResult r = f.run("exec SYS_FAIL");
    // The thrown SqlError's message becomes the call's result text.
    EXPECT_EQ(r.resultText(), "库存不足");
    EXPECT_EQ(f.rows("select count(*) from d1007"), Rows{{"2"}});
}

TEST(Engine, StoredProcedureWithNamedParametersAndDefaults)
{
    Fixture f;
    // @t defaults to 0, @tm to NULL and @status to 1. With @status 1 the update runs and isnull
    // keeps TM when @tm is NULL; with 0 the rows of that adw are deleted.
    f.db->loadSchemaText("CREATE PROCEDURE SYS_DWX @t int = 0, @adw varchar(10), @tm varchar(30) = NULL, "
                         "@status int = 1\nAS\nif @status = 0\n  delete from d1801dw where adw = @adw\nelse\n"
                         "  update d1801dw set T = @t, TM = isnull(@tm, TM) where adw = @adw\n");
    // Parameter and procedure names match without regard to case (@T, sys_dwx), and the text '1'
    // converts to the int @t.
    EXPECT_EQ(f.run("exec SYS_DWX @T='1',@ADW='2',@tm='X9';").resultText(), "Y");
    EXPECT_EQ(f.rows("select t, tm from d1801dw where adw=2"), (Rows{{"1", "X9"}}));
    EXPECT_EQ(f.run("EXEC sys_dwx @status=0,@adw='2'").resultText(), "Y");
    EXPECT_EQ(f.rows("select count(*) from d1801dw where adw=2"), Rows{{"0"}});
    // An unknown parameter fails with a message that names it.
    EXPECT_NE(f.run("exec SYS_DWX @nope=1").resultText().indexOf("@nope"), -1);
    // table variables belong to the procedure or batch that declares them
    f.db->loadSchemaText("CREATE PROCEDURE SYS_TV @n int AS\nDECLARE @U TABLE (n int)\n"
                         "INSERT INTO @U (n) VALUES (@n)\nSELECT n FROM @U");
    // The batch's @U and the procedure's @U are separate tables of different shapes. f.rows
    // returns the call's first result set, from the first EXEC, hence 1.
    EXPECT_EQ(f.rows("DECLARE @U TABLE (m varchar(5)) INSERT INTO @U VALUES ('x') EXEC SYS_TV @n=1 "
                     "EXEC SYS_TV @n=2 SELECT m FROM @U"),
              Rows{{"1"}});
    // Arguments may also be given by position.
    EXPECT_EQ(f.rows("EXEC SYS_TV 3"), Rows{{"3"}});
    // the procedure survives reopening the database
    f.session.reset();
    f.db.reset();
    f.db = Database::open(f.path);
    f.session = f.db->newSession();
    // The call must succeed on the reopened file, so SYS_DWX was stored in it.
    EXPECT_EQ(f.run("exec SYS_DWX @t=1, @adw='1'").resultText(), "Y");
}

// One session translates a statement while another changes the table under it:
// the translation made against the old catalogue must not be kept.
TEST(Engine, TranslationOfAnOlderCatalogueIsNotCached)
{
    Fixture f;
    // GEN_T starts with a text column holding '5', so v + '1' concatenates.
    ASSERT_EQ(f.run("CREATE TABLE GEN_T (v varchar(10)) INSERT INTO GEN_T VALUES ('5')").resultText(), "Y");
    auto other = f.db->newSession();
    bool changed = false;
    // The flag makes the hook act only the first time, so translations made inside it by the other
    // session, and later runs, pass through untouched.
    detail::setAfterTranslateHook([&] {
        if (changed)
            return;
        changed = true;
        // Replaces GEN_T with an int column holding 5 while the first translation is still in
        // hand.
        CallResult r = other->run("DROP TABLE GEN_T CREATE TABLE GEN_T (v int) INSERT INTO GEN_T VALUES (5)");
        EXPECT_EQ(r.resultText(), "Y");
    });
    const char *sql = "select v + '1' as r from GEN_T";
    // Its result is ignored: it was translated against the old table.
    f.run(sql); // translated against the text column; the table changes meanwhile
    detail::setAfterTranslateHook({});
    ASSERT_TRUE(changed);
    // With an int column 5 + '1' is 6; '51' would mean the translation made for the text column
    // had been reused.
    EXPECT_EQ(f.rows(sql), Rows{{"6"}}) << "int + '1' adds";
    // The other session must get the same answer.
    EXPECT_EQ(rowsOf(*other->run(sql).rows), Rows{{"6"}});
}

TEST(Engine, ChangedRowsAreRowsThisCallChanged)
{
    Fixture f;
    // Both shops are updated.
    EXPECT_EQ(f.run("update d1007 set oid = 'Y'").rowsAffected, 2);
    // creating a table changes no rows, whatever the call before changed
    EXPECT_EQ(f.run("create table #t (a int) insert into #t values (1) create table #u (b int)").rowsAffected, 1);
    // SELECT INTO counts the rows it copies.
    EXPECT_EQ(f.run("SELECT CK_ID INTO #TCK FROM D1007").rowsAffected, 2);
}

// ---------------------------------------------------------------------------
// Texts of one shape share a program with their literals as parameters. Each
// case runs its text with three sets of values on one database (the second
// run translates the shape, the third finds it) and each run on a database
// opened afresh for it (translated as written): every answer must be the same.

struct ShapeCase {
    // Also the gtest name of the case.
    const char *name;
    // Filled with QString::arg, one value per call; each call fills the lowest-numbered
    // placeholder left, and %10 and %11 are read as two-digit numbers, not as %1.
    const char *text;                           // %1, %2 … take the values
    // One inner vector per run, in placeholder order; some values are meant to fail (words for
    // numbers, bad dates), so failures are compared as well as answers.
    std::vector<std::vector<const char *>> values;
    // The same query runs on both databases and the two outcomes are compared.
    const char *check = nullptr;                // query after every run
};

// Lets gtest print a failing parameter as its name.
std::ostream &operator<<(std::ostream &os, const ShapeCase &c) { return os << c.name; }

// Renders a whole call outcome as one string: success or error text, changed-row count, each
// column's name, type as a number, size and scale, and each cell as its QVariant type name and
// text. Comparing two such strings compares types with values, so a right text of the wrong type
// still differs.
std::string describe(const CallResult &r)
{
    std::string s = r.ok ? "Y" : "error: " + r.error.toStdString();
    s += " changed " + std::to_string(r.rowsAffected);
    if (r.rows) {
        for (const Column &c : r.rows->columns)
            s += " [" + c.name.toStdString() + " " + std::to_string(int(c.type)) + " " + std::to_string(c.size) + " "
                 + std::to_string(c.scale) + "]";
        for (const auto &row : r.rows->rows) {
            s += "\n";
            for (const QVariant &v : row)
                s += std::string(v.typeName() ? v.typeName() : "null") + ":" + cellText(v).toStdString() + " ";
        }
    }
    return s;
}

// BillBatch writes a bill, its line and a VIP point change in one call. Its runs switch between
// quoted and bare ZD_ID, NULL and quoted VIPID, several date spellings and bad inputs ('x' into T
// and DJ, 'not a date'), so successes and failures must both match; its check reads bills, lines
// and VIP rows back in one UNION ALL so every column is compared. Other shapes cross the int range
// (2147483647 against 2147483648), use leading zeros, signs, empty strings and doubled quotes.
const ShapeCase kShapes[] = {
    {"PointLookUp",
     "SELECT D1801DW.ADW, D1801.WL_NAME, D1801DW.SJ FROM D1801DW INNER JOIN D1801 ON D1801DW.WL_ID = D1801.WL_ID "
     "WHERE (D1801DW.TM='%1')",
     {{"690001"}, {"690003"}, {"690002"}}},
    {"BillBatch",
     "INSERT INTO D712 (NOID, CK_ID, ZD_ID, VIPID, VIPF, BDATE, S1, S6, NOTE, T) VALUES ('%1','01',%2,%3,5,'%4',"
     "%5,%6,%7,'%8');INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL, DJ, MONEY, ZK, NOTE, I) VALUES "
     "('%1','1','A1',%9,'01','%10','%11','5.10','1',' ','0');update d702 set vipf=vipf+(%5) where vipid='V001';",
     {{"99900000001", "'105'", "'V001'", "2024-3-31 10:11:12", "25.5", "-3.25", "NULL", "1", "1", "1", "5.10"},
      {"99900000002", "'106'", "'V001'", "2024-4-1 10:11:12", "12.5", "-2.75", "NULL", "2", "3", " 2 ", "0.5"},
      {"99900000003", "'107'", "'V001'", "20240402", "10.0", "-0.00", "NULL", "x", "2", "1.5", "x"},
      {"99900000004", "105", "NULL", "2024/4/2 8:00", "-2.5", "7.75", "12", " 2 ", "9", "abc", "1"},
      {"99900000005", "'8'", "NULL", "not a date", "1.5", "1.50", "3", "0", "1", "2", "3"}},
     "select noid, ck_id, zd_id, vipid, vipf, bdate, s1, s6, note, t from d712 where noid like '999%' union all "
     "select noid, wl_id, ck_id, xh, adw, sl, dj, money, zk, i from d712a where noid like '999%' union all "
     "select vipid, vipname, null, null, vipf, null, null, null, null, null from d702"},
    {"OrderByNumber", "select wl_id, wl_name, kc from d1801 order by %1 desc", {{"1"}, {"3"}, {"2"}}},
    {"GroupByAndTop", "select top %1 class_id, count(*) as n from d1801 where wl_ys = %2 group by class_id "
                      "order by 2, 1",
     {{"1", "1"}, {"2", "1"}, {"3", "0"}}},
    {"ResultColumnsFromLiterals", "select '%1' as a, %2 as b, %3, wl_id from d1801 where wl_id = '%4'",
     {{"x", "1", "2.5", "A1"}, {"longer text", "-7", "0.125", "A2"}, {"", "3000000000", "1e3", "00"}}},
    {"DatesCompared", "select count(*) from d712 where bdate >= '%1' and bdate < '%2' and bdate between '%1' and '%3'",
     {{"2024-3-1", "2024-04-01", "2024-12-31"}, {"20240331", "2024/4/1", "2024-04-01"}, {"x", "y", "z"},
      {"2024-03-31 23:59:59", "2024-4-2", "2025-1-1"}}},
    {"ArithmeticAndSigns",
     "update d1801 set kc = kc + %1, dj = %2, money = money - %3 where wl_id = '%4'; select wl_id, kc, dj, money "
     "from d1801 where wl_id = '%4' and kc * %5 > %6",
     {{"-1.5", "2.1255", "3", "A1", "2", "-1"}, {"2.5", "7.3759", "-4", "A2", "0", "0"},
      {"-0.5", "1.0000", "0", "A1", "-1", "-100"}}},
    {"NegativeNumbers",
     "update d1801 set kc = %1, dj = %2 where wl_id = 'A1'; select kc, dj from d1801 where wl_ys > %3 - 1",
     {{"-1.5", "-2", "-5"}, {"-2.5", "-7", "-1"}, {"-0.5", "-0", "-9"}}},
    {"PrecisionOfLiterals",
     "update d1801 set dj = money / %1, kc = %2 * 3 where wl_id = 'A1'; select dj, kc from d1801 where wl_id = 'A1' "
     "and money / %1 > %3",
     {{"0.07", "01.5", "2147483647"}, {"1.07", "10.5", "2147483648"}, {"0.70", "00.5", "0000000001"},
      {"9.99", "99.9", "3000000000"}}},
    {"NumberIntoText", "update d1007 set ck_name = %1, pym = %2 where ck_id = '01'; select ck_name, pym from d1007",
     {{"12", "1.50"}, {"-7", "-0.25"}, {"0", "3.00"}}},
    {"TextFitsTheColumn",
     "update d1007 set pym = '%1', oid = %2 where ck_id = '01'; select pym, oid from d1007 where ck_id = '01'",
     {{"ab", "12"}, {"abcdefghijklmnopqrstu", "34"}, {"abc                      ", "56"}, {"x", "12345678901"},
      {"y", "-1234567890"}}},
    {"TextIntoInt", "update d1801 set wl_ys = '%1' where wl_id = 'A1'; select wl_ys from d1801 where wl_id = 'A1'",
     {{" 12 "}, {"7"}, {"abc"}, {"-3"}, {"1.5"}}},
    {"InListAndLike",
     "select wl_id from d1801 where wl_id in ('%1', '%2') or wl_name like '%3%' or wl_gg like '%4' order by wl_id",
     {{"A1", "00", "薯", "330ml"}, {"A2", "x", "可", "%"}, {"", "", "", ""}}},
    {"IfExists",
     "if exists (select 1 from d1007 where ck_id = '%1') select ck_name from d1007 where ck_id = '%1' else "
     "select count(*) as n from d1801 where wl_ys < %2",
     {{"01", "2147483647"}, {"09", "3000000000"}, {"02", "1000000000"}}},
    {"ConvertAndDivide",
     "select count(*) from d712 where convert(char(10), bdate, %1) = '%2' or convert(bit, %3) = 1 or s1 / %4 > %5",
     {{"120", "2024-03-01", "0", "2", "2"}, {"112", "20240331", "5", "3", "9"}, {"23", "2024-04-01", "0", "0", "1"}}},
    {"QuotesAndUnicode", "select count(*) from d1007 where ck_name = N'%1' or oid = '%2'",
     {{"总店", "it''s"}, {"", "Z"}, {"分店", "''"}}},
    {"Procedure", "exec SYS_SHAPE @n = %1, @s = '%2', @d = '%3'",
     {{"1", "a", "2024-3-1"}, {"-2", "longer", "20240301"}, {"3", "", "x"}}},
};

// Parameterised over ShapeCase: each case compares the shared-program answers with those of a
// database opened afresh for every run.
class ShapeCases : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeCases, AnswerAsTranslatedAlone)
{
    const ShapeCase &c = GetParam();
    // Given to both databases for the Procedure shape; it echoes @n + 1, @s and @d, so conversions
    // of the arguments show in the result.
    const char *proc = "CREATE PROCEDURE SYS_SHAPE @n int, @s varchar(10), @d datetime AS\n"
                       "select @n + 1 as n, @s as s, @d as d";
    // shared keeps one open session for all runs; alone only supplies a path with the same schema,
    // seed and procedure.
    Fixture shared, alone;
    shared.db->loadSchemaText(proc);
    alone.db->loadSchemaText(proc);
    // Closing alone's session and database lets each run reopen the file; alone.dir lives on, so
    // the file stays.
    alone.session.reset();
    alone.db.reset();
    // Both databases receive the same texts in the same order, so their data stays equal and every
    // check can compare them.
    for (size_t k = 0; k < c.values.size(); ++k) {
        QString text = QString::fromUtf8(c.text);
        for (const char *v : c.values[k])
            text = text.arg(QString::fromUtf8(v));
        const CallResult viaShape = shared.session->run(text);
        // Opened for this run only, so the text is translated with no earlier text of its shape;
        // session is destroyed before db at the end of each pass.
        auto db = Database::open(alone.path);
        auto session = db->newSession();
        const CallResult asWritten = session->run(text);
        EXPECT_EQ(describe(viaShape), describe(asWritten)) << "values " << k << ": " << text.toStdString();
        // The check runs on shared's session and on this run's fresh session after the same
        // writes.
        if (c.check) {
            EXPECT_EQ(describe(shared.session->run(c.check)), describe(session->run(c.check)))
                << "after values " << k;
        }
    }
}

// Names each instance after ShapeCase::name.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeCases, ::testing::ValuesIn(kShapes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Engine, CatalogueSurvivesReopen)
{
    Fixture f;
    // Session first, then database, before reopening the same file.
    f.session.reset();
    f.db.reset();
    f.db = Database::open(f.path);
    f.session = f.db->newSession();
    // Data and the view both come back from the file: 106 is one more than the highest ZD_ID, and
    // the view returns one shop for admin.
    EXPECT_EQ(f.rows("SELECT MAX(ZD_ID) + 1 AS a FROM D701"), Rows{{"106"}});
    EXPECT_EQ(f.rows("select ck_name from view_ck where user_id='admin'"), Rows{{"总店"}});
}

TEST(Engine, BackupIsAtomicWithItsHistoryRow)
{
    Fixture f;
    const QString file = f.dir.filePath("b1");
    // One call both records the backup in sys_back and writes the copy; %1 is the target file in
    // both places.
    const QString sql = QStringLiteral("insert into sys_back (bdate, path) values(getdate(),'%1');BACKUP DATABASE  "
                                       "pos To DISK = '%1' with init;");
    CallResult r = f.session->run(sql.arg(file));
    ASSERT_EQ(r.resultText(), "Y");
    {
        // the copy is a database of its own, taken before the call committed
        auto copy = Database::open(file);
        auto cs = copy->newSession();
        // The copy holds both shops but no sys_back row, while the live database holds one after
        // the commit.
        CallResult c = cs->run("select (select count(*) from d1007), (select count(*) from sys_back)");
        ASSERT_TRUE(c.ok) << c.error.toStdString();
        EXPECT_EQ(rowsOf(*c.rows), (Rows{{"2", "0"}}));
    }
    EXPECT_EQ(f.rows("select count(*) from sys_back"), Rows{{"1"}});
    // A target in a directory that does not exist fails the call, and the count staying 1 shows
    // its sys_back insert was undone.
    r = f.session->run(sql.arg(f.dir.filePath("missing/dir/b2")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(f.rows("select count(*) from sys_back"), Rows{{"1"}});
    // A drive-letter path fails, and the message must repeat the path given.
    r = f.session->run(sql.arg("D:\\BAK\\pos20240301"));
    EXPECT_NE(r.error.indexOf("D:\\BAK"), -1) << r.error.toStdString();
    // Backing up onto the database's own file is refused as in use, again without a new history
    // row.
    r = f.session->run(sql.arg(f.path));
    EXPECT_NE(r.error.indexOf("正在使用"), -1) << r.error.toStdString();
    EXPECT_EQ(f.rows("select count(*) from sys_back"), Rows{{"1"}});
}

TEST(Engine, TimeoutInterruptsAndRollsBack)
{
    Fixture f;
    CallOptions o;
    // A one-second limit for this call only.
    o.timeoutSeconds = 1;
    // Twenty-six copies of d1801 with OR 1=1 keep every combination, so the count grows as the row
    // count to the 26th power and cannot finish in a second; the delete before it must be undone
    // when the time-out stops the call.
    CallResult r = f.session->run(
        "delete from d1007; select count(*) from d1801 a, d1801 b, d1801 c, d1801 d, d1801 e, d1801 f, d1801 g, "
        "d1801 h, d1801 i, d1801 j, d1801 k, d1801 l, d1801 m, d1801 n, d1801 o2, d1801 p, d1801 q, d1801 r, d1801 s, "
        "d1801 t, d1801 u, d1801 v, d1801 w, d1801 x, d1801 y, d1801 z where a.kc + b.kc + c.kc > 0 or 1=1",
        o);
    EXPECT_FALSE(r.ok);
    // The message must carry the time-out wording.
    EXPECT_NE(r.error.indexOf("超时"), -1) << r.error.toStdString();
    EXPECT_EQ(f.rows("select count(*) from d1007"), Rows{{"2"}});
}

// Writers of one database take turns: one waiting for its turn still stops
// at its time-out (the lock time-out text) or when it is interrupted, and
// gets its turn once the writer before it has committed.
TEST(Engine, WriterWaitingForItsTurnStopsAtTimeoutOrInterrupt)
{
    Fixture f;
    // holding says the first writer is inside SYS_HOLD; release lets it finish. Both are atomic
    // because two threads use them.
    std::atomic<bool> holding{false}, release{false};
    // Blocks its call, and with it the write turn taken by the update before it, until release is
    // set.
    f.db->registerProcedure("SYS_HOLD", [&](ProcedureContext &, const ProcedureArgs &) {
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // The update makes this call a writer before it blocks in SYS_HOLD.
    std::thread first([&] { EXPECT_TRUE(f.session->run("update d1007 set ck_name = ck_name; exec SYS_HOLD").ok); });
    // Waits until the first call surely holds the turn.
    while (!holding)
        std::this_thread::yield();
    struct Case {
        const char *name;
        bool interrupt;
        const char *error;
    };
    // With a one-second time-out the waiting delete must end with the lock time-out text; with
    // noTimeout set it waits until another thread calls interrupt() after 300 ms and must end with
    // the cancelled text.
    for (const Case &c : {Case{"time-out", false, "已超过了锁请求超时时段。"}, Case{"interrupted", true, "操作已被取消。"}}) {
        SCOPED_TRACE(c.name);
        // A new session per case, so the second case does not reuse the interrupted one.
        auto second = f.db->newSession();
        CallOptions o;
        o.timeoutSeconds = 1;
        o.noTimeout = c.interrupt;
        std::thread stopper;
        if (c.interrupt)
            stopper = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                second->interrupt();
            });
        const auto t0 = std::chrono::steady_clock::now();
        CallResult r = second->run("delete from d1007", o);
        if (stopper.joinable())
            stopper.join();
        EXPECT_EQ(r.resultText(), c.error);
        // Either way the wait ends within three seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    }
    auto third = f.db->newSession();
    CallResult after;
    // A third writer waits for the turn; it must get it once the first call commits, not fail.
    std::thread waiting([&] { after = third->run("update d1007 set ck_name = 'x' where ck_id = '01'"); });
    // Gives the third call time to start waiting before release.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release = true;
    first.join();
    waiting.join();
    EXPECT_TRUE(after.ok) << after.error.toStdString();
    // Neither delete ran, so both shops remain.
    EXPECT_EQ(f.rows("select count(*) from d1007"), Rows{{"2"}});
}

TEST(Schema, WholeServerAndLocalSchemaLoads)
{
    // Once for the server schema and once for the local one.
    for (bool local : {false, true}) {
        const QStringList files = findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), local);
        // GTEST_SKIP returns from the test, ending both passes.
        if (files.isEmpty())
            GTEST_SKIP() << "no schema files in the tree";
        QTemporaryDir dir;
        OpenOptions o;
        o.create = true;
        auto db = Database::open(dir.filePath("s.db"), o);
        try {
            // A loader exception becomes a failure naming the schema kind; FAIL also returns,
            // ending the test.
            db->loadSchema(files);
        } catch (const std::exception &e) {
            FAIL() << (local ? "local: " : "server: ") << e.what();
        }
        auto s = db->newSession();
        // Each schema must at least give a working view.
        CallResult r = s->run(local ? "select count(*) from V704" : "select count(*) from VIEW_CK");
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        if (!local) {
            // a procedure with table variables, twice in one call
            r = s->run("EXEC SYS_POS @TM='690001',@ZD_ID='105' EXEC SYS_POS @TM='6900',@ZD_ID='105'");
            EXPECT_TRUE(r.ok) << r.error.toStdString();
        }
    }
}

// One rule for every caller (the loader, the tests, tovix-sql's compiled-in
// copy): a folder named schema at any depth, ordered by file name, then path.
const std::vector<std::vector<const char *>> kSchemaTreeOrder = {
    {"base/schema/10_tables.sql", "cashier/schema/10_tables.sql", "modules/pos/schema/10_tables.sql",
     "modules/pos/till/schema/10_tables.sql", "modules/pos/till/schema/55_views.sql",
     "base/schema/90_seed.sql"},
    {"cashier/schema/local/10_tables.sql", "cashier/schema/local/50_views.sql",
     "cashier/till/schema/local/50_views.sql"},
};

TEST(Schema, FilesFoundAtAnyDepthInLoadingOrder)
{
    // A small tree under the fixtures whose expected order is kSchemaTreeOrder, index 0 for server
    // files and 1 for local, picked by the bool.
    const QString root = QStringLiteral(TOVIX_SQL_FIXTURE_DIR "/schema_tree");
    for (bool local : {false, true}) {
        QStringList expected;
        // Ordering by file name first puts every 10_tables.sql ahead of 55_views.sql and
        // 90_seed.sql whatever their folders; files of the same name follow their paths, so base/
        // comes before cashier/ and modules/. The local list holds only files under schema/local.
        for (const char *rel : kSchemaTreeOrder[local])
            expected << root + QLatin1Char('/') + QLatin1String(rel);
        EXPECT_EQ(findSchemaFiles(root, local), expected) << (local ? "local" : "server");
        // A trailing slash on the root must not change the returned paths, which are built here
        // with a single slash.
        EXPECT_EQ(findSchemaFiles(root + QLatin1Char('/'), local), expected) << "root with a trailing /";
    }
}

TEST(Engine, SplitBatchesOnGoLines)
{
    // go lines may have surrounding blanks, either case and a CRLF ending; a line that merely
    // contains 'go' is not one, and the final go adds no empty batch, so three batches remain.
    QStringList b = splitBatches("select 1\n  go  \nselect 2\r\nGO\r\n\nselect 'go'\ngo");
    ASSERT_EQ(b.size(), 3);
    EXPECT_TRUE(b[0].contains("select 1"));
    EXPECT_TRUE(b[2].contains("'go'"));
}

} // namespace

// A transaction held over several calls: the calls see each other's
// changes, other sessions see nothing until the commit, a failing call
// undoes only itself, and a rollback undoes every call since the begin.
TEST(Engine, TransactionHeldOverCalls)
{
    // Run once ending in commit and once in rollback; after is what another session must see at
    // the end.
    struct Case {
        const char *name;
        bool commit;
        Rows after;
    };
    // Reads only the rows this test adds, whose ZD_ID starts with H.
    const char *mine = "select ZD_ID from D701 where ZD_ID like 'H%' order by ZD_ID";
    for (const Case &c : {Case{"commit", true, {{"H1"}, {"H2"}}}, Case{"rollback", false, {}}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto other = f.db->newSession();
        ASSERT_TRUE(f.session->beginTransaction().ok);
        EXPECT_TRUE(f.session->inTransaction());
        // A second begin while one is open fails.
        EXPECT_FALSE(f.session->beginTransaction().ok);
        EXPECT_TRUE(f.run("insert into D701 (ZD_ID) values ('H1')").ok);
        // Inserts H2, then fails on a duplicate H1. Only this call is undone: the transaction
        // stays open, the earlier H1 remains, and H2 can be inserted again below, which would
        // clash had this call's H2 been kept.
        const CallResult bad = f.run("insert into D701 (ZD_ID) values ('H2'); insert into D701 (ZD_ID) values ('H1')");
        EXPECT_FALSE(bad.ok);
        EXPECT_NE(bad.error.indexOf("PRIMARY KEY"), -1) << bad.error.toStdString();
        EXPECT_TRUE(f.session->inTransaction());
        EXPECT_TRUE(f.run("insert into D701 (ZD_ID) values ('H2')").ok);
        EXPECT_EQ(f.rows(mine), (Rows{{"H1"}, {"H2"}}));
        // The other session sees neither row before the end.
        EXPECT_EQ(rowsOf(*other->run(mine).rows), Rows{});
        const CallResult ddl = f.run("create table HELD_X (A int)");
        // Table changes are refused inside a held transaction, with exactly this message.
        EXPECT_EQ(ddl.error, QStringLiteral("事务中不能修改表结构。"));
        if (c.commit)
            EXPECT_TRUE(f.session->commitTransaction().ok);
        else
            f.session->rollbackTransaction();
        EXPECT_FALSE(f.session->inTransaction());
        // A commit with no transaction open fails.
        EXPECT_FALSE(f.session->commitTransaction().ok);
        EXPECT_EQ(rowsOf(*other->run(mine).rows), c.after);
        // the write turn is free again
        EXPECT_TRUE(other->run("insert into D701 (ZD_ID) values ('H3')").ok);
    }
}

// Writers of other sessions wait for a held transaction and stop at their
// time-out. A call stopped at its own time-out undoes only itself.
TEST(Engine, HeldTransactionKeepsTheWriteTurnUntilItEnds)
{
    // The same 26-way cross product as the time-out test, shared by both slow calls.
    const char *product = " from d1801 a, d1801 b, d1801 c, d1801 d, d1801 e, d1801 f, d1801 g, d1801 h, d1801 i, "
                          "d1801 j, d1801 k, d1801 l, d1801 m, d1801 n, d1801 o2, d1801 p, d1801 q, d1801 r, d1801 s, "
                          "d1801 t, d1801 u, d1801 v, d1801 w, d1801 x, d1801 y, d1801 z where a.kc + b.kc + c.kc > 0 or 1=1";
    struct Case {
        const char *name;
        QString slow;
    };
    // One slow call deletes and then counts, the other inserts from the cross product; both are
    // stopped by their own time-out inside the transaction.
    for (const Case &c : {Case{"query stopped", "delete from d1007; select count(*)" + QString::fromLatin1(product)},
                          Case{"write stopped", "insert into D1003 (DW_ID) select 'X' + a.wl_id" + QString::fromLatin1(product)}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.session->beginTransaction().ok);
        EXPECT_TRUE(f.run("insert into D701 (ZD_ID) values ('H1')").ok);
        auto other = f.db->newSession();
        CallOptions o;
        o.timeoutSeconds = 1;
        // While f's transaction holds the write turn, another session's insert waits its second
        // and ends with the lock time-out text.
        EXPECT_EQ(other->run("insert into D701 (ZD_ID) values ('H9')", o).resultText(), QStringLiteral("已超过了锁请求超时时段。"));
        // Stopped at its own one-second time-out.
        EXPECT_FALSE(f.session->run(c.slow, o).ok);
        // The stopped call leaves the transaction open.
        EXPECT_TRUE(f.session->inTransaction());
        // Its delete and inserts are undone, while the earlier H1 insert stays, as the count after
        // commit shows.
        EXPECT_EQ(f.rows("select count(*) from d1007"), Rows{{"2"}});
        EXPECT_EQ(f.rows("select count(*) from D1003 where DW_ID like 'X%'"), Rows{{"0"}});
        EXPECT_TRUE(f.session->commitTransaction().ok);
        EXPECT_EQ(f.rows("select count(*) from D701 where ZD_ID = 'H1'"), Rows{{"1"}});
        // After the commit the other session can write within the same one-second limit.
        EXPECT_TRUE(other->run("insert into D701 (ZD_ID) values ('H9')", o).ok);
    }
}
