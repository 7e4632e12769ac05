// A grouping over a view or a UNION derived table: SQLite reads such a
// source through a co-routine and sorts every row of it to group. Instead
// the rows go once through tsql_partial_groups, which keeps per key (its
// exact value) the partial SUM, COUNT, MIN and MAX, and the query's own
// GROUP BY finishes on those partials: SUM of the sums, SUM of the counts,
// MIN of the minima, MAX of the maxima. Items, HAVING and ORDER BY are
// written as before over the partials, so types, rounding and the grouping's
// collation stay the query's own.
//
// Only where nothing else can differ: plain columns of the source as keys;
// SUM, COUNT, MIN and MAX without DISTINCT (MIN and MAX not of text, which
// compares by collation); outside the aggregates only the keys, variables
// and constants; no subquery in the select list, HAVING or ORDER BY; a
// query that is not inside another one's expressions. Anything else, and
// any failure on the way, is written the plain way.
#include "platform/sqlserver/engine_testing.h"
#include "platform/sqlserver/translator_internal.h"

#include <atomic>
#include <deque>

namespace tovix::sql::detail {

namespace {

std::atomic<bool> g_partialGroups{true};
std::atomic<int> g_partialGroupsWritten{0};

bool pgAggregateName(const std::string &f)
{
    return f == "COUNT" || f == "COUNT_BIG" || f == "SUM" || f == "AVG" || f == "MIN" || f == "MAX";
}

bool pgIsAggregate(const Expr *e)
{
    return e->kind == EK::CountStar || (e->kind == EK::Function && pgAggregateName(e->op));
}

bool pgHasSubqueryOrAggregate(const Expr *e)
{
    if (!e)
        return false;
    if (e->sub || pgIsAggregate(e))
        return true;
    for (const Expr *a : e->args)
        if (pgHasSubqueryOrAggregate(a))
            return true;
    return false;
}

// The query's parts as the rewrite sees them: the keys by name, the
// aggregate calls in the order found.
struct PgShape {
    std::string alias;
    std::vector<Expr *> keys; // the first GROUP BY column of each name
    std::vector<Expr *> aggregates;
    const std::vector<SelectItem> *items = nullptr;
    bool ok = true;

    bool isKey(const Expr *e) const
    {
        if (!e->qual.empty() && !iequals(e->qual, alias))
            return false;
        for (const Expr *k : keys)
            if (iequals(k->text, e->text))
                return true;
        return false;
    }
    bool isItemAlias(const Expr *e) const
    {
        if (!e->qual.empty())
            return false;
        for (const SelectItem &it : *items)
            if (it.hasAlias && iequals(it.alias, e->text))
                return true;
        return false;
    }
    void walk(Expr *e, bool orderItem)
    {
        if (!e || !ok)
            return;
        if (pgIsAggregate(e)) {
            if (e->distinct || e->op == "AVG")
                ok = false;
            for (const Expr *a : e->args)
                if (pgHasSubqueryOrAggregate(a))
                    ok = false;
            aggregates.push_back(e);
            return;
        }
        if (e->sub || e->kind == EK::Star) {
            ok = false;
            return;
        }
        if (e->kind == EK::Column) {
            if (!isKey(e) && !(orderItem && isItemAlias(e)))
                ok = false;
            return;
        }
        for (Expr *a : e->args)
            walk(a, orderItem);
    }
};

// An aggregate call as it was, put back when the rewrite is done.
struct PgSaved {
    Expr *node;
    Expr was;
};

struct PgRestore {
    std::vector<PgSaved> saved;
    ~PgRestore()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            *it->node = std::move(it->was);
    }
};

} // namespace

void setPartialGroups(bool on) { g_partialGroups = on; }

int partialGroupsWritten() { return g_partialGroupsWritten; }

bool Translator::emitPartialGroups(SelectCore *c, Scope *parent, std::string &o, std::vector<OutCol> &cols,
                                   bool &known, const std::vector<OrderItem> *orderBy, Expr *limit, Expr *offset,
                                   std::vector<ItemSpan> *spans)
{
    if (!g_partialGroups || parent || !step_ || assignCore_ || !c->from || c->groupBy.empty() || c->distinct
        || c->top || !c->into.empty())
        return false;
    TableRef *f = c->from;
    PgShape shape;
    if (f->kind == TableRef::Table) {
        const CatTable *t = lookupTable(f->name);
        if (!t || !t->view)
            return false;
        shape.alias = f->alias.empty() ? f->name : f->alias;
    } else if (f->kind == TableRef::Derived) {
        if (!f->sub || f->sub->cores.size() < 2 || !f->columnNames.empty() || f->alias.empty())
            return false;
        shape.alias = f->alias;
    } else {
        return false;
    }
    for (Expr *g : c->groupBy) {
        Expr *u = unparen(g);
        if (u->kind != EK::Column || (!u->qual.empty() && !iequals(u->qual, shape.alias)))
            return false;
        if (!shape.isKey(u))
            shape.keys.push_back(u);
    }
    shape.items = &c->items;
    for (const SelectItem &it : c->items) {
        if (!it.assign.empty())
            return false;
        shape.walk(it.expr, false);
    }
    shape.walk(c->having, false);
    if (orderBy)
        for (const OrderItem &it : *orderBy)
            shape.walk(it.expr, true);
    if (!shape.ok || shape.keys.size() + shape.aggregates.size() > 64)
        return false;

    // everything written from here is undone when the plain way takes over
    const size_t oMark = o.size(), colsMark = cols.size(), spansMark = spans ? spans->size() : 0;
    const size_t paramsMark = step_->params.size(), liftsMark = prog_->lifts.size();
    const auto lastLift = lastLift_;
    const bool knownBefore = known;
    try {
        // the rows: the keys, then each aggregate's argument, from the
        // query's FROM and WHERE
        Scope inner;
        std::string from;
        emitTableRef(f, inner, from);
        std::string query = "SELECT ";
        std::string kinds;
        auto &partials = derivedStore_.emplace_back();
        // a key is named as its source names it, as a plain query's result column is
        auto sourceName = [&](const std::string &n) {
            const Source &s0 = inner.sources.front();
            if (s0.table)
                for (const CatColumn &col : s0.table->columns)
                    if (iequals(col.name, n))
                        return col.name;
            if (s0.derived)
                for (const OutCol &col : *s0.derived)
                    if (iequals(col.name, n))
                        return col.name;
            return n;
        };
        for (Expr *k : shape.keys) {
            if (!kinds.empty())
                query += ", ";
            const SqlType t = emitExpr(k, &inner, query);
            if (t.t == T::Unknown)
                throw Failure{"a key of unknown type"};
            kinds += 'K';
            partials.push_back({sourceName(k->text), t});
        }
        for (size_t j = 0; j < shape.aggregates.size(); ++j) {
            Expr *a = shape.aggregates[j];
            if (!kinds.empty())
                query += ", ";
            SqlType t{T::Int};
            if (a->kind == EK::CountStar || a->args.empty())
                query += '1';
            else
                t = emitExpr(a->args[0], &inner, query);
            char kind = 'S';
            if (a->kind == EK::CountStar || a->op == "COUNT" || a->op == "COUNT_BIG")
                kind = 'C';
            else if (a->op == "MIN")
                kind = 'N';
            else if (a->op == "MAX")
                kind = 'X';
            if ((kind == 'N' || kind == 'X') && (t.t == T::Text || t.t == T::Unknown))
                throw Failure{"MIN/MAX of text"};
            kinds += kind;
            partials.push_back({"\x01p" + std::to_string(j), kind == 'C' ? SqlType{T::Int} : t});
        }
        query += " FROM ";
        query += from;
        if (c->where) {
            query += " WHERE ";
            emitExpr(c->where, &inner, query);
        }
        if (step_->params.size() > 100)
            throw Failure{"too many parameters"};

        std::string source = "(SELECT ";
        for (size_t i = 0; i < partials.size(); ++i) {
            if (i)
                source += ", ";
            // a key of text groups by the collation, as the source's column
            source += "\"c" + std::to_string(i) + '"';
            if (i < shape.keys.size() && partials[i].type.t == T::Text && !partials[i].type.madeOfNumber)
                source += " COLLATE TSQL_CI";
            source += " AS ";
            quoteIdent(source, partials[i].name);
        }
        source += " FROM tsql_partial_groups(";
        quoteString(source, query);
        source += ", '" + kinds + "'";
        for (size_t k = 1; k <= step_->params.size(); ++k)
            source += ", ?" + std::to_string(k);
        source += ")) AS ";
        quoteIdent(source, shape.alias);

        Scope sc;
        Source src;
        src.alias = shape.alias;
        if (f->kind == TableRef::Table)
            src.tableName = f->name;
        src.derived = &partials;
        sc.sources.push_back(std::move(src));

        // each aggregate over its partial column, for as long as the
        // query is written
        PgRestore restore;
        std::deque<Expr> refs;
        for (size_t j = 0; j < shape.aggregates.size(); ++j) {
            Expr *a = shape.aggregates[j];
            restore.saved.push_back({a, *a});
            Expr &ref = refs.emplace_back();
            ref.kind = EK::Column;
            ref.qual = shape.alias;
            ref.text = partials[shape.keys.size() + j].name;
            ref.pos = a->pos;
            const char kind = kinds[shape.keys.size() + j];
            a->kind = EK::Function;
            a->op = kind == 'N' ? "MIN" : kind == 'X' ? "MAX" : "SUM";
            a->distinct = false;
            a->args = {&ref};
        }
        emitCoreBody(c, sc, source, nullptr, o, cols, known, orderBy, limit, offset, spans);
        ++g_partialGroupsWritten;
        return true;
    } catch (const Failure &) {
        o.resize(oMark);
        cols.resize(colsMark);
        if (spans)
            spans->resize(spansMark);
        step_->params.resize(paramsMark);
        prog_->lifts.resize(liftsMark);
        lastLift_ = lastLift;
        known = knownBefore;
        return false;
    }
}

} // namespace tovix::sql::detail
