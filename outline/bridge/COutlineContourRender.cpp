// Rendering of an outline contour through the rasterisers.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "pixmap/CPixMap.h"


namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Expects bounds that start inverted (left and top at INT_MAX, right and bottom near INT_MIN), so
// that the first point sets all four sides. Bounds still inverted afterwards mean that no point
// came.
void Widen(PixRect& b, const SIntPoint& p)
{
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
}

// TransformPoint's scaling of one coordinate, here where the point loop can
// have it inline.
inline int32_t ScaleCoordinate(int32_t v, double scale)
{
    return scale == 1.0 ? v : static_cast<int32_t>(RoundHalfDownClamped(v * scale, INT32_MIN, INT32_MAX));
}

// 26.6 bounds to pixels: floor for the origin, one pixel beyond the ceiling
// for the far side.
void ToPixelBounds(PixRect& bounds)
{
    // A left of 70 gives pixel 1; a right of 70 gives (70 + 127) >> 6 = 3, one beyond the ceiling
    // of 2. The sum is made in 64 bits because a right near INT32_MAX would overflow.
    bounds.left = bounds.left >> 6;
    bounds.top = bounds.top >> 6;
    bounds.right = Clamp32((int64_t{bounds.right} + 127) >> 6);
    bounds.bottom = Clamp32((int64_t{bounds.bottom} + 127) >> 6);
}

} // namespace

// For arrays that BuildRasterOutline allocated; those of RenderOneBit belong to its vectors and
// must not come here. The pointers are nulled, so a second call frees nothing.
void FreeRasterOutline(FT_Outline_& outline)
{
    std::free(outline.points);
    std::free(outline.tags);
    std::free(outline.contours);
    outline.points = nullptr;
    outline.tags = nullptr;
    outline.contours = nullptr;
    outline.n_points = 0;
    outline.n_contours = 0;
}

// On true the caller owns the three arrays and must hand them to FreeRasterOutline; on false
// nothing is left allocated. A true result can still come with inverted bounds, when a negative
// grow shrinks them to nothing.
bool COutlineContour::BuildRasterOutline(const SContourTransform& t, FT_Outline_& outline, PixRect& bounds,
                                         int32_t grow) const
{
    std::memset(&outline, 0, sizeof outline);
    int32_t contours = 0, points = 0;
    if (!RasterOutlineCounts(contours, points))
        return false;
    outline.contours = static_cast<short*>(std::calloc(static_cast<size_t>(contours), sizeof(short)));
    outline.points = static_cast<FT_Vector*>(std::calloc(static_cast<size_t>(points), sizeof(FT_Vector)));
    outline.tags = static_cast<char*>(std::calloc(static_cast<size_t>(points), 1));
    if (outline.contours == nullptr || outline.points == nullptr || outline.tags == nullptr) {
        FreeRasterOutline(outline);
        return false;
    }
    FillRasterOutline(t, outline, bounds);
    PlaceRasterOutline(t, outline, bounds, grow);
    return true;
}

bool COutlineContour::RasterOutlineCounts(int32_t& contours, int32_t& points) const
{
    if (!CountContours(contours, points))
        return false;
    // The record counts in 16 bits, and every contour must start with a move.
    return contours >= 1 && contours <= 32767 && points <= 32767 && fPoints.front().type == kOutlineMove;
}

// Needs a list that starts with a move, and arrays large enough for all its points. The points are
// scaled to 26.6 but not yet shifted; the callers do that from the bounds gathered here.
void COutlineContour::FillRasterOutline(const SContourTransform& t, FT_Outline_& outline, PixRect& bounds) const
{
    int32_t i = 0, c = 0;
    auto put = [&](const SIntPoint& p, char tag) {
        outline.points[i].x = p.x;
        outline.points[i].y = p.y;
        outline.tags[i] = tag;
        ++i;
    };
    const bool sheared = t.shear != 0;
    auto transform = [&](const SOutlinePoint& p) {
        return sheared ? TransformPoint(t, p.x, p.y)
                       : SIntPoint{ScaleCoordinate(p.x, t.xScale), ScaleCoordinate(p.y, t.yScale)};
    };
    const SOutlinePoint* items = fPoints.data();
    const int32_t n = GetPointCount();
    // The step is taken in the body, since a curve uses up three items and the others one.
    for (int32_t k = 0; k < n;) {
        const SOutlinePoint& p = items[k];
        const uint8_t type = p.type;
        if (type == kOutlineCurve) {
            // A list cut inside a curve repeats its end point.
            const SIntPoint end = transform(p);
            const SIntPoint c1 = transform(k + 1 < n ? items[k + 1] : p);
            const SIntPoint c2 = transform(k + 2 < n ? items[k + 2] : p);
            Widen(bounds, end);
            Widen(bounds, c1);
            Widen(bounds, c2);
            // FreeType wants both controls before the end point, while the list holds the end
            // point first.
            put(c1, FT_CURVE_TAG_CUBIC);
            put(c2, FT_CURVE_TAG_CUBIC);
            put(end, FT_CURVE_TAG_ON);
            k += 3;
            continue;
        }
        if (type > kOutlineOffCurve) {
            ++k;
            continue;
        }
        const SIntPoint q = transform(p);
        Widen(bounds, q);
        // A contour is recorded by the index of its last point. With move, line, line, move, the
        // second move finds i at 3 and stores 2.
        if (type == kOutlineMove && k != 0)
            outline.contours[c++] = static_cast<short>(i - 1);
        put(q, type == kOutlineOffCurve ? FT_CURVE_TAG_CONIC : FT_CURVE_TAG_ON);
        ++k;
    }
    // The first item is a move: every move after it ended a contour.
    outline.n_contours = static_cast<short>(c + 1);
    outline.n_points = static_cast<short>(i);
    // No move follows the last contour, so it is closed here.
    outline.contours[c] = static_cast<short>(i - 1);
    // Small sizes are scan-converted finely, as FreeType's own glyph loaders ask.
    const double ppem = std::fabs(t.yScale) * fUnitsPerEm / 64;
    // Dividing out the units and the 64 gives back the size asked for: 12 gets high precision, 24
    // does not. This assignment must precede the reverse fill flag, which is or-ed in.
    outline.flags = ppem < 24 ? FT_OUTLINE_HIGH_PRECISION : 0;
    // Outlines drawn the PostScript way round (CFF, Type 1) fill to the left:
    // the scan converter's dropout rule needs to know.
    if (FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_POSTSCRIPT)
        outline.flags |= FT_OUTLINE_REVERSE_FILL;
}

// Grows the bounds, not the shape, then shifts the points so that the bounds' corner lies at the
// origin.
void COutlineContour::PlaceRasterOutline(const SContourTransform& t, FT_Outline_& outline, PixRect& bounds,
                                         int32_t grow) const
{
    if (grow != 0) {
        double gd = RoundHalfDown(grow * t.xScale);
        // Limited before the cast, as a double beyond the int64 range has no defined conversion. A
        // margin of 2^32 already pushes any side to its int32 limit.
        int64_t g = static_cast<int64_t>(std::clamp(gd, -4294967296.0, 4294967296.0));
        PixRect b{Clamp32(int64_t{bounds.left} - g), Clamp32(int64_t{bounds.top} - g),
                  Clamp32(int64_t{bounds.right} + g), Clamp32(int64_t{bounds.bottom} + g)};
        // A negative margin can turn the box inside out: 0 to 100 with g = -60 becomes 60 to 40.
        // It is then set to the same inverted bounds that the callers start from.
        if (b.left > b.right || b.top > b.bottom)
            b = PixRect{INT_MAX, INT_MAX, static_cast<int32_t>(0x80000001), static_cast<int32_t>(0x80000001)};
        bounds = b;
    }
    if (bounds.left > bounds.right || bounds.top > bounds.bottom)
        return; // the caller sees the inverted bounds
    ToPixelBounds(bounds);
    // Whole pixels only, so the shape keeps its place within the pixel grid: an x of 70 with left
    // at pixel 1 becomes 6.
    FT_Pos dx = -64 * static_cast<FT_Pos>(bounds.left), dy = -64 * static_cast<FT_Pos>(bounds.top);
    for (int32_t p = 0; p < outline.n_points; ++p) {
        outline.points[p].x += dx;
        outline.points[p].y += dy;
    }
}

struct COneBitRendering::Storage
{
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
};

COneBitRendering::COneBitRendering() : fStorage(std::make_unique<Storage>()) {}

// Defaulted here because Storage must be a complete type where it is destroyed.
COneBitRendering::~COneBitRendering() = default;

// True with a width or height of 0 means there is nothing to draw, and fBits is then left as it
// was.
bool COutlineContour::RenderOneBit(double xs, double ys, COneBitRendering& out) const
{
    out.left = out.top = out.width = out.height = out.rowBytes = 0;
    SContourTransform t{xs * 64 / fUnitsPerEm, ys * 64 / fUnitsPerEm, 0};
    // Also catches zero units per em, where the division gives an infinity or a NaN.
    if (!std::isfinite(t.xScale) || !std::isfinite(t.yScale))
        return false;
    // Each item gives at most one point, a curve cut short three: within
    // that the record's 16-bit counts hold, and the items need no counting.
    const int32_t n = GetPointCount();
    // The extreme case is a list ending in a curve's end point alone: a move and that item are two
    // items but 1 + 3 = 4 points.
    int32_t contours = n, points = n + 2;
    if (n == 0 || fPoints.front().type != kOutlineMove)
        return false;
    // The estimate may be too high, so an exact count decides: 32766 items give an estimate of
    // 32768, yet may hold fewer points.
    if (points > 32767 && !RasterOutlineCounts(contours, points))
        return false;
    COneBitRendering::Storage& storage = *out.fStorage;
    // Grown, never shrunk: the arrays serve every later contour.
    if (storage.points.size() < static_cast<size_t>(points)) {
        // Points and tags grow together, so testing the size of one covers both.
        storage.points.resize(static_cast<size_t>(points));
        storage.tags.resize(static_cast<size_t>(points));
    }
    if (storage.contours.size() < static_cast<size_t>(contours))
        storage.contours.resize(static_cast<size_t>(contours));
    FT_Outline outline;
    std::memset(&outline, 0, sizeof outline);
    outline.points = storage.points.data();
    outline.tags = storage.tags.data();
    outline.contours = storage.contours.data();
    PixRect bounds{INT_MAX, INT_MAX, static_cast<int32_t>(0x80000001), static_cast<int32_t>(0x80000001)};
    FillRasterOutline(t, outline, bounds);
    if (bounds.left > bounds.right || bounds.top > bounds.bottom)
        return false;
    // Every point widened the bounds: in 26.6 they are the control box.
    FT_BBox cbox{bounds.left, bounds.top, bounds.right, bounds.bottom};
    // The control box had to be copied first, as this overwrites the 26.6 bounds with pixels.
    ToPixelBounds(bounds);
    // The same two extra pixels as in Render, which the placing of the box below relies on.
    bounds.right = Clamp32(int64_t{bounds.right} + 2);
    bounds.bottom = Clamp32(int64_t{bounds.bottom} + 2);
    if (!OneBitRenderable(bounds))
        return false;
    // The control box in the pixmap, and the scan converter's box in it.
    const FT_Pos dx = -64 * static_cast<FT_Pos>(bounds.left), dy = -64 * static_cast<FT_Pos>(bounds.top);
    cbox.xMin += dx;
    cbox.xMax += dx;
    cbox.yMin += dy;
    cbox.yMax += dy;
    const SOneBitBox box = OneBitScanBox(cbox, bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (box.width > 0 && box.height > 0) {
        // Straight to the box's corner.
        const FT_Pos bx = dx - 64 * FT_Pos{box.x}, by = dy - 64 * FT_Pos{box.y};
        // One pass makes both shifts: with left at pixel 1 and box.x at 2, bx is -64 - 128 = -192.
        for (int32_t p = 0; p < outline.n_points; ++p) {
            outline.points[p].x += bx;
            outline.points[p].y += by;
        }
        // The fields of out are filled in after this, so a failure leaves them at zero.
        if (!ScanConvertOneBitBox(outline, box, out.fBits))
            return false;
    }
    // Where the box lies in the pixmap Render makes, whose bounds are these
    // turned upside down.
    out.left = static_cast<int32_t>(int64_t{bounds.left} + box.x);
    // With bounds.top -3, box.y 1 and a height of 10, the box spans -2 to 8 before the flip, and
    // its top becomes 3 - 1 - 10 = -8.
    out.top = static_cast<int32_t>(-int64_t{bounds.top} - box.y - box.height);
    out.width = box.width;
    out.height = box.height;
    out.rowBytes = box.rowBytes;
    return true;
}

CPixMap* COutlineContour::Render(double xs, double ys, double shear, CRasterizer* rasterizer, bool yUp,
                                 int32_t grow) const
{
    if (rasterizer == nullptr)
        return nullptr;
    SContourTransform t{xs * 64 / fUnitsPerEm, ys * 64 / fUnitsPerEm, shear};
    if (!std::isfinite(t.xScale) || !std::isfinite(t.yScale) || !std::isfinite(t.shear))
        return nullptr;
    if (!yUp)
        t.yScale = -t.yScale;
    PixRect bounds{INT_MAX, INT_MAX, static_cast<int32_t>(0x80000001), static_cast<int32_t>(0x80000001)};
    FT_Outline outline;
    if (!BuildRasterOutline(t, outline, bounds, grow))
        return nullptr;
    CPixMap* pix = nullptr;
    if (bounds.left <= bounds.right && bounds.top <= bounds.bottom) {
        bounds.right = Clamp32(int64_t{bounds.right} + 2);
        bounds.bottom = Clamp32(int64_t{bounds.bottom} + 2);
        // The outline's arrays are plain calloc memory that no destructor frees, so an exception
        // has to release them on its way out.
        try {
            pix = rasterizer->Render(outline, bounds);
        } catch (...) {
            FreeRasterOutline(outline);
            throw;
        }
        if (pix != nullptr)
            pix->MirroredBounds(0, 1);
    }
    FreeRasterOutline(outline);
    return pix;
}

// The rendering is kept for one ppem. Asking for another drops it, so a pointer from an earlier
// call should not be held across that.
CPixMap* COutlineContour::GetRendered(int32_t ppem, int32_t intensity)
{
    if (fRendered == nullptr || ppem != fRenderedSize) {
        DropCache();
        fRenderedSize = ppem;
        CGraysRasterizer grays(intensity);
        fRendered = Render(ppem, ppem, 0, &grays, true, 0);
        if (fRendered == nullptr)
            fRenderedSize = 0; // the next call tries again
    }
    return fRendered;
}
