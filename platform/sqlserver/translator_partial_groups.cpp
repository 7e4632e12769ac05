// A grouping over a view, a UNION derived table or a temporary table: SQLite
// reads such a source through a co-routine, or a table without an index,
// and sorts every row of it to group. (A view SQLite folds into the query,
// one table's rows as they stand, is read like that table: by its indexes.) Instead
// the rows go once through tsql_partial_groups, which keeps per group (the
// keys compared as the GROUP BY compares them) its SUM, COUNT, MIN and MAX
// and gives the groups in the order of their keys, numbered; the query's own
// GROUP BY becomes one on that number, which SQLite reads without sorting,
// over SUM of the sums, SUM of the counts, MIN of the minima, MAX of the
// maxima. Items, HAVING and ORDER BY are written as before over the groups,
// so types, rounding and comparisons stay the query's own.
//
// Only where nothing else can differ: columns of the source or expressions
// of them without a subquery or a value of the moment (GETDATE, NEWID) as
// keys; SUM, COUNT, MIN and MAX without DISTINCT (MIN and MAX not of text,
// which compares by collation); outside the aggregates only the keys,
// variables and constants; no subquery in the select list, HAVING or ORDER
// BY; a query that is not inside another one's expressions. Anything else,
// and any failure on the way, is written the plain way.
#include "platform/sqlserver/engine_testing.h"
#include "platform/sqlserver/translator_internal.h"

#include <algorithm>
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

bool pgMomentFunction(const std::string &f)
{
    return f == "GETDATE" || f == "GETUTCDATE" || f == "CURRENT_TIMESTAMP" || f == "SYSDATETIME" || f == "NEWID";
}

bool pgOwnColumn(const Expr *e, const std::string &alias) { return e->qual.empty() || iequals(e->qual, alias); }

bool pgKeyParts(const Expr *e, const std::string &alias);

bool pgHasColumn(const Expr *e)
{
    if (e->kind == EK::Column)
        return true;
    for (const Expr *a : e->args)
        if (a && pgHasColumn(a))
            return true;
    return false;
}

// An expression a group may be keyed on: the same value for the same row
// wherever it is worked out. A key without a column (a constant, which an
// ORDER BY position could be taken for) is left to the plain way.
bool pgKeyExpression(const Expr *e, const std::string &alias)
{
    return e && pgHasColumn(e) && pgKeyParts(e, alias);
}

bool pgKeyParts(const Expr *e, const std::string &alias)
{
    if (!e || e->sub)
        return false;
    switch (e->kind) {
    case EK::Column:
        return pgOwnColumn(e, alias);
    case EK::Star:
    case EK::InSelect:
    case EK::Exists:
    case EK::Subquery:
    case EK::CountStar:
        return false;
    case EK::Function:
        if (pgAggregateName(e->op) || pgMomentFunction(e->op))
            return false;
        break;
    default:
        break;
    }
    for (const Expr *a : e->args)
        if (!pgKeyParts(a, alias))
            return false;
    return true;
}

// The same expression as written, columns of the one source by name.
bool pgSameExpression(Expr *a, Expr *b, const std::string &alias)
{
    a = unparen(a);
    b = unparen(b);
    if (!a || !b)
        return a == b;
    if (a->kind == EK::Column && b->kind == EK::Column)
        return iequals(a->text, b->text) && pgOwnColumn(a, alias) && pgOwnColumn(b, alias);
    if (a->kind != b->kind || a->neg != b->neg || a->distinct != b->distinct || a->hasBase != b->hasBase
        || a->hasElse != b->hasElse || a->op != b->op || a->args.size() != b->args.size() || a->sub || b->sub
        || a->type.name != b->type.name || a->type.length != b->type.length || a->type.scale != b->type.scale)
        return false;
    if (a->kind == EK::Variable ? !iequals(a->text, b->text) : a->text != b->text)
        return false;
    for (size_t i = 0; i < a->args.size(); ++i)
        if (!pgSameExpression(a->args[i], b->args[i], alias))
            return false;
    return true;
}

// The query's parts as the rewrite sees them: the keys (columns by name,
// expressions as written), the aggregate calls in the order found, and
// where an expression key stands in the list, HAVING, ORDER BY and GROUP BY.
struct PgShape {
    std::string alias;
    std::vector<Expr *> keys; // the first GROUP BY item of each key
    std::vector<Expr *> aggregates;
    struct Use {
        Expr *node;
        size_t key;
    };
    std::vector<Use> uses;
    const std::vector<SelectItem> *items = nullptr;
    bool ok = true;

    // The key e is, or -1: a column by its name, an expression as written.
    int keyOf(Expr *e) const
    {
        Expr *u = unparen(e);
        for (size_t k = 0; k < keys.size(); ++k) {
            Expr *key = unparen(keys[k]);
            if (u->kind == EK::Column ? key->kind == EK::Column && pgSameExpression(u, key, alias)
                                      : key->kind != EK::Column && pgSameExpression(u, key, alias))
                return int(k);
        }
        return -1;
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
        if (unparen(e)->kind != EK::Column) {
            const int k = keyOf(e);
            if (k >= 0) {
                uses.push_back({e, size_t(k)});
                return;
            }
        }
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
            if (keyOf(e) < 0 && !(orderItem && isItemAlias(e)))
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

// The text of a UNION derived table's own query where the rows are its
// columns, every one in order (keys, then the aggregates' arguments), else
// "". from is the table as written: "(query) AS alias".
std::string pgWholeDerivedBody(const TableRef *f, const Scope &inner, const PgShape &shape, const std::string &from)
{
    if (f->kind != TableRef::Derived || inner.sources.empty() || !inner.sources.front().derived)
        return {};
    const std::vector<OutCol> &columns = *inner.sources.front().derived;
    std::vector<const Expr *> read(shape.keys.begin(), shape.keys.end());
    for (const Expr *a : shape.aggregates) {
        if (a->kind == EK::CountStar || a->args.size() != 1)
            return {};
        read.push_back(a->args[0]);
    }
    if (read.size() != columns.size())
        return {};
    for (size_t i = 0; i < read.size(); ++i) {
        const Expr *e = unparen(const_cast<Expr *>(read[i]));
        if (e->kind != EK::Column || !pgOwnColumn(e, shape.alias) || !iequals(e->text, columns[i].name))
            return {};
        // a name given twice reads its first column
        for (size_t j = 0; j < i; ++j)
            if (iequals(columns[j].name, columns[i].name))
                return {};
    }
    std::string tail = ") AS ";
    quoteIdent(tail, shape.alias);
    if (from.size() <= tail.size() + 1 || from.front() != '('
        || from.compare(from.size() - tail.size(), tail.size(), tail) != 0)
        return {};
    return from.substr(1, from.size() - tail.size() - 1);
}

// The key an ORDER BY item names in ascending order: a select item's alias
// first (as SQL Server reads a name there), else the expression; -1 for
// anything else.
int pgOrderKey(const PgShape &shape, const OrderItem &it, const std::vector<SelectItem> &items)
{
    if (it.desc)
        return -1;
    Expr *e = unparen(it.expr);
    if (e->kind == EK::Column && e->qual.empty()) {
        const SelectItem *named = nullptr;
        for (const SelectItem &s : items)
            if (s.hasAlias && iequals(s.alias, e->text)) {
                if (named)
                    return -1;
                named = &s;
            }
        if (named)
            e = named->expr;
    }
    return shape.keyOf(e);
}

// Puts the keys an ORDER BY names, in its order, ahead of the others, so
// that the groups come in the ORDER BY's order; answers how many lead, 0
// (the keys as they were) where an item is not a key in ascending order.
size_t pgLeadWithOrderBy(PgShape &shape, const std::vector<OrderItem> &orderBy, const std::vector<SelectItem> &items)
{
    std::vector<size_t> order;
    for (const OrderItem &it : orderBy) {
        const int k = pgOrderKey(shape, it, items);
        if (k < 0)
            return 0;
        if (std::find(order.begin(), order.end(), size_t(k)) == order.end())
            order.push_back(size_t(k));
    }
    const size_t leading = order.size();
    for (size_t k = 0; k < shape.keys.size(); ++k)
        if (std::find(order.begin(), order.end(), k) == order.end())
            order.push_back(k);
    std::vector<size_t> place(order.size());
    std::vector<Expr *> keys;
    for (size_t i = 0; i < order.size(); ++i) {
        place[order[i]] = i;
        keys.push_back(shape.keys[order[i]]);
    }
    shape.keys = std::move(keys);
    for (PgShape::Use &u : shape.uses)
        u.key = place[u.key];
    return leading;
}

// The source column whose order a key's values follow, or null: the column
// itself, its date and time written year first (CONVERT to a text of style
// 20, 21, 23, 120, 121 or 126, of any length) or its YEAR. The caller checks
// that the column holds dates and times.
Expr *pgOrderedBy(Expr *key, const std::string &alias)
{
    Expr *e = unparen(key);
    if (e->kind == EK::Convert) {
        static const char *const kYearFirst[] = {"20", "21", "23", "120", "121", "126"};
        const std::string &t = e->type.name;
        Expr *style = e->args.size() == 2 ? unparen(e->args[1]) : nullptr;
        if (!(t == "CHAR" || t == "VARCHAR" || t == "NCHAR" || t == "NVARCHAR") || !style
            || style->kind != EK::Number
            || std::none_of(std::begin(kYearFirst), std::end(kYearFirst),
                            [&](const char *y) { return style->text == y; }))
            return nullptr;
        e = unparen(e->args[0]);
    } else if (e->kind == EK::Function && e->op == "YEAR" && e->args.size() == 1) {
        e = unparen(e->args[0]);
    }
    return e && e->kind == EK::Column && pgOwnColumn(e, alias) ? e : nullptr;
}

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
    // a windowed function runs over the query's groups: left to SQLite
    for (const SelectItem &it : c->items)
        if (hasWindow(it.expr))
            return false;
    if (orderBy)
        for (const OrderItem &i : *orderBy)
            if (hasWindow(i.expr))
                return false;
    TableRef *f = c->from;
    PgShape shape;
    if (f->kind == TableRef::Table) {
        // a temporary table has no index to read its groups in order by; a
        // view SQLite folds into this query is read by its table's indexes
        const CatTable *t = lookupTable(f->name);
        if (!t || !((t->view && !t->foldedView) || t->temp))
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
        if (!pgKeyExpression(g, shape.alias))
            return false;
        const int k = shape.keyOf(g);
        if (k < 0)
            shape.keys.push_back(g);
        else if (unparen(g)->kind != EK::Column)
            shape.uses.push_back({g, size_t(k)});
    }
    // each GROUP BY expression stands for its key
    for (size_t k = 0; k < shape.keys.size(); ++k)
        if (unparen(shape.keys[k])->kind != EK::Column)
            shape.uses.push_back({shape.keys[k], k});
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
    const size_t leading =
        orderBy && !orderBy->empty() && !limit && !offset ? pgLeadWithOrderBy(shape, *orderBy, c->items) : 0;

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
        for (size_t k = 0; k < shape.keys.size(); ++k) {
            Expr *key = shape.keys[k];
            if (!kinds.empty())
                query += ", ";
            const SqlType t = emitExpr(key, &inner, query);
            if (t.t == T::Unknown)
                throw Failure{"a key of unknown type"};
            // a text made from numbers or dates groups as its bytes, as the
            // GROUP BY does, unless its groups come in the ORDER BY's order,
            // which compares it by the collation
            Expr *u = unparen(key);
            kinds += t.t == T::Text && (!t.madeOfNumber || (k < leading && u->kind != EK::Column)) ? 'T' : 'K';
            partials.push_back({u->kind == EK::Column ? sourceName(u->text) : "\x01k" + std::to_string(k), t});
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
        bool straight = false;
        if (c->where) {
            query += " WHERE ";
            emitExpr(c->where, &inner, query);
        } else if (const std::string body = pgWholeDerivedBody(f, inner, shape, from); !body.empty()) {
            // the UNION's branches read straight, without a co-routine between
            query = body;
            straight = true;
        }
        // Rows that come in the order of the first key (by a column of dates
        // read through an index) let each of its values' groups go as soon
        // as the rows move past it; tsql_partial_groups asks for that order
        // only where SQLite reads it without sorting.
        std::string ordering;
        if (leading && !straight)
            if (Expr *column = pgOrderedBy(shape.keys[0], shape.alias)) {
                std::string text;
                if (emitExpr(column, &inner, text).t == T::DateTime)
                    ordering = " ORDER BY " + text;
            }
        if (step_->params.size() > 100)
            throw Failure{"too many parameters"};

        std::string source = "(SELECT ";
        for (size_t i = 0; i < partials.size(); ++i) {
            if (i)
                source += ", ";
            // a key of text compares by the collation, as the source's
            // column or as an expression of text does
            source += "\"c" + std::to_string(i) + '"';
            const bool column = i < shape.keys.size() && unparen(shape.keys[i])->kind == EK::Column;
            if (i < shape.keys.size() && partials[i].type.t == T::Text && (!column || !partials[i].type.madeOfNumber))
                source += " COLLATE TSQL_CI";
            source += " AS ";
            quoteIdent(source, partials[i].name);
        }
        source += ", \"g\" AS \"\x01g\" FROM tsql_partial_groups(";
        quoteString(source, query);
        source += ", ";
        quoteString(source, kinds + ordering);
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
        auto refer = [&](Expr *node, const std::string &name) {
            restore.saved.push_back({node, *node});
            Expr &ref = refs.emplace_back();
            ref.kind = EK::Column;
            ref.qual = shape.alias;
            ref.text = name;
            ref.pos = node->pos;
            return &ref;
        };
        // each expression key where it stands: its group's value
        for (const PgShape::Use &use : shape.uses) {
            const Expr ref = *refer(use.node, partials[use.key].name);
            *use.node = ref;
        }
        for (size_t j = 0; j < shape.aggregates.size(); ++j) {
            Expr *a = shape.aggregates[j];
            Expr *ref = refer(a, partials[shape.keys.size() + j].name);
            const char kind = kinds[shape.keys.size() + j];
            a->kind = EK::Function;
            a->op = kind == 'N' ? "MIN" : kind == 'X' ? "MAX" : "SUM";
            a->distinct = false;
            a->args = {ref};
        }
        // one row a group, numbered in order
        std::string groupBy;
        quoteIdent(groupBy, shape.alias);
        groupBy += ".\"\x01g\"";
        // groups in the ORDER BY's order: the ORDER BY is one on their numbers
        emitCoreBody(c, sc, source, nullptr, o, cols, known, orderBy, limit, offset, spans, &groupBy,
                     leading ? &groupBy : nullptr);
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
