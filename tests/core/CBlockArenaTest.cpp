// The block arena: aligned allocations that never overlap, blocks for large
// requests, and the shared lifetime (the last reference frees the blocks;
// the leak checker of the sanitised build sees any that stay).
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/CBlockArena.h"
#include "core/Errors.h"

TEST(CBlockArenaTest, AllocationsAreAlignedDistinctAndWritable)
{
    CBlockArenaRef arena(CBlockArena::Create(4096));
    struct Piece
    {
        uint8_t* p;
        size_t size;
    };
    std::vector<Piece> pieces;
    const size_t sizes[] = {1, 3, 8, 13, 64, 100, 700, 0};
    const size_t alignments[] = {1, 2, 8, 16, 64, 4096};
    for (int round = 0; round < 40; ++round)
        for (size_t size : sizes)
            for (size_t alignment : alignments)
            {
                auto* p = static_cast<uint8_t*>(arena->Allocate(size, alignment));
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << size << " " << alignment;
                const size_t used = size ? size : 1;
                std::memset(p, static_cast<int>(pieces.size() & 0xFF), used);
                pieces.push_back({p, used});
            }
    // Every piece still holds its own fill: nothing overlapped.
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t k = 0; k < pieces[i].size; ++k)
            ASSERT_EQ(pieces[i].p[k], static_cast<uint8_t>(i & 0xFF)) << i;
    EXPECT_GT(arena->GetBlockCount(), 1u);
}

TEST(CBlockArenaTest, LargeRequestsGetTheirOwnBlockAndTheCurrentOneGoesOn)
{
    CBlockArenaRef arena(CBlockArena::Create(64 << 10));
    auto* a = static_cast<uint8_t*>(arena->Allocate(16));
    EXPECT_EQ(arena->GetBlockCount(), 1u);
    auto* big = static_cast<uint8_t*>(arena->Allocate(1 << 20));
    std::memset(big, 0xAB, 1 << 20);
    EXPECT_EQ(arena->GetBlockCount(), 2u);
    auto* b = static_cast<uint8_t*>(arena->Allocate(16));
    EXPECT_EQ(arena->GetBlockCount(), 2u);
    EXPECT_EQ(b - a, 16); // the small block was not left behind
    EXPECT_GE(arena->GetBytesAllocated(), (1u << 20) + 32u);
}

TEST(CBlockArenaTest, RefusesImpossibleRequests)
{
    CBlockArenaRef arena(CBlockArena::Create());
    auto thrown = [&](size_t size, size_t alignment) {
        try
        {
            arena->Allocate(size, alignment);
        }
        catch (int32_t e)
        {
            return e == kErrMemory;
        }
        return false;
    };
    EXPECT_TRUE(thrown(SIZE_MAX - 8, 16));
    EXPECT_TRUE(thrown(16, 3));
    EXPECT_TRUE(thrown(16, 8192));
    EXPECT_TRUE(thrown(16, 0));
    EXPECT_NE(arena->Allocate(16), nullptr); // still usable
}

TEST(CBlockArenaTest, TheLastReferenceFreesTheArenaFromAnyThread)
{
    CBlockArena* arena = CBlockArena::Create();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        arena->Retain();
    EXPECT_EQ(arena->GetReferenceCount(), 5);
    std::memset(arena->Allocate(1000), 1, 1000);
    arena->Release(); // the maker goes first; the holders keep it
    EXPECT_EQ(arena->GetReferenceCount(), 4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([arena] {
            for (int i = 0; i < 1000; ++i)
            {
                arena->Retain();
                arena->Release();
            }
            arena->Release();
        });
    for (std::thread& t : threads)
        t.join();
    // Freed by the last thread: a leak or a double free fails the checked build.
}
