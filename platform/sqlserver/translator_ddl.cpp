// DDL: CREATE TABLE / VIEW / PROCEDURE and DROP.
#include "platform/sqlserver/engine_errors.h"
#include "platform/sqlserver/translator_internal.h"

namespace tovix::sql::detail {

// Text columns get the TSQL_CI collation, so comparisons on them go through it; the temp flag has
// no effect on the output.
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

// A default is stored in the table's DDL, so its literals are written inline (NoLift). It is
// emitted into a throwaway step with an empty scope, and any parameter recorded in that step means
// a variable was referenced. wrapWrite converts the value toward the column's type.
std::string Translator::defaultSql(Expr *e, const SqlType &colType)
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
    // GETDATE() stays the connection's tsql_getdate(): defaults read the
    // database's clock like every other statement
    return o;
}

void Translator::translateCreateTable(TableDef *def, Stmt *s, std::vector<Node> &out)
{
    bool temp = isTempName(def->name);
    auto tab = tableFromDef(*def, temp);
    // identity column as the rowid when the key allows it
    int identityCol = -1;
    // If several columns are marked IDENTITY, the last one is used.
    for (size_t i = 0; i < def->columns.size(); ++i)
        if (def->columns[i].identity)
            identityCol = int(i);
    bool identityIsKey = false;
    if (identityCol >= 0) {
        const auto &ic = def->columns[size_t(identityCol)];
        // The identity becomes SQLite's rowid alias when there is no primary key, or when the key
        // is exactly that column. For example, "id int IDENTITY PRIMARY KEY" becomes "id INTEGER
        // PRIMARY KEY AUTOINCREMENT".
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
        // Primary-key columns are forced NOT NULL.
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
    // The key is written at table level only when the identity rowid does not already serve as the
    // key. Its columns are checked against the table built from the definition.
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
    // AUTOINCREMENT continues from sqlite_sequence, so storing seed-1 makes the first row take the
    // seed; for example, seed 100 stores 99 and the first row gets 100.
    if (identityCol >= 0 && identityIsKey && def->columns[size_t(identityCol)].identitySeed > 1) {
        SqlStep seed;
        seed.sql = std::string("INSERT INTO ") + (temp ? "temp." : "main.") + "sqlite_sequence(name, seq) VALUES (";
        quoteString(seed.sql, def->name);
        seed.sql += ", " + std::to_string(def->columns[size_t(identityCol)].identitySeed - 1) + ")";
        n.steps.push_back(std::move(seed));
    }
    // When the identity is not the key, a trigger fills a NULL identity with the column's maximum
    // plus one. On an empty table with seed 10, ifnull(NULL, 9) + 1 gives 10.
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
    // Only permanent tables take the write lock and keep their DDL text; temporary tables stay in
    // the session.
    if (!temp) {
        prog_->writesMain = true;
        prog_->hasDdl = true;
        n.ddl = stmtText(s);
    }
    // Recorded here, the table is visible to later statements of the same batch through
    // lookupTable.
    batchTables_[upper(def->name)] = tab;
    out.push_back(std::move(n));
}

// A view folds when it is a single plain SELECT from one non-temporary table or folded view. It
// may have no DISTINCT, TOP, ordering, grouping, INTO, aggregate or window function.
bool Translator::foldsIntoItsReader(const Select *v)
{
    if (!v || v->cores.size() != 1 || !v->orderBy.empty() || v->limit || v->offset)
        return false;
    const SelectCore *c = v->cores.front();
    if (c->distinct || c->top || !c->groupBy.empty() || c->having || !c->into.empty() || !c->from
        || c->from->kind != TableRef::Table)
        return false;
    for (const SelectItem &it : c->items)
        if (!it.expr || hasAggregate(it.expr) || hasWindow(it.expr))
            return false;
    const CatTable *t = lookupTable(c->from->name);
    return t && !t->temp && (!t->view || t->foldedView);
}

void Translator::translateCreateView(Stmt *s, std::vector<Node> &out)
{
    // The view's SQL is stored, so literals stay inline, and a parameter left in the step means a
    // variable was used.
    NoLift noLift(noLift_);
    refuseOrderWithoutTop(s->select);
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
    // An explicit column list must match the SELECT's column count, and it renames the catalogue's
    // columns too.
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
    tab->foldedView = foldsIntoItsReader(s->select);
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

void Translator::translateCreateProc(Stmt *s, std::vector<Node> &out)
{
    auto proc = std::make_shared<CatProcedure>();
    proc->name = s->procName;
    proc->params = s->params;
    // Each default becomes SQL text in paramDefaults ("" when none), and the expression pointer is
    // cleared so the catalogue keeps only the text.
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
    // Because a failing translate call returns null with err filled, only errors 207, 1033, 8120,
    // 8121 and 8127 refuse the procedure; any other failure is left to run time.
    if (!in_.stored) {
        // the columns of the tables that exist now are bound now, as SQL
        // Server's deferred name resolution leaves only missing tables to
        // run time: a column such a table lacks refuses the procedure, and
        // so do the refusals of binding (grouping, ORDER BY without TOP)
        TranslateInput body;
        body.catalog = in_.catalog;
        body.overlay = in_.overlay;
        for (const auto &pp : proc->params)
            body.variables.push_back({"@" + pp.name, variableType(pp.type)});
        body.procedure = true;
        body.bindCheck = true;
        TranslateError err;
        if (!translate(s->bodyText, body, err)) {
            const int number = errorNumberOfText(err.message);
            if (number == 207 || number == 1033 || number == 8120 || number == 8121 || number == 8127)
                fail(err.message);
        }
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

void Translator::translateDrop(Stmt *s, std::vector<Node> &out)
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
            // A temporary table dropped without IF EXISTS that is unknown to both the batch and
            // the overlay depends on the session, so the program is not cached.
            if (!s->ifExists) {
                auto it = batchTables_.find(upper(name));
                bool known = it != batchTables_.end() && it->second;
                if (!known && (!in_.overlay || !in_.overlay->tables.count(upper(name))))
                    prog_->cacheable = false;
            }
            // A null entry marks the table as dropped, so lookupTable returns null for it later in
            // the batch.
            batchTables_[upper(name)] = nullptr;
            out.push_back(std::move(n));
            continue;
        }
        Node n;
        n.kind = Node::DropObject;
        n.objectKind = s->objectKind;
        n.names.push_back(name);
        // A dropped procedure gets no SQL step; the node carries only its name and kind.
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

} // namespace tovix::sql::detail
