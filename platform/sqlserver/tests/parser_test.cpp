// Parser and translator checks that need no database.
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/parser.h"
#include "platform/sqlserver/runtime/runtime.h"
#include "platform/sqlserver/translator.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tovix::sql::detail;

namespace {

// One parse check: with a null near the text must parse; otherwise parsing must fail and the error
// text must contain near as a substring, so near can be a single token or a whole message.
struct SyntaxCase {
    const char *sql;
    const char *near; // token named in the error, nullptr when the text parses
};

// Holds no state of its own; each entry of kSyntax runs as a separate test instance through
// GetParam.
class Syntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(Syntax, ParsesOrNamesTheToken)
{
    const auto &c = GetParam();
    Batch b;
    ParseError e;
    // parseBatch reports success by its return value and fills b, or fills e on failure; the error
    // text is printed only to explain an unexpected failure.
    bool ok = parseBatch(c.sql, b, e);
    if (!c.near) {
        EXPECT_TRUE(ok) << c.sql << " -> " << syntaxErrorText(e);
    } else {
        // ASSERT ends the test here, so the error text is never searched when the text parsed
        // although it should not have.
        ASSERT_FALSE(ok) << c.sql;
        EXPECT_NE(syntaxErrorText(e).find(c.near), std::string::npos) << syntaxErrorText(e);
    }
}

// The accepting cases cover statements run together with no separator (after ']', after ')', after
// a closing quote), comments of both kinds, N'' strings, numbers such as 1e3, .5 and 020.00, and
// doubled quotes inside an EXEC string. The failing cases expect the offending token ("by",
// "from", or "1" before a missing ')') or the full message for an unclosed string, bracket name or
// block comment.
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
// ValuesIn turns each element of kSyntax into one parameter of the Syntax suite.
INSTANTIATE_TEST_SUITE_P(Parser, Syntax, ::testing::ValuesIn(kSyntax));

// 100000 opening parentheses, and separately 100000 leading minus signs, must both be refused;
// only the false return is checked, not the error text, and e is reused for the second parse.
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
    // Table and column names that are not keywords must not be reported as reserved.
    EXPECT_FALSE(isReserved("WL_ID"));
    EXPECT_FALSE(isReserved("T"));
}

TEST(Translator, NormalisesDateLiterals)
{
    // The output is always yyyy-mm-dd hh:mm:ss.fff: '/' is accepted as a separator and one-digit
    // months and days are padded, so 2024/3/1 becomes 2024-03-01 00:00:00.000.
    EXPECT_EQ(normaliseDateLiteral("2024/3/1"), "2024-03-01 00:00:00.000");
    EXPECT_EQ(normaliseDateLiteral("2024-4-1 "), "2024-04-01 00:00:00.000");
    // The eight-digit compact form is split as year, month, day.
    EXPECT_EQ(normaliseDateLiteral("20240301"), "2024-03-01 00:00:00.000");
    // A one-digit hour is padded and the fraction .5 is read as 500 milliseconds.
    EXPECT_EQ(normaliseDateLiteral("2024-03-01 9:05:07.5"), "2024-03-01 09:05:07.500");
    // An empty literal gives the base date 1900-01-01 rather than an error.
    EXPECT_EQ(normaliseDateLiteral(""), "1900-01-01 00:00:00.000");
    // The empty string is the failure result: an impossible day such as February 30 is rejected
    // just as non-date text is.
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
    // A default-constructed catalog is enough because only termination with a result or a message
    // is checked, not the translation itself.
    Catalog cat;
    TranslateInput in;
    in.catalog = &cat;
    // n runs up to and including base.size(), so both the empty text and the full statement are
    // tried.
    for (size_t n = 0; n <= base.size(); ++n) {
        TranslateError err;
        auto p = translate(std::string_view(base).substr(0, n), in, err);
        // Each prefix must give either a program or a non-empty error message; n is printed to
        // identify the failing prefix.
        EXPECT_TRUE(p || !err.message.empty()) << n;
    }
}

// SQLite's plan of the statement the translator writes for sql: one line a
// step, over tables made by ddl.
std::vector<std::string> planOf(const char *ddl, const char *sql)
{
    Catalog cat;
    TranslateInput in;
    in.catalog = &cat;
    TranslateError err;
    const auto p = translate(sql, in, err);
    EXPECT_TRUE(p) << err.message;
    // An empty plan makes planStep return plan.size(), so a caller's EXPECT_LT fails instead of
    // reading a missing step.
    if (!p || p->nodes.empty())
        return {};
    // Only the first node's SQL is explained; the queries used here translate to a single
    // statement.
    const std::string &text = p->nodes.front().step.sql;
    sqlite3 *db = nullptr;
    // Each call opens a new in-memory database, so the ddl runs on empty tables every time.
    sqlite3_open(":memory:", &db);
    tovix::sql::runtime::install(db, nullptr);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, ddl, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    std::vector<std::string> plan;
    sqlite3_stmt *st = nullptr;
    const std::string explain = "EXPLAIN QUERY PLAN " + text;
    EXPECT_EQ(sqlite3_prepare_v2(db, explain.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << "\n" << text;
    while (st && sqlite3_step(st) == SQLITE_ROW)
        plan.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return plan;
}

// Returns the index of the first plan line containing step, or plan.size() when none does; callers
// test presence with less-than-size and order by comparing two indices.
size_t planStep(const std::vector<std::string> &plan, const std::string &step)
{
    for (size_t i = 0; i < plan.size(); ++i)
        if (plan[i].find(step) != std::string::npos)
            return i;
    return plan.size();
}

// In X RIGHT JOIN Y the WHERE narrows Y first (the bills of a week by
// their date), and X is looked up by its key for each row left.
TEST(Translator, RightJoinNarrowsThePreservedSideFirst)
{
    // D712 has an index on BDATE for the date range, and D702's TEXT primary key gives SQLite its
    // automatic index sqlite_autoindex_D702_1, which the member lookup must use.
    const char *ddl =
        "CREATE TABLE D702 (VIPID TEXT PRIMARY KEY, VIPNAME TEXT);"
        "CREATE TABLE D712 (NOID TEXT PRIMARY KEY, CK_ID TEXT, VIPID TEXT, BDATE TEXT, F INT);"
        "CREATE INDEX D712_BDATE ON D712 (BDATE);"
        "CREATE TABLE D712A (NOID TEXT, XH INT, WL_ID TEXT, PRIMARY KEY (NOID, XH));"
        "CREATE TABLE D1007 (CK_ID TEXT PRIMARY KEY, CK_NAME TEXT);";
    // The same right join written two ways: with the ON clauses nested after the inner joins, and
    // with the inner join on the outside.
    const char *const queries[] = {
        "SELECT D712.NOID, D702.VIPNAME FROM D702 RIGHT OUTER JOIN D712 INNER JOIN D1007 on D712.CK_ID = "
        "D1007.CK_ID INNER JOIN D712A ON D712.NOID = D712A.NOID on D702.VIPID = D712.VIPID where (D712.F=1) AND "
        "(D1007.CK_ID='01') AND (D712.bdate>='2024-03-01') and (D712.bdate<'2024-03-08')",
        "SELECT D712.NOID, D702.VIPNAME FROM D1007 INNER JOIN D702 RIGHT JOIN D712 ON D702.VIPID = D712.VIPID ON "
        "D712.CK_ID = D1007.CK_ID WHERE (D712.bdate>='2024-03-01') and (D712.bdate<'2024-03-08')",
    };
    for (const char *sql : queries) {
        const auto plan = planOf(ddl, sql);
        std::string shown;
        for (const auto &line : plan)
            shown += line + "\n";
        const size_t bills = planStep(plan, "SEARCH D712 USING INDEX D712_BDATE (BDATE>? AND BDATE<?)");
        const size_t member = planStep(plan, "SEARCH D702 USING INDEX sqlite_autoindex_D702_1 (VIPID=?)");
        EXPECT_LT(bills, plan.size()) << sql << "\n" << shown;
        EXPECT_LT(member, plan.size()) << sql << "\n" << shown;
        // A smaller index for the date search than for the member lookup means D712 is narrowed
        // first and D702 is then searched for each of its rows.
        EXPECT_LT(bills, member) << sql << "\n" << shown;
    }
}

// WITH (INDEX(name)) reads the table by that index, where SQLite would
// take its integer key.
TEST(Translator, IndexHintIsTheIndexRead)
{
    // U.ADW is an INTEGER PRIMARY KEY, so it is the rowid, which SQLite reads by when no index is
    // named.
    const char *ddl = "CREATE TABLE L (NOID TEXT, ADW INT, SL REAL);"
                      "CREATE TABLE U (ADW INTEGER PRIMARY KEY, WL_ID TEXT, ABASE REAL, TM TEXT);"
                      "CREATE INDEX IX_U_ADW_ABASE ON U (ADW, ABASE);";
    const auto hinted =
        planOf(ddl, "SELECT SUM(l.SL * u.ABASE) FROM L l INNER JOIN U u WITH (NOLOCK, INDEX(IX_U_ADW_ABASE)) ON "
                    "u.ADW = l.ADW");
    // The hinted index holds both ADW and ABASE, so SQLite reads it as a covering index and never
    // touches the table.
    EXPECT_LT(planStep(hinted, "SEARCH u USING COVERING INDEX IX_U_ADW_ABASE (ADW=?)"), hinted.size());
    const auto plain = planOf(ddl, "SELECT SUM(l.SL * u.ABASE) FROM L l INNER JOIN U u WITH (NOLOCK) ON u.ADW = l.ADW");
    EXPECT_LT(planStep(plain, "SEARCH u USING INTEGER PRIMARY KEY (rowid=?)"), plain.size());
}

} // namespace

namespace {

// The variables a batch gives a value, wherever it does; a variable only read
// is not one of them.
TEST(Parser, AssignedVariables)
{
    // Results are in lower case (@A gives @a, @NOID gives @noid). DECLARE, SET including +=,
    // SELECT @x =, UPDATE SET @v =, an OUTPUT or OUT argument, and EXEC @rc = all assign; @w in d
    // = @w and @d in @c = @d are only read. Text that does not parse gives an empty list.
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
    // assignedVariables takes the whole batch text, parses it itself and returns the names as a
    // QStringList.
    for (const auto &c : cases)
        EXPECT_EQ(tovix::sql::assignedVariables(QString::fromLatin1(c.sql)), c.assigned) << c.sql;
}

} // namespace
