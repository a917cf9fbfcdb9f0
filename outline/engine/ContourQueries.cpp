/*
 * Answers questions about stored nodes without changing them: which contour a node belongs to,
 * which way a contour runs, and whether two outlines match. Move nodes mark where contours begin,
 * and the geometric tests read their coordinates through Node::GetPoint.
 */
#include "outline/engine/CONTOUR.h"

int32_t CONTOUR::ContourStart(int32_t k) const
{
    if (k == 0)
        return 0;
    // Starting at -1 makes k zero-based: the second move node answers k = 1.
    int32_t seen = -1;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* n = GetNode(i);
        if (n != nullptr && n[0] == NODE_MOVE && ++seen == k)
            return i;
    }
    return -1;
}

int32_t CONTOUR::ContourOfNode(int32_t i) const
{
    if (i == 0)
        return 0;
    if (i < 0 || i >= count)
        return -1;
    int32_t moves = 0;
    for (int32_t j = 0; j <= i; ++j) {
        const uint8_t* n = GetNode(j);
        if (n != nullptr && n[0] == NODE_MOVE)
            ++moves;
    }
    return moves - 1;
}

int32_t CONTOUR::IsClockwise(int32_t node, int32_t master) const
{
    if (node < 0 || node >= count || master < 0 || master >= masters)
        return 0;
    const int32_t first = FindContourStart(node), last = FindContourEnd(node);
    if (last <= first)
        return 0;
    double sum = 0;
    const SPOINT start = Node::GetPoint(GetNode(first), masters, 0, master);
    SPOINT previous = start;
    // Adds one shoelace term, so sum ends as twice the signed area. The square (0,0), (0,10),
    // (10,10), (10,0) gives -200, which is clockwise with y pointing up.
    auto edge = [&](SPOINT p) {
        sum += static_cast<double>(previous.x) * p.y - static_cast<double>(p.x) * previous.y;
        previous = p;
    };
    for (int32_t i = first + 1; i <= last; ++i) {
        const uint8_t* n = GetNode(i);
        // Point 0 is the end of the curve, so handles 1 and 2 must be walked first.
        if (n[0] == NODE_CURVE) {
            edge(Node::GetPoint(n, masters, 1, master));
            edge(Node::GetPoint(n, masters, 2, master));
        }
        edge(Node::GetPoint(n, masters, 0, master));
    }
    edge(start);
    return sum < 0 ? 1 : 0;
}

int32_t CONTOUR::SameShape(const CONTOUR* other) const
{
    if (other == nullptr || count == 0 || other->count == 0 || count != other->count || masters != other->masters)
        return 0;
    const uint8_t* origin = GetNode(0);
    const uint8_t* otherOrigin = other->GetNode(0);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* a = GetNode(i);
        const uint8_t* b = other->GetNode(i);
        if (a[0] != b[0])
            return 0;
        for (int32_t j = 0; j < Node::Points(a); ++j)
            for (int32_t m = 0; m < masters; ++m) {
                // Positions are relative to each outline's own node 0, so a pure shift still
                // matches. A difference of (1,0) passes; (1,1) has a squared length of 2 and
                // fails.
                const SPOINT pa = Node::GetPoint(a, masters, j, m).Sub(Node::GetPoint(origin, masters, 0, m));
                const SPOINT pb = Node::GetPoint(b, masters, j, m).Sub(Node::GetPoint(otherOrigin, masters, 0, m));
                if (pa.DistanceSquared(pb) > 1)
                    return 0;
            }
    }
    return 1;
}
