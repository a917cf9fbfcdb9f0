/*
 * Checks the kerning list, which groups pairs of glyph numbers into records by their left glyph.
 * The tests fill a list, apply an operation and flatten the records back into pairs to compare
 * them. GetCount(true) counts pairs and GetCount(false) counts records, so a record left without
 * pairs shows only in the second count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CKerningList.h"
#include "bmpfont/FontStreamFormat.h"
#include "core/LHandleStream.h"

namespace
{
struct Pair
{
    int32_t left, right, value;
    bool operator==(const Pair&) const = default;
};

std::vector<Pair> Pairs(const CKerningList& k)
{
    std::vector<Pair> out;
    for (const auto& rec : k.Records())
        for (const auto& p : rec.pairs)
            out.push_back({rec.left, p.right, p.value});
    return out;
}

void Fill(CKerningList& k, const std::vector<Pair>& pairs)
{
    for (const auto& p : pairs)
        k.SetPair(p.left, p.right, p.value);
}
} // namespace

TEST(CKerningList, SetGetAndRemove)
{
    CKerningList k;
    // A new pair returns 1; giving an existing pair another value returns 0.
    EXPECT_EQ(k.SetPair(3, 7, -2), 1);
    EXPECT_EQ(k.SetPair(3, 7, -5), 0);
    EXPECT_EQ(k.GetPair(3, 7), -5);
    EXPECT_EQ(k.SetPair(3, 7, 0), 0);
    // GetPair answers 0 for a stored zero and for a missing pair alike, so HasPair is needed to
    // tell them apart.
    EXPECT_TRUE(k.HasPair(3, 7));
    EXPECT_EQ(k.GetPair(-1, 7), 0);
    EXPECT_EQ(k.GetPair(3, -1), 0);
    EXPECT_EQ(k.GetCount(false), 1);
    k.RemovePair(3, 7);
    EXPECT_EQ(k.GetCount(false), 0);
}

TEST(CKerningList, RenumberingFollowsGlyphEvents)
{
    struct Case
    {
        const char* what;
        std::vector<Pair> before;
        std::function<void(CKerningList&)> event;
        std::vector<Pair> after;
    };
    // Removing a glyph drops the pairs that name it and lowers higher numbers by one; an insert
    // raises the numbers from its position on. In the remap table entry i is the new number of
    // glyph i, so 0-2 becomes 2-1. Appending adds 3 to both sides of the other list's pairs.
    const Case cases[] = {
        {"remove 5", {{8, 9, 1}, {4, 5, 2}, {5, 1, 3}}, [](CKerningList& k) { k.RemoveGlyph(5); }, {{7, 8, 1}}},
        {"insert at 0", {{0, 1, 4}}, [](CKerningList& k) { k.ShiftFrom(0); }, {{1, 2, 4}}},
        {"insert at 1", {{0, 1, 4}, {1, 0, 5}}, [](CKerningList& k) { k.ShiftFrom(1); }, {{0, 2, 4}, {2, 0, 5}}},
        {"reorder 2 0 1",
         {{0, 2, 6}},
         [](CKerningList& k) {
             const int32_t table[] = {2, 0, 1};
             k.Remap(table, 3);
         },
         {{2, 1, 6}}},
        {"append after 3",
         {{0, 1, 7}},
         [](CKerningList& k) {
             CKerningList other;
             other.SetPair(0, 0, 9);
             k.AppendFrom(other, 3);
         },
         {{0, 1, 7}, {3, 3, 9}}},
    };
    for (const auto& c : cases)
    {
        CKerningList k;
        Fill(k, c.before);
        c.event(k);
        EXPECT_EQ(Pairs(k), c.after) << c.what;
    }
    // The record of a glyph whose only pair pointed at the removed glyph stays.
    CKerningList k;
    k.SetPair(4, 5, 2);
    k.RemoveGlyph(5);
    EXPECT_EQ(k.GetCount(false), 1);
    EXPECT_EQ(k.GetCount(true), 0);
}

TEST(CKerningList, PruningAndScaling)
{
    CKerningList k;
    Fill(k, {{1, 2, -2}, {3, 4, 5}});
    EXPECT_TRUE(k.RemoveSmallPairs(3));
    EXPECT_EQ(Pairs(k), (std::vector<Pair>{{3, 4, 5}}));
    // The pair of value -2 is below 3 in magnitude and goes, but its record stays behind empty.
    EXPECT_EQ(k.GetCount(false), 2);

    CKerningList s;
    Fill(s, {{0, 1, 4}, {0, 2, -9}, {0, 3, 0}, {0, 4, 6}});
    // Of the four pairs three are non-zero, and a limit of 3 removes nothing. A limit of 2 keeps
    // the largest magnitudes, 9 and 6.
    EXPECT_FALSE(s.KeepStrongestPairs(3));
    EXPECT_EQ(s.GetCount(true), 4);
    EXPECT_TRUE(s.KeepStrongestPairs(2));
    EXPECT_EQ(Pairs(s), (std::vector<Pair>{{0, 2, -9}, {0, 4, 6}}));

    CKerningList h;
    Fill(h, {{0, 1, 1}, {0, 2, -1}, {0, 3, 3}, {0, 4, -3}, {5, 6, 1}});
    h.Scale(0.5);
    // Halves round down: 1 gives 0, -1 gives -1, 3 gives 1 and -3 gives -2. Pairs that reach 0 are
    // dropped, and record 5 goes with its only pair.
    EXPECT_EQ(Pairs(h), (std::vector<Pair>{{0, 2, -1}, {0, 3, 1}, {0, 4, -2}}));
    EXPECT_EQ(h.GetCount(false), 1);
}

TEST(CKerningList, StreamRoundTripAndHostileNumbers)
{
    CKerningList k;
    Fill(k, {{0, 1, -1}, {0, 2, 2}, {2, 0, 3}});
    LHandleStream s;
    k.Write(s);
    // Four bytes hold the record count, eight per record its left glyph and pair count, and eight
    // per pair the right glyph and value, 44 in all.
    EXPECT_EQ(s.GetLength(), 4 + 2 * 8 + 3 * 8);
    s.SetPosition(0);
    CKerningList back;
    back.Read(s, 3);
    EXPECT_EQ(Pairs(back), Pairs(k));

    // Glyph numbers outside the font are dropped, not kept.
    LHandleStream bad;
    PutU32(bad, 2);
    PutI32(bad, 0);
    PutU32(bad, 2);
    PutI32(bad, 1), PutI32(bad, 5);
    PutI32(bad, 99), PutI32(bad, 6);
    // With three glyphs the valid numbers are 0 to 2, so this whole record is dropped although its
    // pair points at glyph 0.
    PutI32(bad, -4);
    PutU32(bad, 1);
    PutI32(bad, 0), PutI32(bad, 7);
    bad.SetPosition(0);
    CKerningList kept;
    kept.Read(bad, 3);
    EXPECT_EQ(Pairs(kept), (std::vector<Pair>{{0, 1, 5}}));

    // A count larger than the stream can hold is refused before anything grows.
    LHandleStream huge;
    PutU32(huge, 0x7FFFFFFF);
    huge.SetPosition(0);
    CKerningList none;
    EXPECT_THROW(none.Read(huge, 3), int16_t);
}
