// Statements: INSERT, UPDATE, DELETE, IF, DECLARE, SET, EXEC, RAISERROR, BACKUP.
#include "platform/sqlserver/parser_internal.h"

#include <array>

namespace tovix::sql::detail {

Stmt *Parser::mkStmt(Stmt::Kind k, std::uint32_t pos)
{
    // Sets only kind and pos; parseStatement later overwrites pos and adds endPos for every
    // statement it parses.
    Stmt *s = A->stmt();
    s->kind = k;
    s->pos = pos;
    return s;
}

void Parser::skipSemicolons()
{
    // Consumes zero or more consecutive ";" tokens, so a statement separator is never required.
    while (acceptOp(";")) {
    }
}

Stmt *Parser::parseStatement()
{
    // Held across the whole statement, including bodies that IF, WHILE and BEGIN blocks parse
    // recursively through this method.
    DepthGuard g(*this);
    // Taken before parsing, so pos is the first token of the statement even when the inner parser
    // moved p.
    const Token &t = cur();
    Stmt *s = parseStatementInner();
    s->pos = t.pos;
    // endPos is the end of the last consumed token: its position plus its raw length. For "PRINT
    // 1" with "1" at 6, endPos is 7. The p > 0 test keeps the index from going below zero.
    s->endPos = toks[p > 0 ? p - 1 : 0].pos + std::uint32_t(toks[p > 0 ? p - 1 : 0].raw.size());
    return s;
}

Stmt *Parser::parseStatementInner()
{
    const Token &t = cur();
    // A "(" is an Op token, so a parenthesised SELECT must be tested before the identifier check
    // below.
    if (t.kind == Tok::Op && t.raw == "(" && startsSelectInParens()) {
        Stmt *s = mkStmt(Stmt::Select, t.pos);
        s->select = parseSelect();
        return s;
    }
    if (t.kind != Tok::Ident)
        fail();
    // Keywords match without case because the raw text is uppercased first.
    std::string kw = upper(t.raw);
    if (kw == "SELECT") {
        Stmt *s = mkStmt(Stmt::Select, t.pos);
        s->select = parseSelect();
        return s;
    }
    if (kw == "WITH")
        fail(); // common table expressions are not supported
    if (kw == "INSERT")
        return parseInsert();
    if (kw == "UPDATE")
        return parseUpdate();
    if (kw == "DELETE")
        return parseDelete();
    if (kw == "CREATE")
        return parseCreate();
    if (kw == "DROP")
        return parseDrop();
    if (kw == "IF")
        return parseIf();
    if (kw == "BEGIN" || kw == "SAVE") {
        // "BEGIN TRAN" and "SAVE TRAN" are transactions; p += 2 skips both words. objectKind keeps
        // "BEGIN" or "SAVE". A following non-reserved identifier is the optional name, which SAVE
        // requires.
        if (isWord(peek(), "TRAN") || isWord(peek(), "TRANSACTION")) {
            p += 2;
            Stmt *s = mkStmt(Stmt::Tran, t.pos);
            s->objectKind = kw;
            if (cur().kind == Tok::Ident && !isReserved(cur().raw))
                s->target = takeName(true);
            if (kw == "SAVE" && s->target.empty())
                fail();
            return s;
        }
        // SAVE is only valid with TRAN; a lone BEGIN opens a block that runs to its matching END.
        if (kw == "SAVE")
            fail();
        ++p;
        Stmt *s = mkStmt(Stmt::Block, t.pos);
        skipSemicolons();
        // Nested blocks work because an inner BEGIN consumes its own END; running out of tokens
        // before END fails.
        while (!isWord("END")) {
            if (atEnd())
                fail();
            s->body.push_back(parseStatement());
            skipSemicolons();
        }
        ++p; // END
        return s;
    }
    if (kw == "COMMIT" || kw == "ROLLBACK") {
        ++p;
        Stmt *s = mkStmt(Stmt::Tran, t.pos);
        s->objectKind = kw;
        // After TRAN or TRANSACTION a name may follow; otherwise an optional WORK is swallowed.
        if (acceptWord("TRAN") || acceptWord("TRANSACTION")) {
            if (cur().kind == Tok::Ident && !isReserved(cur().raw))
                s->target = takeName(true);
        } else {
            acceptWord("WORK");
        }
        return s;
    }
    if (kw == "WHILE") {
        ++p;
        Stmt *s = mkStmt(Stmt::While, t.pos);
        s->cond = parseExpr();
        skipSemicolons();
        // The loop body is one statement; several need a BEGIN ... END block.
        s->thenStmt = parseStatement();
        return s;
    }
    if (kw == "BREAK" || kw == "CONTINUE") {
        ++p;
        return mkStmt(kw == "BREAK" ? Stmt::Break : Stmt::Continue, t.pos);
    }
    if (kw == "DECLARE")
        return parseDeclare();
    if (kw == "SET")
        return parseSet();
    if (kw == "EXEC" || kw == "EXECUTE")
        return parseExec();
    if (kw == "RAISERROR")
        return parseRaiserror();
    if (kw == "BACKUP")
        return parseBackup();
    if (kw == "RETURN") {
        ++p;
        Stmt *s = mkStmt(Stmt::Return, t.pos);
        // The value is optional and omitted when the next token ends the statement. In "IF @x = 1
        // RETURN ELSE ...", RETURN gets no value and ELSE is left for parseIf.
        if (!atEnd() && !isOp(";") && !startsStatement() && !isWord("END") && !isWord("ELSE"))
            s->value = parseExpr();
        return s;
    }
    if (kw == "PRINT") {
        ++p;
        Stmt *s = mkStmt(Stmt::Print, t.pos);
        s->value = parseExpr();
        return s;
    }
    if (kw == "TRUNCATE") {
        ++p;
        expectWord("TABLE");
        Stmt *s = mkStmt(Stmt::Truncate, t.pos);
        s->target = takeObjectName(false);
        return s;
    }
    fail();
}

bool Parser::startsStatement() const
{
    const Token &t = cur();
    if (t.kind != Tok::Ident)
        return false;
    // The same 24 keywords parseStatementInner dispatches on. RETURN and EXEC use the list to see
    // where a statement without a ";" ends; ieq makes the match case-insensitive.
    static constexpr std::array kStarts = {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE",
                                           "DROP", "IF", "BEGIN", "DECLARE", "SET", "EXEC",
                                           "EXECUTE", "RAISERROR", "BACKUP", "RETURN",
                                           "PRINT", "TRUNCATE", "COMMIT", "WITH", "WHILE",
                                           "BREAK", "CONTINUE", "ROLLBACK", "SAVE"};
    for (const char *k : kStarts)
        if (ieq(t.raw, k))
            return true;
    return false;
}

Stmt *Parser::parseInsert()
{
    Stmt *s = mkStmt(Stmt::Insert, cur().pos);
    ++p; // INSERT
    // INTO is optional.
    acceptWord("INTO");
    s->target = takeObjectName(true);
    // A "(" that begins a SELECT is the row source, not a column list, so "INSERT t (SELECT ...)"
    // reaches the select branch.
    if (isOp("(") && !startsSelectInParens()) {
        ++p;
        do {
            // Only the last part of a qualified column survives: "t.col" is stored as "col".
            s->columns.push_back(takeName(true));
            // t.col in a column list
            while (acceptOp("."))
                s->columns.back() = takeName(true);
        } while (acceptOp(","));
        expectOp(")");
    }
    if (acceptWord("VALUES")) {
        do {
            expectOp("(");
            std::vector<Expr *> row;
            do {
                // A DEFAULT entry is stored as a nullptr slot in the row; row lengths are not
                // compared here.
                if (isWord("DEFAULT")) {
                    ++p;
                    row.push_back(nullptr);
                } else {
                    row.push_back(parseExpr());
                }
            } while (acceptOp(","));
            expectOp(")");
            s->values.push_back(std::move(row));
        } while (acceptOp(","));
        return s;
    }
    // Both DEFAULT and VALUES must be present; DEFAULT alone falls through to fail.
    if (isWord("DEFAULT") && isWord(peek(), "VALUES")) {
        p += 2;
        s->defaultValues = true;
        return s;
    }
    if (isWord("SELECT") || isOp("(")) {
        s->select = parseSelect();
        return s;
    }
    // The EXEC source is parsed as a full Exec statement and kept in execSource.
    if (isWord("EXEC") || isWord("EXECUTE")) {
        s->execSource = parseExec();
        return s;
    }
    fail();
}

Stmt *Parser::parseUpdate()
{
    Stmt *s = mkStmt(Stmt::Update, cur().pos);
    ++p; // UPDATE
    // TOP must be followed by a parenthesised expression.
    if (isWord("TOP")) {
        ++p;
        expectOp("(");
        s->top = parseExpr();
        expectOp(")");
    }
    s->target = takeObjectName(true);
    // A table hint after the target is parsed into a throwaway TableRef and dropped.
    if (isWord("WITH") && isOp(peek(), "(")) {
        TableRef dummy;
        parseTableAlias(&dummy);
    }
    expectWord("SET");
    do {
        SetItem it;
        const Token &t = cur();
        // A variable target is lowercased. The form "@v = col = expr" also records the column in
        // alsoColumn, keeping that token's text as written.
        if (t.kind == Tok::Variable) {
            it.isVariable = true;
            it.column = lower(t.text);
            ++p;
            expectOp("=");
            // SET @v = col = expr
            if ((cur().kind == Tok::Ident || cur().kind == Tok::Quoted) && isOp(peek(), "=")) {
                it.alsoColumn = cur().text;
                p += 2;
            }
            it.value = parseExpr();
        } else {
            // With several dots, qual holds only the part just before the last: for "a.b.c", qual
            // is "b" and column is "c".
            std::string name = takeName(true);
            while (acceptOp(".")) {
                it.qual = name;
                name = takeName(true);
            }
            it.column = name;
            const Token &op = cur();
            // A compound assignment arrives as an operator token followed by a separate "=" token.
            // "SET qty -= 2" becomes Binary "-" over Column qty and 2.
            if (op.kind == Tok::Op && (op.raw == "+" || op.raw == "-" || op.raw == "*" || op.raw == "/")
                && isOp(peek(), "=")) {
                // col += e
                p += 2;
                Expr *colRef = mk(EK::Column, t.pos);
                colRef->text = name;
                colRef->qual = it.qual;
                Expr *e = mk(EK::Binary, op.pos);
                e->op = std::string(op.raw);
                e->args = {colRef, parseExpr()};
                it.value = e;
            } else {
                expectOp("=");
                // DEFAULT becomes a nullptr value; NULL is parsed by parseExpr like any other
                // value.
                if (isWord("DEFAULT") || isWord("NULL")) {
                    if (isWord("DEFAULT")) {
                        ++p;
                        it.value = nullptr;
                    } else {
                        it.value = parseExpr();
                    }
                } else {
                    it.value = parseExpr();
                }
            }
        }
        s->sets.push_back(it);
    } while (acceptOp(","));
    // FROM and WHERE are both optional but are accepted only in this order.
    if (acceptWord("FROM"))
        s->from = parseFrom();
    if (acceptWord("WHERE"))
        s->where = parseExpr();
    return s;
}

Stmt *Parser::parseDelete()
{
    Stmt *s = mkStmt(Stmt::Delete, cur().pos);
    ++p; // DELETE
    if (isWord("TOP")) {
        ++p;
        expectOp("(");
        s->top = parseExpr();
        expectOp(")");
    }
    // The first FROM is optional. A second FROM after the target, as in "DELETE FROM t FROM t JOIN
    // u ...", gives the join source.
    acceptWord("FROM");
    s->target = takeObjectName(true);
    if (acceptWord("FROM"))
        s->from = parseFrom();
    if (acceptWord("WHERE"))
        s->where = parseExpr();
    return s;
}

Stmt *Parser::parseIf()
{
    Stmt *s = mkStmt(Stmt::If, cur().pos);
    ++p; // IF
    s->cond = parseExpr();
    skipSemicolons();
    s->thenStmt = parseStatement();
    // The position is saved before skipping semicolons. Without an ELSE they are given back, so
    // the caller's own skipSemicolons still sees them.
    size_t save = p;
    skipSemicolons();
    if (acceptWord("ELSE")) {
        skipSemicolons();
        s->elseStmt = parseStatement();
    } else {
        p = save;
    }
    return s;
}

Stmt *Parser::parseDeclare()
{
    Stmt *s = mkStmt(Stmt::Declare, cur().pos);
    ++p; // DECLARE
    do {
        // Every declared item must start with a variable token.
        if (cur().kind != Tok::Variable)
            fail();
        Stmt::Decl d;
        // Names are lowercased, matching the lowercasing in SET and EXEC.
        d.name = lower(cur().text);
        ++p;
        acceptWord("AS");
        // A TABLE type parses a table body under the variable's name; only scalar types accept "=
        // init".
        if (isWord("TABLE")) {
            ++p;
            d.table = parseTableBody(d.name);
        } else {
            d.type = parseType();
            if (acceptOp("="))
                d.init = parseExpr();
        }
        s->decls.push_back(std::move(d));
    } while (acceptOp(","));
    return s;
}

Stmt *Parser::parseSet()
{
    auto pos = cur().pos;
    ++p; // SET
    if (cur().kind == Tok::Variable) {
        Stmt *s = mkStmt(Stmt::SetVar, pos);
        s->variable = lower(cur().text);
        ++p;
        const Token &op = cur();
        // "SET @v += e" is rewritten as "@v + e", as UPDATE does for columns.
        if (op.kind == Tok::Op && (op.raw == "+" || op.raw == "-" || op.raw == "*" || op.raw == "/")
            && isOp(peek(), "=")) {
            p += 2;
            Expr *v = mk(EK::Variable, op.pos);
            v->text = s->variable;
            Expr *e = mk(EK::Binary, op.pos);
            e->op = std::string(op.raw);
            e->args = {v, parseExpr()};
            s->value = e;
            return s;
        }
        expectOp("=");
        s->value = parseExpr();
        return s;
    }
    if (isWord("IDENTITY_INSERT")) {
        ++p;
        Stmt *s = mkStmt(Stmt::IdentityInsert, pos);
        s->target = takeObjectName(true);
        // unique is reused as the flag for ON; OFF leaves it false.
        if (acceptWord("ON"))
            s->unique = true;
        else
            expectWord("OFF");
        return s;
    }
    if (isWord("TRANSACTION")) {
        ++p;
        Stmt *s = mkStmt(Stmt::Isolation, pos);
        expectWord("ISOLATION");
        expectWord("LEVEL");
        // The isolation level is checked but not kept; only SNAPSHOT sets unique.
        if (acceptWord("READ")) {
            if (!acceptWord("COMMITTED"))
                expectWord("UNCOMMITTED");
        } else if (acceptWord("REPEATABLE")) {
            expectWord("READ");
        } else if (acceptWord("SNAPSHOT")) {
            s->unique = true;
        } else {
            expectWord("SERIALIZABLE");
        }
        return s;
    }
    // SET NOCOUNT ON, SET ANSI_NULLS ON, SET DATEFORMAT ymd ...
    if (cur().kind == Tok::Ident) {
        // A generic "SET option value" such as "SET NOCOUNT ON" needs an identifier or a number as
        // the value. It is discarded as a Nop; any other value token fails.
        ++p;
        const Token &v = cur();
        if (v.kind == Tok::Ident || v.kind == Tok::Number) {
            ++p;
            return mkStmt(Stmt::Nop, pos);
        }
    }
    fail();
}

Stmt *Parser::parseExec()
{
    Stmt *s = mkStmt(Stmt::Exec, cur().pos);
    ++p; // EXEC
    // "EXEC (expr)" runs dynamic SQL: the expression is kept in value and no procedure name is
    // read.
    if (isOp("(")) {
        // EXEC ('dynamic sql')
        ++p;
        s->value = parseExpr();
        expectOp(")");
        return s;
    }
    // "EXEC @rc = proc" stores the lowercased variable that receives the return code.
    if (cur().kind == Tok::Variable && isOp(peek(), "=")) {
        // EXEC @rc = proc
        s->variable = lower(cur().text);
        p += 2;
    }
    s->procName = takeObjectName(false);
    // With no arguments the statement ends here. A following statement keyword also ends it,
    // unless "=" comes right after that keyword.
    if (isOp(";") || atEnd() || isWord("END") || isWord("ELSE")
        || (startsStatement() && !isOp(peek(), "=")))
        return s;
    for (;;) {
        ExecArg a;
        if (cur().kind == Tok::Variable && isOp(peek(), "=")) {
            // Argument names drop their first character through substr(1), unlike the return
            // variable above.
            a.name = lower(cur().text.substr(1));
            p += 2;
        }
        if (isWord("DEFAULT")) {
            ++p;
            a.value = nullptr;
            a.isDefault = true;
        } else if (cur().kind == Tok::Ident && !isReserved(cur().raw) && !isOp(peek(), "(")
                   && !isOp(peek(), ".")) {
            // bare word: a character string
            Expr *e = mk(EK::String, cur().pos);
            e->text = cur().text;
            ++p;
            a.value = e;
        } else {
            a.value = parseExpr();
        }
        if (acceptWord("OUTPUT") || acceptWord("OUT"))
            a.output = true;
        s->args.push_back(a);
        // The argument list ends at the first argument not followed by a comma.
        if (!acceptOp(","))
            break;
    }
    return s;
}

Stmt *Parser::parseRaiserror()
{
    Stmt *s = mkStmt(Stmt::Raiserror, cur().pos);
    ++p;
    expectOp("(");
    do {
        // At least one argument is parsed inside the parentheses; their count is not checked here.
        s->raiseArgs.push_back(parseExpr());
    } while (acceptOp(","));
    expectOp(")");
    // WITH options are read as names and discarded.
    if (acceptWord("WITH")) {
        do {
            takeName(true);
        } while (acceptOp(","));
    }
    return s;
}

Stmt *Parser::parseBackup()
{
    Stmt *s = mkStmt(Stmt::Backup, cur().pos);
    ++p;
    // DATABASE or LOG is required but not recorded.
    if (!acceptWord("DATABASE"))
        expectWord("LOG");
    // A variable database name is skipped, leaving target empty.
    if (cur().kind == Tok::Variable) {
        ++p;
    } else {
        s->target = takeName(true);
    }
    expectWord("TO");
    expectWord("DISK");
    expectOp("=");
    s->disk = parsePrimary();
    if (acceptWord("WITH")) {
        // Each WITH option may carry "= value"; both option and value are discarded.
        do {
            takeName(true);
            if (acceptOp("="))
                parsePrimary();
        } while (acceptOp(","));
    }
    return s;
}

} // namespace tovix::sql::detail
