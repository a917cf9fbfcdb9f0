// The outline polygonizer and the nearest contour.
#include "outline/engine/POLYGONIZER.h"

#include <algorithm>
#include <cmath>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/MASTERVIEW.h"

// Shared by all instances; while it is false, kSkipMarked and kSkipUnmarked have no effect.
bool POLYGONIZER::honourContourMarks = true;

POLYGONIZER::POLYGONIZER(const CONTOUR* o, const MASTERVIEW* v, const LRECT* c, int32_t* total, double s, int16_t f,
                         CurveFilter cf, void* arg)
    : outline(o), view(v), clip(c), totalOut(total), slant(s), flags(f), filter(cf), filterArgument(arg)
{
}

// Returns the point count of the contour being built, which FinishContour later stores or uses to
// take the points back.
int32_t POLYGONIZER::AddPoint(int32_t x, int32_t y)
{
    if (pts.size() == pts.capacity())
        pts.reserve(pts.size() + kGrowPoints);
    pts.push_back(LPOINT{x, y});
    return ++contourPoints;
}

int32_t POLYGONIZER::AddPacked(uint32_t packed)
{
    const SPOINT p = SPOINT::FromPacked(packed);
    return AddPoint(p.x, p.y);
}

void POLYGONIZER::AddPointCallback(int32_t x, int32_t y, void* polygonizer)
{
    static_cast<POLYGONIZER*>(polygonizer)->AddPoint(x, y);
}

// Adds the points after the curve's start, which must already be the last point. A curve that is
// clipped or filtered out still adds its end, so the polygon stays connected.
void POLYGONIZER::AddCurve(const CURVE& c)
{
    LRECT box = c.ControlBox();
    if (clip != nullptr) {
        const bool empty = box.xMax < box.xMin || box.yMax < box.yMin;
        LRECT grown{box.xMin - 1, box.yMin - 1, box.xMax + 1, box.yMax + 1};
        // The grown box may just touch the clip: a box ending at x = 20 still counts for a clip
        // starting at 21, but not for one starting at 22.
        if (empty || std::max(grown.xMin, clip->xMin) > std::min(grown.xMax, clip->xMax) ||
            std::max(grown.yMin, clip->yMin) > std::min(grown.yMax, clip->yMax)) {
            AddPoint(c.end.x, c.end.y);
            return;
        }
    }
    if (filter != nullptr && filter(box, filterArgument) == 0) {
        AddPoint(c.end.x, c.end.y);
        return;
    }
    // kAdaptive is the sign bit of int16_t; both operands widen with the same sign extension, so
    // the mask tests just that flag.
    if ((flags & kAdaptive) != 0) {
        AddAdaptive(ToDouble(c.start), ToDouble(c.control1), ToDouble(c.control2), ToDouble(c.end), 0);
        return;
    }
    LPOINT out[kFlattenMaxPoints + 1];
    const int32_t n = c.Flatten(out, 30);
    // The last flattened point is left out and the curve's exact end added in its place.
    for (int32_t i = 0; i + 1 < n; ++i)
        AddPoint(out[i].x, out[i].y);
    AddPoint(c.end.x, c.end.y);
}

void POLYGONIZER::AddAdaptive(DPOINT p0, DPOINT p1, DPOINT p2, DPOINT p3, int32_t depth)
{
    // Flat when both controls lie within half a unit of the chord (or of
    // the start, for a chord of no length): the curve then does too.
    const double dx = p3.x - p0.x, dy = p3.y - p0.y, len = std::sqrt(dx * dx + dy * dy);
    auto off = [&](DPOINT q) {
        // Cross product over chord length gives the distance from the chord's line: for the chord
        // (0,0)-(10,0) and control (3,4) it is 40 / 10 = 4, so the curve is split.
        return len > 0 ? std::fabs((q.x - p0.x) * dy - (q.y - p0.y) * dx) / len
                       : std::sqrt((q.x - p0.x) * (q.x - p0.x) + (q.y - p0.y) * (q.y - p0.y));
    };
    // At depth 16 the piece is taken as it is, which bounds the recursion. Only p3 is added, since
    // p0 is the end of the piece before.
    if (depth >= 16 || (off(p1) <= 0.5 && off(p2) <= 0.5)) {
        AddPoint(RoundNearestHalfDownToInt(p3.x), RoundNearestHalfDownToInt(p3.y));
        return;
    }
    auto mid = [](DPOINT a, DPOINT b) { return DPOINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const DPOINT a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3), ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
    // The left half goes first so that the points come out in curve order.
    AddAdaptive(p0, a, ab, m, depth + 1);
    AddAdaptive(m, bc, c, p3, depth + 1);
}

void POLYGONIZER::AddQuadratic(LPOINT p0, LPOINT q, LPOINT p2)
{
    AddCurve(CURVE::FromSpline(SHORTSPLINE{p0, q, p2}));
}

// Closes and records the contour being built, or removes its points again. Without
// kKeepSinglePoints a contour of one point is dropped, and the count is tested before any closing
// curve is added.
void POLYGONIZER::FinishContour(bool pending, LPOINT control, LPOINT runStart, LPOINT start, bool marked)
{
    const int32_t minimum = (flags & kKeepSinglePoints) != 0 ? 0 : 1;
    if (contourPoints > minimum) {
        // A pending off-curve point is closed with a curve to the start, even in a marked contour.
        // Otherwise an unmarked contour gets its start repeated unless it already ends there, and
        // a marked one stays open.
        if (pending)
            AddQuadratic(runStart, control, start);
        else if (!marked && !(pts.back().x == start.x && pts.back().y == start.y))
            AddPoint(start.x, start.y);
        sizes.push_back(contourPoints);
    } else if (contourPoints > 0) {
        pts.resize(pts.size() - static_cast<size_t>(contourPoints));
    }
    contourPoints = 0;
}

int32_t POLYGONIZER::Run(std::vector<LPOINT>& points, std::vector<int32_t>& sizesOut)
{
    points.clear();
    sizesOut.clear();
    pts.clear();
    sizes.clear();
    contourPoints = 0;
    if (outline == nullptr || view == nullptr || outline->count <= 0)
        return -1;
    pts.reserve(static_cast<size_t>(std::min<int64_t>(int64_t{outline->count} * 60, 100000)));
    const int32_t M = outline->masters;
    LPOINT previous{}, start{}, control{}, runStart{};
    bool pending = false, open = false, marked = false;
    const uint8_t* node = outline->GetNode(0);
    for (int32_t i = 0; i < outline->count && node != nullptr && static_cast<int32_t>(sizes.size()) < kMaxContours;
         ++i, node += Node::Size(node, M)) {
        LPOINT p[16];
        // A node for which the view gives too few points is passed over without touching the
        // contour state.
        if (view->GetNodeLongPoints(node, p, M, slant) < Node::Points(node))
            continue;
        switch (node[0]) {
        case NODE_MOVE: {
            if (open)
                FinishContour(pending, control, runStart, start, marked);
            pending = false;
            marked = (Node::Header(node) & kContourMark) != 0;
            const bool skip = honourContourMarks && (((flags & kSkipMarked) != 0 && marked) ||
                                                     ((flags & kSkipUnmarked) != 0 && !marked));
            if (skip) {
                open = false;
                // Up to the node before the next move node.
                const uint8_t* n = Node::Next(const_cast<uint8_t*>(node), M);
                // Stops on the last node of the skipped contour, because the loop's own step then
                // lands on the move node; i advances along with node.
                while (i + 1 < outline->count && n[0] != NODE_MOVE) {
                    node = n;
                    ++i;
                    n = Node::Next(const_cast<uint8_t*>(node), M);
                }
                continue;
            }
            open = true;
            AddPoint(p[0].x, p[0].y);
            start = previous = p[0];
            break;
        }
        case NODE_LINE:
            if (!open)
                break;
            // After an off-curve point, a line node supplies the end of the waiting quadratic, so
            // no straight line is added.
            if (pending) {
                AddQuadratic(runStart, control, p[0]);
                pending = false;
            } else if (!(p[0].x == previous.x && p[0].y == previous.y)) {
                AddPoint(p[0].x, p[0].y);
            }
            previous = p[0];
            break;
        case NODE_CURVE:
            if (!open)
                break;
            if (pending) {
                // An off-curve run ends at the curve's start.
                AddQuadratic(runStart, control, previous);
                pending = false;
            }
            AddCurve(CURVE{previous, p[1], p[2], p[0]});
            previous = p[0];
            break;
        case NODE_QCURVE:
            if (!open)
                break;
            if (pending) {
                // Two off-curve points in a row imply an on-curve point halfway: controls (0,10)
                // and (10,10) give (5,10), which ends one curve and starts the next. Summing in
                // double avoids integer overflow.
                const LPOINT mid{RoundNearestHalfDownToInt((control.x + double(p[0].x)) / 2),
                                 RoundNearestHalfDownToInt((control.y + double(p[0].y)) / 2)};
                AddQuadratic(runStart, control, mid);
                runStart = mid;
            } else {
                runStart = previous;
            }
            control = p[0];
            // The curve has to wait because its end depends on the next node.
            pending = true;
            previous = p[0];
            break;
        default:
            break;
        }
    }
    if (open)
        FinishContour(pending, control, runStart, start, marked);
    if (totalOut != nullptr)
        *totalOut = static_cast<int32_t>(pts.size());
    if (pts.empty())
        return -1;
    points.swap(pts);
    // A result of 4 means four contours if sizesOut is filled and four points if it is empty, so
    // callers must check sizesOut first.
    if (sizes.size() > 1) {
        sizesOut.swap(sizes);
        return static_cast<int32_t>(sizesOut.size());
    }
    return static_cast<int32_t>(points.size());
}

int32_t FindNearestContour(const CONTOUR& outline, const MASTERVIEW& view, LPOINT point)
{
    if (outline.count <= 0)
        return -1;
    // Single points are kept so that they can be found too and do not shift the indices of later
    // contours.
    POLYGONIZER poly(&outline, &view, nullptr, nullptr, 0.0, POLYGONIZER::kKeepSinglePoints);
    std::vector<LPOINT> pts;
    std::vector<int32_t> sizes;
    const int32_t r = poly.Run(pts, sizes);
    if (r < 0)
        return -1;
    // Empty sizes mean one contour, which is returned without measuring its distance.
    if (sizes.empty())
        return 0;
    int64_t best = 32000;
    int32_t found = -1;
    size_t first = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        const size_t n = static_cast<size_t>(sizes[k]);
        int64_t d = INT64_MAX;
        auto sq = [](double dx, double dy) { return static_cast<int64_t>(std::ceil(dx * dx + dy * dy - 0.5)); };
        if (n == 1) {
            d = sq(point.x - pts[first].x, point.y - pts[first].y);
        } else {
            for (size_t i = first; i + 1 < first + n; ++i) {
                const LPOINT A = pts[i], B = pts[i + 1];
                const double ux = B.x - double(A.x), uy = B.y - double(A.y);
                const double u = (point.x - double(A.x)) * ux + (point.y - double(A.y)) * uy, o = ux * ux + uy * uy;
                int64_t e;
                // u / o is the position along AB of the foot of the perpendicular. For A (0,0), B
                // (10,0) and point (4,3), u = 40 and o = 100, so the foot is (4,0) and e is 9. A
                // segment of no length has u = o = 0 and takes the next branch, so nothing is
                // divided by zero.
                if (u > 0 && u < o)
                    e = sq(point.x - (A.x + u / o * ux), point.y - (A.y + u / o * uy));
                else if (u >= o)
                    e = sq(point.x - double(B.x), point.y - double(B.y));
                else
                    e = sq(point.x - double(A.x), point.y - double(A.y));
                d = std::min(d, e);
            }
        }
        // The strict test lets the earlier contour win a tie, and the starting value of 32000
        // leaves out contours farther than about 178 units.
        if (d < best) {
            best = d;
            found = static_cast<int32_t>(k);
        }
        first += n;
    }
    return found;
}
