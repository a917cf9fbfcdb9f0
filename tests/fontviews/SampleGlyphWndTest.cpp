// The outline preview window of the Trace Options dialog: a glyph fitted
// into its area and painted by the glyph painters in their order, zoom steps
// and their limits, the percentage label and dragging.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fontviews/CSampleGlyphWnd.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/GLYPH.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/fontviews/SquareGlyph.h"
#include "tests/ui/FilledMemoryDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/canvas/CanvasRecorder.h"

namespace
{
// Paints the window over a 200 x 200 white target as its paint handler does.
struct Painted
{
    FilledMemoryDC dc{200, 200, 0xFFFFFF};
    CanvasRecorder recorder;
    explicit Painted(CSampleGlyphWnd& wnd)
    {
        TestApp();
        InstallDrawResources(nullptr);
        CDrawCanvas canvas;
        PAINTSTRUCT ps{};
        ps.hdc = dc.dc;
        ps.rcPaint = RECT{0, 0, 200, 200};
        canvas.SetPaintStruct(ps);
        canvas.BeginOffscreen();
        canvas.m_recorder = &recorder;
        wnd.Paint(canvas, CRect(0, 0, 200, 200));
        canvas.m_recorder = nullptr;
        canvas.FlushOffscreen(1);
    }
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> steps;
        for (const std::string& c : recorder.calls)
            if (c.rfind("GlyphPainter::", 0) == 0 || c == "FrameRect")
                steps.push_back(c);
        return steps;
    }
    bool Dark(int x, int y) const { return (dc.At(x, y) & 0xFF) < 0x80; }
};

// Fitted into 200 × 200 less 5 a side, the 600-unit box gets 190 pixels.
TEST(SampleGlyphWnd, FitsTheGlyphWithItsAdvanceAndPaintsItThroughThePainters)
{
    auto glyph = SquareGlyph();
    CSampleGlyphWnd wnd;
    wnd.SetGlyph(glyph.get(), 1000);
    EXPECT_EQ(CSampleGlyphWnd::kFlagsSmall, wnd.GetViewFlags());
    EXPECT_NEAR(190.0 / 600.0, wnd.GetTransform().sx, 1e-9);
    EXPECT_LT(wnd.GetTransform().sy, 0.0);
    EXPECT_EQ("100%", wnd.FormatScalePercent());
    Painted p(wnd);
    EXPECT_EQ(p.Steps(), (std::vector<std::string>{"FrameRect", "GlyphPainter::DrawImage", "GlyphPainter::DrawMarks",
                                                   "GlyphPainter::DrawOtherMasters"}));
    // The outline, not filled: the left edge 100 units right of the origin is
    // ink, the middle of the square and the space left of it are not.
    const TRANSFORM& t = wnd.GetTransform();
    const int32_t left = t.MapX(100), mid = t.MapY(200);
    EXPECT_TRUE(p.Dark(left, mid) || p.Dark(left + 1, mid) || p.Dark(left - 1, mid));
    EXPECT_FALSE(p.Dark(t.MapX(300), mid));
    EXPECT_FALSE(p.Dark(left - 8, mid));
    // The frame in brush 7.
    EXPECT_EQ(p.dc.At(0, 0), 0x3F3F3Fu);
    EXPECT_EQ(p.dc.At(100, 199), 0x3F3F3Fu);
    EXPECT_EQ(p.dc.At(199, 100), 0x3F3F3Fu);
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

    // Without a glyph: the frame and white inside.
    wnd.SetGlyph(nullptr, 1000);
    Painted p(wnd);
    EXPECT_EQ(p.dc.At(0, 0), 0x3F3F3Fu);
    for (int y = 1; y < 199; y += 7)
        for (int x = 1; x < 199; x += 7)
            ASSERT_EQ(p.dc.At(x, y), 0xFFFFFFu) << x << "," << y;
}
} // namespace
