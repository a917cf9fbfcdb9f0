/*
 * Converts between client coordinates, the zoomed image and image pixels, and works out where
 * scrolling may go. A client point becomes a zoomed point by adding the scroll position and
 * subtracting the centring offset; the zoom code then scales it to image pixels. A code of 2 or
 * more magnifies by that factor, and a negative one reduces by its magnitude. The scroll methods
 * read the client and zoomed sizes, so both must be current before a position is limited.
 */
#include "editing/zoom/CZoomViewGeometry.h"

#include <algorithm>
#include <cmath>

PixRect MakeNormalizedRect(const PixPoint& a, const PixPoint& b)
{
    return PixRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::string FormatZoomCode(int32_t zoom)
{
    // The division drops the fraction, so -3 gives "33%". Widening to 64 bits lets the lowest
    // int32 be negated without overflow.
    if (zoom >= 2)
        return std::to_string(zoom) + "x";
    if (zoom <= -2)
        return std::to_string(100 / -int64_t(zoom)) + "%";
    return "100%";
}

int32_t ViewToImageLength(int32_t v, int32_t zoom)
{
    if (zoom == 1)
        return v;
    if (zoom <= 0)
        return static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(-int64_t(zoom)));
    // Truncates toward zero: at zoom 4 both 3 and -3 give 0. Callers that need whole pixels left
    // of the origin must round down first, as ViewRectToImageRect does.
    return v / zoom;
}

int32_t ImageToViewLength(int32_t i, int32_t zoom)
{
    if (zoom == 1)
        return i;
    if (zoom >= 2)
        return static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(zoom));
    if (zoom == 0)
        return i;
    return static_cast<int32_t>(i / -int64_t(zoom));
}

double ImageToViewLengthF(double i, int32_t zoom)
{
    if (zoom == 1 || zoom == 0)
        return i;
    if (zoom >= 2)
        return i * zoom;
    return i / -double(zoom);
}

uint32_t DeferredUpdateInterval(int32_t width, int32_t height)
{
    // A longest side of 100 gives (10 + 1) * 50 = 550 ms; the cap is reached at a side of 3481.
    double side = std::max(0, std::max(width, height));
    double ms = (std::sqrt(side) + 1.0) * 50.0;
    if (ms >= 3000.0)
        return 3000;
    return static_cast<uint32_t>(ms);
}

SGridLines ComputeGridLines(const PixRect& viewRect, int32_t zoom, int32_t gridZoom)
{
    SGridLines lines;
    // Rejecting codes below 1 also keeps the step positive, without which the loops would not end.
    if (zoom < 1 || zoom < gridZoom || viewRect.IsEmpty())
        return lines;
    // Lines are counted from the rectangle's own edge, so it must start on a pixel border. The
    // 64-bit counter cannot wrap near the int32 limit.
    for (int64_t y = viewRect.top; y < viewRect.bottom; y += zoom)
        lines.rows.push_back(static_cast<int32_t>(y));
    for (int64_t x = viewRect.left; x < viewRect.right; x += zoom)
        lines.columns.push_back(static_cast<int32_t>(x));
    return lines;
}

PixPoint CZoomViewGeometry::ClientToZoomed(const PixPoint& client) const
{
    return {scrollPos.x + client.x - imageOffset.x, scrollPos.y + client.y - imageOffset.y};
}

PixPoint CZoomViewGeometry::ZoomedToClient(const PixPoint& zoomed) const
{
    return {zoomed.x + imageOffset.x - scrollPos.x, zoomed.y + imageOffset.y - scrollPos.y};
}

PixRect CZoomViewGeometry::ImageToViewRect(const PixRect& image) const
{
    PixPoint a = ImageToViewPoint({image.left, image.top});
    PixPoint b = ImageToViewPoint({image.right, image.bottom});
    return PixRect{a.x, a.y, b.x, b.y};
}

namespace {
int32_t FloorToMultiple(int32_t v, int32_t s)
{
    int32_t r = v % s;
    // A negative remainder needs one more step down: -5 with step 4 gives -5 + 1 - 4 = -8.
    return r < 0 ? v - r - s : v - r;
}
// The next multiple strictly above v.
int32_t NextMultipleAbove(int32_t v, int32_t s) { return FloorToMultiple(v, s) + s; }
} // namespace

bool CZoomViewGeometry::ViewRectToImageRect(const PixRect& viewRect, const PixRect& imageBounds,
                                            PixRect& imageRect, PixRect& outViewRect) const
{
    int32_t dx = scrollPos.x - imageOffset.x, dy = scrollPos.y - imageOffset.y;
    PixRect r{viewRect.left + dx, viewRect.top + dy, viewRect.right + dx, viewRect.bottom + dy};
    // Widens to whole image pixels, making the later division exact. At zoom 4, zoomed 5 to 8
    // becomes 4 to 12, image pixels 1 to 3; an edge already on a border still gains a pixel, which
    // the intersection trims at the image bounds.
    if (zoom >= 2) {
        r.left = FloorToMultiple(r.left, zoom);
        r.top = FloorToMultiple(r.top, zoom);
        r.right = NextMultipleAbove(r.right, zoom);
        r.bottom = NextMultipleAbove(r.bottom, zoom);
    }
    PixPoint a = ViewToImageSize({r.left, r.top});
    PixPoint b = ViewToImageSize({r.right, r.bottom});
    PixRect converted{a.x, a.y, b.x, b.y};
    if (!IntersectPixRect(converted, imageBounds, imageRect)) {
        imageRect = PixRect{};
        return false;
    }
    // Recomputed from the clipped pixels, so it can reach beyond the requested rectangle. It stays
    // unwritten when nothing intersects.
    outViewRect = ImageToViewRect(imageRect);
    return true;
}

int32_t CZoomViewGeometry::ImageToRuler(int32_t value, bool horizontal) const
{
    if (horizontal)
        return value - rulerOrigin.x;
    // The extra 1 makes the row just above the origin number 0: with origin 10, row 9 gives 0 and
    // row 10 gives -1. The formula is its own inverse, so RulerToImage repeats it.
    if (yAxisUp)
        return rulerOrigin.y - value - 1;
    return value - rulerOrigin.y;
}

int32_t CZoomViewGeometry::RulerToImage(int32_t value, bool horizontal) const
{
    if (horizontal)
        return value + rulerOrigin.x;
    if (yAxisUp)
        return rulerOrigin.y - value - 1;
    return value + rulerOrigin.y;
}

int32_t CZoomViewGeometry::MaxScroll(int axis) const
{
    int32_t s = ScrollStep();
    int64_t client = Axis(clientSize, axis);
    // The client remainder keeps the limit on a step when the zoomed size is a multiple of it:
    // step 8, client 100 and zoomed 800 give 4 + 800 - 100 = 704, not 700.
    int64_t m = (client % s) + Axis(zoomedSize, axis) - client;
    return static_cast<int32_t>(std::clamp<int64_t>(m, 0, INT32_MAX));
}

int32_t CZoomViewGeometry::ScrollTarget(int axis, int64_t delta) const
{
    int64_t s = ScrollStep();
    int64_t v = Axis(scrollPos, axis) + delta;
    // From position 16 with step 8, a delta of 13 gives 29, cut to 24.
    v -= v % s; // toward zero
    if (v < 0)
        return 0;
    return static_cast<int32_t>(std::min<int64_t>(v, MaxScroll(axis)));
}

int64_t CZoomViewGeometry::ScrollCodeTarget(int axis, uint32_t code, int32_t current, int32_t thumb) const
{
    int64_t s = ScrollStep();
    int64_t page = Axis(clientSize, axis);
    // Paging moves by whole steps. The result is not limited here: a line up from 0 is negative,
    // and the bottom code gives the int32 maximum.
    page -= page % s;
    switch (code) {
    case kScrollLineUp: return int64_t(current) - s;
    case kScrollLineDown: return int64_t(current) + s;
    case kScrollPageUp: return int64_t(current) - page;
    case kScrollPageDown: return int64_t(current) + page;
    case kScrollThumbTrack: return thumb;
    case kScrollTop: return 0;
    case kScrollBottom: return 0x7FFFFFFF;
    default: return current;
    }
}

void CZoomViewGeometry::Recenter(int32_t clientWidth, int32_t clientHeight)
{
    clientSize = {clientWidth, clientHeight};
    imageOffset.x = zoomedSize.x < clientSize.x ? (clientSize.x - zoomedSize.x) / 2 : 0;
    imageOffset.y = zoomedSize.y < clientSize.y ? (clientSize.y - zoomedSize.y) / 2 : 0;
}

void CZoomViewGeometry::SetZoomedSize(int32_t width, int32_t height)
{
    zoomedSize = {width, height};
    // The step and limits depend on the new sizes, so the old position is realigned and clamped
    // only after this.
    Recenter(clientSize.x, clientSize.y);
    int32_t s = ScrollStep();
    for (int axis = 0; axis < 2; ++axis) {
        int32_t& p = Axis(scrollPos, axis);
        p = FloorToMultiple(p, s);
        p = std::clamp(p, 0, MaxScroll(axis));
    }
}

SScrollBarAxis CZoomViewGeometry::UpdateScrollAxis(int axis)
{
    SScrollBarAxis state;
    int32_t& p = Axis(scrollPos, axis);
    int32_t old = p;
    if (Axis(zoomedSize, axis) > Axis(clientSize, axis)) {
        p = std::clamp(p, 0, MaxScroll(axis));
        state.enabled = true;
        state.range = Axis(zoomedSize, axis);
        state.page = Axis(clientSize, axis);
    } else {
        p = 0;
    }
    state.position = p;
    // Tells the caller that the stored position itself was changed by the limits.
    state.forced = p != old;
    return state;
}

PixPoint CZoomViewGeometry::ScrollTargetForImagePoint(const PixPoint& imagePoint, const PixPoint* anchor) const
{
    PixPoint p = ImageToViewSize(imagePoint);
    PixPoint target;
    for (int axis = 0; axis < 2; ++axis) {
        int32_t client = Axis(clientSize, axis);
        int32_t zoomed = Axis(zoomedSize, axis);
        int32_t t = Axis(p, axis) - (anchor ? Axis(*anchor, axis) : client / 2);
        // An image that fits gets zero or a negative target, the mirror of its centring offset:
        // zoomed 60 in client 100 gives -20.
        if (client >= zoomed)
            t = (zoomed - client) / 2;
        else
            t = std::clamp(t, 0, zoomed - client);
        Axis(target, axis) = t;
    }
    return target;
}

int32_t AutoScrollDistance(int32_t cursor, int32_t low, int32_t high)
{
    // The signed overshoot, with both bounds counted as inside: for 0 to 100, a cursor at 112
    // gives 12 and one at -5 gives -5.
    if (cursor < low)
        return cursor - low;
    if (cursor > high)
        return cursor - high;
    return 0;
}
