/*
 * Writes a walk into a target contour as packed nodes and tidies them using what was written
 * before. currentPoint, lastKind, lastNode and impliedEnd carry that memory from call to call, so
 * the calls have to follow outline order: MoveTo, segments, CloseContour, and End last. Earlier
 * nodes are changed after the fact, when a following segment or the closing shows that a node is
 * an implied midpoint, a smooth join or redundant. BREAK_ITERATOR adds a list of the node numbers
 * where segments were split.
 */
#include "outline/engine/SIMPLE_ITERATOR.h"

#include "outline/engine/CONTOUR.h"

namespace {

SPOINT ToShort(LPOINT p) { return SPOINT::Make(p.x, p.y); }

// True when exactly one component is zero, so a zero vector does not count.
bool HorizontalOrVertical(SPOINT v) { return (v.x == 0) != (v.y == 0); }

// The smooth mark a join with these directions gets: 0x3000, 0x1000 or 0.
uint16_t SmoothMark(SPOINT in, SPOINT out)
{
    if (!SPOINT::NearlyParallel(in, out))
        return 0;
    if (HorizontalOrVertical(in))
        return kNodeSmooth | kNodeSmoothHV;
    // A zero vector has no direction and must not give a mark. Squared length has to exceed 1:
    // (1,1) gives 2 and passes, (1,0) gives 1 and does not.
    if (int64_t{in.x} * in.x + int64_t{in.y} * in.y > 1 && int64_t{out.x} * out.x + int64_t{out.y} * out.y > 1)
        return kNodeSmooth;
    return 0;
}

void AddFlags(uint8_t* node, uint16_t flags) { Node::SetHeader(node, static_cast<uint16_t>(Node::Header(node) | flags)); }

} // namespace

void SIMPLE_ITERATOR::Attach(CONTOUR* contour)
{
    target = contour;
    if (target != nullptr)
        target->ReserveBytes(4096);
    lastKind = 0x11;
    moveHeader = 0x11;
    // Also keeps QuadTo from comparing with a lastQuadratic left from an earlier target.
    impliedEnd = 0;
    lastNode = -1;
    moveIndex = 0;
}

uint8_t* SIMPLE_ITERATOR::LastNode() { return lastNode >= 0 ? target->GetNode(lastNode) : nullptr; }

// Points are laid out point by point, masters inside: with 2 masters a cubic's end fills slots 0
// and 1, control1 2 and 3, control2 4 and 5. On failure lastNode keeps its old value.
int32_t SIMPLE_ITERATOR::AppendPoints(uint16_t header, const LPOINT* points, int32_t count)
{
    const int32_t m = target->masters;
    if (m < 1 || count * m * 4 > NODEBUF::kRoom)
        return -1; // more masters than a node buffer holds
    SPOINT all[NODEBUF::kRoom / 4];
    for (int32_t j = 0; j < count; ++j)
        for (int32_t k = 0; k < m; ++k)
            all[j * m + k] = ToShort(points[j]);
    NODEBUF node;
    node.Set(m, header, all);
    if (target->AppendNode(node.bytes) == nullptr)
        return -1;
    lastNode = target->count - 1;
    return lastNode;
}

void SIMPLE_ITERATOR::MoveTo(LPOINT p, int32_t mark)
{
    if (target == nullptr)
        return;
    if (target->count > 0 && lastKind == 0x11) {
        // The previous contour got nothing after its move: move that node.
        uint8_t* node = target->GetNode(target->count - 1);
        if (node != nullptr)
            Node::SetPointAllMasters(node, target->masters, 0, ToShort(p));
        lastNode = target->count - 1;
        currentPoint = startPoint = p;
        return;
    }
    moveHeader = static_cast<int16_t>(0x11 | (mark & kContourMark));
    moveIndex = target->count;
    AppendPoints(static_cast<uint16_t>(moveHeader), &p, 1);
    currentPoint = startPoint = p;
    // A marked move leaves a value other than 0x11 here, so a following MoveTo appends a new node
    // instead of moving this one.
    lastKind = moveHeader;
}

void SIMPLE_ITERATOR::LineTo(LPOINT p)
{
    // A dropped line leaves lastKind alone, so a move followed only by such lines still counts as
    // empty.
    if (target == nullptr || Equals(p, currentPoint))
        return;
    AppendPoints(NODE_LINE, &p, 1);
    currentPoint = p;
    lastKind = 0x01;
    impliedEnd = 0;
}

// Unlike LineTo this also writes a point equal to currentPoint.
void SIMPLE_ITERATOR::LineToEx(LPOINT p, int32_t flag)
{
    if (target == nullptr)
        return;
    const uint8_t kind = (flag & 0xFFFF) != 0 ? NODE_LINE : NODE_QCURVE;
    AppendPoints(kind, &p, 1);
    currentPoint = p;
    lastKind = kind;
    impliedEnd = 0;
}

void SIMPLE_ITERATOR::QuadTo(const SHORTSPLINE& s, int32_t endFlag)
{
    if (target == nullptr)
        return;
    currentPoint = DivInt(s.end, 2);
    // The segment ends in a NODE_LINE node, so CloseContour can drop that end when it lands on the
    // start; the off-curve node before it stays.
    lastKind = 0x01;
    bool writeControl = true;
    // Compared in doubled coordinates. With controls (0,200) and (200,200) and a start of
    // (100,200), the last node, at (50,100), becomes the off-curve point (100,100), and the
    // on-curve point is implied again.
    if (impliedEnd == 1 && !Equals(s.control, lastQuadratic.control) &&
        s.start.x == (s.control.x + lastQuadratic.control.x) / 2 &&
        s.start.y == (s.control.y + lastQuadratic.control.y) / 2) {
        // The previous segment ended at an implied midpoint: its end node
        // becomes this segment's off-curve point again.
        if (uint8_t* node = LastNode()) {
            Node::SetPointAllMasters(node, target->masters, 0, ToShort(DivInt(s.control, 2)));
            Node::SetHeader(node, NODE_QCURVE);
            writeControl = false;
        }
    }
    lastQuadratic = s;
    if (writeControl) {
        const LPOINT c = DivInt(s.control, 2);
        AppendPoints(NODE_QCURVE, &c, 1);
    }
    AppendPoints(NODE_LINE, &currentPoint, 1);
    impliedEnd = endFlag == 0 ? 1 : 0;
}

void SIMPLE_ITERATOR::CurveTo(const CURVE& c)
{
    if (target == nullptr)
        return;
    if (simplify != 0) {
        if (Equals(c.control1, currentPoint) && Equals(c.control2, currentPoint) && Equals(c.end, currentPoint))
            return;
        if (c.IsStraight()) {
            LineTo(c.end);
            return;
        }
    }
    // Must run before the new node is appended, while LastNode still is the previous cubic. The
    // mark goes there because that node's point 0 is the join.
    if (lastKind == 0x23) {
        if (uint8_t* node = LastNode()) {
            const int32_t m = target->masters;
            const SPOINT end = Node::GetPoint(node, m, 0, 0), control = Node::GetPoint(node, m, 2, 0);
            const uint16_t mark = SmoothMark(end.Sub(control), ToShort(c.control1).Sub(end));
            if (mark != 0)
                AddFlags(node, mark);
        }
    }
    // Stored order is end, control1, control2; the reads of points 0, 1 and 2 elsewhere depend on
    // it.
    const LPOINT pts[3] = {c.end, c.control1, c.control2};
    AppendPoints(NODE_CURVE, pts, 3);
    currentPoint = c.end;
    lastKind = 0x23;
    impliedEnd = 0;
}

void SIMPLE_ITERATOR::CloseContour()
{
    if (target == nullptr)
        return;
    const bool marked = (static_cast<uint16_t>(moveHeader) & kContourMark) != 0;
    if (target->count > 0 && lastKind == 0x01 && Equals(currentPoint, startPoint) && !marked) {
        // The closing line onto the start is implied by the contour.
        target->RemoveLastNode();
        // The node is gone, so its number must not be used for later changes.
        lastNode = -1;
        return;
    }
    uint8_t* last = LastNode();
    if (last == nullptr || target->count <= 1 || lastKind != 0x23 || !Equals(currentPoint, startPoint) || marked)
        return;
    uint8_t* move = target->GetNode(moveIndex);
    uint8_t* first = target->GetNode(moveIndex + 1);
    if (move == nullptr || first == nullptr || first[0] != NODE_CURVE)
        return;
    const int32_t m = target->masters;
    const SPOINT start = ToShort(startPoint);
    // The join at the start lies between the last cubic's control2 and the first cubic's control1.
    // Both the last node and the move sit on that point, so both get the mark.
    const uint16_t mark = SmoothMark(start.Sub(Node::GetPoint(last, m, 2, 0)), Node::GetPoint(first, m, 1, 0).Sub(start));
    if (mark != 0) {
        AddFlags(last, mark);
        AddFlags(move, mark);
    }
}

void SIMPLE_ITERATOR::End()
{
    if (target == nullptr)
        return;
    target->Trim(1);
    lastNode = -1;
}

BREAK_ITERATOR::BREAK_ITERATOR(CONTOUR* contour) : SIMPLE_ITERATOR(contour)
{
    breaks.Init(true);
    breaks.step = 16;
}

void BREAK_ITERATOR::Record(int32_t node) { breaks.AppendItems(&node, 1); }

void BREAK_ITERATOR::QuadToEx(const SHORTSPLINE& s, int32_t endFlag, int32_t extra)
{
    // Recorded before writing, while count is still the next node number. With 7 nodes the
    // off-curve point becomes node 7 and the split point node 8, hence the + 1.
    if ((extra & 1) != 0 && target != nullptr)
        Record(target->count + 1);
    QuadTo(s, endFlag);
}

void BREAK_ITERATOR::CurveToEx(const CURVE& c, int32_t extra)
{
    if ((extra & 1) != 0 && target != nullptr)
        Record(target->count);
    CurveTo(c);
}

// Here the argument only says whether the point is a split; the node is on-curve either way.
void BREAK_ITERATOR::LineToEx(LPOINT p, int32_t extra)
{
    if ((extra & 1) != 0 && target != nullptr)
        Record(target->count);
    SIMPLE_ITERATOR::LineTo(p);
}
