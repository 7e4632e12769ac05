#pragma once
// Syntax tree of a SQL Server batch. Nodes live in the batch's arena and are
// referred to by plain pointers.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tovix::sql::detail {

// A T-SQL type as written: varchar(20), decimal(18,2), int ...
struct TypeName {
    std::string name;   // upper case: VARCHAR, DECIMAL, INT ...
    int length = -1;    // length or precision; -2 for (max)
    int scale = -1;
    bool empty() const { return name.empty(); }
};

struct Select;
struct Expr;
struct WindowSpec;

struct OrderItem {
    Expr *expr = nullptr;
    bool desc = false;
};

enum class EK : std::uint8_t {
    Null,
    Number,
    String,
    Blob,      // 0x literal; text holds the hexadecimal digits
    Column,    // [qual.]name
    Star,      // * or qual.*
    Variable,  // @name
    Unary,     // op: NOT, -, +, ~
    Binary,    // op: OR AND = <> < > <= >= + - * / % LIKE ||
    IsNull,    // args[0] IS [NOT] NULL
    Between,   // args[0] [NOT] BETWEEN args[1] AND args[2]
    InList,    // args[0] [NOT] IN (args[1..])
    InSelect,  // args[0] [NOT] IN (sub)
    Exists,    // [NOT] EXISTS (sub)
    Subquery,  // (sub) as a value
    Function,  // name(args), aggregates too
    CountStar, // COUNT(*)
    Convert,   // CONVERT(type, args[0] [, args[1] style]) and CAST
    Case,      // CASE [args[0] when hasBase] WHEN..THEN.. [ELSE] END
    Paren,     // (args[0])
};

struct Expr {
    EK kind = EK::Null;
    bool neg = false;      // NOT LIKE / IS NOT NULL / NOT IN / NOT BETWEEN / NOT EXISTS
    bool distinct = false; // aggregate DISTINCT
    bool hasBase = false;  // simple CASE
    bool hasElse = false;
    std::string op;        // operator (upper case) or function name (upper case)
    std::string text;      // literal text, column name, variable name
    std::string qual;      // column / star qualifier (may be a #temp name)
    std::vector<Expr *> args;
    Select *sub = nullptr;
    TypeName type;         // CONVERT / CAST target
    WindowSpec *over = nullptr; // a windowed function: its OVER (...)
    std::uint32_t pos = 0;
};

// One end of a window frame: UNBOUNDED PRECEDING, n PRECEDING, CURRENT ROW,
// n FOLLOWING, UNBOUNDED FOLLOWING.
struct FrameBound {
    enum Kind : std::uint8_t { UnboundedPreceding, Preceding, CurrentRow, Following, UnboundedFollowing };
    Kind kind = CurrentRow;
    std::string offset; // n, an unsigned integer
};

// OVER ([PARTITION BY ...] [ORDER BY ...] [ROWS|RANGE frame]).
struct WindowSpec {
    std::vector<Expr *> partitionBy;
    std::vector<OrderItem> orderBy;
    std::string unit; // ROWS or RANGE; empty without a frame
    FrameBound start;
    FrameBound end;   // CURRENT ROW when the frame gives its start only
    std::uint32_t pos = 0;
    std::uint32_t framePos = 0;
};

struct TableRef {
    enum Kind : std::uint8_t { Table, Derived, Join } kind = Table;
    std::string name;      // table name (#x, @x, plain); last part of a dotted name
    std::string alias;
    Select *sub = nullptr;
    std::vector<std::string> columnNames; // (SELECT …) AS s (a, b)
    std::string indexHint; // WITH (INDEX(name))
    // Join
    std::string joinType;  // INNER LEFT RIGHT FULL CROSS ,
    TableRef *left = nullptr;
    TableRef *right = nullptr;
    Expr *on = nullptr;
    std::uint32_t pos = 0;
};

struct SelectItem {
    Expr *expr = nullptr;
    std::string alias;
    bool hasAlias = false;
    std::string assign; // SELECT @v = expr: the variable (lower case)
};

struct SelectCore {
    bool distinct = false;
    Expr *top = nullptr;
    bool topPercent = false;
    std::vector<SelectItem> items;
    std::string into;      // SELECT ... INTO name
    TableRef *from = nullptr;
    Expr *where = nullptr;
    std::vector<Expr *> groupBy;
    Expr *having = nullptr;
    // ORDER BY / LIMIT written on this member before a UNION (only with TOP)
    std::vector<OrderItem> orderBy;
    Expr *limit = nullptr;
};

struct Select {
    std::vector<SelectCore *> cores;
    std::vector<std::string> ops; // UNION, UNION ALL, EXCEPT, INTERSECT between cores
    std::vector<OrderItem> orderBy;
    Expr *limit = nullptr;        // LIMIT n (local-store dialect)
    Expr *offset = nullptr;
    std::uint32_t pos = 0;
};

struct ColumnDef {
    std::string name;
    TypeName type;
    bool notNull = false;
    bool identity = false;
    long long identitySeed = 1;
    Expr *defaultValue = nullptr;
    bool primaryKey = false;
    bool unique = false;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::string pkName;              // CONSTRAINT name of the primary key
    std::vector<std::string> pkColumns;
    struct Unique {
        std::string name;
        std::vector<std::string> columns;
    };
    std::vector<Unique> uniques;
};

struct SetItem {
    std::string qual;
    std::string column;   // column name, or @variable when isVariable
    bool isVariable = false;
    std::string alsoColumn; // SET @v = col = expr
    Expr *value = nullptr;
};

struct ExecArg {
    std::string name;   // @name without '@' (lower case), empty when positional
    Expr *value = nullptr;
    bool output = false;
    bool isDefault = false; // DEFAULT: the parameter's default
};

struct ProcParam {
    std::string name;   // without '@', lower case
    TypeName type;
    Expr *defaultValue = nullptr;
    bool hasDefault = false;
    bool output = false;
};

struct Stmt {
    enum Kind : std::uint8_t {
        Select,
        Insert,
        Update,
        Delete,
        CreateTable,
        CreateView,
        CreateIndex,
        CreateProcedure,
        CreateNative,   // statement passed to SQLite as written (triggers)
        Drop,
        If,
        Block,
        Declare,
        SetVar,
        Exec,
        Raiserror,
        Backup,
        Return,
        Print,
        Nop,
        Truncate,
        While,          // cond, thenStmt (the body)
        Break,
        Continue,
        Tran,           // objectKind: BEGIN / COMMIT / ROLLBACK / SAVE; target: the name
        IdentityInsert, // SET IDENTITY_INSERT target ON (unique) / OFF
        Isolation,      // SET TRANSACTION ISOLATION LEVEL …; unique: SNAPSHOT
    } kind = Nop;
    std::uint32_t pos = 0;
    std::uint32_t endPos = 0;

    // SELECT / INSERT ... SELECT / CREATE VIEW / view body
    detail::Select *select = nullptr;

    // INSERT / UPDATE / DELETE / DROP / CREATE INDEX / TRUNCATE target
    std::string target;
    std::string targetAlias;
    std::vector<std::string> columns;             // INSERT column list, index columns
    std::vector<std::vector<Expr *>> values;      // INSERT VALUES rows
    Stmt *execSource = nullptr;                   // INSERT ... EXEC
    bool defaultValues = false;
    std::vector<SetItem> sets;                    // UPDATE
    TableRef *from = nullptr;                     // UPDATE/DELETE ... FROM
    Expr *where = nullptr;
    Expr *top = nullptr;

    // CREATE TABLE / DECLARE @t TABLE
    TableDef *table = nullptr;
    bool unique = false;                          // CREATE UNIQUE INDEX
    std::string indexName;
    std::string objectKind;                       // DROP TABLE / VIEW / PROCEDURE / INDEX
    bool ifExists = false;

    // IF / WHILE
    Expr *cond = nullptr;
    Stmt *thenStmt = nullptr;
    Stmt *elseStmt = nullptr;
    std::vector<Stmt *> body;                     // BEGIN ... END, procedure body

    // DECLARE
    struct Decl {
        std::string name;    // @name, lower case
        TypeName type;
        Expr *init = nullptr;
        TableDef *table = nullptr;
    };
    std::vector<Decl> decls;

    // SET @v = e; EXEC @v = proc: the variable of the return status
    std::string variable;
    Expr *value = nullptr;

    // EXEC / CREATE PROCEDURE
    std::string procName;
    std::vector<ExecArg> args;
    std::vector<ProcParam> params;
    std::string sourceText;                       // text of a procedure / view / native statement
    std::string bodyText;                         // procedure statements after AS

    // RAISERROR(msg, severity, state, args...)
    std::vector<Expr *> raiseArgs;

    // BACKUP DATABASE name TO DISK = e
    Expr *disk = nullptr;
};

// Owns all nodes of one parsed batch.
struct Arena {
    std::deque<Expr> exprs;
    std::deque<TableRef> tables;
    std::deque<SelectCore> cores;
    std::deque<Select> selects;
    std::deque<Stmt> stmts;
    std::deque<TableDef> tableDefs;
    std::deque<WindowSpec> windows;

    Expr *expr() { return &exprs.emplace_back(); }
    WindowSpec *window() { return &windows.emplace_back(); }
    TableRef *table() { return &tables.emplace_back(); }
    SelectCore *core() { return &cores.emplace_back(); }
    detail::Select *select() { return &selects.emplace_back(); }
    Stmt *stmt() { return &stmts.emplace_back(); }
    TableDef *tableDef() { return &tableDefs.emplace_back(); }
};

struct Batch {
    std::unique_ptr<Arena> arena = std::make_unique<Arena>();
    std::vector<Stmt *> stmts;
};

} // namespace tovix::sql::detail
