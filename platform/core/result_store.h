#pragma once
// The memory a result's blocks lie in, and the sizes the rows and their wire
// image share. Private to platform/core.
#include "platform/core/result_set.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <new>
#include <vector>

namespace tovix {

namespace resultstore {

inline constexpr size_t kBlockCells = 64 * 1024;    // cells of a block of rows
inline constexpr size_t kFirstRows = 16;            // rows the first block has room for at first
inline constexpr size_t kFirstBytes = 256;          // the first block of texts
inline constexpr size_t kBytesBlock = 64 * 1024;    // later blocks of texts (or one text's size)
inline constexpr size_t kSlab = size_t(2) << 20;    // a large page
inline constexpr size_t kCarve = 64;                // pieces of a slab start on a cache line
inline constexpr qint64 kDayMs = 86400000;

inline size_t roundUp(size_t n, size_t to)
{
    return (n + to - 1) & ~(to - 1);
}

// A mapping of size bytes (a multiple of kSlab) aligned to kSlab, advised
// as large pages and made present in one call, so that its first writes
// take no page fault for each 4 KiB. Only advice: where the system refuses
// either, the pages come on first touch as before.
char *mapSlab(size_t size);
// Gives back a mapping mapSlab made.
void unmapSlab(char *base, size_t size);

inline size_t rowsPerBlockFor(size_t width)
{
    return std::max<size_t>(1, kBlockCells / std::max<size_t>(1, width));
}

} // namespace resultstore

// A small result's blocks come from the heap and the first one grows with
// its rows; a large result's are carved whole from slabs (a piece larger
// than a slab gets a mapping of its own). All is freed with the last rows
// that share the store.
class ResultRows::Store {
public:
    Store() = default;
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;
    ~Store();

    char *heap(size_t n)
    {
        heap_.reserve(heap_.size() + 1);
        void *p = std::malloc(std::max<size_t>(n, 1));
        if (!p)
            throw std::bad_alloc();
        heap_.push_back({p, n});
        return static_cast<char *>(p);
    }

    // A piece heap() gave, at a new size (moved where it must).
    char *regrow(char *at, size_t n)
    {
        auto it = std::find_if(heap_.rbegin(), heap_.rend(), [&](const Piece &p) { return p.at == at; });
        void *p = std::realloc(at, n);
        if (!p)
            throw std::bad_alloc();
        *it = {p, n};
        return static_cast<char *>(p);
    }

    // n bytes of zeros from the first slab with room.
    char *carve(size_t n)
    {
        n = resultstore::roundUp(std::max(n, resultstore::kCarve), resultstore::kCarve);
        for (Slab &s : slabs_) {
            if (s.size - s.used >= n) {
                char *p = s.base + s.used;
                s.used += n;
                return p;
            }
        }
        slabs_.reserve(slabs_.size() + 1);
        const size_t size = resultstore::roundUp(n, resultstore::kSlab);
        slabs_.push_back({resultstore::mapSlab(size), size, n});
        return slabs_.back().base;
    }

    bool large() const { return !slabs_.empty(); }

    size_t bytes() const
    {
        size_t n = sizeof(*this) + slabs_.capacity() * sizeof(Slab) + heap_.capacity() * sizeof(Piece);
        for (const Slab &s : slabs_)
            n += s.size;
        for (const Piece &p : heap_)
            n += p.n;
        return n;
    }

private:
    struct Slab {
        char *base;
        size_t size;
        size_t used;
    };
    struct Piece {
        void *at;
        size_t n;
    };
    std::vector<Slab> slabs_;
    std::vector<Piece> heap_;
};

} // namespace tovix
