// INSERT, UPDATE and DELETE.
#include "platform/sqlserver/engine_errors.h"
#include "platform/sqlserver/translator_internal.h"

namespace tovix::sql::detail {

void Translator::translateInsert(Stmt *s, std::vector<Node> &out)
{
    const CatTable *tab = targetTable(s->target);
    if (s->execSource) {
        translateInsertExec(s, tab, out);
        return;
    }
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
        markIdentity(out.back(), tab, s->target, {});
        return;
    }
    if (!s->values.empty()) {
        // a single row may name DEFAULT: leave those columns out
        std::vector<bool> keep(names.size(), true);
        if (s->values.size() == 1)
            for (size_t i = 0; i < s->values[0].size() && i < keep.size(); ++i)
                if (!s->values[0][i])
                    keep[i] = false;
        for (auto &row : s->values) {
            if (names.empty() || row.size() == names.size())
                continue;
            if (s->columns.empty())
                fail(kColumnCountText);
            fail(row.size() > names.size()
                     ? "INSERT 语句中列的数目小于 VALUES 子句中指定的值的数目。VALUES 子句中值的数目必须与 INSERT 语句中指定的列的数目匹配。"
                     : "INSERT 语句中列的数目大于 VALUES 子句中指定的值的数目。VALUES 子句中值的数目必须与 INSERT 语句中指定的列的数目匹配。");
        }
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
        std::vector<std::string> given;
        for (size_t i = 0; i < names.size(); ++i)
            if (keep[i])
                given.push_back(names[i]);
        markIdentity(out.back(), tab, s->columns.empty() ? std::string() : s->target, given);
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
        if (!hasStar && s->columns.empty())
            fail(kColumnCountText);
        if (!hasStar)
            fail(std::string("INSERT 语句的选择列表包含的项") + (cols.size() < names.size() ? "少于" : "多于")
                 + "插入列表中的项。SELECT 语句中值的数目必须与 INSERT 语句中列的数目匹配。");
    }
    bool wrap = false;
    if (cols.size() == names.size())
        for (size_t i = 0; i < types.size(); ++i)
            if ((types[i].t == T::DateTime && cols[i].type.t != T::DateTime)
                || (isSmallDateTime(types[i]) && !isSmallDateTime(cols[i].type)) || mayNotFit(cols[i].type, types[i])
                || padded(types[i])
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
    markIdentity(out.back(), tab, s->columns.empty() ? std::string() : s->target, names);
}

// INSERT … EXEC: the procedure's or text's results, row by row, each value
// bound as "@\x05<k>" and converted for its column as INSERT … SELECT does.
void Translator::translateInsertExec(Stmt *s, const CatTable *tab, std::vector<Node> &out)
{
    if (!tab)
        fail("对象名 '" + s->target + "' 无效。");
    std::vector<std::string> names;
    std::vector<SqlType> types;
    if (!s->columns.empty()) {
        for (const auto &c : s->columns) {
            const int i = tab->find(c);
            if (i < 0)
                fail("列名 '" + c + "' 无效。");
            names.push_back(tab->columns[size_t(i)].name);
            types.push_back(tab->columns[size_t(i)].type);
        }
    } else {
        for (const auto &c : tab->columns) {
            if (c.identity)
                continue;
            names.push_back(c.name);
            types.push_back(c.type);
        }
    }
    Node n;
    n.kind = Node::InsertExec;
    translateStmt(s->execSource, n.children);
    SqlStep &st = n.step;
    st.verb = "INSERT";
    st.sql = "INSERT INTO ";
    quoteIdent(st.sql, sqlName(s->target));
    st.sql += " (";
    for (size_t k = 0; k < names.size(); ++k) {
        if (k)
            st.sql += ", ";
        quoteIdent(st.sql, names[k]);
    }
    st.sql += ") VALUES (";
    step_ = &st;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k)
            st.sql += ", ";
        st.params.push_back("@\x05" + std::to_string(k));
        const size_t start = st.sql.size();
        st.sql += "?" + std::to_string(st.params.size());
        wrapWrite(st.sql, start, SqlType{}, nullptr, types[k]);
    }
    step_ = nullptr;
    st.sql += ')';
    n.names = names;
    markIdentity(n, tab, s->columns.empty() ? std::string() : s->target, s->columns);
    out.push_back(std::move(n));
}

// An INSERT into a table with an IDENTITY column records the value it makes
// (@@IDENTITY, SCOPE_IDENTITY()); one that gives the column a value needs
// SET IDENTITY_INSERT … ON, and a column list to give it in. `target` is
// empty when the statement has no column list.
void Translator::markIdentity(Node &n, const CatTable *tab, const std::string &target,
                              const std::vector<std::string> &names)
{
    if (!tab)
        return;
    for (const CatColumn &c : tab->columns) {
        if (!c.identity)
            continue;
        n.identityTable = sqlName(tab->name);
        n.name = tab->name;
        n.identityIsRowid = tab->pkColumns.empty() || (tab->pkColumns.size() == 1 && iequals(tab->pkColumns[0], c.name));
        n.identityColumn = c.name;
        for (const std::string &name : names)
            n.explicitIdentity = n.explicitIdentity || iequals(name, c.name);
        n.identityWithoutColumnList = n.explicitIdentity && target.empty();
        return;
    }
}

// Finds a table reference by alias in a FROM tree.
TableRef *Translator::findAliasRef(TableRef *t, const std::string &name)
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

TableRef *Translator::findNameRef(TableRef *t, const std::string &name)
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

// Removes the leftmost table of an inner/comma join tree; the join
// conditions along its way are returned so they can move to WHERE, where
// the target's columns are in scope (a later join may name them too).
TableRef *Translator::removeLeftmost(TableRef *t, TableRef *target, std::vector<Expr *> &conds, bool &ok)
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
    t->on = nullptr;
    t->joinType = ",";
    t->left = l;
    return t;
}

void Translator::translateUpdate(Stmt *s, std::vector<Node> &out)
{
    for (const SetItem &item : s->sets)
        if (hasAggregate(item.value))
            fail("聚合不应出现在 UPDATE 语句的集合列表中。");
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
    if (!s->where && extraConds.empty() && !from)
        st.wholeTable = sqlName(realName);
    step_ = nullptr;
    out.push_back(sqlNode(std::move(st)));
}

// UPDATE t SET @v = e, col = f(@v) WHERE ...: a row loop in table order
void Translator::translateQuirky(Stmt *s, const CatTable *tab, const std::string &name, std::vector<Node> &out)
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
            if (!s->where)
                st.wholeTable = sqlName(name);
        }
        n.steps.push_back(std::move(st));
        n.quirky.push_back(qi);
    }
    step_ = nullptr;
    out.push_back(std::move(n));
}

void Translator::translateDelete(Stmt *s, std::vector<Node> &out)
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
        } else {
            st.wholeTable = sqlName(s->target);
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
    // DELETE t FROM t: no join narrows it
    if (!s->where && s->from->kind == TableRef::Table)
        st.wholeTable = sqlName(realName);
    step_ = nullptr;
    out.push_back(sqlNode(std::move(st)));
}

} // namespace tovix::sql::detail
