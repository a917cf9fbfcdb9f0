// The canvas's smooth drawing: blending, sub-pixel plots, anti-aliased lines
// and curves, arrows, contour closing, markers, handles and tiny numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CanvasRecorder.h"
#include "ui/canvas/CDrawCanvasCurve.h"
#include "ui/canvas/CDrawCanvasPreferences.h"
#include "ui/canvas/CDrawCanvasSmooth.h"
#include "ui/canvas/CDrawResources.h"

namespace {
// Numbers under which pens, brushes and bitmaps are fetched from DrawResources().
constexpr int32_t kRedPen = 2;
constexpr int32_t kRoundHandleBrush = 7;
constexpr int32_t kClosingPen = 27;
constexpr int32_t kTinyDigits = 4;

// Keeps the low 16 bits and extends their sign, so 40000 becomes -25536.
int32_t S16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }
// Exact halves go down: 2.5 gives 2 and -2.5 gives -3.
int32_t Nearest(double v) { return int32_t(std::ceil(v - 0.5)); }

// Cull rectangle of a segment: its two end pixels and everything between.
RECT SegmentBounds(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Right and bottom are exclusive in a RECT. Without the extra 1 a horizontal or vertical
    // segment would have an empty rectangle and be culled.
    return RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
}

RECT PointsBounds(std::initializer_list<POINT> points, int32_t inflate)
{
    // Starts inside out, with the minimum sides at the top of the range and the maximum sides at
    // the bottom, so that the first point replaces all four.
    RECT r{0x7FFFFFFF, 0x7FFFFFFF, int32_t(0x80000001), int32_t(0x80000001)};
    for (const POINT& p : points)
        UnionPointBounds(r, p);
    InflateBoundsRect(r, inflate);
    return r;
}

// The smooth-curve plotter's values for the curve being drawn.
struct CurvePlotState
{
    // A single shared instance, filled just before PlotCurve runs. Only one curve can be drawn at
    // a time, and the canvas pointer stays behind afterwards, so nothing but PlotCurve should read
    // it.
    CDrawCanvas* canvas = nullptr;
    COLORREF colour = 0;
    int32_t factor = 16;
} gCurvePlot;

// Expects the curve already scaled to sub-pixel units. It is cut where x or y turns, because the
// piece plotter ends as soon as it comes near the piece's end along the major axis, and on a curve
// that turns back this could happen too early.
void PlotCurve(const CanvasCurve& curve)
{
    curve.ForEachMonotonePiece(
        [&](double t0, double t1) {
            PlotSmoothCurvePiece(curve.SubCurve(t0, t1), gCurvePlot.factor, [](int32_t x, int32_t y) {
                gCurvePlot.canvas->PlotSubpixel(x, y, 255, gCurvePlot.colour, gCurvePlot.factor);
            });
        },
        3);
}
} // namespace

// ---------------------------------------------------------------- blending

void CDrawCanvas::BlendPixel(int32_t x, int32_t y, int32_t alpha, COLORREF colour, int32_t percent)
{
    CanvasRecordScope record(m_recorder, "BlendPixel", {x, y, alpha, colour, percent});
    x = S16(x);
    y = S16(y);
    switch (SDeviceBlend::Mode(alpha, percent)) {
    case 1: SetPixelV(m_dc, x, y, colour & 0xFFFFFF); break;
    // The only mode that has to read the device. Mode 3 takes white as the background instead, so
    // partial coverage at 100 percent does not pick up what is already there.
    case 2: SetPixelV(m_dc, x, y, SDeviceBlend::Mix(colour, GetPixel(m_dc, x, y), alpha, percent)); break;
    case 3: SetPixelV(m_dc, x, y, SDeviceBlend::Mix(colour, 0xFFFFFF, alpha, percent)); break;
    default: break;
    }
}

void CDrawCanvas::BlendBufferPixel(int32_t x, int32_t y, int32_t alpha, COLORREF colour)
{
    CanvasRecordScope record(m_recorder, "BlendBufferPixel", {x, y, alpha, colour});
    if (!HasBuffer())
        return;
    // The view is built for each call and owns nothing; it must not outlive the buffer.
    SCanvasPixels px{m_pixels, m_originX, m_originY, m_header.bmiHeader.biWidth, BufferHeight()};
    px.Blend(S16(x), S16(y), alpha, colour);
}

void CDrawCanvas::PlotSubpixel(int32_t x, int32_t y, int32_t alpha, COLORREF colour, int32_t factor)
{
    CanvasRecordScope record(m_recorder, "PlotSubpixel", {x, y, alpha, colour, factor});
    if (!HasBuffer())
        return;
    SCanvasPixels px{m_pixels, m_originX, m_originY, m_header.bmiHeader.biWidth, BufferHeight()};
    // Unlike pixel coordinates these are not cut to 16 bits, since scaled values soon outgrow
    // them: pixel 3000 at factor 16 is already 48000.
    PlotSubpixelInto(px, x, y, alpha, colour, factor, m_crossSplat != 0);
}

void CDrawCanvas::BlendRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour, int32_t percent)
{
    if (!HasBuffer())
        return;
    const int32_t a = percent * 255 / 100;
    // Only the part inside the buffer can change.
    left = std::max(left, m_originX);
    top = std::max(top, m_originY);
    // The right and bottom edges are drawn too, so the last valid column and row are one less than
    // origin plus size.
    right = std::min(right, m_originX + m_header.bmiHeader.biWidth - 1);
    bottom = std::min(bottom, m_originY + BufferHeight() - 1);
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            BlendBufferPixel(x, y, a, colour);
}

void CDrawCanvas::BlendDottedHLine(int32_t y, int32_t x1, int32_t x2, COLORREF even, COLORREF odd, int32_t percent)
{
    if (!HasBuffer())
        return;
    const int32_t a = percent * 255 / 100;
    // The range may reach one pixel past the buffer on both sides; BlendBufferPixel clips those.
    x1 = std::max(x1, m_originX - 1);
    x2 = std::min(x2, m_originX + m_header.bmiHeader.biWidth);
    // The colour follows the absolute coordinate and not the distance from x1, so clipping the
    // start or joining two lines does not shift the dots.
    for (int32_t x = x1; x <= x2; ++x)
        BlendBufferPixel(x, y, a, (x & 1) ? odd : even);
}

void CDrawCanvas::BlendDottedVLine(int32_t x, int32_t y1, int32_t y2, COLORREF even, COLORREF odd, int32_t percent)
{
    if (!HasBuffer())
        return;
    const int32_t a = percent * 255 / 100;
    y1 = std::max(y1, m_originY - 1);
    y2 = std::min(y2, m_originY + BufferHeight());
    for (int32_t y = y1; y <= y2; ++y)
        BlendBufferPixel(x, y, a, (y & 1) ? odd : even);
}

void CDrawCanvas::DrawDottedHLine(int32_t y, int32_t x1, int32_t x2, COLORREF even, COLORREF odd, int32_t percent)
{
    // Full alpha leaves the choice to percent: at 100 the colour is simply set, at lower values
    // the device pixel is read and mixed.
    for (int32_t x = x1; x <= x2; ++x)
        BlendPixel(x, y, 255, (x & 1) ? odd : even, percent);
}

void CDrawCanvas::DrawDottedVLine(int32_t x, int32_t y1, int32_t y2, COLORREF even, COLORREF odd, int32_t percent)
{
    for (int32_t y = y1; y <= y2; ++y)
        BlendPixel(x, y, 255, (y & 1) ? odd : even, percent);
}

// ---------------------------------------------------------------- lines

void CDrawCanvas::DrawSmoothLineBuffered(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour,
                                         int32_t percent)
{
    CanvasRecordScope record(m_recorder, "DrawSmoothLineBuffered", {x0, y0, x1, y1, colour, percent});
    // A line of zero opacity leaves the current point and the segment count as they were.
    if (percent == 0)
        return;
    // The path state advances before the buffer is checked, so a contour can still be followed and
    // closed when there is nothing to blend into.
    ++m_segments;
    m_curX = x1;
    m_curY = y1;
    if (!HasBuffer())
        return;
    const int32_t full = percent * 255 / 100;
    WuLine(S16(x0), S16(y0), S16(x1), S16(y1), [&](int32_t x, int32_t y, int32_t i) {
        // A negative intensity marks full coverage. At 50 percent that gives alpha 127, and an
        // intensity of 200 gives 100.
        BlendBufferPixel(x, y, i < 0 ? full : i * percent / 100, colour);
    });
}

void CDrawCanvas::DrawSmoothLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour, int32_t percent)
{
    CanvasRecordScope record(m_recorder, "DrawSmoothLine", {x0, y0, x1, y1, colour, percent});
    if (percent == 0)
        return;
    // The ends are cut to 16 bits just as for the drawing below, so the visibility test looks at
    // the line really drawn. Unlike the buffered version this method does not touch the current
    // point or the segment count.
    const RECT bounds = SegmentBounds(S16(x0), S16(y0), S16(x1), S16(y1));
    if (!RectVisible(m_dc, &bounds))
        return;
    WuLine(S16(x0), S16(y0), S16(x1), S16(y1),
           [&](int32_t x, int32_t y, int32_t i) { BlendPixel(x, y, i < 0 ? 255 : i, colour, percent); });
}

void CDrawCanvas::DrawSmoothLineScaled(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour, int32_t factor)
{
    const int32_t f = factor & 0xFF;
    if (f == 0)
        return;
    SubpixelLine(x0, y0, x1, y1, f,
                 [&](int32_t x, int32_t y, int32_t alpha) { PlotSubpixel(x, y, alpha, colour, f); });
}

// ---------------------------------------------------------------- curves

void CDrawCanvas::DrawSmoothCurve(POINT start, POINT c1, POINT c2, POINT end, COLORREF colour, int32_t factor)
{
    CanvasRecordScope record(m_recorder, "DrawSmoothCurve", {start.x, start.y, c1.x, c1.y, c2.x, c2.y, end.x, end.y, colour, factor});
    const RECT bounds = PointsBounds({start, c1, c2, end}, 10);
    // Counted and moved before the visibility test, so that a curve out of view still takes part
    // in the contour. Three segments are also enough for ClosePath to close it.
    m_segments += 3;
    m_curX = end.x;
    m_curY = end.y;
    if (!RectVisible(m_dc, &bounds))
        return;
    const int32_t f = factor & 0xFF;
    if (f == 0 || !HasBuffer())
        return;
    auto scaled = [f](POINT p) { return LPOINT{p.x * f, p.y * f}; };
    // Must be set before PlotCurve, whose plotting callback reads the canvas, colour and factor
    // from here.
    gCurvePlot = CurvePlotState{this, colour, f};
    PlotCurve(CanvasCurve(scaled(start), scaled(c1), scaled(c2), scaled(end)));
}

void CDrawCanvas::DrawSmoothCurveAlt(POINT start, POINT control, POINT end, COLORREF colour, int32_t factor)
{
    CanvasRecordScope record(m_recorder, "DrawSmoothCurveAlt", {start.x, start.y, control.x, control.y, end.x, end.y, colour, factor});
    const RECT bounds = PointsBounds({start, control, end}, 10);
    m_segments += 2;
    m_curX = end.x;
    m_curY = end.y;
    if (!RectVisible(m_dc, &bounds))
        return;
    const int32_t f = factor & 0xFF;
    if (f == 0 || !HasBuffer())
        return;
    const LPOINT s{start.x * f, start.y * f}, c{control.x * f, control.y * f}, e{end.x * f, end.y * f};
    // Raising to a cubic comes after scaling, so the division by 3 loses only part of a sub-pixel.
    // For start 0, control 10 and f = 16 the result is 320 / 3 = 106, about 6.6 pixels, where
    // whole pixels would give 6.
    const LPOINT k1{(s.x + 2 * c.x) / 3, (s.y + 2 * c.y) / 3};
    const LPOINT k2{(e.x + 2 * c.x) / 3, (e.y + 2 * c.y) / 3};
    gCurvePlot = CurvePlotState{this, colour, f};
    PlotCurve(CanvasCurve(s, k1, k2, e));
}

void CDrawCanvas::QuadCurveTo(int32_t cx, int32_t cy, int32_t ex, int32_t ey)
{
    CanvasRecordScope record(m_recorder, "QuadCurveTo", {cx, cy, ex, ey});
    const RECT bounds = PointsBounds({POINT{m_curX, m_curY}, POINT{cx, cy}, POINT{ex, ey}}, 10);
    // An invisible curve still moves the device position along with m_curX and m_curY, since the
    // next LineTo starts from the device's own position.
    if (!RectVisible(m_dc, &bounds)) {
        m_segments += 3;
        MoveToEx(m_dc, ex, ey, nullptr);
        m_curX = ex;
        m_curY = ey;
        return;
    }
    LPOINT points[kCanvasFlattenMax];
    // Flattening starts from m_curX and m_curY, but the lines start from the device position, so
    // the two must agree on entry.
    const int32_t n = CanvasQuadCurve{{m_curX, m_curY}, {cx, cy}, {ex, ey}}.Flatten(points, 30);
    // The last flattened point is left out and the given end drawn in its place. The line to the
    // end is therefore drawn even if flattening returns 0, though no segment is counted then.
    for (int32_t i = 0; i + 1 < n; ++i)
        ::LineTo(m_dc, points[i].x, points[i].y);
    ::LineTo(m_dc, ex, ey);
    m_curX = ex;
    m_curY = ey;
    m_segments += n;
}

void CDrawCanvas::CubicCurveTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t ex, int32_t ey)
{
    CanvasRecordScope record(m_recorder, "CubicCurveTo", {c1x, c1y, c2x, c2y, ex, ey});
    const RECT bounds = PointsBounds({POINT{m_curX, m_curY}, POINT{c1x, c1y}, POINT{c2x, c2y}, POINT{ex, ey}}, 10);
    if (!RectVisible(m_dc, &bounds)) {
        m_segments += 3;
        MoveToEx(m_dc, ex, ey, nullptr);
        m_curX = ex;
        m_curY = ey;
        return;
    }
    LPOINT points[kCanvasFlattenMax];
    // The same scheme as QuadCurveTo: at most 30 steps, which stays within the buffer, and the
    // exact end point drawn last.
    const int32_t n = CanvasCurve({m_curX, m_curY}, {c1x, c1y}, {c2x, c2y}, {ex, ey}).Flatten(points, 30);
    for (int32_t i = 0; i + 1 < n; ++i)
        ::LineTo(m_dc, points[i].x, points[i].y);
    ::LineTo(m_dc, ex, ey);
    m_curX = ex;
    m_curY = ey;
    m_segments += n;
}

// ---------------------------------------------------------------- arrows

namespace {
constexpr double kCos15 = 0.9659258262891;
constexpr double kSin15 = 0.2588190451025;

// Finds the back ends of an arrow's two strokes, each 15 degrees off the shaft. (ux, uy) must have
// length 1, or the head is scaled with it. For direction (1, 0), tip (100, 50) and length 10 the
// base is at x = 90.34, and the sides come out at (90, 53) and (90, 47).
void ArrowSides(double ux, double uy, int32_t x, int32_t y, double len, POINT& side1, POINT& side2)
{
    const double bx = x - len * kCos15 * ux, by = y - len * kCos15 * uy;
    side1 = POINT{Nearest(bx - len * kSin15 * uy), Nearest(by + len * kSin15 * ux)};
    side2 = POINT{Nearest(bx + len * kSin15 * uy), Nearest(by - len * kSin15 * ux)};
}
} // namespace

void CDrawCanvas::DrawArrowHead(double ux, double uy, int32_t x, int32_t y, double length)
{
    POINT s1, s2;
    ArrowSides(ux, uy, x, y, length, s1, s2);
    // Each stroke runs from a side to the tip, so the last one drawn ends at the tip.
    MoveTo(s1.x, s1.y);
    LineTo(x, y);
    MoveTo(s2.x, s2.y);
    LineTo(x, y);
}

void CDrawCanvas::DrawSmoothArrowHead(double ux, double uy, int32_t x, int32_t y, double length, COLORREF colour)
{
    POINT s1, s2;
    ArrowSides(ux, uy, x, y, length, s1, s2);
    // Both calls also set the current point to the tip and add a segment each, even without a
    // buffer.
    DrawSmoothLineBuffered(s1.x, s1.y, x, y, colour, 100);
    DrawSmoothLineBuffered(s2.x, s2.y, x, y, colour, 100);
}

void CDrawCanvas::LineToWithArrow(int32_t x, int32_t y, double limit)
{
    if (x == m_curX && y == m_curY)
        return;
    // The direction has to be taken before the line is drawn, while the current point is still the
    // start.
    const int32_t dx = x - m_curX, dy = y - m_curY;
    const double len = std::sqrt(double(dx) * dx + double(dy) * dy);
    // Too short to give a useful direction. Nothing is drawn and the current point stays, so a
    // step of (1, 1), length 1.41, is not followed.
    if (len < 2)
        return;
    double ux, uy;
    NormalizeVector(dx, dy, ux, uy);
    LineTo(x, y);
    // The head is never longer than the shaft: a line of length 6 with limit 8 gets a head of 6.
    DrawArrowHead(ux, uy, x, y, std::min(len, limit));
}

void CDrawCanvas::SmoothLineToWithArrow(int32_t x, int32_t y, double limit, COLORREF colour)
{
    CanvasRecordScope record(m_recorder, "SmoothLineToWithArrow", [&] {
        return std::vector<long long>{x, y, RecordedNumber(limit), colour};
    });
    if (x == m_curX && y == m_curY)
        return;
    const int32_t dx = x - m_curX, dy = y - m_curY;
    const double len = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (len < 2)
        return;
    double ux, uy;
    NormalizeVector(dx, dy, ux, uy);
    // Passes the current point as the start before the call itself moves it to the tip.
    DrawSmoothLineBuffered(m_curX, m_curY, x, y, colour, 100);
    DrawSmoothArrowHead(ux, uy, x, y, std::min(len, limit), colour);
    m_curX = x;
    m_curY = y;
}

void CDrawCanvas::SmoothDeviceLineToWithArrow(int32_t x, int32_t y, double limit, COLORREF colour)
{
    CanvasRecordScope record(m_recorder, "SmoothDeviceLineToWithArrow", [&] {
        return std::vector<long long>{x, y, RecordedNumber(limit), colour};
    });
    if (x == m_curX && y == m_curY)
        return;
    const int32_t dx = x - m_curX, dy = y - m_curY;
    const double len = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (len < 2)
        return;
    double ux, uy;
    NormalizeVector(dx, dy, ux, uy);
    POINT s1, s2;
    ArrowSides(ux, uy, x, y, std::min(len, limit), s1, s2);
    // DrawSmoothLine leaves the current point alone, so all three lines can be drawn first and the
    // device position and fields moved together at the end.
    DrawSmoothLine(m_curX, m_curY, x, y, colour, 100);
    DrawSmoothLine(s1.x, s1.y, x, y, colour, 100);
    DrawSmoothLine(s2.x, s2.y, x, y, colour, 100);
    MoveToEx(m_dc, x, y, nullptr);
    m_curX = x;
    m_curY = y;
}

namespace {
// Tip, direction and length of the arrow of a quadratic segment; false when
// the control polygon is shorter than 2.
bool CurveArrow(int32_t px, int32_t py, int32_t cx, int32_t cy, int32_t ex, int32_t ey, double limit, int32_t tipAtEnd,
                POINT& tip, double& ux, double& uy, double& len)
{
    // The length of the control polygon, which is at least that of the curve.
    const double g = std::hypot(double(cx - px), double(cy - py)) + std::hypot(double(ex - cx), double(ey - cy));
    if (g < 2)
        return false;
    if (tipAtEnd) {
        tip = POINT{ex, ey};
        // At its end a quadratic curve runs in the direction from the control point to the end.
        NormalizeVector(ex - cx, ey - cy, ux, uy);
    } else {
        // Otherwise the tip is the curve's point at t = 0.5, where the tangent is parallel to the
        // line from start to end. Heights 0, 10, 0 put the tip at 20 * 0.25 = 5.
        tip = POINT{Nearest((px + 2.0 * cx + ex) * 0.25), Nearest((py + 2.0 * cy + ey) * 0.25)};
        NormalizeVector(ex - px, ey - py, ux, uy);
    }
    // The head takes at most half the polygon length, so on short curves it shrinks below the
    // limit.
    len = std::min(g * 0.5, limit);
    return true;
}
} // namespace

void CDrawCanvas::CurveToWithArrow(int32_t cx, int32_t cy, int32_t ex, int32_t ey, double limit, int32_t tipAtEnd)
{
    CanvasRecordScope record(m_recorder, "CurveToWithArrow", [&] {
        return std::vector<long long>{cx, cy, ex, ey, RecordedNumber(limit)};
    });
    POINT tip;
    double ux, uy, len;
    // Only the arrow head is drawn here, not the curve. The current point must still be the
    // segment's start, as it is used for the direction and length; a segment that is too short
    // leaves it unchanged.
    if (!CurveArrow(m_curX, m_curY, cx, cy, ex, ey, limit, tipAtEnd, tip, ux, uy, len))
        return;
    DrawArrowHead(ux, uy, tip.x, tip.y, len);
    // Drawing the head ends at its tip, which may be in the middle of the curve, so the current
    // point is set to the real end afterwards.
    m_curX = ex;
    m_curY = ey;
    m_segments += 3;
}

void CDrawCanvas::CurveToWithArrowAlt(int32_t cx, int32_t cy, int32_t ex, int32_t ey, double limit, int32_t tipAtEnd,
                                      COLORREF colour)
{
    CanvasRecordScope record(m_recorder, "CurveToWithArrowAlt", [&] {
        return std::vector<long long>{cx, cy, ex, ey, RecordedNumber(limit), colour};
    });
    POINT tip;
    double ux, uy, len;
    if (!CurveArrow(m_curX, m_curY, cx, cy, ex, ey, limit, tipAtEnd, tip, ux, uy, len))
        return;
    // Does the same as CurveToWithArrow, but blends the head into the pixel buffer; its two lines
    // add to the segment count besides the 3 below.
    DrawSmoothArrowHead(ux, uy, tip.x, tip.y, len, colour);
    m_curX = ex;
    m_curY = ey;
    m_segments += 3;
}

int32_t CDrawCanvas::ClosePath(int32_t arrow, int32_t force, double arrowLength, COLORREF colour)
{
    CanvasRecordScope record(m_recorder, "ClosePath", {arrow, force, colour});
    // A contour of a single segment would be closed by going back over itself, so it is left open
    // unless forced.
    if (!force && m_segments <= 1)
        return 0;
    colour &= 0xFFFFFF;
    if (arrow) {
        // A negative length asks for the program-wide setting; zero is taken as given.
        if (arrowLength < 0)
            arrowLength = CanvasSwitches().arrowLength;
        SmoothLineToWithArrow(m_contourX, m_contourY, arrowLength, colour);
    } else {
        DrawSmoothLineBuffered(m_curX, m_curY, m_contourX, m_contourY, colour, 100);
    }
    // Tells that closing was carried out, not that pixels changed: with an arrow, a gap shorter
    // than 2 draws nothing and still returns 1.
    return 1;
}

int32_t CDrawCanvas::ClosePathWithPen(int32_t arrow, int32_t force, double arrowLength, HPEN pen)
{
    CanvasRecordScope record(m_recorder, "ClosePathWithPen", [&] {
        return std::vector<long long>{arrow, force, PenColour(pen)};
    });
    if (!force && m_segments <= 1)
        return 0;
    // Kept so that the caller's pen can be selected again after the closing line.
    HPEN previous = m_pen;
    // A null pen means the standard closing pen; without resources it stays null and is passed on
    // as it is.
    if (!pen && DrawResources())
        pen = DrawResources()->GetPen(kClosingPen);
    SelectPen(pen);
    if (arrow) {
        if (arrowLength < 0)
            arrowLength = CanvasSwitches().arrowLength;
        LineToWithArrow(m_contourX, m_contourY, arrowLength);
    } else {
        LineTo(m_contourX, m_contourY);
    }
    SelectPen(previous);
    return 1;
}

// ---------------------------------------------------------------- markers

void CDrawCanvas::DrawNodeMarker(int32_t x, int32_t y, int32_t size, int32_t square)
{
    // Half the size is rounded down and the centre pixel added, so sizes 6 and 7 both give a box 7
    // wide. The extra 1 on the right and bottom makes up for GDI leaving out those edges.
    const int32_t h = size / 2;
    const RECT box{x - h, y - h, x + h + 1, y + h + 1};
    if (square)
        Rectangle(box);
    else
        Ellipse(box);
}

void CDrawCanvas::DrawSquareHandle(int32_t x, int32_t y, int32_t s)
{
    CanvasRecordScope record(m_recorder, "DrawSquareHandle", {x, y, s});
    // The saved state covers the drawing mode, pen and brush changed below; RestoreDC(-1) at the
    // end must match it on every path.
    SaveDC();
    SetROP2(R2_COPYPEN);
    SelectPen(DrawResources() ? DrawResources()->GetPen(kRedPen) : nullptr);
    // The null brush leaves the inside of the handle as it was.
    SelectBrush(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    ::Rectangle(m_dc, x - s, y - s, x + s + 1, y + s + 1);
    // From size 4 on there is room for a white frame just inside the red one: s = 4 gives 9 by 9
    // outside and 7 by 7 inside.
    if (s > 3) {
        SelectPen(static_cast<HPEN>(GetStockObject(WHITE_PEN)));
        ::Rectangle(m_dc, x - s + 1, y - s + 1, x + s, y + s);
    }
    ::RestoreDC(m_dc, -1);
}

void CDrawCanvas::DrawRoundHandle(int32_t x, int32_t y, int32_t s)
{
    CanvasRecordScope record(m_recorder, "DrawRoundHandle", {x, y, s});
    SaveDC();
    // With XOR, drawing the same handle a second time in the same place restores the pixels
    // beneath it.
    SetROP2(R2_XORPEN);
    SelectPen(static_cast<HPEN>(GetStockObject(WHITE_PEN)));
    SelectBrush(DrawResources() ? DrawResources()->GetBrush(kRoundHandleBrush) : nullptr);
    ::Ellipse(m_dc, x - s, y - s, x + s + 1, y + s + 1);
    ::RestoreDC(m_dc, -1);
}

void CDrawCanvas::DrawTinyNumber(int32_t x, int32_t y, int32_t value, int32_t flags, DWORD rop)
{
    CanvasRecordScope record(m_recorder, "DrawTinyNumber", {x, y, value, flags, rop});
    char text[16];
    // An int32_t takes at most 11 characters, so the text always fits and n is its true length.
    const int n = std::snprintf(text, sizeof text, "%i", value);
    HBITMAP strip = DrawResources() ? DrawResources()->GetBitmap(kTinyDigits) : nullptr;
    if (!strip)
        return;
    for (int i = 0; i < n; ++i) {
        // Digits are 5 apart: 4 for the glyph and 1 for the gap. Bit 1 moves the text left by its
        // whole width and bit 2 by half of it, and both shifts add up if set together. For 42 at x
        // = 100, bit 1 gives 90 and 95, bit 2 gives 95 and 100.
        const int32_t xi = ((flags & 1) ? x - 5 * n : x) + 5 * i + ((flags & 2) ? -(5 * n) / 2 : 0);
        // The strip holds the digits 0 to 9 in order and the minus sign in the cell after them,
        // which starts at column 40.
        const int32_t cell = text[i] == '-' ? 10 : text[i] - '0';
        BlitBitmapAligned(strip, xi, y, cell * 4, 0, 4, 5, rop, 0);
    }
}

// ---------------------------------------------------------------- outline segments

void DrawOutlineSegment(CDrawCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour)
{
    const SCanvasPreferences& prefs = CanvasSwitches();
    if (prefs.smoothOutlines) {
        // The buffered line blends nothing without a pixel buffer, so one is asked for before the
        // first segment.
        if (!canvas.m_pixels)
            canvas.ReadPixelBuffer();
        canvas.DrawSmoothLineBuffered(x0, y0, x1, y1, colour, prefs.outlineOpacity);
    } else if (prefs.outlineOpacity >= 100) {
        // The colour argument is not used on this path, so the line takes its colour from the
        // canvas's own state.
        canvas.MoveToCopy(x0, y0);
        canvas.LineToCopy(x1, y1);
    } else {
        // Blends straight on the device, where an opacity below 100 means reading every pixel
        // first; an opacity of 0 draws nothing.
        canvas.DrawSmoothLine(x0, y0, x1, y1, colour, prefs.outlineOpacity);
    }
}
