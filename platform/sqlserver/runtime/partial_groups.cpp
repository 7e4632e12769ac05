// tsql_partial_groups(query, kinds, p1, p2, ...): the aggregates of a query
// by hashing, one row per group, for an outer GROUP BY to finish.
//
// query is run on the same connection with p1.. bound as ?1..; kinds has a
// letter per column of its result: K a grouping key compared as SQLite's
// BINARY does (numbers by value, 1 = 1.0), T a grouping key whose texts
// compare by TSQL_CI, S the SUM of the column, C the COUNT of its non-NULL
// values, N its MIN, X its MAX. A group gives the key values of its first
// row. The groups come in the order of their keys (NULL, numbers, texts,
// blobs, each key by its comparison), numbered in the column g; a GROUP BY g
// reads them as they come. A SUM is SQLite's: an integer while every value is
// one, else a real; NULL without a value. MIN and MAX compare numbers by
// value, texts and blobs by their bytes (the translator sends no collated
// text to them).
//
// kinds may go on, after a blank, with an ORDER BY on a column whose order
// the first key's values follow (a date bucket of the column). Where SQLite
// reads the query in that order without sorting it, the groups of each
// value of the first key are given as soon as the rows move past it, so the
// first groups come before the last row is read; the numbers go on from run
// to run. A row whose first key comes before the run's fails the query.
#include "platform/sqlserver/runtime/partial_groups_keys.h"
#include "platform/sqlserver/runtime/partial_groups_store.h"
#include "platform/sqlserver/runtime/runtime_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::runtime {
namespace {

constexpr int kPgColumns = 64;                 // c0 .. c63
constexpr int kPgGroupColumn = kPgColumns;     // g
constexpr int kPgParams = 100;                 // p1 .. p100
constexpr int kPgHiddenQuery = kPgColumns + 1; // then kinds, then p1 ..

struct PgValueFree {
    void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
};
using PgValue = std::unique_ptr<sqlite3_value, PgValueFree>;

struct PgTable : sqlite3_vtab {
    sqlite3 *db = nullptr;
};

struct PgStatementFree {
    void operator()(sqlite3_stmt *st) const { sqlite3_finalize(st); }
};

struct PgCursor : sqlite3_vtab_cursor {
    std::vector<PgValue> args; // what the hidden columns read back
    std::string kinds;
    std::unique_ptr<PgGroups> groups;
    std::string arena; // the bytes of the cells' texts and blobs
    std::vector<std::uint32_t> order; // the groups by their keys
    size_t row = 0;
    // the rows' query, read run by run where they come by the first key
    std::unique_ptr<sqlite3_stmt, PgStatementFree> rows;
    bool runs = false;
    bool onRow = false;    // the query stands on a row no run has taken
    bool finished = false; // the query gave its last row
    std::string runKey;    // the first key of the run being read
    size_t base = 0;       // the number of the run's first group

    size_t count() const { return groups ? groups->count() : 0; }

    void keep(PgValueCell &cell, const PgCopy &v, const std::string &bytes)
    {
        const bool wasBytes = cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB;
        cell.type = std::uint8_t(v.type);
        if (v.type == SQLITE_INTEGER) {
            cell.i = v.i;
        } else if (v.type == SQLITE_FLOAT) {
            cell.r = v.r;
        } else if (v.type != SQLITE_NULL) {
            // a MIN or MAX overwrites its bytes where they fit
            if (!(wasBytes && size_t(cell.len) >= v.len)) {
                cell.off = arena.size();
                arena.append(v.len, '\0');
            }
            if (v.len)
                std::memcpy(arena.data() + cell.off, bytes.data() + v.off, v.len);
            cell.len = v.len;
        }
    }
    int compare(const PgCopy &v, const std::string &bytes, const PgValueCell &cell) const
    {
        const int cv = pgClassOf(v.type), cc = pgClassOf(cell.type);
        if (cv != cc)
            return cv < cc ? -1 : 1;
        if (cv == 0)
            return 0;
        if (cv == 1)
            return cell.type == SQLITE_INTEGER ? pgCompareNumbers(v.type == SQLITE_INTEGER, v.i, v.r, true, cell.i, 0)
                                               : pgCompareNumbers(v.type == SQLITE_INTEGER, v.i, v.r, false, 0, cell.r);
        return pgCompareBytes(std::string_view(bytes.data() + v.off, v.len),
                              std::string_view(arena.data() + cell.off, size_t(cell.len)));
    }
    void clear()
    {
        groups.reset();
        arena.clear();
        order.clear();
        row = 0;
    }
    void reset()
    {
        clear();
        rows.reset();
        runs = onRow = finished = false;
        runKey.clear();
        base = 0;
    }
};

// Copies a row's value: a SUM's as a number, a COUNT's type, the others whole.
void pgCopy(PgCopy &to, sqlite3_value *v, char kind, std::string &bytes)
{
    if (kind == 'S') {
        to.type = sqlite3_value_numeric_type(v);
        if (to.type == SQLITE_INTEGER)
            to.i = sqlite3_value_int64(v);
        if (to.type != SQLITE_NULL)
            to.r = sqlite3_value_double(v);
        return;
    }
    to.type = sqlite3_value_type(v);
    if (kind == 'C')
        return;
    if (to.type == SQLITE_INTEGER) {
        to.i = sqlite3_value_int64(v);
    } else if (to.type == SQLITE_FLOAT) {
        to.r = sqlite3_value_double(v);
    } else if (to.type != SQLITE_NULL) {
        const std::string_view b = pgBytesOf(v, to.type);
        to.off = std::uint32_t(bytes.size());
        to.len = std::uint32_t(b.size());
        bytes.append(b);
    }
}

int pgConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **)
{
    std::string decl = "CREATE TABLE x(";
    for (int i = 0; i < kPgColumns; ++i) {
        decl += 'c';
        decl += std::to_string(i);
        decl += ", ";
    }
    decl += "g, query HIDDEN, kinds HIDDEN";
    for (int i = 1; i <= kPgParams; ++i) {
        decl += ", p";
        decl += std::to_string(i);
        decl += " HIDDEN";
    }
    decl += ')';
    const int rc = sqlite3_declare_vtab(db, decl.c_str());
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    auto *t = new PgTable{};
    t->db = db;
    *out = t;
    return SQLITE_OK;
}

int pgDisconnect(sqlite3_vtab *t)
{
    delete static_cast<PgTable *>(t);
    return SQLITE_OK;
}

// The arguments are equality constraints on the hidden columns, in order;
// idxNum tells how many.
int pgBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    int given = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        if (c.iColumn < kPgHiddenQuery)
            continue;
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            return SQLITE_CONSTRAINT;
        info->aConstraintUsage[i].argvIndex = c.iColumn - kPgHiddenQuery + 1;
        info->aConstraintUsage[i].omit = 1;
        given = std::max(given, c.iColumn - kPgHiddenQuery + 1);
    }
    if (given < 2)
        return SQLITE_CONSTRAINT;
    // the groups come numbered in order
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == kPgGroupColumn && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    info->idxNum = given;
    info->estimatedCost = 1e9;
    return SQLITE_OK;
}

int pgOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    *out = new PgCursor{};
    return SQLITE_OK;
}

int pgClose(sqlite3_vtab_cursor *c)
{
    delete static_cast<PgCursor *>(c);
    return SQLITE_OK;
}

int pgFail(sqlite3_vtab *t, const char *text, int rc)
{
    sqlite3_free(t->zErrMsg);
    t->zErrMsg = sqlite3_mprintf("%s", text);
    return rc;
}

// The lines of plan's EXPLAIN QUERY PLAN that sort for an ORDER BY, or -1
// where it does not prepare.
int pgSortsForOrder(sqlite3 *db, const std::string &query)
{
    const std::string explain = "EXPLAIN QUERY PLAN " + query;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, explain.c_str(), int(explain.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    int sorts = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto *detail = reinterpret_cast<const char *>(sqlite3_column_text(st, 3));
        const std::string_view d = detail ? detail : "";
        if (d.find("TEMP B-TREE") != std::string_view::npos && d.find("ORDER BY") != std::string_view::npos)
            ++sorts;
    }
    sqlite3_finalize(st);
    return sorts;
}

// Reads the groups of the next run (of every row where the rows do not come
// in runs) and puts them in the order of their keys.
int pgReadGroups(PgCursor *c, PgTable *t)
{
    c->base += c->count();
    c->clear();
    sqlite3_stmt *st = c->rows.get();
    const int width = int(c->kinds.size());
    const char *kind = c->kinds.data();
    size_t keyColumns = 0;
    for (char k : c->kinds)
        keyColumns += k == 'K' || k == 'T' ? 1 : 0;
    c->groups = std::make_unique<PgGroups>(c->kinds);
    PgGroups &groups = *c->groups;
    // Rows go in batches: their keys hashed and their slots fetched ahead,
    // then each found by its hash and its record fetched ahead, then each
    // checked against its key and added to its group's cells.
    constexpr size_t kBatch = 32;
    struct Pending {
        size_t keyAt = 0, keyLength = 0;
        char *record = nullptr;
        std::uint64_t hash = 0;
        bool added = false;
    };
    Pending pending[kBatch];
    std::vector<PgCopy> copies(kBatch * size_t(width));
    std::string keys, bytes;
    size_t n = 0;
    bool runEnds = false, inRun = false;
    int rc = SQLITE_ROW;
    while (!c->finished && !runEnds) {
        n = 0;
        keys.clear();
        bytes.clear();
        while (n < kBatch) {
            if (!c->onRow) {
                rc = sqlite3_step(st);
                if (rc != SQLITE_ROW) {
                    c->finished = true;
                    break;
                }
            }
            c->onRow = false;
            Pending &p = pending[n];
            p.keyAt = keys.size();
            PgCopy *row = &copies[n * size_t(width)];
            for (int i = 0; i < width; ++i) {
                sqlite3_value *v = sqlite3_column_value(st, i);
                if (kind[i] == 'K' || kind[i] == 'T')
                    pgAppendKey(keys, v, kind[i] == 'T');
                if (i == 0 && c->runs) {
                    // the first key: the same run, the next one, or out of order
                    const std::string_view first = std::string_view(keys).substr(p.keyAt);
                    if (!inRun) {
                        if (!c->runKey.empty() && pgCompareKeys(c->runKey, first, 1) >= 0) {
                            c->finished = true;
                            return pgFail(t, "tsql_partial_groups: the rows do not come in the order of the first key",
                                          SQLITE_ERROR);
                        }
                        c->runKey.assign(first);
                        inRun = true;
                    } else if (first != c->runKey) {
                        // the next run's first row, left for it
                        keys.resize(p.keyAt);
                        c->onRow = true;
                        runEnds = true;
                        break;
                    }
                }
                pgCopy(row[i], v, kind[i], bytes);
            }
            if (runEnds)
                break;
            p.keyLength = keys.size() - p.keyAt;
            p.hash = pgHash(std::string_view(keys).substr(p.keyAt, p.keyLength));
            groups.prefetchSlot(p.hash);
            ++n;
        }
        for (size_t r = 0; r < n; ++r) {
            Pending &p = pending[r];
            p.record = groups.probe(std::string_view(keys).substr(p.keyAt, p.keyLength), p.hash, p.added);
        }
        for (size_t r = 0; r < n; ++r) {
            Pending &p = pending[r];
            const std::string_view key = std::string_view(keys).substr(p.keyAt, p.keyLength);
            if (!p.added && PgGroups::keyAt(p.record) != key)
                p.record = groups.find(key, p.hash, p.added); // another key of the same hash
            char *g = PgGroups::cellsAt(p.record);
            const PgCopy *row = &copies[r * size_t(width)];
            for (int i = 0; i < width; ++i) {
                char *at = g + groups.offset(size_t(i));
                const PgCopy &v = row[i];
                switch (kind[i]) {
                case 'K':
                case 'T':
                    if (p.added)
                        c->keep(*reinterpret_cast<PgValueCell *>(at), v, bytes);
                    break;
                case 'S':
                    pgSumAdd(*reinterpret_cast<PgSumCell *>(at), v);
                    break;
                case 'C':
                    if (v.type != SQLITE_NULL)
                        ++*reinterpret_cast<std::int64_t *>(at);
                    break;
                case 'N':
                case 'X':
                    if (v.type != SQLITE_NULL) {
                        PgValueCell &cell = *reinterpret_cast<PgValueCell *>(at);
                        if (cell.type == SQLITE_NULL) {
                            c->keep(cell, v, bytes);
                        } else {
                            const int cmp = c->compare(v, bytes, cell);
                            if (kind[i] == 'N' ? cmp < 0 : cmp > 0)
                                c->keep(cell, v, bytes);
                        }
                    }
                    break;
                default:
                    break;
                }
            }
        }
    }
    if (c->finished && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        c->clear();
        return pgFail(t, sqlite3_errmsg(t->db), rc);
    }
    pgOrderGroups(groups, keyColumns, c->order);
    return SQLITE_OK;
}

int pgFilter(sqlite3_vtab_cursor *cur, int given, const char *, int argc, sqlite3_value **argv)
{
    auto *c = static_cast<PgCursor *>(cur);
    auto *t = static_cast<PgTable *>(cur->pVtab);
    c->reset();
    c->args.clear();
    // SQLite checks the arguments beyond the first 16 itself against the
    // hidden columns: they read back as given
    for (int i = 0; i < argc; ++i) {
        c->args.emplace_back(sqlite3_value_dup(argv[i]));
        if (!c->args.back())
            return SQLITE_NOMEM;
    }
    if (argc != given || argc < 2)
        return pgFail(t, "tsql_partial_groups: query and column kinds expected", SQLITE_ERROR);
    const auto *query = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const auto *kinds = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!query || !kinds)
        return pgFail(t, "tsql_partial_groups: query and column kinds expected", SQLITE_ERROR);
    c->kinds = kinds;
    std::string ordering;
    if (const size_t blank = c->kinds.find(' '); blank != std::string::npos) {
        ordering = c->kinds.substr(blank);
        c->kinds.resize(blank);
    }
    const int width = int(c->kinds.size());
    if (width < 1 || width > kPgColumns || c->kinds.find_first_not_of("KTSCNX") != std::string::npos)
        return pgFail(t, "tsql_partial_groups: bad column kinds", SQLITE_ERROR);
    std::string text = query;
    if (!ordering.empty() && (c->kinds[0] == 'K' || c->kinds[0] == 'T')) {
        const std::string ordered = text + ordering;
        const int sorts = pgSortsForOrder(t->db, ordered);
        if (sorts >= 0 && sorts <= pgSortsForOrder(t->db, text)) {
            text = ordered;
            c->runs = true;
        }
    }
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(t->db, text.c_str(), int(text.size()), &st, nullptr);
    c->rows.reset(st);
    if (rc != SQLITE_OK)
        return pgFail(t, sqlite3_errmsg(t->db), rc);
    if (sqlite3_column_count(st) != width)
        return pgFail(t, "tsql_partial_groups: the column kinds do not fit the query", SQLITE_ERROR);
    for (int i = 2; i < argc; ++i)
        if (i - 1 <= sqlite3_bind_parameter_count(st))
            sqlite3_bind_value(st, i - 1, argv[i]);
    return pgReadGroups(c, t);
}

int pgNext(sqlite3_vtab_cursor *cur)
{
    auto *c = static_cast<PgCursor *>(cur);
    ++c->row;
    // the run's groups given: the next run's
    if (c->row >= c->count() && c->runs && !c->finished)
        return pgReadGroups(c, static_cast<PgTable *>(cur->pVtab));
    return SQLITE_OK;
}

int pgEof(sqlite3_vtab_cursor *cur)
{
    auto *c = static_cast<PgCursor *>(cur);
    return c->row >= c->count();
}

int pgColumn(sqlite3_vtab_cursor *cur, sqlite3_context *ctx, int i)
{
    auto *c = static_cast<PgCursor *>(cur);
    if (i >= kPgHiddenQuery) {
        const size_t k = size_t(i - kPgHiddenQuery);
        if (k < c->args.size())
            sqlite3_result_value(ctx, c->args[k].get());
        else
            sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    if (i == kPgGroupColumn) {
        sqlite3_result_int64(ctx, sqlite3_int64(c->base + c->row));
        return SQLITE_OK;
    }
    if (i >= int(c->kinds.size())) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const PgGroups &groups = *c->groups;
    const char *at = PgGroups::cellsAt(groups.record(c->order[c->row])) + groups.offset(size_t(i));
    switch (c->kinds[size_t(i)]) {
    case 'S': {
        const auto &cell = *reinterpret_cast<const PgSumCell *>(at);
        if (cell.type == SQLITE_NULL)
            sqlite3_result_null(ctx);
        else if (cell.type == SQLITE_FLOAT)
            sqlite3_result_double(ctx, cell.r + cell.c);
        else if (cell.overflow)
            sqlite3_result_error(ctx, "integer overflow", -1);
        else
            sqlite3_result_int64(ctx, cell.i);
        break;
    }
    case 'C':
        sqlite3_result_int64(ctx, *reinterpret_cast<const std::int64_t *>(at));
        break;
    default: {
        const auto &cell = *reinterpret_cast<const PgValueCell *>(at);
        switch (cell.type) {
        case SQLITE_INTEGER:
            sqlite3_result_int64(ctx, cell.i);
            break;
        case SQLITE_FLOAT:
            sqlite3_result_double(ctx, cell.r);
            break;
        case SQLITE_TEXT:
            sqlite3_result_text(ctx, c->arena.data() + cell.off, int(cell.len), SQLITE_TRANSIENT);
            break;
        case SQLITE_BLOB:
            sqlite3_result_blob(ctx, c->arena.data() + cell.off, int(cell.len), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_result_null(ctx);
            break;
        }
        break;
    }
    }
    return SQLITE_OK;
}

int pgRowid(sqlite3_vtab_cursor *cur, sqlite_int64 *out)
{
    const auto *c = static_cast<PgCursor *>(cur);
    *out = sqlite_int64(c->base + c->row);
    return SQLITE_OK;
}

sqlite3_module pgMakeModule()
{
    sqlite3_module m{};
    m.xConnect = pgConnect;
    m.xBestIndex = pgBestIndex;
    m.xDisconnect = pgDisconnect;
    m.xOpen = pgOpen;
    m.xClose = pgClose;
    m.xFilter = pgFilter;
    m.xNext = pgNext;
    m.xEof = pgEof;
    m.xColumn = pgColumn;
    m.xRowid = pgRowid;
    return m;
}

const sqlite3_module kPgModule = pgMakeModule();

} // namespace

int installPartialGroups(sqlite3 *db)
{
    return sqlite3_create_module_v2(db, "tsql_partial_groups", &kPgModule, nullptr, nullptr);
}

} // namespace tovix::sql::runtime
