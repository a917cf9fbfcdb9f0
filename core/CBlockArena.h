#pragma once
// A bump allocator over large blocks for objects made in bulk (the glyphs of
// a font being read). The arena is shared: its maker and every object placed
// in it hold one reference each, and the blocks are freed only when the last
// reference goes. Memory of one object is not reused before then.
//
// Allocation is for one thread at a time (the maker); references may be
// taken and dropped from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

// Under the address checker, bytes not handed out are poisoned.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_ARENA_CHECKED 1
#endif
#endif
#if !defined(PM_ARENA_CHECKED) && defined(__SANITIZE_ADDRESS__)
#define PM_ARENA_CHECKED 1
#endif
#ifdef PM_ARENA_CHECKED
#include <sanitizer/asan_interface.h>
#endif

class CBlockArena
{
public:
    static constexpr size_t kDefaultBlockSize = size_t(256) << 10;

    CBlockArena(const CBlockArena&) = delete;
    CBlockArena& operator=(const CBlockArena&) = delete;

    // A new arena holding one reference for its maker. Blocks are at least
    // blockSize bytes; a larger request gets a block of its own. Blocks of
    // 2 MB and more are mapped on huge pages where the system offers them.
    static CBlockArena* Create(size_t blockSize = kDefaultBlockSize);

    void Retain(int64_t count = 1);
    // Drops references; the last frees the blocks and the arena.
    void Release(int64_t count = 1);

    // size bytes aligned to alignment (a power of two, at most 4096); never
    // null: a failure throws kErrMemory.
    void* Allocate(size_t size, size_t alignment = alignof(std::max_align_t))
    {
        // Within the current block: no call. An empty request takes a byte.
        const size_t n = size == 0 ? 1 : size;
        const uintptr_t at = (reinterpret_cast<uintptr_t>(mNext) + alignment - 1) & ~(uintptr_t(alignment) - 1);
        if (n <= kLargest && alignment - 1 < 4096 && (alignment & (alignment - 1)) == 0 && mNext &&
            at <= reinterpret_cast<uintptr_t>(mEnd) && n <= reinterpret_cast<uintptr_t>(mEnd) - at)
        {
            auto* p = reinterpret_cast<uint8_t*>(at);
            mBytesAllocated += static_cast<size_t>(p + n - mNext);
            mNext = p + n;
#ifdef PM_ARENA_CHECKED
            ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
            return p;
        }
        return AllocateSlow(n, alignment);
    }
    // Marks an object's bytes as freed for the address checker (no effect
    // on the arena's own accounting).
    static void Discard(void* bytes, size_t size);

    int64_t GetReferenceCount() const { return mReferences.load(std::memory_order_relaxed); }
    size_t GetBlockCount() const { return mBlockCount; }
    // Bytes handed out so far, alignment padding included.
    size_t GetBytesAllocated() const { return mBytesAllocated; }

private:
    // Requests of more bytes are refused.
    static constexpr size_t kLargest = SIZE_MAX / 2;
    // A request that does not fit the current block (or is refused).
    void* AllocateSlow(size_t size, size_t alignment);
    explicit CBlockArena(size_t blockSize);
    ~CBlockArena();
    struct Block;
    Block* NewBlock(size_t size);

    std::atomic<int64_t> mReferences{1};
    Block* mBlocks = nullptr;
    uint8_t* mNext = nullptr;
    uint8_t* mEnd = nullptr;
    size_t mBlockSize;
    size_t mBlockCount = 0;
    size_t mBytesAllocated = 0;
};

// Holds one reference to an arena for a scope.
class CBlockArenaRef
{
public:
    CBlockArenaRef() = default;
    explicit CBlockArenaRef(CBlockArena* adopted) : mArena(adopted) {}
    CBlockArenaRef(const CBlockArenaRef&) = delete;
    CBlockArenaRef& operator=(const CBlockArenaRef&) = delete;
    CBlockArenaRef(CBlockArenaRef&& other) noexcept : mArena(std::exchange(other.mArena, nullptr)) {}
    CBlockArenaRef& operator=(CBlockArenaRef&& other) noexcept
    {
        if (this != &other)
        {
            if (mArena)
                mArena->Release();
            mArena = std::exchange(other.mArena, nullptr);
        }
        return *this;
    }
    ~CBlockArenaRef()
    {
        if (mArena)
            mArena->Release();
    }
    CBlockArena* Get() const { return mArena; }
    CBlockArena* operator->() const { return mArena; }

private:
    CBlockArena* mArena = nullptr;
};
