// SQLite's failures in, the texts a Chinese SQL Server gives out and its
// message number (each case's name starts with it).
#include "platform/sqlserver/engine_errors.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace tovix::sql::detail;

// One SQLite failure as mapError receives it, together with the expected text. The name starts
// with the expected message number, which the test reads with atoi: "2627 primary key…" gives
// 2627, and "time-out" or "cancel" gives 0.
struct ErrorCase {
    const char *name;
    int code;
    const char *message;
    // The statement verb that goes into the 515, 547 and CHECK texts. By the cases, a null or
    // empty verb reads as INSERT.
    const char *verb;
    // Splits SQLITE_INTERRUPT in two: true gives the time-out text, and false gives the cancel
    // text.
    bool timedOut;
    const char *expected;
    // Read only by the 308 cases, which find the table behind INDEXED BY through its alias, or
    // through the bare table name.
    const char *sql = ""; // the failing statement
};

// Lets gtest print a failing parameter by its case name.
std::ostream &operator<<(std::ostream &os, const ErrorCase &c) { return os << c.name; }

const ErrorCase kCases[] = {
    {"2627 primary key names the key", SQLITE_CONSTRAINT_PRIMARYKEY,
     "UNIQUE constraint failed: D712.ZD_ID, D712.SP_ID", nullptr, false,
     "违反了 PRIMARY KEY 约束 'PK_D712'。不能在对象 'dbo.D712' 中插入重复键。语句已终止。"},
    {"2627 unique index over the key columns is the key", SQLITE_CONSTRAINT_UNIQUE,
     "UNIQUE constraint failed: D712.zd_id, D712.sp_id", "UPDATE", false,
     "违反了 PRIMARY KEY 约束 'PK_D712'。不能在对象 'dbo.D712' 中插入重复键。语句已终止。"},
    {"2601 unique index over other columns", SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: D712.SP_ID",
     nullptr, false, "不能在具有唯一索引 'UQ_D712' 的对象 'dbo.D712' 中插入重复键的行。语句已终止。"},
    {"2627 unknown table gets PK_ and its name", SQLITE_CONSTRAINT_PRIMARYKEY, "UNIQUE constraint failed: X1.A",
     nullptr, false, "违反了 PRIMARY KEY 约束 'PK_X1'。不能在对象 'dbo.X1' 中插入重复键。语句已终止。"},
    {"2601 unique on an unknown table", SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: X1.A", nullptr, false,
     "不能在具有唯一索引 'UQ_X1' 的对象 'dbo.X1' 中插入重复键的行。语句已终止。"},
    {"515 NULL into a NOT NULL column, INSERT by default", SQLITE_CONSTRAINT_NOTNULL,
     "NOT NULL constraint failed: D712.SP_ID", nullptr, false,
     "不能将值 NULL 插入列 'SP_ID'，表 'dbo.D712'；列不允许有 Null 值。INSERT 失败。语句已终止。"},
    {"515 names the statement's verb", SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: D712.SP_ID",
     "UPDATE", false, "不能将值 NULL 插入列 'SP_ID'，表 'dbo.D712'；列不允许有 Null 值。UPDATE 失败。语句已终止。"},
    {"547 foreign key", SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed", "DELETE", false,
     "DELETE 语句与 FOREIGN KEY 约束冲突。语句已终止。"},
    {"547 check constraint named", SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: CK_D712_SL", "", false,
     "INSERT 语句与 CHECK 约束 'CK_D712_SL' 冲突。语句已终止。"},
    {"50000 a trigger's RAISE(ABORT) text as written", SQLITE_CONSTRAINT_TRIGGER, "库存不足，不能出库。", nullptr, false,
     "库存不足，不能出库。"},
    {"1222 busy", SQLITE_BUSY, "database is locked", nullptr, false, "已超过了锁请求超时时段。"},
    {"1222 locked table", SQLITE_LOCKED_SHAREDCACHE, "database table is locked", nullptr, false,
     "已超过了锁请求超时时段。"},
    {"time-out", SQLITE_INTERRUPT, "interrupted", nullptr, true, "查询超时已过期。"},
    {"cancel", SQLITE_INTERRUPT, "interrupted", nullptr, false, "操作已被取消。"},
    {"208 no such table, schema dropped", SQLITE_ERROR, "no such table: main.D999", nullptr, false,
     "对象名 'D999' 无效。"},
    {"308 index of a hint, the table by its alias", SQLITE_ERROR, "no such index: IX_X", nullptr, false,
     "表 'D1801DW' (在 FROM 子句中指定)上的索引 'IX_X' 不存在。",
     "SELECT 1 FROM \"D712\" AS \"h\" INNER JOIN \"D1801DW\" AS \"u\" INDEXED BY \"IX_X\" ON (1 = 1)"},
    {"308 index of a hint, the table without an alias", SQLITE_ERROR, "no such index: IX_X", nullptr, false,
     "表 'D1801DW' (在 FROM 子句中指定)上的索引 'IX_X' 不存在。", "SELECT 1 FROM \"D1801DW\" INDEXED BY \"IX_X\""},
    {"207 no such column", SQLITE_ERROR, "no such column: ZD_XX", nullptr, false, "列名 'ZD_XX' 无效。"},
    {"4104 multi-part column", SQLITE_ERROR, "no such column: a.ZD_XX", nullptr, false,
     "无法绑定由多个部分组成的标识符 \"a.ZD_XX\"。"},
    {"209 ambiguous column", SQLITE_ERROR, "ambiguous column name: ZD_ID", nullptr, false, "列名 'ZD_ID' 不明确。"},
    {"195 unknown function", SQLITE_ERROR, "no such function: FOO", nullptr, false,
     "'FOO' 不是可以识别的 内置函数名称。"},
    {"102 syntax error near a token", SQLITE_ERROR, "near \"FROM\": syntax error", nullptr, false,
     "'FROM' 附近有语法错误。"},
    {"2714 table exists, quotes dropped", SQLITE_ERROR, "table \"D712\" already exists", nullptr, false,
     "数据库中已存在名为 'D712' 的对象。"},
    {"2714 view exists", SQLITE_ERROR, "view temp.V1 already exists", nullptr, false,
     "数据库中已存在名为 'V1' 的对象。"},
    {"3701 drop of a missing view", SQLITE_ERROR, "no such view: main.V9", nullptr, false,
     "无法对 视图 'V9' 执行删除，因为它不存在，或者您没有所需的权限。"},
    {"512 sub-select of more than one value", SQLITE_ERROR, "sub-select returns 2 columns - expected 1", nullptr,
     false, "子查询返回的值不止一个。"},
    {"512 row value misused", SQLITE_ERROR, "row value misused", nullptr, false, "子查询返回的值不止一个。"},
    {"213 column count", SQLITE_ERROR, "table D712 has 3 columns but 2 values were supplied", nullptr, false,
     "列名或所提供值的数目与表定义不匹配。"},
    {"213 column count as newer SQLite words it", SQLITE_ERROR, "2 values for 4 columns", nullptr, false,
     "列名或所提供值的数目与表定义不匹配。"},
    {"other texts as they are", SQLITE_ERROR, "too many terms in compound SELECT", nullptr, false,
     "too many terms in compound SELECT"},
};

class MapError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MapError, GivesSqlServersText)
{
    // The only table the lookup knows: D712, with PK_D712 over ZD_ID and SP_ID. A unique failure
    // over zd_id and sp_id, in lower case, is still reported as this primary key, while one over
    // SP_ID alone becomes UQ_D712.
    CatTable d712;
    d712.name = "D712";
    d712.pkName = "PK_D712";
    d712.pkColumns = {"ZD_ID", "SP_ID"};
    std::vector<std::string> looked;
    // Records every name asked for, and answers only D712, matched without regard to case. Any
    // other table, such as X1, gets null, and its texts use PK_X1 or UQ_X1 built from the name.
    const TableLookup lookup = [&](const std::string &name) -> const CatTable * {
        looked.push_back(name);
        return iequals(name, "D712") ? &d712 : nullptr;
    };
    const ErrorCase &c = GetParam();
    SqliteFailure f;
    f.code = c.code;
    f.message = c.message;
    f.verb = c.verb;
    f.timedOut = c.timedOut;
    f.sql = c.sql;
    const std::string text = mapError(f, lookup);
    EXPECT_EQ(text, c.expected);
    // The number the case's name starts with (none: 0) goes with the text.
    EXPECT_EQ(errorNumber(f, text), std::atoi(c.name));
    // For key failures the table named in the message must be looked up exactly once. From "UNIQUE
    // constraint failed: D712.ZD_ID, D712.SP_ID" the text after ": " and before the first '.' is
    // D712.
    if (c.code == SQLITE_CONSTRAINT_PRIMARYKEY || c.code == SQLITE_CONSTRAINT_UNIQUE) {
        ASSERT_EQ(looked.size(), 1u);
        const std::string named = std::string(c.message).substr(std::string(c.message).find(": ") + 2);
        EXPECT_EQ(looked[0], named.substr(0, named.find('.'))) << "looks up the table it names";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapError, ::testing::ValuesIn(kCases));

} // namespace
