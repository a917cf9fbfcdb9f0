// Walking an outline contour into a drawer: closed figures, quadratic runs,
// curves skipped outside the clip, and the canvas drawer's node marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/zoom/CZoomViewOutline.h"
#include "outline/bridge/COutlineContour.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

class RecordingDrawer : public COutlineDrawer
{
public:
    RecordingDrawer(int32_t ox = 0, int32_t oy = 0) : COutlineDrawer(ox, oy) {}
    void MoveTo(int32_t x, int32_t y) override { calls.push_back("M" + P(x, y)); }
    void LineTo(int32_t x, int32_t y) override { calls.push_back("L" + P(x, y)); }
    void QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y) override { calls.push_back("Q" + P(cx, cy) + P(x, y)); }
    void CurveTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y) override
    {
        calls.push_back("C" + P(c1x, c1y) + P(c2x, c2y) + P(x, y));
    }
    static std::string P(int32_t x, int32_t y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
    std::vector<std::string> calls;
};

void Add(COutlineContour& c, int16_t type, int32_t x, int32_t y)
{
    SIntPoint p{x, y};
    c.AddSegment(type, &p);
}

void AddCurve(COutlineContour& c, SIntPoint end, SIntPoint c1, SIntPoint c2)
{
    SIntPoint pts[3] = {end, c1, c2};
    c.AddSegment(kOutlineCurve, pts);
}

const RECT kAll{-1000, -1000, 1000, 1000};

using Calls = std::vector<std::string>;

} // namespace

TEST(OutlineDrawer, LineClosesBackToTheStart)
{
    COutlineContour c;
    Add(c, kOutlineMove, 1, 2);
    Add(c, kOutlineLine, 5, 2);
    RecordingDrawer d(100, 200);
    DrawContourScaled(c, kAll, 1.0, 1.0, 0.0, d);
    EXPECT_EQ(d.calls, (Calls{"M(101,202)", "L(105,202)", "L(101,202)"}));
}

TEST(OutlineDrawer, OnlyAMove)
{
    COutlineContour c;
    Add(c, kOutlineMove, 3, 4);
    RecordingDrawer d;
    DrawContourScaled(c, kAll, 1.0, 1.0, 0.0, d);
    EXPECT_EQ(d.calls, (Calls{"M(3,4)"}));
    COutlineContour empty;
    RecordingDrawer e;
    DrawContourScaled(empty, kAll, 1.0, 1.0, 0.0, e);
    EXPECT_TRUE(e.calls.empty());
}

TEST(OutlineDrawer, QuadraticRun)
{
    COutlineContour c;
    Add(c, kOutlineMove, 0, 0);
    Add(c, kOutlineOffCurve, 10, 0);
    Add(c, kOutlineOffCurve, 10, 10);
    Add(c, kOutlineLine, 0, 10);
    RecordingDrawer d;
    DrawContourScaled(c, kAll, 1.0, 1.0, 0.0, d);
    EXPECT_EQ(d.calls, (Calls{"M(0,0)", "Q(10,0)(10,5)", "Q(10,10)(0,10)", "L(0,0)"}));
}

TEST(OutlineDrawer, TrailingOffCurveClosesWithAQuadratic)
{
    COutlineContour c;
    Add(c, kOutlineMove, 0, 0);
    Add(c, kOutlineLine, 10, 0);
    Add(c, kOutlineOffCurve, 10, 10);
    RecordingDrawer d;
    DrawContourScaled(c, kAll, 1.0, 1.0, 0.0, d);
    EXPECT_EQ(d.calls, (Calls{"M(0,0)", "L(10,0)", "Q(10,10)(0,0)"}));
}

TEST(OutlineDrawer, ScaleAndTwoContours)
{
    COutlineContour c;
    Add(c, kOutlineMove, 0, 0);
    Add(c, kOutlineLine, 2, 0);
    Add(c, kOutlineMove, 5, 5);
    Add(c, kOutlineLine, 5, 6);
    RecordingDrawer d;
    DrawContourScaled(c, kAll, 3.0, -2.0, 0.0, d);
    EXPECT_EQ(d.calls, (Calls{"M(0,0)", "L(6,0)", "L(0,0)", "M(15,-10)", "L(15,-12)", "L(15,-10)"}));
}

TEST(OutlineDrawer, CurvesRightOfTheClipAreSkippedButLinesDrawn)
{
    COutlineContour c;
    Add(c, kOutlineMove, 0, 0);
    AddCurve(c, {30, 0}, {10, -10}, {20, -10});
    Add(c, kOutlineLine, 30, 30);
    RecordingDrawer d;
    // The outline lies left of and above this clip: its curve is skipped, the pen only moves.
    DrawContourScaled(c, RECT{100, 100, 200, 200}, 1.0, 1.0, 0.0, d);
    EXPECT_EQ(d.calls, (Calls{"M(0,0)", "M(30,0)", "L(30,30)", "L(0,0)"}));
    RecordingDrawer e;
    // Only left of the clip: the curve is still drawn; beyond its right edge it is not.
    DrawContourScaled(c, RECT{100, -50, 200, 50}, 1.0, 1.0, 0.0, e);
    EXPECT_EQ(e.calls, (Calls{"M(0,0)", "C(10,-10)(20,-10)(30,0)", "L(30,30)", "L(0,0)"}));
    RecordingDrawer f;
    DrawContourScaled(c, RECT{-100, -50, 0, 50}, 1.0, 1.0, 0.0, f);
    EXPECT_EQ(f.calls, (Calls{"M(0,0)", "M(30,0)", "L(30,30)", "L(0,0)"}));
}

TEST(OutlineDrawer, DirectDrawerPaintsAndMarksNodes)
{
    // A 40 x 40 white DIB section as the canvas's pixel buffer.
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 40;
    info.bmiHeader.biHeight = -40;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib && bits);
    auto* px = static_cast<uint32_t*>(bits);
    std::fill(px, px + 40 * 40, 0xFFFFFFu);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    {
        CDrawCanvas canvas;
        canvas.UseDIBSection(dc, dib, 0, 0);
        CDirectDrawer drawer(0, 0, &canvas);
        drawer.SetColor(RGB(255, 0, 0));
        drawer.m_showNodes = 1;
        COutlineContour c;
        Add(c, kOutlineMove, 5, 20);
        Add(c, kOutlineLine, 35, 20);
        DrawContourScaled(c, RECT{0, 0, 40, 40}, 1.0, 1.0, 0.0, drawer);
        canvas.DeleteOffscreenBitmap();
    }
    // The line is red-ish along y = 20, far from it the white stays.
    const uint32_t mid = px[20 * 40 + 20] & 0xFFFFFF;
    EXPECT_GT((mid >> 16) & 0xFF, (mid & 0xFF));
    EXPECT_EQ(px[5 * 40 + 20] & 0xFFFFFF, 0xFFFFFFu);
    // A node mark blends a small square around the start point.
    EXPECT_NE(px[19 * 40 + 4] & 0xFFFFFF, 0xFFFFFFu);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);

    // Without a canvas moves and lines do nothing.
    CDirectDrawer none(0, 0, nullptr);
    none.MoveTo(3, 3);
    none.LineTo(9, 9);
    EXPECT_EQ(none.m_penX, 0);
}
