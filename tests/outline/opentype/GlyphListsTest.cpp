// Glyph references, glyph lists and class definitions: lists made from
// names, references found again in a font and renamed, the classes a
// definition uses, and glyph names the layout keeps as the font has them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"

namespace {

// A font of glyphs with these names (null: an unnamed glyph; "" and a
// skipped slot: none at all).
void AddGlyphs(FONT& font, const std::vector<const char*>& names)
{
    for (const char* name : names) {
        if (name && std::string(name) == "-") {
            font.glyphs.push_back(nullptr);
            continue;
        }
        auto g = std::make_unique<GLYPH>(1);
        if (name)
            g->SetName(name, 0);
        font.glyphs.push_back(g.release());
    }
}

std::vector<uint8_t> Words(const std::vector<uint16_t>& words)
{
    std::vector<uint8_t> b;
    for (uint16_t w : words) {
        b.push_back(uint8_t(w >> 8));
        b.push_back(uint8_t(w));
    }
    return b;
}

} // namespace

TEST(GlyphLists, ListFromNamesTakesEverySeparator)
{
    OT_COVERAGE list;
    list.glyphs.resize(3); // what was there goes
    EXPECT_EQ(list.FromNames(" a,b\tc.sc\r\nd_e ,, f\n"), 5);
    ASSERT_EQ(list.Count(), 5);
    const char* expected[] = {"a", "b", "c.sc", "d_e", "f"};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.glyphs[size_t(i)].name, expected[i]);
        EXPECT_EQ(list.glyphs[size_t(i)].glyphIndex, -1);
    }
    EXPECT_EQ(list.FromNames(nullptr), 0);
    EXPECT_EQ(list.FromNames(" \t\n"), 0);
    // A name longer than a reference holds is cut.
    EXPECT_EQ(list.FromNames(std::string(80, 'x').c_str()), 1);
    EXPECT_EQ(list.glyphs[0].name.size(), OT_GLYPHREF::kMaxName);
}

TEST(GlyphLists, ItemAtGrowsTheListAndGivesTheDefaultOutsideIt)
{
    OT_COVERAGE list;
    list.FromNames("a b");
    OT_GLYPHREF& third = list.ItemAt(4);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(third.glyphIndex, -1);
    EXPECT_TRUE(third.name.empty());
    third.Rename("e");
    EXPECT_EQ(list.glyphs[4].name, "e");
    EXPECT_EQ(list.ItemAt(1).name, "b");
    // Negative, or beyond the glyph ids a list can name: the default item,
    // and the list stays as it is.
    for (int32_t index : {-1, -70000, 0x10000, 0x7FFFFFFF}) {
        OT_GLYPHREF& none = list.ItemAt(index);
        EXPECT_EQ(none.glyphIndex, -1) << index;
        EXPECT_TRUE(none.name.empty()) << index;
        none.Rename("scribbled");
        EXPECT_TRUE(list.ItemAt(index).name.empty()) << index;
    }
    EXPECT_EQ(list.Count(), 5);
}

TEST(GlyphLists, RenameKeepsTheGlyphIndex)
{
    FONT font(0);
    AddGlyphs(font, {".notdef", "A", "B"});
    OT_GLYPHREF ref;
    ref.Set(&font, 2);
    EXPECT_EQ(ref.name, "B");
    ref.Rename("Beta");
    EXPECT_EQ(ref.glyphIndex, 2);
    EXPECT_EQ(ref.name, "Beta");
    ref.SetName("Gamma");
    EXPECT_EQ(ref.glyphIndex, -1);
    EXPECT_EQ(ref.name, "Gamma");
}

TEST(GlyphLists, FindInFontByNameOrByNameIndex)
{
    FONT font(0);
    AddGlyphs(font, {".notdef", "-", "A", "B", "A.alt", "B"});
    OT_GLYPHREF ref;
    ref.SetName("B");
    // By name: the first glyph that bears it; empty slots are passed over.
    EXPECT_EQ(ref.FindInFont(&font), 3);
    EXPECT_EQ(ref.glyphIndex, 3);
    ref.SetName("C");
    EXPECT_EQ(ref.FindInFont(&font), -1);
    EXPECT_EQ(ref.glyphIndex, 0);
    EXPECT_EQ(ref.FindInFont(nullptr), -1);
    // By name index through the table: entry 7 is glyph 4, whatever its name.
    const std::vector<int32_t> indexes = {0, -1, 5, 6, 7, -1};
    ref.SetName("whatever");
    ref.nameIndex = 7;
    EXPECT_EQ(ref.FindInFont(&font, &indexes), 4);
    // An entry that is negative is matched by name only when the reference
    // has no name index.
    ref.SetName("B");
    ref.nameIndex = 9;
    EXPECT_EQ(ref.FindInFont(&font, &indexes), -1);
    ref.nameIndex = 0xFFFF;
    EXPECT_EQ(ref.FindInFont(&font, &indexes), 5);
    // A table shorter than the font: the glyphs past it go by name.
    const std::vector<int32_t> shorter = {0, -1, 5};
    ref.SetName("A.alt");
    ref.nameIndex = 3;
    EXPECT_EQ(ref.FindInFont(&font, &shorter), 4);
}

TEST(GlyphLists, CountClassesCountsDistinctValues)
{
    OT_CLASSDEFINITION empty;
    EXPECT_EQ(empty.CountClasses(), 0);
    EXPECT_EQ(empty.MaxClass(), 0);
    // Format 2: glyphs 1-2 class 3, 4-5 class 1, 7 class 0 (listed), 8-9 class 3.
    const std::vector<uint8_t> table = Words({2, 4, 1, 2, 3, 4, 5, 1, 7, 7, 0, 8, 9, 3});
    OT_BUFFER buffer;
    buffer.Init(table.data(), uint32_t(table.size()));
    OT_CLASSDEFINITION definition;
    definition.Read(buffer, 0, nullptr, nullptr);
    ASSERT_EQ(definition.glyphs.size(), 7u);
    EXPECT_EQ(definition.CountClasses(), 3);
    EXPECT_EQ(definition.MaxClass(), 3);
    // Format 1 of three glyphs, all of class 5.
    const std::vector<uint8_t> one = Words({1, 10, 3, 5, 5, 5});
    buffer.Init(one.data(), uint32_t(one.size()));
    OT_CLASSDEFINITION same;
    same.Read(buffer, 0, nullptr, nullptr);
    EXPECT_EQ(same.CountClasses(), 1);
    EXPECT_EQ(same.MaxClass(), 5);
}

// A glyph the font itself names "null" (or "nullglyph") is a glyph of that
// name: a reference takes it and the glyph keeps it. Only a glyph without
// a name is named by the reference.
TEST(GlyphLists, ReferencesKeepGlyphNamesThatBeginWithNull)
{
    FONT font(0);
    AddGlyphs(font, {".notdef", "null", "nullglyph", nullptr, ""});
    for (int32_t g : {1, 2}) {
        OT_GLYPHREF ref;
        ref.Set(&font, g);
        EXPECT_EQ(ref.name, font.GetGlyph(g)->name) << g;
    }
    EXPECT_STREQ(font.GetGlyph(1)->name, "null");
    EXPECT_STREQ(font.GetGlyph(2)->name, "nullglyph");
    for (int32_t g : {3, 4}) {
        OT_GLYPHREF ref;
        ref.Set(&font, g);
        EXPECT_EQ(ref.name, "_" + std::to_string(g)) << g;
        EXPECT_STREQ(font.GetGlyph(g)->name, ref.name.c_str()) << g;
    }
}
