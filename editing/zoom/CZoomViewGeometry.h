#pragma once
// The arithmetic of a zoom view, apart from its window: zoom codes, the
// conversions between client, zoomed-image, image and ruler coordinates,
// scroll limits and steps, centring, the grid lines and the timer periods.
//
// Zoom code z: 1 is 100 %; z >= 2 shows each image pixel as a z x z block;
// z <= -2 shows one view pixel per |z| x |z| image pixels; 0 and -1 are
// never stored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pixmap/PixRect.h"

// No position: pointers, ruler markers and view tools.
constexpr int32_t kNoPointCoordinate = 0x7FFFFFFF;
constexpr PixPoint NO_POINT{kNoPointCoordinate, kNoPointCoordinate};
inline bool IsNoPoint(const PixPoint& p) { return p.x == kNoPointCoordinate && p.y == kNoPointCoordinate; }

// A rectangle from two corners with left <= right and top <= bottom.
PixRect MakeNormalizedRect(const PixPoint& a, const PixPoint& b);

// "100%", "<z>x" or "<100 / |z|>%".
std::string FormatZoomCode(int32_t zoom);

// Length conversions (integer quotients truncate toward zero).
int32_t ViewToImageLength(int32_t v, int32_t zoom);
int32_t ImageToViewLength(int32_t i, int32_t zoom);
double ImageToViewLengthF(double i, int32_t zoom);

// The scroll unit of a zoom: the code when it is 2 or more, else 1.
inline int32_t ZoomScrollStep(int32_t zoom) { return zoom >= 2 ? zoom : 1; }

// Period of the deferred-update timer for an image of this size, in ms:
// (sqrt(max(width, height)) + 1) x 50, truncated, at most 3000.
uint32_t DeferredUpdateInterval(int32_t width, int32_t height);

// The pixel grid: line positions inside a view rectangle (view pixels).
struct SGridLines
{
    std::vector<int32_t> rows;    // y of the horizontal lines
    std::vector<int32_t> columns; // x of the vertical lines
};
// Empty when the zoom is below gridZoom or below 1, or viewRect is empty.
SGridLines ComputeGridLines(const PixRect& viewRect, int32_t zoom, int32_t gridZoom);

// Scroll-bar codes of WM_HSCROLL and WM_VSCROLL.
constexpr uint32_t kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3,
                   kScrollThumbPosition = 4, kScrollThumbTrack = 5, kScrollTop = 6, kScrollBottom = 7,
                   kScrollEndScroll = 8, kScrollNone = 0xFF;

// The state of one axis of the scroll bars after a layout.
struct SScrollBarAxis
{
    bool enabled = false;
    int32_t position = 0;
    int32_t range = 0;     // 0 ... range
    int32_t page = 0;
    bool forced = false;   // the position had to change
};

class CZoomViewGeometry
{
public:
    int32_t zoom = 1;
    PixPoint imageOffset;   // client position of the zoomed image when it is smaller
    PixPoint zoomedSize;    // image size in view pixels
    PixPoint scrollPos;     // view pixels; a multiple of the zoom for z >= 2
    PixPoint clientSize;
    PixPoint rulerOrigin;   // image point shown as 0 on the rulers
    bool yAxisUp = false;   // the vertical ruler counts upwards

    int32_t ScrollStep() const { return ZoomScrollStep(zoom); }

    // Lengths and sizes by the current zoom.
    int32_t ViewToImageLength(int32_t v) const { return ::ViewToImageLength(v, zoom); }
    int32_t ImageToViewLength(int32_t i) const { return ::ImageToViewLength(i, zoom); }
    PixPoint ViewToImageSize(const PixPoint& p) const { return {ViewToImageLength(p.x), ViewToImageLength(p.y)}; }
    PixPoint ImageToViewSize(const PixPoint& p) const { return {ImageToViewLength(p.x), ImageToViewLength(p.y)}; }

    // Client point -> zoomed-image point (what the mouse hooks receive).
    PixPoint ClientToZoomed(const PixPoint& client) const;
    // Zoomed-image point -> client point.
    PixPoint ZoomedToClient(const PixPoint& zoomed) const;
    PixPoint ViewToImagePoint(const PixPoint& client) const { return ViewToImageSize(ClientToZoomed(client)); }
    PixPoint ImageToViewPoint(const PixPoint& image) const { return ZoomedToClient(ImageToViewSize(image)); }
    PixRect ImageToViewRect(const PixRect& image) const;
    // The image pixels behind a client rectangle, aligned to whole pixels and
    // clipped to the image bounds, and their client rectangle; false (and an
    // empty image rectangle) when nothing of the image is there.
    bool ViewRectToImageRect(const PixRect& viewRect, const PixRect& imageBounds, PixRect& imageRect,
                             PixRect& outViewRect) const;

    // Ruler numbering.
    int32_t ImageToRuler(int32_t value, bool horizontal) const;
    int32_t RulerToImage(int32_t value, bool horizontal) const;

    // The largest scroll position of an axis (0 horizontal, 1 vertical).
    int32_t MaxScroll(int axis) const;
    // The position a scroll by delta reaches: rounded toward zero to the
    // scroll step, then limited to 0 ... MaxScroll.
    int32_t ScrollTarget(int axis, int64_t delta) const;
    // The new position of an axis for a scroll-bar code.
    int64_t ScrollCodeTarget(int axis, uint32_t code, int32_t current, int32_t thumb) const;

    // Offsets of a zoomed image smaller than the client area.
    void Recenter(int32_t clientWidth, int32_t clientHeight);
    // New zoomed size: recentre, round and limit the scroll position.
    void SetZoomedSize(int32_t width, int32_t height);
    // Scroll-bar state of an axis; fixes the scroll position as it goes.
    SScrollBarAxis UpdateScrollAxis(int axis);
    // The scroll position that shows an image point at the anchor (client
    // point) or at the centre of the client area, fitted to the limits.
    PixPoint ScrollTargetForImagePoint(const PixPoint& imagePoint, const PixPoint* anchor) const;

private:
    static int32_t& Axis(PixPoint& p, int axis) { return axis == 0 ? p.x : p.y; }
    static int32_t Axis(const PixPoint& p, int axis) { return axis == 0 ? p.x : p.y; }
};

// One axis of an auto-scroll tick: the distance of the cursor beyond the
// nearer edge of [low, high) (negative before it, positive after, 0 inside).
int32_t AutoScrollDistance(int32_t cursor, int32_t low, int32_t high);

// A screen coordinate rounded to the hand-scroll step: v - v mod s.
inline int32_t PanRound(int32_t v, int32_t step) { return v - v % step; }
