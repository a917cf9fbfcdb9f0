// Spans, single-pixel blending, anti-aliased lines, sampling and small geometry helpers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Rounding.h"
#include "pixmap/CInvColorTable.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapInternal.h"
#include "pixmap/PixMapGeometry.h"

using namespace pixmap_internal;

// Sets the pixels from x1 to x2, both included and given in either order, after clipping them to
// the bounds. A row outside the bounds or a pixmap without data is left alone.
void CPixMap::FillRowSpan(int32_t x1, int32_t x2, int32_t y, uint32_t value)
{
    if (!fHeader.data || y < Bounds().top || y >= Bounds().bottom)
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    x1 = std::max(x1, Bounds().left);
    // Bounds().right is exclusive while x2 is inclusive, hence the - 1.
    x2 = std::min(x2, Bounds().right - 1);
    if (x1 > x2)
        return;
    int d = Depth();
    uint32_t v = LimitValue(value, d);
    uint8_t* row = RowPointer(y);
    int32_t c1 = x1 - Bounds().left, c2 = x2 - Bounds().left;
    // Single pixels are set up to a byte boundary, whole bytes by memset, and the rest singly
    // again. For columns 5 to 18, pixels 5-7 go singly, byte 1 covers 8-15, and 16-18 go singly.
    if (d == 1) {
        int32_t c = c1;
        while (c <= c2 && (c & 7)) PutRaw(row, c++, 1, v);
        if (c + 7 <= c2) {
            int32_t bytes = (c2 + 1 - c) / 8;
            std::memset(row + (c >> 3), v ? 0xFF : 0, size_t(bytes));
            c += bytes * 8;
        }
        while (c <= c2) PutRaw(row, c++, 1, v);
        return;
    }
    if (d == 8) {
        std::memset(row + c1, int(v & 0xFF), size_t(c2 - c1 + 1));
        return;
    }
    for (int32_t c = c1; c <= c2; ++c)
        PutRaw(row, c, d, v);
}

void CPixMap::FillColumnSpan(int32_t y1, int32_t y2, int32_t x, uint32_t value)
{
    if (!fHeader.data || x < Bounds().left || x >= Bounds().right)
        return;
    if (y1 > y2)
        std::swap(y1, y2);
    // If the span misses the bounds, y1 ends up above y2 and the loop below does not run.
    y1 = std::max(y1, Bounds().top);
    y2 = std::min(y2, Bounds().bottom - 1);
    int d = Depth();
    uint32_t v = LimitValue(value, d);
    for (int32_t y = y1; y <= y2; ++y)
        PutRaw(RowPointer(y), x - Bounds().left, d, v);
}

// Blends one colour over each pixel of an inclusive span. It works on 32-bit pixmaps alone and
// returns without a change at other depths.
void CPixMap::BlendRowSpan(int32_t x1, int32_t x2, int32_t y, RGBAColor color, bool flatten)
{
    if (Depth() != 32 || !fHeader.data || y < Bounds().top || y >= Bounds().bottom)
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    x1 = std::max(x1, Bounds().left);
    x2 = std::min(x2, Bounds().right - 1);
    uint8_t* row = RowPointer(y);
    for (int32_t x = x1; x <= x2; ++x) {
        RGBAColor c(GetRaw(row, x - Bounds().left, 32));
        c.Over(color);
        // Flattening follows the blend for each pixel, so it also affects what was already in the
        // pixel.
        if (flatten)
            c.FlattenOverWhite();
        PutRaw(row, x - Bounds().left, 32, c.value);
    }
}

// Lays K over one pixel with coverage c, from 0 to 255. Points outside the bounds are ignored,
// which lets the line code pass neighbours beyond the edge.
void CPixMap::BlendPixel(int32_t x, int32_t y, uint8_t c, RGBAColor K)
{
    if (!fHeader.data || !ContainsPoint(x, y))
        return;
    int d = Depth();
    if (d == 32) {
        // 32-bit pixels are changed directly in memory; memcpy avoids relying on the alignment of
        // the row bytes.
        uint8_t* p = RowPointer(y) + 4 * size_t(x - Bounds().left);
        uint32_t v;
        std::memcpy(&v, p, 4);
        RGBAColor px(v);
        px.OverWithCoverage(K, c);
        std::memcpy(p, &px.value, 4);
        return;
    }
    uint32_t v = GetPixel(x, y);
    if (d <= 8 && IsAlphaChannel()) {
        // An alpha channel has no colour, so K is unused and the value moves toward 255 by the
        // coverage. With c = 128 and v = 100 this is (32640 + 12700) / 255 = 177, then limited to
        // MaxValue().
        uint32_t nv = (uint32_t(c) * 255 + (255 - c) * v) / 255;
        SetPixel(x, y, std::min(nv, MaxValue()));
        return;
    }
    if (d == 32) {
        RGBAColor p(v);
        p.OverWithCoverage(K, c);
        SetPixel(x, y, p.value);
        return;
    }
    if (d == 16) {
        RGBAColor p = Rgb555ToColor(static_cast<uint16_t>(v));
        p.OverWithCoverage(K, c);
        SetPixel(x, y, p.ToRGB555());
        return;
    }
    if (d > 8)
        return;
    // Indexed pixels are blended as colours and then mapped back to an index. One-bit pixels do
    // not use the table: set is black and clear is transparent white.
    RGBAColor p;
    if (d == 1)
        p = v ? kOpaqueBlack : kTransparentWhite;
    else
        p = IndexColor(ColorTable(), v);
    p.OverWithCoverage(K, c);
    uint32_t nv;
    // Transparent white goes straight to index 0 without a colour search, so an untouched
    // background pixel stays 0.
    if (p.value == kTransparentWhite)
        nv = 0;
    else if (d == 1)
        nv = IsDarkColor(p) ? 1 : 0;
    else
        nv = GetColorIndex(p);
    SetPixel(x, y, nv);
}

namespace {

// Steps k in [first, last] whose position along one axis, start + sign * k,
// lies in [lo, hi]; false when none does.
bool VisibleSteps(int64_t start, int32_t sign, int64_t lo, int64_t hi, int64_t& first, int64_t& last)
{
    // first and last are narrowed in place, so calls for both axes can be chained. With start 10,
    // sign -1 and limits 0 to 7, a is 3 and b is 10, so steps 1 to 9 shrink to 3 to 9.
    int64_t a = sign > 0 ? lo - start : start - hi, b = sign > 0 ? hi - start : start - lo;
    first = std::max(first, a);
    last = std::min(last, b);
    return first <= last;
}

} // namespace

void CPixMap::DrawAntialiasedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, RGBAColor K)
{
    // Ordering the ends by y means that y never falls along the walk, so only x needs a sign.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    BlendPixel(x1, y1, 255, K);
    if (!fHeader.data)
        return;
    // The differences are 64-bit because two int32_t coordinates can lie further apart than 32
    // bits hold.
    int64_t ix = std::abs(int64_t(x2) - x1);
    int32_t sx = x2 < x1 ? -1 : 1;
    int64_t n = int64_t(y2) - y1;
    const PixRect& b = Bounds();
    // Every walk below runs only over the steps that can reach the bounds; the
    // position after k steps follows from k, so nothing outside is stepped through.
    if (n == 0 || ix == 0 || ix == n) {
        int64_t steps = n == 0 ? ix : n;
        // Step 0 is the first end, drawn above. If both ends coincide, steps is 0, the loop has
        // nothing to do and the pixel is blended just once.
        int64_t first = 1, last = steps;
        if (n != 0 && !VisibleSteps(y1, 1, b.top, b.bottom - 1, first, last))
            return;
        if (ix != 0 && !VisibleSteps(x1, sx, b.left, b.right - 1, first, last))
            return;
        for (int64_t k = first; k <= last; ++k)
            BlendPixel(int32_t(x1 + (ix ? sx * k : 0)), int32_t(y1 + (n ? k : 0)), 255, K);
        return;
    }
    if (ix > n) {
        // Mostly horizontal: after k steps the accumulator is k f mod 65536 and
        // y has advanced by k f / 65536.
        int64_t f = (n * 65536 / ix) & 0xFFFF;
        int64_t x = x1, y = y1;
        if (ix != 1) {
            int64_t first = 1, last = ix - 1;
            if (VisibleSteps(x1, sx, b.left, b.right - 1, first, last)) {
                // y rises with k: skip the steps whose two rows both lie above or below.
                for (int64_t k = first; k <= last; ++k) {
                    int64_t yk = y1 + ((k * f) >> 16);
                    // Rows only increase with k, so once past the bottom the walk can end. Above
                    // the top it has to go on, since later steps may still enter.
                    if (yk > b.bottom - 1)
                        break;
                    if (yk + 1 < b.top)
                        continue;
                    // l is the upper 8 bits of the fraction and splits the coverage between two
                    // rows. For ix = 8 and n = 2, f is 16384; at k = 3 the product is 49152, so
                    // row y1 gets 63 and the next row 192.
                    int64_t l = ((k * f) & 0xFFFF) >> 8;
                    int32_t xk = int32_t(x1 + sx * k);
                    BlendPixel(xk, int32_t(yk), static_cast<uint8_t>(255 - l), K);
                    BlendPixel(xk, int32_t(yk + 1), static_cast<uint8_t>(l), K);
                }
            }
            x = x1 + sx * (ix - 1);
            y = y1 + (((ix - 1) * f) >> 16);
        }
        if (x != x2 || y != y2)
            BlendPixel(x2, y2, 255, K);
    } else {
        // Mostly vertical: the roles swap, with one step per row and the coverage split between xk
        // and its neighbour in direction sx.
        int64_t f = (ix * 65536 / n) & 0xFFFF;
        if (n != 1) {
            int64_t first = 1, last = n - 1;
            if (VisibleSteps(y1, 1, b.top, b.bottom - 1, first, last))
                for (int64_t k = first; k <= last; ++k) {
                    int64_t xk = x1 + sx * ((k * f) >> 16);
                    int64_t l = ((k * f) & 0xFFFF) >> 8;
                    // A coarse cut with one column of margin, because one pixel of the pair may be
                    // inside while the other is not. BlendPixel does the exact clipping.
                    if (xk + sx < b.left - 1 || xk + sx > b.right || xk < b.left - 1 || xk > b.right)
                        continue;
                    BlendPixel(int32_t(xk), int32_t(y1 + k), static_cast<uint8_t>(255 - l), K);
                    BlendPixel(int32_t(xk + sx), int32_t(y1 + k), static_cast<uint8_t>(l), K);
                }
        }
        BlendPixel(x2, y2, 255, K);
    }
}

RGBAColor CPixMap::SampleColorBilinear(int32_t x, int32_t y) const
{
    // Coordinates are 16.16 fixed point. The shift rounds down and the fraction stays positive, so
    // -32768 (-0.5) gives i = -1 and fx = 32768.
    int32_t i = x >> 16, j = y >> 16;
    uint64_t fx = uint32_t(x) & 0xFFFF, fy = uint32_t(y) & 0xFFFF;
    if (fx == 0 && fy == 0)
        return GetPixelColor(i, j);
    // Weights are rounded up, so their sum can exceed 65536. With fx = fy = 1 they are 65535, 1, 1
    // and 1, together 65538.
    uint64_t w[4] = {((65536 - fx) * (65536 - fy) + 65535) / 65536, ((65536 - fy) * fx + 65535) / 65536,
                     ((65536 - fx) * fy + 65535) / 65536, (fx * fy + 65535) / 65536};
    const int32_t px[4] = {i, i + 1, i, i + 1}, py[4] = {j, j, j + 1, j + 1};
    uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
    for (int k = 0; k < 4; ++k) {
        if (w[k] == 0)
            continue;
        RGBAColor c = GetPixelColor(px[k], py[k]);
        // A fully transparent neighbour counts as white with no alpha, whatever colour its bits
        // hold, so that colour cannot tint the result.
        if (c.Alpha() == 0) {
            sr += w[k] * 255;
            sg += w[k] * 255;
            sb += w[k] * 255;
        } else {
            sa += w[k] * c.Alpha();
            sr += w[k] * c.Red();
            sg += w[k] * c.Green();
            sb += w[k] * c.Blue();
        }
    }
    // Rounds up as well, and the limit is needed: four neighbours at 255 with weights totalling
    // 65538 would give 256.
    auto ch = [](uint64_t s) { return uint32_t(std::min<uint64_t>(255, (s + 65535) / 65536)); };
    return RGBAColor(RGBAColor::Make(ch(sa), ch(sr), ch(sg), ch(sb)));
}

uint32_t CPixMap::SampleValueBilinear(int32_t x, int32_t y) const
{
    int32_t i = x >> 16, j = y >> 16;
    uint64_t fx = uint32_t(x) & 0xFFFF, fy = uint32_t(y) & 0xFFFF;
    if (fx == 0 && fy == 0)
        return (fHeader.data && ContainsPoint(i, j)) ? GetPixel(i, j) : 0;
    uint64_t w[4] = {((65536 - fx) * (65536 - fy) + 65535) / 65536, ((65536 - fy) * fx + 65535) / 65536,
                     ((65536 - fx) * fy + 65535) / 65536, (fx * fy + 65535) / 65536};
    const int32_t px[4] = {i, i + 1, i, i + 1}, py[4] = {j, j, j + 1, j + 1};
    uint64_t sum = 0;
    // Neighbours outside the bounds add nothing, so values fade at the edges. Half a pixel left of
    // a 200, the result is 100.
    for (int k = 0; k < 4; ++k)
        if (fHeader.data && ContainsPoint(px[k], py[k]))
            sum += w[k] * GetPixel(px[k], py[k]);
    if (sum == 0)
        return 0;
    // Rounded to nearest here, unlike the colour version, which rounds up.
    return static_cast<uint32_t>((sum + 32768) / 65536);
}

void PlaceRect(const PixRect& A, PixRect& R, int p)
{
    if (p == 1) {
        R = A;
        return;
    }
    int32_t w = R.Width(), h = R.Height();
    // R keeps its size and first goes to A's top-left corner; the switch then only works out a
    // shift from there.
    R = PixRect{A.left, A.top, A.left + w, A.top + h};
    // The slack is negative if R is larger than A. The same formulas then centre R over A or align
    // it with the far edge.
    int32_t fw = A.Width() - w, fh = A.Height() - h;
    int32_t mx = 0, my = 0;
    switch (p) {
    // The random offset is drawn from the size of the slack and then gets its sign back, so a
    // larger R is shifted left or up.
    case 0: {
        int32_t rx = RandomBelow(std::abs(fw)), ry = RandomBelow(std::abs(fh));
        mx = fw < 0 ? -rx : rx;
        my = fh < 0 ? -ry : ry;
        break;
    }
    // Values 3 to 10 fill a three-by-three grid row by row, with 2 as its top-left cell. That
    // value, like others not listed, falls to the default and leaves R at A's corner.
    case 3: mx = fw / 2; break;
    case 4: mx = fw; break;
    case 5: my = fh / 2; break;
    case 6: mx = fw / 2; my = fh / 2; break;
    case 7: mx = fw; my = fh / 2; break;
    case 8: my = fh; break;
    case 9: mx = fw / 2; my = fh; break;
    case 10: mx = fw; my = fh; break;
    default: break;
    }
    R.left += mx;
    R.right += mx;
    R.top += my;
    R.bottom += my;
}

void CPixMap::RotatedBounds(double cx, double cy, double angle, PixRect& R, bool useBounds) const
{
    PixRect src = Bounds();
    // Unless the full bounds are wanted, only the content is rotated; a pixmap without content
    // falls back to a default rectangle.
    if (!useBounds && !GetContentBounds(src, 1))
        src = PixRect{};
    double c = std::cos(angle), s = std::sin(angle);
    const double xs[2] = {double(src.left), double(src.right)};
    const double ys[2] = {double(src.top), double(src.bottom)};
    bool first = true;
    for (double x : xs)
        for (double y : ys) {
            // With y pointing down, a positive angle turns the x axis toward the y axis: at a
            // quarter turn, (cx + 10, cy) lands on (cx, cy + 10).
            int32_t px = RoundHalfDownToInt(cx + (x - cx) * c - (y - cy) * s);
            int32_t py = RoundHalfDownToInt(cy + (x - cx) * s + (y - cy) * c);
            // The first corner seeds R, so what the caller left in it does not affect the result.
            if (first) {
                R = PixRect{px, py, px, py};
                first = false;
            } else {
                R.left = std::min(R.left, px);
                R.right = std::max(R.right, px);
                R.top = std::min(R.top, py);
                R.bottom = std::max(R.bottom, py);
            }
        }
}

int GaussianKernelWidth(double r, double s)
{
    // A positive radius decides alone and s is ignored: 2.3 rounds up to 3 and gives a width of 7.
    if (r > 0)
        return 2 * int(std::ceil(r)) + 1;
    // Written as a negation so that NaN is caught too; past this point s is used as a divisor.
    if (!(s > 0))
        return 3;
    int d = 5, lastGood = 3;
    // The width grows by 2 until the outermost weight, scaled to 255, truncates to 0. For s = 1 it
    // is 13 at width 5, 1 at width 7 and 0 at width 9, so 7 is returned. The guard ends the search
    // for a very large s.
    for (int guard = 0; guard < 10000; ++guard, d += 2) {
        double sum = 0;
        for (int i = -d / 2; i <= d / 2; ++i)
            sum += std::exp(-double(i) * i / (2 * s * s));
        // The integer division is intended: width 5 reaches 2 cells either side of the centre.
        double half = d / 2;
        int E = int(255 * std::exp(-half * half / (2 * s * s)) / sum);
        if (E <= 0)
            break;
        lastGood = d;
    }
    return std::max(lastGood, 3);
}

int GaussianKernelWidth2D(double r, double s)
{
    if (r > 0)
        return 2 * int(std::ceil(r)) + 1;
    if (!(s > 0))
        return 3;
    int d = 5, lastGood = 3;
    for (int guard = 0; guard < 10000; ++guard, d += 2) {
        double sum = 0;
        // The sum covers the whole square, and the exponent divides by s * s, not by twice that as
        // in the one-dimensional version. For s = 1 the result is therefore 5 and not 7.
        for (int i = -d / 2; i <= d / 2; ++i)
            for (int j = -d / 2; j <= d / 2; ++j)
                sum += std::exp(-(double(i) * i + double(j) * j) / (s * s));
        double half = d / 2;
        int E = int(255 * std::exp(-half * half / (s * s)) / sum);
        if (E <= 0)
            break;
        lastGood = d;
    }
    return std::max(lastGood, 3);
}

void StepTowardNeighbours(int dx, int dy, int direction, int32_t w, int32_t rows, uint8_t* A, uint8_t* B)
{
    // Both buffers need a border of one cell on each side, so they hold (w + 2) * (rows + 2)
    // bytes, and dx and dy must stay within -1 to 1. With w = 4, cell (0, 0) is at index 7.
    const int32_t stride = w + 2;
    auto at = [stride](uint8_t* p, int32_t x, int32_t y) -> uint8_t& { return p[size_t(y + 1) * stride + size_t(x + 1)]; };
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The first pass reads A and writes B, so a step made in one cell cannot spread to the
            // next within the pass.
            int v = at(A, x, y), n = at(A, x + dx, y + dy);
            int r = v;
            if (direction <= 0) {
                // The neighbour has to be lower by at least 2. The modulo turns 255 + 1 into 0, so
                // a neighbour of 255 also lowers any v above 0.
                if ((n + 1) % 256 < v)
                    r = v - 1;
            } else if (v < n) {
                r = v + 1;
            }
            at(B, x, y) = static_cast<uint8_t>(r);
        }
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The second pass goes back from B to A, where the result ends up, and looks at both
            // sides. It reads B's border, which is not written here, so the caller must have set
            // it.
            int v = at(B, x, y), p = at(B, x - dx, y - dy), q = at(B, x + dx, y + dy);
            int r = v;
            if (direction <= 0) {
                // Both sides have to be lower: for v = 10, p = 8 and q = 9 give 9, while p = 9
                // leaves 10 unchanged. As v exceeds q here, v - 1 cannot drop below 0.
                if ((p + 1) % 256 < v && q < v)
                    r = v - 1;
            } else if (v < (p + 1) % 256 && v < q) {
                r = v + 1;
            }
            at(A, x, y) = static_cast<uint8_t>(r);
        }
}
