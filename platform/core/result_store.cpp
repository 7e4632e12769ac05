// The slab store: large pages carved for the blocks of large results.
#include "platform/core/result_store.h"

#include <sys/mman.h>
#include <atomic>
#include <cstdint>

namespace tovix {

namespace resultstore {

namespace {

std::atomic<size_t> slabBytesHeld{0};

} // namespace

// A mapping of size bytes (a multiple of kSlab) aligned to kSlab, advised
// as large pages and made present in one call, so that its first writes
// take no page fault for each 4 KiB. Only advice: where the system refuses
// either, the pages come on first touch as before.
char *mapSlab(size_t size)
{
    void *p = ::mmap(nullptr, size + kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = roundUp(at, kSlab);
    if (aligned > at)
        ::munmap(p, aligned - at);
    if (const size_t tail = kSlab - (aligned - at))
        ::munmap(reinterpret_cast<void *>(aligned + size), tail);
    void *slab = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(slab, size, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(slab, size, MADV_POPULATE_WRITE);
#endif
    slabBytesHeld += size;
    return static_cast<char *>(slab);
}

void unmapSlab(char *base, size_t size)
{
    ::munmap(base, size);
    slabBytesHeld -= size;
}

size_t slabBytesHeldNow()
{
    return slabBytesHeld;
}

} // namespace resultstore

ResultRows::Store::~Store()
{
    for (const Slab &s : slabs_)
        resultstore::unmapSlab(s.base, s.size);
    for (const Piece &p : heap_)
        std::free(p.at);
}

size_t ResultRows::slabBytes()
{
    return resultstore::slabBytesHeldNow();
}

} // namespace tovix
