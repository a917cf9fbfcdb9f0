/*
 * Converts coordinates between glyph units and device units, and works out the scales and offsets
 * that place one box inside another. The point mappings build on the header's MapX and MapY, and
 * UnmapX and UnmapY reverse them. FitRect derives all four fields from two boxes, while FitGlyph
 * picks the boxes and the factor for a zoom. Set the fields before mapping points, because each
 * mapping reads them as they stand.
 */
#include "outline/engine/TRANSFORM.h"

#include <cmath>

uint32_t TRANSFORM::MapSPoint(uint32_t packed) const
{
    const SPOINT p = SPOINT::FromPacked(packed);
    return SPOINT::Make(MapX(p.x), MapY(p.y)).Packed();
}

void TRANSFORM::MapSPoints(SPOINT* points, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i)
        points[i] = SPOINT::Make(MapX(points[i].x), MapY(points[i].y));
}

// Subtracting in double keeps the difference from overflowing. Rounding makes the inverse inexact
// at small scales: with sx 0.1 and dx 0, units 12 and 13 both map to 1, which unmaps to 10.
int32_t TRANSFORM::UnmapX(int32_t x) const
{
    return sx == 0 ? 0 : RoundNearestHalfDownToInt((static_cast<double>(x) - dx) / sx);
}

int32_t TRANSFORM::UnmapY(int32_t y) const
{
    return sy == 0 ? 0 : RoundNearestHalfDownToInt((static_cast<double>(y) - dy) / sy);
}

uint32_t TRANSFORM::UnmapSPoint(uint32_t packed) const
{
    const SPOINT p = SPOINT::FromPacked(packed);
    return SPOINT::Make(UnmapX(p.x), UnmapY(p.y)).Packed();
}

void TRANSFORM::UnmapSPoints(SPOINT* points, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i)
        points[i] = SPOINT::Make(UnmapX(points[i].x), UnmapY(points[i].y));
}

void TRANSFORM::FitRect(const LRECT& d, const LRECT& s, bool uniform, int32_t alignment, bool flip, bool sameScale,
                        double factor)
{
    // An empty source side gives 7 and other ratios are held to 0.001..7, which avoids a division
    // by zero. The limits apply before factor and flip.
    auto ratio = [](double dst, double src) {
        if (src == 0)
            return 7.0;
        double r = dst / src;
        if (r > 7)
            r = 7;
        if (r < 0.001)
            r = 0.001;
        return r;
    };
    sy = ratio(static_cast<double>(d.yMax) - d.yMin, static_cast<double>(s.yMax) - s.yMin);
    if (sameScale)
        sx = sy;
    else {
        sx = ratio(static_cast<double>(d.xMax) - d.xMin, static_cast<double>(s.xMax) - s.xMin);
        if (uniform) {
            const double m = std::fabs(sx) < std::fabs(sy) ? sx : sy;
            sx = sy = m;
        }
    }
    sx *= factor;
    sy *= factor;
    int32_t yMin = d.yMin, yMax = d.yMax;
    // With sy negated the destination edges swap as well, so that source yMin lands on d.yMax.
    if (flip) {
        sy = -sy;
        yMin = d.yMax;
        yMax = d.yMin;
    }
    auto r = [](double v) { return int64_t{RoundNearestHalfDownToInt(v)}; };
    dx = Wrap32(d.xMin - r(sx * s.xMin));
    dy = Wrap32(yMin - r(sy * s.yMin));
    switch (alignment & 0x0F) {
    case 1:
        dx = Wrap32(d.xMax - r(sx * s.xMax));
        break;
    case 2:
        // Averages the offsets of both edges. For destination 0..100, source 10..30 and sx 2, dx
        // is (100 - 80) / 2 = 10, giving 30..70.
        dx = Wrap32((int64_t{d.xMin} + d.xMax - r(sx * (static_cast<double>(s.xMin) + s.xMax))) / 2);
        break;
    default:
        break;
    }
    switch (alignment & 0xF0) {
    case 0x10:
        dy = Wrap32(yMax - r(sy * s.yMax));
        break;
    case 0x20:
        dy = Wrap32((int64_t{yMin} + yMax - r(sy * (static_cast<double>(s.yMin) + s.yMax))) / 2);
        break;
    default:
        break;
    }
}

void FitGlyph(TRANSFORM& scaler, const SRECT& glyphBox, int32_t zoom, const LRECT& device, bool recentre, int32_t em,
              int32_t lowerThousandths, int32_t upperThousandths)
{
    const LRECT glyph = LRECT::FromSRECT(glyphBox);
    if (zoom == 0) {
        LRECT shrunk = device;
        shrunk.Deflate(15);
        scaler.FitRect(shrunk, glyph, true, 0x22, true, false, 1.0);
        return;
    }
    LRECT band = glyph;
    band.yMin = static_cast<int32_t>(int64_t{em} * lowerThousandths / 1000);
    band.yMax = static_cast<int32_t>(int64_t{em} * upperThousandths / 1000);
    auto r = [](double v) { return int64_t{RoundNearestHalfDownToInt(v)}; };
    // The device size affects only the offsets here: zoom -500 gives sx 0.5 and sy -0.5 for a
    // device of any size.
    if (zoom < 0) {
        scaler.sx = -zoom * 0.001;
        scaler.sy = -scaler.sx;
        scaler.dx = Wrap32((int64_t{device.xMin} + device.xMax - r((static_cast<double>(band.xMin) + band.xMax) * scaler.sx)) / 2);
        scaler.dy = Wrap32((int64_t{device.yMin} + device.yMax - r((static_cast<double>(band.yMin) + band.yMax) * scaler.sy)) / 2);
        return;
    }
    // Height alone sets the scale: a band of 1400 units on a 700-unit device gives 0.5 at zoom 100
    // and 1.0 at 200.
    scaler.FitRect(device, band, true, 0x22, true, true, zoom / 100.0);
    if (recentre) {
        const double w = (static_cast<double>(glyph.xMax) - glyph.xMin) * std::fabs(scaler.sx);
        const double h = (static_cast<double>(glyph.yMax) - glyph.yMin) * std::fabs(scaler.sy);
        if (w > static_cast<double>(device.xMax) - device.xMin || h > static_cast<double>(device.yMax) - device.yMin)
            scaler.FitRect(device, glyph, true, 0x22, true, false, 1.0);
    }
}
