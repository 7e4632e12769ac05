#pragma once
// The engine's classes, shared by its sources: engine.cpp (opening a database),
// engine_values.cpp (variable values and result cells), engine_errors.cpp
// (SQLite's errors as SQL Server's texts), engine_schema.cpp (the schema and
// the catalogue), engine_session.cpp (calls, transactions, caches, prepared
// statements), engine_exec.cpp (the executor), engine_stream.cpp (a call's
// result in parts), engine_procedures.cpp and engine_backup.cpp. Private to
// the engine.
#include "platform/sqlserver/catalog.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/engine_errors.h"
#include "platform/sqlserver/lexer.h"
#include "platform/sqlserver/translator.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tovix::sql::detail {

// Procedures registered for every database of the process (upper-case names).
std::mutex &nativeMutex();
std::map<std::string, NativeProcedure> &nativeProcedures();

inline QString qs(const std::string &s) { return QString::fromStdString(s); }

[[noreturn]] inline void raise(const std::string &msg, int number = 0) { throw SqlError(qs(msg), number); }
[[noreturn]] inline void raise(const SqlError &error) { throw error; }

// A variable or parameter value
struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string s;

    static Value integer(sqlite3_int64 i)
    {
        Value v;
        v.type = SQLITE_INTEGER;
        v.i = i;
        return v;
    }
    static Value fromColumn(sqlite3_stmt *st, int col);
    static Value fromValue(sqlite3_value *x);
    // A result cell back as a value (datetimes as canonical text)
    static Value fromVariant(const QVariant &v);
    void result(sqlite3_context *ctx) const;
    void bind(sqlite3_stmt *st, int idx) const;
    std::string text() const;
    QVariant toVariant() const;
};

// A value assigned to a variable or parameter, converted to its declared type
// as SQL Server converts it: text cut to the length, integers strict, decimals
// rounded to the scale, dates normalised. Conversion errors fail the call.
Value assignValue(Value v, const SqlType &t);

// The result column type of a catalogue type.
tovix::ColumnType columnTypeOf(T t);

// Puts a result cell of a column of that type into row r of rows: the
// column's storage read as its declared type, equal texts of a column stored
// once.
void putCell(sqlite3_stmt *st, int col, tovix::ColumnType type, tovix::ResultRows &rows, size_t r);

// The value a lifted literal stands for, converted as the translator would
// have written it; false when this value needs a translation of its own
// (one too long for its column fails there when the statement runs).
bool liftedValue(const Lift &lift, std::string_view raw, Tok kind, Value &v);

// Translations of one catalogue generation. A translation made against an
// older catalogue (DDL committed while it was being made) is never stored,
// and a look-up with an older generation finds nothing.
class TranslationCache {
public:
    std::shared_ptr<const Program> get(const std::string &key, std::uint64_t generation);
    void put(const std::string &key, std::uint64_t generation, std::shared_ptr<const Program> p);
    // A new catalogue: everything cached so far is of an older one.
    void newGeneration(std::uint64_t generation);

    // A program shared by the texts of one shape whose literals outside
    // `lifts` (the baked ones) are as written here.
    struct ShapeVariant {
        std::vector<std::uint32_t> baked;    // literal indexes
        std::vector<std::string> bakedRaw;   // their text
        std::vector<bool> used;              // lifts whose parameters are in the SQL
        std::shared_ptr<const Program> program;
    };
    enum class ShapeState { FirstSeen, Translate, Unliftable };

    // The variant of a text's shape, or what to do without one.
    std::shared_ptr<const ShapeVariant> findShape(const std::string &key, std::uint64_t generation,
                                                  std::string_view text, const std::vector<Literal> &literals,
                                                  ShapeState &state);
    void putShape(const std::string &key, std::uint64_t generation, std::shared_ptr<const ShapeVariant> v);

private:
    bool advance(std::uint64_t generation);
    struct ShapeEntry {
        bool liftable = true;
        std::vector<std::shared_ptr<const ShapeVariant>> variants;
    };

    std::mutex mu_;
    std::unordered_map<std::string, ShapeEntry> shapes_;
    std::uint64_t generation_ = 0;
    std::unordered_map<std::string, std::shared_ptr<const Program>> map_;
};

// Test hook: runs after a translation, before it is cached.
std::function<void()> &afterTranslateHook();
// Whether a text met for the first time binds its literals (on unless a
// test compares with the text translated as written).
bool &liftFirstSeen();
std::function<void(const std::string &)> &prepareHook();
std::function<void()> &backupStepHook();
std::function<void()> &snapshotTurnHook();

class SessionImpl;

// The write transactions of one database take turns in the order they
// asked, inside the process: a commit hands the turn straight to the next
// writer, where writers waiting on SQLite's lock would poll for it and a
// late one could overtake those that waited longer. SQLite's busy handler
// still waits for the writers of other processes.
class WriteTurns {
public:
    // false: cancel was set or the deadline passed before the turn came.
    bool take(const std::atomic<bool> &cancel, bool hasDeadline, std::chrono::steady_clock::time_point deadline);
    void give();

private:
    struct Waiter {
        std::condition_variable woken;
        bool granted = false;
    };
    std::mutex mutex_;
    bool busy_ = false;
    std::deque<Waiter *> waiting_;
};

class DatabaseImpl : public Database, public std::enable_shared_from_this<DatabaseImpl> {
public:
    DatabaseImpl(const QString &path, const OpenOptions &options);
    std::unique_ptr<Session> newSession() override;
    QString path() const override { return path_; }
    void loadSchema(const QStringList &files) override;
    void loadSchemaText(const QString &text, const QString &origin) override;
    void registerProcedure(const QString &name, NativeProcedure procedure) override
    {
        std::lock_guard lock(mu_);
        natives_[upper(name.toStdString())] = std::move(procedure);
    }

    std::shared_ptr<const Catalog> catalog() const
    {
        std::lock_guard lock(mu_);
        return catalog_;
    }
    // The catalogue with its generation, read together.
    struct CatalogSnapshot {
        std::shared_ptr<const Catalog> catalog;
        std::uint64_t generation = 0;
    };
    CatalogSnapshot snapshot() const
    {
        std::lock_guard lock(mu_);
        return {catalog_, generation_};
    }
    // Every schema change makes a new generation.
    void setCatalog(std::shared_ptr<const Catalog> c)
    {
        std::uint64_t generation;
        {
            std::lock_guard lock(mu_);
            catalog_ = std::move(c);
            generation = ++generation_;
        }
        cache_.newGeneration(generation);
    }
    NativeProcedure native(const std::string &upperName) const
    {
        {
            std::lock_guard lock(mu_);
            auto it = natives_.find(upperName);
            if (it != natives_.end())
                return it->second;
        }
        std::lock_guard lock(nativeMutex());
        auto it = nativeProcedures().find(upperName);
        return it == nativeProcedures().end() ? NativeProcedure() : it->second;
    }

    sqlite3 *openConnection(bool readOnly) const;
    TranslationCache cache_;
    QString path_;
    std::string pathUtf8_;
    OpenOptions options_;
    std::mutex ddlMutex_; // one schema change at a time
    WriteTurns writeTurns_;

private:
    void loadCatalog(sqlite3 *db);
    mutable std::mutex mu_;
    std::shared_ptr<const Catalog> catalog_ = std::make_shared<Catalog>();
    std::uint64_t generation_ = 0;
    std::map<std::string, NativeProcedure> natives_;
};

// Busy waiting and time-outs of one connection
struct Guard {
    std::atomic<bool> cancel{false};
    std::chrono::steady_clock::time_point deadline{};
    bool hasDeadline = false;
    bool timedOut = false;
    bool rowRefused = false; // the call's row check refused a row: stop
};

// SQLite's progress and busy handlers over a Guard.
int progressHandler(void *p);
int busyHandler(void *p, int count);

struct Frame {
    std::map<std::string, Value> vars;
    Value scopeIdentity; // SCOPE_IDENTITY(): the last identity this batch or procedure made
    const std::vector<Value> *literals = nullptr; // values of the program's lifts
};

// A program and the values of its lifted literals for one text.
struct Translation {
    std::shared_ptr<const Program> program;
    std::vector<Value> literals;
    const Program *operator->() const { return program.get(); }
    explicit operator bool() const { return bool(program); }
};

struct ResultSlot {
    std::optional<tovix::ResultSet> rows;
    // INSERT … EXEC: every result, not only the first
    std::vector<tovix::ResultSet> *all = nullptr;
};

// A query's rows read into result sets, one or several (the parts of a
// result): each column's type from the translator, else the declared type,
// else the first value's storage; an integer column that turns out to hold
// fractions becomes a decimal from the part that shows it on.
class RowReader {
public:
    void start(sqlite3_stmt *st, const SqlStep &step);
    // An empty result with the columns as known now.
    void begin(tovix::ResultSet &out) const;
    void add(sqlite3_stmt *st, tovix::ResultSet &out);
    void finish(tovix::ResultSet &out);

private:
    int ncols_ = 0;
    std::vector<tovix::Column> columns_;
    std::vector<tovix::ColumnType> types_;
    std::vector<bool> decided_;
};

// Tables and views made in SQLite's own dialect get catalogue entries from
// their declared column types.
void addNativeObjects(Catalog &cat, sqlite3 *db);

class SessionImpl : public Session {
public:
    explicit SessionImpl(std::shared_ptr<DatabaseImpl> db);
    ~SessionImpl() override;
    CallResult run(const QString &batch, const CallOptions &options) override;
    void interrupt() override;
    CallResult beginTransaction() override;
    CallResult commitTransaction() override;
    void rollbackTransaction() override;
    bool inTransaction() const override;
    CallResult runInParts(const QString &batch, const CallOptions &options, size_t firstRows) override;
    CallResult nextRows(size_t maxRows) override;
    void dropRows() override;
    bool holdsRows() const override { return stream_ != nullptr; }

    // Runs batches as one call: one transaction for all of them.
    CallResult runBatches(const QStringList &batches, const CallOptions &options, int *failedBatch = nullptr,
                          const std::vector<bool> *native = nullptr);

    // ---- used by procedure contexts ---------------------------------------------
    tovix::ResultSet nestedQuery(const QString &batch, int depth);
    long long nestedExecute(const QString &batch, int depth);
    void setSlotResult(ResultSlot &slot, tovix::ResultSet rows);
    QDateTime now() const;
    sqlite3 *conn_ = nullptr;

private:
    std::shared_ptr<DatabaseImpl> db_;
    Guard guard_;
    std::unordered_map<std::string, sqlite3_stmt *> stmts_;
    std::unordered_set<sqlite3_stmt *> kept_;   // the statements in stmts_
    std::unordered_set<std::size_t> seenOnce_; // hashes of texts prepared once
    Overlay overlay_;
    ResultSlot slot_;
    long long changes_ = 0;
    bool returned_ = false;
    // RETURN n of the procedure running now (0 when it ends without one)
    long long returnStatus_ = 0;
    // BREAK / CONTINUE leaving the statements of a WHILE body
    enum class LoopJump { None, Break, Continue } loopJump_ = LoopJump::None;
    // @@ROWCOUNT, @@IDENTITY, @@TRANCOUNT
    long long rowCount_ = 0;
    Value identity_;
    int tranCount_ = 0;
    std::string tranName_;               // BEGIN TRAN name of the outermost transaction
    std::vector<std::string> savepoints_; // SAVE TRAN names, upper case
    // the table SET IDENTITY_INSERT … ON names (SQLite name, upper case); "" none
    std::string identityInsertTable_;
    std::string identityInsertName_; // that table as the statement wrote it
public:
    // Loading the schema: seed rows keep the identity values they carry.
    bool keepIdentities_ = false;

private:
    // Stops a statement loop at the call's time-out or an interrupt.
    void checkStop();
    Value globalValue(const std::string &name, const Frame &frame) const;
    void runTran(const Node &n);
    // After an INSERT: the identity it made, and the IDENTITY_INSERT check before it.
    void checkIdentityInsert(const Node &n) const;
    void noteIdentity(const Node &n, Frame &frame);
    void runInsertExec(const Node &n, Frame &frame, int depth);
    bool nativeDdl_ = false;
    bool mayBackup_ = true;

    // The changes each statement makes, gathered by SQLite's authorizer while
    // it is prepared and asked of the call's check every time it runs (a
    // kept statement serves calls of other users).
    static int authorize(void *self, int action, const char *a, const char *b, const char *db, const char *trigger);
    void checkWrites(const std::vector<WriteAccess> &writes);
    static void markWhole(std::vector<WriteAccess> &writes, const SqlStep &step);
    // Rows of the tables the call's row check names, as SQLite changes them.
    static void rowChanging(void *self, sqlite3 *db, int op, const char *dbName, const char *table,
                            sqlite3_int64 oldKey, sqlite3_int64 newKey);
    void checkRowRefusal();
    const CallOptions *rowOptions_ = nullptr;       // the running call's options when they check rows
    std::vector<std::string> rowTables_;            // their tables, upper case
    std::string rowRefusal_;                        // the first row the check refused
    const WriteCheck *mayWrite_ = nullptr;          // the running call's check; null: no call or no check
    std::vector<WriteAccess> *collecting_ = nullptr; // the statement being prepared
    std::string refusal_;                           // a change refused while SQLite prepared again
    std::unordered_map<sqlite3_stmt *, std::vector<WriteAccess>> keptWrites_;
    std::uint64_t keptGeneration_ = 0; // the schema the kept statements' changes were gathered on

    void runNested(const std::string &text, ResultSlot &slot, int depth);

    // Table variables live until the end of the batch or procedure that declared them.
    struct TableVar {
        int depth;
        std::string sqlName, name;
    };
    std::vector<TableVar> tableVars_;

    void dropTableVariables(int depth);
    // `procedure`: the text is a stored procedure's body (RETURN may give a status)
    Translation program(const std::string &text, const std::vector<std::pair<std::string, SqlType>> &vars,
                        const std::string *cacheKey, int depth = 0, bool procedure = false);

    // A text whose shape was seen before: the shape's program with this
    // text's literal values. Null when the text is to be translated as it is.
    Translation byShape(const std::string &text, const DatabaseImpl::CatalogSnapshot &snap);

    // Translates a text with its literals as parameters; null when the
    // program depends on the values of the literals it made parameters, or
    // is one the cache does not keep.
    std::shared_ptr<const TranslationCache::ShapeVariant> liftShape(const std::string &text,
                                                                     const std::vector<Literal> &literals,
                                                                     const DatabaseImpl::CatalogSnapshot &snap);
    // The text's own translation with its literals as parameters, kept for
    // no other text (no probes); null when it is to be translated as written.
    std::shared_ptr<const TranslationCache::ShapeVariant> liftForText(const std::string &text,
                                                                       const std::vector<Literal> &literals,
                                                                       const DatabaseImpl::CatalogSnapshot &snap);
    std::shared_ptr<const Program> translateLifted(const std::string &text, const std::vector<Literal> &literals,
                                                   const DatabaseImpl::CatalogSnapshot &snap);
    void execSimple(const char *sql);

    // BEGIN / COMMIT / ROLLBACK and the held transaction's call savepoint kept prepared
    sqlite3_stmt *control_[6] = {};

    void control(int which);
    void begin(bool writes);
    void commit();
    void rollback();
    // This database's write turn, taken before a writing call's BEGIN and
    // given back after its COMMIT or ROLLBACK.
    bool hasWriteTurn_ = false;
    void takeWriteTurn();
    void giveWriteTurn();

    // SET TRANSACTION ISOLATION LEVEL SNAPSHOT in a call that has changed
    // nothing: the call gives its write turn back and reads one snapshot,
    // writing only temporary tables, until the level is set back or the
    // procedure that set it ends. An outermost BEGIN TRAN in it takes the
    // turn; its COMMIT gives it back when the transaction changed nothing,
    // else the call goes on as one transaction to its end.
    int snapshotDepth_ = -1;      // the depth that set it; -1 none
    bool snapshotHadTurn_ = false; // the call held the turn before
    bool snapshotTran_ = false;    // its BEGIN TRAN holds the turn now
    long long snapshotTranChanges_ = 0; // sqlite3_total_changes64 at that BEGIN TRAN
    long long callChanges_ = 0;    // sqlite3_total_changes64 at the call's start
    void enterSnapshot(int depth);
    void leaveSnapshot();
    void endSnapshotTran(); // the outermost COMMIT or ROLLBACK of one
    void checkSnapshotWrite();
    bool tempUsed_ = false;
    // A transaction held over calls (beginTransaction); calls run in savepoints.
    bool held_ = false;
    void endHeldIfGone();
    void undoCall(bool held);

    void dropTemps();
    void dropTempsQuietly();
    void applyOverlay();
    void dropKept();

    // ---- results in parts (engine_stream.cpp) ---------------------------------------
    // The call's result statement, prepared and bound but not yet stepped,
    // while nothing has run after it; any further SQL of the call makes it
    // whole first (settleResult), so it reads what it would have read.
    struct DeferredResult {
        sqlite3_stmt *st = nullptr;
        SqlStep step;
    };
    // The result statement still reading after its call has committed.
    struct RowStream {
        sqlite3_stmt *st = nullptr;
        SqlStep step;
        RowReader reader;
        bool rowReady = false; // the statement stands on a row not handed out yet
    };
    size_t partRows_ = 0; // runInParts: the first part's rows; 0: no deferring
    bool mayDefer_ = false;   // this call may leave its result statement deferred
    bool wroteMain_ = false;  // this call prepared a change of the database's own tables
    std::unique_ptr<DeferredResult> deferred_;
    std::unique_ptr<RowStream> stream_;
    int streamTimeout_ = 0;   // the call's time-out, for each part
    bool streamNoTimeout_ = false;
    void deferResult(const Node &n, const Frame &frame);
    void settleResult();
    // At the call's end: the first part taken and the rest kept (true), or
    // the result made whole (false).
    bool openStream(bool ddl);
    void closeStream();
    void abandonResult();

    // ---- statements ---------------------------------------------------------------
    // A statement is kept prepared from its second use on: texts that come
    // once (literal values typed into them) are finalized after the run.
    sqlite3_stmt *prepare(const SqlStep &step, bool cache);
    void release(sqlite3_stmt *st, bool = true);
    void bindParams(sqlite3_stmt *st, const SqlStep &step, const Frame &frame, const Value *rowid = nullptr);
    [[noreturn]] void stepFailed(int rc, const SqlStep &step);

    // Runs a statement to the end; collects its rows into `out` when given.
    // Returns the rows it gave, or else the rows it changed.
    long long runStep(const SqlStep &step, const Frame &frame, tovix::ResultSet *out, bool cache = true,
                 const Value *rowid = nullptr);

    // One value from a one-row statement
    Value evalStep(const SqlStep &step, const Frame &frame, const Value *rowid = nullptr);
    std::vector<Value> evalRow(const SqlStep &step, const Frame &frame);
    void execNodes(const std::vector<Node> &nodes, Frame &frame, ResultSlot &slot, int depth);
    void recordSchema(const std::string &kind, const std::string &name, const std::string &ddl);
    void execNode(const Node &n, Frame &frame, ResultSlot &slot, int depth);
    static std::string formatRaise(const std::vector<Value> &args);

    // ---- SELECT @v = ... ------------------------------------------------------------
    struct Live {
        const Node *node = nullptr;
        Frame *frame = nullptr;
    } live_;

    static const Node::QuirkyItem *liveItem(sqlite3_context *ctx, sqlite3_value *index, Frame *&frame);
    static void liveAssign(sqlite3_context *ctx, int, sqlite3_value **argv);
    static void liveRead(sqlite3_context *ctx, int, sqlite3_value **argv);
    void runSelectAssign(const Node &n, Frame &frame);
    void runQuirky(const Node &n, Frame &frame);

    // ---- procedures -------------------------------------------------------------------
    class Context : public ProcedureContext {
    public:
        Context(SessionImpl &s, ResultSlot &slot, int depth) : s_(s), slot_(slot), depth_(depth) {}
        tovix::ResultSet query(const QString &batch) override { return s_.nestedQuery(batch, depth_ + 1); }
        long long execute(const QString &batch) override { return s_.nestedExecute(batch, depth_ + 1); }
        void setResult(tovix::ResultSet rows) override { s_.setSlotResult(slot_, std::move(rows)); }
        QDateTime now() const override { return s_.now(); }

    private:
        SessionImpl &s_;
        ResultSlot &slot_;
        int depth_;
    };

    void execProcedure(const Node &n, Frame &frame, ResultSlot &slot, int depth);
    // A value passed to a parameter, converted as an assignment; text the
    // type cannot take is SQL Server's parameter conversion error (msg 8114).
    static Value convertParam(const Value &v, const TypeName &type);

    // ---- backup ----------------------------------------------------------------------
    QStringList backupFolders();
    void backup(const std::string &database, const std::string &target);

    // ---- errors ---------------------------------------------------------------------------
    SqlError mapError(int xrc, const std::string &msg, const SqlStep *step);
};

} // namespace tovix::sql::detail
