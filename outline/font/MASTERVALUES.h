#pragma once
// One master's Private-dictionary values, font matrix, font box and
// reference heights. The arrays have fixed room; their valid lengths are the
// blue counts of the font information, clamped to that room on every use.
#include <array>
#include <cstdint>
#include <vector>

#include "outline/engine/Geometry.h"

struct MASTERVALUES
{
    // The six arrays in the order of the blue counts.
    enum Array { kBlueValues, kOtherBlues, kFamilyBlues, kFamilyOtherBlues, kStemSnapH, kStemSnapV, kArrays };
    static constexpr int32_t kRoom[kArrays] = {14, 10, 14, 10, 12, 12};
    // Reference heights by metric type.
    static constexpr int32_t kAscender = 2;
    static constexpr int32_t kDescender = 3;
    static constexpr int32_t kXHeight = 4;
    static constexpr int32_t kCapHeight = 5;

    std::array<double, 6> fontMatrix{0.001, 0, 0, 0.001, 0, 0};
    int32_t forceBold = 0;
    std::array<std::array<int32_t, 14>, kArrays> arrays{};
    double blueScale = 0.039625;
    int32_t blueShift = 7;
    int32_t blueFuzz = 1;
    int32_t stdHW = 100;
    int32_t stdVW = 50;
    SRECT fontBox{0x7FFF, 0x7FFF, -32767, -32767};
    int32_t averageWidth = 0;
    int32_t maxAdvance = 0;
    int32_t referenceValue = 500;
    int32_t ascender = 750;
    int32_t descender = -250;
    int32_t xHeight = 500;
    int32_t capHeight = 700;

    // Defaults for the units per em; the font box stays as it is.
    void Init(int32_t unitsPerEm);
    void InitEmpty();
    int32_t& Value(Array a, int32_t i) { return arrays[static_cast<size_t>(a)][static_cast<size_t>(i)]; }
    int32_t Value(Array a, int32_t i) const { return arrays[static_cast<size_t>(a)][static_cast<size_t>(i)]; }
    // A reference height by metric type (2 to 5); 0 for other types.
    int32_t Metric(int32_t type) const;
    int32_t* MetricField(int32_t type);
    // n blocks, block i between blocks pairs[i][0] and pairs[i][1] at t.
    static std::vector<MASTERVALUES> InterpolatePairs(const MASTERVALUES* blocks, int32_t blockCount, int32_t n,
                                                      const int32_t (*pairs)[2], double t);
};

// A blue count clamped to the room of its array.
int32_t ClampedCount(int32_t count, MASTERVALUES::Array a);
