// The translator: a batch into a program of SQLite steps; the statements
// that are no query, write or DDL (control flow, variables, procedures).
#include "platform/sqlserver/engine_errors.h"
#include "platform/sqlserver/translator_internal.h"

#include <algorithm>

namespace tovix::sql::detail {

// Wraps an SQL step into a Node of kind Sql; query marks whether the step returns rows to the
// caller.
Node Translator::sqlNode(SqlStep &&step, bool query)
{
    Node n;
    n.kind = Node::Sql;
    n.step = std::move(step);
    n.isQuery = query;
    return n;
}

// Returns the statement's source slice, with the end clamped to the text length; when the end lies
// before the start, the slice runs to the end of the text (pos 10, endPos 5 gives text from 10 to
// the end).
std::string Translator::stmtText(Stmt *s)
{
    size_t a = s->pos, b = std::min<size_t>(s->endPos, text_.size());
    if (b < a)
        b = text_.size();
    return std::string(text_.substr(a, b - a));
}

// Turns a condition into a step that always yields 1 or 0. step_ points at the local st only while
// the expression is written, and is reset to null before st is returned.
SqlStep Translator::conditionStep(Expr *cond)
{
    SqlStep st;
    step_ = &st;
    st.sql = "SELECT CASE WHEN ";
    Scope sc;
    emitExpr(cond, &sc, st.sql);
    st.sql += " THEN 1 ELSE 0 END";
    step_ = nullptr;
    return st;
}

// Appends zero or more Nodes for one statement to out; IF, WHILE and blocks recurse into the
// nested node's children or alt. fail aborts the whole translation, and translate catches it.
void Translator::translateStmt(Stmt *s, std::vector<Node> &out)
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
    // TRUNCATE becomes a DELETE of the whole table; a temp table does not mark the program as
    // writing the main database.
    case Stmt::Truncate: {
        SqlStep st;
        st.sql = "DELETE FROM ";
        quoteIdent(st.sql, sqlName(s->target));
        st.verb = "DELETE";
        st.wholeTable = sqlName(s->target);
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
    // Temp-table indexes set neither writesMain nor hasDdl.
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
    // The source text is passed through unchanged and always counts as a DDL write.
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
        n.step = conditionStep(s->cond);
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
    // A table variable is created as a table named after the variable; a scalar is recorded in
    // vars_, where a repeated name takes the later type, so that SET and EXEC can check it and
    // know its type.
    case Stmt::Declare:
        for (auto &d : s->decls) {
            if (d.table) {
                d.table->name = d.name;
                translateCreateTable(d.table, s, out);
                continue;
            }
            // The type is resolved before the CURSOR check, so a cursor declaration is rejected
            // only after variableType has accepted its type.
            SqlType t = variableType(d.type);
            if (d.type.name == "CURSOR")
                fail("不支持游标。");
            Node n;
            n.kind = Node::Declare;
            n.var = d.name;
            n.type = t;
            // Without an initialiser, hasStep stays false and the node carries no step.
            if (d.init) {
                n.hasStep = true;
                n.step = valueStep(d.init, t);
            }
            vars_[d.name] = t;
            out.push_back(std::move(n));
        }
        return;
    // The variable must have been declared earlier in this translation; the value is converted to
    // its declared type.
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
        // Every EXEC, named or dynamic, marks the program as writing the main database.
        prog_->writesMain = true;
        if (!s->procName.empty()) {
            Node n;
            n.kind = Node::Exec;
            n.name = s->procName;
            // argNames, execArgs and steps grow together, so index i refers to the same argument
            // in all three.
            for (auto &a : s->args) {
                n.argNames.push_back(a.name);
                Node::ExecArg info;
                info.isDefault = a.isDefault;
                Expr *v = unparen(a.value);
                // An OUTPUT argument is bound back only when its value, with parentheses removed,
                // is a plain variable.
                if (a.output && v && v->kind == EK::Variable) {
                    info.outVar = v->text;
                    info.outType = varType(v->text);
                }
                n.execArgs.push_back(std::move(info));
                SqlStep st;
                if (a.value)
                    st = valueStep(a.value, {});
                else
                    st.sql = "SELECT NULL";
                n.steps.push_back(std::move(st));
            }
            // EXEC @rc = p: the return-value variable must be declared.
            if (!s->variable.empty()) {
                if (!vars_.count(s->variable))
                    fail("必须声明标量变量 \"" + s->variable + "\"。");
                n.var = s->variable;
                n.type = varType(s->variable);
            }
            out.push_back(std::move(n));
        } else {
            // Dynamic EXEC: the text to run is evaluated as a value step.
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
        // Every RAISERROR argument becomes one column of a single SELECT, in order:
        // RAISERROR('m',16,1) gives three columns.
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
        n.step = valueStep(s->disk, {}); // reads a snapshot: no write lock for the call
        out.push_back(std::move(n));
        return;
    }
    case Stmt::Return: {
        // RETURN with a value is allowed only when translating a procedure; the value is converted
        // to int.
        if (s->value && !in_.procedure)
            fail(kReturnValueText);
        Node n;
        n.kind = Node::Return;
        if (s->value) {
            n.hasStep = true;
            n.step = valueStep(s->value, SqlType{T::Int});
        }
        out.push_back(std::move(n));
        return;
    }
    // PRINT and no-op statements add no node.
    case Stmt::Print:
    case Stmt::Nop:
        return;
    case Stmt::While: {
        Node n;
        n.kind = Node::While;
        n.step = conditionStep(s->cond);
        // loopDepth_ is raised only around the body, so BREAK and CONTINUE are accepted inside
        // nested WHILE bodies and refused elsewhere.
        ++loopDepth_;
        translateStmt(s->thenStmt, n.children);
        --loopDepth_;
        out.push_back(std::move(n));
        return;
    }
    case Stmt::Break:
    case Stmt::Continue: {
        const bool isBreak = s->kind == Stmt::Break;
        if (loopDepth_ == 0)
            fail(isBreak ? "当 BREAK 语句不在 WHILE 语句的作用域内时，不能使用该语句。"
                         : "当 CONTINUE 语句不在 WHILE 语句的作用域内时，不能使用该语句。");
        Node n;
        n.kind = isBreak ? Node::Break : Node::Continue;
        out.push_back(std::move(n));
        return;
    }
    case Stmt::Tran: {
        Node n;
        n.kind = Node::Tran;
        n.objectKind = s->objectKind;
        n.name = s->target;
        out.push_back(std::move(n));
        return;
    }
    case Stmt::Isolation: {
        Node n;
        n.kind = Node::Isolation;
        // The statement's unique flag is what sets live on the node.
        n.live = s->unique;
        out.push_back(std::move(n));
        return;
    }
    case Stmt::IdentityInsert: {
        // The table must be known and have at least one identity column; the node keeps the
        // upper-cased SQLite name and the name as written.
        const CatTable *tab = lookupTable(s->target);
        if (!tab)
            fail("对象名 '" + s->target + "' 无效。");
        bool identity = false;
        for (const auto &c : tab->columns)
            identity = identity || c.identity;
        if (!identity)
            fail("表 '" + s->target + "' 没有标识属性。无法执行 SET 操作。");
        Node n;
        n.kind = Node::IdentityInsert;
        n.name = upper(sqlName(s->target));
        n.var = s->target;
        n.live = s->unique;
        out.push_back(std::move(n));
        return;
    }
    }
}

// Writes SELECT expr. start marks where the expression text begins, so wrapAssign converts only
// that part to a known target type; the single column is typed as the target, or as the
// expression's own type when the target is Unknown.
SqlStep Translator::valueStep(Expr *e, const SqlType &target)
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

// Both syntax errors and translation failures return null with error.message set, so a null result
// always comes with a message.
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
