/*
 * Scales a source pixmap by whole-number factors and draws coverage maps in two colours, working
 * on one destination row at a time. The drawing entry points clip the wanted rectangle to the
 * destination first, yet keep measuring offsets from the unclipped corner, so clipping cuts the
 * picture without shifting it. MapOf turns the zoom into a factor and a direction, and SourceCoord
 * uses that pair to find the source pixel behind a drawn one. ZoomPixMapInto copies values, while
 * the two compositing functions check their arguments and then share Composite, which either edits
 * the destination's memory or goes through its row reader and writer.
 */
#include "pixmap/PixMapZoom.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/Errors.h"

namespace {

// Multiplies as unsigned because signed overflow would be undefined; a product that is too large
// wraps to 32 bits.
inline int32_t Mul32(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }

// Source colour of the grey rule: black ink with alpha 255 - red.
inline uint32_t GrayInk(uint32_t c) { return (255 - ((c >> 16) & 0xFF)) << 24; }

// Blends with straight (not premultiplied) alpha, truncating each channel: 200 at alpha 128 over
// 100 gives (25600 + 12700) / 255 = 150. The two early exits return their input whole, so only a
// real mix has its alpha byte cleared.
inline uint32_t CompositeOver(uint32_t src, uint32_t bg)
{
    uint32_t a = src >> 24;
    if (a == 255)
        return src;
    if (a == 0)
        return bg;
    uint32_t r = (a * ((src >> 16) & 0xFF) + (255 - a) * ((bg >> 16) & 0xFF)) / 255;
    uint32_t g = (a * ((src >> 8) & 0xFF) + (255 - a) * ((bg >> 8) & 0xFF)) / 255;
    uint32_t b = (a * (src & 0xFF) + (255 - a) * (bg & 0xFF)) / 255;
    return (r << 16) | (g << 8) | b; // alpha byte 0
}

// Source column/row of a destination coordinate (relative to the source's origin).
struct ZoomMap
{
    int32_t n;      // factor
    int32_t mode;   // 1 enlarge, -1 reduce, 0 one to one
};

// Zooms beyond this factor are not drawn (their block buffers would not fit).
constexpr int32_t kMaxZoom = 4096;

// Zero has to be refused here because MapOf would take it for 1:1. The lower limit also keeps the
// negation in MapOf from overflowing.
bool ValidZoom(int32_t zoom) { return zoom != 0 && zoom >= -kMaxZoom && zoom <= kMaxZoom; }

// Zoom -1 becomes a reduction with n = 1: its blocks are single pixels, so it addresses the same
// source pixels as the 1:1 mode.
ZoomMap MapOf(int32_t zoom)
{
    if (zoom >= 2)
        return {zoom, 1};
    if (zoom <= -1)
        return {-zoom, -1};
    return {1, 0};
}

// Expects d >= 0, since the division would round negative offsets toward zero and make the first
// block too wide. With n = 3, origin 10 and d = 7, enlarging gives 10 + 2 = 12 and reducing gives
// 10 + 21 = 31. The sum is 64-bit so that large offsets do not overflow.
inline int64_t SourceCoord(const ZoomMap& m, int32_t origin, int32_t d)
{
    if (m.mode == 1)
        return origin + int64_t(d) / m.n;
    if (m.mode == -1)
        return origin + int64_t(d) * m.n;
    return origin + int64_t(d);
}

} // namespace

// Zooms -1, 0 and 1 return the length unchanged. Reducing drops the remainder, so going there and
// back can lose pixels: 7 at zoom -3 gives 2, and SourceLength(2, -3) gives 6.
int32_t ZoomedLength(int32_t v, int32_t zoom)
{
    if (zoom >= 2)
        return Mul32(v, zoom);
    if (zoom <= -2)
        return v / -zoom;
    return v;
}

int32_t SourceLength(int32_t v, int32_t zoom)
{
    if (zoom >= 2)
        return v / zoom;
    if (zoom <= -2)
        return Mul32(v, -zoom);
    return v;
}

// The origin is the source pixel shown at the top left corner of zoomRect, in the coordinates of
// the source's bounds. The row calls take positions relative to a pixmap's own corner, hence the
// subtraction of the bounds' left and top throughout.
void ZoomPixMapInto(const CPixMap& source, CPixMap& dst, const int32_t origin[2], int32_t zoom, const PixRect& zoomRect)
{
    if (!ValidZoom(zoom) || dst.Depth() != 32 || dst.IsEmpty())
        return;
    PixRect area;
    if (!IntersectPixRect(zoomRect, dst.Bounds(), area))
        return;
    ZoomMap m = MapOf(zoom);
    int32_t w = area.Width();
    const PixRect& sb = source.Bounds();
    if (m.mode == 0) {
        std::vector<uint32_t> row(static_cast<size_t>(w));
        for (int32_t Y = area.top; Y < area.bottom; ++Y) {
            int64_t sx = SourceCoord(m, origin[0], area.left - zoomRect.left);
            int64_t sy = SourceCoord(m, origin[1], Y - zoomRect.top);
            source.ReadRowRGB(int32_t(sx - sb.left), int32_t(sy - sb.top), w, row.data());
            dst.WriteRowValues(area.left - dst.Bounds().left, Y - dst.Bounds().top, w, row.data());
        }
        return;
    }
    if (m.mode == -1) {
        int32_t n = m.n;
        // Caps the buffer at 2^24 pixels, 64 MiB at four bytes each. A width of 1000 passes with n
        // = 128 (16,384,000 pixels) but not with n = 130 (16,900,000). The 64-bit product cannot
        // wrap, as n is at most 4096.
        if (uint64_t(w) * uint64_t(n) * uint64_t(n) > (uint64_t(1) << 24))
            return; // the block rows would not fit a working buffer
        size_t sw = size_t(w) * size_t(n);
        // Holds the n source rows behind one destination row, each w * n pixels long, so that
        // pixel X owns the n x n block starting at column X * n.
        std::vector<uint32_t> rows(sw * size_t(n));
        std::vector<uint32_t> out(static_cast<size_t>(w));
        for (int32_t Y = area.top; Y < area.bottom; ++Y) {
            int64_t sx = SourceCoord(m, origin[0], area.left - zoomRect.left);
            int64_t sy = SourceCoord(m, origin[1], Y - zoomRect.top);
            for (int32_t k = 0; k < n; ++k)
                source.ReadRowRGB(int32_t(sx - sb.left), int32_t(sy + k - sb.top), int32_t(sw), rows.data() + k * sw);
            for (int32_t X = 0; X < w; ++X) {
                uint64_t s[4] = {0, 0, 0, 0};
                for (int32_t k = 0; k < n; ++k)
                    for (int32_t i = 0; i < n; ++i) {
                        uint32_t c = rows[k * sw + size_t(X) * n + i];
                        s[0] += c >> 24;
                        s[1] += (c >> 16) & 0xFF;
                        s[2] += (c >> 8) & 0xFF;
                        s[3] += c & 0xFF;
                    }
                // Alpha is averaged like a colour channel and does not weight the colours, so the
                // colour of a transparent pixel counts as much as that of an opaque one.
                uint64_t nn = uint64_t(n) * n;
                out[size_t(X)] = RGBAColor::Make(uint32_t(s[0] / nn), uint32_t(s[1] / nn), uint32_t(s[2] / nn),
                                                 uint32_t(s[3] / nn));
            }
            dst.WriteRowValues(area.left - dst.Bounds().left, Y - dst.Bounds().top, w, out.data());
        }
        return;
    }
    // Enlarge by n: replicate, keeping the phases of the area's first pixel.
    int32_t n = m.n;
    int32_t dx0 = area.left - zoomRect.left, dy0 = area.top - zoomRect.top;
    // The area may start inside an enlarged pixel. With n = 3 and dx0 = 7 the first source column
    // is 2 at phase 1, so it is drawn only twice more before column 3 begins.
    int32_t firstCol = dx0 / n, colPhase0 = dx0 % n;
    // Rounds up to include a partly shown last column: phase 1, w = 5 and n = 3 give (1 + 5 + 2) /
    // 3 = 2 source pixels.
    int32_t srcCount = (colPhase0 + w + n - 1) / n;
    std::vector<uint32_t> src(static_cast<size_t>(srcCount));
    std::vector<uint32_t> out(static_cast<size_t>(w));
    int32_t srcRow = dy0 / n, rowPhase = dy0 % n;
    bool haveRow = false;
    for (int32_t Y = area.top; Y < area.bottom; ++Y) {
        // The replicated row is built once per source row and then written again until rowPhase
        // reaches n, which saves up to n - 1 reads.
        if (!haveRow) {
            source.ReadRowRGB(origin[0] + firstCol - sb.left, origin[1] + srcRow - sb.top, srcCount, src.data());
            int32_t phase = colPhase0, k = 0;
            for (int32_t X = 0; X < w; ++X) {
                out[size_t(X)] = src[size_t(k)];
                if (++phase == n) {
                    phase = 0;
                    ++k;
                }
            }
            haveRow = true;
        }
        dst.WriteRowValues(area.left - dst.Bounds().left, Y - dst.Bounds().top, w, out.data());
        if (++rowPhase == n) {
            rowPhase = 0;
            ++srcRow;
            haveRow = false;
        }
    }
}

namespace {

// Relies on its callers for a valid zoom and for an area that is not empty and lies inside both
// dst and clip. With direct set, dst must also be 32-bit with rows aligned for uint32_t access.
void Composite(const CPixMap& source, CPixMap& dst, const int32_t origin[2], int32_t zoom, const PixRect& zoomRect,
               const PixRect& area, const PixRect& clip, const uint32_t* pattern, bool grayRule, bool direct)
{
    ZoomMap m = MapOf(zoom);
    int32_t n = m.n;
    int32_t w = area.Width();
    const PixRect& sb = source.Bounds();
    // Moves the pattern along with the source: the origin's distance from the source's corner is
    // converted to destination pixels. At zoom 4, an origin 3 pixels in gives a phase of 12.
    int32_t phaseX = m.mode == -1 ? (origin[0] - sb.left) / n : Mul32(origin[0] - sb.left, n);
    int32_t phaseY = m.mode == -1 ? (origin[1] - sb.top) / n : Mul32(origin[1] - sb.top, n);
    if (m.mode == 0) {
        phaseX = origin[0] - sb.left;
        phaseY = origin[1] - sb.top;
    }
    auto patternAt = [&](int32_t X, int32_t Y) -> uint32_t {
        // Masking the unsigned value is a true modulo 16 even for negative sums: -1 becomes 15,
        // where the % operator would give a negative index.
        uint32_t px = uint32_t(X - clip.left + phaseX) & 15, py = uint32_t(Y - clip.top + phaseY) & 15;
        return pattern[py * 16 + px];
    };
    if (m.mode == -1 && uint64_t(w) * uint64_t(n) * uint64_t(n) > (uint64_t(1) << 24))
        return;
    size_t rowLen = m.mode == -1 ? size_t(w) * n : size_t(w);
    std::vector<uint32_t> srcRows(rowLen * (m.mode == -1 ? n : 1));
    std::vector<uint32_t> dstRow(static_cast<size_t>(w));
    // Enlarging and 1:1: the source column of every drawn column, fixed for the call.
    int64_t sx0 = SourceCoord(m, origin[0], area.left - zoomRect.left);
    int64_t sx1 = SourceCoord(m, origin[0], area.right - 1 - zoomRect.left);
    std::vector<int32_t> colOf;
    std::vector<uint32_t> span;
    if (m.mode != -1) {
        colOf.resize(size_t(w));
        // Stores indexes into span, not source coordinates. With n = 4 and an area starting at
        // offset 6, span starts at source column 1, and the pixel at offset 8 gets index 1.
        for (int32_t X = 0; X < w; ++X)
            colOf[size_t(X)] = int32_t(SourceCoord(m, origin[0], area.left + X - zoomRect.left) - sx0);
        span.resize(size_t(sx1 - sx0 + 1));
    }
    // A value that no source row can have, which forces a read for the first row.
    int64_t lastSy = INT64_MIN;
    for (int32_t Y = area.top; Y < area.bottom; ++Y) {
        int32_t relY = Y - dst.Bounds().top, relX = area.left - dst.Bounds().left;
        uint32_t* drow = nullptr;
        // In direct mode drow points into the pixmap and each store is final. Otherwise the
        // current pixels are fetched into dstRow first, because they may serve as background and
        // untouched ones are written back with the rest.
        if (direct)
            drow = reinterpret_cast<uint32_t*>(dst.Data() + size_t(relY) * dst.RowBytes()) + relX;
        else {
            dst.ReadRowRGB(relX, relY, w, dstRow.data());
            drow = dstRow.data();
        }
        int64_t sy = SourceCoord(m, origin[1], Y - zoomRect.top);
        // Blocks of successive destination rows do not overlap, so a reduction has nothing to
        // reuse and reads n new rows each time.
        if (m.mode == -1) {
            for (int32_t k = 0; k < n; ++k)
                source.ReadRowRGB(int32_t(sx0 - sb.left), int32_t(sy + k - sb.top), int32_t(rowLen),
                                  srcRows.data() + k * rowLen);
        } else if (sy != lastSy) {
            // Read the span of source columns once per source row and replicate.
            source.ReadRowRGB(int32_t(sx0 - sb.left), int32_t(sy - sb.top), int32_t(span.size()), span.data());
            for (int32_t X = 0; X < w; ++X) {
                uint32_t c = span[size_t(colOf[size_t(X)])];
                srcRows[size_t(X)] = grayRule ? GrayInk(c) : c;
            }
            lastSy = sy;
        }
        for (int32_t X = 0; X < w; ++X) {
            // The background must be taken before drow[X] is overwritten, because without a
            // pattern it is the destination pixel itself.
            uint32_t bg = pattern ? patternAt(area.left + X, Y) : drow[X];
            if (m.mode != -1) {
                uint32_t c = srcRows[size_t(X)];
                uint32_t a = c >> 24;
                // A fully transparent source pixel leaves the destination as it was, unless a
                // pattern has to show through.
                if (a == 0) {
                    if (pattern)
                        drow[X] = bg;
                } else if (a == 255) {
                    drow[X] = c;
                } else {
                    uint32_t v = CompositeOver(c, bg);
                    // CompositeOver leaves the alpha byte at 0. Direct mode stores that as it is,
                    // while the path through WriteRowRGB marks the pixel opaque first.
                    drow[X] = direct ? v : (v | 0xFF000000u);
                }
            } else {
                // Each sample is composited over the background before averaging, so transparent
                // samples contribute background instead of their hidden colour. Two opaque black
                // and two transparent samples over white give (0 + 0 + 255 + 255) / 4 = 127.
                uint64_t r = 0, g = 0, b = 0;
                for (int32_t k = 0; k < n; ++k)
                    for (int32_t i = 0; i < n; ++i) {
                        uint32_t c = srcRows[k * rowLen + size_t(X) * n + i];
                        if (grayRule)
                            c = GrayInk(c);
                        uint32_t a = c >> 24;
                        uint32_t v = a == 255 ? c : (a == 0 ? bg : CompositeOver(c, bg));
                        r += (v >> 16) & 0xFF;
                        g += (v >> 8) & 0xFF;
                        b += v & 0xFF;
                    }
                uint64_t nn = uint64_t(n) * n;
                uint32_t v = (uint32_t(r / nn) << 16) | (uint32_t(g / nn) << 8) | uint32_t(b / nn);
                drow[X] = direct ? v : (v | 0xFF000000u);
            }
        }
        if (!direct)
            dst.WriteRowRGB(relX, relY, w, dstRow.data());
    }
}

} // namespace

PixRect ZoomCompositeIntoDIB(const CPixMap& source, CPixMap& dst, const int32_t origin[2], int32_t zoom,
                             const PixRect& zoomRect, PixRect clip, const uint32_t* pattern)
{
    PixRect area, a2;
    if (!ValidZoom(zoom) || dst.Depth() != 32 || dst.IsEmpty() || !IntersectPixRect(zoomRect, dst.Bounds(), a2) ||
        !IntersectPixRect(a2, clip, area))
        return PixRect{};
    // Composite addresses rows through uint32_t pointers; an aligned base and a row size divisible
    // by 4 keep every row aligned.
    if ((reinterpret_cast<uintptr_t>(dst.Data()) & 3) != 0 || (dst.RowBytes() & 3) != 0)
        return PixRect{};
    // Under this rule the sample's red value becomes the transparency of black ink: white (255)
    // vanishes, black (0) is opaque, and 100 becomes black at alpha 155.
    bool grayRule = !source.IsAlphaChannel() && source.Depth() >= 2 && source.Depth() <= 8 && source.HasGrayColorTable();
    Composite(source, dst, origin, zoom, zoomRect, area, clip, pattern, grayRule, true);
    return area;
}

// Needs no depth or alignment check because pixels pass through the row reader and writer. The
// grey ink rule is off here, so grey sources are composited with the colours that ReadRowRGB
// delivers.
void ZoomCompositeInto(const CPixMap& source, CPixMap& dst, const int32_t origin[2], int32_t zoom,
                       const PixRect& zoomRect, PixRect clip, const uint32_t* pattern)
{
    PixRect area, a2;
    if (!ValidZoom(zoom) || dst.IsEmpty() || !IntersectPixRect(zoomRect, dst.Bounds(), a2) || !IntersectPixRect(a2, clip, area))
        return;
    Composite(source, dst, origin, zoom, zoomRect, area, clip, pattern, false, false);
}

void RenderCoverageInto(const CPixMap& coverage, CPixMap& dst, const int32_t origin[2], const PixRect& rect,
                        PixRect clip, RGBAColor background, RGBAColor foreground)
{
    PixRect area, a2;
    if (dst.IsEmpty() || !IntersectPixRect(rect, dst.Bounds(), a2) || !IntersectPixRect(a2, clip, area))
        return;
    int32_t w = area.Width();
    std::vector<uint32_t> raw(static_cast<size_t>(w)), out(static_cast<size_t>(w));
    const PixRect& cb = coverage.Bounds();
    for (int32_t Y = area.top; Y < area.bottom; ++Y) {
        int32_t sx = origin[0] + area.left - rect.left, sy = origin[1] + Y - rect.top;
        coverage.ReadRowWithDefault(sx - cb.left, sy - cb.top, w, raw.data(), 0);
        for (int32_t X = 0; X < w; ++X) {
            // Raw values can exceed 8 bits; without the limit, 255 - c would wrap around to a huge
            // weight.
            uint32_t c = std::min<uint32_t>(raw[size_t(X)], 255);
            uint32_t v;
            // Both ends copy the given colour whole, alpha byte included, whereas mixed pixels get
            // alpha byte 0. Coverage 64 of black on white gives 255 * 191 / 255 = 191 per channel.
            if (c == 255)
                v = foreground.value;
            else if (c == 0)
                v = background.value;
            else {
                uint32_t r = (foreground.Red() * c + background.Red() * (255 - c)) / 255;
                uint32_t g = (foreground.Green() * c + background.Green() * (255 - c)) / 255;
                uint32_t b = (foreground.Blue() * c + background.Blue() * (255 - c)) / 255;
                v = (r << 16) | (g << 8) | b;
            }
            out[size_t(X)] = v;
        }
        int32_t relX = area.left - dst.Bounds().left, relY = Y - dst.Bounds().top;
        if (dst.Depth() == 32)
            dst.WriteRowValues(relX, relY, w, out.data());
        else
            dst.WriteRowRGB(relX, relY, w, out.data());
    }
}
