#pragma once
// The translator's class, shared by its sources: translator.cpp (the batch and
// its statements), translator_bind.cpp (names, variables, parameters),
// translator_expr.cpp (expressions), translator_types.cpp (literal types,
// conversions on write), translator_dates.cpp, translator_select.cpp,
// translator_dml.cpp (INSERT, UPDATE, DELETE) and translator_ddl.cpp.
// Private to the translator.
#include "platform/sqlserver/functions.h"
#include "platform/sqlserver/parser.h"
#include "platform/sqlserver/translator.h"

#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::detail {

struct Failure {
    std::string message;
};

// text between quote characters, each quote inside doubled
inline void quoteWith(std::string &o, std::string_view text, char quote)
{
    o += quote;
    for (size_t q; (q = text.find(quote)) != std::string_view::npos; text.remove_prefix(q + 1)) {
        o.append(text.data(), q + 1);
        o += quote;
    }
    o.append(text);
    o += quote;
}

inline void quoteIdent(std::string &o, std::string_view name) { quoteWith(o, name, '"'); }

inline void quoteString(std::string &o, std::string_view text) { quoteWith(o, text, '\''); }

inline Expr *unparen(Expr *e)
{
    while (e && e->kind == EK::Paren)
        e = e->args[0];
    return e;
}

// The parameter name of a literal bound as a parameter: "\x03<slot>".
// (Appended, not prefixed: GCC 12 misreads a literal + string as an
// overlapping copy.)
inline std::string liftParamName(int slot)
{
    std::string name(1, '\x03');
    name += std::to_string(slot);
    return name;
}

inline bool isTempName(std::string_view n) { return !n.empty() && (n[0] == '#' || n[0] == '@'); }

// Decimal literal scale ("1.50" -> 2), -1 for integers.
int literalScale(std::string_view s);
bool hasExponent(std::string_view s);
// The type of a number literal as SQL Server gives it.
SqlType numberType(std::string_view s);
// An integer's text without blanks, '+' and leading zeros; false when it is
// no integer of at most 18 digits.
bool trimInt(std::string_view text, std::string &out);

struct Source {
    std::string alias;          // name used to qualify (alias or table name)
    std::string tableName;      // real table name when a table
    const CatTable *table = nullptr;
    const std::vector<OutCol> *derived = nullptr;
    bool partial = false;       // a derived table of which some columns are unknown
    bool known() const { return table || (derived && !partial); }
};

struct Scope {
    Scope *parent = nullptr;
    std::vector<Source> sources;
    const std::vector<OutCol> *aliases = nullptr; // select list, for ORDER BY
    // X RIGHT JOIN Y ON c is written Y LEFT JOIN X ON c, so that SQLite can
    // narrow Y by the WHERE first (a query whose sources all have a name)
    bool turnRightJoins = false;
    bool turnedRightJoin = false; // one was turned: a bare * is written per source
};

class Translator {
public:
    Translator(std::string_view text, const TranslateInput &in)
        : text_(text), in_(in)
    {
        for (const auto &v : in.variables)
            vars_[v.first] = v.second;
    }

    std::shared_ptr<Program> run(const Batch &batch)
    {
        prog_ = std::make_shared<Program>();
        for (Stmt *s : batch.stmts)
            translateStmt(s, prog_->nodes);
        return prog_;
    }

private:
    std::string_view text_;
    const TranslateInput &in_;
    std::shared_ptr<Program> prog_;
    std::map<std::string, SqlType> vars_;
    std::map<std::string, std::shared_ptr<const CatTable>> batchTables_; // upper name; null = dropped
    std::deque<std::vector<OutCol>> derivedStore_;
    SqlStep *step_ = nullptr;
    int uniq_ = 0;
    int loopDepth_ = 0; // WHILE bodies being translated
    // SELECT @v = ...: the core that assigns, and whether its variables are
    // read and written live (tsql_var / tsql_assign) row by row
    SelectCore *assignCore_ = nullptr;
    bool assignLive_ = false;
    std::vector<std::string> assignVars_;
    std::vector<SqlType> assignTypes_;
    bool assignRead_ = false;
    // Literals become parameters outside these places (result columns take
    // their names and types from them; ORDER BY 1 names a column; DDL).
    int noLift_ = 0;
    struct NoLift {
        explicit NoLift(int &n) : n_(n) { ++n_; }
        ~NoLift() { --n_; }
        int &n_;
    };
    // The last literal made a parameter: o[start, end) is its marker.
    struct {
        size_t start = 0, end = 0;
        int slot = -1;
        size_t param = 0;   // ?param
        std::string marker; // as written
    } lastLift_;

    [[noreturn]] void fail(std::string msg) { throw Failure{std::move(msg)}; }

    // Where a windowed function may stand: in a query's select list and
    // ORDER BY, not inside an aggregate or another windowed function.
    enum class WindowPlace : std::uint8_t { Refused, Allowed, InAggregate };
    WindowPlace windowPlace_ = WindowPlace::Refused;
    struct PlaceWindows {
        PlaceWindows(WindowPlace &place, WindowPlace now) : place_(place), saved_(place) { place_ = now; }
        ~PlaceWindows() { place_ = saved_; }
        PlaceWindows(const PlaceWindows &) = delete;
        PlaceWindows &operator=(const PlaceWindows &) = delete;
        WindowPlace &place_;
        WindowPlace saved_;
    };

    // The translator as the built-in functions' emitters see it, in one scope.
    class Writer final : public ExprWriter {
    public:
        Writer(Translator &t, Scope *sc) : t_(t), sc_(sc) {}
        SqlType expr(Expr *e, std::string &o) override { return t_.emitExpr(e, sc_, o); }
        void toDate(std::string &o, size_t start, Expr *e, SqlType &t) override
        {
            t_.normaliseDateOperand(o, start, e, t);
        }
        void literal(std::string &o, std::string_view text) override { quoteString(o, text); }
        void over(Expr *call, std::string &o) override { t_.emitOver(call->over, sc_, o); }
        void raise(std::string message) override { t_.fail(std::move(message)); }

    private:
        Translator &t_;
        Scope *sc_;
    };

    void emitStringLiteral(std::string &o, std::string_view text) { quoteString(o, text); }

    static constexpr const char *kAssignWithRetrieval = "向变量赋值的 SELECT 语句不能与数据检索操作结合使用。";

    // translator.cpp: statements: the batch, control flow, variables and procedures
    Node sqlNode(SqlStep &&step, bool query = false);
    std::string stmtText(Stmt *s);
    void translateStmt(Stmt *s, std::vector<Node> &out);
    SqlStep valueStep(Expr *e, const SqlType &target);
    // The step that answers 1 when an IF's or a WHILE's condition holds.
    SqlStep conditionStep(Expr *cond);

    // translator_bind.cpp: binding and name resolution: tables, variables, columns, literals made parameters
    std::string sqlName(const std::string &name) const;
    const CatTable *lookupTable(const std::string &name);
    // translator_ddl.cpp: a view's query SQLite folds into its reader's (CatTable::foldedView)
    bool foldsIntoItsReader(const Select *v);
    static bool isGlobal(const std::string &name);
    void bindVariable(std::string &o, const std::string &name);
    bool liftLiteral(Expr *e, std::string &o);
    Lift *liftAt(const std::string &o, size_t start);
    SqlType varType(const std::string &name);
    SqlType resolveColumn(Expr *e, Scope *sc, std::string &o);
    static bool findColumn(const Source &src, std::string_view col, SqlType &t);
    static SqlType columnType(const Source &src, std::string_view col);
    static bool isColumnExpr(Expr *e);
    const CatTable *targetTable(const std::string &name);

    // translator_expr.cpp: expressions: operators, CASE, collation, arithmetic types
    static bool hasAggregate(const Expr *e);
    // A windowed function in e, outside its subqueries.
    static bool hasWindow(const Expr *e);
    // An aggregate call, windowed or not: checks where it stands, writes it
    // (a windowed one with its OVER through emitOver).
    SqlType emitAggregate(Expr *e, Scope *sc, std::string &o);
    void emitOver(WindowSpec *w, Scope *sc, std::string &o);
    static bool givesOneRow(const Select *s);
    static void collate(std::string &o, size_t start, const SqlType &t, Expr *e);
    SqlType emitCollated(Expr *e, Scope *sc, std::string &o);
    SqlType emitExpr(Expr *e, Scope *sc, std::string &o);
    static bool isCompare(const std::string &op);
    SqlType emitBinary(Expr *e, Scope *sc, std::string &o);
    SqlType arithmetic(std::string &o, size_t start, SqlType lt, SqlType rt, char op);
    SqlType emitCase(Expr *e, Scope *sc, std::string &o);
    void textToNumber(std::string &o, size_t start, size_t end, Expr *e, const SqlType &to, Scope *sc);
    struct Conversion {
        size_t start, end;
        Expr *e;
        SqlType to;
    };
    // An operand as emitted: o[start, end) from e, of type t.
    struct Operand {
        size_t start, end;
        Expr *e;
        SqlType t;
    };
    static SqlType numberAmong(std::span<const Operand> operands);
    static void textsAsNumbers(std::span<const Operand> operands, const SqlType &to, std::vector<Conversion> &out);
    void applyConversions(std::string &o, std::vector<Conversion> &list, Scope *sc);
    void compareAsNumbers(std::string &o, std::span<const Operand> operands, Scope *sc);
    static std::string incompatibleText(const SqlType &a, const SqlType &b, const std::string &op);

    // translator_types.cpp: typing: literal types and values converted to a column or variable type
    static bool mayNotFit(const SqlType &from, const SqlType &to);
    // A char(n)/nchar(n) column: what is written is padded with blanks to n.
    static bool padded(const SqlType &to);
    void fitLiteral(std::string &o, size_t start, const std::string &text, const SqlType &to);
    void wrapWrite(std::string &o, size_t start, SqlType from, Expr *e, const SqlType &to, bool column = true);
    void wrapAssign(std::string &o, size_t start, SqlType from, Expr *e, const SqlType &to);
    static std::string declForType(const SqlType &t);

    // translator_dates.cpp: dates: datetime operands and literals
    void normaliseDateOperand(std::string &o, size_t start, Expr *e, SqlType &t);
    void normaliseInto(std::string &o, const std::string &part, Expr *e, SqlType &t);

    // translator_select.cpp: SELECT and FROM
    void addSourceColumns(const Source &src, std::vector<OutCol> &cols, bool &known);
    void emitTableRef(TableRef *t, Scope &sc, std::string &o);
    void emitOrderBy(const std::vector<OrderItem> &items, Scope *sc, std::string &o, bool compound,
                     const std::vector<OutCol> &cols, bool colsByPosition = false);
    void emitLimit(Expr *limit, Expr *offset, Scope *sc, std::string &o);
    // Where a select-list item's expression stands in the text (e null: a column of *).
    struct ItemSpan {
        size_t start = 0, end = 0;
        Expr *e = nullptr;
    };
    void emitCore(SelectCore *c, Scope *parent, std::string &o, std::vector<OutCol> &cols, bool &known,
                  const std::vector<OrderItem> *orderBy, Expr *limit, Expr *offset,
                  std::vector<ItemSpan> *spans = nullptr);
    // The core from the FROM on, its sources in sc (from: their text).
    void emitCoreBody(SelectCore *c, Scope &sc, const std::string &from, Expr *where, std::string &o,
                      std::vector<OutCol> &cols, bool &known, const std::vector<OrderItem> *orderBy, Expr *limit,
                      Expr *offset, std::vector<ItemSpan> *spans, const std::string *groupByText = nullptr,
                      const std::string *orderByText = nullptr);
    bool emitSelect(Select *s, Scope *parent, std::string &o, std::vector<OutCol> &cols);
    // translator_partial_groups.cpp: a grouping over a view or a UNION
    // derived table, its partial aggregates by hashing (tsql_partial_groups);
    // false when the core is not of that form (nothing written then)
    bool emitPartialGroups(SelectCore *c, Scope *parent, std::string &o, std::vector<OutCol> &cols, bool &known,
                           const std::vector<OrderItem> *orderBy, Expr *limit, Expr *offset,
                           std::vector<ItemSpan> *spans);
    void translateSelectAssign(Stmt *s, std::vector<Node> &out);
    void translateSelect(Stmt *s, std::vector<Node> &out);

    // translator_dml.cpp: INSERT, UPDATE and DELETE
    void translateInsert(Stmt *s, std::vector<Node> &out);
    void translateInsertExec(Stmt *s, const CatTable *tab, std::vector<Node> &out);
    void markIdentity(Node &n, const CatTable *tab, const std::string &target, const std::vector<std::string> &names);
    static TableRef *findAliasRef(TableRef *t, const std::string &name);
    static TableRef *findNameRef(TableRef *t, const std::string &name);
    static TableRef *removeLeftmost(TableRef *t, TableRef *target, std::vector<Expr *> &conds, bool &ok);
    void translateUpdate(Stmt *s, std::vector<Node> &out);
    void translateQuirky(Stmt *s, const CatTable *tab, const std::string &name, std::vector<Node> &out);
    void translateDelete(Stmt *s, std::vector<Node> &out);

    // translator_ddl.cpp: DDL: CREATE TABLE / VIEW / PROCEDURE, DROP
    std::string defaultSql(Expr *e, const SqlType &colType);
    void translateCreateTable(TableDef *def, Stmt *s, std::vector<Node> &out);
    void translateCreateView(Stmt *s, std::vector<Node> &out);
    void translateCreateProc(Stmt *s, std::vector<Node> &out);
    void translateDrop(Stmt *s, std::vector<Node> &out);

    // translator_groups.cpp: what a grouped query may name; ORDER BY that needs TOP
    void checkGrouping(const SelectCore *c, const Scope &sc, const std::vector<OrderItem> *orderBy,
                       const std::vector<OutCol> &cols);
    void refuseOrderWithoutTop(const Select *s);
};

} // namespace tovix::sql::detail
