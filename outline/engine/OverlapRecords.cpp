// The records of overlap removal: the heap, the links with their pieces, the
// nodes, the loops and the collector glyph.
#include <cmath>
#include <new>
#include <vector>

#include "outline/engine/OVERLAP.h"

// Carries an outline through overlap removal as pool-allocated links, straight pieces and rings of
// pieces. A collector glyph chains incoming segments newest first, until CloseContour and End
// restore the walking order. MakeNodes then cuts each link into pieces that remember their link
// and parameter range. Once pieces are joined into rings, the loop methods measure, wind, orient
// and simplify them, and Emit has each piece's link write the matching stretch of the input
// segment. The winding methods and OrientNonZero read results stored in the parent loop, so
// parents must be handled before their children.
int32_t DoubleCoordinate(int32_t v)
{
    const int64_t d = int64_t{v} * 2;
    if (d > INT32_MAX)
        return INT32_MAX;
    // The lower bound mirrors the upper one, so INT32_MIN is never returned: -1073741824 doubles
    // to -2147483648 and comes back as -2147483647.
    if (d < -INT32_MAX)
        return -INT32_MAX;
    return static_cast<int32_t>(d);
}

namespace {

// Widened before abs, because the absolute value of INT32_MIN does not fit 32 bits. A coordinate
// equal to the limit is already out.
bool OutOfRange(LPOINT p) { return std::abs(int64_t{p.x}) >= kCoordinateLimit || std::abs(int64_t{p.y}) >= kCoordinateLimit; }



LPOINT Minus(LPOINT a, LPOINT b) { return LPOINT{a.x - b.x, a.y - b.y}; }
LPOINT Plus(LPOINT a, LPOINT b) { return LPOINT{a.x + b.x, a.y + b.y}; }

// The pieces of a flattened cubic, queued in the remover.
void MakeCurveNodes(LINK* link, const CURVE& c, uint8_t kind, int32_t flags, OVERLAP* remover)
{
    for (LPOINT p : {c.start, c.control1, c.control2, c.end})
        if (OutOfRange(p))
            throw kOverlapOutOfRange;
    FLATPOINT pts[kFlattenMaxPoints + 1];
    // Slot 0 holds the curve's start, so that piece i can run from pts[i - 1] to pts[i] for i from
    // 1 to n.
    pts[0] = FLATPOINT{c.start.x, c.start.y, 0};
    const int32_t n = c.FlattenWithSteps(pts + 1, kFlattenMaxPoints);
    if (n <= 0)
        return;
    // Scales the steps to parameters from 0 to 1: steps 1, 2 and 4 give 0.25, 0.5 and 1. The
    // fallback of 1 avoids a division by zero.
    const double last = pts[n].step != 0 ? pts[n].step : 1;
    OLNODE* made[kFlattenMaxPoints];
    int32_t count = 0;
    double t0 = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const double t1 = i == n ? 1.0 : pts[i].step / last;
        // A piece that rounds to a point takes no part; the next piece starts where it would have.
        if (pts[i].x == pts[i - 1].x && pts[i].y == pts[i - 1].y)
            continue;
        OLNODE* node = remover->NewNode();
        node->x0 = pts[i - 1].x;
        node->y0 = pts[i - 1].y;
        node->x1 = pts[i].x;
        node->y1 = pts[i].y;
        node->t0 = t0;
        node->t1 = t1;
        node->link = link;
        node->flags = kind;
        made[count++] = node;
        // Copied rather than recomputed, so that neighbouring pieces hold identical parameters;
        // Continues compares them with ==.
        t0 = t1;
    }
    // A curve that rounds to a single point leaves no node, and its FIRST or LAST mark goes with
    // it; ChooseHead copes with rings that lack either.
    if (count == 0)
        return;
    // The last piece ends at the curve's end.
    made[count - 1]->t1 = 1.0;
    if ((flags & 1) != 0)
        made[0]->flags |= OLN_FIRST;
    if ((flags & 2) != 0)
        made[count - 1]->flags |= OLN_LAST;
    // Queuing waits until here because the last surviving piece, which takes OLN_LAST, is known
    // only after the loop.
    for (int32_t i = 0; i < count; ++i)
        remover->QueueNode(made[i]);
}

} // namespace

// ---- links ----

void VECTORLINK::Emit(CONTOUR_ITERATOR* target) const
{
    // The closing line of a contour is left to CloseContour.
    if (next != nullptr)
        target->LineSegment(VECTOR{HalvePoint(v.start), HalvePoint(v.end)});
}

void VECTORLINK::MakeNodes(int32_t flags, OVERLAP* remover)
{
    if (OutOfRange(v.start) || OutOfRange(v.end))
        throw kOverlapOutOfRange;
    OLNODE* node = remover->NewNode();
    node->x0 = v.start.x;
    node->y0 = v.start.y;
    node->x1 = v.end.x;
    node->y1 = v.end.y;
    node->t0 = 0;
    node->t1 = 1.0;
    node->link = this;
    node->flags = static_cast<uint8_t>(((flags & 1) != 0 ? OLN_FIRST : 0) | ((flags & 2) != 0 ? OLN_LAST : 0));
    remover->QueueNode(node);
}

// The end points alone describe a straight piece, so t0 and t1 are not read, and a flipped node
// comes out reversed without further work.
void VECTORLINK::EmitPiece(CONTOUR_ITERATOR* target, const OLNODE* node) const
{
    target->LineSegment(VECTOR{HalvePoint(node->P0()), HalvePoint(node->P1())});
}

void CURVELINK::Emit(CONTOUR_ITERATOR* target) const
{
    target->CurveTo(CURVE{HalvePoint(c.start), HalvePoint(c.control1), HalvePoint(c.control2), HalvePoint(c.end)});
}

void CURVELINK::MakeNodes(int32_t flags, OVERLAP* remover) { MakeCurveNodes(this, c, OLN_CURVE, flags, remover); }

void CURVELINK::EmitPiece(CONTOUR_ITERATOR* target, const OLNODE* node) const
{
    // A flipped node has t0 greater than t1, so SubCurve must accept a descending range.
    CURVE piece = c.SubCurve(node->t0, node->t1);
    // Node ends are whole numbers and may differ from the exact points on the curve. Each control
    // moves by the same offset as its end, which keeps the end tangents: if the start moves from
    // (10,10) to (11,9), a control at (20,20) moves to (21,19).
    const LPOINT d0 = Minus(node->P0(), piece.start);
    const LPOINT d1 = Minus(node->P1(), piece.end);
    piece.start = node->P0();
    piece.control1 = Plus(piece.control1, d0);
    piece.end = node->P1();
    piece.control2 = Plus(piece.control2, d1);
    target->CurveTo(CURVE{HalvePoint(piece.start), HalvePoint(piece.control1), HalvePoint(piece.control2),
                          HalvePoint(piece.end)});
}

void SPLINELINK::Emit(CONTOUR_ITERATOR* target) const { target->QuadTo(s, flag); }

void SPLINELINK::MakeNodes(int32_t flags, OVERLAP* remover)
{
    for (LPOINT p : {s.start, s.control, s.end})
        if (OutOfRange(p))
            throw kOverlapOutOfRange;
    // Raised to a cubic so that one flattener serves both kinds. The resulting parameters are
    // later given to SubSpline, so the cubic and the quadratic must share the same parameter.
    MakeCurveNodes(this, CURVE::FromSpline(s), OLN_SPLINE, flags, remover);
}

void SPLINELINK::EmitPiece(CONTOUR_ITERATOR* target, const OLNODE* node) const
{
    SHORTSPLINE piece = s.SubSpline(node->t0, node->t1);
    // Only the ends snap to the node. The single control belongs to both ends and stays where
    // SubSpline put it.
    piece.start = node->P0();
    piece.end = node->P1();
    target->QuadTo(piece, flag);
}

// ---- nodes ----

void OLNODE::Flip()
{
    std::swap(x0, x1);
    std::swap(y0, y1);
    std::swap(t0, t1);
    // Bits tied to an end change places with their counterpart, the others stay, and OLN_FLIPPED
    // toggles: FIRST with CURVE becomes LAST with CURVE and FLIPPED. Flipping twice restores the
    // node. The next pointer is left to the caller.
    const uint8_t kept = flags & (OLN_CURVE | OLN_VISITED | OLN_SPLINE);
    uint8_t f = kept;
    if ((flags & OLN_WAITSTART) != 0)
        f |= OLN_ENDQUEUED;
    if ((flags & OLN_ENDQUEUED) != 0)
        f |= OLN_WAITSTART;
    if ((flags & OLN_FIRST) != 0)
        f |= OLN_LAST;
    if ((flags & OLN_LAST) != 0)
        f |= OLN_FIRST;
    f |= (flags & OLN_FLIPPED) ^ OLN_FLIPPED;
    flags = f;
}

int32_t OLNODE::Side(const OLNODE* a, const OLNODE* b)
{
    const int64_t ax = a->Dx(), ay = a->Dy();
    int64_t s = (int64_t{b->y0} - a->y0) * ax - (int64_t{b->x0} - a->x0) * ay;
    // Pieces that start on a's line are told apart by where they go. With a from (0,0) to (10,0)
    // and b from (5,0) to (8,3), the first product is 0 and the second 30, so b lies left.
    if (s == 0)
        s = (int64_t{b->y1} - a->y0) * ax - (int64_t{b->x1} - a->x0) * ay;
    return (s > 0) - (s < 0);
}

// ---- loops ----

void OLLOOP::ResetBounds()
{
    // An inverted box, so that the first point added sets all four sides.
    minX = minY = 0x7FFFFFFF;
    maxX = maxY = -0x7FFFFFFF;
}

// Accepts a null head and a chain that ends in null; the other loop methods walk until they meet
// head again and need a closed ring.
int32_t OLLOOP::Length() const
{
    int32_t n = 0;
    const OLNODE* p = head;
    if (p == nullptr)
        return 0;
    do {
        ++n;
        p = p->next;
    } while (p != nullptr && p != head);
    return n;
}

void OLLOOP::Measure()
{
    ResetBounds();
    auto add = [this](int32_t x, int32_t y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    add(head->x0, head->y0);
    add(head->x1, head->y1);
    int64_t sum = 0;
    const OLNODE* p = head;
    do {
        add(p->x1, p->y1);
        // The sum is twice the signed area, positive for counterclockwise with y upward: a square
        // of side 2 gives 8. The stored area keeps this doubled value.
        sum += int64_t{p->x0} * p->y1 - int64_t{p->y0} * p->x1;
        p = p->next;
    } while (p != head);
    // Only the two measured bits are cleared, so REVERSED and REMOVED survive a new measurement.
    flags &= static_cast<uint8_t>(~(OLL_ZEROAREA | OLL_CLOCKWISE));
    if (sum < 0)
        flags |= OLL_CLOCKWISE;
    else if (sum == 0)
        flags |= OLL_ZEROAREA;
    area = sum < 0 ? -sum : sum;
}

DPOINT OLLOOP::InsidePoint() const
{
    // Picks the vertex with the smallest key, where n ends and m begins. The result lies 0.9 to
    // its right, at the mean height of the two edges there.
    const OLNODE* n = head;
    for (const OLNODE* p = head->next; p != head; p = p->next)
        if (p->Key1() < n->Key1())
            n = p;
    const OLNODE* m = n->next;
    // Coordinates are whole, so a sloping edge spans at least one unit of x and still exists at
    // 0.9. A vertical edge has no slope and contributes its full height instead.
    const double a = n->x0 == n->x1 ? double(n->y0) - n->y1 : (double(n->y0) - n->y1) * 0.9 / (double(n->x0) - n->x1);
    const double b = m->x0 == m->x1 ? double(m->y1) - m->y0 : (double(m->y1) - m->y0) * 0.9 / (double(m->x1) - m->x0);
    double mid = (a + b) * 0.5;
    // Vertices have whole y values, so a fractional height keeps the ray in Crossings from meeting
    // one. Edge heights of -9 and 9 give a mean of 0, which becomes 0.5.
    if (mid == std::floor(mid)) {
        if (b > mid + 0.5)
            mid += 0.5;
        else if (b < mid - 0.5)
            mid -= 0.5;
        else
            mid = (b + mid) * 0.5;
    }
    return DPOINT{n->x1 + 0.9, n->y1 + mid};
}

int32_t OLLOOP::Crossings(DPOINT pt) const
{
    int32_t count = 0;
    const OLNODE* p = head;
    do {
        // Counts pieces that a ray toward increasing x crosses; an odd count means inside. An end
        // exactly at pt.y counts as above, so a vertex passed through counts once, and horizontal
        // pieces fail the first test before the division.
        if ((p->y0 < pt.y) != (p->y1 < pt.y) &&
            (pt.y - p->y0) * (double(p->x1) - p->x0) / (double(p->y1) - p->y0) > pt.x - p->x0)
            ++count;
        p = p->next;
    } while (p != head);
    return count;
}

void OLLOOP::Reverse()
{
    // The order is saved first because relinking overwrites next.
    std::vector<OLNODE*> ring;
    OLNODE* p = head;
    do {
        ring.push_back(p);
        p = p->next;
    } while (p != head);
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        ring[i]->Flip();
        ring[i]->next = ring[(i + n - 1) % n];
    }
    // The old last piece, now flipped, begins where the old head began, so the loop keeps its
    // starting point.
    head = ring[n - 1];
    flags ^= OLL_CLOCKWISE | OLL_REVERSED;
}

namespace {

// Holds in flipped rings too, since Flip swaps t0 and t1: pieces 0 to 0.5 and 0.5 to 1 become 1 to
// 0.5 and 0.5 to 0.
bool Continues(const OLNODE* a, const OLNODE* b) { return b->link == a->link && b->t0 == a->t1; }

// The successor must start where node ends. It drops out of the ring, but its flags are merged in
// so that FIRST and LAST marks are not lost.
void Absorb(OLNODE* node, OLNODE* successor)
{
    node->x1 = successor->x1;
    node->y1 = successor->y1;
    node->t1 = successor->t1;
    node->next = successor->next;
    node->flags |= successor->flags;
}

} // namespace

void OLLOOP::Simplify()
{
    const int32_t n = Length();
    // The head becomes the first node whose predecessor does not continue into it.
    int32_t k = 0;
    // Without this, a segment whose pieces straddle the head would be written in two parts. If
    // every piece continues into the next, k reaches n and the head is back where it began.
    while (k < n && Continues(head, head->next) && head->next != head) {
        head = head->next;
        ++k;
    }
    if (k < n)
        head = head->next;
    OLNODE* node = head;
    for (int32_t guard = 0; guard <= n; ++guard) {
        while (node->next != node && node->next != head && Continues(node, node->next))
            Absorb(node, node->next);
        if ((node->flags & OLN_CURVE) == 0) {
            for (;;) {
                OLNODE* s = node->next;
                if (s == node || (s->flags & (OLN_CURVE | OLN_SPLINE)) != 0 || (node->flags & OLN_SPLINE) != 0)
                    break;
                // Only the cross product is tested, so a line that doubles back is merged as well:
                // (0,0) to (10,0) to (6,0) becomes (0,0) to (6,0). The merged node keeps its own
                // link but takes the other's t1, which VECTORLINK::EmitPiece does not read.
                if (Cross(LPOINT{s->x1 - s->x0, s->y1 - s->y0}, LPOINT{node->x1 - node->x0, node->y1 - node->y0}) != 0)
                    break;
                // The last line may be collinear with the first and swallow the head, which must
                // then move on to a node still in the ring.
                const bool wasHead = s == head;
                Absorb(node, s);
                if (wasHead)
                    head = node->next;
            }
        }
        if (node->next == head || node->next == node)
            break;
        node = node->next;
    }
}

// Prefers the piece that began an input contour, then the one after a contour's last piece, so
// output tends to start where the input did. With neither mark the head stays.
void OLLOOP::ChooseHead()
{
    const OLNODE* p = head;
    do {
        if ((p->flags & OLN_FIRST) != 0) {
            head = const_cast<OLNODE*>(p);
            return;
        }
        p = p->next;
    } while (p != head);
    do {
        if ((p->flags & OLN_LAST) != 0) {
            head = p->next;
            return;
        }
        p = p->next;
    } while (p != head);
}

void OLLOOP::Emit(CONTOUR_ITERATOR* target) const
{
    // Split points can be odd in doubled units; halving takes 7 to 3 and -7 to -3.
    target->MoveTo(HalvePoint(head->P0()), 0);
    const OLNODE* p = head;
    do {
        p->link->EmitPiece(target, p);
        p = p->next;
    } while (p != head);
    target->CloseContour();
}

void OLLOOP::WindEvenOdd()
{
    // Winding alternates with depth: 1 for an outermost loop, 0 for a hole in it, 1 for an island
    // in the hole.
    winding = parent == nullptr ? 1 : parent->winding == 0 ? 1 : 0;
    // A duplicated loop cancels with its copy.
    if (parent != nullptr && parent->area == area && (parent->flags & OLL_REMOVED) == 0) {
        parent->flags |= OLL_REMOVED;
        flags |= OLL_REMOVED;
    }
}

void OLLOOP::WindNonZero()
{
    const int32_t s = (flags & OLL_CLOCKWISE) != 0 ? -1 : 1;
    if (parent == nullptr) {
        winding = s;
        return;
    }
    winding = parent->winding + s;
    // A loop is kept only where it separates filled from empty. Inside a parent of winding 1, a
    // counterclockwise loop reaches 2 and is removed, while a clockwise one reaches 0 and stays as
    // a hole.
    if ((winding == 0) == (parent->winding == 0))
        flags |= OLL_REMOVED;
}

void OLLOOP::OrientEvenOdd()
{
    // Leaves filled loops counterclockwise and holes clockwise.
    if ((winding == 0) != ((flags & OLL_CLOCKWISE) != 0))
        Reverse();
}

void OLLOOP::OrientNonZero()
{
    // An outermost loop is turned counterclockwise, and a nested one is reversed exactly when its
    // parent was, which preserves their relative directions.
    if (parent == nullptr ? (flags & OLL_CLOCKWISE) != 0 : (parent->flags & OLL_REVERSED) != 0)
        Reverse();
}

// ---- collector glyph ----

template <typename T>
T* OLGLYPH::NewLink()
{
    return new (pool->Alloc(sizeof(T))) T();
}

LPOINT OLGLYPH::Doubled(LPOINT p)
{
    const LPOINT d = DoublePoint(p);
    // Compared in 64 bits, so a saturated result is noticed and recorded in tooLarge instead of
    // being thrown.
    if (d.x != int64_t{p.x} * 2 || d.y != int64_t{p.y} * 2)
        tooLarge = 1;
    return d;
}

void OLGLYPH::MoveTo(LPOINT p, int32_t)
{
    start = Doubled(p);
    // A contour without links is reused, so repeated moves only change the start and at most the
    // newest contour is empty.
    if (contours != nullptr && contours->links == nullptr)
        return;
    auto* c = new (pool->Alloc(sizeof(OLCONTOUR))) OLCONTOUR();
    c->next = contours;
    contours = c;
}

void OLGLYPH::AddLine(LPOINT p)
{
    if (contours == nullptr)
        return;
    // Links are stored newest first, so the head's end is the current position. A line that goes
    // nowhere adds no link.
    const LPOINT end = contours->links != nullptr ? contours->links->EndPoint() : start;
    if (p.x == end.x && p.y == end.y)
        return;
    auto* link = NewLink<VECTORLINK>();
    link->v = VECTOR{end, p};
    link->next = contours->links;
    contours->links = link;
}

void OLGLYPH::LineTo(LPOINT p) { AddLine(Doubled(p)); }

void OLGLYPH::LineSegment(const VECTOR& v)
{
    // Bridges a gap when the segment does not start at the current position; otherwise it adds
    // nothing.
    LineTo(v.start);
    LineTo(v.end);
}

void OLGLYPH::QuadTo(const SHORTSPLINE& s, int32_t flag)
{
    if (contours == nullptr)
        return;
    AddLine(s.start);
    const LPOINT d1 = Minus(s.control, s.start), d2 = Minus(s.end, s.start), d3 = Minus(s.end, s.control);
    // Tiny quadratics are stored as lines: from (0,0) with control (2,2) to (3,1), the end is
    // within 3 and the control within 2 of the start.
    const bool small = std::abs(d2.x) <= 3 && std::abs(d2.y) <= 3 &&
                       ((std::abs(d1.x) < 3 && std::abs(d1.y) < 3) || (std::abs(d3.x) < 3 && std::abs(d3.y) < 3));
    if (Cross(d1, d2) == 0 || small) {
        AddLine(s.end);
        return;
    }
    auto* link = NewLink<SPLINELINK>();
    link->s = s;
    link->flag = flag;
    link->next = contours->links;
    contours->links = link;
}

void OLGLYPH::CurveTo(const CURVE& c)
{
    if (contours == nullptr)
        return;
    LineTo(c.start);
    const LPOINT chord = Minus(c.end, c.start);
    // Both controls on the chord's line make the cubic straight, so it becomes a line.
    if (Cross(Minus(c.control1, c.start), chord) == 0 && Cross(Minus(c.control2, c.start), chord) == 0) {
        LineTo(c.end);
        return;
    }
    auto* link = NewLink<CURVELINK>();
    link->c = CURVE{Doubled(c.start), Doubled(c.control1), Doubled(c.control2), Doubled(c.end)};
    link->next = contours->links;
    contours->links = link;
}

void OLGLYPH::CloseContour()
{
    if (contours == nullptr)
        return;
    // Must come before the reversal, because AddLine takes the current position from the newest
    // link at the front.
    AddLine(start);
    LINK* reversed = nullptr;
    for (LINK* l = contours->links; l != nullptr;) {
        LINK* n = l->next;
        l->next = reversed;
        reversed = l;
        l = n;
    }
    contours->links = reversed;
}

void OLGLYPH::End()
{
    // Drops the contour opened by a trailing MoveTo; MoveTo's reuse means that only the front one
    // can be empty.
    if (contours != nullptr && contours->links == nullptr)
        contours = contours->next;
    OLCONTOUR* reversed = nullptr;
    for (OLCONTOUR* c = contours; c != nullptr;) {
        OLCONTOUR* n = c->next;
        c->next = reversed;
        reversed = c;
        c = n;
    }
    contours = reversed;
}

void OLGLYPH::Walk(CONTOUR_ITERATOR* target) const
{
    target->Begin();
    for (const OLCONTOUR* c = contours; c != nullptr; c = c->next) {
        if (c->links == nullptr)
            continue;
        target->MoveTo(HalvePoint(c->links->StartPoint()), 0);
        for (const LINK* l = c->links; l != nullptr; l = l->next)
            l->Emit(target);
        target->CloseContour();
    }
    target->End();
}
