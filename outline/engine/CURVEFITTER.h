#pragma once
// Turns an outline given as a quadratic B-spline (on-curve points and runs
// of off-curve points with implied midpoints) into cubics: each run between
// two on-curve points becomes as few cubics as a fixed tolerance allows,
// sent to a receiving iterator.
#include <cstdint>

#include "outline/engine/CONTOUR_ITERATOR.h"

// A cubic in doubles.
struct DCURVE
{
    DPOINT p0, c1, c2, p3;

    static DCURVE FromCurve(const CURVE& c)
    {
        return DCURVE{ToDouble(c.start), ToDouble(c.control1), ToDouble(c.control2), ToDouble(c.end)};
    }
    DPOINT PointAt(double t) const;
    // The part between parameters a and b, by blossoming.
    DCURVE Piece(double a, double b) const;
};

// Whether the part of the cubic between a and b lies within the tolerance of
// the quadratic piece S, C, E (squared distances at most 3).
bool PieceFits(const DCURVE& cubic, double a, double b, DPOINT S, DPOINT C, DPOINT E);
// The same test with the limit 2.
bool QuadFitsCubic(const DCURVE& cubic, double a, double b, DPOINT S, DPOINT C, DPOINT E);

struct CURVEFITTER
{
    LPOINT start;
    CONTOUR_ITERATOR* receiver = nullptr;
    LPOINT* points = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    static constexpr int32_t kStep = 256;
    static constexpr int32_t kMaxPoints = 0x1FFFFFFF;

    CURVEFITTER() { Init(); }
    explicit CURVEFITTER(CONTOUR_ITERATOR* r) : receiver(r) { Init(); }
    ~CURVEFITTER() { Free(); }
    CURVEFITTER(const CURVEFITTER&) = delete;
    CURVEFITTER& operator=(const CURVEFITTER&) = delete;

    void Init();
    // Room for 256 more points; throws 10004 at the limit, 10001 without memory.
    void Grow();
    void Start(LPOINT p, int32_t flag);
    // An off-curve point joins the run; an on-curve point finishes it.
    void AddPoint(LPOINT p, int32_t onCurve);
    void Finish();
    void Free();

private:
    bool FitCheck(const CURVE& cubic, const LPOINT* run, int32_t n) const;
    bool FitThree(const LPOINT* run);
    bool FitLeastSquares(const LPOINT* run, int32_t n);
    void FitSplit(const LPOINT* run, int32_t n);
    void FinishRun(LPOINT end);
};
