/*
 * Pins down the edge cases of the integer and floating-point geometry helpers: which way halves
 * round, when boxes count as empty, and whether end points belong to a segment. The cases use
 * small numbers that can be checked by hand. Callers depend on these exact answers, so a changed
 * expectation here means changed outlines elsewhere.
 */
#include <gtest/gtest.h>

#include "outline/engine/Geometry.h"

TEST(Geometry, RoundingHalvesGoDown)
{
    // Halves go toward minus infinity, not toward zero, the same as ceil(v - 0.5): -0.5 gives -1
    // and 0.5 gives 0.
    struct { double v; double r; } cases[] = {{0.5, 0}, {1.5, 1}, {-0.5, -1}, {-1.5, -2}, {2.5, 2}, {-2.5, -3}, {0.51, 1}};
    for (auto c : cases)
        EXPECT_EQ(RoundNearestHalfDown(c.v), c.r) << c.v;
}

TEST(Geometry, BoxesAndEmptiness)
{
    SRECT s;
    EXPECT_TRUE(s.IsEmpty());
    s.AddPoint(SPOINT{3, 4});
    EXPECT_EQ(s.xMin, 3);
    EXPECT_EQ(s.yMax, 4);
    EXPECT_FALSE(s.IsEmpty());

    LRECT a = LRECT::FromCoords(0, 0, 10, 10), b = LRECT::FromCoords(10, 2, 20, 5);
    // Boxes that share only an edge meet in a box of zero width, which is not empty. Without any
    // contact the result is the inverted box with its minimum above its maximum.
    LRECT edge = a;
    edge.Intersect(b);
    EXPECT_EQ(edge.xMin, 10);
    EXPECT_EQ(edge.xMax, 10);
    EXPECT_FALSE(edge.IsEmpty());
    LRECT none = a;
    none.Intersect(LRECT::FromCoords(11, 0, 12, 1));
    EXPECT_EQ(none.xMin, 2147483647);
    EXPECT_EQ(none.xMax, -2147483647);
}

TEST(Geometry, SegmentCrossings)
{
    VECTOR a{{0, 0}, {10, 0}};
    VECTOR b{{10, 0}, {10, 10}};
    DPOINT p;
    double u = -1;
    // The end point belongs to the segment, so a crossing at u = 1 counts.
    EXPECT_TRUE(a.Intersect(b, &p, &u));
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(p.x, 10.0);
    VECTOR c{{5, 0}, {15, 0}}; // collinear overlap
    EXPECT_FALSE(a.Intersect(c, &p, &u));
    VECTOR d{{5, -5}, {5, 5}};
    EXPECT_TRUE(a.Intersect(d, &p, &u));
    EXPECT_DOUBLE_EQ(u, 0.5);

    int32_t x = 0;
    VECTOR h{{3, 7}, {9, 7}};
    // A level segment has no single x at its height; the start point's is given.
    EXPECT_TRUE(h.XAtY(7, x));
    EXPECT_EQ(x, 3);
    EXPECT_FALSE(h.XAtY(8, x));
    VECTOR s{{0, 0}, {10, 20}};
    EXPECT_TRUE(s.XAtY(5, x));
    EXPECT_EQ(x, 2); // 2.5 rounds down
}

TEST(Geometry, HitTestsAndSmallOperations)
{
    HITRECORD r;
    r.Init(0, 0, 5);
    VECTOR v{{0, 0}, {10, 0}};
    EXPECT_FALSE(v.HitTest(r)); // projection on the start point
    // The point lies 3 from the line, within the reach of 5, and projects to 5 / 10.
    r.Init(5, 3, 5);
    EXPECT_TRUE(v.HitTest(r));
    EXPECT_DOUBLE_EQ(r.foundParameter, 0.5);
    EXPECT_EQ(r.counter, 1);

    double roots[2];
    EXPECT_EQ(SolveQuadraticUnit(1, -0.5 + 0.25 * -1 + 0.5 - 0.25, 0, roots), SolveQuadraticUnit(1, -0.25, 0, roots));
    // (t + 0.5)(t - 0.25) = t^2 + 0.25t - 0.125
    EXPECT_EQ(SolveQuadraticUnit(1, 0.25, -0.125, roots), 1);
    EXPECT_DOUBLE_EQ(roots[0], 0.25);
    // (t - 0.25)(t - 1.5) = t^2 - 1.75t + 0.375
    EXPECT_EQ(SolveQuadraticUnit(1, -1.75, 0.375, roots), 1);
    EXPECT_DOUBLE_EQ(roots[0], 0.25);

    EXPECT_TRUE(SPOINT::NearlyParallel(SPOINT{1, 0}, SPOINT{-1, 0}));
    SPOINT out;
    SPOINT::SlantAbout(out, SPOINT{1, 1}, 0.6, 0, DPOINT{0, 0});
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 1);

    NODEPAIR np;
    // Deleting 2 items from 5 on takes 6 away, so the result is true and the pair stays as it was.
    // With 4 and 9 both survive, and 9 becomes 7.
    np.first = 6;
    np.second = 9;
    EXPECT_TRUE(np.ShiftForDelete(5, 2));
    np.first = 4;
    EXPECT_FALSE(np.ShiftForDelete(5, 2));
    EXPECT_EQ(np.first, 4);
    EXPECT_EQ(np.second, 7);

    EXPECT_EQ(DivRound(7, 2), 4);
    EXPECT_EQ(DivRound(7, 0), 0);
    // The result is wider than 16 bits, as 32768 does not fit in int16_t.
    EXPECT_EQ(Abs16(-32768), 32768);
    // The ends may come in either order, and touching at 5 counts as overlap.
    EXPECT_EQ(IntervalsOverlap(5, 1, 5, 9), 1);
    EXPECT_EQ(IntervalsOverlap(0, 1, 2, 3), 0);
    EXPECT_EQ(StepSizeForIndex(6), 128);
    EXPECT_EQ(StepSizeForIndex(7), 32);
    // 16-bit arithmetic wraps.
    SPOINT big{32767, 0};
    EXPECT_EQ(big.Sub(SPOINT{-1, 0}).x, -32768);
}
