// The outline font record: construction, notifications, glyph-array
// operations, lookup, naming and kerning upkeep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "outline/font/GlyphReferences.h"
#include "outline/font/TextToGlyphs.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

// A font of n glyphs named g0, g1, ... with the notification recorder.
std::unique_ptr<FONT> NumberedFont(int32_t n)
{
    // Glyphs are put straight into the array. The event list is emptied and the recorder attached
    // only afterwards, so a test sees just the events of the operation it runs.
    auto font = std::make_unique<FONT>(0);
    for (int32_t i = 0; i < n; ++i)
        font->glyphs.push_back(MakeGlyph(("g" + std::to_string(i)).c_str()));
    Events().clear();
    font->SetCallbacks(Record, nullptr);
    return font;
}

std::string NameAt(const FONT& f, int32_t i) { return f.GetGlyph(i) && f.GetGlyph(i)->name ? f.GetGlyph(i)->name : "<none>"; }

} // namespace

TEST(FONT, ConstructedWithoutEncoding)
{
    FONT font(0);
    EXPECT_EQ(font.codePageMode, 1);
    EXPECT_EQ(font.mapMode, 1);
    EXPECT_EQ(font.slotCount, 256);
    // -1 means that no slot shows a glyph yet, although 256 slots exist.
    EXPECT_EQ(font.lastSlot, -1);
    EXPECT_EQ(font.encoding, nullptr);
    EXPECT_EQ(font.GetGlyphCount(), 0);
    EXPECT_EQ(font.GetMasterCount(), 1);
    EXPECT_EQ(font.namePattern, "_%u");
    EXPECT_EQ(font.info.unitsPerEm, 1000);
    EXPECT_EQ(font.hintingValue, 300);
    EXPECT_EQ(font.IsModified(), 0);
}

TEST(FONT, ConstructedWithEncodingTakesCodePageNames)
{
    StandardNames names;
    FONT font(1);
    ASSERT_NE(font.encoding, nullptr);
    EXPECT_EQ(font.codePageMode, 1);
    EXPECT_STREQ(font.encoding->GetName(0x41), "A");
    EXPECT_STREQ(font.encoding->GetName(0xE9), "eacute");
    // Switching to the font's own names keeps a copy of the names then in force.
    EXPECT_EQ(font.SetCodePageEncoding(0), 1);
    ASSERT_NE(font.savedEncoding, nullptr);
    EXPECT_STREQ(font.savedEncoding->GetName(0x41), "A");
    // Asking for the mode that is already set changes nothing and returns 0.
    EXPECT_EQ(font.SetCodePageEncoding(0), 0);
}

TEST(FONT, EncodingByNameIgnoresCase)
{
    StandardNames names;
    FONT font(1);
    EXPECT_EQ(font.SetEncodingByName("symbolencoding"), 1);
    EXPECT_EQ(font.codePageMode, 7);
    // A part of the name is not enough. "Symbol" does not select mode 7 but puts the font back to
    // mode 1, and the result is still non-zero.
    EXPECT_NE(font.SetEncodingByName("Symbol"), 0);
    EXPECT_EQ(font.codePageMode, 1);
}

TEST(FONT, DestructionReportsEverySlotInOrder)
{
    auto font = NumberedFont(4);
    // The font deletes the glyphs it still holds, so the pointer must be set to null after
    // deleting one by hand. The empty slot is reported like the others, as event {1, 2, 0}.
    delete font->glyphs[2];
    font->glyphs[2] = nullptr;
    font.reset();
    const std::vector<Event> expected = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}};
    EXPECT_EQ(Events(), expected);
}

TEST(FONT, ModifiedCallbackOnlyOnChange)
{
    // The callback is a plain function pointer, so the lambda cannot capture a local counter. A
    // static one keeps its value between runs of the test and has to be reset.
    static int calls;
    calls = 0;
    FONT font(0);
    font.SetCallbacks(nullptr, [](FONT*) { ++calls; });
    font.SetModified(1);
    font.SetModified(1);
    font.SetModified(0);
    // Of the three calls only 0 to 1 and 1 to 0 change the state, which makes two callbacks.
    EXPECT_EQ(calls, 2);
}

TEST(FONT, SwapReportsThreeMovesThroughTheCount)
{
    auto font = NumberedFont(10);
    // The list and the component give the swap something to renumber. Indices 2 and 5 change
    // places in the list, 7 is not touched, and the component that pointed at 5 points at 2.
    font->glyphIndexList = {2, 5, 7};
    font->glyphs[0]->components = new std::vector<COMPONENT>{{5, {}}};
    font->SwapGlyphs(2, 5);
    // A listener that tracks glyphs by index needs a free place during a swap, and the glyph
    // count, 10, serves as one: 2 goes to 10, 5 to 2, then 10 to 5. Each event reads kind, from,
    // to.
    const std::vector<Event> expected = {{2, 2, 10}, {2, 5, 2}, {2, 10, 5}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(font->GetGlyphCount(), 10);
    EXPECT_EQ(NameAt(*font, 2), "g5");
    EXPECT_EQ(NameAt(*font, 5), "g2");
    EXPECT_EQ(font->glyphIndexList, (std::vector<int32_t>{5, 2, 7}));
    EXPECT_EQ((*font->glyphs[0]->components)[0].glyph, 2);
    Events().clear();
    // Swapping a glyph with itself must not send events, since nothing moves.
    font->SwapGlyphs(3, 3);
    EXPECT_TRUE(Events().empty());
}

TEST(FONT, MoveShiftsGlyphsAndReferences)
{
    auto font = NumberedFont(6);
    // The two components cover both cases of a move from 1 to 4: glyph 3 lies between the two
    // places and shifts down to 2, while glyph 1 is the one moved and becomes 4. The kerning key 4
    // of glyph 5 likewise becomes 3.
    font->glyphs[0]->components = new std::vector<COMPONENT>{{3, {}}, {1, {}}};
    SetKeyedValue(*font->glyphs[5], 4, -20, 0);
    EXPECT_EQ(font->MoveGlyph(1, 4), 1);
    const std::vector<Event> expected = {{2, 1, 4}, {2, 2, 1}, {2, 3, 2}, {2, 4, 3}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(NameAt(*font, 4), "g1");
    EXPECT_EQ(NameAt(*font, 1), "g2");
    EXPECT_EQ((*font->glyphs[0]->components)[0].glyph, 2);
    EXPECT_EQ((*font->glyphs[0]->components)[1].glyph, 4);
    EXPECT_EQ(font->glyphs[5]->keys, (std::vector<int32_t>{3}));
    // Backward: the glyph at 4 goes back to 1.
    Events().clear();
    // Moving back must undo the renumbering exactly: component 2 returns to 3 and key 3 to 4.
    font->MoveGlyph(4, 1);
    EXPECT_EQ(NameAt(*font, 1), "g1");
    EXPECT_EQ((*font->glyphs[0]->components)[0].glyph, 3);
    EXPECT_EQ(font->glyphs[5]->keys, (std::vector<int32_t>{4}));
}

TEST(FONT, RefusedInsertionLeavesFontAndOwnership)
{
    auto font = NumberedFont(3);
    GLYPH* g = MakeGlyph("new");
    // A result of -1 means that the font took nothing. The glyph still belongs to the caller, who
    // has to delete it; after a successful insertion the font holds it.
    EXPECT_EQ(font->InsertGlyph(1, g, 0, 0), -1);
    EXPECT_EQ(font->GetGlyphCount(), 3);
    EXPECT_EQ(font->IsModified(), 0);
    EXPECT_STREQ(g->name, "new");
    delete g; // still the caller's
}

TEST(FONT, InsertInGlyphOrderMode)
{
    auto font = NumberedFont(3);
    font->mapMode = FONT::kMapGlyphOrder;
    font->MapGlyphOrder();
    // The new glyph loses its code 0x41 in this mode. It takes index 1, and g1, which stood there,
    // ends up in the new last place, 3. A plain shift would have left g2 there.
    EXPECT_EQ(font->InsertGlyph(1, MakeGlyph("x", {0x41}), 0, -1), 1);
    EXPECT_EQ(font->GetGlyphCount(), 4);
    EXPECT_EQ(font->GetGlyph(1)->GetUnicodeCount(), 0);
    EXPECT_EQ(NameAt(*font, 3), "g1");
    EXPECT_EQ(CheckFont(*font), "");
}

TEST(FONT, PreviousAndNextWrap)
{
    auto font = NumberedFont(5);
    // Both directions wrap: before the first glyph comes the last, and after the last comes the
    // first.
    EXPECT_EQ(font->PreviousGlyphIndex(0), 4);
    EXPECT_EQ(font->NextGlyphIndex(4), 0);
    EXPECT_EQ(font->NextGlyphIndex(2), 3);
}

TEST(FONT, DeleteGlyphsAdjustsListAndReferences)
{
    auto font = NumberedFont(10);
    // Both ends of the range 3 to 5 are deleted. In the list 4 disappears and 9 becomes 6, three
    // less. Key 4 goes together with its value, and key 8 becomes 5 and keeps its value 9.
    font->glyphIndexList = {2, 4, 9};
    SetKeyedValue(*font->glyphs[0], 4, 7, 0);
    SetKeyedValue(*font->glyphs[0], 8, 9, 0);
    font->DeleteGlyphs(3, 5);
    EXPECT_EQ(font->glyphIndexList, (std::vector<int32_t>{2, 6}));
    EXPECT_EQ(font->glyphs[0]->keys, (std::vector<int32_t>{5}));
    EXPECT_EQ(GetKeyedValue(*font->glyphs[0], 0, 0), 9);
    // The events carry the indices the glyphs had before the deletion, 3, 4 and 5, not indices
    // that shift along the way.
    const std::vector<Event> expected = {{1, 3, 0}, {1, 4, 0}, {1, 5, 0}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(font->GetGlyphCount(), 7);
}

TEST(FONT, RemoveSelectionRemovesTheSelectedOriginals)
{
    auto font = NumberedFont(10);
    font->lastSlot = 20;
    // Bits 2 and 3 refer to the glyphs as numbered before the call. If they were applied to
    // indices that shift during removal, g4 would go in place of g3; g4 arriving at index 2 shows
    // that this does not happen.
    const uint32_t bits[1] = {(1u << 2) | (1u << 3)};
    // The result fits the last slot, 20, less the two glyphs removed.
    EXPECT_EQ(font->RemoveGlyphSelection(0, 9, bits, 0), 18);
    EXPECT_EQ(font->GetGlyphCount(), 8);
    EXPECT_EQ(NameAt(*font, 2), "g4");
    EXPECT_EQ(NameAt(*font, 1), "g1");
}

TEST(FONT, ReorderRenumbersEverything)
{
    auto font = NumberedFont(3);
    font->glyphIndexList = {2};
    SetKeyedValue(*font->glyphs[2], 0, 5, 0);
    // Each entry names the old index of the glyph that goes to that place. Old 2 becomes 0, old 0
    // becomes 1 and old 1 becomes 2, so the list {2} turns into {0} and the kerning key 0 into 1.
    const int32_t order[] = {2, 0, 1};
    font->ReorderGlyphs(order, 3);
    EXPECT_EQ(NameAt(*font, 0), "g2");
    EXPECT_EQ(font->glyphIndexList, (std::vector<int32_t>{0}));
    EXPECT_EQ(font->glyphs[0]->keys, (std::vector<int32_t>{1}));
    // Not a permutation: refused.
    const int32_t bad[] = {0, 0, 1};
    font->ReorderGlyphs(bad, 3);
    EXPECT_EQ(NameAt(*font, 1), "g0");
}

TEST(FONT, KerningThresholdAndLimit)
{
    auto font = NumberedFont(4);
    SetKeyedValue(*font->glyphs[0], 1, 4, 0);
    SetKeyedValue(*font->glyphs[0], 2, -4, 0);
    SetKeyedValue(*font->glyphs[0], 3, 5, 0);
    // The threshold works on the size of the value without its sign, and a value equal to it
    // stays: 4 and -4 are removed, 5 is kept.
    font->ZeroSmallKerning(5, -1);
    EXPECT_EQ(font->glyphs[0]->keys, (std::vector<int32_t>{3}));
    SetKeyedValue(*font->glyphs[1], 0, 10, 0);
    SetKeyedValue(*font->glyphs[1], 2, -30, 0);
    SetKeyedValue(*font->glyphs[2], 0, 20, 0);
    font->ZeroSmallKerning(0, -1);
    // Empties the kerning before the second part, so that the counts below come only from the
    // three pairs added next.
    font->ClearAllKerning();
    EXPECT_EQ(font->HasKerning(), 0);
    SetKeyedValue(*font->glyphs[1], 0, 10, 0);
    SetKeyedValue(*font->glyphs[1], 2, -30, 0);
    SetKeyedValue(*font->glyphs[2], 0, 20, 0);
    EXPECT_EQ(font->CountKerningValues(0), 3);
    // The limit keeps the pairs with the largest values, sign ignored. Of 10, -30 and 20 the
    // smallest, 10, is dropped.
    font->LimitKerningPairs(2, 0);
    EXPECT_EQ(font->CountKerningValues(0), 2);
    EXPECT_EQ(font->glyphs[1]->keys, (std::vector<int32_t>{2}));
    EXPECT_EQ(font->glyphs[2]->keys, (std::vector<int32_t>{0}));
    // Only the pair of glyph 2 with glyph 0 is left that involves glyph 0.
    EXPECT_EQ(font->CountKerningPairsWith(0), 1);
}

TEST(FONT, FindGlyphByNameScanAndIndex)
{
    auto font = NumberedFont(0);
    // The start value 77 shows whether the index is written at all: a null name leaves it alone,
    // while a name that is not found sets it to -1.
    int32_t i = 77;
    EXPECT_EQ(font->FindGlyph(nullptr, i, 1), 0);
    EXPECT_EQ(i, 77);
    EXPECT_EQ(font->FindGlyph("A", i, 1), 0);
    EXPECT_EQ(i, -1);
    // "A" occurs at 1 and 3, and the scan must return the first. The glyphs are added after an
    // indexed lookup on the empty font, so the lookup of "c" also shows that the index does not
    // stay out of date.
    for (const char* n : {"b", "A", "c", "A"})
        font->glyphs.push_back(MakeGlyph(n));
    EXPECT_EQ(font->FindGlyph("A", i, 0), 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(font->FindGlyph("c", i, 1), 1);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(font->FindGlyph("zz", i, 1), 0);
}

TEST(FONT, EncodingMapOfModeOne)
{
    StandardNames names;
    FONT font(1);
    font.glyphs.push_back(MakeGlyph("A"));
    font.glyphs.push_back(MakeGlyph("zzz1"));
    font.glyphs.push_back(MakeGlyph("zzz2"));
    // A glyph named "null" and one without a name are both renamed by building the map, to an
    // underscore and their index.
    font.glyphs.push_back(MakeGlyph("null"));
    font.glyphs.push_back(MakeGlyph(nullptr));
    EXPECT_EQ(font.BuildEncodingMap(), 256);
    EXPECT_EQ(font.GlyphForSlot(0x41), 0);
    EXPECT_STREQ(font.GetGlyph(3)->name, "_3");
    EXPECT_STREQ(font.GetGlyph(4)->name, "_4");
    // Glyphs that no slot of the encoding names follow its 256 slots in glyph order, so glyphs 1
    // to 4 take slots 256 to 259.
    EXPECT_EQ(font.GlyphForSlot(256), 1);
    EXPECT_EQ(font.GlyphForSlot(259), 4);
    EXPECT_EQ(font.lastSlot, 259);
    EXPECT_EQ(font.GetGlyphCode(0), 0x41); // from the slot
    // Clearing a slot in the middle leaves the last slot where it is. Clearing the last one moves
    // it down to the next slot in use, 258.
    font.ClearMapSlot(0x41);
    EXPECT_EQ(font.GlyphForSlot(0x41), -1);
    EXPECT_EQ(font.lastSlot, 259);
    font.ClearMapSlot(259);
    EXPECT_EQ(font.lastSlot, 258);
}

TEST(FONT, CodeMapPlacements)
{
    for (int32_t placement : {0, 1}) {
        FontSettings().unencodedPlacement = placement;
        FONT font(0);
        font.glyphs.push_back(MakeGlyph("A", {0x41}));
        font.glyphs.push_back(MakeGlyph("snowman", {0x2603}));
        font.glyphs.push_back(MakeGlyph("nocode"));
        // The range 0x20 to 0x7E gives 95 slots, numbered 0 to 94, and code 0x41 falls on slot
        // 0x41 - 0x20 = 0x21. The two glyphs outside the range take slots 95 and 96.
        font.BuildCodeMap(0x20, 0x7E, nullptr);
        EXPECT_EQ(font.slotCount, 95);
        EXPECT_EQ(font.GetSlotValue(0x21), 0x41u);
        EXPECT_EQ(font.lastSlot, 96);
        // With placement 0 the glyph without a code comes first and the one with a code outside
        // the range second; placement 1 turns this round. A glyph without a code is stored as the
        // base value plus its index, here 2.
        EXPECT_EQ(font.GetSlotValue(placement == 0 ? 95 : 96), FONT::kGlyphValueBase + 2);
        EXPECT_EQ(font.GetSlotValue(placement == 0 ? 96 : 95), 0x2603u);
        EXPECT_EQ(font.GlyphForSlot(97), -1);
        EXPECT_EQ(font.GlyphForSlot(-1), -1);
        EXPECT_EQ(CheckFont(font), "");
    }
    // The settings are shared with the other tests, so the placement has to be put back.
    FontSettings().unencodedPlacement = 0;
}

TEST(FONT, UnicodeTableEntriesAboveTheBmp)
{
    FONT font(0);
    font.BuildCodeMap(0, 255, nullptr);
    // Codes above 0xFFFF are kept as pairs in order of code, whatever order they are added in:
    // 0x1F400 goes before the first entry and 0x1F700 after it. Setting -1 removes the pair.
    font.SetUnicodeTableEntry(0x1F600, 12);
    ASSERT_EQ(font.codePairs.size(), 1u);
    font.SetUnicodeTableEntry(0x1F400, 3);
    font.SetUnicodeTableEntry(0x1F700, 4);
    EXPECT_EQ(font.codePairs[0].key, 0x1F400);
    EXPECT_EQ(font.codePairs[2].key, 0x1F700);
    font.SetUnicodeTableEntry(0x1F600, -1);
    EXPECT_EQ(font.codePairs.size(), 2u);
}

TEST(FONT, AverageAdvance)
{
    StandardNames names;
    FONT font(1);
    // A font without glyphs must give 0, not divide by zero.
    EXPECT_EQ(font.AverageAdvance(0, 0), 0);
    for (const char* n : {"A", "B", "a"}) {
        GLYPH* g = MakeGlyph(n);
        g->advances[0].x = n[0] == 'A' ? 601 : n[0] == 'B' ? 600 : 100;
        font.glyphs.push_back(g);
    }
    font.BuildEncodingMap();
    // The average takes in A and B only: (601 + 600) / 2 is 600.5, cut to 600. With "a" included
    // it would be 433.
    EXPECT_EQ(font.AverageAdvance(0, 0), 600);
    EXPECT_EQ(font.AverageAdvance(0, 1), 0); // slots 0 to 2 show nothing
    font.mapMode = FONT::kMapGlyphOrder;
    font.MapGlyphOrder();
    // Now slots 0 to 2 show the three glyphs, and (601 + 600 + 100) / 3 is 433.67, cut to 433.
    EXPECT_EQ(font.AverageAdvance(0, 1), 433);
}

TEST(FONT, TextToGlyphs)
{
    StandardNames names;
    FONT font(1);
    font.glyphs.push_back(MakeGlyph("A", {0x41}));
    font.glyphs.push_back(MakeGlyph("space", {0x20}));
    font.glyphs.push_back(MakeGlyph("slash", {0x2F}));
    font.glyphs.push_back(MakeGlyph("at", {0x40}));
    font.BuildEncodingMap();
    // There is one more position than glyphs, because the entry after the last glyph holds the
    // length of the text.
    int32_t out[16], pos[17];
    // The space ends the name and belongs to it, so the third glyph starts at 8, at the backslash.
    // The digits after the backslash are hexadecimal: 41 is the code of A.
    EXPECT_EQ(TextToGlyphs(out, 16, "A/space \\41", font, pos, -1), 3);
    EXPECT_EQ(std::vector<int32_t>(out, out + 3), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(std::vector<int32_t>(pos, pos + 4), (std::vector<int32_t>{0, 1, 8, 11}));
    // A doubled @ gives the glyph for @ and a single one the space glyph; a doubled slash gives
    // the slash. "/#41" is hexadecimal and "/65" decimal, so both give A. The letter x and the
    // unknown name have no glyph and leave no entry.
    EXPECT_EQ(TextToGlyphs(out, 16, "@@@//x/#41/65/nothere", font, nullptr, 1), 5);
    EXPECT_EQ(std::vector<int32_t>(out, out + 5), (std::vector<int32_t>{3, 1, 2, 0, 0}));
    // Output stops at the given capacity, even with text left over.
    EXPECT_EQ(TextToGlyphs(out, 2, "AAAA", font, nullptr, -1), 2);
    const uint16_t wide[] = {'A', '\\', 'n', 'A', 0};
    EXPECT_EQ(TextToGlyphsWide(out, 16, wide, font, nullptr, -1, 1), 3);
    // The backslash and n together make one entry, the marker -2, which is not a glyph index.
    EXPECT_EQ(out[1], -2);
}

TEST(FONT, GlyphNames)
{
    // Fixed draws in place of random numbers make the names below predictable.
    std::vector<int32_t> draws = {0, 32767, 16000};
    size_t next = 0;
    FONT font(0);
    font.SetRandomSource([&]() { return draws[next++ % draws.size()]; });
    std::string name;
    // Index 0 gives the special name only while no glyph has it. Once .notdef is in the font, the
    // same call falls back to the pattern.
    font.MakeGlyphName(0, name, 0);
    EXPECT_EQ(name, ".notdef");
    font.MakeGlyphName(2, name, 1);
    EXPECT_EQ(name, "_0002h");
    font.glyphs.push_back(MakeGlyph(".notdef"));
    font.MakeGlyphName(0, name, 0);
    EXPECT_EQ(name, "_0");
    // An index of -1 asks for a number from the random source in place of a glyph index.
    font.MakeGlyphName(-1, name, 0);
    EXPECT_EQ(name, "_0"); // random 0: never a special name
    font.MakeGlyphName(-1, name, 0);
    EXPECT_EQ(name, "_4096");
    font.glyphs.push_back(MakeGlyph("B.008"));
    // The search goes on from the number in the name: after 007 comes 008, which is taken, so 009
    // is used. A name without a number starts at 001, even though no glyph is called "A".
    font.MakeUniqueName("B.007", name);
    EXPECT_EQ(name, "B.009");
    font.MakeUniqueName("A", name);
    EXPECT_EQ(name, "A.001");
    // The pattern follows printf rules: %03d pads 7 to 007 and %% gives one percent sign.
    font.namePattern = "g%03d%%";
    font.MakeGlyphName(7, name, 0);
    EXPECT_EQ(name, "g007%");
}

TEST(FONT, UniqueGlyphNameEndsWhenEveryRandomNameIsTaken)
{
    FONT font(0);
    // The source returns 0 each time, so a random attempt leads to "_0", which is taken. A loop
    // that waited for a free random name would never end; the call has to return with a name that
    // no glyph has.
    font.SetRandomSource([]() { return 0; });
    for (int i = 0; i < 40; ++i)
        font.glyphs.push_back(MakeGlyph(("_" + std::to_string(i)).c_str()));
    font.glyphs.push_back(MakeGlyph(".notdef"));
    std::string name;
    font.MakeUniqueGlyphName(0, name, 0);
    int32_t i = -1;
    EXPECT_EQ(font.FindGlyph(name.c_str(), i, 0), 0);
}

TEST(FONT, AllGlyphNamesExist)
{
    FONT font(0);
    font.glyphs.push_back(MakeGlyph("f"));
    font.glyphs.push_back(MakeGlyph("i"));
    font.glyphs.push_back(MakeGlyph("A"));
    // Underscore and plus separate the parts of a name, and each part must be a glyph. Text made
    // up of separators only has no part that could be missing and passes, but an empty or null
    // text does not.
    EXPECT_EQ(font.AllGlyphNamesExist("f_i"), 1);
    EXPECT_EQ(font.AllGlyphNamesExist("A+ring"), 0);
    EXPECT_EQ(font.AllGlyphNamesExist("+_ \t"), 1);
    EXPECT_EQ(font.AllGlyphNamesExist(""), 0);
    EXPECT_EQ(font.AllGlyphNamesExist(nullptr), 0);
}

TEST(FONT, SetNameAndUnicodesTakesThemFromOthers)
{
    FONT font(0);
    font.glyphs.push_back(MakeGlyph("A", {0x41, 0x391}));
    font.glyphs.push_back(MakeGlyph("B", {0x42}));
    font.glyphs.push_back(MakeGlyph("x"));
    const int32_t codes[] = {0x41, 0x42};
    // Glyph 2 takes over the name and both codes. The former "A" is renamed and keeps only 0x391,
    // and "B" loses its only code but stays in the font.
    EXPECT_EQ(font.SetGlyphNameAndUnicodes(2, "A", 2, codes, 0), 1);
    EXPECT_STREQ(font.GetGlyph(0)->name, "A.001");
    EXPECT_EQ(font.GetGlyph(0)->GetUnicodeCount(), 1);
    EXPECT_EQ(font.GetGlyph(1)->GetUnicodeCount(), 0);
    EXPECT_EQ(font.GetGlyph(2)->GetUnicodeCount(), 2);
    // With flag 8 a holder of a single code is deleted.
    const int32_t b[] = {0x391};
    // Glyph 0 now has 0x391 as its only code, so taking the code deletes it. The glyph being named
    // therefore moves from index 1 to 0.
    font.SetGlyphNameAndUnicodes(1, "B", 1, b, 8);
    EXPECT_EQ(font.GetGlyphCount(), 2);
    EXPECT_STREQ(font.GetGlyph(0)->name, "B");
}

TEST(FONT, GenerateUnicodesAndNames)
{
    StandardNames names;
    FONT font(0);
    EXPECT_EQ(font.AllGlyphNamesExist("x"), 0);
    font.glyphs.push_back(MakeGlyph("A"));
    font.glyphs.push_back(MakeGlyph("uni00E9"));
    font.glyphs.push_back(MakeGlyph(".notdef"));
    font.glyphs.push_back(MakeGlyph("x1"));
    font.glyphs.push_back(MakeGlyph("x2"));
    font.glyphs.push_back(MakeGlyph("priv", {0xE000}));
    // The codes come from the name where it has one, .notdef gets none, and names without a known
    // code get different codes from 0xE000 upwards.
    font.GenerateUnicodes(2, nullptr);
    EXPECT_EQ(font.GetGlyph(0)->GetUnicode(0), 0x41);
    EXPECT_EQ(font.GetGlyph(1)->GetUnicode(0), 0xE9);
    EXPECT_EQ(font.GetGlyph(2)->GetUnicodeCount(), 0);
    // Without flag 1 the private glyph lost its code first, so it takes 0xE000.
    const int32_t x1 = font.GetGlyph(3)->GetUnicode(0), x2 = font.GetGlyph(4)->GetUnicode(0);
    EXPECT_GE(x1, 0xE000);
    EXPECT_NE(x1, x2);
    EXPECT_EQ(font.GetGlyph(5)->GetUnicodeCount(), 1);

    FONT same(0);
    same.glyphs.push_back(MakeGlyph("a"));
    same.glyphs.push_back(MakeGlyph("a"));
    same.glyphs.push_back(MakeGlyph("a"));
    EXPECT_EQ(same.MakeNamesUnique(), 1);
    std::set<std::string> got;
    for (GLYPH* g : same.glyphs)
        got.insert(g->name);
    // Comparing as a set checks that one glyph keeps the plain name, without fixing which one.
    EXPECT_EQ(got, (std::set<std::string>{"a", "a.001", "a.002"}));

    FONT named(0);
    named.glyphs.push_back(MakeGlyph("q", {0x42}));
    named.glyphs.push_back(MakeGlyph("b.007"));
    named.glyphs.push_back(MakeGlyph("b.007"));
    // With flag 4 the glyph with code 0x42 becomes "B", and the glyphs without a code keep their
    // names except that the repeated one counts on to b.008. Without the flag, as in the call
    // below, glyphs without a code are named afresh.
    named.GenerateGlyphNames(4, nullptr);
    EXPECT_STREQ(named.GetGlyph(0)->name, "B");
    EXPECT_STREQ(named.GetGlyph(1)->name, "b.007");
    EXPECT_STREQ(named.GetGlyph(2)->name, "b.008");
    named.GenerateGlyphNames(0, nullptr);
    EXPECT_STREQ(named.GetGlyph(0)->name, "B");
    EXPECT_STREQ(named.GetGlyph(1)->name, ".notdef");
    EXPECT_STREQ(named.GetGlyph(2)->name, "NULL");
}

TEST(FONT, NameIndexIsInByteOrderWithTiesInGlyphOrder)
{
    // Names that share their first eight bytes or end inside them, bytes of
    // 0x80 and above, empty and missing names, and repeats.
    const char* const names[] = {"uni0041",  "uni00410", "uni0041",   "abcdefghij", "abcdefghi", "abcdefgh",
                                 "abcdefgi", "",         "\xC3\xA9t\xC3\xA9", "zz",  "abcdefghij", "a"};
    FONT font(0);
    for (const char* n : names)
        font.glyphs.push_back(MakeGlyph(n));
    font.glyphs.push_back(nullptr);
    font.glyphs.push_back(new GLYPH(1)); // no name at all
    std::vector<int32_t> expected(font.glyphs.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<int32_t>(i);
    // Builds the expected order independently of the index. strcmp compares bytes as unsigned, so
    // 0xC3 sorts after the ASCII letters. Glyphs without a name come last, and the stable sort
    // keeps equal entries in glyph order.
    std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
        const GLYPH* ga = font.GetGlyph(a);
        const GLYPH* gb = font.GetGlyph(b);
        const char* na = ga ? ga->name : nullptr;
        const char* nb = gb ? gb->name : nullptr;
        if (!na || !nb)
            return na != nullptr;
        return std::strcmp(na, nb) < 0;
    });
    font.BuildSortedNameIndex();
    EXPECT_EQ(font.nameIndex, expected);
    int32_t index = -1;
    ASSERT_EQ(font.FindGlyph("abcdefghij", index, 1), 1);
    // Two glyphs have this name, at 3 and 10, so only the name is checked and not which of them
    // was found.
    EXPECT_STREQ(font.GetGlyph(index)->name, "abcdefghij");
    ASSERT_EQ(font.FindGlyph("\xC3\xA9t\xC3\xA9", index, 1), 1);
    EXPECT_EQ(index, 8);
    // This name differs from an existing one only in its tenth byte, so a comparison that stopped
    // after the first eight would wrongly find it.
    EXPECT_EQ(font.FindGlyph("abcdefghik", index, 1), 0);
}

TEST(FONT, MakeNamesUniqueRenamesLaterDuplicates)
{
    // "-" stands for a glyph without a name, "#" for no glyph at all.
    struct Case
    {
        std::vector<const char*> before;
        std::vector<const char*> after;
        int32_t changed;
    };
    // The cases hold plain pointers into this string, so it has to outlive them.
    const std::string longName = "averyveryverylongglyphname";
    // A new number must avoid names that come later too: the second "b.007" skips 008, which the
    // third glyph has, and becomes "b.009". A repeated "a.001" counts on from its stem, but ".001"
    // has no stem before the number, so it is extended to ".001.001".
    const Case cases[] = {
        {{"a", "b", "c"}, {"a", "b", "c"}, 0},
        {{"a"}, {"a"}, 0},
        {{"a", "a", "a"}, {"a", "a.001", "a.002"}, 1},
        {{"", ""}, {"", ".001"}, 1},
        {{"a", "a.001", "a"}, {"a", "a.001", "a.002"}, 1},
        {{"a.001", "a", "a", "a.001"}, {"a.001", "a", "a.002", "a.003"}, 1},
        {{"b.007", "b.007", "b.008"}, {"b.007", "b.009", "b.008"}, 1},
        {{".001", ".001"}, {".001", ".001.001"}, 1},
        {{"x", "-", "-", "#", "x"}, {"x", "-", "-", "#", "x.001"}, 1},
        {{"-", "-", "#", "#"}, {"-", "-", "#", "#"}, 0},
        {{longName.c_str(), "z", longName.c_str()}, {longName.c_str(), "z", "averyveryverylongglyphname.001"}, 1},
        {{"abcdefgh1", "abcdefgh2", "abcdefgh1"}, {"abcdefgh1", "abcdefgh2", "abcdefgh1.001"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.before.begin(), c.before.end())));
        FONT font(0);
        for (const char* n : c.before)
            font.glyphs.push_back(std::strcmp(n, "#") == 0 ? nullptr
                                  : std::strcmp(n, "-") == 0 ? new GLYPH(1)
                                                             : MakeGlyph(n));
        EXPECT_EQ(font.MakeNamesUnique(), c.changed);
        // The loop below indexes the expected names by glyph, so a difference in size must stop
        // the test first.
        ASSERT_EQ(font.glyphs.size(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i) {
            const GLYPH* g = font.GetGlyph(static_cast<int32_t>(i));
            const std::string expected = c.after[i];
            if (expected == "#") {
                EXPECT_EQ(g, nullptr);
                continue;
            }
            ASSERT_NE(g, nullptr);
            if (expected == "-") {
                EXPECT_EQ(g->name, nullptr);
                continue;
            }
            ASSERT_NE(g->name, nullptr);
            EXPECT_EQ(std::string(g->name), expected) << i;
            // Lookups afterwards find each glyph under its own name.
            int32_t found = -1;
            // This is an indexed lookup, so it also shows that the index was brought up to date
            // with the new names. As names are now unique, the exact glyph can be asked for.
            EXPECT_EQ(font.FindGlyph(g->name, found, 1), 1);
            EXPECT_EQ(found, static_cast<int32_t>(i));
        }
        // Starting at 0, a valid index, shows that a failed lookup really writes -1.
        int32_t found = 0;
        EXPECT_EQ(font.FindGlyph("missing", found, 1), 0);
        EXPECT_EQ(found, -1);
        // A glyph added afterwards is found too.
        font.glyphs.push_back(MakeGlyph("added"));
        // The glyph was pushed straight into the array without telling the font, so the indexed
        // lookup has to notice by itself that its index is out of date.
        EXPECT_EQ(font.FindGlyph("added", found, 1), 1);
        EXPECT_EQ(found, static_cast<int32_t>(font.glyphs.size()) - 1);
    }
}
