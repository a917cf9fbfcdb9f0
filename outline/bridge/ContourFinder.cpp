// The contour finder: start search, boundary walk, polygon reduction and
// the written result.
#include "outline/bridge/ContourFinder.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "outline/engine/CONTOUR.h"

namespace {

constexpr int32_t kNoMemory = 2005;
constexpr double kDegree = 0.017453292516666667;
// How far the polygon moves from the pixel centres it runs through towards
// the pixel edges: half a pixel on axis-parallel sides; on slanted ones
// (and curves, whose fitted arcs already bulge past the polygon's chords)
// this share of the lattice gap across the side.
constexpr double kAxisShift = 0.5;
constexpr double kSlantShare = 0.1;
// The least distance, in bitmap pixels, between the chord that fills a dent
// and a pixel centre, at a curve fit of one lattice step or less.
constexpr double kDentMargin = 0.2;

int64_t Cross(int64_t ux, int64_t uy, int64_t vx, int64_t vy) { return ux * vy - uy * vx; }

int64_t CrossFrom(const OBPOINT* d, const OBPOINT* p, const OBPOINT* q)
{
    return Cross(p->x - d->x, p->y - d->y, q->x - d->x, q->y - d->y);
}

} // namespace

int32_t Orientation(const OBPOINT& a, const OBPOINT& b, const OBPOINT& c)
{
    const int64_t v = static_cast<int64_t>(b.y - a.y) * (c.x - a.x) - static_cast<int64_t>(c.y - a.y) * (b.x - a.x);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// ---------------------------------------------------------------- CONTOURFINDER

CONTOURFINDER::~CONTOURFINDER() { delete visited; }

void CONTOURFINDER::SetSource(const IMAGE* source)
{
    Attach(source->width, source->height, source->data, 0);
    delete visited;
    visited = nullptr;
    visited = new IMAGE();
    visited->Allocate(width, height);
    scanX = 0;
    scanY = 0;
    inside = 0;
}

void CONTOURFINDER::SetPixelUp(int32_t x, int32_t y, int32_t value) { SetPixel(x, height - 1 - y, value); }

int32_t CONTOURFINDER::GetPixelUp(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 1;
    return GetPixel(x, height - 1 - y);
}

void CONTOURFINDER::MarkVisited(int32_t x, int32_t y)
{
    if (visited != nullptr)
        visited->SetPixel(x, y, 1);
}

int32_t CONTOURFINDER::IsVisited(int32_t x, int32_t y) const
{
    return visited == nullptr ? 1 : visited->GetPixel(x, y);
}

int32_t CONTOURFINDER::FindStart(int32_t& x, int32_t& y)
{
    while (scanY < height) {
        while (scanX < width) {
            if (GetPixelUp(scanX, scanY) == inside) {
                inside ^= 1;
                if (IsVisited(scanX, scanY) == 0) {
                    x = scanX;
                    y = scanY;
                    return 1;
                }
            }
            scanX += step;
        }
        scanX = 0;
        scanY += step;
        inside = 0;
    }
    return 0;
}

// ---------------------------------------------------------------- FINDERCONTEXT

void FINDERCONTEXT::SetParams(const FINDERPARAMS& params)
{
    tolerance = params.tolerance;
    curveFit = params.curveFit;
    straightenSine = std::sin(params.straightenAngle * kDegree);
    curveMode = params.curveMode == 2 || params.curveMode == 3 ? params.curveMode : 0;
    cornerCosine = curveMode != 0 ? 0.1 : 2.0;
    extremePoints = params.extremePoints;
    cancel = params.cancel;
    pixels = params.pixels;
    pixelScale = params.pixelScale > 0 ? params.pixelScale : 1;
}

void FINDERCONTEXT::SetStep(int32_t s)
{
    walkStep = s > 0 ? s : 1;
    finder.SetStep(walkStep);
}

void FINDERCONTEXT::ClearAll()
{
    polygon.Clear();
    edges.Clear();
    output.Clear();
}

void FINDERCONTEXT::TraceImage(const IMAGE* image)
{
    finder.SetSource(image);
    while (TraceContour() != 0) {
        if (cancel != nullptr) {
            const int32_t answer = cancel(0, 0);
            if (answer != 0)
                throw answer;
        }
        orientation = ring.First()->side == 0 ? 1 : 0;
        BuildPolygon();
        OffsetToPixelEdges();
        FillStepDents();
        ProcessContour();
    }
}

int32_t FINDERCONTEXT::TraceContour()
{
    if (StartContour() == 0)
        return 0;
    FollowBoundary();
    SimplifyBoundary();
    return 1;
}

int32_t FINDERCONTEXT::StartContour()
{
    int32_t x = 0, y = 0;
    if (finder.FindStart(x, y) == 0)
        return 0;
    ring.Clear();
    auto make = [&](int32_t px, int32_t py) {
        OBPOINT* p = new OBPOINT(px, py, finder.GetPixelUp(px, py) == 0 ? 1 : 0);
        ring.Append(p);
        finder.MarkVisited(px, py);
        return p;
    };
    p2 = make(x, y);
    p1 = make(x - walkStep, y);
    p0 = make(x, y + walkStep);
    return 1;
}

void FINDERCONTEXT::NextPoint()
{
    int32_t nx, ny;
    if (p0->side == p1->side) {
        nx = p0->x + p2->x - p1->x;
        ny = p0->y + p2->y - p1->y;
        p1 = p0;
    } else {
        nx = p0->x + p1->x - p2->x;
        ny = p0->y + p1->y - p2->y;
        p2 = p0;
    }
    p0 = new OBPOINT(nx, ny, 0);
}

void FINDERCONTEXT::FollowBoundary()
{
    startSide = p2->side;
    const int64_t x0 = static_cast<int64_t>(p0->x) + p1->x + p2->x;
    const int64_t y0 = static_cast<int64_t>(p0->y) + p1->y + p2->y;
    count = 0;
    // A walk touches each lattice point next to the boundary a few times at
    // most; anything longer is a broken walk, not an endless loop.
    const int64_t limit = 8 * (static_cast<int64_t>(finder.width) / walkStep + 3) *
                          (static_cast<int64_t>(finder.height) / walkStep + 3);
    for (int64_t steps = 0;; ++steps) {
        if (steps > limit)
            throw kNoMemory;
        NextPoint();
        p0->side = finder.GetPixelUp(p0->x, p0->y) == 0 ? 1 : 0;
        if (p0->side == startSide)
            ++count;
        ring.Append(p0);
        finder.MarkVisited(p0->x, p0->y);
        if (static_cast<int64_t>(p0->x) + p1->x + p2->x == x0 && static_cast<int64_t>(p0->y) + p1->y + p2->y == y0)
            break;
    }
    OBPOINT* last = ring.Last();
    if (last == p0)
        p0 = nullptr;
    LIST<OBPOINT*>::Delete(last);
}

void FINDERCONTEXT::SimplifyBoundary()
{
    OBPOINT* first = ring.First();
    if (first == nullptr)
        return;
    const int32_t s = first->side;
    if (count < 4) {
        for (OBPOINT* p = first; p != nullptr;) {
            OBPOINT* n = ring.Next(p);
            bool drop = p->side != s;
            for (OBPOINT* q = first; !drop && q != p; q = ring.Next(q))
                drop = q->side == s && q->x == p->x && q->y == p->y;
            if (drop && p != first)
                LIST<OBPOINT*>::Delete(p);
            p = n;
        }
        if (count == 3 && ring.Count() == 3) {
            OBPOINT* a = ring.First();
            OBPOINT* b = ring.Next(a);
            OBPOINT* c = ring.Next(b);
            if (Orientation(*a, *b, *c) < 0)
                ring.Append(b);
        }
        return;
    }
    const int32_t n = ring.Count();
    OBPOINT* d = first;
    while (d != nullptr) {
        OBPOINT* e = ring.Next(d);
        if (e == nullptr)
            return;
        OBPOINT* a = e;
        if (a->side == s)
            while (a != nullptr && a->side == s)
                a = ring.Next(a);
        if (a == nullptr)
            a = ring.Last();
        while (ring.Next(a) != nullptr && ring.Next(a)->side != s)
            a = ring.Next(a);
        OBPOINT* b = e;
        for (int32_t k = 0; b->side != s && k < n; ++k)
            b = ring.NextWrap(b);
        OBPOINT* g = e;
        for (int32_t k = 0; k < n && !(CrossFrom(d, g, b) <= 0 && CrossFrom(d, g, a) >= 0); ++k)
            g = ring.NextWrap(g);
        OBPOINT* r = nullptr;
        for (OBPOINT* p = g;; p = ring.NextWrap(p)) {
            if (p->side == s) {
                if (CrossFrom(d, p, b) <= 0) {
                    if (CrossFrom(d, p, a) >= 0)
                        b = p;
                    else
                        r = a;
                }
            } else if (CrossFrom(d, p, a) >= 0) {
                if (CrossFrom(d, p, b) <= 0)
                    a = p;
                else
                    r = b;
            }
            if (r != nullptr || p == first)
                break;
        }
        // Delete the points after d up to r; a result that lies behind d
        // (reached by wrapping) ends the reduction like no result.
        OBPOINT* p = ring.Next(d);
        while (p != nullptr && p != r) {
            OBPOINT* next = ring.Next(p);
            LIST<OBPOINT*>::Delete(p);
            p = next;
        }
        if (r == nullptr || p == nullptr)
            return;
        d = r;
    }
}

void FINDERCONTEXT::AddPolygonPoint(const OBPOINT* point)
{
    polygon.Append(new RECORD(static_cast<float>(point->x), static_cast<float>(point->y), kPointPlain, point->side));
}

void FINDERCONTEXT::BuildPolygon()
{
    OBPOINT* first = ring.First();
    if (first != nullptr) {
        int32_t added = 0;
        OBPOINT* before = first;
        for (OBPOINT* p = ring.NextWrap(first);; p = ring.NextWrap(p)) {
            if (p->x != before->x || p->y != before->y) {
                AddPolygonPoint(p);
                ++added;
            }
            before = p;
            if (p == first)
                break;
        }
        if (added == 0)
            AddPolygonPoint(first);
    }
    ring.Clear();
    p0 = p1 = p2 = nullptr;
    pointCount = polygon.Count();
}

// The polygon runs through pixel centres: its convex vertices through
// centres of the contour's own side, its concave ones through the other
// side's, so a shape traced as it stands comes out half a pixel too thin
// and its pixels' centres lie on the outline. Each vertex moves towards the
// pixel edges (outwards from its own side's centres, inwards from the other
// side's), along both of its sides' normals.
void FINDERCONTEXT::OffsetToPixelEdges()
{
    if (polygon.Count() < 3)
        return;
    const int32_t own = orientation == 0 ? 1 : 0; // the side of the walk's start
    struct Shift
    {
        RECORD* point;
        double dx, dy;
    };
    std::vector<Shift> shifts;
    for (RECORD* p = polygon.First(); p != nullptr; p = polygon.Next(p)) {
        const RECORD* a = polygon.PrevWrap(p);
        const RECORD* c = polygon.NextWrap(p);
        double ux = p->x - a->x, uy = p->y - a->y, vx = c->x - p->x, vy = c->y - p->y;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu <= 0 || lv <= 0)
            continue;
        // Outward normals of a clockwise ring (y up): to the left of travel.
        const double n1x = -uy / lu, n1y = ux / lu, n2x = -vy / lv, n2y = vx / lv;
        const double sign = p->side == own ? 1.0 : -1.0;
        auto across = [&](double nx, double ny) {
            const double w = std::max(std::fabs(nx), std::fabs(ny));
            return sign * (w > 0.9999 ? kAxisShift : kSlantShare * w);
        };
        const double h1 = across(n1x, n1y);
        const double h2 = across(n2x, n2y);
        const double det = n1x * n2y - n1y * n2x;
        double dx, dy;
        if (std::fabs(det) < 0.05) {
            // Nearly straight on: the mean normal; a spike stays where it is.
            const bool spike = n1x * n2x + n1y * n2y < 0;
            dx = spike ? 0 : (n1x + n2x) * 0.25 * (h1 + h2);
            dy = spike ? 0 : (n1y + n2y) * 0.25 * (h1 + h2);
        } else {
            dx = (h1 * n2y - h2 * n1y) / det;
            dy = (n1x * h2 - n2x * h1) / det;
        }
        const double len = std::hypot(dx, dy);
        if (len > 1.0) {
            dx /= len;
            dy /= len;
        }
        shifts.push_back({p, dx, dy});
    }
    for (const Shift& s : shifts) {
        s.point->x = static_cast<float>(s.point->x + s.dx);
        s.point->y = static_cast<float>(s.point->y + s.dy);
    }
}

namespace {

struct DVec
{
    double x, y;
};
DVec At(const RECORD* r) { return DVec{r->x, r->y}; }
DVec Minus(DVec a, DVec b) { return DVec{a.x - b.x, a.y - b.y}; }
double CrossOf(DVec a, DVec b) { return a.x * b.y - a.y * b.x; }
// (b - a) x (c - a): negative when c lies right of the way from a to b.
double SideOf(DVec a, DVec b, DVec c) { return CrossOf(Minus(b, a), Minus(c, a)); }

// The parameter t at which p + t (q - p) meets the line through m along d,
// or false when they run parallel.
bool Meet(DVec p, DVec q, DVec m, DVec d, double& t)
{
    const DVec pq = Minus(q, p);
    const double den = CrossOf(pq, d);
    if (std::fabs(den) < 1e-9)
        return false;
    t = CrossOf(Minus(m, p), d) / den;
    return true;
}

} // namespace

// The centres of the bitmap's pixels in a box of the lattice, with their
// side; the visit returns false to stop.
template <typename Visit>
void FINDERCONTEXT::VisitPixelCentres(double x0, double y0, double x1, double y1, Visit visit) const
{
    const double k = pixelScale;
    const double half = (k - 1) / 2;
    const double top = finder.height - 1 - half; // lattice y of the centres of the top row
    const auto i0 = static_cast<int32_t>(std::floor((x0 - half) / k));
    const auto i1 = static_cast<int32_t>(std::ceil((x1 - half) / k));
    const auto r0 = static_cast<int32_t>(std::floor((top - y1) / k));
    const auto r1 = static_cast<int32_t>(std::ceil((top - y0) / k));
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t i = i0; i <= i1; ++i) {
            const bool inside = i >= 0 && r >= 0 && i < pixels->width && r < pixels->height;
            const int32_t side = inside && pixels->GetPixel(i, r) == 0 ? 1 : 0;
            if (!visit(i * k + half, top - r * k, side))
                return;
        }
}

// On a bitmap enlarged k times each diagonal step of its staircase is a
// step of k lattice points, and the tightest polygon keeps dents there:
// vertices turning against the ring, which the curves would follow into the
// shape. A run of dents between two vertices a and b that turn with the ring
// is replaced by one chord parallel to a-b, no deeper than the deepest dent
// and midway between the nearest pixel centres of the two sides across the
// dents; a and b slide along the sides before and after them to meet it.
// This is done wherever the change passes over no pixel centre: none of the
// other side lands inside, none of the ring's own side outside, none comes
// closer to the chord than a margin. A convex bitmap thus gives a convex
// polygon that keeps its distance from the pixel centres on both sides.
void FINDERCONTEXT::FillStepDents()
{
    if (pixels == nullptr || pixelScale < 2)
        return;
    const int32_t own = orientation == 0 ? 1 : 0; // the side the ring encloses
    // Curves stray from the polygon by up to the curve fit: looser fits keep
    // the chord further from the centres.
    const double margin = kDentMargin * pixelScale * std::max(1.0, curveFit);
    int32_t n = polygon.Count();
    // The ring runs clockwise (y up): a left turn is a dent.
    auto isDent = [&](const RECORD* v) {
        return SideOf(At(polygon.PrevWrap(v)), At(v), At(polygon.NextWrap(v))) > 1e-6;
    };
    std::vector<DVec> loop;
    for (int32_t pass = 0, changed = 1; changed != 0 && n > 3 && pass < n; ++pass) {
        changed = 0;
        for (RECORD* v = polygon.First(); v != nullptr && n > 3;) {
            RECORD* ra = polygon.PrevWrap(v);
            if (!isDent(v) || isDent(ra)) {
                v = polygon.Next(v);
                continue;
            }
            // The run of dents from v up to the vertex rb that is none.
            RECORD* rb = v;
            int32_t m = 0;
            while (isDent(rb) && m < n - 3) {
                rb = polygon.NextWrap(rb);
                ++m;
            }
            if (rb == ra || isDent(rb) || m == 0) {
                v = polygon.Next(v);
                continue;
            }
            const DVec a = At(ra), b = At(rb);
            const DVec p = At(polygon.PrevWrap(ra)), q = At(polygon.NextWrap(rb));
            const DVec d = Minus(b, a);
            const double ab = std::hypot(d.x, d.y);
            // The old boundary from a to b.
            loop.clear();
            loop.push_back(a);
            double depth = 0;
            for (RECORD* w = v; w != rb; w = polygon.NextWrap(w)) {
                loop.push_back(At(w));
                if (ab > 0)
                    depth = std::max(depth, -SideOf(a, b, At(w)) / ab); // dents lie inside: right of a-b
            }
            loop.push_back(b);
            bool free = ab > 0;
            DVec na = a, nb = b;
            if (free) {
                // The chord's line: a-b moved inwards (to the right), midway
                // between the pixel centres of the two sides that lie across
                // the dents, at most as deep as the deepest dent.
                double other = 0, ownNearest = depth;
                double bx0 = a.x, by0 = a.y, bx1 = a.x, by1 = a.y;
                for (const DVec& c : loop) {
                    bx0 = std::min(bx0, c.x);
                    by0 = std::min(by0, c.y);
                    bx1 = std::max(bx1, c.x);
                    by1 = std::max(by1, c.y);
                }
                VisitPixelCentres(bx0, by0, bx1, by1, [&](double cx, double cy, int32_t side) {
                    const DVec c{cx, cy};
                    const double along = ((c.x - a.x) * d.x + (c.y - a.y) * d.y) / (ab * ab);
                    const double inward = -SideOf(a, b, c) / ab;
                    if (along >= 0 && along <= 1 && inward >= 0 && inward <= depth) {
                        if (side == own)
                            ownNearest = std::min(ownNearest, inward);
                        else
                            other = std::max(other, inward);
                    }
                    return true;
                });
                const double shift = std::clamp((other + ownNearest) / 2, 0.0, depth);
                const DVec on{a.x + d.y / ab * shift, a.y - d.x / ab * shift};
                double t = 0;
                if (Meet(p, a, on, d, t) && t >= 0.5 && t <= 1)
                    na = DVec{p.x + t * (a.x - p.x), p.y + t * (a.y - p.y)};
                if (Meet(b, q, on, d, t) && t >= 0 && t <= 0.5)
                    nb = DVec{b.x + t * (q.x - b.x), b.y + t * (q.y - b.y)};
            }
            loop.insert(loop.begin(), na);
            loop.push_back(nb);
            const DVec nd = Minus(nb, na);
            const double len = std::hypot(nd.x, nd.y);
            free = free && len > 0;
            double x0 = na.x, y0 = na.y, x1 = na.x, y1 = na.y;
            for (const DVec& c : loop) {
                x0 = std::min(x0, c.x);
                y0 = std::min(y0, c.y);
                x1 = std::max(x1, c.x);
                y1 = std::max(y1, c.y);
            }
            if (free)
                VisitPixelCentres(x0 - margin, y0 - margin, x1 + margin, y1 + margin,
                                  [&](double cx, double cy, int32_t side) {
                    const DVec c{cx, cy};
                    // Signed distance from the chord, inside (right of it) positive.
                    const double along = ((c.x - na.x) * nd.x + (c.y - na.y) * nd.y) / (len * len);
                    const double dist = -SideOf(na, nb, c) / len;
                    if (along >= 0 && along <= 1 && std::fabs(dist) < margin)
                        free = false;
                    // Inside the loop of the old boundary and the chord, a
                    // centre changes its side.
                    bool in = false;
                    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
                        if ((loop[i].y > c.y) != (loop[j].y > c.y) &&
                            c.x < (loop[j].x - loop[i].x) * (c.y - loop[i].y) / (loop[j].y - loop[i].y) + loop[i].x)
                            in = !in;
                    if (in && ((side != own && dist > 0) || (side == own && dist < 0)))
                        free = false;
                    return free;
                });
            if (!free) {
                v = polygon.Next(v);
                continue;
            }
            ra->x = static_cast<float>(na.x);
            ra->y = static_cast<float>(na.y);
            rb->x = static_cast<float>(nb.x);
            rb->y = static_cast<float>(nb.y);
            for (RECORD* w = v; w != rb;) {
                RECORD* after = polygon.NextWrap(w);
                LIST<RECORD*>::Delete(w);
                --n;
                w = after;
            }
            changed = 1;
            v = polygon.Next(ra);
        }
    }
    pointCount = n;
}

void FINDERCONTEXT::WriteContour(FINDERPARAMS& params)
{
    CONTOUR* result = new CONTOUR(1);
    try {
        result->ReserveBytes(6 * std::max(1, output.Count()));
        const double scale = params.outputScale;
        auto coord = [scale](double v) {
            const double r = std::floor(v * scale + 0.5);
            if (!(r == r))
                return int16_t{0};
            return static_cast<int16_t>(std::clamp(r, -32767.0, 32767.0));
        };
        SPOINT held[2];
        int32_t heldCount = 0;
        const RECORD* before = nullptr;
        for (const RECORD* p = output.First(); p != nullptr; before = p, p = output.Next(p)) {
            const SPOINT pt{coord(p->x), coord(p->y)};
            NODEBUF node;
            if (before == nullptr || p->kind == kPointStart) {
                node.Set(1, NODE_MOVE, &pt);
                heldCount = 0;
            } else if (params.curveMode == 3 && p->kind == kPointControl) {
                if (before->kind != kPointControl)
                    heldCount = 0;
                if (heldCount < 2)
                    held[heldCount++] = pt;
                continue;
            } else if (params.curveMode == 3 && before->kind == kPointControl && heldCount > 0) {
                const SPOINT pts[3] = {pt, held[0], heldCount > 1 ? held[1] : held[0]};
                node.Set(1, NODE_CURVE, pts);
                heldCount = 0;
            } else if (params.curveMode != 3 && p->kind == kPointControl) {
                node.Set(1, NODE_QCURVE, &pt);
            } else {
                node.Set(1, NODE_LINE, &pt);
            }
            if (result->AppendNode(node.bytes) == nullptr)
                throw kNoMemory;
        }
        result->Trim(1);
        if (result->error != 0)
            throw kNoMemory;
    } catch (...) {
        delete result;
        throw;
    }
    params.result = result;
}

// ---------------------------------------------------------------- entry

namespace {
// Runs one search on a new context; the integer that aborted it, else 0.
template <typename Search>
int32_t RunFinder(FINDERPARAMS& params, Search search)
{
    try {
        FINDERCONTEXT context;
        context.SetParams(params);
        search(context);
        context.WriteContour(params);
        return 0;
    } catch (int32_t code) {
        return code;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
}
} // namespace

int32_t FindContours(FINDERPARAMS* params)
{
    if (params == nullptr || params->source == nullptr)
        return 0;
    return RunFinder(*params, [params](FINDERCONTEXT& context) {
        context.SetStep(params->step > 0 ? params->step : params->tolerance);
        context.TraceImage(params->source);
    });
}

void FINDERCONTEXT::LoadPolygon(const CONTOUR& contour)
{
    const int32_t n = contour.count;
    if (n < 2)
        throw 0;
    std::vector<SPOINT> points;
    points.reserve(static_cast<size_t>(n));
    const uint8_t* node = contour.buffer;
    for (int32_t i = 0; i < n; ++i) {
        if (node[0] != NODE_MOVE && node[0] != NODE_LINE)
            throw 0;
        points.push_back(Node::GetPoint(node, contour.masters, 0, 0));
        node = Node::Next(const_cast<uint8_t*>(node), contour.masters);
    }
    auto same = [](const SPOINT& a, const SPOINT& b) { return a.x == b.x && a.y == b.y; };
    // Leading points equal to the next are passed over; then once around.
    size_t start = 0;
    while (start + 1 < points.size() && same(points[start], points[start + 1]))
        ++start;
    const SPOINT* before = nullptr;
    for (size_t k = 0; k < points.size(); ++k) {
        const SPOINT& p = points[(start + k) % points.size()];
        if (before == nullptr || !same(p, *before))
            polygon.Append(new RECORD(static_cast<float>(p.x), static_cast<float>(p.y), kPointPlain, 0));
        before = &p;
    }
    // The walk came back to its start: a closing point equal to the first
    // is no vertex of its own.
    if (polygon.Count() > 1 && polygon.First()->x == polygon.Last()->x && polygon.First()->y == polygon.Last()->y)
        LIST<RECORD*>::Delete(polygon.Last());
    pointCount = polygon.Count();
    orientation = 1;
}

int32_t SmoothPolygon(FINDERPARAMS* params)
{
    if (params == nullptr || params->polygon == nullptr)
        return 0;
    return RunFinder(*params, [params](FINDERCONTEXT& context) {
        context.LoadPolygon(*params->polygon);
        context.ProcessContour();
    });
}
