// SELECT and FROM.
#include "platform/sqlserver/translator_internal.h"

#include <algorithm>
#include <set>

namespace tovix::sql::detail {

// Adds the columns a star gets from one source: a catalog table's declared columns or a derived
// table's output columns. A source with neither adds nothing to cols and sets known to false, so
// later positional logic does not trust the list.
void Translator::addSourceColumns(const Source &src, std::vector<OutCol> &cols, bool &known)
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

// Writes one FROM item into o and pushes its sources onto sc in the order they are written. Joins
// recurse left side first, so later name lookup and a bare * see the sources in the written order.
void Translator::emitTableRef(TableRef *t, Scope &sc, std::string &o)
{
    switch (t->kind) {
    case TableRef::Table: {
        const CatTable *tab = lookupTable(t->name);
        // A table variable, or a '#' name outside bind checking, that the catalog lacks fails at
        // once; other unknown names are still written and get a Source with a null table.
        if (!tab && !t->name.empty() && t->name[0] == '@')
            fail("必须声明表变量 \"" + t->name + "\"。");
        if (!tab && !t->name.empty() && t->name[0] == '#' && !in_.bindCheck) // a caller's, when checked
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
            // Without an alias the source is known by the SQLite name quoted above.
            src.alias = sqlName(t->name);
        }
        // an index named in the table's hints is the one SQLite reads it by
        const bool ownTable = tab ? !tab->view && !tab->temp : t->name[0] != '#' && t->name[0] != '@';
        if (!t->indexHint.empty() && ownTable) {
            o += " INDEXED BY ";
            quoteIdent(o, t->indexHint);
        }
        sc.sources.push_back(std::move(src));
        return;
    }
    case TableRef::Derived: {
        refuseOrderWithoutTop(t->sub);
        o += '(';
        // src.derived points at this entry of derivedStore_, so the column list outlives this call
        // together with the Source that refers to it.
        auto &cols = derivedStore_.emplace_back();
        std::string body;
        // The subquery is emitted against sc.parent, not sc: its names resolve in the enclosing
        // query, not among this FROM's other sources. known comes back false when any of its
        // result columns could not be determined.
        const bool known = emitSelect(t->sub, sc.parent, body, cols);
        if (!t->columnNames.empty()) {
            // the column list names the columns: a first member without rows
            // gives the compound its names (and text its collation)
            if (t->columnNames.size() != cols.size())
                fail("'" + t->alias + (cols.size() > t->columnNames.size() ? "' 包含的列多于列列表中指定的列。"
                                                                          : "' 包含的列少于列列表中指定的列。"));
            // Example: column names (x, y) over a body whose columns are text and int give "SELECT
            // NULL COLLATE TSQL_CI AS "x", NULL AS "y" WHERE 0 UNION ALL SELECT * FROM (body)".
            // The empty first member sets the names, and cols takes them too.
            o += "SELECT ";
            for (size_t i = 0; i < cols.size(); ++i) {
                if (i)
                    o += ", ";
                o += cols[i].type.t == T::Text ? "NULL COLLATE TSQL_CI AS " : "NULL AS ";
                quoteIdent(o, t->columnNames[i]);
                cols[i].name = t->columnNames[i];
            }
            o += " WHERE 0 UNION ALL SELECT * FROM (" + body + ")";
        } else {
            o += body;
        }
        o += ')';
        Source src;
        src.derived = &cols;
        // A derived table whose columns are not all known is marked partial.
        src.partial = !known;
        if (!t->alias.empty()) {
            o += " AS ";
            quoteIdent(o, t->alias);
            src.alias = t->alias;
        }
        sc.sources.push_back(std::move(src));
        return;
    }
    case TableRef::Join: {
        // turnRightJoins is false when some derived table lacks an alias (see emitCore). In that
        // case the RIGHT join is written as it stands, through the general branch below.
        if (t->joinType == "RIGHT" && sc.turnRightJoins) {
            // the sources keep the written order (X's, then Y's): a bare *
            // and the names resolve as written
            std::string x, y;
            // Each side goes into its own string first, so its sources are pushed left then right
            // even though the text puts the right side first.
            emitTableRef(t->left, sc, x);
            emitTableRef(t->right, sc, y);
            o += y;
            o += " LEFT OUTER JOIN ";
            // A join on the left becomes the right operand of LEFT OUTER JOIN, so it needs
            // parentheses to keep its grouping.
            const bool nested = t->left->kind == TableRef::Join;
            if (nested)
                o += '(';
            o += x;
            if (nested)
                o += ')';
            o += " ON ";
            emitExpr(t->on, &sc, o);
            // This flag makes a bare * expand source by source in emitCoreBody, so the columns
            // keep the written order rather than the order of the rewritten join.
            sc.turnedRightJoin = true;
            return;
        }
        emitTableRef(t->left, sc, o);
        if (t->joinType == ",") {
            o += ", ";
        } else if (t->joinType == "INNER") {
            o += " INNER JOIN ";
        } else if (t->joinType == "CROSS") {
            o += " CROSS JOIN ";
        } else {
            // Any other type, for example LEFT or FULL, or RIGHT when not turned, is written as
            // "<type> OUTER JOIN".
            o += ' ';
            o += t->joinType;
            o += " OUTER JOIN ";
        }
        // Only a join on the right needs parentheses: the text reads left to right, so a join on
        // the left already groups as written.
        bool nested = t->right->kind == TableRef::Join;
        if (nested)
            o += '(';
        emitTableRef(t->right, sc, o);
        if (nested)
            o += ')';
        // Comma and CROSS joins have no ON condition.
        if (t->on) {
            o += " ON ";
            emitExpr(t->on, &sc, o);
        }
        return;
    }
    }
}

// A derived table without an alias: it cannot be named in a select list.
static bool hasUnnamedSource(const TableRef *t)
{
    if (!t)
        return false;
    // A join is unnamed if either side is; a bare table never counts.
    if (t->kind == TableRef::Join)
        return hasUnnamedSource(t->left) || hasUnnamedSource(t->right);
    return t->kind == TableRef::Derived && t->alias.empty();
}

// The 1-based position of the one select-list column named as the plain
// name x, else 0.
static size_t orderByOutputPosition(Expr *x, const std::vector<OutCol> &cols)
{
    // Example: with columns (a, b, A), "b" gives 2, while "a" matches twice and gives 0, so the
    // item is emitted as an expression. A qualified name always gives 0.
    Expr *u = unparen(x);
    if (u->kind != EK::Column || !u->qual.empty())
        return 0;
    size_t found = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (!iequals(cols[i].name, u->text))
            continue;
        if (found)
            return 0;
        found = i + 1;
    }
    return found;
}

// colsByPosition: cols are the emitted select list, one for one.
void Translator::emitOrderBy(const std::vector<OrderItem> &items, Scope *sc, std::string &o, bool compound,
                             const std::vector<OutCol> &cols, bool colsByPosition)
{
    if (items.empty())
        return;
    NoLift noLift(noLift_);
    o += " ORDER BY ";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            o += ", ";
        Expr *x = items[i].expr;
        // In a compound, a plain name or a number refers to the compound's result columns and is
        // written as it stands. Other expressions resolve in a child scope whose aliases are those
        // columns.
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
        } else if (const size_t k = colsByPosition ? orderByOutputPosition(x, cols) : 0) {
            // a plain name is first the select list's column of that name
            // ("SELECT d.a FROM d JOIN e … ORDER BY a"), written by position:
            // SQLite would look for it among the sources' columns
            o += std::to_string(k);
        } else {
            emitCollated(x, sc, o);
        }
        if (items[i].desc)
            o += " DESC";
    }
}

void Translator::emitLimit(Expr *limit, Expr *offset, Scope *sc, std::string &o)
{
    // An OFFSET is written only after a LIMIT; without a limit it is dropped here.
    if (!limit)
        return;
    o += " LIMIT ";
    emitExpr(limit, sc, o);
    if (offset) {
        o += " OFFSET ";
        emitExpr(offset, sc, o);
    }
}

void Translator::emitCore(SelectCore *c, Scope *parent, std::string &o, std::vector<OutCol> &cols,
                          bool &known, const std::vector<OrderItem> *orderBy, Expr *limit, Expr *offset,
                          std::vector<ItemSpan> *spans)
{
    // When the partial-groups rewrite succeeds, it has already written the whole query into o,
    // cols and spans.
    if (emitPartialGroups(c, parent, o, cols, known, orderBy, limit, offset, spans))
        return;
    Scope sc;
    sc.parent = parent;
    // RIGHT joins are turned into LEFT joins only when every derived table in the FROM has an
    // alias.
    sc.turnRightJoins = !hasUnnamedSource(c->from);
    std::string from;
    if (c->from) {
        // Windowed functions are refused anywhere inside the FROM.
        PlaceWindows refused(windowPlace_, WindowPlace::Refused);
        emitTableRef(c->from, sc, from);
    }
    emitCoreBody(c, sc, from, c->where, o, cols, known, orderBy, limit, offset, spans);
}

void Translator::emitCoreBody(SelectCore *c, Scope &sc, const std::string &from, Expr *where, std::string &o,
                              std::vector<OutCol> &cols, bool &known, const std::vector<OrderItem> *orderBy,
                              Expr *limit, Expr *offset, std::vector<ItemSpan> *spans, const std::string *groupByText,
                              const std::string *orderByText)
{
    o += "SELECT ";
    if (c->distinct)
        o += "DISTINCT ";
    for (size_t i = 0; i < c->items.size(); ++i) {
        if (i)
            o += ", ";
        const SelectItem &it = c->items[i];
        // Assignment and retrieval cannot be mixed. In the assigning core every item must assign,
        // and no other core may assign. Each value is wrapped to its variable's type; in live mode
        // it is also passed through tsql_assign with the item's position. An empty column and span
        // keep the positions aligned with the items.
        if (!it.assign.empty() || c == assignCore_) {
            if (c != assignCore_ || it.assign.empty())
                fail(kAssignWithRetrieval);
            size_t start = o.size();
            PlaceWindows allowed(windowPlace_, WindowPlace::Allowed);
            SqlType t = emitExpr(it.expr, &sc, o);
            wrapAssign(o, start, t, it.expr, assignTypes_[i]);
            if (assignLive_) {
                o.insert(start, "tsql_assign(" + std::to_string(i) + ", ");
                o += ')';
            }
            cols.push_back({});
            if (spans)
                spans->emplace_back();
            continue;
        }
        if (it.expr->kind == EK::Star) {
            if (it.expr->qual.empty()) {
                if (sc.sources.empty())
                    fail("必须指定要从中选择的表。");
                // After a turned RIGHT join, SQLite's * would put the right side's columns first,
                // so each source's columns are listed by alias instead.
                if (sc.turnedRightJoin) {
                    // each source's columns in the order the FROM was written
                    for (size_t k = 0; k < sc.sources.size(); ++k) {
                        if (k)
                            o += ", ";
                        quoteIdent(o, sc.sources[k].alias);
                        o += ".*";
                    }
                } else {
                    o += '*';
                }
                // Spans are padded with empty entries so there is still one per column. Entries
                // without an expression are skipped by the compound conversions in emitSelect.
                for (const Source &src : sc.sources)
                    addSourceColumns(src, cols, known);
                if (spans)
                    spans->resize(cols.size());
            } else {
                // A qualified star matches a source by alias or table name, and the last match
                // wins. With no match, the qualifier is written as it stands and the columns
                // become unknown.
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
                if (spans)
                    spans->resize(cols.size());
            }
            continue;
        }
        SqlType t;
        const size_t itemStart = o.size();
        {
            NoLift noLift(noLift_);
            PlaceWindows allowed(windowPlace_, WindowPlace::Allowed);
            t = emitCollated(it.expr, &sc, o);
        }
        // Each item's start and end offsets in o are recorded so that emitSelect can convert this
        // item in place when a compound mixes text and numbers.
        if (spans)
            spans->push_back({itemStart, o.size(), it.expr});
        OutCol oc;
        oc.type = t;
        if (it.hasAlias) {
            o += " AS ";
            quoteIdent(o, it.alias);
            oc.name = it.alias;
        } else {
            // An unaliased expression that is not a column gets an empty name; SELECT INTO later
            // names such a column colN.
            Expr *u = unparen(it.expr);
            // a name from \x01 on is the partial groups' own: no name
            if (u->kind == EK::Column && (u->text.empty() || u->text[0] != '\x01'))
                oc.name = u->text;
        }
        cols.push_back(std::move(oc));
    }
    if (c->from) {
        o += " FROM ";
        o += from;
    }
    // Windowed functions are refused from WHERE through HAVING and allowed again only for ORDER
    // BY.
    PlaceWindows refused(windowPlace_, WindowPlace::Refused);
    if (where) {
        o += " WHERE ";
        emitExpr(where, &sc, o);
    }
    // A GROUP BY text supplied by the caller replaces the query's own GROUP BY entirely.
    if (groupByText) {
        o += " GROUP BY ";
        o += *groupByText;
    } else if (!c->groupBy.empty()) {
        o += " GROUP BY ";
        NoLift noLift(noLift_);
        for (size_t i = 0; i < c->groupBy.size(); ++i) {
            if (i)
                o += ", ";
            // A text made from numbers or dates groups alike without the
            // collation (and faster): equal values are equal texts.
            const size_t start = o.size();
            const SqlType t = emitExpr(c->groupBy[i], &sc, o);
            if (!t.madeOfNumber)
                collate(o, start, t, c->groupBy[i]);
        }
    }
    if (c->having) {
        o += " HAVING ";
        emitExpr(c->having, &sc, o);
    }
    checkGrouping(c, sc, orderBy, cols);
    if (orderByText) {
        o += " ORDER BY ";
        o += *orderByText;
    } else if (orderBy && !orderBy->empty()) {
        sc.aliases = &cols;
        // Select-list positions match cols one for one only when they are known and no item is a
        // star or an assignment. Only then may a plain ORDER BY name be written as a position.
        const bool oneColumnPerItem =
            known && c != assignCore_
            && std::none_of(c->items.begin(), c->items.end(), [](const SelectItem &it) {
                   return it.expr->kind == EK::Star || !it.assign.empty();
               });
        PlaceWindows allowed(windowPlace_, WindowPlace::Allowed);
        emitOrderBy(*orderBy, &sc, o, false, cols, oneColumnPerItem);
    }
    emitLimit(limit, offset, &sc, o);
}

bool Translator::emitSelect(Select *s, Scope *parent, std::string &o, std::vector<OutCol> &cols)
{
    bool known = true;
    if (s->cores.size() == 1) {
        SelectCore *c = s->cores[0];
        if (c->topPercent)
            fail("不支持 TOP ... PERCENT。");
        // A core's TOP takes precedence over the statement's limit, and in that case the
        // statement's offset is not used.
        Expr *limit = c->top ? c->top : s->limit;
        emitCore(c, parent, o, cols, known, &s->orderBy, limit, c->top ? nullptr : s->offset);
        return known;
    }
    // each member's columns and where their expressions stand, for the
    // column types of the compound
    std::vector<std::vector<OutCol>> members;
    std::vector<std::vector<ItemSpan>> memberSpans;
    for (size_t i = 0; i < s->cores.size(); ++i) {
        SelectCore *c = s->cores[i];
        if (i) {
            o += ' ';
            o += s->ops[i - 1];
            o += ' ';
        }
        std::vector<OutCol> mc;
        std::vector<ItemSpan> spans;
        bool k = true;
        // A member with its own TOP, LIMIT or ORDER BY is wrapped in SELECT * FROM (...) so that
        // these apply to that member alone.
        if (c->top || c->limit || !c->orderBy.empty()) {
            o += "SELECT * FROM (";
            emitCore(c, parent, o, mc, k, &c->orderBy, c->top ? c->top : c->limit, nullptr, &spans);
            o += ')';
        } else {
            emitCore(c, parent, o, mc, k, nullptr, nullptr, nullptr, &spans);
        }
        // The first member gives the compound its names. Later members only fill in types where
        // the columns so far are NULL; for example, SELECT NULL UNION SELECT 1 takes its type from
        // the second member.
        if (i == 0) {
            cols = mc;
            known = k;
        } else if (k && mc.size() == cols.size()) {
            for (size_t j = 0; j < cols.size(); ++j)
                if (cols[j].type.t == T::Null)
                    cols[j].type = mc[j].type;
        }
        // A member is kept only when its columns and spans are complete. The conversions below run
        // only when every member was kept.
        if (k && mc.size() == cols.size() && spans.size() == mc.size()) {
            members.push_back(std::move(mc));
            memberSpans.push_back(std::move(spans));
        }
    }
    // a column where texts meet numbers has the number type of highest
    // precedence: the texts are converted to it
    if (members.size() == s->cores.size()) {
        std::vector<Conversion> list;
        for (size_t j = 0; j < cols.size(); ++j) {
            SqlType to{T::Null};
            bool text = false;
            for (const auto &m : members) {
                to = commonType(to, m[j].type);
                text = text || m[j].type.t == T::Text;
            }
            // Example: column j is text in one member and INT in another. commonType gives a
            // numeric type, so the text member's span goes onto the conversion list and the column
            // takes that type.
            if (!text || !to.numeric())
                continue;
            for (size_t i = 0; i < members.size(); ++i) {
                const ItemSpan &sp = memberSpans[i][j];
                if (members[i][j].type.t == T::Text && sp.e)
                    list.push_back({sp.start, sp.end, sp.e, to});
            }
            cols[j].type = to;
        }
        applyConversions(o, list, parent);
    }
    // The compound's ORDER BY and LIMIT come after all members and resolve in the parent scope.
    emitOrderBy(s->orderBy, parent, o, true, cols);
    emitLimit(s->limit, s->offset, parent, o);
    return known;
}

// SELECT @v = e [, @w = f] FROM ...: the values of the last row are
// assigned; no row leaves the variables as they were. When the items
// read a variable the statement assigns, every row assigns in turn.
void Translator::translateSelectAssign(Stmt *s, std::vector<Node> &out)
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
    // The live pass runs first. If no item read an assigned variable, its SQL is discarded and the
    // plain pass is used; a live read together with TOP or ORDER BY fails.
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

void Translator::translateSelect(Stmt *s, std::vector<Node> &out)
{
    Select *sel = s->select;
    SelectCore *first = sel->cores[0];
    for (const SelectItem &it : first->items)
        if (!it.assign.empty()) {
            translateSelectAssign(s, out);
            return;
        }
    if (!first->into.empty()) {
        // into is cleared before emitting so that the body is a plain SELECT. emitPartialGroups
        // refuses a core that still has an into.
        std::string into = first->into;
        first->into.clear();
        SqlStep insert;
        step_ = &insert;
        std::vector<OutCol> cols;
        std::string body;
        const bool known = emitSelect(sel, nullptr, body, cols);
        step_ = nullptr;
        auto tab = std::make_shared<CatTable>();
        tab->name = into;
        // Only names isTempName accepts may be created; any other name fails before any column is
        // examined.
        tab->temp = isTempName(into);
        if (!tab->temp)
            fail("SELECT INTO 只能创建临时表。");
        std::set<std::string> seen;
        for (size_t i = 0; i < cols.size(); ++i) {
            CatColumn c;
            // Example: an unnamed second column becomes "col2". Names are compared upper-cased, so
            // "A" and "a" count as a duplicate.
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
        // a table of columns not all known is left to run time when checked
        batchTables_[upper(into)] = known || !in_.bindCheck ? tab : nullptr;
        out.push_back(std::move(n));
        return;
    }
    SqlStep st;
    step_ = &st;
    // colsKnown records whether every result column's name and type was determined.
    st.colsKnown = emitSelect(sel, nullptr, st.sql, st.cols);
    step_ = nullptr;
    out.push_back(sqlNode(std::move(st), true));
}

} // namespace tovix::sql::detail
