/*
 * Exercises a resizable bit set over 32-bit words and a map that gives int32_t values small stable
 * indexes. Members turns a set into a list by walking NextSetBit, and Bytes exposes what
 * WriteToStream produced, so checks can compare plain vectors. Fixed cases cover ranges, resizing,
 * counting and the packed stream form; random tests then compare the set with its own round trip
 * and with a std::set model. Both use fixed seeds, so a failure repeats.
 */
#include "core/BitSet.h"
#include "core/CShortIndex.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

// NextSetBit searches strictly after its argument, so -1 starts at position 0 and each result
// feeds the next call until -1 reports the end. The list therefore comes out ascending.
std::vector<int32_t> Members(const BitSet& s)
{
    std::vector<int32_t> v;
    for (int32_t p = s.NextSetBit(-1); p != -1; p = s.NextSetBit(p))
        v.push_back(p);
    return v;
}

std::vector<uint8_t> Bytes(LHandleStream& s)
{
    std::vector<uint8_t> b(static_cast<size_t>(s.GetLength()));
    s.SetPosition(0);
    if (!b.empty())
        s.ReadBlock(b.data(), static_cast<int32_t>(b.size()));
    s.SetPosition(0);
    return b;
}

} // namespace

TEST(BitSet, EmptySets)
{
    BitSet s(0);
    EXPECT_EQ(s.FirstSetBit(), -1);
    EXPECT_EQ(s.LastSetBit(), -1);
    EXPECT_TRUE(s.IsEmpty(BitSet::kWhole));
    EXPECT_EQ(s.CountBits(true, BitSet::kWhole), 0);
    s.SetBit(0); // beyond the size: ignored
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.TestBit(0));
}

TEST(BitSet, Ranges)
{
    struct Case { const char* name; bool set; int32_t from, to; bool toWordEnd; std::vector<int32_t> members; };
    // A range runs from the lower end up to but not including the higher, so 3 to 1 covers 1 and
    // 2. Equal ends mean one position: 5 to 5 sets bit 5. Parts outside 0 to 9 are cut off.
    const Case cases[] = {
        {"reversed", true, 3, 1, false, {1, 2}},
        {"cut at the size", true, 8, 20, false, {8, 9}},
        {"both negative", true, -5, -1, false, {}},
        {"from the size", true, 10, 12, false, {}},
        {"single", true, 5, 5, false, {5}},
        {"negative low", true, -3, 2, false, {0, 1}},
    };
    for (const auto& c : cases) {
        BitSet s(10);
        s.SetRange(c.from, c.to);
        EXPECT_EQ(Members(s), c.members) << c.name;
    }
    BitSet big(200);
    big.SetRange(0, 200);
    EXPECT_EQ(big.CountBits(), 200);
    big.ClearRange(30, 170);
    EXPECT_EQ(big.CountBits(), 60);
    EXPECT_EQ(big.NextSetBit(29), 170);
    EXPECT_EQ(big.PreviousSetBit(170), 29);
    big.ClearRange(199, 199);
    EXPECT_EQ(big.LastSetBit(), 198);
}

TEST(BitSet, ShrinkHidesAndGrowClears)
{
    BitSet s(40);
    s.SetRange(33, 40);
    // Positions 34 to 39 are still set when the set shrinks. They share a word with 33, so
    // counting and searching must leave them out, and growing back to 40 must not revive them.
    s.Resize(34);
    EXPECT_EQ(s.CountBits(true, BitSet::kWhole), 1);
    EXPECT_EQ(s.LastSetBit(), 33);
    EXPECT_EQ(s.PreviousSetBit(34), 33);
    EXPECT_EQ(s.NextSetBit(33), -1);
    s.Resize(40);
    EXPECT_EQ(Members(s), (std::vector<int32_t>{33}));
}

TEST(BitSet, Counting)
{
    BitSet s(40);
    // The first argument chooses set or clear bits; the second limits the count to that many
    // leading positions. Zero or negative limits give 0, and limits past the size are cut to it.
    EXPECT_EQ(s.CountBits(false, 10), 10);
    s.SetRange(0, 32);
    EXPECT_EQ(s.CountBits(true, 10), 10);
    EXPECT_EQ(s.CountBits(true, 0), 0);
    EXPECT_EQ(s.CountBits(true, -4), 0);
    EXPECT_EQ(s.CountBits(false, BitSet::kWhole), 8);
    EXPECT_EQ(s.CountBits(true, 1000), 32);
    EXPECT_FALSE(s.IsEmpty(1));
    s.ClearAll();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.FirstSetBit(), -1);

    BitSet a(50), b(40);
    a.SetRange(0, 50);
    b.SetRange(0, 5);
    // Only the 40 positions that both sets have are compared: 5 to 39 differ, which makes 35, and
    // a's extra ten do not count.
    EXPECT_EQ(a.CountDifferences(b), 35);
    EXPECT_EQ(BitSet(0).CountDifferences(a), 0);
}

TEST(BitSet, CachedAnswersFollowChanges)
{
    BitSet s(100);
    s.SetBit(50);
    EXPECT_EQ(s.FirstSetBit(), 50);
    EXPECT_EQ(s.CountBits(), 1);
    // The queries above give the set a chance to remember its answers; this change must make it
    // drop them, or the first bit would still read 50.
    s.SetBit(7);
    EXPECT_EQ(s.FirstSetBit(), 7);
    EXPECT_EQ(s.LastSetBit(), 50);
    EXPECT_EQ(s.CountBits(), 2);
    BitSet copy(s);
    copy.ClearBit(50);
    EXPECT_EQ(copy.LastSetBit(), 7);
    EXPECT_EQ(s.LastSetBit(), 50);
    copy = s;
    EXPECT_EQ(copy.LastSetBit(), 50);
}

TEST(BitSet, InsertRemoveAndSetWords)
{
    BitSet s(10);
    s.SetBit(2);
    s.SetBit(5);
    // Two set bits go in at 3, so old bit 5 moves to 7. The result, 5, is the position just after
    // the inserted ones.
    EXPECT_EQ(s.InsertBits(3, 2, true), 5);
    EXPECT_EQ(s.GetSize(), 12);
    EXPECT_EQ(Members(s), (std::vector<int32_t>{2, 3, 4, 7}));
    s.RemoveBits(2, 3);
    EXPECT_EQ(Members(s), (std::vector<int32_t>{4}));
    EXPECT_EQ(s.GetSize(), 9);
    s.RemoveBits(-1, 3);
    s.RemoveBits(9, 1);
    EXPECT_EQ(s.GetSize(), 9);
    // Bits count from the low end of each byte, so 0x01 is bit 0 and 0x80 in the second byte is
    // bit 15. The size stays 9 although 40 bits are offered.
    const uint8_t bytes[] = {0x01, 0x80, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(s.SetWords(bytes, 5));
    EXPECT_EQ(Members(s), (std::vector<int32_t>{0})); // bit 15 lies beyond the size
}

TEST(BitSet, StreamForm)
{
    BitSet s(300);
    s.SetBit(100);
    LHandleStream stream;
    s.WriteToStream(stream);
    // first, last, size, then one chunk packing the word 0x00000010 (word 3).
    const std::vector<uint8_t> expected = {100, 0, 0, 0, 100, 0, 0, 0, 0x2C, 1, 0, 0, 4, 0, 0, 0, 0x00, 0x10, 0xFE, 0x00};
    // In PackBits, 0x00 announces one literal byte, here 0x10, and 0xFE, which is -2, repeats the
    // next byte three times. That gives the word's bytes 10 00 00 00, low byte first.
    EXPECT_EQ(Bytes(stream), expected);
    BitSet back(5);
    back.SetBit(1);
    back.ReadFromStream(stream);
    EXPECT_EQ(back.GetSize(), 300);
    EXPECT_EQ(Members(back), (std::vector<int32_t>{100}));
    EXPECT_EQ(back.LastSetBit(), 100);

    BitSet empty(77);
    LHandleStream e;
    empty.WriteToStream(e);
    EXPECT_EQ(Bytes(e), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 77, 0, 0, 0}));
}

TEST(BitSet, PackedWords)
{
    // The words between the first and the last set position go out as PackBits
    // chunks: runs, literals, and a new chunk every 16,256 bytes.
    struct Case { const char* name; std::vector<uint8_t> bytes; std::vector<uint8_t> packed; };
    std::vector<uint8_t> ones(300, 0xFF);
    // A count byte n from 0 to 127 precedes n + 1 literals; a negative one repeats a byte 1 - n
    // times. So 0x81 is 128 copies and 0xD5 is 44, together 128 + 128 + 44 = 300. Breaking the
    // last case's literal for its two-byte run would take 6 bytes instead of 5, so the run stays
    // inside.
    const Case cases[] = {
        {"long run", ones, {0x81, 0xFF, 0x81, 0xFF, 0xD5, 0xFF}},
        {"run then literal", {1, 1, 2, 7}, {0xFF, 1, 1, 2, 7}},
        {"two-byte run inside a literal", {1, 2, 2, 3}, {3, 1, 2, 2, 3}},
    };
    for (const auto& c : cases) {
        BitSet s(static_cast<int32_t>(c.bytes.size() * 8));
        s.SetWords(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        LHandleStream stream;
        s.WriteToStream(stream);
        const std::vector<uint8_t> all = Bytes(stream);
        ASSERT_GE(all.size(), 16u) << c.name;
        const std::vector<uint8_t> chunk(all.begin() + 16, all.end());
        EXPECT_EQ(all[12], c.packed.size()) << c.name;
        EXPECT_EQ(chunk, c.packed) << c.name;
    }

    std::vector<uint8_t> distinct(20000);
    // Neighbouring values differ, so no runs form and the packed size can be worked out by hand.
    for (size_t i = 0; i < distinct.size(); ++i)
        distinct[i] = static_cast<uint8_t>(1 + i % 251);
    BitSet s(20000 * 8);
    s.SetWords(distinct.data(), 20000);
    LHandleStream stream;
    s.WriteToStream(stream);
    stream.SetPosition(12);
    int32_t first = 0;
    stream.ReadInt32(first);
    EXPECT_EQ(first, 16383); // 127 literals of 128 bytes
    stream.SetPosition(16 + first);
    int32_t second = 0;
    stream.ReadInt32(second);
    EXPECT_EQ(second, 3744 + 30); // the remaining 3,744 bytes in 30 literals
    EXPECT_EQ(stream.GetLength(), 16 + first + 4 + second);
    stream.SetPosition(0);
    BitSet back(0);
    back.ReadFromStream(stream);
    EXPECT_EQ(back.CountDifferences(s), 0);
}

TEST(BitSet, StreamRoundTripsRandomSets)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        const int32_t size = std::uniform_int_distribution<int32_t>(0, 3000)(rng);
        BitSet s(size);
        const int runs = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int r = 0; r < runs && size > 0; ++r) {
            const int32_t a = std::uniform_int_distribution<int32_t>(0, size - 1)(rng);
            s.SetRange(a, a + std::uniform_int_distribution<int32_t>(0, 200)(rng));
        }
        s.Resize(std::max(0, size - 3)); // leaves stale bits past the size
        for (bool swap : {false, true}) {
            LHandleStream stream;
            stream.SetSwapBytes(swap);
            s.WriteToStream(stream);
            stream.SetPosition(0);
            BitSet back(1);
            back.ReadFromStream(stream);
            EXPECT_EQ(back.GetSize(), s.GetSize());
            EXPECT_EQ(Members(back), Members(s));
            EXPECT_EQ(back.CountDifferences(s), 0);
            back.Resize(back.GetSize() + 10);
            EXPECT_EQ(Members(back), Members(s));
        }
    }
}

TEST(BitSet, HostileStreamsThrowAndKeepTheSet)
{
    struct Case { const char* name; std::vector<int32_t> header; std::vector<uint8_t> tail; };
    // First and last must both be -1 or lie in order below the size, and the chunks must then
    // supply the words. The length 0x41 0x41 0 0 is 16,705, above the 16,383 that a full chunk of
    // literals takes. Zero-length chunks bring no data, so they must not keep the reader going.
    const Case cases[] = {
        {"first past the size", {40, 40, 40}, {}},
        {"last before first", {10, 5, 40}, {}},
        {"only first empty", {-1, 5, 40}, {}},
        {"negative size", {-1, -1, -8}, {}},
        {"huge size", {-1, -1, 0x7FFFFFFF}, {}},
        {"missing words", {1, 1, 40}, {}},
        {"short chunk", {1, 1, 40}, {4, 0, 0, 0, 0x00}},
        {"truncated header", {1, 1}, {}},
        {"chunk too long", {1, 1, 40}, {0x41, 0x41, 0, 0}},
        {"chunk past the end", {1, 1, 40}, {9, 0, 0, 0, 3, 1}},
        {"empty chunks", {1, 1, 40}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        LHandleStream stream;
        for (int32_t v : c.header)
            stream.WriteInt32(v);
        if (!c.tail.empty())
            stream.WriteBlock(c.tail.data(), static_cast<int32_t>(c.tail.size()));
        stream.SetPosition(0);
        BitSet s(16);
        s.SetBit(3);
        EXPECT_ANY_THROW(s.ReadFromStream(stream)) << c.name;
        // A failed read must leave the old size and members as they were, even when the header was
        // fine and only the chunks failed.
        EXPECT_EQ(s.GetSize(), 16) << c.name;
        EXPECT_EQ(Members(s), (std::vector<int32_t>{3})) << c.name;
    }
}

TEST(BitSet, ModelAgreesWithSet)
{
    std::mt19937 rng(9);
    auto rand = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    BitSet s(100);
    int32_t size = 100;
    std::set<int32_t> ref;
    for (int step = 0; step < 3000; ++step) {
        switch (rand(0, 5)) {
        case 0: {
            const int32_t p = rand(-5, size + 5);
            s.SetBit(p);
            if (p >= 0 && p < size)
                ref.insert(p);
            break;
        }
        case 1: {
            const int32_t p = rand(-5, size + 5);
            s.ClearBit(p);
            ref.erase(p);
            break;
        }
        case 2:
        case 3: {
            const int32_t a = rand(-10, size + 10), b = rand(-10, size + 10);
            const bool set = rand(0, 1);
            if (set)
                s.SetRange(a, b);
            else
                s.ClearRange(a, b, rand(0, 1));
            // The model restates the range rules on its own: order the ends, cut them to the size,
            // then treat equal ends as one position. In a set of 100 bits, -3 to 0 is cut to 0 to
            // 0 and so covers bit 0. Two negative ends cover nothing.
            if (a < 0 && b < 0)
                break;
            int32_t lo = std::min(a, b), hi = std::max(a, b);
            if (lo >= size)
                break;
            lo = std::max(lo, 0);
            hi = std::min(hi, size);
            if (lo == hi)
                hi = lo + 1;
            for (int32_t p = lo; p < hi; ++p) {
                if (set)
                    ref.insert(p);
                else
                    ref.erase(p);
            }
            break;
        }
        case 4: {
            size = rand(0, 300);
            s.Resize(size);
            ref.erase(ref.lower_bound(size), ref.end());
            break;
        }
        case 5: {
            const int32_t p = rand(-2, size + 2);
            auto next = ref.upper_bound(p);
            // A search that would begin at a negative position finds nothing, so NextSetBit(-2) is
            // -1 even when bit 0 is set, while -1 begins at 0.
            EXPECT_EQ(s.NextSetBit(p), next == ref.end() || p + 1 < 0 ? -1 : *next);
            auto prev = ref.lower_bound(p);
            // Downwards the search begins at p - 1: the size itself still finds the last bit, but
            // size + 1 begins outside and gives -1.
            const int32_t expectedPrev = (prev == ref.begin() || p - 1 >= size) ? -1 : *std::prev(prev);
            EXPECT_EQ(s.PreviousSetBit(p), expectedPrev) << "step " << step;
            break;
        }
        }
        ASSERT_EQ(s.CountBits(), static_cast<int32_t>(ref.size())) << "step " << step;
        ASSERT_EQ(s.FirstSetBit(), ref.empty() ? -1 : *ref.begin()) << "step " << step;
        ASSERT_EQ(s.LastSetBit(), ref.empty() ? -1 : *ref.rbegin()) << "step " << step;
        ASSERT_EQ(s.IsEmpty(), ref.empty());
    }
}

TEST(CShortIndex, GivesStableIndexes)
{
    CShortIndex idx;
    // Indexes start at 1, and 0 means none. A freed index is not handed out again at once: after 2
    // is freed, 99 gets 4.
    EXPECT_EQ(idx.GetShort(500), 1);
    EXPECT_EQ(idx.GetShort(-7), 2);
    EXPECT_EQ(idx.GetShort(12), 3);
    EXPECT_EQ(idx.GetShort(-7), 2);
    EXPECT_EQ(idx.RemoveValue(-7), 2);
    EXPECT_EQ(idx.RemoveValue(-7), 0);
    EXPECT_EQ(idx.GetShort(99), 4);
    EXPECT_EQ(idx.FindValue(2), -1);
    EXPECT_EQ(idx.FindValue(4), 99);
    EXPECT_EQ(idx.FindShort(1234), 0);
    EXPECT_EQ(idx.GetValueCount(), 3);
}

TEST(CShortIndex, ShiftsAndRemaps)
{
    CShortIndex idx;
    for (int32_t v : {10, 20, 30})
        idx.GetShort(v);
    idx.ShiftValuesUp(20);
    EXPECT_EQ(idx.FindValue(1), 10);
    EXPECT_EQ(idx.FindValue(2), 21);
    EXPECT_EQ(idx.FindValue(3), 31);
    EXPECT_EQ(idx.FindShort(31), 3);
    idx.ShiftValuesDown(20);
    EXPECT_EQ(idx.FindShort(20), 2);
    EXPECT_EQ(idx.FindShort(30), 3);

    CShortIndex r;
    for (int32_t v : {0, 1, 2, 7})
        r.GetShort(v);
    // Value v becomes table[v]: 0 to 2, 1 to 0, 2 to 1. Each must move once and not follow the
    // chain; 7 lies past the table and stays.
    const int32_t table[3] = {2, 0, 1};
    r.RemapValues(table, 3);
    EXPECT_EQ(r.FindShort(2), 1);
    EXPECT_EQ(r.FindShort(0), 2);
    EXPECT_EQ(r.FindShort(1), 3);
    EXPECT_EQ(r.FindShort(7), 4);
}

TEST(CShortIndex, FullMapAndWrapping)
{
    CShortIndex idx;
    for (int32_t v = 0; v < CShortIndex::kMaxValues; ++v)
        ASSERT_EQ(idx.GetShort(v), static_cast<uint16_t>(v + 1));
    EXPECT_EQ(idx.GetShort(-1), 0); // full: no index, no endless search
    EXPECT_EQ(idx.RemoveValue(4), 5);
    EXPECT_EQ(idx.GetShort(-1), 5); // wraps round to the freed index
    idx.Reset(10);
    EXPECT_EQ(idx.GetValueCount(), 0);
    EXPECT_EQ(idx.GetShort(3), 1);
}
