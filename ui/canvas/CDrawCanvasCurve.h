#pragma once
// The cubic and quadratic curve arithmetic the canvas draws with: evaluation,
// sub-curves, monotone pieces and the exact-integer flattening into a short
// polyline.
#include <cstdint>
#include <functional>

#include "outline/engine/Geometry.h"

struct CanvasCurve
{
    LPOINT p[4]{}; // start, control 1, control 2, end

    CanvasCurve() = default;
    CanvasCurve(LPOINT start, LPOINT c1, LPOINT c2, LPOINT end) : p{start, c1, c2, end} {}

    // The cubic at t (Bernstein form, doubles).
    DPOINT PointAt(double t) const;
    // The part between two parameters, points rounded; t0 == t1 gives that
    // one point four times.
    CanvasCurve SubCurve(double t0, double t1) const;
    // Calls back (t0, t1) for each piece monotone in x (axes bit 1) and y
    // (axes bit 2), in increasing order; (0, 1) when there is no cut.
    void ForEachMonotonePiece(const std::function<void(double, double)>& piece, int32_t axes) const;
    // Line points after the start, at most 40; the last is the end point.
    // Returns the count written.
    int32_t Flatten(LPOINT* points, int32_t maxSteps) const;
    bool IsTooLarge() const;
};

struct CanvasQuadCurve
{
    LPOINT start{}, control{}, end{};

    // The same curve as a cubic with controls (start + 2 control) / 3 and
    // (end + 2 control) / 3, divided per coordinate in integers.
    CanvasCurve ToCubic() const;
    int32_t Flatten(LPOINT* points, int32_t maxSteps) const { return ToCubic().Flatten(points, maxSteps); }
};

// The most points a flattening writes.
constexpr int32_t kCanvasFlattenMax = 40;
