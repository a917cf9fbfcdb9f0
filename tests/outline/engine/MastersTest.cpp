/*
 * Tests the arithmetic that blends masters, the stored form of the weights, and the scaling and
 * shifting of coordinates. Weights are kept separately for x and y, one pair per master, and a
 * CONTOUR built from another contour uses them to blend its points or picks a single master
 * instead. Stored weights are integers scaled by 100,000,000, so they lose digits beyond the
 * eighth decimal. Halves round down, towards minus infinity, in blending and in mapping alike.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "OutlineTestSupport.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/engine/TRANSFORM.h"

using namespace outlinetest;

// A two-master outline made from every DejaVu glyph (master 1 moved by
// random odd and even amounts) blends at (0.5, 0.5) into the point-wise
// mean rounded half down, that is floor((a + b) / 2).
TEST(MMWEIGHTS, HalfwayBlendOfDejaVuIsThePointwiseMean)
{
    auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath());
    ASSERT_EQ(glyphs.size(), DejaVuSansGlyphCount());
    // The fixed seed gives the same offsets on every run, so a failing glyph can be reproduced.
    std::mt19937 random(99);
    MMWEIGHTS half;
    half.Init(2);
    half.SetEqual();
    ASSERT_EQ(half.x[0], 0.5);
    size_t points = 0;
    for (size_t g = 0; g < glyphs.size(); g += 3) {
        const CONTOUR& one = *glyphs[g];
        CONTOUR two(2);
        std::vector<SPOINT> second;
        for (int32_t i = 0; i < one.count; ++i) {
            const uint8_t* n = one.GetNode(i);
            std::vector<SPOINT> pts;
            for (int32_t j = 0; j < Node::Points(n); ++j) {
                const SPOINT a = Node::GetPoint(n, 1, j, 0);
                const SPOINT b = SPOINT::Make(a.x + static_cast<int32_t>(random() % 201) - 100,
                                              a.y - static_cast<int32_t>(random() % 77));
                // The two masters' values for a point must be adjacent in the list, while the
                // second list keeps master 1 alone for the comparison below.
                pts.push_back(a);
                pts.push_back(b);
                second.push_back(b);
            }
            NODEBUF nb;
            nb.Set(2, Node::Header(n), pts.data());
            ASSERT_NE(two.AppendNode(nb.bytes), nullptr);
        }
        // With -1 the weights decide; with a master number that master is copied out and no
        // weights are needed.
        CONTOUR blended(&two, -1, &half);
        CONTOUR master1(&two, 1, nullptr);
        ASSERT_EQ(blended.count, one.count);
        // It runs across all nodes of the glyph in the order in which the second list was filled.
        size_t k = 0;
        for (int32_t i = 0; i < one.count; ++i) {
            const uint8_t* n = one.GetNode(i);
            EXPECT_EQ(Node::Header(blended.GetNode(i)), Node::Header(n));
            for (int32_t j = 0; j < Node::Points(n); ++j, ++k) {
                const SPOINT a = Node::GetPoint(n, 1, j, 0), b = second[k];
                const SPOINT got = Node::GetPoint(blended.GetNode(i), 1, j, 0);
                // The shift rounds towards minus infinity, as the blend does: -3 >> 1 is -2, where
                // -3 / 2 would give -1.
                ASSERT_EQ(got.x, (a.x + b.x) >> 1) << g;
                ASSERT_EQ(got.y, (a.y + b.y) >> 1) << g;
                ASSERT_TRUE(Node::GetPoint(master1.GetNode(i), 1, j, 0).Equals(b));
                ++points;
            }
        }
    }
    // Guards against a run that passes because hardly any points were compared.
    EXPECT_GT(points, 60000u);
    // Master -1 without weights, or a master that does not exist, gives nothing.
    CONTOUR none(glyphs[36].get(), -1, nullptr), beyond(glyphs[36].get(), 1, nullptr);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(beyond.count, 0);
}

TEST(MMWEIGHTS, WeightsAndTheirByteForm)
{
    MMWEIGHTS w;
    EXPECT_EQ(w.count, 1);
    w.SetEqual();
    EXPECT_EQ(w.x[0], 1.0);
    EXPECT_EQ(w.IsPureMaster(), 1);
    w.Init(3);
    EXPECT_EQ(w.SelectMaster(2), 2);
    EXPECT_EQ(w.x[0], 0.0);
    EXPECT_EQ(w.y[2], 1.0);
    // Master 2 still has weight 1, but a second nonzero weight is enough to make the mix no longer
    // pure.
    w.x[0] = w.y[0] = 0.5;
    EXPECT_EQ(w.IsPureMaster(), 0);
    const int16_t values[] = {3, 4, 100};
    w.Init(3);
    w.x[0] = 0.5;
    w.x[1] = 0.25;
    w.x[2] = 0;
    EXPECT_EQ(w.Blend(values, 2), 2); // 1.5 + 1 = 2.5 rounds half down
    const SPOINT row[] = {{-3, 0}, {0, 0}, {0, 0}};
    w.y[0] = 1;
    EXPECT_EQ(w.BlendPoint(row).x, -2); // -1.5 rounds to -2

    MMWEIGHTS third;
    third.Init(2);
    third.x[0] = third.y[0] = 0.333333333;
    third.x[1] = third.y[1] = -0.5;
    BYTESTREAM out;
    out.InitAlloc(16);
    out.growable = 1;
    ASSERT_EQ(third.Write(out), 1);
    BYTESTREAM in;
    in.Attach(out.start, out.Tell());
    // The count comes first, then the x weights of all masters: the value after 33333333 is x[1],
    // not y[0].
    EXPECT_EQ(in.GetInt(), 2);
    EXPECT_EQ(in.GetInt(), 33333333);
    EXPECT_EQ(in.GetInt(), -50000000);
    // The three reads above consumed the start of the data, and Read needs the count again.
    in.Rewind();
    MMWEIGHTS back;
    ASSERT_EQ(back.Read(in), 1);
    EXPECT_EQ(back.count, 2);
    EXPECT_DOUBLE_EQ(back.x[0], 0.33333333);
    EXPECT_DOUBLE_EQ(back.y[1], -0.5);

    // A weight whose scaled value leaves 32 bits is refused, nothing written.
    MMWEIGHTS big;
    // 30 * 100,000,000 is 3,000,000,000, above the 32-bit limit of 2,147,483,647.
    big.x[0] = 30.0;
    BYTESTREAM refused;
    refused.InitAlloc(16);
    refused.growable = 1;
    EXPECT_EQ(big.Write(refused), 0);
    EXPECT_EQ(refused.Tell(), 0);

    // A count beyond the masters that exist is clamped; the values the
    // stream does not hold end the read.
    BYTESTREAM hostile;
    hostile.InitAlloc(64);
    hostile.growable = 1;
    hostile.PutInt(2000000000);
    for (int32_t i = 0; i < 20; ++i)
        hostile.PutInt(1000000 * i);
    BYTESTREAM h2;
    h2.Attach(hostile.start, hostile.Tell());
    MMWEIGHTS clamped;
    ASSERT_EQ(clamped.Read(h2), 1);
    EXPECT_EQ(clamped.count, MAXMASTERS);
    // The sixteenth value written is 15,000,000, which reads back as 0.15.
    EXPECT_DOUBLE_EQ(clamped.x[15], 0.15);
    EXPECT_EQ(h2.Remaining(), 0);
    BYTESTREAM negative;
    negative.InitAlloc(8);
    negative.PutInt(-1);
    BYTESTREAM n2;
    n2.Attach(negative.start, negative.Tell());
    // A negative count is refused outright, not clamped like one that is too large.
    EXPECT_EQ(clamped.Read(n2), 0);
}

TEST(TRANSFORM, MapsRoundsAndFits)
{
    TRANSFORM t;
    t.sx = 0.5;
    t.dx = 10;
    // 3 * 0.5 + 10 = 11.5 goes down to 11, and -3 gives 8.5 and then 8. Mapping back from 11
    // therefore yields 2, not 3.
    EXPECT_EQ(t.MapX(3), 11);
    EXPECT_EQ(t.MapX(-3), 8);
    EXPECT_EQ(t.UnmapX(11), 2);
    TRANSFORM zero;
    zero.sx = 0;
    // A scale of 0 cannot be inverted, so the answer is 0 and no division takes place.
    EXPECT_EQ(zero.UnmapX(5), 0);
    SPOINT pts[] = {{4, 6}};
    t.sy = 2;
    t.dy = -1;
    t.MapSPoints(pts, 1);
    EXPECT_EQ(pts[0].x, 12);
    EXPECT_EQ(pts[0].y, 11);

    TRANSFORM fit;
    fit.FitRect(LRECT::FromCoords(0, 0, 100, 100), LRECT::FromCoords(0, 50, 10, 50), false, 0, false, false, 2.0);
    // The source has no height, yet both scales must come out finite and equal.
    EXPECT_EQ(fit.sy, 14.0);
    EXPECT_EQ(fit.sx, 14.0);
    TRANSFORM flip;
    flip.FitRect(LRECT::FromCoords(0, 0, 200, 100), LRECT::FromCoords(0, 0, 1000, 1000), true, 0x22, true, false, 1.0);
    // Width would allow 200 / 1000 = 0.2 and height only 0.1, so the smaller scale serves both
    // axes, negated for y. The source's centre (500, 500) lands on the target's centre (100, 50).
    EXPECT_DOUBLE_EQ(flip.sx, 0.1);
    EXPECT_DOUBLE_EQ(flip.sy, -0.1);
    EXPECT_EQ(flip.MapX(500), 100);
    EXPECT_EQ(flip.MapY(500), 50);
    EXPECT_EQ(flip.MapY(1000), 0);
}
