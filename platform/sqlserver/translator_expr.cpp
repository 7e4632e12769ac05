// Expressions: operators, CASE, collation and the types of arithmetic.
#include "platform/sqlserver/engine_errors.h"
#include "platform/sqlserver/translator_internal.h"

#include <algorithm>

namespace tovix::sql::detail {

// A text expression that is not a plain column (plain columns carry the
// collation of their table) compares, groups and sorts with TSQL_CI, as
// every text does in SQL Server.
void Translator::collate(std::string &o, size_t start, const SqlType &t, Expr *e)
{
    if (t.t != T::Text || isColumnExpr(e))
        return;
    o.insert(start, 1, '(');
    o += ") COLLATE TSQL_CI";
}

// Emits an expression that is compared, grouped or sorted.
SqlType Translator::emitCollated(Expr *e, Scope *sc, std::string &o)
{
    size_t start = o.size();
    SqlType t = emitExpr(e, sc, o);
    collate(o, start, t, e);
    return t;
}

// Data type precedence: a text that meets a number, o[start, end) emitted
// from e, is converted to the number's type, as SQL Server converts it.
void Translator::textToNumber(std::string &o, size_t start, size_t end, Expr *e, const SqlType &to, Scope *sc)
{
    Writer w(*this, sc);
    coerceAt(w, o, start, end, e, {T::Text}, to);
    lastLift_.slot = -1; // what was emitted has moved
}

// The number type a text compared with these operands becomes: the one of
// highest precedence among the numbers; Unknown when none is a number.
SqlType Translator::numberAmong(std::span<const Operand> operands)
{
    SqlType r;
    for (const auto &x : operands)
        if (x.t.numeric())
            r = r.t == T::Unknown ? x.t : commonType(r, x.t);
    return r;
}

// Operands compared with one another (comparison, IN, BETWEEN, a simple
// CASE): when texts meet numbers, every text becomes the number type of
// highest precedence.
void Translator::textsAsNumbers(std::span<const Operand> operands, const SqlType &to, std::vector<Conversion> &out)
{
    if (!to.numeric())
        return;
    for (const Operand &x : operands)
        if (x.t.t == T::Text)
            out.push_back({x.start, x.end, x.e, to});
}

// Applies the conversions from the last in o to the first, so that each
// span still stands where it was emitted.
void Translator::applyConversions(std::string &o, std::vector<Conversion> &list, Scope *sc)
{
    if (list.empty())
        return;
    std::sort(list.begin(), list.end(), [](const Conversion &a, const Conversion &b) { return a.start > b.start; });
    for (const Conversion &c : list)
        textToNumber(o, c.start, c.end, c.e, c.to, sc);
}

void Translator::compareAsNumbers(std::string &o, std::span<const Operand> operands, Scope *sc)
{
    bool text = false;
    for (const Operand &x : operands)
        text = text || x.t.t == T::Text;
    if (!text)
        return;
    std::vector<Conversion> list;
    textsAsNumbers(operands, numberAmong(operands), list);
    applyConversions(o, list, sc);
}

std::string Translator::incompatibleText(const SqlType &a, const SqlType &b, const std::string &op)
{
    auto name = [](const SqlType &t) {
        return std::string(t.unicode ? (t.fixed ? "nchar" : "nvarchar") : (t.fixed ? "char" : "varchar"));
    };
    const char *word = op == "-" ? "subtract" : op == "*" ? "multiply" : op == "/" ? "divide" : "modulo";
    return "数据类型 " + name(a) + " 和 " + name(b) + " 在 " + word + " 运算符中不兼容。";
}

SqlType Translator::emitExpr(Expr *e, Scope *sc, std::string &o)
{
    switch (e->kind) {
    case EK::Null:
        o += "NULL";
        return {T::Null};
    case EK::Number: {
        // a ten-digit integer is int or numeric by its value: never a parameter of a shape
        const bool byValue = e->text.find_first_of(".eE") == std::string::npos
                             && std::count_if(e->text.begin(), e->text.end(), [](char c) {
                                    return c >= '0' && c <= '9';
                                }) == 10;
        if (byValue || !liftLiteral(e, o))
            o += e->text;
        return numberType(e->text);
    }
    case EK::Blob:
        // SQL Server reads an odd digit count with a leading zero
        o += "X'";
        if (e->text.size() % 2)
            o += '0';
        o += e->text;
        o += '\'';
        return {T::Blob};
    case EK::String:
        if (!liftLiteral(e, o))
            quoteString(o, e->text);
        return {T::Text, int(e->text.size())};
    case EK::Column:
        return resolveColumn(e, sc, o);
    case EK::Star:
        if (!e->qual.empty()) {
            quoteIdent(o, e->qual);
            o += ".*";
        } else {
            o += '*';
        }
        return {};
    case EK::Variable:
        bindVariable(o, e->text);
        return varType(e->text);
    case EK::Paren: {
        o += '(';
        SqlType t = emitExpr(e->args[0], sc, o);
        o += ')';
        return t;
    }
    case EK::Unary: {
        if (e->op == "NOT") {
            o += "(NOT ";
            emitExpr(e->args[0], sc, o);
            o += ')';
            return {T::Bool};
        }
        o += '(';
        o += e->op;
        SqlType t = emitExpr(e->args[0], sc, o);
        o += ')';
        return t;
    }
    case EK::Binary:
        return emitBinary(e, sc, o);
    case EK::IsNull:
        o += '(';
        emitExpr(e->args[0], sc, o);
        o += e->neg ? " IS NOT NULL)" : " IS NULL)";
        return {T::Bool};
    case EK::Between: {
        o += '(';
        const size_t s0 = o.size();
        SqlType t0 = emitCollated(e->args[0], sc, o);
        const size_t e0 = o.size();
        o += e->neg ? " NOT BETWEEN " : " BETWEEN ";
        size_t s1 = o.size();
        SqlType t1 = emitExpr(e->args[1], sc, o);
        if (t0.t == T::DateTime) {
            std::string part = o.substr(s1);
            o.resize(s1);
            std::string tmp = part;
            normaliseInto(o, tmp, e->args[1], t1);
        }
        const size_t e1 = o.size();
        o += " AND ";
        size_t s2 = o.size();
        SqlType t2 = emitExpr(e->args[2], sc, o);
        if (t0.t == T::DateTime) {
            std::string part = o.substr(s2);
            o.resize(s2);
            normaliseInto(o, part, e->args[2], t2);
        }
        const Operand operands[] = {{s0, e0, e->args[0], t0}, {s1, e1, e->args[1], t1}, {s2, o.size(), e->args[2], t2}};
        compareAsNumbers(o, operands, sc);
        o += ')';
        return {T::Bool};
    }
    case EK::InList: {
        o += '(';
        std::vector<Operand> operands;
        operands.reserve(e->args.size());
        size_t s = o.size();
        SqlType t0 = emitCollated(e->args[0], sc, o);
        operands.push_back({s, o.size(), e->args[0], t0});
        o += e->neg ? " NOT IN (" : " IN (";
        for (size_t i = 1; i < e->args.size(); ++i) {
            if (i > 1)
                o += ", ";
            s = o.size();
            SqlType ti = emitExpr(e->args[i], sc, o);
            if (t0.t == T::DateTime) {
                std::string part = o.substr(s);
                o.resize(s);
                normaliseInto(o, part, e->args[i], ti);
            }
            operands.push_back({s, o.size(), e->args[i], ti});
        }
        compareAsNumbers(o, operands, sc);
        o += "))";
        return {T::Bool};
    }
    case EK::InSelect: {
        refuseOrderWithoutTop(e->sub);
        o += '(';
        const size_t s0 = o.size();
        SqlType t0 = emitCollated(e->args[0], sc, o);
        const size_t e0 = o.size();
        o += e->neg ? " NOT IN (" : " IN (";
        std::vector<OutCol> cols;
        std::string sub;
        emitSelect(e->sub, sc, sub, cols);
        const SqlType ts = cols.size() == 1 ? cols[0].type : SqlType{};
        if (ts.t == T::Text && t0.numeric()) {
            // the subquery's texts become the number's type, read by position
            const size_t start = o.size();
            o += "SELECT \"v\" FROM (SELECT NULL AS \"v\" WHERE 0 UNION ALL SELECT * FROM (" + sub + "))";
            textToNumber(o, start + 7, start + 10, nullptr, t0, sc);
        } else {
            if (t0.t == T::Text && ts.numeric())
                textToNumber(o, s0, e0, e->args[0], ts, sc);
            o += sub;
            lastLift_.slot = -1; // emitted elsewhere
        }
        o += "))";
        return {T::Bool};
    }
    case EK::Exists: {
        refuseOrderWithoutTop(e->sub);
        o += e->neg ? "(NOT EXISTS (" : "(EXISTS (";
        std::vector<OutCol> cols;
        emitSelect(e->sub, sc, o, cols);
        o += "))";
        return {T::Bool};
    }
    case EK::Subquery: {
        // SQL Server fails a scalar subquery that gives a second row; SQLite
        // takes the first. One that gives one row at most runs as it is.
        refuseOrderWithoutTop(e->sub);
        const bool check = !givesOneRow(e->sub);
        o += check ? "(SELECT tsql_single(\"v\") FROM (SELECT NULL AS \"v\" WHERE 0 UNION ALL SELECT * FROM (" : "(";
        std::vector<OutCol> cols;
        emitSelect(e->sub, sc, o, cols);
        o += check ? ")))" : ")";
        return cols.empty() ? SqlType{} : cols[0].type;
    }
    case EK::CountStar:
        return emitAggregate(e, sc, o);
    case EK::Function: {
        if (e->op == "SCOPE_IDENTITY" && e->args.empty() && !e->over) {
            bindVariable(o, "@@scope_identity");
            return {T::Int};
        }
        if (e->over || isAggregateFunction(e->op))
            return emitAggregate(e, sc, o);
        Writer w(*this, sc);
        return emitFunctionCall(w, e, o);
    }
    case EK::Convert: {
        Writer w(*this, sc);
        return emitConvert(w, e, o);
    }
    case EK::Case:
        return emitCase(e, sc, o);
    }
    return {};
}

// An aggregate call in e, outside its subqueries; a windowed one is no
// aggregate of the query (the aggregates inside it are).
bool Translator::hasAggregate(const Expr *e)
{
    if (!e)
        return false;
    if (!e->over && (e->kind == EK::CountStar || (e->kind == EK::Function && isAggregateFunction(e->op))))
        return true;
    for (const Expr *a : e->args)
        if (hasAggregate(a))
            return true;
    if (e->over) {
        for (const Expr *p : e->over->partitionBy)
            if (hasAggregate(p))
                return true;
        for (const OrderItem &i : e->over->orderBy)
            if (hasAggregate(i.expr))
                return true;
    }
    return false;
}

bool Translator::hasWindow(const Expr *e)
{
    if (!e)
        return false;
    if (e->over)
        return true;
    for (const Expr *a : e->args)
        if (hasWindow(a))
            return true;
    return false;
}

// SQL Server's rules for a windowed aggregate, then the call; an aggregate
// (windowed or not) holds no windowed function.
SqlType Translator::emitAggregate(Expr *e, Scope *sc, std::string &o)
{
    if (const WindowSpec *w = e->over) {
        if (e->kind == EK::Function && !isAggregateFunction(e->op)) {
            if (!findFunction(e->op))
                fail("'" + e->op + "' 不是可以识别的 内置函数名称。");
            fail(notWindowFunctionText(e->op));
        }
        if (windowPlace_ == WindowPlace::InAggregate)
            fail(kWindowNestedText);
        if (windowPlace_ != WindowPlace::Allowed)
            fail(kWindowPlaceText);
        if (e->distinct)
            fail(kWindowDistinctText);
        if (!w->unit.empty() && w->orderBy.empty())
            fail(kFrameWithoutOrderText);
        const auto offset = [](const FrameBound &b) {
            return b.kind == FrameBound::Preceding || b.kind == FrameBound::Following;
        };
        if (w->unit == "RANGE" && (offset(w->start) || offset(w->end)))
            fail(kRangeOffsetText);
        for (const OrderItem &i : w->orderBy)
            if (unparen(i.expr)->kind == EK::Number)
                fail(kWindowOrderPositionText);
    }
    PlaceWindows inside(windowPlace_, WindowPlace::InAggregate);
    if (e->kind == EK::CountStar) {
        o += "count(*)";
        if (e->over)
            emitOver(e->over, sc, o);
        return {T::Int};
    }
    Writer w(*this, sc);
    return emitFunctionCall(w, e, o);
}

// OVER (...) as SQLite writes it: texts partitioned and ordered with the
// collation, a frame always as BETWEEN start AND end.
void Translator::emitOver(WindowSpec *w, Scope *sc, std::string &o)
{
    NoLift noLift(noLift_);
    o += " OVER (";
    const char *sep = "";
    if (!w->partitionBy.empty()) {
        o += "PARTITION BY ";
        for (size_t i = 0; i < w->partitionBy.size(); ++i) {
            if (i)
                o += ", ";
            emitCollated(w->partitionBy[i], sc, o);
        }
        sep = " ";
    }
    if (!w->orderBy.empty()) {
        o += sep;
        o += "ORDER BY ";
        for (size_t i = 0; i < w->orderBy.size(); ++i) {
            if (i)
                o += ", ";
            emitCollated(w->orderBy[i].expr, sc, o);
            if (w->orderBy[i].desc)
                o += " DESC";
        }
        sep = " ";
    }
    if (!w->unit.empty()) {
        const auto bound = [&](const FrameBound &b) {
            switch (b.kind) {
            case FrameBound::UnboundedPreceding:
                o += "UNBOUNDED PRECEDING";
                break;
            case FrameBound::Preceding:
                o += b.offset + " PRECEDING";
                break;
            case FrameBound::CurrentRow:
                o += "CURRENT ROW";
                break;
            case FrameBound::Following:
                o += b.offset + " FOLLOWING";
                break;
            case FrameBound::UnboundedFollowing:
                o += "UNBOUNDED FOLLOWING";
                break;
            }
        };
        o += sep;
        o += w->unit;
        o += " BETWEEN ";
        bound(w->start);
        o += " AND ";
        bound(w->end);
    }
    o += ')';
}

// A query that gives one row at most: no FROM, TOP 1, or aggregates
// without GROUP BY.
bool Translator::givesOneRow(const Select *s)
{
    if (!s || s->cores.size() != 1)
        return false;
    const SelectCore *c = s->cores[0];
    if (!c->from)
        return c->where == nullptr;
    if (c->top && unparen(c->top)->kind == EK::Number && unparen(c->top)->text == "1" && !c->topPercent)
        return true;
    if (!c->groupBy.empty() || c->items.empty())
        return false;
    for (const SelectItem &item : c->items)
        if (!hasAggregate(item.expr))
            return false;
    return true;
}

bool Translator::isCompare(const std::string &op)
{
    switch (op.size()) {
    case 1:
        return op[0] == '=' || op[0] == '<' || op[0] == '>';
    case 2:
        return (op[0] == '<' && (op[1] == '>' || op[1] == '=')) || (op[0] == '>' && op[1] == '=');
    default:
        return false;
    }
}

SqlType Translator::emitBinary(Expr *e, Scope *sc, std::string &o)
{
    const std::string &op = e->op;
    if (op == "AND" || op == "OR") {
        o += '(';
        emitExpr(e->args[0], sc, o);
        o += ' ';
        o += op;
        o += ' ';
        emitExpr(e->args[1], sc, o);
        o += ')';
        return {T::Bool};
    }
    if (op == "LIKE") {
        // T-SQL patterns ([a-z] classes) under the collation: a runtime function
        o += e->neg ? "(NOT tsql_like(" : "(tsql_like(";
        size_t vs = o.size();
        if (emitExpr(e->args[0], sc, o).t == T::DateTime) {
            // a datetime is matched as its text in style 0, as SQL Server converts it
            o.insert(vs, "tsql_convert_char(");
            o += ", 30, 0)";
        }
        o += ", ";
        emitExpr(e->args[1], sc, o);
        if (e->args.size() > 2) {
            o += ", ";
            emitExpr(e->args[2], sc, o);
        }
        o += "))";
        return {T::Bool};
    }
    size_t start = o.size();
    o += '(';
    size_t ls = o.size();
    SqlType lt = emitExpr(e->args[0], sc, o);
    size_t le = o.size();
    std::string mid = " " + op + " ";
    if (op == "||")
        mid = " || ";
    o += mid;
    size_t rs = o.size();
    SqlType rt = emitExpr(e->args[1], sc, o);
    const bool compare = isCompare(op);
    const bool arithmeticOp = op.size() == 1 && (op[0] == '-' || op[0] == '*' || op[0] == '/' || op[0] == '%');
    if (arithmeticOp && lt.t == T::Text && rt.t == T::Text)
        fail(incompatibleText(lt, rt, op));
    if ((lt.t == T::Text || rt.t == T::Text) && (compare || arithmeticOp || op == "+")) {
        // a text meets a number: it becomes the number's type
        if (lt.t == T::Text && rt.numeric()) {
            const size_t before = o.size();
            textToNumber(o, ls, le, e->args[0], rt, sc);
            le += o.size() - before;
            rs += o.size() - before;
            lt = rt;
        } else if (rt.t == T::Text && lt.numeric()) {
            textToNumber(o, rs, o.size(), e->args[1], lt, sc);
            rt = lt;
        }
    }
    if (compare) {
        if (lt.t == T::DateTime && rt.t != T::DateTime) {
            std::string part = o.substr(rs);
            o.resize(rs);
            normaliseInto(o, part, e->args[1], rt);
        } else if (rt.t == T::DateTime && lt.t != T::DateTime) {
            std::string right = o.substr(rs);
            std::string left = o.substr(ls, le - ls);
            o.resize(ls);
            normaliseInto(o, left, e->args[0], lt);
            o += mid;
            o += right;
        } else if ((lt.t == T::Text || rt.t == T::Text) && !lt.numeric() && !rt.numeric()
                   && !isColumnExpr(e->args[0]) && !isColumnExpr(e->args[1])) {
            o.insert(le, " COLLATE TSQL_CI");
        }
        o += ')';
        return {T::Bool};
    }
    o += ')';
    if (op == "||")
        return {T::Text};
    if (op == "+") {
        bool lText = lt.t == T::Text, rText = rt.t == T::Text;
        bool lNull = lt.t == T::Null, rNull = rt.t == T::Null;
        if ((lText && (rText || rNull)) || (rText && lNull)) {
            o.replace(le, mid.size(), " || ");
            return {T::Text};
        }
        if ((lt.numeric() || lNull) && (rt.numeric() || rNull)) {
            return arithmetic(o, start, lt, rt, '+');
        }
        // unknown or mixed: decide at run time
        o.replace(le, mid.size(), ", ");
        o.insert(start, "tsql_add");
        if (lText || rText)
            return (lText ? rt : lt);
        return {};
    }
    if (op == "-" || op == "*")
        return arithmetic(o, start, lt, rt, op[0]);
    if (op == "/") {
        o.replace(le, mid.size(), ", ");
        o.insert(start, "tsql_div");
        if ((lt.t == T::Int || lt.t == T::Bool) && (rt.t == T::Int || rt.t == T::Bool))
            return {T::Int};
        if (lt.t == T::Float || rt.t == T::Float)
            return {T::Float};
        SqlType r = decimalResult(lt, rt, '/');
        if (r.t == T::Decimal) {
            // decimal division is cut at the result's scale
            o.insert(o.size() - 1, ", " + std::to_string(r.scale));
            return r;
        }
        return {};
    }
    if (op == "%") {
        // SQLite's % gives NULL for a zero divisor: only a divisor written as
        // a nonzero number stays with it
        Expr *divisor = unparen(e->args[1]);
        if ((lt.t == T::Int || lt.t == T::Bool) && (rt.t == T::Int || rt.t == T::Bool) && divisor->kind == EK::Number
            && divisor->text.find_first_not_of('0') != std::string::npos
            && o.compare(rs, o.size() - 1 - rs, divisor->text) == 0)
            return {T::Int};
        // SQLite's % works on integers only
        o.replace(le, mid.size(), ", ");
        o.insert(start, "tsql_mod");
        if (lt.t == T::Float || rt.t == T::Float)
            return {T::Float};
        return (lt.t == T::Decimal || rt.t == T::Decimal) ? decimalResult(lt, rt, '%') : SqlType{};
    }
    return lt;
}

SqlType Translator::arithmetic(std::string &o, size_t start, SqlType lt, SqlType rt, char op)
{
    if (lt.t == T::Null)
        return rt;
    if (rt.t == T::Null)
        return lt;
    if (lt.t == T::Float || rt.t == T::Float)
        return {T::Float};
    if (lt.t == T::Decimal || rt.t == T::Decimal) {
        SqlType r = decimalResult(lt, rt, op);
        o.insert(start, "tsql_round(");
        o += ", ";
        o += std::to_string(r.scale);
        o += ')';
        return r;
    }
    if (lt.t == T::Int || lt.t == T::Bool)
        return (rt.t == T::Int || rt.t == T::Bool) ? SqlType{T::Int} : rt;
    return lt.t == T::Unknown ? rt : lt;
}

SqlType Translator::emitCase(Expr *e, Scope *sc, std::string &o)
{
    o += "(CASE";
    size_t i = 0;
    SqlType baseType;
    // the base and the WHEN values it is compared with; the results
    std::vector<Operand> keys, results;
    results.reserve(e->args.size() / 2 + 1);
    if (e->hasBase) {
        keys.reserve(e->args.size() / 2 + 1);
        o += ' ';
        const size_t bs = o.size();
        baseType = emitCollated(e->args[0], sc, o);
        keys.push_back({bs, o.size(), e->args[0], baseType});
        i = 1;
    }
    size_t end = e->args.size() - (e->hasElse ? 1 : 0);
    SqlType result{T::Null};
    auto emitResult = [&](Expr *x) {
        const size_t rs = o.size();
        SqlType tt = emitExpr(x, sc, o);
        results.push_back({rs, o.size(), x, tt});
        result = commonType(result, tt);
    };
    for (; i + 1 < end + 1 && i < end; i += 2) {
        o += " WHEN ";
        size_t ws = o.size();
        SqlType wt = emitExpr(e->args[i], sc, o);
        if (baseType.t == T::DateTime) {
            std::string part = o.substr(ws);
            o.resize(ws);
            normaliseInto(o, part, e->args[i], wt);
        }
        if (e->hasBase)
            keys.push_back({ws, o.size(), e->args[i], wt});
        o += " THEN ";
        emitResult(e->args[i + 1]);
    }
    if (e->hasElse) {
        o += " ELSE ";
        emitResult(e->args.back());
    }
    // texts among numbers become the number's type: in the comparisons of a
    // simple CASE, and in the results (the CASE has the type of highest precedence)
    std::vector<Conversion> list;
    textsAsNumbers(keys, numberAmong(keys), list);
    textsAsNumbers(results, result, list);
    applyConversions(o, list, sc);
    o += " END)";
    return result;
}

} // namespace tovix::sql::detail
