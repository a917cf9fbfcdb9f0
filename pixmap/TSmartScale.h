#pragma once
// Two-pass separable resampler over a kernel class: rows first, then columns,
// on 32-bit colours with the four channels filtered independently.
#include <cstdint>
#include <vector>

#include "pixmap/CGenericFilter.h"
#include "pixmap/CPixMap.h"

struct ScaleContribution
{
    std::vector<double> weights;
    int32_t first = 0; // inclusive
    int32_t last = -1; // inclusive
};

template <class Filter>
class TSmartScale
{
public:
    explicit TSmartScale(int16_t sharpness, int32_t xOffset = 0, int32_t yOffset = 0)
        : fSharpness(sharpness), fXOffset(xOffset), fYOffset(yOffset)
    {
    }
    virtual ~TSmartScale() = default;

    uint32_t* Scale(const CPixMap& source, int32_t srcWidth, int32_t srcHeight, uint32_t* destination,
                    int32_t dstWidth, int32_t dstHeight) const;
    void ScaleRows(const CPixMap& source, int32_t srcWidth, int32_t srcHeight, uint32_t* temporary,
                   int32_t dstWidth, int32_t rows) const;
    void ScaleColumns(const uint32_t* temporary, int32_t width, int32_t srcHeight, uint32_t* destination,
                      int32_t dstWidth, int32_t dstHeight) const;
    std::vector<ScaleContribution> MakeContributions(int32_t outCount, int32_t inCount, double scale) const;

private:
    int32_t fSharpness;
    int32_t fXOffset;
    int32_t fYOffset;
};

// Plain nearest sampling of a source rectangle into a colour buffer.
void ScaleNearest(const CPixMap& source, int32_t x0, int32_t y0, int32_t srcWidth, int32_t srcHeight,
                  uint32_t* destination, int32_t dstWidth, int32_t dstHeight);
