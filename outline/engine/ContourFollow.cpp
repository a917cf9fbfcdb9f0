/*
 * Lets the other points of an outline follow nodes that were moved in one master. The moved nodes
 * are sorted and taken contour by contour: a lone one leads to a plain shift, while several split
 * their contour into runs between neighbouring moved nodes. Each run reads positions from the old
 * outline and writes the results here, so the runs do not affect one another.
 */
#include <algorithm>
#include <vector>

#include "outline/engine/CONTOUR.h"

namespace {

// One axis: v between a and b keeps its fraction, else moves with its side.
// fallback gives the fraction when a = b.
int32_t FollowAxis(int32_t v, int32_t a, int32_t b, int32_t na, int32_t nb, double fallback)
{
    if ((v >= a && v <= b) || (v >= b && v <= a)) {
        // With a = 0, b = 100, na = 10 and nb = 210, v = 30 has the fraction 0.3 and lands on 70,
        // while v = 120 lies beyond b and moves by 110 to 230.
        const double u = a != b ? static_cast<double>(v - a) / (b - a) : fallback;
        return RoundNearestHalfDownToInt(na + u * (nb - na));
    }
    const bool beyondA = a < b ? v < a : (a > b ? v > a : true);
    return v + (beyondA ? na - a : nb - b);
}

double Fraction(int32_t v, int32_t a, int32_t b)
{
    if (a == b)
        return 0;
    return std::clamp(static_cast<double>(v - a) / (b - a), 0.0, 1.0);
}

} // namespace

void InterpolateMovedPoint(SPOINT oldA, SPOINT oldB, SPOINT newA, SPOINT newB, SPOINT& point)
{
    const int32_t x = point.x, y = point.y;
    // The other axis supplies the fallback for anchors that share a coordinate: if A stays at (0,
    // 0) and B moves from (100, 0) to (100, 40), the point (25, 0) gets y = 10.
    const int32_t nx = FollowAxis(x, oldA.x, oldB.x, newA.x, newB.x, Fraction(y, oldA.y, oldB.y));
    const int32_t ny = FollowAxis(y, oldA.y, oldB.y, newA.y, newB.y, Fraction(x, oldA.x, oldB.x));
    point = SPOINT::Make(nx, ny);
}

void CONTOUR::InterpolateRun(int32_t first, int32_t last, const MOVEDNODE& a, const MOVEDNODE& b, int32_t master,
                             const CONTOUR& old)
{
    // An empty range is normal: it arises when the last moved node also ends its contour.
    if (last < first || master < 0 || master >= masters || old.masters != masters)
        return;
    const uint8_t* oa = old.GetNode(a.node);
    const uint8_t* ob = old.GetNode(b.node);
    if (oa == nullptr || ob == nullptr)
        return;
    const SPOINT oldA = Node::GetPoint(oa, masters, 0, master), oldB = Node::GetPoint(ob, masters, 0, master);
    const SPOINT newA{a.x, a.y}, newB{b.x, b.y};
    for (int32_t i = first; i <= last; ++i) {
        uint8_t* n = GetNode(i);
        const uint8_t* o = old.GetNode(i);
        if (n == nullptr || o == nullptr || n[0] != o[0])
            continue;
        for (int32_t j = 0; j < Node::Points(n); ++j) {
            SPOINT p = Node::GetPoint(o, masters, j, master);
            InterpolateMovedPoint(oldA, oldB, newA, newB, p);
            Node::SetPoint(n, masters, j, master, p);
        }
    }
}

void CONTOUR::FollowMovedNodes(const MOVEDNODE* list, int32_t n, int32_t master, const CONTOUR& old)
{
    if (list == nullptr || n <= 0 || master < 0 || master >= masters)
        return;
    std::vector<MOVEDNODE> moved(list, list + n);
    std::stable_sort(moved.begin(), moved.end(), [](const MOVEDNODE& a, const MOVEDNODE& b) { return a.node < b.node; });
    // A node that old does not have gives a zero offset.
    auto offsetOf = [&](const MOVEDNODE& r) {
        const uint8_t* o = old.GetNode(r.node);
        const SPOINT p = o != nullptr ? Node::GetPoint(o, masters, 0, master) : SPOINT{r.x, r.y};
        return SPOINT::Make(r.x - p.x, r.y - p.y);
    };
    if (n == 1) {
        OffsetNodes(master, offsetOf(moved[0]), 0, -1);
        return;
    }
    size_t k = 0;
    while (k < moved.size()) {
        if (moved[k].node < 0 || moved[k].node >= count) {
            ++k;
            continue;
        }
        const int32_t start = FindContourStart(moved[k].node), end = FindContourEnd(moved[k].node);
        size_t e = k;
        while (e + 1 < moved.size() && moved[e + 1].node <= end)
            ++e;
        if (e == k) {
            OffsetNodes(master, offsetOf(moved[k]), start, end);
        } else {
            const MOVEDNODE& q1 = moved[k];
            const MOVEDNODE& qk = moved[e];
            // The contour is cyclic, so the nodes before the first moved node and after the last
            // one both lie between the last and the first.
            InterpolateRun(start, q1.node, qk, q1, master, old);
            InterpolateRun(qk.node + 1, end, qk, q1, master, old);
            // Each run includes its closing node, so that node's handles are placed too. A
            // repeated node gives an empty run.
            for (size_t i = k; i < e; ++i)
                InterpolateRun(moved[i].node + 1, moved[i + 1].node, moved[i], moved[i + 1], master, old);
        }
        k = e + 1;
    }
}
