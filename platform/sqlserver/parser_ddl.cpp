// DDL: types, CREATE TABLE / VIEW / INDEX / PROCEDURE / TRIGGER, DROP.
#include "platform/sqlserver/parser_internal.h"

namespace tovix::sql::detail {

TypeName Parser::parseType()
{
    TypeName t;
    const Token &tk = cur();
    if (tk.kind != Tok::Ident && tk.kind != Tok::Quoted)
        fail();
    t.name = upper(tk.text);
    ++p;
    while (isOp(".")) { // sys.varchar
        ++p;
        t.name = upper(takeName(true));
    }
    // two-word types: double precision, national char varying ...
    if (t.name == "DOUBLE" && isWord("PRECISION")) {
        ++p;
        t.name = "FLOAT";
    }
    if (isOp("(")) {
        ++p;
        if (isWord("MAX")) {
            ++p;
            t.length = -2;
        } else {
            if (cur().kind != Tok::Number)
                fail();
            t.length = std::atoi(cur().text.c_str());
            ++p;
            if (acceptOp(",")) {
                if (cur().kind != Tok::Number)
                    fail();
                t.scale = std::atoi(cur().text.c_str());
                ++p;
            }
        }
        expectOp(")");
    }
    return t;
}

TableDef *Parser::parseTableBody(const std::string &name)
{
    TableDef *td = A->tableDef();
    td->name = name;
    expectOp("(");
    do {
        if (isOp(")"))
            break; // trailing comma
        if (isWord("CONSTRAINT") || isWord("PRIMARY") || isWord("UNIQUE") || isWord("FOREIGN")
            || isWord("CHECK") || isWord("INDEX")) {
            parseTableConstraint(td);
            continue;
        }
        ColumnDef c;
        c.name = takeName(true);
        c.type = parseType();
        parseColumnOptions(c, td);
        td->columns.push_back(std::move(c));
    } while (acceptOp(","));
    expectOp(")");
    // ON [PRIMARY], TEXTIMAGE_ON ...
    while (isWord("ON") || isWord("TEXTIMAGE_ON")) {
        ++p;
        takeName(true);
    }
    return td;
}

std::vector<std::string> Parser::parseNameList()
{
    std::vector<std::string> cols;
    expectOp("(");
    do {
        cols.push_back(takeName(true));
        if (!acceptWord("ASC"))
            acceptWord("DESC");
    } while (acceptOp(","));
    expectOp(")");
    return cols;
}

void Parser::skipParens()
{
    expectOp("(");
    int depth = 1;
    while (!atEnd() && depth > 0) {
        if (isOp("("))
            ++depth;
        else if (isOp(")"))
            --depth;
        ++p;
    }
}

void Parser::parseTableConstraint(TableDef *td)
{
    std::string cname;
    if (acceptWord("CONSTRAINT"))
        cname = takeName(true);
    if (acceptWord("PRIMARY")) {
        expectWord("KEY");
        if (!acceptWord("CLUSTERED"))
            acceptWord("NONCLUSTERED");
        td->pkName = cname;
        td->pkColumns = parseNameList();
        skipIndexOptions();
    } else if (acceptWord("UNIQUE")) {
        if (!acceptWord("CLUSTERED"))
            acceptWord("NONCLUSTERED");
        td->uniques.push_back({cname, parseNameList()});
        skipIndexOptions();
    } else if (acceptWord("FOREIGN")) {
        expectWord("KEY");
        parseNameList();
        expectWord("REFERENCES");
        takeObjectName(false);
        if (isOp("("))
            parseNameList();
        while (isWord("ON")) {
            ++p;
            ++p; // DELETE / UPDATE
            if (acceptWord("NO"))
                expectWord("ACTION");
            else if (!acceptWord("CASCADE")) {
                acceptWord("SET");
                ++p;
            }
        }
    } else if (acceptWord("CHECK")) {
        skipParens();
    } else if (acceptWord("DEFAULT")) {
        // CONSTRAINT DF_x DEFAULT (v) FOR col
        Expr *v = parseDefaultValue();
        expectWord("FOR");
        std::string col = takeName(true);
        for (auto &c : td->columns)
            if (ieq(upper(c.name), upper(col)))
                c.defaultValue = v;
    } else {
        fail();
    }
}

void Parser::skipIndexOptions()
{
    if (isWord("WITH") && isOp(peek(), "(")) {
        ++p;
        skipParens();
    }
    while (isWord("ON") && !isOp(peek(), "(")) {
        ++p;
        takeName(true);
    }
}

Expr *Parser::parseDefaultValue()
{
    return parseUnary();
}

void Parser::parseColumnOptions(ColumnDef &c, TableDef *td)
{
    for (;;) {
        if (acceptWord("NOT")) {
            expectWord("NULL");
            c.notNull = true;
        } else if (acceptWord("NULL")) {
        } else if (acceptWord("IDENTITY")) {
            c.identity = true;
            if (acceptOp("(")) {
                if (cur().kind == Tok::Number)
                    c.identitySeed = std::atoll(cur().text.c_str());
                parseExpr();
                if (acceptOp(","))
                    parseExpr();
                expectOp(")");
            }
        } else if (isWord("CONSTRAINT")) {
            ++p;
            std::string cname = takeName(true);
            if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                if (!acceptWord("CLUSTERED"))
                    acceptWord("NONCLUSTERED");
                c.primaryKey = true;
                td->pkName = cname;
                td->pkColumns = {c.name};
            } else if (acceptWord("DEFAULT")) {
                c.defaultValue = parseDefaultValue();
            } else if (acceptWord("UNIQUE")) {
                td->uniques.push_back({cname, {c.name}});
            } else if (acceptWord("CHECK")) {
                skipParens();
            } else {
                fail();
            }
        } else if (acceptWord("PRIMARY")) {
            expectWord("KEY");
            if (!acceptWord("CLUSTERED"))
                acceptWord("NONCLUSTERED");
            c.primaryKey = true;
            td->pkColumns = {c.name};
        } else if (acceptWord("UNIQUE")) {
            c.unique = true;
        } else if (acceptWord("DEFAULT")) {
            c.defaultValue = parseDefaultValue();
        } else if (acceptWord("COLLATE")) {
            takeName(true);
        } else if (acceptWord("CHECK")) {
            skipParens();
        } else if (acceptWord("REFERENCES")) {
            takeObjectName(false);
            if (isOp("("))
                parseNameList();
        } else if (acceptWord("ROWGUIDCOL")) {
        } else {
            break;
        }
    }
}

Stmt *Parser::parseCreate()
{
    auto pos = cur().pos;
    ++p; // CREATE
    if (acceptWord("TABLE")) {
        Stmt *s = mkStmt(Stmt::CreateTable, pos);
        s->target = takeObjectName(false);
        s->table = parseTableBody(s->target);
        return s;
    }
    if (acceptWord("VIEW")) {
        Stmt *s = mkStmt(Stmt::CreateView, pos);
        s->target = takeObjectName(false);
        if (isOp("(") )
            s->columns = parseNameList();
        expectWord("AS");
        size_t bodyStart = cur().pos;
        s->select = parseSelect();
        s->sourceText = std::string(src.substr(bodyStart, toks[p].pos - bodyStart));
        return s;
    }
    if (acceptWord("PROC") || acceptWord("PROCEDURE")) {
        Stmt *s = mkStmt(Stmt::CreateProcedure, pos);
        s->procName = takeObjectName(false);
        bool paren = acceptOp("(");
        while (cur().kind == Tok::Variable) {
            ProcParam pp;
            pp.name = lower(cur().text.substr(1));
            ++p;
            acceptWord("AS");
            pp.type = parseType();
            if (acceptOp("=")) {
                pp.defaultValue = parseUnary();
                pp.hasDefault = true;
            }
            pp.output = acceptWord("OUTPUT") || acceptWord("OUT");
            s->params.push_back(pp);
            if (!acceptOp(","))
                break;
        }
        if (paren)
            expectOp(")");
        if (acceptWord("WITH")) {
            takeName(true);
        }
        expectWord("AS");
        s->sourceText = std::string(src.substr(pos));
        s->bodyText = std::string(src.substr(cur().pos));
        skipSemicolons();
        while (!atEnd()) {
            s->body.push_back(parseStatement());
            skipSemicolons();
        }
        return s;
    }
    if (isWord("TRIGGER")) {
        // SQLite trigger: the rest of the batch as written
        Stmt *s = mkStmt(Stmt::CreateNative, pos);
        s->sourceText = std::string(src.substr(pos));
        p = toks.size() - 1;
        return s;
    }
    bool unique = acceptWord("UNIQUE");
    if (!acceptWord("CLUSTERED"))
        acceptWord("NONCLUSTERED");
    if (acceptWord("INDEX")) {
        Stmt *s = mkStmt(Stmt::CreateIndex, pos);
        s->unique = unique;
        s->indexName = takeName(true);
        expectWord("ON");
        s->target = takeObjectName(false);
        s->columns = parseNameList();
        skipIndexOptions();
        return s;
    }
    fail();
}

Stmt *Parser::parseDrop()
{
    Stmt *s = mkStmt(Stmt::Drop, cur().pos);
    ++p; // DROP
    if (acceptWord("TABLE"))
        s->objectKind = "TABLE";
    else if (acceptWord("VIEW"))
        s->objectKind = "VIEW";
    else if (acceptWord("PROC") || acceptWord("PROCEDURE"))
        s->objectKind = "PROCEDURE";
    else if (acceptWord("INDEX"))
        s->objectKind = "INDEX";
    else if (acceptWord("TRIGGER"))
        s->objectKind = "TRIGGER";
    else
        fail();
    if (isWord("IF") && isWord(peek(), "EXISTS")) {
        p += 2;
        s->ifExists = true;
    }
    s->columns.push_back(takeObjectName(false));
    if (s->objectKind == "INDEX" && acceptWord("ON"))
        s->target = takeObjectName(false);
    while (acceptOp(","))
        s->columns.push_back(takeObjectName(false));
    return s;
}

} // namespace tovix::sql::detail
