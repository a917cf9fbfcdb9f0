#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "outline/engine/ACCURATE_FIT.h"
#include "outline/engine/BLOCKPOOL.h"

TEST(ACCURATE_FIT, StraightRunsAndDirections)
{
    ACCURATE_FIT fit;
    fit.Start(LPOINT{0, 0});
    for (int32_t x : {30, 60, 90})
        fit.AddPoint(LPOINT{x, 0});
    EXPECT_EQ(fit.GetCurve({0, 0}, {0, 0}), CURVE({0, 0}, {30, 0}, {60, 0}, {90, 0}));
    EXPECT_EQ(fit.solved, 1);

    ACCURATE_FIT curve;
    curve.Start(LPOINT{0, 0});
    curve.AddCurve(CURVE({0, 0}, {30, 0}, {60, 0}, {90, 0}));
    EXPECT_NEAR(curve.length, 90, 1e-9);
    EXPECT_EQ(curve.GetCurve({0, 0}, {0, 0}), CURVE({0, 0}, {30, 0}, {60, 0}, {90, 0}));

    // A start direction puts the first control on the horizontal through the start.
    ACCURATE_FIT bent;
    bent.Start(LPOINT{0, 0});
    bent.AddCurve(CURVE({0, 0}, {0, 40}, {60, 100}, {100, 100}));
    const CURVE c = bent.GetCurve({1, 0}, {0, 0});
    EXPECT_EQ(c.control1.y, 0);
    // Parallel directions (the solve's singular case) still give a curve along them.
    ACCURATE_FIT parallel;
    parallel.Start(LPOINT{0, 0});
    parallel.AddVector(VECTOR{{0, 0}, {90, 0}});
    const CURVE p = parallel.GetCurve({1, 0}, {-1, 0});
    EXPECT_EQ(p, CURVE({0, 0}, {30, 0}, {60, 0}, {90, 0}));
    // A run of length 0 gives the straight curve.
    ACCURATE_FIT empty;
    empty.Start(LPOINT{5, 5});
    EXPECT_EQ(empty.GetCurve({0, 0}, {0, 0}), CURVE({5, 5}, {5, 5}, {5, 5}, {5, 5}));

    ACCURATE_ITEM item;
    item.point = DPOINT{2.7, -2.7};
    EXPECT_TRUE(Equals(item.EndPoint(), LPOINT{2, -2}));
}

// Points sampled from known cubics at their parameters give back the
// controls within one unit; the refinement, starting from the length-laid
// parameters, brings the curve closer to the samples.
TEST(ACCURATE_FIT, FittingSampledCubics)
{
    std::mt19937 random(2024);
    auto r = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(random() % (hi - lo + 1)); };
    auto farthest = [](const CURVE& fitted, const std::vector<DPOINT>& samples) {
        double worst = 0;
        for (const DPOINT& q : samples) {
            double best = 1e300;
            for (int32_t i = 0; i <= 2000; ++i) {
                const DPOINT p = fitted.PointAt(i / 2000.0);
                best = std::min(best, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
            }
            worst = std::max(worst, best);
        }
        return std::sqrt(worst);
    };
    BLOCKPOOL pool;
    pool.Init();
    for (int32_t i = 0; i < 300; ++i) {
        const CURVE c({r(-50, 50), r(-50, 50)}, {r(50, 300), r(200, 600)}, {r(500, 800), r(300, 700)},
                      {r(900, 1200), r(-100, 300)});
        ACCURATE_FIT exact;
        exact.Start(c.start);
        for (int32_t k = 1; k <= 400; ++k)
            exact.AddPointAt(k / 400.0, c.PointAt(k / 400.0));
        const CURVE got = exact.GetCurve({0, 0}, {0, 0});
        ASSERT_TRUE(Equals(got.start, c.start));
        ASSERT_TRUE(Equals(got.end, c.end));
        EXPECT_LE(std::abs(got.control1.x - c.control1.x), 1) << i;
        EXPECT_LE(std::abs(got.control1.y - c.control1.y), 1) << i;
        EXPECT_LE(std::abs(got.control2.x - c.control2.x), 1) << i;
        EXPECT_LE(std::abs(got.control2.y - c.control2.y), 1) << i;
        if (i % 10 != 0)
            continue;
        std::vector<DPOINT> samples;
        ACCURATE_FIT plain, refined;
        plain.Start(c.start);
        refined.StartRecording(c.start, &pool);
        for (int32_t k = 1; k <= 100; ++k) {
            samples.push_back(c.PointAt(k / 100.0));
            plain.AddPoint(samples.back());
            refined.RecordPoint(samples.back());
        }
        const double before = farthest(plain.GetCurve(c.StartDirection(), c.EndDirection()), samples);
        const CURVE better = refined.Refit(c.StartDirection(), c.EndDirection(), 7);
        EXPECT_FALSE(refined.IsRecording());
        EXPECT_LE(farthest(better, samples), before + 0.5) << i;
    }
    EXPECT_EQ(pool.blocks, 0);

    // Without refinement rounds the plain fit comes back.
    ACCURATE_FIT plain;
    plain.StartRecording(LPOINT{0, 0}, &pool);
    plain.RecordPoint(DPOINT{50, 50});
    plain.RecordPoint(DPOINT{100, 0});
    ACCURATE_FIT same;
    same.Start(LPOINT{0, 0});
    same.AddPoint(DPOINT{50, 50});
    same.AddPoint(DPOINT{100, 0});
    EXPECT_EQ(plain.Refit({0, 0}, {0, 0}, 0), same.GetCurve({0, 0}, {0, 0}));
}

TEST(ACCURATE_FIT, JoiningSegments)
{
    // The two halves of a cubic join back into it.
    const CURVE whole({0, 0}, {0, 300}, {600, 300}, {600, 0});
    CURVE left = whole.SplitLeft(0.5);
    left.JoinWithCurve(whole.SplitRight(0.5), true, true);
    EXPECT_TRUE(Equals(left.start, whole.start));
    EXPECT_TRUE(Equals(left.end, whole.end));
    EXPECT_LE(std::abs(left.control1.y - whole.control1.y), 3);
    EXPECT_EQ(left.control1.x, 0); // the start direction kept
    EXPECT_LE(std::abs(left.control2.y - whole.control2.y), 3);
    // A straight cubic and a segment along it join into a straight curve.
    CURVE straight({0, 0}, {10, 0}, {20, 0}, {30, 0});
    straight.JoinWithVector(VECTOR{{30, 0}, {90, 0}}, false, true);
    EXPECT_EQ(straight, CURVE({0, 0}, {30, 0}, {60, 0}, {90, 0}));
}
