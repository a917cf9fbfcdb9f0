// Lines, polygons, ellipses, rectangles, painting through masks and ink measurement.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "core/Rounding.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapRowBuffer.h"
#include "pixmap/LinePixels.h"
#include "pixmap/PixMapInternal.h"
#include "pixmap/PolygonEdge.h"

using namespace pixmap_internal;

// Chooses between four routes: blending for smooth lines, spans for horizontal and vertical ones,
// and a clipped Bresenham walk for the rest. Both end points are drawn.
void CPixMap::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value, int smooth)
{
    if (!fHeader.data)
        return;
    // kTransparentWhite skips the blending route even when smooth is set and goes on to the routes
    // that take the raw value.
    if (smooth && (Depth() == 32 || (IsAlphaChannel() && Depth() > 1)) && value != kTransparentWhite) {
        RGBAColor c;
        ColorOfValue(c, value);
        DrawAntialiasedLine(x0, y0, x1, y1, c);
        return;
    }
    if (y0 == y1) {
        FillRowSpan(x0, x1, y0, value);
        return;
    }
    if (x0 == x1) {
        FillColumnSpan(y0, y1, x0, value);
        return;
    }
    // Bresenham along the major axis from the upper end point. After k steps
    // the minor axis has moved m(k) times, so the walk starts at the first
    // step inside the bounds and ends at the last: the same pixels as a walk
    // from the end point, without stepping through the outside.
    const LinePixels line(x0, y0, x1, y1);
    const bool xMajor = line.xMajor;
    const int64_t dMaj = line.major, dMin = line.minor, maj0 = line.major0, min0 = line.minor0;
    const int32_t sMaj = line.majorStep, sMin = line.minorStep;
    int64_t lo = xMajor ? Bounds().left : Bounds().top, hi = (xMajor ? Bounds().right : Bounds().bottom) - 1;
    // Solves for the steps whose major coordinate lies in lo..hi. Starting at -10 with step +1 and
    // bounds 0..99, ka is 10 and kb is 109, before kb is cut to the line's length. A line that
    // misses the bounds leaves ka above kb.
    int64_t ka = sMaj > 0 ? lo - maj0 : maj0 - hi, kb = sMaj > 0 ? hi - maj0 : maj0 - lo;
    ka = std::max<int64_t>(ka, 0);
    kb = std::min<int64_t>(kb, dMaj);
    if (ka > kb)
        return;
    int64_t m = line.MinorSteps(ka);
    // Sets the error term to what a full walk would hold at step ka. For major 4 and minor 1 the
    // minor offsets run 0, 0, 0, 1, 1; at k = 3 with m = 1 the formula gives 2 - 4 + 6 - 8 = -4,
    // the same as the walk. The products can pass 64 bits for far apart end points, though their
    // sum does not.
    int64_t e = int64_t(__int128(2) * dMin - dMaj + __int128(2) * dMin * ka - __int128(2) * dMaj * m);
    for (int64_t k = ka; k <= kb; ++k) {
        int64_t a = maj0 + sMaj * k, b = min0 + sMin * m;
        // Just the major axis was clipped above; the minor one is left to SetPixelClipped, after
        // this check that it fits 32 bits.
        if (b >= INT32_MIN && b <= INT32_MAX)
            SetPixelClipped(int32_t(xMajor ? a : b), int32_t(xMajor ? b : a), value);
        // An exact tie (e == 0) keeps the minor coordinate, so halves round towards the upper end
        // point.
        if (e <= 0)
            e += 2 * dMin;
        else {
            e += 2 * (dMin - dMaj);
            ++m;
        }
    }
}

void CPixMap::DrawPolygon(const PixPoint* p, int n, uint32_t value, int open)
{
    if (!p || n < 2)
        return;
    for (int i = 0; i + 1 < n; ++i)
        DrawLine(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, value, 1);
    // A closed polygon needs no repeated first point: the last side is added here.
    if (!open)
        DrawLine(p[0].x, p[0].y, p[n - 1].x, p[n - 1].y, value, 1);
}

void CPixMap::FillPolygon(const PixPoint* p, int n, int evenOdd, uint32_t value)
{
    if (!p || n < 1)
        return;
    if (n == 1) {
        DrawLine(p[0].x, p[0].y, p[0].x, p[0].y, value, 1);
        return;
    }
    int counts[1] = {n};
    // The scan fill leaves out the right ends of its spans and the row of the lowest vertex, so
    // the outline drawn afterwards completes the shape.
    ScanFillPolygons(p, counts, 1, evenOdd, value);
    for (int i = 0; i + 1 < n; ++i)
        DrawLine(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, value, 1);
    DrawLine(p[n - 1].x, p[n - 1].y, p[0].x, p[0].y, value, 1);
}

void CPixMap::FillPolyPolygon(const PixPoint* p, const int* counts, int polygonCount, int evenOdd, uint32_t value)
{
    if (!p || !counts)
        return;
    // The polygons are filled in a single scan so that they interact: one inside another can cut a
    // hole. Filling them one by one would lose that.
    ScanFillPolygons(p, counts, polygonCount, evenOdd, value);
    int start = 0;
    for (int k = 0; k < polygonCount; ++k) {
        int n = counts[k];
        // Counts of zero or less take no points, just as in ScanFillPolygons, so both methods find
        // each polygon at the same offset.
        if (n <= 0)
            continue;
        const PixPoint* q = p + start;
        for (int i = 0; i + 1 < n; ++i)
            DrawLine(q[i].x, q[i].y, q[i + 1].x, q[i + 1].y, value, 1);
        DrawLine(q[n - 1].x, q[n - 1].y, q[0].x, q[0].y, value, 1);
        start += n;
    }
}

// Turns one side into an edge record and links it into the list, sorted by top row and then by x.
// The list starts with a sentinel head, and the caller must supply a free slot. Returns the next
// free slot, which is the same one for a horizontal side: such a side crosses no row and is
// dropped.
PolygonEdge* AddPolygonEdge(PixPoint a, PixPoint b, PolygonEdge* freeEdge, PolygonEdge* list)
{
    if (a.y == b.y)
        return freeEdge;
    bool aUpper = a.y < b.y;
    const PixPoint& up = aUpper ? a : b;
    const PixPoint& lo = aUpper ? b : a;
    PolygonEdge* e = freeEdge;
    // Sides going down count -1 and sides going up +1; the nonzero rule in ScanFillPolygons adds
    // these up.
    e->winding = aUpper ? -1 : 1;
    e->dy = int64_t(lo.y) - up.y;
    e->remaining = e->dy;
    e->top = up.y;
    e->x = up.x;
    int64_t dx = int64_t(lo.x) - up.x;
    e->xSign = dx < 0 ? -1 : 1;
    // These starting values make x the crossing rounded up for both directions. With dy 10 and dx
    // 3, the first row down gives -1 + 3 = 2, which is not negative, so x moves at once (0.3
    // becomes 1). With dx -3 the error starts at -10 and x first moves on the fourth row (-1.2
    // becomes -1).
    e->error = dx < 0 ? -e->dy : -1;
    int64_t adx = dx < 0 ? -dx : dx;
    // The slope is split into whole pixels per row and a remainder: dx -7 over dy 3 gives step -2
    // and remainder 1, carried by the error term.
    e->step = adx < e->dy ? 0 : (adx / e->dy) * e->xSign;
    e->remainder = adx % e->dy;
    PolygonEdge* prev = list;
    while (prev->next && !(prev->next->top > e->top || (prev->next->top == e->top && prev->next->x >= e->x)))
        prev = prev->next;
    e->next = prev->next;
    prev->next = e;
    return freeEdge + 1;
}

// Scan conversion with two lists: waiting edges sorted by top row, and active edges crossing the
// current row sorted by x. Each row takes in new edges, draws spans between paired edges, then
// moves the edges down and sorts them again. Returns false if the edge storage cannot be
// allocated, which happens before anything is drawn.
bool CPixMap::ScanFillPolygons(const PixPoint* points, const int* counts, int polygonCount, int evenOdd,
                               uint32_t value)
{
    if (!points || !counts || polygonCount <= 0)
        return true;
    int64_t total = 0;
    for (int k = 0; k < polygonCount; ++k)
        total += std::max(counts[k], 0);
    if (total < 2)
        return true;
    std::vector<PolygonEdge> storage;
    try {
        // A polygon of n points yields at most n edges, so the storage never has to grow; growing
        // would break the pointers that link the edges.
        storage.resize(size_t(total) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    PolygonEdge edges;      // sentinel heads
    PolygonEdge active;
    edges.top = INT32_MAX;
    active.top = INT32_MAX;
    PolygonEdge* freeEdge = storage.data();
    int start = 0;
    for (int k = 0; k < polygonCount; ++k) {
        int n = std::max(counts[k], 0);
        if (n >= 2) {
            const PixPoint* q = points + start;
            for (int i = 0; i + 1 < n; ++i)
                freeEdge = AddPolygonEdge(q[i], q[i + 1], freeEdge, &edges);
            freeEdge = AddPolygonEdge(q[n - 1], q[0], freeEdge, &edges);
        }
        start += n;
    }
    if (!edges.next)
        return true;
    int64_t row = edges.next->top;
    const int64_t firstRow = Bounds().top, lastRow = Bounds().bottom - 1;
    while (true) {
        if (row > lastRow)
            break; // nothing below the bounds can be drawn
        // Compares for equality, so row must never step past the top of a waiting edge. The jumps
        // below are limited for that reason.
        while (edges.next && edges.next->top == row) {
            PolygonEdge* e = edges.next;
            edges.next = e->next;
            PolygonEdge* prev = &active;
            while (prev->next && prev->next->x < e->x)
                prev = prev->next;
            e->next = prev->next;
            prev->next = e;
        }
        if (row < firstRow) {
            // Rows above the bounds draw nothing: move every active edge ahead in
            // one go, stopping where an edge ends or a new edge starts. After j rows
            // the error has wrapped floor((error + remainder j) / dy) + 1 times.
            int64_t jump = firstRow - row;
            for (PolygonEdge* e = active.next; e; e = e->next)
                jump = std::min<int64_t>(jump, e->remaining - 1);
            if (edges.next)
                jump = std::min<int64_t>(jump, edges.next->top - row);
            if (jump > 0) {
                for (PolygonEdge* e = active.next; e; e = e->next) {
                    __int128 total = __int128(e->error) + __int128(e->remainder) * jump;
                    // Division truncates towards zero, so negative totals need their own form to
                    // get the floor. With dy 10, remainder 3, error -1 and a jump of 5 rows, the
                    // total is 14, which makes 2 wraps and leaves -6, the same as five single
                    // steps.
                    __int128 wraps = (total >= 0 ? total / e->dy : -((-total + e->dy - 1) / e->dy)) + 1;
                    e->x = int64_t(e->x + __int128(e->step) * jump + wraps * e->xSign);
                    e->error = int64_t(total - wraps * e->dy);
                    e->remaining -= jump;
                }
                // Edges may have crossed during the jump. Insertion and pairing both rely on the
                // order by x, so it is restored by relinking neighbours until none is out of
                // place.
                for (bool swapped = true; swapped;) {
                    swapped = false;
                    for (PolygonEdge* prev = &active; prev->next && prev->next->next; prev = prev->next) {
                        PolygonEdge* a = prev->next;
                        PolygonEdge* b = a->next;
                        if (a->x > b->x) {
                            a->next = b->next;
                            b->next = a;
                            prev->next = b;
                            swapped = true;
                        }
                    }
                }
                row += jump;
                // Goes back to the top of the loop so that edges starting on the new row are taken
                // in first.
                continue;
            }
        }
        for (PolygonEdge* e = active.next; e;) {
            PolygonEdge* c = e;
            PolygonEdge* d = c->next;
            // By the nonzero rule a span runs until the winding sum returns to 0: windings -1, -1,
            // 1, 1 give one span from the first edge to the fourth. By the even-odd rule
            // neighbours are paired, so the same edges give two spans with a gap between.
            if (!evenOdd) {
                int w = c->winding;
                while (d) {
                    w += d->winding;
                    if (w == 0)
                        break;
                    d = d->next;
                }
            }
            if (!d)
                break;
            // The span is half open: the pixel at the right edge is left out, and edges that meet
            // draw nothing.
            if (c->x < d->x)
                DrawLine(int32_t(c->x), int32_t(row), int32_t(d->x - 1), int32_t(row), value, 1);
            e = d->next;
        }
        for (PolygonEdge* prev = &active; prev->next;) {
            PolygonEdge* e = prev->next;
            // An edge covers the rows from its top to just above its lower end, so at a shared
            // vertex the next edge takes over without both counting. prev stays put after a
            // removal because its next edge is already a new one.
            if (--e->remaining <= 0) {
                prev->next = e->next;
                continue;
            }
            e->x += e->step;
            e->error += e->remainder;
            if (e->error >= 0) {
                e->error -= e->dy;
                e->x += e->xSign;
            }
            prev = e;
        }
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (PolygonEdge* prev = &active; prev->next && prev->next->next; prev = prev->next) {
                PolygonEdge* a = prev->next;
                PolygonEdge* b = a->next;
                if (a->x > b->x) {
                    a->next = b->next;
                    b->next = a;
                    prev->next = b;
                    swapped = true;
                }
            }
        }
        ++row;
        // No edge crosses this row, so the scan moves on to the next waiting edge or ends.
        if (!active.next) {
            if (!edges.next)
                break;
            row = edges.next->top;
        }
    }
    return true;
}

void CPixMap::PlotEllipsePoints(int32_t dx, int32_t dy, int32_t cx, int32_t cy, uint8_t coverage)
{
    RGBAColor k = fForeColor;
    // On an axis the mirrored points fall together in pairs, so two are plotted instead of four; a
    // second blend would make them too strong.
    if (dy == 0) {
        BlendPixel(cx + dx, cy, coverage, k);
        BlendPixel(cx - dx, cy, coverage, k);
    } else if (dx == 0) {
        BlendPixel(cx, cy - dy, coverage, k);
        BlendPixel(cx, cy + dy, coverage, k);
    } else {
        BlendPixel(cx - dx, cy - dy, coverage, k);
        BlendPixel(cx + dx, cy - dy, coverage, k);
        BlendPixel(cx - dx, cy + dy, coverage, k);
        BlendPixel(cx + dx, cy + dy, coverage, k);
    }
}

void CPixMap::DrawEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, int outlineOnly)
{
    // A reversed rectangle is the same ellipse (its size would otherwise wrap
    // to a huge radius); radii are limited to 16 bits.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // With at most 16 bits, a radius times 256 still fits 32 bits in the fixed-point steps below.
    int32_t rx = int32_t(std::min<int64_t>((int64_t(right) - left) / 2, 0xFFFF));
    int32_t ry = int32_t(std::min<int64_t>((int64_t(bottom) - top) / 2, 0xFFFF));
    if (rx == 0 || ry == 0 || !fHeader.data)
        return;
    int32_t cx = int32_t((int64_t(left) + right) / 2), cy = int32_t((int64_t(top) + bottom) / 2);
    for (int32_t i = 0; i < rx; ++i) {
        // The height of the curve in 1/256 pixel. Its fraction is shared between two pixels: with
        // rx 10, ry 4 and i 6 the height is 3.2, so f is 819, row 4 gets coverage 51 and row 3
        // gets 204.
        int32_t f = RoundHalfDownToInt(ry * std::sqrt(1 - double(i) * i / (double(rx) * rx)) * 256);
        int32_t h = f >> 8;
        PlotEllipsePoints(i, h + 1, cx, cy, static_cast<uint8_t>(f & 255));
        PlotEllipsePoints(i, h, cx, cy, static_cast<uint8_t>(255 - (f & 255)));
    }
    // The same by rows, which covers the steep sides, where one column spans many rows.
    for (int32_t i = 0; i < ry; ++i) {
        int32_t g = RoundHalfDownToInt(rx * std::sqrt(1 - double(i) * i / (double(ry) * ry)) * 256);
        int32_t l = g >> 8;
        PlotEllipsePoints(l + 1, i, cx, cy, static_cast<uint8_t>(g & 255));
        if (outlineOnly) {
            PlotEllipsePoints(l, i, cx, cy, static_cast<uint8_t>(255 - (g & 255)));
        } else {
            // The solid row already includes the inner pixel l, so a filled ellipse needs partial
            // coverage just for the pixel outside it.
            DrawAntialiasedLine(cx - l, cy - i, cx + l, cy - i, fForeColor);
            DrawAntialiasedLine(cx - l, cy + i, cx + l, cy + i, fForeColor);
        }
    }
}

void CPixMap::FillRectForeground(int32_t left, int32_t top, int32_t right, int32_t bottom, int outlineOnly)
{
    if (right <= left || bottom <= top)
        return;
    uint32_t v = PixelValueForColor(fForeColor);
    int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
    // right and bottom are exclusive. An outline one pixel wide or high is the same as the filled
    // shape, so it takes the filling route.
    if (!outlineOnly || w == 1 || h == 1) {
        if (w == 1) {
            DrawLine(left, top, left, bottom - 1, v, 1);
            return;
        }
        // Rows outside the bounds draw nothing.
        int32_t y0 = std::max(top, Bounds().top), y1 = std::min(bottom, Bounds().bottom);
        for (int32_t y = y0; y < y1; ++y)
            DrawLine(left, y, right - 1, y, v, 1);
        return;
    }
    DrawLine(left, top, right - 1, top, v, 1);
    DrawLine(right - 1, top + 1, right - 1, bottom - 1, v, 1);
    DrawLine(left, top + 1, left, bottom - 1, v, 1);
    // The bottom side leaves the corners to the vertical sides, since these lines may blend: with
    // left 0 and right 10 it runs from 1 to 8.
    DrawLine(left + 1, bottom - 1, right - 2, bottom - 1, v, 1);
}

void CPixMap::FillRectBackground(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    uint32_t v = PixelValueForColor(fBackColor);
    int32_t y0 = std::max(top, Bounds().top), y1 = std::min(bottom, Bounds().bottom);
    for (int32_t y = y0; y < y1; ++y)
        FillRowSpan(left, right - 1, y, v);
}

namespace {

// Applies f(colour&, coverage) to every pixel of the intersection of the pixmap and the mask.
template <typename F>
void ForEachUnderMask(CPixMap& pm, const CPixMap& mask, int complement, F f)
{
    // Pixmap and mask share one coordinate system. Pixels outside the mask's bounds are left alone
    // even with complement set, as the inversion applies to the coverage read inside the
    // intersection.
    PixRect r;
    if (pm.IsEmpty() || !IntersectPixRect(pm.Bounds(), mask.Bounds(), r))
        return;
    int32_t w = r.Width();
    std::vector<uint8_t> cov(static_cast<size_t>(w));
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = r.top; y < r.bottom; ++y) {
        ReadMaskCoverage(mask, r.left, y, w, cov.data());
        if (complement)
            for (uint8_t& c : cov)
                c = static_cast<uint8_t>(255 - c);
        // The row calls of the pixmap count from its top-left corner, while ReadMaskCoverage takes
        // shared coordinates.
        int32_t rx = r.left - pm.Bounds().left, ry = y - pm.Bounds().top;
        pm.ReadRowRGB(rx, ry, w, row.data());
        for (int32_t i = 0; i < w; ++i) {
            RGBAColor c(row[size_t(i)]);
            f(c, cov[size_t(i)]);
            row[size_t(i)] = c.value;
        }
        pm.WriteRowRGB(rx, ry, w, row.data());
    }
}

} // namespace

void CPixMap::FillUnderMask(const CPixMap* mask, int complement)
{
    // No mask means the whole pixmap, and complement is then ignored.
    if (!mask) {
        FillRectForeground(Bounds().left, Bounds().top, Bounds().right, Bounds().bottom, 0);
        return;
    }
    RGBAColor fore = fForeColor;
    ForEachUnderMask(*this, *mask, complement, [fore](RGBAColor& c, uint8_t k) { c.OverWithCoverage(fore, k); });
}

void CPixMap::EraseUnderMask(const CPixMap* mask, int complement)
{
    if (!mask) {
        if (!IsEmpty())
            FillWithWhite(uint32_t(Height()) * RowBytes(), IsAlphaChannel() ? 8 : Depth(), Data());
        return;
    }
    ForEachUnderMask(*this, *mask, complement, [](RGBAColor& c, uint8_t k) {
        if (k == 0)
            return;
        // Coverage is subtracted from the alpha, not multiplied: alpha 200 with coverage 50 leaves
        // 150 and the colour unchanged. The test keeps the subtraction from borrowing; at or above
        // the alpha, the pixel becomes transparent white.
        if (k < c.Alpha())
            c.value -= uint32_t(k) << 24;
        else
            c.value = kTransparentWhite;
    });
}

// Writes the source with the foreground colour laid over it through the mask. The pixels held here
// before do not take part in the result.
void CPixMap::CompositeMasked(const CPixMap& S, const CPixMap& M, const PixRect& rect)
{
    PixRect r;
    if (IsEmpty() || !IntersectPixRect(rect, Bounds(), r))
        return;
    int32_t w = r.Width();
    std::vector<uint8_t> m(static_cast<size_t>(w)), bytes(static_cast<size_t>(w));
    std::vector<uint32_t> row(static_cast<size_t>(w));
    uint32_t ink = PixelValueForColor(fForeColor);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        M.ReadRawRowBytes(r.left - M.Bounds().left, y - M.Bounds().top, w, m.data());
        int32_t rx = r.left - Bounds().left, ry = y - Bounds().top;
        if (Depth() == 1 && S.Depth() == 1) {
            S.ReadRowWithDefault(r.left - S.Bounds().left, y - S.Bounds().top, w, row.data(), 0);
            // One-bit pixels cannot be blended, so the mask is cut at half: 127 keeps the source
            // pixel and 128 gives ink.
            for (int32_t i = 0; i < w; ++i)
                bytes[size_t(i)] = m[size_t(i)] >= 128 ? uint8_t(ink) : uint8_t(row[size_t(i)]);
            WriteRowBytes(rx, ry, w, bytes.data());
            continue;
        }
        S.ReadRowRGB(r.left - S.Bounds().left, y - S.Bounds().top, w, row.data());
        for (int32_t i = 0; i < w; ++i) {
            RGBAColor c;
            c.SetOverWithOpacity(RGBAColor(row[size_t(i)]), fForeColor, m[size_t(i)]);
            row[size_t(i)] = c.value;
        }
        WriteRowRGB(rx, ry, w, row.data());
    }
}

// Returns the number of ink pixels and counts the blank rows and columns of the given rectangle,
// including its parts outside the bounds. For other depths, or without an overlap, all three
// results are 0.
int32_t CPixMap::ColumnInkMask(const PixRect& R, int32_t& blankColumns, int32_t& blankRows) const
{
    blankColumns = 0;
    blankRows = 0;
    PixRect r;
    if (Depth() != 1 || IsEmpty() || !IntersectPixRect(R, Bounds(), r))
        return 0;
    int32_t c0 = r.left - Bounds().left, c1 = r.right - 1 - Bounds().left;
    int32_t b0 = c0 >> 3, b1 = c1 >> 3;
    std::vector<uint8_t> acc(static_cast<size_t>(b1 - b0 + 1), 0);
    int32_t total = 0;
    // Rows outside the bounds hold no ink.
    blankRows = int32_t(std::min<int64_t>(int64_t(R.bottom) - R.top - r.Height(), INT32_MAX));
    for (int32_t y = r.top; y < r.bottom; ++y) {
        int32_t n = CountInkPixels(r.left, r.right - 1, y, true);
        if (n == 0) {
            ++blankRows;
            continue;
        }
        total += n;
        const uint8_t* row = RowPointer(y);
        for (int32_t b = b0; b <= b1; ++b)
            acc[size_t(b - b0)] |= row[b];
    }
    // The merged bytes start on a byte boundary, so the columns before c0 have to be skipped: with
    // c0 = 10 the first byte is 1 and counting starts at its bit 2.
    int32_t set = CountBitsInRange(acc.data(), c0 - b0 * 8, c1 - c0);
    blankColumns = int32_t(std::min<int64_t>(int64_t(R.right) - R.left - set, INT32_MAX));
    return total;
}

// Looks for the row where the ink count changes most sharply, below the first row that reaches the
// average. Fewer than 4 rows are too few to judge, and the bottom is returned.
int32_t CPixMap::FindBaselineRow(const PixRect& R) const
{
    int32_t n = R.bottom - R.top;
    if (n < 4)
        return R.bottom;
    std::vector<int64_t> c(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        c[size_t(i)] = CountInkPixels(R.left, R.right - 1, R.top + i, true);
    // Smoothing starts at 100 rows (w = 2) and reaches its widest at 150 (w = 3). It can run in
    // place because each average reads just its own row and later ones, which are still
    // unsmoothed.
    int32_t w = std::min(n / 50, 3);
    if (w >= 2)
        for (int32_t i = 0; i <= n - w - 1; ++i) {
            double s = 0;
            for (int32_t k = 0; k < w; ++k)
                s += double(c[size_t(i + k)]);
            c[size_t(i)] = int64_t(RoundHalfDown(s / w));
        }
    double m = 0;
    for (int64_t v : c)
        m += double(v);
    m /= n;
    int32_t i0 = n - 1;
    // Starting at the first row of at least average ink keeps the rise into that row out of the
    // comparison.
    for (int32_t i = 0; i < n; ++i)
        if (double(c[size_t(i)]) >= m) {
            i0 = i;
            break;
        }
    int64_t best = -1;
    int32_t answer = -1;
    for (int32_t j = i0 + 1; j < n; ++j) {
        int64_t jump = std::llabs(c[size_t(j)] - c[size_t(j - 1)]);
        // Changes in the upper third count for two thirds: a jump of 30 is rated 20.
        if (j < n / 3)
            jump = 2 * jump / 3;
        // Of equal jumps the lowest row wins. On blank input every jump is 0, so the answer is the
        // last row.
        if (jump >= best) {
            best = jump;
            answer = j;
        }
    }
    // If the last row holds more than twice the best jump, the ink runs on to the edge and the
    // bottom itself is the answer. This also covers a search that had no rows left, where best is
    // still -1.
    if (c[size_t(n - 1)] > 2 * std::max<int64_t>(best, 0))
        answer = n;
    return R.top + answer;
}
