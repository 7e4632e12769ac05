// What a grouped query may name, and ORDER BY where only TOP gives it a
// meaning.
#include "platform/sqlserver/engine_errors.h"
#include "platform/sqlserver/translator_internal.h"

namespace tovix::sql::detail {

namespace {

bool isAggregateName(const std::string &f)
{
    return f == "COUNT" || f == "COUNT_BIG" || f == "SUM" || f == "AVG" || f == "MIN" || f == "MAX";
}

// An aggregate of the query: a windowed one is not (its arguments and its
// OVER name the groups' values).
inline bool isAggregateCall(const Expr *e)
{
    return !e->over && (e->kind == EK::CountStar || (e->kind == EK::Function && isAggregateName(e->op)));
}

// A column of the query's own sources: the source and the column's name as
// the source spells it.
struct Bound {
    const Source *source = nullptr;
    std::string_view column; // the catalogue's, the derived table's or the expression's text
};

bool hasColumn(const Source &src, const std::string &name, std::string_view &spelled)
{
    if (src.table) {
        const int i = src.table->find(name);
        if (i >= 0)
            spelled = src.table->columns[size_t(i)].name;
        return i >= 0;
    }
    if (src.derived)
        for (const OutCol &c : *src.derived)
            if (iequals(c.name, name)) {
                spelled = c.name;
                return true;
            }
    return false;
}

bool exposes(const Source &src, const std::string &qual, bool byTableName)
{
    return byTableName ? !src.tableName.empty() && iequals(src.tableName, qual) : iequals(src.alias, qual);
}

// Binds a column as the translator does (an alias before a table's name,
// the query's own sources before the outer ones): a column of an outer
// query, or one that cannot be told, gives no source.
Bound bindLocal(const Expr *e, const Scope &sc)
{
    Bound b;
    if (!e->qual.empty()) {
        for (bool byTableName : {false, true})
            for (const Scope *s = &sc; s; s = s->parent)
                for (const Source &src : s->sources)
                    if (exposes(src, e->qual, byTableName)) {
                        if (s == &sc) {
                            b.source = &src;
                            if (!hasColumn(src, e->text, b.column))
                                b.column = e->text;
                        }
                        return b;
                    }
        return b;
    }
    for (const Source &src : sc.sources) {
        if (hasColumn(src, e->text, b.column)) {
            b.source = &src;
            return b;
        }
    }
    return b;
}

// The name SQL Server gives the column in its message: the source as the
// query exposes it, then the column.
std::string columnName(const Bound &b)
{
    const Source &s = *b.source;
    // a table variable's SQLite name carries its scope's suffix
    const bool plain = !s.tableName.empty()
                       && (iequals(s.alias, s.tableName)
                           || (s.tableName[0] == '@' && s.alias.compare(0, s.tableName.size(), s.tableName) == 0));
    std::string name = plain ? s.tableName : s.alias;
    name += '.';
    name += b.column;
    return name;
}

bool sameExpr(const Expr *a, const Expr *b, const Scope &sc)
{
    a = unparen(const_cast<Expr *>(a));
    b = unparen(const_cast<Expr *>(b));
    if (!a || !b)
        return a == b;
    if (a->kind == EK::Column && b->kind == EK::Column) {
        const Bound x = bindLocal(a, sc), y = bindLocal(b, sc);
        if (x.source || y.source)
            return x.source == y.source && iequals(x.column, y.column);
        return iequals(a->qual, b->qual) && iequals(a->text, b->text);
    }
    if (a->over || b->over)
        return a == b;
    if (a->kind != b->kind || a->neg != b->neg || a->distinct != b->distinct || a->hasBase != b->hasBase
        || a->hasElse != b->hasElse || a->op != b->op || a->args.size() != b->args.size() || a->sub != b->sub
        || a->type.name != b->type.name || a->type.length != b->type.length || a->type.scale != b->type.scale)
        return false;
    if (a->kind == EK::Variable || a->kind == EK::Star ? !iequals(a->text, b->text) : a->text != b->text)
        return false;
    for (size_t i = 0; i < a->args.size(); ++i)
        if (!sameExpr(a->args[i], b->args[i], sc))
            return false;
    return true;
}

class GroupingCheck {
public:
    GroupingCheck(const SelectCore &core, const Scope &sc) : sc_(sc)
    {
        // each grouped column bound once
        columns_.reserve(core.groupBy.size());
        for (const Expr *g : core.groupBy) {
            const Expr *u = unparen(const_cast<Expr *>(g));
            if (u->kind == EK::Column)
                columns_.push_back({u, bindLocal(u, sc)});
            else
                others_.push_back(u);
        }
    }

    // The first column of e that is neither grouped nor inside an aggregate.
    const Expr *ungrouped(const Expr *e) const
    {
        if (!e || isAggregateCall(e))
            return nullptr;
        if (e->kind == EK::Column) {
            const Bound b = bindLocal(e, sc_);
            return b.source && !groupedColumn(e, b) ? e : nullptr;
        }
        if (grouped(e))
            return nullptr;
        switch (e->kind) {
        case EK::Subquery:
        case EK::Exists:
            return nullptr; // the subquery's own columns; outer ones are not followed
        case EK::InSelect:
            return ungrouped(e->args[0]);
        default:
            for (const Expr *a : e->args)
                if (const Expr *u = ungrouped(a))
                    return u;
            if (e->over) {
                for (const Expr *p : e->over->partitionBy)
                    if (const Expr *u = ungrouped(p))
                        return u;
                for (const OrderItem &i : e->over->orderBy)
                    if (const Expr *u = ungrouped(i.expr))
                        return u;
            }
            return nullptr;
        }
    }

    std::string name(const Expr *column) const { return columnName(bindLocal(column, sc_)); }

    // SELECT * of a grouped query: the first column not grouped as it stands.
    std::string ungroupedStarColumn(const Expr *star) const
    {
        for (const Source &src : sc_.sources) {
            if (!star->qual.empty() && !exposes(src, star->qual, false) && !exposes(src, star->qual, true))
                continue;
            std::vector<std::string_view> names;
            if (src.table)
                for (const CatColumn &c : src.table->columns)
                    names.push_back(c.name);
            else if (src.derived)
                for (const OutCol &c : *src.derived)
                    names.push_back(c.name);
            for (std::string_view n : names) {
                bool found = false;
                for (const GroupColumn &g : columns_)
                    found = found || (g.bound.source == &src && iequals(g.bound.column, n));
                if (!found) {
                    Bound b;
                    b.source = &src;
                    b.column = n;
                    return columnName(b);
                }
            }
        }
        return {};
    }

private:
    struct GroupColumn {
        const Expr *e;
        Bound bound;
    };

    // A column (bound as b) is grouped when a grouped column is the same one.
    bool groupedColumn(const Expr *e, const Bound &b) const
    {
        for (const GroupColumn &g : columns_) {
            if (b.source || g.bound.source) {
                if (b.source == g.bound.source && iequals(b.column, g.bound.column))
                    return true;
            } else if (iequals(e->qual, g.e->qual) && iequals(e->text, g.e->text)) {
                return true;
            }
        }
        return false;
    }

    bool grouped(const Expr *e) const
    {
        const Expr *u = unparen(const_cast<Expr *>(e));
        if (u->kind == EK::Column)
            return groupedColumn(u, bindLocal(u, sc_));
        for (const Expr *g : others_)
            if (sameExpr(u, g, sc_))
                return true;
        return false;
    }

    const Scope &sc_;
    std::vector<GroupColumn> columns_;
    std::vector<const Expr *> others_;
};

bool anyAggregate(const SelectCore &c, const std::vector<OrderItem> *orderBy)
{
    auto has = [](const Expr *e, const auto &self) -> bool {
        if (!e)
            return false;
        if (isAggregateCall(e))
            return true;
        for (const Expr *a : e->args)
            if (self(a, self))
                return true;
        if (e->over) {
            for (const Expr *p : e->over->partitionBy)
                if (self(p, self))
                    return true;
            for (const OrderItem &i : e->over->orderBy)
                if (self(i.expr, self))
                    return true;
        }
        return false;
    };
    for (const SelectItem &it : c.items)
        if (has(it.expr, has))
            return true;
    if (orderBy)
        for (const OrderItem &o : *orderBy)
            if (has(o.expr, has))
                return true;
    return false;
}

} // namespace

// A grouped query (GROUP BY, HAVING, or an aggregate) gives one row a group:
// its select list, HAVING and ORDER BY may name a column only inside an
// aggregate or as it is grouped, as SQL Server refuses (msg 8120, 8121, 8127).
void Translator::checkGrouping(const SelectCore *c, const Scope &sc, const std::vector<OrderItem> *orderBy,
                               const std::vector<OutCol> &cols)
{
    if (in_.stored || (c->groupBy.empty() && !c->having && !anyAggregate(*c, orderBy)))
        return;
    const GroupingCheck check(*c, sc);
    for (const SelectItem &it : c->items) {
        if (it.expr->kind == EK::Star) {
            const std::string column = check.ungroupedStarColumn(it.expr);
            if (!column.empty())
                fail(notGroupedText(GroupedClause::SelectList, column));
            continue;
        }
        if (const Expr *u = check.ungrouped(it.expr))
            fail(notGroupedText(GroupedClause::SelectList, check.name(u)));
    }
    if (const Expr *u = check.ungrouped(c->having))
        fail(notGroupedText(GroupedClause::Having, check.name(u)));
    if (!orderBy)
        return;
    for (const OrderItem &o : *orderBy) {
        const Expr *x = unparen(o.expr);
        if (x->kind == EK::Number)
            continue; // a position in the select list
        if (x->kind == EK::Column && x->qual.empty()) {
            bool listed = false; // a name of the select list, checked there
            for (const OutCol &col : cols)
                listed = listed || iequals(col.name, x->text);
            if (listed)
                continue;
        }
        if (const Expr *u = check.ungrouped(x))
            fail(notGroupedText(GroupedClause::OrderBy, check.name(u)));
    }
}

// ORDER BY in a derived table, a subquery or a view orders nothing unless TOP
// or OFFSET picks rows by it; SQL Server refuses it (msg 1033).
void Translator::refuseOrderWithoutTop(const Select *s)
{
    if (in_.stored || !s || s->orderBy.empty() || s->limit || s->offset)
        return;
    if (s->cores.size() == 1 && s->cores[0]->top)
        return;
    fail(kOrderWithoutTopText);
}

} // namespace tovix::sql::detail
