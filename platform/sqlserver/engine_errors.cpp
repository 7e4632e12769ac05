// SQLite's failures as SQL Server's error texts.
#include "platform/sqlserver/engine_errors.h"

#include "platform/sqlserver/engine_internal.h"
#include "platform/sqlserver/lexer.h"
#include "platform/sqlserver/runtime/messages.h"

#include <sqlite3.h>

#include <cstring>

namespace tovix::sql {

QString permissionDeniedText(const WriteAccess &access)
{
    static const char *const words[] = {"INSERT", "UPDATE", "DELETE", "ALTER", "EXECUTE"};
    return QStringLiteral("拒绝了对对象 '%1' 的 %2 权限。").arg(access.table, QLatin1String(words[int(access.kind)]));
}

} // namespace tovix::sql

namespace tovix::sql::detail {

namespace {
const char *const kPrimaryKeyText = "违反了 PRIMARY KEY 约束 '";

// The table the statement reads by index (INDEXED BY "index"), "" unknown.
std::string tableOfIndexHint(const std::string &sql, const std::string &index)
{
    auto quotedBefore = [&](size_t end, size_t &start) {
        if (end < 2 || end == std::string::npos || sql[end - 1] != '"')
            return std::string();
        start = sql.rfind('"', end - 2);
        return start == std::string::npos ? std::string() : sql.substr(start + 1, end - start - 2);
    };
    const size_t at = sql.find(" INDEXED BY \"" + index + '"');
    size_t start = 0;
    std::string name = quotedBefore(at, start);
    if (!name.empty() && start >= 4 && sql.compare(start - 4, 4, " AS ") == 0)
        name = quotedBefore(start - 4, start);
    return name;
}
} // namespace

std::string mapError(const SqliteFailure &failure, const TableLookup &lookup)
{
    const int xrc = failure.code;
    const std::string &msg = failure.message;
    auto startsWith = [&](const char *p) { return msg.compare(0, std::strlen(p), p) == 0; };
    auto afterColon = [&]() {
        auto c = msg.find(": ");
        return c == std::string::npos ? std::string() : msg.substr(c + 2);
    };
    auto stripSchema = [](std::string n) {
        for (const char *s : {"main.", "temp."})
            if (n.compare(0, std::strlen(s), s) == 0)
                n = n.substr(std::strlen(s));
        if (n.size() >= 2 && n.front() == '"' && n.back() == '"')
            n = n.substr(1, n.size() - 2);
        return n;
    };
    const char *verb = failure.verb && *failure.verb ? failure.verb : "INSERT";
    int primary = xrc & 0xff;
    if (primary == SQLITE_CONSTRAINT) {
        if (xrc == SQLITE_CONSTRAINT_PRIMARYKEY || xrc == SQLITE_CONSTRAINT_UNIQUE) {
            std::string cols = afterColon();
            std::string table = cols.substr(0, cols.find('.'));
            const CatTable *t = lookup ? lookup(table) : nullptr;
            bool pk = xrc == SQLITE_CONSTRAINT_PRIMARYKEY;
            if (!pk && t) {
                // compare the column list with the key
                std::vector<std::string> names;
                size_t p = 0;
                while (p < cols.size()) {
                    size_t e = cols.find(", ", p);
                    std::string part = cols.substr(p, e == std::string::npos ? std::string::npos : e - p);
                    auto dot = part.find('.');
                    names.push_back(dot == std::string::npos ? part : part.substr(dot + 1));
                    if (e == std::string::npos)
                        break;
                    p = e + 2;
                }
                if (names.size() == t->pkColumns.size()) {
                    pk = true;
                    for (size_t i = 0; i < names.size(); ++i)
                        if (!iequals(names[i], t->pkColumns[i]))
                            pk = false;
                }
            }
            if (pk) {
                std::string pkName = t ? t->pkName : "PK_" + table;
                return kPrimaryKeyText + pkName + "'。不能在对象 'dbo." + table
                       + "' 中插入重复键。语句已终止。";
            }
            return "不能在具有唯一索引 'UQ_" + table + "' 的对象 'dbo." + table
                   + "' 中插入重复键的行。语句已终止。";
        }
        if (xrc == SQLITE_CONSTRAINT_NOTNULL) {
            std::string cols = afterColon();
            auto dot = cols.find('.');
            std::string table = dot == std::string::npos ? cols : cols.substr(0, dot);
            std::string col = dot == std::string::npos ? cols : cols.substr(dot + 1);
            return "不能将值 NULL 插入列 '" + col + "'，表 'dbo." + table + "'；列不允许有 Null 值。"
                   + verb + " 失败。语句已终止。";
        }
        if (xrc == SQLITE_CONSTRAINT_FOREIGNKEY)
            return std::string(verb) + " 语句与 FOREIGN KEY 约束冲突。语句已终止。";
        if (xrc == SQLITE_CONSTRAINT_CHECK)
            return std::string(verb) + " 语句与 CHECK 约束 '" + afterColon() + "' 冲突。语句已终止。";
        // RAISE(ABORT, '...') from a trigger and other texts: as they are
        return msg;
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return kLockTimeoutText;
    if (primary == SQLITE_INTERRUPT)
        return failure.timedOut ? kTimeoutText : kCancelText;
    if (startsWith("no such table: "))
        return "对象名 '" + stripSchema(afterColon()) + "' 无效。";
    if (startsWith("no such index: ")) {
        const std::string index = afterColon();
        return "表 '" + tableOfIndexHint(failure.sql, index) + "' (在 FROM 子句中指定)上的索引 '" + index + "' 不存在。";
    }
    if (startsWith("no such column: ")) {
        std::string c = afterColon();
        if (c.find('.') != std::string::npos)
            return "无法绑定由多个部分组成的标识符 \"" + c + "\"。";
        return "列名 '" + c + "' 无效。";
    }
    if (startsWith("ambiguous column name: "))
        return "列名 '" + afterColon() + "' 不明确。";
    if (startsWith("no such function: "))
        return "'" + afterColon() + "' 不是可以识别的 内置函数名称。";
    if (startsWith("near \"")) {
        auto q = msg.find('"', 6);
        std::string tok = msg.substr(6, q == std::string::npos ? std::string::npos : q - 6);
        return "'" + tok + "' 附近有语法错误。";
    }
    if (startsWith("table ") && msg.find(" already exists") != std::string::npos) {
        std::string n = msg.substr(6, msg.find(" already exists") - 6);
        return "数据库中已存在名为 '" + stripSchema(n) + "' 的对象。";
    }
    if (startsWith("view ") && msg.find(" already exists") != std::string::npos) {
        std::string n = msg.substr(5, msg.find(" already exists") - 5);
        return "数据库中已存在名为 '" + stripSchema(n) + "' 的对象。";
    }
    if (startsWith("no such view: "))
        return "无法对 视图 '" + stripSchema(afterColon()) + "' 执行删除，因为它不存在，或者您没有所需的权限。";
    if (startsWith("sub-select returns") || startsWith("row value misused"))
        return "子查询返回的值不止一个。";
    // a wrong number of values, as older ("table t has 4 columns but 2 values …") and newer SQLite word it
    if ((startsWith("table ") && msg.find(" has ") != std::string::npos && msg.find(" columns but ") != std::string::npos)
        || (msg.find(" values for ") != std::string::npos && msg.size() > 8
            && msg.compare(msg.size() - 8, 8, " columns") == 0))
        return kColumnCountText;
    return msg;
}

int errorNumber(const SqliteFailure &failure, const std::string &text)
{
    const int xrc = failure.code;
    switch (xrc & 0xff) {
    case SQLITE_CONSTRAINT:
        switch (xrc) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
            return text.compare(0, std::strlen(kPrimaryKeyText), kPrimaryKeyText) == 0 ? errnum::kDuplicateKey
                                                                                      : errnum::kDuplicateIndexKey;
        case SQLITE_CONSTRAINT_NOTNULL:
            return errnum::kNotNull;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
        case SQLITE_CONSTRAINT_CHECK:
            return errnum::kConstraint;
        default:
            return errnum::kRaised; // RAISE(ABORT, '…') of the database's rules
        }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return errnum::kLockTimeout;
    default:
        return errorNumberOfText(text);
    }
}

int errorNumberOfText(std::string_view text)
{
    // The engine's own texts: the start of each, or a part that only it holds.
    struct Known {
        std::string_view part;
        bool start;
        int number;
    };
    static const Known known[] = {
        {messages::kTruncation, true, errnum::kTruncation},
        {kLockTimeoutText, true, errnum::kLockTimeout},
        {messages::kDivideByZero, true, 8134},
        {messages::kDateConversion, true, 241},
        {messages::kDateOverflow, true, 517},
        {messages::kNumericConversion, true, 8114},
        {messages::kFloatConversion, true, 8114},
        {messages::kMoneyConversion, true, 235},
        {"在将 varchar 值 '", true, 245},
        {" 运算符中不兼容。", false, 402},
        {" 时出现算术溢出错误。", false, 8115},
        {kPrimaryKeyText, true, errnum::kDuplicateKey},
        {"不能在具有唯一索引 '", true, errnum::kDuplicateIndexKey},
        {"对象名 '", true, 208},
        {"' (在 FROM 子句中指定)上的索引 '", false, 308},
        {"无法绑定由多个部分组成的标识符", true, 4104},
        {"' 不明确。", false, 209},
        {"列名 '", true, 207},
        {"' 不是可以识别的 内置函数名称。", false, 195},
        {"' 附近有语法错误。", false, 102},
        {"数据库中已存在名为 '", true, 2714},
        {"无法对 视图 '", true, 3701},
        {"子查询返回的值不止一个。", true, 512},
        {"拒绝了对对象 '", true, kPermissionDenied},
        // BACKUP DATABASE: the file, the copy (the right: below)
        {"无法打开备份设备 '", true, 3201},
        {"不能备份到正在使用的数据库文件 '", true, 3201},
        {"备份数据库失败: ", true, 3013},
        {kColumnCountText, true, 213},
        // procedures and their calls
        {"过程或函数 '", true, 201},
        {"为过程或函数 ", true, 8144},
        {" 不是过程 ", false, 8145},
        {"形参 \"", true, 8162},
        {"找不到存储过程 '", true, 2812},
        {"超出了存储过程、函数、触发器或视图的最大嵌套层数", true, 217},
        {"EXECUTE 后的事务计数指示 ", true, 266},
        {kReturnValueText, true, 178},
        // variables and control flow
        {"必须声明标量变量 \"", true, 137},
        {"必须声明表变量 \"", true, 1087},
        {"当 BREAK 语句不在 WHILE 语句的作用域内时", true, 135},
        {"当 CONTINUE 语句不在 WHILE 语句的作用域内时", true, 136},
        {"向变量赋值的 SELECT 语句不能与数据检索操作结合使用。", true, 141},
        // transactions
        {"COMMIT TRANSACTION 请求没有对应的 BEGIN TRANSACTION。", true, 3902},
        {"ROLLBACK TRANSACTION 请求没有对应的 BEGIN TRANSACTION。", true, 3903},
        {"当没有活动的事务时，不能发出 SAVE TRANSACTION。", true, 628},
        {"。找不到该名称的事务或保存点。", false, 6401},
        // identity columns
        {"当 IDENTITY_INSERT 设置为 OFF 时", true, 544},
        {"当 IDENTITY_INSERT 设置为 ON 或", true, 545},
        {"仅当使用了列列表并且 IDENTITY_INSERT 为 ON 时", true, 8101},
        {"' 没有标识属性。无法执行 SET 操作。", false, 8106},
        {"' 的 IDENTITY_INSERT 已经为 ON。", false, 8107},
        // statements
        {"聚合不应出现在 UPDATE 语句的集合列表中。", true, 157},
        {kOrderWithoutTopText, true, 1033},
        {"选择列表中的列 '", true, 8120},
        {"HAVING 子句中的列 '", true, 8121},
        {"ORDER BY 子句中的列 \"", true, 8127},
        {"从数据类型 ", true, 8114},
        {"INSERT 语句中列的数目大于 VALUES 子句", true, 109},
        {"INSERT 语句中列的数目小于 VALUES 子句", true, 110},
        {"INSERT 语句的选择列表包含的项少于插入列表中的项。", true, 120},
        {"INSERT 语句的选择列表包含的项多于插入列表中的项。", true, 121},
        {"' 包含的列多于列列表中指定的列。", false, 8158},
        {"' 包含的列少于列列表中指定的列。", false, 8159},
        {"必须指定要从中选择的表。", true, 263},
        {"在 SELECT INTO 语句中多次指定了列名 '", true, 2705},
        // windowed functions
        {kWindowPlaceText, true, 4108},
        {kWindowNestedText, true, 4109},
        {"' 不是有效的开窗函数，不能与 OVER 子句一起使用。", false, 4113},
        {kWindowDistinctText, true, 10759},
        {kFrameWithoutOrderText, true, 10756},
        {kRangeOffsetText, true, 4194},
        {kWindowOrderPositionText, true, 5308},
        // functions
        {"' 不是可以识别的 datepart 选项。", false, 155},
        {"”不是可以识别的 ", false, 155},
        {" 函数要求", false, 174},
        {"操作数数据类型 ", true, 8117},
        {"从 money 转换为字符串时，", true, 281},
        {"' 中拒绝了 BACKUP DATABASE 权限。", false, 262},
    };
    for (const Known &k : known)
        if (k.start ? text.substr(0, k.part.size()) == k.part : text.find(k.part) != std::string_view::npos)
            return k.number;
    return errnum::kNone;
}

SqlError SessionImpl::mapError(int xrc, const std::string &msg, const SqlStep *step)
{
    if (!refusal_.empty() && (xrc & 0xff) == SQLITE_AUTH)
        return SqlError(qs(refusal_), kPermissionDenied);
    if (!rowRefusal_.empty())
        return SqlError(qs(rowRefusal_), kPermissionDenied);
    SqliteFailure failure;
    failure.code = xrc;
    failure.message = msg;
    failure.verb = step ? step->verb : nullptr;
    if (step)
        failure.sql = step->sql;
    failure.timedOut = guard_.timedOut;
    const auto cat = db_->catalog();
    const std::string text = detail::mapError(failure, [&](const std::string &table) -> const CatTable * {
        auto ov = overlay_.tables.find(upper(table));
        if (ov != overlay_.tables.end())
            return ov->second.get();
        return cat->table(table);
    });
    return SqlError(qs(text), errorNumber(failure, text));
}

} // namespace tovix::sql::detail
