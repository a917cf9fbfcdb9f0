#include "core/ProcessHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace
{
// Blocks below this come from the heap, not from a mapping of their own (the
// largest value the allocator takes); a font file or a table of a large font
// is then reused like any other block.
constexpr int kMappedBlockThreshold = 32 << 20;
// Free memory at the top of the heap kept for reuse before any is returned.
constexpr int kKeptFreeMemory = 64 << 20;
// The first part of the heap, made at once and advised to use huge pages:
// a fresh small page costs a page fault each 4 KB, a huge page one each 2 MB
// (a large font's tables and glyph list take hundreds of small pages).
constexpr size_t kHugeHeap = size_t(24) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

void AdviseHugePagesForHeap()
{
    void* block = std::malloc(kHugeHeap);
    if (!block)
        return;
    const auto begin = reinterpret_cast<uintptr_t>(block);
    void* brk = sbrk(0);
    const auto end = reinterpret_cast<uintptr_t>(brk);
    const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = end & ~(kHugePage - 1);
    // Only a block at the top of the heap proper (an allocator of its own,
    // such as an address checker's, leaves the heap alone).
    const bool advised = brk != reinterpret_cast<void*>(-1) && end > begin && end - begin <= 2 * kHugeHeap &&
                         last > first &&
                         madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
    std::free(block); // stays in the heap: the trim threshold is above it
    // The bytes below the first huge page are held for good (never touched),
    // so that the blocks to come start on huge pages (the block's own size
    // word rounds the request up to exactly them).
    [[maybe_unused]] static void* volatile head = nullptr;
    if (advised && first - begin > 64)
        head = std::malloc(first - begin - sizeof(size_t));
}
} // namespace

bool KeepFreedMemoryForReuse()
{
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kMappedBlockThreshold) == 1;
    const bool trim = mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory) == 1;
    if (mapped && trim)
        AdviseHugePagesForHeap();
    return mapped && trim;
}
