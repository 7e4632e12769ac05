// Parser and translator checks that need no database.
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/parser.h"
#include "platform/sqlserver/translator.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tovix::sql::detail;

namespace {

struct SyntaxCase {
    const char *sql;
    const char *near; // token named in the error, nullptr when the text parses
};

class Syntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(Syntax, ParsesOrNamesTheToken)
{
    const auto &c = GetParam();
    Batch b;
    ParseError e;
    bool ok = parseBatch(c.sql, b, e);
    if (!c.near) {
        EXPECT_TRUE(ok) << c.sql << " -> " << syntaxErrorText(e);
    } else {
        ASSERT_FALSE(ok) << c.sql;
        EXPECT_NE(syntaxErrorText(e).find(c.near), std::string::npos) << syntaxErrorText(e);
    }
}

const SyntaxCase kSyntax[] = {
    {"select 1", nullptr},
    {"DELETE FROM[D631];DELETE FROM[D641];update SYS_CO SET CK_END_DATE ='2024-03-01'", nullptr},
    {"INSERT INTO D1 VALUES(1,'a')INSERT INTO D2 VALUES(2,'b')", nullptr},
    {"select * from d712 where noid='1'insert into x values(1)", nullptr},
    {"SELECT * FROM t -- comment\n/* block */ WHERE a=1", nullptr},
    {"select N'abc', 1e3, .5, 020.00, vipf+(-5) from t", nullptr},
    {"exec SYS_M @PARAM=1,@sqltext=' SELECT ''a'''", nullptr},
    {"EXEC SYS_CBKS", nullptr},
    {"EXEC SYS_CBKS @BDATE='2024-01-01';UPDATE sys_CO SET CK_END_DATE = '2024-01-01'", nullptr},
    {"select wl_id from d1801 group by ", "by"},
    {"select from", "from"},
    {"select 'abc", "字符串 'abc' 后的引号不完整。"},
    {"select 'it''s\n", "字符串 'it''s\n' 后的引号不完整。"},
    {"select [abc from t", "字符串 'abc from t' 后的引号不完整。"},
    {"select 1 /* note", "缺少注释结束标记 '*/'。"},
    {"select a from t where (a=1", "1"},
};
INSTANTIATE_TEST_SUITE_P(Parser, Syntax, ::testing::ValuesIn(kSyntax));

TEST(Parser, DeepNestingIsRefused)
{
    std::string deep = "select " + std::string(100000, '(') + "1" + std::string(100000, ')');
    Batch b;
    ParseError e;
    EXPECT_FALSE(parseBatch(deep, b, e));
    std::string minus = "select " + std::string(100000, '-') + "1";
    Batch b2;
    EXPECT_FALSE(parseBatch(minus, b2, e));
}

TEST(Parser, ReservedWordsAreSorted)
{
    // lower_bound needs the list in order: every listed word must be found
    for (const char *w : {"ADD", "AS", "BY", "CONSTRAINT", "CONTINUE", "EXCEPT", "EXEC", "INSERT", "INTERSECT",
                          "INTO", "OPEN", "OPTION", "OR", "WITH", "where", "Select"})
        EXPECT_TRUE(isReserved(w)) << w;
    EXPECT_FALSE(isReserved("WL_ID"));
    EXPECT_FALSE(isReserved("T"));
}

TEST(Translator, NormalisesDateLiterals)
{
    EXPECT_EQ(normaliseDateLiteral("2024/3/1"), "2024-03-01 00:00:00.000");
    EXPECT_EQ(normaliseDateLiteral("2024-4-1 "), "2024-04-01 00:00:00.000");
    EXPECT_EQ(normaliseDateLiteral("20240301"), "2024-03-01 00:00:00.000");
    EXPECT_EQ(normaliseDateLiteral("2024-03-01 9:05:07.5"), "2024-03-01 09:05:07.500");
    EXPECT_EQ(normaliseDateLiteral(""), "1900-01-01 00:00:00.000");
    EXPECT_EQ(normaliseDateLiteral("2024-02-30"), "");
    EXPECT_EQ(normaliseDateLiteral("abc"), "");
}

TEST(Translator, NeverCrashesOnMutatedInput)
{
    // truncations of a statement with every construct must end in a result or a clean error
    const std::string base =
        "if not exists(select top 1 a.x from [t] a inner join u b inner join v c on b.i=c.i on a.i=b.i "
        "where a.d>='2024/3/1' and a.n like '%x%' group by a.x having count(*)>1 order by 1 desc) begin "
        "DECLARE @i int Set @i = 0 Update t Set @i=@i+1, b='01'+substring(convert(varchar(10),1000000000+@i),5,6) "
        "insert into #t(a) select case when x is null then 0.00 else isnull(y,0) end from (select * from w) q "
        "union all select convert(decimal(18,2),1)/2 end else exec p @a='1',@b=-2;RAISERROR('m',16,1)";
    Catalog cat;
    TranslateInput in;
    in.catalog = &cat;
    for (size_t n = 0; n <= base.size(); ++n) {
        TranslateError err;
        auto p = translate(std::string_view(base).substr(0, n), in, err);
        EXPECT_TRUE(p || !err.message.empty()) << n;
    }
}

} // namespace

namespace {

// The variables a batch gives a value, wherever it does; a variable only read
// is not one of them.
TEST(Parser, AssignedVariables)
{
    const struct {
        const char *sql;
        QStringList assigned;
    } cases[] = {
        {"SELECT @a FROM t WHERE x = @b", {}},
        {"DECLARE @A int, @b varchar(3) = 'x'", {"@a", "@b"}},
        {"DECLARE @t TABLE (x int)", {"@t"}},
        {"SET @N += 1", {"@n"}},
        {"SELECT @x = 1, @Y = c FROM t", {"@x", "@y"}},
        {"UPDATE t SET @v = c = c + 1, d = @w", {"@v"}},
        {"EXEC p @a = @b OUTPUT, @c = @d", {"@b"}},
        {"IF @a = 1 BEGIN SET @b = 2 END ELSE SELECT @c = 3", {"@b", "@c"}},
        {"INSERT INTO t EXEC p @r OUT", {"@r"}},
        {"EXEC @NOID = p", {"@noid"}},
        {"EXEC @rc = p @a = @b OUTPUT", {"@rc", "@b"}},
        {"INSERT INTO t EXEC @rc = p", {"@rc"}},
        {"SET @a = ", {}}, // does not parse
    };
    for (const auto &c : cases)
        EXPECT_EQ(tovix::sql::assignedVariables(QString::fromLatin1(c.sql)), c.assigned) << c.sql;
}

} // namespace
