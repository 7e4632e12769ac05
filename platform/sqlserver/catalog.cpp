/*
 * Maps T-SQL type names to catalogue types, to written text and to SQLite declared types, and
 * reads a declared type back by keyword search. It also looks up tables and procedures by
 * upper-cased name and builds a table entry from a CREATE TABLE definition. sqliteDeclType and
 * typeOfDecl work as a pair: the first keeps the T-SQL name inside the text it writes, so the
 * second can recover the type from a stored column.
 */
#include "platform/sqlserver/catalog.h"

#include "platform/sqlserver/lexer.h"

#include <cstdlib>

namespace tovix::sql::detail {

// Only ASCII a to z are folded, so every other byte must match exactly.
bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

SqlType typeOf(const TypeName &n)
{
    const std::string &s = n.name;
    SqlType t;
    if (s == "VARCHAR" || s == "CHAR" || s == "NVARCHAR" || s == "NCHAR" || s == "TEXT" || s == "NTEXT"
        || s == "SYSNAME" || s == "UNIQUEIDENTIFIER" || s == "XML") {
        t.t = T::Text;
        // An explicit length wins, (MAX) stored as -2 gives 0, and a bare CHAR, NCHAR, VARCHAR or
        // NVARCHAR gets 30. Example: VARCHAR(20) gives 20, VARCHAR(MAX) gives 0, VARCHAR gives 30.
        t.size = n.length > 0 ? n.length : (n.length == -2 ? 0 : ((s == "CHAR" || s == "NCHAR" || s == "VARCHAR" || s == "NVARCHAR") ? 30 : 0));
        t.unicode = s == "NCHAR" || s == "NVARCHAR" || s == "NTEXT";
        t.fixed = s == "CHAR" || s == "NCHAR";
        return t;
    }
    if (s == "INT" || s == "INTEGER" || s == "SMALLINT" || s == "TINYINT" || s == "BIGINT") {
        t.t = T::Int;
        // Sizes are decimal digit counts: BIGINT 19, SMALLINT 5, TINYINT 3, INT and INTEGER 10.
        t.size = s == "BIGINT" ? 19 : s == "SMALLINT" ? 5 : s == "TINYINT" ? 3 : 10;
        return t;
    }
    if (s == "BIT") {
        t.t = T::Bool;
        return t;
    }
    if (s == "DECIMAL" || s == "NUMERIC" || s == "DEC") {
        t.t = T::Decimal;
        // Missing precision gives 18 and missing scale gives 0, so DECIMAL(10) becomes (10,0).
        t.size = n.length > 0 ? n.length : 18;
        t.scale = n.scale >= 0 ? n.scale : 0;
        return t;
    }
    if (s == "MONEY" || s == "SMALLMONEY") {
        t.t = T::Decimal;
        t.size = 19;
        t.scale = 4;
        t.money = true;
        return t;
    }
    if (s == "FLOAT" || s == "REAL" || s == "DOUBLE") {
        t.t = T::Float;
        return t;
    }
    if (s == "DATETIME" || s == "SMALLDATETIME" || s == "DATE" || s == "DATETIME2" || s == "TIME") {
        t.t = T::DateTime;
        // Only SMALLDATETIME is marked in size; the other date and time types share size 0.
        t.size = s == "SMALLDATETIME" ? kSmallDateTime : 0;
        return t;
    }
    if (s == "IMAGE" || s == "VARBINARY" || s == "BINARY" || s == "TIMESTAMP" || s == "ROWVERSION") {
        t.t = T::Blob;
        return t;
    }
    // An unrecognised name falls through as T::Unknown.
    return t;
}

SqlType variableType(const TypeName &n)
{
    SqlType t = typeOf(n);
    // Only a missing length (-1) qualifies. Example: DECLARE @c VARCHAR gets size 1, while a
    // VARCHAR column gets 30 from typeOf and VARCHAR(MAX) keeps 0.
    if (n.length == -1 && (n.name == "CHAR" || n.name == "VARCHAR" || n.name == "NCHAR" || n.name == "NVARCHAR"))
        t.size = 1;
    return t;
}

std::string typeText(const TypeName &n)
{
    std::string r = n.name;
    // Example: length -2 gives VARCHAR(MAX), 18 and 2 give DECIMAL(18,2), and length -1 gives the
    // bare name even when a scale is set.
    if (n.length == -2)
        r += "(MAX)";
    else if (n.length >= 0) {
        r += '(';
        r += std::to_string(n.length);
        if (n.scale >= 0) {
            r += ',';
            r += std::to_string(n.scale);
        }
        r += ')';
    }
    return r;
}

std::string sqliteDeclType(const TypeName &n)
{
    SqlType t = typeOf(n);
    switch (t.t) {
    case T::Text:
        if (n.name == "TEXT" || n.name == "NTEXT" || n.name == "XML")
            return n.name;
        if (n.name == "UNIQUEIDENTIFIER" || n.name == "SYSNAME")
            return n.name + " TEXT";
        return n.length >= 0 ? typeText(n) : n.name;
    case T::Int:
        return n.name == "INTEGER" ? "INTEGER" : n.name;
    case T::Bool:
        return "BIT";
    case T::Decimal:
        // Example: DECIMAL(10,2) becomes "DECIMAL REAL(10,2)". That contains REAL, so SQLite gives
        // the column REAL affinity, and typeOfDecl matches DECIMAL and reads 10 and 2 back.
        return n.name + " REAL(" + std::to_string(t.size) + "," + std::to_string(t.scale) + ")";
    case T::Float:
        return n.name == "DOUBLE" ? "DOUBLE" : (n.name == "REAL" ? "REAL" : "FLOAT");
    case T::DateTime:
        // "DATETIME TEXT" gets TEXT affinity in SQLite, and typeOfDecl still finds DATE in it
        // first.
        return n.name + " TEXT";
    case T::Blob:
        return n.name + " BLOB";
    default:
        // An unknown name gets BLOB appended, which gives it BLOB affinity; an empty name gives an
        // empty declared type.
        return n.name.empty() ? std::string() : n.name + " BLOB";
    }
}

SqlType typeOfDecl(std::string_view decl)
{
    // The order of the tests settles overlapping words: DECIMAL, NUMERIC and MONEY come before INT
    // and REAL, and DATE and TIME before TEXT.
    std::string u = upper(decl);
    SqlType t;
    auto has = [&](const char *w) { return u.find(w) != std::string::npos; };
    if (u.empty())
        return t;
    if (has("DECIMAL") || has("NUMERIC") || has("MONEY")) {
        t.t = T::Decimal;
        t.size = 18;
        t.scale = has("MONEY") ? 4 : 0;
        t.money = has("MONEY");
        auto lp = u.find('(');
        if (lp != std::string::npos) {
            // atoi reads the digits after the first parenthesis and stops at the comma, so "MONEY
            // REAL(19,4)" gives size 19 and scale 4. Without parentheses, the defaults set above
            // stay.
            t.size = std::atoi(u.c_str() + lp + 1);
            auto comma = u.find(',', lp);
            if (comma != std::string::npos)
                t.scale = std::atoi(u.c_str() + comma + 1);
        }
        return t;
    }
    if (has("DATE") || has("TIME")) {
        t.t = T::DateTime;
        t.size = has("SMALLDATETIME") ? kSmallDateTime : 0;
        return t;
    }
    if (has("BIT") || has("BOOL")) {
        t.t = T::Bool;
        return t;
    }
    if (has("INT")) {
        t.t = T::Int;
        return t;
    }
    if (has("CHAR") || has("TEXT") || has("CLOB")) {
        t.t = T::Text;
        t.unicode = has("NCHAR") || has("NVARCHAR") || has("NTEXT");
        auto lp = u.find('(');
        if (lp != std::string::npos)
            t.size = std::atoi(u.c_str() + lp + 1);
        return t;
    }
    if (has("BLOB") || has("IMAGE") || has("BINARY")) {
        t.t = T::Blob;
        return t;
    }
    // FLOA and DOUB are prefixes, so FLOAT and DOUBLE match here.
    if (has("REAL") || has("FLOA") || has("DOUB")) {
        t.t = T::Float;
        return t;
    }
    return t;
}

int CatTable::find(std::string_view column) const
{
    // Linear scan with ASCII case folding; returns -1 when the column is absent.
    for (size_t i = 0; i < columns.size(); ++i)
        if (iequals(columns[i].name, column))
            return int(i);
    return -1;
}

const CatTable *Catalog::table(std::string_view name) const
{
    // Keys are stored upper-cased, so the name is folded the same way before the lookup.
    auto it = tables.find(upper(name));
    return it == tables.end() ? nullptr : it->second.get();
}

const CatProcedure *Catalog::procedure(std::string_view name) const
{
    auto it = procedures.find(upper(name));
    return it == procedures.end() ? nullptr : it->second.get();
}

std::shared_ptr<CatTable> tableFromDef(const TableDef &def, bool temp)
{
    auto t = std::make_shared<CatTable>();
    t->name = def.name;
    t->temp = temp;
    for (const auto &c : def.columns) {
        CatColumn cc;
        cc.name = c.name;
        cc.decl = c.type;
        cc.type = typeOf(c.type);
        // A primary-key column is NOT NULL even when not written so.
        cc.notNull = c.notNull || c.primaryKey;
        cc.identity = c.identity;
        cc.hasDefault = c.defaultValue != nullptr;
        t->columns.push_back(std::move(cc));
    }
    t->pkColumns = def.pkColumns;
    // Without a named constraint, the key is called PK_ plus the table name, for example
    // PK_Orders.
    t->pkName = def.pkName.empty() ? "PK_" + def.name : def.pkName;
    return t;
}

} // namespace tovix::sql::detail
