#pragma once
// SQLite's failures worded as a Chinese SQL Server words them. A pure
// function of the failure: the engine hands it SQLite's code and message
// and a way to find a table's key.
#include "platform/sqlserver/catalog.h"

#include <functional>
#include <string_view>
#include <string>

namespace tovix::sql::detail {

inline constexpr const char *kTimeoutText = "查询超时已过期。";
inline constexpr const char *kCancelText = "操作已被取消。";
inline constexpr const char *kLockTimeoutText = "已超过了锁请求超时时段。";
// A permanent table changed while a call reads its snapshot outside BEGIN TRAN.
inline constexpr const char *kSnapshotWriteText =
    "快照隔离级别下只能在 BEGIN TRANSACTION 之内修改永久表。";
inline constexpr const char *kHeldDdlText = "事务中不能修改表结构。";
inline constexpr const char *kHeldTwiceText = "事务已经开始。";
inline constexpr const char *kNoHeldText = "没有打开的事务。";

// A call of a stored procedure that leaves out a parameter without a
// default (msg 201).
inline std::string missingParameterText(const std::string &procedure, const std::string &parameter)
{
    return "过程或函数 '" + procedure + "' 需要参数 '@" + parameter + "'，但未提供该参数。";
}
// More positional arguments than parameters (msg 8144).
inline std::string tooManyArgumentsText(const std::string &procedure)
{
    return "为过程或函数 " + procedure + " 指定了过多的参数。";
}
// A named argument the procedure does not declare (msg 8145).
inline std::string unknownParameterText(const std::string &parameter, const std::string &procedure)
{
    return "@" + parameter + " 不是过程 " + procedure + " 的参数。";
}
// An OUTPUT argument for a parameter not declared OUTPUT (msg 8162).
inline std::string notOutputParameterText(const std::string &parameter)
{
    return "形参 \"@" + parameter + "\" 未声明为 OUTPUT 参数，但传入的实参请求输出。";
}

// A procedure or a text run by EXECUTE that leaves @@TRANCOUNT other than
// it found it (msg 266).
inline std::string tranCountAfterExecText(int before, int after)
{
    return "EXECUTE 后的事务计数指示 BEGIN 和 COMMIT 语句的数目不匹配。上一计数 = " + std::to_string(before)
           + "，当前计数 = " + std::to_string(after) + "。";
}
// An INSERT that leaves out the identity column of the table IDENTITY_INSERT
// is ON for (msg 545).
inline std::string identityValueRequiredText(const std::string &table)
{
    return "当 IDENTITY_INSERT 设置为 ON 或某个复制用户向 NOT FOR REPLICATION 标识列中插入内容时，必须为表 '" + table
           + "' 中的标识列指定显式值。";
}
// SET IDENTITY_INSERT … ON while it is ON for another table (msg 8107);
// `current` is named database.schema.table.
inline std::string identityInsertElsewhereText(const std::string &current, const std::string &table)
{
    return "表 '" + current + "' 的 IDENTITY_INSERT 已经为 ON。无法对表 '" + table + "' 执行 SET 操作。";
}
// A positional INSERT whose values or result columns are not one for each
// column of the table (msg 213).
inline constexpr const char *kColumnCountText = "列名或所提供值的数目与表定义不匹配。";
// ORDER BY in a derived table, a subquery or a view without TOP or OFFSET
// (msg 1033).
inline constexpr const char *kOrderWithoutTopText =
    "除非另外还指定了 TOP、OFFSET 或 FOR XML，否则，ORDER BY 子句在视图、内联函数、派生表、子查询和公用表表达式中无效。";
// Windowed functions: outside a select list and ORDER BY (msg 4108), inside
// an aggregate or another windowed function (4109), OVER on a function that
// takes none (4113), DISTINCT with OVER (10759), a frame without ORDER BY
// (10756), RANGE with an offset (4194), a position in OVER's ORDER BY (5308).
inline constexpr const char *kWindowPlaceText = "开窗函数只能出现在 SELECT 或 ORDER BY 子句中。";
inline constexpr const char *kWindowNestedText = "不能在另一个开窗函数或聚合的上下文中使用开窗函数。";
inline std::string notWindowFunctionText(const std::string &name)
{
    return "函数 '" + name + "' 不是有效的开窗函数，不能与 OVER 子句一起使用。";
}
inline constexpr const char *kWindowDistinctText = "不允许将 DISTINCT 与 OVER 子句一起使用。";
inline constexpr const char *kFrameWithoutOrderText = "带有 ROWS 或 RANGE 的窗口框架必须具有 ORDER BY 子句。";
inline constexpr const char *kRangeOffsetText = "RANGE 仅支持 UNBOUNDED 和 CURRENT ROW 窗口框架分隔符。";
inline constexpr const char *kWindowOrderPositionText =
    "开窗函数、聚合和 NEXT VALUE FOR 函数不支持将整数索引作为 ORDER BY 子句表达式。";
// Where a grouped query names a column that is neither grouped nor inside an
// aggregate: its select list (msg 8120), HAVING (8121) or ORDER BY (8127).
enum class GroupedClause { SelectList, Having, OrderBy };
inline std::string notGroupedText(GroupedClause clause, const std::string &column)
{
    const char *const tail = " 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。";
    switch (clause) {
    case GroupedClause::SelectList:
        return "选择列表中的列 '" + column + "'" + tail;
    case GroupedClause::Having:
        return "HAVING 子句中的列 '" + column + "'" + tail;
    case GroupedClause::OrderBy:
        break;
    }
    return "ORDER BY 子句中的列 \"" + column + "\"" + tail;
}
// A value a procedure's parameter cannot take, such as an impossible date for
// a datetime (msg 8114); `type` as SQL Server names it (datetime, int, numeric).
inline std::string parameterConversionText(const std::string &from, const std::string &type)
{
    return "从数据类型 " + from + " 转换为 " + type + " 时出错。";
}
// RETURN with a value outside a procedure (msg 178).
inline constexpr const char *kReturnValueText = "不能在此上下文中使用带有返回值的 RETURN 语句。";

struct SqliteFailure {
    int code = 0;               // extended result code
    std::string message;        // sqlite3_errmsg
    const char *verb = nullptr; // INSERT / UPDATE / DELETE of the failing statement; null or empty: INSERT
    bool timedOut = false;      // an interrupt was the call's time-out, not a cancel
    std::string sql;            // the failing statement's SQLite text, when known
};

// The table of that name as the failing call sees it (its temporary tables
// first), for the key in duplicate-key texts; null when unknown.
using TableLookup = std::function<const CatTable *(const std::string &name)>;

// The SQL Server text of a SQLite failure; texts SQLite has no counterpart
// for (a trigger's RAISE(ABORT, '…')) pass as they are.
std::string mapError(const SqliteFailure &failure, const TableLookup &table);

// SQL Server's number for a failure and the text mapError gave it: by
// SQLite's code where it tells (keys, constraints, locks; a trigger's
// RAISE(ABORT) is a rule of the database, as RAISERROR), else by the text.
int errorNumber(const SqliteFailure &failure, const std::string &text);

// SQL Server's number for one of the engine's own error texts; 0 for others.
int errorNumberOfText(std::string_view text);

} // namespace tovix::sql::detail
