// The executor: a translated program's nodes and steps run on SQLite.
#include "platform/sqlserver/engine_internal.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace tovix::sql::detail {

tovix::ResultSet SessionImpl::nestedQuery(const QString &batch, int depth)
{
    ResultSlot slot;
    runNested(batch.toStdString(), slot, depth);
    return slot.rows ? std::move(*slot.rows) : tovix::ResultSet();
}

long long SessionImpl::nestedExecute(const QString &batch, int depth)
{
    ResultSlot slot;
    long long before = changes_;
    runNested(batch.toStdString(), slot, depth);
    return changes_ - before;
}

void SessionImpl::setSlotResult(ResultSlot &slot, tovix::ResultSet rows)
{
    if (slot.all)
        slot.all->push_back(std::move(rows));
    else if (!slot.rows)
        slot.rows = std::move(rows);
}

QDateTime SessionImpl::now() const
{
    if (db_->options_.clock)
        return db_->options_.clock->now();
    return tovix::now();
}

void SessionImpl::runNested(const std::string &text, ResultSlot &slot, int depth)
{
    if (depth > 32)
        raise("超出了存储过程、函数、触发器或视图的最大嵌套层数(最大层数为 32)。");
    auto prog = program(text, {}, nullptr, depth);
    Frame frame;
    frame.literals = &prog.literals;
    bool savedReturned = returned_;
    returned_ = false;
    execNodes(prog->nodes, frame, slot, depth);
    returned_ = savedReturned;
    dropTableVariables(depth);
}

void SessionImpl::bindParams(sqlite3_stmt *st, const SqlStep &step, const Frame &frame, const Value *rowid)
{
    for (size_t i = 0; i < step.params.size(); ++i) {
        const std::string &name = step.params[i];
        if (rowid && name == "\x01rowid") {
            rowid->bind(st, int(i + 1));
            continue;
        }
        if (name.size() > 2 && name[0] == '@' && name[1] == '@') {
            globalValue(name, frame).bind(st, int(i + 1));
            continue;
        }
        if (!name.empty() && name[0] == '\x03') {
            const size_t slot = std::strtoul(name.c_str() + 1, nullptr, 10);
            if (frame.literals && slot < frame.literals->size())
                (*frame.literals)[slot].bind(st, int(i + 1));
            else
                sqlite3_bind_null(st, int(i + 1));
            continue;
        }
        auto it = frame.vars.find(name);
        if (it != frame.vars.end())
            it->second.bind(st, int(i + 1));
        else
            sqlite3_bind_null(st, int(i + 1));
    }
}

void SessionImpl::stepFailed(int rc, const SqlStep &step)
{
    checkRowRefusal();
    std::string msg = sqlite3_errmsg(conn_);
    int xrc = sqlite3_extended_errcode(conn_);
    if (rc == SQLITE_INTERRUPT || xrc == SQLITE_INTERRUPT)
        raise(guard_.timedOut ? kTimeoutText : kCancelText);
    raise(mapError(xrc, msg, &step));
}

void RowReader::start(sqlite3_stmt *st, const SqlStep &step)
{
    ncols_ = sqlite3_column_count(st);
    columns_.clear();
    types_.assign(size_t(ncols_), tovix::ColumnType{});
    decided_.assign(size_t(ncols_), false);
    const bool useHints = step.colsKnown && int(step.cols.size()) == ncols_;
    for (int c = 0; c < ncols_; ++c) {
        tovix::Column col;
        SqlType t;
        if (useHints) {
            t = step.cols[size_t(c)].type;
            col.name = qs(step.cols[size_t(c)].name);
        } else {
            const char *nm = sqlite3_column_name(st, c);
            col.name = QString::fromUtf8(nm ? nm : "");
        }
        if (t.t == T::Unknown || t.t == T::Null) {
            const char *decl = sqlite3_column_decltype(st, c);
            if (decl)
                t = typeOfDecl(decl);
        }
        decided_[size_t(c)] = !(t.t == T::Unknown || t.t == T::Null);
        types_[size_t(c)] = columnTypeOf(t.t);
        col.type = types_[size_t(c)];
        if (t.t == T::Text)
            col.size = t.size;
        if (t.t == T::Decimal)
            col.scale = t.scale;
        columns_.push_back(std::move(col));
    }
}

void RowReader::begin(tovix::ResultSet &out) const
{
    out.columns = columns_;
    out.rows.clear();
    out.rows.setWidth(size_t(ncols_));
}

void RowReader::add(sqlite3_stmt *st, tovix::ResultSet &out)
{
    const size_t r = out.rows.size();
    out.rows.appendRow();
    for (int c = 0; c < ncols_; ++c) {
        if (!decided_[size_t(c)]) {
            int storage = sqlite3_column_type(st, c);
            if (storage != SQLITE_NULL) {
                tovix::ColumnType ct = storage == SQLITE_INTEGER ? tovix::ColumnType::Integer
                                : storage == SQLITE_FLOAT ? tovix::ColumnType::Decimal
                                : storage == SQLITE_BLOB  ? tovix::ColumnType::Blob
                                                          : tovix::ColumnType::Text;
                types_[size_t(c)] = ct;
                columns_[size_t(c)].type = ct;
                out.columns[size_t(c)].type = ct;
                decided_[size_t(c)] = true;
            }
        }
        putCell(st, c, types_[size_t(c)], out.rows, r);
    }
}

void RowReader::finish(tovix::ResultSet &out)
{
    // integer columns that turned out to hold fractions
    for (int c = 0; c < ncols_; ++c)
        if (types_[size_t(c)] == tovix::ColumnType::Integer && out.rows.intsToDoublesIfFractions(size_t(c))) {
            out.columns[size_t(c)].type = tovix::ColumnType::Decimal;
            types_[size_t(c)] = columns_[size_t(c)].type = tovix::ColumnType::Decimal;
        }
    out.rows.finishBuilding();
}

long long SessionImpl::runStep(const SqlStep &step, const Frame &frame, tovix::ResultSet *out, bool cache, const Value *rowid)
{
    sqlite3_stmt *st = prepare(step, cache);
    if (!st)
        return 0;
    long long given = 0;
    // sqlite3_changes() keeps the count of the last INSERT, UPDATE or
    // DELETE through other statements: count it only when rows changed
    const sqlite3_int64 totalBefore = sqlite3_total_changes64(conn_);
    bindParams(st, step, frame, rowid);
    int ncols = sqlite3_column_count(st);
    RowReader reader;
    if (out) {
        reader.start(st, step);
        reader.begin(*out);
    }
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            ++given;
            if (out)
                reader.add(st, *out);
            continue;
        }
        if (rc == SQLITE_DONE)
            break;
        release(st, cache);
        stepFailed(rc, step);
    }
    if (out)
        reader.finish(*out);
    if (!rowRefusal_.empty()) {
        release(st, cache);
        checkRowRefusal();
    }
    long long changed = 0;
    if (sqlite3_total_changes64(conn_) != totalBefore) {
        changed = sqlite3_changes64(conn_);
        changes_ += changed;
    }
    release(st, cache);
    return ncols > 0 ? given : changed;
}

Value SessionImpl::evalStep(const SqlStep &step, const Frame &frame, const Value *rowid)
{
    sqlite3_stmt *st = prepare(step, true);
    bindParams(st, step, frame, rowid);
    int rc = sqlite3_step(st);
    Value v;
    if (rc == SQLITE_ROW) {
        v = Value::fromColumn(st, 0);
    } else if (rc != SQLITE_DONE) {
        release(st, true);
        stepFailed(rc, step);
    }
    release(st, true);
    return v;
}

std::vector<Value> SessionImpl::evalRow(const SqlStep &step, const Frame &frame)
{
    sqlite3_stmt *st = prepare(step, true);
    bindParams(st, step, frame);
    int rc = sqlite3_step(st);
    std::vector<Value> row;
    if (rc == SQLITE_ROW) {
        int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c)
            row.push_back(Value::fromColumn(st, c));
    } else if (rc != SQLITE_DONE) {
        release(st, true);
        stepFailed(rc, step);
    }
    release(st, true);
    return row;
}

void SessionImpl::execNodes(const std::vector<Node> &nodes, Frame &frame, ResultSlot &slot, int depth)
{
    for (const Node &n : nodes) {
        if (returned_ || loopJump_ != LoopJump::None)
            return;
        execNode(n, frame, slot, depth);
        if (snapshotDepth_ >= 0 && !snapshotTran_)
            checkSnapshotWrite();
    }
}

void SessionImpl::execNode(const Node &n, Frame &frame, ResultSlot &slot, int depth)
{
    switch (n.kind) {
    case Node::Sql:
        if (!n.identityTable.empty())
            checkIdentityInsert(n);
        if (n.isQuery && slot.all) {
            tovix::ResultSet rs;
            rowCount_ = runStep(n.step, frame, &rs);
            slot.all->push_back(std::move(rs));
        } else if (n.isQuery && !slot.rows && mayDefer_ && &slot == &slot_) {
            deferResult(n, frame);
        } else if (n.isQuery && !slot.rows) {
            tovix::ResultSet rs;
            rowCount_ = runStep(n.step, frame, &rs);
            slot.rows = std::move(rs);
        } else {
            rowCount_ = runStep(n.step, frame, nullptr);
        }
        if (!n.identityTable.empty())
            noteIdentity(n, frame);
        return;
    case Node::While:
        for (;;) {
            checkStop();
            const Value v = evalStep(n.step, frame);
            if (!(v.type == SQLITE_INTEGER && v.i != 0))
                break;
            execNodes(n.children, frame, slot, depth);
            const LoopJump jump = loopJump_;
            loopJump_ = LoopJump::None;
            if (jump == LoopJump::Break || returned_)
                break;
        }
        return;
    case Node::Break:
        loopJump_ = LoopJump::Break;
        return;
    case Node::Continue:
        loopJump_ = LoopJump::Continue;
        return;
    case Node::Tran:
        runTran(n);
        rowCount_ = 0;
        return;
    case Node::Isolation:
        if (n.live)
            enterSnapshot(depth);
        else if (snapshotDepth_ >= 0)
            leaveSnapshot();
        return;
    case Node::IdentityInsert:
        if (n.live) {
            // one table of the session at a time
            if (!identityInsertTable_.empty() && identityInsertTable_ != n.name) {
                const std::string database = identityInsertName_[0] == '#'
                                                 ? std::string("tempdb")
                                                 : QFileInfo(db_->path_).completeBaseName().toStdString();
                raise(identityInsertElsewhereText(database + ".dbo." + identityInsertName_, n.var));
            }
            identityInsertTable_ = n.name;
            identityInsertName_ = n.var;
        } else if (identityInsertTable_ == n.name) {
            identityInsertTable_.clear();
            identityInsertName_.clear();
        }
        return;
    case Node::InsertExec:
        runInsertExec(n, frame, depth);
        return;
    case Node::If: {
        Value v = evalStep(n.step, frame);
        bool yes = v.type == SQLITE_INTEGER && v.i != 0;
        execNodes(yes ? n.children : n.alt, frame, slot, depth);
        return;
    }
    case Node::Block:
        execNodes(n.children, frame, slot, depth);
        return;
    case Node::Declare:
        frame.vars[n.var] = n.hasStep ? assignValue(evalStep(n.step, frame), n.type) : Value();
        return;
    case Node::SetVar:
        frame.vars[n.var] = assignValue(evalStep(n.step, frame), n.type);
        rowCount_ = 1;
        return;
    case Node::Exec:
        execProcedure(n, frame, slot, depth);
        return;
    case Node::ExecDynamic: {
        Value v = evalStep(n.step, frame);
        const int tranBefore = tranCount_;
        runNested(v.text(), slot, depth + 1);
        if (tranCount_ != tranBefore)
            raise(tranCountAfterExecText(tranBefore, tranCount_));
        return;
    }
    case Node::Raise: {
        std::vector<Value> args = evalRow(n.step, frame);
        if (args.empty())
            return;
        int severity = args.size() > 1 ? int(args[1].type == SQLITE_INTEGER ? args[1].i : std::atoi(args[1].text().c_str())) : 16;
        std::string msg = formatRaise(args);
        if (severity >= 11)
            raise(msg, errnum::kRaised);
        return;
    }
    case Node::Backup: {
        Value v = evalStep(n.step, frame);
        backup(n.name, v.text());
        return;
    }
    case Node::Quirky:
        runQuirky(n, frame);
        return;
    case Node::SelectAssign:
        runSelectAssign(n, frame);
        return;
    case Node::CreateTemp:
        tempUsed_ = true;
        for (size_t i = 0; i < n.steps.size(); ++i) {
            const long long count = runStep(n.steps[i], frame, nullptr, i > 0);
            if (i > 0)
                rowCount_ = count; // SELECT … INTO
        }
        overlay_.tables[upper(n.name)] = n.table;
        if (!n.name.empty() && n.name[0] == '@')
            tableVars_.push_back({depth, n.var.empty() ? n.name : n.var, n.name});
        return;
    case Node::DropTemp:
        for (const auto &s : n.steps)
            runStep(s, frame, nullptr, false);
        for (const auto &nm : n.names)
            overlay_.tables.erase(upper(nm));
        return;
    case Node::CreateTable:
    case Node::CreateView: {
        for (const auto &s : n.steps)
            runStep(s, frame, nullptr, false);
        std::string key = upper(n.name);
        overlay_.tables[key] = n.table;
        auto &d = overlay_.droppedTables;
        d.erase(std::remove(d.begin(), d.end(), key), d.end());
        recordSchema(n.kind == Node::CreateTable ? "TABLE" : "VIEW", n.name, n.ddl);
        return;
    }
    case Node::CreateProc: {
        std::string key = upper(n.name);
        if (db_->catalog()->procedure(n.name) || (overlay_.procedures.count(key) && overlay_.procedures[key]))
            raise("数据库中已存在名为 '" + n.name + "' 的对象。");
        overlay_.procedures[key] = n.proc;
        recordSchema("PROCEDURE", n.name, n.ddl);
        return;
    }
    case Node::DropObject: {
        for (const auto &s : n.steps)
            runStep(s, frame, nullptr, false);
        for (const auto &nm : n.names) {
            std::string key = upper(nm);
            if (n.objectKind == "PROCEDURE") {
                overlay_.procedures[key] = nullptr;
                recordSchema("PROCEDURE", nm, "");
            } else if (n.objectKind == "TABLE" || n.objectKind == "VIEW") {
                overlay_.tables.erase(key);
                overlay_.droppedTables.push_back(key);
                recordSchema(n.objectKind, nm, "");
            }
        }
        return;
    }
    case Node::Return:
        if (n.hasStep) {
            const Value v = evalStep(n.step, frame);
            // RETURN NULL gives 0, as SQL Server's status does
            returnStatus_ = v.type == SQLITE_NULL ? 0 : v.i;
        }
        returned_ = true;
        return;
    case Node::Nop:
        return;
    }
}

void SessionImpl::checkStop()
{
    checkRowRefusal();
    if (guard_.cancel.load(std::memory_order_relaxed))
        raise(kCancelText);
    if (guard_.hasDeadline && std::chrono::steady_clock::now() > guard_.deadline) {
        guard_.timedOut = true;
        raise(kTimeoutText);
    }
}

Value SessionImpl::globalValue(const std::string &name, const Frame &frame) const
{
    if (name == "@@rowcount")
        return Value::integer(rowCount_);
    if (name == "@@trancount")
        return Value::integer(tranCount_);
    if (name == "@@identity")
        return identity_;
    if (name == "@@scope_identity")
        return frame.scopeIdentity;
    return Value::integer(0); // @@ERROR: a failing statement ends the call
}

void SessionImpl::runTran(const Node &n)
{
    const std::string &kind = n.objectKind;
    const std::string name = upper(n.name);
    if (kind == "BEGIN") {
        if (tranCount_ == 0 && snapshotDepth_ >= 0) {
            // the snapshot's reading ends here: the write takes its turn
            if (snapshotTurnHook())
                snapshotTurnHook()();
            commit();
            takeWriteTurn();
            begin(true);
            snapshotTran_ = true;
            snapshotTranChanges_ = sqlite3_total_changes64(conn_);
        }
        if (tranCount_ == 0) {
            execSimple("SAVEPOINT tovix_tran");
            tranName_ = name;
            savepoints_.clear();
        }
        ++tranCount_;
        return;
    }
    if (kind == "COMMIT") {
        if (tranCount_ == 0)
            raise("COMMIT TRANSACTION 请求没有对应的 BEGIN TRANSACTION。");
        if (--tranCount_ == 0) {
            execSimple("RELEASE tovix_tran");
            endSnapshotTran();
        }
        return;
    }
    if (kind == "SAVE") {
        if (tranCount_ == 0)
            raise("当没有活动的事务时，不能发出 SAVE TRANSACTION。");
        execSimple(("SAVEPOINT \"tovix_save_" + name + "\"").c_str());
        savepoints_.push_back(name);
        return;
    }
    // ROLLBACK
    if (tranCount_ == 0)
        raise("ROLLBACK TRANSACTION 请求没有对应的 BEGIN TRANSACTION。");
    if (!name.empty() && name != tranName_) {
        auto it = std::find(savepoints_.rbegin(), savepoints_.rend(), name);
        if (it == savepoints_.rend())
            raise("无法回滚 " + n.name + "。找不到该名称的事务或保存点。");
        execSimple(("ROLLBACK TO \"tovix_save_" + name + "\"").c_str());
        savepoints_.erase(it.base(), savepoints_.end()); // later savepoints are gone
        return;
    }
    execSimple("ROLLBACK TO tovix_tran");
    execSimple("RELEASE tovix_tran");
    tranCount_ = 0;
    savepoints_.clear();
    endSnapshotTran();
}

void SessionImpl::endSnapshotTran()
{
    if (!snapshotTran_)
        return;
    snapshotTran_ = false;
    if (sqlite3_total_changes64(conn_) != snapshotTranChanges_) {
        // it wrote: the rest of the call goes on in its transaction, with the
        // turn, and commits or rolls back with it
        snapshotDepth_ = -1;
        return;
    }
    commit();
    giveWriteTurn();
    begin(false);
}

void SessionImpl::enterSnapshot(int depth)
{
    if (snapshotDepth_ >= 0 || held_ || tranCount_ > 0 || sqlite3_total_changes64(conn_) != callChanges_)
        return; // the call's own transaction goes on
    for (const auto &t : overlay_.tables)
        if (!t.second || !t.second->temp)
            return;
    if (!overlay_.droppedTables.empty() || !overlay_.procedures.empty() || nativeDdl_)
        return;
    snapshotHadTurn_ = hasWriteTurn_;
    if (hasWriteTurn_) {
        commit();
        giveWriteTurn();
        begin(false);
    }
    snapshotDepth_ = depth;
}

void SessionImpl::leaveSnapshot()
{
    const bool inTran = snapshotTran_;
    snapshotDepth_ = -1;
    snapshotTran_ = false;
    // inside BEGIN TRAN the call keeps the turn it took
    if (inTran || !snapshotHadTurn_)
        return;
    commit();
    takeWriteTurn();
    begin(true);
}

void SessionImpl::checkSnapshotWrite()
{
    if (sqlite3_txn_state(conn_, "main") == SQLITE_TXN_WRITE)
        raise(kSnapshotWriteText);
}

void SessionImpl::checkIdentityInsert(const Node &n) const
{
    if (keepIdentities_ || n.identityTable.empty())
        return;
    const bool on = upper(n.identityTable) == identityInsertTable_;
    if (!n.explicitIdentity) {
        if (on)
            raise(identityValueRequiredText(n.name));
        return;
    }
    if (n.identityWithoutColumnList)
        raise("仅当使用了列列表并且 IDENTITY_INSERT 为 ON 时，才能为表'" + n.name + "'中的标识列指定显式值。");
    if (!on)
        raise("当 IDENTITY_INSERT 设置为 OFF 时，不能为表 '" + n.name + "' 中的标识列插入显式值。");
}

void SessionImpl::noteIdentity(const Node &n, Frame &frame)
{
    if (sqlite3_changes64(conn_) == 0 || rowCount_ == 0)
        return;
    const sqlite3_int64 rowid = sqlite3_last_insert_rowid(conn_);
    Value v = Value::integer(rowid);
    if (!n.identityIsRowid) {
        SqlStep st;
        auto quoted = [](const std::string &name) {
            std::string q = "\"";
            for (char c : name)
                q += c == '"' ? std::string("\"\"") : std::string(1, c);
            return q + '"';
        };
        st.sql = "SELECT " + quoted(n.identityColumn) + " FROM " + quoted(n.identityTable)
                 + " WHERE rowid = " + std::to_string(rowid);
        Frame none;
        v = evalStep(st, none);
    }
    identity_ = v;
    frame.scopeIdentity = v;
}

void SessionImpl::runInsertExec(const Node &n, Frame &frame, int depth)
{
    std::vector<tovix::ResultSet> results;
    ResultSlot rows;
    rows.all = &results;
    execNodes(n.children, frame, rows, depth);
    checkIdentityInsert(n);
    long long count = 0;
    for (const tovix::ResultSet &rs : results) {
        if (rs.rows.empty())
            continue;
        if (rs.columns.size() != n.names.size())
            raise(kColumnCountText);
        for (const auto &row : rs.rows) {
            for (size_t k = 0; k < row.size(); ++k)
                frame.vars["@\x05" + std::to_string(k)] = Value::fromVariant(row[k]);
            rowCount_ = runStep(n.step, frame, nullptr);
            if (!n.identityTable.empty())
                noteIdentity(n, frame);
            ++count;
        }
    }
    for (size_t k = 0; k < n.names.size(); ++k)
        frame.vars.erase("@\x05" + std::to_string(k));
    rowCount_ = count;
}

std::string SessionImpl::formatRaise(const std::vector<Value> &args)
{
    std::string fmt = args[0].text();
    std::string out;
    size_t next = 3;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < fmt.size() && std::strchr("-+ #0123456789.*lhI", fmt[j]))
            ++j;
        if (j < fmt.size() && std::strchr("sdiuxXoc", fmt[j])) {
            out += next < args.size() ? (args[next].type == SQLITE_NULL ? "(null)" : args[next].text()) : "";
            ++next;
            i = j;
        } else {
            out += c;
        }
    }
    return out;
}

const Node::QuirkyItem *SessionImpl::liveItem(sqlite3_context *ctx, sqlite3_value *index, Frame *&frame)
{
    auto *self = static_cast<SessionImpl *>(sqlite3_user_data(ctx));
    const sqlite3_int64 k = sqlite3_value_int64(index);
    if (!self->live_.node || k < 0 || size_t(k) >= self->live_.node->quirky.size()) {
        sqlite3_result_error(ctx, "tsql_assign outside SELECT @v = ...", -1);
        return nullptr;
    }
    frame = self->live_.frame;
    return &self->live_.node->quirky[size_t(k)];
}

void SessionImpl::liveAssign(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Frame *frame = nullptr;
    const Node::QuirkyItem *item = liveItem(ctx, argv[0], frame);
    if (!item)
        return;
    try {
        frame->vars[item->var] = assignValue(Value::fromValue(argv[1]), item->varType);
    } catch (const SqlError &e) {
        const QByteArray text = e.text().toUtf8();
        sqlite3_result_error(ctx, text.constData(), int(text.size()));
        return;
    }
    sqlite3_result_null(ctx);
}

void SessionImpl::liveRead(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Frame *frame = nullptr;
    const Node::QuirkyItem *item = liveItem(ctx, argv[0], frame);
    if (!item)
        return;
    auto it = frame->vars.find(item->var);
    if (it == frame->vars.end())
        sqlite3_result_null(ctx);
    else
        it->second.result(ctx);
}

void SessionImpl::runSelectAssign(const Node &n, Frame &frame)
{
    if (n.live) {
        Live saved = live_;
        live_ = {&n, &frame};
        try {
            rowCount_ = runStep(n.step, frame, nullptr);
        } catch (...) {
            live_ = saved;
            throw;
        }
        live_ = saved;
        return;
    }
    sqlite3_stmt *st = prepare(n.step, true);
    bindParams(st, n.step, frame);
    std::vector<Value> last;
    int rc;
    long long count = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++count;
        last.resize(n.quirky.size());
        for (size_t k = 0; k < n.quirky.size(); ++k)
            last[k] = Value::fromColumn(st, int(k));
    }
    if (rc != SQLITE_DONE) {
        release(st, true);
        stepFailed(rc, n.step);
    }
    release(st, true);
    for (size_t k = 0; k < last.size(); ++k)
        frame.vars[n.quirky[k].var] = assignValue(std::move(last[k]), n.quirky[k].varType);
    rowCount_ = count;
}

void SessionImpl::runQuirky(const Node &n, Frame &frame)
{
    std::vector<sqlite3_int64> rowids;
    {
        sqlite3_stmt *st = prepare(n.steps[0], true);
        bindParams(st, n.steps[0], frame);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            rowids.push_back(sqlite3_column_int64(st, 0));
        if (rc != SQLITE_DONE) {
            release(st, true);
            stepFailed(rc, n.steps[0]);
        }
        release(st, true);
    }
    Value rid;
    rid.type = SQLITE_INTEGER;
    rowCount_ = (long long)rowids.size();
    for (sqlite3_int64 r : rowids) {
        rid.i = r;
        for (size_t k = 0; k < n.quirky.size(); ++k) {
            const SqlStep &s = n.steps[k + 1];
            if (n.quirky[k].column)
                runStep(s, frame, nullptr, true, &rid);
            else
                frame.vars[n.quirky[k].var] = assignValue(evalStep(s, frame, &rid), n.quirky[k].varType);
        }
    }
}

} // namespace tovix::sql::detail
