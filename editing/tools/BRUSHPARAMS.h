#pragma once
// The four values that describe a brush: the saved brush list holds them,
// and the current brush can be set from them.
#include <cstdint>

struct BRUSHPARAMS
{
    int32_t size = 10;        // diameter in image pixels
    int32_t hardness = 50;    // percent of the radius painted at full coverage
    int32_t hFactor = 100;    // height of the ellipse in percent of its width
    int32_t rotateDegree = 0; // rotation of the ellipse in degrees
};

// Field by field.
inline bool BrushParamsEqual(const BRUSHPARAMS& a, const BRUSHPARAMS& b)
{
    return a.size == b.size && a.hardness == b.hardness && a.hFactor == b.hFactor &&
           a.rotateDegree == b.rotateDegree;
}
inline bool BrushParamsDiffer(const BRUSHPARAMS& a, const BRUSHPARAMS& b) { return !BrushParamsEqual(a, b); }
