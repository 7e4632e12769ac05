#pragma once
// Binder and emitter: turns a parsed batch into a program of SQLite
// statements and control steps. The translator never executes anything.
#include "platform/sqlserver/catalog.h"
#include "platform/sqlserver/lexer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::detail {

struct OutCol {
    std::string name;
    SqlType type;
};

// One SQLite statement with its variable bindings (?1..?n) and, for queries,
// the static types of its result columns.
struct SqlStep {
    std::string sql;
    std::vector<std::string> params; // variable names (lower case, with '@')
    std::vector<OutCol> cols;
    bool colsKnown = false;
    const char *verb = "";           // INSERT / UPDATE / DELETE for error texts
    std::string wholeTable;          // UPDATE / DELETE of every row of this table (no WHERE, TRUNCATE)
};

struct Node {
    enum Kind : std::uint8_t {
        Sql,          // step; query when isQuery
        If,           // step = condition (one row, 0/1); children = then; alt = else
        Block,        // children
        Declare,      // var, type, step (initial value) when hasStep
        SetVar,       // var, type, step
        Exec,         // name, args (steps), argNames, execArgs; var: the return status's variable
        ExecDynamic,  // step evaluates the text to run
        Raise,        // step evaluates the arguments
        Backup,       // step evaluates the file name
        Quirky,       // steps[0] selects rowids; items
        SelectAssign, // SELECT @v = e ...: step; quirky = the variables; live: step assigns row by row
        CreateTemp,   // steps: create (+ insert); table
        DropTemp,     // names
        CreateTable,  // steps; table; ddl
        CreateView,   // steps; table; ddl
        CreateProc,   // proc; ddl
        DropObject,   // steps; names; objectKind
        Return,       // step (the status) when hasStep
        Nop,
        While,        // step = condition (one row, 0/1); children = body
        Break,
        Continue,
        Tran,         // objectKind: BEGIN / COMMIT / ROLLBACK / SAVE; name: the transaction or savepoint
        IdentityInsert, // name: the table (upper case); var: as written; live: ON
        InsertExec,   // children: the EXEC; step: inserts one row from the variables "@\x05<k>"; names: columns
        Isolation,    // live: SNAPSHOT, else any other level
    } kind = Nop;
    bool isQuery = false;
    bool hasStep = false;
    bool live = false;
    SqlStep step;
    std::vector<SqlStep> steps;
    std::vector<Node> children;
    std::vector<Node> alt;
    std::string var;
    SqlType type;
    std::string name;
    std::vector<std::string> argNames;
    std::vector<std::string> names;
    std::string objectKind;
    std::shared_ptr<const CatTable> table;
    std::shared_ptr<const CatProcedure> proc;
    std::string ddl;
    struct QuirkyItem {
        std::string var;       // set this variable
        SqlType varType;
        bool column = false;   // run steps[i] as an update
    };
    std::vector<QuirkyItem> quirky;
    // EXEC: per argument, DEFAULT written, and the variable an OUTPUT
    // argument gets back ("" none) with its type
    struct ExecArg {
        bool isDefault = false;
        std::string outVar;
        SqlType outType;
    };
    std::vector<ExecArg> execArgs;
    // INSERT into a table with an IDENTITY column: the table's SQLite name and
    // the column ("" when none; empty column: the identity is the rowid), and
    // whether the statement gives the column a value (IDENTITY_INSERT must be
    // ON for that table)
    std::string identityTable;
    std::string identityColumn;
    bool identityIsRowid = false;
    bool explicitIdentity = false;
    bool identityWithoutColumnList = false;
};

// A literal of the text bound as a parameter, so that texts of one shape
// share the program (parameters named "\x03<index into Program::lifts>").
struct Lift {
    enum Conv : std::uint8_t {
        AsWritten,       // the literal's own value (decimals as text, cast to REAL)
        IntFromText,     // text for an int column: its integer, else no binding
        DateFromText,    // text for a datetime: its canonical form, else no binding
        TextFromNumber,  // a number for a text column: as written
    };
    std::uint32_t literal = 0; // index among the text's literals
    bool negate = false;       // a number written after a '-'
    Conv conv = AsWritten;
    // written to a char/varchar(fit) column (unicode: nchar/nvarchar): blanks
    // past the length dropped; a value that does not fit gets no binding;
    // pad (char/nchar): padded with blanks to the length
    int fit = 0;
    bool unicode = false;
    bool pad = false;
};

struct Program {
    std::vector<Node> nodes;
    std::vector<Lift> lifts;
    bool writesMain = false;   // needs the write lock
    bool cacheable = true;     // independent of the session's temporary tables
    bool hasDdl = false;
};

// Tables visible to one translation besides the shared catalogue: the
// session's temporary tables and objects created earlier in the call.
struct Overlay {
    std::map<std::string, std::shared_ptr<const CatTable>> tables; // upper name
    std::map<std::string, std::shared_ptr<const CatProcedure>> procedures;
    std::vector<std::string> droppedTables;                        // upper names
};

struct TranslateInput {
    const Catalog *catalog = nullptr;
    const Overlay *overlay = nullptr;
    // variables declared before the text runs (procedure parameters)
    std::vector<std::pair<std::string, SqlType>> variables;
    // appended to table variable names (@t) so nested scopes keep their own
    std::string tableVarSuffix;
    // the text is a stored procedure's body: RETURN may give a status
    bool procedure = false;
    // the text's literals (shapeOf): literals in expressions become
    // parameters (Program::lifts); null: literals are written into the SQL
    const std::vector<Literal> *literals = nullptr;
    // a definition read back from the database: what was refused when it
    // was created (ORDER BY without TOP, grouping, a procedure's columns) is
    // not asked again
    bool stored = false;
    // a procedure's body checked when it is created: a column that a table
    // of the catalogue lacks fails (msg 207); tables that do not exist yet
    // are left to run time
    bool bindCheck = false;
};

struct TranslateError {
    std::string message;
};

// Translates a batch. Returns null and fills error on failure.
std::shared_ptr<const Program> translate(std::string_view text, const TranslateInput &input,
                                         TranslateError &error);

// Canonical datetime text of a literal, or empty when it is not a date.
std::string normaliseDateLiteral(std::string_view text);

// SQLite text of a T-SQL type for a column of a table the engine creates.
std::string columnSql(const std::string &name, const TypeName &type, bool temp);

} // namespace tovix::sql::detail
