/*
 * Exercises the byte stream that stores integers and strings in the number format of Type 1
 * charstrings. Most tests write through an owned, growable stream, attach a second stream to the
 * bytes and read them back, comparing both the values and the positions. The others pin down the
 * edges: reading past the end, growth, overflow of a fixed block, and who owns an attached buffer.
 * A final test compares the encoder with a table of reference encodings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"

namespace {

std::vector<uint8_t> Written(const BYTESTREAM& s)
{
    // Only the bytes before the current position were written; the rest of the block is spare
    // room.
    return std::vector<uint8_t>(s.start, s.start + s.Tell());
}

struct IntCase
{
    int32_t value;
    std::vector<uint8_t> bytes;
};

} // namespace

TEST(BYTESTREAM, IntegerEncodingMatchesType1Charstrings)
{
    // The cases sit where the length changes. One byte holds -107 to 107 as value + 139; two bytes
    // reach 1131, where 1131 - 108 = 1023 = 3 * 256 + 255 gives 247 + 3 = 250, then 255. Beyond
    // that, 255 leads four bytes, highest first.
    const IntCase cases[] = {
        {0, {139}},
        {107, {246}},
        {-107, {32}},
        {108, {247, 0}},
        {1131, {250, 255}},
        {-108, {251, 0}},
        {-1131, {254, 255}},
        {1132, {255, 0, 0, 4, 108}},
        {-1132, {255, 255, 255, 251, 148}},
        {INT32_MIN, {255, 128, 0, 0, 0}},
        {INT32_MAX, {255, 127, 255, 255, 255}},
        {363, {247, 255}},
        {364, {248, 0}},
        {-364, {252, 0}},
    };
    for (const IntCase& c : cases) {
        BYTESTREAM out;
        out.Allocate(16);
        out.growable = 1;
        out.PutInt(c.value);
        EXPECT_EQ(Written(out), c.bytes) << c.value;
        EXPECT_EQ(out.Tell(), static_cast<int32_t>(c.bytes.size()));

        BYTESTREAM in;
        in.Attach(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(in.GetInt(), c.value);
        EXPECT_EQ(in.Tell(), static_cast<int32_t>(c.bytes.size()));
    }
}

TEST(BYTESTREAM, EveryShortRangeValueRoundTrips)
{
    // The range crosses the one-, two- and five-byte forms and takes 215 + 4096 + 3690 = 8001
    // bytes, so the 64-byte block has to grow on the way.
    BYTESTREAM out;
    out.Allocate(64);
    out.growable = 1;
    for (int32_t v = -1500; v <= 1500; ++v)
        out.PutInt(v);
    BYTESTREAM in;
    in.Attach(out.start, out.Tell());
    for (int32_t v = -1500; v <= 1500; ++v)
        ASSERT_EQ(in.GetInt(), v);
    EXPECT_EQ(in.Tell(), out.Tell());
    EXPECT_EQ(in.GetInt(), 0); // at the end
}

TEST(BYTESTREAM, ReadingAtTheEndGivesZerosWithoutMoving)
{
    BYTESTREAM empty;
    empty.Attach(nullptr, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(empty.GetInt(), 0);
        EXPECT_EQ(empty.GetByte(), 0);
    }
    EXPECT_EQ(empty.Tell(), 0);

    const uint8_t lone[] = {247};
    BYTESTREAM s;
    s.Attach(lone, 1);
    // The missing second byte counts as zero, which leaves 247's base value of 108.
    EXPECT_EQ(s.GetInt(), 108);
    EXPECT_EQ(s.Tell(), 1);

    const uint8_t cut[] = {255, 1, 2};
    BYTESTREAM t;
    t.Attach(cut, 3);
    EXPECT_EQ(t.GetInt(), 0x01020000); // missing bytes read as zeros
    EXPECT_EQ(t.Tell(), 3);
}

TEST(BYTESTREAM, TypeBytesReadBackAsThemselves)
{
    // Written numbers start with a byte of 32 or more, so the values 0 to 31 are free to stand for
    // themselves.
    std::vector<uint8_t> bytes;
    for (int b = 0; b < 32; ++b)
        bytes.push_back(static_cast<uint8_t>(b));
    BYTESTREAM s;
    s.Attach(bytes.data(), 32);
    for (int b = 0; b < 32; ++b) {
        EXPECT_EQ(s.GetInt(), b);
        EXPECT_EQ(s.Tell(), b + 1);
    }
}

TEST(BYTESTREAM, Strings)
{
    BYTESTREAM out;
    out.Allocate(8);
    out.growable = 1;
    out.PutString(nullptr);
    out.PutString("");
    out.PutString("abcdef");
    // A string is its length as an integer, then its characters without a terminator. Null and
    // empty strings both become length 0, the byte 139, and cannot be told apart afterwards.
    EXPECT_EQ(Written(out), (std::vector<uint8_t>{139, 139, 145, 'a', 'b', 'c', 'd', 'e', 'f'}));

    BYTESTREAM in;
    in.Attach(out.start, out.Tell());
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    in.GetString(buf, 7);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(in.Tell(), 1);
    in.GetString(buf, 7);
    EXPECT_EQ(in.Tell(), 2);

    char three[5] = {'x', 'x', 'x', 'x', 'x'};
    in.GetString(three, 3);
    EXPECT_EQ(std::string(three, 3), "abc");
    EXPECT_EQ(three[3], 'x'); // untouched
    // Only three characters were stored, but the stream skipped the whole string: 2 + 1 + 6 = 9.
    // The next read therefore starts at the next item even when the buffer was too short.
    EXPECT_EQ(in.Tell(), 9);
}

TEST(BYTESTREAM, StringLongerThanDataIsCutAtTheEnd)
{
    // The length byte is 150 - 139 = 11, though only two characters follow.
    const uint8_t bytes[] = {150, 'h', 'i'}; // claims 11 bytes
    BYTESTREAM in;
    in.Attach(bytes, 3);
    char buf[32];
    in.GetString(buf, 31);
    EXPECT_STREQ(buf, "hi");
    EXPECT_EQ(in.IsPastEnd(), 1);
    EXPECT_EQ(in.GetInt(), 0);
}

TEST(BYTESTREAM, GrowthLeavesSlackPastTheWrite)
{
    BYTESTREAM s;
    s.Allocate(2048);
    s.growable = 1;
    uint8_t* block = s.start;
    std::vector<uint8_t> chunk(2047, 7);
    s.PutBytes(chunk.data(), 2047);
    EXPECT_EQ(s.start, block);
    EXPECT_EQ(s.size, 2048);
    s.PutByte(1); // position 2047 + 1 reaches the size
    // Growth starts as soon as a write would reach the size, not only when it would exceed it, and
    // adds 512 bytes beyond the write's end.
    EXPECT_EQ(s.size, 2047 + 1 + 512);
    EXPECT_EQ(s.Tell(), 2048);
    s.PutInt(1132);
    EXPECT_EQ(s.Tell(), 2053);
    EXPECT_GT(s.size, s.Tell());
}

TEST(BYTESTREAM, FixedStreamOverflowShowsAsPositionPastSize)
{
    BYTESTREAM s;
    s.InitAlloc(3);
    s.PutInt(1);
    s.PutInt(2000); // five bytes: only two fit
    // A fixed stream reports overflow only through its position, so a caller has to compare Tell
    // with size after writing. Later writes leave the position where it is.
    EXPECT_GT(s.Tell(), s.size);
    int32_t before = s.Tell();
    s.PutInt(5);
    s.PutByte(5);
    EXPECT_EQ(s.Tell(), before);
    EXPECT_EQ(s.IsPastEnd(), 1);
}

TEST(BYTESTREAM, AttachedBufferIsNotFreedAndNotWrittenThroughGrowth)
{
    uint8_t bytes[4] = {140, 141, 142, 143};
    {
        BYTESTREAM s;
        s.Attach(bytes, 4);
        EXPECT_EQ(s.GetInt(), 1);
        s.growable = 1;
        s.Skip(3);
        s.PutByte(9); // copies into an owned block first
        EXPECT_NE(s.start, bytes);
    }
    // Checked after the stream is destroyed, so this covers its destructor as well as the write.
    EXPECT_EQ(bytes[3], 143);
    // Attaching again, or allocating, leaves a borrowed buffer alone.
    BYTESTREAM t;
    t.Attach(bytes, 4);
    t.Attach(bytes + 1, 3);
    t.Allocate(8);
    EXPECT_EQ(t.owns, 1);
}

// The encoding agrees with fontTools' Type 1 charstring encoder on the values
// of tests/data/outline/type1_numbers.txt (made by tools/outline_type1_numbers.py).
TEST(BYTESTREAM, AgreesWithFontToolsEncoder)
{
    std::ifstream in(std::string(PM_TEST_DATA) + "/outline/type1_numbers.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    std::set<int> leads; // first bytes met: every encoding form is compared
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        long long value = 0;
        std::string hex;
        fields >> value >> hex;
        std::vector<uint8_t> expected;
        // Two hex digits make one byte; an odd digit at the end is ignored.
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            expected.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        BYTESTREAM out;
        out.Allocate(8);
        out.growable = 1;
        out.PutInt(static_cast<int32_t>(value));
        ASSERT_EQ(Written(out), expected) << value;
        BYTESTREAM back;
        back.Attach(out.start, out.Tell());
        ASSERT_EQ(back.GetInt(), value);
        EXPECT_EQ(back.Remaining(), 0) << value; // reads exactly what was written
        // An empty expectation is recorded as -1, which is outside 32 to 255 and so fails the
        // final comparison.
        leads.insert(expected.empty() ? -1 : expected[0]);
    }
    std::set<int> everyLead;
    for (int b = 32; b <= 255; ++b)
        everyLead.insert(b);
    EXPECT_EQ(leads, everyLead);
}
