// TrueType contours made in memory converted into engine nodes: every run
// length, on- and off-curve points with other flag bits set, coordinates
// at the ends of the 16-bit range and a bearing shift that wraps.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/opentype/TTGlyphConvert.h"
#include "sfnt/glyfTABLE.h"

namespace {

struct Contour
{
    std::vector<TTPoint> points;
};

// The node bytes the contours should give: a move to the first on-curve
// point (or to the middle of the last and first points when none is), then
// the points round from there, lines on the curve and quadratics off it,
// each x moved by the shift as a 16-bit value.
std::vector<uint8_t> ExpectedNodes(const std::vector<Contour>& contours, int32_t shift)
{
    std::vector<uint8_t> out;
    auto put = [&out](uint8_t kind, int32_t x, int32_t y) {
        const auto ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
        out.insert(out.end(), {kind, 0, uint8_t(ux & 0xFF), uint8_t(ux >> 8), uint8_t(uy & 0xFF), uint8_t(uy >> 8)});
    };
    auto on = [](const TTPoint& p) { return (p.flags & 1) != 0; };
    for (const Contour& c : contours) {
        const size_t n = c.points.size();
        size_t start = n;
        for (size_t k = 0; k < n && start == n; ++k)
            if (on(c.points[k]))
                start = k;
        if (start == n) {
            // Halves go down.
            const TTPoint &a = c.points[n - 1], &b = c.points[0];
            put(NODE_MOVE, (int16_t(a.x + shift) + int16_t(b.x + shift)) >> 1, (a.y + b.y) >> 1);
            for (const TTPoint& p : c.points)
                put(NODE_QCURVE, p.x + shift, p.y);
            continue;
        }
        put(NODE_MOVE, c.points[start].x + shift, c.points[start].y);
        for (size_t k = 1; k < n; ++k) {
            const TTPoint& p = c.points[(start + k) % n];
            put(on(p) ? NODE_LINE : NODE_QCURVE, p.x + shift, p.y);
        }
    }
    return out;
}

} // namespace

TEST(TrueTypeGlyphConvert, PointRunsOfEveryLengthBecomeTheirNodes)
{
    std::mt19937 random(83);
    std::uniform_int_distribution<int32_t> coordinate(-32768, 32767);
    std::uniform_int_distribution<uint32_t> flagBits(0, 0xFFFFFFFFu);
    struct Case
    {
        int16_t leftSideBearing;
        int16_t xMin;
    };
    // Shifts: none, small both ways, and ones that wrap past either end.
    const Case shifts[] = {{0, 0}, {40, -3}, {-7, 120}, {32767, -32768}, {-32768, 32767}};
    for (const Case& shift : shifts)
        for (size_t length = 1; length <= 19; ++length)
            for (int32_t pattern = 0; pattern < 5; ++pattern) {
                // Patterns: random, all on, all off (a midpoint start), one
                // on-curve point last, and random after an on-curve first.
                std::vector<Contour> contours(3);
                for (size_t c = 0; c < contours.size(); ++c)
                    for (size_t k = 0; k < length + c; ++k) {
                        TTPoint p;
                        const uint32_t other = flagBits(random) & ~1u;
                        const bool onCurve = pattern == 0   ? (flagBits(random) & 1) != 0
                                             : pattern == 1 ? true
                                             : pattern == 2 ? false
                                             : pattern == 3 ? k + 1 == length + c
                                                            : k == 0 || (flagBits(random) & 1) != 0;
                        p.flags = other | (onCurve ? 1u : 0u);
                        p.x = int16_t(coordinate(random));
                        p.y = int16_t(coordinate(random));
                        contours[c].points.push_back(p);
                    }
                TTGLYPH tg(kGlyphSimple, shift.xMin, -100, 500, 700);
                tg.unitsPerEm = TTGLYPH::TargetUnitsPerEm;
                tg.leftSideBearing = shift.leftSideBearing;
                tg.advanceWidth = 600;
                for (const Contour& c : contours)
                    tg.AddContour(c.points.data(), int32_t(c.points.size()));
                const int32_t s = shift.leftSideBearing - shift.xMin;
                const std::vector<uint8_t> expected = ExpectedNodes(contours, s);
                const std::unique_ptr<GLYPH> glyph = ConvertTrueTypeGlyph(&tg, 1.0);
                ASSERT_NE(glyph, nullptr);
                const std::vector<uint8_t> nodes(glyph->buffer, glyph->buffer + glyph->used);
                EXPECT_EQ(nodes, expected) << "shift " << s << " length " << length << " pattern " << pattern;
                EXPECT_EQ(glyph->count, int32_t(expected.size() / 6));
            }
}
