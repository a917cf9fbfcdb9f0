#pragma once
// The weights by which the masters of an outline blend into one instance.
#include <cstdint>

#include "outline/engine/Geometry.h"

struct BYTESTREAM;

// Masters a weight table holds.
constexpr int32_t MAXMASTERS = 16;

struct MMWEIGHTS
{
    int32_t count = 1;
    double x[MAXMASTERS] = {1.0};
    double y[MAXMASTERS] = {1.0};

    MMWEIGHTS() = default;

    // count n (at most MAXMASTERS); master 0 weighs 1, the others 0.
    void Init(int32_t n);
    int32_t SelectMaster(int32_t i);
    void SetEqual();
    void CopyFrom(const MMWEIGHTS* other);
    int32_t IsEqual(const MMWEIGHTS& other) const;
    int32_t IsPureMaster() const;

    // Rounded weighted sums of values spaced stride bytes apart.
    int32_t Blend(const int16_t* values, int32_t stride) const { return BlendWith(x, values, stride); }
    int32_t BlendY(const int16_t* values, int32_t stride) const { return BlendWith(y, values, stride); }
    int32_t BlendInt(const int32_t* values, int32_t stride) const { return BlendWith(x, values, stride); }
    int32_t BlendIntY(const int32_t* values, int32_t stride) const { return BlendWith(y, values, stride); }
    double BlendDouble(const double* values, int32_t stride) const;
    double BlendDoubleY(const double* values, int32_t stride) const;
    SPOINT BlendPoint(const SPOINT* row) const;
    LPOINT BlendLongPoint(const LPOINT* row) const;

    // count, then trunc(weight · 10⁸) per master. Refuses (answers 0, writes
    // nothing) a weight whose scaled value does not fit 32 bits.
    int32_t Write(BYTESTREAM& stream) const;
    // Reads that form; a count beyond the masters that exist is clamped, the
    // surplus values read and dropped. Answers 0 for a negative count.
    int32_t Read(BYTESTREAM& stream);

private:
    template <typename T>
    int32_t BlendWith(const double* w, const T* values, int32_t stride) const;
};
