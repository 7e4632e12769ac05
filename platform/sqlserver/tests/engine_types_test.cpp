// Data type precedence: where a text meets a number in a comparison, in
// arithmetic, in a CASE or in the columns of a UNION, the text becomes the
// number's type; texts to decimal in plain notation only; char(n)
// variables padded with blanks. Each case with SQL Server's answer, or its
// number and whole text.
#include "platform/sqlserver/tests/engine_fixture.h"

#include <QFile>

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

// One parameterised case. The test runs the statements in setup and then sql, on a fresh Fixture.
// When rows is set, the call must succeed and its rows, compared as text, must equal rows. When
// rows is empty, the call must fail with exactly number and text. For example,
// IntegerDivisionOfText expects the one row {"2","20","5","3","106"}, while NoIntegerTextFails
// expects failure 245 with kToInt1_5.
struct TypeCase {
    const char *name;
    const char *sql;
    std::optional<Rows> rows; // expected rows; none: the call fails
    // Read only when rows is empty; the success cases leave it at 0.
    int number = 0;           // then SQL Server's number
    // Compared with EXPECT_EQ against the whole error, so it must hold the complete message and
    // not a fragment; the success cases leave it empty.
    const char *text = "";    // and the whole error text
    // Run in order before sql, and each statement must succeed; only CharParameterPadded uses it
    // here, to create the procedure P_PAD that its sql calls.
    std::vector<const char *> setup = {};
};

// gtest prints a parameter with this operator when it reports a failing instance, so only the case
// name appears instead of the struct's raw bytes.
std::ostream &operator<<(std::ostream &os, const TypeCase &c) { return os << c.name; }

// Whole expected text for '1.5' meeting int, shared by a comparison case and an arithmetic case so
// both check the same message.
const char *const kToInt1_5 = "在将 varchar 值 '1.5' 转换成数据类型 int 时失败。";
// Whole expected text for every case here that fails with number 8114, where exponent notation or
// '' meets a decimal.
const char *const kToNumeric = "从数据类型 varchar 转换为 numeric 时出错。";

// Traced: in '10' / 4 the text becomes int, so integer division gives 2, and '105' + 1 gives 106
// rather than a joined text. Only when both sides are texts does + join ('4' + '2' is 42), while
// -, *, / and % fail with 402. In a UNION or a CASE the int branch decides the column, so '9'
// sorts before 10 as a number.
const TypeCase kTypeCases[] = {
    // comparisons: the text is converted to the number's type
    {"TextAtLeastInt", "select case when '12' >= 9 then 1 else 0 end, case when '9' < 10 then 1 else 0 end",
     Rows{{"1", "1"}}},
    {"BlankAroundIntText", "select case when ' 0' = 0 then 1 else 0 end, case when 0 = ' 0 ' then 1 else 0 end",
     Rows{{"1", "1"}}},
    {"TextColumnEqualsInt", "select ck_name from d1007 where ck_id = 1", Rows{{"总店"}}},
    {"TextColumnInInts", "select ck_name from d1007 where ck_id in (2, 3)", Rows{{"分店"}}},
    {"TextColumnBetweenInts", "select ck_name from d1007 where ck_id between 0 and 1", Rows{{"总店"}}},
    {"IntColumnInTexts", "select vipid from d702 where t in ('0', ' 1')", Rows{{"V001"}}},
    {"SimpleCaseOfTextByInts", "select case ck_id when 1 then 'a' when 2 then 'b' end from d1007 order by ck_id",
     Rows{{"a"}, {"b"}}},
    {"TextColumnInIntSubquery", "select ck_name from d1007 where ck_id in (select t + 1 from d702)",
     Rows{{"总店"}}},
    {"IntInTextSubquery", "select vipid from d702 where t + 1 in (select ck_id from d1007)", Rows{{"V001"}}},
    {"DecimalColumnAndText", "select wl_id from d1801 where money >= '25' and dj < ' 2.6 '", Rows{{"A1"}}},
    {"NoIntegerTextFails", "select 1 where '1.5' = 1", std::nullopt, 245, kToInt1_5},
    {"TextColumnOfNoIntegerFails", "select wl_id from d1801 where wl_id = 1", std::nullopt, 245,
     "在将 varchar 值 'A1' 转换成数据类型 int 时失败。"},
    {"ExponentIsNoDecimal", "select wl_id from d1801 where money > '1E-5'", std::nullopt, 8114, kToNumeric},
    {"WordIsNoBit", "select 1 where cast(1 as bit) = 'x'", std::nullopt, 245,
     "在将 varchar 值 'x' 转换成数据类型 bit 时失败。"},
    // arithmetic
    {"IntegerDivisionOfText", "select '10' / 4, '10' * 2, 7 - '2', '7' % 4, '105' + 1", Rows{{"2", "20", "5", "3", "106"}}},
    {"TextColumnPlusInt", "select ck_id + 1 from d1007 order by ck_id", Rows{{"2"}, {"3"}}},
    {"TextTimesDecimal", "select '2.5' * money from d1801 where wl_id = 'A1'", Rows{{"62.5"}}},
    {"NoIntegerTextInArithmeticFails", "select '1.5' * 2", std::nullopt, 245, kToInt1_5},
    {"WordPlusIntFails", "select 'a' + 1", std::nullopt, 245, "在将 varchar 值 'a' 转换成数据类型 int 时失败。"},
    {"TextsNotSubtracted", "select 'a' - 'b'", std::nullopt, 402, "数据类型 varchar 和 varchar 在 subtract 运算符中不兼容。"},
    {"TextsNotMultiplied", "select ck_id * '2' from d1007", std::nullopt, 402,
     "数据类型 varchar 和 varchar 在 multiply 运算符中不兼容。"},
    {"TextsNotDivided", "select '4' / '2'", std::nullopt, 402, "数据类型 varchar 和 varchar 在 divide 运算符中不兼容。"},
    {"TextsNoModulo", "select '4' % '2'", std::nullopt, 402, "数据类型 varchar 和 varchar 在 modulo 运算符中不兼容。"},
    {"CharVariablesNamedChar", "declare @a char(2), @b nvarchar(2) select @a * @b", std::nullopt, 402,
     "数据类型 char 和 nvarchar 在 multiply 运算符中不兼容。"},
    {"TextsStillJoin", "select '4' + '2'", Rows{{"42"}}},
    // the column type of UNION branches and of CASE results
    {"UnionOfIntAndWordFails", "SELECT 1 UNION ALL SELECT 'a'", std::nullopt, 245,
     "在将 varchar 值 'a' 转换成数据类型 int 时失败。"},
    {"UnionColumnIsInt", "SELECT 10 AS a UNION ALL SELECT '9' ORDER BY a", Rows{{"9"}, {"10"}}},
    {"UnionTextColumnsBecomeDecimal", "SELECT ck_id AS a FROM d1007 UNION SELECT 1.5 ORDER BY a",
     Rows{{"1"}, {"1.5"}, {"2"}}},
    {"CaseResultIsInt", "select case when 1 = 0 then 1 else 'a' end", std::nullopt, 245,
     "在将 varchar 值 'a' 转换成数据类型 int 时失败。"},
    {"CaseResultsOrderAsInts",
     "select v from (select case when ck_id = '01' then '9' else 10 end as v from d1007) s order by v",
     Rows{{"9"}, {"10"}}},
    {"CoalesceOfTextAndInt", "select coalesce(null, 'x', 1)", std::nullopt, 245,
     "在将 varchar 值 'x' 转换成数据类型 int 时失败。"},
    // text to decimal: plain decimal notation; '' stays 0 for int and 1900-01-01 for datetime
    {"ExponentIntoDecimalColumn", "update d702 set vipm = '1E-5' where vipid = 'V001'", std::nullopt, 8114, kToNumeric},
    {"EmptyIntoDecimalColumn", "update d702 set vipm = '' where vipid = 'V001'", std::nullopt, 8114, kToNumeric},
    {"ExponentIntoDecimalVariable", "declare @d decimal(18,2) set @d = '1E-5'", std::nullopt, 8114, kToNumeric},
    {"ExponentCastToDecimal", "select cast('1E-5' as decimal(18,6))", std::nullopt, 8114, kToNumeric},
    {"PlainDecimalTexts", "update d702 set vipm = ' -1.25 ', vipc = '+3.' where vipid = 'V001' select vipm, vipc from d702",
     Rows{{"-1.25", "3"}}},
    {"EmptyIsZeroAndFirstDay",
     "update d712 set t = '' where noid = '10510000001' update sys_co set ck_end_date = '' "
     "select t, convert(char(10), ck_end_date, 120) from d712, sys_co where noid = '10510000001'",
     Rows{{"0", "1900-01-01"}}},
    // char(n) variables and parameters hold their value padded to n
    {"CharVariablePadded", "declare @c char(5) set @c = 'ab' select datalength(@c), '[' + @c + ']', len(@c)",
     Rows{{"5", "[ab   ]", "2"}}},
    {"CharVariableCountsBytes", "declare @c char(5) = '中文' select datalength(@c), '[' + @c + ']'",
     Rows{{"5", "[中文 ]"}}},
    {"NcharVariableCountsCharacters", "declare @n nchar(3) = N'中' select datalength(@n), '[' + @n + ']'",
     Rows{{"6", "[中  ]"}}},
    {"CharParameterPadded", "exec P_PAD 'a'", Rows{{"[a   ]", "4"}},
     0, "", {"CREATE PROCEDURE P_PAD @c char(4) AS SELECT '[' + @c + ']', DATALENGTH(@c)"}},
    {"VarcharVariableNotPadded", "declare @v varchar(5) = 'ab' select datalength(@v), '[' + @v + ']'",
     Rows{{"2", "[ab]"}}},
    {"PaddedVariableStillEqual", "declare @c char(6) = '01' select ck_name from d1007 where ck_id = @c",
     Rows{{"总店"}}},
};

// An empty fixture class; each test reads its TypeCase through GetParam and builds its own
// Fixture.
class TypePrecedence : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypePrecedence, AsSqlServer)
{
    const TypeCase &c = GetParam();
    // A fresh Fixture per case, so an update such as the one in PlainDecimalTexts on d702 cannot
    // change what a later case reads.
    Fixture f;
    // ASSERT ends the case at the first failing setup statement and prints that statement with its
    // error, since sql would otherwise run against a missing object.
    for (const char *s : c.setup) {
        CallResult r = f.run(s);
        ASSERT_TRUE(r.ok) << s << " -> " << r.error.toStdString();
    }
    const CallResult r = f.run(c.sql);
    // Expected failure: r.rows is not inspected, and both the whole text and the number must
    // match.
    if (!c.rows) {
        ASSERT_FALSE(r.ok) << "expected failure: " << c.sql;
        EXPECT_EQ(r.error.toStdString(), c.text);
        // The error text is streamed so that a wrong number still shows which message came back.
        EXPECT_EQ(r.errorNumber, c.number) << r.error.toStdString();
        return;
    }
    // Expected success: a failure here prints the engine's error instead of reporting an empty row
    // comparison.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Every success case here ends in a SELECT or an EXEC that returns rows, so a missing result
    // set is itself a failure.
    ASSERT_TRUE(r.rows.has_value());
    // rowsOf turns the result into text rows so they can be compared with the literal Rows of the
    // case.
    const Rows got = rowsOf(*r.rows);
    // gtest evaluates the streamed message only on failure, so show formats both sides only when
    // they differ.
    EXPECT_EQ(got, *c.rows) << "got " << show(got) << " expected " << show(*c.rows);
}

// The generator names each instance after TypeCase::name, so names must be unique and use only
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, TypePrecedence, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase> &info) { return std::string(info.param.name); });

// char(n)/nchar(n) columns hold their values padded with blanks to n, as
// SQL Server stores them, whatever writes them (INSERT with VALUES, SELECT
// or EXEC, UPDATE, a DEFAULT, a temporary table, a table variable); varchar
// does not. LEN ignores the blanks, DATALENGTH counts them (char in code
// page 936 bytes), comparisons, keys and grouping ignore them, joining keeps
// them. CAST/CONVERT to char(n) pads too.
const char *const kPadTable =
    "CREATE TABLE PADC (id int NULL, c char(4) NULL, v varchar(4) NULL, n nchar(3) NULL, d char(3) NULL DEFAULT 'x')";
// Row id 1 leaves d out, so d takes its DEFAULT 'x' padded to char(3), shown as "[x  ]". c gets
// 'a' padded to four characters, and n gets one character padded to three, which is six bytes.
const char *const kPadRow = "INSERT INTO PADC (id, c, v, n) VALUES (1, 'a', 'a', N'中')";
// Shared check query. Bracketing c makes the kept blanks visible, DATALENGTH counts them and LEN
// does not; for example, 'a' in char(4) gives "[a   ]", 4, 1.
const char *const kPadShow = "SELECT '[' + c + ']', DATALENGTH(c), LEN(c) FROM PADC ORDER BY id";

// Traced: '中' in char(4) takes two bytes, so two blanks pad it to DATALENGTH 4 while LEN is 1.
// 'abcd   ' loses only the blanks past four and is stored, but 'abcde' is refused and leaves the
// table empty. d = v + 'b' gives 'ab' padded to char(3), so DATALENGTH is 3.
// JoinedWithoutCaseOrBlanksByAnyPlan counts 2 because 'B' in c matches 'b ' in v once case and
// trailing blanks are ignored.
const Case kCharColumns[] = {
    {"InsertedValuesPadded",
     "SELECT '[' + c + ']', DATALENGTH(c), LEN(c), '[' + v + ']', DATALENGTH(v), '[' + n + ']', DATALENGTH(n), "
     "'[' + d + ']' FROM PADC",
     Rows{{"[a   ]", "4", "1", "[a]", "1", "[中  ]", "6", "[x  ]"}}, nullptr, nullptr, {}, {kPadTable, kPadRow}},
    {"ChineseCountsTwoBytes", "INSERT INTO PADC (id, c) VALUES (2, '中')", std::nullopt, nullptr,
     "SELECT '[' + c + ']', DATALENGTH(c), LEN(c) FROM PADC WHERE id = 2", Rows{{"[中  ]", "4", "1"}},
     {kPadTable}},
    {"EmptyTextIsBlanksNullStaysNull", "INSERT INTO PADC (id, c, d) VALUES (1, '', NULL)", std::nullopt, nullptr,
     "SELECT '[' + c + ']', DATALENGTH(c), LEN(c), d FROM PADC", Rows{{"[    ]", "4", "0", "NULL"}}, {kPadTable}},
    {"BlanksPastTheLengthDropped", "INSERT INTO PADC (id, c) VALUES (1, 'abcd   ')", std::nullopt, nullptr, kPadShow,
     Rows{{"[abcd]", "4", "4"}}, {kPadTable}},
    {"TooLongStillRefused", "INSERT INTO PADC (id, c) VALUES (1, 'abcde')", std::nullopt, "将截断字符串", kPadShow,
     Rows{}, {kPadTable}},
    {"UpdatedValuesPadded", "UPDATE PADC SET c = 'ab', d = v + 'b' WHERE id = 1", std::nullopt, nullptr,
     "SELECT '[' + c + ']', '[' + d + ']', DATALENGTH(d) FROM PADC", Rows{{"[ab  ]", "[ab ]", "3"}},
     {kPadTable, kPadRow}},
    {"UpdateFromPads", "UPDATE PADC SET c = s.v FROM (SELECT 'z' AS v) s", std::nullopt, nullptr, kPadShow,
     Rows{{"[z   ]", "4", "1"}}, {kPadTable, kPadRow}},
    {"RowByRowUpdatePads", "DECLARE @i int SET @i = 0 UPDATE PADC SET @i = @i + 1, c = CONVERT(varchar(4), @i)",
     std::nullopt, nullptr, kPadShow, Rows{{"[1   ]", "4", "1"}}, {kPadTable, kPadRow}},
    {"InsertSelectPads", "INSERT INTO PADC (id, c, n) SELECT 2, v + 'b', v FROM PADC", std::nullopt, nullptr,
     "SELECT '[' + c + ']', '[' + n + ']' FROM PADC ORDER BY id", Rows{{"[a   ]", "[中  ]"}, {"[ab  ]", "[a  ]"}},
     {kPadTable, kPadRow}},
    {"InsertExecPads", "INSERT INTO PADC (id, c) EXEC('SELECT 2, ''q''')", std::nullopt, nullptr, kPadShow,
     Rows{{"[a   ]", "4", "1"}, {"[q   ]", "4", "1"}}, {kPadTable, kPadRow}},
    {"NumberIntoCharPadded", "INSERT INTO PADC (id, c) VALUES (1, 12)", std::nullopt, nullptr, kPadShow,
     Rows{{"[12  ]", "4", "2"}}, {kPadTable}},
    {"TemporaryTableAndTableVariable",
     "CREATE TABLE #p (c char(3)) INSERT INTO #p VALUES ('a') DECLARE @p TABLE (c char(3)) "
     "INSERT INTO @p SELECT 'b' SELECT '[' + c + ']' FROM #p UNION ALL SELECT '[' + c + ']' FROM @p",
     Rows{{"[a  ]"}, {"[b  ]"}}},
    {"SelectIntoKeepsTheCharColumn",
     "SELECT c INTO #s FROM PADC INSERT INTO #s (c) VALUES ('b') SELECT '[' + c + ']', DATALENGTH(c) FROM #s "
     "ORDER BY c",
     Rows{{"[a   ]", "4"}, {"[b   ]", "4"}}, nullptr, nullptr, {}, {kPadTable, kPadRow}},
    {"ComparedWithoutTheBlanks",
     "SELECT COUNT(*), (SELECT COUNT(*) FROM PADC WHERE c = 'a   '), (SELECT COUNT(*) FROM PADC WHERE c IN ('a')), "
     "(SELECT COUNT(*) FROM PADC WHERE c LIKE 'a'), (SELECT COUNT(*) FROM PADC p JOIN PADC q ON p.c = q.v), "
     "(SELECT COUNT(*) FROM PADC p JOIN PADC q ON p.v = q.c) FROM PADC WHERE c = 'a'",
     Rows{{"1", "1", "1", "1", "1", "1"}}, nullptr, nullptr, {}, {kPadTable, kPadRow}},
    {"JoinedWithoutCaseOrBlanksByAnyPlan",
     "SELECT COUNT(*) FROM PADC p JOIN PADC q ON p.c = q.v", Rows{{"2"}}, nullptr, nullptr, {},
     {kPadTable, kPadRow, "INSERT INTO PADC (id, c, v) VALUES (2, 'B', 'b ')"}},
    {"GroupedAndDistinctWithoutTheBlanks",
     "SELECT COUNT(DISTINCT c), (SELECT COUNT(*) FROM (SELECT c FROM PADC GROUP BY c) g) FROM PADC",
     Rows{{"1", "1"}}, nullptr, nullptr, {},
     {kPadTable, kPadRow, "INSERT INTO PADC (id, c, v) VALUES (2, 'a ', 'a ')"}},
    {"KeyIgnoresTheBlanks", "INSERT INTO PADK (c) VALUES ('a ')", std::nullopt, "PRIMARY KEY",
     "SELECT COUNT(*) FROM PADK", Rows{{"1"}},
     {"CREATE TABLE PADK (c char(4) NOT NULL, CONSTRAINT PK_PADK PRIMARY KEY (c))", "INSERT INTO PADK VALUES ('a')"}},
    {"CastAndConvertPad",
     "SELECT '[' + CAST('a' AS char(3)) + ']', '[' + CONVERT(char(4), 12) + ']', DATALENGTH(CAST('中' AS char(4))), "
     "'[' + CONVERT(nchar(2), 'a') + ']', DATALENGTH(CONVERT(nchar(2), 'a')), '[' + CAST('abc' AS char(2)) + ']', "
     "'[' + CAST('a' AS varchar(3)) + ']', CONVERT(char(10), CONVERT(datetime, '2024-03-01'), 20)",
     Rows{{"[a  ]", "[12  ]", "4", "[a ]", "4", "[ab]", "[a]", "2024-03-01"}}},
};

// Instantiated under EngineCases, with names from caseName, instead of through a test of its own
// like TypeCase.
INSTANTIATE_TEST_SUITE_P(CharColumns, EngineCases, ::testing::ValuesIn(kCharColumns), caseName);

// Each value of a batch shape cached with its literals bound is padded.
TEST(CharColumnShapes, EveryBoundValuePadded)
{
    // One table and six statements of two shapes, an INSERT of (id, c) and an UPDATE of d, each
    // repeated with new literals. A later statement of a shape runs with its own values bound, and
    // each of those values must still be padded.
    Fixture f;
    ASSERT_TRUE(f.run(kPadTable).ok);
    for (const char *sql : {"INSERT INTO PADC (id, c) VALUES (1, 'a')", "INSERT INTO PADC (id, c) VALUES (2, 'bb')",
                            "INSERT INTO PADC (id, c) VALUES (3, '中')", "INSERT INTO PADC (id, c) VALUES (4, 'dddd  ')",
                            "UPDATE PADC SET d = 'e' WHERE id = 1", "UPDATE PADC SET d = 'ff' WHERE id = 2"}) {
        const CallResult r = f.run(sql);
        ASSERT_TRUE(r.ok) << sql << " -> " << r.error.toStdString();
    }
    // Traced: 'dddd  ' drops its blanks past four characters. Rows 3 and 4 were never updated, so
    // d keeps the DEFAULT 'x' padded to three. '中' takes two bytes, so DATALENGTH stays 4.
    EXPECT_EQ(f.rows("SELECT '[' + c + ']', DATALENGTH(c), '[' + d + ']' FROM PADC ORDER BY id"),
              (Rows{{"[a   ]", "4", "[e  ]"}, {"[bb  ]", "4", "[ff ]"}, {"[中  ]", "4", "[x  ]"},
                    {"[dddd]", "4", "[x  ]"}}));
}

// The schema loader's seed rows are written as every INSERT is.
TEST(CharColumnShapes, SeedRowsPadded)
{
    // One temporary directory holds both the schema script and the database, and both are removed
    // when dir leaves scope.
    QTemporaryDir dir;
    const QString file = dir.filePath("pad.sql");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // GO lines split the script into batches, with the CREATE first so that the INSERT finds
        // SEEDC.
        out.write("CREATE TABLE SEEDC (c char(4) NULL)\nGO\nINSERT INTO SEEDC (c) VALUES ('a')\nGO\n");
    }
    OpenOptions o;
    // create is set because s.db does not exist yet in the new directory.
    o.create = true;
    auto db = Database::open(dir.filePath("s.db"), o);
    db->loadSchema({file});
    auto s = db->newSession();
    // A session of its own instead of a Fixture, so the row can only have come from loadSchema.
    const CallResult r = s->run("SELECT '[' + c + ']', DATALENGTH(c) FROM SEEDC");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(rowsOf(*r.rows), (Rows{{"[a   ]", "4"}}));
}

// A batch of one shape with other literals runs the cached program with its
// own values: the conversions hold for every value bound.
TEST(TypePrecedenceShapes, HoldForEveryValueOfAShape)
{
    // All runs share one Fixture and go in order, so the three updates act on the same d702 row.
    Fixture f;
    // An empty rows means the statement must fail; no error text is checked.
    struct Run {
        const char *sql;
        std::optional<Rows> rows;
    };
    // Lines of the same shape differ only in their literals. Traced: ck_id = 3 finds no shop. t =
    // '' matches V001 because '' converts to int 0, while ' 1' does not match. '1.5' and '1E-5'
    // fail partway through the sequence, and the next statement of the same shape must still run
    // with its own value.
    const Run runs[] = {
        {"select ck_name from d1007 where ck_id = 1", Rows{{"总店"}}},
        {"select ck_name from d1007 where ck_id = 2", Rows{{"分店"}}},
        {"select ck_name from d1007 where ck_id = 3", Rows{}},
        {"select vipid from d702 where t = '0'", Rows{{"V001"}}},
        {"select vipid from d702 where t = ' 1'", Rows{}},
        {"select vipid from d702 where t = '1.5'", std::nullopt},
        {"select vipid from d702 where t = ''", Rows{{"V001"}}},
        {"update d702 set vipm = '2.5' where vipid = 'V001'", Rows{}},
        {"update d702 set vipm = '1E-5' where vipid = 'V001'", std::nullopt},
        {"update d702 set vipm = '3.5' where vipid = 'V001'", Rows{}},
    };
    for (const Run &run : runs) {
        const CallResult r = f.run(run.sql);
        if (!run.rows) {
            EXPECT_FALSE(r.ok) << run.sql;
            continue;
        }
        ASSERT_TRUE(r.ok) << run.sql << " -> " << r.error.toStdString();
        // Statements that return no rows, such as the updates, skip the row check.
        if (r.rows) {
            EXPECT_EQ(rowsOf(*r.rows), *run.rows) << run.sql;
        }
    }
    // 3.5 shows that the last update ran with its own literal after the failed '1E-5', and that
    // the failure left no value of its own in vipm.
    EXPECT_EQ(f.rows("select vipm from d702"), Rows{{"3.5"}});
}

} // namespace
