// Curve fitting of the runs of smooth edges of one analysed polygon, and
// the emission of the finished contour into the finder's output.
#include <cmath>
#include <memory>
#include <vector>

#include "outline/bridge/ContourFinder.h"
#include "outline/engine/CONTOUR.h"

namespace {

FVEC Pt(const RECORD* r) { return FVEC{r->x, r->y}; }
FVEC Sub(FVEC a, FVEC b) { return FVEC{a.x - b.x, a.y - b.y}; }
FVEC Add(FVEC a, FVEC b) { return FVEC{a.x + b.x, a.y + b.y}; }
FVEC Mul(FVEC a, double k) { return FVEC{a.x * k, a.y * k}; }
double Dot(FVEC a, FVEC b) { return a.x * b.x + a.y * b.y; }
// Twice the signed area of the triangle on a and b, and zero when they are parallel, which the
// fits use to detect tangents that never meet.
double Cross(FVEC a, FVEC b) { return a.x * b.y - a.y * b.x; }
double Len(FVEC a) { return std::hypot(a.x, a.y); }

// The record is in no list yet, so whoever receives it must delete it.
RECORD* NewControl(FVEC p) { return new RECORD(static_cast<float>(p.x), static_cast<float>(p.y), kPointControl, 0); }

FVEC Cubic(FVEC a, FVEC c1, FVEC c2, FVEC b, double t)
{
    const double s = 1 - t;
    return Add(Add(Mul(a, s * s * s), Mul(c1, 3 * t * s * s)), Add(Mul(c2, 3 * t * t * s), Mul(b, t * t * t)));
}

FVEC CubicDerivative(FVEC a, FVEC c1, FVEC c2, FVEC b, double t)
{
    const double s = 1 - t;
    return Add(Add(Mul(Sub(c1, a), 3 * s * s), Mul(Sub(c2, c1), 6 * s * t)), Mul(Sub(b, c2), 3 * t * t));
}

FVEC Quadratic(FVEC a, FVEC c, FVEC b, double t)
{
    const double s = 1 - t;
    return Add(Add(Mul(a, s * s), Mul(c, 2 * t * s)), Mul(b, t * t));
}

// The inner points of a run (end points of all edges but the last) with
// their parameters by chord length.
struct RunPoints
{
    std::vector<const RECORD*> points;
    std::vector<double> tau;
    // Holds one edge more than points and tau, which share their index: points[j] ends edges[j].
    std::vector<const EDGE*> edges;
};

// Walks from f to r and fails if the list ends before r is reached. Edge lengths 2, 3 and 5 give
// two inner points with tau 0.2 and 0.5; the run's own ends stand for 0 and 1.
bool CollectRun(const LIST<EDGE*>& edges, const EDGE* f, const EDGE* r, RunPoints& run)
{
    double total = 0;
    for (const EDGE* e = f;; e = edges.Next(e)) {
        if (e == nullptr)
            return false;
        run.edges.push_back(e);
        total += e->length;
        if (e == r)
            break;
    }
    // Without a positive length the division below has no meaning; the negated test also turns
    // away NaN.
    if (!(total > 0))
        return false;
    double sum = 0;
    for (size_t k = 0; k + 1 < run.edges.size(); ++k) {
        sum += run.edges[k]->length;
        run.points.push_back(run.edges[k]->to);
        run.tau.push_back(sum / total);
    }
    return true;
}

} // namespace

// Appends a copy of s to the output, which owns the copy; s stays with the caller. The returned
// record is passed back as previous for the next point.
RECORD* FINDERCONTEXT::EmitPoint(const RECORD* s, RECORD* previous)
{
    // More points than a contour can hold end the search now rather than
    // after every last speck of the image has been traced.
    if (++outputCount > kContourMaxBytes / 6)
        throw int32_t{2005};
    // The extreme kinds 41 to 44 leave here as ordinary smooth points.
    int32_t kind = s->kind;
    if (kind == kEdgeStraight || kind > 40)
        kind = kPointSmooth;
    RECORD* r = new RECORD(s->x, s->y, kind, s->side);
    // With orientation 0 each point goes in front of the one before it, so the contour comes out
    // reversed but still after the contours already in the list.
    if (previous != nullptr && orientation == 0)
        LIST<RECORD*>::InsertBefore(r, previous);
    else
        output.Append(r);
    return r;
}

// Extends a run over smooth joints, for at most 50 steps. A stop point ends it early, which is how
// FitRuns cuts a run at the point that fitted worst.
EDGE* FINDERCONTEXT::FindRunEnd(EDGE* e, const RECORD* stop) const
{
    for (int32_t steps = 0; steps < 50; ++steps) {
        if (edges.Next(e) == nullptr || e->to->kind != kPointSmooth || e->kind == kEdgeStraight || e->to == stop)
            break;
        e = edges.Next(e);
    }
    return e;
}

// Places the control point where the two end tangents meet, then measures how far the inner points
// lie from that curve. Returns 1 with a new control, or 0 with worst set to the farthest point, or
// null if no curve could be tried.
int32_t FINDERCONTEXT::FitQuadratic(EDGE* f, EDGE* r, RECORD*& control, RECORD*& worst) const
{
    control = nullptr;
    worst = nullptr;
    const FVEC a = Pt(f->from), b = Pt(r->to);
    // A single edge is accepted untested, which guarantees that the shortening in FitRuns ends.
    if (f == r) {
        control = NewControl(Add(a, f->t0));
        return 1;
    }
    const FVEC t0 = f->t0, t1 = r->t1, d = Sub(b, a);
    if (std::fabs(Cross(t1, t0)) < 0.001)
        return 0;
    // Solves a + s*t0 = b + u*t1. With a (0,0), b (4,4), t0 (1,0) and t1 (0,-1), both s and u are
    // 4 and the control is (4,0).
    const double s = Cross(d, t1) / Cross(t0, t1);
    const double u = Cross(d, t0) / Cross(t0, t1);
    // A negative factor puts the meeting point behind one of the ends, so the curve would leave
    // against its tangent.
    if (s < 0 || u < 0)
        return 0;
    const FVEC c = Add(a, Mul(t0, s));
    RunPoints run;
    if (!CollectRun(edges, f, r, run))
        return 0;
    double error = 0;
    for (size_t j = 0; j < run.points.size(); ++j) {
        const double dist = Len(Sub(Pt(run.points[j]), Quadratic(a, c, b, run.tau[j])));
        // The null test names a point even when every distance is 0.
        if (dist > error || worst == nullptr) {
            error = dist;
            worst = const_cast<RECORD*>(run.points[j]);
        }
    }
    if (error < curveFit) {
        control = NewControl(c);
        return 1;
    }
    return 0;
}

// Gives one edge a curve with handles 0.3 of t0 and t1, or returns 0 and leaves the controls
// alone, which makes the edge a line.
int32_t FINDERCONTEXT::CubicHandles(const EDGE* e, RECORD*& c1, RECORD*& c2) const
{
    const RECORD* a = e->from;
    const RECORD* b = e->to;
    if ((a->kind == kPointCorner && b->kind == kPointCorner) || e->kind == kEdgeStraight)
        return 0;
    const FVEC pa = Pt(a), pb = Pt(b);
    // The cubic's point at t = 0.5: each handle weighs 3/8 there, and 3/8 * 0.3 = 0.1125. Changing
    // 0.3 below means changing this factor too.
    const FVEC mid = Add(Mul(Add(pa, pb), 0.5), Mul(Add(e->t0, e->t1), 0.1125));
    const double dist = std::fabs(Cross(Sub(pb, pa), Sub(mid, pa))) / e->length;
    if (!(dist <= tolerance))
        return 0;
    c1 = NewControl(Add(pa, Mul(e->t0, 0.3)));
    c2 = NewControl(Add(pb, Mul(e->t1, 0.3)));
    return 1;
}

// Least-squares fit with fixed end tangents: only the handle lengths alpha and beta are unknown.
// Up to four rounds alternate between solving for them and moving the parameters of the points. On
// failure worst, if set, is an inner point at which to cut the run.
int32_t FINDERCONTEXT::FitCubic(EDGE* f, EDGE* r, RECORD*& c1, RECORD*& c2, RECORD*& worst) const
{
    c1 = c2 = nullptr;
    worst = nullptr;
    if (f == r) {
        // The result is ignored on purpose: null controls are a valid answer here and mean a line.
        CubicHandles(f, c1, c2);
        return 1;
    }
    const FVEC a = Pt(f->from), b = Pt(r->to);
    const FVEC t0 = f->t0, t1 = r->t1, d = Sub(b, a);
    RunPoints run;
    if (!CollectRun(edges, f, r, run))
        return 0;
    for (int32_t attempt = 1; attempt <= 4; ++attempt) {
        // Sums for the 2x2 normal equations. s1 and s2 carry the share of the end point b, whose
        // weight with both handles at zero length is t*t*(3 - 2t).
        double c11 = 0, c22 = 0, c12 = 0, x1 = 0, x2 = 0, s1 = 0, s2 = 0;
        for (size_t j = 0; j < run.points.size(); ++j) {
            const double t = run.tau[j], s = 1 - t;
            const FVEC pa = Sub(Pt(run.points[j]), a);
            c11 += (t * s * s) * (t * s * s);
            c22 += (t * t * s) * (t * t * s);
            c12 += t * t * t * s * s * s;
            x1 += 3 * t * s * s * Dot(pa, t0);
            x2 += 3 * t * t * s * Dot(pa, t1);
            s1 += t * t * t * s * s * (3 - 2 * t);
            s2 += t * t * t * t * s * (3 - 2 * t);
        }
        c11 *= 9 * Dot(t0, t0);
        c22 *= 9 * Dot(t1, t1);
        c12 *= 9 * Dot(t0, t1);
        x1 -= 3 * Dot(d, t0) * s1;
        x2 -= 3 * Dot(d, t1) * s2;
        const double det = c11 * c22 - c12 * c12;
        // Nearly parallel tangents or too little data make the system unsolvable.
        if (!(det >= 0.001))
            return 0;
        const double alpha = (x1 * c22 - x2 * c12) / det;
        const double beta = (x2 * c11 - x1 * c12) / det;
        // A negative length would turn a handle against its tangent. Clearing worst makes FitRuns
        // drop just the last edge.
        if (!(alpha >= 0) || !(beta >= 0)) {
            worst = nullptr;
            return 0;
        }
        const FVEC q1 = Add(a, Mul(t0, alpha)), q2 = Add(b, Mul(t1, beta));
        double error = -1;
        for (size_t j = 0; j < run.points.size(); ++j) {
            const double dist = Len(Sub(Pt(run.points[j]), Cubic(a, q1, q2, b, run.tau[j])));
            if (dist > error) {
                error = dist;
                worst = const_cast<RECORD*>(run.points[j]);
            }
        }
        if (error < curveFit) {
            // The points fit, but the curve may still bulge between them, so the middle of each
            // edge is compared with the curve at the mean of its end parameters.
            error = -1;
            for (size_t k = 0; k < run.edges.size(); ++k) {
                const double before = k == 0 ? 0.0 : run.tau[k - 1];
                const double after = k + 1 == run.edges.size() ? 1.0 : run.tau[k];
                const EDGE* e = run.edges[k];
                const FVEC mid = Mul(Add(Pt(e->from), Pt(e->to)), 0.5);
                const double dist = Len(Sub(mid, Cubic(a, q1, q2, b, (before + after) * 0.5)));
                if (dist > error) {
                    error = dist;
                    // The end of the last edge is the end of the run and would not shorten it, so
                    // its start is named instead.
                    worst = e->to == r->to ? r->from : e->to;
                }
            }
            if (error < curveFit) {
                c1 = NewControl(q1);
                c2 = NewControl(q2);
                return 1;
            }
        }
        if (attempt == 4)
            return 0;
        // One Newton-like step moves each parameter towards the curve point nearest to its polygon
        // point, for the next round's solve.
        for (size_t j = 0; j < run.points.size(); ++j) {
            const double t = run.tau[j];
            const FVEC dc = CubicDerivative(a, q1, q2, b, t);
            const double dd = Dot(dc, dc);
            if (dd > 0)
                run.tau[j] = t + Dot(Sub(Pt(run.points[j]), Cubic(a, q1, q2, b, t)), dc) / dd;
        }
    }
    return 0;
}

// Covers the edges with the longest runs that fit, from front to back, and emits each run's
// controls and end point. Returns the last record emitted, or null without edges.
RECORD* FINDERCONTEXT::FitRuns()
{
    // Rotates the ring until it starts at a point that is not smooth, so that no run is split at
    // the list's arbitrary beginning. The bound on k ends this for a contour that is smooth
    // throughout.
    for (int32_t k = 0; k < pointCount && !edges.IsEmpty() && edges.First()->from->kind == kPointSmooth; ++k)
        edges.Append(edges.First());
    EDGE* e = edges.First();
    if (e == nullptr)
        return nullptr;
    RECORD* last = EmitPoint(e->from, nullptr);
    if (orientation == 1)
        last->kind = kPointStart;
    while (e != nullptr) {
        EDGE* r = FindRunEnd(e, nullptr);
        RECORD* controls[2] = {nullptr, nullptr};
        if (!(e == r && e->kind == kEdgeStraight) && curveMode != 0) {
            for (;;) {
                RECORD* worst = nullptr;
                const int32_t done = curveMode == 2 ? FitQuadratic(e, r, controls[0], worst)
                                                    : FitCubic(e, r, controls[0], controls[1], worst);
                if (done != 0)
                    break;
                // Cutting at the worst point shortens faster than dropping edges singly. Failed
                // fits leave the controls null, so nothing is lost between tries.
                EDGE* shorter = worst != nullptr ? FindRunEnd(e, worst) : nullptr;
                if (shorter == nullptr || shorter == r)
                    shorter = edges.Prev(r);
                r = shorter != nullptr ? shorter : e;
            }
        }
        // Owned here, so that a failing emission frees them too.
        const std::unique_ptr<RECORD> owned[2] = {std::unique_ptr<RECORD>(controls[0]),
                                                  std::unique_ptr<RECORD>(controls[1])};
        for (const std::unique_ptr<RECORD>& c : owned)
            if (c != nullptr)
                last = EmitPoint(c.get(), last);
        last = EmitPoint(r->to, last);
        e = edges.Next(r);
    }
    // In reversed order the point emitted last is the contour's first.
    if (orientation == 0)
        last->kind = kPointStart;
    return last;
}
