/*
 * Fits a single cubic to a path of points, vectors and curves by least squares. Each piece adds
 * its integrals to a few running moments, from which Solve finds the two controls, so the path
 * itself need not be kept. While recording, the pieces are also listed in a block pool, and Refit
 * uses that list to move each piece's parameter to the nearest place on the current curve and fit
 * again. Start or StartRecording must come before the first piece, and Refit ends the recording.
 */
#include "outline/engine/ACCURATE_FIT.h"

#include <cmath>
#include <new>

#include "outline/engine/BLOCKPOOL.h"

namespace {

// Five-point Gauss–Legendre nodes and weights on [0, 1]: exact for the
// polynomials of degree 9 at most that the pieces' moments integrate.
constexpr double kX1 = 0.53846931010568309104, kX2 = 0.90617984593866399280;
constexpr double kW0 = 0.56888888888888888889, kW1 = 0.47862867049936646804, kW2 = 0.23692688505618908751;
constexpr double kNodes[5] = {(1 - kX2) / 2, (1 - kX1) / 2, 0.5, (1 + kX1) / 2, (1 + kX2) / 2};
constexpr double kWeights[5] = {kW2 / 2, kW1 / 2, kW0 / 2, kW1 / 2, kW2 / 2};

DPOINT Lerp2(DPOINT a, DPOINT b, double u) { return DPOINT{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u}; }

// The polyline of the current curve during a refinement, with its power basis.
struct Polyline
{
    int32_t count = 0;
    double last = 1;
    // One slot more than the flattening may fill, for the curve's start at index 0.
    FLATPOINT points[kFlattenMaxPoints + 1];
    DPOINT a1, a2, a3; // B(t) − P0 = a1·t + a2·t² + a3·t³
    DPOINT p0;

    void Set(const CURVE& c)
    {
        points[0] = FLATPOINT{c.start.x, c.start.y, 0};
        count = c.FlattenWithSteps(points + 1, kFlattenMaxPoints);
        // The steps are later divided by `last` to bring parameters to 0..1; 1 stands in when the
        // flattening gave no points.
        last = count > 0 ? points[count].step : 1;
        p0 = ToDouble(c.start);
        const DPOINT P0 = p0, P1 = ToDouble(c.control1), P2 = ToDouble(c.control2), P3 = ToDouble(c.end);
        a1 = DPOINT{3 * (P1.x - P0.x), 3 * (P1.y - P0.y)};
        a2 = DPOINT{3 * (P2.x - 2 * P1.x + P0.x), 3 * (P2.y - 2 * P1.y + P0.y)};
        a3 = DPOINT{P3.x - 3 * P2.x + 3 * P1.x - P0.x, P3.y - 3 * P2.y + 3 * P1.y - P0.y};
    }

    DPOINT At(double t) const
    {
        return DPOINT{p0.x + t * (a1.x + t * (a2.x + t * a3.x)), p0.y + t * (a1.y + t * (a2.y + t * a3.y))};
    }

    // The parameter of the point of the polyline nearest q, one Newton step refined.
    double Nearest(LPOINT q, double preferred) const
    {
        double best = static_cast<double>(DistanceSquared(q, points[0].Point()));
        double t = 0;
        auto take = [&](double d, double parameter) {
            // On equal distances the parameter closer to the preferred one wins, so where the
            // curve meets itself a piece keeps to the branch it was on.
            if (d < best || (d == best && std::fabs(parameter - preferred) < std::fabs(t - preferred))) {
                best = d;
                t = parameter;
            }
        };
        for (int32_t i = 1; i <= count; ++i) {
            const LPOINT a = points[i - 1].Point(), b = points[i].Point();
            const LPOINT ab = Sub(b, a), aq = Sub(q, a);
            const int64_t v = Dot(ab, aq), w = LengthSquared(ab);
            // Here q lies behind a, which the starting value or an earlier segment has already
            // matched or beaten. This also skips segments of zero length, whose w would be a
            // divisor below.
            if (v <= 0)
                continue;
            if (v >= w) {
                take(static_cast<double>(DistanceSquared(q, b)), points[i].step / last);
            } else {
                // Cross product squared over length squared is the squared distance to the line.
                // The parameter is interpolated by v / w: steps 2 and 4, v / w = 0.5 and `last` 8
                // give 0.375.
                const double c = static_cast<double>(Cross(ab, aq));
                take(c * c / static_cast<double>(w),
                     (points[i - 1].step + (points[i].step - points[i - 1].step) * static_cast<double>(v) / w) / last);
            }
        }
        // One Newton step on the curve itself.
        const DPOINT qd = ToDouble(q);
        const DPOINT d = Sub(At(t), qd);
        const DPOINT d1{a1.x + t * (2 * a2.x + 3 * t * a3.x), a1.y + t * (2 * a2.y + 3 * t * a3.y)};
        const DPOINT d2{2 * a2.x + 6 * t * a3.x, 2 * a2.y + 6 * t * a3.y};
        // Half the second derivative of the squared distance; its first derivative is halved too,
        // so the factors cancel in the step.
        const double denominator = Dot(d1, d1) + Dot(d2, d);
        if (denominator != 0) {
            const double t2 = t - Dot(d1, d) / denominator;
            // Newton's step can leave the curve or head for a farthest point, so it is taken only
            // within 0..1 and when it brings the point no farther from q.
            if (t2 >= 0 && t2 <= 1) {
                const DPOINT e = Sub(At(t2), qd);
                if (Dot(e, e) <= Dot(d, d))
                    t = t2;
            }
        }
        return t;
    }
};

} // namespace

void ACCURATE_ITEM::Accumulate(ACCURATE_FIT& fit) const
{
    switch (kind) {
    case kPoint:
        fit.AddPointAt(parameter, point);
        break;
    case kVector:
        fit.AddVectorAt(parameter, vector);
        break;
    default:
        fit.AddCurveAt(parameter, curve);
        break;
    }
}

LPOINT ACCURATE_ITEM::EndPoint() const
{
    switch (kind) {
    case kPoint:
        return LPOINT{static_cast<int32_t>(point.x), static_cast<int32_t>(point.y)};
    case kVector:
        return vector.end;
    default:
        return curve.end;
    }
}

// Resets the sums and the end points but leaves the recording alone, which lets Refit call it
// while walking the items.
void ACCURATE_FIT::Start(DPOINT p)
{
    start = end = p;
    length = 0;
    offset1 = offset2 = DPOINT{0, 0};
    for (DPOINT& m : moments)
        m = DPOINT{0, 0};
}

void ACCURATE_FIT::StartRecording(LPOINT p, BLOCKPOOL* blocks)
{
    Start(p);
    pool = blocks;
    items = nullptr;
    // `tail` is the address of the pointer the next item goes into: `items` at first, then the
    // last item's `next`. Null means nothing is recorded.
    tail = pool != nullptr ? &items : nullptr;
}

void ACCURATE_FIT::StopRecording()
{
    if (pool != nullptr)
        pool->FreeAll();
    items = nullptr;
    tail = nullptr;
}

// Adds to moment k, for k from 1 to 5, the integral of (k+1)(k+2) * s^k * position over s0..s1.
// `path` takes the fraction 0..1 within the piece, whereas s is the parameter along the whole
// path. A cubic piece times s^5 has degree 8, so five nodes are exact. A piece of no extent adds
// nothing, yet `length` still moves to s1.
template <typename Path>
void ACCURATE_FIT::AddPiece(double s0, double s1, Path path)
{
    const double h = s1 - s0;
    if (h != 0) {
        for (int32_t i = 0; i < 5; ++i) {
            const double s = s0 + h * kNodes[i];
            const DPOINT p = path(kNodes[i]);
            double power = s; // s^k from k = 1
            for (int32_t k = 1; k <= 5; ++k) {
                const double f = (k + 1) * (k + 2) * kWeights[i] * h * power;
                moments[k - 1].x += f * p.x;
                moments[k - 1].y += f * p.y;
                power *= s;
            }
        }
    }
    length = s1;
}

void ACCURATE_FIT::AddPointAt(double s1, DPOINT p)
{
    const DPOINT from = end;
    AddPiece(length, s1, [&](double u) { return Lerp2(from, p, u); });
    end = p;
}

// Integrates from the vector's own start, not from `end`, so the pieces are expected to join up.
void ACCURATE_FIT::AddVectorAt(double s1, const VECTOR& v)
{
    const DPOINT a = ToDouble(v.start), b = ToDouble(v.end);
    AddPiece(length, s1, [&](double u) { return Lerp2(a, b, u); });
    end = b;
}

void ACCURATE_FIT::AddCurveAt(double s1, const CURVE& c)
{
    AddPiece(length, s1, [&](double u) { return c.PointAt(u); });
    end = ToDouble(c.end);
}

ACCURATE_ITEM* ACCURATE_FIT::NewItem()
{
    if (tail == nullptr)
        return nullptr;
    try {
        void* memory = pool->Alloc(sizeof(ACCURATE_ITEM));
        ACCURATE_ITEM* item = new (memory) ACCURATE_ITEM();
        // `length` is already the parameter at the piece's end, because the Record methods add the
        // piece before asking for its item.
        item->parameter = length;
        *tail = item;
        tail = &item->next;
        return item;
    } catch (int) {
        // Out of memory for items: the fit goes on without recording.
        StopRecording();
        return nullptr;
    }
}

void ACCURATE_FIT::RecordPoint(DPOINT p)
{
    AddPoint(p);
    if (ACCURATE_ITEM* item = NewItem()) {
        item->kind = ACCURATE_ITEM::kPoint;
        item->point = p;
    }
}

void ACCURATE_FIT::RecordVector(const VECTOR& v)
{
    AddVector(v);
    if (ACCURATE_ITEM* item = NewItem()) {
        item->kind = ACCURATE_ITEM::kVector;
        item->vector = v;
    }
}

void ACCURATE_FIT::RecordCurve(const CURVE& c)
{
    AddCurve(c);
    if (ACCURATE_ITEM* item = NewItem()) {
        item->kind = ACCURATE_ITEM::kCurve;
        item->curve = c;
    }
}

// Minimises the squared distance weighted by t(1 - t), with both end points fixed. The offsets,
// measured from start and end, satisfy 15 * offset1 + 12 * offset2 = H and 12 * offset1 + 15 *
// offset2 = G. A zero direction leaves its control free; otherwise the control stays on the line
// through its end along that direction. `length` must not be zero.
void ACCURATE_FIT::Solve(LPOINT startDirection, LPOINT endDirection)
{
    solved = 1;
    const double L = length;
    double m[5];
    DPOINT H, G;
    for (int axis = 0; axis < 2; ++axis) {
        // Moment k grows with length to the power k + 1, so dividing by L^2 to L^6 maps the path
        // to 0..1.
        double power = L * L;
        for (int32_t j = 0; j < 5; ++j) {
            m[j] = (axis == 0 ? moments[j].x : moments[j].y) / power;
            power *= L;
        }
        const double p0 = axis == 0 ? start.x : start.y, p3 = axis == 0 ? end.x : end.y;
        const double h = 252 * m[3] + 210 * m[1] - 378 * m[2] - 60 * m[4] - (17 * p3 + 25 * p0);
        const double g = 60 * m[4] + 126 * m[2] - 168 * m[3] - (25 * p3 + 17 * p0);
        (axis == 0 ? H.x : H.y) = h;
        (axis == 0 ? G.x : G.y) = g;
    }
    const DPOINT t0 = ToDouble(startDirection), t1 = ToDouble(endDirection);
    const bool free0 = startDirection.x == 0 && startDirection.y == 0;
    const bool free1 = endDirection.x == 0 && endDirection.y == 0;
    // Both controls free, the system is solved per axis. An even run from 0 to 30 has moments 60,
    // 90, 120, 150 and 180, hence H = 30 and G = -30, and the offsets come to 10 and -10, the
    // thirds of the line.
    const DPOINT freeC1{(5.0 / 27) * H.x - (4.0 / 27) * G.x, (5.0 / 27) * H.y - (4.0 / 27) * G.y};
    const DPOINT freeC2{(5.0 / 27) * G.x - (4.0 / 27) * H.x, (5.0 / 27) * G.y - (4.0 / 27) * H.y};
    const double D = Dot(t0, t0), E = Dot(t1, t1), R = Dot(t0, t1);
    if (free0 && free1) {
        offset1 = freeC1;
        offset2 = freeC2;
    } else if (free0) {
        // The free control is eliminated first, which leaves one equation for beta; the free
        // offset then follows from its own row of the system.
        const double beta = (15 * Dot(G, t1) - 12 * Dot(H, t1)) / (81 * E);
        offset2 = Scale(t1, beta);
        offset1 = Scale(Sub(H, Scale(offset2, 12)), 1.0 / 15);
    } else if (free1) {
        const double alpha = (15 * Dot(H, t0) - 12 * Dot(G, t0)) / (81 * D);
        offset1 = Scale(t0, alpha);
        offset2 = Scale(Sub(G, Scale(offset1, 12)), 1.0 / 15);
    } else {
        const double denominator = 225 * D * E - 144 * R * R;
        if (denominator == 0 || std::fabs(denominator) < 1e-12 * 225 * D * E) {
            // Parallel directions: the free controls projected onto them.
            offset1 = Scale(t0, Dot(freeC1, t0) / D);
            offset2 = Scale(t1, Dot(freeC2, t1) / E);
        } else {
            const double K = 1 / denominator;
            // Each equation is projected onto its own direction, giving two equations for the
            // multipliers alpha and beta.
            const double alpha = K * (15 * E * Dot(H, t0) - 12 * R * Dot(G, t1));
            const double beta = K * (15 * D * Dot(G, t1) - 12 * R * Dot(H, t0));
            offset1 = Scale(t0, alpha);
            offset2 = Scale(t1, beta);
        }
    }
}

CURVE ACCURATE_FIT::GetCurve(LPOINT startDirection, LPOINT endDirection)
{
    solved = 1;
    offset1 = offset2 = DPOINT{0, 0};
    // A path of no length would divide by zero in Solve; its controls stay on the end points
    // instead.
    if (length != 0)
        Solve(startDirection, endDirection);
    const LPOINT s = RoundClamped(start), e = RoundClamped(end);
    return CURVE{s, Add(RoundClamped(offset1), s), Add(RoundClamped(offset2), e), e};
}

CURVE ACCURATE_FIT::Refit(LPOINT startDirection, LPOINT endDirection, int32_t rounds)
{
    CURVE current = GetCurve(startDirection, endDirection);
    if (!IsRecording())
        return current;
    // A single item has nothing to adjust, since the last item's parameter is always 1.
    if (length > 0 && rounds > 0 && items != nullptr && items->next != nullptr) {
        for (ACCURATE_ITEM* item = items; item != nullptr; item = item->next)
            item->parameter /= length;
        static Polyline polyline; // shared: one refinement at a time
        const DPOINT p0 = start;
        for (int32_t round = 0; round < rounds; ++round) {
            polyline.Set(current);
            if (polyline.count == 0)
                break;
            Start(p0);
            for (ACCURATE_ITEM* item = items; item != nullptr; item = item->next) {
                // The last item is pinned to 1 so that the path ends at the curve's end and
                // `length` comes out as 1 for the next solve.
                item->parameter = item->next != nullptr ? polyline.Nearest(item->EndPoint(), item->parameter) : 1.0;
                item->Accumulate(*this);
            }
            const CURVE next = GetCurve(startDirection, endDirection);
            // The controls are compared after rounding, so the rounds stop once an adjustment no
            // longer moves either by a whole unit.
            if (Equals(next.control1, current.control1) && Equals(next.control2, current.control2))
                break;
            current.control1 = next.control1;
            current.control2 = next.control2;
        }
    }
    solved = 1;
    StopRecording();
    return current;
}

CURVEFIT::CURVEFIT() : pool(new BLOCKPOOL())
{
    pool->Init();
}

CURVEFIT::~CURVEFIT()
{
    pool->FreeAll();
    delete pool;
}

void CURVEFIT::Restart(LPOINT p) { fit.StartRecording(p, pool); }

void CURVEFIT::FreeSamples()
{
    pool->FreeAll();
    // The items went with the pool's memory, so both pointers into the list are dropped. The
    // moments stay, and a curve can still be solved from them.
    fit.items = nullptr;
    fit.tail = nullptr;
}

// Replaces this curve by one cubic fitted to it and `next` together. A direction not kept is
// passed as zero, which frees that control.
void CURVE::JoinWithCurve(const CURVE& next, bool keepStartDirection, bool keepEndDirection)
{
    ACCURATE_FIT fit;
    fit.Start(start);
    fit.AddCurve(*this);
    fit.AddCurve(next);
    *this = fit.GetCurve(keepStartDirection ? StartDirection() : LPOINT{0, 0},
                         keepEndDirection ? next.EndDirection() : LPOINT{0, 0});
}

// As JoinWithCurve, with a straight second piece; the vector's reversed direction serves as the
// end direction because the second control is measured back from the end.
void CURVE::JoinWithVector(const VECTOR& next, bool keepStartDirection, bool keepEndDirection)
{
    ACCURATE_FIT fit;
    fit.Start(start);
    fit.AddCurve(*this);
    fit.AddVector(next);
    *this = fit.GetCurve(keepStartDirection ? StartDirection() : LPOINT{0, 0},
                         keepEndDirection ? next.ReverseDirection() : LPOINT{0, 0});
}
