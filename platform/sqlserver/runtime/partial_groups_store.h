#pragma once
// The group store of tsql_partial_groups (partial_groups.cpp): the cells a
// group keeps per column, a row's values copied out of the statement, and
// the groups' records found by the hash of their keys.
#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::runtime {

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

inline size_t pgCellSize(char kind)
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
inline void pgSumAdd(PgSumCell &s, const PgCopy &v)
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
inline int pgClassOf(int type)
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

inline int pgCompareNumbers(bool aInt, std::int64_t ai, double ar, bool bInt, std::int64_t bi, double br)
{
    if (aInt && bInt)
        return ai < bi ? -1 : ai > bi ? 1 : 0;
    const double x = aInt ? double(ai) : ar, y = bInt ? double(bi) : br;
    return x < y ? -1 : x > y ? 1 : 0;
}

inline int pgCompareBytes(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    return c ? (c < 0 ? -1 : 1) : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

inline std::string_view pgBytesOf(sqlite3_value *v, int type)
{
    const void *p = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
    const int n = sqlite3_value_bytes(v);
    return p && n > 0 ? std::string_view(static_cast<const char *>(p), size_t(n)) : std::string_view();
}

inline std::uint64_t pgMix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

inline std::uint64_t pgHash(std::string_view k)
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

// At least n bytes, freed with std::free; from 2 MiB on n is rounded up to
// whole 2 MiB pages and the bytes lie on huge pages where the system gives
// them on request. n becomes the size taken.
inline char *pgAllocate(size_t &n)
{
    constexpr size_t kHuge = size_t(2) << 20;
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
    return p;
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
        n = std::max(n, size_t(1) << 12);
        char *p = pgAllocate(n);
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
            constexpr size_t kFirst = size_t(16) << 10, kLast = size_t(4) << 20;
            size_t size = blocks_.empty() ? kFirst : std::min(blockSize_ * 2, kLast);
            size = std::max(size, n);
            blocks_.emplace_back(pgAllocate(size));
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

} // namespace tovix::sql::runtime
