/*
 * Paints a rotated soft ellipse along line segments into an 8-bit coverage mask and, separately,
 * renders such a tip as an alpha channel. StrokeSegment turns the settings, scaled by pen
 * pressure, into radii and a hard core, walks the segment step by step and blends in a stamp
 * whenever the caller's counter hits a multiple of the stride. The counter must therefore be
 * carried from one segment of a stroke to the next. CreateBrushTip uses none of the brush object's
 * state: it works from its arguments alone and gives its tip a Gaussian edge, where strokes fall
 * off linearly.
 */
#include "editing/tools/CDrawBrush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "app/SAppOptions.h"
#include "core/Errors.h"
#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"
#include "pixmap/LinePixels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kNoChange = 32000;
// The largest side of a brush tip (the row bytes of a pixmap).
constexpr int64_t kMaxTipSide = 0x7FFF;

// ceil(v - 0.5) kept inside a range, so that huge or undefined values never
// reach an integer conversion.
int64_t RoundClamped(double v, int64_t low, int64_t high)
{
    // NaN is the one value unequal to itself; it maps to low.
    if (!(v == v))
        return low;
    // Halves round down: 2.5 gives 2 and -2.5 gives -3.
    const double r = std::ceil(v - 0.5);
    if (r <= double(low))
        return low;
    if (r >= double(high))
        return high;
    return int64_t(r);
}

// A coverage truncated to an integer and kept within 0..255.
int32_t TruncatedCoverage(double a)
{
    // The negated test also turns NaN into no coverage.
    if (!(a > 0.0))
        return 0;
    if (a >= 255.0)
        return 255;
    return int32_t(a);
}

} // namespace

CDrawBrush::CDrawBrush(const BRUSHPARAMS& params) { SetParams(params); }

void CDrawBrush::SetParams(const BRUSHPARAMS& params)
{
    m_size = params.size;
    m_hardness = params.hardness;
    m_hFactor = params.hFactor;
    m_rotateDegree = params.rotateDegree;
}

// The values are passed by position, so their order must match the field order of BRUSHPARAMS. The
// pressure is not part of the set.
BRUSHPARAMS CDrawBrush::GetParams() const { return BRUSHPARAMS{m_size, m_hardness, m_hFactor, m_rotateDegree}; }

CDrawBrush::STabletState& CDrawBrush::Tablet()
{
    static STabletState state;
    return state;
}

bool CDrawBrush::PressureDrivesHardness()
{
    const SAppOptions* options = SAppOptions::Current();
    return options ? options->Hardness != 0 : true;
}

bool CDrawBrush::PressureDrivesDiameter()
{
    const SAppOptions* options = SAppOptions::Current();
    return options ? options->Diameter != 0 : true;
}

void CDrawBrush::Stroke(PixRect& changed, const PixPoint& from, const PixPoint& to, CPixMap& mask, int32_t opacity,
                        bool skipFirst, int32_t& stampCounter, uint8_t hardEdge)
{
    StrokeSegment(changed, DPOINT{double(from.x), double(from.y)}, DPOINT{double(to.x), double(to.y)}, mask, opacity,
                  skipFirst, stampCounter, hardEdge);
}

void CDrawBrush::StrokeSegment(PixRect& changed, const DPOINT& from, const DPOINT& to, CPixMap& mask,
                               int32_t opacity, bool skipFirst, int32_t& stampCounter, uint8_t hardEdge)
{
    changed = PixRect{};
    // An unsuitable mask leaves changed empty and the stamp counter where it was.
    if (mask.Depth() != 8 || mask.IsEmpty())
        return;

    const STabletState& tablet = Tablet();
    // Without a pen in use, the pressure stored last stays in effect.
    if (tablet.contextOpen && tablet.penInUse)
        m_pressure = tablet.pressure;

    double hf = hardEdge ? 1.0 : double(m_hardness);
    if (PressureDrivesHardness())
        hf *= double(m_pressure) / 255.0;
    hf *= 0.01;

    // Size 10 at pressure 51 gives a diameter of 2. The floor of 1 keeps rx, a divisor below,
    // above zero.
    double s = double(m_size);
    if (PressureDrivesDiameter())
        s = std::max(1.0, double(m_size) * double(m_pressure) / 255.0);
    const double rx = s * 0.5;
    // An h-factor of 0 gets a half height of one pixel, because ry is a divisor too.
    const double ry = m_hFactor == 0 ? 1.0 : double(m_hFactor) * rx * 0.01;
    const double theta = double(m_rotateDegree) * kPi / 180.0;
    const double cosT = std::cos(theta), sinT = std::sin(theta);

    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double ux = length > 0.0 ? dx / length : 0.0;
    const double uy = length > 0.0 ? dy / length : 0.0;
    int64_t n = RoundClamped(length, 0, INT32_MAX);
    // A tip narrower than two pixels both ways covers only the pixel at its
    // centre. Stamps one pixel apart along the segment would leave gaps and
    // depend on the end the segment starts from: such a tip is stamped on
    // the pixels of the one-pixel line between the rounded end points.
    const bool onePixelTip = rx < 1.0 && ry < 1.0;
    const LinePixels line(int32_t(RoundClamped(from.x, INT32_MIN, INT32_MAX)),
                          int32_t(RoundClamped(from.y, INT32_MIN, INT32_MAX)),
                          int32_t(RoundClamped(to.x, INT32_MIN, INT32_MAX)),
                          int32_t(RoundClamped(to.y, INT32_MIN, INT32_MAX)));
    if (onePixelTip)
        n = std::min<int64_t>(line.Count() - 1, INT32_MAX);

    // Stamps lie 0.4 of the smaller radius apart: a round tip of diameter 30 is applied at every
    // 6th step. The minimum of 1 keeps the modulo below valid.
    const int64_t stride = std::max<int64_t>(1, RoundClamped(std::min(rx, ry) * 0.4, 0, INT32_MAX));
    // Half extents of the rotated rectangle +-rx by +-ry.
    const double ex = std::fabs(rx * cosT) + std::fabs(ry * sinT);
    const double ey = std::fabs(rx * sinT) + std::fabs(ry * cosT);

    const PixRect& bounds = mask.Bounds();
    // The limits start inverted, so the first painted pixel sets all four sides.
    int32_t minX = kNoChange, minY = kNoChange, maxX = -kNoChange, maxY = -kNoChange;
    // Leaving out step 0 keeps the joint of two connected segments from being stamped twice.
    const int64_t first = skipFirst ? 1 : 0;
    for (int64_t k = first; k <= n; ++k) {
        const int32_t c = stampCounter;
        // Steps that are not stamped count as well. The unsigned addition lets a very long stroke
        // wrap around without signed overflow.
        stampCounter = int32_t(uint32_t(stampCounter) + 1u);
        if (c % stride != 0)
            continue;
        double sx = from.x + ux * double(k), sy = from.y + uy * double(k);
        if (onePixelTip) {
            const PixPoint p = line.FromFirst(k);
            sx = double(p.x);
            sy = double(p.y);
        }
        // Clipping to the mask here lets the loops index rows without further checks; right and
        // bottom of the bounds are exclusive.
        const int64_t left = std::max<int64_t>(bounds.left, RoundClamped(sx - ex, INT32_MIN, INT32_MAX));
        const int64_t right = std::min<int64_t>(bounds.right - 1, RoundClamped(sx + ex, INT32_MIN, INT32_MAX));
        const int64_t top = std::max<int64_t>(bounds.top, RoundClamped(sy - ey, INT32_MIN, INT32_MAX));
        const int64_t bottom = std::min<int64_t>(bounds.bottom - 1, RoundClamped(sy + ey, INT32_MIN, INT32_MAX));
        for (int64_t y = top; y <= bottom; ++y) {
            uint8_t* row = mask.RowPointer(int32_t(y));
            const double py = double(y) - sy;
            for (int64_t x = left; x <= right; ++x) {
                uint8_t& m = row[x - bounds.left];
                if (m >= 255)
                    continue;
                const double px = double(x) - sx;
                // The offset is turned back by the rotation and measured in units of ry and rx,
                // which puts the rim at r = 1 whatever the shape.
                const double u = std::fabs(cosT * py - sinT * px) / ry;
                const double v = std::fabs(sinT * py + cosT * px) / rx;
                if (!(u <= 1.0 && v <= 1.0))
                    continue;
                const double r = std::sqrt(u * u + v * v);
                if (!(r <= 1.0))
                    continue;
                double a = double(opacity);
                // Linear fall-off from the hard core to the rim (none when the
                // core reaches the rim).
                if (!hardEdge && r >= hf && hf < 1.0)
                    a = double(opacity) * (1.0 - r) / (1.0 - hf);
                // At opacity 255 with hf 0.5, a pixel at r 0.75 gets 127.5, truncated to 127.
                const int32_t coverage = TruncatedCoverage(a);
                if (coverage <= 0)
                    continue;
                // Coverage fills a share of what is still missing to 255, so overlapping stamps
                // build up without overflowing: 128 over 100 gives 177.
                const int32_t raised = (coverage * 255 + (255 - coverage) * int32_t(m)) / 255;
                m = uint8_t(std::max<int32_t>(m, raised));
                minX = std::min<int32_t>(minX, int32_t(x));
                minY = std::min<int32_t>(minY, int32_t(y));
                maxX = std::max<int32_t>(maxX, int32_t(x));
                maxY = std::max<int32_t>(maxY, int32_t(y));
            }
        }
    }
    PixRect raisedRect{minX, minY, maxX + 1, maxY + 1};
    IntersectPixRect(raisedRect, bounds, changed);
}

CAlphaChannel* CreateBrushTip(int32_t size, int32_t hardness, int32_t hFactor, int32_t rotateDegree, int32_t opacity)
{
    // Size 10 with hardness 50 gives radius 5, rim 1.75, core 3.25 and a side of 17. A higher
    // hardness narrows the rim, and at 120 it vanishes.
    const double radius = double(size) / 2.0;
    const double rim = double(120 - int64_t(hardness)) * radius * 0.005;
    const double core = std::max(0.0, radius - rim);
    const double sideValue = std::ceil(2.5 * (radius + rim) - 0.5);
    // This check must precede the conversion to int32_t, which is undefined for values out of
    // range.
    if (!(sideValue == sideValue) || sideValue > double(kMaxTipSide))
        ThrowNilPointer();
    const int32_t side = sideValue > 0.0 ? int32_t(sideValue) : 0;
    if (side <= 0)
        return new CAlphaChannel(PixRect{}, 0, nullptr, false, false);

    const double centre = double(side) / 2.0;
    // Three sigma equal two rims, so the fall-off that starts at the core ends at radius + rim,
    // within the square.
    const double sigma = 2.0 * rim / 3.0;
    const double q = hFactor == 0 ? 100000.0 : 100.0 / double(hFactor);
    const double theta = double(rotateDegree) * kPi / 180.0;
    const double cosT = std::cos(theta), sinT = std::sin(theta);

    std::unique_ptr<CAlphaChannel> square(new CAlphaChannel(PixRect{0, 0, side, side}, 0, nullptr, false, false));
    int32_t minX = side, minY = side, maxX = -1, maxY = -1;
    for (int32_t y = 0; y < side; ++y) {
        uint8_t* row = square->RowPointer(y);
        for (int32_t x = 0; x < side; ++x) {
            const double dx = centre - double(x), dy = centre - double(y);
            double u = dy * cosT - dx * sinT;
            const double v = dx * cosT + dy * sinT;
            // Dividing by the h-factor's share flattens the tip: at 50 percent u doubles. Pixels
            // within half a pixel of the long axis are exempt, so even a very flat tip keeps a
            // visible line.
            if (std::fabs(u) > 0.5)
                u *= q;
            const double d = std::sqrt(u * u + v * v) - core;
            int64_t value = 0;
            if (sigma > 0.0) {
                const double h = d / sigma;
                if (h < 0.0)
                    value = opacity;
                else if (h < 3.0)
                    value = RoundClamped(double(opacity) * std::exp(-h * h / 2.0), 0, 255);
            } else if (d < 0.0) {
                value = opacity;
            }
            // The branches that take opacity directly do not limit it, so values outside 0..255
            // are caught here.
            value = std::clamp<int64_t>(value, 0, 255);
            row[x] = uint8_t(value);
            if (value != 0) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (minX == 0 && minY == 0 && maxX == side - 1 && maxY == side - 1)
        return square.release();
    // No pixel was set, as with opacity 0, so the limits are still inverted and there is nothing
    // to copy.
    if (maxX < minX)
        return new CAlphaChannel(PixRect{}, 0, nullptr, false, false);

    const int32_t w = maxX - minX + 1, h = maxY - minY + 1;
    CAlphaChannel* trimmed = nullptr;
    try {
        trimmed = new CAlphaChannel(PixRect{0, 0, w, h}, 0, nullptr, false, false);
    } catch (...) {
        ThrowNilPointer();
    }
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(trimmed->RowPointer(y), square->RowPointer(minY + y) + minX, size_t(w));
    return trimmed;
}

CDrawBrush& CurrentDrawBrush()
{
    // Callers share this one object, so a setting changed through the reference holds for all
    // later strokes.
    static CDrawBrush brush;
    return brush;
}

// The step depends on the starting size alone, not on the direction: 90 goes up to 100, but 100
// goes down to 75. It also holds for the whole delta, so 10 with delta 3 gives 13. The 64-bit sum
// cannot overflow before the clamp.
int32_t NextBrushSize(int32_t size, int32_t delta)
{
    int64_t step = 100;
    if (size <= 10)
        step = 1;
    else if (size < 100)
        step = 10;
    else if (size < 200)
        step = 25;
    else if (size < 300)
        step = 50;
    return int32_t(std::clamp<int64_t>(int64_t(size) + int64_t(delta) * step, 1, 1000));
}
