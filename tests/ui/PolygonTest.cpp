/*
 * Checks the geometry of CContour, the distance to a segment and the growth of the point array on
 * small shapes whose answers can be worked out by hand. The helpers put points straight into
 * m_points, which leaves the cached m_bounds and m_area alone; GetBounds and GetArea fill those on
 * demand. The order of calls therefore matters: points added after a nonzero result was cached do
 * not change it. An all-zero rectangle or a zero area stands for "not computed yet".
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "ui/canvas/CContour.h"

namespace {

CContour MakeContour(std::initializer_list<CPoint> points)
{
    CContour c;
    // Grow only reserves room; the count rises with each Add. The points are given in outline
    // order and the closing edge from last to first is implied.
    c.m_points.Grow(static_cast<int32_t>(points.size()));
    for (const CPoint& p : points)
        c.m_points.Add(p);
    return c;
}

// Corners run clockwise on screen, which gives a negative area.
CContour Square() { return MakeContour({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

// A U open at the bottom: the notch spans x 10..20, y 10..30.
CContour UShape()
{
    return MakeContour({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
}

// Two squares that touch at the corner (10, 10), drawn as one outline.
CContour TouchingSquares() { return MakeContour({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}); }

// The left and right corners share the row of the centre, y = 10, so a horizontal ray from the
// centre meets a vertex.
CContour Diamond() { return MakeContour({{10, 0}, {20, 10}, {10, 20}, {0, 10}}); }

// Takes left, top, right, bottom. A failure is reported at the lines in here, not at the caller's.
void ExpectRect(const CRect& r, int l, int t, int rt, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}

} // namespace

// Right and bottom lie one past the largest coordinate, so the single point (3, 4) gives a 1 x 1
// rectangle and the square from 0 to 10 is 11 wide. No points give all zeros.
TEST(Polygon, BoundsOfOnePointAndOfSquare)
{
    CContour one = MakeContour({{3, 4}});
    ExpectRect(one.GetBounds(), 3, 4, 4, 5);
    CContour sq = Square();
    ExpectRect(sq.GetBounds(), 0, 0, 11, 11);
    CContour none;
    ExpectRect(none.GetBounds(), 0, 0, 0, 0);
}

TEST(Polygon, BoundsAreCachedUntilEmptied)
{
    CContour c = Square();
    ExpectRect(c.GetBounds(), 0, 0, 11, 11);
    c.m_points.Add(CPoint{50, 50});
    ExpectRect(c.GetBounds(), 0, 0, 11, 11); // points added later do not refresh it
    // Empty clears the cached bounds along with the points, so the next GetBounds computes afresh.
    c.Empty();
    EXPECT_EQ(c.m_points.GetCount(), 0);
    ExpectRect(c.m_bounds, 0, 0, 0, 0);
    c.m_points.Add(CPoint{-2, 7});
    ExpectRect(c.GetBounds(), -2, 7, -1, 8);
}

TEST(Polygon, OffsetMovesPointsAndCachedBounds)
{
    CContour c = Square();
    c.GetBounds();
    c.Offset(2, 3);
    ExpectRect(c.m_bounds, 2, 3, 13, 14);
    EXPECT_EQ(c.m_points[2].x, 12);
    EXPECT_EQ(c.m_points[2].y, 13);
    // Uncomputed bounds stay uncomputed and come out right later.
    CContour d = Square();
    d.Offset(-5, 1);
    // Offset must leave all-zero bounds alone: shifted by (-5, 1) they would no longer read as not
    // computed.
    ExpectRect(d.m_bounds, 0, 0, 0, 0);
    ExpectRect(d.GetBounds(), -5, 1, 6, 12);
}

struct ContainsCase
{
    const char* shape;
    CPoint p;
    // 1 inside or on the outline, 0 outside. For the square (10, 10) counts as inside and (11, 5)
    // does not, although the bounds reach to 11.
    int inside;
};

TEST(Polygon, ContainsTable)
{
    const ContainsCase cases[] = {
        {"square", {5, 5}, 1},     {"square", {0, 5}, 1},      {"square", {10, 10}, 1},  {"square", {11, 5}, 0},
        {"square", {0, 0}, 1},     {"square", {10, 0}, 1},     {"square", {5, 10}, 1},   {"square", {5, -1}, 0},
        {"square", {-1, 5}, 0},    {"square", {10, 5}, 1},     {"square", {9, 9}, 1},
        // Concave: the notch is outside, the arms and base inside.
        {"u", {15, 20}, 0},        {"u", {5, 20}, 1},          {"u", {25, 20}, 1},       {"u", {15, 5}, 1},
        {"u", {15, 10}, 1},        {"u", {15, 30}, 0},         {"u", {20, 20}, 1},       {"u", {10, 25}, 1},
        {"u", {19, 29}, 0},        {"u", {11, 11}, 0},
        // Self-touching at (10, 10).
        {"touch", {5, 5}, 1},      {"touch", {15, 15}, 1},     {"touch", {15, 5}, 0},    {"touch", {5, 15}, 0},
        {"touch", {10, 10}, 1},    {"touch", {20, 15}, 1},
        // Rays through vertices.
        {"diamond", {5, 10}, 1},   {"diamond", {15, 10}, 1},   {"diamond", {10, 10}, 1}, {"diamond", {0, 10}, 1},
        {"diamond", {20, 10}, 1},  {"diamond", {1, 1}, 0},     {"diamond", {19, 19}, 0}, {"diamond", {10, 0}, 1},
        {"diamond", {15, 5}, 1},   {"diamond", {16, 5}, 0},
    };
    for (const ContainsCase& c : cases) {
        // A name that matches none of the three falls through to the diamond, so a misspelt shape
        // would be tested against the wrong outline.
        CContour contour = std::string(c.shape) == "square" ? Square()
                           : std::string(c.shape) == "u"    ? UShape()
                           : std::string(c.shape) == "touch" ? TouchingSquares()
                                                             : Diamond();
        EXPECT_EQ(contour.Contains(c.p), c.inside) << c.shape << " (" << c.p.x << ", " << c.p.y << ")";
    }
    CContour empty;
    EXPECT_EQ(empty.Contains({0, 0}), 0);
}

TEST(Polygon, DistanceToSegmentTable)
{
    struct Case
    {
        CPoint a, b, p;
        // Whole pixels, rounded down. Beyond an end of the segment the distance is to that end:
        // (-4, 3) is 5 from (0, 0). A segment of one point works the same way. In the last case
        // the length is 4,000,000,000 and its square, 1.6e19, exceeds even a signed 64-bit
        // integer.
        int32_t d;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, 3}, 3},   {{0, 0}, {10, 0}, {-4, 3}, 5}, {{0, 0}, {10, 0}, {13, 4}, 5},
        {{0, 0}, {10, 0}, {7, 0}, 0},   {{3, 3}, {3, 3}, {6, 7}, 5},   {{0, 0}, {0, 10}, {-2, 5}, 2},
        {{0, 0}, {10, 10}, {0, 10}, 7}, // 100 / 14 (the length's root is truncated)
        {{0, 0}, {10, 0}, {10, 9}, 9},  {{0, 0}, {3, 4}, {3, 0}, 2},   // 12 / 5
        // Far-apart points do not overflow.
        {{-2000000000, 0}, {2000000000, 0}, {0, 1000}, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DistanceToSegment(c.a, c.b, c.p), c.d) << c.p.x << "," << c.p.y;
}

TEST(Polygon, DistanceToContour)
{
    CContour sq = Square();
    // The distance has no sign: it is measured to the outline from inside and outside alike. (13,
    // 14) is nearest to the corner (10, 10), 3 across and 4 down, hence 5.
    EXPECT_EQ(sq.DistanceTo({5, 5}), 5);
    EXPECT_EQ(sq.DistanceTo({5, 2}), 2);
    EXPECT_EQ(sq.DistanceTo({13, 14}), 5);
    EXPECT_EQ(sq.DistanceTo({0, 7}), 0);
    EXPECT_EQ(sq.DistanceTo({-3, 5}), 3);
    CContour u = UShape();
    EXPECT_EQ(u.DistanceTo({15, 25}), 5); // nearest is a notch wall
    CContour empty;
    // No points give 0, the same answer as a point on the outline.
    EXPECT_EQ(empty.DistanceTo({4, 4}), 0);
    CContour one = MakeContour({{1, 1}});
    EXPECT_EQ(one.DistanceTo({4, 5}), 5);
}

TEST(Polygon, AreaIsSignedAndCached)
{
    CContour sq = Square();
    EXPECT_EQ(sq.GetArea(), -100); // clockwise on screen (y down)
    EXPECT_EQ(sq.m_area, -100);
    CContour rev = MakeContour({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    EXPECT_EQ(rev.GetArea(), 100);
    CContour u = UShape();
    // The full 30 x 30 square less the 10 x 20 notch.
    EXPECT_EQ(u.GetArea(), -(900 - 200));
    CContour tri = MakeContour({{0, 0}, {3, 0}, {0, 3}});
    // The doubled area is halved with truncation toward zero, so -4.5 becomes -4, not -5.
    EXPECT_EQ(tri.GetArea(), -4); // -9 / 2
    // A zero area is not cached: it is recomputed once points exist.
    CContour grow = MakeContour({{0, 0}, {4, 0}});
    EXPECT_EQ(grow.GetArea(), 0);
    grow.m_points.Add(CPoint{4, 4});
    EXPECT_EQ(grow.GetArea(), -8);
}

TEST(Polygon, AssignmentCopiesCachesAndPoints)
{
    CContour a = UShape();
    a.GetBounds();
    a.GetArea();
    CContour b = MakeContour({{1, 1}, {2, 2}});
    // The target already holds two points, so assignment has to replace them rather than add to
    // them.
    b = a;
    EXPECT_EQ(b.m_points.GetCount(), 8);
    EXPECT_EQ(b.m_points.GetCapacity(), 8); // shrunk to the count
    EXPECT_EQ(b.m_points[4].x, 20);
    EXPECT_EQ(b.m_area, a.m_area);
    ExpectRect(b.m_bounds, 0, 0, 31, 31);
    b.Offset(1, 1);
    EXPECT_EQ(a.m_points[0].x, 0); // a copy, not a share
    CContour empty;
    b = empty;
    EXPECT_EQ(b.m_points.GetCount(), 0);
    // Assigning an empty contour also gives up the storage held before.
    EXPECT_EQ(b.m_points.GetData(), nullptr);
}

TEST(Polygon, PointArrayGrowth)
{
    ARRAY<CPoint> points(10, 10);
    EXPECT_EQ(points.GetCapacity(), 10);
    points.Grow(11);
    // Growth takes the larger of the need and the capacity plus one step: 11 gives 10 + 10 = 20,
    // while 35 exceeds 20 + 10 and is taken exactly.
    EXPECT_EQ(points.GetCapacity(), 20);
    points.Grow(35);
    EXPECT_EQ(points.GetCapacity(), 35);
    CContour c;
    EXPECT_EQ(c.m_points.GetStep(), 10);
    // A new contour allocates nothing until it gets points.
    EXPECT_EQ(c.m_points.GetCapacity(), 0);
}
