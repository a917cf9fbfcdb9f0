// Selecting nodes and contours of an outline in a view, the quadratic piece
// around an off-curve point and the point at a parameter on a segment.
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/CURVE.h"
#include "outline/engine/MASTERVIEW.h"

namespace {

// Node i's point j as the view maps it (master 0 unmapped without a view).
LPOINT ViewPoint(const MASTERVIEW* view, const CONTOUR& c, int32_t i, int32_t j)
{
    const uint8_t* n = c.GetNode(i);
    if (view == nullptr) {
        const SPOINT p = Node::GetPoint(n, c.masters, j, 0);
        return LPOINT{p.x, p.y};
    }
    LPOINT pts[16] = {};
    // A point number the node does not have yields the zero point instead of an unfilled slot.
    if (view->GetNodeLongPoints(n, pts, c.masters, 0) <= j)
        return LPOINT{};
    return pts[j];
}

SPOINT Half(SPOINT a, SPOINT b)
{
    // The midpoint is a plus half the difference: for x values 10 and 20, d.x is 5 and the result
    // 15.
    const SPOINT d = SPOINT::Make(b.x - a.x, b.y - a.y).ScaleRounded(0.5);
    return SPOINT::Make(a.x + d.x, a.y + d.y);
}

} // namespace

int32_t CONTOUR::IsContourSelected(int32_t node) const
{
    if (node < 0 || node >= count)
        return 0;
    const int32_t last = FindContourEnd(node);
    for (int32_t i = FindContourStart(node); i <= last; ++i)
        if (!Node::IsSelected(GetNode(i)))
            return 0;
    return 1;
}

void CONTOUR::ToggleContourSelection(MASTERVIEW* view, int32_t node)
{
    // The box is reset before the range check, so a bad node index still discards the previously
    // touched area.
    if (view != nullptr)
        view->ResetTouchedBox();
    if (node < 0 || node >= count)
        return;
    const int32_t last = FindContourEnd(node);
    for (int32_t i = FindContourStart(node); i <= last; ++i) {
        // Each node flips on its own, so a partly selected contour ends up with the opposite part
        // selected.
        Node::ToggleSelection(GetNode(i));
        TouchNode(view, *this, i);
    }
}

void CONTOUR::DeselectContour(MASTERVIEW* view, int32_t node)
{
    if (view != nullptr)
        view->ResetTouchedBox();
    if (node < 0 || node >= count)
        return;
    const int32_t last = FindContourEnd(node);
    for (int32_t i = FindContourStart(node); i <= last; ++i) {
        Node::Deselect(GetNode(i));
        TouchNode(view, *this, i);
    }
}

// Returns 1 if some node is, or with testOnly would be, deselected or toggled; testOnly leaves
// both the nodes and the view alone.
int32_t CONTOUR::SelectInRect(MASTERVIEW* view, const LRECT& rect, int32_t keep, int32_t testOnly)
{
    int32_t answer = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* n = GetNode(i);
        // Deselecting comes before the rectangle test, so with keep == 0 a selected node inside
        // the rectangle is toggled back on. With keep set, the same node ends up deselected.
        if (keep == 0 && Node::IsSelected(n)) {
            answer = 1;
            if (testOnly == 0) {
                Node::Deselect(n);
                TouchNode(view, *this, i);
            }
        }
        if (rect.Contains(ViewPoint(view, *this, i, 0))) {
            answer = 1;
            if (testOnly == 0) {
                Node::ToggleSelection(n);
                TouchNode(view, *this, i);
            }
        }
    }
    return answer;
}

// The result is left in view->touched; without a view nothing happens.
void CONTOUR::GetSelectionBounds(MASTERVIEW* view) const
{
    if (view == nullptr)
        return;
    view->ResetTouchedBox();
    for (int32_t i = 0; i < count; ++i)
        if (Node::IsSelected(GetNode(i)))
            TouchNode(view, *this, i);
}

SRECT CONTOUR::GetSelectionBoundsWithHandles(MASTERVIEW* view) const
{
    SRECT box;
    box.Reset();
    if (view == nullptr)
        return box;
    view->ResetTouchedBox();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* n = GetNode(i);
        if (!Node::IsSelected(n))
            continue;
        SPOINT pts[16];
        const int32_t k = view->GetNodePoints(n, pts, masters, 0);
        if (k <= 0)
            continue;
        // A curve's handles count only if the node before it is selected too, that is, both ends
        // of the segment; otherwise just its end point widens the box.
        if (n[0] == NODE_CURVE && i > 0 && Node::IsSelected(GetNode(i - 1)))
            for (int32_t j = 0; j < k; ++j)
                view->touched.AddPoint(pts[j]);
        else
            view->touched.AddPoint(pts[0]);
    }
    return view->touched;
}

// Copies the contours without a selected node into a new outline and swaps it in at the end, so an
// append error or an empty selection leaves this outline as it was.
int32_t CONTOUR::DeleteSelectedContours()
{
    CONTOUR kept(masters);
    bool dropped = false;
    for (int32_t s = 0; s < count;) {
        const int32_t e = FindContourEnd(s);
        if (ContourHasSelected(s) != 0)
            dropped = true;
        else
            kept.AppendNodesFrom(this, s, e - s + 1);
        s = e + 1;
    }
    if (!dropped || kept.error != 0)
        return 0;
    TakeBuffer(&kept);
    return 1;
}

// Returns the first node at or after i that is not off-curve, or the last node if the search runs
// out; an empty outline gives -1.
int32_t CONTOUR::SkipOffCurve(int32_t i) const
{
    if (count == 0)
        return -1;
    if (i < 0)
        i = 0;
    for (; i < count; ++i)
        if (GetNode(i)[0] != NODE_QCURVE)
            return i;
    return count - 1;
}

int32_t CONTOUR::GetQuadSegment(SPOINT out[3], int32_t i, int32_t master) const
{
    if (i <= 0 || i >= count || master < 0 || master >= masters)
        return 0;
    const uint8_t* n = GetNode(i);
    if (n[0] != NODE_QCURVE)
        return 0;
    // An off-curve node that ends its contour is closed by the contour's start node.
    const int32_t endIndex = (i == count - 1 || GetNode(i + 1)[0] == NODE_MOVE) ? FindContourStart(i) : i + 1;
    const uint8_t* p = GetNode(i - 1);
    const uint8_t* e = GetNode(endIndex);
    if (e[0] == NODE_CURVE)
        return 0;
    const SPOINT c = Node::GetPoint(n, masters, 0, master);
    const SPOINT a = Node::GetPoint(p, masters, 0, master), b = Node::GetPoint(e, masters, 0, master);
    // Between two neighbouring off-curve points the on-curve point is implied halfway. With
    // off-curve points (0,0), (10,20), (20,0) the piece is (5,10), (10,20), (15,10).
    out[0] = p[0] == NODE_QCURVE ? Half(a, c) : a;
    out[1] = c;
    out[2] = e[0] == NODE_QCURVE ? Half(c, b) : b;
    return 1;
}

LPOINT CONTOUR::PointOnSegment(const MASTERVIEW* view, int32_t i, int32_t part, double u, DPOINT* normal) const
{
    if (i < 0 || i >= count)
        return LPOINT{};
    const uint8_t* n = GetNode(i);
    // A move node stands for the closing segment, which comes from the contour's last node.
    const int32_t before = n[0] == NODE_MOVE ? FindContourEnd(i) : i - 1;
    const LPOINT at = ViewPoint(view, *this, i, 0);
    const LPOINT from = before >= 0 ? ViewPoint(view, *this, before, 0) : at;
    auto straight = [&](LPOINT a, LPOINT b) {
        const VECTOR v{a, b};
        if (normal != nullptr)
            *normal = v.UnitNormal();
        return v.PointAtRounded(u);
    };
    // Part 3 asks for the straight chord, whatever the node's kind.
    if (part == 3)
        return straight(from, at);
    // At the end of the segment the mapped point itself is returned, picked by part, and normal is
    // not written.
    if (u == 1.0)
        return part >= 0 && part < Node::Points(n) ? ViewPoint(view, *this, i, part) : at;
    switch (n[0]) {
    case NODE_MOVE:
    case NODE_LINE:
        return straight(from, at);
    case NODE_CURVE: {
        const CURVE c{from, ViewPoint(view, *this, i, 1), ViewPoint(view, *this, i, 2), at};
        if (normal != nullptr)
            *normal = c.UnitNormal(u);
        return c.PointAtRounded(u);
    }
    case NODE_QCURVE: {
        SPOINT q[3];
        const int32_t m = view != nullptr ? view->master : 0;
        // GetQuadSegment reads one stored master, so a negative view master falls back to the
        // node's own point.
        if (m < 0 || GetQuadSegment(q, i, m) == 0)
            return at;
        LPOINT d[3];
        for (int32_t k = 0; k < 3; ++k)
            d[k] = view != nullptr ? view->MapPoint(LPOINT{q[k].x, q[k].y}) : LPOINT{q[k].x, q[k].y};
        const SHORTSPLINE s{d[0], d[1], d[2]};
        if (normal != nullptr) {
            // This is the derivative without its factor 2, which normalizing would cancel anyway;
            // the normal is the tangent turned by 90 degrees.
            const double dx = (1 - u) * (d[1].x - d[0].x) + u * (d[2].x - d[1].x);
            const double dy = (1 - u) * (d[1].y - d[0].y) + u * (d[2].y - d[1].y);
            *normal = Normalized(DPOINT{dy, -dx});
        }
        return Round(s.PointAt(u));
    }
    default:
        return at;
    }
}

void CONTOUR::CollectNodePoints(const MASTERVIEW& selection, std::vector<SPOINT>& out) const
{
    out.clear();
    MASTERVIEW plain;
    // Only the master and weights are taken over, so no other setting of the given view affects
    // the points.
    plain.master = selection.master;
    plain.weights = selection.weights;
    for (int32_t i = 0; i < count; ++i) {
        // Each node fills exactly 16 slots, unused ones zero, so the points of node i begin at
        // out[16 * i].
        SPOINT pts[16] = {};
        plain.GetNodePoints(GetNode(i), pts, masters, 0);
        out.insert(out.end(), pts, pts + 16);
    }
    out.shrink_to_fit();
}
