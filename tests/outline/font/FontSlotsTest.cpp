// Adding glyphs, placing them in slots, and moving, clearing and renaming
// slots, in every map mode; random edit sequences keep the font consistent.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

std::string NameAt(FONT& f, int32_t slot)
{
    const GLYPH* g = f.GlyphAtSlot(slot);
    return g && g->name ? g->name : "<none>";
}

} // namespace

// The first block has to run before names exists, because names installs the global table and the
// rule changes with it: with a table the first code with a free name decides, without one the
// last.
TEST(FontAddGlyph, NamesFromCodes)
{
    {
        // Without a name table: the last free formatted name wins.
        FONT font(0);
        font.mapMode = FONT::kMapGlyphOrder;
        font.MapGlyphOrder();
        // Pushed straight into the list, past AddGlyph, so the map must be built again to cover
        // it.
        font.glyphs.push_back(MakeGlyph("uni0041"));
        font.MapGlyphOrder();
        EXPECT_EQ(font.AddGlyph(MakeGlyph(nullptr, {0x41, 0x42, 0x43}), 0), 1);
        EXPECT_STREQ(font.GetGlyph(1)->name, "uni0043");
        font.AddGlyph(MakeGlyph(nullptr, {0x1F600}), 0);
        EXPECT_STREQ(font.GetGlyph(2)->name, "u1F600");
    }
    StandardNames names;
    FONT font(0);
    font.mapMode = FONT::kMapGlyphOrder;
    font.MapGlyphOrder();
    // The table's name of the first code whose name is free.
    EXPECT_EQ(font.AddGlyph(MakeGlyph(nullptr, {0xE801, 0xE802}), 0), 0);
    EXPECT_STREQ(font.GetGlyph(0)->name, "uniE801");
    font.AddGlyph(MakeGlyph(nullptr, {0x1F600}), 0);
    EXPECT_STREQ(font.GetGlyph(1)->name, "u1F600");
    font.AddGlyph(MakeGlyph(nullptr, {0x41}), 0);
    EXPECT_STREQ(font.GetGlyph(2)->name, "A");
    // A shared code is dropped; a taken name gets a counter.
    font.AddGlyph(MakeGlyph("A", {0x41}), 0);
    EXPECT_STREQ(font.GetGlyph(3)->name, "A.001");
    EXPECT_EQ(font.GetGlyph(3)->GetUnicodeCount(), 0);
    // With neither a name nor a code, the name is made from the index the glyph gets, 4.
    font.AddGlyph(MakeGlyph(nullptr), 0);
    EXPECT_STREQ(font.GetGlyph(4)->name, "_4");
    EXPECT_EQ(CheckFont(font), "");
    EXPECT_EQ(font.AddGlyph(nullptr, 0), -1);
}

// No map is built here, and AddGlyph then leaves the missing name null, where the test above got
// _4.
TEST(FontAddGlyph, UnbuiltMapAppendsUnnamed)
{
    FONT font(0);
    font.AddGlyph(MakeGlyph(nullptr), 0);
    EXPECT_EQ(font.GetGlyph(0)->name, nullptr);
}

// The flags of AddGlyph decide who keeps a disputed code or name. With 0 the newcomer takes it and
// the holder stays in the font without it, with 0x08 the holder of the code is removed, with 0x10
// the holder keeps it. Each block starts from a fresh font.
TEST(FontAddGlyph, CodeModeClashes)
{
    StandardNames names;
    // Eight glyphs g0 to g7 with codes 0x100 to 0x107, except that g5 gets 0x41 instead. Only g5
    // thus has a code in the range 0x20 to 0x7E, and its slot is 0x41 - 0x20 = 0x21. The code is
    // changed before BuildCodeMap so that the map sees it.
    auto make = [] {
        auto f = std::make_unique<FONT>(0);
        for (int i = 0; i < 8; ++i)
            f->glyphs.push_back(MakeGlyph(("g" + std::to_string(i)).c_str(), {0x100 + i}));
        f->glyphs[5]->ClearUnicodes();
        f->glyphs[5]->AddUnicode(0x41);
        f->BuildCodeMap(0x20, 0x7E, nullptr);
        return f;
    };
    {
        auto f = make();
        const int32_t r = f->AddGlyph(MakeGlyph("new", {0x41}), 0);
        EXPECT_EQ(r, 8);
        EXPECT_EQ(f->GetGlyph(5)->GetUnicodeCount(), 0);
        EXPECT_EQ(f->GlyphForSlot(0x21), 8);
        // Glyph 5 lost its only code and with it slot 0x21. It now sits in the last slot, whose
        // value is the base plus its index.
        EXPECT_EQ(f->GetSlotValue(f->lastSlot - 0), FONT::kGlyphValueBase + 5);
        EXPECT_EQ(CheckFont(*f), "");
    }
    {
        auto f = make();
        // The result is 7 and not 8: g5 is removed, g6 and g7 move down to 5 and 6, and the new
        // glyph follows them.
        EXPECT_EQ(f->AddGlyph(MakeGlyph("new", {0x41}), 8), 7);
        EXPECT_STREQ(f->GetGlyph(5)->name, "g6");
        EXPECT_EQ(f->GlyphForSlot(0x21), 7);
        EXPECT_EQ(CheckFont(*f), "");
    }
    {
        auto f = make();
        f->AddGlyph(MakeGlyph("new", {0x41}), 0x10);
        EXPECT_EQ(f->GetGlyph(8)->GetUnicodeCount(), 0);
        EXPECT_EQ(f->GlyphForSlot(0x21), 5);
        EXPECT_EQ(CheckFont(*f), "");
    }
    {
        auto f = make();
        // Only the name clashes here. With 0 the old g7 is renamed after its index; with 0x10 the
        // newcomer, at index 9, gets a counter instead.
        f->AddGlyph(MakeGlyph("g7"), 0);
        EXPECT_STREQ(f->GetGlyph(7)->name, "_7");
        f->AddGlyph(MakeGlyph("g6"), 0x10);
        EXPECT_STREQ(f->GetGlyph(9)->name, "g6.001");
        EXPECT_EQ(CheckFont(*f), "");
    }
}

TEST(FontAddGlyph, HalfEmGlyph)
{
    FONT font(0);
    font.axes.masterCount = 2;
    const int32_t i = font.CreateHalfEmGlyph("space");
    ASSERT_EQ(i, 0);
    EXPECT_EQ(font.GetGlyph(0)->advances[0].x, 500);
    EXPECT_EQ(font.GetGlyph(0)->advances[1].x, 500);
}

TEST(FontSlots, PlaceInEncodingSlot)
{
    StandardNames names;
    FONT font(1);
    font.BuildEncodingMap();
    // Made without a code; the name A leads to slot 65, and the glyph also receives the matching
    // code 0x41.
    font.AddGlyph(MakeGlyph("A"), 0);
    ASSERT_EQ(font.GlyphForSlot(65), 0);
    EXPECT_EQ(font.GetGlyph(0)->GetUnicode(0), 0x41);
    // Without flags the old glyph moves to a new tail slot as A.001.
    EXPECT_EQ(font.SetSlotGlyph(65, MakeGlyph("x"), 0, -1), 1);
    EXPECT_EQ(NameAt(font, 65), "A");
    EXPECT_STREQ(font.GetGlyph(0)->name, "A.001");
    EXPECT_EQ(font.GlyphForSlot(font.lastSlot), 0);
    EXPECT_EQ(font.GetGlyph(1)->GetUnicode(0), 0x41);
    EXPECT_EQ(CheckFont(font), "");
    // With 0x08 the content is replaced in place; the passed glyph is freed.
    // Every part of the glyph comes along: picture, second layer, images,
    // notes, stored blocks and mark.
    GLYPH* fresh = MakeGlyph("y");
    fresh->advances[0].x = 321;
    fresh->image.Allocate(8, 4);
    fresh->image.SetPixel(2, 1, 1);
    fresh->imageBox = SRECT{0, 0, 80, 40};
    GLYPH layer(1);
    NODEBUF n;
    const SPOINT p{10, 20};
    n.Set(1, NODE_MOVE, &p);
    layer.AppendNode(n.bytes);
    fresh->SetSecondLayer(&layer, nullptr, nullptr);
    IMAGEITEM item;
    item.identifier = 4;
    item.image = std::make_unique<IMAGE>();
    item.image->Allocate(3, 3);
    fresh->imageList.items.push_back(std::move(item));
    fresh->text2 = "first note";
    fresh->text3 = "second note";
    fresh->storedBlocks[0] = {9, 8};
    fresh->mark = 77;
    // The index stays 1 and the count 2. fresh must not be used after this call, so the checks
    // read the font's glyph, which keeps the name A and the code 0x41 of the slot.
    EXPECT_EQ(font.SetSlotGlyph(65, fresh, 0x08, -1), 1);
    EXPECT_EQ(font.GetGlyphCount(), 2);
    const GLYPH& replaced = *font.GetGlyph(1);
    EXPECT_STREQ(replaced.name, "A");
    EXPECT_EQ(replaced.GetUnicode(0), 0x41);
    EXPECT_EQ(replaced.advances[0].x, 321);
    EXPECT_EQ(replaced.image.GetPixel(2, 1), 1);
    EXPECT_EQ(replaced.imageBox.xMax, 80);
    ASSERT_NE(replaced.secondLayer, nullptr);
    EXPECT_EQ(replaced.secondLayer->count, 1);
    ASSERT_EQ(replaced.imageList.Count(), 1);
    EXPECT_EQ(replaced.imageList.items[0].identifier, 4);
    EXPECT_EQ(replaced.text2, "first note");
    EXPECT_EQ(replaced.text3, "second note");
    EXPECT_EQ(replaced.storedBlocks[0], (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(replaced.mark, 77);
    EXPECT_EQ(replaced.changed, 1);
    // A slot beyond the last one is never left as a gap.
    const int32_t last = font.lastSlot;
    font.SetSlotGlyph(last + 50, MakeGlyph("far"), 0, -1);
    EXPECT_EQ(font.lastSlot, last + 1);
    EXPECT_EQ(CheckFont(font), "");
}

TEST(FontSlots, CodeSlotsAndReleasing)
{
    FONT font(0);
    font.glyphs.push_back(MakeGlyph("A", {0x41, 0x61}));
    font.BuildCodeMap(0x20, 0x7E, nullptr);
    font.SetSlotGlyph(1, MakeGlyph("excl"), 0, -1);
    EXPECT_EQ(font.GlyphForSlot(1), 1);
    EXPECT_EQ(font.GetGlyph(1)->GetUnicode(0), 0x21);
    // The glyph still has 0x61, so 0x41 is taken off and the result is 0.
    EXPECT_EQ(font.ReleaseSlotCode(0x41 - 0x20), 0);
    EXPECT_EQ(font.GetGlyph(0)->GetUnicodeCount(), 1);
    // Now 0x61 is the last code: it stays on the glyph, and the result 1 says so.
    EXPECT_EQ(font.ReleaseSlotCode(0x61 - 0x20), 1);
    EXPECT_EQ(font.GetGlyph(0)->GetUnicodeCount(), 1);
}

TEST(FontSlots, ClearMoveRename)
{
    StandardNames names;
    FONT font(1);
    font.BuildEncodingMap();
    font.AddGlyph(MakeGlyph("A"), 0);
    font.AddGlyph(MakeGlyph("B"), 0);
    font.AddGlyph(MakeGlyph("C"), 0);
    // One bit per slot, 32 to a word: slot 66 is 2 * 32 + 2, thus bit 2 of word 2. Of the range 65
    // to 67 only B is cleared, and C moves down to index 1.
    const uint32_t bit66[3] = {0, 0, 1u << 2};
    font.ClearSlots(65, 67, bit66, 0);
    EXPECT_EQ(font.GetGlyphCount(), 2);
    EXPECT_EQ(NameAt(font, 65), "A");
    EXPECT_EQ(NameAt(font, 66), "<none>");
    EXPECT_EQ(NameAt(font, 67), "C");
    // Moving A to the empty slot 66 with 0x01 names it after the slot.
    EXPECT_EQ(font.MoveSlot(65, 66, 0x01), 1);
    EXPECT_EQ(NameAt(font, 66), "B");
    EXPECT_EQ(NameAt(font, 65), "<none>");
    EXPECT_EQ(CheckFont(font), "");
    // Renaming refuses a taken name; neither name in the encoding: no slot change.
    EXPECT_EQ(font.RenameGlyph(0, "C"), 0);
    font.AddGlyph(MakeGlyph("foo"), 0);
    const int32_t fooSlot = font.SlotOfGlyph(2);
    EXPECT_EQ(font.RenameGlyph(2, "qqq"), 1);
    EXPECT_EQ(font.SlotOfGlyph(2), fooSlot);
    // A name with an encoding slot moves the glyph there.
    EXPECT_EQ(font.RenameGlyph(2, "D"), 1);
    EXPECT_EQ(font.SlotOfGlyph(2), 68);
    EXPECT_EQ(CheckFont(font), "");
    EXPECT_EQ(font.GetSlotName(0x41), std::string("A"));
    font.encoding->SetName(300, "_0300");
    EXPECT_EQ(font.GetSlotName(300), nullptr);
    font.ClearSlots(0, font.lastSlot, nullptr, 0);
    EXPECT_EQ(font.GetGlyphCount(), 0);
    EXPECT_EQ(CheckFont(font), "");
}

TEST(FontSlots, CodeModeClearingKeepsMultiCodeGlyph)
{
    FONT font(0);
    font.glyphs.push_back(MakeGlyph("A", {0x41, 0x61}));
    font.glyphs.push_back(MakeGlyph("B", {0x42}));
    font.BuildCodeMap(0x20, 0x7E, nullptr);
    // Slots 0x21 and 0x22 are cleared. B has no other code and is deleted; A loses 0x41 but stays
    // for 0x61.
    font.ClearSlots(0x41 - 0x20, 0x42 - 0x20, nullptr, 0);
    EXPECT_EQ(font.GetGlyphCount(), 1);
    EXPECT_STREQ(font.GetGlyph(0)->name, "A");
    EXPECT_EQ(font.GlyphForSlot(0x21), -1);
    // Slot 0x41 stands for the code 0x61, not for 0x41.
    EXPECT_EQ(font.GlyphForSlot(0x41), 0);
    EXPECT_EQ(CheckFont(font), "");
}

TEST(FontSlots, RemoveSlotRangeReportsIdentityWhenGlyphsStay)
{
    FONT font(0);
    font.glyphs.push_back(MakeGlyph("A", {0x41, 0x61}));
    font.glyphs.push_back(MakeGlyph("B", {0x42}));
    font.BuildCodeMap(0x20, 0x7E, nullptr);
    // Static, so that the callback can reach it without a capture; cleared first, since it
    // outlives a single run of the test.
    static std::vector<int32_t> table;
    table.clear();
    font.SetCallbacks(
        [](int32_t code, FONT*, intptr_t a) {
            if (code == FONT::kGlyphsRenumbered)
                table.assign(reinterpret_cast<const int32_t*>(a), reinterpret_cast<const int32_t*>(a) + 2);
        },
        nullptr);
    font.RemoveSlotRange(0x41 - 0x20, 0x41 - 0x20, nullptr);
    EXPECT_EQ(table, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(font.GetGlyph(0)->GetUnicodeCount(), 1);
    EXPECT_EQ(CheckFont(font), "");
}

// Random edits in every map mode keep the font consistent after each step.
class SlotSequences : public ::testing::TestWithParam<int32_t>
{
};

// Builds the map of the given mode over five glyphs, then runs 60 random edits for each of 100
// seeds. Names and codes come from small pools, so that clashes are frequent.
TEST_P(SlotSequences, StayConsistent)
{
    StandardNames names;
    const int32_t mode = GetParam();
    // The first five names pair with the first five codes for the starting glyphs. The last entry
    // is null: pick(10) can give an unnamed glyph, while pick(9) leaves it out for the rename
    // step, which appends the name to a string.
    static const char* const pool[] = {"A", "B", "C", "a", "b", "space", "x1", "x2", "Aacute", nullptr};
    static const int32_t codes[] = {0x41, 0x42, 0x43, 0x61, 0x62, 0x20, 0xC1, 0x1F600, 0x2603};
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        std::mt19937 rng(seed);
        // std::mt19937 gives the same numbers for a seed on every platform, and a plain remainder
        // keeps that, where a standard distribution may differ between libraries. n must not be 0.
        auto pick = [&](int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
        FONT font(mode == 1);
        // The font draws from the same generator, so its own random choices repeat with the seed.
        // rng is declared first and thus outlives the font.
        font.SetRandomSource([&rng]() { return static_cast<int32_t>(rng() % 32768); });
        for (int i = 0; i < 5; ++i)
            font.glyphs.push_back(MakeGlyph(pool[i], {codes[i]}));
        if (mode == 1)
            font.BuildEncodingMap();
        else if (mode == 2)
            font.BuildCodeMap(0x20, 0x7E, nullptr);
        else if (mode == 3) {
            // Slots 0 to 127 stand for 0x20 to 0x9F, the other 128 keep 0xFFFF; codes such as 0xC1
            // are thus not in the table.
            std::vector<int32_t> table(256, 0xFFFF);
            for (int i = 0; i < 128; ++i)
                table[static_cast<size_t>(i)] = i + 0x20;
            font.BuildCodeMap(0, 0, table.data());
        } else {
            font.mapMode = FONT::kMapGlyphOrder;
            font.MapGlyphOrder();
        }
        ASSERT_EQ(CheckFont(font), "") << "mode " << mode << " start";
        for (int step = 0; step < 60; ++step) {
            // With lastSlot at -1 the count would be 0, and pick(0) would divide by zero.
            const int32_t slots = std::max(font.lastSlot + 1, 1);
            const int32_t op = pick(8);
            std::string what;
            const std::string before = DumpFont(font);
            switch (op) {
            case 0: {
                GLYPH* g = MakeGlyph(pool[pick(10)]);
                if (pick(2))
                    g->AddUnicode(codes[pick(9)]);
                // 0x10 comes up in 1 of 3 cases, 0x08 in 2 of 9 and 0 in 4 of 9, as the second
                // draw follows only when the first misses.
                const int32_t flags = pick(3) == 0 ? 0x10 : pick(3) == 0 ? 0x08 : 0;
                what = "add " + std::to_string(flags);
                font.AddGlyph(g, flags);
                break;
            }
            case 1: {
                // Up to two numbers past the last slot are tried, except in mode 4, where slot
                // number and glyph index are the same.
                const int32_t s = mode == 4 ? pick(slots) : pick(slots + 2);
                const int32_t flags = pick(2) ? 0x08 : 0;
                what = "place " + std::to_string(s) + " flags " + std::to_string(flags);
                font.SetSlotGlyph(s, MakeGlyph(pool[pick(10)]), flags, -1);
                break;
            }
            case 2: {
                const int32_t a = pick(slots), b = std::min(a + pick(3), slots - 1);
                what = "clear " + std::to_string(a) + ".." + std::to_string(b);
                font.ClearSlots(a, b, nullptr, pick(2) ? 0x02 : 0);
                break;
            }
            case 3: {
                const int32_t from = pick(slots), to = pick(slots + 1);
                static const int32_t flagSets[] = {0, 0x01, 0x02, 0x08, 0x20, 0x01 | 0x40, 0x0B};
                const int32_t flags = flagSets[pick(7)];
                what = "move " + std::to_string(from) + "->" + std::to_string(to) + " flags " + std::to_string(flags);
                font.MoveSlot(from, to, flags);
                break;
            }
            case 4: {
                if (font.GetGlyphCount() == 0)
                    break;
                const int32_t g = pick(font.GetGlyphCount());
                const char* n = pool[pick(9)];
                what = std::string("rename ") + std::to_string(g) + " " + n;
                if (pick(2))
                    font.RenameGlyph(g, n);
                else
                    font.RenameSlotGlyph(g, n, 0);
                break;
            }
            case 5: {
                const int32_t a = pick(slots);
                what = "remove range " + std::to_string(a);
                // The end may lie one past the last slot; unlike in the clear step, it is not cut
                // off.
                font.RemoveSlotRange(a, a + pick(2), nullptr);
                break;
            }
            case 6: {
                if (font.GetGlyphCount() < 2)
                    break;
                const int32_t a = pick(font.GetGlyphCount()), b = pick(font.GetGlyphCount());
                what = "swap " + std::to_string(a) + " " + std::to_string(b);
                font.SwapGlyphs(a, b);
                break;
            }
            case 7: {
                const int32_t s = pick(slots);
                what = "detach " + std::to_string(s);
                font.DetachSlot(s);
                break;
            }
            }
            const std::string problem = CheckFont(font);
            // Ends the test at the first broken step, as later ones would only show its
            // consequences. The mode, seed and step identify the run to repeat.
            ASSERT_EQ(problem, "") << "mode " << mode << " seed " << seed << " step " << step << ": " << what << "\nbefore: " << before << "\nafter:  " << DumpFont(font);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllModes, SlotSequences, ::testing::Values(1, 2, 3, 4));

TEST(FontSlots, RemoveSlotRangeReportsRenumberingThenMoves)
{
    StandardNames names;
    FONT font(1);
    for (const char* n : {"A", "B", "C", "D", "E"})
        font.glyphs.push_back(MakeGlyph(n));
    font.BuildEncodingMap();
    // The list is shared by the whole process and may hold events of earlier tests.
    Events().clear();
    font.SetCallbacks(Record, nullptr);
    font.RemoveSlotRange('B', 'B', nullptr);
    // Code 3 is the renumbering, recorded with the glyph count, already 4; the code 2 entries give
    // old and new index. B goes to -1, C, D and E move down by one, and A at 0 is not reported.
    const std::vector<Event> expected = {{3, 0, 4}, {2, 1, -1}, {2, 2, 1}, {2, 3, 2}, {2, 4, 3}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(font.GlyphForSlot('C'), 1);
    EXPECT_EQ(font.GlyphForSlot('B'), -1);
    EXPECT_EQ(CheckFont(font), "");
}
