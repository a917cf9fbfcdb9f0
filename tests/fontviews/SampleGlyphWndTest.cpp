// The outline preview window of the Trace Options dialog: a glyph fitted
// into its area, zoom steps and their limits, the percentage label and
// dragging.
#include <gtest/gtest.h>

#include <memory>

#include "fontviews/CSampleGlyphWnd.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/GLYPH.h"

namespace
{
// A square from (100, 0) to (500, 400) with an advance of 600.
std::unique_ptr<GLYPH> SquareGlyph()
{
    COutlineContour square(1000.0);
    const SIntPoint pts[] = {{100, 0}, {500, 0}, {500, 400}, {100, 400}};
    square.AddSegment(kOutlineMove, &pts[0]);
    for (int i = 1; i < 4; ++i)
        square.AddSegment(kOutlineLine, &pts[i]);
    auto glyph = std::make_unique<GLYPH>();
    square.ToCONTOUR(glyph.get(), 1000.0, true);
    glyph->advances[0].x = 600;
    return glyph;
}

int InkCount(const std::vector<uint8_t>& grey)
{
    int n = 0;
    for (uint8_t v : grey)
        n += v == 0 ? 1 : 0;
    return n;
}

// Fitted into 200 × 200 less 5 a side, the 600-unit box gets 190 pixels:
// the square fills two thirds of the width and of its own height.
TEST(SampleGlyphWnd, FitsTheGlyphWithItsAdvance)
{
    auto glyph = SquareGlyph();
    CSampleGlyphWnd wnd;
    wnd.SetGlyph(glyph.get(), 1000);
    EXPECT_EQ(CSampleGlyphWnd::kFlagsSmall, wnd.GetViewFlags());
    EXPECT_NEAR(190.0 / 600.0, wnd.GetTransform().sx, 1e-9);
    EXPECT_LT(wnd.GetTransform().sy, 0.0);
    EXPECT_EQ("100%", wnd.FormatScalePercent());
    const std::vector<uint8_t> grey = wnd.Render(200, 200);
    ASSERT_EQ(40000u, grey.size());
    // 400 × 400 units at 190/600: about 127 pixels square.
    const int ink = InkCount(grey);
    EXPECT_NEAR(127 * 127, ink, 600);
    // The square's left edge lies 100 units right of the origin.
    const int32_t left = wnd.GetTransform().MapX(100), mid = wnd.GetTransform().MapY(200);
    EXPECT_EQ(0, grey[size_t(mid) * 200 + size_t(left + 2)]);
    EXPECT_EQ(255, grey[size_t(mid) * 200 + size_t(left - 3)]);
    // The frame.
    EXPECT_EQ(128, grey[0]);
    EXPECT_EQ(128, grey[199 * 200 + 100]);
}

TEST(SampleGlyphWnd, ZoomStepsStopAtTheirLimits)
{
    auto glyph = SquareGlyph();
    CSampleGlyphWnd wnd;
    wnd.SetGlyph(glyph.get(), 1000);
    const double fitted = wnd.GetTransform().sx;
    wnd.ZoomIn();
    EXPECT_DOUBLE_EQ(2 * fitted, wnd.GetTransform().sx);
    EXPECT_EQ("200%", wnd.FormatScalePercent());
    for (int i = 0; i < 20; ++i)
        wnd.ZoomIn();
    EXPECT_GE(wnd.GetTransform().sx, CSampleGlyphWnd::kLargestScale);
    EXPECT_LT(wnd.GetTransform().sx, 2 * CSampleGlyphWnd::kLargestScale);
    for (int i = 0; i < 40; ++i)
        wnd.ZoomOut();
    EXPECT_LE(wnd.GetTransform().sx, CSampleGlyphWnd::kSmallestScale);
    EXPECT_GT(wnd.GetTransform().sx, CSampleGlyphWnd::kSmallestScale / 2);
    wnd.Fit();
    EXPECT_EQ("100%", wnd.FormatScalePercent());

    // Zooming in about a point keeps that point where it is.
    const CPoint p(60, 80);
    const TRANSFORM before = wnd.GetTransform();
    wnd.ZoomIn(&p);
    const TRANSFORM& after = wnd.GetTransform();
    EXPECT_EQ(2 * before.dx - 60, after.dx);
    EXPECT_EQ(2 * before.dy - 80, after.dy);
}

TEST(SampleGlyphWnd, DraggingMovesTheGlyphAndNoGlyphShowsTheFrameOnly)
{
    auto glyph = SquareGlyph();
    CSampleGlyphWnd wnd;
    wnd.SetGlyph(glyph.get(), 1000);
    const TRANSFORM before = wnd.GetTransform();
    wnd.OnLButtonDown(0, CPoint(10, 10));
    wnd.OnMouseMove(0, CPoint(25, 4));
    wnd.OnLButtonUp(0, CPoint(25, 4));
    wnd.OnMouseMove(0, CPoint(90, 90));
    EXPECT_EQ(before.dx + 15, wnd.GetTransform().dx);
    EXPECT_EQ(before.dy - 6, wnd.GetTransform().dy);

    wnd.SetGlyph(nullptr, 1000);
    EXPECT_EQ(0, InkCount(wnd.Render(50, 40)));
}
} // namespace
