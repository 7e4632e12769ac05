// A session: calls, transactions, the translation cache by text and by shape,
// prepared statements, temporary tables.
#include "platform/sqlserver/engine_internal.h"

#include "platform/sqlserver/shape.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace tovix::sql::detail {

namespace {

// The number an error carries, else the one of its text.
int numberOf(const SqlError &e)
{
    return e.number() != 0 ? e.number() : errorNumberOfText(e.text().toStdString());
}

} // namespace

std::shared_ptr<const Program> TranslationCache::get(const std::string &key, std::uint64_t generation)
{
    std::lock_guard lock(mu_);
    // An entry from another catalogue generation is never returned; get does not clear the map
    // itself.
    if (generation != generation_)
        return nullptr;
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second;
}

void TranslationCache::put(const std::string &key, std::uint64_t generation, std::shared_ptr<const Program> p)
{
    std::lock_guard lock(mu_);
    // advance drops a stale put and clears the maps for a newer generation.
    if (!advance(generation))
        return;
    // Past 4096 entries the whole map is cleared rather than evicted one by one.
    if (map_.size() > 4096)
        map_.clear();
    map_[key] = std::move(p);
}

void TranslationCache::newGeneration(std::uint64_t generation)
{
    std::lock_guard lock(mu_);
    advance(generation);
}

// The first look at a shape records an empty entry and reports FirstSeen. Later looks return a
// stored variant whose baked literals have the same raw text as this one; a variant baked with 'A'
// does not match a text with 'B' there. With no match, fewer than 8 variants give Translate, and
// otherwise Unliftable stays.
std::shared_ptr<const TranslationCache::ShapeVariant>
TranslationCache::findShape(const std::string &key, std::uint64_t generation, std::string_view text,
                            const std::vector<Literal> &literals, ShapeState &state)
{
    std::lock_guard lock(mu_);
    state = ShapeState::Unliftable;
    if (generation != generation_)
        return nullptr;
    auto it = shapes_.find(key);
    if (it == shapes_.end()) {
        if (shapes_.size() > 4096)
            shapes_.clear();
        shapes_.emplace(key, ShapeEntry());
        state = ShapeState::FirstSeen;
        return nullptr;
    }
    ShapeEntry &e = it->second;
    // Once marked unliftable, a shape stays so until the generation changes or the map is cleared.
    if (!e.liftable)
        return nullptr;
    for (const auto &v : e.variants) {
        bool same = true;
        for (size_t k = 0; k < v->baked.size() && same; ++k) {
            const Literal &l = literals[v->baked[k]];
            same = text.substr(l.pos, l.len) == v->bakedRaw[k];
        }
        if (same)
            return v;
    }
    if (e.variants.size() < 8)
        state = ShapeState::Translate;
    return nullptr;
}

void TranslationCache::putShape(const std::string &key, std::uint64_t generation, std::shared_ptr<const ShapeVariant> v)
{
    std::lock_guard lock(mu_);
    if (!advance(generation))
        return;
    ShapeEntry &e = shapes_[key];
    // A null variant means lifting failed, and the shape is not tried again.
    if (!v)
        e.liftable = false;
    else if (e.liftable && e.variants.size() < 8)
        e.variants.push_back(std::move(v));
}

// Called with mu_ held. It returns false for an older generation; a newer one clears both maps and
// becomes current.
bool TranslationCache::advance(std::uint64_t generation)
{
    if (generation < generation_)
        return false;
    if (generation > generation_) {
        map_.clear();
        shapes_.clear();
        generation_ = generation;
    }
    return true;
}

// SQLite calls this every 1000 instructions (set in the constructor), and a non-zero return
// interrupts the statement. The relaxed load is enough because the flag is only polled.
int progressHandler(void *p)
{
    auto *g = static_cast<Guard *>(p);
    if (g->cancel.load(std::memory_order_relaxed) || g->rowRefused)
        return 1;
    if (g->hasDeadline && std::chrono::steady_clock::now() > g->deadline) {
        g->timedOut = true;
        return 1;
    }
    return 0;
}

// Returning 0 makes SQLite give up with SQLITE_BUSY; 1 retries after the sleep. The first 10
// retries wait 1 ms and later ones 10 ms.
int busyHandler(void *p, int count)
{
    auto *g = static_cast<Guard *>(p);
    if (g->cancel.load())
        return 0;
    if (g->hasDeadline && std::chrono::steady_clock::now() > g->deadline) {
        g->timedOut = true;
        return 0;
    }
    if (!g->hasDeadline && count > 60000) // ten minutes at most without a time-out
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(count < 10 ? 1 : 10));
    return 1;
}

SessionImpl::SessionImpl(std::shared_ptr<DatabaseImpl> db) : db_(std::move(db))
{
    // Each callback gets this session or its guard_ as user data, and the destructor closes the
    // connection before either goes.
    conn_ = db_->openConnection(false);
    // SELECT @v = ... that reads what it assigns: variables live in the statement
    sqlite3_create_function_v2(conn_, "tsql_assign", 2, SQLITE_UTF8, this, liveAssign, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(conn_, "tsql_var", 1, SQLITE_UTF8, this, liveRead, nullptr, nullptr, nullptr);
    sqlite3_progress_handler(conn_, 1000, progressHandler, &guard_);
    sqlite3_busy_handler(conn_, busyHandler, &guard_);
    sqlite3_set_authorizer(conn_, authorize, this);
}

// The result, the held transaction and every cached statement are ended before the connection is
// closed.
SessionImpl::~SessionImpl()
{
    abandonResult();
    if (held_)
        rollbackTransaction();
    for (auto &e : stmts_)
        sqlite3_finalize(e.second);
    for (auto *st : control_)
        sqlite3_finalize(st);
    sqlite3_close_v2(conn_);
}

CallResult SessionImpl::run(const QString &batch, const CallOptions &options)
{
    return runBatches({batch}, options);
}

// May be called from another thread. The flag reaches the progress and busy handlers and a
// write-turn wait; sqlite3_interrupt stops a running statement.
void SessionImpl::interrupt()
{
    guard_.cancel = true;
    sqlite3_interrupt(conn_);
}

// Runs one or more batches as a single transaction. In a held transaction it runs as one savepoint
// instead. On success it commits and publishes schema changes; on failure it undoes the call and
// reports the failing batch.
CallResult SessionImpl::runBatches(const QStringList &batches, const CallOptions &options, int *failedBatch,
                                   const std::vector<bool> *native)
{
    CallResult result;
    // Rows an earlier call kept go with any new call.
    closeStream();
    guard_.cancel = false;
    guard_.timedOut = false;
    wroteMain_ = false;
    mayBackup_ = options.mayBackup;
    // mayWrite_ points into options, so it is cleared before returning.
    mayWrite_ = options.mayWrite ? &options.mayWrite : nullptr;
    refusal_.clear();
    rowRefusal_.clear();
    rowTables_.clear();
    rowOptions_ = nullptr;
    // The preupdate hook is installed only when row checks and tables are given, and it is removed
    // at the end.
    if (options.mayWriteRow && !options.rowTables.isEmpty()) {
        for (const QString &t : options.rowTables)
            rowTables_.push_back(t.toUpper().toStdString());
        rowOptions_ = &options;
        sqlite3_preupdate_hook(conn_, rowChanging, this);
    }
    if (mayWrite_) {
        // After another session's schema change SQLite prepares a kept
        // statement again by itself, maybe in an unchecked call: a new
        // trigger's changes would be missing from what was gathered.
        const std::uint64_t generation = db_->snapshot().generation;
        if (generation != keptGeneration_) {
            dropKept();
            keptGeneration_ = generation;
        }
    }
    // A positive option wins over the database default. noTimeout, or a timeout of 0, leaves no
    // deadline.
    int timeout = options.timeoutSeconds > 0 ? options.timeoutSeconds : db_->options_.defaultTimeoutSeconds;
    guard_.hasDeadline = !options.noTimeout && timeout > 0;
    if (guard_.hasDeadline)
        guard_.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    slot_ = ResultSlot();
    changes_ = 0;
    rowCount_ = 0;
    tranCount_ = 0;
    savepoints_.clear();
    // IDENTITY_INSERT stays ON for the session, but not for a temporary
    // table of an earlier call: it is gone
    if (!identityInsertTable_.empty() && (identityInsertTable_[0] == '#' || identityInsertTable_[0] == '@')) {
        identityInsertTable_.clear();
        identityInsertName_.clear();
    }
    loopJump_ = LoopJump::None;
    tableVars_.clear();
    tempUsed_ = false;
    // -1 means no snapshot level is open.
    snapshotDepth_ = -1;
    snapshotTran_ = false;
    // Baseline for counting this call's changes.
    callChanges_ = sqlite3_total_changes64(conn_);
    std::vector<std::string> texts;
    texts.reserve(size_t(batches.size()));
    for (const auto &b : batches)
        texts.push_back(b.toStdString());
    // translate the first batch before locking: syntax errors need no transaction
    std::vector<Translation> programs(texts.size());
    bool writes = false;
    int current = 0;
    bool began = false;
    bool ddl = false;
    std::unique_lock<std::mutex> ddlLock;
    endHeldIfGone();
    // A held transaction is one opened by beginTransaction. Inside it, native scripts, several
    // batches and DDL are refused.
    const bool held = held_;
    try {
        auto isNative = [&](size_t i) { return native && i < native->size() && (*native)[i]; };
        if (held && (isNative(0) || texts.size() > 1))
            raise(kHeldDdlText);
        if (!isNative(0))
            programs[0] = program(texts[0], {}, nullptr);
        // A native or multi-batch call is taken to write and change the schema, since later
        // batches are not translated yet.
        writes = isNative(0) || programs[0]->writesMain || texts.size() > 1;
        ddl = isNative(0) || programs[0]->hasDdl || texts.size() > 1;
        if (held && ddl)
            raise(kHeldDdlText);
        // A result may be deferred only for a single translated batch outside a held transaction,
        // and only when partRows_ is positive.
        mayDefer_ = partRows_ > 0 && !held && texts.size() == 1 && !isNative(0);
        // ddlMutex_ serializes schema-changing calls of the database; it is held until this
        // function returns, past applyOverlay.
        if (ddl)
            ddlLock = std::unique_lock<std::mutex>(db_->ddlMutex_);
        // Held: the call runs inside savepoint tovix_call, so undoCall can undo only this call.
        // Otherwise a writer takes the write turn and begins IMMEDIATE.
        if (held) {
            control(4);
        } else {
            if (writes)
                takeWriteTurn();
            begin(writes);
        }
        began = true;
        for (size_t i = 0; i < texts.size(); ++i) {
            current = int(i);
            // A native batch runs as written. It may create temporary tables, and its objects are
            // read into the catalogue at applyOverlay.
            if (isNative(i)) {
                tempUsed_ = true;
                execSimple(texts[i].c_str());
                nativeDdl_ = true;
                continue;
            }
            if (!programs[i])
                programs[i] = program(texts[i], {}, nullptr);
            if (programs[i]->hasDdl) {
                if (held)
                    raise(kHeldDdlText);
                ddl = true;
            }
            Frame frame;
            // Lifted literal values from byShape reach the statements through the frame.
            frame.literals = &programs[i].literals;
            returned_ = false;
            execNodes(programs[i]->nodes, frame, slot_, 0);
        }
        mayDefer_ = false;
        // The result statement, when it came last, keeps reading after the
        // commit with the call's temporary tables.
        const bool streams = deferred_ && openStream(ddl);
        if (!streams)
            dropTemps();
        // A refused row fails the call before the commit, so the rollback path undoes it.
        checkRowRefusal();
        if (held)
            control(5);
        else
            commit();
        // Cleared once committed, so an error in applyOverlay does not roll back.
        began = false;
        if (!held)
            giveWriteTurn();
        // Schema changes reach the shared catalogue only after the commit.
        if (ddl)
            applyOverlay();
        overlay_ = Overlay();
        result.ok = true;
        result.rows = std::move(slot_.rows);
        result.rowsAffected = changes_;
        result.moreRows = streams;
    } catch (const SqlError &e) {
        // Both handlers undo the same way and differ only in where the error number comes from.
        mayDefer_ = false;
        abandonResult();
        guard_.rowRefused = false;
        if (began)
            undoCall(held);
        overlay_ = Overlay();
        result.ok = false;
        result.error = e.text();
        result.errorNumber = numberOf(e);
        if (failedBatch)
            *failedBatch = current;
    } catch (const std::exception &e) {
        mayDefer_ = false;
        abandonResult();
        guard_.rowRefused = false;
        if (began)
            undoCall(held);
        overlay_ = Overlay();
        result.ok = false;
        result.error = QString::fromUtf8(e.what());
        result.errorNumber = errorNumberOfText(e.what());
        if (failedBatch)
            *failedBatch = current;
    }
    // Done on both paths.
    guard_.hasDeadline = false;
    mayWrite_ = nullptr;
    if (rowOptions_) {
        sqlite3_preupdate_hook(conn_, nullptr, nullptr);
        rowOptions_ = nullptr;
        guard_.rowRefused = false;
    }
    return result;
}

// Outside a held transaction the call rolls back fully and gives up the write turn. Inside one it
// rolls back to tovix_call, unless SQLite already ended the whole transaction.
void SessionImpl::undoCall(bool held)
{
    if (!held) {
        rollback();
        giveWriteTurn();
        return;
    }
    // Only this call's changes go; the held transaction stays when SQLite kept it.
    if (!sqlite3_get_autocommit(conn_)) {
        sqlite3_exec(conn_, "ROLLBACK TO tovix_call", nullptr, nullptr, nullptr);
        sqlite3_exec(conn_, "RELEASE tovix_call", nullptr, nullptr, nullptr);
    }
    // Temporary tables are dropped here only while the transaction is still open.
    if (tempUsed_ && !sqlite3_get_autocommit(conn_))
        dropTemps();
    endHeldIfGone();
}

// Autocommit means the held transaction no longer exists, so its flag and write turn go.
void SessionImpl::endHeldIfGone()
{
    if (held_ && sqlite3_get_autocommit(conn_)) {
        held_ = false;
        giveWriteTurn();
    }
}

// Takes the write turn and begins IMMEDIATE; the turn is kept until commit or rollback. The
// deadline applies only while starting, and failure returns ok false with the turn given back.
CallResult SessionImpl::beginTransaction()
{
    CallResult result;
    closeStream();
    endHeldIfGone();
    if (held_) {
        result.error = QString::fromUtf8(kHeldTwiceText);
        return result;
    }
    guard_.cancel = false;
    guard_.timedOut = false;
    const int timeout = db_->options_.defaultTimeoutSeconds;
    guard_.hasDeadline = timeout > 0;
    if (guard_.hasDeadline)
        guard_.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    try {
        takeWriteTurn();
        begin(true);
        held_ = true;
        result.ok = true;
    } catch (const SqlError &e) {
        rollback();
        giveWriteTurn();
        result.error = e.text();
        result.errorNumber = numberOf(e);
    }
    guard_.hasDeadline = false;
    return result;
}

CallResult SessionImpl::commitTransaction()
{
    CallResult result;
    endHeldIfGone();
    if (!held_) {
        result.error = QString::fromUtf8(kNoHeldText);
        return result;
    }
    // A failed commit is rolled back. Either way the transaction ends and the turn is given up.
    try {
        commit();
        result.ok = true;
    } catch (const SqlError &e) {
        rollback();
        result.error = e.text();
        result.errorNumber = numberOf(e);
    }
    held_ = false;
    giveWriteTurn();
    return result;
}

void SessionImpl::rollbackTransaction()
{
    if (!held_)
        return;
    rollback();
    held_ = false;
    giveWriteTurn();
}

bool SessionImpl::inTransaction() const
{
    // Both are needed, since SQLite can end the transaction without held_ knowing.
    return held_ && !sqlite3_get_autocommit(conn_);
}

void SessionImpl::dropTableVariables(int depth)
{
    // Depth 0 keeps the batch's own table variables.
    if (depth == 0)
        return;
    // Entries are taken from the back while their depth is at least depth, so this relies on
    // deeper declarations coming later.
    while (!tableVars_.empty() && tableVars_.back().depth >= depth) {
        SqlStep st;
        st.sql = "DROP TABLE IF EXISTS temp.\"" + tableVars_.back().sqlName + "\"";
        Frame none;
        runStep(st, none, nullptr, false);
        overlay_.tables.erase(upper(tableVars_.back().name));
        tableVars_.pop_back();
    }
}

Translation SessionImpl::program(const std::string &text, const std::vector<std::pair<std::string, SqlType>> &vars,
                                 const std::string *cacheKey, int depth, bool procedure)
{
    // At depth > 0 the key becomes "~<depth>\n" plus the cache key or text. For example, depth 2
    // gives "~2\n...", keeping apart translations whose table-variable suffix differs.
    std::string suffix;
    if (depth > 0)
        suffix.append(1, '~').append(std::to_string(depth));
    std::string keyStore;
    if (depth > 0)
        keyStore = suffix + "\n" + (cacheKey ? *cacheKey : text);
    const std::string &key = depth > 0 ? keyStore : (cacheKey ? *cacheKey : text);
    bool pending = false;
    // pending marks uncommitted non-temporary tables, dropped tables or procedures in this call.
    // Translation then depends on the overlay, so neither cache is read or written.
    for (const auto &t : overlay_.tables)
        if (!t.second || !t.second->temp)
            pending = true;
    if (!overlay_.droppedTables.empty() || !overlay_.procedures.empty())
        pending = true;
    const auto snap = db_->snapshot();
    // Shapes are tried only for top-level text without a cache key or variables.
    if (!pending && depth == 0 && !cacheKey && vars.empty()) {
        if (Translation t = byShape(text, snap))
            return t;
    }
    if (!pending) {
        if (auto p = db_->cache_.get(key, snap.generation))
            return {p, {}};
    }
    TranslateInput in;
    in.catalog = snap.catalog.get();
    in.overlay = &overlay_;
    in.variables = vars;
    in.tableVarSuffix = suffix;
    in.procedure = procedure;
    TranslateError err;
    auto prog = translate(text, in, err);
    if (!prog)
        raise(err.message);
    if (afterTranslateHook())
        afterTranslateHook()();
    // Only cacheable translations without DDL are stored, under the snapshot's generation.
    if (prog->cacheable && !prog->hasDdl && !pending)
        db_->cache_.put(key, snap.generation, prog);
    return {prog, {}};
}

// Looks for a translation of the text's shape with its literals lifted into values. An empty
// Translation sends the caller to plain translation. That happens with no literals, an unliftable
// shape or a literal whose value cannot be read.
Translation SessionImpl::byShape(const std::string &text, const DatabaseImpl::CatalogSnapshot &snap)
{
    using State = TranslationCache::ShapeState;
    std::string key;
    std::vector<Literal> literals;
    if (!shapeOf(text, key, literals) || literals.empty())
        return {};
    // long texts (loads of many rows) come once and would fill the cache
    State state = State::FirstSeen;
    std::shared_ptr<const TranslationCache::ShapeVariant> variant;
    // Longer text skips the lookup; state stays FirstSeen, so it may still be lifted for itself
    // without being stored.
    if (text.size() <= 16384)
        variant = db_->cache_.findShape(key, snap.generation, text, literals, state);
    if (!variant) {
        if (state == State::Translate) {
            variant = liftShape(text, literals, snap);
            // A null result is stored too, marking the shape unliftable.
            db_->cache_.putShape(key, snap.generation, variant);
        } else if (state == State::FirstSeen && liftFirstSeen()) {
            // A text met for the first time still binds its literals: the
            // statements it repeats (a document's lines) are one text for
            // SQLite, prepared once with their triggers.
            variant = liftForText(text, literals, snap);
        }
        if (!variant)
            return {};
    }
    // Values are filled only for lifts the program uses; the others stay default.
    Translation t{variant->program, std::vector<Value>(variant->program->lifts.size())};
    for (size_t k = 0; k < t.literals.size(); ++k) {
        if (!variant->used[k])
            continue;
        const Lift &lift = variant->program->lifts[k];
        const Literal &l = literals[lift.literal];
        if (!liftedValue(lift, std::string_view(text).substr(l.pos, l.len), l.kind, t.literals[k]))
            return {};
    }
    return t;
}

// Translates with the literal list given, so the translator may lift literals into values.
std::shared_ptr<const Program> SessionImpl::translateLifted(const std::string &text,
                                                            const std::vector<Literal> &literals,
                                                            const DatabaseImpl::CatalogSnapshot &snap)
{
    TranslateInput in;
    in.catalog = snap.catalog.get();
    in.overlay = &overlay_;
    in.literals = &literals;
    TranslateError err;
    return translate(text, in, err);
}

std::shared_ptr<const TranslationCache::ShapeVariant>
SessionImpl::liftForText(const std::string &text, const std::vector<Literal> &literals,
                         const DatabaseImpl::CatalogSnapshot &snap)
{
    auto prog = translateLifted(text, literals, snap);
    // a schema change keeps its literals as written (a procedure's defaults)
    if (!prog || prog->hasDdl)
        return nullptr;
    if (afterTranslateHook())
        afterTranslateHook()();
    auto v = std::make_shared<TranslationCache::ShapeVariant>();
    v->used = usedLifts(*prog);
    v->program = std::move(prog);
    return v;
}

// Lifting is checked by translating two probe texts with the lifted literals changed; each must
// give the same program. Literals not lifted are baked with their raw text, which findShape
// compares. A program that lifts nothing is not kept.
std::shared_ptr<const TranslationCache::ShapeVariant>
SessionImpl::liftShape(const std::string &text, const std::vector<Literal> &literals,
                       const DatabaseImpl::CatalogSnapshot &snap)
{
    auto translateLifted = [&](const std::string &t, const std::vector<Literal> &lits) {
        return this->translateLifted(t, lits, snap);
    };
    auto prog = translateLifted(text, literals);
    if (!prog || !prog->cacheable || prog->hasDdl)
        return nullptr;
    auto v = std::make_shared<TranslationCache::ShapeVariant>();
    v->used = usedLifts(*prog);
    std::vector<bool> lifted(literals.size(), false);
    for (size_t k = 0; k < prog->lifts.size(); ++k)
        if (v->used[k])
            lifted[prog->lifts[k].literal] = true;
    if (std::find(lifted.begin(), lifted.end(), true) == lifted.end())
        return nullptr;
    for (int variant = 0; variant < 2; ++variant) {
        const std::string probe = probeText(text, literals, lifted, variant);
        std::string probeKey;
        std::vector<Literal> probeLiterals;
        // A probe that changes the literal count is not the same shape.
        if (!shapeOf(probe, probeKey, probeLiterals) || probeLiterals.size() != literals.size())
            return nullptr;
        auto other = translateLifted(probe, probeLiterals);
        if (!other || !sameProgram(*prog, *other))
            return nullptr;
    }
    for (size_t k = 0; k < literals.size(); ++k) {
        if (lifted[k])
            continue;
        v->baked.push_back(std::uint32_t(k));
        v->bakedRaw.emplace_back(text.substr(literals[k].pos, literals[k].len));
    }
    v->program = std::move(prog);
    return v;
}

void SessionImpl::execSimple(const char *sql)
{
    // A deferred result is read whole first, as in prepare.
    settleResult();
    char *err = nullptr;
    int rc = sqlite3_exec(conn_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        raise(mapError(rc, msg, nullptr));
    }
}

void SessionImpl::control(int which)
{
    // The index picks the statement: 0 BEGIN, 1 BEGIN IMMEDIATE, 2 COMMIT, 3 ROLLBACK, 4
    // SAVEPOINT, 5 RELEASE. Each is prepared once, kept in control_, and reset after every step.
    static const char *const sql[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK", "SAVEPOINT tovix_call",
                                      "RELEASE tovix_call"};
    sqlite3_stmt *&st = control_[which];
    if (!st && sqlite3_prepare_v2(conn_, sql[which], -1, &st, nullptr) != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(conn_);
        raise(mapError(sqlite3_extended_errcode(conn_), msg, nullptr));
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        // An interrupt is reported as a time-out if a handler saw the deadline pass, else as a
        // cancel.
        if (rc == SQLITE_INTERRUPT)
            raise(guard_.timedOut ? kTimeoutText : kCancelText);
        std::string msg = sqlite3_errmsg(conn_);
        raise(mapError(sqlite3_extended_errcode(conn_), msg, nullptr));
    }
}

void SessionImpl::begin(bool writes)
{
    control(writes ? 1 : 0);
}

void SessionImpl::commit()
{
    control(2);
}

void SessionImpl::takeWriteTurn()
{
    // A failed wait was cancelled or reached the deadline.
    if (!db_->writeTurns_.take(guard_.cancel, guard_.hasDeadline, guard_.deadline)) {
        if (guard_.cancel.load())
            raise(kCancelText);
        guard_.timedOut = true;
        raise(kLockTimeoutText);
    }
    hasWriteTurn_ = true;
}

void SessionImpl::giveWriteTurn()
{
    if (hasWriteTurn_) {
        hasWriteTurn_ = false;
        db_->writeTurns_.give();
    }
}

// Turns are first come, first served: a free turn is taken at once only with nobody waiting. A
// waiter sleeps in slices of at most 20 ms, or up to the deadline. On cancel or deadline it
// removes itself and returns false; its Waiter lives on this stack.
bool WriteTurns::take(const std::atomic<bool> &cancel, bool hasDeadline, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    if (!busy_ && waiting_.empty()) {
        busy_ = true;
        return true;
    }
    Waiter me;
    waiting_.push_back(&me);
    while (!me.granted) {
        // cancel is set without this lock: look at it now and then
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        if (hasDeadline && deadline < until)
            until = deadline;
        me.woken.wait_until(lock, until);
        if (me.granted)
            break;
        if (cancel.load() || (hasDeadline && std::chrono::steady_clock::now() >= deadline)) {
            waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &me));
            return false;
        }
    }
    return true;
}

void WriteTurns::give()
{
    std::lock_guard lock(mutex_);
    // With no waiter the turn becomes free; otherwise the first waiter gets it and busy_ stays
    // true.
    if (waiting_.empty()) {
        busy_ = false;
        return;
    }
    Waiter *next = waiting_.front();
    waiting_.pop_front();
    next->granted = true; // the turn passes on without ever being free
    next->woken.notify_one();
}

void SessionImpl::rollback()
{
    // The kept ROLLBACK is tried first. If the connection is still in a transaction, because
    // preparing or stepping failed, a plain ROLLBACK is tried. Errors are ignored.
    if (!sqlite3_get_autocommit(conn_)) {
        sqlite3_stmt *&st = control_[3];
        if (!st)
            sqlite3_prepare_v2(conn_, "ROLLBACK", -1, &st, nullptr);
        if (st) {
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        if (!sqlite3_get_autocommit(conn_))
            sqlite3_exec(conn_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // temporary tables made outside the transaction are gone as well
    if (tempUsed_)
        dropTempsQuietly();
}

// Names are gathered before any drop so the schema is not changed while it is being read. Names
// are quoted with doubled quotes, and drop errors are ignored.
void SessionImpl::dropTemps()
{
    if (!tempUsed_)
        return;
    std::vector<std::string> names;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(conn_, "SELECT name FROM temp.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &st, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    for (const auto &n : names) {
        std::string sql = "DROP TABLE temp.\"";
        for (char c : n) {
            if (c == '"')
                sql += '"';
            sql += c;
        }
        sql += '"';
        sqlite3_exec(conn_, sql.c_str(), nullptr, nullptr, nullptr);
    }
}

void SessionImpl::dropTempsQuietly()
{
    // Inside an open transaction nothing is dropped.
    if (!sqlite3_get_autocommit(conn_))
        return;
    dropTemps();
}

// Builds a new catalogue from a copy of the current one. Drops come before additions, so a table
// dropped and made again in one call ends with its new definition. A null procedure entry means it
// was dropped. Temporary tables never reach the shared catalogue.
void SessionImpl::applyOverlay()
{
    auto base = db_->catalog();
    auto cat = std::make_shared<Catalog>(*base);
    for (const auto &name : overlay_.droppedTables)
        cat->tables.erase(name);
    for (const auto &t : overlay_.tables)
        if (t.second && !t.second->temp)
            cat->tables[t.first] = t.second;
    for (const auto &p : overlay_.procedures) {
        if (p.second)
            cat->procedures[p.first] = p.second;
        else
            cat->procedures.erase(p.first);
    }
    if (nativeDdl_) {
        addNativeObjects(*cat, conn_);
        nativeDdl_ = false;
    }
    db_->setCatalog(cat);
    // prepared statements may name dropped objects
    dropKept();
}

void SessionImpl::dropKept()
{
    for (auto &e : stmts_)
        sqlite3_finalize(e.second);
    stmts_.clear();
    kept_.clear();
    keptWrites_.clear();
}

namespace {

// Maps an authorizer action to the write it means. Row writes count only in main, so temporary
// tables are free. Schema actions count in any database, except creating or dropping tables in
// temp.
std::optional<WriteAccess> accessOf(int action, const char *a, const char *b, const char *db)
{
    using Kind = WriteAccess::Kind;
    const auto text = [](const char *t) { return t ? QString::fromUtf8(t) : QString(); };
    const bool main = db && std::strcmp(db, "main") == 0;
    // SQLite's own schema table: a statement's first use of a table-valued
    // function in a connection names it as if written, and a real schema
    // change comes with its own action below
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && a
        && (sqlite3_stricmp(a, "sqlite_master") == 0 || sqlite3_stricmp(a, "sqlite_schema") == 0))
        return std::nullopt;
    switch (action) {
    case SQLITE_INSERT:
        return main ? std::optional(WriteAccess{Kind::Insert, text(a), {}}) : std::nullopt;
    case SQLITE_UPDATE:
        return main ? std::optional(WriteAccess{Kind::Update, text(a), text(b)}) : std::nullopt;
    case SQLITE_DELETE:
        return main ? std::optional(WriteAccess{Kind::Delete, text(a), {}}) : std::nullopt;
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
        // SQLite's own table of the temporary database (temp.sqlite_sequence,
        // made with a #temp table's identity) goes with the connection
        if (db && std::strcmp(db, "temp") == 0)
            return std::nullopt;
        return WriteAccess{Kind::Schema, text(a), {}};
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return WriteAccess{Kind::Schema, text(a), {}};
    case SQLITE_ALTER_TABLE: // the database, then the table
        return WriteAccess{Kind::Schema, text(b), {}};
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        return WriteAccess{Kind::Schema, text(b), {}};
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        // on a temporary table (#t, @t) it goes with the call; on one of the
        // database's tables it would outlive the call in this connection
        return b && (b[0] == '#' || b[0] == '@') ? std::nullopt : std::optional(WriteAccess{Kind::Schema, text(b), {}});
    default:
        return std::nullopt;
    }
}

} // namespace

// While prepare runs, collecting_ is set and accesses are only recorded for checkWrites. Otherwise
// only a statement SQLite prepares again by itself reaches mayWrite_, which may deny it with
// refusal_ set. With neither set, everything is allowed.
int SessionImpl::authorize(void *p, int action, const char *a, const char *b, const char *db, const char *)
{
    auto *self = static_cast<SessionImpl *>(p);
    if (!self->collecting_ && !self->mayWrite_)
        return SQLITE_OK;
    std::optional<WriteAccess> access = accessOf(action, a, b, db);
    if (!access)
        return SQLITE_OK;
    if (self->collecting_) {
        self->collecting_->push_back(std::move(*access));
        return SQLITE_OK;
    }
    // SQLite prepares a kept statement again by itself after a schema change.
    if (!(*self->mayWrite_)(*access)) {
        self->refusal_ = permissionDeniedText(*access).toStdString();
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

// The statement's own target without a WHERE: its rows all go (or change).
void SessionImpl::markWhole(std::vector<WriteAccess> &writes, const SqlStep &step)
{
    // Any verb other than UPDATE is taken as DELETE.
    const WriteAccess::Kind kind = std::strcmp(step.verb, "UPDATE") == 0 ? WriteAccess::Kind::Update
                                                                       : WriteAccess::Kind::Delete;
    const QString table = QString::fromStdString(step.wholeTable);
    for (WriteAccess &w : writes)
        if (w.kind == kind && w.table.compare(table, Qt::CaseInsensitive) == 0)
            w.whole = true;
}

// Preupdate hook: checks each changed row of a watched main table with mayWriteRow. After the
// first refusal nothing more is checked. The before and after getters return an empty QVariant for
// Insert-before, Delete-after, and a column the catalogue lacks. They read SQLite's column by the
// catalogue's column index.
void SessionImpl::rowChanging(void *p, sqlite3 *db, int op, const char *dbName, const char *table, sqlite3_int64,
                              sqlite3_int64)
{
    auto *self = static_cast<SessionImpl *>(p);
    if (!self->rowOptions_ || !self->rowRefusal_.empty() || std::strcmp(dbName, "main") != 0)
        return;
    const auto watched = std::find_if(self->rowTables_.begin(), self->rowTables_.end(), [&](const std::string &t) {
        return sqlite3_stricmp(t.c_str(), table) == 0;
    });
    if (watched == self->rowTables_.end())
        return;
    using Kind = WriteAccess::Kind;
    RowChange change;
    change.kind = op == SQLITE_INSERT ? Kind::Insert : op == SQLITE_DELETE ? Kind::Delete : Kind::Update;
    change.table = QString::fromUtf8(table);
    // Depth is 0 for the statement's own rows and higher for rows changed by triggers.
    change.triggerDepth = sqlite3_preupdate_depth(db);
    const auto cat = self->db_->catalog();
    const CatTable *tab = cat->table(table);
    const auto value = [&](bool after) {
        return [db, tab, after, kind = change.kind](const QString &column) -> QVariant {
            if (!tab || (after ? kind == Kind::Delete : kind == Kind::Insert))
                return {};
            const int c = tab->find(column.toStdString());
            if (c < 0)
                return {};
            sqlite3_value *v = nullptr;
            const int rc = after ? sqlite3_preupdate_new(db, c, &v) : sqlite3_preupdate_old(db, c, &v);
            return rc == SQLITE_OK && v ? Value::fromValue(v).toVariant() : QVariant();
        };
    };
    change.before = value(false);
    change.after = value(true);
    if (self->rowOptions_->mayWriteRow(change))
        return;
    self->rowRefusal_ = permissionDeniedText(WriteAccess{change.kind, change.table, {}}).toStdString();
    // stops the statement at SQLite's next look (progress handler)
    self->guard_.rowRefused = true;
}

// A row refused while the statement ran fails the call.
void SessionImpl::checkRowRefusal()
{
    if (!rowRefusal_.empty())
        throw SqlError(qs(rowRefusal_), kPermissionDenied);
}

void SessionImpl::checkWrites(const std::vector<WriteAccess> &writes)
{
    if (!mayWrite_)
        return;
    // The first refused access throws.
    for (const WriteAccess &w : writes)
        if (!(*mayWrite_)(w))
            throw SqlError(permissionDeniedText(w), kPermissionDenied);
}

sqlite3_stmt *SessionImpl::prepare(const SqlStep &step, bool cache)
{
    // A statement after the deferred result: the result is read whole first.
    settleResult();
    // A kept statement is reset and unbound, and its recorded writes are checked again because
    // permissions belong to each call.
    if (cache) {
        auto it = stmts_.find(step.sql);
        if (it != stmts_.end()) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            auto w = keptWrites_.find(it->second);
            if (w != keptWrites_.end()) {
                wroteMain_ = true;
                checkWrites(w->second);
            }
            return it->second;
        }
        // SQL is kept only from its second preparation on; the first is finalized at release. Past
        // 8192 hashes the set is cleared.
        const std::size_t h = std::hash<std::string>{}(step.sql);
        if (seenOnce_.insert(h).second) {
            cache = false;
            if (seenOnce_.size() > 8192)
                seenOnce_.clear();
        }
    }
    static const bool trace = qEnvironmentVariableIsSet("TOVIX_SQL_TRACE");
    if (trace)
        std::fprintf(stderr, "sql: %s\n", step.sql.c_str());
    if (prepareHook())
        prepareHook()(step.sql);
    sqlite3_stmt *st = nullptr;
    std::vector<WriteAccess> writes;
    // While prepare runs, the authorizer records writes here instead of checking them.
    collecting_ = &writes;
    int rc = sqlite3_prepare_v3(conn_, step.sql.c_str(), int(step.sql.size()),
                                cache ? SQLITE_PREPARE_PERSISTENT : 0, &st, nullptr);
    collecting_ = nullptr;
    if (!step.wholeTable.empty())
        markWhole(writes, step);
    if (!writes.empty())
        wroteMain_ = true;
    if (rc != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(conn_);
        int xrc = sqlite3_extended_errcode(conn_);
        sqlite3_finalize(st);
        raise(mapError(xrc, msg, &step));
    }
    // Text with no statement gives no handle.
    if (!st)
        return nullptr;
    try {
        checkWrites(writes);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    if (cache) {
        // Past 512 kept statements all of them are dropped.
        if (stmts_.size() > 512)
            dropKept();
        stmts_[step.sql] = st;
        kept_.insert(st);
        if (!writes.empty())
            keptWrites_[st] = std::move(writes);
    }
    return st;
}

void SessionImpl::release(sqlite3_stmt *st, bool)
{
    if (!st)
        return;
    // A kept statement is reset for reuse; any other is finalized.
    if (kept_.count(st))
        sqlite3_reset(st);
    else
        sqlite3_finalize(st);
}

} // namespace tovix::sql::detail
