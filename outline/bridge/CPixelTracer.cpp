/*
 * Turns the set bits of a 1-bit bitmap into closed outlines that run along pixel borders. Trace
 * collects the horizontal and the vertical border edges separately, each list sorted by line and
 * start, and JoinEdges then walks from one list to the other, since each edge ends where one of
 * the other direction starts. Edges are marked as used by writing -1 over their ends, so a walk
 * consumes the lists and stops on reaching a record with nothing left. Points go out through the
 * virtual MoveTo and LineTo, which the derived tracer here turns into contour segments.
 */
#include "outline/bridge/CPixelTracer.h"

#include <algorithm>
#include <vector>

#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"

int32_t FindNextSetBit(int32_t p, const uint8_t* row, int32_t width)
{
    int32_t i = p < 0 ? 0 : p + 1;
    while (i < width) {
        // Skips a zero byte at once when it lies wholly inside the width. With width 12 and bytes
        // 00 40, a search from -1 jumps to bit 8, tests single bits from there and returns 9.
        if ((i & 7) == 0 && width - i >= 8 && row[i >> 3] == 0) {
            i += 8;
            continue;
        }
        if (row[i >> 3] & (0x80 >> (i & 7)))
            return i;
        ++i;
    }
    return -1;
}

// Both the sorts and the binary search in JoinEdges depend on this order. The ends are left out of
// it, so records with one start become neighbours and using up an edge does not disturb the
// sorting.
bool CompareEdgeStarts(const SPixelEdge& a, const SPixelEdge& b)
{
    if (a.line != b.line)
        return a.line < b.line;
    return a.from < b.from;
}

static int32_t Sign(int32_t v)
{
    return (v > 0) - (v < 0);
}

// With a null array this only counts, two records for each run of set bits, and that count is the
// same for both directions. With an array it needs room for that many and returns the number left
// after cancelling and pairing.
int32_t CPixelTracer::CollectEdges(SPixelEdge* edges, bool horizontal) const
{
    int32_t n = 0;
    for (int32_t y = 0; y < fHeight; ++y) {
        const uint8_t* row = fData + static_cast<size_t>(y) * static_cast<size_t>(fRowBytes);
        int32_t c = FindNextSetBit(-1, row, fWidth);
        while (c >= 0) {
            int32_t b = c;
            int32_t next = FindNextSetBit(b, row, fWidth);
            while (next >= 0 && next == b + 1) {
                b = next;
                next = FindNextSetBit(b, row, fWidth);
            }
            if (edges != nullptr) {
                SPixelEdge& e1 = edges[n];
                SPixelEdge& e2 = edges[n + 1];
                if (horizontal) {
                    e1 = {static_cast<int16_t>(y), static_cast<int16_t>(c), static_cast<int16_t>(b + 1), -1};
                    e2 = {static_cast<int16_t>(y + 1), static_cast<int16_t>(b + 1), static_cast<int16_t>(c), -1};
                } else {
                    e1 = {static_cast<int16_t>(c), static_cast<int16_t>(y + 1), static_cast<int16_t>(y), -1};
                    e2 = {static_cast<int16_t>(b + 1), static_cast<int16_t>(y), static_cast<int16_t>(y + 1), -1};
                }
            }
            n += 2;
            c = next;
        }
    }
    if (edges == nullptr || n == 0)
        return n;

    // Cancel opposite steps line by line.
    std::sort(edges, edges + n, CompareEdgeStarts);
    // One counter per unit step along a line. Two set pixels, one above the other, add -1 and +1
    // to the same step of their common line; the sum 0 means an inner border, which yields no
    // edge.
    const int32_t steps = (horizontal ? fWidth : fHeight) + 1;
    std::vector<int8_t> buffer(static_cast<size_t>(steps));
    std::vector<SPixelEdge> merged;
    int32_t i = 0;
    while (i < n) {
        const int16_t line = edges[i].line;
        std::fill(buffer.begin(), buffer.end(), int8_t(0));
        int32_t j = i;
        for (; j < n && edges[j].line == line; ++j) {
            const int32_t from = edges[j].from;
            const int32_t to = edges[j].to;
            const int8_t d = from < to ? 1 : -1;
            const int32_t lo = std::min(from, to);
            const int32_t hi = std::max(from, to);
            for (int32_t s = lo; s < hi; ++s) {
                int32_t v = buffer[static_cast<size_t>(s)] + d;
                buffer[static_cast<size_t>(s)] = static_cast<int8_t>(std::clamp(v, -1, 1));
            }
        }
        int32_t s = 0;
        while (s < steps) {
            const int8_t v = buffer[static_cast<size_t>(s)];
            if (v == 0) {
                ++s;
                continue;
            }
            int32_t e = s;
            while (e < steps && buffer[static_cast<size_t>(e)] == v)
                ++e;
            SPixelEdge r;
            r.line = line;
            // The sign carries the direction, so a negative run starts at its high end. Counters
            // -1, +1 in steps 0 and 1 become the edges 1 to 0 and 1 to 2, which both start at 1.
            r.from = static_cast<int16_t>(v > 0 ? s : e);
            r.to = static_cast<int16_t>(v > 0 ? e : s);
            r.alt = -1;
            merged.push_back(r);
            s = e;
        }
        i = j;
    }

    // A line yields no more runs than it had records.
    const int32_t out = static_cast<int32_t>(std::min(merged.size(), static_cast<size_t>(n)));
    std::copy(merged.begin(), merged.begin() + out, edges);

    // Pair the records that start at one point (diagonal touches).
    std::sort(edges, edges + out, CompareEdgeStarts);
    int32_t count = 0;
    for (int32_t k = 0; k < out; ++k) {
        // Two edges from one start share a record, in to and alt. std::sort gives no fixed order
        // to equal starts, so either direction may be in to, and JoinEdges works it out from the
        // values.
        if (count > 0 && edges[count - 1].line == edges[k].line && edges[count - 1].from == edges[k].from &&
            edges[count - 1].alt == -1) {
            edges[count - 1].alt = edges[k].to;
            continue;
        }
        edges[count++] = edges[k];
    }
    return count;
}

void CPixelTracer::Trace(double sx, double sy, int16_t ox, int16_t oy)
{
    if (fData == nullptr || fWidth <= 0 || fHeight <= 0 || fWidth > kMaxTraceExtent || fHeight > kMaxTraceExtent ||
        fRowBytes < (fWidth + 7) / 8)
        return;
    // The unmerged count sizes both arrays, because each pass first writes all its records and
    // only then cancels. A blank bitmap stops here.
    const int32_t n = CollectEdges(nullptr, true);
    if (n <= 0)
        return;
    std::vector<SPixelEdge> h(static_cast<size_t>(n));
    std::vector<SPixelEdge> v(static_cast<size_t>(n));
    const int32_t hCount = CollectEdges(h.data(), true);
    const int32_t vCount = CollectEdges(v.data(), false);
    if (hCount > 0 || vCount > 0) {
        Reserve(hCount + vCount);
        JoinEdges(h.data(), hCount, v.data(), vCount, sx, sy, ox, oy);
    }
}

void CPixelTracer::JoinEdges(SPixelEdge* h, int32_t hCount, SPixelEdge* v, int32_t vCount, double sx, double sy,
                             int16_t ox, int16_t oy)
{
    struct SPt
    {
        int32_t x, y;
    };
    // The offset is added before scaling, so a lattice corner rounds to the same point in
    // whichever outline it occurs.
    auto convert = [&](int32_t x, int32_t y) {
        return SPt{RoundHalfDownToInt(sx * (x + ox)), RoundHalfDownToInt(sy * (y + oy))};
    };
    auto find = [](SPixelEdge* edges, int32_t count, int32_t line, int32_t from) -> SPixelEdge* {
        SPixelEdge key;
        key.line = static_cast<int16_t>(line);
        key.from = static_cast<int16_t>(from);
        SPixelEdge* it = std::lower_bound(edges, edges + count, key, CompareEdgeStarts);
        if (it != edges + count && it->line == key.line && it->from == key.from)
            return it;
        return nullptr;
    };

    std::vector<SPt> points;
    for (int32_t i = 0; i < hCount; ++i) {
        SPixelEdge& start = h[i];
        // A walk starts only at a record with exactly one edge left. Where two remain, the corner
        // is a diagonal touch and is left to walks that arrive there from another edge.
        if (start.to != -1 && start.alt == -1) {
        } else if (start.to == -1 && start.alt != -1) {
            start.to = start.alt;
            start.alt = -1;
        } else {
            continue;
        }
        bool curHorizontal = true;
        int32_t curLine = start.line;
        int32_t curFrom = start.from;
        int32_t curTo = start.to;
        start.to = -1;
        points.clear();
        points.push_back(convert(start.from, start.line));
        int32_t d0 = 0;
        bool first = true;
        // Each step uses one edge (a record holds two at most), so the walk
        // ends within 2 * (hCount + vCount) steps.
        const int64_t limit = 2 * (int64_t{hCount} + vCount);
        for (int64_t guard = 0; guard <= limit; ++guard) {
            points.push_back(curHorizontal ? convert(curTo, curLine) : convert(curLine, curTo));
            const int32_t dp = Sign(curTo - curFrom);
            if (first) {
                d0 = dp;
                first = false;
            }
            // The end of the current edge is the start of the next, with line and position
            // changing roles, so both searches take the same arguments. For a single pixel at (0,
            // 0) the walk visits (1, 0), (1, 1), (0, 1) and (0, 0), then finds the start record
            // used up and stops.
            SPixelEdge* next = curHorizontal ? find(v, vCount, curTo, curLine) : find(h, hCount, curTo, curLine);
            if (next == nullptr || (next->to == -1 && next->alt == -1))
                break;
            int32_t taken;
            if (next->to == -1) {
                taken = next->alt;
                next->alt = -1;
            } else if (next->alt == -1) {
                taken = next->to;
                next->to = -1;
            } else {
                // At a diagonal touch d0 cancels out: to is taken exactly when g equals dp, which
                // is a left turn as seen on the bitmap. Pixels (0, 0) and (1, 1) therefore share
                // one outline: coming down to corner (1, 1), the walk goes right along the second
                // pixel's top and returns to the first later.
                const int32_t f = Sign(next->to - next->from);
                const int32_t g = curHorizontal ? -f : f; // next is vertical after a horizontal segment
                const int32_t expected = d0 == dp ? g : -g;
                if (d0 != expected) {
                    taken = next->alt;
                    next->alt = -1;
                } else {
                    taken = next->to;
                    next->to = -1;
                }
            }
            curHorizontal = !curHorizontal;
            curLine = next->line;
            curFrom = next->from;
            curTo = taken;
        }
        MoveTo(points[0].x, points[0].y);
        // The last point repeats the first, which closes the outline without a separate closing
        // call.
        for (size_t k = 1; k < points.size(); ++k)
            LineTo(points[k].x, points[k].y);
    }
}

void COCPixelTracer::MoveTo(int32_t x, int32_t y)
{
    SIntPoint p{x, y};
    fTarget->AddSegment(kOutlineMove, &p);
}

void COCPixelTracer::LineTo(int32_t x, int32_t y)
{
    SIntPoint p{x, y};
    fTarget->AddSegment(kOutlineLine, &p);
}

void COCPixelTracer::Reserve(int32_t n)
{
    // n counts only what is to come, so the points already in the target are added.
    fTarget->Reserve(fTarget->GetPointCount() + n);
}
