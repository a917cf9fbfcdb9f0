#pragma once
// The mapping from glyph units to device units: X = round(x·sx) + dx,
// Y = round(y·sy) + dy.
#include <cstdint>

#include "outline/engine/Geometry.h"

struct TRANSFORM
{
    int32_t dx = 0;
    int32_t dy = 0;
    double sx = 1.0;
    double sy = 1.0;

    void Reset() { *this = TRANSFORM{}; }
    int32_t MapX(int32_t x) const { return Wrap32(int64_t{RoundNearestHalfDownToInt(x * sx)} + dx); }
    int32_t MapY(int32_t y) const { return Wrap32(int64_t{RoundNearestHalfDownToInt(y * sy)} + dy); }
    LPOINT MapPoint(LPOINT p) const { return LPOINT{MapX(p.x), MapY(p.y)}; }
    uint32_t MapSPoint(uint32_t packed) const;
    void MapSPoints(SPOINT* points, int32_t n) const;
    // The inverse; a zero scale leaves the coordinate at 0.
    int32_t UnmapX(int32_t x) const;
    int32_t UnmapY(int32_t y) const;
    LPOINT UnmapPoint(LPOINT p) const { return LPOINT{UnmapX(p.x), UnmapY(p.y)}; }
    uint32_t UnmapSPoint(uint32_t packed) const;
    void UnmapSPoints(SPOINT* points, int32_t n) const;

    // Maps the source box into the destination box. Alignment: low nibble
    // 1 right, 2 centred; high nibble 0x10 top, 0x20 centred.
    void FitRect(const LRECT& destination, const LRECT& source, bool uniform, int32_t alignment, bool flip,
                 bool sameScale, double factor);
};

// Sets a view's transform for a glyph box at a zoom: 0 fits the box into the
// device rectangle less 15 units a side; a negative zoom is a fixed scale of
// -zoom/1000 device units per unit, centred; a positive one fits the em band
// (em · lower/1000 to em · upper/1000 vertically) at zoom/100, refitting the
// glyph box itself when recentre is set and the glyph would not fit.
void FitGlyph(TRANSFORM& scaler, const SRECT& glyphBox, int32_t zoom, const LRECT& device, bool recentre, int32_t em,
              int32_t lowerThousandths = -400, int32_t upperThousandths = 1000);
