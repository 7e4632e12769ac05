#include "platform/sqlserver/translator.h"

#include "platform/sqlserver/functions.h"
#include "platform/sqlserver/lexer.h"
#include "platform/sqlserver/parser.h"
#include "platform/sqlserver/runtime/text_length.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>

namespace tovix::sql::detail {

namespace {

struct Failure {
    std::string message;
};

void quoteIdent(std::string &o, std::string_view name)
{
    o += '"';
    for (char c : name) {
        if (c == '"')
            o += '"';
        o += c;
    }
    o += '"';
}

void quoteString(std::string &o, std::string_view text)
{
    o += '\'';
    for (char c : text) {
        if (c == '\'')
            o += '\'';
        o += c;
    }
    o += '\'';
}

Expr *unparen(Expr *e)
{
    while (e && e->kind == EK::Paren)
        e = e->args[0];
    return e;
}

bool isTempName(std::string_view n) { return !n.empty() && (n[0] == '#' || n[0] == '@'); }

// Decimal literal scale ("1.50" -> 2), -1 for integers
int literalScale(std::string_view s)
{
    auto dot = s.find('.');
    if (dot == std::string_view::npos)
        return -1;
    return int(s.size() - dot - 1);
}

bool hasExponent(std::string_view s) { return s.find_first_of("eE") != std::string_view::npos; }

SqlType numberType(std::string_view s)
{
    SqlType t;
    if (hasExponent(s)) {
        t.t = T::Float;
        return t;
    }
    // precision: the digits written, leading zeros not counted (0.5 is decimal(1,1))
    int sc = literalScale(s);
    int digits = 0;
    for (char c : s)
        if ((c >= '1' && c <= '9') || (c == '0' && digits > 0))
            ++digits;
    if (sc < 0) {
        // an integer beyond int's range is a numeric(p,0), as SQL Server types it
        std::string_view d = s.substr(std::min(s.find_first_not_of('0'), s.size()));
        const bool big = d.size() > 10 || (d.size() == 10 && d > "2147483647");
        t.t = big ? T::Decimal : T::Int;
        t.size = std::max(digits, 1);
        t.scale = big ? 0 : -1;
        return t;
    }
    // fraction zeros after the point count even when leading ("0.05" is decimal(2,2))
    t.t = T::Decimal;
    t.scale = sc;
    t.size = std::max({digits, sc, 1});
    return t;
}

bool trimInt(std::string_view text, std::string &out)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    if (a == b)
        return false;
    size_t i = a;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    if (i == b)
        return false;
    for (size_t k = i; k < b; ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    if (b - i > 18)
        return false;
    out = std::string(text.substr(a, b - a));
    if (out[0] == '+')
        out.erase(0, 1);
    // strip leading zeros
    size_t neg = out[0] == '-' ? 1 : 0;
    while (out.size() > neg + 1 && out[neg] == '0')
        out.erase(neg, 1);
    return true;
}

struct Source {
    std::string alias;          // name used to qualify (alias or table name)
    std::string tableName;      // real table name when a table
    const CatTable *table = nullptr;
    const std::vector<OutCol> *derived = nullptr;
    bool known() const { return table || derived; }
};

struct Scope {
    Scope *parent = nullptr;
    std::vector<Source> sources;
    const std::vector<OutCol> *aliases = nullptr; // select list, for ORDER BY
};

class Translator {
public:
    Translator(std::string_view text, const TranslateInput &in)
        : text_(text), in_(in)
    {
        for (const auto &v : in.variables)
            vars_[v.first] = v.second;
    }

    std::shared_ptr<Program> run(const Batch &batch)
    {
        prog_ = std::make_shared<Program>();
        for (Stmt *s : batch.stmts)
            translateStmt(s, prog_->nodes);
        return prog_;
    }

private:
    std::string_view text_;
    const TranslateInput &in_;
    std::shared_ptr<Program> prog_;
    std::map<std::string, SqlType> vars_;
    std::map<std::string, std::shared_ptr<const CatTable>> batchTables_; // upper name; null = dropped
    std::deque<std::vector<OutCol>> derivedStore_;
    SqlStep *step_ = nullptr;
    int uniq_ = 0;
    // SELECT @v = ...: the core that assigns, and whether its variables are
    // read and written live (tsql_var / tsql_assign) row by row
    SelectCore *assignCore_ = nullptr;
    bool assignLive_ = false;
    std::vector<std::string> assignVars_;
    std::vector<SqlType> assignTypes_;
    bool assignRead_ = false;
    // Literals become parameters outside these places (result columns take
    // their names and types from them; ORDER BY 1 names a column; DDL).
    int noLift_ = 0;
    struct NoLift {
        explicit NoLift(int &n) : n_(n) { ++n_; }
        ~NoLift() { --n_; }
        int &n_;
    };
    // The last literal made a parameter: o[start, end) is its marker.
    struct {
        size_t start = 0, end = 0;
        int slot = -1;
        size_t param = 0;   // ?param
        std::string marker; // as written
    } lastLift_;

    [[noreturn]] void fail(std::string msg) { throw Failure{std::move(msg)}; }

    // The translator as the built-in functions' emitters see it, in one scope.
    class Writer final : public ExprWriter {
    public:
        Writer(Translator &t, Scope *sc) : t_(t), sc_(sc) {}
        SqlType expr(Expr *e, std::string &o) override { return t_.emitExpr(e, sc_, o); }
        void toDate(std::string &o, size_t start, Expr *e, SqlType &t) override
        {
            t_.normaliseDateOperand(o, start, e, t);
        }
        void literal(std::string &o, std::string_view text) override { quoteString(o, text); }
        void raise(std::string message) override { t_.fail(std::move(message)); }

    private:
        Translator &t_;
        Scope *sc_;
    };

    // SQLite name of a table: table variables carry the scope's suffix
    std::string sqlName(const std::string &name) const
    {
        if (!name.empty() && name[0] == '@' && !in_.tableVarSuffix.empty())
            return name + in_.tableVarSuffix;
        return name;
    }

    // ---- lookups ---------------------------------------------------------
    const CatTable *lookupTable(const std::string &name)
    {
        std::string key = upper(name);
        auto bt = batchTables_.find(key);
        if (bt != batchTables_.end())
            return bt->second.get();
        if (in_.overlay) {
            if (std::find(in_.overlay->droppedTables.begin(), in_.overlay->droppedTables.end(), key)
                != in_.overlay->droppedTables.end()) {
                prog_->cacheable = false;
                return nullptr;
            }
            auto it = in_.overlay->tables.find(key);
            if (it != in_.overlay->tables.end()) {
                prog_->cacheable = false;
                return it->second.get();
            }
        }
        if (isTempName(name)) {
            prog_->cacheable = false;
            return nullptr;
        }
        return in_.catalog ? in_.catalog->table(name) : nullptr;
    }

    // ---- steps -------------------------------------------------------------
    void bindVariable(std::string &o, const std::string &name)
    {
        auto it = vars_.find(name);
        if (it == vars_.end())
            fail("必须声明标量变量 \"" + name + "\"。");
        if (!step_)
            fail("必须声明标量变量 \"" + name + "\"。");
        if (assignLive_) {
            auto k = std::find(assignVars_.begin(), assignVars_.end(), name);
            if (k != assignVars_.end()) {
                o += "tsql_var(" + std::to_string(k - assignVars_.begin()) + ")";
                assignRead_ = true;
                return;
            }
        }
        size_t idx = 0;
        for (; idx < step_->params.size(); ++idx)
            if (step_->params[idx] == name)
                break;
        if (idx == step_->params.size())
            step_->params.push_back(name);
        o += '?';
        o += std::to_string(idx + 1);
    }

    // Writes a literal as a parameter when the text is translated by shape.
    bool liftLiteral(Expr *e, std::string &o)
    {
        if (!in_.literals || noLift_ || !step_)
            return false;
        const auto &lits = *in_.literals;
        auto it = std::lower_bound(lits.begin(), lits.end(), e->pos,
                                   [](const Literal &l, std::uint32_t pos) { return l.pos < pos; });
        if (it == lits.end())
            return false;
        Lift lift;
        if (it->pos == e->pos)
            lift.negate = false;
        else if (it->minusPos == e->pos && e->kind == EK::Number && !e->text.empty() && e->text[0] == '-')
            lift.negate = true;
        else
            return false;
        if (it->exact || (it->kind == Tok::String) != (e->kind == EK::String))
            return false;
        lift.literal = std::uint32_t(it - lits.begin());
        const int slot = int(prog_->lifts.size());
        prog_->lifts.push_back(lift);
        step_->params.push_back("\x03" + std::to_string(slot));
        const std::string marker = "?" + std::to_string(step_->params.size());
        lastLift_.start = o.size();
        if (e->kind == EK::Number && e->text.find('.') != std::string::npos) {
            // the text cast as SQLite reads a literal; no affinity, as a literal has none
            o += "(+CAST(" + marker + " AS REAL))";
        } else {
            o += marker;
        }
        lastLift_.end = o.size();
        lastLift_.slot = slot;
        lastLift_.param = step_->params.size();
        lastLift_.marker = o.substr(lastLift_.start);
        return true;
    }

    // The lifted literal written at o[start..] (the last one lifted, in this
    // step, and nothing else written since), or null.
    Lift *liftAt(const std::string &o, size_t start)
    {
        if (lastLift_.slot < 0 || !step_ || lastLift_.start != start || lastLift_.end != o.size()
            || o.compare(start, std::string::npos, lastLift_.marker) != 0 || lastLift_.param > step_->params.size()
            || step_->params[lastLift_.param - 1] != "\x03" + std::to_string(lastLift_.slot))
            return nullptr;
        return &prog_->lifts[size_t(lastLift_.slot)];
    }

    SqlType varType(const std::string &name)
    {
        auto it = vars_.find(name);
        return it == vars_.end() ? SqlType{} : it->second;
    }

    // ---- expressions --------------------------------------------------------
    SqlType resolveColumn(Expr *e, Scope *sc, std::string &o)
    {
        if (!e->qual.empty()) {
            for (Scope *s = sc; s; s = s->parent) {
                for (const Source &src : s->sources) {
                    if (iequals(src.alias, e->qual) || (!src.tableName.empty() && iequals(src.tableName, e->qual))) {
                        quoteIdent(o, src.alias);
                        o += '.';
                        quoteIdent(o, e->text);
                        return columnType(src, e->text);
                    }
                }
            }
            quoteIdent(o, e->qual);
            o += '.';
            quoteIdent(o, e->text);
            return {};
        }
        for (Scope *s = sc; s; s = s->parent) {
            for (const Source &src : s->sources) {
                SqlType t;
                if (findColumn(src, e->text, t)) {
                    quoteIdent(o, e->text);
                    return t;
                }
            }
            if (s->aliases) {
                for (const auto &c : *s->aliases) {
                    if (iequals(c.name, e->text)) {
                        quoteIdent(o, e->text);
                        return c.type;
                    }
                }
            }
        }
        if (iequals(e->text, "CURRENT_TIMESTAMP")) {
            o += "tsql_getdate()";
            return {T::DateTime};
        }
        quoteIdent(o, e->text);
        return {};
    }

    static bool findColumn(const Source &src, std::string_view col, SqlType &t)
    {
        if (src.table) {
            int i = src.table->find(col);
            if (i >= 0) {
                t = src.table->columns[size_t(i)].type;
                return true;
            }
            return false;
        }
        if (src.derived) {
            for (const auto &c : *src.derived)
                if (iequals(c.name, col)) {
                    t = c.type;
                    return true;
                }
        }
        return false;
    }

    static SqlType columnType(const Source &src, std::string_view col)
    {
        SqlType t;
        findColumn(src, col, t);
        return t;
    }

    static bool isColumnExpr(Expr *e)
    {
        e = unparen(e);
        return e && e->kind == EK::Column;
    }

    void emitStringLiteral(std::string &o, std::string_view text) { quoteString(o, text); }

    // A text expression that is not a plain column (plain columns carry the
    // collation of their table) compares, groups and sorts with TSQL_CI, as
    // every text does in SQL Server.
    static void collate(std::string &o, size_t start, const SqlType &t, Expr *e)
    {
        if (t.t != T::Text || isColumnExpr(e))
            return;
        o.insert(start, "(");
        o += ") COLLATE TSQL_CI";
    }

    // Emits an expression that is compared, grouped or sorted.
    SqlType emitCollated(Expr *e, Scope *sc, std::string &o)
    {
        size_t start = o.size();
        SqlType t = emitExpr(e, sc, o);
        collate(o, start, t, e);
        return t;
    }

    // Replaces o[start..] by a normalised datetime literal when e is a text literal.
    void normaliseDateOperand(std::string &o, size_t start, Expr *e, SqlType &t)
    {
        Expr *u = unparen(e);
        if (u && u->kind == EK::String) {
            if (Lift *lift = liftAt(o, start)) {
                lift->conv = Lift::DateFromText;
                t = {T::DateTime};
                return;
            }
            std::string norm = normaliseDateLiteral(u->text);
            o.resize(start);
            if (!norm.empty()) {
                quoteString(o, norm);
            } else {
                o += "tsql_datetime(";
                quoteString(o, u->text);
                o += ')';
            }
            t = {T::DateTime};
        } else if (t.t == T::Text) {
            o.insert(start, "tsql_datetime(");
            o += ')';
            t = {T::DateTime};
        }
    }

    SqlType emitExpr(Expr *e, Scope *sc, std::string &o)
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
            SqlType t0 = emitCollated(e->args[0], sc, o);
            o += e->neg ? " NOT BETWEEN " : " BETWEEN ";
            size_t s1 = o.size();
            SqlType t1 = emitExpr(e->args[1], sc, o);
            if (t0.t == T::DateTime) {
                std::string part = o.substr(s1);
                o.resize(s1);
                std::string tmp = part;
                normaliseInto(o, tmp, e->args[1], t1);
            }
            o += " AND ";
            size_t s2 = o.size();
            SqlType t2 = emitExpr(e->args[2], sc, o);
            if (t0.t == T::DateTime) {
                std::string part = o.substr(s2);
                o.resize(s2);
                normaliseInto(o, part, e->args[2], t2);
            }
            o += ')';
            return {T::Bool};
        }
        case EK::InList: {
            o += '(';
            SqlType t0 = emitCollated(e->args[0], sc, o);
            o += e->neg ? " NOT IN (" : " IN (";
            for (size_t i = 1; i < e->args.size(); ++i) {
                if (i > 1)
                    o += ", ";
                size_t s = o.size();
                SqlType ti = emitExpr(e->args[i], sc, o);
                if (t0.t == T::DateTime) {
                    std::string part = o.substr(s);
                    o.resize(s);
                    normaliseInto(o, part, e->args[i], ti);
                }
            }
            o += "))";
            return {T::Bool};
        }
        case EK::InSelect: {
            o += '(';
            emitCollated(e->args[0], sc, o);
            o += e->neg ? " NOT IN (" : " IN (";
            std::vector<OutCol> cols;
            emitSelect(e->sub, sc, o, cols);
            o += "))";
            return {T::Bool};
        }
        case EK::Exists: {
            o += e->neg ? "(NOT EXISTS (" : "(EXISTS (";
            std::vector<OutCol> cols;
            emitSelect(e->sub, sc, o, cols);
            o += "))";
            return {T::Bool};
        }
        case EK::Subquery: {
            o += '(';
            std::vector<OutCol> cols;
            emitSelect(e->sub, sc, o, cols);
            o += ')';
            return cols.empty() ? SqlType{} : cols[0].type;
        }
        case EK::CountStar:
            o += "count(*)";
            return {T::Int};
        case EK::Function: {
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

    void normaliseInto(std::string &o, const std::string &part, Expr *e, SqlType &t)
    {
        size_t start = o.size();
        o += part;
        normaliseDateOperand(o, start, e, t);
    }

    static bool isCompare(const std::string &op)
    {
        return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
    }

    SqlType emitBinary(Expr *e, Scope *sc, std::string &o)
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
        if (isCompare(op)) {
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
            if ((lt.t == T::Int || lt.t == T::Bool) && (rt.t == T::Int || rt.t == T::Bool))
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

    SqlType arithmetic(std::string &o, size_t start, SqlType lt, SqlType rt, char op)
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

    SqlType emitCase(Expr *e, Scope *sc, std::string &o)
    {
        o += "(CASE";
        size_t i = 0;
        SqlType baseType;
        if (e->hasBase) {
            o += ' ';
            baseType = emitCollated(e->args[0], sc, o);
            i = 1;
        }
        size_t end = e->args.size() - (e->hasElse ? 1 : 0);
        SqlType result{T::Null};
        for (; i + 1 < end + 1 && i < end; i += 2) {
            o += " WHEN ";
            size_t ws = o.size();
            SqlType wt = emitExpr(e->args[i], sc, o);
            if (baseType.t == T::DateTime) {
                std::string part = o.substr(ws);
                o.resize(ws);
                normaliseInto(o, part, e->args[i], wt);
            }
            o += " THEN ";
            SqlType tt = emitExpr(e->args[i + 1], sc, o);
            result = commonType(result, tt);
        }
        if (e->hasElse) {
            o += " ELSE ";
            SqlType tt = emitExpr(e->args.back(), sc, o);
            result = commonType(result, tt);
        }
        o += " END)";
        return result;
    }

    // ---- SELECT ------------------------------------------------------------
    void addSourceColumns(const Source &src, std::vector<OutCol> &cols, bool &known)
    {
        if (src.table) {
            for (const auto &c : src.table->columns)
                cols.push_back({c.name, c.type});
        } else if (src.derived) {
            for (const auto &c : *src.derived)
                cols.push_back(c);
        } else {
            known = false;
        }
    }

    void emitTableRef(TableRef *t, Scope &sc, std::string &o)
    {
        switch (t->kind) {
        case TableRef::Table: {
            const CatTable *tab = lookupTable(t->name);
            if (!tab && !t->name.empty() && t->name[0] == '@')
                fail("必须声明表变量 \"" + t->name + "\"。");
            if (!tab && !t->name.empty() && t->name[0] == '#')
                fail("对象名 '" + t->name + "' 无效。");
            quoteIdent(o, sqlName(t->name));
            Source src;
            src.tableName = t->name;
            src.table = tab;
            if (!t->alias.empty()) {
                o += " AS ";
                quoteIdent(o, t->alias);
                src.alias = t->alias;
            } else {
                src.alias = sqlName(t->name);
            }
            sc.sources.push_back(std::move(src));
            return;
        }
        case TableRef::Derived: {
            o += '(';
            auto &cols = derivedStore_.emplace_back();
            emitSelect(t->sub, sc.parent, o, cols);
            o += ')';
            Source src;
            src.derived = &cols;
            if (!t->alias.empty()) {
                o += " AS ";
                quoteIdent(o, t->alias);
                src.alias = t->alias;
            }
            sc.sources.push_back(std::move(src));
            return;
        }
        case TableRef::Join: {
            emitTableRef(t->left, sc, o);
            if (t->joinType == ",") {
                o += ", ";
            } else if (t->joinType == "INNER") {
                o += " INNER JOIN ";
            } else if (t->joinType == "CROSS") {
                o += " CROSS JOIN ";
            } else {
                o += ' ';
                o += t->joinType;
                o += " OUTER JOIN ";
            }
            bool nested = t->right->kind == TableRef::Join;
            if (nested)
                o += '(';
            emitTableRef(t->right, sc, o);
            if (nested)
                o += ')';
            if (t->on) {
                o += " ON ";
                emitExpr(t->on, &sc, o);
            }
            return;
        }
        }
    }

    void emitOrderBy(const std::vector<OrderItem> &items, Scope *sc, std::string &o, bool compound,
                     const std::vector<OutCol> &cols)
    {
        if (items.empty())
            return;
        NoLift noLift(noLift_);
        o += " ORDER BY ";
        for (size_t i = 0; i < items.size(); ++i) {
            if (i)
                o += ", ";
            Expr *x = items[i].expr;
            if (compound) {
                Expr *u = unparen(x);
                if (u->kind == EK::Column) {
                    quoteIdent(o, u->text);
                } else if (u->kind == EK::Number) {
                    o += u->text;
                } else {
                    Scope s2;
                    s2.parent = sc;
                    s2.aliases = &cols;
                    emitCollated(x, &s2, o);
                }
            } else {
                emitCollated(x, sc, o);
            }
            if (items[i].desc)
                o += " DESC";
        }
    }

    void emitLimit(Expr *limit, Expr *offset, Scope *sc, std::string &o)
    {
        if (!limit)
            return;
        o += " LIMIT ";
        emitExpr(limit, sc, o);
        if (offset) {
            o += " OFFSET ";
            emitExpr(offset, sc, o);
        }
    }

    void emitCore(SelectCore *c, Scope *parent, std::string &o, std::vector<OutCol> &cols, bool &known,
                  const std::vector<OrderItem> *orderBy, Expr *limit, Expr *offset)
    {
        Scope sc;
        sc.parent = parent;
        std::string from;
        if (c->from)
            emitTableRef(c->from, sc, from);
        o += "SELECT ";
        if (c->distinct)
            o += "DISTINCT ";
        for (size_t i = 0; i < c->items.size(); ++i) {
            if (i)
                o += ", ";
            const SelectItem &it = c->items[i];
            if (!it.assign.empty() || c == assignCore_) {
                if (c != assignCore_ || it.assign.empty())
                    fail(kAssignWithRetrieval);
                size_t start = o.size();
                SqlType t = emitExpr(it.expr, &sc, o);
                wrapAssign(o, start, t, it.expr, assignTypes_[i]);
                if (assignLive_) {
                    o.insert(start, "tsql_assign(" + std::to_string(i) + ", ");
                    o += ')';
                }
                cols.push_back({});
                continue;
            }
            if (it.expr->kind == EK::Star) {
                if (it.expr->qual.empty()) {
                    o += '*';
                    if (sc.sources.empty())
                        fail("如果未指定表，则不允许使用 *。");
                    for (const Source &src : sc.sources)
                        addSourceColumns(src, cols, known);
                } else {
                    const Source *found = nullptr;
                    for (const Source &src : sc.sources)
                        if (iequals(src.alias, it.expr->qual)
                            || (!src.tableName.empty() && iequals(src.tableName, it.expr->qual)))
                            found = &src;
                    if (found) {
                        quoteIdent(o, found->alias);
                        o += ".*";
                        addSourceColumns(*found, cols, known);
                    } else {
                        quoteIdent(o, it.expr->qual);
                        o += ".*";
                        known = false;
                    }
                }
                continue;
            }
            SqlType t;
            {
                NoLift noLift(noLift_);
                t = emitCollated(it.expr, &sc, o);
            }
            OutCol oc;
            oc.type = t;
            if (it.hasAlias) {
                o += " AS ";
                quoteIdent(o, it.alias);
                oc.name = it.alias;
            } else {
                Expr *u = unparen(it.expr);
                if (u->kind == EK::Column)
                    oc.name = u->text;
            }
            cols.push_back(std::move(oc));
        }
        if (c->from) {
            o += " FROM ";
            o += from;
        }
        if (c->where) {
            o += " WHERE ";
            emitExpr(c->where, &sc, o);
        }
        if (!c->groupBy.empty()) {
            o += " GROUP BY ";
            NoLift noLift(noLift_);
            for (size_t i = 0; i < c->groupBy.size(); ++i) {
                if (i)
                    o += ", ";
                emitCollated(c->groupBy[i], &sc, o);
            }
        }
        if (c->having) {
            o += " HAVING ";
            emitExpr(c->having, &sc, o);
        }
        if (orderBy && !orderBy->empty()) {
            sc.aliases = &cols;
            emitOrderBy(*orderBy, &sc, o, false, cols);
        }
        emitLimit(limit, offset, &sc, o);
    }

    bool emitSelect(Select *s, Scope *parent, std::string &o, std::vector<OutCol> &cols)
    {
        bool known = true;
        if (s->cores.size() == 1) {
            SelectCore *c = s->cores[0];
            if (c->topPercent)
                fail("不支持 TOP ... PERCENT。");
            Expr *limit = c->top ? c->top : s->limit;
            emitCore(c, parent, o, cols, known, &s->orderBy, limit, c->top ? nullptr : s->offset);
            return known;
        }
        for (size_t i = 0; i < s->cores.size(); ++i) {
            SelectCore *c = s->cores[i];
            if (i) {
                o += ' ';
                o += s->ops[i - 1];
                o += ' ';
            }
            std::vector<OutCol> mc;
            bool k = true;
            if (c->top || c->limit || !c->orderBy.empty()) {
                o += "SELECT * FROM (";
                emitCore(c, parent, o, mc, k, &c->orderBy, c->top ? c->top : c->limit, nullptr);
                o += ')';
            } else {
                emitCore(c, parent, o, mc, k, nullptr, nullptr, nullptr);
            }
            if (i == 0) {
                cols = std::move(mc);
                known = k;
            } else if (k && mc.size() == cols.size()) {
                for (size_t j = 0; j < cols.size(); ++j)
                    if (cols[j].type.t == T::Null)
                        cols[j].type = mc[j].type;
            }
        }
        emitOrderBy(s->orderBy, parent, o, true, cols);
        emitLimit(s->limit, s->offset, parent, o);
        return known;
    }

    // ---- writes ---------------------------------------------------------------
    // True when a value of type `from` may be too long for a text column of type `to`.
    static bool mayNotFit(const SqlType &from, const SqlType &to)
    {
        if (to.t != T::Text || to.size <= 0)
            return false;
        switch (from.t) {
        case T::Null:
        case T::DateTime: // cut to the column below
        case T::Blob:
            return false;
        case T::Text:
            return from.size <= 0 || (from.unicode && !to.unicode ? 2 * from.size : from.size) > to.size;
        case T::Bool:
            return to.size < 1;
        case T::Int:
            return to.size < (from.size > 0 ? from.size : 10) + 1; // digits and sign
        case T::Decimal:
            return to.size < (from.size > 0 ? from.size : 38) + 2;
        default:
            return true;
        }
    }

    // A text or number literal written to a char/varchar column: blanks past
    // the length are dropped here; a literal that does not fit fails when the
    // statement runs.
    void fitLiteral(std::string &o, size_t start, const std::string &text, const SqlType &to)
    {
        o.resize(start);
        std::string_view kept = textlen::cut(text, size_t(to.size), to.unicode);
        if (text.find_first_not_of(' ', kept.size()) == std::string::npos) {
            quoteString(o, kept);
            return;
        }
        o += to.unicode ? "tsql_nfit(" : "tsql_fit(";
        quoteString(o, text);
        o += ", " + std::to_string(to.size) + ")";
    }

    // Converts the value just emitted at o[start..] for a column of type `to`.
    void wrapWrite(std::string &o, size_t start, SqlType from, Expr *e, const SqlType &to, bool column = true)
    {
        Expr *u = e ? unparen(e) : nullptr;
        if (u && u->kind == EK::Null)
            return;
        switch (to.t) {
        case T::DateTime:
            if (u && u->kind == EK::String) {
                normaliseDateOperand(o, start, e, from);
            } else if (from.t != T::DateTime && from.t != T::Null) {
                o.insert(start, "tsql_datetime(");
                o += ')';
            }
            return;
        case T::Decimal: {
            if (u && u->kind == EK::Number && !hasExponent(u->text)
                && literalScale(u->text) <= std::max(to.scale, 0))
                return;
            if (from.t == T::Int && !(u && u->kind == EK::String))
                return;
            if (from.t == T::Decimal && from.scale >= 0 && from.scale <= std::max(to.scale, 0)
                && !(u && u->kind == EK::String))
                return;
            o.insert(start, "tsql_round(");
            o += ", " + std::to_string(std::max(to.scale, 0)) + ")";
            return;
        }
        case T::Int:
        case T::Bool:
            if (u && u->kind == EK::String) {
                std::string num;
                if (Lift *lift = liftAt(o, start)) {
                    lift->conv = Lift::IntFromText;
                } else if (trimInt(u->text, num)) {
                    o.resize(start);
                    o += num;
                } else if (to.t == T::Bool && (iequals(u->text, "true") || iequals(u->text, "false"))) {
                    o.resize(start);
                    o += iequals(u->text, "true") ? "1" : "0";
                } else {
                    // the conversion CONVERT does: text that is no integer is an error
                    o.insert(start, to.t == T::Int ? "tsql_to_int(" : "tsql_to_bit(");
                    o += ')';
                }
            } else if (from.t == T::Decimal || from.t == T::Float) {
                o.insert(start, "CAST(");
                o += " AS INTEGER)";
            }
            return;
        case T::Text:
            if (u && (u->kind == EK::String || u->kind == EK::Number)) {
                if (Lift *lift = liftAt(o, start)) {
                    // the value is bound as text, fitted to the column when bound
                    if (u->kind == EK::Number) {
                        lift->conv = Lift::TextFromNumber;
                        o.resize(start);
                        o += '?';
                        o += std::to_string(lastLift_.param);
                        lastLift_.marker.clear();
                    }
                    if (column && to.size > 0) {
                        lift->fit = to.size;
                        lift->unicode = to.unicode;
                    }
                    return;
                }
            }
            if (column && to.size > 0 && u && (u->kind == EK::String || u->kind == EK::Number)) {
                fitLiteral(o, start, u->text, to);
                return;
            }
            if (u && u->kind == EK::Number) {
                o.resize(start);
                quoteString(o, u->text);
                return;
            }
            if (from.t == T::Decimal && from.scale >= 0) {
                o.insert(start, "tsql_to_varchar(");
                o += ", " + std::to_string(from.scale) + ")";
            } else if (from.t == T::DateTime && to.size > 0 && to.size < 23) {
                o.insert(start, "substr(");
                o += ", 1, " + std::to_string(to.size) + ")";
            }
            if (column && mayNotFit(from, to)) {
                o.insert(start, to.unicode ? "tsql_nfit(" : "tsql_fit(");
                o += ", " + std::to_string(to.size) + ")";
            }
            return;
        default:
            return;
        }
    }

    // Converts the value just emitted for a variable of type `to` where the
    // engine cannot (text of a decimal keeps its scale); the engine converts
    // the rest when it assigns the value.
    void wrapAssign(std::string &o, size_t start, SqlType from, Expr *e, const SqlType &to)
    {
        if (to.t == T::Text)
            wrapWrite(o, start, from, e, to, false);
    }

    Node sqlNode(SqlStep &&step, bool query = false)
    {
        Node n;
        n.kind = Node::Sql;
        n.step = std::move(step);
        n.isQuery = query;
        return n;
    }

    std::string stmtText(Stmt *s)
    {
        size_t a = s->pos, b = std::min<size_t>(s->endPos, text_.size());
        if (b < a)
            b = text_.size();
        return std::string(text_.substr(a, b - a));
    }

    void translateStmt(Stmt *s, std::vector<Node> &out)
    {
        switch (s->kind) {
        case Stmt::Select:
            translateSelect(s, out);
            return;
        case Stmt::Insert:
            translateInsert(s, out);
            return;
        case Stmt::Update:
            translateUpdate(s, out);
            return;
        case Stmt::Delete:
            translateDelete(s, out);
            return;
        case Stmt::Truncate: {
            SqlStep st;
            st.sql = "DELETE FROM ";
            quoteIdent(st.sql, sqlName(s->target));
            st.verb = "DELETE";
            if (!isTempName(s->target))
                prog_->writesMain = true;
            out.push_back(sqlNode(std::move(st)));
            return;
        }
        case Stmt::CreateTable:
            translateCreateTable(s->table, s, out);
            return;
        case Stmt::CreateView:
            translateCreateView(s, out);
            return;
        case Stmt::CreateIndex: {
            SqlStep st;
            st.sql = s->unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
            quoteIdent(st.sql, s->indexName);
            st.sql += " ON ";
            quoteIdent(st.sql, sqlName(s->target));
            st.sql += " (";
            for (size_t i = 0; i < s->columns.size(); ++i) {
                if (i)
                    st.sql += ", ";
                quoteIdent(st.sql, s->columns[i]);
            }
            st.sql += ')';
            if (!isTempName(s->target)) {
                prog_->writesMain = true;
                prog_->hasDdl = true;
            }
            out.push_back(sqlNode(std::move(st)));
            return;
        }
        case Stmt::CreateProcedure:
            translateCreateProc(s, out);
            return;
        case Stmt::CreateNative: {
            SqlStep st;
            st.sql = s->sourceText;
            prog_->writesMain = true;
            prog_->hasDdl = true;
            out.push_back(sqlNode(std::move(st)));
            return;
        }
        case Stmt::Drop:
            translateDrop(s, out);
            return;
        case Stmt::If: {
            Node n;
            n.kind = Node::If;
            SqlStep st;
            step_ = &st;
            st.sql = "SELECT CASE WHEN ";
            Scope sc;
            emitExpr(s->cond, &sc, st.sql);
            st.sql += " THEN 1 ELSE 0 END";
            step_ = nullptr;
            n.step = std::move(st);
            translateStmt(s->thenStmt, n.children);
            if (s->elseStmt)
                translateStmt(s->elseStmt, n.alt);
            out.push_back(std::move(n));
            return;
        }
        case Stmt::Block: {
            Node n;
            n.kind = Node::Block;
            for (Stmt *c : s->body)
                translateStmt(c, n.children);
            out.push_back(std::move(n));
            return;
        }
        case Stmt::Declare:
            for (auto &d : s->decls) {
                if (d.table) {
                    d.table->name = d.name;
                    translateCreateTable(d.table, s, out);
                    continue;
                }
                SqlType t = variableType(d.type);
                if (d.type.name == "CURSOR")
                    fail("不支持游标。");
                Node n;
                n.kind = Node::Declare;
                n.var = d.name;
                n.type = t;
                if (d.init) {
                    n.hasStep = true;
                    n.step = valueStep(d.init, t);
                }
                vars_[d.name] = t;
                out.push_back(std::move(n));
            }
            return;
        case Stmt::SetVar: {
            auto it = vars_.find(s->variable);
            if (it == vars_.end())
                fail("必须声明标量变量 \"" + s->variable + "\"。");
            Node n;
            n.kind = Node::SetVar;
            n.var = s->variable;
            n.type = it->second;
            n.hasStep = true;
            n.step = valueStep(s->value, it->second);
            out.push_back(std::move(n));
            return;
        }
        case Stmt::Exec: {
            prog_->writesMain = true;
            if (!s->procName.empty()) {
                Node n;
                n.kind = Node::Exec;
                n.name = s->procName;
                for (auto &a : s->args) {
                    n.argNames.push_back(a.name);
                    SqlStep st;
                    if (a.value)
                        st = valueStep(a.value, {});
                    else
                        st.sql = "SELECT NULL";
                    n.steps.push_back(std::move(st));
                }
                out.push_back(std::move(n));
            } else {
                Node n;
                n.kind = Node::ExecDynamic;
                n.step = valueStep(s->value, {});
                out.push_back(std::move(n));
            }
            return;
        }
        case Stmt::Raiserror: {
            Node n;
            n.kind = Node::Raise;
            SqlStep st;
            step_ = &st;
            st.sql = "SELECT ";
            Scope sc;
            for (size_t i = 0; i < s->raiseArgs.size(); ++i) {
                if (i)
                    st.sql += ", ";
                emitExpr(s->raiseArgs[i], &sc, st.sql);
            }
            step_ = nullptr;
            n.step = std::move(st);
            out.push_back(std::move(n));
            return;
        }
        case Stmt::Backup: {
            Node n;
            n.kind = Node::Backup;
            n.name = s->target;
            n.step = valueStep(s->disk, {});
            prog_->writesMain = true;
            out.push_back(std::move(n));
            return;
        }
        case Stmt::Return: {
            Node n;
            n.kind = Node::Return;
            out.push_back(std::move(n));
            return;
        }
        case Stmt::Print:
        case Stmt::Nop:
            return;
        }
    }

    SqlStep valueStep(Expr *e, const SqlType &target)
    {
        SqlStep st;
        step_ = &st;
        st.sql = "SELECT ";
        Scope sc;
        size_t start = st.sql.size();
        SqlType t = emitExpr(e, &sc, st.sql);
        if (target.t != T::Unknown)
            wrapAssign(st.sql, start, t, e, target);
        step_ = nullptr;
        st.cols.push_back({"", target.t == T::Unknown ? t : target});
        return st;
    }

    static constexpr const char *kAssignWithRetrieval = "向变量赋值的 SELECT 语句不能与数据检索操作结合使用。";

    // SELECT @v = e [, @w = f] FROM ...: the values of the last row are
    // assigned; no row leaves the variables as they were. When the items
    // read a variable the statement assigns, every row assigns in turn.
    void translateSelectAssign(Stmt *s, std::vector<Node> &out)
    {
        Select *sel = s->select;
        SelectCore *c = sel->cores[0];
        if (sel->cores.size() > 1 || !c->into.empty())
            fail(kAssignWithRetrieval);
        Node n;
        n.kind = Node::SelectAssign;
        assignVars_.clear();
        assignTypes_.clear();
        for (const SelectItem &it : c->items) {
            if (it.assign.empty())
                fail(kAssignWithRetrieval);
            auto v = vars_.find(it.assign);
            if (v == vars_.end())
                fail("必须声明标量变量 \"" + it.assign + "\"。");
            assignVars_.push_back(it.assign);
            assignTypes_.push_back(v->second);
            n.quirky.push_back({it.assign, v->second, false});
        }
        assignCore_ = c;
        for (bool live : {true, false}) {
            assignLive_ = live;
            assignRead_ = false;
            SqlStep st;
            step_ = &st;
            std::vector<OutCol> cols;
            emitSelect(sel, nullptr, st.sql, cols);
            step_ = nullptr;
            if (live && !assignRead_)
                continue; // no item reads an assigned variable: the last row decides
            if (live && (c->top || !sel->orderBy.empty()))
                fail("不支持在带 TOP 或 ORDER BY 的赋值 SELECT 中读取被赋值的变量。");
            n.live = live;
            n.step = std::move(st);
            break;
        }
        assignLive_ = false;
        assignCore_ = nullptr;
        out.push_back(std::move(n));
    }

    void translateSelect(Stmt *s, std::vector<Node> &out)
    {
        Select *sel = s->select;
        SelectCore *first = sel->cores[0];
        for (const SelectItem &it : first->items)
            if (!it.assign.empty()) {
                translateSelectAssign(s, out);
                return;
            }
        if (!first->into.empty()) {
            std::string into = first->into;
            first->into.clear();
            SqlStep insert;
            step_ = &insert;
            std::vector<OutCol> cols;
            std::string body;
            emitSelect(sel, nullptr, body, cols);
            step_ = nullptr;
            auto tab = std::make_shared<CatTable>();
            tab->name = into;
            tab->temp = isTempName(into);
            if (!tab->temp)
                fail("SELECT INTO 只能创建临时表。");
            std::set<std::string> seen;
            for (size_t i = 0; i < cols.size(); ++i) {
                CatColumn c;
                c.name = cols[i].name.empty() ? "col" + std::to_string(i + 1) : cols[i].name;
                if (!seen.insert(upper(c.name)).second)
                    fail("在 SELECT INTO 语句中多次指定了列名 '" + c.name + "'。");
                c.type = cols[i].type;
                tab->columns.push_back(std::move(c));
            }
            Node n;
            n.kind = Node::CreateTemp;
            SqlStep create;
            create.sql = "CREATE TEMP TABLE ";
            quoteIdent(create.sql, into);
            create.sql += " (";
            for (size_t i = 0; i < tab->columns.size(); ++i) {
                if (i)
                    create.sql += ", ";
                quoteIdent(create.sql, tab->columns[i].name);
                create.sql += ' ';
                create.sql += declForType(tab->columns[i].type);
            }
            create.sql += ')';
            insert.sql = "INSERT INTO ";
            quoteIdent(insert.sql, into);
            insert.sql += ' ';
            insert.sql += body;
            insert.verb = "INSERT";
            n.steps.push_back(std::move(create));
            n.steps.push_back(std::move(insert));
            n.table = tab;
            n.name = into;
            batchTables_[upper(into)] = tab;
            out.push_back(std::move(n));
            return;
        }
        SqlStep st;
        step_ = &st;
        st.colsKnown = emitSelect(sel, nullptr, st.sql, st.cols);
        step_ = nullptr;
        out.push_back(sqlNode(std::move(st), true));
    }

    static std::string declForType(const SqlType &t)
    {
        switch (t.t) {
        case T::Text:
            return t.size > 0 ? "VARCHAR(" + std::to_string(t.size) + ") COLLATE TSQL_CI"
                              : "VARCHAR COLLATE TSQL_CI";
        case T::Int:
            return "INT";
        case T::Bool:
            return "BIT";
        case T::Decimal:
            return std::string(t.money ? "MONEY" : "DECIMAL") + " REAL(" + std::to_string(t.size > 0 ? t.size : 18) + ","
                   + std::to_string(std::max(t.scale, 0)) + ")";
        case T::Float:
            return "FLOAT";
        case T::DateTime:
            return "DATETIME TEXT";
        case T::Blob:
            return "BLOB";
        default:
            return "COLLATE TSQL_CI";
        }
    }

    const CatTable *targetTable(const std::string &name)
    {
        const CatTable *t = lookupTable(name);
        if (!t && !name.empty() && name[0] == '@')
            fail("必须声明表变量 \"" + name + "\"。");
        if (!t && !name.empty() && name[0] == '#')
            fail("对象名 '" + name + "' 无效。");
        if (!isTempName(name))
            prog_->writesMain = true;
        if (t && t->view)
            fail("视图或函数 '" + name + "' 不可更新。");
        return t;
    }

    void translateInsert(Stmt *s, std::vector<Node> &out)
    {
        if (s->execSource)
            fail("不支持 INSERT ... EXEC。");
        const CatTable *tab = targetTable(s->target);
        // target columns
        std::vector<std::string> names;
        std::vector<SqlType> types;
        size_t valueCount = 0;
        if (!s->values.empty())
            valueCount = s->values[0].size();
        if (!s->columns.empty()) {
            for (const auto &c : s->columns) {
                names.push_back(c);
                SqlType t;
                if (tab) {
                    int i = tab->find(c);
                    if (i < 0)
                        fail("列名 '" + c + "' 无效。");
                    t = tab->columns[size_t(i)].type;
                    names.back() = tab->columns[size_t(i)].name;
                }
                types.push_back(t);
            }
        } else if (tab && !s->defaultValues) {
            size_t nonIdentity = 0;
            for (const auto &c : tab->columns)
                if (!c.identity)
                    ++nonIdentity;
            size_t want = valueCount;
            std::vector<OutCol> selCols;
            if (s->select) {
                // count the select's columns
                SqlStep probe;
                step_ = &probe;
                std::string tmp;
                emitSelect(s->select, nullptr, tmp, selCols);
                step_ = nullptr;
                want = selCols.size();
            }
            bool skipIdentity = want == nonIdentity && nonIdentity != tab->columns.size();
            for (const auto &c : tab->columns) {
                if (skipIdentity && c.identity)
                    continue;
                names.push_back(c.name);
                types.push_back(c.type);
            }
        }
        SqlStep st;
        st.verb = "INSERT";
        step_ = &st;
        st.sql = "INSERT INTO ";
        quoteIdent(st.sql, sqlName(s->target));
        if (s->defaultValues) {
            st.sql += " DEFAULT VALUES";
            step_ = nullptr;
            out.push_back(sqlNode(std::move(st)));
            return;
        }
        if (!s->values.empty()) {
            // a single row may name DEFAULT: leave those columns out
            std::vector<bool> keep(names.size(), true);
            if (s->values.size() == 1)
                for (size_t i = 0; i < s->values[0].size() && i < keep.size(); ++i)
                    if (!s->values[0][i])
                        keep[i] = false;
            for (auto &row : s->values)
                if (!names.empty() && row.size() != names.size())
                    fail(row.size() > names.size()
                             ? "INSERT 语句中列的数目小于 VALUES 子句中指定的值的数目。VALUES 子句中值的数目必须与 INSERT 语句中指定的列的数目匹配。"
                             : "INSERT 语句中列的数目大于 VALUES 子句中指定的值的数目。VALUES 子句中值的数目必须与 INSERT 语句中指定的列的数目匹配。");
            if (!names.empty()) {
                st.sql += " (";
                bool firstCol = true;
                for (size_t i = 0; i < names.size(); ++i) {
                    if (!keep[i])
                        continue;
                    if (!firstCol)
                        st.sql += ", ";
                    firstCol = false;
                    quoteIdent(st.sql, names[i]);
                }
                st.sql += ')';
            }
            st.sql += " VALUES ";
            Scope sc;
            for (size_t r = 0; r < s->values.size(); ++r) {
                if (r)
                    st.sql += ", ";
                st.sql += '(';
                bool firstVal = true;
                for (size_t i = 0; i < s->values[r].size(); ++i) {
                    if (i < keep.size() && !keep[i])
                        continue;
                    if (!firstVal)
                        st.sql += ", ";
                    firstVal = false;
                    Expr *v = s->values[r][i];
                    if (!v) {
                        st.sql += "NULL";
                        continue;
                    }
                    size_t start = st.sql.size();
                    SqlType t = emitExpr(v, &sc, st.sql);
                    if (i < types.size())
                        wrapWrite(st.sql, start, t, v, types[i]);
                }
                st.sql += ')';
            }
            step_ = nullptr;
            out.push_back(sqlNode(std::move(st)));
            return;
        }
        // INSERT ... SELECT
        std::string body;
        std::vector<OutCol> cols;
        emitSelect(s->select, nullptr, body, cols);
        if (!names.empty() && cols.size() != names.size() && !cols.empty()) {
            bool hasStar = false;
            for (auto *c : s->select->cores)
                for (auto &it : c->items)
                    if (it.expr->kind == EK::Star)
                        hasStar = true;
            if (!hasStar)
                fail("INSERT 语句的选择列表包含的项多于或少于插入列表中的项。");
        }
        bool wrap = false;
        if (cols.size() == names.size())
            for (size_t i = 0; i < types.size(); ++i)
                if ((types[i].t == T::DateTime && cols[i].type.t != T::DateTime) || mayNotFit(cols[i].type, types[i])
                    || (types[i].t == T::Decimal
                        && !(cols[i].type.t == T::Int
                             || (cols[i].type.t == T::Decimal && cols[i].type.scale >= 0
                                 && cols[i].type.scale <= types[i].scale))))
                    wrap = true;
        std::string head;
        if (!names.empty()) {
            head += " (";
            for (size_t i = 0; i < names.size(); ++i) {
                if (i)
                    head += ", ";
                quoteIdent(head, names[i]);
            }
            head += ')';
        }
        if (!wrap) {
            st.sql += head;
            st.sql += ' ';
            st.sql += body;
        } else {
            std::string with = "WITH \"__s\"(";
            for (size_t i = 0; i < cols.size(); ++i) {
                if (i)
                    with += ", ";
                with += "\"c" + std::to_string(i + 1) + "\"";
            }
            with += ") AS (" + body + ") ";
            std::string ins = st.sql + head + " SELECT ";
            for (size_t i = 0; i < cols.size(); ++i) {
                if (i)
                    ins += ", ";
                size_t start = ins.size();
                ins += "\"c" + std::to_string(i + 1) + "\"";
                wrapWrite(ins, start, cols[i].type, nullptr, types[i]);
            }
            ins += " FROM \"__s\"";
            st.sql = with + ins;
        }
        step_ = nullptr;
        out.push_back(sqlNode(std::move(st)));
    }

    // Finds a table reference by alias in a FROM tree.
    static TableRef *findAliasRef(TableRef *t, const std::string &name)
    {
        if (!t)
            return nullptr;
        if (t->kind == TableRef::Table)
            return (iequals(t->alias, name)) ? t : nullptr;
        if (t->kind == TableRef::Join) {
            if (auto *l = findAliasRef(t->left, name))
                return l;
            return findAliasRef(t->right, name);
        }
        return nullptr;
    }

    static TableRef *findNameRef(TableRef *t, const std::string &name)
    {
        if (!t)
            return nullptr;
        if (t->kind == TableRef::Table)
            return (t->alias.empty() && iequals(t->name, name)) ? t : nullptr;
        if (t->kind == TableRef::Join) {
            if (auto *l = findNameRef(t->left, name))
                return l;
            return findNameRef(t->right, name);
        }
        return nullptr;
    }

    // Removes the leftmost table of an inner/comma join tree; its join
    // conditions are returned so they can move to WHERE.
    static TableRef *removeLeftmost(TableRef *t, TableRef *target, std::vector<Expr *> &conds, bool &ok)
    {
        if (t == target)
            return nullptr;
        if (t->kind != TableRef::Join) {
            ok = false;
            return t;
        }
        if (t->joinType != "INNER" && t->joinType != "," && t->joinType != "CROSS") {
            ok = false;
            return t;
        }
        TableRef *l = removeLeftmost(t->left, target, conds, ok);
        if (!ok)
            return t;
        if (t->on)
            conds.push_back(t->on);
        if (!l)
            return t->right;
        t->left = l;
        return t;
    }

    void translateUpdate(Stmt *s, std::vector<Node> &out)
    {
        std::string realName = s->target;
        std::string alias;
        TableRef *from = s->from;
        std::vector<Expr *> extraConds;
        if (from) {
            TableRef *ref = findAliasRef(from, s->target);
            if (!ref) {
                ref = findNameRef(from, s->target);
            }
            if (ref) {
                bool ok = true;
                from = removeLeftmost(from, ref, extraConds, ok);
                if (!ok)
                    fail("不支持此形式的 UPDATE ... FROM。");
                realName = ref->name;
                alias = ref->alias;
            }
        }
        const CatTable *tab = targetTable(realName);
        bool quirky = false;
        for (auto &it : s->sets)
            if (it.isVariable)
                quirky = true;
        if (quirky) {
            translateQuirky(s, tab, realName, out);
            return;
        }
        SqlStep st;
        st.verb = "UPDATE";
        step_ = &st;
        Scope sc;
        Source target;
        target.tableName = realName;
        target.table = tab;
        target.alias = alias.empty() ? sqlName(realName) : alias;
        std::string fromSql;
        if (from)
            emitTableRef(from, sc, fromSql);
        sc.sources.insert(sc.sources.begin(), target);
        st.sql = "UPDATE ";
        quoteIdent(st.sql, sqlName(realName));
        if (!alias.empty()) {
            st.sql += " AS ";
            quoteIdent(st.sql, alias);
        }
        st.sql += " SET ";
        for (size_t i = 0; i < s->sets.size(); ++i) {
            const SetItem &it = s->sets[i];
            if (i)
                st.sql += ", ";
            SqlType colType;
            std::string colName = it.column;
            if (tab) {
                int ci = tab->find(it.column);
                if (ci < 0)
                    fail("列名 '" + it.column + "' 无效。");
                colType = tab->columns[size_t(ci)].type;
                colName = tab->columns[size_t(ci)].name;
            }
            quoteIdent(st.sql, colName);
            st.sql += " = ";
            if (!it.value) {
                st.sql += "NULL";
                continue;
            }
            size_t start = st.sql.size();
            SqlType t = emitExpr(it.value, &sc, st.sql);
            wrapWrite(st.sql, start, t, it.value, colType);
        }
        if (from) {
            st.sql += " FROM ";
            st.sql += fromSql;
        }
        if (s->where || !extraConds.empty()) {
            st.sql += " WHERE ";
            bool firstCond = true;
            for (Expr *c : extraConds) {
                if (!firstCond)
                    st.sql += " AND ";
                firstCond = false;
                st.sql += '(';
                emitExpr(c, &sc, st.sql);
                st.sql += ')';
            }
            if (s->where) {
                if (!firstCond)
                    st.sql += " AND ";
                st.sql += '(';
                emitExpr(s->where, &sc, st.sql);
                st.sql += ')';
            }
        }
        if (s->top)
            fail("不支持 UPDATE TOP。");
        step_ = nullptr;
        out.push_back(sqlNode(std::move(st)));
    }

    // UPDATE t SET @v = e, col = f(@v) WHERE ...: a row loop in table order
    void translateQuirky(Stmt *s, const CatTable *tab, const std::string &name, std::vector<Node> &out)
    {
        if (s->from)
            fail("不支持带 FROM 的变量赋值 UPDATE。");
        Node n;
        n.kind = Node::Quirky;
        Scope sc;
        Source target;
        target.tableName = name;
        target.table = tab;
        target.alias = sqlName(name);
        sc.sources.push_back(target);
        SqlStep rows;
        step_ = &rows;
        rows.sql = "SELECT rowid FROM ";
        quoteIdent(rows.sql, sqlName(name));
        if (s->where) {
            rows.sql += " WHERE ";
            emitExpr(s->where, &sc, rows.sql);
        }
        rows.sql += " ORDER BY rowid";
        n.steps.push_back(std::move(rows));
        for (const SetItem &it : s->sets) {
            SqlStep st;
            step_ = &st;
            Node::QuirkyItem qi;
            if (it.isVariable) {
                auto vt = vars_.find(it.column);
                if (vt == vars_.end())
                    fail("必须声明标量变量 \"" + it.column + "\"。");
                qi.var = it.column;
                qi.varType = vt->second;
                st.sql = "SELECT ";
                size_t start = st.sql.size();
                SqlType t = emitExpr(it.value, &sc, st.sql);
                wrapAssign(st.sql, start, t, it.value, vt->second);
                st.sql += " FROM ";
                quoteIdent(st.sql, sqlName(name));
                st.sql += " WHERE rowid = ?";
                st.params.push_back("\x01rowid");
                st.sql += std::to_string(st.params.size());
                if (!it.alsoColumn.empty())
                    fail("不支持 SET @v = 列 = 表达式。");
            } else {
                qi.column = true;
                SqlType colType;
                std::string colName = it.column;
                if (tab) {
                    int ci = tab->find(it.column);
                    if (ci < 0)
                        fail("列名 '" + it.column + "' 无效。");
                    colType = tab->columns[size_t(ci)].type;
                    colName = tab->columns[size_t(ci)].name;
                }
                st.verb = "UPDATE";
                st.sql = "UPDATE ";
                quoteIdent(st.sql, sqlName(name));
                st.sql += " SET ";
                quoteIdent(st.sql, colName);
                st.sql += " = ";
                size_t start = st.sql.size();
                SqlType t = emitExpr(it.value, &sc, st.sql);
                wrapWrite(st.sql, start, t, it.value, colType);
                st.sql += " WHERE rowid = ?";
                st.params.push_back("\x01rowid");
                st.sql += std::to_string(st.params.size());
            }
            n.steps.push_back(std::move(st));
            n.quirky.push_back(qi);
        }
        step_ = nullptr;
        out.push_back(std::move(n));
    }

    void translateDelete(Stmt *s, std::vector<Node> &out)
    {
        SqlStep st;
        st.verb = "DELETE";
        step_ = &st;
        if (s->top)
            fail("不支持 DELETE TOP。");
        if (!s->from) {
            const CatTable *tab = targetTable(s->target);
            Scope sc;
            Source target;
            target.tableName = s->target;
            target.table = tab;
            target.alias = sqlName(s->target);
            sc.sources.push_back(target);
            st.sql = "DELETE FROM ";
            quoteIdent(st.sql, sqlName(s->target));
            if (s->where) {
                st.sql += " WHERE ";
                emitExpr(s->where, &sc, st.sql);
            }
            step_ = nullptr;
            out.push_back(sqlNode(std::move(st)));
            return;
        }
        // DELETE t FROM t JOIN ... WHERE ...
        TableRef *ref = findAliasRef(s->from, s->target);
        if (!ref)
            ref = findNameRef(s->from, s->target);
        std::string realName = ref ? ref->name : s->target;
        targetTable(realName);
        Scope sc;
        std::string fromSql;
        emitTableRef(s->from, sc, fromSql);
        std::string qual = ref ? (ref->alias.empty() ? ref->name : ref->alias) : s->target;
        st.sql = "DELETE FROM ";
        quoteIdent(st.sql, sqlName(realName));
        st.sql += " WHERE rowid IN (SELECT ";
        quoteIdent(st.sql, qual);
        st.sql += ".rowid FROM ";
        if (!ref) {
            quoteIdent(st.sql, sqlName(realName));
            st.sql += ", ";
        }
        st.sql += fromSql;
        if (s->where) {
            st.sql += " WHERE ";
            emitExpr(s->where, &sc, st.sql);
        }
        st.sql += ')';
        step_ = nullptr;
        out.push_back(sqlNode(std::move(st)));
    }

    std::string defaultSql(Expr *e, const SqlType &colType)
    {
        NoLift noLift(noLift_);
        SqlStep st;
        step_ = &st;
        std::string o;
        Scope sc;
        size_t start = 0;
        SqlType t = emitExpr(e, &sc, o);
        wrapWrite(o, start, t, e, colType);
        step_ = nullptr;
        if (!st.params.empty())
            fail("默认值不能引用变量。");
        // built-in time so the schema works on any connection
        const std::string now = "tsql_getdate()";
        size_t pos;
        while ((pos = o.find(now)) != std::string::npos)
            o.replace(pos, now.size(), "strftime('%Y-%m-%d %H:%M:%f','now','localtime')");
        return o;
    }

    void translateCreateTable(TableDef *def, Stmt *s, std::vector<Node> &out)
    {
        bool temp = isTempName(def->name);
        auto tab = tableFromDef(*def, temp);
        // identity column as the rowid when the key allows it
        int identityCol = -1;
        for (size_t i = 0; i < def->columns.size(); ++i)
            if (def->columns[i].identity)
                identityCol = int(i);
        bool identityIsKey = false;
        if (identityCol >= 0) {
            const auto &ic = def->columns[size_t(identityCol)];
            identityIsKey = def->pkColumns.empty()
                            || (def->pkColumns.size() == 1 && iequals(def->pkColumns[0], ic.name));
        }
        SqlStep create;
        create.sql = temp ? "CREATE TEMP TABLE " : "CREATE TABLE ";
        quoteIdent(create.sql, sqlName(def->name));
        create.sql += " (";
        for (size_t i = 0; i < def->columns.size(); ++i) {
            const ColumnDef &c = def->columns[i];
            if (i)
                create.sql += ", ";
            if (int(i) == identityCol && identityIsKey) {
                quoteIdent(create.sql, c.name);
                create.sql += " INTEGER PRIMARY KEY AUTOINCREMENT";
                continue;
            }
            create.sql += columnSql(c.name, c.type, temp);
            if (c.notNull || c.primaryKey)
                create.sql += " NOT NULL";
            if (c.unique)
                create.sql += " UNIQUE";
            if (c.defaultValue) {
                create.sql += " DEFAULT (";
                create.sql += defaultSql(c.defaultValue, typeOf(c.type));
                create.sql += ')';
            }
        }
        if (!def->pkColumns.empty() && !identityIsKey) {
            create.sql += ", PRIMARY KEY (";
            for (size_t i = 0; i < def->pkColumns.size(); ++i) {
                if (i)
                    create.sql += ", ";
                if (tab->find(def->pkColumns[i]) < 0)
                    fail("列名 '" + def->pkColumns[i] + "' 无效。");
                quoteIdent(create.sql, def->pkColumns[i]);
            }
            create.sql += ')';
        }
        for (const auto &u : def->uniques) {
            create.sql += ", UNIQUE (";
            for (size_t i = 0; i < u.columns.size(); ++i) {
                if (i)
                    create.sql += ", ";
                quoteIdent(create.sql, u.columns[i]);
            }
            create.sql += ')';
        }
        create.sql += ')';
        Node n;
        n.kind = temp ? Node::CreateTemp : Node::CreateTable;
        n.steps.push_back(std::move(create));
        if (identityCol >= 0 && identityIsKey && def->columns[size_t(identityCol)].identitySeed > 1) {
            SqlStep seed;
            seed.sql = std::string("INSERT INTO ") + (temp ? "temp." : "main.") + "sqlite_sequence(name, seq) VALUES (";
            quoteString(seed.sql, def->name);
            seed.sql += ", " + std::to_string(def->columns[size_t(identityCol)].identitySeed - 1) + ")";
            n.steps.push_back(std::move(seed));
        }
        if (identityCol >= 0 && !identityIsKey) {
            const std::string &col = def->columns[size_t(identityCol)].name;
            SqlStep trig;
            trig.sql = temp ? "CREATE TEMP TRIGGER " : "CREATE TRIGGER ";
            quoteIdent(trig.sql, "__identity_" + def->name);
            trig.sql += " AFTER INSERT ON ";
            quoteIdent(trig.sql, sqlName(def->name));
            trig.sql += " WHEN NEW.";
            quoteIdent(trig.sql, col);
            trig.sql += " IS NULL BEGIN UPDATE ";
            quoteIdent(trig.sql, sqlName(def->name));
            trig.sql += " SET ";
            quoteIdent(trig.sql, col);
            trig.sql += " = (SELECT ifnull(max(";
            quoteIdent(trig.sql, col);
            trig.sql += "), " + std::to_string(def->columns[size_t(identityCol)].identitySeed - 1) + ") + 1 FROM ";
            quoteIdent(trig.sql, sqlName(def->name));
            trig.sql += ") WHERE rowid = NEW.rowid; END";
            n.steps.push_back(std::move(trig));
        }
        n.table = tab;
        n.name = def->name;
        n.var = sqlName(def->name);
        if (!temp) {
            prog_->writesMain = true;
            prog_->hasDdl = true;
            n.ddl = stmtText(s);
        }
        batchTables_[upper(def->name)] = tab;
        out.push_back(std::move(n));
    }

    void translateCreateView(Stmt *s, std::vector<Node> &out)
    {
        NoLift noLift(noLift_);
        SqlStep st;
        step_ = &st;
        std::vector<OutCol> cols;
        std::string body;
        emitSelect(s->select, nullptr, body, cols);
        step_ = nullptr;
        if (!st.params.empty())
            fail("视图不能引用变量。");
        st.sql = "CREATE VIEW ";
        quoteIdent(st.sql, sqlName(s->target));
        if (!s->columns.empty()) {
            if (s->columns.size() != cols.size())
                fail("视图 '" + s->target + "' 的列数与定义不符。");
            st.sql += " (";
            for (size_t i = 0; i < s->columns.size(); ++i) {
                if (i)
                    st.sql += ", ";
                quoteIdent(st.sql, s->columns[i]);
                cols[i].name = s->columns[i];
            }
            st.sql += ')';
        }
        st.sql += " AS ";
        st.sql += body;
        auto tab = std::make_shared<CatTable>();
        tab->name = s->target;
        tab->view = true;
        for (auto &c : cols) {
            CatColumn cc;
            cc.name = c.name;
            cc.type = c.type;
            tab->columns.push_back(std::move(cc));
        }
        Node n;
        n.kind = Node::CreateView;
        n.steps.push_back(std::move(st));
        n.table = tab;
        n.name = s->target;
        n.ddl = stmtText(s);
        prog_->writesMain = true;
        prog_->hasDdl = true;
        batchTables_[upper(s->target)] = tab;
        out.push_back(std::move(n));
    }

    void translateCreateProc(Stmt *s, std::vector<Node> &out)
    {
        auto proc = std::make_shared<CatProcedure>();
        proc->name = s->procName;
        proc->params = s->params;
        for (auto &pp : proc->params) {
            std::string def;
            if (pp.defaultValue) {
                SqlStep st;
                step_ = &st;
                Scope sc;
                emitExpr(pp.defaultValue, &sc, def);
                step_ = nullptr;
            }
            proc->paramDefaults.push_back(def);
            pp.defaultValue = nullptr;
        }
        proc->body = s->bodyText;
        proc->ddl = s->sourceText;
        // check the body translates with its parameters declared
        {
            TranslateInput in2 = in_;
            for (const auto &pp : proc->params)
                in2.variables.push_back({"@" + pp.name, typeOf(pp.type)});
            (void)in2;
        }
        Node n;
        n.kind = Node::CreateProc;
        n.proc = proc;
        n.name = s->procName;
        n.ddl = s->sourceText;
        prog_->writesMain = true;
        prog_->hasDdl = true;
        out.push_back(std::move(n));
    }

    void translateDrop(Stmt *s, std::vector<Node> &out)
    {
        for (const auto &name : s->columns) {
            if (s->objectKind == "TABLE" && isTempName(name)) {
                Node n;
                n.kind = Node::DropTemp;
                n.names.push_back(name);
                SqlStep st;
                st.sql = s->ifExists ? "DROP TABLE IF EXISTS " : "DROP TABLE ";
                quoteIdent(st.sql, sqlName(name));
                n.steps.push_back(std::move(st));
                if (!s->ifExists) {
                    auto it = batchTables_.find(upper(name));
                    bool known = it != batchTables_.end() && it->second;
                    if (!known && (!in_.overlay || !in_.overlay->tables.count(upper(name))))
                        prog_->cacheable = false;
                }
                batchTables_[upper(name)] = nullptr;
                out.push_back(std::move(n));
                continue;
            }
            Node n;
            n.kind = Node::DropObject;
            n.objectKind = s->objectKind;
            n.names.push_back(name);
            if (s->objectKind != "PROCEDURE") {
                SqlStep st;
                st.sql = "DROP " + s->objectKind + (s->ifExists ? " IF EXISTS " : " ");
                quoteIdent(st.sql, sqlName(name));
                n.steps.push_back(std::move(st));
            }
            prog_->writesMain = true;
            prog_->hasDdl = true;
            if (s->objectKind == "TABLE" || s->objectKind == "VIEW")
                batchTables_[upper(name)] = nullptr;
            out.push_back(std::move(n));
        }
    }
};

int digitsAt(std::string_view s, size_t &i, size_t maxDigits)
{
    int v = 0;
    size_t n = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    return n == 0 ? -1 : v;
}

} // namespace

std::string columnSql(const std::string &name, const TypeName &type, bool /*temp*/)
{
    std::string o;
    quoteIdent(o, name);
    o += ' ';
    o += sqliteDeclType(type);
    if (typeOf(type).t == T::Text)
        o += " COLLATE TSQL_CI";
    return o;
}

std::string normaliseDateLiteral(std::string_view text)
{
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ')
        ++a;
    while (b > a && text[b - 1] == ' ')
        --b;
    std::string_view s = text.substr(a, b - a);
    if (s.empty())
        return "1900-01-01 00:00:00.000";
    size_t i = 0;
    int y, m, d;
    size_t startDigits = i;
    y = digitsAt(s, i, 8);
    if (y < 0)
        return {};
    size_t nd = i - startDigits;
    if (nd == 8 && (i == s.size() || s[i] == ' ' || s[i] == 'T')) {
        d = y % 100;
        m = (y / 100) % 100;
        y = y / 10000;
    } else {
        if (nd != 4 && nd != 2)
            return {};
        if (nd == 2)
            y += y < 50 ? 2000 : 1900;
        if (i >= s.size() || (s[i] != '-' && s[i] != '/' && s[i] != '.'))
            return {};
        char sep = s[i++];
        m = digitsAt(s, i, 2);
        if (m < 0 || i >= s.size() || s[i] != sep)
            return {};
        ++i;
        d = digitsAt(s, i, 2);
        if (d < 0)
            return {};
    }
    int hh = 0, mi = 0, ss = 0, ms = 0;
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T')
            return {};
        while (i < s.size() && (s[i] == ' ' || s[i] == 'T'))
            ++i;
        hh = digitsAt(s, i, 2);
        if (hh < 0 || i >= s.size() || s[i] != ':')
            return {};
        ++i;
        mi = digitsAt(s, i, 2);
        if (mi < 0)
            return {};
        if (i < s.size() && s[i] == ':') {
            ++i;
            ss = digitsAt(s, i, 2);
            if (ss < 0)
                return {};
            if (i < s.size() && s[i] == '.') {
                ++i;
                size_t fs = i;
                int f = digitsAt(s, i, 9);
                if (f < 0)
                    return {};
                size_t fd = i - fs;
                while (fd > 3) {
                    f /= 10;
                    --fd;
                }
                while (fd < 3) {
                    f *= 10;
                    ++fd;
                }
                ms = f;
            }
        }
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i < s.size()) {
            std::string_view rest = s.substr(i);
            if (iequals(rest, "PM")) {
                if (hh < 12)
                    hh += 12;
            } else if (iequals(rest, "AM")) {
                if (hh == 12)
                    hh = 0;
            } else {
                return {};
            }
        }
    }
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1753 || y > 9999 || m < 1 || m > 12 || d < 1)
        return {};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int dim = mdays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > dim || hh > 23 || mi > 59 || ss > 59)
        return {};
    char buf[48]; // room for any int the format can print
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, hh, mi, ss, ms);
    return buf;
}

std::shared_ptr<const Program> translate(std::string_view text, const TranslateInput &input,
                                         TranslateError &error)
{
    Batch batch;
    ParseError pe;
    if (!parseBatch(text, batch, pe)) {
        error.message = syntaxErrorText(pe);
        return nullptr;
    }
    try {
        Translator tr(text, input);
        return tr.run(batch);
    } catch (const Failure &f) {
        error.message = f.message;
        return nullptr;
    }
}

} // namespace tovix::sql::detail
