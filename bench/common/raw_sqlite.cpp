#include "bench/common/raw_sqlite.h"

#include "bench/common/bench_support.h"
#include "platform/sqlserver/catalog.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/runtime/runtime.h"
#include "platform/sqlserver/translator.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

namespace tovix::bench {

namespace d = tovix::sql::detail;

namespace {

// The engine's live variables (SELECT @v = ... reading @v itself), by the
// place of their item, as a program would bind them: an assignment keeps its
// value for the next read; a read before any assignment gives NULL.
struct LiveVars {
    std::map<sqlite3_int64, sqlite3_value *> values;
    ~LiveVars()
    {
        for (auto &[k, v] : values)
            sqlite3_value_free(v);
    }
};

void liveAssign(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *vars = static_cast<LiveVars *>(sqlite3_user_data(ctx));
    sqlite3_value *&slot = vars->values[sqlite3_value_int64(argv[0])];
    sqlite3_value_free(slot);
    slot = sqlite3_value_dup(argv[1]);
    sqlite3_result_value(ctx, argv[1]);
}

void liveRead(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *vars = static_cast<LiveVars *>(sqlite3_user_data(ctx));
    const auto it = vars->values.find(sqlite3_value_int64(argv[0]));
    if (it == vars->values.end())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, it->second);
}

} // namespace

RawSqlite::RawSqlite(const QString &path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(QStringLiteral("sqlite: cannot open %1").arg(path));
    tovix::sql::runtime::install(db_, nullptr);
    auto *vars = new LiveVars;
    sqlite3_create_function_v2(db_, "tsql_assign", 2, SQLITE_UTF8, vars, liveAssign, nullptr, nullptr,
                               [](void *p) { delete static_cast<LiveVars *>(p); });
    sqlite3_create_function_v2(db_, "tsql_var", 1, SQLITE_UTF8, vars, liveRead, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, 5000);
    // As the engine's connections read.
    exec("PRAGMA mmap_size=1073741824; PRAGMA temp_store=MEMORY");
}

RawSqlite::~RawSqlite()
{
    sqlite3_close(db_);
}

std::string RawSqlite::translate(const QString &tsql) const
{
    // The catalogue as the engine reads it from the database.
    d::Catalog catalog;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT ddl FROM tovix_schema ORDER BY seq", -1, &st, nullptr) != SQLITE_OK)
        die(QStringLiteral("sqlite: no catalogue in the data set"));
    while (sqlite3_step(st) == SQLITE_ROW) {
        d::TranslateInput in;
        in.catalog = &catalog;
        d::TranslateError err;
        auto prog = d::translate(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), in, err);
        if (!prog)
            continue;
        for (const d::Node &n : prog->nodes) {
            std::string key = n.name;
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::toupper(c)); });
            if ((n.kind == d::Node::CreateTable || n.kind == d::Node::CreateView) && n.table)
                catalog.tables[key] = n.table;
            else if (n.kind == d::Node::CreateProc && n.proc)
                catalog.procedures[key] = n.proc;
        }
    }
    sqlite3_finalize(st);
    d::TranslateInput in;
    in.catalog = &catalog;
    d::TranslateError err;
    const auto prog = d::translate(tsql.toStdString(), in, err);
    if (!prog)
        die(QStringLiteral("translation failed: %1").arg(QString::fromStdString(err.message)));
    for (const d::Node &n : prog->nodes)
        if (n.kind == d::Node::Sql && n.isQuery && n.step.params.empty())
            return n.step.sql;
    die(QStringLiteral("the statement is not one query without parameters"));
}

long long RawSqlite::readAll(const std::string &sql) const
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        die(QStringLiteral("sqlite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
    long long rows = 0;
    volatile long long sink = 0;
    int rc;
    const int n = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sink = sink + sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sink = sink + (long long)sqlite3_column_double(st, c);
                break;
            case SQLITE_TEXT:
                sink = sink + (long long)(size_t)sqlite3_column_text(st, c) + sqlite3_column_bytes(st, c);
                break;
            case SQLITE_BLOB:
                sink = sink + (long long)(size_t)sqlite3_column_blob(st, c) + sqlite3_column_bytes(st, c);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    if (rc != SQLITE_DONE)
        die(QStringLiteral("sqlite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
    sqlite3_finalize(st);
    return rows;
}

void RawSqlite::exec(const std::string &sql) const
{
    char *error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
        sqlite3_free(error);
        die(QStringLiteral("sqlite: %1").arg(text));
    }
}

RawSqlite::Replay RawSqlite::replay(const std::vector<std::string> &statements, size_t result) const
{
    Replay out;
    const auto t0 = std::chrono::steady_clock::now();
    const auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    out.statementMs.reserve(statements.size());
    for (size_t i = 0; i < statements.size(); ++i) {
        const double start = since();
        sqlite3_stmt *st = nullptr;
        const std::string &sql = statements[i];
        if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            die(QStringLiteral("sqlite: %1 in %2").arg(QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromStdString(sql).left(300)));
        const int n = sqlite3_column_count(st);
        volatile long long sink = 0;
        long long rows = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (i == result && rows == 0)
                out.firstRowMs = since();
            ++rows;
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: sink = sink + sqlite3_column_int64(st, c); break;
                case SQLITE_FLOAT: sink = sink + (long long)sqlite3_column_double(st, c); break;
                case SQLITE_TEXT: sink = sink + sqlite3_column_bytes(st, c); break;
                default: break;
                }
            }
        }
        if (rc != SQLITE_DONE)
            die(QStringLiteral("sqlite: %1 in %2").arg(QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromStdString(sql).left(300)));
        sqlite3_finalize(st);
        out.statementMs.push_back(since() - start);
        if (i == result) {
            out.allRowsMs = out.statementMs.back() + start;
            out.rows = rows;
        }
    }
    return out;
}

namespace {

std::mutex g_captureMutex;
std::atomic<bool> g_capturing{false};
std::vector<std::string> g_captured;

int traced(unsigned, void *, void *stmt, void *text)
{
    if (!g_capturing.load(std::memory_order_relaxed))
        return 0;
    // A trigger's program reports its name as a comment: it runs inside its statement.
    const char *raw = static_cast<const char *>(text);
    if (raw && raw[0] == '-' && raw[1] == '-')
        return 0;
    char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
    std::lock_guard lock(g_captureMutex);
    g_captured.emplace_back(expanded ? expanded : (raw ? raw : ""));
    sqlite3_free(expanded);
    return 0;
}

int traceConnection(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traced, nullptr);
    return SQLITE_OK;
}

} // namespace

void installStatementCapture()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
}

void startCapture()
{
    std::lock_guard lock(g_captureMutex);
    g_captured.clear();
    g_capturing = true;
}

std::vector<std::string> stopCapture()
{
    g_capturing = false;
    std::lock_guard lock(g_captureMutex);
    return std::exchange(g_captured, {});
}

std::vector<std::string> RawSqlite::column(const std::string &sql) const
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        die(QStringLiteral("sqlite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
    std::vector<std::string> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        out.emplace_back(text ? text : "");
    }
    sqlite3_finalize(st);
    return out;
}

std::vector<std::string> RawSqlite::plan(const std::string &sql) const
{
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    sqlite3_stmt *st = nullptr;
    // a statement over the call's temporary tables has no plan once they are gone
    if (sqlite3_prepare_v2(db_, explain.c_str(), int(explain.size()), &st, nullptr) != SQLITE_OK)
        return {std::string("(no plan: ") + sqlite3_errmsg(db_) + ")"};
    std::vector<std::pair<int, int>> depth; // id, depth
    std::vector<std::string> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int id = sqlite3_column_int(st, 0), parent = sqlite3_column_int(st, 1);
        int d = 0;
        for (const auto &[i, di] : depth)
            if (i == parent)
                d = di + 1;
        depth.emplace_back(id, d);
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 3));
        out.push_back(std::string(size_t(2 * d), ' ') + (text ? text : ""));
    }
    sqlite3_finalize(st);
    return out;
}

CapturedCall captureCall(sql::Database &db, const QString &sql)
{
    auto s = db.newSession();
    sql::CallOptions unbounded;
    unbounded.noTimeout = true;
    startCapture();
    const sql::CallResult r = s->run(sql, unbounded);
    CapturedCall c;
    c.statements = stopCapture();
    if (!r.ok)
        die(QStringLiteral("capture: %1").arg(r.error.left(300)));
    bool found = false;
    for (size_t i = 0; i < c.statements.size(); ++i) {
        const std::string &t = c.statements[i];
        if (t.rfind("SELECT", 0) == 0 && t.find("FROM temp.sqlite_master") == std::string::npos) {
            c.result = i;
            found = true;
        }
    }
    if (!found)
        die(QStringLiteral("capture: no query among the statements run"));
    return c;
}

void printSlowest(const QString &name, const CapturedCall &c, const RawSqlite::Replay &f)
{
    std::vector<size_t> order(c.statements.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return f.statementMs[a] > f.statementMs[b]; });
    std::printf("%s: %zu statements, the slowest of them in plain SQLite:\n", name.toUtf8().constData(),
                c.statements.size());
    for (size_t k = 0; k < order.size() && k < 6; ++k) {
        const size_t i = order[k];
        QString text = QString::fromStdString(c.statements[i]).simplified().left(110);
        std::printf("  %8.0f ms %s%s\n", f.statementMs[i], i == c.result ? "(result) " : "", text.toUtf8().constData());
    }
    std::fflush(stdout);
}

} // namespace tovix::bench
