#pragma once
// Cubic to quadratic conversion: a cubic is replaced by quadratic pieces
// within a fixed tolerance, reported as off-curve and on-curve points to a
// spline receiver.
#include <cstdint>

#include "outline/engine/CURVE.h"

// The turning terms of a cubic: with A = c1 − p0, B = c2 − 2·c1 + p0 and
// C = p3 − 3·c2 + 3·c1 − p0: B × C, C × A and A × B.
struct CURVETERMS
{
    double first = 0;
    double second = 0;
    double third = 0;

    explicit CURVETERMS(const CURVE& c) { c.InflectionCoefficients(first, second, third); }
    bool IsZero() const { return first == 0 && second == 0 && third == 0; }
    bool HasDoubleRoot() const { return 4 * first * third == second * second; }
};

// The most quadratic pieces one cubic becomes.
constexpr int32_t kMaxQuadPieces = 10;

// The control points of the one-, two- and n-piece approximations (room for
// kMaxQuadPieces points); each answers 1 when the approximation fits.
int32_t OneQuadControl(const CURVE& c, LPOINT* out);
int32_t TwoQuadControls(const CURVE& c, LPOINT* out);
int32_t QuadControls(const CURVE& c, int32_t n, LPOINT* out);

class TO_BSPLINE
{
public:
    LPOINT last;

    virtual ~TO_BSPLINE() = default;
    // One point of the quadratic output, on-curve (1) or off-curve (0).
    virtual void AddPoint(LPOINT p, int32_t onCurve) = 0;
    // One point in every master.
    virtual void AddPoints(const LPOINT*, int32_t, int32_t) {}

    void Start(const CURVE& c);
    void LineTo(LPOINT p);
    void LineSegment(const VECTOR& v);
    void CurveTo(const CURVE& c);
    // The cubics of count masters converted together into the same number of points.
    void CurveToMM(const CURVE* curves, int32_t count);

    int32_t TryOneQuad(const CURVE& c);
    int32_t TryTwoQuads(const CURVE& c);
    int32_t TryQuads(const CURVE& c, int32_t n);

private:
    void SendOn(LPOINT p)
    {
        AddPoint(p, 1);
        last = p;
    }
};
