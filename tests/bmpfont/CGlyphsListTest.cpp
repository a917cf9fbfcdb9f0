/*
 * Checks the glyph list and its helper arrays through the numbers that look-ups return. A glyph's
 * number is its position, so inserting, deleting and reordering shift numbers, and the tests then
 * ask whether look-ups by Unicode value or name and the kerning pairs still reach the same glyphs.
 * Small helpers build glyphs and hand them to a list; tables of cases then change or search it and
 * compare the answers, with -1 meaning no match.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphsList.h"
#include "bmpfont/CUnicodeMap.h"
#include "core/BitSet.h"

namespace
{
CGlyph* Named(const char* name, std::vector<uint16_t> values = {})
{
    auto* g = new CGlyph();
    g->SetName(name);
    for (uint16_t v : values)
        g->AddUnicode(v);
    return g;
}

// A list of n unnamed glyphs; glyph i carries the values given for it.
void FillList(CGlyphsList& list, int32_t n, const std::vector<std::pair<int32_t, uint16_t>>& values)
{
    // All glyphs must be in place first, since the second loop reaches them by number.
    for (int32_t i = 0; i < n; ++i)
        list.Append(new CGlyph());
    for (auto [g, v] : values)
        list.GetGlyph(g)->AddUnicode(v);
}
} // namespace

TEST(CGlyphsList, UnicodeConflictsFollowTheHighestNumber)
{
    struct Step
    {
        const char* what;
        std::function<void(CGlyphsList&)> change;
        uint16_t lookup;
        int32_t expect;
    };
    CGlyphsList list;
    FillList(list, 10, {{3, 0x41}, {7, 0x41}, {5, 0x42}});
    // The steps share one list and build on each other, so their order matters. Deleting 7 leaves
    // 3 as the carrier of 0x41, the insert at 0 makes it 4, and giving 0x41 to glyph 0 changes
    // nothing because 4 is higher. Once 4 loses the value, the answer falls back to 0. One delete
    // and one insert leave ten glyphs, so the appended carrier becomes 10.
    const Step steps[] = {
        {"two carriers", [](CGlyphsList&) {}, 0x41, 7},
        {"remove 7", [](CGlyphsList& l) { l.DeleteAt(7); }, 0x41, 3},
        {"insert at 0", [](CGlyphsList& l) { l.InsertAt(0, new CGlyph()); }, 0x41, 4},
        {"value of a later glyph", [](CGlyphsList&) {}, 0x42, 6},
        {"value added to glyph 0", [](CGlyphsList& l) { l.GetGlyph(0)->AddUnicode(0x41); }, 0x41, 4},
        {"value removed from 4", [](CGlyphsList& l) { l.GetGlyph(4)->RemoveUnicode(0x41); }, 0x41, 0},
        {"append a carrier", [](CGlyphsList& l) { l.Append(Named("x", {0x41})); }, 0x41, 10},
        {"none", [](CGlyphsList&) {}, 0xFFFF, -1},
        {"absent", [](CGlyphsList&) {}, 0x43, -1},
    };
    for (const auto& s : steps)
    {
        s.change(list);
        EXPECT_EQ(list.FindByUnicode(s.lookup).glyph, s.expect) << s.what;
    }
    // The slot is the position of the value in the glyph's list.
    list.GetGlyph(10)->AddUnicode(0x30);
    // 0x30 was added later but goes ahead of 0x41, moving it from slot 0 to slot 1.
    EXPECT_EQ(list.FindByUnicode(0x41).slot, 1);
}

TEST(CGlyphsList, DeleteGlyphsTakesEachNumberOnce)
{
    struct Case
    {
        std::vector<int32_t> numbers;
        std::vector<std::string> left;
    };
    // The numbers refer to the list as it stood before the call. Taken one by one in the order 5,
    // 2, 9, the last would find only eight glyphs left. A repeated number removes one glyph, and
    // -1 and 42 are passed over.
    const Case cases[] = {
        {{5, 2, 9}, {"g0", "g1", "g3", "g4", "g6", "g7", "g8"}},
        {{2, 2}, {"g0", "g1", "g3", "g4", "g5", "g6", "g7", "g8", "g9"}},
        {{9, -1, 42, 9, 0}, {"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8"}},
    };
    for (const auto& c : cases)
    {
        CGlyphsList list;
        for (int i = 0; i < 10; ++i)
            list.Append(Named(("g" + std::to_string(i)).c_str()));
        list.GetKerningList().SetPair(3, 4, 1);
        GlyphIndexesArray numbers(c.numbers.data(), static_cast<int32_t>(c.numbers.size()));
        list.DeleteGlyphs(numbers);
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            names.push_back(list.GetGlyph(i)->GetRawName());
        EXPECT_EQ(names, c.left);
        // The pair g3-g4 follows its glyphs.
        int32_t g3 = list.FindByName("g3").glyph, g4 = list.FindByName("g4").glyph;
        // In each case exactly one glyph below g3 goes, so the pair set as 3-4 is now 2-3.
        EXPECT_EQ(list.GetKerning(g3, g4), 1);
    }
}

TEST(CGlyphsList, NameLookups)
{
    CGlyphsList list;
    list.Append(Named("ae"));
    list.Append(Named("a.sc"));
    list.Append(Named("aacute"));
    list.Append(new CGlyph());
    EXPECT_EQ(list.FindByNamePrefix("a").glyph, 0);
    // An empty name matches the unnamed glyph, while null matches nothing.
    EXPECT_EQ(list.FindByName("").glyph, 3);
    EXPECT_EQ(list.FindByName(nullptr).glyph, -1);
    list.Append(Named("a"));
    // The exact name wins over the lower-numbered "ae", which merely starts with the text.
    EXPECT_EQ(list.FindByNamePrefix("a").glyph, 4);
    // This key is an N followed by the name, with its dot written as %2E.
    EXPECT_EQ(list.FindByKey("Na%2Esc").glyph, 1);
    // A number past the end yields the last glyph; an empty list has none to give and yields null.
    EXPECT_EQ(list.GetGlyph(0x7FFFFFFF), list.GetGlyph(4));
    CGlyphsList empty;
    EXPECT_EQ(empty.GetGlyph(0x7FFFFFFF), nullptr);
    std::vector<const char*> names = list.GetSortedNames();
    // Five glyphs give four names, because the unnamed one is left out.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[1], "a.sc");
}

TEST(CGlyphsList, FindGlyphsFields)
{
    CGlyphsList list;
    // The 21 glyphs have values 0xDE to 0xF2 and widths 14 to 34, from which the expected counts
    // follow.
    for (uint16_t u = 0xDE; u <= 0xF2; ++u)
    {
        CGlyph* g = Named("x", {u});
        g->SetWidths(0, static_cast<int16_t>(u - 0xD0));
        list.Append(g);
    }
    struct Case
    {
        int32_t field, comparison;
        const char* text;
        int32_t count;
    };
    // For field 1 the text is hexadecimal in either letter case: comparison 0 matches the start of
    // the four-digit form, 1 the equal value, and 2 lower values, so "e0" finds DE and DF. For
    // field 2, comparison 2 with "30" finds widths 31 to 34, and text that is no number finds
    // nothing.
    const Case cases[] = {
        {1, 0, "00e", 16},  // 00E0 .. 00EF
        {1, 1, "e5", 1},
        {1, 2, "e0", 2},
        {2, 3, "5", 0},     // "more than" is 2 for numeric fields
        {2, 2, "30", 4},
        {2, 0, "abc", 0},
        {0, 0, "x", 21},
        {0, 1, "y", 0},
    };
    for (const auto& c : cases)
    {
        GlyphIndexesArray found;
        EXPECT_EQ(list.FindGlyphs(c.field, c.comparison, c.text, found), c.count > 0);
        EXPECT_EQ(found.GetCount(), c.count) << c.field << " " << c.comparison << " " << c.text;
    }
}

TEST(CGlyphsList, BoundsAndReorder)
{
    CGlyphsList list;
    // Only a glyph of width 0 with a bitmap block: no bounds, block freed.
    CGlyph* thin = new CGlyph(SGlyphBox{0, 4, 0, 0}, 1, 2, nullptr, 0, 0);
    list.Append(thin);
    EXPECT_EQ(list.ComputeBounds(), SFontBounds{});
    EXPECT_FALSE(thin->HasBitmap());
    list.Append(new CGlyph(SGlyphBox{3, 5, -1, -2}, 1, 0, nullptr, 0, 0));
    list.Append(new CGlyph(SGlyphBox{4, 2, 2, 6}, 1, 0, nullptr, 0, 0));
    // The boxes reach from -1 to 2 and from 2 to 6 across, and from -2 to 3 and from 6 to 8
    // upwards. Together they span -1 to 6 and -2 to 8, which is 7 by 10.
    EXPECT_EQ(list.GetBounds(), (SFontBounds{7, 10, -1, -2}));

    list.GetGlyph(0)->AddUnicode(0x61);
    list.GetKerningList().SetPair(0, 2, -3);
    GlyphIndexesArray order;
    // Entry i is the new number of glyph i: 0 goes to 2, 1 to 0 and 2 to 1. The pair 0-2 therefore
    // becomes 2-1.
    order.Add(2), order.Add(0), order.Add(1);
    list.Reorder(order);
    EXPECT_EQ(list.FindByUnicode(0x61).glyph, 2);
    EXPECT_EQ(list.GetKerning(2, 1), -3);
    GlyphIndexesArray bad;
    // Two glyphs sent to 0 and none to 2 is not a permutation, so the order is refused.
    bad.Add(0), bad.Add(0), bad.Add(1);
    EXPECT_THROW(list.Reorder(bad), int32_t);
}

TEST(GlyphIndexesArray, SortsAndLooksUp)
{
    const int32_t values[] = {4, 2, 4, 2, 7};
    GlyphIndexesArray a(values, 5);
    a.SortUnique();
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a[0], 2);
    EXPECT_EQ(a[2], 7);
    GlyphIndexesBackArray back;
    back.Append({5, 0}, 10);
    back.Append({3, 1}, 11);
    EXPECT_EQ(back.Lookup({3, 1}), 11);
    // Appending after a look-up must leave the array searchable.
    back.Append({9, 0}, 12);
    EXPECT_EQ(back.Lookup({9, 0}), 12);
    EXPECT_EQ(back.Lookup({3, 0}), -1);

    CSortedGlyphDataArray sorted;
    CGlyph a1, a2, none;
    a1.SetName("A");
    a1.AddUnicode(0x41);
    a2.SetName("A");
    a2.AddUnicode(0xC0);
    sorted.Merge(a1);
    sorted.Merge(a2);
    // The unnamed glyph gets its own entry, sorted first, while the two glyphs named A share one
    // entry with both values.
    sorted.Merge(none);
    ASSERT_EQ(sorted.GetCount(), 2);
    EXPECT_EQ(sorted.GetAt(0)->GetRawName(), nullptr);
    EXPECT_EQ(sorted.GetAt(1)->GetUnicodeCount(), 2);
}

// The index holds values of every page of the 16-bit range, each page made
// as a value arrives in it: look-ups, glyphs inserted and deleted before
// them, and the codes and glyphs it collects.
TEST(CGlyphsList, TheUnicodeIndexSpansEveryPage)
{
    CGlyphsList list;
    FillList(list, 6, {{0, 0x0000}, {1, 0x00FF}, {2, 0x0100}, {3, 0x4E00}, {5, 0xFFFE}});
    const auto expect = [&list](const char* what, std::vector<std::pair<uint16_t, int32_t>> lookups) {
        for (auto [u, g] : lookups)
            EXPECT_EQ(list.FindByUnicode(u).glyph, g) << what << ": U+" << std::hex << u;
    };
    expect("read", {{0x0000, 0}, {0x00FF, 1}, {0x0100, 2}, {0x4E00, 3}, {0xFFFE, 5}, {0x4E01, -1}, {0x01FF, -1}});
    list.InsertAt(0, new CGlyph());
    expect("one inserted first", {{0x0000, 1}, {0x00FF, 2}, {0x0100, 3}, {0x4E00, 4}, {0xFFFE, 6}});
    // The insert made glyph 3 number 4, so this removes the carrier of 0x4E00 and moves 0xFFFE
    // from 6 to 5.
    list.DeleteAt(4);
    expect("the CJK glyph deleted", {{0x0100, 3}, {0x4E00, -1}, {0xFFFE, 5}});
    list.GetGlyph(4)->AddUnicode(0x8000);
    expect("a value in a new page", {{0x8000, 4}, {0xFFFE, 5}});

    CUnicodeMap codes;
    EXPECT_EQ(list.GetUnicodeIndex().CollectCodes(codes), 5);
    for (uint16_t u : {0x0000, 0x00FF, 0x0100, 0x8000, 0xFFFE})
        EXPECT_TRUE(codes.Test(u)) << std::hex << u;
    EXPECT_FALSE(codes.Test(0x4E00));
    BitSet mapped(static_cast<int32_t>(list.GetCount()));
    list.GetUnicodeIndex().MarkMappedGlyphs(mapped);
    // Glyph 0 is the one inserted without a value; the other five carry one each.
    for (int32_t g = 0; g < list.GetCount(); ++g)
        EXPECT_EQ(mapped.TestBit(g), g != 0) << g;
}
