/*
 * Walks an outline contour segment by segment and sends its scaled lines, quadratics and cubics to
 * a drawer. DrawContourScaled works in drawer coordinates, without the origin; the helpers of
 * COutlineDrawer add the origin just before the virtual calls, and CDirectDrawer then paints from
 * its pen to the new point. The walker and the helpers share m_curX and m_curY, the last position
 * sent, and m_clip, which has to be in the same origin-free coordinates as the boxes tested
 * against it. A curve whose box fails the visibility test is not sent.
 */
#include "editing/zoom/CZoomViewOutline.h"

#include <algorithm>
#include <cmath>

#include "outline/bridge/COutlineContour.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

constexpr int32_t kSubpixelFactor = 16;
constexpr int32_t kNodeMarkPercent = 40;

// Halves go down on both sides of zero: 2.5 gives ceil(2.0) = 2 and -2.5 gives ceil(-3.0) = -3.
int32_t RoundHalf(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

struct SBox
{
    int32_t left, top, right, bottom;
    void Add(const SIntPoint& p)
    {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
};

SBox BoxOf(const SIntPoint& a, const SIntPoint& b)
{
    return SBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool Inside(const SBox& box, const SIntPoint& p)
{
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

SIntPoint Mid(const SIntPoint& a, const SIntPoint& b)
{
    return SIntPoint{RoundHalf((a.x + double(b.x)) * 0.5), RoundHalf((a.y + double(b.y)) * 0.5)};
}

// The box of a quadratic: the ends, and the two midpoints when the control lies outside.
SBox QuadBounds(const SIntPoint& a, const SIntPoint& b, const SIntPoint& e)
{
    SBox box = BoxOf(a, e);
    // With the control inside the box of the ends, the curve cannot leave that box. Otherwise it
    // stays within the hull of the ends and the two midpoints: ends (0,0) and (20,0) with control
    // (10,20) add (5,10) and (15,10), so bottom becomes 10, which is where the curve peaks.
    if (!Inside(box, b)) {
        box.Add(Mid(a, b));
        box.Add(Mid(b, e));
    }
    return box;
}

// The box of a cubic's extremes: its ends and the points where a coordinate turns.
SBox CubicBounds(const SIntPoint& p0, const SIntPoint& p1, const SIntPoint& p2, const SIntPoint& p3)
{
    SBox box = BoxOf(p0, p3);
    auto at = [](double a, double b, double c, double d, double t) {
        const double u = 1 - t;
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    // Each axis is solved alone. For y values 0, 40, 40, 0 the coefficients are A = 0, B = -80 and
    // C = 40, so the curve turns at t = 0.5, where y is 30; the control value 40 is never reached.
    for (int axis = 0; axis < 2; ++axis) {
        const double a = axis ? p0.y : p0.x, b = axis ? p1.y : p1.x, c = axis ? p2.y : p2.x,
                     d = axis ? p3.y : p3.x;
        // Derivative coefficients: A t^2 + B t + C.
        const double A = -a + 3 * b - 3 * c + d, B = 2 * (a - 2 * b + c), C = b - a;
        double roots[2];
        int count = 0;
        // With A near zero the quadratic formula would divide by almost nothing, so the linear
        // equation is solved; if B vanishes too, there is no single turning point to add.
        if (std::fabs(A) < 1e-12) {
            if (std::fabs(B) > 1e-12)
                roots[count++] = -C / B;
        } else {
            const double disc = B * B - 4 * A * C;
            if (disc >= 0) {
                const double s = std::sqrt(disc);
                roots[count++] = (-B + s) / (2 * A);
                roots[count++] = (-B - s) / (2 * A);
            }
        }
        for (int i = 0; i < count; ++i) {
            // Turns at or beyond t = 0 and t = 1 add nothing, since the ends are already in the
            // box.
            if (roots[i] <= 0 || roots[i] >= 1)
                continue;
            const int32_t v = RoundHalf(at(a, b, c, d, roots[i]));
            if (axis) {
                box.top = std::min(box.top, v);
                box.bottom = std::max(box.bottom, v);
            } else {
                box.left = std::min(box.left, v);
                box.right = std::max(box.right, v);
            }
        }
    }
    return box;
}

bool Differs(const SIntPoint& p, int32_t x, int32_t y) { return p.x != x || p.y != y; }

} // namespace

// ---------------------------------------------------------------- COutlineDrawer

COutlineDrawer::COutlineDrawer(int32_t originX, int32_t originY) : m_originX(originX), m_originY(originY) {}

void COutlineDrawer::MoveLineTo(int32_t x, int32_t y)
{
    // A line of no length is dropped, so it reaches neither LineTo nor the node mark drawn there.
    if (x == m_curX && y == m_curY)
        return;
    LineTo(x + m_originX, y + m_originY);
    m_curX = x;
    m_curY = y;
}

void COutlineDrawer::MoveToOffset(int32_t x, int32_t y)
{
    if (x == m_curX && y == m_curY)
        return;
    MoveTo(x + m_originX, y + m_originY);
    m_curX = x;
    m_curY = y;
}

void COutlineDrawer::QuadToOffset(int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    // There is no test for an unchanged end point here: a curve that returns to its start still
    // has a shape to draw.
    QuadTo(cx + m_originX, cy + m_originY, x + m_originX, y + m_originY);
    m_curX = x;
    m_curY = y;
}

void COutlineDrawer::CurveToOffset(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y)
{
    CurveTo(c1x + m_originX, c1y + m_originY, c2x + m_originX, c2y + m_originY, x + m_originX, y + m_originY);
    m_curX = x;
    m_curY = y;
}

void COutlineDrawer::SetClipRect(const RECT& rect)
{
    // Taking the origin off here lets IsRectVisible compare boxes that have not had it added.
    m_clip = RECT{rect.left - m_originX, rect.top - m_originY, rect.right - m_originX, rect.bottom - m_originY};
}

bool COutlineDrawer::IsRectVisible(int32_t left, int32_t top, int32_t right, int32_t bottom) const
{
    return left < m_clip.right && top < m_clip.bottom && (right > m_clip.left || bottom > m_clip.top);
}

// ---------------------------------------------------------------- CDirectDrawer

CDirectDrawer::CDirectDrawer(int32_t originX, int32_t originY, CDrawCanvas* canvas)
    : COutlineDrawer(originX, originY), m_canvas(canvas)
{
}

void CDirectDrawer::SetColor(COLORREF colour)
{
    // A COLORREF holds red in its low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    m_color[0] = static_cast<uint8_t>(colour & 0xFF);
    m_color[1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
    m_color[2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
}

COLORREF CDirectDrawer::GetColor() const { return RGB(m_color[0], m_color[1], m_color[2]); }

void CDirectDrawer::MoveTo(int32_t x, int32_t y)
{
    if (!m_canvas)
        return;
    m_penX = x;
    m_penY = y;
    DrawNodeMark(x, y);
}

void CDirectDrawer::LineTo(int32_t x, int32_t y)
{
    if (!m_canvas)
        return;
    // The line starts at the old pen position, so the pen may move only after this call.
    m_canvas->DrawSmoothLineScaled(m_penX, m_penY, x, y, GetColor(), kSubpixelFactor);
    m_penX = x;
    m_penY = y;
    DrawNodeMark(x, y);
}

void CDirectDrawer::QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    // Without a canvas nothing is drawn; the pen still follows.
    if (m_canvas)
        m_canvas->DrawSmoothCurveAlt(POINT{m_penX, m_penY}, POINT{cx, cy}, POINT{x, y}, GetColor(), kSubpixelFactor);
    m_penX = x;
    m_penY = y;
    DrawNodeMark(x, y);
}

void CDirectDrawer::CurveTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y)
{
    if (m_canvas)
        m_canvas->DrawSmoothCurve(POINT{m_penX, m_penY}, POINT{c1x, c1y}, POINT{c2x, c2y}, POINT{x, y}, GetColor(),
                                  kSubpixelFactor);
    m_penX = x;
    m_penY = y;
    DrawNodeMark(x, y);
}

void CDirectDrawer::DrawNodeMark(int32_t x, int32_t y)
{
    if (!m_showNodes || !m_canvas)
        return;
    // The mark reaches d to each side of the node: at x = 10 it runs from 8 to 12 for large marks,
    // else from 9 to 11.
    const int32_t d = m_largeMarks ? 2 : 1;
    m_canvas->BlendRect(x - d, y - d, x + d, y + d, GetColor(), kNodeMarkPercent);
}

// ---------------------------------------------------------------- walking a contour

void DrawContourScaled(const COutlineContour& contour, const RECT& clip, double sx, double sy, double shear,
                       COutlineDrawer& drawer)
{
    if (contour.GetPointCount() == 0)
        return;
    drawer.m_clip = RECT{clip.left - drawer.m_originX, clip.top - drawer.m_originY, clip.right - drawer.m_originX,
                         clip.bottom - drawer.m_originY};
    SContourTransform transform;
    transform.xScale = sx;
    transform.yScale = sy;
    transform.shear = shear;

    // n is 1 after a move and grows with each segment, so a figure made of a lone move is not
    // closed.
    int32_t n = 0;
    SIntPoint start{}, previous{};
    bool pending = false;
    // While pending is set, control is an off-curve point whose quadratic, begun at q0, still
    // lacks its end.
    SIntPoint q0{}, control{};

    // Brings the drawer to p without drawing. After a segment that was sent, the drawer is already
    // there and nothing happens; after a skipped one, this keeps the next segment from starting at
    // a stale position.
    auto jumpTo = [&](const SIntPoint& p) {
        if (Differs(p, drawer.m_curX, drawer.m_curY)) {
            drawer.MoveTo(p.x + drawer.m_originX, p.y + drawer.m_originY);
            drawer.m_curX = p.x;
            drawer.m_curY = p.y;
        }
    };
    auto drawQuad = [&](const SIntPoint& a, const SIntPoint& c, const SIntPoint& e) {
        const SBox box = QuadBounds(a, c, e);
        if (drawer.IsRectVisible(box.left, box.top, box.right, box.bottom))
            drawer.QuadToOffset(c.x, c.y, e.x, e.y);
    };
    // A waiting control point makes the closing segment a quadratic back to start; otherwise a
    // straight line is added, unless the figure already ends there.
    auto close = [&]() {
        if (pending)
            drawQuad(q0, control, start);
        else if (Differs(start, previous.x, previous.y))
            drawer.MoveLineTo(start.x, start.y);
        pending = false;
    };

    const int32_t count = contour.GetPointCount();
    for (int32_t index = 0; index < count;) {
        int16_t type = -1;
        SIntPoint pts[3];
        // GetSegment returns the index to go on from; pts[0] is the segment's point, and for a
        // cubic pts[1] and pts[2] are its controls.
        index = contour.GetSegment(index, type, pts, transform);
        const SIntPoint p = pts[0];
        switch (type) {
        case kOutlineMove:
            // The figure before this move is closed first, while start and previous still belong
            // to it.
            if (n > 1)
                close();
            n = 1;
            jumpTo(p);
            start = p;
            pending = false;
            break;
        case kOutlineLine:
            // After an off-curve point, an on-curve point ends the quadratic instead of drawing a
            // straight line.
            if (pending) {
                drawQuad(q0, control, p);
                jumpTo(p);
                ++n;
                pending = false;
            } else if (Differs(p, previous.x, previous.y)) {
                drawer.MoveLineTo(p.x, p.y);
                ++n;
            }
            break;
        case kOutlineCurve: {
            const SBox box = CubicBounds(previous, pts[1], pts[2], p);
            if (drawer.IsRectVisible(box.left, box.top, box.right, box.bottom))
                drawer.CurveToOffset(pts[1].x, pts[1].y, pts[2].x, pts[2].y, p.x, p.y);
            jumpTo(p);
            ++n;
            pending = false;
            break;
        }
        case kOutlineOffCurve:
            if (pending) {
                // Two off-curve points in a row imply an on-curve point halfway: controls (10,0)
                // and (20,10) end the first quadratic at (15,5), where the next one begins with
                // (20,10) as its control.
                const SIntPoint m = Mid(control, p);
                drawQuad(q0, control, m);
                jumpTo(m);
                ++n;
                q0 = m;
                control = p;
            } else {
                pending = true;
                // The point before the first off-curve point is the quadratic's start; it must be
                // saved now, because previous becomes the control below.
                q0 = previous;
                control = p;
            }
            break;
        default: break;
        }
        previous = p;
    }
    // No move follows the last figure, so it is closed here.
    if (n >= 2)
        close();
}
