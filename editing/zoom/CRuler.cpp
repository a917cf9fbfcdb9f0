/*
 * Paints the scale of a zoom view and moves an inverted marker line along it. Painting asks the
 * view for its visible part and zoom, picks new tick spacings when the zoom has changed, and walks
 * the ruler values in sight, turning each back into a ruler coordinate by way of image and view
 * coordinates. The marker is also drawn straight into the window between paints, so both paths
 * share m_marker and the same rectangles: inverting a second time is what removes the line.
 * Without a scroller, a view window or an image the ruler paints nothing.
 */
#include "editing/zoom/CRuler.h"

#include <algorithm>

#include "editing/zoom/CZoomScroller.h"
#include "editing/zoom/CZoomView.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/StSmallDigits.h"

namespace {

// The range covered beyond the ruler's ends, so that labels that start
// before the visible part still show their digits.
constexpr int32_t kRangeBefore = 60;
constexpr int32_t kRangeAfter = 30;
constexpr int32_t kLabelMargin = 30;

} // namespace

BEGIN_MESSAGE_MAP(CRuler, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CRuler::CRuler(bool horizontal) : m_horizontal(horizontal ? 1 : 0) {}

CRuler::~CRuler() = default;

// For zoom 1, base 10 and margin 30, e goes from 10 to 30, to 3 after one division, up to the
// divisor 5 and back to 50: major 50, minor 5. A base below 2 keeps both steps at 1, since the
// division loop could not work with it.
SRulerSteps CRuler::ComputeSteps(int32_t zoom, int32_t base, int32_t margin)
{
    SRulerSteps steps;
    if (base < 2)
        return steps;
    // The finest spacing the zoom allows.
    int64_t e = base;
    // With base 10, zoom 3 gives 4 and zoom 4 gives 2; from the base upwards every pixel may have
    // a tick. Negative codes keep the whole base.
    if (zoom >= 1)
        e = zoom < base ? ((base / zoom + 1) / 2) * 2 : 1;
    if (e < 1)
        e = 1;
    // The smallest multiple of it not below the margin.
    const int64_t m = std::max<int32_t>(margin, 0);
    e = e * ((m + e - 1) / e);
    // Reduced to a round number: 1, 2, 5 or 10 times a power of the base.
    int32_t i = 1;
    while (e > base) {
        ++i;
        e /= base;
    }
    if (e < 2) {
        e = 1;
    } else {
        // This stops at the base at the latest, because e is not above it here.
        while (base % e != 0)
            ++e;
    }
    // Puts back the i - 1 divisions; the limit test keeps the product within int32_t.
    for (int32_t k = 1; k < i && e <= INT32_MAX / base; ++k)
        e *= base;
    // The divisions drop remainders, so the margin is compared once more to keep labels from
    // coming closer than asked.
    steps.major = static_cast<int32_t>(std::max<int64_t>({e, m, 1}));
    // The largest common divisor of base and major gives the finest even subdivision: a major step
    // of 50 or 20 is cut into ten parts. n = 1 fits any step, so minor is always set.
    for (int32_t n = base; n >= 1; --n) {
        if (base % n == 0 && steps.major % n == 0) {
            steps.minor = steps.major / n;
            break;
        }
    }
    return steps;
}

CZoomView* CRuler::View() const { return m_scroller ? m_scroller->GetView() : nullptr; }

CRect CRuler::InnerRect(const CRect& client) const
{
    // Only the two ends along the axis are trimmed. The border line along the other side stays
    // inside the rectangle, so ticks and marker keep their own distance from it.
    CRect r = client;
    if (m_horizontal) {
        r.left += 1;
        r.right -= 1;
    } else {
        r.top += 1;
        r.bottom -= 1;
    }
    return r;
}

// Paint and SetMarker must get the same rectangle for the same marker, or the second inversion
// would leave traces.
CRect CRuler::MarkerRect(const CRect& inner, int32_t marker) const
{
    if (m_horizontal)
        return CRect(marker, inner.top + 3, marker + 1, inner.bottom - 3);
    return CRect(inner.left + 3, marker, inner.right - 3, marker + 1);
}

int32_t CRuler::RulerToViewClient(CZoomView* view, int32_t p) const
{
    POINT pt = m_horizontal ? POINT{p, 0} : POINT{0, p};
    MapWindowPoints(view, &pt, 1);
    return m_horizontal ? pt.x : pt.y;
}

int32_t CRuler::ViewClientToRuler(CZoomView* view, int32_t p) const
{
    POINT pt = m_horizontal ? POINT{p, 0} : POINT{0, p};
    view->MapWindowPoints(const_cast<CRuler*>(this), &pt, 1);
    return m_horizontal ? pt.x : pt.y;
}

void CRuler::DrawLabel(CDrawCanvas& canvas, int32_t x, int32_t y, int32_t value, int32_t horizontal)
{
    DrawSmallNumber(&canvas, x, y, value, m_base, horizontal, 0, SRCCOPY);
}

int32_t CRuler::GetLabelMargin() { return kLabelMargin; }

void CRuler::Paint(CDrawCanvas& canvas)
{
    CRect r = GetClientRect();
    if (r.Width() == 0 && r.Height() == 0)
        return;
    CZoomView* view = View();
    if (!view || !view->IsWindow() || !view->GetImage())
        return;
    PixRect visible;
    CRect visibleView;
    if (!view->GetVisibleImageRect(visible, visibleView))
        return;

    // The border line toward the view.
    if (m_horizontal) {
        canvas.MoveTo(r.left, r.bottom - 1);
        canvas.LineTo(r.right, r.bottom - 1);
    } else {
        canvas.MoveTo(r.right - 1, r.top);
        canvas.LineTo(r.right - 1, r.bottom - 1);
    }
    r = InnerRect(r);

    const int32_t zoom = view->GetZoom();
    // m_lastZoom starts at 0, so the first paint at a nonzero code computes the steps. A change of
    // base or label margin alone does not refresh them.
    if (zoom != m_lastZoom) {
        const SRulerSteps steps = ComputeSteps(zoom, m_base, view->ViewToImageLength(GetLabelMargin()));
        m_majorStep = steps.major;
        m_minorStep = steps.minor;
        m_lastZoom = zoom;
    }

    // The ruler values shown, from a little before the start to a little
    // after the end, kept inside the image.
    const bool horizontal = m_horizontal != 0;
    const int32_t first = (horizontal ? r.left : r.top) - kRangeBefore;
    const int32_t last = (horizontal ? r.right : r.bottom) + kRangeAfter;
    auto imageAt = [&](int32_t p) {
        const int32_t c = RulerToViewClient(view, p);
        const PixPoint image = view->ViewToImagePoint(horizontal ? PixPoint{c, 0} : PixPoint{0, c});
        return horizontal ? image.x : image.y;
    };
    const CPixMap* image = view->GetImage();
    const int32_t extent = horizontal ? image->Width() : image->Height();
    int32_t start = view->ImageToRuler(std::max(imageAt(first), 0), horizontal);
    int32_t end = view->ImageToRuler(std::min(imageAt(last), extent), horizontal);
    // Ruler values can fall while the pixel coordinate rises, as with a Y axis that points up.
    if (start > end)
        std::swap(start, end);

    const int32_t minor = std::max(m_minorStep, 1);
    const int32_t major = std::max(m_majorStep, 1);
    const bool yUp = !horizontal && view->IsYAxisUp() && zoom >= 2;
    auto tick = [&](int32_t value) {
        const int32_t imageValue = view->RulerToImage(value, horizontal);
        const PixPoint client = view->ImageToViewPoint(PixPoint{imageValue, imageValue});
        int32_t p = ViewClientToRuler(view, horizontal ? client.x : client.y);
        // With Y up a value is marked at the far edge of its zoomed pixel: three rows further down
        // at zoom 4.
        if (yUp)
            p += zoom - 1;
        const bool labelled = value % major == 0;
        if (horizontal) {
            if (labelled) {
                DrawLabel(canvas, p + 3, r.top + 8, value, 1);
                canvas.MoveTo(p, r.top + 4);
            } else {
                canvas.MoveTo(p, r.bottom - 6);
            }
            canvas.LineTo(p, r.bottom - 2);
        } else {
            if (labelled) {
                DrawLabel(canvas, r.left + 3, p, value, 0);
                canvas.MoveTo(r.left + 4, p + 1);
            } else {
                canvas.MoveTo(r.right - 6, p + 1);
            }
            canvas.LineTo(r.right - 2, p + 1);
        }
    };
    // Ticks from 0 upwards, then below 0; the loops skip the multiples that
    // lie wholly before the range.
    int64_t from = start > 0 ? (int64_t(start) / minor) * minor : 0;
    // With start 137 and minor 5 the walk begins at 135. The 64-bit counter cannot overflow when
    // the last step passes the end.
    for (int64_t v = from; v < end; v += minor)
        tick(static_cast<int32_t>(v));
    // For an end of -137 and a step of 5 this starts at -135. The minimum keeps 0, which belongs
    // to the loop above, out of this one.
    from = end < 0 ? std::min<int64_t>(-minor, -((-int64_t(end)) / minor) * minor) : -minor;
    for (int64_t v = from; v > start; v -= minor)
        tick(static_cast<int32_t>(v));

    // Drawn last, so that the finished picture agrees with m_marker and SetMarker can invert the
    // line away later.
    if (m_marker != kRulerNoMarker)
        canvas.InvertRect(MarkerRect(r, m_marker));
}

void CRuler::SetMarker(int32_t position)
{
    if (!IsWindow())
        return;
    const CRect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    const int32_t zoom = View() ? View()->GetZoom() : 1;
    // Snaps to the start of the zoomed pixel: at zoom 4, position 11 becomes 8. Moves within one
    // pixel then end at the equality test below without any drawing.
    if (zoom >= 2 && position != kRulerNoMarker)
        position -= position % zoom;
    if (position == m_marker)
        return;
    const CRect inner = InnerRect(client);
    CDrawCanvas canvas;
    canvas.AttachWindowDC(GetSafeHwnd());
    // m_marker must still hold the old place here; it changes only between the two inversions.
    if (m_marker != kRulerNoMarker)
        canvas.InvertRect(MarkerRect(inner, m_marker));
    m_marker = position;
    if (m_marker != kRulerNoMarker)
        canvas.InvertRect(MarkerRect(inner, m_marker));
    canvas.ReleaseWindowDC();
}

void CRuler::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    Paint(canvas);
    canvas.FlushOffscreen(1);
}
