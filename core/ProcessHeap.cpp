#include "core/ProcessHeap.h"

#include <malloc.h>

namespace
{
// Blocks below this come from the heap, not from a mapping of their own (the
// largest value the allocator takes); a font file or a table of a large font
// is then reused like any other block.
constexpr int kMappedBlockThreshold = 32 << 20;
// Free memory at the top of the heap kept for reuse before any is returned.
constexpr int kKeptFreeMemory = 64 << 20;
} // namespace

bool KeepFreedMemoryForReuse()
{
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kMappedBlockThreshold) == 1;
    const bool trim = mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory) == 1;
    return mapped && trim;
}
