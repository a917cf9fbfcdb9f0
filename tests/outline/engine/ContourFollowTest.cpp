#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "OutlineTestSupport.h"
#include "outline/engine/CONTOUR.h"

using namespace outlinetest;

TEST(ContourFollow, PointsFollowTheirReferences)
{
    struct Case
    {
        SPOINT point, expected;
    } cases[] = {
        {{50, 0}, {60, 0}},    // halfway between references moving apart stays halfway
        {{25, 0}, {30, 0}},    // a quarter: 30 (from 0→0 and 100→120)
        {{-10, 5}, {-10, 5}},  // left of both: the left reference's displacement (none)
        {{130, 7}, {150, 7}},  // right of both: moves with the right one (+20)
        {{51, 0}, {61, 0}},    // 61.2 rounds to 61
    };
    for (const Case& c : cases) {
        SPOINT p = c.point;
        InterpolateMovedPoint({0, 0}, {100, 0}, {0, 0}, {120, 0}, p);
        EXPECT_EQ(p.x, c.expected.x) << c.point.x;
        EXPECT_EQ(p.y, c.expected.y) << c.point.x;
    }
    // Halves round down: 5 between 0 and 10 moved to 0 and 11 gives 5.5 → 5.
    SPOINT half{5, 0};
    InterpolateMovedPoint({0, 0}, {10, 0}, {0, 0}, {11, 0}, half);
    EXPECT_EQ(half.x, 5);
    // References with the same x: the x fraction comes from y, clamped.
    SPOINT same{10, 50};
    InterpolateMovedPoint({10, 0}, {10, 100}, {10, 0}, {30, 100}, same);
    EXPECT_EQ(same.x, 20);
    EXPECT_EQ(same.y, 50);
    SPOINT above{10, 150};
    InterpolateMovedPoint({10, 0}, {10, 100}, {10, 0}, {30, 100}, above);
    EXPECT_EQ(above.x, 30);
    EXPECT_EQ(above.y, 150);
}

TEST(ContourFollow, FollowMovedNodes)
{
    CONTOUR old(1);
    for (auto [k, x, y] : std::vector<std::tuple<uint8_t, int, int>>{{NODE_MOVE, 0, 0},
                                                                    {NODE_LINE, 50, 0},
                                                                    {NODE_LINE, 100, 0},
                                                                    {NODE_LINE, 100, 100},
                                                                    {NODE_MOVE, 200, 0},
                                                                    {NODE_LINE, 300, 0}})
        AppendPoint(old, k, x, y);
    // One moved node moves the whole outline.
    CONTOUR one(1);
    one.Copy(old);
    const MOVEDNODE single{2, 110, 5};
    one.FollowMovedNodes(&single, 1, 0, old);
    EXPECT_EQ(Node::GetPoint(one.GetNode(5), 1, 0, 0).x, 310);
    EXPECT_EQ(Node::GetPoint(one.GetNode(0), 1, 0, 0).y, 5);

    // Two moved nodes in the first contour, one in the second.
    CONTOUR two(1);
    two.Copy(old);
    const MOVEDNODE list[] = {{5, 320, 0}, {2, 120, 0}, {0, 0, 0}};
    two.FollowMovedNodes(list, 3, 0, old);
    EXPECT_EQ(Node::GetPoint(two.GetNode(0), 1, 0, 0).x, 0);
    EXPECT_EQ(Node::GetPoint(two.GetNode(1), 1, 0, 0).x, 60);  // halfway between 0 and 120
    EXPECT_EQ(Node::GetPoint(two.GetNode(2), 1, 0, 0).x, 120); // exactly where it was moved
    EXPECT_EQ(Node::GetPoint(two.GetNode(3), 1, 0, 0).x, 120); // beyond: with node 2
    EXPECT_EQ(Node::GetPoint(two.GetNode(4), 1, 0, 0).x, 220); // the second contour moves whole
    EXPECT_EQ(Node::GetPoint(two.GetNode(5), 1, 0, 0).x, 320);
}
