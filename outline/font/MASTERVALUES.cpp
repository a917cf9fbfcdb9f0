/*
 * Fills one master's block of alignment, stem and height values with defaults, and blends pairs of
 * such blocks into new ones. The defaults are set for an em of 1000 and scaled to the requested
 * units. InterpolatePairs starts each result from those defaults and overwrites them with blended
 * values when both source indexes are valid. Integers go through the same rounding throughout, so
 * equal inputs give equal results.
 */
#include "outline/font/MASTERVALUES.h"

#include <algorithm>
#include <cmath>

namespace
{
// Halves go down: 2.5 becomes 2 and -2.5 becomes -3.
int32_t Round(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }
} // namespace

void MASTERVALUES::Init(int32_t units)
{
    // Scale from a 1000-unit em: 2048 units make stdHW 205 and the ascender 1536. The blue scale,
    // shift and fuzz are not scaled.
    const double u = units * 0.001;
    fontMatrix = {0.001, 0, 0, 0.001, 0, 0};
    forceBold = 0;
    for (auto& a : arrays)
        a.fill(0);
    blueScale = 0.039625;
    blueShift = 7;
    blueFuzz = 1;
    stdHW = Round(u * 100);
    stdVW = Round(u * 50);
    averageWidth = 0;
    maxAdvance = 0;
    referenceValue = Round(u * 500);
    ascender = Round(u * 750);
    descender = Round(u * -250);
    xHeight = Round(u * 500);
    capHeight = Round(u * 700);
}

void MASTERVALUES::InitEmpty()
{
    // The minimum lies above the maximum, which marks a box that holds nothing yet.
    fontBox = SRECT{0x7FFF, 0x7FFF, -32767, -32767};
    Init(1000);
}

int32_t* MASTERVALUES::MetricField(int32_t type)
{
    switch (type) {
    case kAscender: return &ascender;
    case kDescender: return &descender;
    case kXHeight: return &xHeight;
    case kCapHeight: return &capHeight;
    default: return nullptr;
    }
}

int32_t MASTERVALUES::Metric(int32_t type) const
{
    // The cast only lets both accessors share one switch; nothing is written through the pointer.
    const int32_t* p = const_cast<MASTERVALUES*>(this)->MetricField(type);
    return p ? *p : 0;
}

int32_t ClampedCount(int32_t count, MASTERVALUES::Array a)
{
    // Keeps loops inside the array: a count of 20 blue values becomes 14, a negative one 0.
    return std::clamp(count, 0, MASTERVALUES::kRoom[a]);
}

std::vector<MASTERVALUES> MASTERVALUES::InterpolatePairs(const MASTERVALUES* blocks, int32_t blockCount, int32_t n,
                                                         const int32_t (*pairs)[2], double t)
{
    std::vector<MASTERVALUES> out(static_cast<size_t>(std::max(n, 0)));
    // From 100 to 110 at 0.25 the step of 2.5 rounds to 2, giving 102. A t outside 0 to 1
    // extrapolates.
    auto lerp = [t](int32_t a, int32_t b) { return a + Round(t * (b - a)); };
    for (int32_t i = 0; i < n; ++i) {
        MASTERVALUES& v = out[static_cast<size_t>(i)];
        v.InitEmpty();
        const int32_t ia = pairs[i][0], ib = pairs[i][1];
        // A pair with a bad index keeps its place in the result with the 1000-unit defaults, so
        // block i still belongs to pair i.
        if (ia < 0 || ib < 0 || ia >= blockCount || ib >= blockCount)
            continue;
        const MASTERVALUES& a = blocks[ia];
        const MASTERVALUES& b = blocks[ib];
        for (size_t k = 0; k < v.fontMatrix.size(); ++k)
            v.fontMatrix[k] = a.fontMatrix[k] + t * (b.fontMatrix[k] - a.fontMatrix[k]);
        v.blueScale = a.blueScale + t * (b.blueScale - a.blueScale);
        v.forceBold = lerp(a.forceBold, b.forceBold);
        // All slots are blended, used or not, since the valid counts are kept outside the block.
        for (size_t r = 0; r < v.arrays.size(); ++r)
            for (size_t k = 0; k < v.arrays[r].size(); ++k)
                v.arrays[r][k] = lerp(a.arrays[r][k], b.arrays[r][k]);
        v.blueShift = lerp(a.blueShift, b.blueShift);
        v.blueFuzz = lerp(a.blueFuzz, b.blueFuzz);
        v.stdHW = lerp(a.stdHW, b.stdHW);
        v.stdVW = lerp(a.stdVW, b.stdVW);
        v.fontBox = SRECT{Wrap16(lerp(a.fontBox.xMin, b.fontBox.xMin)), Wrap16(lerp(a.fontBox.yMin, b.fontBox.yMin)),
                          Wrap16(lerp(a.fontBox.xMax, b.fontBox.xMax)), Wrap16(lerp(a.fontBox.yMax, b.fontBox.yMax))};
        v.averageWidth = lerp(a.averageWidth, b.averageWidth);
        v.maxAdvance = lerp(a.maxAdvance, b.maxAdvance);
        v.referenceValue = lerp(a.referenceValue, b.referenceValue);
        v.ascender = lerp(a.ascender, b.ascender);
        v.descender = lerp(a.descender, b.descender);
        v.xHeight = lerp(a.xHeight, b.xHeight);
        v.capHeight = lerp(a.capHeight, b.capHeight);
    }
    return out;
}
