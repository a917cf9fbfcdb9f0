/*
 * Blends per-master values into one instance by weighted sums, with separate weights for the x and
 * y axes. The sums run over the first count masters in extended precision and are rounded once at
 * the end, or handed back as doubles. A byte stride lets one loop walk plain arrays as well as a
 * single coordinate of an array of points. The stream form carries one set of weights, which
 * reading gives to both axes.
 */
#include "outline/engine/MMWEIGHTS.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "outline/engine/BYTESTREAM.h"

namespace {

// stride counts bytes, so a value may sit inside a larger record; memcpy keeps the read valid
// where the address is not aligned for T.
template <typename T>
T At(const T* first, int32_t i, int32_t stride)
{
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(first) + static_cast<int64_t>(i) * stride, sizeof v);
    return v;
}

// Σ w[i]·v[i] in extended precision, four at a time and then the rest.
template <typename T>
long double Sum(const double* w, int32_t n, const T* values, int32_t stride)
{
    long double s = 0;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        s += static_cast<long double>(w[i]) * At(values, i, stride) +
             static_cast<long double>(w[i + 1]) * At(values, i + 1, stride) +
             static_cast<long double>(w[i + 2]) * At(values, i + 2, stride) +
             static_cast<long double>(w[i + 3]) * At(values, i + 3, stride);
    for (; i < n; ++i)
        s += static_cast<long double>(w[i]) * At(values, i, stride);
    return s;
}

// Halves go down: 2.5 gives ceil(2.0) = 2 and -2.5 gives -3. The clamp precedes the cast because
// converting an out-of-range value to int32_t is undefined.
int32_t RoundSum(long double s)
{
    const long double r = std::ceil(s - 0.5L);
    return static_cast<int32_t>(std::clamp(r, -2147483648.0L, 2147483647.0L));
}

constexpr double kWeightScale = 100000000.0;

} // namespace

void MMWEIGHTS::Init(int32_t n)
{
    count = std::clamp(n, 1, MAXMASTERS);
    std::fill(std::begin(x), std::end(x), 0.0);
    std::fill(std::begin(y), std::end(y), 0.0);
    x[0] = y[0] = 1.0;
}

// An index outside the table leaves every weight 0 and is still returned as given; count does not
// change.
int32_t MMWEIGHTS::SelectMaster(int32_t i)
{
    std::fill(std::begin(x), std::end(x), 0.0);
    std::fill(std::begin(y), std::end(y), 0.0);
    if (i >= 0 && i < MAXMASTERS)
        x[i] = y[i] = 1.0;
    return i;
}

void MMWEIGHTS::SetEqual()
{
    for (int32_t i = 0; i < count; ++i)
        x[i] = y[i] = 1.0 / count;
}

void MMWEIGHTS::CopyFrom(const MMWEIGHTS* other)
{
    if (other != nullptr)
        *this = *other;
}

int32_t MMWEIGHTS::IsEqual(const MMWEIGHTS& other) const
{
    if (count != other.count)
        return 0;
    for (int32_t i = 0; i < count; ++i)
        if (x[i] != other.x[i] || y[i] != other.y[i])
            return 0;
    return 1;
}

int32_t MMWEIGHTS::IsPureMaster() const
{
    for (int32_t i = 0; i < count; ++i)
        if (x[i] > 0 && x[i] < 1)
            return 0;
    return 1;
}

template <typename T>
int32_t MMWEIGHTS::BlendWith(const double* w, const T* values, int32_t stride) const
{
    return RoundSum(Sum(w, count, values, stride));
}

// The template body lives here, so the inline Blend calls in the header need these two
// instantiations to link.
template int32_t MMWEIGHTS::BlendWith<int16_t>(const double*, const int16_t*, int32_t) const;
template int32_t MMWEIGHTS::BlendWith<int32_t>(const double*, const int32_t*, int32_t) const;

double MMWEIGHTS::BlendDouble(const double* values, int32_t stride) const
{
    return static_cast<double>(Sum(x, count, values, stride));
}

double MMWEIGHTS::BlendDoubleY(const double* values, int32_t stride) const
{
    return static_cast<double>(Sum(y, count, values, stride));
}

SPOINT MMWEIGHTS::BlendPoint(const SPOINT* row) const
{
    return SPOINT::Make(Blend(&row[0].x, sizeof(SPOINT)), BlendY(&row[0].y, sizeof(SPOINT)));
}

LPOINT MMWEIGHTS::BlendLongPoint(const LPOINT* row) const
{
    return LPOINT{BlendInt(&row[0].x, sizeof(LPOINT)), BlendIntY(&row[0].y, sizeof(LPOINT))};
}

int32_t MMWEIGHTS::Write(BYTESTREAM& stream) const
{
    const int32_t n = std::clamp(count, 0, MAXMASTERS);
    int32_t scaled[MAXMASTERS];
    for (int32_t i = 0; i < n; ++i) {
        const double v = std::trunc(x[i] * kWeightScale);
        // Negated so that NaN, which fails both comparisons, is refused too. Scaling finishes
        // before the first PutInt, so a refusal leaves the stream untouched; a weight of 22 scales
        // to 2200000000 and is refused.
        if (!(v >= -2147483648.0 && v <= 2147483647.0))
            return 0;
        scaled[i] = static_cast<int32_t>(v);
    }
    stream.PutInt(n);
    for (int32_t i = 0; i < n; ++i)
        stream.PutInt(scaled[i]);
    return 1;
}

int32_t MMWEIGHTS::Read(BYTESTREAM& stream)
{
    const int32_t n = stream.GetInt();
    if (n < 0)
        return 0;
    count = std::clamp(n, 1, MAXMASTERS);
    // A count of 20 stores 16 weights but consumes 20 values, which keeps the stream in step. If
    // the data ends early, the weights not reached keep their earlier values.
    for (int32_t i = 0; i < n && stream.Remaining() > 0; ++i) {
        const double w = stream.GetInt() * 0.00000001;
        if (i < MAXMASTERS)
            x[i] = y[i] = w;
    }
    return 1;
}
