// Smooth tracing of convex bitmaps at the default tracer settings: filled
// discs and rounded rectangles trace into contours that turn one way only
// and give their pixels back; real inner corners stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/outline/bridge/TraceTestSupport.h"

using namespace tracetest;

// Filled discs and rounded rectangles: every traced contour is convex and
// renders back to its pixels.
TEST(TraceConvex, ConvexShapesTurnOneWay)
{
    struct Case
    {
        std::string name;
        std::unique_ptr<CPixMap> pix;
        int32_t ppm;
    };
    std::vector<Case> cases;
    for (double r : {1.5, 2.5, 3.0, 4.2, 5.5}) {
        const auto n = static_cast<int32_t>(std::ceil(2 * r)) + 2;
        const double c = n / 2.0;
        cases.push_back(
            {"disc " + std::to_string(r),
             Shape(n, n, [&](double x, double y) { return (x - c) * (x - c) + (y - c) * (y - c) <= r * r; }),
             16});
    }
    struct Rounded
    {
        int32_t w, h;
        double radius;
    };
    for (const Rounded& rr :
         {Rounded{12, 8, 2.0}, Rounded{9, 15, 3.5}, Rounded{6, 6, 1.5}, Rounded{30, 4, 1.5}}) {
        cases.push_back({"rounded " + std::to_string(rr.w) + "x" + std::to_string(rr.h) + " r " +
                             std::to_string(rr.radius),
                         Shape(rr.w + 2, rr.h + 2,
                               [&](double x, double y) {
                                   // The box [1, 1 + w] x [1, 1 + h] with rounded corners.
                                   const double cx = std::clamp(x, 1 + rr.radius, 1 + rr.w - rr.radius);
                                   const double cy = std::clamp(y, 1 + rr.radius, 1 + rr.h - rr.radius);
                                   return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rr.radius * rr.radius;
                               }),
                         16});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Traced t;
        TraceAndRasterise(*c.pix, c.ppm, t);
        EXPECT_EQ(t.differing, 0) << t.picture;
        ASSERT_EQ(t.rings.size(), 1u) << Describe(t.outline);
        const Turning turn = ReverseTurning(t.rings[0]);
        EXPECT_LE(turn.total, kMostReverseTurning) << "turns back by up to " << turn.worst << " degrees\n"
                                                   << t.picture << Describe(t.outline);
    }
}

// Real pockets stay: an L, a T and a notched block keep their inner corners
// (the outline turns back there by about a right angle each) and give their
// pixels back.
TEST(TraceConvex, InnerCornersOfConcaveShapesStay)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<CPixMap> pix;
        int32_t pockets; // inner corners
    } cases[] = {
        {"L",
         Shape(8, 9, [](double x, double y) { return x > 1 && x < 7 && y > 1 && y < 8 && (x < 3 || y > 6); }),
         1},
        {"T",
         Shape(9, 9,
               [](double x, double y) {
                   return x > 1 && x < 8 && y > 1 && y < 8 && (y < 3 || (x > 4 && x < 5));
               }),
         2},
        {"notch",
         Shape(9, 7,
               [](double x, double y) {
                   return x > 1 && x < 8 && y > 1 && y < 6 && !(x > 4 && x < 5 && y < 3);
               }),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Traced t;
        TraceAndRasterise(*c.pix, 16, t);
        EXPECT_EQ(t.differing, 0) << t.picture;
        ASSERT_EQ(t.rings.size(), 1u) << Describe(t.outline);
        const Turning turn = ReverseTurning(t.rings[0]);
        EXPECT_GT(turn.total, 60.0 * c.pockets) << t.picture << Describe(t.outline);
    }
}
