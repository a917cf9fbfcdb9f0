// Dragging outline points: the drag modes' table cases and the arc fixture.
#include <gtest/gtest.h>

#include <memory>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/NODEDRAG.h"

namespace {

struct N
{
    uint8_t kind;
    SPOINT p0, p1, p2;
};

std::unique_ptr<CONTOUR> Outline(std::initializer_list<N> nodes)
{
    auto c = std::make_unique<CONTOUR>(1);
    for (const N& n : nodes) {
        NODEBUF nb;
        const SPOINT pts[3] = {n.p0, n.p1, n.p2};
        nb.Set(1, n.kind, pts);
        c->AppendNode(nb.bytes);
    }
    return c;
}

// k is 0 for the node's own point and 1 or 2 for its handles; on a cubic, handle 1 lies on the
// side of the previous node.
SPOINT P(const CONTOUR& c, int32_t node, int32_t k) { return Node::GetPoint(c.GetNode(node), c.masters, k, 0); }

bool Eq(SPOINT a, int x, int y) { return a.x == x && a.y == y; }

// Neighbours are plain node - 1 and node + 1, with no wrap or bounds check. Other fields are left
// as constructed, and each test fills in those its mode needs.
NODEDRAG Drag(CONTOUR& c, int32_t mode, int32_t node, int32_t point)
{
    NODEDRAG d;
    d.contour = &c;
    d.mode = mode;
    d.nodeIndex = node;
    d.pointIndex = point;
    d.prevIndex = node - 1;
    d.nextIndex = node + 1;
    return d;
}

// MOVE (0, 0); a cubic ending at (100, 100); a cubic ending at (200, 0).
std::unique_ptr<CONTOUR> TwoCurves()
{
    return Outline({{NODE_MOVE, {0, 0}, {}, {}},
                    {NODE_CURVE, {100, 100}, {0, 50}, {60, 100}},
                    {NODE_CURVE, {200, 0}, {140, 100}, {200, 50}}});
}

} // namespace

TEST(NodeDrag, PointWithOrWithoutItsHandles)
{
    auto c = TwoCurves();
    NODEDRAG d = Drag(*c, 10, 1, 0);
    SPOINT out;
    // The point moves by (10, -5). Handle 2 of node 1 and handle 1 of node 2 adjoin it and follow,
    // while handle 1 of node 1 belongs to the other end of its curve and stays.
    d.Apply(out, nullptr, SPOINT{110, 95});
    EXPECT_TRUE(Eq(P(*c, 1, 0), 110, 95));
    EXPECT_TRUE(Eq(P(*c, 1, 2), 70, 95));
    EXPECT_TRUE(Eq(P(*c, 2, 1), 150, 95));
    EXPECT_TRUE(Eq(P(*c, 1, 1), 0, 50));
    EXPECT_TRUE(Eq(out, 110, 95));

    auto alone = TwoCurves();
    NODEDRAG a = Drag(*alone, 10, 1, 0);
    a.flags = NODEDRAG::kFlagAlone;
    a.Apply(out, nullptr, SPOINT{110, 95});
    EXPECT_TRUE(Eq(P(*alone, 1, 0), 110, 95));
    EXPECT_TRUE(Eq(P(*alone, 1, 2), 60, 100));
    EXPECT_TRUE(Eq(P(*alone, 2, 1), 140, 100));
}

TEST(NodeDrag, ProjectAndSlide)
{
    auto c = TwoCurves();
    NODEDRAG d = Drag(*c, 22, 1, 0);
    d.direction1 = DPOINT{1, 0};
    SPOINT out;
    d.Apply(out, nullptr, SPOINT{37, 12});
    EXPECT_TRUE(Eq(P(*c, 1, 0), 37, 0));
    EXPECT_TRUE(Eq(out, 37, 0));

    NODEDRAG s = Drag(*c, 26, 1, 0);
    s.direction1 = DPOINT{1, 0};
    // Mode 26 limits the slide to 0 to 50 along the direction: 80 ends at 50 and -10 at 0.
    s.handleLength2 = 50;
    s.Apply(out, nullptr, SPOINT{80, 3});
    EXPECT_TRUE(Eq(out, 50, 0));
    EXPECT_TRUE(Eq(P(*c, 1, 0), 50, 0));
    s.Apply(out, nullptr, SPOINT{-10, 0});
    EXPECT_TRUE(Eq(out, 0, 0));
}

TEST(NodeDrag, AlignNextHandleKeepsNearHandlesAlone)
{
    auto c = TwoCurves();
    NODEDRAG d = Drag(*c, 25, 1, 2);
    d.snapTolerance = 2;
    d.anchor2 = SPOINT{100, 100};
    d.handleLength2 = 40;
    d.factors[5] = d.factors[6] = 1;
    // Handle 2 of node 1 pulled to within 2 units of the anchor: the next handle stays.
    d.base1 = P(*c, 1, 1);
    // An offset of 2 on each axis is about 2.8 in a straight line, yet it counts as near with a
    // tolerance of 2.
    d.base2 = SPOINT{98, 102};
    d.grab = SPOINT{0, 0};
    SPOINT out;
    d.Apply(out, nullptr, SPOINT{0, 0});
    EXPECT_TRUE(Eq(P(*c, 2, 1), 140, 100));
    // Farther away, the next handle turns to stay collinear through the anchor.
    d.base2 = SPOINT{60, 70};
    d.Apply(out, nullptr, SPOINT{0, 0});
    EXPECT_TRUE(Eq(P(*c, 2, 1), 132, 124)); // (100, 100) + 40 * unit(40, 30)
}

TEST(NodeDrag, FixedDirectionsNearlyParallel)
{
    auto c = TwoCurves();
    NODEDRAG d = Drag(*c, 7, 1, 0);
    d.direction1 = DPOINT{1, 0};
    d.direction2 = DPOINT{1, 0.01};
    d.factors[7] = 0.01; // the cross product of the two directions
    d.factors[5] = 1;
    d.factors[6] = 0.5;
    d.base1 = SPOINT{0, 50};
    d.base2 = SPOINT{60, 100};
    d.grab = SPOINT{10, 10};
    SPOINT out;
    // Each handle moves along its direction by its factor times the projection of D: handle 1 by
    // 20, handle 2 by about 10.15, which rounds from (70.15, 100.1) to (70, 100).
    d.Apply(out, nullptr, SPOINT{30, 40}); // D = (20, 30)
    EXPECT_TRUE(Eq(P(*c, 1, 1), 20, 50));
    EXPECT_TRUE(Eq(P(*c, 1, 2), 70, 100)); // 0.5 * (20 + 0.3) along d2
}

TEST(NodeDrag, ArcThroughThreePoints)
{
    const DPOINT t = NODEDRAG::ArcTangent(SPOINT{0, 0}, SPOINT{50, 50}, SPOINT{100, 0});
    EXPECT_NEAR(t.x, 1.0, 1e-12);
    EXPECT_NEAR(t.y, 0.0, 1e-12);

    auto c = TwoCurves();
    NODEDRAG d = Drag(*c, 30, 1, 0);
    d.anchor1 = SPOINT{0, 0};
    d.anchor2 = SPOINT{100, 0};
    SPOINT out;
    // The circle has centre (50, 0) and radius 50, so each side is a quarter arc with a handle of
    // about 27.6: 50 - 27.6 and 50 + 27.6 round to 22 and 78.
    d.Apply(out, nullptr, SPOINT{50, 50});
    EXPECT_TRUE(Eq(P(*c, 1, 2), 22, 50));
    EXPECT_TRUE(Eq(P(*c, 2, 1), 78, 50));

    // Nearly collinear points take the chord's direction.
    const DPOINT line = NODEDRAG::ArcTangent(SPOINT{0, 0}, SPOINT{50, 0}, SPOINT{100, 0});
    // Either sense along the chord is accepted.
    EXPECT_NEAR(std::fabs(line.x), 1.0, 1e-12);
}

TEST(NodeDrag, GroupMoveAndDirtyArea)
{
    auto c = TwoCurves();
    Node::Select(c->GetNode(2));
    NODEDRAG d = Drag(*c, 29, 1, 0);
    d.grab = SPOINT{5, 5};
    MASTERVIEW view;
    SPOINT out;
    // The move is the pointer (15, 0) minus the grab (5, 5), that is (10, -5). The grab then
    // advances to the pointer, so a further call would add just the new part.
    d.Apply(out, &view, SPOINT{15, 0});
    EXPECT_TRUE(Eq(P(*c, 1, 0), 110, 95));
    EXPECT_TRUE(Eq(P(*c, 1, 1), 10, 45));
    EXPECT_TRUE(Eq(P(*c, 0, 0), 10, -5));
    EXPECT_TRUE(Eq(P(*c, 2, 0), 200, 0)); // its old mark was cleared first
    EXPECT_TRUE(Eq(d.grab, 15, 0));
    for (int32_t i = 0; i < c->count; ++i)
        EXPECT_FALSE(Node::IsSelected(c->GetNode(i)));
    // The area spans old and new places: 0 is where node 0 was, 110 is where node 1 went, and 100
    // is node 1's old height.
    EXPECT_EQ(view.touched.xMin, 0);
    EXPECT_EQ(view.touched.xMax, 110);
    EXPECT_EQ(view.touched.yMax, 100);

    // Indices outside the outline are left alone.
    NODEDRAG far = Drag(*c, 10, 7, 2);
    // A three-node outline has no node 7, but out still receives the pointer.
    far.Apply(out, &view, SPOINT{1, 1});
    EXPECT_TRUE(Eq(out, 1, 1));
}
