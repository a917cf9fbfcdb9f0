/*
 * Checks the growing array and its sorted variants: capacity steps, editing, searching, and the
 * stream form with both byte orders and malformed input. Contents are compared as vectors through
 * one helper, while capacity and step are checked separately. The last test runs random edits on
 * the arrays and on standard vectors side by side. Range errors are expected as int32_t
 * exceptions, bad streams as int16_t.
 */
#include "core/ARRAY.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<int32_t> Items(const ARRAY<int32_t>& a)
{
    return std::vector<int32_t>(a.GetData(), a.GetData() + a.GetCount());
}

// Gives the sorted collection its order. Comparing instead of subtracting keeps the result right
// for values whose difference would overflow.
class CRowList : public SORTEDCOLLECTION<int32_t>
{
public:
    int32_t Compare(const int32_t& a, const int32_t& b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
};

} // namespace

TEST(ARRAY, GrowthByStep)
{
    ARRAY<int32_t> a(0, 10);
    std::vector<int32_t> caps;
    for (int32_t i = 0; i < 11; ++i) {
        a.Add(&i);
        caps.push_back(a.GetCapacity());
    }
    EXPECT_EQ(caps.front(), 10);
    EXPECT_EQ(caps[9], 10);
    // The eleventh item no longer fits in 10, so the capacity rises by one step to 20.
    EXPECT_EQ(caps[10], 20);
    ARRAY<int32_t> b(0, 10);
    b.Grow(35);
    // An explicit Grow gives exactly the capacity asked for, not the next multiple of the step,
    // and leaves the count alone.
    EXPECT_EQ(b.GetCapacity(), 35);
    EXPECT_EQ(b.GetCount(), 0);
}

TEST(ARRAY, InsertRemoveCopy)
{
    ARRAY<int32_t> a;
    a.Add(7);
    a.Add(8);
    const int32_t two[2] = {1, 2};
    a.InsertAt(0, 2, two);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 2, 7, 8}));
    a.RemoveAt(1, 2);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 8}));
    a.InsertAt(1, 1, &a[0]); // source inside the array
    EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 1, 8}));
    a.Add(&a[2]);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 1, 8, 8}));
    // A null source still appends an element, set to zero.
    a.Add(nullptr);
    EXPECT_EQ(a[4], 0);
    // With five elements, removing two from index 4 would reach past the end, and inserting at 6
    // would leave a gap; both must throw.
    EXPECT_THROW(a.RemoveAt(4, 2), int32_t);
    EXPECT_THROW(a.InsertAt(6, 1, two), int32_t);

    ARRAY<int32_t> big(20, 10);
    for (int32_t v : {3, 4, 5})
        big.Add(v);
    ARRAY<int32_t> copy;
    copy = big;
    EXPECT_EQ(Items(copy), (std::vector<int32_t>{3, 4, 5}));
    // A copy takes room for the elements only: 3, not the source's 20.
    EXPECT_EQ(copy.GetCapacity(), 3);
    ARRAY<int32_t> constructed(big);
    EXPECT_EQ(constructed.GetCapacity(), 3);

    big.RemoveAt(0, 3);
    big.Compact();
    EXPECT_EQ(big.GetCapacity(), 0);
    EXPECT_EQ(big.GetData(), nullptr);
}

TEST(ARRAY, SortedCollectionOrdersAndChecksRanges)
{
    CRowList rows;
    for (int32_t v : {5, 1, 3, 3, 0, 9, 4})
        rows.Insert(v);
    EXPECT_EQ(Items(rows), (std::vector<int32_t>{0, 1, 3, 3, 4, 5, 9}));
    int32_t pos = -1;
    EXPECT_TRUE(rows.Find(4, 0, rows.GetCount() - 1, pos));
    EXPECT_EQ(pos, 4);
    EXPECT_FALSE(rows.Find(2, 0, rows.GetCount() - 1, pos));
    // On a miss, pos is where the value would be inserted: 2 belongs before the first 3, at index
    // 2, and 10 after all seven items, at index 7.
    EXPECT_EQ(pos, 2);
    EXPECT_FALSE(rows.Find(10, 0, rows.GetCount() - 1, pos));
    EXPECT_EQ(pos, 7);
    // The last index is inclusive, so the count itself is out of range, as is a first index above
    // the last.
    EXPECT_THROW(rows.Find(1, 0, rows.GetCount(), pos), int32_t);
    EXPECT_THROW(rows.Find(1, 3, 2, pos), int32_t);

    SORTEDCOLLECTION<int32_t> plain;
    plain.Insert(1); // empty: appended without comparing
    // The second insertion needs a comparison, which the base collection answers by throwing.
    EXPECT_THROW(plain.Insert(2), int32_t);
    SORTEDARRAY<int32_t> zero;
    zero.Insert(2);
    zero.Insert(1);
    EXPECT_EQ(zero[0], 1); // every pair compares equal: inserted before the one found
}

TEST(ARRAY, StreamRoundTrip)
{
    for (bool swap : {false, true}) {
        ARRAY<int32_t> a(10, 10);
        for (int32_t v : {1, -2, 3, 0x7FFFFFFF})
            a.Add(v);
        LHandleStream s;
        s.SetSwapBytes(swap);
        a.WriteToStream(s);
        // Three 32-bit header words (count, capacity, step), then four elements of 4 bytes.
        EXPECT_EQ(s.GetLength(), 12 + 16);
        s.SetPosition(0);
        // Starts with another step and an element of its own, to show that reading replaces both.
        ARRAY<int32_t> b(0, 3);
        b.Add(99);
        b.ReadFromStream(s);
        EXPECT_EQ(Items(b), Items(a));
        EXPECT_EQ(b.GetCapacity(), 10);
        EXPECT_EQ(b.GetStep(), 10);
    }
}

TEST(ARRAY, HostileStreamsThrowAndKeepTheArray)
{
    struct Case { const char* name; std::vector<int32_t> words; int extraBytes; };
    // The words are count, capacity and step, then the elements. The huge count times 4 bytes is
    // 2^32, which wraps to 0 in 32-bit arithmetic.
    const Case cases[] = {
        {"short header", {1, 1}, 0},
        {"negative count", {-1, 4, 10}, 0},
        {"count above capacity", {3, 2, 10, 1, 2, 3}, 0},
        {"elements past the end", {4, 4, 10, 1, 2}, 0},
        {"half an element", {1, 1, 10}, 2},
        {"huge count", {0x40000000, 0x40000000, 10}, 0},
        {"huge step", {0, 0, 0x3F1E0000}, 0},
        {"negative step", {0, 0, -1}, 0},
    };
    for (const auto& c : cases) {
        LHandleStream s;
        for (int32_t w : c.words)
            s.WriteInt32(w);
        for (int i = 0; i < c.extraBytes; ++i)
            s.WriteUInt8(0);
        s.SetPosition(0);
        ARRAY<int32_t> a;
        a.Add(42);
        EXPECT_THROW(a.ReadFromStream(s), int16_t) << c.name;
        // The element added beforehand must survive the failed read.
        EXPECT_EQ(Items(a), (std::vector<int32_t>{42})) << c.name;
    }
    // A huge stored capacity with few elements does not allocate it all.
    LHandleStream s;
    for (int32_t w : {1, 0x7FFFFFFF, 10, 5})
        s.WriteInt32(w);
    s.SetPosition(0);
    ARRAY<int32_t> a;
    a.ReadFromStream(s);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{5}));
    EXPECT_LE(a.GetCapacity(), 1 + ARRAY<int32_t>::kMaxReadSpare);
}

TEST(ARRAY, ModelAgreesWithVector)
{
    // The fixed seed repeats the same edits on each run, so a reported step can be reached again.
    std::mt19937 rng(7);
    auto rand = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    ARRAY<int32_t> a(0, 4);
    CRowList sorted;
    std::vector<int32_t> ref, sortedRef;
    for (int step = 0; step < 4000; ++step) {
        const int32_t v = rand(-50, 50);
        switch (rand(0, 6)) {
        case 0:
        case 1:
            a.Add(v);
            ref.push_back(v);
            break;
        case 2: {
            // The position may equal the size, which inserts at the end, and the number of items
            // may be zero.
            const int32_t at = rand(0, static_cast<int32_t>(ref.size()));
            const int32_t n = rand(0, 3);
            std::vector<int32_t> items(static_cast<size_t>(n), v);
            a.InsertAt(at, n, items.data());
            ref.insert(ref.begin() + at, items.begin(), items.end());
            break;
        }
        case 3:
            // An empty vector has no valid index to draw, so the step is skipped.
            if (!ref.empty()) {
                const int32_t at = rand(0, static_cast<int32_t>(ref.size()) - 1);
                const int32_t n = rand(0, static_cast<int32_t>(ref.size()) - at);
                a.RemoveAt(at, n);
                ref.erase(ref.begin() + at, ref.begin() + at + n);
            }
            break;
        case 4:
            a.Compact();
            EXPECT_EQ(a.GetCapacity(), static_cast<int32_t>(ref.size()));
            break;
        case 5: {
            sorted.Insert(v);
            // Equal integers cannot be told apart, so it does not matter on which side of its
            // duplicates either container puts the new one.
            sortedRef.insert(std::upper_bound(sortedRef.begin(), sortedRef.end(), v), v);
            break;
        }
        case 6: {
            // Copying and assigning back must keep the contents, whatever happens to the spare
            // capacity.
            ARRAY<int32_t> copy(a);
            a = copy;
            break;
        }
        }
        // Stops at the first difference, since later steps would only repeat it.
        ASSERT_EQ(Items(a), ref) << "step " << step;
        ASSERT_GE(a.GetCapacity(), a.GetCount());
        ASSERT_EQ(Items(sorted), sortedRef) << "step " << step;
    }
}
