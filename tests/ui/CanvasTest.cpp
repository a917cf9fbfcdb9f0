// The drawing canvas on real device contexts: offscreen, pixel buffer,
// selection, source context, primitives and smooth drawing, checked on the
// pixels of a target image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/common/WindowTestSupport.h"
#include "tests/ui/FilledMemoryDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawCanvasPreferences.h"
#include "ui/canvas/CanvasRecorder.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// Grey differs from the white an offscreen starts with and from the black drawn on it, so a target
// pixel that the canvas did not reach can be told apart.
constexpr COLORREF kGrey = 0x808080;

using Target = FilledMemoryDC;

// Whether a pixel around (x, y) is darker than the limit.
bool InkNear(const Target& t, int x, int y, int limit = 1)
{
    // A curve may round to a neighbouring pixel, so the 3 x 3 block around the point is searched.
    // The red channel stands for the whole colour, and the default limit of 1 accepts just a red
    // value of 0.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (int(GetRValue(t.At(x + dx, y + dy))) < limit)
                return true;
    return false;
}

// The update rectangle is handed over without a BeginPaint; BeginOffscreen then takes the origin
// and size of its bitmap from it.
void StartPaint(CDrawCanvas& c, HDC dc, RECT update)
{
    PAINTSTRUCT ps{};
    ps.hdc = dc;
    ps.rcPaint = update;
    c.SetPaintStruct(ps);
}

// The cache for the tests of this file, built once.
void EnsureResources()
{
    TestApp();
    InstallDrawResources(nullptr);
}

class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureResources(); }
};

TEST_F(CanvasTest, OffscreenOriginIsRoundedDownToEvenAndCopiesTheUpdateRectangle)
{
    Target t(40, 40, kGrey);
    {
        CDrawCanvas c;
        StartPaint(c, t.dc, RECT{5, 7, 20, 30});
        c.BeginOffscreen();
        // The left edge 5 goes down to 4 and the top 7 to 6. The size then reaches one pixel past
        // the update rectangle: 20 - 4 + 1 = 17 and 30 - 6 + 1 = 25.
        EXPECT_EQ(c.m_originX, 4);
        EXPECT_EQ(c.m_originY, 6);
        EXPECT_EQ(c.m_width, 17);
        EXPECT_EQ(c.m_height, 25);
        ASSERT_NE(c.m_offscreen, nullptr);
        // Drawing is in window coordinates and stays inside the offscreen.
        c.BlackRect(RECT{0, 0, 40, 40});
        EXPECT_EQ(t.At(10, 10), kGrey); // nothing reaches the target before the flush
        EXPECT_EQ(c.FlushOffscreen(1), 1);
        EXPECT_EQ(c.m_offscreen, nullptr);
    }
    // The copy is 16 x 24 pixels at (4, 6): up to the update's right and
    // bottom edges.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 4 && x < 20 && y >= 6 && y < 30;
            ASSERT_EQ(t.At(x, y), inside ? 0u : kGrey) << x << "," << y;
        }
}

TEST_F(CanvasTest, FlushWithoutOffscreenCopiesNothingAndASecondBeginDiscardsTheFirst)
{
    Target t(20, 20, kGrey);
    CDrawCanvas c;
    StartPaint(c, t.dc, RECT{0, 0, 10, 10});
    EXPECT_EQ(c.FlushOffscreen(1), 0);
    EXPECT_EQ(t.At(2, 2), kGrey);
    c.BeginOffscreen();
    c.BlackRect(RECT{0, 0, 10, 10});
    c.BeginOffscreen(); // the black one is dropped, a fresh white one begins
    c.FlushOffscreen(1);
    EXPECT_EQ(t.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(c.FlushOffscreen(1), 0);
}

TEST_F(CanvasTest, FlushShowsThePixelBufferRatherThanTheBitmap)
{
    Target t(20, 20, kGrey);
    CDrawCanvas c;
    StartPaint(c, t.dc, RECT{2, 2, 12, 12});
    c.BeginOffscreen();
    // The buffer takes a copy of the still white bitmap, and from then on the two are separate.
    // The flush shows the buffer, so the black rectangle drawn into the bitmap afterwards does not
    // appear.
    ASSERT_EQ(c.ReadPixelBuffer(), 1);
    c.BlackRect(RECT{0, 0, 20, 20}); // into the bitmap only
    c.BlendBufferPixel(5, 5, 255, 0x0000FF);
    c.BlendBufferPixel(6, 5, 128, 0x0000FF);
    c.FlushOffscreen(1);
    EXPECT_EQ(t.At(5, 5), 0x0000FFu);
    EXPECT_EQ(t.At(6, 5), 0x7F7FFFu); // blue 127, green 127, red 255
    EXPECT_EQ(t.At(3, 3), 0xFFFFFFu);
    // The buffer copy covers the whole offscreen, one pixel past the update.
    EXPECT_EQ(t.At(12, 12), 0xFFFFFFu);
    EXPECT_EQ(t.At(13, 13), kGrey);
}

TEST_F(CanvasTest, QuarterModeShowsTheTopLeftQuarterTwiceAsLarge)
{
    Target t(20, 20, kGrey);
    CDrawCanvas c;
    StartPaint(c, t.dc, RECT{0, 0, 8, 8});
    c.BeginOffscreen(); // 9 x 9
    c.BlackRect(RECT{0, 0, 2, 2});
    c.FlushOffscreen(2);
    EXPECT_EQ(t.At(0, 0), 0u);
    EXPECT_EQ(t.At(3, 3), 0u);
    EXPECT_EQ(t.At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(t.At(8, 8), kGrey);
}

TEST_F(CanvasTest, ContourCounterAndPen)
{
    Target t(20, 20, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    c.SelectNewPen(0x0000FF);
    c.MoveTo(2, 2);
    EXPECT_EQ(c.m_segments, 0);
    EXPECT_EQ(c.LineTo(8, 2), 1);
    // BeginContour sets the contour's start and resets the count but leaves the pen at (8, 2). A
    // caller who wants to draw from the start has to move there too; here the next line runs from
    // (8, 2) to (8, 8).
    c.BeginContour(15, 15);
    EXPECT_EQ(c.m_segments, 0);
    EXPECT_EQ(c.m_curX, 8); // the pen did not move
    EXPECT_EQ(c.LineTo(8, 8), 1);
    EXPECT_EQ(t.At(8, 5), 0x0000FFu); // drawn from (8, 2)
    EXPECT_EQ(c.m_contourX, 15);
    c.Draw3DFrame(RECT{10, 10, 14, 14});
    EXPECT_EQ(c.m_segments, 5);
    EXPECT_EQ(t.At(10, 13), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
    EXPECT_EQ(t.At(10, 10), GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF);
}

TEST_F(CanvasTest, SelectingANullPenKeepsTheDrawingPenButForgetsIt)
{
    Target t(10, 10, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    HPEN red = CreatePen(PS_SOLID, 0, 0x0000FF);
    c.SelectPen(red);
    EXPECT_EQ(c.m_pen, red);
    // Passing null clears the remembered pen but selects nothing into the device context, so the
    // red pen stays in use there.
    EXPECT_EQ(c.SelectPen(nullptr), nullptr);
    EXPECT_EQ(c.m_pen, nullptr);
    c.MoveTo(0, 4);
    c.LineTo(9, 4);
    EXPECT_EQ(t.At(3, 4), 0x0000FFu);
    DeleteObject(red);
}

TEST_F(CanvasTest, SourceContextStaysAsTheCallerLeftIt)
{
    Target t(10, 10, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    HBITMAP black = CreateBitmap(2, 2, 1, 32, nullptr); // fresh bitmaps are black
    // With no source context open, BlitBitmap needs one just for the call, and m_sourceDC is null
    // again afterwards. A context that the caller opened stays open with the last bitmap
    // remembered, as the later checks show.
    EXPECT_EQ(c.BlitBitmap(black, 1, 1, 2, 2, 0, 0, SRCCOPY), TRUE);
    EXPECT_EQ(c.m_sourceDC, nullptr);
    EXPECT_EQ(t.At(1, 1), 0u);
    c.OpenSourceDC();
    HDC source = c.m_sourceDC;
    ASSERT_NE(source, nullptr);
    c.BlitBitmap(black, 5, 5, 2, 2, 0, 0, SRCCOPY);
    EXPECT_EQ(c.m_sourceDC, source);
    EXPECT_EQ(c.m_sourceBitmap, black);
    EXPECT_EQ(t.At(6, 6), 0u);
    c.BlitBitmapAligned(black, 9, 9, 0, 0, 2, 2, SRCCOPY, 0x11); // right and bottom at (9, 9)
    EXPECT_EQ(t.At(7, 7), 0u);
    EXPECT_EQ(t.At(9, 9), 0xFFFFFFu);
    // Closing lets go of the bitmap. It has to come before DeleteObject, since GDI does not delete
    // a bitmap that is still selected into a context.
    EXPECT_NE(c.CloseSourceDC(), 0);
    EXPECT_EQ(c.m_sourceDC, nullptr);
    EXPECT_EQ(c.m_sourceBitmap, nullptr);
    EXPECT_EQ(c.CloseSourceDC(), 0);
    DeleteObject(black);
}

TEST_F(CanvasTest, FocusRectangleIsInclusive)
{
    Target t(16, 16, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    c.DrawFocusRect(RECT{0, 0, 9, 9});
    // The rectangle is dotted, so not every pixel of an edge is set; one marked pixel in column 9
    // and one in row 9 are enough. GDI itself treats right and bottom as exclusive, so passing the
    // rectangle on unchanged would leave both empty.
    bool column9 = false, row9 = false;
    for (int i = 0; i <= 9; ++i) {
        column9 |= t.At(9, i) != 0xFFFFFF;
        row9 |= t.At(i, 9) != 0xFFFFFF;
        EXPECT_EQ(t.At(10, i), 0xFFFFFFu);
        EXPECT_EQ(t.At(i, 10), 0xFFFFFFu);
    }
    EXPECT_TRUE(column9);
    EXPECT_TRUE(row9);
}

TEST_F(CanvasTest, FillsAndPatternLines)
{
    Target t(20, 20, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    c.FillSolidRect(RECT{0, 0, 4, 4}, 0x00FF00);
    EXPECT_EQ(t.At(3, 3), 0x00FF00u);
    EXPECT_EQ(t.At(4, 4), 0xFFFFFFu);
    c.FillRectBrush9(RECT{5, 0, 7, 2});
    EXPECT_EQ(t.At(5, 0), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    c.DrawPatternHLine(0, 8, 10, PATCOPY);
    EXPECT_EQ(c.m_brush, DrawResources()->GetBrush(4));
    EXPECT_NE(t.At(0, 10), t.At(1, 10)); // the checker alternates
    EXPECT_EQ(t.At(0, 10), t.At(2, 10));
    EXPECT_EQ(t.At(8, 10), 0xFFFFFFu);
}

TEST_F(CanvasTest, DeviceBlends)
{
    Target t(4, 4, 0x000000);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    c.BlendPixel(0, 0, 255, 0xFFFFFF, 50);
    EXPECT_EQ(t.At(0, 0), 0x7F7F7Fu);
    // A partial alpha at 100 % blends with white, whatever the device has.
    c.BlendPixel(1, 0, 128, 0x000000, 100);
    EXPECT_EQ(t.At(1, 0), 0x7F7F7Fu);
    c.BlendPixel(2, 0, 255, 0x0000FF, 100);
    EXPECT_EQ(t.At(2, 0), 0x0000FFu);
    c.BlendPixel(3, 0, 0, 0x0000FF, 100);
    EXPECT_EQ(t.At(3, 0), 0u);
    // A horizontal device line is drawn (its bounds are not empty).
    c.DrawSmoothLine(0, 2, 3, 2, 0xFFFFFF, 100);
    EXPECT_EQ(t.At(0, 2), 0xFFFFFFu);
    EXPECT_EQ(t.At(3, 2), 0xFFFFFFu);
}

// A canvas with an offscreen and a pixel buffer over a white target.
struct Buffered
{
    // The target is declared first, so it is built before the canvas needs its context and
    // destroyed after the canvas. Swapping the two members would break both.
    Target target;
    CDrawCanvas canvas;
    Buffered(int w, int h) : target(w, h, 0xFFFFFF)
    {
        StartPaint(canvas, target.dc, RECT{0, 0, w, h});
        canvas.BeginOffscreen();
        canvas.ReadPixelBuffer();
    }
    COLORREF Flushed(int x, int y)
    {
        // The first call flushes and thereby removes the offscreen; later calls just read the
        // target. A test therefore finishes its buffered drawing before its first Flushed.
        if (canvas.m_offscreen)
            canvas.FlushOffscreen(1);
        return target.At(x, y);
    }
};

TEST_F(CanvasTest, BufferedSmoothLines)
{
    Buffered b(8, 8);
    b.canvas.DrawSmoothLineBuffered(0, 0, 3, 0, 0x000000, 100);
    // This is the slope 1/2 line of WuLineCases, two rows further down: column 1 splits into 127
    // and 128, which leaves 255 - 127 = 0x80 and 255 - 128 = 0x7F.
    b.canvas.DrawSmoothLineBuffered(0, 2, 4, 4, 0x000000, 100);
    EXPECT_EQ(b.canvas.m_segments, 2);
    for (int x = 0; x <= 3; ++x)
        EXPECT_EQ(b.Flushed(x, 0), 0u);
    EXPECT_EQ(b.Flushed(4, 0), 0xFFFFFFu);
    EXPECT_EQ(b.Flushed(0, 2), 0u);
    EXPECT_EQ(b.Flushed(4, 4), 0u);
    EXPECT_EQ(b.Flushed(1, 2), 0x808080u); // intensity 127 of black on white
    EXPECT_EQ(b.Flushed(1, 3), 0x7F7F7Fu); // and 128
    EXPECT_EQ(b.Flushed(2, 3), 0u);
}

TEST_F(CanvasTest, SmoothLineStateEvenOutsideTheBuffer)
{
    CDrawCanvas c; // no offscreen, no buffer
    // Opacity 0 leaves the count and the pen alone. At 40 the line counts and moves the pen
    // although there is no buffer to draw into, so a contour's state does not depend on what is
    // visible.
    c.DrawSmoothLineBuffered(0, 0, 5, 5, 0, 0);
    EXPECT_EQ(c.m_segments, 0);
    EXPECT_EQ(c.m_curX, 0);
    c.DrawSmoothLineBuffered(0, 0, 500, 700, 0, 40);
    EXPECT_EQ(c.m_segments, 1);
    EXPECT_EQ(c.m_curX, 500);
    EXPECT_EQ(c.m_curY, 700);
}

TEST_F(CanvasTest, ClosingAContour)
{
    Buffered b(12, 12);
    CDrawCanvas& c = b.canvas;
    c.BeginContour(1, 1);
    c.MoveTo(1, 1);
    c.DrawSmoothLineBuffered(1, 1, 9, 1, 0x000000, 100);
    // Closing a single segment would just go back over it, so two are needed, unless the second
    // argument is 1 and forces it. Closing also returns the pen to the contour's start.
    EXPECT_EQ(c.ClosePath(0, 0, 0, 0x000000), 0); // one segment: not closed
    EXPECT_EQ(c.ClosePath(0, 1, 0, 0xFF000000), 1); // forced (colour cut to 24 bits)
    EXPECT_EQ(c.m_curX, 1);
    EXPECT_EQ(b.Flushed(5, 1), 0u);
    Buffered b2(12, 12);
    CDrawCanvas& d = b2.canvas;
    d.BeginContour(1, 1);
    d.DrawSmoothLineBuffered(1, 1, 9, 1, 0x000000, 100);
    d.DrawSmoothLineBuffered(9, 1, 9, 9, 0x000000, 100);
    EXPECT_EQ(d.ClosePath(0, 0, 0, 0x000000), 1);
    EXPECT_EQ(b2.Flushed(5, 5), 0u); // the diagonal back to (1, 1)
    EXPECT_EQ(b2.Flushed(2, 5), 0xFFFFFFu);
}

TEST_F(CanvasTest, ArrowsNeedASegmentOfTwoPixels)
{
    Target t(20, 20, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    c.SelectNewPen(0x000000);
    c.MoveTo(5, 5);
    c.LineToWithArrow(6, 5, 8);
    EXPECT_EQ(c.m_segments, 0);
    EXPECT_EQ(c.m_curX, 5);
    EXPECT_EQ(t.At(6, 5), 0xFFFFFFu);
    c.LineToWithArrow(15, 5, 4); // line plus two arrow sides
    EXPECT_EQ(c.m_segments, 3);
    EXPECT_EQ(c.m_curX, 15);
    EXPECT_EQ(t.At(10, 5), 0u);
    // The sides end 4 back along the line and about 1 aside: (11, 4), (11, 6).
    EXPECT_EQ(t.At(11, 4), 0u);
    EXPECT_EQ(t.At(11, 6), 0u);
}

TEST_F(CanvasTest, ClosingWithAPenDefaultsToPen27)
{
    Target t(20, 20, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    HPEN black = CreatePen(PS_SOLID, 0, 0);
    c.SelectPen(black);
    c.BeginContour(2, 2);
    c.MoveTo(12, 2);
    c.LineTo(12, 12);
    c.LineTo(2, 12);
    // With a null pen the closing side, from (2, 12) up to (2, 2), is drawn in the light grey of
    // pen 27, and the black pen is the remembered one again afterwards. The two LineTo calls
    // supply the two segments; MoveTo does not count.
    EXPECT_EQ(c.ClosePathWithPen(0, 0, 0, nullptr), 1);
    EXPECT_EQ(t.At(2, 7), 0xC0C0C0u);
    EXPECT_EQ(c.m_pen, black);
    DeleteObject(black);
}

TEST_F(CanvasTest, GdiCurvesEndExactlyAndCountTheirPoints)
{
    Target t(40, 40, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    c.SelectNewPen(0x000000);
    c.MoveTo(2, 30);
    c.CubicCurveTo(2, 2, 30, 2, 30, 30);
    EXPECT_EQ(c.m_curX, 30);
    EXPECT_EQ(c.m_curY, 30);
    EXPECT_GE(c.m_segments, 4);
    // At t = 0.5 the cubic is at x = (2 + 6 + 90 + 30) / 8 = 16 and y = (30 + 6 + 6 + 30) / 8 = 9.
    EXPECT_TRUE(InkNear(t, 16, 9)); // the top of the arch at t = 0.5
    EXPECT_FALSE(InkNear(t, 16, 20));
    // Culled: far outside the target; counts 3 and moves to the end.
    const int32_t before = c.m_segments;
    c.MoveTo(-500, -500);
    c.QuadCurveTo(-480, -520, -460, -500);
    EXPECT_EQ(c.m_segments, before + 3);
    EXPECT_EQ(c.m_curX, -460);
}

TEST_F(CanvasTest, SmoothCurveCullingStillCountsAndMoves)
{
    Buffered b(20, 20);
    CDrawCanvas& c = b.canvas;
    // A curve wholly outside the buffer still counts as 3 segments and moves the pen to its end.
    // The quadratic below adds 2, giving 5.
    c.DrawSmoothCurve(POINT{500, 500}, POINT{510, 500}, POINT{520, 500}, POINT{530, 500}, 0, 16);
    EXPECT_EQ(c.m_segments, 3);
    EXPECT_EQ(c.m_curX, 530);
    c.DrawSmoothCurveAlt(POINT{2, 10}, POINT{10, 0}, POINT{18, 10}, 0x000000, 16);
    EXPECT_EQ(c.m_segments, 5);
    EXPECT_EQ(c.m_curX, 18);
    // The arch passes (10, 5) at its middle.
    b.Flushed(0, 0);
    EXPECT_TRUE(InkNear(b.target, 10, 5, 160));
    EXPECT_FALSE(InkNear(b.target, 10, 12, 255));
}

TEST_F(CanvasTest, HandlesLeaveTheirObjectsRemembered)
{
    Target t(20, 20, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    // The target is white to begin with, so the two white checks show that nothing red lies there,
    // not that white was drawn.
    c.DrawSquareHandle(10, 10, 4);
    EXPECT_EQ(t.At(6, 6), 0x0000FFu);  // red outer square
    EXPECT_EQ(t.At(7, 7), 0xFFFFFFu);  // white inner square
    EXPECT_EQ(t.At(10, 10), 0xFFFFFFu); // hollow
    EXPECT_EQ(c.m_pen, static_cast<HPEN>(GetStockObject(WHITE_PEN)));
    c.DrawRoundHandle(3, 3, 2);
    EXPECT_EQ(c.m_brush, DrawResources()->GetBrush(7));
    EXPECT_EQ(t.At(3, 3), 0xFFFFFFu ^ 0x3F3F3Fu); // brush XOR white
}

TEST_F(CanvasTest, TinyNumbersAreCentredByFlag2)
{
    Target t(120, 20, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    // "-12" is three characters of 5 pixels, so centred on 100 it starts at 100 - 15 / 2 = 93. y
    // is the top row here, without the shift by 5 that DrawSmallNumber applies.
    c.DrawTinyNumber(100, 5, -12, 2, SRCCOPY);
    // Cells at x = 93 ("-"), 98 ("1") and 103 ("2"), 4 x 5 each.
    EXPECT_EQ(t.At(93, 7), 0u);  // the minus bar, row 2
    EXPECT_EQ(t.At(93, 5), 0xFFFFFFu);
    EXPECT_EQ(t.At(99, 5), 0u);  // the 1's stem
    EXPECT_EQ(t.At(98, 5), 0xFFFFFFu);
    EXPECT_EQ(t.At(103, 5), 0u); // the 2's top bar
    EXPECT_EQ(t.At(105, 5), 0u);
    EXPECT_EQ(t.At(107, 5), 0xFFFFFFu);
    EXPECT_EQ(t.At(92, 7), 0xFFFFFFu);
}

TEST_F(CanvasTest, DibSectionLendsItsBits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 8;
    // A negative height makes the rows run from top to bottom, so row 1 follows the first 8 pixels
    // in memory.
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    std::memset(bits, 0xFF, 8 * 4 * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    {
        CDrawCanvas c;
        EXPECT_EQ(c.UseDIBSection(dc, section, 100, 200), 1);
        ASSERT_NE(c.m_offscreen, nullptr);
        c.BlendBufferPixel(102, 201, 255, 0x0000FF);
        // If the origin (100, 200) were ignored, this would hit the same bytes as the red pixel
        // before it and turn them black.
        c.BlendBufferPixel(2, 1, 255, 0x000000); // outside: nothing
        EXPECT_EQ(c.DeleteOffscreenBitmap(), 1);
        EXPECT_EQ(c.m_pixels, nullptr);
    }
    // The section and its bits stay with the caller and are still readable after the canvas is
    // gone. Pixel (2, 1) is at byte (8 + 2) x 4 = 40, stored as blue, green, red.
    const uint8_t* p = static_cast<const uint8_t*>(bits) + (1 * 8 + 2) * 4;
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(static_cast<const uint8_t*>(bits)[0], 255);
    DeleteDC(dc);
    DeleteObject(section);
}

TEST_F(CanvasTest, TextThroughABitmap)
{
    Target t(60, 20, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    c.SelectFont(DrawResources()->GetFont(2));
    // SRCAND keeps the target where the source is white and darkens it under the glyphs. The
    // shapes depend on the font, so black pixels are counted below rather than compared one by
    // one.
    c.DrawTextBitmap(RECT{0, 0, 60, 20}, "HHH", DT_SINGLELINE | DT_LEFT | DT_TOP, 1, SRCAND);
    EXPECT_EQ(c.m_sourceDC, nullptr);
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            ink += t.At(x, y) == 0;
    EXPECT_GT(ink, 10);
}

TEST_F(CanvasTest, OutlineSegmentsFollowTheSwitches)
{
    SCanvasPreferences& s = CanvasSwitches();
    // The switches are shared by the tests, and the first half of this one relies on their
    // starting values, so they are put back at the end. An ASSERT in between would return early
    // and skip that, which is why the checks are EXPECT.
    const SCanvasPreferences saved = s;
    Target t(20, 20, 0xFFFFFF);
    {
        CDrawCanvas c;
        StartPaint(c, t.dc, RECT{0, 0, 20, 20});
        c.BeginOffscreen();
        DrawOutlineSegment(c, 0, 3, 10, 3, 0x000000); // smooth, 50 %: reads the buffer itself
        EXPECT_NE(c.m_pixels, nullptr);
        c.FlushOffscreen(1);
    }
    EXPECT_EQ(t.At(5, 3), 0x808080u); // 127 of black over white
    s.smoothOutlines = 0;
    s.outlineOpacity = 100;
    {
        CDrawCanvas c;
        c.AttachDC(t.dc);
        c.SelectNewPen(0x0000FF);
        // At full opacity without smoothing the colour argument plays no part: the line comes out
        // in the selected red, not in black.
        DrawOutlineSegment(c, 0, 8, 10, 8, 0x000000); // the selected pen
        EXPECT_EQ(c.m_segments, 1);
    }
    EXPECT_EQ(t.At(5, 8), 0x0000FFu);
    s = saved;
}

TEST_F(CanvasTest, BufferWrittenBackIntoTheBitmap)
{
    Buffered b(10, 10);
    b.canvas.BlendBufferPixel(3, 3, 255, 0x00FF00);
    // This write carries the green pixel into the bitmap. Without it, freeing the buffer would
    // lose the pixel, since the flush then shows the bitmap.
    EXPECT_NE(b.canvas.WritePixelBuffer(), 0);
    b.canvas.FreePixelBuffer();
    EXPECT_EQ(b.canvas.WritePixelBuffer(), 0); // no buffer
    // Drawing still lands in window coordinates after the write.
    b.canvas.BlackRect(RECT{6, 6, 7, 7});
    EXPECT_EQ(b.Flushed(3, 3), 0x00FF00u);
    EXPECT_EQ(b.Flushed(6, 6), 0u);
    EXPECT_EQ(b.Flushed(5, 5), 0xFFFFFFu);
}

TEST_F(CanvasTest, BufferedRectanglesAndDottedLines)
{
    Buffered b(12, 12);
    CDrawCanvas& c = b.canvas;
    c.BlendRect(1, 1, 2, 2, 0x000000, 100); // inclusive
    c.BlendDottedHLine(5, 0, 3, 0x0000FF, 0x00FF00, 100);
    c.BlendDottedVLine(8, 0, 1, 0x0000FF, 0xFF0000, 50);
    c.BlendRect(-100, 10, 100, 10, 0x000000, 100); // clipped to the buffer
    EXPECT_EQ(b.Flushed(1, 1), 0u);
    EXPECT_EQ(b.Flushed(2, 2), 0u);
    EXPECT_EQ(b.Flushed(3, 3), 0xFFFFFFu);
    EXPECT_EQ(b.Flushed(0, 5), 0x0000FFu);
    EXPECT_EQ(b.Flushed(1, 5), 0x00FF00u);
    EXPECT_EQ(b.Flushed(3, 5), 0x00FF00u);
    EXPECT_EQ(b.Flushed(4, 5), 0xFFFFFFu);
    EXPECT_EQ(b.Flushed(8, 0), 0x8080FFu); // red at alpha 127 over white
    EXPECT_EQ(b.Flushed(8, 1), 0xFF8080u);
    EXPECT_EQ(b.Flushed(0, 10), 0u);
    EXPECT_EQ(b.Flushed(11, 10), 0u);
}

TEST_F(CanvasTest, DeviceDottedLinesAndScaledLines)
{
    Target t(12, 12, 0xFFFFFF);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    c.DrawDottedHLine(1, 0, 3, 0x000000, 0x0000FF, 100);
    c.DrawDottedVLine(10, 0, 1, 0x000000, 0x000000, 50);
    EXPECT_EQ(t.At(0, 1), 0u);
    EXPECT_EQ(t.At(1, 1), 0x0000FFu);
    EXPECT_EQ(t.At(4, 1), 0xFFFFFFu);
    EXPECT_EQ(t.At(10, 0), 0x808080u);

    Buffered b(12, 12);
    // The end points are whole pixels that factor 16 turns into subpixels. They fall exactly on
    // row 6, so row 7 gets no weight. Unlike DrawSmoothLineBuffered, this call does not count a
    // segment.
    b.canvas.DrawSmoothLineScaled(1, 6, 9, 6, 0x000000, 16);
    EXPECT_EQ(b.canvas.m_segments, 0);
    EXPECT_EQ(b.Flushed(5, 6), 0u);
    EXPECT_EQ(b.Flushed(5, 7), 0xFFFFFFu);
    EXPECT_EQ(b.Flushed(9, 6), 0u); // the last whole column is the end point
    EXPECT_EQ(b.Flushed(10, 6), 0xFFFFFFu);
}

TEST_F(CanvasTest, SmoothArrowsAndCurveArrows)
{
    Buffered b(30, 30);
    CDrawCanvas& c = b.canvas;
    c.MoveTo(2, 10);
    c.SmoothLineToWithArrow(20, 10, 6, 0x000000);
    EXPECT_EQ(c.m_segments, 3);
    EXPECT_EQ(c.m_curX, 20);
    c.MoveTo(0, 0);
    c.m_segments = 0;
    c.CurveToWithArrow(10, 0, 10, 10, 100, 1);
    EXPECT_EQ(c.m_segments, 5); // two arrow sides and three for the curve
    EXPECT_EQ(c.m_curX, 10);
    EXPECT_EQ(c.m_curY, 10);
    c.MoveTo(0, 0);
    c.CurveToWithArrow(1, 0, 1, 0, 100, 0); // control polygon of 1: nothing
    EXPECT_EQ(c.m_curX, 0);
    EXPECT_EQ(c.m_segments, 5);
    EXPECT_EQ(b.Flushed(12, 10), 0u);
    // The sides of the head start 6 x cos 15 back and 6 x sin 15 aside:
    // (14, 12) and (14, 8).
    EXPECT_EQ(b.Flushed(14, 12), 0u);
    EXPECT_EQ(b.Flushed(14, 8), 0u);
    EXPECT_EQ(b.Flushed(14, 7), 0xFFFFFFu);

    Target t(30, 30, 0xFFFFFF);
    CDrawCanvas d;
    d.AttachDC(t.dc);
    d.MoveTo(2, 10);
    d.SmoothDeviceLineToWithArrow(20, 10, 6, 0x0000FF);
    // The device variant moves the pen but does not count, where the buffered one above counted 3
    // for the same arrow.
    EXPECT_EQ(d.m_segments, 0);
    EXPECT_EQ(d.m_curX, 20);
    EXPECT_EQ(t.At(12, 10), 0x0000FFu);
    EXPECT_EQ(t.At(14, 8), 0x0000FFu);
    EXPECT_EQ(t.At(14, 12), 0x0000FFu);
}

TEST_F(CanvasTest, OutlineSegmentOnTheDeviceBelowFullOpacity)
{
    SCanvasPreferences& s = CanvasSwitches();
    const SCanvasPreferences saved = s;
    // Neither smooth nor fully opaque is the third way through DrawOutlineSegment: the line is
    // blended straight onto the device, without a pen and without counting. 255 x 50 / 100 = 127
    // of black leaves 0x80.
    s.smoothOutlines = 0;
    s.outlineOpacity = 50;
    Target t(12, 12, 0xFFFFFF);
    {
        CDrawCanvas c;
        c.AttachDC(t.dc);
        DrawOutlineSegment(c, 0, 2, 10, 2, 0x000000);
        EXPECT_EQ(c.m_segments, 0);
    }
    s = saved;
    EXPECT_EQ(t.At(4, 2), 0x808080u);
}

TEST(CanvasBounds, InflateAndUnion)
{
    // Empty bounds hold the largest value at left and top and a far negative one at right and
    // bottom, so taking minimum and maximum with the first point yields that point. Right and
    // bottom are inclusive: right becomes 3, the point's own x.
    RECT r{0x7FFFFFFF, 0x7FFFFFFF, int32_t(0x80000001), int32_t(0x80000001)};
    UnionPointBounds(r, POINT{3, 4});
    UnionPointBounds(r, POINT{-1, 9});
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 9);
    InflateBoundsRect(r, 2);
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.bottom, 11);
    // Left and right, -3 and 5, would shrink to 2 and 0. The result is the empty value instead of
    // an inverted rectangle, so a later union can start from it afresh.
    InflateBoundsRect(r, -5); // width 9 - 10 < 0: empty
    EXPECT_EQ(r.left, 0x7FFFFFFF);
    EXPECT_EQ(r.right, int32_t(0x80000001));
    double ux, uy;
    // A vector of length 0 has no direction; it gives 0 instead of a division by zero.
    NormalizeVector(0, 0, ux, uy);
    EXPECT_EQ(ux, 0);
    NormalizeVector(3, -4, ux, uy);
    EXPECT_DOUBLE_EQ(ux, 0.6);
    EXPECT_DOUBLE_EQ(uy, -0.8);
}

} // namespace

// C++ leaves the conversion of a double outside the integer's range undefined, so infinities and
// 1e300 have to be held at the limits and NaN turned into 0 before any cast. 5.9 and -5.9 are cut
// towards zero.
TEST(CanvasRecorderLog, RealNumbersAreCutAndHeldInRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        long long shown;
    } cases[] = {{5.9, 5},
                 {-5.9, -5},
                 {inf, std::numeric_limits<long long>::max()},
                 {-inf, std::numeric_limits<long long>::min()},
                 {1e300, std::numeric_limits<long long>::max()},
                 {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordedNumber(c.value), c.shown) << c.value;
}
