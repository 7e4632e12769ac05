#pragma once
// The type catalogue: tables, views and temporary tables with their T-SQL
// column types, and stored procedure scripts.
#include "platform/sqlserver/ast.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovix::sql::detail {

enum class T : std::uint8_t { Unknown, Null, Text, Int, Decimal, Float, DateTime, Bool, Blob };

struct SqlType {
    T t = T::Unknown;
    int size = 0;    // text length, decimal precision, integer precision (0: int's 10), or kSmallDateTime
    int scale = -1;  // decimal scale
    bool money = false; // money / smallmoney (a decimal(19,4) of its own precedence)
    bool unicode = false; // nchar/nvarchar/ntext: size counts characters, not code page bytes
    bool fixed = false;   // char/nchar: a variable's value is padded with blanks to size
    bool madeOfNumber = false; // a text converted from a number or a date: the same text for the same value
    bool numeric() const { return t == T::Int || t == T::Decimal || t == T::Float || t == T::Bool; }
};

// SqlType::size of a smalldatetime (a datetime kept to the minute).
inline constexpr int kSmallDateTime = 1;
inline bool isSmallDateTime(const SqlType &t) { return t.t == T::DateTime && t.size == kSmallDateTime; }

// Maps a written type name to its catalogue type.
SqlType typeOf(const TypeName &name);
// The type of a declared variable or parameter: char/varchar/nchar/nvarchar
// without a length hold one character, as SQL Server's DECLARE has it.
SqlType variableType(const TypeName &name);
// The SQLite declared type of a column: keeps the T-SQL name and gives the
// right affinity (TEXT / INTEGER / REAL / BLOB).
std::string sqliteDeclType(const TypeName &name);
// Catalogue type of a SQLite declared type as written by sqliteDeclType.
SqlType typeOfDecl(std::string_view decl);
std::string typeText(const TypeName &name);

bool iequals(std::string_view a, std::string_view b);

struct CatColumn {
    std::string name;
    TypeName decl;
    SqlType type;
    bool notNull = false;
    bool identity = false;
    bool hasDefault = false;
};

struct CatTable {
    std::string name;
    bool view = false;
    bool temp = false;     // #temp or @table variable
    // A view SQLite folds into the query that reads it: one SELECT of one
    // table (or of such a view) without join, grouping, aggregate, DISTINCT,
    // TOP or window. A query grouping over it reads that table's indexes.
    bool foldedView = false;
    std::vector<CatColumn> columns;
    std::string pkName;
    std::vector<std::string> pkColumns;
    int find(std::string_view column) const;
};

struct CatProcedure {
    std::string name;
    std::vector<ProcParam> params; // defaults are parsed again on use
    std::vector<std::string> paramDefaults; // literal text of defaults ("" none)
    std::string body;              // statements after AS
    std::string ddl;               // CREATE PROCEDURE text as written
};

// Case-insensitive map from object name to entry. Copy-on-write snapshots
// are shared between sessions.
struct Catalog {
    std::unordered_map<std::string, std::shared_ptr<const CatTable>> tables; // key: upper name
    std::unordered_map<std::string, std::shared_ptr<const CatProcedure>> procedures;

    const CatTable *table(std::string_view name) const;
    const CatProcedure *procedure(std::string_view name) const;
};

// Builds the catalogue entry of a CREATE TABLE definition.
std::shared_ptr<CatTable> tableFromDef(const TableDef &def, bool temp);

} // namespace tovix::sql::detail
