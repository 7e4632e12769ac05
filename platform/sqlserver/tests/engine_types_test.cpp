// Data type precedence: where a text meets a number in a comparison, in
// arithmetic, in a CASE or in the columns of a UNION, the text becomes the
// number's type; texts to decimal in plain notation only; char(n)
// variables padded with blanks. Each case with SQL Server's answer, or its
// number and whole text.
#include "platform/sqlserver/tests/engine_fixture.h"

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

struct TypeCase {
    const char *name;
    const char *sql;
    std::optional<Rows> rows; // expected rows; none: the call fails
    int number = 0;           // then SQL Server's number
    const char *text = "";    // and the whole error text
    std::vector<const char *> setup = {};
};

std::ostream &operator<<(std::ostream &os, const TypeCase &c) { return os << c.name; }

const char *const kToInt1_5 = "在将 varchar 值 '1.5' 转换成数据类型 int 时失败。";
const char *const kToNumeric = "从数据类型 varchar 转换为 numeric 时出错。";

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

class TypePrecedence : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypePrecedence, AsSqlServer)
{
    const TypeCase &c = GetParam();
    Fixture f;
    for (const char *s : c.setup) {
        CallResult r = f.run(s);
        ASSERT_TRUE(r.ok) << s << " -> " << r.error.toStdString();
    }
    const CallResult r = f.run(c.sql);
    if (!c.rows) {
        ASSERT_FALSE(r.ok) << "expected failure: " << c.sql;
        EXPECT_EQ(r.error.toStdString(), c.text);
        EXPECT_EQ(r.errorNumber, c.number) << r.error.toStdString();
        return;
    }
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(r.rows.has_value());
    const Rows got = rowsOf(*r.rows);
    EXPECT_EQ(got, *c.rows) << "got " << show(got) << " expected " << show(*c.rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypePrecedence, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase> &info) { return std::string(info.param.name); });

// A batch of one shape with other literals runs the cached program with its
// own values: the conversions hold for every value bound.
TEST(TypePrecedenceShapes, HoldForEveryValueOfAShape)
{
    Fixture f;
    struct Run {
        const char *sql;
        std::optional<Rows> rows;
    };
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
        if (r.rows) {
            EXPECT_EQ(rowsOf(*r.rows), *run.rows) << run.sql;
        }
    }
    EXPECT_EQ(f.rows("select vipm from d702"), Rows{{"3.5"}});
}

} // namespace
