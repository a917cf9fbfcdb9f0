/*
 * Checks cubic curves and quadratic splines against values worked out by hand, and against
 * relations or a separate script where the results are too many to list. Two helpers turn callback
 * and buffer output into comparable values: the intervals of a split, and the step number of the
 * last flattened point. The large flattening test works in stages: curves are flattened and
 * recorded as text, the text goes to a temporary file, and a script reads it and must print the
 * number of curves. The split and hit tests mostly use symmetric shapes, so parameters such as 0.5
 * can be derived by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "OutlineTestSupport.h"
#include "outline/engine/CURVE.h"

using namespace outlinetest;

namespace {

// Keeps the intervals in the order the callback receives them, which the tiling checks rely on
// when they compare neighbours.
std::vector<std::pair<double, double>> Pieces(const CURVE& c, int32_t flags)
{
    std::vector<std::pair<double, double>> v;
    c.SplitAtExtremes([&](double a, double b) { v.emplace_back(a, b); }, flags);
    return v;
}

// The last flattened point is the curve's end, so its step number equals the number of steps used,
// even when collinear points were dropped before it. Returns 0 when nothing was written.
int32_t LastStep(const CURVE& c, int32_t maxSteps)
{
    FLATPOINT pts[kFlattenMaxPoints];
    const int32_t n = c.FlattenWithSteps(pts, maxSteps);
    return n > 0 ? pts[n - 1].step : 0;
}

} // namespace

TEST(CURVE, FlattenEdgeCases)
{
    LPOINT out[kFlattenMaxPoints];
    // Collinear intermediate points are all dropped.
    CURVE flat({0, 0}, {10, 0}, {20, 0}, {30, 0});
    ASSERT_EQ(flat.Flatten(out, 10), 1);
    EXPECT_TRUE(Equals(out[0], LPOINT{30, 0}));
    // A control polygon with L = 1: the end alone, or nothing when closed.
    CURVE tiny({0, 0}, {1, 0}, {1, 0}, {1, 0});
    ASSERT_EQ(tiny.Flatten(out, 10), 1);
    EXPECT_TRUE(Equals(out[0], LPOINT{1, 0}));
    CURVE closedTiny({0, 0}, {1, 0}, {1, 0}, {0, 0});
    EXPECT_EQ(closedTiny.Flatten(out, 10), 2); // L = 2: flattened, back to the start
    CURVE point({5, 5}, {5, 5}, {5, 5}, {5, 5});
    EXPECT_EQ(point.Flatten(out, 10), 0);
    // Step counts: limited by the maximum, else 0.75·√L, never above 40.
    CURVE arc({0, 0}, {0, 552}, {448, 1000}, {1000, 1000});
    EXPECT_EQ(LastStep(arc, 10), 10);
    // The squared legs sum to L = 304704 + 401408 + 304704 = 1010816, so 0.75·√L is about 754 and
    // the cap of 40 decides.
    EXPECT_EQ(LastStep(arc, 100), 40);
    CURVE small({0, 0}, {0, 20}, {10, 30}, {30, 30});
    // L is the sum of the squared leg lengths of the control polygon: (0,20), (10,10) and (20,0)
    // give 1000. Then 0.75·√1000 is about 23.7, so 24 steps.
    const double L = 400 + 200 + 400;
    EXPECT_EQ(LastStep(small, 100), RoundNearestHalfDownToInt(0.75 * std::sqrt(L)));
    // Too large: the end alone.
    CURVE huge({0, 0}, {3000000, 0}, {0, 10}, {10, 10});
    ASSERT_EQ(huge.Flatten(out, 40), 1);
    EXPECT_TRUE(Equals(out[0], LPOINT{10, 10}));
    // The spline's cubic by truncating thirds.
    EXPECT_EQ(CURVE::FromSpline(SHORTSPLINE({0, 0}, {1, 0}, {2, 0})), CURVE({0, 0}, {0, 0}, {1, 0}, {2, 0}));
}

// Every flattened point is the exact curve point at its step, rounded, for
// the curves of DejaVu Sans, random curves, and curves far beyond the 32-bit
// accumulator range; checked with exact rational arithmetic in Python.
TEST(CURVE, FlattenedPointsAreExactCurvePointsRounded)
{
    // One line for each curve: eight coordinates, the step maximum, the point count, then x, y and
    // step for each point. The script depends on this order.
    std::ostringstream lines;
    size_t curves = 0;
    auto add = [&](const CURVE& c, int32_t m) {
        FLATPOINT pts[kFlattenMaxPoints];
        const int32_t n = c.FlattenWithSteps(pts, m);
        lines << c.start.x << ' ' << c.start.y << ' ' << c.control1.x << ' ' << c.control1.y << ' ' << c.control2.x
              << ' ' << c.control2.y << ' ' << c.end.x << ' ' << c.end.y << ' ' << m << ' ' << n;
        for (int32_t i = 0; i < n; ++i)
            lines << ' ' << pts[i].x << ' ' << pts[i].y << ' ' << pts[i].step;
        lines << '\n';
        // Counted right after the line is written and before the assertions, so the total matches
        // the lines even if an assertion below fails. Such a failure leaves only this lambda, and
        // the calling loop goes on.
        ++curves;
        // The plain form writes the same points.
        LPOINT plain[kFlattenMaxPoints];
        // The counts must agree first, because the loop below reads that many entries of both
        // arrays.
        ASSERT_EQ(c.Flatten(plain, m), n);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(Equals(plain[i], pts[i].Point()));
    };
    // Gathers quadratic pieces across all walked glyphs; the other callbacks are empty because
    // they add nothing to the sample. Begin does not clear the list, so one collector can serve
    // many walks.
    struct Collect : CONTOUR_ITERATOR
    {
        std::vector<SHORTSPLINE> quads;
        void Begin() override {}
        void MoveTo(LPOINT, int32_t) override {}
        // The splines arrive at doubled scale, so they are halved before being stored.
        void QuadTo(const SHORTSPLINE& s, int32_t) override { quads.push_back(s.Halved()); }
        void CurveTo(const CURVE&) override {}
        void LineSegment(const VECTOR&) override {}
        void LineTo(LPOINT) override {}
        void CloseContour() override {}
        void End() override {}
    } collect;
    auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath());
    ASSERT_EQ(glyphs.size(), DejaVuSansGlyphCount());
    for (size_t g = 0; g < glyphs.size(); g += 11)
        glyphs[g]->Walk(&collect, 0, 0, 0);
    // Guards against a nearly empty sample, with which the loop below would check little and still
    // pass.
    ASSERT_GT(collect.quads.size(), 5000u);
    for (size_t i = 0; i < collect.quads.size(); ++i)
        add(CURVE::FromSpline(collect.quads[i]), i % 2 ? 10 : 40);
    // The fixed seed repeats the same number sequence on each run, so a failure can be reproduced.
    std::mt19937 random(12345);
    // Gives values from -range to range inclusive: for range 8, a remainder of 0..16 becomes
    // -8..8. The cast comes before the subtraction, as unsigned arithmetic would wrap below zero.
    auto coord = [&](int32_t range) { return static_cast<int32_t>(random() % (2 * range + 1)) - range; };
    for (int32_t i = 0; i < 3000; ++i) {
        // A range of 8 makes coinciding points and tiny polygons likely, 3000 gives ordinary
        // sizes, and 1000000 strains the arithmetic.
        const int32_t range = i < 1000 ? 8 : i < 2000 ? 3000 : 1000000;
        // The maximum of 100 lies above the 40-step cap, so the cap is exercised as well as the
        // caller's limit.
        const int32_t m = (i % 4 == 0) ? 10 : (i % 4 == 1) ? 20 : (i % 4 == 2) ? 40 : 100;
        add(CURVE({coord(range), coord(range)}, {coord(range), coord(range)}, {coord(range), coord(range)},
                  {coord(range), coord(range)}),
            m);
    }
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("pm_flatten_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes the stream, which flushes it, before the command below reads the
        // file.
        std::ofstream out(file);
        out << lines.str();
    }
    std::string result;
    const int rc = RunCommand(std::string(kPython) + " '" + ToolScript("outline_flatten_check.py") + "' < '" +
                                  file.string() + "'",
                              &result);
    std::filesystem::remove(file);
    EXPECT_EQ(rc, 0) << result;
    // The output must be the count and nothing else, so any extra message or a missed curve fails
    // the test.
    EXPECT_EQ(result, std::to_string(curves) + "\n");
}

TEST(CURVE, Subdivision)
{
    const CURVE c({0, 0}, {0, 100}, {100, 100}, {100, 0});
    EXPECT_EQ(c.SplitLeft(0), CURVE({0, 0}, {0, 0}, {0, 0}, {0, 0}));
    EXPECT_EQ(c.SplitRight(1), CURVE({100, 0}, {100, 0}, {100, 0}, {100, 0}));
    // Halving the legs gives (0,50), (50,100), (100,50), then (25,75), (75,75), and finally
    // (50,75). The left part takes the first point of each round, the right part the last.
    EXPECT_EQ(c.SplitLeft(0.5), CURVE({0, 0}, {0, 50}, {25, 75}, {50, 75}));
    EXPECT_EQ(c.SplitRight(0.5), CURVE({50, 75}, {75, 75}, {100, 50}, {100, 0}));
    EXPECT_EQ(c.SubCurve(0, 1), c);
    EXPECT_EQ(c.SubCurve(0, 0.5), c.SplitLeft(0.5));
    EXPECT_EQ(c.SubCurve(0.5, 1), c.SplitRight(0.5));
    // An empty range collapses to four copies of the rounded curve point rather than failing.
    EXPECT_EQ(c.SubCurve(0.3, 0.3), CURVE(c.PointAtRounded(0.3), c.PointAtRounded(0.3), c.PointAtRounded(0.3),
                                          c.PointAtRounded(0.3)));
    // Controls are rounded as offsets from their rounded ends.
    const CURVE odd({0, 0}, {1, 3}, {2, 3}, {3, 0});
    const CURVE left = odd.SplitLeft(0.5);
    EXPECT_TRUE(Equals(left.end, LPOINT{1, 2}));      // (1.5, 2.25) rounds half down
    // The unrounded control is (1, 2.25), so rounding it directly would give x = 1. Its offset
    // -0.5 rounds down to -1 instead, and 1 - 1 = 0.
    EXPECT_TRUE(Equals(left.control2, LPOINT{0, 2})); // round((-0.5, 0)) + end
}

TEST(CURVE, DirectionsBoundsAndStraightness)
{
    // A control lying on the start gives no direction, so the next distinct point is used, as far
    // as the end itself.
    EXPECT_TRUE(Equals(CURVE({0, 0}, {0, 0}, {5, 5}, {9, 0}).StartDirection(), LPOINT{5, 5}));
    EXPECT_TRUE(Equals(CURVE({0, 0}, {0, 0}, {0, 0}, {9, 0}).StartDirection(), LPOINT{9, 0}));
    // The end direction points back into the curve: control2 equals the end, so it is control1 -
    // end = (3-9, 3-0).
    EXPECT_TRUE(Equals(CURVE({0, 0}, {3, 3}, {9, 0}, {9, 0}).EndDirection(), LPOINT{-6, 3}));

    const CURVE bump({0, 0}, {0, 100}, {100, 100}, {100, 0});
    const LRECT exact = bump.ExactBounds();
    // y(t) = 300·t·(1-t) peaks at t = 0.5 with 75, well below the controls at 100.
    EXPECT_EQ(exact.yMax, 75);
    EXPECT_EQ(exact.yMin, 0);
    EXPECT_EQ(exact.xMin, 0);
    EXPECT_EQ(exact.xMax, 100);
    const LRECT quick = bump.QuickBounds();
    EXPECT_LE(quick.yMin, exact.yMin);
    EXPECT_GE(quick.yMax, exact.yMax);
    EXPECT_LE(quick.yMax, 100);
    // Quick bounds always hold the curve and stay within the control box.
    std::mt19937 random(7);
    for (int32_t i = 0; i < 2000; ++i) {
        auto r = [&]() { return static_cast<int32_t>(random() % 2001) - 1000; };
        const CURVE c({r(), r()}, {r(), r()}, {r(), r()}, {r(), r()});
        const LRECT q = c.QuickBounds(), e = c.ExactBounds(), box = c.ControlBox();
        ASSERT_TRUE(q.xMin <= e.xMin && q.yMin <= e.yMin && q.xMax >= e.xMax && q.yMax >= e.yMax) << i;
        ASSERT_TRUE(q.xMin >= box.xMin && q.yMin >= box.yMin && q.xMax <= box.xMax && q.yMax <= box.yMax) << i;
        // 1/64 is exact in binary, so the sum reaches 1 without drift and both ends are among the
        // samples.
        for (double t = 0; t <= 1; t += 1.0 / 64) {
            const DPOINT p = c.PointAt(t);
            // The points are not rounded, so bounds that rounded an extreme inwards would fail
            // here.
            ASSERT_TRUE(p.x >= e.xMin && p.x <= e.xMax && p.y >= e.yMin && p.y <= e.yMax) << i << " " << t;
        }
    }

    // A straight curve needs both controls on the chord and between its ends; the slanted case
    // shows that the chord need not be axis-parallel.
    struct Case
    {
        CURVE c;
        bool straight;
    } cases[] = {
        {CURVE({0, 0}, {10, 0}, {20, 0}, {30, 0}), true},
        {CURVE({0, 0}, {0, 0}, {30, 0}, {30, 0}), false},  // controls on the ends do not project inside
        {CURVE({0, 0}, {10, 1}, {20, 0}, {30, 0}), false}, // a unit off the chord
        {CURVE({0, 0}, {10, 0}, {20, 1}, {30, 1}), false}, // flat at both ends, ends differ in y
        {CURVE({0, 0}, {10, 0}, {20, 0}, {0, 0}), false},  // closed
        {CURVE({0, 0}, {1, 10}, {2, 20}, {3, 30}), true},
        {CURVE({0, 0}, {0, 10}, {1, 20}, {1, 30}), false}, // vertical at both ends, ends differ in x
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.c.IsStraight(), c.straight) << c.c.control1.x << "," << c.c.control1.y;
}

TEST(CURVE, SplittingAtExtremes)
{
    // A quarter circle whose extremes are its ends: one piece.
    const CURVE quarter({0, 0}, {55, 0}, {100, 45}, {100, 100});
    EXPECT_EQ(Pieces(quarter, 3), (std::vector<std::pair<double, double>>{{0, 1}}));
    // One y maximum at 0.5.
    const CURVE bump({0, 0}, {0, 100}, {100, 100}, {100, 0});
    // x also has zero slope at both ends here, but an extreme at 0 or 1 adds no piece.
    auto pieces = Pieces(bump, 3);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(pieces[0].second, 0.5);
    EXPECT_EQ(pieces[1].second, 1.0);
    // An x and a y extreme close together become one split point with 0x1000.
    const CURVE corner({0, 0}, {500, 400}, {400, 500}, {0, 0}); // extremes at (339,334) and (334,339)
    auto all = Pieces(corner, 3);
    auto merged = Pieces(corner, 0x1003);
    EXPECT_EQ(all.size(), 3u);
    ASSERT_EQ(merged.size(), 2u);
    // The x extreme is near t = 0.472 and the y extreme near 0.528; merging keeps the later one.
    EXPECT_EQ(merged[0].second, all[1].second);
    // Pieces tile [0, 1].
    for (const auto& v : {all, merged}) {
        EXPECT_EQ(v.front().first, 0.0);
        EXPECT_EQ(v.back().second, 1.0);
        // Exact equality is intended: even a rounding-sized gap between neighbouring pieces would
        // fail.
        for (size_t i = 1; i < v.size(); ++i)
            EXPECT_EQ(v[i].first, v[i - 1].second);
    }
}

TEST(CURVE, SplittingAtALineAndHitTesting)
{
    const CURVE bump({0, 0}, {0, 100}, {100, 100}, {100, 0});
    std::vector<std::pair<double, double>> v;
    auto collect = [&](double a, double b) { v.emplace_back(a, b); };
    // A miss returns false but still reports the whole curve as one piece, so the callback gets
    // full coverage either way.
    EXPECT_FALSE(bump.SplitAtLine(collect, VECTOR{{200, 0}, {300, 10}}, 40));
    EXPECT_EQ(v, (std::vector<std::pair<double, double>>{{0, 1}}));
    v.clear();
    EXPECT_TRUE(bump.SplitAtLine(collect, VECTOR{{50, -10}, {50, 200}}, 40));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].second, 0.5, 0.02);
    EXPECT_EQ(v[1].second, 1.0);
    v.clear();
    // 300·t·(1-t) = 40 holds near t = 0.16 and 0.84, once rising and once falling, hence three
    // pieces.
    EXPECT_TRUE(bump.SplitAtLine(collect, VECTOR{{-10, 40}, {110, 40}}, 40));
    EXPECT_EQ(v.size(), 3u);

    HITRECORD near;
    // The curve's top is (50,75), so this point is 2 away and within the tolerance of 3; the one
    // at y = 90 is 15 away.
    near.Init(50, 77, 3);
    EXPECT_TRUE(bump.HitTest(near, 40));
    EXPECT_NEAR(near.foundParameter, 0.5, 0.05);
    EXPECT_NEAR(near.found.y, 75, 0.5);
    HITRECORD far;
    far.Init(50, 90, 3);
    EXPECT_FALSE(bump.HitTest(far, 40));
    HITRECORD outside;
    outside.Init(500, 500, 3);
    EXPECT_FALSE(bump.HitTest(outside, 40));
    // The counter reads 1 even though the curve was missed.
    EXPECT_EQ(outside.counter, 1);
}

TEST(CURVE, LengthInflectionsAndArcs)
{
    EXPECT_NEAR(CURVE({0, 0}, {10, 0}, {20, 0}, {30, 0}).ArcLength(20), 30.0, 1e-9);
    EXPECT_NEAR(CURVE({0, 0}, {0, 552}, {448, 1000}, {1000, 1000}).ArcLength(20), 1000 * M_PI / 2, 2.0);
    double x, y, z;
    CURVE({0, 0}, {10, 0}, {20, 0}, {30, 0}).InflectionCoefficients(x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    CURVE({0, 0}, {0, 100}, {100, -100}, {100, 0}).InflectionCoefficients(x, y, z);
    EXPECT_EQ(x, 0); // symmetric: one inflection, at the middle
    // With x = 0 the inflection lies at z / y = 10000 / 20000 = 0.5.
    EXPECT_EQ(y, -20000);
    EXPECT_EQ(z, -10000);

    CURVE arc({0, 0}, {0, 50}, {50, 100}, {100, 100});
    // Changes the curve in place: each control ends up 55 of the 100 units from its end towards
    // the corner (0,100). A straight line is refused with false.
    EXPECT_TRUE(arc.MakeArc());
    EXPECT_EQ(arc, CURVE({0, 0}, {0, 55}, {45, 100}, {100, 100}));
    CURVE line({0, 0}, {10, 0}, {20, 0}, {30, 0});
    EXPECT_FALSE(line.MakeArc());
}

TEST(SHORTSPLINE, PartsBoundsAndSplits)
{
    const SHORTSPLINE s({0, 0}, {100, 200}, {200, 0});
    // Parameters in descending order are allowed and give the same part running backwards.
    EXPECT_EQ(s.SubSpline(0.75, 0.25), s.SubSpline(0.25, 0.75).Reversed());
    const SHORTSPLINE zero = s.SubSpline(0, 0);
    EXPECT_EQ(zero, SHORTSPLINE({0, 0}, {0, 0}, {0, 0}));
    EXPECT_EQ(s.SubSpline(0, 1), s);
    const LRECT b = s.Bounds();
    EXPECT_EQ(b.yMax, 100); // the leg midpoints, not the true extreme 100 (same here) nor the control
    const SHORTSPLINE t({0, 0}, {50, 300}, {200, 0});
    EXPECT_EQ(t.Bounds().yMax, 150);
    EXPECT_EQ(t.ControlBounds().yMax, 300);
    EXPECT_TRUE(Equals(s.StartTangent(), LPOINT{100, 200}));
    EXPECT_TRUE(Equals(SHORTSPLINE({0, 0}, {0, 0}, {5, 1}).StartTangent(), LPOINT{5, 1}));
    EXPECT_TRUE(Equals(SHORTSPLINE({0, 0}, {5, 1}, {5, 1}).EndTangent(), LPOINT{-5, -1}));
    // Halving truncates towards zero: -3 becomes -1 and -7 becomes -3.
    EXPECT_EQ(SHORTSPLINE({-3, 5}, {7, -7}, {1, 2}).Halved(), SHORTSPLINE({-1, 2}, {3, -3}, {0, 1}));
    double tx = 0, ty = 0;
    s.ExtremaParams(tx, ty);
    // Both legs advance x by 100, so x has no extreme, and -1 marks that.
    EXPECT_EQ(tx, -1);

    // Split at a vertical line through the middle; the spline is doubled.
    std::vector<std::pair<double, double>> v;
    auto collect = [&](double a, double c) { v.emplace_back(a, c); };
    // The line is in undoubled units: x = 50 meets the spline at its own x = 100, which is t =
    // 0.5.
    EXPECT_TRUE(s.SplitAtLine(collect, VECTOR{{50, -10}, {50, 200}}, 40));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].second, 0.5, 0.02);
    v.clear();
    EXPECT_FALSE(s.SplitAtLine(collect, VECTOR{{500, 0}, {600, 0}}, 40));
    EXPECT_EQ(v, (std::vector<std::pair<double, double>>{{0, 1}}));

    HITRECORD hit;
    // Hit positions use the spline's own units, unlike the line above: its top is (100,100), 2
    // away from this point.
    hit.Init(100, 102, 3);
    EXPECT_TRUE(s.HitTest(hit, 40));
    EXPECT_NEAR(hit.foundParameter, 0.5, 0.05);
}
