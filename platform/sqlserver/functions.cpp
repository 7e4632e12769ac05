#include "platform/sqlserver/functions.h"

#include "platform/sqlserver/lexer.h"
#include "platform/sqlserver/runtime/datetime.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace tovix::sql::detail {

namespace {

Expr *unparen(Expr *e)
{
    while (e && e->kind == EK::Paren)
        e = e->args[0];
    return e;
}

bool isIntegerLiteral(const Expr *u)
{
    return u->kind == EK::Number && u->text.find_first_of(".eE") == std::string::npos;
}

// ---- types ---------------------------------------------------------------------------

// precision and scale of an operand in decimal arithmetic
void precisionOf(const SqlType &t, int &p, int &s)
{
    p = 18;
    s = 0;
    if (t.t == T::Decimal) {
        p = t.size > 0 ? t.size : 18;
        s = t.scale >= 0 ? t.scale : 0;
    } else if (t.t == T::Int) {
        p = t.size > 0 ? t.size : 10;
    } else if (t.t == T::Bool) {
        p = 1;
    }
}

// data type precedence, higher wins
int precedence(const SqlType &t)
{
    switch (t.t) {
    case T::DateTime:
        return 7;
    case T::Float:
        return 6;
    case T::Decimal:
        return t.money ? 4 : 5;
    case T::Int:
        return 3;
    case T::Bool:
        return 2;
    case T::Text:
        return 1;
    default:
        return 0;
    }
}

bool intLike(const SqlType &t) { return t.t == T::Int || t.t == T::Bool; }

// Converts o[start..] (emitted from e, of type from) to `to` as SQL Server's
// implicit conversion of a value does.
void coerce(ExprWriter &w, std::string &o, size_t start, Expr *e, SqlType from, const SqlType &to)
{
    Expr *u = e ? unparen(e) : nullptr;
    if (from.t == T::Null || (u && u->kind == EK::Null) || from.t == T::Unknown)
        return;
    auto wrap = [&](const std::string &head, const std::string &tail) {
        o.insert(start, head);
        o += tail;
    };
    switch (to.t) {
    case T::Int:
        if (!intLike(from))
            wrap("tsql_to_int(", ")");
        return;
    case T::Bool:
        if (from.t != T::Bool)
            wrap("tsql_to_bit(", ")");
        return;
    case T::Decimal: {
        int p1, s1, p2, s2;
        precisionOf(from, p1, s1);
        precisionOf(to, p2, s2);
        if ((from.t == T::Decimal || intLike(from)) && s1 <= s2 && p1 - s1 <= p2 - s2)
            return;
        if (to.money)
            wrap("tsql_to_money(", ")");
        else
            wrap("tsql_to_decimal(", ", " + std::to_string(p2) + ", " + std::to_string(s2) + ")");
        return;
    }
    case T::Text:
        if (from.t == T::Text && to.size > 0 && !(from.size > 0 && from.size <= to.size))
            wrap("tsql_convert_char(", ", " + std::to_string(to.size) + ")");
        return;
    case T::Float:
        if (from.t == T::Text)
            wrap("tsql_to_float(", ")");
        return;
    case T::DateTime:
        if (u && u->kind == EK::String)
            w.toDate(o, start, e, from);
        else if (from.t != T::DateTime)
            wrap("tsql_datetime(", ")");
        return;
    default:
        return;
    }
}

// The style argument of CONVERT (0 when none): an integer literal.
int convertStyle(ExprWriter &w, Expr *e)
{
    if (e->args.size() < 2)
        return 0;
    Expr *st = unparen(e->args[1]);
    if (!isIntegerLiteral(st))
        w.fail("CONVERT 的样式参数必须是整数常量。");
    return std::atoi(st->text.c_str());
}

// ---- argument helpers ---------------------------------------------------------

SqlType arg(ExprWriter &w, Expr *call, size_t i, std::string &o) { return w.expr(call->args[i], o); }

// Emits the arguments from `from` on, separated by commas; returns the first one's type.
SqlType args(ExprWriter &w, Expr *call, std::string &o, size_t from = 0)
{
    SqlType first;
    for (size_t i = from; i < call->args.size(); ++i) {
        if (i > from)
            o += ", ";
        SqlType t = w.expr(call->args[i], o);
        if (i == from)
            first = t;
    }
    return first;
}

// A datetime operand: text literals are normalised.
SqlType dateArg(ExprWriter &w, Expr *e, std::string &o)
{
    size_t s = o.size();
    SqlType t = w.expr(e, o);
    if (unparen(e)->kind == EK::String)
        w.toDate(o, s, e, t);
    return t;
}

std::string datePart(ExprWriter &w, Expr *e)
{
    Expr *u = unparen(e);
    if (u->kind == EK::Column && u->qual.empty())
        return lower(u->text);
    if (u->kind == EK::String)
        return lower(u->text);
    w.fail("'" + (u->text.empty() ? u->op : u->text) + "' 不是可以识别的 datepart 选项。");
}

// name(args) with the call's DISTINCT kept
SqlType plain(ExprWriter &w, Expr *call, std::string &o, const char *name)
{
    o += name;
    o += '(';
    if (call->distinct)
        o += "DISTINCT ";
    SqlType t = args(w, call, o);
    o += ')';
    if (call->over)
        w.over(call, o);
    return t;
}

// ---- result rules ------------------------------------------------------------------

SqlType asEmitted(SqlType t) { return t; }
SqlType intResult(SqlType) { return {T::Int}; }
SqlType textResult(SqlType) { return {T::Text}; }
SqlType dateTimeResult(SqlType) { return {T::DateTime}; }

// SUM of decimal(p,s) is decimal(38,s); of money money; of int int
SqlType sumResult(SqlType t)
{
    if (t.t == T::Decimal && !t.money)
        return {T::Decimal, 38, std::max(t.scale, 0)};
    return t;
}

// AVG of decimal(p,s) is decimal(38, max(s,6)); of int int (truncated)
SqlType avgResult(SqlType t)
{
    if (t.t == T::Decimal && !t.money)
        return {T::Decimal, 38, std::max(6, t.scale)};
    return t;
}

// ---- emitters ----------------------------------------------------------------------

SqlType fnGetdate(ExprWriter &, Expr *, std::string &o)
{
    o += "tsql_getdate()";
    return {T::DateTime};
}

// ISNULL has the type of its first argument: the second is converted to it
SqlType fnIsnull(ExprWriter &w, Expr *e, std::string &o)
{
    o += "ifnull(";
    SqlType a = arg(w, e, 0, o);
    o += ", ";
    size_t bs = o.size();
    SqlType b = arg(w, e, 1, o);
    if (a.t != T::Null && a.t != T::Unknown)
        coerce(w, o, bs, e->args[1], b, a);
    o += ')';
    return (a.t == T::Null || a.t == T::Unknown) ? b : a;
}

// COALESCE has the type of highest precedence among its arguments
SqlType fnCoalesce(ExprWriter &w, Expr *e, std::string &o)
{
    o += "coalesce(";
    SqlType t{T::Null};
    std::vector<std::pair<size_t, size_t>> spans;
    std::vector<SqlType> types;
    for (size_t i = 0; i < e->args.size(); ++i) {
        if (i)
            o += ", ";
        const size_t start = o.size();
        types.push_back(arg(w, e, i, o));
        spans.emplace_back(start, o.size());
        t = i ? commonType(t, types.back()) : types.back();
    }
    // a text among numbers becomes the number's type
    if (t.numeric())
        for (size_t i = types.size(); i-- > 0;)
            if (types[i].t == T::Text)
                coerceAt(w, o, spans[i].first, spans[i].second, e->args[i], types[i], t);
    o += ')';
    return t;
}

SqlType fnNullif(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "nullif"); }

template <int Field>
SqlType fnDateField(ExprWriter &w, Expr *e, std::string &o)
{
    size_t start = o.size();
    SqlType t = arg(w, e, 0, o);
    if (t.t == T::DateTime) {
        // stored datetimes are canonical text: the part is a fixed slice
        o.insert(start, "CAST(substr(");
        o += Field == 0 ? ", 1, 4) AS INTEGER)" : (Field == 1 ? ", 6, 2) AS INTEGER)" : ", 9, 2) AS INTEGER)");
    } else {
        o.insert(start, Field == 0 ? "tsql_year(" : (Field == 1 ? "tsql_month(" : "tsql_day("));
        o += ')';
    }
    return {T::Int};
}

template <bool Add>
SqlType fnDateAddDiff(ExprWriter &w, Expr *e, std::string &o)
{
    o += Add ? "tsql_dateadd(" : "tsql_datediff(";
    w.literal(o, datePart(w, e->args[0]));
    o += ", ";
    if (Add)
        arg(w, e, 1, o);
    else
        dateArg(w, e->args[1], o);
    o += ", ";
    dateArg(w, e->args[2], o);
    o += ')';
    return Add ? SqlType{T::DateTime} : SqlType{T::Int};
}

// DATEPART / DATENAME of every part SQL Server names, with its short forms.
template <bool Name>
SqlType fnDatePartOf(ExprWriter &w, Expr *e, std::string &o)
{
    std::string part = datePart(w, e->args[0]);
    const auto unit = datetime::unitFromName(part);
    if (!unit)
        w.fail("'" + part + "' 不是可以识别的 datepart 选项。");
    const char *fn = nullptr;
    if (!Name && *unit == datetime::Unit::Year)
        fn = "tsql_year(";
    else if (!Name && *unit == datetime::Unit::Month)
        fn = "tsql_month(";
    else if (!Name && *unit == datetime::Unit::Day)
        fn = "tsql_day(";
    if (fn) {
        o += fn;
    } else {
        o += Name ? "tsql_datename(" : "tsql_datepart(";
        w.literal(o, part);
        o += ", ";
    }
    dateArg(w, e->args[1], o);
    o += ')';
    return Name ? SqlType{T::Text} : SqlType{T::Int};
}

// DATALENGTH: the bytes of the argument's type (text in code page 936 bytes,
// nchar/nvarchar two a character)
SqlType fnDatalength(ExprWriter &w, Expr *e, std::string &o)
{
    const size_t start = o.size();
    const SqlType t = arg(w, e, 0, o);
    int fixed = 0;
    switch (t.t) {
    case T::Int:
        fixed = t.size == 3 ? 1 : t.size == 5 ? 2 : t.size == 19 ? 8 : 4;
        break;
    case T::Bool:
        fixed = 1;
        break;
    case T::DateTime:
    case T::Float:
        fixed = 8;
        break;
    case T::Decimal:
        fixed = t.money ? 8 : t.size <= 9 ? 5 : t.size <= 19 ? 9 : t.size <= 28 ? 13 : 17;
        break;
    case T::Text:
        if (t.unicode) {
            o.insert(start, "(length(");
            o += ") * 2)";
            return {T::Int};
        }
        break;
    case T::Blob:
        o.insert(start, "length(");
        o += ')';
        return {T::Int};
    default:
        break;
    }
    if (fixed) {
        o.insert(start, "CASE WHEN (");
        o += ") IS NULL THEN NULL ELSE " + std::to_string(fixed) + " END";
    } else {
        o.insert(start, "tsql_datalength(");
        o += ')';
    }
    return {T::Int};
}

SqlType fnReplicate(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_replicate"); }
SqlType fnSpace(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_space"); }
SqlType fnQuotename(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_quotename"); }

// The runtime forms, not SQLite's substr: a start below 1 and a negative
// length follow SQL Server whatever values are bound.
SqlType fnSubstring(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_substring"); }
SqlType fnLeft(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_left"); }
SqlType fnRight(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_right"); }

SqlType fnLen(ExprWriter &w, Expr *e, std::string &o)
{
    o += "length(rtrim(";
    arg(w, e, 0, o);
    o += ", ' '))";
    return {T::Int};
}

template <bool Left>
SqlType fnTrim(ExprWriter &w, Expr *e, std::string &o)
{
    o += Left ? "ltrim(" : "rtrim(";
    arg(w, e, 0, o);
    o += ", ' ')";
    return {T::Text};
}

SqlType fnUpper(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "upper"); }
SqlType fnLower(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "lower"); }
SqlType fnReplace(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_replace"); }

SqlType fnCharindex(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_charindex"); }
SqlType fnPatindex(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_patindex"); }

SqlType fnAbs(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "abs"); }

SqlType fnRound(ExprWriter &w, Expr *e, std::string &o)
{
    o += "tsql_round(";
    SqlType t = args(w, e, o);
    o += ')';
    return t;
}

SqlType fnNewid(ExprWriter &, Expr *, std::string &o)
{
    o += "lower(hex(randomblob(16)))";
    return {T::Text};
}

SqlType fnCount(ExprWriter &w, Expr *e, std::string &o)
{
    plain(w, e, o, "count");
    return {T::Int};
}

const char *typeName(const SqlType &t)
{
    switch (t.t) {
    case T::Text:
        return "varchar";
    case T::Bool:
        return "bit";
    case T::DateTime:
        return "datetime";
    case T::Blob:
        return "varbinary";
    default:
        return "sql_variant";
    }
}

// SUM and AVG take numbers only (msg 8117)
void numericOperand(ExprWriter &w, const SqlType &t, const char *op)
{
    if (t.t == T::Text || t.t == T::Bool || t.t == T::DateTime || t.t == T::Blob)
        w.fail(std::string("操作数数据类型 ") + typeName(t) + " 对于 " + op + " 运算符无效。");
}

void roundTo(std::string &o, size_t start, int scale)
{
    o.insert(start, "tsql_round(");
    o += ", " + std::to_string(std::max(scale, 0)) + ")";
}

SqlType fnSum(ExprWriter &w, Expr *e, std::string &o)
{
    size_t start = o.size();
    SqlType t = plain(w, e, o, "sum");
    numericOperand(w, t, "sum");
    if (t.t == T::Decimal)
        roundTo(o, start, t.scale);
    return t;
}

SqlType fnAvg(ExprWriter &w, Expr *e, std::string &o)
{
    size_t start = o.size();
    SqlType t = plain(w, e, o, "avg");
    numericOperand(w, t, "avg");
    if (t.t == T::Int) {
        // int arithmetic: the mean truncated toward zero
        o.insert(start, "CAST(");
        o += " AS INTEGER)";
    } else if (t.t == T::Decimal) {
        roundTo(o, start, avgResult(t).scale);
    }
    return t;
}
// MIN/MAX of text compare with the collation: a column has it, an expression is given it.
SqlType minMax(ExprWriter &w, Expr *e, std::string &o, const char *name)
{
    o += name;
    o += '(';
    if (e->distinct)
        o += "DISTINCT ";
    const size_t start = o.size();
    SqlType t = w.expr(e->args[0], o);
    if (t.t == T::Text && unparen(e->args[0])->kind != EK::Column) {
        o.insert(start, "(");
        o += ") COLLATE TSQL_CI";
    }
    o += ')';
    if (e->over)
        w.over(e, o);
    return t;
}
SqlType fnMax(ExprWriter &w, Expr *e, std::string &o) { return minMax(w, e, o, "max"); }
SqlType fnMin(ExprWriter &w, Expr *e, std::string &o) { return minMax(w, e, o, "min"); }

SqlType fnStr(ExprWriter &w, Expr *e, std::string &o) { return plain(w, e, o, "tsql_str"); }

constexpr std::uint8_t kMany = 255;

// Sorted by name.
constexpr std::array kFunctions = {
    FunctionDef{"ABS", 1, 1, fnAbs, asEmitted},
    FunctionDef{"AVG", 1, 1, fnAvg, avgResult},
    FunctionDef{"CHARINDEX", 2, 3, fnCharindex, intResult},
    FunctionDef{"COALESCE", 2, kMany, fnCoalesce, asEmitted},
    FunctionDef{"COUNT", 1, 1, fnCount, intResult},
    FunctionDef{"COUNT_BIG", 1, 1, fnCount, intResult},
    FunctionDef{"CURRENT_TIMESTAMP", 0, 0, fnGetdate, dateTimeResult},
    FunctionDef{"DATALENGTH", 1, 1, fnDatalength, intResult},
    FunctionDef{"DATEADD", 3, 3, fnDateAddDiff<true>, dateTimeResult},
    FunctionDef{"DATEDIFF", 3, 3, fnDateAddDiff<false>, intResult},
    FunctionDef{"DATENAME", 2, 2, fnDatePartOf<true>, textResult},
    FunctionDef{"DATEPART", 2, 2, fnDatePartOf<false>, intResult},
    FunctionDef{"DAY", 1, 1, fnDateField<2>, intResult},
    FunctionDef{"GETDATE", 0, 0, fnGetdate, dateTimeResult},
    FunctionDef{"GETUTCDATE", 0, 0, fnGetdate, dateTimeResult},
    FunctionDef{"ISNULL", 2, 2, fnIsnull, asEmitted},
    FunctionDef{"LEFT", 2, 2, fnLeft, textResult},
    FunctionDef{"LEN", 1, 1, fnLen, intResult},
    FunctionDef{"LOWER", 1, 1, fnLower, textResult},
    FunctionDef{"LTRIM", 1, 1, fnTrim<true>, textResult},
    FunctionDef{"MAX", 1, 1, fnMax, asEmitted},
    FunctionDef{"MIN", 1, 1, fnMin, asEmitted},
    FunctionDef{"MONTH", 1, 1, fnDateField<1>, intResult},
    FunctionDef{"NEWID", 0, 0, fnNewid, textResult},
    FunctionDef{"NULLIF", 2, 2, fnNullif, asEmitted},
    FunctionDef{"PATINDEX", 2, 2, fnPatindex, intResult},
    FunctionDef{"QUOTENAME", 1, 2, fnQuotename, textResult},
    FunctionDef{"REPLACE", 3, 3, fnReplace, textResult},
    FunctionDef{"REPLICATE", 2, 2, fnReplicate, textResult},
    FunctionDef{"RIGHT", 2, 2, fnRight, textResult},
    FunctionDef{"ROUND", 2, 3, fnRound, asEmitted},
    FunctionDef{"RTRIM", 1, 1, fnTrim<false>, textResult},
    FunctionDef{"SPACE", 1, 1, fnSpace, textResult},
    FunctionDef{"STR", 1, 3, fnStr, textResult},
    FunctionDef{"SUBSTRING", 3, 3, fnSubstring, textResult},
    FunctionDef{"SUM", 1, 1, fnSum, sumResult},
    FunctionDef{"SYSDATETIME", 0, 0, fnGetdate, dateTimeResult},
    FunctionDef{"UPPER", 1, 1, fnUpper, textResult},
    FunctionDef{"YEAR", 1, 1, fnDateField<0>, intResult},
};

constexpr bool sortedByName()
{
    for (size_t i = 1; i < kFunctions.size(); ++i)
        if (!(kFunctions[i - 1].name < kFunctions[i].name))
            return false;
    return true;
}
static_assert(sortedByName(), "kFunctions must stay sorted by name");

std::string argumentCountError(const FunctionDef &f)
{
    std::string name(f.name);
    if (f.minArgs == f.maxArgs)
        return name + " 函数要求有 " + std::to_string(f.minArgs) + " 个参数。";
    if (f.maxArgs == kMany)
        return name + " 函数要求至少有 " + std::to_string(f.minArgs) + " 个参数。";
    return name + " 函数要求有 " + std::to_string(f.minArgs) + " 至 " + std::to_string(f.maxArgs) + " 个参数。";
}

} // namespace

void coerceAt(ExprWriter &w, std::string &o, size_t start, size_t end, Expr *e, SqlType from, const SqlType &to)
{
    std::string rest = o.substr(end);
    o.resize(end);
    coerce(w, o, start, e, from, to);
    o += rest;
}

SqlType commonType(const SqlType &a, const SqlType &b)
{
    if (a.t == T::Null)
        return b;
    if (b.t == T::Null)
        return a;
    if (a.t == T::Unknown || b.t == T::Unknown)
        return {};
    if (a.t == T::Text && b.t == T::Text)
        return {T::Text, (a.size > 0 && b.size > 0) ? std::max(a.size, b.size) : 0};
    const SqlType &hi = precedence(a) >= precedence(b) ? a : b;
    const SqlType &lo = &hi == &a ? b : a;
    if (hi.t == T::Decimal && !hi.money && (lo.t == T::Decimal || intLike(lo))) {
        int p1, s1, p2, s2;
        precisionOf(hi, p1, s1);
        precisionOf(lo, p2, s2);
        const int s = std::max(s1, s2);
        return {T::Decimal, std::min(38, std::max(p1 - s1, p2 - s2) + s), s};
    }
    if (hi.t == T::Int && lo.t == T::Int)
        return {T::Int, std::max(hi.size, lo.size)};
    return hi;
}

SqlType decimalResult(const SqlType &a, const SqlType &b, char op)
{
    // money with money or integers stays money
    const bool aMoney = a.t == T::Decimal && a.money, bMoney = b.t == T::Decimal && b.money;
    if ((aMoney && (bMoney || intLike(b))) || (bMoney && intLike(a)))
        return {T::Decimal, 19, 4, true};
    int p1, s1, p2, s2, p, s;
    precisionOf(a, p1, s1);
    precisionOf(b, p2, s2);
    switch (op) {
    case '*':
        p = p1 + p2 + 1;
        s = s1 + s2;
        break;
    case '/':
        s = std::max(6, s1 + p2 + 1);
        p = p1 - s1 + s2 + s;
        break;
    case '%':
        s = std::max(s1, s2);
        p = std::min(p1 - s1, p2 - s2) + s;
        break;
    default: { // + -
        s = std::max(s1, s2);
        const int whole = std::max(p1 - s1, p2 - s2);
        p = whole + s + 1;
        if (p > 38)
            s = std::max(0, 38 - whole);
        return {T::Decimal, std::min(p, 38), s};
    }
    }
    if (p > 38) {
        // keep the integral part; the scale gives way, to no less than 6
        const int whole = p - s;
        s = whole < 32 ? std::min(s, 38 - whole) : std::min(s, 6);
        p = 38;
    }
    return {T::Decimal, p, s};
}

const FunctionDef *findFunction(std::string_view name)
{
    auto it = std::lower_bound(kFunctions.begin(), kFunctions.end(), name,
                               [](const FunctionDef &f, std::string_view n) { return f.name < n; });
    return it != kFunctions.end() && it->name == name ? &*it : nullptr;
}

bool isAggregateFunction(std::string_view name)
{
    return name == "COUNT" || name == "COUNT_BIG" || name == "SUM" || name == "AVG" || name == "MIN"
           || name == "MAX";
}

SqlType emitFunctionCall(ExprWriter &w, Expr *call, std::string &o)
{
    const FunctionDef *f = findFunction(call->op);
    if (!f)
        w.fail("'" + call->op + "' 不是可以识别的 内置函数名称。");
    if (call->args.size() < f->minArgs || call->args.size() > f->maxArgs)
        w.fail(argumentCountError(*f));
    return f->result(f->emitter(w, call, o));
}

SqlType emitConvert(ExprWriter &w, Expr *e, std::string &o)
{
    SqlType target = typeOf(e->type);
    // TRY_CONVERT gives NULL where CONVERT fails
    const char *prefix = e->op == "TRY_CONVERT" ? "tsql_try_" : "tsql_to_";
    Expr *arg = e->args[0];
    Expr *u = unparen(arg);
    if (u->kind == EK::Null) {
        o += "NULL";
        return target;
    }
    switch (target.t) {
    case T::Text: {
        size_t start = o.size();
        SqlType t = w.expr(arg, o);
        std::string inner = o.substr(start);
        o.resize(start);
        int len = e->type.length > 0 ? e->type.length : (e->type.length == -2 ? 0 : 30);
        const int style = convertStyle(w, e);
        bool fullLength = false; // the text is always len long
        if (t.t == T::Text) {
            if (len > 0)
                o += "tsql_convert_char(" + inner + ", " + std::to_string(len) + ")";
            else
                o += inner;
        } else if (t.t == T::Decimal && t.money) {
            // money: style 0 two decimals, 1 with thousands separators, 2 four decimals
            if (style < 0 || style > 2)
                w.fail("从 money 转换为字符串时，" + std::to_string(style) + " 不是有效的样式号。");
            o += "tsql_to_varchar(" + inner + (style == 2 ? ", 4" : ", 2") + (style == 1 ? ", 1)" : ")");
        } else if (t.t == T::Decimal && t.scale >= 0) {
            o += "tsql_to_varchar(" + inner + ", " + std::to_string(t.scale) + ")";
        } else if (t.t == T::Int || t.t == T::Decimal || t.t == T::Float || t.t == T::Bool) {
            o += "tsql_to_varchar(" + inner + ")";
        } else if (t.t == T::DateTime && len > 0 && len <= 19
                   && (style == 20 || style == 120 || ((style == 23 || style == 121) && len <= 10))) {
            // canonical storage already has these styles' layout
            o += "substr(" + inner + ", 1, " + std::to_string(len) + ")";
            fullLength = true;
        } else {
            o += "tsql_convert_char(" + inner + ", " + std::to_string(len) + ", " + std::to_string(style) + ")";
        }
        if (t.numeric() && e->type.length > 0) {
            // a number longer than the text: '*' for integers, an error for the others
            o.insert(start, "tsql_fit_number(");
            o += ", " + std::to_string(len) + (t.t == T::Int || t.t == T::Bool ? ", 1)" : ", 0)");
        }
        if (target.fixed && len > 0 && !fullLength) {
            // char(n)/nchar(n): padded with blanks to n
            o.insert(start, target.unicode ? "tsql_npad(" : "tsql_pad(");
            o += ", " + std::to_string(len) + ")";
        }
        SqlType made{T::Text, len};
        made.unicode = target.unicode;
        made.fixed = target.fixed;
        made.madeOfNumber = t.numeric() || t.t == T::DateTime;
        return made;
    }
    case T::Decimal: {
        const bool money = e->type.name == "MONEY" || e->type.name == "SMALLMONEY";
        o += prefix;
        o += money ? "money(" : "decimal(";
        w.expr(arg, o);
        if (!money)
            o += ", " + std::to_string(target.size) + ", " + std::to_string(std::max(target.scale, 0));
        o += ')';
        return target;
    }
    case T::Float: {
        size_t s = o.size();
        SqlType t = w.expr(arg, o);
        if (t.numeric()) {
            o.insert(s, "CAST(");
            o += " AS REAL)";
        } else {
            o.insert(s, std::string(prefix) + "float(");
            o += ')';
        }
        return target;
    }
    case T::Int:
    case T::Bool: {
        const bool bit = target.t == T::Bool;
        size_t s = o.size();
        SqlType t = w.expr(arg, o);
        if (t.t == T::Bool || (!bit && t.t == T::Int))
            return target;
        o.insert(s, std::string(prefix) + (bit ? "bit(" : "int("));
        o += ')';
        return target;
    }
    case T::DateTime: {
        // text is read year first: the styles written that way are honoured, others refused
        const int style = convertStyle(w, e);
        static constexpr int kYearFirst[] = {0, 20, 21, 23, 100, 102, 111, 112, 120, 121, 126, 127};
        if (std::find(std::begin(kYearFirst), std::end(kYearFirst), style) == std::end(kYearFirst))
            w.fail("不支持从字符串转换为 datetime 的样式 " + std::to_string(style) + "。");
        size_t s = o.size();
        SqlType t = w.expr(arg, o);
        if (u->kind == EK::String) {
            w.toDate(o, s, arg, t);
        } else if (t.t != T::DateTime) {
            o.insert(s, "tsql_datetime(");
            o += ')';
        }
        if (isSmallDateTime(target) && !isSmallDateTime(t)) {
            o.insert(s, "tsql_datetime(");
            o += ", 1)";
        }
        return target;
    }
    default: {
        SqlType t = w.expr(arg, o);
        return target.t == T::Unknown ? t : target;
    }
    }
}

} // namespace tovix::sql::detail
