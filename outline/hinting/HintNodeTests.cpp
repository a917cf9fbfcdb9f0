/*
 * Answers small geometric questions about the nodes of an outline, always on master 0 and without
 * keeping any state. The neighbour functions share one rule for where a contour really ends, and
 * the alignment and closeness tests take their neighbours from them. The link tests combine index
 * distance with a comparison of positions along one axis. Bad indexes give 0 or -1 in the tests
 * that read points, so callers can pass on what they find.
 */
#include "outline/hinting/HintNodeTests.h"

#include <cmath>
#include <cstdlib>

#include "outline/engine/CONTOUR.h"
#include "outline/hinting/TTH_COMMAND.h"

namespace {

// Point and OffCurve read the node without a check, so an index has to pass this test first.
bool Valid(const CONTOUR& c, int32_t i) { return i >= 0 && i < c.count && c.GetNode(i) != nullptr; }

SPOINT Point(const CONTOUR& c, int32_t i) { return Node::GetPoint(c.GetNode(i), c.masters, 0, 0); }

bool OffCurve(const CONTOUR& c, int32_t i) { return c.GetNode(i)[0] == NODE_QCURVE; }

// The last node that is not a closing repeat of the move node.
int32_t LastDistinct(const CONTOUR& c, int32_t start, int32_t end)
{
    if (end > start) {
        const SPOINT a = Point(c, start), b = Point(c, end);
        if (a.x == b.x && a.y == b.y)
            return end - 1;
    }
    return end;
}

// Works in 64 bits because the difference of two 16-bit coordinates can reach 65535, whose square
// overflows 32 bits.
int64_t Squared(SPOINT a, SPOINT b)
{
    const int64_t dx = static_cast<int64_t>(a.x) - b.x, dy = static_cast<int64_t>(a.y) - b.y;
    return dx * dx + dy * dy;
}

} // namespace

int32_t NodeDistance(const CONTOUR& contour, int32_t a, int32_t b, int32_t endA, int32_t endB)
{
    if (a == b)
        return 0;
    if (endA < 0)
        endA = contour.FindContourEnd(a);
    if (endB < 0)
        endB = contour.FindContourEnd(b);
    const int32_t d = std::abs(a - b);
    // Contours are told apart by their end nodes. Nodes 9 and 10 on either side of a contour
    // boundary get 2 instead of 1, so they never pass for neighbours.
    if (endA != endB)
        return d > 2 ? d : 2;
    const int32_t lower = a < b ? a : b, higher = a < b ? b : a;
    // Only the pair of move node and last node wraps: in a contour of nodes 10 to 19, nodes 10 and
    // 19 are 1 apart, but 11 and 19 are 8 apart.
    if (lower == contour.FindContourStart(lower) && higher == endA)
        return 1;
    return d;
}

int32_t PreviousNode(const CONTOUR& c, int32_t node, int32_t start, int32_t end)
{
    if (!Valid(c, node) || !Valid(c, start) || !Valid(c, end))
        return -1;
    const int32_t last = LastDistinct(c, start, end);
    if (last <= start)
        return -1;
    // In a contour 0 to 4 whose node 4 repeats node 0, the last distinct node is 3, so 3 precedes
    // 0 and, in NextNode, 0 follows both 3 and 4.
    return node <= start ? last : node - 1;
}

int32_t NextNode(const CONTOUR& c, int32_t node, int32_t start, int32_t end)
{
    if (!Valid(c, node) || !Valid(c, start) || !Valid(c, end))
        return -1;
    const int32_t last = LastDistinct(c, start, end);
    if (last <= start)
        return -1;
    return node >= last ? start : node + 1;
}

int32_t IsNearlyAxisAligned(const CONTOUR& c, int32_t node, int32_t start, int32_t end, int32_t vertical)
{
    if (!Valid(c, node) || OffCurve(c, node))
        return 0;
    const int32_t p = PreviousNode(c, node, start, end), n = NextNode(c, node, start, end);
    if (p < 0 || n < 0 || p == node || n == node)
        return 0;
    const SPOINT P = Point(c, p), C = Point(c, node), N = Point(c, n);
    // m sets how flat a segment must be. It rises to 6 if both segments are longer than 6 units
    // and the outline runs almost straight through the node. A segment of 100 by 20 is aligned
    // with m = 4 (20 < 25) but not with m = 6 (20 > 16.7).
    double m = 4;
    if (Squared(C, P) > 36 && Squared(C, N) > 36) {
        const double ux = N.x - P.x, uy = N.y - P.y, vx = C.x - P.x, vy = C.y - P.y;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu > 0 && lv > 0 && (ux * vx + uy * vy) / (lu * lv) > 0.9)
            m = 6;
    }
    auto aligned = [&](SPOINT a, SPOINT b) {
        const double dx = std::abs(static_cast<double>(b.x) - a.x), dy = std::abs(static_cast<double>(b.y) - a.y);
        return vertical ? dx < dy / m : dy < dx / m;
    };
    // One aligned segment is enough. A segment of zero length never counts, because the comparison
    // is strict.
    return aligned(P, C) || aligned(C, N) ? 1 : 0;
}

int32_t HasCloseNeighbours(const CONTOUR& c, int32_t node, int32_t start, int32_t end)
{
    if (!Valid(c, node) || OffCurve(c, node))
        return 0;
    const int32_t p = PreviousNode(c, node, start, end), n = NextNode(c, node, start, end);
    if (p < 0 || n < 0)
        return 0;
    const SPOINT C = Point(c, node);
    // Off-curve neighbours pass at any distance; on-curve ones must lie within 5 units, so an
    // offset of (3, 4) still passes.
    for (int32_t k : {p, n})
        if (!OffCurve(c, k) && Squared(Point(c, k), C) > 25)
            return 0;
    return 1;
}

namespace {

// Returns 1 or 2 for the first end of the link that is at most one node away and on target, and 0
// for neither. The origin is taken off the outline's coordinate before it is compared with target.
int32_t LinkNear(const TTH_COMMAND& command, const CONTOUR& c, int32_t tolerance, int32_t node, int32_t target,
                 int32_t origin, int32_t end, bool alongX)
{
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t q = command.parameters[k];
        if (!Valid(c, q) || !Valid(c, node) || NodeDistance(c, q, node, -1, end) > 1)
            continue;
        const SPOINT p = Point(c, q);
        const int64_t v = static_cast<int64_t>(alongX ? p.x : p.y) - origin - target;
        if (std::llabs(v) <= tolerance)
            return k + 1;
    }
    return 0;
}

} // namespace

int32_t DoubleLinkVNear(const TTH_COMMAND& command, const CONTOUR& c, int32_t tolerance, int32_t node, SPOINT target,
                        SPOINT origin, int32_t end)
{
    if (command.type != TTH_DOUBLELINKV)
        return 0;
    return LinkNear(command, c, tolerance, node, target.y, origin.y, end, false);
}

int32_t DoubleLinkHNear(const TTH_COMMAND& command, const CONTOUR& c, int32_t tolerance, int32_t node, SPOINT target,
                        SPOINT origin, int32_t end)
{
    if (command.type != TTH_DOUBLELINKH)
        return 0;
    return LinkNear(command, c, tolerance, node, target.x, origin.x, end, true) != 0 ? 1 : 0;
}
