/*
 * Serves memory slots of one size. When pooled, Allocate takes the head of a chain of free slots,
 * making a new block of slots when the chain is empty, and Release puts the slot back at the head.
 * Otherwise each slot goes through malloc and free, and only the count is kept. The lock guards
 * the chain, the block list and the count together.
 */
#include "core/SlotPool.h"

#include <cstdlib>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_SLOTPOOL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(PM_SLOTPOOL_SANITIZED)
// GCC announces the address checker by this macro, Clang by the feature test above.
#define PM_SLOTPOOL_SANITIZED 1
#endif

#ifdef PM_SLOTPOOL_SANITIZED
#include <sanitizer/asan_interface.h>
const bool SlotPool::kPooledByDefault = false;
#else
const bool SlotPool::kPooledByDefault = true;
#endif

namespace {

// A free slot is unreadable to the address checker, so that an object used
// after its deletion is still caught.
void Poison([[maybe_unused]] void* at, [[maybe_unused]] std::size_t bytes)
{
#ifdef PM_SLOTPOOL_SANITIZED
    ASAN_POISON_MEMORY_REGION(at, bytes);
#endif
}

void Unpoison([[maybe_unused]] void* at, [[maybe_unused]] std::size_t bytes)
{
#ifdef PM_SLOTPOOL_SANITIZED
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#endif
}

// A free slot must hold the chain's pointer, and each slot in a block must start aligned. With an
// alignment of 16, 20 bytes become 32.
std::size_t RoundedSlot(std::size_t bytes)
{
    constexpr std::size_t align = alignof(std::max_align_t);
    const std::size_t least = bytes < sizeof(void*) ? sizeof(void*) : bytes;
    return (least + align - 1) / align * align;
}

} // namespace

SlotPool::SlotPool(std::size_t bytes, bool pooled_, std::size_t kept)
    : slotBytes(RoundedSlot(bytes)), pooled(pooled_), keptBytes(kept)
{
}

// Blocks go whether or not their slots are still in use, so objects in the pool must end before it
// does.
SlotPool::~SlotPool()
{
    for (char* block : blocks) {
        Unpoison(block, slotBytes * kSlotsPerBlock);
        std::free(block);
    }
}

void SlotPool::Lock() const noexcept
{
    // The exchange answers the old value, so only the thread that turned false into true leaves
    // the loop. Acquire here pairs with the release in Unlock and shows this thread the last
    // holder's changes.
    while (held.exchange(true, std::memory_order_acquire))
        std::this_thread::yield();
}

void SlotPool::Unlock() const noexcept { held.store(false, std::memory_order_release); }

void* SlotPool::Allocate() noexcept
{
    if (!pooled) {
        void* slot = std::malloc(slotBytes);
        Lock();
        used += slot != nullptr;
        Unlock();
        return slot;
    }
    Lock();
    if (freeSlots == nullptr) {
        char* block = nullptr;
        try {
            // Room in the list is made first, so push_back cannot throw once the block exists; a
            // throw there would end the program in this noexcept method.
            blocks.reserve(blocks.size() + 1);
            block = static_cast<char*>(std::malloc(slotBytes * kSlotsPerBlock));
        } catch (...) {
        }
        if (block == nullptr) {
            Unlock();
            return nullptr;
        }
        blocks.push_back(block);
        // Chained from the last slot to the first, so that slots are handed out in rising address
        // order.
        for (std::size_t i = kSlotsPerBlock; i-- > 0;) {
            void* slot = block + i * slotBytes;
            *static_cast<void**>(slot) = freeSlots;
            freeSlots = slot;
        }
        Poison(block, slotBytes * kSlotsPerBlock);
    }
    void* slot = freeSlots;
    // The slot must be readable before its link to the next free slot is read.
    Unpoison(slot, slotBytes);
    freeSlots = *static_cast<void**>(slot);
    ++used;
    Unlock();
    return slot;
}

void SlotPool::Release(void* slot) noexcept
{
    if (slot == nullptr)
        return;
    if (!pooled) {
        std::free(slot);
        Lock();
        --used;
        Unlock();
        return;
    }
    Lock();
    *static_cast<void**>(slot) = freeSlots;
    freeSlots = slot;
    // Poisoned only after the link is written, as the write would otherwise be reported.
    Poison(slot, slotBytes);
    // With slots of 32 bytes a block takes 4096, so a limit of 8 MiB keeps up to 2048 blocks; with
    // one more, all of them are freed.
    if (--used == 0 && blocks.size() * slotBytes * kSlotsPerBlock > keptBytes) {
        // The last slot in use, of more blocks than are kept: every block
        // goes back to the heap.
        for (char* block : blocks) {
            Unpoison(block, slotBytes * kSlotsPerBlock);
            std::free(block);
        }
        blocks.clear();
        // The chain ran through the freed blocks.
        freeSlots = nullptr;
    }
    Unlock();
}

std::size_t SlotPool::UsedSlots() const
{
    Lock();
    const std::size_t n = used;
    Unlock();
    return n;
}

std::size_t SlotPool::BlockCount() const
{
    Lock();
    const std::size_t n = blocks.size();
    Unlock();
    return n;
}
