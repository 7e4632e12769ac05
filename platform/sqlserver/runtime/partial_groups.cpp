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
#include "platform/sqlserver/runtime/collation.h"
#include "platform/sqlserver/runtime/runtime_internal.h"

#include <algorithm>
#include <cmath>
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
constexpr size_t kPgBlock = 4096;

// A group's cell of one column. A value (K, T, N, X) is its type with the
// integer, the real, or the bytes in the cursor's arena; a SUM keeps the
// integer and the real sum with its compensation (type NULL until a value,
// then INTEGER, or FLOAT once a value was no integer); a COUNT the integer.
struct PgCell {
    double r = 0, c = 0;
    std::int64_t i = 0;
    size_t off = 0;
    int len = 0;
    std::uint8_t type = SQLITE_NULL;
    bool overflow = false;
};

void pgSumAdd(PgCell &s, sqlite3_value *v)
{
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL)
        return;
    if (type == SQLITE_INTEGER && s.type != SQLITE_FLOAT) {
        s.type = SQLITE_INTEGER;
        if (__builtin_add_overflow(s.i, sqlite3_value_int64(v), &s.i))
            s.overflow = true;
    } else {
        s.type = SQLITE_FLOAT;
    }
    const double x = sqlite3_value_double(v);
    const double t = s.r + x;
    s.c += std::fabs(s.r) >= std::fabs(x) ? (s.r - t) + x : (x - t) + s.r;
    s.r = t;
}

// SQLite's order of values: NULL, numbers, texts, blobs.
int pgClassOf(int type)
{
    switch (type) {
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

int pgCompareNumbers(bool aInt, std::int64_t ai, double ar, bool bInt, std::int64_t bi, double br)
{
    if (aInt && bInt)
        return ai < bi ? -1 : ai > bi ? 1 : 0;
    const double x = aInt ? double(ai) : ar, y = bInt ? double(bi) : br;
    return x < y ? -1 : x > y ? 1 : 0;
}

int pgCompareBytes(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    return c ? (c < 0 ? -1 : 1) : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string_view pgBytesOf(sqlite3_value *v, int type)
{
    const void *p = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
    const int n = sqlite3_value_bytes(v);
    return p && n > 0 ? std::string_view(static_cast<const char *>(p), size_t(n)) : std::string_view();
}

// The group of each key: open addressing over a table of a power of two.
// A slot holds the key's hash and where its record starts: the group's
// number, the key's length and its bytes, one record after another.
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
            if (s.at == 0) {
                s = {h, records_.size() + 1};
                const Head head{std::uint32_t(count_), std::uint32_t(key.size())};
                records_.append(reinterpret_cast<const char *>(&head), sizeof head);
                records_.append(key);
                starts_.push_back(s.at - 1);
                added = true;
                return count_++;
            }
            if (s.hash == h) {
                Head head;
                std::memcpy(&head, records_.data() + s.at - 1, sizeof head);
                if (head.length == key.size()
                    && std::memcmp(records_.data() + s.at - 1 + sizeof head, key.data(), key.size()) == 0) {
                    added = false;
                    return head.group;
                }
            }
        }
    }

    std::string_view keyOf(size_t g) const
    {
        Head head;
        std::memcpy(&head, records_.data() + starts_[g], sizeof head);
        return {records_.data() + starts_[g] + sizeof head, head.length};
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        size_t at = 0; // the record's start + 1; 0 empty
    };
    struct Head {
        std::uint32_t group = 0, length = 0;
    };
    std::vector<Slot> slots_;
    size_t mask_ = 0, count_ = 0;
    std::string records_;
    std::vector<size_t> starts_; // each group's record

    void grow()
    {
        const size_t n = slots_.empty() ? 1024 : slots_.size() * 2;
        std::vector<Slot> old(n);
        old.swap(slots_);
        mask_ = n - 1;
        for (const Slot &s : old)
            if (s.at)
                for (size_t i = size_t(s.hash) & mask_;; i = (i + 1) & mask_)
                    if (!slots_[i].at) {
                        slots_[i] = s;
                        break;
                    }
    }
    static std::uint64_t mix(std::uint64_t h)
    {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h;
    }
    static std::uint64_t hashOf(std::string_view k)
    {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ k.size();
        size_t i = 0;
        for (; i + 8 <= k.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, k.data() + i, 8);
            h = mix(h ^ w) + 0x9E3779B97F4A7C15ULL;
        }
        std::uint64_t w = 0;
        std::memcpy(&w, k.data() + i, k.size() - i);
        return mix(h ^ w);
    }
};

// A key's bytes, per key column: a tag, then for a number its integer
// (a real of an integral value counts as that integer) or its real, for a
// text or blob its length and its bytes (a T text its collation key). The
// groups are ordered by decoding them.
enum PgTag : char { PgNull = 0, PgInt = 1, PgReal = 2, PgText = 3, PgCollated = 4, PgBlob = 5 };

void pgAppendLength(std::string &key, size_t at)
{
    const auto n = std::uint32_t(key.size() - at - sizeof(std::uint32_t));
    std::memcpy(key.data() + at, &n, sizeof n);
}

void pgAppendKey(std::string &key, sqlite3_value *v, bool collated)
{
    const int type = sqlite3_value_type(v);
    switch (type) {
    case SQLITE_NULL:
        key += char(PgNull);
        return;
    case SQLITE_INTEGER: {
        const std::int64_t x = sqlite3_value_int64(v);
        key += char(PgInt);
        key.append(reinterpret_cast<const char *>(&x), sizeof x);
        return;
    }
    case SQLITE_FLOAT: {
        const double r = sqlite3_value_double(v);
        if (r >= -9223372036854775808.0 && r < 9223372036854775808.0 && std::trunc(r) == r) {
            const auto x = std::int64_t(r);
            key += char(PgInt);
            key.append(reinterpret_cast<const char *>(&x), sizeof x);
        } else {
            key += char(PgReal);
            key.append(reinterpret_cast<const char *>(&r), sizeof r);
        }
        return;
    }
    default: {
        const std::string_view b = pgBytesOf(v, type);
        const bool text = type == SQLITE_TEXT;
        key += char(!text ? PgBlob : collated ? PgCollated : PgText);
        const size_t at = key.size();
        key.append(sizeof(std::uint32_t), '\0');
        if (text && collated)
            collation::appendKey(b, key);
        else
            key.append(b);
        pgAppendLength(key, at);
        return;
    }
    }
}

// Reads one key column's part at p, advancing it.
struct PgKeyPart {
    char tag = PgNull;
    std::int64_t i = 0;
    double r = 0;
    std::string_view bytes;
};

PgKeyPart pgReadKeyPart(const char *&p)
{
    PgKeyPart k;
    k.tag = *p++;
    switch (k.tag) {
    case PgNull:
        break;
    case PgInt:
        std::memcpy(&k.i, p, sizeof k.i);
        p += sizeof k.i;
        break;
    case PgReal:
        std::memcpy(&k.r, p, sizeof k.r);
        p += sizeof k.r;
        break;
    default: {
        std::uint32_t n = 0;
        std::memcpy(&n, p, sizeof n);
        p += sizeof n;
        k.bytes = {p, n};
        p += n;
        break;
    }
    }
    return k;
}

int pgTagClass(char tag)
{
    switch (tag) {
    case PgNull:
        return 0;
    case PgInt:
    case PgReal:
        return 1;
    case PgText:
    case PgCollated:
        return 2;
    default:
        return 3;
    }
}

// The order of two groups' keys, column by column.
int pgCompareKeys(std::string_view a, std::string_view b, size_t columns)
{
    const char *p = a.data(), *q = b.data();
    for (size_t k = 0; k < columns; ++k) {
        const PgKeyPart x = pgReadKeyPart(p), y = pgReadKeyPart(q);
        const int cx = pgTagClass(x.tag), cy = pgTagClass(y.tag);
        int c = 0;
        if (cx != cy)
            c = cx < cy ? -1 : 1;
        else if (cx == 1)
            c = pgCompareNumbers(x.tag == PgInt, x.i, x.r, y.tag == PgInt, y.i, y.r);
        else if (x.tag == PgCollated)
            c = collation::compareKeys(x.bytes, y.bytes);
        else if (cx != 0)
            c = pgCompareBytes(x.bytes, y.bytes);
        if (c)
            return c;
    }
    return 0;
}

struct PgValueFree {
    void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
};
using PgValue = std::unique_ptr<sqlite3_value, PgValueFree>;

struct PgTable : sqlite3_vtab {
    sqlite3 *db = nullptr;
};

struct PgCursor : sqlite3_vtab_cursor {
    std::vector<PgValue> args; // what the hidden columns read back
    std::string kinds;
    // kinds.size() cells per group, in blocks of kPgBlock groups that never
    // move once made
    std::vector<std::unique_ptr<PgCell[]>> blocks;
    std::string arena; // the bytes of the cells' texts and blobs
    std::vector<std::uint32_t> order; // the groups by their keys
    size_t groups = 0;
    PgCell *cellsOf(size_t g) const { return blocks[g / kPgBlock].get() + (g % kPgBlock) * kinds.size(); }
    size_t row = 0;

    void keep(PgCell &cell, sqlite3_value *v)
    {
        const int type = sqlite3_value_type(v);
        const bool wasBytes = cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB;
        cell.type = std::uint8_t(type);
        if (type == SQLITE_INTEGER) {
            cell.i = sqlite3_value_int64(v);
        } else if (type == SQLITE_FLOAT) {
            cell.r = sqlite3_value_double(v);
        } else if (type != SQLITE_NULL) {
            // a MIN or MAX overwrites its bytes where they fit
            const std::string_view b = pgBytesOf(v, type);
            if (!(wasBytes && size_t(cell.len) >= b.size())) {
                cell.off = arena.size();
                arena.append(b.size(), '\0');
            }
            if (!b.empty())
                std::memcpy(arena.data() + cell.off, b.data(), b.size());
            cell.len = int(b.size());
        }
    }
    int compare(sqlite3_value *v, const PgCell &cell) const
    {
        const int type = sqlite3_value_type(v);
        const int cv = pgClassOf(type), cc = pgClassOf(cell.type);
        if (cv != cc)
            return cv < cc ? -1 : 1;
        if (cv == 0)
            return 0;
        if (cv == 1)
            return pgCompareNumbers(type == SQLITE_INTEGER, sqlite3_value_int64(v), sqlite3_value_double(v),
                                    cell.type == SQLITE_INTEGER, cell.i, cell.r);
        return pgCompareBytes(pgBytesOf(v, type), std::string_view(arena.data() + cell.off, size_t(cell.len)));
    }
    void clear()
    {
        blocks.clear();
        arena.clear();
        order.clear();
        groups = 0;
        row = 0;
    }
};

int pgConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **)
{
    std::string decl = "CREATE TABLE x(";
    for (int i = 0; i < kPgColumns; ++i)
        decl += "c" + std::to_string(i) + ", ";
    decl += "g, query HIDDEN, kinds HIDDEN";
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

int pgFilter(sqlite3_vtab_cursor *cur, int given, const char *, int argc, sqlite3_value **argv)
{
    auto *c = static_cast<PgCursor *>(cur);
    auto *t = static_cast<PgTable *>(cur->pVtab);
    c->clear();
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
    if (width < 1 || width > kPgColumns || c->kinds.find_first_not_of("KTSCNX") != std::string::npos)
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
    const char *kind = c->kinds.data();
    size_t keyColumns = 0;
    for (char k : c->kinds)
        keyColumns += k == 'K' || k == 'T' ? 1 : 0;
    PgIndex index;
    std::string key;
    sqlite3_value *row[kPgColumns];
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        key.clear();
        for (int i = 0; i < width; ++i) {
            row[i] = sqlite3_column_value(st, i);
            if (kind[i] == 'K' || kind[i] == 'T')
                pgAppendKey(key, row[i], kind[i] == 'T');
        }
        bool added = false;
        const size_t group = index.find(key, added);
        if (added) {
            if (group % kPgBlock == 0)
                c->blocks.emplace_back(new PgCell[kPgBlock * size_t(width)]);
            ++c->groups;
            PgCell *g = c->cellsOf(group);
            for (int i = 0; i < width; ++i)
                if (kind[i] == 'K' || kind[i] == 'T')
                    c->keep(g[i], row[i]);
        }
        PgCell *g = c->cellsOf(group);
        for (int i = 0; i < width; ++i) {
            PgCell &cell = g[i];
            sqlite3_value *v = row[i];
            switch (kind[i]) {
            case 'S':
                pgSumAdd(cell, v);
                break;
            case 'C':
                if (sqlite3_value_type(v) != SQLITE_NULL)
                    ++cell.i;
                break;
            case 'N':
            case 'X':
                if (sqlite3_value_type(v) != SQLITE_NULL) {
                    if (cell.type == SQLITE_NULL) {
                        c->keep(cell, v);
                    } else {
                        const int cmp = c->compare(v, cell);
                        if (kind[i] == 'N' ? cmp < 0 : cmp > 0)
                            c->keep(cell, v);
                    }
                }
                break;
            default:
                break;
            }
        }
    }
    if (rc != SQLITE_DONE) {
        c->clear();
        return pgFail(t, sqlite3_errmsg(t->db), rc);
    }
    c->order.resize(c->groups);
    for (size_t g = 0; g < c->groups; ++g)
        c->order[g] = std::uint32_t(g);
    if (keyColumns > 0)
        std::sort(c->order.begin(), c->order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return pgCompareKeys(index.keyOf(a), index.keyOf(b), keyColumns) < 0;
        });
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
    if (i == kPgGroupColumn) {
        sqlite3_result_int64(ctx, sqlite3_int64(c->row));
        return SQLITE_OK;
    }
    if (i >= int(c->kinds.size())) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const PgCell &cell = c->cellsOf(c->order[c->row])[i];
    switch (c->kinds[size_t(i)]) {
    case 'S':
        if (cell.type == SQLITE_NULL)
            sqlite3_result_null(ctx);
        else if (cell.type == SQLITE_FLOAT)
            sqlite3_result_double(ctx, cell.r + cell.c);
        else if (cell.overflow)
            sqlite3_result_error(ctx, "integer overflow", -1);
        else
            sqlite3_result_int64(ctx, cell.i);
        break;
    case 'C':
        sqlite3_result_int64(ctx, cell.i);
        break;
    default:
        switch (cell.type) {
        case SQLITE_INTEGER:
            sqlite3_result_int64(ctx, cell.i);
            break;
        case SQLITE_FLOAT:
            sqlite3_result_double(ctx, cell.r);
            break;
        case SQLITE_TEXT:
            sqlite3_result_text(ctx, c->arena.data() + cell.off, cell.len, SQLITE_TRANSIENT);
            break;
        case SQLITE_BLOB:
            sqlite3_result_blob(ctx, c->arena.data() + cell.off, cell.len, SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_result_null(ctx);
            break;
        }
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
