/*
 * Checks outline queries on small squares with known answers and on the glyphs of a real font,
 * then curve flattening through a callback and the fitting of a glyph box into a device rectangle.
 * Contours are found by index and nodes by position, and the font test combines both: it walks the
 * contours of each glyph, picks the widest and counts its direction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "OutlineTestSupport.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/CURVE.h"
#include "outline/engine/TRANSFORM.h"

using namespace outlinetest;

TEST(ContourQueries, ContoursDirectionAndShape)
{
    CONTOUR c(1);
    for (auto [k, x, y] : std::vector<std::tuple<uint8_t, int, int>>{
             {NODE_MOVE, 0, 0}, {NODE_LINE, 100, 0}, {NODE_LINE, 100, 100}, {NODE_LINE, 0, 100}})
        AppendPoint(c, k, x, y);
    EXPECT_EQ(c.ContourStart(0), 0);
    // Asking for a contour past the last gives -1, which the glyph loop below uses as its end
    // condition.
    EXPECT_EQ(c.ContourStart(1), -1);
    EXPECT_EQ(c.ContourOfNode(3), 0);
    EXPECT_EQ(c.ContourOfNode(4), -1);
    // The node given need not be the contour's first; node 2 stands for the contour that contains
    // it.
    EXPECT_EQ(c.IsClockwise(2, 0), 0); // counter-clockwise with y up
    CONTOUR r(1);
    for (auto [k, x, y] : std::vector<std::tuple<uint8_t, int, int>>{
             {NODE_MOVE, 0, 0}, {NODE_LINE, 0, 100}, {NODE_LINE, 100, 100}, {NODE_LINE, 100, 0}, {NODE_MOVE, 500, 500}})
        AppendPoint(r, k, x, y);
    EXPECT_EQ(r.IsClockwise(0, 0), 1);
    EXPECT_EQ(r.IsClockwise(4, 0), 0); // a contour of one node
    EXPECT_EQ(r.ContourStart(1), 4);
    EXPECT_EQ(r.ContourOfNode(4), 1);

    // DejaVu: the widest contour of a glyph is an outer one, clockwise in
    // TrueType outlines.
    auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath());
    ASSERT_EQ(glyphs.size(), DejaVuSansGlyphCount());
    size_t outer = 0, counter = 0;
    for (const auto& g : glyphs) {
        int32_t widest = -1, width = -1;
        for (int32_t k = 0; g->ContourStart(k) >= 0; ++k) {
            const int32_t s = g->ContourStart(k), e = g->FindContourEnd(s);
            // Starting from the opposite 16-bit limits lets the first node set both values.
            int32_t lo = 32767, hi = -32768;
            for (int32_t i = s; i <= e; ++i) {
                lo = std::min<int32_t>(lo, Node::GetPoint(g->GetNode(i), 1, 0, 0).x);
                hi = std::max<int32_t>(hi, Node::GetPoint(g->GetNode(i), 1, 0, 0).x);
            }
            // One-node contours are skipped because they have no direction. The strict comparison
            // keeps the first of equally wide contours.
            if (hi - lo > width && e > s) {
                width = hi - lo;
                widest = s;
            }
        }
        // A glyph without a usable contour, such as a blank one, counts towards neither total.
        if (widest < 0)
            continue;
        (g->IsClockwise(widest, 0) ? outer : counter)++;
    }
    EXPECT_GT(outer, 5000u);
    // Fewer than one in a hundred may run the other way: with 5001 outer contours, at most 50.
    EXPECT_LT(counter * 100, outer);

    // The same outline 50 units apart is the same shape; one unit of one
    // point still is, two units are not.
    auto moved = [&](int32_t dx, int32_t nudge) {
        auto copy = std::make_unique<CONTOUR>(1);
        // Edits go to a fresh copy, so the glyph stays unchanged for the later comparisons.
        copy->Copy(*glyphs[36]);
        copy->OffsetNodes(-1, SPOINT::Make(50 + dx, 0), 0, -1);
        uint8_t* n = copy->GetNode(2);
        Node::SetPoint(n, 1, 0, 0, Node::GetPoint(n, 1, 0, 0).Add(SPOINT::Make(nudge, 0)));
        return copy;
    };
    EXPECT_EQ(glyphs[36]->SameShape(moved(0, 0).get()), 1);
    EXPECT_EQ(glyphs[36]->SameShape(moved(0, 1).get()), 1);
    EXPECT_EQ(glyphs[36]->SameShape(moved(0, 2).get()), 0);
    EXPECT_EQ(glyphs[36]->SameShape(nullptr), 0);
    EXPECT_EQ(glyphs[36]->SameShape(glyphs[37].get()), 0);
}

TEST(ContourQueries, FlattenToCallbackAndFitting)
{
    std::vector<LPOINT> pts;
    // A lambda without captures can serve as a plain function pointer, so the vector travels
    // through the context argument.
    auto collect = [](int32_t x, int32_t y, void* context) {
        static_cast<std::vector<LPOINT>*>(context)->push_back(LPOINT{x, y});
    };
    const CURVE arc({0, 0}, {0, 552}, {448, 1000}, {1000, 1000});
    arc.FlattenToCallback(collect, 1.0, &pts);
    ASSERT_GT(pts.size(), 8u);
    EXPECT_TRUE(Equals(pts.back(), arc.end));
    for (const LPOINT& p : pts) {
        // The arc is a quarter circle about (1000, 0), so each point should lie about 1000 from
        // there.
        const double r = std::hypot(p.x - 1000.0, p.y);
        EXPECT_NEAR(r, 1000, 3);
    }
    pts.clear();
    CURVE({0, 0}, {10, 0}, {20, 0}, {30, 0}).FlattenToCallback(collect, 1.0, &pts);
    EXPECT_EQ(pts.size(), 1u);

    // Zoom -1000: one unit per device unit, y flipped, box centred.
    TRANSFORM t;
    SRECT box;
    box.xMin = 0;
    box.yMin = 0;
    box.xMax = 500;
    box.yMax = 700;
    FitGlyph(t, box, -1000, LRECT::FromCoords(0, 0, 1000, 1000), false, 1000);
    EXPECT_EQ(t.sx, 1.0);
    EXPECT_EQ(t.sy, -1.0);
    EXPECT_EQ(t.MapX(0), 250);
    EXPECT_EQ(t.MapX(500), 750);
    EXPECT_EQ(t.MapY(300), 500); // the em band -400..1000 centred
    TRANSFORM fit;
    FitGlyph(fit, box, 0, LRECT::FromCoords(0, 0, 730, 1030), false, 1000);
    EXPECT_DOUBLE_EQ(fit.sx, 1.4); // 700 / 500 across, less than 1000 / 700 down
    // At 1.4 the glyph is 980 high, leaving 50 of 1030, so 25 above and below: the top maps to 25
    // and the baseline to 25 + 980 = 1005.
    EXPECT_EQ(fit.MapY(700), 25);
    EXPECT_EQ(fit.MapY(0), 1005);
    EXPECT_EQ(fit.MapX(250), 365);
}
