/*
 * Fixes how the memory blocks behind MemoryHandle grow, keep their contents and change owner. A
 * handle has a size in use and a capacity: shrinking lowers only the size, and new memory is
 * needed only when growth passes the capacity. The holder classes tested afterwards pair a pointer
 * with an owned flag that decides whether they free it. Copying gives a holder a block of its own,
 * adopting takes over the block passed in, and releasing leaves the block for the caller to free.
 */
#include "core/MemoryHandle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct GrowCase {
    uint32_t initial, shrinkTo, growTo, capacity;
};

// Growth past the capacity adds a quarter of the new size as slack, at least 4096 and at most
// 1048576: 10004 gives 14100, 4000000 gives 5000000 and 8000000 gives 9048576. A block of up to
// 8192 bytes that is exactly full gets no slack, so 8192 grows to 8193, while 8193 grows to 8194 +
// 4096.
TEST(MemoryHandle, GrowthCapacityTable)
{
    // shrinkTo == initial means no shrink step
    const GrowCase cases[] = {
        {100, 100, 120, 120},
        {100, 50, 200, 4296},
        {10000, 10000, 10004, 14100},
        {10000, 10000, 4000000, 5000000},
        {10000, 10000, 8000000, 9048576},
        {8192, 8192, 8193, 8193},
        {8193, 8193, 8194, 8194 + 4096},
    };
    for (const GrowCase& c : cases) {
        MemoryHandle* h = AllocMemoryHandle(c.initial);
        // Shrinking 100 to 50 leaves the capacity at 100, so the block is no longer full. Growing
        // it to 200 then takes the slack: 200 + 4096 = 4296.
        SetMemoryHandleSize(h, c.shrinkTo);
        SetMemoryHandleSize(h, c.growTo);
        EXPECT_EQ(h->size, c.growTo) << c.initial << "->" << c.growTo;
        EXPECT_EQ(h->capacity, c.capacity) << c.initial << "->" << c.growTo;
        DisposeMemoryHandle(h);
    }
}

TEST(MemoryHandle, SmallHandleStaysExactAndKeepsContents)
{
    MemoryHandle* h = AllocMemoryHandle(100);
    EXPECT_EQ(h->tag, 0x48414E44);
    EXPECT_EQ(h->flags, 0);
    std::memset(h->data, 0x5A, 100);
    SetMemoryHandleSize(h, 120);
    EXPECT_EQ(h->capacity, 120u);
    // The handle is full again at 120, so this second growth is exact as well. The bytes set above
    // must survive both steps.
    SetMemoryHandleSize(h, 130);
    EXPECT_EQ(h->capacity, 130u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(h->Bytes()[i], 0x5A);
    DisposeMemoryHandle(h);
}

TEST(MemoryHandle, ShrinkAndRegrowWithinCapacityKeepsBlock)
{
    MemoryHandle* h = AllocMemoryHandle(5000);
    void* block = h->data;
    SetMemoryHandleSize(h, 10);
    SetMemoryHandleSize(h, 5000);
    // The capacity stayed at 5000 throughout, so growing back needs no new block and pointers into
    // the data stay valid.
    EXPECT_EQ(h->data, block);
    EXPECT_EQ(h->capacity, 5000u);
    SetMemoryHandleSize(nullptr, 10); // ignored
    DisposeMemoryHandle(h);
}

TEST(MemoryHandle, ZeroedAndDuplicate)
{
    MemoryHandle* z = NewZeroedHandle(64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(z->Bytes()[i], 0);
    z->Bytes()[3] = 7;
    // DuplicateMemoryHandle works in place: the variable names the source on entry and the copy on
    // return. z keeps the original, and both have to be disposed.
    MemoryHandle* var = z;
    EXPECT_EQ(DuplicateMemoryHandle(&var), 0);
    EXPECT_NE(var, z);
    EXPECT_EQ(var->size, 64u);
    EXPECT_EQ(var->capacity, 64u);
    EXPECT_EQ(var->Bytes()[3], 7);
    EXPECT_EQ(DuplicateMemoryHandle(nullptr), -1);
    DisposeMemoryHandle(var);
    DisposeMemoryHandle(z);

    MemoryHandle* empty = AllocMemoryHandle(0);
    // A handle of size 0 still has a data pointer, so emptiness shows in size and not in a null
    // pointer.
    ASSERT_NE(empty->data, nullptr);
    MemoryHandle* e2 = empty;
    DuplicateMemoryHandle(&e2);
    EXPECT_EQ(e2->size, 0u);
    EXPECT_NE(e2, empty);
    DisposeMemoryHandle(e2);
    DisposeMemoryHandle(empty);
}

TEST(MemoryHandle, GrowthNearTheLimitStaysIn32Bits)
{
    // The slack never wraps the 32-bit capacity.
    EXPECT_EQ(GrowthCapacity(10000, 10000, 0xFFFFFFF0u), 0xFFFFFFFFu);
    // The slack is 0x100000 here, and 0xFFF00000 + 0x100000 is exactly one more than 32 bits can
    // hold, so the result stops at 0xFFFFFFFF instead of wrapping to 0.
    EXPECT_EQ(GrowthCapacity(10000, 10000, 0xFFF00000u), 0xFFFFFFFFu);
    EXPECT_EQ(GrowthCapacity(100, 100, 0xFFFFFFF0u), 0xFFFFFFF0u); // small exact handle
}

TEST(StHandleHolder, ReleaseLeavesHandleAlive)
{
    MemoryHandle* out = nullptr;
    {
        StHandleHolder holder(uint32_t(10), true);
        ASSERT_TRUE(holder.IsOwned());
        // Only the ownership goes: the holder still points to the handle, but its destructor will
        // leave it alone.
        out = holder.Release();
        EXPECT_EQ(holder.Get(), out);
        EXPECT_FALSE(holder.IsOwned());
    }
    EXPECT_EQ(out->size, 10u); // still valid (ASan would flag a free)
    DisposeMemoryHandle(out);
}

TEST(StHandleHolder, AdoptCopyAssign)
{
    StHandleHolder a(uint32_t(4));
    std::memcpy(a->data, "abcd", 4);
    StHandleHolder b(a.Get(), StHandleHolder::kCopy);
    ASSERT_NE(b.Get(), a.Get());
    EXPECT_TRUE(BytesEqual(b->data, "abcd", 4));

    StHandleHolder c;
    c.Assign(a);
    EXPECT_TRUE(c.IsOwned());
    EXPECT_TRUE(BytesEqual(c->data, "abcd", 4));
    c.Assign(c); // self: nothing
    EXPECT_TRUE(c.IsOwned());

    // Adopt tells whether the holder now has a handle; passing null empties it.
    EXPECT_FALSE(c.Adopt(nullptr));
    EXPECT_EQ(c.Get(), nullptr);
    c.AssignCopy(nullptr);
    EXPECT_EQ(c.Get(), nullptr);
    EXPECT_EQ(c.DuplicateHandle(), nullptr);

    MemoryHandle* d = a.DuplicateHandle();
    EXPECT_TRUE(c.Adopt(d));
    EXPECT_TRUE(c.Adopt(d)); // same handle: stays held, not disposed
    EXPECT_EQ(c->size, 4u);
    c.Dispose();
    EXPECT_EQ(c.Get(), nullptr);
    EXPECT_FALSE(c.IsOwned());

    StHandleHolder none(static_cast<const MemoryHandle*>(nullptr), StHandleHolder::kCopy);
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_FALSE(none.IsOwned());
}

TEST(StMemoryBuffer, CopyAssignReleaseAdopt)
{
    StMemoryBuffer a(8, true, true);
    ASSERT_TRUE(a.IsOwned());
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(a.Bytes()[i], 0);
    a.Bytes()[2] = 9;
    StMemoryBuffer b(a);
    EXPECT_NE(b.Get(), a.Get());
    EXPECT_EQ(b.GetSize(), 8u);
    EXPECT_EQ(b.Bytes()[2], 9);
    StMemoryBuffer c;
    c = a;
    EXPECT_EQ(c.Bytes()[2], 9);
    const StMemoryBuffer& self = c;
    c = self;
    EXPECT_EQ(c.Bytes()[2], 9);
    StMemoryBuffer empty;
    c = empty;
    EXPECT_EQ(c.Get(), nullptr);

    void* p = b.Release();
    EXPECT_FALSE(b.IsOwned());
    StMemoryBuffer d(p); // takes ownership again
    EXPECT_TRUE(d.IsOwned());
    // By now the block has passed from b to d. With false, e only refers to it; a second owner
    // would free it twice.
    StMemoryBuffer e(p, false);
    EXPECT_FALSE(e.IsOwned());
    // Replaces the block that e still points to, so e must not be read from here on.
    d.AssignCopy("xyz", 3);
    EXPECT_EQ(d.GetSize(), 3u);
    EXPECT_TRUE(BytesEqual(d.Get(), "xyz", 3));
}

TEST(StPointerHolder, SetAndRelease)
{
    StPointerHolder h;
    h.SetOwned(DuplicatePointerBlock("ab", 2), true);
    EXPECT_TRUE(h.IsOwned());
    // Null is never owned, whatever flag comes with it.
    h.SetOwned(nullptr, true);
    EXPECT_FALSE(h.IsOwned());
    h.Set(DuplicatePointerBlock("cd", 2));
    // Unlike StHandleHolder, this holder forgets the pointer when it releases it.
    void* p = h.Release();
    EXPECT_EQ(h.Get(), nullptr);
    std::free(p);
    EXPECT_EQ(DuplicatePointerBlock(nullptr, 5), nullptr);
}

TEST(BlockHelpers, Compare)
{
    // The result is the difference of the first unequal bytes, taken as unsigned: 0xFF - 0x01 =
    // 0xFE, where signed bytes would give a negative number.
    EXPECT_EQ(CompareBytes("abc", "abd", 3), 'c' - 'd');
    EXPECT_EQ(CompareBytes("\xff", "\x01", 1), 0xFE); // unsigned bytes
    // The common length is compared first and the lengths decide only a tie: "ab" sorts before
    // "abc", but "b" sorts after it.
    EXPECT_EQ(CompareByteRuns("ab", "abc", 2, 3), -1);
    EXPECT_EQ(CompareByteRuns("abc", "ab", 3, 2), 1);
    EXPECT_EQ(CompareByteRuns("b", "abc", 1, 3), 1);
    EXPECT_TRUE(BytesEqual("x", "y", 0));
    EXPECT_EQ(ThrowIfNull(5), 5);
    EXPECT_THROW(ThrowIfNull(static_cast<void*>(nullptr)), int32_t);
}

} // namespace
