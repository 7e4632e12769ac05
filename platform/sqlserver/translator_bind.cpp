// Binding and name resolution: tables, variables, columns, and literals
// bound as parameters.
#include "platform/sqlserver/translator_internal.h"

#include <algorithm>

namespace tovix::sql::detail {

// SQLite name of a table: table variables carry the scope's suffix
std::string Translator::sqlName(const std::string &name) const
{
    if (!name.empty() && name[0] == '@' && !in_.tableVarSuffix.empty())
        return name + in_.tableVarSuffix;
    return name;
}

// ---- lookups ---------------------------------------------------------
const CatTable *Translator::lookupTable(const std::string &name)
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
// The globals a statement may read, bound from the session when it runs.
bool Translator::isGlobal(const std::string &name)
{
    return name == "@@rowcount" || name == "@@error" || name == "@@identity" || name == "@@trancount"
           || name == "@@scope_identity";
}

void Translator::bindVariable(std::string &o, const std::string &name)
{
    auto it = vars_.find(name);
    if (it == vars_.end() && !isGlobal(name))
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
bool Translator::liftLiteral(Expr *e, std::string &o)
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
    step_->params.push_back(liftParamName(slot));
    std::string marker(1, '?');
    marker += std::to_string(step_->params.size());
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
Lift *Translator::liftAt(const std::string &o, size_t start)
{
    if (lastLift_.slot < 0 || !step_ || lastLift_.start != start || lastLift_.end != o.size()
        || o.compare(start, std::string::npos, lastLift_.marker) != 0 || lastLift_.param > step_->params.size()
        || step_->params[lastLift_.param - 1] != liftParamName(lastLift_.slot))
        return nullptr;
    return &prog_->lifts[size_t(lastLift_.slot)];
}

SqlType Translator::varType(const std::string &name)
{
    if (isGlobal(name))
        return {T::Int};
    auto it = vars_.find(name);
    return it == vars_.end() ? SqlType{} : it->second;
}

// ---- columns ------------------------------------------------------------
SqlType Translator::resolveColumn(Expr *e, Scope *sc, std::string &o)
{
    if (!e->qual.empty()) {
        // The name a source is exposed under (its alias, else the table's
        // name) wins over an aliased table's own name, also from an outer
        // query: in "FROM T X" of a subquery, "T.c" is the outer query's T.
        for (bool byTableName : {false, true}) {
            for (Scope *s = sc; s; s = s->parent) {
                for (const Source &src : s->sources) {
                    if (byTableName ? (!src.tableName.empty() && iequals(src.tableName, e->qual))
                                    : iequals(src.alias, e->qual)) {
                        quoteIdent(o, src.alias);
                        o += '.';
                        quoteIdent(o, e->text);
                        SqlType t;
                        if (!findColumn(src, e->text, t) && in_.bindCheck && src.known())
                            fail("列名 '" + e->text + "' 无效。");
                        return t;
                    }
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
    if (in_.bindCheck) {
        // no table of the statement has it, and every one is known
        bool allKnown = true;
        for (Scope *s = sc; s; s = s->parent)
            for (const Source &src : s->sources)
                allKnown = allKnown && src.known();
        if (allKnown)
            fail("列名 '" + e->text + "' 无效。");
    }
    quoteIdent(o, e->text);
    return {};
}

bool Translator::findColumn(const Source &src, std::string_view col, SqlType &t)
{
    if (src.table) {
        int i = src.table->find(col);
        if (i >= 0) {
            t = src.table->columns[size_t(i)].type;
            return true;
        }
        // SQLite's own row number of a table, as the runtime reads it
        if (!src.table->view && iequals(col, "rowid")) {
            t = SqlType{T::Int, 19};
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

SqlType Translator::columnType(const Source &src, std::string_view col)
{
    SqlType t;
    findColumn(src, col, t);
    return t;
}

bool Translator::isColumnExpr(Expr *e)
{
    e = unparen(e);
    return e && e->kind == EK::Column;
}

const CatTable *Translator::targetTable(const std::string &name)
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

} // namespace tovix::sql::detail
