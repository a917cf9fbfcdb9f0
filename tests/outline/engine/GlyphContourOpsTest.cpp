// Contour edits beyond start and direction, rectangle and flagged deletion,
// and snapping.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "outline/engine/CURVE.h"
#include "outline/engine/EDITSETTINGS.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MASTERVIEW.h"
#include "tests/outline/engine/OverlapSupport.h"

namespace {

void Add(CONTOUR& g, uint16_t header, std::initializer_list<std::pair<int, int>> pts)
{
    NODEBUF b;
    std::vector<SPOINT> p;
    for (auto [x, y] : pts)
        p.push_back(SPOINT::Make(x, y));
    b.Set(g.masters, header, p.data());
    g.AppendNode(b.bytes);
}

SPOINT P(const CONTOUR& g, int i, int j = 0) { return Node::GetPoint(g.GetNode(i), g.masters, j, 0); }
bool Open(const CONTOUR& g, int i) { return (Node::Header(g.GetNode(g.FindContourStart(i))) & kContourMark) != 0; }

void Square(CONTOUR& g, int x0, int y0, int size, uint16_t moveBits = 0)
{
    Add(g, static_cast<uint16_t>(NODE_MOVE | moveBits), {{x0, y0}});
    Add(g, NODE_LINE, {{x0 + size, y0}});
    Add(g, NODE_LINE, {{x0 + size, y0 + size}});
    Add(g, NODE_LINE, {{x0, y0 + size}});
}

void Select(CONTOUR& g, std::initializer_list<int> nodes)
{
    for (int i : nodes)
        Node::Select(g.GetNode(i));
}

double Area(const GLYPH& g)
{
    overlaptest::AreaRecorder a;
    g.Walk(&a, 0, 0, 0);
    return a.twice / 2;
}

// A circle of radius 100 about the origin from four cubics.
void Circle(CONTOUR& g)
{
    const int k = 55;
    Add(g, NODE_MOVE, {{100, 0}});
    Add(g, NODE_CURVE, {{0, 100}, {100, k}, {k, 100}});
    Add(g, NODE_CURVE, {{-100, 0}, {-k, 100}, {-100, k}});
    Add(g, NODE_CURVE, {{0, -100}, {-100, -k}, {-k, -100}});
    Add(g, NODE_CURVE, {{100, 0}, {k, -100}, {100, -k}});
}

} // namespace

TEST(GlyphContourOps, CutAt)
{
    {
        // Inside a closed square: it starts at the node, opens, and keeps the
        // former closing segment as a line back to the old start.
        GLYPH g(1);
        Square(g, 0, 0, 100);
        int32_t i = 2;
        EXPECT_EQ(g.CutAt(nullptr, i, 1), 1);
        EXPECT_EQ(g.count, 4); // testing changes nothing
        EXPECT_EQ(g.CutAt(nullptr, i, 0), 1);
        EXPECT_EQ(i, 0);
        ASSERT_EQ(g.count, 5);
        EXPECT_TRUE(Open(g, 0));
        EXPECT_EQ(P(g, 0).x, 100);
        EXPECT_EQ(P(g, 0).y, 100);
        EXPECT_EQ(P(g, 4).x, 100); // back at the cut
        EXPECT_EQ(P(g, 4).y, 100);
        // An open contour cannot be cut at an end.
        i = 0;
        EXPECT_EQ(g.CutAt(nullptr, i, 1), 0);
        i = 4;
        EXPECT_EQ(g.CutAt(nullptr, i, 0), 0);
        // Inside it, it splits in two.
        i = 2;
        EXPECT_EQ(g.CutAt(nullptr, i, 0), 1);
        ASSERT_EQ(g.count, 6);
        EXPECT_EQ(g.CountContours(), 2);
        EXPECT_EQ(g.GetNode(3)[0], NODE_MOVE);
        EXPECT_TRUE(Open(g, 3));
        EXPECT_EQ(P(g, 3).x, P(g, 2).x);
    }
    {
        // A closed contour whose last point equals its start is only marked.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_LINE, {{100, 100}});
        Add(g, NODE_LINE, {{0, 0}});
        int32_t i = 0;
        EXPECT_EQ(g.CutAt(nullptr, i, 0), 1);
        EXPECT_EQ(g.count, 4);
        EXPECT_TRUE(Open(g, 0));
    }
    {
        // Setting the start of an open contour cuts it there.
        GLYPH g(1);
        Square(g, 0, 0, 100, kContourMark);
        int32_t change = 0;
        EXPECT_EQ(g.SetContourStart(2, &change), 1);
        EXPECT_EQ(change, 1);
        EXPECT_EQ(g.CountContours(), 2);
    }
}

TEST(GlyphContourOps, OpenDeleteSegmentAndJoin)
{
    {
        GLYPH g(1);
        Square(g, 0, 0, 100);
        // Removing node 2 leaves the open path 3, 0, 1.
        EXPECT_EQ(g.OpenContourAt(2), 0);
        ASSERT_EQ(g.count, 3);
        EXPECT_TRUE(Open(g, 0));
        EXPECT_EQ(P(g, 0).x, 0);
        EXPECT_EQ(P(g, 0).y, 100);
        EXPECT_EQ(P(g, 2).x, 100);
        EXPECT_EQ(P(g, 2).y, 0);
        // Moves left with no node after them go.
        g.OpenContourAt(1);
        EXPECT_EQ(g.count, 0);
        // An open path splits in two.
        GLYPH h(1);
        Add(h, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{0, 0}});
        for (int x : {10, 20, 30, 40})
            Add(h, NODE_LINE, {{x, 0}});
        EXPECT_EQ(h.OpenContourAt(2), 2);
        ASSERT_EQ(h.count, 4);
        EXPECT_EQ(h.CountContours(), 2);
        EXPECT_EQ(h.GetNode(2)[0], NODE_MOVE);
        EXPECT_TRUE(Open(h, 2));
        EXPECT_EQ(P(h, 2).x, 30);
    }
    {
        // Dropping the segment that ends at node 2 of a closed square.
        GLYPH g(1);
        Square(g, 0, 0, 100);
        g.DeleteSegmentTo(nullptr, 2);
        ASSERT_EQ(g.count, 4);
        EXPECT_TRUE(Open(g, 0));
        EXPECT_EQ(P(g, 0).x, 100);
        EXPECT_EQ(P(g, 0).y, 100);
        EXPECT_EQ(P(g, 3).x, 100);
        EXPECT_EQ(P(g, 3).y, 0);
        // In an open contour, a segment inside splits it.
        g.DeleteSegmentTo(nullptr, 2);
        EXPECT_EQ(g.CountContours(), 2);
        // The closing segment of a closed contour: it opens.
        GLYPH h(1);
        Square(h, 0, 0, 100);
        h.DeleteSegmentTo(nullptr, 0);
        EXPECT_EQ(h.count, 4);
        EXPECT_TRUE(Open(h, 0));
    }
    {
        // Two open paths joined end to start; then the result closes on itself.
        GLYPH g(1);
        Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{101, 1}});
        Add(g, NODE_LINE, {{100, 100}});
        Add(g, NODE_LINE, {{0, 0}});
        int32_t a = 1, b = 2;
        EXPECT_EQ(g.JoinEnds(nullptr, a, b, 1), 1);
        EXPECT_EQ(g.count, 5);
        EXPECT_EQ(g.JoinEnds(nullptr, a, b, 0), 1);
        ASSERT_EQ(g.count, 4);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(P(g, 1).x, 100); // welded at the last node's point
        EXPECT_EQ(g.CountContours(), 1);
        a = 0;
        b = 3;
        EXPECT_EQ(g.JoinEnds(nullptr, a, b, 0), 1);
        EXPECT_EQ(g.count, 3); // the duplicate of the start went
        EXPECT_FALSE(Open(g, 0));
        EXPECT_NEAR(std::fabs(Area(g)), 5000, 1e-9);
        a = 0;
        b = 1;
        EXPECT_EQ(g.JoinEnds(nullptr, a, b, 1), 0); // closed now
    }
    {
        // Starts of two paths: the second one turns round.
        GLYPH g(1);
        Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{0, 0}});
        Add(g, NODE_LINE, {{0, 100}});
        int32_t a = 0, b = 2;
        EXPECT_EQ(g.JoinEnds(nullptr, a, b, 0), 1);
        ASSERT_EQ(g.count, 3);
        EXPECT_EQ(P(g, 0).y, 100);
        EXPECT_EQ(P(g, 2).x, 100);
    }
    {
        // Near ends join within the tolerance; 101 open ends are too many.
        GLYPH g(1);
        Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{102, 2}});
        Add(g, NODE_LINE, {{200, 0}});
        EXPECT_EQ(g.JoinNearEnds(nullptr, 1), 0);
        EXPECT_EQ(g.JoinNearEnds(nullptr, 2), 1);
        EXPECT_EQ(g.CountContours(), 1);
        GLYPH many(1);
        for (int k = 0; k < 50; ++k) {
            Add(many, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{k * 10, 0}});
            Add(many, NODE_LINE, {{k * 10 + 10, 0}});
        }
        Add(many, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{-5, -5}});
        EXPECT_EQ(many.JoinNearEnds(nullptr, 5), 0);
        EXPECT_EQ(many.CountContours(), 51);
        // Selected ends join unselected ones only.
        GLYPH s(1);
        Add(s, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{0, 0}});
        Add(s, NODE_LINE, {{100, 0}});
        Add(s, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{100, 0}});
        Add(s, NODE_LINE, {{200, 0}});
        EXPECT_EQ(s.JoinSelectedEnds(nullptr, 0), 0);
        Select(s, {1});
        EXPECT_EQ(s.JoinSelectedEnds(nullptr, 0), 1);
        EXPECT_EQ(s.count, 3);
    }
}

TEST(GlyphContourOps, StartsAndOrder)
{
    {
        GLYPH g(1);
        Add(g, NODE_MOVE, {{50, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_LINE, {{100, 100}});
        Add(g, NODE_LINE, {{0, 100}});
        Add(g, NODE_LINE, {{0, 0}});
        EXPECT_EQ(g.AutoContourStarts(0, 3, 1, 1), 1);
        EXPECT_EQ(P(g, 0).x, 50); // testing changes nothing
        EXPECT_EQ(g.AutoContourStarts(0, 3, 1, 0), 1);
        EXPECT_EQ(P(g, 0).x, 0);
        EXPECT_EQ(P(g, 0).y, 0);
        EXPECT_EQ(g.AutoContourStarts(0, 3, 1, 0), 0);
        EXPECT_EQ(g.AutoContourStarts(0, 1, 1, 0), 1);
        EXPECT_EQ(P(g, 0).x, 100);
        EXPECT_EQ(P(g, 0).y, 100);
        // A circle has no line nodes: its four joins are smooth-less corners only if
        // not parallel, so every node is a candidate; bottom left picks (-100,0) or (0,-100).
        GLYPH c(1);
        Circle(c);
        const double area = Area(c);
        EXPECT_EQ(c.AutoContourStarts(0, 3, 1, 0), 1);
        EXPECT_EQ(P(c, 0).x + P(c, 0).y, -100);
        EXPECT_NEAR(Area(c), area, 1e-9);
    }
    {
        GLYPH g(1);
        Square(g, 0, 0, 10);
        Square(g, 100, 0, 10);
        Square(g, 200, 0, 10);
        EXPECT_EQ(g.MoveContour(9, 0), 1);
        EXPECT_EQ(P(g, 0).x, 200);
        EXPECT_EQ(P(g, 4).x, 0);
        EXPECT_EQ(g.MoveContour(0, -1), 1);
        EXPECT_EQ(P(g, 8).x, 200);
        EXPECT_EQ(g.MoveContour(8, 2), 0);
    }
    {
        // The selection wraps round the start (nodes 3, 0, 1): mode 1 starts at 3.
        GLYPH g(1);
        Square(g, 0, 0, 100);
        Select(g, {3, 0, 1});
        g.SetStartsAtSelection(1);
        EXPECT_EQ(P(g, 0).x, 0);
        EXPECT_EQ(P(g, 0).y, 100);
        EXPECT_TRUE(Node::IsSelected(g.GetNode(0)));
        EXPECT_TRUE(Node::IsSelected(g.GetNode(2)));
        EXPECT_FALSE(Node::IsSelected(g.GetNode(3)));
        // Mode 0: a contour with an unselected start starts at its first selected node.
        GLYPH h(1);
        Square(h, 0, 0, 100);
        Select(h, {2});
        h.SetStartsAtSelection(0);
        EXPECT_EQ(P(h, 0).x, 100);
        EXPECT_EQ(P(h, 0).y, 100);
    }
}

TEST(GlyphContourOps, SelectedSegments)
{
    {
        // Nodes 3, 0, 1 selected: the selected segments 3-0 (closing) and 0-1.
        GLYPH g(1);
        Square(g, 0, 0, 100);
        Select(g, {3, 0, 1});
        std::unique_ptr<CONTOUR> part(g.ExtractSelection(1));
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->count, 3);
        EXPECT_TRUE(Open(*part, 0));
        EXPECT_EQ(P(*part, 0).y, 100);
        EXPECT_EQ(P(*part, 2).x, 100);
        EXPECT_EQ(g.count, 4); // the source is restored
        EXPECT_EQ(P(g, 0).x, 0);
        EXPECT_EQ(P(g, 0).y, 0);

        EXPECT_EQ(g.DuplicateSelection(), 1);
        ASSERT_EQ(g.count, 7);
        EXPECT_EQ(P(g, 0).x, EDITSETTINGS::duplicateOffset.x);
        EXPECT_EQ(P(g, 0).y, 100 + EDITSETTINGS::duplicateOffset.y);
        EXPECT_TRUE(Node::IsSelected(g.GetNode(0)));
        EXPECT_FALSE(Node::IsSelected(g.GetNode(3)));
        GLYPH none(1);
        Square(none, 0, 0, 10);
        EXPECT_EQ(none.DuplicateSelection(), 0);
        EXPECT_EQ(none.ExtractSelection(0), nullptr);
    }
    {
        // Deleting the segment 1-2 leaves the open path 2, 3, 0, 1.
        GLYPH g(1);
        Square(g, 0, 0, 100);
        Select(g, {1, 2});
        g.DeleteSelectedSegments(0);
        ASSERT_EQ(g.count, 4);
        EXPECT_TRUE(Open(g, 0));
        EXPECT_EQ(P(g, 0).x, 100);
        EXPECT_EQ(P(g, 0).y, 100);
        EXPECT_EQ(P(g, 3).x, 100);
        EXPECT_EQ(P(g, 3).y, 0);
    }
}

TEST(GlyphNodeDelete, RectangleAndFlaggedNodes)
{
    {
        GLYPH g(1);
        Square(g, 0, 0, 100);
        MASTERVIEW view;
        g.DeleteNodesInRect(&view, SRECT{90, 90, 110, 110});
        ASSERT_EQ(g.count, 3);
        EXPECT_EQ(P(g, 2).x, 0);
        // Every node inside: all go but nothing hangs.
        g.DeleteNodesInRect(&view, SRECT{-10, -10, 200, 200});
        EXPECT_LE(g.count, 1);
    }
    {
        // A curve's handle in the rectangle with all handles shown: the curve becomes a line.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_CURVE, {{100, 0}, {30, 50}, {70, 50}});
        Add(g, NODE_LINE, {{100, 100}});
        MASTERVIEW view;
        view.flags = 2;
        g.DeleteNodesInRect(&view, SRECT{25, 45, 35, 55});
        ASSERT_EQ(g.count, 3);
        EXPECT_EQ(g.GetNode(1)[0], NODE_LINE);
    }
    {
        // Deleting a flagged join of a circle's cubics keeps one cubic near the old path.
        GLYPH g(1);
        Circle(g);
        EXPECT_EQ(g.DeleteFlaggedNodes(), 0);
        Select(g, {1});
        EXPECT_EQ(g.DeleteFlaggedNodes(), 1);
        ASSERT_EQ(g.count, 4);
        EXPECT_EQ(g.GetNode(1)[0], NODE_CURVE);
        EXPECT_EQ(P(g, 1).x, -100);
        const CURVE c{P(g, 0).AsLongPoint(), P(g, 1, 1).AsLongPoint(), P(g, 1, 2).AsLongPoint(), P(g, 1).AsLongPoint()};
        const DPOINT m = c.PointAt(0.5);
        EXPECT_GT(m.y, 60);
        // A flagged move node passes the start to the next node.
        GLYPH s(1);
        Square(s, 0, 0, 100, kContourMark);
        Select(s, {0});
        EXPECT_EQ(s.DeleteFlaggedNodes(), 1);
        ASSERT_EQ(s.count, 3);
        EXPECT_EQ(s.GetNode(0)[0], NODE_MOVE);
        EXPECT_EQ(P(s, 0).x, 100);
        EXPECT_TRUE(Open(s, 0));
    }
}

TEST(GlyphNodeDelete, SnapPoint)
{
    GLYPH g(1);
    Square(g, 0, 0, 100);
    g.advances[0].x = 500;
    MASTERVIEW view;
    view.flags = 0x800 | 0x80000 | 0x800000;
    view.gridX = view.gridY = 10;
    // Tolerance 0 moves a point only onto what it already lies on.
    SPOINT p = SPOINT::Make(498, 3);
    g.SnapPoint(view, 0, 0x20, p, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.x, 498);
    EXPECT_EQ(p.y, 3);
    g.SnapPoint(view, 3, 0x20, p, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 0);
    p = SPOINT::Make(14, 27);
    g.SnapPoint(view, 5, 0x8, p, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 30);
    // The kind bit alone is not enough: the view's switch must be on too.
    p = SPOINT::Make(14, 27);
    view.flags = 0;
    g.SnapPoint(view, 5, 0x8, p, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.x, 14);
    // A point list, and without one the glyph's own outline.
    const std::vector<SPOINT> list{SPOINT::Make(300, 300), SPOINT::Make(52, 48)};
    p = SPOINT::Make(50, 50);
    g.SnapPoint(view, 3, 0x10, p, nullptr, nullptr, &list);
    EXPECT_EQ(p.x, 52);
    EXPECT_EQ(p.y, 48);
    p = SPOINT::Make(50, 2);
    g.SnapPoint(view, 3, 0x10, p, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 0);
    // Anchors.
    g.anchors = new GLYPHANCHORS;
    g.anchors->anchors.emplace_back();
    g.anchors->anchors[0].positions[0] = LPOINT{250, 700};
    view.flags = 0x800000;
    p = SPOINT::Make(252, 699);
    g.SnapPoint(view, 2, 0x200, p, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.x, 250);
    EXPECT_EQ(p.y, 700);
}

TEST(GlyphContourOps, CutWithLine)
{
    {
        GLYPH g(1);
        Square(g, 0, 0, 100);
        EXPECT_EQ(g.CutWithLine(nullptr, VECTOR{{500, -50}, {500, 150}}, 0, 0), 0);
        EXPECT_EQ(g.count, 4);
        EXPECT_EQ(g.CutWithLine(nullptr, VECTOR{{50, -50}, {50, 150}}, 0, 0), 1);
        EXPECT_EQ(g.count, 6);
        EXPECT_NEAR(std::fabs(Area(g)), 10000, 1e-9);
        int cutsAt50 = 0;
        for (int i = 0; i < g.count; ++i)
            cutsAt50 += P(g, i).x == 50 ? 1 : 0;
        EXPECT_EQ(cutsAt50, 2);
    }
    {
        // Flag 1 opens the contour at both cuts: two open paths.
        GLYPH g(1);
        Square(g, 0, 0, 100);
        EXPECT_EQ(g.CutWithLine(nullptr, VECTOR{{50, -50}, {50, 150}}, 0, 1), 1);
        EXPECT_EQ(g.CountContours(), 2);
        for (int i = 0; i < g.count; i = g.FindContourEnd(i) + 1) {
            EXPECT_TRUE(Open(g, i));
            EXPECT_EQ(P(g, i).x, 50);
            EXPECT_EQ(P(g, g.FindContourEnd(i)).x, 50);
        }
    }
    {
        // Two masters: each is cut at the same parameter of its own segments.
        GLYPH g(2);
        Add(g, NODE_MOVE, {{0, 0}, {0, 0}});
        Add(g, NODE_LINE, {{100, 0}, {300, 0}});
        Add(g, NODE_LINE, {{100, 100}, {300, 100}});
        Add(g, NODE_LINE, {{0, 100}, {0, 100}});
        EXPECT_EQ(g.CutWithLine(nullptr, VECTOR{{50, -50}, {50, 150}}, 0, 0), 1);
        ASSERT_EQ(g.count, 6);
        bool found = false;
        for (int i = 0; i < g.count; ++i)
            if (Node::GetPoint(g.GetNode(i), 2, 0, 0).x == 50 && Node::GetPoint(g.GetNode(i), 2, 0, 0).y == 0) {
                EXPECT_EQ(Node::GetPoint(g.GetNode(i), 2, 0, 1).x, 150);
                found = true;
            }
        EXPECT_TRUE(found);
    }
}

TEST(GlyphContourOps, CombineContourWithRest)
{
    GLYPH g(1);
    Square(g, 0, 0, 100);
    Square(g, 50, 50, 100);
    EXPECT_EQ(g.CombineContourWithRest(5, 0), 0);
    EXPECT_EQ(g.CountContours(), 1);
    EXPECT_NEAR(std::fabs(Area(g)), 17500, 1e-9);
    // Two masters whose unions differ node for node are left alone.
    GLYPH h(2);
    Add(h, NODE_MOVE, {{0, 0}, {0, 0}});
    Add(h, NODE_LINE, {{100, 0}, {100, 0}});
    Add(h, NODE_LINE, {{100, 100}, {100, 100}});
    Add(h, NODE_LINE, {{0, 100}, {0, 100}});
    Add(h, NODE_MOVE, {{50, 50}, {500, 500}});
    Add(h, NODE_LINE, {{150, 50}, {600, 500}});
    Add(h, NODE_LINE, {{150, 150}, {600, 600}});
    Add(h, NODE_LINE, {{50, 150}, {500, 600}});
    const int before = h.count;
    EXPECT_EQ(h.CombineContourWithRest(5, 0), GLYPH::kOverlapMastersDiffer);
    EXPECT_EQ(h.count, before);
    // A cross of two bars unites into four more nodes; with open contours
    // filling the outline almost to its limit the result cannot be held:
    // the failure comes back and the glyph stays as it was.
    GLYPH full(1);
    Add(full, NODE_MOVE, {{0, 40}});
    Add(full, NODE_LINE, {{300, 40}});
    Add(full, NODE_LINE, {{300, 60}});
    Add(full, NODE_LINE, {{0, 60}});
    Add(full, NODE_MOVE, {{140, 0}});
    Add(full, NODE_LINE, {{160, 0}});
    Add(full, NODE_LINE, {{160, 300}});
    Add(full, NODE_LINE, {{140, 300}});
    const int32_t line = Node::Size(full.GetNode(1), 1);
    Add(full, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{500, 500}});
    for (int k = 0; full.used + line <= kContourMaxBytes - 2 * line; ++k)
        Add(full, NODE_LINE, {{600 + k % 2, 500 + k % 7}});
    ASSERT_EQ(full.error, 0);
    const int32_t fullCount = full.count;
    EXPECT_EQ(full.CombineContourWithRest(0, 0), kOverlapNoMemory);
    EXPECT_EQ(full.count, fullCount);
    EXPECT_EQ(full.error, 0);
}

TEST(GlyphSegmentEdit, LinesCurvesNodesAndCorners)
{
    {
        // The cubic that closes a contour onto its start goes instead of leaving a zero-length line.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_CURVE, {{0, 0}, {100, 80}, {20, 80}});
        int32_t i = 2;
        EXPECT_EQ(g.MakeLine(nullptr, i), 1);
        EXPECT_EQ(g.count, 2);
        // A line of length 0 does not become a curve.
        GLYPH z(1);
        Add(z, NODE_MOVE, {{0, 0}});
        Add(z, NODE_LINE, {{0, 0}});
        Add(z, NODE_LINE, {{50, 50}});
        i = 1;
        EXPECT_EQ(z.LineToCurve(nullptr, i, 0), 0);
        EXPECT_EQ(z.GetNode(1)[0], NODE_LINE);
        i = 2;
        EXPECT_EQ(z.LineToCurve(nullptr, i, 0), 1);
        EXPECT_EQ(z.GetNode(2)[0], NODE_CURVE);
        EXPECT_EQ(P(z, 2, 1).x, 17); // a third of the way
        EXPECT_EQ(P(z, 2, 2).x, 33);
        // The closing segment of a move node becomes the contour's last node.
        i = 0;
        EXPECT_EQ(z.LineToCurve(nullptr, i, 1), 1);
        ASSERT_EQ(z.count, 4);
        EXPECT_EQ(z.GetNode(3)[0], NODE_CURVE);
        EXPECT_EQ(P(z, 3).x, 0);
        EXPECT_EQ(P(z, 3, 1).x, 50); // on the ends with flag 1
        // And back: the first cubic after the move, closed by a cubic on the start, starts the contour.
        GLYPH c(1);
        Add(c, NODE_MOVE, {{0, 0}});
        Add(c, NODE_CURVE, {{100, 0}, {30, -30}, {70, -30}});
        Add(c, NODE_CURVE, {{0, 0}, {100, 80}, {20, 80}});
        i = 1;
        EXPECT_EQ(c.MakeLine(nullptr, i), 1);
        EXPECT_EQ(i, 0);
        ASSERT_EQ(c.count, 2);
        EXPECT_EQ(c.GetNode(0)[0], NODE_MOVE);
        EXPECT_EQ(P(c, 0).x, 100);
    }
    {
        GLYPH g(1);
        Square(g, 0, 0, 100);
        Square(g, 200, 0, 100);
        g.DuplicateNode(nullptr, 1);
        ASSERT_EQ(g.count, 9);
        EXPECT_EQ(P(g, 2).x, 100);
        EXPECT_EQ(P(g, 2).y, 0);
        g.DeleteContour(7);
        EXPECT_EQ(g.count, 5);
        // The top contour of the first square runs counter-clockwise.
        EXPECT_EQ(g.TopContourClockwise(0), 0);
        g.ReverseContour(0, nullptr);
        EXPECT_EQ(g.TopContourClockwise(0), 1);
    }
    {
        // A straight join stays; a 60-degree corner is squared.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_LINE, {{200, 10}});
        Add(g, NODE_LINE, {{150, 100}});
        EXPECT_EQ(g.SquareCorner(nullptr, 1, 1), 0);
        EXPECT_EQ(g.SquareCorner(nullptr, 2, 0), 1);
        EXPECT_EQ(P(g, 3).x, 150);
        EXPECT_EQ(g.SquareCorner(nullptr, 2, 1), 1);
        const SPOINT in = P(g, 2).Sub(P(g, 1)), out = P(g, 3).Sub(P(g, 2));
        EXPECT_LE(std::abs(in.Dot(out)), 200); // square within rounding
        EXPECT_EQ(g.SquareCorner(nullptr, 2, 1), 0);
    }
    {
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{100, 10}});
        Add(g, NODE_LINE, {{50, 300}});
        EXPECT_EQ(g.AlignSelectedNodes(nullptr), 0);
        Select(g, {0, 1});
        EXPECT_EQ(g.AlignSelectedNodes(nullptr), 1);
        EXPECT_EQ(P(g, 1).y, 0);
        EXPECT_EQ(P(g, 1).x, 100);
        GLYPH t(1);
        Add(t, NODE_MOVE, {{0, 0}});
        Add(t, NODE_LINE, {{10, 100}});
        Select(t, {0, 1});
        EXPECT_EQ(t.AlignSelectedNodes(nullptr), 1);
        EXPECT_EQ(P(t, 1).x, 0);
    }
}

TEST(GlyphSegmentEdit, AnchorsCaretsAndMasterOrder)
{
    GLYPH g(2);
    Add(g, NODE_MOVE, {{0, 0}, {10, 10}});
    Add(g, NODE_LINE, {{100, 0}, {110, 10}});
    g.anchors = new GLYPHANCHORS;
    g.anchors->anchors.emplace_back();
    g.anchors->anchors[0].positions[0] = LPOINT{300, 700};
    g.anchors->anchors[0].positions[1] = LPOINT{400, 800};
    g.anchors->SetCaretCount(2, 600);
    MASTERVIEW view;
    EXPECT_EQ(g.HitAnchor(view, LPOINT{307, 700}, 5), -1); // anchors not shown
    view.flags = 0x800000;
    EXPECT_EQ(g.HitAnchor(view, LPOINT{307, 700}, 5), 0);
    EXPECT_EQ(g.HitAnchor(view, LPOINT{308, 700}, 5), -1);
    view.master = 1;
    EXPECT_EQ(g.HitAnchor(view, LPOINT{400, 806}, 5), 0);
    EXPECT_EQ(g.HitCaret(view, 2, LPOINT{301, 0}), 0);
    EXPECT_EQ(g.HitCaret(view, 2, LPOINT{310, 0}), -1);

    g.advances[0].x = 500;
    g.advances[1].x = 700;
    g.guides = new HINTDATA(2);
    g.guides->horizontal = {{1, 0}, {2, 0}};
    const int32_t swap[2] = {1, 0};
    g.ReorderMasters(swap);
    EXPECT_EQ(P(g, 1).x, 110);
    EXPECT_EQ(g.advances[0].x, 700);
    EXPECT_EQ(g.anchors->anchors[0].positions[0].x, 400);
    EXPECT_EQ(g.guides->horizontal[0].a, 2);
    const int32_t notPermutation[2] = {0, 0};
    g.ReorderMasters(notPermutation);
    EXPECT_EQ(g.advances[0].x, 700);
    std::vector<SPOINT> points;
    MASTERVIEW sel;
    sel.master = 1;
    g.CollectNodePoints(sel, points);
    ASSERT_EQ(points.size(), 32u);
    EXPECT_EQ(points[16].x, 100);
}
