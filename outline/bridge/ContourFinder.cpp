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
