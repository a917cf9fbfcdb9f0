// Interactive drags of a glyph's points, handles and segments: the grabbed
// point follows the pointer, handles hang on their nodes, smooth joins stay
// smooth, only the view's master changes; square and align go through it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "outline/engine/DRAGSTATE.h"
#include "outline/engine/EDITSETTINGS.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"

namespace {

void Add(GLYPH& g, uint16_t kind, std::vector<std::pair<int, int>> pts)
{
    NODEBUF b;
    std::vector<SPOINT> p;
    for (auto [x, y] : pts)
        p.push_back(SPOINT::Make(x, y));
    b.Set(g.masters, kind, p.data());
    g.AppendNode(b.bytes);
}

SPOINT P(const GLYPH& g, int i, int j = 0, int m = 0)
{
    return Node::GetPoint(g.GetNode(i), g.masters, j, m);
}

double Cross(SPOINT a, SPOINT o, SPOINT b)
{
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}
double Dist(SPOINT a, SPOINT b)
{
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// The cubic ending at node i at u, in master m.
DPOINT CubicAt(const GLYPH& g, int i, double u, int m = 0)
{
    const SPOINT p0 = P(g, i - 1, 0, m), p1 = P(g, i, 1, m), p2 = P(g, i, 2, m), p3 = P(g, i, 0, m);
    const double v = 1 - u;
    auto c = [&](double a, double b, double cc, double d) {
        return v * v * v * a + 3 * u * v * v * b + 3 * u * u * v * cc + u * u * u * d;
    };
    return DPOINT{c(p0.x, p1.x, p2.x, p3.x), c(p0.y, p1.y, p2.y, p3.y)};
}

// move (0, 0), line (200, 0), cubic to (400, 200), line (400, 400), closed by a line.
void Shape(GLYPH& g)
{
    const int masters = g.masters;
    auto rep = [&](std::vector<std::pair<int, int>> one) {
        std::vector<std::pair<int, int>> all;
        for (auto p : one)
            for (int m = 0; m < masters; ++m)
                all.push_back({p.first + 1000 * m, p.second});
        return all;
    };
    Add(g, NODE_MOVE, rep({{0, 0}}));
    Add(g, NODE_LINE, rep({{200, 0}}));
    Add(g, NODE_CURVE, rep({{400, 200}, {300, 0}, {400, 100}}));
    Add(g, NODE_LINE, rep({{400, 400}}));
}

} // namespace

TEST(GlyphDrag, PointsCarryTheirHandles)
{
    GLYPH g(1);
    Shape(g);
    MASTERVIEW view;
    // The line node before the curve: the curve's first handle goes along.
    EXPECT_EQ(g.BeginDrag(&view, 1, 0, 1.0, 0), 0);
    ASSERT_NE(g.drag, nullptr);
    const SPOINT out = g.DragTo(&view, SPOINT{210, -20});
    EXPECT_TRUE(out.Equals(SPOINT{210, -20}));
    EXPECT_TRUE(P(g, 1).Equals(SPOINT{210, -20}));
    EXPECT_TRUE(P(g, 2, 1).Equals(SPOINT{310, -20}));
    EXPECT_FALSE(view.touched.IsEmpty());
    // The curve node: its own second handle goes along.
    g.BeginDrag(&view, 2, 0, 1.0, 0);
    g.DragTo(&view, SPOINT{420, 230});
    EXPECT_TRUE(P(g, 2, 2).Equals(SPOINT{420, 130}));
    EXPECT_TRUE(P(g, 2, 1).Equals(SPOINT{310, -20}));
    // Option 1: the point alone.
    g.BeginDrag(&view, 2, 0, 1.0, 1);
    g.DragTo(&view, SPOINT{400, 200});
    EXPECT_TRUE(P(g, 2).Equals(SPOINT{400, 200}));
    EXPECT_TRUE(P(g, 2, 2).Equals(SPOINT{420, 130}));
}

TEST(GlyphDrag, SmoothJoinsStaySmooth)
{
    GLYPH g(1);
    Shape(g);
    MASTERVIEW view;
    // Node 1 (a line arriving) smooth: the curve's first handle turns to go
    // on along the line, keeping its length.
    g.GetNode(1)[1] |= kNodeSmooth >> 8;
    g.BeginDrag(&view, 1, 0, 1.0, 0);
    g.DragTo(&view, SPOINT{200, 100});
    EXPECT_TRUE(P(g, 1).Equals(SPOINT{200, 100}));
    EXPECT_NEAR(Cross(P(g, 0), P(g, 1), P(g, 2, 1)), 0, 2 * Dist(P(g, 0), P(g, 1)));
    EXPECT_NEAR(Dist(P(g, 2, 1), P(g, 1)), 100, 1);
    EXPECT_GT(P(g, 2, 1).x, 200); // on the far side of the node

    // A smooth curve node between two curves: dragging its second handle
    // turns the next curve's first handle opposite.
    GLYPH c(1);
    Add(c, NODE_MOVE, {{0, 0}});
    Add(c, NODE_CURVE, {{200, 0}, {50, 50}, {150, 0}});
    Add(c, static_cast<uint16_t>(NODE_CURVE | kNodeSmooth), {{400, 0}, {250, 0}, {350, 50}});
    c.GetNode(1)[1] |= kNodeSmooth >> 8;
    EXPECT_EQ(c.BeginDrag(&view, 1, 2, 1.0, 0), 0);
    c.DragTo(&view, SPOINT{160, -40});
    EXPECT_TRUE(P(c, 1, 2).Equals(SPOINT{160, -40}));
    EXPECT_NEAR(Cross(P(c, 1, 2), P(c, 1), P(c, 2, 1)), 0, 2 * 50);
    EXPECT_NEAR(Dist(P(c, 2, 1), P(c, 1)), 50, 1);
    EXPECT_GT(P(c, 2, 1).y, 0);
    // Its first handle, across a smooth line join: the handle stays on the line.
    GLYPH l(1);
    Add(l, NODE_MOVE, {{0, 0}});
    Add(l, static_cast<uint16_t>(NODE_LINE | kNodeSmooth), {{100, 100}});
    Add(l, NODE_CURVE, {{300, 100}, {150, 150}, {250, 100}});
    l.BeginDrag(&view, 2, 1, 1.0, 0);
    l.DragTo(&view, SPOINT{200, 170});
    EXPECT_TRUE(P(l, 2, 1).Equals(SPOINT{185, 185}));
}

TEST(GlyphDrag, SegmentsFollowThePointerAtTheGrabbedParameter)
{
    MASTERVIEW view;
    for (int options : {0, 2}) {
        GLYPH g(1);
        Shape(g);
        const DPOINT before = CubicAt(g, 2, 0.5);
        EXPECT_EQ(g.BeginDrag(&view, 2, 0, 0.5, options), 2);
        const SPOINT grab = g.drag->grab;
        EXPECT_NEAR(grab.x, before.x, 1);
        EXPECT_NEAR(grab.y, before.y, 1);
        g.DragTo(&view, SPOINT::Make(grab.x + 30, grab.y - 20));
        const DPOINT after = CubicAt(g, 2, 0.5);
        EXPECT_NEAR(after.x, grab.x + 30, 1.5) << options;
        EXPECT_NEAR(after.y, grab.y - 20, 1.5) << options;
        // The ends stay.
        EXPECT_TRUE(P(g, 1).Equals(SPOINT{200, 0}));
        EXPECT_TRUE(P(g, 2).Equals(SPOINT{400, 200}));
        if (options == 2) {
            // Both handles keep their directions (horizontal and vertical here).
            EXPECT_EQ(P(g, 2, 1).y, 0);
            EXPECT_EQ(P(g, 2, 2).x, 400);
        }
    }
    // A straight segment: the nearer end moves so that the grabbed point follows.
    GLYPH g(1);
    Shape(g);
    EXPECT_EQ(g.BeginDrag(&view, 1, 0, 0.25, 0), 0);
    g.DragTo(&view, SPOINT{50, 30});
    EXPECT_TRUE(P(g, 0).Equals(SPOINT{0, 40}));
    EXPECT_TRUE(P(g, 1).Equals(SPOINT{200, 0}));
    GLYPH h(1);
    Shape(h);
    EXPECT_EQ(h.BeginDrag(&view, 1, 0, 0.75, 0), 1);
    h.DragTo(&view, SPOINT{150, 30});
    EXPECT_TRUE(P(h, 1).Equals(SPOINT{200, 40}));
    EXPECT_TRUE(P(h, 2, 1).Equals(SPOINT{300, 40}));
    // Option 4: the segment's nodes move with the pointer.
    GLYPH s(1);
    Shape(s);
    EXPECT_EQ(s.BeginDrag(&view, 1, 0, 0.5, 4), 0);
    s.DragTo(&view, SPOINT{110, 5});
    s.DragTo(&view, SPOINT{120, 10});
    EXPECT_TRUE(P(s, 0).Equals(SPOINT{20, 10}));
    EXPECT_TRUE(P(s, 1).Equals(SPOINT{220, 10}));
    EXPECT_TRUE(P(s, 2).Equals(SPOINT{400, 200}));
}

TEST(GlyphDrag, SegmentDragsKeepSmoothEndsSmooth)
{
    // A curve between two smooth joins, each with a curve across: the
    // handles across turn along.
    GLYPH g(1);
    Add(g, NODE_MOVE, {{0, 0}});
    Add(g, static_cast<uint16_t>(NODE_CURVE | kNodeSmooth), {{200, 0}, {50, -50}, {150, -50}});
    Add(g, static_cast<uint16_t>(NODE_CURVE | kNodeSmooth), {{400, 0}, {250, 50}, {350, 50}});
    Add(g, NODE_CURVE, {{600, 0}, {450, -50}, {550, -50}});
    MASTERVIEW view;
    EXPECT_EQ(g.BeginDrag(&view, 2, 0, 0.5, 0), 2);
    EXPECT_EQ(g.drag->mode, 9);
    const SPOINT grab = g.drag->grab;
    g.DragTo(&view, SPOINT::Make(grab.x + 10, grab.y + 60));
    EXPECT_NEAR(Cross(P(g, 1, 2), P(g, 1), P(g, 2, 1)), 0, 2 * 80);
    EXPECT_NEAR(Cross(P(g, 2, 2), P(g, 2), P(g, 3, 1)), 0, 2 * 80);
    EXPECT_NEAR(Dist(P(g, 1, 2), P(g, 1)), Dist(SPOINT{150, -50}, SPOINT{200, 0}), 1);
}

TEST(GlyphDrag, ClosedContoursMoveTheirClosingNode)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {{0, 0}});
    Add(g, NODE_LINE, {{100, 0}});
    Add(g, NODE_CURVE, {{0, 0}, {100, 100}, {0, 100}});
    MASTERVIEW view;
    g.BeginDrag(&view, 0, 0, 1.0, 0);
    g.DragTo(&view, SPOINT{-10, 5});
    EXPECT_TRUE(P(g, 2).Equals(SPOINT{-10, 5}));
    EXPECT_TRUE(P(g, 2, 2).Equals(SPOINT{-10, 105}));
    g.BeginDrag(&view, 2, 0, 1.0, 0);
    g.DragTo(&view, SPOINT{0, 0});
    EXPECT_TRUE(P(g, 0).Equals(SPOINT{0, 0}));
}

TEST(GlyphDrag, OnlyTheViewsMasterChangesAndBlendsRefuse)
{
    GLYPH g(2);
    Shape(g);
    MASTERVIEW view;
    view.master = 1;
    g.BeginDrag(&view, 1, 0, 1.0, 0);
    g.DragTo(&view, SPOINT{1250, 30});
    EXPECT_TRUE(P(g, 1, 0, 1).Equals(SPOINT{1250, 30}));
    EXPECT_TRUE(P(g, 1, 0, 0).Equals(SPOINT{200, 0}));
    MMWEIGHTS w;
    w.Init(2);
    view.master = -1;
    view.weights = &w;
    EXPECT_EQ(g.BeginDrag(&view, 1, 0, 1.0, 0), -1);
    EXPECT_EQ(g.drag, nullptr);
    EXPECT_TRUE(g.DragTo(&view, SPOINT{5, 5}).Equals(SPOINT{5, 5}));
    EXPECT_TRUE(P(g, 1, 0, 1).Equals(SPOINT{1250, 30}));
    // No place on the segment: the node's point is dragged.
    view.master = 0;
    view.weights = nullptr;
    EXPECT_EQ(g.BeginDrag(&view, 1, 0, std::nan(""), 0), 0);
    g.DragTo(&view, SPOINT{210, 5});
    EXPECT_TRUE(P(g, 1, 0, 0).Equals(SPOINT{210, 5}));
    // Copies and resets drop the drag state.
    view.master = 0;
    g.BeginDrag(&view, 1, 0, 1.0, 0);
    GLYPH other(2);
    g.Assign(other);
    EXPECT_EQ(g.drag, nullptr);
    g.BeginDrag(&view, 0, 0, 1.0, 0);
    g.Clear();
    EXPECT_EQ(g.drag, nullptr);
}

TEST(GlyphDrag, SquareAndAlignDragTheirPoints)
{
    MASTERVIEW view;
    {
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{0, 10}});
        Add(g, static_cast<uint16_t>(NODE_LINE | kNodeSelected), {{100, 10}});
        Node::Select(g.GetNode(0));
        EXPECT_EQ(g.AlignSelectedNodes(&view), 1);
        EXPECT_EQ(P(g, 0).y, 0);
        EXPECT_EQ(P(g, 2).y, 0);
        EXPECT_EQ(P(g, 2).x, 100);
        EXPECT_EQ(g.drag, nullptr);
    }
    {
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{50, 0}});
        Add(g, static_cast<uint16_t>(NODE_LINE | kNodeSelected), {{10, 100}});
        Node::Select(g.GetNode(0));
        EXPECT_EQ(g.AlignSelectedNodes(&view), 1);
        EXPECT_EQ(P(g, 2).x, 0);
        EXPECT_EQ(P(g, 2).y, 100);
        EXPECT_EQ(P(g, 1).x, 50);
    }
    {
        // The outgoing line end goes square; the curve after it keeps its
        // first handle on it.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_LINE, {{180, 60}});
        Add(g, NODE_CURVE, {{300, 300}, {200, 100}, {300, 250}});
        EXPECT_EQ(g.SquareCorner(&view, 1, 0), 1);
        const std::string before(reinterpret_cast<const char*>(g.GetNode(0)), static_cast<size_t>(g.used));
        EXPECT_EQ(g.SquareCorner(&view, 1, 1), 1);
        EXPECT_EQ(P(g, 2).x, 100);
        EXPECT_EQ(P(g, 2).y, 100);
        EXPECT_TRUE(P(g, 3, 1).Equals(SPOINT{120, 140}));
        EXPECT_EQ(g.SquareCorner(&view, 1, 1), 0); // already square
        // A straight join changes nothing.
        GLYPH s(1);
        Add(s, NODE_MOVE, {{0, 0}});
        Add(s, NODE_LINE, {{100, 0}});
        Add(s, NODE_LINE, {{200, 10}});
        EXPECT_EQ(s.SquareCorner(&view, 1, 1), 0);
        EXPECT_TRUE(P(s, 2).Equals(SPOINT{200, 10}));
    }
}
