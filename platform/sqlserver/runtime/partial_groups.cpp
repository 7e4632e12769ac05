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

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::runtime {
namespace {

constexpr int kPgColumns = 64;                 // c0 .. c63
constexpr int kPgGroupColumn = kPgColumns;     // g
constexpr int kPgParams = 100;                 // p1 .. p100
constexpr int kPgHiddenQuery = kPgColumns + 1; // then kinds, then p1 ..

// A group's cells, one per column, each as small as its kind allows. A value
// (K, T, N, X) is its type with the integer, the real, or where its bytes
// are in the cursor's arena; a SUM keeps the integer and the real sum with
// its compensation (type NULL until a value, then INTEGER, or FLOAT once a
// value was no integer); a COUNT is an integer.
struct PgValueCell {
    union {
        std::int64_t i = 0;
        double r;
        std::uint64_t off;
    };
    std::uint32_t len = 0;
    std::uint8_t type = SQLITE_NULL;
};

struct PgSumCell {
    double r = 0, c = 0;
    std::int64_t i = 0;
    std::uint8_t type = SQLITE_NULL;
    bool overflow = false;
};

size_t pgCellSize(char kind)
{
    return kind == 'S' ? sizeof(PgSumCell) : kind == 'C' ? sizeof(std::int64_t) : sizeof(PgValueCell);
}

// A value of a row, copied out of the statement: its type with the integer,
// the real, or where its bytes are in the batch.
struct PgCopy {
    std::int64_t i = 0;
    double r = 0;
    std::uint32_t off = 0, len = 0;
    int type = SQLITE_NULL;
};

// S of a value read with sqlite3_value_numeric_type: a text that is no
// number counts as the real 0, as SQLite's sum() counts it.
void pgSumAdd(PgSumCell &s, const PgCopy &v)
{
    if (v.type == SQLITE_NULL)
        return;
    if (v.type == SQLITE_INTEGER && s.type != SQLITE_FLOAT) {
        s.type = SQLITE_INTEGER;
        if (__builtin_add_overflow(s.i, v.i, &s.i))
            s.overflow = true;
    } else {
        s.type = SQLITE_FLOAT;
    }
    const double x = v.r;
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

std::uint64_t pgMix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t pgHash(std::string_view k)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ k.size();
    size_t i = 0;
    for (; i + 8 <= k.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, k.data() + i, 8);
        h = pgMix(h ^ w) + 0x9E3779B97F4A7C15ULL;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, k.data() + i, k.size() - i);
    return pgMix(h ^ w);
}

// Bytes that grow by doubling; from 2 MiB on on huge pages where the system
// gives them on request, as the hash's random reads miss the TLB less.
class PgBuffer {
public:
    PgBuffer() = default;
    PgBuffer(const PgBuffer &) = delete;
    PgBuffer &operator=(const PgBuffer &) = delete;
    ~PgBuffer() { std::free(data_); }

    char *data() const { return data_; }
    size_t size() const { return size_; }
    // Grows to n bytes, the new ones zero.
    void resize(size_t n)
    {
        if (n > capacity_)
            reallocate(std::max(n, capacity_ * 2));
        if (n > size_)
            std::memset(data_ + size_, 0, n - size_);
        size_ = n;
    }
    void clearTo(size_t n) // n bytes, all zero
    {
        size_ = 0;
        if (n > capacity_) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
        }
        resize(n);
    }

private:
    char *data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;

    void reallocate(size_t n)
    {
        constexpr size_t kHuge = size_t(2) << 20;
        n = std::max(n, size_t(1) << 12);
        char *p = nullptr;
        if (n >= kHuge) {
            n = (n + kHuge - 1) / kHuge * kHuge;
            p = static_cast<char *>(std::aligned_alloc(kHuge, n));
            if (p)
                madvise(p, n, MADV_HUGEPAGE);
        } else {
            p = static_cast<char *>(std::malloc(n));
        }
        if (!p)
            throw std::bad_alloc();
        if (size_)
            std::memcpy(p, data_, size_);
        std::free(data_);
        data_ = p;
        capacity_ = n;
    }
};

// The groups: per group a record of the key's length, its bytes and the
// group's cells, in blocks that are never moved (the first small, doubling
// to 4 MiB on huge pages), so that a growing set of groups neither copies
// its records nor touches more fresh pages than it fills; open addressing
// over a table of a power of two finds a key's record by its hash.
class PgGroups {
public:
    explicit PgGroups(const std::string &kinds)
    {
        for (char k : kinds) {
            offsets_.push_back(cellsBytes_);
            cellsBytes_ += pgCellSize(k);
        }
        kinds_ = kinds;
    }
    PgGroups(const PgGroups &) = delete;
    PgGroups &operator=(const PgGroups &) = delete;

    size_t count() const { return records_.size(); }
    const char *record(size_t g) const { return records_[g]; }
    std::string_view keyOf(size_t g) const { return keyAt(records_[g]); }
    size_t offset(size_t column) const { return offsets_[column]; }

    void prefetchSlot(std::uint64_t h) const
    {
        if (slotCount_)
            __builtin_prefetch(slot(size_t(h) & mask_));
    }

    // The record of the first group of hash h on the key's way (the key to
    // be checked against it), else a new group's; fetches the record ahead.
    char *probe(std::string_view key, std::uint64_t h, bool &added)
    {
        if ((count() + 1) * 2 > slotCount_)
            grow();
        for (size_t i = size_t(h) & mask_;; i = (i + 1) & mask_) {
            Slot &s = *slot(i);
            if (!s.record) {
                s = {h, add(key)};
                added = true;
                return s.record;
            }
            if (s.hash == h) {
                added = false;
                __builtin_prefetch(s.record);
                __builtin_prefetch(s.record + 64);
                return s.record;
            }
        }
    }
    // The record of key, comparing the keys themselves.
    char *find(std::string_view key, std::uint64_t h, bool &added)
    {
        for (size_t i = size_t(h) & mask_;; i = (i + 1) & mask_) {
            Slot &s = *slot(i);
            if (!s.record) {
                if ((count() + 1) * 2 > slotCount_) {
                    grow();
                    return find(key, h, added);
                }
                s = {h, add(key)};
                added = true;
                return s.record;
            }
            if (s.hash == h && keyAt(s.record) == key) {
                added = false;
                return s.record;
            }
        }
    }
    static std::string_view keyAt(const char *record)
    {
        std::uint32_t n;
        std::memcpy(&n, record, sizeof n);
        return {record + sizeof n, n};
    }
    static char *cellsAt(char *record)
    {
        std::uint32_t n;
        std::memcpy(&n, record, sizeof n);
        return record + cellsOffset(n);
    }
    static const char *cellsAt(const char *record) { return cellsAt(const_cast<char *>(record)); }

private:
    struct Slot {
        std::uint64_t hash = 0;
        char *record = nullptr; // null: empty
    };
    struct BlockFree {
        void operator()(char *p) const { std::free(p); }
    };
    std::string kinds_;
    std::vector<size_t> offsets_; // each column's cell in the cells
    size_t cellsBytes_ = 0;
    PgBuffer slots_;
    size_t slotCount_ = 0, mask_ = 0;
    std::vector<std::unique_ptr<char, BlockFree>> blocks_;
    size_t blockSize_ = 0, blockUsed_ = 0;
    std::vector<char *> records_; // each group's record

    static constexpr size_t kAlign = 8;
    static_assert(alignof(PgSumCell) <= kAlign && alignof(PgValueCell) <= kAlign);
    static size_t cellsOffset(size_t keyLength)
    {
        return (sizeof(std::uint32_t) + keyLength + kAlign - 1) / kAlign * kAlign;
    }
    char *allocate(size_t n)
    {
        if (blocks_.empty() || blockUsed_ + n > blockSize_) {
            constexpr size_t kFirst = size_t(16) << 10, kLast = size_t(4) << 20, kHuge = size_t(2) << 20;
            size_t size = blocks_.empty() ? kFirst : std::min(blockSize_ * 2, kLast);
            size = std::max(size, n);
            char *p = nullptr;
            if (size >= kHuge) {
                size = (size + kHuge - 1) / kHuge * kHuge;
                p = static_cast<char *>(std::aligned_alloc(kHuge, size));
                if (p)
                    madvise(p, size, MADV_HUGEPAGE);
            } else {
                p = static_cast<char *>(std::malloc(size));
            }
            if (!p)
                throw std::bad_alloc();
            blocks_.emplace_back(p);
            blockSize_ = size;
            blockUsed_ = 0;
        }
        char *p = blocks_.back().get() + blockUsed_;
        blockUsed_ += n;
        return p;
    }
    char *add(std::string_view key)
    {
        char *r = allocate(cellsOffset(key.size()) + cellsBytes_);
        const auto n = std::uint32_t(key.size());
        std::memcpy(r, &n, sizeof n);
        std::memcpy(r + sizeof n, key.data(), key.size());
        char *c = cellsAt(r);
        for (size_t i = 0; i < kinds_.size(); ++i) {
            char *cell = c + offsets_[i];
            if (kinds_[i] == 'S')
                new (cell) PgSumCell();
            else if (kinds_[i] == 'C')
                new (cell) std::int64_t(0);
            else
                new (cell) PgValueCell();
        }
        records_.push_back(r);
        return r;
    }
    Slot *slot(size_t i) const { return reinterpret_cast<Slot *>(slots_.data()) + i; }
    void grow()
    {
        const size_t n = slotCount_ ? slotCount_ * 2 : 1024;
        std::vector<Slot> old(slot(0), slot(slotCount_));
        slots_.clearTo(n * sizeof(Slot));
        slotCount_ = n;
        mask_ = n - 1;
        for (const Slot &s : old)
            if (s.record)
                for (size_t i = size_t(s.hash) & mask_;; i = (i + 1) & mask_)
                    if (!slot(i)->record) {
                        *slot(i) = s;
                        break;
                    }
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

// The groups in the order of their keys. Each key is first written as bytes
// that compare as its columns do: per column its class, then the value
// padded to the column's widest (a collated text with blanks, other bytes
// with zeros; integers biased, big-endian; numbers as ordered doubles where
// the column holds a real). Its first 16 bytes sort the groups; the keys
// themselves decide only between equal prefixes. A column whose different
// values may write the same bytes (texts that end in a zero byte, integers
// past 2^53 beside reals) ends the prefix.
struct PgOrderColumn {
    size_t width = 0; // of the value, after the class byte
    bool reals = false, last = false;
};

void pgPutBigEndian(unsigned char *to, std::uint64_t x)
{
    for (int b = 7; b >= 0; --b) {
        to[b] = static_cast<unsigned char>(x);
        x >>= 8;
    }
}

std::uint64_t pgOrderedDouble(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return (u >> 63) ? ~u : u | (std::uint64_t(1) << 63);
}

void pgOrderGroups(const PgGroups &groups, size_t keyColumns, std::vector<std::uint32_t> &order)
{
    const size_t count = groups.count();
    order.resize(count);
    for (size_t g = 0; g < count; ++g)
        order[g] = std::uint32_t(g);
    if (keyColumns == 0 || count < 2)
        return;
    constexpr size_t kPrefix = 16;
    std::vector<PgOrderColumn> columns(keyColumns);
    for (size_t g = 0; g < count; ++g) {
        const char *p = groups.keyOf(g).data();
        for (size_t k = 0; k < keyColumns; ++k) {
            const PgKeyPart part = pgReadKeyPart(p);
            PgOrderColumn &col = columns[k];
            if (part.tag == PgInt || part.tag == PgReal)
                col.width = std::max(col.width, sizeof(std::uint64_t));
            else if (part.tag != PgNull)
                col.width = std::max(col.width, part.bytes.size());
            col.reals = col.reals || part.tag == PgReal;
            if ((part.tag == PgText || part.tag == PgBlob) && !part.bytes.empty() && part.bytes.back() == '\0')
                col.last = true;
        }
    }
    const bool reals = std::any_of(columns.begin(), columns.end(), [](const PgOrderColumn &col) { return col.reals; });
    for (size_t g = 0; reals && g < count; ++g) {
        const char *p = groups.keyOf(g).data();
        for (size_t k = 0; k < keyColumns; ++k) {
            const PgKeyPart part = pgReadKeyPart(p);
            constexpr std::int64_t kExact = std::int64_t(1) << 53;
            if (columns[k].reals && part.tag == PgInt && (part.i > kExact || part.i < -kExact))
                columns[k].last = true;
        }
    }
    struct Sorted {
        std::uint64_t high, low;
        std::uint32_t group;
    };
    std::vector<Sorted> sorted(count);
    for (size_t g = 0; g < count; ++g) {
        unsigned char prefix[kPrefix] = {};
        size_t at = 0;
        const char *p = groups.keyOf(g).data();
        for (size_t k = 0; k < keyColumns && at < kPrefix; ++k) {
            const PgKeyPart part = pgReadKeyPart(p);
            const PgOrderColumn &col = columns[k];
            unsigned char value[8];
            std::string_view bytes;
            unsigned char pad = 0;
            if (part.tag == PgInt || part.tag == PgReal) {
                const std::uint64_t x = col.reals ? pgOrderedDouble(part.tag == PgInt ? double(part.i) : part.r)
                                                  : std::uint64_t(part.i) ^ (std::uint64_t(1) << 63);
                pgPutBigEndian(value, x);
                bytes = std::string_view(reinterpret_cast<const char *>(value), sizeof value);
            } else if (part.tag != PgNull) {
                bytes = part.bytes;
                pad = part.tag == PgCollated ? ' ' : 0;
            }
            prefix[at++] = static_cast<unsigned char>(pgTagClass(part.tag));
            for (size_t i = 0; i < col.width && at < kPrefix; ++i)
                prefix[at++] = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : pad;
            if (col.last)
                break;
        }
        Sorted &s = sorted[g];
        s.high = s.low = 0;
        for (size_t i = 0; i < 8; ++i) {
            s.high = s.high << 8 | prefix[i];
            s.low = s.low << 8 | prefix[8 + i];
        }
        s.group = std::uint32_t(g);
    }
    std::sort(sorted.begin(), sorted.end(), [&](const Sorted &a, const Sorted &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return pgCompareKeys(groups.keyOf(a.group), groups.keyOf(b.group), keyColumns) < 0;
    });
    for (size_t g = 0; g < count; ++g)
        order[g] = sorted[g].group;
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
    std::unique_ptr<PgGroups> groups;
    std::string arena; // the bytes of the cells' texts and blobs
    std::vector<std::uint32_t> order; // the groups by their keys
    size_t row = 0;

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
    bool done = false;
    while (!done) {
        n = 0;
        keys.clear();
        bytes.clear();
        while (n < kBatch) {
            rc = sqlite3_step(st);
            if (rc != SQLITE_ROW) {
                done = true;
                break;
            }
            Pending &p = pending[n];
            p.keyAt = keys.size();
            PgCopy *row = &copies[n * size_t(width)];
            for (int i = 0; i < width; ++i) {
                sqlite3_value *v = sqlite3_column_value(st, i);
                if (kind[i] == 'K' || kind[i] == 'T')
                    pgAppendKey(keys, v, kind[i] == 'T');
                pgCopy(row[i], v, kind[i], bytes);
            }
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
    if (rc != SQLITE_DONE) {
        c->clear();
        return pgFail(t, sqlite3_errmsg(t->db), rc);
    }
    pgOrderGroups(groups, keyColumns, c->order);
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
        sqlite3_result_int64(ctx, sqlite3_int64(c->row));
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
