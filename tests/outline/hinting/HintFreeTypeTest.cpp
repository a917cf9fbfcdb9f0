// The simulator against FreeType's TrueType interpreter: small fonts built
// with fontTools carry the instructions that do what each visual command
// does; FreeType hints them (classic interpreter) and every outline point
// must land where the simulator puts it, at 9 to 24 pixels per em.
//
// At 2048 units per em with coordinates on multiples of 32 units, scaling is
// exact in 26.6 for every size: the two sides round exact halves of a scaled
// coordinate differently (the simulator halves down, FreeType away from
// zero), and that is not what these tests compare.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "HintCompiler.h"
#include "HintTestSupport.h"
#include "outline/hinting/TTH_INTERPRETER.h"
#include "outline/hinting/TTH_TYPED_COMMANDS.h"

using namespace hintft;

namespace {

std::unique_ptr<GLYPH> GlyphOf(const Contours& contours, int16_t advance)
{
    auto g = MakeHintGlyph({}, advance);
    for (const auto& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            NODEBUF nb;
            SPOINT p{c[i].x, c[i].y};
            nb.Set(1, i == 0 ? NODE_MOVE : (c[i].on ? NODE_LINE : NODE_QCURVE), &p);
            g->AppendNode(nb.bytes);
        }
    return g;
}

const Contours kGlyph = {
    {{96, 0, true}, {640, 0, true}, {800, 192, false}, {800, 608, true}, {640, 800, false}, {96, 800, true}, {-64, 416, false}},
    {{288, 224, true}, {544, 224, true}, {544, 576, true}, {288, 576, true}},
    {{1024, 0, true}, {1184, 0, true}, {1184, 1472, true}, {1024, 1472, true}},
};

TTH_COMMAND* FinalDelta(bool horizontal, int32_t point, int32_t shift, int32_t first, int32_t last)
{
    TTH_COMMAND* c = horizontal ? static_cast<TTH_COMMAND*>(new TTH_COMMAND_FINALDELTAH) : new TTH_COMMAND_FINALDELTAV;
    c->parameters[0] = point;
    c->parameters[1] = shift;
    c->parameters[2] = first;
    c->parameters[3] = last;
    return c;
}

// Zones and stems in multiples of 32 units, so that they scale exactly too.
// Bottom zones: the baseline (48 units deep, a pixel from 43 ppem) and one at
// 224 (96 deep: a pixel from 22 ppem); top zones at 800 and 1472 (96 and 0
// high), with corrections at some sizes. Horizontal stems of 224 (scaled)
// and 192 (2 pixels from 14 ppem, 3 from 20); vertical stems of 160 (2
// pixels from 16 ppem) and 256 (scaled).
void ZonesAndStems(FONT& font)
{
    TTINFO& tt = font.tt;
    const int16_t zones[4][2] = {{0, 48}, {224, 96}, {800, 96}, {1472, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        ZONE z;
        z.position = zones[i][0];
        z.width = zones[i][1];
        (i < 2 ? tt.bottomZones : tt.topZones).push_back(z);
    }
    for (const auto& [zone, ppem, delta] : {std::tuple{0, 10, -4}, {0, 11, 4}, {2, 12, 4}, {2, 13, -3}, {2, 20, 8},
                                            {3, 9, -8}, {3, 17, 4}, {3, 18, -4}, {1, 23, -4}})
        tt.zoneDeltas.push_back(ZONEDELTA{static_cast<int16_t>(zone), static_cast<int16_t>(ppem), static_cast<int16_t>(delta)});
    STEM h1, h2, v1, v2;
    h1.width = 224;
    h2.width = 192;
    h2.thresholds = {14, 20, 30, 40, 50};
    v1.width = 160;
    v1.thresholds = {16, 26, 36, 46, 56};
    v2.width = 256;
    tt.horizontalStems = {h1, h2};
    tt.verticalStems = {v1, v2};
}

void ExpectSameAsFreeType(std::vector<TTH_COMMAND*> program, bool withZonesAndStems = false)
{
    auto font = MakeHintFont(2048);
    if (withZonesAndStems)
        ZonesAndStems(*font);
    auto g = GlyphOf(kGlyph, 1300);
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    for (TTH_COMMAND* c : program)
        in.AppendCommand(c);
    Compiler compiler;
    compiler.Compile(in, *font);
    const auto freetype = FreeTypePoints(kGlyph, 1300, compiler);
    ASSERT_EQ(freetype.size(), 16u);
    for (const auto& row : freetype) {
        const int32_t size = row[0];
        in.Run(size, 0);
        const int32_t n = in.currentPoints.count - 2; // without the phantom points
        ASSERT_EQ(static_cast<int32_t>(row.size()), 1 + 2 * n);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(in.currentPoints.data[i].x, row[1 + 2 * i]) << "x of point " << i << " at " << size << " ppem";
            EXPECT_EQ(in.currentPoints.data[i].y, row[2 + 2 * i]) << "y of point " << i << " at " << size << " ppem";
        }
    }
}

} // namespace

TEST(HintFreeType, RoundingModesAndInterpolationOfUntouchedPoints)
{
    ExpectSameAsFreeType({
        new TTH_COMMAND_ALIGNV(3, kRoundGrid),
        new TTH_COMMAND_ALIGNV(5, kRoundDown),
        new TTH_COMMAND_ALIGNH(1, kRoundUp),
        new TTH_COMMAND_ALIGNH(6, kRoundHalfGrid),
        new TTH_COMMAND_ALIGNV(12, kRoundDoubleGrid),
        new TTH_COMMAND_ALIGNH(13, kRoundGrid),
        new TTH_COMMAND_ALIGNV(8, -1),
        new TTH_COMMAND_ALIGNH(9, kRoundHalfGrid),
    });
}

TEST(HintFreeType, LinksAndInterpolations)
{
    ExpectSameAsFreeType({
        new TTH_COMMAND_ALIGNH(0, kRoundGrid),
        new TTH_COMMAND_SINGLELINKH(0, 1, -1, kRoundGrid),
        new TTH_COMMAND_SINGLELINKH(0, 3, -2, -1),
        new TTH_COMMAND_ALIGNV(7, kRoundGrid),
        new TTH_COMMAND_SINGLELINKV(7, 9, -2, kRoundHalfGrid),
        new TTH_COMMAND_ALIGNH(11, kRoundGrid),
        new TTH_COMMAND_SINGLELINKH(11, 12, -2, -1),
        new TTH_COMMAND_INTERPOLATEH(8, 0, 3, -1),
        new TTH_COMMAND_ALIGNV(0, kRoundGrid),
        new TTH_COMMAND_ALIGNV(3, kRoundUp),
        new TTH_COMMAND_INTERPOLATEV(6, 0, 3, kRoundGrid),
    });
}

TEST(HintFreeType, MiddleAndFinalDeltas)
{
    ExpectSameAsFreeType({
        new TTH_COMMAND_ALIGNV(0, kRoundGrid),
        new TTH_COMMAND_ALIGNV(3, kRoundGrid),
        new TTH_COMMAND_MIDDLEDELTAV(5, 5, 10, 14),
        new TTH_COMMAND_MIDDLEDELTAH(1, -3, 12, 20),
        new TTH_COMMAND_ALIGNH(12, kRoundGrid),
        FinalDelta(false, 2, 2, 9, 16),
        FinalDelta(true, 6, -8, 20, 24),
    });
}

TEST(HintFreeType, ZoneAlignmentsWithTheirCorrections)
{
    ExpectSameAsFreeType({
        new TTH_COMMAND_ALIGNBOTTOM(0, 0),
        new TTH_COMMAND_ALIGNBOTTOM(7, 1),
        new TTH_COMMAND_ALIGNTOP(5, 0),
        new TTH_COMMAND_ALIGNTOP(13, 1),
        new TTH_COMMAND_ALIGNBOTTOM(11, 0),
        new TTH_COMMAND_ALIGNTOP(9, 0),
    }, true);
}

TEST(HintFreeType, SingleLinksToStemsWithThresholds)
{
    ExpectSameAsFreeType({
        new TTH_COMMAND_ALIGNH(11, kRoundGrid),
        new TTH_COMMAND_SINGLELINKH(11, 12, 0, -1),  // 160 units, stepped
        new TTH_COMMAND_ALIGNH(7, kRoundGrid),
        new TTH_COMMAND_SINGLELINKH(7, 8, 1, -1),    // 256 units, scaled
        new TTH_COMMAND_SINGLELINKH(8, 3, 0, -1),    // 256 units against 160: rounded
        new TTH_COMMAND_ALIGNBOTTOM(0, 0),
        new TTH_COMMAND_SINGLELINKV(0, 7, 0, -1),    // 224 units, scaled
        new TTH_COMMAND_SINGLELINKV(7, 3, 1, kRoundHalfGrid), // 384 units against 192: rounded
        new TTH_COMMAND_ALIGNTOP(5, 0),
        new TTH_COMMAND_SINGLELINKV(5, 10, 1, -1),   // 224 units against 192, stepped
    }, true);
}

TEST(HintFreeType, DoubleLinks)
{
    ExpectSameAsFreeType({
        new TTH_COMMAND_DOUBLELINKH(11, 12, 0),  // stepped stem
        new TTH_COMMAND_DOUBLELINKH(7, 8, 1),    // scaled stem
        new TTH_COMMAND_DOUBLELINKH(0, 1, -1),   // no stem, distance rounded
        new TTH_COMMAND_DOUBLELINKH(5, 3, -2),
        new TTH_COMMAND_DOUBLELINKV(0, 7, 0),
        new TTH_COMMAND_DOUBLELINKV(10, 5, 1),   // reversed order, stepped stem
        new TTH_COMMAND_DOUBLELINKV(11, 13, -1),
        new TTH_COMMAND_DOUBLELINKV(8, 9, -2),
    }, true);
}
