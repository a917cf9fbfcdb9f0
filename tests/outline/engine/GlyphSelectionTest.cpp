// Selection, hit tests, segment points and the interactive edits of a glyph
// outline, in a view without a scaler (device units are glyph units).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "outline/engine/CURVE.h"
#include "outline/engine/EDITSETTINGS.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"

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

void Square(CONTOUR& g, int x0, int y0, int size, uint16_t moveBits = 0)
{
    Add(g, static_cast<uint16_t>(NODE_MOVE | moveBits), {{x0, y0}});
    Add(g, NODE_LINE, {{x0 + size, y0}});
    Add(g, NODE_LINE, {{x0 + size, y0 + size}});
    Add(g, NODE_LINE, {{x0, y0 + size}});
}

// A closed contour of two cubics: (0,0) -> (100,100) -> (0,0).
void Drop(CONTOUR& g)
{
    Add(g, NODE_MOVE, {{0, 0}});
    Add(g, NODE_CURVE, {{100, 100}, {50, 0}, {100, 50}});
    Add(g, NODE_CURVE, {{0, 0}, {100, 150}, {-50, 50}});
}

void Select(CONTOUR& g, std::initializer_list<int> nodes)
{
    for (int i : nodes)
        Node::Select(g.GetNode(i));
}

} // namespace

TEST(GlyphSelection, ContourSelectionAndBoxes)
{
    GLYPH g(1);
    Square(g, 0, 0, 100);
    Square(g, 200, 0, 50);
    MASTERVIEW view;
    g.ToggleContourSelection(&view, 5);
    EXPECT_EQ(g.IsContourSelected(4), 1);
    EXPECT_EQ(g.IsContourSelected(0), 0);
    EXPECT_EQ(view.touched.xMin, 200);
    EXPECT_EQ(view.touched.xMax, 250);
    g.ToggleContourSelection(&view, 5);
    EXPECT_EQ(g.HasSelected(), 0);
    EXPECT_EQ(view.touched.xMin, 200);
    EXPECT_EQ(view.touched.yMax, 50);

    // Test only: nothing changes, the answer still says a node is inside.
    const LRECT corner = LRECT::FromCoords(90, -10, 110, 10);
    EXPECT_EQ(g.SelectInRect(&view, corner, 0, 1), 1);
    EXPECT_EQ(g.HasSelected(), 0);
    EXPECT_EQ(g.SelectInRect(&view, LRECT::FromCoords(500, 500, 600, 600), 0, 1), 0);
    EXPECT_EQ(g.SelectInRect(&view, corner, 0, 0), 1);
    EXPECT_EQ(g.CountSelected(), 1);
    EXPECT_TRUE(Node::IsSelected(g.GetNode(1)));
    // Without keep the old selection goes; the new rectangle selects node 2.
    EXPECT_EQ(g.SelectInRect(&view, LRECT::FromCoords(90, 90, 110, 110), 0, 0), 1);
    EXPECT_FALSE(Node::IsSelected(g.GetNode(1)));
    EXPECT_TRUE(Node::IsSelected(g.GetNode(2)));

    g.GetSelectionBounds(&view);
    EXPECT_EQ(view.touched.xMin, 100);
    EXPECT_EQ(view.touched.yMin, 100);

    // Handles count only for a curve whose previous node is selected too.
    GLYPH d(1);
    Drop(d);
    Select(d, {1});
    SRECT box = d.GetSelectionBoundsWithHandles(&view);
    EXPECT_EQ(box.xMin, 100);
    EXPECT_EQ(box.yMin, 100);
    Select(d, {0});
    box = d.GetSelectionBoundsWithHandles(&view);
    EXPECT_EQ(box.xMin, 0);
    EXPECT_EQ(box.yMin, 0);
    EXPECT_EQ(box.xMax, 100);
}

TEST(GlyphSelection, DeleteSelectedContours)
{
    GLYPH g(1);
    Square(g, 0, 0, 100);
    Square(g, 200, 0, 50);
    EXPECT_EQ(g.DeleteSelectedContours(), 0);
    EXPECT_EQ(g.count, 8);
    Select(g, {2});
    EXPECT_EQ(g.DeleteSelectedContours(), 1);
    ASSERT_EQ(g.count, 4);
    EXPECT_EQ(P(g, 0).x, 200);
}

TEST(GlyphSelection, QuadPiecesAndSegmentPoints)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {{0, 0}});
    Add(g, NODE_QCURVE, {{0, 100}});
    Add(g, NODE_QCURVE, {{100, 100}});
    Add(g, NODE_LINE, {{100, 0}});
    SPOINT q[3];
    ASSERT_EQ(g.GetQuadSegment(q, 2, 0), 1);
    EXPECT_EQ(q[0].x, 50); // the midpoint of the two off-curve points
    EXPECT_EQ(q[0].y, 100);
    EXPECT_EQ(q[2].x, 100);
    EXPECT_EQ(q[2].y, 0);
    EXPECT_EQ(g.GetQuadSegment(q, 3, 0), 0);
    EXPECT_EQ(g.GetQuadSegment(q, 0, 0), 0);
    EXPECT_EQ(g.SkipOffCurve(1), 3);

    MASTERVIEW view;
    // The quadratic piece at 0.5: (0,0)-(0,100)-(50,100) gives (12.5, 75).
    const LPOINT mid = g.PointOnSegment(&view, 1, 0, 0.5, nullptr);
    EXPECT_EQ(mid.y, 75);
    EXPECT_NEAR(mid.x, 12.5, 0.51);

    GLYPH d(1);
    Drop(d);
    const LPOINT handle = d.PointOnSegment(&view, 1, 2, 1.0, nullptr);
    EXPECT_EQ(handle.x, 100);
    EXPECT_EQ(handle.y, 50);
    DPOINT normal;
    const LPOINT on = d.PointOnSegment(&view, 1, 0, 0.5, &normal);
    // B(0.5) of (0,0) (50,0) (100,50) (100,100).
    EXPECT_EQ(on.x, 69); // 68.75
    EXPECT_EQ(on.y, 31); // 31.25
    EXPECT_NEAR(std::hypot(normal.x, normal.y), 1.0, 1e-9);
    // The closing segment of the square, part 3.
    GLYPH s(1);
    Square(s, 0, 0, 100);
    const LPOINT close = s.PointOnSegment(&view, 0, 3, 0.25, nullptr);
    EXPECT_EQ(close.x, 0);
    EXPECT_EQ(close.y, 75);
}

TEST(GlyphSelection, HitTests)
{
    MASTERVIEW view;
    view.flags = 1; // every node's point shown
    GLYPH g(1);
    Square(g, 0, 0, 100);
    int32_t part = -1;
    double u = 0;
    EXPECT_EQ(g.HitTest(view, 3, LPOINT{102, 98}, 1, &part, &u, -1), 2);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(g.HitTest(view, 3, LPOINT{102, 98}, 1, &part, &u, 2), -1); // skipped
    // Only selected nodes with option 4.
    EXPECT_EQ(g.HitTest(view, 3, LPOINT{102, 98}, 5, &part, &u, -1), -1);
    // Segments: the line to node 1 at a quarter; the closing segment ends at the move node.
    EXPECT_EQ(g.HitTest(view, 3, LPOINT{25, 2}, 2, &part, &u, -1), 1);
    EXPECT_NEAR(u, 0.25, 1e-9);
    EXPECT_EQ(g.HitTest(view, 3, LPOINT{1, 50}, 2, &part, &u, -1), 0);
    EXPECT_NEAR(u, 0.5, 1e-9);
    // A marked (open) contour has no closing segment.
    GLYPH open(1);
    Square(open, 0, 0, 100, kContourMark);
    EXPECT_EQ(open.HitTest(view, 3, LPOINT{1, 50}, 2, &part, &u, -1), -1);

    // Handles: shown when the curve and the node before it are selected.
    GLYPH d(1);
    Drop(d);
    EXPECT_EQ(d.HitTest(view, 2, LPOINT{100, 51}, 1, &part, &u, -1), -1);
    Select(d, {0, 1});
    EXPECT_EQ(d.HitTest(view, 2, LPOINT{100, 51}, 1, &part, &u, -1), 1);
    EXPECT_EQ(part, 2);
    EXPECT_EQ(d.HitTest(view, 2, LPOINT{49, 1}, 1, &part, &u, -1), 1);
    EXPECT_EQ(part, 1);
    // The selected node's own handles come first.
    d.DeselectAll();
    EXPECT_EQ(d.SetSelectedNode(&view, 1, 0, 0), 1);
    EXPECT_EQ(d.SetSelectedNode(&view, 1, 0, 0), 0);
    EXPECT_EQ(d.HitSelectedNode(view, 2, LPOINT{100, 51}, &part), 1);
    EXPECT_EQ(part, 2);
    EXPECT_EQ(d.HitSelectedNode(view, 2, LPOINT{101, 150}, &part), 2); // the next curve's first handle
    EXPECT_EQ(part, 1);
    view.flags = 3;
    EXPECT_EQ(d.HitSelectedNode(view, 2, LPOINT{100, 51}, &part), -1);
    EXPECT_EQ(d.SetSelectedNode(&view, 99, 0, 0), 1);
    EXPECT_EQ(d.selectedNode, d.count - 1);
}

TEST(GlyphInteractive, MovingSelectedNodes)
{
    // A line, then two curves; node 2 smooth.
    auto build = [](GLYPH& g, uint16_t smooth) {
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_CURVE, {{100, 0}, {30, 10}, {70, 10}});
        Add(g, static_cast<uint16_t>(NODE_CURVE | smooth), {{200, 0}, {130, -10}, {170, -10}});
    };
    for (uint16_t smooth : {uint16_t{0}, kNodeSmooth}) {
        GLYPH g(1);
        build(g, smooth);
        Select(g, {2});
        MASTERVIEW view;
        g.MoveSelected(&view, SPOINT::Make(5, 7), 1);
        EXPECT_EQ(P(g, 2).x, 205);
        EXPECT_EQ(P(g, 2, 1).x, 130); // the first handle stays with node 1
        EXPECT_EQ(P(g, 2, 2).x, smooth != 0 ? 175 : 170) << smooth;
    }
    // Two adjacent selected curve nodes: the handles between them move once.
    GLYPH g(1);
    build(g, 0);
    Select(g, {1, 2});
    MASTERVIEW view;
    g.MoveSelected(&view, SPOINT::Make(10, 0), 0);
    EXPECT_EQ(P(g, 1).x, 110);
    EXPECT_EQ(P(g, 1, 1).x, 30);  // node 0 is not selected
    EXPECT_EQ(P(g, 1, 2).x, 80);
    EXPECT_EQ(P(g, 2, 1).x, 140);
    EXPECT_EQ(P(g, 2, 2).x, 180);
    EXPECT_EQ(P(g, 2).x, 210);
    EXPECT_FALSE(view.touched.IsEmpty());
    // A blending view moves nothing.
    view.master = -1;
    g.MoveSelected(&view, SPOINT::Make(10, 0), 0);
    EXPECT_EQ(P(g, 2).x, 210);

    // Transforms take each handle once as well.
    GLYPH t(1);
    build(t, 0);
    Select(t, {1, 2});
    t.TranslateSelected(nullptr, SPOINT::Make(10, 0), 0);
    EXPECT_EQ(P(t, 1).x, 110);
    EXPECT_EQ(P(t, 2, 1).x, 140);
    EXPECT_EQ(P(t, 1, 1).x, 30);
    t.ScaleSelected(nullptr, 2.0, 2.0, SPOINT::Make(0, 0), 1);
    EXPECT_EQ(P(t, 2).x, 420);
    EXPECT_EQ(P(t, 1, 1).x, 60);
}

TEST(GlyphInteractive, SmoothToggleRetractArcClose)
{
    MASTERVIEW view;
    {
        // A corner between two curves becomes smooth: handles turn, lengths stay.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_CURVE, {{100, 0}, {30, 0}, {100, -60}});
        Add(g, NODE_CURVE, {{200, 0}, {160, 0}, {200, 40}});
        EXPECT_EQ(g.SmoothNode(&view, 1, 0), 1);
        const SPOINT a = P(g, 1, 2), b = P(g, 2, 1), p = P(g, 1);
        EXPECT_NEAR(a.Distance(p), 60, 1.0);
        EXPECT_NEAR(b.Distance(p), 60, 1.0);
        EXPECT_LE(std::abs(p.Sub(a).Cross(b.Sub(p))), 60 * 2);
        // With axis snap both go onto one axis and the node is marked.
        EXPECT_EQ(g.SmoothNode(&view, 1, 1), 1);
        EXPECT_EQ(P(g, 1, 2).y, P(g, 2, 1).y == 0 ? 0 : P(g, 1, 2).y);
        EXPECT_TRUE(P(g, 1, 2).x == 100 || P(g, 1, 2).y == 0);
        EXPECT_NE(Node::Header(g.GetNode(1)) & kNodeSmoothHV, 0);
    }
    {
        // A handle 3 units long is left alone.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_CURVE, {{100, 0}, {30, 0}, {100, -3}});
        Add(g, NODE_CURVE, {{200, 0}, {103, 0}, {200, 40}});
        EXPECT_EQ(g.SmoothNode(&view, 1, 0), 1);
        EXPECT_EQ(P(g, 1, 2).y, -3);
        EXPECT_EQ(P(g, 1, 2).x, 100);
        // A line between lines cannot be smooth; toggling changes nothing.
        GLYPH s(1);
        Square(s, 0, 0, 100);
        EXPECT_EQ(s.SmoothNode(&view, 2, 0), 0);
        EXPECT_EQ(s.ToggleSmooth(&view, 2, 0), 1);
        EXPECT_EQ(Node::Header(s.GetNode(2)) & kNodeSmooth, 0);
        EXPECT_EQ(g.ToggleSmooth(&view, 1, 1), 1);
        EXPECT_NE(Node::Header(g.GetNode(1)) & kNodeSmoothHV, 0);
    }
    {
        // Retracting both handles of node 1 turns the curves with them into lines.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, static_cast<uint16_t>(NODE_CURVE | kNodeSmooth), {{100, 0}, {0, 0}, {100, 50}});
        Add(g, NODE_CURVE, {{200, 100}, {100, -50}, {200, 100}});
        EXPECT_EQ(g.RetractHandles(&view, 1, 3, 0), 1);
        EXPECT_EQ(g.GetNode(1)[0], NODE_CURVE); // testing changes nothing
        EXPECT_EQ(g.RetractHandles(&view, 1, 3, 1), 1);
        EXPECT_EQ(g.GetNode(1)[0], NODE_LINE);
        EXPECT_EQ(g.GetNode(2)[0], NODE_LINE);
        EXPECT_EQ(Node::Header(g.GetNode(1)) & kNodeSmooth, 0);
        EXPECT_EQ(g.RetractHandles(&view, 1, 3, 0), 0);
    }
    {
        // A quarter arc from (100,0) to (0,100) about the origin.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{100, 0}});
        Add(g, NODE_CURVE, {{0, 100}, {100, 10}, {10, 100}});
        EXPECT_EQ(g.MakeArcAtNode(&view, 1), 1);
        const CURVE c{LPOINT{100, 0}, P(g, 1, 1).AsLongPoint(), P(g, 1, 2).AsLongPoint(), LPOINT{0, 100}};
        const DPOINT m = c.PointAt(0.5);
        EXPECT_NEAR(std::hypot(m.x, m.y), 100, 1.0);
        EXPECT_EQ(g.MakeArcAtNode(&view, 0), 0);
    }
    {
        // Closing: an end 3 units from the start snaps onto it, one 4 units away does not.
        GLYPH g(1);
        Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_LINE, {{3, 0}});
        Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{0, 200}});
        Add(g, NODE_LINE, {{100, 200}});
        Add(g, NODE_LINE, {{4, 200}});
        EXPECT_EQ(g.CloseContours(1), 1);
        EXPECT_EQ(P(g, 2).x, 0);
        EXPECT_EQ(P(g, 5).x, 4);
        EXPECT_EQ(Node::Header(g.GetNode(0)) & kContourMark, 0);
        EXPECT_EQ(Node::Header(g.GetNode(3)) & kContourMark, 0);
        EXPECT_EQ(g.CloseContours(1), 0);
        EXPECT_EQ(g.CloseContour(0), 0); // not open
    }
}

TEST(GlyphBounds, MastersComponentsAndAdvance)
{
    GLYPH base(2);
    Add(base, NODE_MOVE, {{0, 0}, {0, 0}});
    Add(base, NODE_LINE, {{100, 0}, {200, 0}});
    Add(base, NODE_LINE, {{100, 50}, {200, 80}});
    base.advances[0].x = 300;
    base.advances[1].x = 500;
    GLYPH composite(2);
    Add(composite, NODE_MOVE, {{-10, -20}, {-10, -20}});
    Add(composite, NODE_LINE, {{0, -20}, {0, -20}});
    composite.components = new std::vector<COMPONENT>(1);
    COMPONENT& c = (*composite.components)[0];
    c.Reset(2);
    c.glyph = 0;
    c.masters[0].dx = 1000;
    c.masters[0].sx = 2.0;
    c.masters[1].dy = 500;
    GLYPH* list[] = {&base, &composite};
    const GLYPHLIST glyphs(list, 2);
    MASTERVIEW sel;
    SRECT b = composite.GetBounds(sel, &glyphs, 0, 0);
    EXPECT_EQ(b.xMin, -10);
    EXPECT_EQ(b.yMin, -20);
    EXPECT_EQ(b.xMax, 1200); // 1000 + 2 * 100
    EXPECT_EQ(b.yMax, 50);
    // Without the list only the own outline counts.
    b = composite.GetBounds(sel, nullptr, 0, 0);
    EXPECT_EQ(b.xMax, 0);
    // Master 1 through the mask as well.
    sel.masterMask = 2;
    b = composite.GetBounds(sel, &glyphs, 0, 0);
    EXPECT_EQ(b.yMax, 580);
    // A blend halfway.
    MMWEIGHTS w;
    w.Init(2);
    w.SetEqual();
    MASTERVIEW blend;
    blend.master = -1;
    blend.weights = &w;
    b = base.GetBounds(blend, nullptr, 0, 0);
    EXPECT_EQ(b.xMax, 150);
    EXPECT_EQ(b.yMax, 65);
    // The advance widens the box with metrics shown.
    blend.flags = MASTERVIEW::kShowMetrics;
    b = base.GetBoundsWithAdvance(blend, 0, nullptr);
    EXPECT_EQ(b.xMax, 400);
    blend.flags = 0;
    EXPECT_EQ(base.GetBoundsWithAdvance(blend, 0, nullptr).xMax, 150);
    // Through a view: device units (the view maps nothing here) and the touched box.
    MASTERVIEW view;
    view.master = 1;
    b = base.GetBoundsSelected(view, nullptr, 0.5, 0);
    EXPECT_EQ(b.xMax, 240); // slanted by 0.5 * 80
    EXPECT_EQ(view.touched.xMax, 240);

    // Crossings at a height, components decomposed with a list.
    int32_t least = 0, greatest = 0;
    EXPECT_EQ(base.GetCrossingRange(0, 25, least, greatest, nullptr), 1);
    EXPECT_EQ(least, 50);
    EXPECT_EQ(greatest, 100);
    EXPECT_EQ(base.GetCrossingRange(0, 500, least, greatest, nullptr), 0);
    EXPECT_EQ(composite.GetCrossingRange(0, 25, least, greatest, &glyphs), 1);
    EXPECT_EQ(least, 1100);
    EXPECT_EQ(greatest, 1200);
    EXPECT_EQ(composite.GetCrossingRange(0, 25, least, greatest, nullptr), 0);
    // Components under a point or in a rectangle; another master under a point.
    MASTERVIEW v0;
    EXPECT_EQ(composite.FindComponentAt(v0, 2, LPOINT{1100, 1}, glyphs), 0);
    EXPECT_EQ(composite.FindComponentAt(v0, 2, LPOINT{1100, 30}, glyphs), -1);
    std::vector<int32_t> found;
    EXPECT_EQ(composite.CollectComponentsInRect(v0, SRECT{1190, 40, 1300, 60}, found, glyphs), 1);
    EXPECT_EQ(composite.CollectComponentsInRect(v0, SRECT{0, 40, 100, 60}, found, glyphs), 0);
    EXPECT_EQ(base.FindMasterAt(v0, 2, LPOINT{150, 1}, nullptr), -1); // master 1 not shown
    v0.masterMask = 3;
    EXPECT_EQ(base.FindMasterAt(v0, 2, LPOINT{150, 1}, nullptr), 1);
    EXPECT_EQ(base.FindMasterAt(v0, 2, LPOINT{150, 300}, nullptr), -1);
}
