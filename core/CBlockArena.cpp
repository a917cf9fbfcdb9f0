#include "core/CBlockArena.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

#include "core/Errors.h"

struct CBlockArena::Block
{
    Block* next;
    size_t size;   // bytes after the header
    size_t mapped; // bytes of its own mapping, 0 for a block of the heap
};

namespace
{
constexpr size_t kHeader = (sizeof(void*) * 3 + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

// Blocks of this size and above are mappings of whole huge pages: the
// system backs each 2 MB with one page, where small pages cost a fault each
// 4 KB on first touch. (The sanitised build keeps them on the heap, where
// the leak checker looks for pointers.)
constexpr size_t kHugePage = size_t(2) << 20;

#ifndef PM_ARENA_CHECKED
// A mapping of `bytes` (a multiple of kHugePage) that starts on a huge page; null on failure.
void* MapHugeBlock(size_t bytes)
{
    void* raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + bytes + kHugePage;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE); // advice only: failure leaves small pages
    return reinterpret_cast<void*>(aligned);
}
#endif
} // namespace

CBlockArena* CBlockArena::Create(size_t blockSize)
{
    auto* arena = new (std::nothrow) CBlockArena(blockSize);
    if (!arena)
        ThrowMemoryError();
    return arena;
}

CBlockArena::CBlockArena(size_t blockSize) : mBlockSize(blockSize < 4096 ? 4096 : blockSize) {}

CBlockArena::~CBlockArena()
{
    for (Block* b = mBlocks; b;)
    {
        Block* next = b->next;
#ifdef PM_ARENA_CHECKED
        ASAN_UNPOISON_MEMORY_REGION(b, kHeader + b->size);
#endif
        if (b->mapped)
            munmap(b, b->mapped);
        else
            std::free(b);
        b = next;
    }
}

void CBlockArena::Retain(int64_t count)
{
    mReferences.fetch_add(count, std::memory_order_relaxed);
}

void CBlockArena::Release(int64_t count)
{
    if (count > 0 && mReferences.fetch_sub(count, std::memory_order_acq_rel) == count)
        delete this;
}

CBlockArena::Block* CBlockArena::NewBlock(size_t size)
{
    if (size > SIZE_MAX - kHeader - kHugePage)
        ThrowMemoryError();
    Block* b = nullptr;
    size_t mapped = 0;
#ifndef PM_ARENA_CHECKED
    if (kHeader + size >= kHugePage)
    {
        // The whole of the last huge page is usable.
        mapped = (kHeader + size + kHugePage - 1) & ~(kHugePage - 1);
        b = static_cast<Block*>(MapHugeBlock(mapped));
        if (b)
            size = mapped - kHeader;
        else
            mapped = 0;
    }
#endif
    if (!b)
        b = static_cast<Block*>(std::malloc(kHeader + size));
    if (!b)
        ThrowMemoryError();
    b->next = mBlocks;
    b->size = size;
    b->mapped = mapped;
    mBlocks = b;
    ++mBlockCount;
#ifdef PM_ARENA_CHECKED
    // Bytes not handed out yet are out of bounds for the checker.
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<uint8_t*>(b) + kHeader, size);
#endif
    return b;
}

void* CBlockArena::AllocateSlow(size_t size, size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > 4096)
        ThrowMemoryError();
    if (size > kLargest)
        ThrowMemoryError();
    // A request that fits the current block was served inline.
    const uintptr_t mask = ~(uintptr_t(alignment) - 1);
    uint8_t* p;
    if (size + alignment > mBlockSize / 4)
    {
        // A large request gets a block of its own; the current one goes on.
        Block* b = NewBlock(size + alignment);
        p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(b) + kHeader + alignment - 1) & mask);
        mBytesAllocated += size;
    }
    else
    {
        Block* b = NewBlock(mBlockSize);
        mNext = reinterpret_cast<uint8_t*>(b) + kHeader;
        mEnd = mNext + b->size;
        p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mNext) + alignment - 1) & mask);
        mBytesAllocated += static_cast<size_t>(p + size - mNext);
        mNext = p + size;
    }
#ifdef PM_ARENA_CHECKED
    ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
    return p;
}

void CBlockArena::Discard(void* bytes, size_t size)
{
#ifdef PM_ARENA_CHECKED
    ASAN_POISON_MEMORY_REGION(bytes, size);
#else
    (void)bytes;
    (void)size;
#endif
}
