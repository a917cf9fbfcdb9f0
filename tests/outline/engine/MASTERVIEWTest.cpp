#include <gtest/gtest.h>

#include "OutlineTestSupport.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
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
    EXPECT_EQ(got[0].y, 800);
    view.ResetTouchedBox();
    view.AddNode(two.GetNode(0), 2, 0);
    EXPECT_EQ(view.touched.xMin, 305);
    view.visible = LRECT::FromCoords(0, 0, 640, 480);
    EXPECT_EQ(view.AddSpan(100, 50, 1), 850);
    EXPECT_EQ(view.touched.yMin, 800); // the node added before
    EXPECT_EQ(view.touched.yMax, 900);
    EXPECT_EQ(view.touched.xMax, 640);
    EXPECT_EQ(view.HitSpan(100, 50, 851, 1, 2), 1);
    EXPECT_EQ(view.HitSpan(100, 50, 899, 1, 2), 0);
    EXPECT_EQ(view.HitSpan(100, 50, 500, 1, 2), -1);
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
    EXPECT_EQ((NODEPAIR{0, -1}).GetCoordinates(&c, out, 1), 1);
    EXPECT_EQ(out[0], 521);
    EXPECT_EQ(out[1], -21);
    EXPECT_EQ((NODEPAIR{0, -2}).GetCoordinates(&c, out, 1), 1);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -20);
    EXPECT_EQ((NODEPAIR{0, 1}).GetCoordinates(&c, out, 2), 1);
    EXPECT_EQ(out[1], 40);
    EXPECT_EQ((NODEPAIR{0, 3}).GetCoordinates(&c, out, 2), 0);
    NODEPAIR swap{4, 2};
    swap.Swap();
    EXPECT_EQ(swap.first, 2);
    const int16_t edge[1] = {580};
    EXPECT_EQ(NodeOnEdges(c.GetNode(1), edge, 1, 1, -1), 1);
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
    EXPECT_EQ(HitMetrics(g, view, 3, LPOINT{601, 350}, 0), 2);
    EXPECT_EQ(HitMetrics(g, view, 3, LPOINT{300, 702}, 0), 0x10);
    EXPECT_EQ(HitMetrics(g, view, 3, LPOINT{2, 1}, 0), 1 | 4);
    EXPECT_EQ(HitMetrics(g, view, 3, LPOINT{300, 1}, 1), 8 | 4); // h = 0: the baseline reports 8, v ≠ 0 gives 4
}
