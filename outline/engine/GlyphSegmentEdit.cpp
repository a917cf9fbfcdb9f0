// Further single-glyph edits: segments to lines and curves, duplicating
// nodes, deleting contours, squaring corners, aligning the selection,
// caret and anchor hit tests and reordering masters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MASTERVIEW.h"

namespace {

constexpr uint16_t kSmoothBits = kNodeSmooth | kNodeSmoothHV | kNodeSmoothExtra;

// The bytes are copied out of the local buffer, so the node survives later changes to the contour.
// points holds one entry per master for each point of the node's type, point by point.
std::vector<uint8_t> NodeWith(const CONTOUR& c, uint16_t header, const std::vector<SPOINT>& points)
{
    NODEBUF b;
    b.Set(c.masters, header, points.data());
    return std::vector<uint8_t>(b.bytes, b.bytes + Node::Size(b.bytes, c.masters));
}

std::vector<SPOINT> Point0(const CONTOUR& c, int32_t i)
{
    std::vector<SPOINT> p;
    for (int32_t m = 0; m < c.masters; ++m)
        p.push_back(Node::GetPoint(c.GetNode(i), c.masters, 0, m));
    return p;
}

// Rows of masters items, each row's masters reordered.
template <typename T>
void ReorderRows(std::vector<T>& rows, int32_t masters, const int32_t* map)
{
    // Read from a copy, since writing in place would overwrite values still needed: with map {1,
    // 0} a row a, b becomes b, a. A short row at the end stays as it is.
    std::vector<T> old = rows;
    for (size_t r = 0; r + static_cast<size_t>(masters) <= rows.size(); r += static_cast<size_t>(masters))
        for (int32_t j = 0; j < masters; ++j)
            rows[r + static_cast<size_t>(j)] = old[r + static_cast<size_t>(map[j])];
}

} // namespace

// Turns the segment ending at node i into a line. i comes back changed when the node becomes the
// contour's start. The result is 1 after a change and 0 when refused, as for the first node, a
// move or unknown nodes.
int32_t GLYPH::MakeLine(MASTERVIEW* view, int32_t& i)
{
    if (i <= 0 || i >= count || GetNode(i)[0] == NODE_MOVE || !HasOnlyKnownNodes())
        return 0;
    ClearHinting();
    OUTLINEEDIT bracket(this);
    PrepareNodeEdit();
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    uint8_t* previous = GetNode(i - 1);
    // A smooth join needs a direction the new line may not have, so the node before it loses the
    // smooth bits.
    Node::SetHeader(previous, static_cast<uint16_t>(Node::Header(previous) & ~kSmoothBits));
    TouchNode(view, *this, i - 1);
    TouchNode(view, *this, i);
    const uint16_t selected = Node::Header(GetNode(i)) & kNodeSelected;
    const bool closed = (Node::Header(GetNode(start)) & kContourMark) == 0;
    if (i == start + 1 && closed && end > i && GetNode(end)[0] == NODE_CURVE &&
        Node::SamePoint0(GetNode(end), GetNode(start), masters) != 0) {
        // The node starts the contour; the closing curve ends on the old start.
        const std::vector<uint8_t> move = NodeWith(*this, static_cast<uint16_t>(NODE_MOVE | selected), Point0(*this, i));
        // For move A, curve B, line C, curve A with i at B, the outcome is move B, line C, curve
        // A. The line from A to B is the implied closing one, and i drops by one to stay on B.
        RemoveNode(i);
        CONTOUR::InsertNode(move.data(), i);
        RemoveNode(start);
        i -= 1;
    } else if (i == end && closed && Node::SamePoint0(GetNode(i), GetNode(start), masters) != 0) {
        // The node returns to the start, so without it the implied closing line takes its place:
        // move A, line B, curve A becomes move A, line B.
        RemoveNode(i);
    } else {
        const std::vector<uint8_t> line = NodeWith(*this, static_cast<uint16_t>(NODE_LINE | selected), Point0(*this, i));
        RemoveNode(i);
        CONTOUR::InsertNode(line.data(), i);
    }
    if (selectedNode >= count)
        selectedNode = -1;
    UpdateHintFlags();
    return 1;
}

int32_t GLYPH::LineToCurve(MASTERVIEW* view, int32_t& i, int32_t flags)
{
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return 0;
    const uint8_t* n = GetNode(i);
    const int32_t end = FindContourEnd(i);
    if (n[0] == NODE_CURVE || n[0] == NODE_QCURVE || (n[0] == NODE_MOVE && (Node::Header(n) & kContourMark) != 0))
        return 0;
    // On a closed contour the move stands for the implied closing line, which comes from the last
    // node.
    const int32_t from = n[0] == NODE_MOVE ? end : i - 1;
    if (from == i || GetNode(from)[0] == NODE_QCURVE || Node::SamePoint0(GetNode(from), n, masters) != 0)
        return 0;
    FreeTrueTypeData();
    ClearHintingBytes();
    OUTLINEEDIT bracket(this);
    PrepareNodeEdit();
    TouchNode(view, *this, from);
    TouchNode(view, *this, i);
    // Values are grouped by point, then by master: the end, the first control, the second control.
    // With two masters the end uses slots 0 and 1, the controls 2 to 5.
    std::vector<SPOINT> pts(static_cast<size_t>(masters) * 3);
    for (int32_t m = 0; m < masters; ++m) {
        const SPOINT a = Node::GetPoint(GetNode(from), masters, 0, m), b = Node::GetPoint(n, masters, 0, m);
        const SPOINT d = b.Sub(a);
        pts[static_cast<size_t>(m)] = b;
        if ((flags & 1) != 0) {
            pts[static_cast<size_t>(masters + m)] = a;
            pts[static_cast<size_t>(2 * masters + m)] = b;
        } else {
            // Controls at a third and two thirds keep the curve straight: from x 0 to 300 they
            // fall at 100 and 200.
            const SPOINT c1 = d.ScaleRounded(0.3333), c2 = d.ScaleRounded(0.6666);
            pts[static_cast<size_t>(masters + m)] = SPOINT::Make(a.x + c1.x, a.y + c1.y);
            pts[static_cast<size_t>(2 * masters + m)] = SPOINT::Make(a.x + c2.x, a.y + c2.y);
        }
    }
    const uint16_t header = static_cast<uint16_t>(NODE_CURVE | (Node::Header(n) & kNodeSelected));
    NODEBUF b;
    b.Set(masters, header, pts.data());
    if (n[0] == NODE_MOVE) {
        // The move stays as the start, and the curve that closes the contour goes behind the old
        // last node.
        CONTOUR::InsertNode(b.bytes, end + 1);
    } else {
        RemoveNode(i);
        CONTOUR::InsertNode(b.bytes, i);
    }
    UpdateHintFlags();
    return 1;
}

void GLYPH::DuplicateNode(MASTERVIEW* view, int32_t i)
{
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return;
    if (view != nullptr) {
        view->ResetTouchedBox();
        TouchNode(view, *this, i);
    }
    // References at or after the node move one place.
    AdjustHintPointIndices(i, 1);
    // The copy is a line to the same place, so the outline's shape does not change; it is not
    // selected.
    const std::vector<uint8_t> line = NodeWith(*this, NODE_LINE, Point0(*this, i));
    CONTOUR::InsertNode(line.data(), i + 1);
    UpdateHintFlags();
}

void GLYPH::DeleteContour(int32_t i)
{
    if (i < 0 || i >= count)
        return;
    if (hints != nullptr)
        hints->replacement.clear();
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    // Called before the nodes go, while the range still fits the old indices.
    OnPointsRemoved(nullptr, start, end - start + 1);
    RemoveNodes(start, end - start + 1);
    if (selectedNode >= count)
        selectedNode = -1;
    UpdateHintFlags();
}

int32_t GLYPH::TopContourClockwise(int32_t master) const
{
    if (count == 0 || master < 0 || master >= masters)
        return 0;
    // top is a node index, and control points count too. On equal heights the first node found
    // wins, as the test is strict.
    int32_t top = 0, best = INT32_MIN;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* n = GetNode(i);
        for (int32_t j = 0; j < Node::Points(n); ++j) {
            const int32_t y = Node::GetPoint(n, masters, j, master).y;
            if (y > best) {
                best = y;
                top = i;
            }
        }
    }
    return IsClockwise(top, master);
}

// Turns the outgoing side at node i to a right angle with the incoming one, keeping its length.
// With apply 0 nothing is moved, and 1 means that there is a corner to square.
int32_t GLYPH::SquareCorner(MASTERVIEW* view, int32_t i, int32_t apply)
{
    const int32_t m = view != nullptr ? view->master : 0;
    if (i < 0 || i >= count || m < 0 || m >= masters || !HasOnlyKnownNodes())
        return 0;
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    if (end == start)
        return 0;
    const uint8_t* n = GetNode(i);
    if (n[0] == NODE_QCURVE)
        return 0;
    const SPOINT P = Node::GetPoint(n, masters, 0, m);
    const int32_t before = i > start ? i - 1 : end;
    // The incoming direction comes from the second control of a curve, or from the previous node
    // for a line.
    const SPOINT A = n[0] == NODE_CURVE ? Node::GetPoint(n, masters, 2, m) : Node::GetPoint(GetNode(before), masters, 0, m);
    const int32_t next = i < end ? i + 1 : start + 1;
    const uint8_t* nx = GetNode(next);
    if (nx[0] == NODE_QCURVE)
        return 0;
    const int32_t slot = nx[0] == NODE_CURVE ? 1 : 0;
    const SPOINT B = Node::GetPoint(nx, masters, slot, m);
    const double ix = P.x - A.x, iy = P.y - A.y, ox = B.x - P.x, oy = B.y - P.y;
    const double li = std::hypot(ix, iy), lo = std::hypot(ox, oy);
    if (li == 0 || lo == 0)
        return 0;
    const double sine = (ix * oy - iy * ox) / (li * lo);
    // Below 0.15, about 8.6 degrees, the two sides are nearly in line and there is no corner to
    // square.
    if (std::fabs(sine) < 0.15)
        return 0;
    // The incoming direction turned a right angle toward the corner's side.
    const double sx = sine > 0 ? -iy / li : iy / li, sy = sine > 0 ? ix / li : -ix / li;
    // With A (0,0), P (100,0) and B (130,40) the sine is 0.8 and the outgoing length 50, so the
    // target is (100,50).
    const SPOINT target = SPOINT::FromDouble(DPOINT{P.x + sx * lo, P.y + sy * lo});
    if (target.Equals(B))
        return 0;
    if (apply != 0) {
        // A drag of the outgoing point, so that what hangs on it follows.
        ClearHinting();
        if (BeginDrag(view, next, slot == 1 ? 1 : 0, 1.0, 0) >= 0)
            DragTo(view, target);
        FreeDrag();
    }
    return 1;
}

int32_t GLYPH::AlignSelectedNodes(MASTERVIEW* view)
{
    const int32_t m = view != nullptr ? view->master : 0;
    if (HasSelected() == 0 || m < 0 || m >= masters)
        return 0;
    SRECT box;
    box.Reset();
    for (int32_t i = 0; i < count; ++i)
        if (Node::IsSelected(GetNode(i)))
            box.AddPoint(Node::GetPoint(GetNode(i), masters, 0, m));
    // The selection is lined up across its narrower extent: 20 wide and 300 high moves nodes to
    // xMin, while a wide or square one goes to yMin. The box was measured before the first drag,
    // so the targets stay fixed.
    const bool toLeft = box.xMax - box.xMin < box.yMax - box.yMin;
    ClearHinting();
    SRECT touched;
    touched.Reset();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* n = GetNode(i);
        if (!Node::IsSelected(n))
            continue;
        const SPOINT p = Node::GetPoint(n, masters, 0, m);
        const SPOINT target = toLeft ? SPOINT::Make(box.xMin, p.y) : SPOINT::Make(p.x, box.yMin);
        // Each node is dragged there, its handles and smooth joins following.
        if (BeginDrag(view, i, 0, 1.0, 0) < 0)
            break;
        DragTo(view, target);
        // Boxes of the separate drags are gathered, so that the view ends with one that covers
        // them together.
        if (view != nullptr && !view->touched.IsEmpty()) {
            touched.AddPoint(SPOINT{view->touched.xMin, view->touched.yMin});
            touched.AddPoint(SPOINT{view->touched.xMax, view->touched.yMax});
        }
    }
    FreeDrag();
    if (view != nullptr)
        view->touched = touched;
    return 1;
}

int32_t GLYPH::HitCaret(const MASTERVIEW& view, int32_t tolerance, LPOINT point) const
{
    if ((view.flags & 0x800000) == 0 || anchors == nullptr)
        return -1;
    // The first caret in range wins, by x alone. The subtraction is 64-bit so that values far
    // apart cannot overflow.
    for (int32_t k = 0; k < anchors->CaretCount(); ++k)
        if (std::llabs(int64_t{view.MapX(anchors->carets[static_cast<size_t>(k)].value)} - point.x) <= tolerance)
            return k;
    return -1;
}

int32_t GLYPH::HitAnchor(const MASTERVIEW& view, LPOINT point, int32_t tolerance) const
{
    if ((view.flags & 0x800000) == 0 || anchors == nullptr)
        return -1;
    // Half as much again as asked, in whole numbers: 5 becomes 7.
    const int32_t near = tolerance * 3 / 2;
    for (int32_t k = 0; k < anchors->AnchorCount(); ++k) {
        const ANCHOR& a = anchors->anchors[static_cast<size_t>(k)];
        SPOINT p;
        if (view.master >= 0) {
            const LPOINT q = a.positions[std::min(view.master, MAXMASTERS - 1)];
            p = SPOINT::Make(q.x, q.y);
        } else if (view.weights != nullptr) {
            SPOINT row[MAXMASTERS];
            for (int32_t mm = 0; mm < masters && mm < MAXMASTERS; ++mm)
                row[mm] = SPOINT::Make(a.positions[mm].x, a.positions[mm].y);
            p = view.weights->BlendPoint(row);
        } else {
            continue;
        }
        if (view.IsPointNear(p.Packed(), point, near) != 0)
            return k;
    }
    return -1;
}

void GLYPH::ReorderMasters(const int32_t* map)
{
    if (map == nullptr || masters <= 1)
        return;
    // The whole map is checked first, so a bad one leaves the glyph untouched. A repeated value
    // would lose a master.
    std::vector<bool> seen(static_cast<size_t>(masters), false);
    for (int32_t j = 0; j < masters; ++j) {
        if (map[j] < 0 || map[j] >= masters || seen[static_cast<size_t>(map[j])])
            return; // not a permutation
        seen[static_cast<size_t>(map[j])] = true;
    }
    CONTOUR::ReorderMasters(map);
    // The map fits this glyph's master count, so hints and guides with another count are left
    // alone.
    if (hints != nullptr && hints->masters == masters)
        hints->ReorderMasters(map);
    if (guides != nullptr && guides->masters == masters)
        guides->ReorderMasters(map);
    // map[j] names the old master that goes to place j, read from copies: advances 500, 600, 700
    // with map {2, 0, 1} become 700, 500, 600.
    std::vector<GLYPHADVANCE> adv(advances, advances + masters);
    std::vector<int16_t> values(masterValues, masterValues + masters);
    for (int32_t j = 0; j < masters; ++j) {
        advances[j] = adv[static_cast<size_t>(map[j])];
        masterValues[j] = values[static_cast<size_t>(map[j])];
    }
    if (components != nullptr)
        for (COMPONENT& c : *components)
            c.ReorderMasters(map, masters);
    if (keyedValues != nullptr)
        ReorderRows(*keyedValues, masters, map);
    if (anchors != nullptr)
        anchors->ReorderMasters(map, masters);
}
