/*
 * Pins down the streams at byte level: cursor movement, byte order, length-prefixed strings and
 * blocks, and what happens when the data runs short. Raw bytes go in through StreamOf, are read by
 * the typed calls, and written results are compared through the copy that Bytes makes. Errors come
 * in two styles: typed reads throw a 16-bit code, which ThrownBy turns into a value, while
 * GetBytes and PutBytes return the code and correct the caller's count. A write error also stays
 * recorded in the stream until it is cleared.
 */
#include "core/LHandleStream.h"
#include "core/CSharedBytesStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the whole content wherever the cursor stands. A stream that has no handle yet gives an
// empty vector.
std::vector<uint8_t> Bytes(const LHandleStream& s)
{
    const MemoryHandle* h = s.GetDataHandle();
    if (!h)
        return {};
    return std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength());
}

LHandleStream StreamOf(const std::vector<uint8_t>& bytes)
{
    LHandleStream s;
    s.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the cursor at the end, so without this the first read would find nothing.
    s.SetPosition(0);
    return s;
}

// The handler matches int16_t exactly, as C++ doesn't convert integers when catching: a thrown int
// would pass through and fail the test. 0 stands for no exception.
int16_t ThrownBy(const std::function<void()>& f)
{
    try {
        f();
    } catch (int16_t e) {
        return e;
    }
    return 0;
}

TEST(LStream, SetPositionOriginsClamp)
{
    struct Case { int32_t offset; int16_t origin; int32_t expect; };
    // Origin 1 counts from the start, 2 from the current position and 3 from the end. With length
    // 20 and position 10, {5, 2} gives 15, and {100, 3} would give 120 and is held at 20. Origin 7
    // is none of these and leaves the position at 10.
    const Case cases[] = {
        {5, 2, 15}, {-5, 1, 0}, {100, 3, 20}, {3, 7, 10}, {-30, 3, 0}, {-4, 2, 20}, {25, 1, 20},
    };
    LHandleStream s;
    s.SetLength(20);
    for (const Case& c : cases) {
        // Each case starts from 10 again, so the rows don't depend on their order.
        s.SetPosition(10);
        s.SetPosition(c.offset, c.origin);
        EXPECT_EQ(s.GetPosition(), c.expect) << c.offset << "/" << c.origin;
    }
    s.SetPosition(10);
    // Cutting the stream below the cursor pulls the cursor back to the new end.
    s.SetLength(4);
    EXPECT_EQ(s.GetPosition(), 4);
}

TEST(LStream, IntegerByteOrder)
{
    for (bool swap : {false, true}) {
        LHandleStream s;
        s.SetSwapBytes(swap);
        s.WriteInt32(0x01020304);
        s.WriteInt16(static_cast<int16_t>(0xA1B2));
        s.WriteFloat64(1.5);
        std::vector<uint8_t> expect = swap ? std::vector<uint8_t>{1, 2, 3, 4, 0xA1, 0xB2}
                                           : std::vector<uint8_t>{4, 3, 2, 1, 0xB2, 0xA1};
        // The double is expected in the machine's own byte order under both settings, because
        // swapping covers the integers only.
        const double d = 1.5;
        const uint8_t* db = reinterpret_cast<const uint8_t*>(&d);
        expect.insert(expect.end(), db, db + 8);
        EXPECT_EQ(Bytes(s), expect);
        s.SetPosition(0);
        int32_t i32;
        // Unsigned, although the value was written as int16_t: a signed variable would hold a
        // negative number and not compare equal to 0xA1B2.
        uint16_t u16;
        double f;
        s.ReadInt32(i32);
        s.ReadInt16(u16);
        s.ReadFloat64(f);
        EXPECT_EQ(i32, 0x01020304);
        EXPECT_EQ(u16, 0xA1B2);
        EXPECT_EQ(f, 1.5);
        EXPECT_EQ(s.GetWriteError(), 0);
    }
}

TEST(LStream, ShortReadThrowsAndAdvances)
{
    LHandleStream s = StreamOf({1, 2, 3, 4, 5, 6});
    // Leaves two bytes for a four-byte read. The read throws but still uses them up, so a caller
    // that catches the error finds the position at 6, not at 4.
    s.SetPosition(4);
    int32_t v = 0x7777;
    EXPECT_EQ(ThrownBy([&] { s.ReadInt32(v); }), kErrRead);
    EXPECT_EQ(s.GetPosition(), 6);
}

TEST(LStream, CStringForms)
{
    // The length takes four bytes and counts in the result, so 4 + 3 = 7. No zero byte is stored;
    // reading adds it to the buffer.
    LHandleStream s = StreamOf({3, 0, 0, 0, 'a', 'b', 'c'});
    char buf[8];
    EXPECT_EQ(s.ReadCString(buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "abc");

    LHandleStream w;
    // Swapping applies to the length in front of the text too, which puts the 3 in the fourth
    // byte.
    w.SetSwapBytes(true);
    EXPECT_EQ(w.WriteCString("abc"), 7);
    EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{0, 0, 0, 3, 'a', 'b', 'c'}));
    w.SetPosition(0);
    std::string text;
    EXPECT_EQ(w.ReadCString(text), 7);
    EXPECT_EQ(text, "abc");
}

TEST(LStream, StoredLengthsAreCheckedBeforeUse)
{
    struct Case { std::vector<uint8_t> bytes; uint32_t buffer; };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0x7F, 'a'}, 64},   // huge length
        {{0xFF, 0xFF, 0xFF, 0xFF}, 64},        // negative length
        {{5, 0, 0, 0, 'a', 'b'}, 64},          // passes the end
        {{4, 0, 0, 0, 'a', 'b', 'c', 'd'}, 4}, // no room for the zero byte
    };
    for (const Case& c : cases) {
        char buf[64];
        // The filler makes a stray write visible: in the last case buf[3] would turn into 'd' if
        // the text were copied before the room for the zero byte was checked.
        std::memset(buf, 'z', sizeof buf);
        LHandleStream s = StreamOf(c.bytes);
        EXPECT_EQ(ThrownBy([&] { s.ReadCString(buf, c.buffer); }), kErrRead);
        EXPECT_EQ(buf[c.buffer - 1], 'z'); // the caller's buffer was not overrun
        LHandleStream s2 = StreamOf(c.bytes);
        std::string t;
        // The last case is a well-formed string that only lacks room in a caller's buffer, so the
        // std::string form has no reason to throw on it.
        if (c.buffer == 64) {
            EXPECT_EQ(ThrownBy([&] { s2.ReadCString(t); }), kErrRead);
        }
    }
    // ReadPointerBlock: a length past the end is refused before allocating.
    for (const auto& bytes : {std::vector<uint8_t>{0xF0, 0xFF, 0xFF, 0x7F}, std::vector<uint8_t>{2, 0, 0, 0, 9},
                              std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}}) {
        LHandleStream s = StreamOf(bytes);
        void* block = reinterpret_cast<void*>(1);
        // The third input is the length -2. Only -1 marks a null block, so other negative lengths
        // are refused.
        EXPECT_EQ(ThrownBy([&] { s.ReadPointerBlock(block); }), kErrRead);
    }
}

TEST(LStream, PointerBlocksAndCountedStrings)
{
    // Holds three items in a row: the length -1 for a null block, a block of two bytes with a
    // four-byte length, and a string with a one-byte length. The results 4, 6 and 4 include those
    // lengths.
    LHandleStream s = StreamOf({0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 7, 8, 3, 'x', 'y', 'z'});
    // Starts as non-null so that the check below proves the call cleared it.
    void* block = reinterpret_cast<void*>(1);
    EXPECT_EQ(s.ReadPointerBlock(block), 4);
    EXPECT_EQ(block, nullptr);
    uint32_t size = 0;
    EXPECT_EQ(s.ReadPointerBlock(block, &size), 6);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(static_cast<uint8_t*>(block)[1], 8);
    // The block comes from the C heap and belongs to the caller.
    std::free(block);
    unsigned char p[256];
    EXPECT_EQ(s.ReadPString(p), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "xyz");

    LHandleStream w;
    // Null pointers and null handles are written as the length -1. A plain pointer is written as
    // the length 0, with none of its bytes.
    EXPECT_EQ(w.WritePointerBlock(nullptr), 4);
    EXPECT_EQ(w.WritePointerBlock(p), 4);
    EXPECT_EQ(w.WriteMemoryHandle(nullptr), 4);
    EXPECT_EQ(w.WritePString(p), 4);
    EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 'x', 'y', 'z'}));
}

TEST(LStream, PeekAndAvailable)
{
    LHandleStream s = StreamOf({1, 2, 3});
    uint8_t b[8] = {};
    // Asking for more than is left is no error for these two calls; they return the count they
    // got. Only ReadAvailable moves the position.
    EXPECT_EQ(s.PeekBytes(b, 8), 3);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.ReadAvailable(b, 2), 2);
    EXPECT_EQ(s.ReadAvailable(b, 5), 1);
    EXPECT_EQ(s.GetRemaining(), 0);
}

TEST(LStream, BaseStreamRefusesAndRecordsError)
{
    // The base class stores nothing, so both directions fail: a read sets the count to 0, and a
    // write both returns its code and records it.
    LStream s;
    int32_t n = 5;
    EXPECT_EQ(s.GetBytes(nullptr, n), kErrRead);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s.WriteInt32(1), kErrWrite);
    EXPECT_EQ(s.GetWriteError(), kErrWrite);
    s.ClearWriteError();
    EXPECT_EQ(s.GetWriteError(), 0);
}

TEST(LHandleStream, CopyDetachSetHandle)
{
    LHandleStream a = StreamOf({1, 2, 3, 4});
    a.SetSwapBytes(true);
    a.SetPosition(2);
    // Copying makes separate bytes and keeps the position, but construction leaves swapping off,
    // whereas the assignment below carries it over.
    LHandleStream b(a);
    EXPECT_EQ(b.GetPosition(), 2);
    EXPECT_FALSE(b.GetSwapBytes());
    EXPECT_NE(b.GetDataHandle(), a.GetDataHandle());
    LHandleStream c;
    c = a;
    EXPECT_TRUE(c.GetSwapBytes());
    EXPECT_EQ(Bytes(c), Bytes(a));
    const LHandleStream& self = c;
    // Freeing the old handle before copying would lose the very bytes that are being assigned.
    c = self;
    EXPECT_EQ(Bytes(c), Bytes(a));

    MemoryHandle* h = a.DetachDataHandle();
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(a.GetDataHandle(), nullptr);
    EXPECT_EQ(h->size, 4u);
    c.SetDataHandle(h); // c now owns it
    EXPECT_EQ(c.GetLength(), 4);
    EXPECT_EQ(c.GetPosition(), 0);
    c.SetDataHandle(nullptr);
    EXPECT_EQ(c.GetLength(), 0);
}

TEST(LHandleStream, WriteInsideAndPastEnd)
{
    LHandleStream s = StreamOf({1, 2, 3, 4});
    s.SetPosition(2);
    // Starting at 2 of 4, two bytes are overwritten and two are added. All four bytes of -1 are
    // 0xFF, so the byte order doesn't matter here.
    s.WriteInt32(-1);
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{1, 2, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(s.GetPosition(), 6);
}

} // namespace

// A stream over shared bytes reads them like a memory stream, short reads
// give the read error, and it refuses every change to the bytes.
TEST(SharedBytesStream, ReadsSharedBytesAndRefusesWrites)
{
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5});
    CSharedBytesStream a(bytes);
    CSharedBytesStream b(bytes);
    EXPECT_EQ(a.GetLength(), 5);
    uint8_t out[8] = {};
    int32_t count = 3;
    EXPECT_EQ(a.GetBytes(out, count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[2], 3);
    // Only two bytes are left after the first read. They are still delivered and counted, along
    // with the error, so out[1] holds the last byte, 5.
    count = 4;
    EXPECT_EQ(a.GetBytes(out, count), kErrRead);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[1], 5);
    // The other stream has its own position.
    count = 1;
    EXPECT_EQ(b.GetBytes(out, count), 0);
    EXPECT_EQ(out[0], 1);
    count = 1;
    EXPECT_EQ(b.PutBytes(out, count), kErrWrite);
    EXPECT_EQ(count, 0);
    b.SetLength(1);
    EXPECT_EQ(b.GetLength(), 5);
    EXPECT_EQ(b.GetWriteError(), kErrWrite);
    EXPECT_EQ((*bytes)[0], 1);
    // A null pointer counts as zero bytes, so the read falls short instead of failing on the
    // pointer.
    CSharedBytesStream none(nullptr);
    EXPECT_EQ(none.GetLength(), 0);
    count = 1;
    EXPECT_EQ(none.GetBytes(out, count), kErrRead);
}
