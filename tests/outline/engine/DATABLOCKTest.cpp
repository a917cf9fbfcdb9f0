/*
 * Checks that DATABLOCK copies its words into storage of its own, takes value and id along even
 * from an empty block, and reads both from a stream.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/DATABLOCK.h"

TEST(DATABLOCK, AssignFreeAndHeader)
{
    DATABLOCK a, b;
    a.Init();
    b.Init();
    a.data = static_cast<uint16_t*>(std::malloc(4));
    a.data[0] = 7;
    a.data[1] = 9;
    a.count = 2;
    a.value = 120;
    a.id = 3;
    b.Assign(a);
    ASSERT_NE(b.data, a.data);
    EXPECT_EQ(b.data[1], 9);
    EXPECT_EQ(b.value, 120);

    DATABLOCK empty;
    empty.Init();
    empty.value = -4;
    empty.id = 8;
    b.Assign(empty); // no words, but the other's value and id
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.value, -4);
    EXPECT_EQ(b.id, 8);

    a.Free();
    a.Init();
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.id, -1);

    // One such byte stands for itself less 139, so these two read as value 5 and id -1.
    const uint8_t bytes[] = {139 + 5, 139 - 1};
    BYTESTREAM in;
    in.Attach(bytes, 2);
    a.ReadHeader(in);
    EXPECT_EQ(a.value, 5);
    EXPECT_EQ(a.id, -1);
    EXPECT_EQ(a.data, nullptr);
    b.Free();
}
