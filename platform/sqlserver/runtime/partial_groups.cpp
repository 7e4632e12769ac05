// tsql_partial_groups(query, kinds, p1, p2, ...): the partial aggregates of a
// query by hashing, one row per group, for an outer GROUP BY to finish.
//
// query is run on the same connection with p1.. bound as ?1..; kinds has a
// letter per column of its result: K a grouping key, S the SUM of the
// column, C the COUNT of its non-NULL values, N its MIN, X its MAX. Keys are
// equal only when their values are identical (type and bytes), so a group
// of the outer GROUP BY (its collation, 1 = 1.0) may gather several rows;
// SUM, COUNT (as a SUM), MIN and MAX of the rows give the same answer as
// over the query's rows. A SUM is SQLite's: an integer while every value is
// one, else a real; NULL without a value. MIN and MAX compare numbers by
// value, texts and blobs by their bytes (the translator sends no text to
// them).
#include "platform/sqlserver/runtime/runtime_internal.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::runtime {
namespace {

constexpr int kPgColumns = 64; // c0 .. c63
constexpr int kPgParams = 100; // p1 .. p100
constexpr int kPgHiddenQuery = kPgColumns; // then kinds, then p1 ..
constexpr size_t kPgBlock = 4096;

struct PgSum {
    std::int64_t i = 0;
    double r = 0, c = 0; // the real sum with its compensation
    bool any = false, real = false, overflow = false;
    void add(sqlite3_value *v)
    {
        const int type = sqlite3_value_numeric_type(v);
        if (type == SQLITE_NULL)
            return;
        any = true;
        if (type == SQLITE_INTEGER && !real) {
            const std::int64_t x = sqlite3_value_int64(v);
            if (__builtin_add_overflow(i, x, &i))
                overflow = true;
        } else {
            real = true;
        }
        const double x = sqlite3_value_double(v);
        const double t = r + x;
        c += std::fabs(r) >= std::fabs(x) ? (r - t) + x : (x - t) + r;
        r = t;
    }
};

// SQLite's order of values: NULL, numbers, texts, blobs.
int pgClassOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 1;
    case SQLITE_TEXT:
        return 2;
    default:
        return 3;
    }
}

int pgCompareValues(sqlite3_value *a, sqlite3_value *b)
{
    const int ca = pgClassOf(a), cb = pgClassOf(b);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    if (ca == 1) {
        if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
            const auto x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const void *pa = ca == 2 ? static_cast<const void *>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
    const void *pb = ca == 2 ? static_cast<const void *>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
    const int na = sqlite3_value_bytes(a), nb = sqlite3_value_bytes(b);
    const int n = std::memcmp(pa ? pa : "", pb ? pb : "", size_t(std::min(na, nb)));
    return n ? n : na < nb ? -1 : na > nb ? 1 : 0;
}

struct PgValueFree {
    void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
};
using PgValue = std::unique_ptr<sqlite3_value, PgValueFree>;

struct PgCell {
    PgValue value;       // K: the key; N/X: the least / greatest so far
    PgSum sum;           // S
    std::int64_t n = 0; // C
};

// The group of each key: open addressing over a table of a power of two.
class PgIndex {
public:
    // The number of key's group; added when it is new (numbered next).
    size_t find(std::string_view key, bool &added)
    {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        const std::uint64_t h = hashOf(key);
        for (size_t i = size_t(h) & mask_;; i = (i + 1) & mask_) {
            Slot &s = slots_[i];
            if (s.group == 0) {
                s = {h, ++count_};
                offsets_.push_back(keys_.size());
                keys_.append(key);
                added = true;
                return count_ - 1;
            }
            if (s.hash == h && keyOf(s.group - 1) == key) {
                added = false;
                return s.group - 1;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        size_t group = 0; // 1-based; 0 empty
    };
    std::vector<Slot> slots_;
    size_t mask_ = 0, count_ = 0;
    std::string keys_;
    std::vector<size_t> offsets_;

    std::string_view keyOf(size_t g) const
    {
        const size_t b = offsets_[g], e = g + 1 < offsets_.size() ? offsets_[g + 1] : keys_.size();
        return {keys_.data() + b, e - b};
    }
    void grow()
    {
        const size_t n = slots_.empty() ? 1024 : slots_.size() * 2;
        std::vector<Slot> old(n);
        old.swap(slots_);
        mask_ = n - 1;
        for (const Slot &s : old)
            if (s.group)
                for (size_t i = size_t(s.hash) & mask_;; i = (i + 1) & mask_)
                    if (!slots_[i].group) {
                        slots_[i] = s;
                        break;
                    }
    }
    static std::uint64_t hashOf(std::string_view k)
    {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ k.size();
        size_t i = 0;
        for (; i + 8 <= k.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, k.data() + i, 8);
            h = (h ^ w) * 0xff51afd7ed558ccdULL;
            h ^= h >> 29;
        }
        std::uint64_t w = 0;
        std::memcpy(&w, k.data() + i, k.size() - i);
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ULL;
        return h ^ (h >> 32);
    }
};

struct PgTable : sqlite3_vtab {
    sqlite3 *db = nullptr;
};

struct PgCursor : sqlite3_vtab_cursor {
    std::vector<PgValue> args; // what the hidden columns read back
    std::string kinds;
    // kinds.size() cells per group, in blocks of kPgBlock groups that never
    // move once made
    std::vector<std::unique_ptr<PgCell[]>> blocks;
    size_t groups = 0;
    PgCell *cellsOf(size_t g) const { return blocks[g / kPgBlock].get() + (g % kPgBlock) * kinds.size(); }
    size_t row = 0;
};

// The key of a row: per key column its type and bytes.
void pgAppendKey(std::string &key, sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    key += char(type);
    if (type == SQLITE_INTEGER) {
        const auto x = sqlite3_value_int64(v);
        key.append(reinterpret_cast<const char *>(&x), sizeof x);
    } else if (type == SQLITE_FLOAT) {
        const double x = sqlite3_value_double(v);
        key.append(reinterpret_cast<const char *>(&x), sizeof x);
    } else if (type != SQLITE_NULL) {
        const void *p = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        key.append(reinterpret_cast<const char *>(&n), sizeof n);
        if (n > 0)
            key.append(static_cast<const char *>(p), size_t(n));
    }
}

int pgConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **)
{
    std::string decl = "CREATE TABLE x(";
    for (int i = 0; i < kPgColumns; ++i)
        decl += "c" + std::to_string(i) + ", ";
    decl += "query HIDDEN, kinds HIDDEN";
    for (int i = 1; i <= kPgParams; ++i)
        decl += ", p" + std::to_string(i) + " HIDDEN";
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

int pgFilter(sqlite3_vtab_cursor *cur, int given, const char *, int argc, sqlite3_value **argv)
{
    auto *c = static_cast<PgCursor *>(cur);
    auto *t = static_cast<PgTable *>(cur->pVtab);
    c->blocks.clear();
    c->groups = 0;
    c->row = 0;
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
    const int width = int(c->kinds.size());
    if (width < 1 || width > kPgColumns || c->kinds.find_first_not_of("KSCNX") != std::string::npos)
        return pgFail(t, "tsql_partial_groups: bad column kinds", SQLITE_ERROR);
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(t->db, query, -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return pgFail(t, sqlite3_errmsg(t->db), rc);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(st, sqlite3_finalize);
    if (sqlite3_column_count(st) != width)
        return pgFail(t, "tsql_partial_groups: the column kinds do not fit the query", SQLITE_ERROR);
    for (int i = 2; i < argc; ++i)
        if (i - 1 <= sqlite3_bind_parameter_count(st))
            sqlite3_bind_value(st, i - 1, argv[i]);
    PgIndex index;
    std::string key;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        key.clear();
        for (int i = 0; i < width; ++i)
            if (c->kinds[size_t(i)] == 'K')
                pgAppendKey(key, sqlite3_column_value(st, i));
        bool added = false;
        const size_t group = index.find(key, added);
        PgCell *g = nullptr;
        if (added) {
            if (group % kPgBlock == 0)
                c->blocks.emplace_back(new PgCell[kPgBlock * size_t(width)]);
            ++c->groups;
            g = c->cellsOf(group);
            for (int i = 0; i < width; ++i)
                if (c->kinds[size_t(i)] == 'K') {
                    g[i].value.reset(sqlite3_value_dup(sqlite3_column_value(st, i)));
                    if (!g[i].value)
                        return SQLITE_NOMEM;
                }
        }
        g = c->cellsOf(group);
        for (int i = 0; i < width; ++i) {
            PgCell &cell = g[i];
            sqlite3_value *v = sqlite3_column_value(st, i);
            switch (c->kinds[size_t(i)]) {
            case 'S':
                cell.sum.add(v);
                break;
            case 'C':
                if (sqlite3_value_type(v) != SQLITE_NULL)
                    ++cell.n;
                break;
            case 'N':
            case 'X':
                if (sqlite3_value_type(v) != SQLITE_NULL) {
                    const int cmp = cell.value ? pgCompareValues(v, cell.value.get()) : 0;
                    if (!cell.value || (c->kinds[size_t(i)] == 'N' ? cmp < 0 : cmp > 0)) {
                        cell.value.reset(sqlite3_value_dup(v));
                        if (!cell.value)
                            return SQLITE_NOMEM;
                    }
                }
                break;
            default:
                break;
            }
        }
    }
    if (rc != SQLITE_DONE) {
        c->blocks.clear();
        c->groups = 0;
        return pgFail(t, sqlite3_errmsg(t->db), rc);
    }
    return SQLITE_OK;
}

int pgNext(sqlite3_vtab_cursor *cur)
{
    ++static_cast<PgCursor *>(cur)->row;
    return SQLITE_OK;
}

int pgEof(sqlite3_vtab_cursor *cur)
{
    auto *c = static_cast<PgCursor *>(cur);
    return c->row >= c->groups;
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
    if (i >= int(c->kinds.size())) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const PgCell &cell = c->cellsOf(c->row)[i];
    switch (c->kinds[size_t(i)]) {
    case 'S':
        if (!cell.sum.any)
            sqlite3_result_null(ctx);
        else if (cell.sum.real)
            sqlite3_result_double(ctx, cell.sum.r + cell.sum.c);
        else if (cell.sum.overflow)
            sqlite3_result_error(ctx, "integer overflow", -1);
        else
            sqlite3_result_int64(ctx, cell.sum.i);
        break;
    case 'C':
        sqlite3_result_int64(ctx, cell.n);
        break;
    default:
        if (cell.value)
            sqlite3_result_value(ctx, cell.value.get());
        else
            sqlite3_result_null(ctx);
        break;
    }
    return SQLITE_OK;
}

int pgRowid(sqlite3_vtab_cursor *cur, sqlite_int64 *out)
{
    *out = sqlite_int64(static_cast<PgCursor *>(cur)->row);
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
