#pragma once
// Fitting cubics to a run of digitised points (chord-length parameters, a
// least-squares solve along the end tangents, Newton refinement, splitting
// at the worst point) and merging two adjacent cubics into one.
#include <cstdint>
#include <vector>

#include "outline/engine/CONTOUR_ITERATOR.h"
#include "outline/engine/CURVEFITTER.h"

inline double BezierB0(double t) { return (1 - t) * (1 - t) * (1 - t); }
inline double BezierB1(double t) { return 3 * t * (1 - t) * (1 - t); }
inline double BezierB2(double t) { return 3 * t * t * (1 - t); }
inline double BezierB3(double t) { return t * t * t; }
inline DPOINT DPointAdd(DPOINT a, DPOINT b) { return Add(a, b); }
DPOINT NormalizeIntVector(LPOINT v);
DPOINT DPointScaleTo(DPOINT v, double length);
// The point at t of the Bézier curve of the degree (degree + 1 points).
DPOINT BezierPoint(int32_t degree, const DPOINT* points, double t);
DPOINT LeftTangent(const DPOINT* points, int32_t i);
DPOINT RightTangent(const DPOINT* points, int32_t i);
DPOINT CenterTangent(const DPOINT* points, int32_t i);
std::vector<double> ChordLengthParams(const DPOINT* points, int32_t first, int32_t last);
DCURVE FitGenerateBezier(const DPOINT* points, int32_t first, int32_t last, const std::vector<double>& u, DPOINT t1,
                         DPOINT t2);
// The largest squared distance of the run from the cubic; split receives its point.
double FitMaxError(const DPOINT* points, int32_t first, int32_t last, const DCURVE& cubic, const std::vector<double>& u,
                   int32_t& split);
double FitNewtonRoot(const DCURVE& cubic, DPOINT point, double u);
std::vector<double> FitReparameterize(const DPOINT* points, int32_t first, int32_t last, const std::vector<double>& u,
                                      const DCURVE& cubic);
// Fits points[first..last] between the tangents; error is a squared distance.
void FitCubicRun(const DPOINT* points, int32_t first, int32_t last, DPOINT t1, DPOINT t2, double error,
                 CONTOUR_ITERATOR* receiver);
void FitPointRun(const DPOINT* points, int32_t count, double error, CONTOUR_ITERATOR* receiver);
// 1 when one cubic (written to out) follows both a and b closely enough.
int32_t MergeCurves(const CURVE& a, const CURVE& b, CURVE& out, bool keepStart, bool keepEnd);
