// Lookups applied to glyph runs: the positional forms that feature masks
// select, substitution under a mask, and pair and single positioning, which
// must give what HarfBuzz gives for the same font.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"

using namespace ottest;

namespace {

// A run of glyphs by index and GDEF class.
OT_COVERAGE GlyphRun(std::initializer_list<std::pair<int32_t, int16_t>> glyphs)
{
    OT_COVERAGE run;
    for (const auto& [g, cls] : glyphs) {
        run.glyphs.emplace_back();
        run.glyphs.back().glyphIndex = g;
        run.glyphs.back().name = "g" + std::to_string(g);
        run.glyphs.back().glyphClass = cls;
    }
    return run;
}

std::vector<int32_t> IndexesOf(const OT_COVERAGE& run)
{
    std::vector<int32_t> out;
    for (const auto& g : run.glyphs)
        out.push_back(g.glyphIndex);
    return out;
}

} // namespace

TEST(LayoutApply, JoiningForms)
{
    // 9 is the break glyph; 5 a mark (class 3), 6 a ligature (class 2).
    const OT_COVERAGE run = GlyphRun({{1, 1}, {5, 3}, {2, 0}, {6, 2}, {3, 1}, {9, 1}, {4, 1}, {5, 3}});
    const int32_t forms[] = {1, 4, 4, 4, 2, 0, 8, 2};
    for (int32_t i = 0; i < run.Count(); ++i)
        EXPECT_EQ(run.JoiningForm(i, 9), forms[i]) << i;
    EXPECT_EQ(run.JoiningForm(-1, 9), 0);
    EXPECT_EQ(run.JoiningForm(run.Count(), 9), 0);
    EXPECT_EQ(GlyphRun({{1, 1}}).JoiningForm(0, 9), 8);
}

TEST(LayoutApply, SubstitutionHonoursItsMask)
{
    OT_DATA data;
    data.breakGlyph = 9;
    OT_LOOKUP lookup;
    lookup.kind = OT_LOOKUP::kGSUB;
    lookup.type = 1;
    auto single = std::make_unique<OT_LSS_SINGLE>();
    single->input = GlyphRun({{1, 0}});
    single->output = GlyphRun({{2, 0}});
    lookup.subtables.push_back(std::move(single));
    // Three joined glyphs, the break glyph, one alone.
    const OT_COVERAGE run = GlyphRun({{1, 0}, {1, 0}, {1, 0}, {9, 0}, {1, 0}});
    const struct
    {
        int32_t mask;
        std::vector<int32_t> out;
    } cases[] = {
        {0, {2, 2, 2, 9, 2}}, {1, {2, 1, 1, 9, 1}}, {4, {1, 2, 1, 9, 1}},
        {2, {1, 1, 2, 9, 1}}, {8, {1, 1, 1, 9, 2}}, {1 | 2, {2, 1, 2, 9, 1}},
    };
    for (const auto& c : cases) {
        OT_COVERAGE out;
        lookup.ApplySubstitution(run, out, data, c.mask);
        EXPECT_EQ(IndexesOf(out), c.out) << c.mask;
    }
    // A lookup that passes over marks leaves a mark alone.
    lookup.flag = 0x0008;
    OT_COVERAGE out;
    lookup.ApplySubstitution(GlyphRun({{1, 3}, {1, 0}}), out, data, 0);
    EXPECT_EQ(IndexesOf(out), (std::vector<int32_t>{1, 2}));
}

TEST(LayoutApply, PositioningAsHarfBuzz)
{
    // Glyph pairs that move the first, the second or both glyphs, and class
    // pairs with a first class 0 (outline_font_values.py pairs).
    const auto dir = TempDir();
    const auto font = dir / "pairs.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " pairs " + Quote(font)), 0);
    LoadedLayout layout;
    LoadLayout(ReadFile(font), layout);
    ASSERT_EQ(layout.gpos, 0);
    ASSERT_EQ(layout.data.lookups.size(), 1u);
    // Every glyph of the font advances 600 units.
    const char* names[] = {".notdef", "A", "B", "C", "D", "quotedblleft"};
    const struct
    {
        const char* text;
        std::vector<int32_t> glyphs;
    } cases[] = {
        {"A\u201c", {1, 5}},     {"\u201cA", {5, 1}},    {"BA", {2, 1}},     {"DA", {4, 1}},
        {"C\u201c", {3, 5}},     {"A\u201cA", {1, 5, 1}}, {"BA\u201cA", {2, 1, 5, 1}}, {"ABCD", {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        OT_COVERAGE run;
        std::vector<OT_POSITION> records;
        for (int32_t g : c.glyphs) {
            run.Append(&layout.font, g, &layout.data);
            records.push_back({g, 0, 0, 600, 0});
        }
        layout.data.lookups[0]->ApplyPositioning(run, records, layout.data, 0);
        std::string ours = "[";
        for (size_t i = 0; i < records.size(); ++i) {
            const OT_POSITION& r = records[i];
            ours += (i ? "|" : "") + std::string(names[r.glyph]) + "=" + std::to_string(i);
            if (r.xPlacement || r.yPlacement)
                ours += "@" + std::to_string(r.xPlacement) + "," + std::to_string(r.yPlacement);
            ours += "+" + std::to_string(r.xAdvance);
        }
        ours += "]\n";
        std::string theirs;
        ASSERT_EQ(RunCommand("hb-shape " + Quote(font) + " '" + c.text + "'", &theirs), 0)
            << "hb-shape (package libharfbuzz-bin) failed";
        EXPECT_EQ(ours, theirs) << c.text;
    }
    // Single adjustment: one value for all glyphs, or one per glyph.
    OT_LSP_SINGLE single;
    single.glyphs = GlyphRun({{1, 0}, {2, 0}});
    single.values.resize(2);
    single.values[0].v[OT_VALUE::XAdvance] = 10;
    single.values[1].v[OT_VALUE::YPlacement] = -5;
    const OT_COVERAGE run = GlyphRun({{2, 0}, {3, 0}});
    std::vector<OT_POSITION> records = {{2, 0, 0, 600, 0}, {3, 0, 0, 600, 0}};
    int32_t p = 0;
    EXPECT_EQ(single.ApplyPositioning(run, records, 2, layout.data, p), 1);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(records[0].yPlacement, -5);
    p = 1;
    EXPECT_EQ(single.ApplyPositioning(run, records, 2, layout.data, p), 0);
    std::vector<OT_POSITION> none;
    p = 0;
    EXPECT_EQ(single.ApplyPositioning(run, none, 2, layout.data, p), 0);
    std::filesystem::remove_all(dir);
}
