// Smooth tracing of bitmaps of any depth through the contour finder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include <memory>

#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/ContourFinder.h"
#include "outline/bridge/STracingOptions.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/IMAGE.h"
#include "pixmap/CPixMap.h"
#include "pixmap/ThresholdSettings.h"

void COutlineContour::TraceFromMappedPixMap(const CPixMap& pixmap, int32_t px, int32_t py, double unitsPerEm,
                                            const ThresholdSettings& threshold, bool flipY)
{
    Clear();
    SetUnitsPerEm(unitsPerEm);
    if (pixmap.IsEmpty())
        return;
    CPixMap bits(pixmap.Bounds(), 1, nullptr, 0, nullptr, false);
    pixmap.CopyMappedFrom(bits, threshold);
    TraceFromPixMap(bits, px, py, unitsPerEm, flipY);
}

namespace {

// Small bitmaps (pixel fonts) are traced at up to four times their
// resolution, so that the finder's lattice is finer than their pixels: its
// boundary then runs an eighth of a pixel from the pixel edges instead of a
// half, its tolerances are fractions of a pixel, and strokes that touch at a
// corner can be joined. The image the finder sees stays within about 512
// lattice points across.
constexpr int64_t kFineLatticeAcross = 512;
constexpr int32_t kMostFineFactor = 4;

int32_t SmoothTraceFactor(int64_t width, int64_t height)
{
    const int64_t extent = std::max<int64_t>(1, std::max(width, height));
    return static_cast<int32_t>(std::clamp<int64_t>(kFineLatticeAcross / extent, 1, kMostFineFactor));
}

// The finder's image of a pixmap: thresholded, ink as clear bits, each pixel
// k x k. At k of 2 and more, ink pixels that touch only at a corner are joined there
// (the finder's lattice walk would join them along one diagonal only): the
// two quarter pixels beside the corner become ink, the same for both
// diagonals, so that 8-connected strokes stay whole. From k of 2 on,
// `pixels` receives the thresholded bitmap itself, ink as clear bits too.
void PrepareSmoothTraceImage(const CPixMap& pixmap, const ThresholdSettings& threshold, int32_t k, IMAGE& image,
                             IMAGE& pixels)
{
    const PixRect& b = pixmap.Bounds();
    const int32_t w = b.right - b.left, h = b.bottom - b.top;
    if (k == 1) {
        image.Allocate(w, h);
        CPixMap bits(b, 1, nullptr, static_cast<uint16_t>(image.rowBytes), image.data, false);
        pixmap.CopyMappedFrom(bits, threshold);
        bits.Invert(); // the finder takes ink as clear bits
        return;
    }
    pixels.Allocate(w, h);
    CPixMap bits(b, 1, nullptr, static_cast<uint16_t>(pixels.rowBytes), pixels.data, false);
    pixmap.CopyMappedFrom(bits, threshold);
    auto ink = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h && bits.GetPixel(b.left + x, b.top + y) != 0;
    };
    image.Allocate(w * k, h * k);
    image.Fill(1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (ink(x, y))
                for (int32_t j = 0; j < k; ++j)
                    image.FillSpan(x * k, y * k + j, x * k + k - 1, 0);
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x) {
            const bool a = ink(x, y), bb = ink(x + 1, y), c = ink(x, y + 1), d = ink(x + 1, y + 1);
            if (a == d && bb == c && a != bb) {
                // A diagonal touch at the corner (x + 1, y + 1).
                const int32_t cx = (x + 1) * k, cy = (y + 1) * k;
                if (a) {
                    image.SetPixel(cx, cy - 1, 0);
                    image.SetPixel(cx - 1, cy, 0);
                } else {
                    image.SetPixel(cx - 1, cy - 1, 0);
                    image.SetPixel(cx, cy, 0);
                }
            }
        }
    bits.Invert(); // the bitmap itself, for the finder: ink as clear bits
}

// ---- contours that cross themselves

// A chord of a flattened contour; item is the index of the curve item it
// belongs to, -1 for a line.
struct Chord
{
    double x0, y0, x1, y1;
    size_t item;
    size_t order; // position along the contour
};

constexpr size_t kNoItem = SIZE_MAX;
constexpr int32_t kChordsPerCurve = 8;

int Side(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool Between(double a, double b, double v)
{
    return std::min(a, b) <= v && v <= std::max(a, b);
}

// True when the two chords meet (crossing or touching).
bool ChordsMeet(const Chord& a, const Chord& b)
{
    const int d1 = Side(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0), d2 = Side(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1);
    const int d3 = Side(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0), d4 = Side(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1);
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    auto on = [](double px, double py, double qx, double qy, double rx, double ry) {
        return Between(px, qx, rx) && Between(py, qy, ry);
    };
    return (d1 == 0 && on(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0)) || (d2 == 0 && on(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1)) ||
           (d3 == 0 && on(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0)) || (d4 == 0 && on(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1));
}

// The curve items of the contour [first, end) whose chords meet a chord
// that is not their neighbour; `crossed` tells whether any two chords meet.
std::vector<size_t> CrossingCurves(const std::vector<SOutlinePoint>& pts, size_t first, size_t end, bool& crossed)
{
    std::vector<Chord> chords;
    double cx = pts[first].x, cy = pts[first].y;
    for (size_t i = first + 1; i < end; ++i) {
        const SOutlinePoint& p = pts[i];
        if (p.type == kOutlineCurve && i + 2 < end) {
            const SOutlinePoint &c1 = pts[i + 1], &c2 = pts[i + 2];
            double px = cx, py = cy;
            for (int32_t k = 1; k <= kChordsPerCurve; ++k) {
                const double t = static_cast<double>(k) / kChordsPerCurve, u = 1 - t;
                const double x = u * u * u * cx + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p.x;
                const double y = u * u * u * cy + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p.y;
                chords.push_back({px, py, x, y, i, chords.size()});
                px = x;
                py = y;
            }
            i += 2;
        } else {
            chords.push_back({cx, cy, static_cast<double>(p.x), static_cast<double>(p.y), kNoItem, chords.size()});
        }
        cx = p.x;
        cy = p.y;
    }
    // Closed back to the start.
    if (cx != pts[first].x || cy != pts[first].y)
        chords.push_back({cx, cy, static_cast<double>(pts[first].x), static_cast<double>(pts[first].y), kNoItem,
                          chords.size()});
    const size_t n = chords.size();
    std::vector<const Chord*> byLeft;
    for (const Chord& c : chords)
        byLeft.push_back(&c);
    std::sort(byLeft.begin(), byLeft.end(),
              [](const Chord* a, const Chord* b) { return std::min(a->x0, a->x1) < std::min(b->x0, b->x1); });
    std::vector<size_t> items;
    crossed = false;
    for (size_t i = 0; i < byLeft.size(); ++i) {
        const Chord& a = *byLeft[i];
        const double right = std::max(a.x0, a.x1);
        for (size_t j = i + 1; j < byLeft.size() && std::min(byLeft[j]->x0, byLeft[j]->x1) <= right; ++j) {
            const Chord& b = *byLeft[j];
            const size_t gap = a.order > b.order ? a.order - b.order : b.order - a.order;
            if (gap <= 1 || gap == n - 1)
                continue; // neighbours share an end
            if (std::max(a.y0, a.y1) < std::min(b.y0, b.y1) || std::max(b.y0, b.y1) < std::min(a.y0, a.y1))
                continue;
            if (!ChordsMeet(a, b))
                continue;
            crossed = true;
            for (size_t item : {a.item, b.item})
                if (item != kNoItem)
                    items.push_back(item);
        }
    }
    return items;
}

// Curves that make their contour cross or touch itself become lines; when
// that is not enough, every curve of the contour does.
void StraightenCrossingCurves(std::vector<SOutlinePoint>& pts)
{
    for (size_t first = 0; first < pts.size();) {
        size_t end = first + 1;
        while (end < pts.size() && pts[end].type != kOutlineMove)
            ++end;
        for (int pass = 0; pass < 3; ++pass) {
            bool crossed = false;
            std::vector<size_t> items = CrossingCurves(pts, first, end, crossed);
            if (!crossed)
                break;
            if (items.empty() || pass == 2) {
                items.clear();
                for (size_t i = first + 1; i < end; ++i)
                    if (pts[i].type == kOutlineCurve && i + 2 < end) {
                        items.push_back(i);
                        i += 2; // its control items
                    }
            }
            std::sort(items.begin(), items.end());
            items.erase(std::unique(items.begin(), items.end()), items.end());
            if (items.empty())
                break;
            // From the back, so that the indexes before stay valid.
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                pts[*it].type = kOutlineLine;
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(*it) + 1,
                          pts.begin() + static_cast<std::ptrdiff_t>(*it) + 3);
            }
            end -= 2 * items.size();
        }
        first = end;
    }
}

} // namespace

bool COutlineContour::TraceSmooth(const CPixMap& pixmap, int32_t px, int32_t py, double unitsPerEm,
                                  const STracingOptions& options, bool flipY)
{
    Clear();
    SetUnitsPerEm(unitsPerEm);
    const PixRect& b = pixmap.Bounds();
    if (pixmap.Data() == nullptr || b.IsEmpty())
        return true;
    const int64_t width = int64_t{b.right} - b.left, height = int64_t{b.bottom} - b.top;
    if (px <= 0 || py <= 0 || width > kMaxSmoothTraceExtent || height > kMaxSmoothTraceExtent ||
        width * height > kMaxSmoothTracePixels)
        return false;
    const int32_t k = SmoothTraceFactor(width, height);
    // The finder writes 16-bit coordinates: tenths of a lattice step, coarser
    // for bitmaps too large for that.
    const double extent = static_cast<double>(std::max(width, height)) * k + 2.0;
    const float scale = static_cast<float>(std::min(10.0, 32000.0 / extent));
    try {
        IMAGE image, pixels;
        PrepareSmoothTraceImage(pixmap, options.Threshold(), k, image, pixels);
        FINDERPARAMS params;
        params.tolerance = options.tolerance;
        // On a finer lattice every lattice point is walked; the tolerance
        // stays a deviation in lattice steps.
        params.step = k > 1 ? 1 : 0;
        params.curveFit = options.curveFit;
        params.straightenAngle = options.straightenAngle;
        params.curveMode = options.curves != 0 ? 3 : 1;
        params.extremePoints = options.extremePoints;
        params.outputScale = scale;
        params.source = &image;
        if (k > 1) {
            params.pixels = &pixels;
            params.pixelScale = k;
        }
        if (FindContours(&params) != 0 || params.result == nullptr) {
            delete params.result;
            return false;
        }
        std::unique_ptr<CONTOUR> result(params.result);
        if (result->count == 0)
            return true;
        // The finder's lattice points are the centres of the image's pixels
        // (k to a bitmap pixel) counted up from the bottom row: its (0, 0) is
        // half an image pixel right of and above the bitmap's bottom-left
        // corner.
        double qx = unitsPerEm / px / scale / k;
        double qy = unitsPerEm / py / scale / k;
        const double half = 0.5 / k;
        const double left = b.left + half;
        const double bottom = flipY ? -(b.bottom - half) : b.bottom - half;
        // One rounding per coordinate: the half-pixel origin is no whole unit.
        const double h = left * unitsPerEm / px;
        const double v = bottom * unitsPerEm / py;
        if (!flipY) {
            qy = -qy;
            result->Reverse();
        }
        result->RemoveClosingLines();
        Reserve(3 * result->count);
        auto at = [&](const uint8_t* node, int32_t j) {
            const SPOINT p = Node::GetPoint(node, 1, j, 0);
            return SIntPoint{RoundHalfDownToInt(h + p.x * qx), RoundHalfDownToInt(v + p.y * qy)};
        };
        for (int32_t i = 0; i < result->count; ++i) {
            const uint8_t* node = result->GetNode(i);
            SIntPoint pts[3];
            switch (node[0]) {
            case NODE_MOVE: pts[0] = at(node, 0); AddSegment(kOutlineMove, pts); break;
            case NODE_LINE: pts[0] = at(node, 0); AddSegment(kOutlineLine, pts); break;
            case NODE_QCURVE: pts[0] = at(node, 0); AddSegment(kOutlineOffCurve, pts); break;
            case NODE_CURVE:
                for (int32_t j = 0; j < 3; ++j)
                    pts[j] = at(node, j);
                AddSegment(kOutlineCurve, pts);
                break;
            default: break;
            }
        }
        StraightenCrossingCurves(fPoints);
        fPoints.shrink_to_fit();
        return true;
    } catch (...) {
        Clear();
        return false;
    }
}
