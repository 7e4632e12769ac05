// A call's result in parts: the statement that gives the result is left
// unstepped while nothing runs after it; at the call's end its first rows are
// read, the call commits with the statement still reading (SQLite keeps its
// read snapshot and gives up the write lock), and the rest is read part by
// part on later requests.
#include "platform/sqlserver/engine_internal.h"

namespace tovix::sql::detail {

namespace {

const char kNoRowsText[] = "没有待取的查询结果";

} // namespace

CallResult SessionImpl::runInParts(const QString &batch, const CallOptions &options, size_t firstRows)
{
    partRows_ = std::max<size_t>(firstRows, 1);
    streamTimeout_ = options.timeoutSeconds > 0 ? options.timeoutSeconds : db_->options_.defaultTimeoutSeconds;
    streamNoTimeout_ = options.noTimeout;
    CallResult r = runBatches({batch}, options);
    partRows_ = 0;
    return r;
}

void SessionImpl::deferResult(const Node &n, const Frame &frame)
{
    sqlite3_stmt *st = prepare(n.step, true);
    slot_.rows = tovix::ResultSet();
    rowCount_ = 0;
    if (!st)
        return;
    bindParams(st, n.step, frame);
    deferred_ = std::make_unique<DeferredResult>(DeferredResult{st, n.step});
}

void SessionImpl::settleResult()
{
    if (!deferred_)
        return;
    const std::unique_ptr<DeferredResult> d = std::move(deferred_);
    RowReader reader;
    reader.start(d->st, d->step);
    tovix::ResultSet &out = *slot_.rows;
    reader.begin(out);
    long long given = 0;
    for (;;) {
        const int rc = sqlite3_step(d->st);
        if (rc == SQLITE_ROW) {
            reader.add(d->st, out);
            ++given;
            continue;
        }
        if (rc == SQLITE_DONE)
            break;
        release(d->st);
        stepFailed(rc, d->step);
    }
    reader.finish(out);
    release(d->st);
    rowCount_ = given;
}

bool SessionImpl::openStream(bool ddl)
{
    // A call that changed the database's own tables commits only once its
    // result is whole: a failure while the rest is read could not undo it.
    // A schema change drops the kept statements with the catalogue.
    if (ddl || wroteMain_ || !slot_.rows) {
        settleResult();
        return false;
    }
    const std::unique_ptr<DeferredResult> d = std::move(deferred_);
    auto s = std::make_unique<RowStream>();
    s->st = d->st;
    s->step = std::move(d->step);
    s->reader.start(s->st, s->step);
    tovix::ResultSet &out = *slot_.rows;
    s->reader.begin(out);
    size_t given = 0;
    bool done = false;
    for (;;) {
        const int rc = sqlite3_step(s->st);
        if (rc == SQLITE_ROW) {
            if (given == partRows_) {
                s->rowReady = true;
                break;
            }
            s->reader.add(s->st, out);
            ++given;
            continue;
        }
        if (rc == SQLITE_DONE) {
            done = true;
            break;
        }
        release(s->st);
        stepFailed(rc, s->step);
    }
    s->reader.finish(out);
    rowCount_ = (long long)given;
    if (done) {
        release(s->st);
        return false;
    }
    stream_ = std::move(s);
    return true;
}

CallResult SessionImpl::nextRows(size_t maxRows)
{
    CallResult result;
    if (!stream_) {
        result.error = QString::fromUtf8(kNoRowsText);
        return result;
    }
    maxRows = std::max<size_t>(maxRows, 1);
    // Each part has the call's time-out; an interrupt since the last part
    // (the client gone) stops it.
    guard_.timedOut = false;
    guard_.hasDeadline = !streamNoTimeout_ && streamTimeout_ > 0;
    if (guard_.hasDeadline)
        guard_.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(streamTimeout_);
    RowStream &s = *stream_;
    tovix::ResultSet part;
    s.reader.begin(part);
    try {
        bool done = false;
        size_t given = 0;
        if (s.rowReady) {
            s.reader.add(s.st, part);
            s.rowReady = false;
            ++given;
        }
        for (;;) {
            if (guard_.cancel.load(std::memory_order_relaxed))
                raise(kCancelText);
            const int rc = sqlite3_step(s.st);
            if (rc == SQLITE_ROW) {
                if (given == maxRows) {
                    s.rowReady = true;
                    break;
                }
                s.reader.add(s.st, part);
                ++given;
                continue;
            }
            if (rc == SQLITE_DONE) {
                done = true;
                break;
            }
            stepFailed(rc, s.step);
        }
        s.reader.finish(part);
        result.ok = true;
        result.rows = std::move(part);
        result.moreRows = !done;
        if (done)
            closeStream();
    } catch (const SqlError &e) {
        closeStream();
        result.ok = false;
        result.error = e.text();
        result.errorNumber = e.number() != 0 ? e.number() : errorNumberOfText(e.text().toStdString());
    }
    guard_.hasDeadline = false;
    return result;
}

void SessionImpl::closeStream()
{
    if (!stream_)
        return;
    const std::unique_ptr<RowStream> s = std::move(stream_);
    // The statement's end ends the read snapshot; the call's temporary
    // tables go after it.
    release(s->st);
    dropTempsQuietly();
    tempUsed_ = false;
}

void SessionImpl::dropRows()
{
    closeStream();
}

void SessionImpl::abandonResult()
{
    if (deferred_) {
        release(deferred_->st);
        deferred_.reset();
    }
    if (stream_) {
        release(stream_->st);
        stream_.reset();
    }
}

} // namespace tovix::sql::detail
