// Corner and tangent analysis of one traced polygon: collinear points go,
// every point is classified as corner, tight or smooth, the sides get the
// handle vectors of the curves along them, stair steps are straightened.
#include <algorithm>
#include <cmath>

#include "outline/bridge/ContourFinder.h"

namespace {

// Turns the point ring of one polygon into a ring of edges with tangent handles before FitRuns is
// called. ProcessContour sets the order: RemoveCollinear first, then, by the number of points
// left, MakeDot, MakeLens or the full path through ClassifyCorners, BuildEdges and the optional
// extreme steps. Edges hold pointers into the point ring, so moving a point moves both edges that
// meet there, and their cached lengths need UpdateLength. ClassifyEdge and ComputeHandles look up
// neighbours in the ring, so it must be up to date before they run.
FVEC Pt(const RECORD* r) { return FVEC{r->x, r->y}; }
FVEC Sub(FVEC a, FVEC b) { return FVEC{a.x - b.x, a.y - b.y}; }
FVEC Add(FVEC a, FVEC b) { return FVEC{a.x + b.x, a.y + b.y}; }
FVEC Mul(FVEC a, double k) { return FVEC{a.x * k, a.y * k}; }
double Dot(FVEC a, FVEC b) { return a.x * b.x + a.y * b.y; }
double Cross(FVEC a, FVEC b) { return a.x * b.y - a.y * b.x; }
double Len(FVEC a) { return std::hypot(a.x, a.y); }
bool Finite(FVEC a) { return std::isfinite(a.x) && std::isfinite(a.y); }
bool Diagonal(FVEC a) { return std::fabs(a.x) > 0.001 && std::fabs(a.y) > 0.001; }
// Both components must agree in sign and be nonzero, so an axis-parallel vector fails against
// everything.
bool SameWay(FVEC a, FVEC b) { return a.x * b.x > 0 && a.y * b.y > 0; }
bool IsCornerOrTight(const RECORD* r) { return r->kind == kPointCorner || r->kind == kPointTight; }
// Distance of p from the segment a-b.
double SegmentDistance(FVEC p, FVEC a, FVEC b)
{
    const FVEC d = Sub(b, a);
    const double l2 = Dot(d, d);
    // Clamping t keeps the foot of the perpendicular between a and b; a segment of zero length
    // gives the distance to a.
    const double t = l2 > 0 ? std::clamp(Dot(Sub(p, a), d) / l2, 0.0, 1.0) : 0.0;
    return Len(Sub(p, Add(a, Mul(d, t))));
}
// Relies on the four extreme kinds being consecutive, from kPointTop to kPointLeft. ClassifyEdge
// returns these point kinds as edge kinds.
bool IsExtremeEdge(int32_t kind) { return kind >= kPointTop && kind <= kPointLeft; }

} // namespace

// The length is cached, so this must be called again whenever either end moves or is replaced.
void EDGE::UpdateLength() { length = std::hypot(static_cast<double>(to->x) - from->x, static_cast<double>(to->y) - from->y); }

// Exact comparison is enough for snapped sides, because SnapAxis writes the same mean into both
// ends.
bool EDGE::IsAxisParallel() const { return from->x == to->x || from->y == to->y; }

// Judges side a-b by its turns at a and b, using the sides before and after it. The order of the
// tests matters: a redundant end point is reported before the turns are read as an inflection or
// an extreme.
int32_t FINDERCONTEXT::ClassifyEdge(const RECORD* a, const RECORD* b) const
{
    const RECORD* p = polygon.PrevWrap(a);
    const RECORD* q = polygon.NextWrap(b);
    const FVEC d1 = Sub(Pt(a), Pt(p)), d2 = Sub(Pt(b), Pt(a)), d3 = Sub(Pt(q), Pt(b));
    const double c12 = Cross(d1, d2), c23 = Cross(d2, d3);
    // The positive dot product excludes a spike that doubles back, whose cross product is also
    // zero.
    if (std::fabs(c12) < 0.001 && Dot(d1, d2) > 0)
        return kEdgeStartOnLine;
    if (std::fabs(c23) < 0.001 && Dot(d2, d3) > 0)
        return kEdgeEndOnLine;
    // Slightly bent joints also count as straight, but only between two slanted sides heading into
    // the same quadrant, so an axis-parallel side is not absorbed by this looser test. The
    // positive dot product comes first and rules out a division by a zero length.
    if (Dot(d1, d2) > 0 && std::fabs(c12) / (Len(d1) * Len(d2)) < straightenSine && SameWay(d1, d2) && Diagonal(d1) &&
        Diagonal(d2))
        return kEdgeStartOnLine;
    if (Dot(d2, d3) > 0 && std::fabs(c23) / (Len(d3) * Len(d2)) < straightenSine && SameWay(d2, d3) && Diagonal(d2) &&
        Diagonal(d3))
        return kEdgeEndOnLine;
    // Opposite turns at the two ends: the curve along this side has to change its bend.
    if ((c12 > 0 && c23 < 0) || (c12 < 0 && c23 > 0))
        return kEdgeInflection;
    if (a->kind > kPointCorner || b->kind > kPointCorner) {
        // A flat side with the ring rising before it and falling after it is a top. For example
        // (0,0), (1,2), (3,2), (4,0) gives d1.y = 2 and d3.y = -2, hence kPointTop.
        if (std::fabs(d2.y) < 0.001) {
            if (d1.y > 0 && d3.y < 0)
                return kPointTop;
            if (d1.y < 0 && d3.y > 0)
                return kPointBottom;
        }
        if (std::fabs(d2.x) < 0.001) {
            if (d1.x > 0 && d3.x < 0)
                return kPointRight;
            if (d1.x < 0 && d3.x > 0)
                return kPointLeft;
        }
    }
    return kEdgeOrdinary;
}

void FINDERCONTEXT::RemoveCollinear()
{
    int32_t n = polygon.Count();
    RECORD* a = polygon.First();
    // Stops once only two points remain, which ProcessContour then hands to MakeLens.
    while (a != nullptr && n >= 3) {
        RECORD* b = polygon.NextWrap(a);
        const int32_t kind = ClassifyEdge(a, b);
        if (kind == kEdgeStartOnLine) {
            // The side starting two points before a had a as its far neighbour, so its result may
            // change as well. The walk goes back that far, or to the first point if the list
            // starts sooner; resume must be read before a is deleted.
            RECORD* resume = polygon.Prev(a);
            resume = resume != nullptr ? polygon.Prev(resume) : nullptr;
            LIST<RECORD*>::Delete(a);
            --pointCount;
            --n;
            a = resume != nullptr ? resume : polygon.First();
        } else if (kind == kEdgeEndOnLine) {
            // Here b goes, so the earliest side affected is the one ending at a, and one step back
            // is enough.
            RECORD* resume = polygon.Prev(a);
            LIST<RECORD*>::Delete(b);
            --pointCount;
            --n;
            a = resume != nullptr ? resume : polygon.First();
        } else {
            a = polygon.Next(a);
        }
    }
}

// Draws a small closed loop around a single point; without curves nothing is emitted. The
// quadratic controls lie 2 units to each side, so the curve reaches 1 unit out (half of 2); the
// cubic ones at 1 unit reach 0.75.
void FINDERCONTEXT::MakeDot()
{
    if (curveMode == 0)
        return;
    const RECORD* p = polygon.First();
    const float x = p->x, y = p->y;
    struct Step
    {
        float dx, dy;
        int32_t kind;
    };
    static const Step kQuadratic[] = {{0, 1, kPointSmooth}, {2, 0, kPointControl}, {0, -1, kPointSmooth},
                                      {-2, 0, kPointControl}, {0, 1, kPointSmooth}};
    static const Step kCubic[] = {{0, 1, kPointSmooth},    {1, 1, kPointControl},   {1, -1, kPointControl},
                                  {0, -1, kPointSmooth},   {-1, -1, kPointControl}, {-1, 1, kPointControl},
                                  {0, 1, kPointSmooth}};
    const Step* steps = curveMode == 2 ? kQuadratic : kCubic;
    const int32_t n = curveMode == 2 ? 5 : 7;
    RECORD* last = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        RECORD r(x + steps[i].dx, y + steps[i].dy, steps[i].kind, p->side);
        // The loop's start and end coincide, and just one of them carries kPointStart, chosen by
        // orientation. WriteContour opens a new contour at that mark.
        if ((i == 0 && orientation == 1) || (i == n - 1 && orientation == 0))
            r.kind = kPointStart;
        last = EmitPoint(&r, last);
    }
}

void FINDERCONTEXT::MakeLens()
{
    const RECORD* pa = polygon.First();
    const RECORD* pb = polygon.Next(pa);
    const FVEC a = Pt(pa), b = Pt(pb);
    const double len = Len(Sub(b, a));
    // Coincident points have no direction, so the x axis stands in and the division by zero is
    // avoided.
    const FVEC u = len > 0 ? Mul(Sub(b, a), 1.0 / len) : FVEC{1, 0};
    const FVEC m = Mul(Add(a, b), 0.5);
    const double t2 = 2 * tolerance;
    const FVEC q = Add(m, FVEC{-u.y * t2, u.x * t2});
    const FVEC q2 = Add(m, FVEC{u.y * t2, -u.x * t2});
    RECORD* last = nullptr;
    auto emit = [&](FVEC v, int32_t kind) {
        RECORD r(static_cast<float>(v.x), static_cast<float>(v.y), kind, pa->side);
        last = EmitPoint(&r, last);
    };
    emit(a, orientation == 1 ? kPointStart : kPointSmooth);
    if (curveMode == 2) {
        emit(q, kPointControl);
    } else if (curveMode == 3) {
        emit(Add(a, Mul(Sub(q, a), 0.3)), kPointControl);
        emit(Add(b, Mul(Sub(q, b), 0.3)), kPointControl);
    }
    emit(b, kPointSmooth);
    if (curveMode == 2) {
        emit(q2, kPointControl);
    } else if (curveMode == 3) {
        emit(Add(b, Mul(Sub(q2, b), 0.3)), kPointControl);
        emit(Add(a, Mul(Sub(q2, a), 0.3)), kPointControl);
    }
    emit(a, orientation == 0 ? kPointStart : kPointSmooth);
}

void FINDERCONTEXT::ClassifyCorners()
{
    for (RECORD* p = polygon.First(); p != nullptr; p = polygon.Next(p)) {
        const RECORD* a = polygon.PrevWrap(p);
        const RECORD* c = polygon.NextWrap(p);
        p->kind = kPointSmooth;
        const FVEC din = Sub(Pt(p), Pt(a)), dout = Sub(Pt(c), Pt(p));
        const double lens = Len(din) * Len(dout);
        const double cosine = lens != 0 ? Dot(din, dout) / lens : Dot(din, dout);
        // The cosine is that of the turn, 1 for straight on and 0 for a right angle. With curves
        // the limit is 0.1, so a turn of about 84 degrees or more is a corner; without curves it
        // is 2.0, which makes every point a corner.
        if (cosine <= cornerCosine) {
            p->kind = kPointCorner;
            continue;
        }
        const double cr = std::fabs(Cross(din, dout));
        if (cr > 0.001) {
            // Radius of the circle through the three points: the product of the triangle's sides
            // over four times its area. The next test measures how far that arc rises above each
            // side. Two sides of 10 with a 60 degree turn give radius 10 and a rise of 10 -
            // sqrt(75) = 1.34, so the point is tight at tolerance 1 and smooth at 2.
            const double radius = Len(din) * Len(Sub(Pt(c), Pt(a))) * Len(dout) / (2 * cr);
            const double li = Len(din), lo = Len(dout);
            if (radius - std::sqrt(radius * radius - li * li / 4) > tolerance ||
                radius - std::sqrt(radius * radius - lo * lo / 4) > tolerance)
                p->kind = kPointTight;
        }
    }
}

// Makes a long, almost axis-parallel side exactly parallel by giving both ends the mean
// coordinate; returns 1 if points moved, so the caller must refresh lengths. At tolerance 1,
// (10,0) to (11,8) becomes x = 10.5 at both ends.
int32_t FINDERCONTEXT::SnapAxis(EDGE* e)
{
    // Both ends must belong to different sides of the boundary. LoadPolygon gives its points side
    // 0 throughout, so SmoothPolygon never snaps.
    if (cornerCosine > 1.0 || e->length < 3 * tolerance || e->from->side == e->to->side)
        return 0;
    if (std::fabs(e->from->x - e->to->x) < 1.05 * tolerance) {
        const float m = (e->from->x + e->to->x) * 0.5f;
        // If the mean equals an end, the side is already parallel and nothing is reported as
        // moved.
        if (e->from->x != m && e->to->x != m) {
            e->from->x = m;
            e->to->x = m;
            return 1;
        }
        return 0;
    }
    if (std::fabs(e->from->y - e->to->y) < 1.05 * tolerance) {
        const float m = (e->from->y + e->to->y) * 0.5f;
        if (e->from->y != m && e->to->y != m) {
            e->from->y = m;
            e->to->y = m;
            return 1;
        }
    }
    return 0;
}

// Sets t0 from the start point and t1 from the end point. Except at an inflection between two
// non-corners, both lead to one common apex, so t1 = t0 - d. Straight sides and sides between two
// corners keep the handles they had.
void FINDERCONTEXT::ComputeHandles(EDGE* e) const
{
    const RECORD* a = e->from;
    const RECORD* b = e->to;
    if ((a->kind == kPointCorner && b->kind == kPointCorner) || e->kind == kEdgeStraight)
        return;
    const RECORD* p = polygon.PrevWrap(a);
    const RECORD* n = polygon.NextWrap(b);
    // At a tight point the tangent continues the neighbouring side; elsewhere it follows the chord
    // between the point's two neighbours. tb points backwards, from b towards the curve.
    FVEC ta = a->kind == kPointTight ? Sub(Pt(a), Pt(p)) : Sub(Pt(b), Pt(p));
    FVEC tb = b->kind == kPointTight ? Sub(Pt(b), Pt(n)) : Sub(Pt(a), Pt(n));
    const FVEC d = Sub(Pt(b), Pt(a));
    auto axis = [](const RECORD* r, FVEC& t) {
        if (r->kind == kPointTop || r->kind == kPointBottom)
            t.y = 0;
        else if (r->kind == kPointRight || r->kind == kPointLeft)
            t.x = 0;
    };
    axis(a, ta);
    axis(b, tb);
    const bool cornerA = a->kind == kPointCorner, cornerB = b->kind == kPointCorner;
    FVEC t0, t1;
    if (e->kind == kEdgeInflection && !cornerA && !cornerB) {
        // The tangents of an S-shaped side have no useful meeting point, so each handle gets a
        // third of the length on its own.
        const double l = 0.33 * e->length;
        t0 = Mul(ta, l / Len(ta));
        t1 = Mul(tb, l / Len(tb));
    } else if (cornerB && !cornerA) {
        // A corner supplies no tangent, so the apex is placed along ta at equal distance from both
        // ends. With d = (4,0) and ta = (1,1), k = 16/8 = 2, giving t0 = (2,2) and t1 = (-2,2).
        const double k = Dot(d, d) / std::fabs(2 * Dot(d, ta));
        t0 = Mul(ta, k);
        t1 = Sub(t0, d);
    } else if (cornerA && !cornerB) {
        const double k = Dot(d, d) / std::fabs(2 * Dot(d, tb));
        t1 = Mul(tb, k);
        t0 = Add(t1, d);
    } else {
        // Intersects the two tangent lines. With d = (4,0), ta = (1,1) and tb = (-1,1), k = 4/2 =
        // 2 and the apex lies at (2,2) from a. Parallel tangents divide by zero, which the finite
        // check below catches.
        const double k = Cross(d, tb) / Cross(ta, tb);
        t0 = Mul(ta, k);
        t1 = Sub(t0, d);
    }
    // A degenerate tangent gives no handle rather than a point at infinity.
    e->t0 = Finite(t0) ? t0 : FVEC{};
    e->t1 = Finite(t1) ? t1 : FVEC{};
}

// Creates one edge per point, settles which tight points become corners, and computes handles
// twice: first to judge the curves, then again once kinds and positions are final.
void FINDERCONTEXT::BuildEdges()
{
    for (RECORD* p = polygon.First(); p != nullptr; p = polygon.Next(p)) {
        EDGE* e = new EDGE();
        e->from = p;
        e->to = polygon.NextWrap(p);
        e->UpdateLength();
        if (IsCornerOrTight(e->from) && IsCornerOrTight(e->to)) {
            e->kind = kEdgeStraight;
            if (SnapAxis(e) != 0) {
                e->UpdateLength();
                // Snapping moved this edge's start, which is also the end of the edge appended
                // before it.
                if (EDGE* last = edges.Last())
                    last->UpdateLength();
            }
        }
        edges.Append(e);
    }
    // Edges around the ring: the first one also ends where the last starts.
    if (EDGE* first = edges.First())
        first->UpdateLength();
    // Done after the edges have their kinds, so both sides of such a point stay curves although
    // they now meet in a corner.
    for (RECORD* p = polygon.First(); p != nullptr; p = polygon.Next(p))
        if (p->kind == kPointTight && polygon.PrevWrap(p)->kind == kPointSmooth &&
            polygon.NextWrap(p)->kind == kPointSmooth)
            p->kind = kPointCorner;
    int32_t edgeCount = edges.Count();
    for (EDGE* e = edges.First(); e != nullptr; e = edges.Next(e)) {
        if (e->kind == kEdgeStraight) {
            if (edges.PrevWrap(e)->kind == kEdgeStraight)
                e->from->kind = kPointCorner;
            continue;
        }
        e->kind = ClassifyEdge(e->from, e->to);
        // Snapping can bring points into line again. The following edge is absorbed and the shared
        // point deleted before reclassifying, since ClassifyEdge reads the ring; at least three
        // edges are kept.
        while (e->kind == kEdgeEndOnLine && edgeCount > 3) {
            --edgeCount;
            EDGE* next = edges.NextWrap(e);
            RECORD* old = e->to;
            e->to = next->to;
            LIST<EDGE*>::Delete(next);
            LIST<RECORD*>::Delete(old);
            e->UpdateLength();
            e->kind = ClassifyEdge(e->from, e->to);
        }
        ComputeHandles(e);
        if (e->kind == kEdgeInflection) {
            if (e->from->kind == kPointTight)
                e->from->kind = kPointCorner;
            if (e->to->kind == kPointTight)
                e->to->kind = kPointCorner;
        } else if (e->from->kind == kPointTight || e->to->kind == kPointTight) {
            const double l = e->length;
            const FVEC u = l > 0 ? Mul(Sub(Pt(e->to), Pt(e->from)), 1.0 / l) : FVEC{};
            const double f = u.y * e->t0.x - u.x * e->t0.y;
            const double g = u.x * e->t1.y - u.y * e->t1.x;
            // Outside inflections the handles share an apex, so g = -f, s = 0.5 and the tested
            // value is a quarter of the apex height. An apex 6 above the chord gives 1.5, which at
            // tolerance 1 turns the tight end into a corner. Zero handles make s not a number, and
            // the comparison then fails.
            const double s = -f / (2 * g);
            if (std::fabs(f * s * (s * (1 - s) + 1) + g * s * s * (2 - s)) > tolerance) {
                if (e->from->kind == kPointTight)
                    e->from->kind = kPointCorner;
                else
                    e->to->kind = kPointCorner;
            }
        }
    }
    // Needs the corner kinds and edge kinds settled above; the handles are recomputed after it
    // because it moves and deletes points.
    MergeStraightRuns();
    for (EDGE* e = edges.First(); e != nullptr; e = edges.Next(e))
        if (e->kind != kEdgeStraight)
            ComputeHandles(e);
}

// Replaces a side between two straight ones by the corner where those two meet when extended.
void FINDERCONTEXT::MergeStraightRuns()
{
    int32_t count = edges.Count();
    for (EDGE* e = edges.First(); e != nullptr;) {
        EDGE* next = edges.Next(e);
        // A merge removes one edge, so stopping below four keeps at least a triangle.
        if (count < 4)
            return;
        EDGE* p = edges.PrevWrap(e);
        EDGE* n = edges.NextWrap(e);
        if (p->kind == kEdgeStraight && n->kind == kEdgeStraight) {
            const FVEC d1 = Sub(Pt(p->to), Pt(p->from)), d2 = Sub(Pt(n->to), Pt(n->from));
            const FVEC w = Sub(Pt(n->to), Pt(p->from));
            const double den = Cross(d1, d2);
            if (std::fabs(den) > 0.001) {
                // Solves w = s * d1 + u * d2. Both factors above 1 mean the sides meet past the
                // end of p and before the start of n. For (0,0)-(10,0), (10,0)-(11,1),
                // (11,1)-(11,10), s = 1.1 and u = 1.11, so they meet at (11,0), 0.71 from the
                // middle side.
                const double s = Cross(w, d2) / den;
                const double u = -Cross(w, d1) / den;
                if (s > 1 && u > 1) {
                    const FVEC x = Add(Pt(p->from), Mul(d1, s));
                    // Nearly parallel sides meet far away: the corner must stay
                    // within the tolerance of the side it replaces, not only of
                    // its line.
                    if (SegmentDistance(x, Pt(e->from), Pt(e->to)) < tolerance) {
                        RECORD* end = e->to;
                        // The start point is moved rather than replaced because p already ends
                        // there; only n has to be pointed at it before e and its old end are
                        // deleted.
                        e->from->x = static_cast<float>(x.x);
                        e->from->y = static_cast<float>(x.y);
                        n->from = e->from;
                        LIST<EDGE*>::Delete(e);
                        LIST<RECORD*>::Delete(end);
                        --count;
                        p->UpdateLength();
                        n->UpdateLength();
                    }
                }
            }
        }
        e = next;
    }
}

// Comparisons are strict, so an end of a flat side is not an extreme in that direction; flat sides
// are covered by their edge kind. Left and right are tested first and win if a point is extreme
// both ways.
int32_t FINDERCONTEXT::ExtremeKind(const RECORD* p) const
{
    const RECORD* a = polygon.PrevWrap(p);
    const RECORD* c = polygon.NextWrap(p);
    if (p->x > a->x && p->x > c->x)
        return kPointRight;
    if (p->x < a->x && p->x < c->x)
        return kPointLeft;
    if (p->y > a->y && p->y > c->y)
        return kPointTop;
    if (p->y < a->y && p->y < c->y)
        return kPointBottom;
    return kPointSmooth;
}

void FINDERCONTEXT::MarkExtremes()
{
    for (RECORD* p = polygon.First(); p != nullptr; p = polygon.Next(p))
        if (p->kind != kPointCorner)
            p->kind = ExtremeKind(p);
}

// Moves the joint b of two axis-parallel sides outwards along one side to make room for the curve
// on the other. The shift caused by e has length e->length * tan(angle / 2), with the angle
// between e and its start handle: length 4 and 53.13 degrees give 2. n acts likewise. A shift that
// is not finite is dropped.
void FINDERCONTEXT::AdjustAxisJoint(EDGE* e, EDGE* n)
{
    RECORD* a = e->from;
    RECORD* b = e->to;
    RECORD* c = n->to;
    const FVEC d1 = Sub(Pt(b), Pt(a)), d2 = Sub(Pt(b), Pt(c));
    FVEC shift1, shift2;
    if (a->kind != kPointCorner && e->kind != kEdgeStraight) {
        const double cr = Cross(d1, e->t0);
        const double k = (Len(e->t0) * e->length - Dot(d1, e->t0)) / cr / n->length * e->length;
        shift1 = Mul(d2, k);
        if (std::fabs(d1.x) >= 0.01)
            e->t1.y = 0;
        else
            e->t1.x = 0;
    }
    if (c->kind != kPointCorner && n->kind != kEdgeStraight) {
        const double cr = Cross(n->t1, d2);
        const double k = (Len(n->t1) * n->length - Dot(d2, n->t1)) / cr / e->length * n->length;
        shift2 = Mul(d1, k);
        if (std::fabs(d2.x) >= 0.01)
            n->t0.y = 0;
        else
            n->t0.x = 0;
    }
    const FVEC shift = Add(Finite(shift1) ? shift1 : FVEC{}, Finite(shift2) ? shift2 : FVEC{});
    b->x = static_cast<float>(b->x + shift.x);
    b->y = static_cast<float>(b->y + shift.y);
    e->UpdateLength();
    n->UpdateLength();
    // Clearing an extreme kind keeps InsertExtremes from also splitting this side.
    if (e->kind != kEdgeStraight)
        e->kind = kEdgeOrdinary;
    if (n->kind != kEdgeStraight)
        n->kind = kEdgeOrdinary;
}

// Returns a new point on the curve, or null if there is none; SplitEdge puts it into the polygon.
RECORD* FINDERCONTEXT::CurveMidpoint(const EDGE* e) const
{
    if (e->kind == kEdgeStraight)
        return nullptr;
    // The middle of a cubic whose controls lie at 0.3 of the handles, the share MakeLens also
    // uses: 3/8 * 0.3 = 0.1125. The edge's kind becomes the point's kind.
    const FVEC m = Add(Mul(Add(Pt(e->from), Pt(e->to)), 0.5), Mul(Add(e->t0, e->t1), 0.1125));
    if (!Finite(m))
        return nullptr;
    return new RECORD(static_cast<float>(m.x), static_cast<float>(m.y), e->kind, e->from->side);
}

void FINDERCONTEXT::SplitEdge(EDGE* e, RECORD* r)
{
    EDGE* n = new EDGE();
    n->from = r;
    n->to = e->to;
    LIST<EDGE*>::InsertAfter(n, e);
    e->to = r;
    // The point must be in the ring before the handles are computed, since it is now a neighbour
    // of both halves.
    LIST<RECORD*>::InsertAfter(r, e->from);
    e->UpdateLength();
    n->UpdateLength();
    ComputeHandles(e);
    ComputeHandles(n);
    if (r->kind == kPointTop || r->kind == kPointBottom) {
        e->t1.y = 0;
        n->t0.y = 0;
    } else if (r->kind == kPointRight || r->kind == kPointLeft) {
        e->t1.x = 0;
        n->t0.x = 0;
    }
}

void FINDERCONTEXT::InsertExtremes()
{
    for (EDGE* e = edges.First(); e != nullptr;) {
        // Taken before the split, so the newly inserted second half is not visited.
        EDGE* next = edges.Next(e);
        EDGE* n = edges.NextWrap(e);
        // Runs before the extreme test because it may reset the kind of e.
        if (n != e && e->IsAxisParallel() && n->IsAxisParallel())
            AdjustAxisJoint(e, n);
        if (IsExtremeEdge(e->kind))
            if (RECORD* r = CurveMidpoint(e))
                SplitEdge(e, r);
        e = next;
    }
}

void FINDERCONTEXT::ProcessContour()
{
    if (polygon.IsEmpty())
        return;
    RemoveCollinear();
    const int32_t n = polygon.Count();
    if (n == 1) {
        MakeDot();
    } else if (n == 2) {
        MakeLens();
    } else {
        ClassifyCorners();
        BuildEdges();
        // MarkExtremes must follow BuildEdges, which still needs the tight and smooth kinds it
        // overwrites.
        if (extremePoints != 0) {
            MarkExtremes();
            InsertExtremes();
        } else {
            polygon.First()->kind = kPointTight;
        }
        FitRuns();
        edges.Clear();
    }
    // BuildPolygon appends to this list, so it must be empty before the next contour is traced.
    polygon.Clear();
}
