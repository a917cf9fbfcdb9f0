/*
 * Runs the cubic fitter on hand-made points and on points sampled from random cubics, with a small
 * iterator collecting the curves it emits. Small inputs pin down exact numbers in the helpers; the
 * random ones check that neighbouring pieces join and that the points lie near the result. A last
 * test cuts a cubic in two and merges it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "outline/engine/PointRunFit.h"

namespace {

// Keeps the cubics and ignores the other callbacks, so a straight piece sent through LineTo would
// show up as a missing curve.
struct Curves : CONTOUR_ITERATOR
{
    std::vector<CURVE> curves;
    void Begin() override {}
    void MoveTo(LPOINT, int32_t) override {}
    void QuadTo(const SHORTSPLINE&, int32_t) override {}
    void CurveTo(const CURVE& c) override { curves.push_back(c); }
    void LineSegment(const VECTOR&) override {}
    void LineTo(LPOINT) override {}
    void CloseContour() override {}
    void End() override {}
};

} // namespace

TEST(PointRunFit, SmallRunsAndErrors)
{
    // Two points give a straight cubic with its handles at thirds of the chord: 90 / 3 = 30 and
    // 60.
    const DPOINT two[] = {{0, 0}, {90, 0}};
    Curves c;
    FitPointRun(two, 2, 1.0, &c);
    ASSERT_EQ(c.curves.size(), 1u);
    EXPECT_EQ(c.curves[0], CURVE({0, 0}, {30, 0}, {60, 0}, {90, 0}));

    // Three points whose solve leaves 0.7 of the chord: thirds.
    const DPOINT three[] = {{0, 0}, {50, 200}, {100, 0}};
    // Both chords are equally long, so the middle point gets parameter 0.5.
    const std::vector<double> u = ChordLengthParams(three, 0, 2);
    EXPECT_DOUBLE_EQ(u[1], 0.5);
    const DCURVE d = FitGenerateBezier(three, 0, 2, u, DPOINT{0, 1}, DPOINT{0, 1});
    EXPECT_NEAR(d.c1.y, 100.0 / 3, 1e-9);
    EXPECT_NEAR(d.c2.y, 100.0 / 3, 1e-9);
    // A negative least-squares distance falls back likewise.
    const DCURVE back = FitGenerateBezier(three, 0, 2, u, DPOINT{0, -1}, DPOINT{0, -1});
    EXPECT_NEAR(back.c1.y, -100.0 / 3, 1e-9);

    int32_t split = -1;
    // With no point between the ends the error is 0, yet split is still written: it goes from -1
    // to 1.
    EXPECT_EQ(FitMaxError(two, 0, 1, DCURVE{two[0], two[0], two[1], two[1]}, {0, 1}, split), 0);
    EXPECT_EQ(split, 1);

    const DPOINT q[] = {{0, 0}, {1, 2}, {3, 3}, {4, 0}};
    const DPOINT p = BezierPoint(3, q, 0.5);
    EXPECT_DOUBLE_EQ(p.x, (0 + 3 * 1 + 3 * 3 + 4) / 8.0);
    EXPECT_DOUBLE_EQ(BezierB1(0.5) + BezierB0(0.5) + BezierB2(0.5) + BezierB3(0.5), 1.0);
}

// Points sampled densely from known cubics: the fitted cubics join end to
// end and pass within the error of every point.
TEST(PointRunFit, FitsSampledCubicsWithinTheError)
{
    std::mt19937 random(5);
    // Both bounds are included: r(-100, 300) takes the remainder by 401 and adds -100. The fixed
    // seed lets a failing i be reproduced.
    auto r = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(random() % (hi - lo + 1)); };
    const double error = 4.0; // squared distance
    for (int32_t i = 0; i < 60; ++i) {
        const CURVE source({0, 0}, {r(50, 300), r(200, 600)}, {r(500, 800), r(300, 700)}, {r(900, 1200), r(-100, 300)});
        std::vector<DPOINT> pts;
        for (int32_t k = 0; k <= 300; ++k)
            pts.push_back(source.PointAt(k / 300.0));
        Curves c;
        FitPointRun(pts.data(), static_cast<int32_t>(pts.size()), error, &c);
        ASSERT_FALSE(c.curves.empty());
        EXPECT_TRUE(Equals(c.curves.front().start, source.start));
        EXPECT_TRUE(Equals(c.curves.back().end, source.end));
        EXPECT_LE(c.curves.size(), 12u);
        for (size_t k = 1; k < c.curves.size(); ++k)
            ASSERT_TRUE(Equals(c.curves[k].start, c.curves[k - 1].end));
        std::vector<DPOINT> dense;
        for (const CURVE& f : c.curves)
            for (int32_t k = 0; k <= 400; ++k)
                dense.push_back(f.PointAt(k / 400.0));
        // The nearest sample is at least as far away as the curve itself, so the limit of 2 gets
        // 1.5 units of slack.
        double worst = 0;
        for (const DPOINT& p : pts) {
            double best = 1e300;
            for (const DPOINT& q : dense)
                best = std::min(best, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
            worst = std::max(worst, best);
        }
        EXPECT_LE(std::sqrt(worst), std::sqrt(error) + 1.5) << i;
    }
}

TEST(PointRunFit, MergingCurves)
{
    const CURVE whole({0, 0}, {0, 300}, {600, 300}, {600, 0});
    CURVE merged;
    ASSERT_EQ(MergeCurves(whole.SplitLeft(0.5), whole.SplitRight(0.5), merged, true, true), 1);
    EXPECT_TRUE(Equals(merged.start, whole.start));
    EXPECT_TRUE(Equals(merged.end, whole.end));
    EXPECT_LE(std::abs(merged.control1.y - whole.control1.y), 6);
    EXPECT_EQ(merged.control1.x, 0);
    // A sharp corner between two curves is no single cubic.
    CURVE none;
    // The first curve arrives going up and the second leaves going right, a 90 degree turn at (0,
    // 300).
    EXPECT_EQ(MergeCurves(CURVE({0, 0}, {0, 100}, {0, 200}, {0, 300}), CURVE({0, 300}, {100, 300}, {200, 300}, {300, 300}),
                          none, true, true),
              0);
}
