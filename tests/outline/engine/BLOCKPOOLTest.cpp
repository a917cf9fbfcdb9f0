#include <gtest/gtest.h>

#include <cstdint>

#include "outline/engine/BLOCKPOOL.h"

TEST(BLOCKPOOL, PiecesBlocksAndLimits)
{
    BLOCKPOOL pool;
    pool.Init();
    EXPECT_EQ(pool.capacity, 4092u);
    EXPECT_EQ(pool.used, 4096u);
    uint8_t* first = static_cast<uint8_t*>(pool.Alloc(10));
    ASSERT_NE(pool.head, nullptr);
    EXPECT_EQ(first, pool.head + BLOCKPOOL::kLinkBytes);
    // Pieces start pointer-aligned in every block and come zero-filled.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(void*), 0u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(first[i], 0);
    pool.FreeAll();
    EXPECT_EQ(pool.blocks, 0);
    EXPECT_EQ(pool.head, nullptr);
    EXPECT_EQ(pool.used, 4096u);

    // Whole-capacity requests take a block each; one byte more is refused.
    void* a = pool.Alloc(4092);
    void* b = pool.Alloc(4092);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.blocks, 2);
    static_cast<uint8_t*>(a)[4091] = 1; // the whole capacity is usable
    int thrown = 0;
    try {
        pool.Alloc(4093);
    } catch (int e) {
        thrown = e;
    }
    EXPECT_EQ(thrown, 10002);
    pool.FreeAll();

    pool.Alloc(2000);
    pool.Alloc(2100);
    EXPECT_EQ(pool.blocks, 2);
    pool.FreeAll();
    EXPECT_EQ(pool.blocks, 0);
    // Freeing an empty pool only resets its use.
    pool.used = 5;
    pool.FreeAll();
    EXPECT_EQ(pool.used, 4096u);

    BLOCKPOOL small;
    small.InitBlockSize(64);
    EXPECT_EQ(small.capacity, 60u);
    for (int i = 0; i < 100; ++i)
        small.Alloc(24);
    EXPECT_EQ(small.blocks, 50);
    small.FreeAll();
}
