/*
 * Exercises a pool that hands out fixed-size memory slots carved from blocks, through its allocate
 * and release calls and its counts of used slots and blocks. The constructor takes the slot size,
 * whether to pool at all, and how many bytes of blocks may stay once no slot is in use. The tests
 * fill slots with known bytes to show that none overlap, then watch the block count as the pool
 * empties. The last one does this from several threads on one pool.
 */
#include "core/SlotPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(SlotPool, SlotsAreDistinctAlignedAndWritable)
{
    for (const bool pooled : {true, false}) {
        SlotPool pool(40, pooled, 0);
        EXPECT_EQ(pool.SlotBytes() % alignof(std::max_align_t), 0u);
        EXPECT_GE(pool.SlotBytes(), 40u);
        std::vector<void*> slots;
        std::set<void*> seen;
        // More than one block's worth.
        for (size_t i = 0; i < SlotPool::kSlotsPerBlock * 2 + 3; ++i) {
            void* p = pool.Allocate();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
            // Fills the whole rounded-up slot, not just the 40 bytes asked for, so an overlap with
            // a neighbour would spoil the pattern checked below.
            std::memset(p, int(i & 0xFF), pool.SlotBytes());
            EXPECT_TRUE(seen.insert(p).second);
            slots.push_back(p);
        }
        // Each slot kept what was written to it.
        for (size_t i = 0; i < slots.size(); ++i)
            for (size_t b = 0; b < pool.SlotBytes(); ++b)
                ASSERT_EQ(static_cast<unsigned char*>(slots[i])[b], i & 0xFF);
        EXPECT_EQ(pool.UsedSlots(), slots.size());
        // Two full blocks and 3 slots more need a third block; without pooling no blocks are
        // counted, though used slots still are.
        EXPECT_EQ(pool.BlockCount(), pooled ? 3u : 0u);
        for (void* p : slots)
            pool.Release(p);
        EXPECT_EQ(pool.UsedSlots(), 0u);
        EXPECT_EQ(pool.BlockCount(), 0u); // the last release gives the blocks back
    }
}

TEST(SlotPool, ReleasedSlotsAreReusedWhileOthersLive)
{
    SlotPool pool(24, true, 0);
    // Holds the block in place: with 0 bytes kept, releasing the only slot would give the block
    // back.
    void* keep = pool.Allocate();
    void* a = pool.Allocate();
    pool.Release(a);
    void* b = pool.Allocate();
    EXPECT_EQ(a, b);
    EXPECT_EQ(pool.BlockCount(), 1u);
    pool.Release(nullptr); // ignored
    EXPECT_EQ(pool.UsedSlots(), 2u);
    pool.Release(b);
    pool.Release(keep);
    EXPECT_EQ(pool.BlockCount(), 0u);
    // A pool emptied starts again.
    void* c = pool.Allocate();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pool.BlockCount(), 1u);
    pool.Release(c);
}

TEST(SlotPool, BlocksWithinTheKeptBytesStayForTheNextUse)
{
    // Room for exactly two blocks of 32-byte slots.
    SlotPool pool(32, true, 2 * 32 * SlotPool::kSlotsPerBlock);
    std::vector<void*> slots;
    for (size_t i = 0; i < SlotPool::kSlotsPerBlock + 1; ++i)
        slots.push_back(pool.Allocate());
    for (void* p : slots)
        pool.Release(p);
    EXPECT_EQ(pool.UsedSlots(), 0u);
    EXPECT_EQ(pool.BlockCount(), 2u); // kept
    // Every slot of the kept blocks is handed out again before a new block.
    std::set<void*> again;
    for (size_t i = 0; i < 2 * SlotPool::kSlotsPerBlock; ++i)
        again.insert(pool.Allocate());
    EXPECT_EQ(again.size(), 2 * SlotPool::kSlotsPerBlock);
    EXPECT_EQ(pool.BlockCount(), 2u);
    for (void* p : slots)
        EXPECT_EQ(again.count(p), 1u);
    void* more = pool.Allocate();
    EXPECT_EQ(pool.BlockCount(), 3u);
    pool.Release(more);
    for (void* p : again)
        pool.Release(p);
    // Going over the limit gives back all three blocks, not just the third.
    EXPECT_EQ(pool.BlockCount(), 0u); // three blocks are more than are kept
}

TEST(SlotPool, ThreadsAllocateAndReleaseTogether)
{
    SlotPool pool(64, true, 0);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&pool, t] {
            std::vector<void*> mine;
            for (int r = 0; r < kRounds; ++r) {
                void* p = pool.Allocate();
                ASSERT_NE(p, nullptr);
                std::memset(p, t, pool.SlotBytes());
                mine.push_back(p);
                // Releases in batches of three, so threads hold several slots at once; 2000 rounds
                // leave two for the loop after.
                if (r % 3 == 2) {
                    for (void* q : mine) {
                        // A slot also handed to another thread could carry that thread's number
                        // here.
                        EXPECT_EQ(*static_cast<unsigned char*>(q), t);
                        pool.Release(q);
                    }
                    mine.clear();
                }
            }
            for (void* q : mine)
                pool.Release(q);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(pool.UsedSlots(), 0u);
    EXPECT_EQ(pool.BlockCount(), 0u);
}

} // namespace
