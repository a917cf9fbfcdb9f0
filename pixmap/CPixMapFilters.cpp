// Convolution filters, emboss, colour adjustments, threshold and invert.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Rounding.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapEmbosser.h"
#include "pixmap/CPixMapMatrix.h"
#include "pixmap/CPixMapMultiRowDirect8Buffer.h"
#include "pixmap/CPixMapMultiRowSeparatedBuffer.h"
#include "pixmap/ThresholdSettings.h"

namespace {

// Largest kernel side accepted: bigger ones are refused (no effect).
constexpr int32_t kMaxKernelSize = 1023;

// Takes 64 bits so that large kernel sums are clamped before they are narrowed.
inline int32_t Clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int32_t>(v); }

// Runs a size x size kernel over the content of source widened by the
// kernel's reach, reading through a Buffer window and handing each result
// row to write(x, y, count, row). False when source has no content.
template <class Buffer, class Pixel, class Write>
bool Convolve(const CPixMap& source, const int16_t* kernel, int32_t scale, int16_t size, Write write)
{
    PixRect r;
    if (!source.GetContentBounds(r, 1))
        return false;
    // Moves the content bounds to pixmap-relative coordinates and widens them by h + 1 on each
    // side, since the kernel spreads content outwards. For size 3, content in columns 10..20 gives
    // output columns 8..22. Output can thus start at negative positions.
    const int32_t h = size / 2;
    r.left -= h + 1 + source.Bounds().left;
    r.right += h + 1 - source.Bounds().left;
    r.top -= h + 1 + source.Bounds().top;
    r.bottom += h + 1 - source.Bounds().top;
    const int32_t w = r.right - r.left;
    // Starting h to the left and above puts the kernel's centre on the output pixel. The extra
    // size columns matter because ApplyKernel produces window width minus size results, which must
    // come to w.
    Buffer window(source, r.left - h, r.top - h, size + w, size);
    std::vector<Pixel> out(static_cast<size_t>(w));
    for (int32_t y = r.top; y < r.bottom; ++y) {
        window.ApplyKernel(out.data(), kernel, scale);
        // Source and destination may be the same pixmap: the window holds copies of its rows, and
        // Advance loads just rows below the one written here.
        write(r.left, y, w, out.data());
        if (y + 1 < r.bottom)
            window.Advance();
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- row windows

CPixMapMultiRowSeparatedBuffer::CPixMapMultiRowSeparatedBuffer(const CPixMap& pixmap, int32_t left, int32_t top,
                                                               int32_t width, int32_t rows)
    : m_pixmap(pixmap), m_row(static_cast<size_t>(width)), m_left(left), m_top(top), m_width(width), m_rows(rows)
{
    const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(rows);
    m_alpha.resize(plane);
    m_red.resize(plane);
    m_green.resize(plane);
    m_blue.resize(plane);
    for (int32_t i = 0; i < rows; ++i)
        LoadRow(i);
}

void CPixMapMultiRowSeparatedBuffer::LoadRow(int32_t i)
{
    m_pixmap.ReadRowRGB(m_left, m_top + i, m_width, m_row.data());
    const size_t base = static_cast<size_t>(i) * static_cast<size_t>(m_width);
    for (int32_t x = 0; x < m_width; ++x) {
        const uint32_t c = m_row[static_cast<size_t>(x)];
        m_alpha[base + x] = static_cast<uint8_t>(c >> 24);
        m_red[base + x] = static_cast<uint8_t>(c >> 16);
        m_green[base + x] = static_cast<uint8_t>(c >> 8);
        m_blue[base + x] = static_cast<uint8_t>(c);
    }
}

void CPixMapMultiRowSeparatedBuffer::Advance()
{
    const size_t w = static_cast<size_t>(m_width);
    const size_t moved = w * static_cast<size_t>(m_rows - 1);
    // Shifts each plane up one row, so a step reads one new row instead of the whole window. The
    // ranges overlap with three or more rows, hence memmove.
    for (auto* plane : {&m_alpha, &m_red, &m_green, &m_blue})
        if (moved)
            std::memmove(plane->data(), plane->data() + w, moved);
    ++m_top;
    LoadRow(m_rows - 1);
}

// Computes one output row for the window's current position. Colour is averaged over pixels with
// non-zero alpha, while alpha is averaged over all pixels under the kernel, so transparent
// neighbours soften the edge without bleeding their colour into it.
void CPixMapMultiRowSeparatedBuffer::ApplyKernel(uint32_t* out, const int16_t* kernel, int32_t scale) const
{
    const int32_t s = m_rows;
    const int32_t n = m_width - s;
    const int32_t pw = m_pixmap.Width(), ph = m_pixmap.Height();
    // Clips the kernel to the pixmap's rows, as u0 and u1 do for columns. Weights that fall
    // outside are left out of the totals too, so borders are divided by the weights really used.
    const int32_t t0 = std::max(0, -m_top), t1 = std::min(s, ph - m_top);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t u0 = std::max(0, -(m_left + i)), u1 = std::min(s, pw - (m_left + i));
        int64_t total = 0, opaque = 0, sr = 0, sg = 0, sb = 0, sa = 0;
        for (int32_t t = t0; t < t1; ++t) {
            const size_t rowBase = static_cast<size_t>(t) * static_cast<size_t>(m_width) + static_cast<size_t>(i);
            const int16_t* k = kernel + t * s;
            for (int32_t u = u0; u < u1; ++u) {
                const int64_t w = k[u];
                total += w;
                const size_t p = rowBase + static_cast<size_t>(u);
                const uint8_t a = m_alpha[p];
                if (a != 0) {
                    opaque += w;
                    sr += w * m_red[p];
                    sg += w * m_green[p];
                    sb += w * m_blue[p];
                    sa += w * a;
                }
            }
        }
        // Sums of 0 or 1 skip the division, which covers both zero-sum kernels and pixels without
        // opaque neighbours. With nine weights of 1 and three opaque red pixels of 200, red is 600
        // / 3 = 200, but alpha is 765 / 9 = 85.
        const int64_t d = opaque + scale;
        if (d < 0 || d > 1) {
            sr /= d;
            sg /= d;
            sb /= d;
        }
        if (total < 0 || total > 1)
            sa /= total;
        out[i] = RGBAColor::Make(Clamp255(sa), Clamp255(sr), Clamp255(sg), Clamp255(sb));
    }
}

CPixMapMultiRowDirect8Buffer::CPixMapMultiRowDirect8Buffer(const CPixMap& pixmap, int32_t left, int32_t top,
                                                           int32_t width, int32_t rows)
    : m_pixmap(pixmap), m_values(static_cast<size_t>(width) * static_cast<size_t>(rows)), m_left(left), m_top(top),
      m_width(width), m_rows(rows), m_maxValue(pixmap.InkValue())
{
    for (int32_t i = 0; i < rows; ++i)
        LoadRow(i);
}

void CPixMapMultiRowDirect8Buffer::LoadRow(int32_t i)
{
    m_pixmap.ReadIndexRow(m_left, m_top + i, m_width, m_values.data() + static_cast<size_t>(i) * m_width);
}

void CPixMapMultiRowDirect8Buffer::Advance()
{
    const size_t w = static_cast<size_t>(m_width);
    if (m_rows > 1)
        std::memmove(m_values.data(), m_values.data() + w, w * static_cast<size_t>(m_rows - 1));
    ++m_top;
    LoadRow(m_rows - 1);
}

// The single-channel counterpart works on raw index values and has no notion of transparency: each
// pixel inside the pixmap adds its weight to the divisor.
void CPixMapMultiRowDirect8Buffer::ApplyKernel(uint8_t* out, const int16_t* kernel, int32_t scale) const
{
    const int32_t s = m_rows;
    const int32_t n = m_width - s;
    const int32_t pw = m_pixmap.Width(), ph = m_pixmap.Height();
    const int32_t t0 = std::max(0, -m_top), t1 = std::min(s, ph - m_top);
    const int64_t maxValue = std::min<uint32_t>(m_maxValue, 255);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t u0 = std::max(0, -(m_left + i)), u1 = std::min(s, pw - (m_left + i));
        int64_t weights = 0, sum = 0;
        for (int32_t t = t0; t < t1; ++t) {
            const uint8_t* row = m_values.data() + static_cast<size_t>(t) * m_width + i;
            const int16_t* k = kernel + t * s;
            for (int32_t u = u0; u < u1; ++u) {
                weights += k[u];
                sum += static_cast<int64_t>(k[u]) * row[u];
            }
        }
        const int64_t d = weights + scale;
        if (d < 0 || d > 1)
            sum /= d;
        // Limits the result to the pixmap's ink value, so a shallow pixmap doesn't receive values
        // above it.
        out[i] = static_cast<uint8_t>(std::clamp<int64_t>(sum, 0, maxValue));
    }
}

CPixMapMatrix::CPixMapMatrix(int32_t columns, int32_t rows)
    : m_columns(columns), m_rows(rows), m_window(static_cast<size_t>(columns) * static_cast<size_t>(rows))
{
}

const RGBAColor* CPixMapMatrix::LoadWindow(const CPixMap& pixmap, int32_t x, int32_t y)
{
    // Places (x, y) at column m_columns / 2 and row m_rows / 2 of the window. The cast relies on
    // RGBAColor having the layout of one uint32_t. The returned pointer leads into m_window, so
    // the next call overwrites what it shows.
    for (int32_t i = 0; i < m_rows; ++i)
        pixmap.ReadRowRGB(x - m_columns / 2, y - m_rows / 2 + i, m_columns,
                          reinterpret_cast<uint32_t*>(m_window.data() + static_cast<size_t>(i) * m_columns));
    return Centre();
}

const RGBAColor* CPixMapMatrix::Centre() const
{
    return m_window.data() + static_cast<size_t>(m_rows / 2) * m_columns + m_columns / 2;
}

// ---------------------------------------------------------------- index rows

void CPixMap::ReadIndexRow(int32_t x, int32_t y, int32_t n, uint8_t* out) const
{
    if (n <= 0)
        return;
    // Zeroing first gives positions outside the pixmap, and pixmaps deeper than 8 bits, the value
    // 0. The loop then fills in just the columns that exist.
    std::memset(out, 0, static_cast<size_t>(n));
    const int depth = Depth();
    if (IsEmpty() || depth > 8 || y < 0 || y >= Height())
        return;
    const uint8_t* row = RowPointer(Bounds().top + y);
    const int32_t first = std::max(0, -x), last = std::min(n, Width() - x);
    for (int32_t i = first; i < last; ++i) {
        const int32_t px = x + i;
        // The leftmost pixel sits in the highest bits of a byte. At depth 1, pixel 10 is byte 1
        // shifted right by 5; at depth 2, pixel 5 is byte 1 shifted right by 4.
        switch (depth) {
        case 1: out[i] = (row[px >> 3] >> (7 - (px & 7))) & 1; break;
        case 2: out[i] = (row[px >> 2] >> (6 - 2 * (px & 3))) & 3; break;
        case 4: out[i] = (row[px >> 1] >> ((px & 1) ? 0 : 4)) & 15; break;
        default: out[i] = row[px]; break;
        }
    }
}

// ---------------------------------------------------------------- convolutions

bool CPixMap::ApplyCustomFilter(CPixMap& destination, const int16_t* kernel, int32_t scale, int16_t size) const
{
    // The size limit also bounds the window, which holds size rows at once.
    if (IsEmpty() || size <= 0 || size > kMaxKernelSize || !kernel)
        return false;
    return Convolve<CPixMapMultiRowSeparatedBuffer, uint32_t>(
        *this, kernel, scale, size,
        [&](int32_t x, int32_t y, int32_t n, const uint32_t* row) { destination.WriteRowRGB(x, y, n, row); });
}

bool CPixMap::ApplyRealKernel(CPixMap& destination, const double* kernel, int16_t size) const
{
    if (size <= 0 || size > kMaxKernelSize)
        return false;
    std::vector<int16_t> k(static_cast<size_t>(size) * size);
    // Turns real weights into fixed point with 8 fraction bits, clamped to the int16_t range. The
    // factor 256 cancels out when ApplyKernel divides by the sum of the weights.
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = static_cast<int16_t>(std::clamp<double>(RoundHalfDown(kernel[i] * 256), -32768, 32767));
    return ApplyCustomFilter(destination, k.data(), 0, size);
}

void CPixMap::Sharpen(int amount)
{
    // A higher amount shrinks the centre weight faster than the others, so the neighbours subtract
    // relatively more. Amount 15 gives 100, -11 and -1 with a sum of 52; amount 95 gives 20, -3
    // and -1 with a sum of 4, where the centre counts five times. Flat areas keep their colour
    // because the sum is divided out.
    const int16_t c = static_cast<int16_t>(115 - amount);
    const int16_t b = static_cast<int16_t>(-((115 - amount) / 10) - 1);
    const int16_t k[9] = {-1, b, -1, b, c, b, -1, b, -1};
    ApplyCustomFilter(*this, k, 0, 3);
}

void CPixMap::Soften(int amount)
{
    int16_t k[25];
    std::fill(k, k + 25, int16_t(1));
    // The centre competes with 24 neighbours of weight 1. Amount 0 gives it 26 of 50, a mild blur;
    // amount 100 gives it 1 of 25, a plain 5 x 5 average.
    k[12] = static_cast<int16_t>(26 - amount / 4);
    ApplyCustomFilter(*this, k, 0, 5);
}

void CPixMap::FindEdges()
{
    int16_t k[9];
    std::fill(k, k + 9, int16_t(-5));
    // Eight times -5 plus 40 is 0, so evenly coloured opaque areas cancel out and differences
    // remain. With a zero sum, ApplyKernel leaves the result undivided.
    k[4] = 40;
    ApplyCustomFilter(*this, k, 0, 3);
}

// Side of the Gaussian kernel for a radius; 0 when there is none.
static int32_t GaussianSize(double r)
{
    // The first test catches NaN, which is not equal to itself; zero would make the exponent
    // divide by zero.
    if (!(r == r) || r == 0)
        return 0;
    if (r > 0) {
        // A positive radius sets the side directly: 2.3 gives 2 * 3 + 1 = 7.
        const double s = 2 * std::ceil(r) + 1;
        return s > kMaxKernelSize ? 0 : static_cast<int32_t>(s);
    }
    // A negative radius picks the side by weight: it grows until the middle of the outer edge
    // would add less than 1/255 of the total, then the last useful side is returned. For -1, side
    // 5 still scores 1 and side 7 scores 0, so the answer is 5.
    int32_t s = 5;
    for (;; s += 2) {
        if (s > kMaxKernelSize)
            return 0;
        double total = 0;
        const int32_t h = s / 2;
        for (int32_t j = -h; j <= h; ++j)
            for (int32_t k = -h; k <= h; ++k)
                total += std::exp(-(double(j) * j + double(k) * k) / (r * r));
        const double e = std::exp(-(double(h) * h) / (r * r));
        if (static_cast<int64_t>(255 * e / total) <= 0)
            break;
    }
    return s - 2;
}

void CPixMap::GaussianBlur(double radius)
{
    const int32_t s = GaussianSize(radius);
    if (s <= 0)
        return;
    const int32_t h = s / 2;
    std::vector<double> k(static_cast<size_t>(s) * s);
    // The weights are left unnormalised with 1 at the centre, as the convolution divides by their
    // sum. The radius is squared, so its sign affects just the kernel size.
    for (int32_t j = -h; j <= h; ++j)
        for (int32_t i = -h; i <= h; ++i)
            k[static_cast<size_t>((j + h) * s + (i + h))] = std::exp(-(double(j) * j + double(i) * i) / (radius * radius));
    ApplyRealKernel(*this, k.data(), static_cast<int16_t>(s));
}

void CPixMap::ApplyKernel8(CPixMap& destination, const int16_t* kernel, int32_t scale, int16_t size) const
{
    // Needs index values of at most 8 bits, because ReadIndexRow would deliver zeros for deeper
    // pixmaps.
    if (IsEmpty() || Depth() > 8 || size <= 0 || size > kMaxKernelSize || !kernel)
        return;
    Convolve<CPixMapMultiRowDirect8Buffer, uint8_t>(
        *this, kernel, scale, size,
        [&](int32_t x, int32_t y, int32_t n, const uint8_t* row) { destination.WriteRowBytes(x, y, n, row); });
}

// ---------------------------------------------------------------- emboss

CPixMapEmbosser::CPixMapEmbosser(double angle, uint16_t radius)
    : m_radius(radius), m_size(2 * radius + 1)
{
    m_kernel.resize(static_cast<size_t>(m_size) * m_size);
    const double sa = std::sin(-angle), ca = std::cos(-angle);
    // Opposite cells have opposite weights, so the kernel sums to zero and gives no relief where
    // ink is uniform. At angle 0 the weight is simply j: negative on the left, positive on the
    // right.
    for (int32_t i = -m_radius; i <= m_radius; ++i)
        for (int32_t j = -m_radius; j <= m_radius; ++j)
            m_kernel[static_cast<size_t>((i + m_radius) * m_size + (j + m_radius))] = i * sa + j * ca;
    m_divisor = double(m_size) * m_size - 1;
}

void CPixMapEmbosser::Apply(CPixMap& pixmap, int amount) const
{
    const int32_t W = pixmap.Width(), H = pixmap.Height();
    if (pixmap.IsEmpty())
        return;
    const int32_t r = m_radius, n = m_size;
    // The mask has a margin of r on each side plus one spare row and column, so the kernel loops
    // need no border tests. Very large products are refused before anything is allocated.
    const int64_t mw = int64_t(W) + n, mh = int64_t(H) + n;
    if (mw * mh > kMaxPixMapBytes * 4)
        return;
    std::vector<uint8_t> mask(static_cast<size_t>(mw * mh));
    std::vector<uint32_t> row(static_cast<size_t>(mw));
    for (int32_t y = -r; y < H + r + 1; ++y) {
        pixmap.ReadRowRGB(-r, y, static_cast<int32_t>(mw), row.data());
        uint8_t* m = mask.data() + static_cast<size_t>(y + r) * static_cast<size_t>(mw);
        // Relief depends on the outline of the ink alone: whatever differs from transparent white
        // counts fully, whatever its colour.
        for (int64_t x = 0; x < mw; ++x)
            m[x] = row[static_cast<size_t>(x)] != kTransparentWhite ? 255 : 0;
    }
    // Relief of every pixel first, then the pixels change.
    std::vector<int8_t> relief(static_cast<size_t>(W) * H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            double sum = 0;
            for (int32_t i = -r; i <= r; ++i) {
                // Adding r to both coordinates skips the mask's margin; m[j] may then run from -r
                // to r.
                const uint8_t* m = mask.data() + static_cast<size_t>(y + i + r) * static_cast<size_t>(mw) + (x + r);
                for (int32_t j = -r; j <= r; ++j)
                    sum += m[j] * Weight(i + r, j + r);
            }
            // With radius 1 and angle 0, ink in the right column alone gives 3 * 255 / 8,
            // truncated to 95; ink on the left gives -95. Clamping keeps steep results within
            // int8_t.
            const double e = std::trunc(sum / m_divisor);
            relief[static_cast<size_t>(y) * W + x] = static_cast<int8_t>(std::clamp(e, -128.0, 127.0));
        }
    for (int32_t y = 0; y < H; ++y) {
        pixmap.ReadRowRGB(0, y, W, row.data());
        for (int32_t x = 0; x < W; ++x) {
            // The amount is a percentage: a relief of 95 at amount 50 shifts each colour channel
            // by 47. Alpha is not touched.
            const int32_t d = amount * relief[static_cast<size_t>(y) * W + x] / 100;
            RGBAColor c(row[static_cast<size_t>(x)]);
            row[static_cast<size_t>(x)] = RGBAColor::Make(c.Alpha(), Clamp255(c.Red() + d), Clamp255(c.Green() + d),
                                                          Clamp255(c.Blue() + d));
        }
        pixmap.WriteRowRGB(0, y, W, row.data());
    }
}

void CPixMap::Emboss(double angle, uint16_t radius, int amount)
{
    CPixMapEmbosser(angle, radius).Apply(*this, amount);
}

// ---------------------------------------------------------------- per-pixel adjustments

void CPixMap::AdjustHueSaturation(double hue, double saturation, double lightness)
{
    // One-bit pixmaps are left as they are, having no shades to adjust.
    if (IsEmpty() || Depth() == 1)
        return;
    std::vector<uint32_t> row(static_cast<size_t>(Width()));
    for (int32_t y = 0; y < Height(); ++y) {
        ReadRowRGB(0, y, Width(), row.data());
        for (uint32_t& v : row) {
            RGBAColor c(v);
            c.AdjustHSL(hue, saturation, lightness);
            v = c.value;
        }
        WriteRowRGB(0, y, Width(), row.data());
    }
}

void CPixMap::AdjustBrightnessContrast(int16_t contrast, int16_t brightness, int16_t opacity)
{
    if (IsEmpty() || Depth() == 1)
        return;
    std::vector<uint32_t> row(static_cast<size_t>(Width()));
    for (int32_t y = 0; y < Height(); ++y) {
        ReadRowRGB(0, y, Width(), row.data());
        for (uint32_t& v : row) {
            RGBAColor c(v);
            c.AdjustBrightnessContrast(contrast, brightness, opacity);
            v = c.value;
        }
        WriteRowRGB(0, y, Width(), row.data());
    }
}

void CPixMap::ApplyThreshold(const ThresholdSettings& settings)
{
    if (IsEmpty())
        return;
    std::vector<uint32_t> row(static_cast<size_t>(Width()));
    for (int32_t y = 0; y < Height(); ++y) {
        // Works on whole rows as RGB and lets ThresholdRow change the buffer in place; one-bit
        // pixmaps go through here too, unlike in the colour adjustments.
        ReadRowRGB(0, y, Width(), row.data());
        ThresholdRow(settings, row.data(), Width(), false);
        WriteRowRGB(0, y, Width(), row.data());
    }
}

void CPixMap::Invert()
{
    if (IsEmpty())
        return;
    // Here the stored bits are the values themselves, so complementing them inverts the image: at
    // depth 8, 200 becomes 55. Going byte by byte also flips any padding at the row ends.
    if (Depth() == 1 || (IsAlphaChannel() && Depth() <= 8)) {
        const size_t bytes = static_cast<size_t>(Height()) * RowBytes();
        uint8_t* p = Data();
        for (size_t i = 0; i < bytes; ++i)
            p[i] = static_cast<uint8_t>(~p[i]);
        return;
    }
    std::vector<uint32_t> row(static_cast<size_t>(Width()));
    const bool direct32 = Depth() == 32;
    for (int32_t y = 0; y < Height(); ++y) {
        ReadRowRGB(0, y, Width(), row.data());
        for (uint32_t& v : row) {
            if (direct32) {
                // Flips the three colour channels and keeps alpha. Pixels with alpha 0 are
                // skipped, so the transparent background keeps its stored value, which other code
                // here compares with kTransparentWhite.
                if ((v >> 24) != 0)
                    v ^= 0x00FFFFFFu;
            } else {
                RGBAColor c(v);
                c.Invert();
                v = c.value;
            }
        }
        WriteRowRGB(0, y, Width(), row.data());
    }
}
