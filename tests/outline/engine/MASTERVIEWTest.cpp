/*
 * Checks how a view turns glyph coordinates into view coordinates and back, and which touched area
 * or hit result follows. A point is taken from one master or blended by weights, then slanted,
 * then scaled and shifted. The Add calls widen one shared touched box, which keeps growing until
 * it is reset. The last test selects glyph items one after another and compares that box with
 * values worked out by hand.
 */
#include <gtest/gtest.h>

#include "OutlineTestSupport.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MASTERVIEW.h"

using namespace outlinetest;

TEST(MASTERVIEW, PointsMappingAndSpans)
{
    MASTERVIEW view;
    view.Init(-1, nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(view.percent[0], 100);
    EXPECT_TRUE(view.touched.IsEmpty());
    const SPOINT row[2] = {{10, 20}, {30, 41}};
    SPOINT out{7, 7};
    view.GetPoint(row, out);
    EXPECT_EQ(out.x, 7); // no weights: unchanged
    MMWEIGHTS half;
    half.Init(2);
    half.SetEqual();
    view.weights = &half;
    view.GetPoint(row, out);
    EXPECT_EQ(out.x, 20);
    EXPECT_EQ(out.y, 30); // 30.5 rounds half down

    // Node points: blended, slanted, mapped.
    CONTOUR two(2);
    NODEBUF nb;
    const SPOINT pts[2] = {{100, 100}, {200, 300}};
    nb.Set(2, NODE_LINE, pts);
    two.AppendNode(nb.bytes);
    TRANSFORM t;
    t.sx = 2;
    t.sy = -1;
    t.dx = 5;
    t.dy = 1000;
    view.scaler = &t;
    SPOINT got[16];
    ASSERT_EQ(view.GetNodePoints(two.GetNode(0), got, 2, 0.5), 1);
    EXPECT_EQ(got[0].x, 2 * (150 + 100) + 5); // blend (150, 200), slant 0.5·200
    // The blended y of 200 gives 200 * -1 + 1000; with the negative scale, a larger y lands at a
    // smaller view value.
    EXPECT_EQ(got[0].y, 800);
    view.ResetTouchedBox();
    view.AddNode(two.GetNode(0), 2, 0);
    // Without slant the blended x of 150 maps to 2 * 150 + 5.
    EXPECT_EQ(view.touched.xMin, 305);
    view.visible = LRECT::FromCoords(0, 0, 640, 480);
    // The span from 100 to 150 maps to 900 and 850, and the call returns the far edge. Across the
    // span, the box reaches to the edge of the visible area.
    EXPECT_EQ(view.AddSpan(100, 50, 1), 850);
    EXPECT_EQ(view.touched.yMin, 800); // the node added before
    EXPECT_EQ(view.touched.yMax, 900);
    EXPECT_EQ(view.touched.xMax, 640);
    // The position is one unit from the mapped far edge at 850, which answers 1; one unit from the
    // near edge at 900 answers 0, and -1 means neither edge.
    EXPECT_EQ(view.HitSpan(100, 50, 851, 1, 2), 1);
    EXPECT_EQ(view.HitSpan(100, 50, 899, 1, 2), 0);
    EXPECT_EQ(view.HitSpan(100, 50, 500, 1, 2), -1);
    // The flipped y would put the bounds in reverse order, yet the result must still have its
    // minimum below its maximum.
    const LRECT back = view.UnmapRect(LRECT::FromCoords(5, 1000, 205, 900));
    EXPECT_EQ(back.xMin, 0);
    EXPECT_EQ(back.xMax, 100);
    EXPECT_EQ(back.yMin, 0);
    EXPECT_EQ(back.yMax, 100);
}

TEST(MASTERVIEW, StemsEdgesAndMetrics)
{
    CONTOUR c(1);
    AppendPoint(c, NODE_MOVE, 0, 500);
    AppendPoint(c, NODE_LINE, 40, 580);
    AppendPoint(c, NODE_QCURVE, 60, 580);
    int16_t out[2];
    // A negative second index stands for no real node. With -1 the position and width add up to
    // the node's own y, 521 - 21 = 500; with -2 the position is that y itself and the width is
    // -20.
    EXPECT_EQ((NODEPAIR{0, -1}).GetCoordinates(&c, out, 1), 1);
    EXPECT_EQ(out[0], 521);
    EXPECT_EQ(out[1], -21);
    EXPECT_EQ((NODEPAIR{0, -2}).GetCoordinates(&c, out, 1), 1);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -20);
    // The last argument picks the axis: 2 gives the x distance, 40 - 0, where y would have given
    // 80.
    EXPECT_EQ((NODEPAIR{0, 1}).GetCoordinates(&c, out, 2), 1);
    EXPECT_EQ(out[1], 40);
    // The contour has nodes 0 to 2, so index 3 yields 0.
    EXPECT_EQ((NODEPAIR{0, 3}).GetCoordinates(&c, out, 2), 0);
    NODEPAIR swap{4, 2};
    swap.Swap();
    EXPECT_EQ(swap.first, 2);
    const int16_t edge[1] = {580};
    EXPECT_EQ(NodeOnEdges(c.GetNode(1), edge, 1, 1, -1), 1);
    // This node has the same y as the edge but is off-curve, so it does not count as lying on it.
    EXPECT_EQ(NodeOnEdges(c.GetNode(2), edge, 1, 1, -1), 0);
    EXPECT_EQ(NodeDistanceToEdges(c.GetNode(0), edge, 1, 1, -1), 80);
    EXPECT_EQ(NodeDistanceToEdges(c.GetNode(2), edge, 1, 1, -1), -1);

    GLYPH g(1);
    g.advances[0].x = 600;
    g.advances[0].y = 0;
    g.masterValues[0] = 700;
    MASTERVIEW view;
    view.Init(0, nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(HitMetrics(g, view, 3, LPOINT{600, 0}, 0), 0); // metrics not shown
    view.flags = MASTERVIEW::kShowMetrics;
    // The results are bits that can combine: x near the advance of 600 gives 2, y near the master
    // value of 700 gives 0x10, and a point near the origin answers for both axes.
    EXPECT_EQ(HitMetrics(g, view, 3, LPOINT{601, 350}, 0), 2);
    EXPECT_EQ(HitMetrics(g, view, 3, LPOINT{300, 702}, 0), 0x10);
    EXPECT_EQ(HitMetrics(g, view, 3, LPOINT{2, 1}, 0), 1 | 4);
    EXPECT_EQ(HitMetrics(g, view, 3, LPOINT{300, 1}, 1), 8 | 4); // h = 0: the baseline reports 8, v ≠ 0 gives 4
}

// The touched area of each kind of selected item, through a view that
// doubles x and moves y up by 1000.
TEST(MASTERVIEW, AddSelectionByItemKind)
{
    GLYPH g(2);
    // Points come in pairs, master 0 before master 1, for each point of the node.
    auto add = [&g](uint8_t kind, std::initializer_list<SPOINT> pts) {
        NODEBUF nb;
        nb.Set(2, kind, std::vector<SPOINT>(pts).data());
        g.AppendNode(nb.bytes);
    };
    add(NODE_MOVE, {{0, 0}, {0, 0}});
    add(NODE_LINE, {{100, 0}, {120, 0}});
    // A cubic ending at (100, 200), controls (200, 0) and (200, 200) in master 0.
    add(NODE_CURVE, {{100, 200}, {100, 200}, {200, 0}, {200, 0}, {200, 200}, {200, 200}});
    add(NODE_QCURVE, {{0, 200}, {0, 200}});
    g.hints = new GLYPHHINTS(2);
    g.hints->horizontal = {ITEM4A{300, 50}, ITEM4A{310, 60}};
    g.guides = new HINTDATA(2);
    g.guides->vertical = {ITEM4A{40, 0}, ITEM4A{44, 0}};
    g.anchors = new GLYPHANCHORS();
    g.anchors->anchors.emplace_back();
    g.anchors->anchors[0].positions[0] = LPOINT{10, 20};

    TRANSFORM t;
    t.sx = 2;
    t.dy = 1000;
    MASTERVIEW view;
    view.Init(0, nullptr, 0, &t, 0, 0);
    view.visible = LRECT{0, 0, 800, 2000};
    // The boxes follow from x * 2 and y + 1000. The node at (100, 0) maps to (200, 1000) and is
    // widened by 8. The cubic's middle is x = (100 + 3 * 200 + 3 * 200 + 100) / 8 = 175, which
    // maps to 350 and is widened by 6. An empty box means the selection touched nothing.
    struct Case
    {
        int16_t kind;
        int32_t item;
        int16_t point;
        SRECT box;
    } cases[] = {
        {1, 1, 0, {192, 992, 208, 1008}},     // node (100, 0) ± 8
        {17, 2, 2, {392, 1192, 408, 1208}},   // its second handle
        {18, 2, 0, {344, 1094, 356, 1106}},   // the cubic at t = 0.5: (175, 100)
        {18, 1, 0, {94, 994, 106, 1006}},     // the line at its middle (50, 0)
        {18, 3, 0, {44, 1144, 56, 1156}},     // quadratic from (100, 200) over (0, 200) to (0, 0)
        {4, 0, 0, {0, 1300, 800, 1350}},      // stem 300 + 50 across the area
        {3, 0, 0, {80, 0, 80, 2000}},         // vertical guide at 40
        {19, 0, 0, {10, 1015, 180, 1035}},    // anchor and its label
        {1, 9, 0, {}},                        // no such node
        {5, 0, 0, {}},                        // no vertical stems
        {19, 1, 0, {}},                       // no such anchor
        {12, 0, 0, {}},                       // node-pair stems are not kept
    };
    for (const Case& c : cases) {
        g.selectedKind = c.kind;
        g.selectedItem = c.item;
        g.selectedPoint = c.point;
        // The box accumulates, so without a reset each case would also contain the areas of those
        // before it.
        view.ResetTouchedBox();
        view.AddSelection(g);
        const SRECT& r = view.touched;
        EXPECT_TRUE(r.xMin == c.box.xMin && r.yMin == c.box.yMin && r.xMax == c.box.xMax && r.yMax == c.box.yMax)
            << c.kind << "/" << c.item << ": " << r.xMin << " " << r.yMin << " " << r.xMax << " " << r.yMax;
    }
    // Master 1 reads master 1's values.
    view.master = 1;
    g.selectedKind = 1;
    g.selectedItem = 1;
    g.selectedPoint = 0;
    view.ResetTouchedBox();
    view.AddSelection(g);
    // Master 1 has this node at x = 120, which gives 240 - 8.
    EXPECT_EQ(view.touched.xMin, 232);
}
