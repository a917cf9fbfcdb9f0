#pragma once
// Helpers of the overlap removal tests: polygons walked into a remover and
// the result written down as flattened rings.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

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
    int32_t curves = 0;

    void Begin() override { rings.clear(); }
    void MoveTo(LPOINT p, int32_t) override { rings.push_back(Ring{p}); }
    void QuadTo(const SHORTSPLINE& s, int32_t) override
    {
        ++curves;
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
    void CloseContour() override {}
    void End() override {}

private:
    void Add(LPOINT p)
    {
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
    int64_t s = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const LPOINT a = r[i], b = r[(i + 1) % r.size()];
        s += int64_t{a.x} * b.y - int64_t{a.y} * b.x;
    }
    return s;
}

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

} // namespace overlaptest
