// Carrying a glyph's hinting program into another font.
#include <gtest/gtest.h>

#include <vector>

#include "HintTestSupport.h"
#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

using Row = std::vector<int32_t>;

// Decodes the glyph's stored bytes and flattens each command into its type followed by its
// parameterCount parameters, so one comparison covers the order, the types and the remapped
// indices of a whole program.
std::vector<Row> Program(GLYPH& g)
{
    TTH_BASIC_INTERPRETER in;
    in.LoadFromGlyph(&g);
    std::vector<Row> rows;
    for (int32_t i = 0; i < in.GetCount(); ++i) {
        const TTH_COMMAND* c = in.GetCommand(i);
        Row r{c->type};
        for (int32_t k = 0; k < c->parameterCount; ++k)
            r.push_back(c->parameters[k]);
        rows.push_back(r);
    }
    return rows;
}

// The reverse of Program: r[0] picks the command and the rest of the row fills the parameter slots
// from 0 on, hence the k - 1. The buffer and its size have to be set together, or the glyph could
// not be decoded again.
void Store(GLYPH& g, std::vector<Row> rows)
{
    TTH_INTERPRETER in;
    for (const Row& r : rows) {
        TTH_COMMAND* c = in.CreateCommand(r[0]);
        for (size_t k = 1; k < r.size(); ++k)
            c->parameters[k - 1] = r[k];
        in.AppendCommand(c);
    }
    int32_t size = 0;
    g.ClearHintingBytes();
    g.hintingBytes = in.WriteCommands(size);
    g.hintingSize = size;
}

// In a top list such a zone spans position to position + width. In a bottom list it runs
// downwards, so Zone(-15, 15) covers -30 to -15.
ZONE Zone(int16_t position, int16_t width)
{
    ZONE z;
    z.position = position;
    z.width = width;
    return z;
}

STEM Stem(int16_t width, std::array<int16_t, 5> thresholds)
{
    STEM s;
    s.width = width;
    s.thresholds = thresholds;
    return s;
}

} // namespace

TEST(HintImport, ZonesAreMatchedWidenedOrAdded)
{
    auto source = MakeHintFont(1000);
    source->tt.bottomZones = {Zone(-15, 15)};
    source->tt.topZones = {Zone(700, 20), Zone(500, 10), Zone(900, 10)};
    auto dest = MakeHintFont(1000);
    dest->tt.bottomZones = {Zone(-15, 15)};
    dest->tt.topZones = {Zone(705, 20)};
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 10, 700}}, 100);
    Store(*g, {{2, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}});

    TTH_INTERPRETER in;
    in.SetFont(dest.get());
    in.ImportProgram(source.get(), g.get(), nullptr);
    // Top zone 700 to 720 overlaps the destination's 705 to 725, so its align keeps index 0 and
    // the zone grows to 700 to 725. Zone 500 to 510 meets nothing and is added once as index 1,
    // though two commands use it. Zone 900 is not added, since no command names it.
    EXPECT_EQ(Program(*g), (std::vector<Row>{{1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {2, 0, 0}}));
    EXPECT_EQ(in.topZones.data[0].position, 700); // widened in the interpreter
    EXPECT_EQ(in.topZones.data[0].width, 25);
    EXPECT_EQ(dest->tt.topZones[0].position, 705); // the font's record stays
    ASSERT_EQ(dest->tt.topZones.size(), 2u);
    EXPECT_EQ(dest->tt.topZones[1].position, 500);
    EXPECT_EQ(dest->tt.topZones[1].name, "t: 1");
}

TEST(HintImport, TopZoneMappingSurvivesAnAddedBottomZone)
{
    // The second top align reuses the first one's mapping after a bottom zone was added.
    auto source = MakeHintFont(1000);
    source->tt.bottomZones = {Zone(-15, 15)};
    source->tt.topZones = {Zone(700, 20)};
    auto dest = MakeHintFont(1000);
    dest->tt.bottomZones = {Zone(-300, 10)};
    dest->tt.topZones = {Zone(700, 20)};
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 10, 700}, {NODE_LINE, 20, 0}}, 100);
    Store(*g, {{1, 0, 0}, {2, 1, 0}, {1, 2, 0}});
    TTH_INTERPRETER in;
    in.SetFont(dest.get());
    in.ImportProgram(source.get(), g.get(), nullptr);
    // The source's bottom zone does not meet -310 to -300 and is added as index 1, while both top
    // aligns must still map to top zone 0.
    EXPECT_EQ(Program(*g), (std::vector<Row>{{1, 0, 0}, {1, 2, 0}, {2, 1, 1}}));
    EXPECT_EQ(dest->tt.bottomZones.size(), 2u);
}

TEST(HintImport, FullZoneListsTurnAlignsIntoRounding)
{
    auto source = MakeHintFont(1000);
    source->tt.topZones = {Zone(1500, 10)};
    auto dest = MakeHintFont(1000);
    for (int16_t i = 0; i < 12; ++i)
        dest->tt.topZones.push_back(Zone(static_cast<int16_t>(100 * i), 10));
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 10, 700}}, 100);
    Store(*g, {{1, 0, 0}, {1, 1, 0}, {1, 1, 7}}); // zone 7: not in the source font
    TTH_INTERPRETER in;
    in.SetFont(dest.get());
    in.ImportProgram(source.get(), g.get(), nullptr);
    // Zone 1500 matches none of the twelve and finds no room, so its aligns become type 8 with
    // rounding mode 0. An index the source lacks ends the same way.
    EXPECT_EQ(Program(*g), (std::vector<Row>{{8, 0, 0}, {8, 1, 0}, {8, 1, 0}}));
    EXPECT_EQ(dest->tt.topZones.size(), 12u);
}

TEST(HintImport, StemsMatchByWidthAndThresholds)
{
    auto source = MakeHintFont(1000);
    source->tt.verticalStems = {Stem(80, {20, 30, 40, 50, 60}), Stem(80, {21, 30, 40, 50, 60})};
    source->tt.horizontalStems = {Stem(70, {})};
    auto dest = MakeHintFont(1000);
    dest->tt.verticalStems = {Stem(90, {}), Stem(80, {20, 30, 40, 50, 99})};
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 80, 70}}, 100);
    Store(*g, {{3, 0, 1, 0, -1}, {5, 0, 1, 1}, {3, 1, 0, 1, 0}, {4, 0, 1, 0, -1}, {4, 1, 0, -1, 0}, {6, 0, 1, 9}});
    TTH_INTERPRETER in;
    in.SetFont(dest.get());
    in.ImportProgram(source.get(), g.get(), nullptr);
    // Source stem 0 matches destination stem 1 although the last thresholds differ (60 against
    // 99). Stem 1 starts at 21 instead of 20, so it is added as index 2 and both its links share
    // it. Index 9 does not exist in the source and becomes -2, while an explicit -1 passes
    // through.
    EXPECT_EQ(Program(*g), (std::vector<Row>{{5, 0, 1, 2}, {3, 0, 1, 1, -1}, {3, 1, 0, 2, 0}, {6, 0, 1, -2}, {4, 0, 1, 0, -1}, {4, 1, 0, -1, 0}}));
    ASSERT_EQ(dest->tt.verticalStems.size(), 3u);
    EXPECT_EQ(dest->tt.verticalStems[2].thresholds[0], 21);
    ASSERT_EQ(dest->tt.horizontalStems.size(), 1u);
    EXPECT_EQ(dest->tt.horizontalStems[0].width, 70);
}
