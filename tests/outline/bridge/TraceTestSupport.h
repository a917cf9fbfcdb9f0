#pragma once
// Helpers of the smooth-tracing tests: an outline flattened into rings of
// points, how far a ring turns against itself, the pixels in which a traced
// and rasterised outline differs from its bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/STracingOptions.h"
#include "pixmap/CPixMap.h"

namespace tracetest {

struct Vec
{
    double x = 0, y = 0;
};
inline Vec operator-(Vec a, Vec b)
{
    return Vec{a.x - b.x, a.y - b.y};
}
inline double Cross(Vec a, Vec b)
{
    return a.x * b.y - a.y * b.x;
}
inline double Length(Vec a)
{
    return std::hypot(a.x, a.y);
}

// One closed contour of a traced outline: its flattened points, curves cut
// into 32 chords each.
using Ring = std::vector<Vec>;

inline std::vector<Ring> Flatten(const COutlineContour& c)
{
    std::vector<Ring> rings;
    const std::vector<SOutlinePoint>& pts = c.Points();
    for (size_t i = 0; i < pts.size(); ++i) {
        const SOutlinePoint& p = pts[i];
        const Vec end{double(p.x), double(p.y)};
        if (p.type == kOutlineMove || rings.empty()) {
            rings.push_back(Ring{end});
        } else if (p.type == kOutlineCurve && i + 2 < pts.size()) {
            const Vec a = rings.back().back();
            const Vec c1{double(pts[i + 1].x), double(pts[i + 1].y)},
                c2{double(pts[i + 2].x), double(pts[i + 2].y)};
            for (int k = 1; k <= 32; ++k) {
                const double t = k / 32.0, u = 1 - t;
                rings.back().push_back(
                    Vec{u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x,
                        u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y});
            }
            i += 2;
        } else {
            rings.back().push_back(end);
        }
    }
    // Closed rings end on their first point; drop repeated points.
    for (Ring& r : rings) {
        Ring clean;
        for (const Vec& v : r)
            if (clean.empty() || Length(v - clean.back()) > 1e-9)
                clean.push_back(v);
        while (clean.size() > 1 && Length(clean.back() - clean.front()) < 1e-9)
            clean.pop_back();
        r = clean;
    }
    return rings;
}

inline double SignedArea(const Ring& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i)
        a += Cross(r[i], r[(i + 1) % r.size()]);
    return a / 2;
}

// How far the ring turns against its own direction: the largest turn, in
// degrees, between successive chords that goes the other way than the
// ring's orientation (0 for a convex ring), and the total of such turns.
struct Turning
{
    double worst = 0;
    double total = 0;
    size_t at = 0;
};

inline Turning ReverseTurning(const Ring& r)
{
    Turning t;
    const double sense = SignedArea(r) > 0 ? 1.0 : -1.0;
    const size_t n = r.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec a = r[(i + n - 1) % n], b = r[i], c = r[(i + 1) % n];
        const Vec u = b - a, v = c - b;
        const double angle = std::atan2(Cross(u, v), u.x * v.x + u.y * v.y) * 180.0 / M_PI * sense;
        if (angle < 0) {
            t.total -= angle;
            if (-angle > t.worst) {
                t.worst = -angle;
                t.at = i;
            }
        }
    }
    return t;
}

inline std::string Describe(const COutlineContour& c)
{
    std::ostringstream s;
    for (const SOutlinePoint& p : c.Points())
        s << "[" << int(p.type) << " " << p.x << "," << p.y << "] ";
    return s.str();
}

inline uint32_t InkAt(const CPixMap* pix, int32_t x, int32_t y)
{
    if (pix == nullptr || pix->IsEmpty())
        return 0;
    const PixRect& b = pix->Bounds();
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
        return 0;
    return pix->GetPixel(x, y) != 0 ? 1 : 0;
}

// The pixels in which the two bitmaps differ, as rows of text ('+' only in
// the traced one, '-' only in the source, '#' both).
inline int32_t Differing(const CPixMap& source, const CPixMap* traced, std::string* picture)
{
    PixRect r = source.Bounds();
    if (traced != nullptr && !traced->IsEmpty()) {
        const PixRect& t = traced->Bounds();
        r = PixRect{std::min(r.left, t.left), std::min(r.top, t.top), std::max(r.right, t.right),
                    std::max(r.bottom, t.bottom)};
    }
    int32_t differing = 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t a = InkAt(&source, x, y), b = InkAt(traced, x, y);
            differing += a != b ? 1 : 0;
            if (picture)
                *picture += a && b ? '#' : a ? '-' : b ? '+' : '.';
        }
        if (picture)
            *picture += '\n';
    }
    return differing;
}

struct Traced
{
    COutlineContour outline;
    std::vector<Ring> rings;
    int32_t differing = 0;
    std::string picture;
};

inline void TraceAndRasterise(const CPixMap& source, int32_t ppm, Traced& t)
{
    const STracingOptions defaults;
    ASSERT_TRUE(t.outline.TraceSmooth(source, ppm, ppm, 1000.0, defaults, true));
    CBlackWhiteRasterizer mono;
    std::unique_ptr<CPixMap> back(t.outline.Render(ppm, ppm, 0, &mono, true, 0));
    t.differing = Differing(source, back.get(), &t.picture);
    t.rings = Flatten(t.outline);
}

// A 1-bit pixmap of the pixels whose centres (x + 0.5, y + 0.5) satisfy the
// test, in a w x h box at (10, -20).
template <typename Inside> std::unique_ptr<CPixMap> Shape(int32_t w, int32_t h, Inside inside)
{
    auto pix = std::make_unique<CPixMap>(PixRect{10, -20, 10 + w, -20 + h}, 1, nullptr, 0, nullptr, false);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pix->SetPixel(10 + x, -20 + y, inside(x + 0.5, y + 0.5) ? 1 : 0);
    return pix;
}

// The most a traced contour of a convex bitmap may turn against itself, in
// degrees over the whole contour (the rounding of its points to whole units).
inline constexpr double kMostReverseTurning = 1.0;

} // namespace tracetest
