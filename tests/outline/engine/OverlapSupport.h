/*
 * Feeds polygons to the overlap remover and turns its result into forms that tests can compare.
 * Feed plays the walk's callbacks by hand, and after the removal Rings walks the kept loops
 * through RingRecorder, which flattens curves into rings of points. Those rings go on to
 * TwiceArea, to RingsText for the external scripts, or to Raster for FreeType's pixels.
 * AreaRecorder takes the same walk but integrates lines and curves directly, so its area has no
 * flattening error. Rings are implicitly closed: the last point joins the first.
 */
#pragma once
// Helpers of the overlap removal tests: polygons walked into a remover and
// the result written down as flattened rings.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "outline/engine/CONTOUR.h"
#include "outline/engine/OVERLAP.h"
#include "outline/engine/SIMPLE_ITERATOR.h"

namespace overlaptest {

using Ring = std::vector<LPOINT>;

// Writes down every contour as the points it passes, curves flattened.
class RingRecorder : public CONTOUR_ITERATOR
{
public:
    std::vector<Ring> rings;
    // Counts quadratic and cubic segments alike; Begin clears the rings but leaves this count
    // running.
    int32_t curves = 0;

    void Begin() override { rings.clear(); }
    void MoveTo(LPOINT p, int32_t) override { rings.push_back(Ring{p}); }
    void QuadTo(const SHORTSPLINE& s, int32_t) override
    {
        ++curves;
        // Quadratics arrive in doubled coordinates, which can hold the half-unit midpoints between
        // control points; halving brings them back to the units of the other callbacks.
        const SHORTSPLINE h = s.Halved();
        Add(h.start);
        LPOINT pts[kFlattenMaxPoints + 1];
        const int32_t n = h.Flatten(pts, kFlattenMaxPoints);
        for (int32_t i = 0; i < n; ++i)
            Add(pts[i]);
        Add(h.end);
    }
    void CurveTo(const CURVE& c) override
    {
        ++curves;
        // Start and end are added around the flattened points whether or not Flatten yields them
        // too, since Add drops a point equal to the one before it.
        Add(c.start);
        LPOINT pts[kFlattenMaxPoints + 1];
        const int32_t n = c.Flatten(pts, kFlattenMaxPoints);
        for (int32_t i = 0; i < n; ++i)
            Add(pts[i]);
        Add(c.end);
    }
    void LineSegment(const VECTOR& v) override
    {
        Add(v.start);
        Add(v.end);
    }
    void LineTo(LPOINT p) override { Add(p); }
    // Nothing to add: users of a ring join its last point to the first themselves.
    void CloseContour() override {}
    void End() override {}

private:
    void Add(LPOINT p)
    {
        // Lets a walk that draws before any MoveTo still be recorded.
        if (rings.empty())
            rings.push_back(Ring{});
        Ring& r = rings.back();
        if (r.empty() || r.back().x != p.x || r.back().y != p.y)
            r.push_back(p);
    }
};

// Twice the signed area (counter-clockwise positive).
inline int64_t TwiceArea(const Ring& r)
{
    // The shoelace sum, in 64 bits because coordinates near a million give products near 10^12. A
    // counter-clockwise square of side 10 at the origin gives 0 + 100 + 100 + 0 = 200.
    int64_t s = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const LPOINT a = r[i], b = r[(i + 1) % r.size()];
        s += int64_t{a.x} * b.y - int64_t{a.y} * b.x;
    }
    return s;
}

// Loops of opposite direction subtract, so a clockwise hole reduces the total of its
// counter-clockwise outer loop.
inline int64_t TwiceArea(const std::vector<Ring>& rings)
{
    int64_t s = 0;
    for (const Ring& r : rings)
        s += TwiceArea(r);
    return s;
}

// Walks line polygons into a remover as closed contours.
inline void Feed(OVERLAP& o, const std::vector<Ring>& polygons)
{
    o.Begin();
    for (const Ring& r : polygons) {
        if (r.empty())
            continue;
        o.MoveTo(r[0], 0);
        // Only the edges between listed points are drawn here; the edge back to the first point is
        // left to CloseContour.
        for (size_t i = 1; i < r.size(); ++i)
            o.LineTo(r[i]);
        o.CloseContour();
    }
    o.End();
}

inline std::vector<Ring> Rings(const OLGLYPH& g)
{
    RingRecorder rec;
    g.Walk(&rec);
    return rec.rings;
}

inline Ring Square(int32_t x, int32_t y, int32_t size, bool clockwise = false)
{
    Ring r{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    // Reverses the direction but keeps the same first corner.
    if (clockwise)
        return Ring{r[0], r[3], r[2], r[1]};
    return r;
}

// The text form the comparison scripts read: one ring a line, "x,y x,y ...".
inline std::string RingsText(const std::vector<Ring>& rings)
{
    std::ostringstream out;
    for (const Ring& r : rings) {
        for (size_t i = 0; i < r.size(); ++i)
            out << (i != 0 ? " " : "") << r[i].x << ',' << r[i].y;
        out << '\n';
    }
    return out.str();
}

// The pixels FreeType fills for the rings (one unit = 1/8 pixel), under either rule.
inline std::vector<uint8_t> Raster(const std::vector<Ring>& rings, bool evenOdd, int32_t& width, int32_t& height)
{
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    int32_t points = 0;
    for (const Ring& r : rings)
        points += static_cast<int32_t>(r.size());
    FT_Outline outline{};
    FT_Outline_New(lib, static_cast<FT_UInt>(points), static_cast<FT_Int>(rings.size()), &outline);
    // Start values that any point replaces; the rings must hold at least one point for the box to
    // be meaningful.
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const Ring& r : rings)
        for (LPOINT p : r) {
            minX = std::min<int64_t>(minX, p.x);
            minY = std::min<int64_t>(minY, p.y);
            maxX = std::max<int64_t>(maxX, p.x);
            maxY = std::max<int64_t>(maxY, p.y);
        }
    // Scale so that the outline spans at most about 400 pixels.
    const double span = std::max<double>(1, std::max(maxX - minX, maxY - minY));
    // FreeType takes 1/64 pixel units, so a factor of 8 makes one unit 1/8 pixel. Beyond a span of
    // 3200 the second term is smaller and takes over: a span of 6400 gives a factor of 4, again
    // 400 pixels.
    const double scale = std::min(8.0, 400.0 * 64.0 / span);
    int32_t k = 0, c = 0;
    for (const Ring& r : rings) {
        for (LPOINT p : r) {
            // Moving the box's lower left corner to zero puts the outline inside the bitmap and
            // keeps far-out coordinates small.
            outline.points[k].x = static_cast<FT_Pos>(std::lround((p.x - minX) * scale));
            outline.points[k].y = static_cast<FT_Pos>(std::lround((p.y - minY) * scale));
            outline.tags[k] = FT_CURVE_TAG_ON;
            ++k;
        }
        // FreeType wants the index of each contour's last point: rings of 4 and 3 points give 3
        // and 6.
        outline.contours[c++] = static_cast<short>(k - 1);
    }
    outline.flags = FT_OUTLINE_OWNER | (evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : 0); // the owner flag frees the arrays
    // The division truncates, so the extra 2 covers the partial pixel and leaves a margin: 100
    // units at factor 8 are 12.5 pixels, giving a width of 14.
    width = static_cast<int32_t>((maxX - minX) * scale / 64) + 2;
    height = static_cast<int32_t>((maxY - minY) * scale / 64) + 2;
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(height);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.pitch = width;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    // The vector starts zeroed, which matters because FreeType draws onto the bitmap without
    // clearing it.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    bitmap.buffer = pixels.data();
    FT_Outline_Get_Bitmap(lib, &outline, &bitmap);
    // The outline's arrays came from this library's memory manager, so they are released before
    // the library.
    FT_Outline_Done(lib, &outline);
    FT_Done_FreeType(lib);
    return pixels;
}

// The exact signed area of what a walk reports (counter-clockwise positive).
class AreaRecorder : public CONTOUR_ITERATOR
{
public:
    // Grows by the integral of x dy - y dx along the path, which is twice the enclosed area once
    // every contour is closed. It is not reset by Begin, so use a new recorder for each walk.
    double twice = 0;

    void Begin() override {}
    void MoveTo(LPOINT p, int32_t) override { start = current = ToD(p); }
    void QuadTo(const SHORTSPLINE& s, int32_t) override
    {
        const DPOINT a{s.start.x / 2.0, s.start.y / 2.0}, c{s.control.x / 2.0, s.control.y / 2.0},
            e{s.end.x / 2.0, s.end.y / 2.0};
        // Joins the curve to the current point; if the path is already there, this adds zero.
        LineTo(a);
        // The exact integral for a quadratic. With a = (0,0), c = (3,0) and e = (3,3) it gives 2 *
        // 9 / 3 = 6.
        twice += (2 * X(a, c) + X(a, e) + 2 * X(c, e)) / 3;
        current = e;
    }
    void CurveTo(const CURVE& k) override
    {
        const DPOINT a = ToD(k.start), b = ToD(k.control1), c = ToD(k.control2), d = ToD(k.end);
        LineTo(a);
        // The exact integral for a cubic. If the controls divide a straight line into thirds, the
        // terms add up to 10 * X(a, d) / 10, the same as for a line.
        twice += (6 * X(a, b) + 3 * X(a, c) + X(a, d) + 3 * X(b, c) + 3 * X(b, d) + 6 * X(c, d)) / 10;
        current = d;
    }
    void LineSegment(const VECTOR& v) override
    {
        LineTo(ToD(v.start));
        LineTo(ToD(v.end));
    }
    void LineTo(LPOINT p) override { LineTo(ToD(p)); }
    // Adds the closing edge, without which the sum would depend on where the origin lies.
    void CloseContour() override { LineTo(start); }
    void End() override {}

private:
    DPOINT start, current;
    static DPOINT ToD(LPOINT p) { return DPOINT{double(p.x), double(p.y)}; }
    static double X(DPOINT a, DPOINT b) { return a.x * b.y - a.y * b.x; }
    void LineTo(DPOINT p)
    {
        twice += X(current, p);
        current = p;
    }
};

} // namespace overlaptest
