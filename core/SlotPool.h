#pragma once
// Slots of one size for objects a program makes and frees by the thousand
// (the glyphs of a font being read), which the general heap serves slowly.
// Slots come in blocks, which go back to the heap when no slot is in use,
// unless they take no more than the bytes the pool keeps for the next use.
// Any thread may allocate and release; a short lock guards the pool.
//
// Under the address checker the shared pools pass each slot to the heap
// (kPooledByDefault is false), so that leaks and misuse are reported as for
// any object; a pool made with pooled = true poisons its free slots instead.
#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

class SlotPool
{
public:
    static const bool kPooledByDefault;

    static constexpr std::size_t kKeptBytes = std::size_t(8) << 20;

    explicit SlotPool(std::size_t slotBytes, bool pooled = kPooledByDefault, std::size_t keptBytes = kKeptBytes);
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;
    ~SlotPool();

    // A slot of SlotBytes() bytes aligned for any type; null when memory runs out.
    void* Allocate() noexcept;
    // A slot from Allocate back; null is ignored.
    void Release(void* slot) noexcept;

    std::size_t SlotBytes() const { return slotBytes; }
    // Slots in use, and blocks held (0 when the pool passes slots to the heap).
    std::size_t UsedSlots() const;
    std::size_t BlockCount() const;

    static constexpr std::size_t kSlotsPerBlock = 128;

private:
    void Lock() const noexcept;
    void Unlock() const noexcept;

    std::size_t slotBytes;
    bool pooled;
    std::size_t keptBytes;
    mutable std::atomic<bool> held{false};
    void* freeSlots = nullptr; // each free slot starts with the next
    std::vector<char*> blocks;
    std::size_t used = 0;
};

// Defines the operators new and delete that a class declares (its plain and
// nothrow forms) over a pool of slots of its size, kept to the program's end
// since objects may go during its exit. The pool is found inline, as each
// object made or freed asks for it.
#define PM_SLOT_POOL_OPERATORS(Class)                                                                     \
    namespace {                                                                                           \
    [[gnu::always_inline]] inline SlotPool& Class##Slots()                                                \
    {                                                                                                     \
        static SlotPool* const pool = new SlotPool(sizeof(Class));                                        \
        return *pool;                                                                                     \
    }                                                                                                     \
    }                                                                                                     \
    void* Class::operator new(std::size_t size, const std::nothrow_t&) noexcept                           \
    {                                                                                                     \
        SlotPool& pool = Class##Slots();                                                                  \
        return size <= pool.SlotBytes() ? pool.Allocate() : nullptr;                                     \
    }                                                                                                     \
    void* Class::operator new(std::size_t size)                                                           \
    {                                                                                                     \
        if (void* p = operator new(size, std::nothrow))                                                   \
            return p;                                                                                     \
        throw std::bad_alloc();                                                                           \
    }                                                                                                     \
    void Class::operator delete(void* p) noexcept { Class##Slots().Release(p); }                          \
    void Class::operator delete(void* p, const std::nothrow_t&) noexcept { Class##Slots().Release(p); }
