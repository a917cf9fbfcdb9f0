// Filtered scaling.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Rounding.h"
#include "pixmap/CInvColorTable.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapInternal.h"
#include "pixmap/TSmartScale.h"

using namespace pixmap_internal;

namespace {

// Resamples pixmaps by weighted filters or by nearest pixel. The filtered path runs in two passes,
// rows and then columns, through a temporary as wide as the destination and as tall as the source,
// with weights worked out once per axis by MakeContributions. The CPixMap methods at the end pick
// the filter by number, scale into a buffer of 32-bit colours, and convert that buffer to the
// destination's depth before storing it.
inline uint32_t RoundChannel(double v)
{
    // Halves round down: 2.5 gives 2 and 2.6 gives 3. The limits keep a sum slightly outside
    // 0..255 from spilling into the neighbouring channel.
    double r = std::ceil(v - 0.5);
    if (r <= 0)
        return 0;
    if (r >= 255)
        return 255;
    return uint32_t(r);
}

// Blends one output pixel from the inclusive range first..last, where weights[0] belongs to first.
// A stride of 1 walks along a row; a stride of the row width walks down a column, so both passes
// share this code.
inline uint32_t Combine(const ScaleContribution& c, const uint32_t* src, ptrdiff_t stride)
{
    double a = 0, r = 0, g = 0, b = 0;
    for (int32_t k = c.first; k <= c.last; ++k) {
        double w = c.weights[size_t(k - c.first)];
        uint32_t v = src[ptrdiff_t(k) * stride];
        a += w * double(v >> 24);
        r += w * double((v >> 16) & 0xFF);
        g += w * double((v >> 8) & 0xFF);
        b += w * double(v & 0xFF);
    }
    return RGBAColor::Make(RoundChannel(a), RoundChannel(r), RoundChannel(g), RoundChannel(b));
}

} // namespace

// Builds, for each output position on one axis, the range of source pixels it draws on and their
// weights. scale is output size over input size.
template <class Filter>
std::vector<ScaleContribution> TSmartScale<Filter>::MakeContributions(int32_t outCount, int32_t inCount,
                                                                      double scale) const
{
    Filter filter(fSharpness);
    double f = filter.Radius();
    double R = f, u = 1;
    // When shrinking, the kernel is widened so that no source pixels are skipped: at scale 0.5 a
    // radius of 1 becomes 2.
    if (scale < 1) {
        R = f / scale;
        u = scale;
    }
    std::vector<ScaleContribution> list(static_cast<size_t>(std::max(outCount, 0)));
    for (int32_t j = 0; j < outCount; ++j) {
        ScaleContribution& e = list[size_t(j)];
        // The output position in source coordinates: at scale 0.5, output 3 is centred on source
        // 6.
        double c = j * (1 / scale);
        // The range is cut at the image edges: centre 0 with radius 2 keeps only pixels 0 to 2.
        int64_t first = std::max<int64_t>(int64_t(std::ceil(c - R)), 0);
        int64_t last = std::min<int64_t>(int64_t(std::floor(c + R)), int64_t(inCount) - 1);
        // Happens with a small radius, or past the last pixel. Enlarging 10 pixels to 25 with
        // radius 0.5 puts output 24 at 9.6: first is 10 and last is 9, so pixel 9 is used.
        if (first > last) {
            // No source pixel inside the support: take the nearest one alone.
            int64_t k = std::clamp<int64_t>(int64_t(std::floor(c + 0.5)), 0, int64_t(inCount) - 1);
            e.first = e.last = int32_t(k);
            e.weights.assign(1, 1.0);
            continue;
        }
        e.first = int32_t(first);
        e.last = int32_t(last);
        e.weights.resize(size_t(last - first + 1));
        double sum = 0;
        for (int64_t k = first; k <= last; ++k) {
            // Multiplying by u brings the distance back to the kernel's own units: 2 pixels away
            // at scale 0.5 is looked up as 1.
            double w = u * Filter::WeightAt(u * (c - double(k)), f);
            e.weights[size_t(k - first)] = w;
            sum += w;
        }
        // Weights that add up to 1 keep a flat colour unchanged, also at the edges where part of
        // the kernel was cut off. If the sum is not positive, a plain average avoids the division.
        if (sum > 0) {
            for (double& w : e.weights)
                w /= sum;
        } else {
            for (double& w : e.weights)
                w = 1.0 / double(last - first + 1);
        }
    }
    return list;
}

// Horizontal pass: fills temporary with rows lines of dstWidth colours. The offsets select which
// part of the source is read.
template <class Filter>
void TSmartScale<Filter>::ScaleRows(const CPixMap& source, int32_t srcWidth, int32_t srcHeight, uint32_t* temporary,
                                    int32_t dstWidth, int32_t rows) const
{
    (void)srcHeight;
    std::vector<uint32_t> row(static_cast<size_t>(srcWidth));
    // An unchanged width bypasses the filter, so sharpness has no effect along this axis.
    if (srcWidth == dstWidth) {
        for (int32_t y = 0; y < rows; ++y)
            source.ReadRowRGB(fXOffset, fYOffset + y, srcWidth, temporary + size_t(y) * size_t(dstWidth));
        return;
    }
    auto contributions = MakeContributions(dstWidth, srcWidth, double(dstWidth) / double(srcWidth));
    for (int32_t y = 0; y < rows; ++y) {
        source.ReadRowRGB(fXOffset, fYOffset + y, srcWidth, row.data());
        uint32_t* out = temporary + size_t(y) * size_t(dstWidth);
        for (int32_t j = 0; j < dstWidth; ++j)
            out[j] = Combine(contributions[size_t(j)], row.data(), 1);
    }
}

// Vertical pass. width is the row length of both temporary and destination, and so also the stride
// from one source pixel to the next below it.
template <class Filter>
void TSmartScale<Filter>::ScaleColumns(const uint32_t* temporary, int32_t width, int32_t srcHeight,
                                       uint32_t* destination, int32_t dstWidth, int32_t dstHeight) const
{
    (void)dstWidth;
    if (srcHeight == dstHeight) {
        std::memcpy(destination, temporary, size_t(width) * size_t(srcHeight) * 4);
        return;
    }
    auto contributions = MakeContributions(dstHeight, srcHeight, double(dstHeight) / double(srcHeight));
    for (int32_t i = 0; i < dstHeight; ++i) {
        const ScaleContribution& c = contributions[size_t(i)];
        uint32_t* out = destination + size_t(i) * size_t(width);
        for (int32_t x = 0; x < width; ++x)
            out[x] = Combine(c, temporary + x, width);
    }
}

// For 100 by 50 scaled to 20 by 10 the temporary is 20 by 50. destination must hold dstWidth times
// dstHeight values; it is left untouched when a size is not positive.
template <class Filter>
uint32_t* TSmartScale<Filter>::Scale(const CPixMap& source, int32_t srcWidth, int32_t srcHeight,
                                     uint32_t* destination, int32_t dstWidth, int32_t dstHeight) const
{
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return destination;
    std::vector<uint32_t> temporary(static_cast<size_t>(dstWidth) * size_t(srcHeight));
    ScaleRows(source, srcWidth, srcHeight, temporary.data(), dstWidth, srcHeight);
    ScaleColumns(temporary.data(), dstWidth, srcHeight, destination, dstWidth, dstHeight);
    return destination;
}

// The template bodies live in this source file, so other files can link only to the filters listed
// here. A new filter needs a line here and a case in both switches below.
template class TSmartScale<CBoxFilter>;
template class TSmartScale<CBilinearFilter>;
template class TSmartScale<CGaussianFilter>;
template class TSmartScale<CHammingFilter>;
template class TSmartScale<CBlackmanFilter>;

// Takes the source pixel at or before each scaled position: 4 columns reduced to 2 use 0 and 2,
// and 2 enlarged to 4 use 0, 0, 1, 1.
void ScaleNearest(const CPixMap& source, int32_t x0, int32_t y0, int32_t srcWidth, int32_t srcHeight,
                  uint32_t* destination, int32_t dstWidth, int32_t dstHeight)
{
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;
    double rx = double(dstWidth) / srcWidth, ry = double(dstHeight) / srcHeight;
    std::vector<uint32_t> row(static_cast<size_t>(srcWidth));
    std::vector<int32_t> columns(static_cast<size_t>(dstWidth));
    // Computed once for all rows. The clamp catches floating-point rounding that would reach
    // srcWidth.
    for (int32_t j = 0; j < dstWidth; ++j)
        columns[size_t(j)] = std::clamp(int32_t(std::floor(j * (1 / rx))), 0, srcWidth - 1);
    int32_t lastRow = -1;
    for (int32_t i = 0; i < dstHeight; ++i) {
        int32_t sy = std::clamp(int32_t(std::floor(i * (1 / ry))), 0, srcHeight - 1);
        // Source rows come in rising order, so when enlarging, repeated rows are read only once.
        // The initial -1 matches no row.
        if (sy != lastRow) {
            source.ReadRowRGB(x0, y0 + sy, srcWidth, row.data());
            lastRow = sy;
        }
        uint32_t* out = destination + size_t(i) * size_t(dstWidth);
        for (int32_t j = 0; j < dstWidth; ++j)
            out[j] = row[size_t(columns[size_t(j)])];
    }
}

// Stretches the whole pixmap over the whole destination, each axis by its own ratio. Method
// numbers other than 1 to 5 mean nearest pixel; if either pixmap is empty, nothing is written.
void CPixMap::ScaleInto(CPixMap& destination, int16_t method, int16_t sharpness) const
{
    if (destination.IsEmpty())
        return;
    int32_t sw = Width(), sh = Height(), dw = destination.Width(), dh = destination.Height();
    if (IsEmpty() || sw <= 0 || sh <= 0)
        return;
    // The kernels are defined for sharpness -100..100 only.
    sharpness = static_cast<int16_t>(std::clamp<int>(sharpness, -100, 100));
    std::vector<uint32_t> buffer(static_cast<size_t>(dw) * size_t(dh));
    switch (method) {
    case 1: TSmartScale<CBoxFilter>(sharpness).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    case 2: TSmartScale<CBilinearFilter>(sharpness).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    case 3: TSmartScale<CGaussianFilter>(sharpness).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    case 4: TSmartScale<CHammingFilter>(sharpness).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    case 5: TSmartScale<CBlackmanFilter>(sharpness).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    default: ScaleNearest(*this, 0, 0, sw, sh, buffer.data(), dw, dh); break;
    }
    if (destination.Depth() == 32) {
        destination.WriteRowsRGB(0, 0, dw, dh, buffer.data());
        return;
    }
    // The inverse table serves to find indexes for colours, so it is fetched only for 2- to 8-bit
    // destinations that are not alpha channels.
    const CInvColorTable* inv = (destination.Depth() >= 2 && destination.Depth() <= 8 && !destination.IsAlphaChannel())
                                    ? destination.InverseColorTable()
                                    : nullptr;
    // Converts in place: from here on the buffer holds raw pixel values, not colours, and must go
    // out through WriteRowValues.
    for (uint32_t& v : buffer)
        v = destination.RawValueForColor(RGBAColor(v), inv);
    for (int32_t y = 0; y < dh; ++y)
        destination.WriteRowValues(0, y, dw, buffer.data() + size_t(y) * size_t(dw));
}

// Scales the bounds along with the pixels, so a pixmap not placed at 0, 0 also moves.
bool CPixMap::ScaleBy(double sx, double sy, int method, int sharpness)
{
    if (sx == 1 && sy == 1)
        return true;
    // Written as a negated comparison so that NaN is rejected too.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return false;
    // Copied before ResizeCanvas changes this pixmap; the copy is then the source of the scaling.
    auto copy = ClonePixels(*this);
    const PixRect b = Bounds();
    // Edges are rounded, not the size, so neighbours sharing an edge still meet after the same
    // scaling. Bounds 10 to 21 at 0.5 become 5 to 10.
    double e[4] = {std::ceil(sx * b.left - 0.5), std::ceil(sy * b.top - 0.5), std::ceil(sx * b.right - 0.5),
                   std::ceil(sy * b.bottom - 0.5)};
    // Checked before the casts, since converting an out-of-range double to int32_t is undefined.
    for (double v : e)
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
    if (!ResizeCanvas(int32_t(e[0]), int32_t(e[1]), int32_t(e[2]), int32_t(e[3]), 0, 0))
        return false;
    copy->ScaleInto(*this, static_cast<int16_t>(method), static_cast<int16_t>(sharpness));
    return true;
}

// The rectangle is in destination coordinates; dividing it by the scale factors finds the source
// area to draw.
void CPixMap::ScaleRectInto(CPixMap& destination, int32_t x0, int32_t y0, int32_t x1, int32_t y1, double sx, double sy,
                            int16_t method, int16_t sharpness) const
{
    if (IsEmpty() || destination.IsEmpty() || !(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    PixRect d{x0, y0, x1, y1};
    d.Normalize();
    // Rounds as ScaleBy does, but limits the result to the int32_t range instead of refusing.
    auto edge = [](double v) { return std::clamp(std::ceil(v - 0.5), double(INT32_MIN), double(INT32_MAX)); };
    PixRect s{int32_t(edge(d.left / sx)), int32_t(edge(d.top / sy)), int32_t(edge(d.right / sx)),
              int32_t(edge(d.bottom / sy))};
    if (!IntersectPixRect(s, Bounds(), s))
        return;
    // Fills the full requested area before the rectangle is narrowed below. At 0.5, a request for
    // 0 to 100 wants source 0 to 200; if the source ends at 150, pixels reach only 75 and the rest
    // stays background.
    if (sx < 1 || sy < 1)
        destination.FillRectBackground(d.left, d.top, d.right, d.bottom);
    if (sx < 1) {
        d.left = int32_t(edge(sx * s.left));
        d.right = int32_t(edge(sx * s.right));
    }
    if (sy < 1) {
        d.top = int32_t(edge(sy * s.top));
        d.bottom = int32_t(edge(sy * s.bottom));
    }
    int32_t dw = d.Width(), dh = d.Height();
    // The product is taken in 64 bits, ahead of the allocation it limits.
    if (dw <= 0 || dh <= 0 || int64_t(dw) * dh > kMaxPixMapBytes)
        return;
    sharpness = static_cast<int16_t>(std::clamp<int>(sharpness, -100, 100));
    // Source offsets count from the pixmap's top left corner, not from its coordinate origin.
    int32_t xo = s.left - Bounds().left, yo = s.top - Bounds().top, sw = s.Width(), sh = s.Height();
    std::vector<uint32_t> buffer(size_t(dw) * size_t(dh));
    switch (method) {
    case 1: TSmartScale<CBoxFilter>(sharpness, xo, yo).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    case 2: TSmartScale<CBilinearFilter>(sharpness, xo, yo).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    case 3: TSmartScale<CGaussianFilter>(sharpness, xo, yo).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    case 4: TSmartScale<CHammingFilter>(sharpness, xo, yo).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    case 5: TSmartScale<CBlackmanFilter>(sharpness, xo, yo).Scale(*this, sw, sh, buffer.data(), dw, dh); break;
    default: ScaleNearest(*this, xo, yo, sw, sh, buffer.data(), dw, dh); break;
    }
    const CInvColorTable* inv = (destination.Depth() >= 2 && destination.Depth() <= 8 && !destination.IsAlphaChannel())
                                    ? destination.InverseColorTable()
                                    : nullptr;
    for (uint32_t& v : buffer)
        v = destination.RawValueForColor(RGBAColor(v), inv);
    // d is in bounds coordinates while WriteRowValues counts from 0, hence the subtraction of the
    // destination's origin.
    for (int32_t y = 0; y < dh; ++y)
        destination.WriteRowValues(d.left - destination.Bounds().left, d.top + y - destination.Bounds().top, dw,
                                   buffer.data() + size_t(y) * size_t(dw));
}
