// The overlap remover: input protocol, the crossing sweep, the linking of
// pieces at their vertices, loops, fill rules and output.
#include "outline/engine/OVERLAP.h"

#include <cmath>
#include <new>

#include "core/CommandFailure.h"

OVERLAP::OVERLAP()
{
    inputPool.Init();
    outputPool.Init();
}

// The work arrays go first, as they hold pointers to nodes that live in inputPool.
OVERLAP::~OVERLAP()
{
    FreeWork();
    outputPool.FreeAll();
    inputPool.FreeAll();
}

// Frees the arrays only; the nodes they point to stay in inputPool until its FreeAll.
void OVERLAP::FreeWork()
{
    display.Free();
    starting.Free();
    nodes.Free();
    loops.Free();
    order.Free();
    events.Free();
    finished.Free();
}

// ---- input ----

void OVERLAP::Begin()
{
    FreeWork();
    inputPool.FreeAll();
    outputPool.FreeAll();
    input.Begin();
    kept.Begin();
    removed.Begin();
    // Clearing done is what lets input in again after End.
    done = 0;
    open = 0;
}

// Ignored between End and the next Begin.
void OVERLAP::MoveTo(LPOINT p, int32_t flag)
{
    if (done != 0)
        return;
    input.MoveTo(p, flag);
    open = 1;
}

// Segments count only inside a contour that MoveTo has opened; without one they are dropped
// silently, as in the other segment calls.
void OVERLAP::QuadTo(const SHORTSPLINE& s, int32_t flag)
{
    if (done == 0 && open != 0)
        input.QuadTo(s, flag);
}

void OVERLAP::CurveTo(const CURVE& c)
{
    if (done == 0 && open != 0)
        input.CurveTo(c);
}

void OVERLAP::LineSegment(const VECTOR& v)
{
    if (done == 0 && open != 0)
        input.LineSegment(v);
}

void OVERLAP::LineTo(LPOINT p)
{
    if (done == 0 && open != 0)
        input.LineTo(p);
}

void OVERLAP::CloseContour()
{
    if (done == 0 && open != 0) {
        input.CloseContour();
        open = 0;
    }
}

void OVERLAP::End()
{
    if (done != 0)
        return;
    // A contour left open is closed here; a second End does nothing.
    if (open != 0) {
        input.CloseContour();
        open = 0;
    }
    input.End();
    done = 1;
}

// ---- operations ----

int32_t OVERLAP::RemoveOverlaps(int32_t mode)
{
    // The steps below report failure by throwing int codes, which become the return value here, so
    // they do not reach the caller as exceptions.
    try {
        MakeNodes();
        Classify(mode);
        Output();
        // The pool holds the nodes, so it can be emptied only after Output has emitted the loops
        // and dropped the arrays.
        inputPool.FreeAll();
        input.Begin();
        return 0;
    } catch (int code) {
        return code;
    } catch (const std::bad_alloc&) {
        return kOverlapNoMemory;
    }
}

int32_t OVERLAP::Unite(OVERLAP* other, int32_t mode) { return Combine(other, mode, false); }

int32_t OVERLAP::Subtract(OVERLAP* other, int32_t mode) { return Combine(other, mode, true); }

int32_t OVERLAP::Combine(OVERLAP* other, int32_t mode, bool subtract)
{
    // Without a second shape this is a plain overlap removal.
    if (other == nullptr || other == this)
        return RemoveOverlaps(mode);
    try {
        MakeNodes();
        other->MakeNodes();
        // Each shape is first resolved by itself under the caller's fill rule and oriented, so
        // that the joint pass can use the nonzero rule (mode 0) for both.
        Classify(mode | OVERLAP_ORIENT);
        other->Classify(mode | OVERLAP_ORIENT);
        // Reversed loops count against this shape in the joint winding, which turns the union into
        // a difference.
        if (subtract)
            for (int32_t i = 1; i <= other->order.count; ++i)
                other->order[i]->Reverse();
        Merge(other);
        Classify(0);
        if (subtract)
            for (int32_t i = 1; i <= order.count; ++i) {
                OLLOOP* p = order[i];
                // After subtracting, a loop matters only if it or its parent has positive winding.
                // Winding 0 inside a parent of winding 1 is the edge of a hole and stays; winding
                // -1 without a parent is cut material outside the shape and goes.
                if (p->winding <= 0 && (p->parent == nullptr || p->parent->winding <= 0))
                    p->flags |= OLL_REMOVED;
            }
        Output();
        // Merge has put the other shape's nodes into this object's arrays, but their memory is
        // still in the other's pool, so it is freed only after Output.
        other->FreeWork();
        other->inputPool.FreeAll();
        other->input.Begin();
        inputPool.FreeAll();
        input.Begin();
        return 0;
    } catch (int code) {
        return code;
    } catch (const std::bad_alloc&) {
        return kOverlapNoMemory;
    }
}

// Nodes are built in the pool and never deleted singly; they end with FreeAll.
OLNODE* OVERLAP::NewNode() { return new (inputPool.Alloc(sizeof(OLNODE))) OLNODE(); }

// Queued nodes have Key0 no greater than Key1, turned round if needed. OLN_WAITSTART says that the
// next event of the node is its start.
void OVERLAP::QueueNode(OLNODE* node)
{
    if (node->Key1() < node->Key0())
        node->Flip();
    node->flags |= OLN_WAITSTART;
    node->flags &= static_cast<uint8_t>(~OLN_ENDQUEUED);
    events.Push(node->Key0(), node);
    nodes.Append(node);
}

void OVERLAP::MakeNodes()
{
    events.Clear();
    nodes.Clear();
    if (input.tooLarge != 0)
        throw kOverlapOutOfRange;
    // The first link of a contour passes 1 and the last one 2; a contour of one link passes 3.
    for (OLCONTOUR* c = input.contours; c != nullptr; c = c->next)
        for (LINK* l = c->links; l != nullptr; l = l->next)
            l->MakeNodes((l == c->links ? 1 : 0) | (l->next == nullptr ? 2 : 0), this);
}

// ---- the crossing sweep ----

void OVERLAP::Intersect()
{
    // The sweep handles events in groups of equal key. A node is first popped as a start, which
    // queues its end. Active nodes stand in display in sweep order, and only neighbours are tested
    // for crossings, so each change of neighbours has to go through CheckPair.
    sweepKey = INT64_MIN;
    display.Clear();
    finished.Clear();
    int32_t groups = 0;
    while (events.Count() > 0) {
        starting.Clear();
        sweepKey = events.TopKey();
        int32_t ends = 0;
        while (events.Count() > 0 && events.TopKey() == sweepKey) {
            OLNODE* n = events.Pop();
            if ((n->flags & OLN_WAITSTART) != 0) {
                n->flags &= static_cast<uint8_t>(~OLN_WAITSTART);
                // A node split while active waits for a new start with its end event still queued;
                // the flag prevents a second one.
                if ((n->flags & OLN_ENDQUEUED) == 0) {
                    n->flags |= OLN_ENDQUEUED;
                    events.Push(n->Key1(), n);
                }
                starting.Append(n);
            } else {
                ++ends;
            }
        }
        // Ends are handled before starts, so pieces that end at this key are gone before those
        // beginning here are inserted. The pieces are found by their end key, not through the
        // popped events.
        if (ends > 0) {
            for (int32_t i = 1; i <= display.count; ++i) {
                OLNODE* n = display[i];
                if (n != nullptr && n->Key1() == sweepKey) {
                    // In the finished queue OLN_WAITSTART is set anew, because LinkVertices runs
                    // through start and end once more.
                    n->flags |= OLN_WAITSTART;
                    finished.Push(n->Key0(), n);
                    display[i] = nullptr;
                }
            }
            CompactDisplay();
        }
        // Pieces put back after a crossing behind the sweep are inserted
        // again; the budget ends a group that would never settle.
        insertBudget = 4 * int64_t{nodes.count} + 4096;
        // The count is read on each turn, since CheckPair may append pieces to starting while this
        // loop runs.
        for (int32_t i = 1; i <= starting.count; ++i) {
            if (--insertBudget < 0)
                throw kOverlapSweepLimit;
            InsertActive(starting[i]);
        }
        if (++groups >= kMaxGroups && events.Count() > 0)
            throw kOverlapSweepLimit;
    }
    starting.Free();
    events.Free();
    display.Free();
}

// Inserts from the far end, shifting active nodes up until Side places the new one, and then tests
// it against both new neighbours.
void OVERLAP::InsertActive(OLNODE* node)
{
    display.AddSlot();
    int32_t i = display.count - 1;
    while (i >= 1 && OLNODE::Side(display[i], node) == 1) {
        display[i + 1] = display[i];
        --i;
    }
    display[i + 1] = node;
    int32_t r = i + 1 > 1 ? CheckPair(i) : 0;
    // The first test may have emptied this slot by sending the node back to starting.
    if (display[i + 1] != nullptr && i + 1 < display.count)
        r |= CheckPair(i + 1);
    if (r != 0)
        CompactDisplay();
}

// Tests the neighbours k and k + 1 and cuts them where they meet. Returns 1 only when both were
// put back into starting and their slots emptied; the caller must then close the gap. Otherwise
// the slots hold the pieces that stay active.
int32_t OVERLAP::CheckPair(int32_t k)
{
    OLNODE* u = display[k];
    OLNODE* w = display[k + 1];
    if (u == nullptr || w == nullptr)
        return 0;
    const int64_t dux = u->Dx(), duy = u->Dy(), dwx = w->Dx(), dwy = w->Dy();
    const int64_t cu = int64_t{u->x0} * duy - int64_t{u->y0} * dux;
    const int64_t cw = int64_t{w->x0} * dwy - int64_t{w->y0} * dwx;
    // Solves for the meeting point of the two lines. From (0, 0) to (10, 10) and from (0, 10) to
    // (10, 0), cu = 0, cw = -100 and det = -200, and nx = ny = -1000 gives (5, 5).
    const int64_t det = dwy * dux - duy * dwx;
    if (det == 0) {
        // Parallel pieces matter only when they lie on one line.
        if (duy * (int64_t{u->x0} - w->x0) != (int64_t{u->y0} - w->y0) * dux)
            return 0;
        // Pieces on one line are cut until both cover the same stretch. With the sweep at 4,
        // pieces 0..10 and 4..15 on the x axis lose 0..4 from the first and 10..15 from the
        // second, and 4..10 stays active twice.
        if (u->Key0() < w->Key0())
            u = SplitNode(u, w->P0());
        else if (u->Key0() > w->Key0())
            w = SplitNode(w, u->P0());
        if (u->Key1() > w->Key1())
            u = SplitNode(u, w->P1());
        else if (u->Key1() < w->Key1())
            w = SplitNode(w, u->P1());
        display[k] = u;
        display[k + 1] = w;
        return 0;
    }
    // The numerators need more than 64 bits near the range limit.
    const __int128 nx = static_cast<__int128>(cw) * dux - static_cast<__int128>(cu) * dwx;
    const __int128 ny = static_cast<__int128>(cw) * duy - static_cast<__int128>(cu) * dwy;
    const long double X = static_cast<long double>(nx) / static_cast<long double>(det);
    const long double Y = static_cast<long double>(ny) / static_cast<long double>(det);
    // Nearly parallel lines meet far outside both pieces.
    if (!(std::fabs(X) < 0x40000000 && std::fabs(Y) < 0x40000000))
        return 0;
    // Rounds to the nearest integer with halves going down, so 2.5 becomes 2. The range test above
    // keeps the cast within 32 bits.
    const LPOINT P{static_cast<int32_t>(std::ceil(static_cast<double>(X) - 0.5)),
                   static_cast<int32_t>(std::ceil(static_cast<double>(Y) - 0.5))};
    // The rounded point must lie in the boxes of both pieces. x0 is not above x1 in a queued
    // piece, but y may run either way, hence the min and max.
    if (P.x < u->x0 || P.x < w->x0 || P.x > u->x1 || P.x > w->x1)
        return 0;
    if (P.y < std::min(u->y0, u->y1) || P.y < std::min(w->y0, w->y1) || P.y > std::max(u->y0, u->y1) ||
        P.y > std::max(w->y0, w->y1))
        return 0;
    auto isEnd = [&P](const OLNODE* n) { return (P.x == n->x0 && P.y == n->y0) || (P.x == n->x1 && P.y == n->y1); };
    bool splitU = false;
    if (!isEnd(u)) {
        u = SplitNode(u, P);
        splitU = true;
    }
    // When the point is an end of both pieces, they merely touch and nothing changes.
    if (!isEnd(w))
        w = SplitNode(w, P);
    else if (!splitU)
        return 0;
    // If the pieces that stay no longer stand in the right order, they cannot keep their slots and
    // are inserted again by the sweep.
    if (OLNODE::Side(w, u) == -1) {
        starting.Append(u);
        starting.Append(w);
        display[k] = nullptr;
        display[k + 1] = nullptr;
        return 1;
    }
    display[k] = u;
    display[k + 1] = w;
    return 0;
}

// Cuts a node at p: a new node takes the part up to p and the given one keeps the rest. Returns
// the part that stays active, which depends on where p lies relative to the sweep. A p on either
// end cuts nothing.
OLNODE* OVERLAP::SplitNode(OLNODE* node, LPOINT p)
{
    if ((p.x == node->x0 && p.y == node->y0) || (p.x == node->x1 && p.y == node->y1))
        return node; // nothing to cut
    OLNODE* first = NewNode();
    *first = *node;
    nodes.Append(first);
    double t = 0;
    const bool curved = (node->flags & (OLN_CURVE | OLN_SPLINE)) != 0;
    if (curved) {
        const int64_t dx = node->Dx(), dy = node->Dy();
        // p is projected on the chord, and its share of the chord gives the curve parameter. For a
        // chord from (0, 0) to (100, 0) with parameters 0 to 1, p = (25, 3) gives 0.25.
        const double d = static_cast<double>((int64_t{p.x} - node->x0) * dx + (int64_t{p.y} - node->y0) * dy) /
                         static_cast<double>(dx * dx + dy * dy);
        t = (1 - d) * node->t0 + d * node->t1;
        first->t1 = t;
    }
    first->x1 = p.x;
    first->y1 = p.y;
    first->flags &= static_cast<uint8_t>(~(OLN_ENDQUEUED | OLN_LAST));
    // p is rounded and can reverse the key order of a part; turning it round restores Key0 ≤ Key1.
    if (first->Key0() > first->Key1())
        first->Flip();
    if (curved)
        node->t0 = t;
    node->x0 = p.x;
    node->y0 = p.y;
    node->flags &= static_cast<uint8_t>(~OLN_FIRST);
    if (node->Key0() > node->Key1())
        node->Flip();
    // The first part still reaches ahead of the sweep, so it stays active, and the rest waits for
    // the sweep to arrive at its start.
    if (first->Key1() > sweepKey) {
        first->flags |= OLN_ENDQUEUED;
        events.Push(first->Key1(), first);
        if ((node->flags & OLN_WAITSTART) == 0) {
            node->flags |= OLN_WAITSTART;
            events.Push(node->Key0(), node);
        }
        return first;
    }
    // The first part ends at or behind the sweep, so it goes straight to finished and the rest
    // takes its place in display.
    first->flags |= OLN_WAITSTART;
    finished.Push(first->Key0(), first);
    if ((node->flags & OLN_ENDQUEUED) == 0) {
        node->flags |= OLN_ENDQUEUED;
        events.Push(node->Key1(), node);
    }
    return node;
}

// Closes the empty slots. A moved node meets a new left neighbour, so that pair is tested at once.
void OVERLAP::CompactDisplay()
{
    int32_t i = 1;
    while (i <= display.count && display[i] != nullptr)
        ++i;
    for (int32_t j = i + 1; j <= display.count; ++j) {
        if (display[j] == nullptr)
            continue;
        display[i] = display[j];
        display[j] = nullptr;
        // A result of 1 has emptied slots i - 1 and i, so the next node goes to i - 1. With A,
        // gap, B, C, a put-back of A and B leaves C in slot 1.
        if (i >= 2 && CheckPair(i - 1) == 1)
            i = i - 1;
        else
            i = i + 1;
    }
    display.count = i - 1;
}

// ---- linking at the vertices ----

void OVERLAP::LinkVertices()
{
    // A single piece has nothing to be linked to.
    if (finished.Count() <= 1)
        return;
    display.Clear();
    OLARRAY<OLNODE*> ending;
    while (finished.Count() > 0) {
        ending.Clear();
        const int64_t key = finished.TopKey();
        while (finished.Count() > 0 && finished.TopKey() == key) {
            OLNODE* n = finished.Pop();
            // The first visit is at the start vertex and queues the piece again under its end key.
            // From here on, OLN_ENDQUEUED set means that the piece starts at this vertex, and
            // clear that it ends here.
            if ((n->flags & OLN_WAITSTART) != 0) {
                n->flags &= static_cast<uint8_t>(~OLN_WAITSTART);
                n->flags |= OLN_ENDQUEUED;
                finished.Push(n->Key1(), n);
            } else {
                n->flags &= static_cast<uint8_t>(~OLN_ENDQUEUED);
            }
            const int64_t dx = n->Dx(), dy = n->Dy();
            auto turn = [dx, dy](const OLNODE* e) { return e->Dy() * dx - dy * e->Dx(); };
            if ((n->flags & OLN_ENDQUEUED) != 0) {
                display.AddSlot();
                int32_t i = display.count;
                // Starting pieces are sorted by the sign of the cross product, which is their
                // direction around the vertex.
                while (i > 1 && turn(display[i - 1]) < 0) {
                    display[i] = display[i - 1];
                    --i;
                }
                display[i] = n;
            } else {
                ending.AddSlot();
                int32_t i = ending.count;
                while (i > 1) {
                    const OLNODE* e = ending[i - 1];
                    const int64_t v = turn(e);
                    // Pieces of equal direction are ordered by the number they got at their start
                    // vertex, so that coinciding pieces are treated consistently at both ends.
                    if (v > 0 || (v == 0 && n->order < e->order))
                        break;
                    ending[i] = ending[i - 1];
                    --i;
                }
                ending[i] = n;
            }
        }
        for (int32_t i = 1; i <= display.count; ++i)
            display[i]->order = i;
        // The ending pieces follow the starting ones, which gives PairDisplay one list around the
        // vertex.
        for (int32_t i = 1; i <= ending.count; ++i)
            display.Append(ending[i]);
        PairDisplay();
        display.Clear();
    }
    display.Free();
    finished.Free();
}

// Links neighbouring pieces of opposite direction at one vertex, from the end of the list to its
// front, and repeats on what is left. For leaves values 1, 1, 0, 0 the first pass links the middle
// two, which makes the outer two neighbours for the second.
void OVERLAP::PairDisplay()
{
    auto leaves = [](const OLNODE* n) { return ((n->flags >> 1) ^ (n->flags >> 5)) & 1; };
    while (display.count > 1) {
        // Pieces are linked in pairs, so an odd one is logged and the last entry is left unlinked.
        if ((display.count & 1) != 0) {
            WriteErrorLog(kOddDisplay);
            --display.count;
        }
        bool linked = false;
        int32_t c = display.count;
        OLNODE* r = display[c];
        while (c > 1) {
            OLNODE* p = display[c - 1];
            if (leaves(p) == leaves(r)) {
                r = p;
                --c;
                continue;
            }
            // The leaving piece becomes the successor of the arriving one.
            if (leaves(p) == 1)
                r->next = p;
            else
                p->next = r;
            display[c] = nullptr;
            display[c - 1] = nullptr;
            linked = true;
            c -= 2;
            r = display[c > 0 ? c : 0];
        }
        int32_t k = 0;
        for (int32_t i = 1; i <= display.count; ++i)
            if (display[i] != nullptr)
                display[++k] = display[i];
        display.count = k;
        // A pass that links nothing ends the pairing at this vertex.
        if (!linked)
            break;
    }
}

// ---- loops ----

void OVERLAP::CollectLoops()
{
    // Turned nodes get their own direction back, so that each runs towards its successor.
    for (int32_t i = 1; i <= nodes.count; ++i)
        if ((nodes[i]->flags & OLN_FLIPPED) != 0)
            nodes[i]->Flip();
    for (int32_t i = 1; i <= nodes.count; ++i) {
        OLNODE* n = nodes[i];
        if ((n->flags & OLN_VISITED) != 0)
            continue;
        const int64_t s = n->Key0();
        OLNODE* cur = n;
        while (cur != nullptr && cur->next != nullptr && (cur->flags & OLN_VISITED) == 0) {
            OLNODE* last = cur;
            OLNODE* successor = nullptr;
            // Follows the links until they return to the start point, end, or meet a visited node,
            // and then closes the loop. A chain A, B, C, D in which C starts at the same point as
            // A thus gives two loops, A-B and C-D.
            for (;;) {
                last->flags |= OLN_VISITED;
                successor = last->next;
                if (successor == nullptr || successor->Key0() == s || (successor->flags & OLN_VISITED) != 0)
                    break;
                last = successor;
            }
            last->next = cur;
            loops.AddSlot();
            loops[loops.count].head = cur;
            if (successor == nullptr || successor == n || (successor->flags & OLN_VISITED) != 0)
                break;
            cur = successor;
        }
    }
}

// Negated areas bring the largest loop out first. Loops without area are left out of order, and so
// out of the output. The pointers lead into loops, which must not grow afterwards.
void OVERLAP::SortLoops()
{
    OLKEYHEAP<OLLOOP*> heap;
    for (int32_t i = 1; i <= loops.count; ++i)
        if ((loops[i].flags & OLL_ZEROAREA) == 0)
            heap.Push(-loops[i].area, loops.At(i));
    order.Clear();
    while (heap.Count() > 0)
        order.Append(heap.Pop());
}

// A container has the larger area and so stands earlier in order. Searching backwards from the
// loop finds the nearest, smallest container first.
void OVERLAP::FindParents()
{
    for (int32_t k = 2; k <= order.count; ++k) {
        OLLOOP* p = order[k];
        bool haveInside = false;
        DPOINT inside;
        for (int32_t j = k - 1; j >= 1 && p->parent == nullptr; --j) {
            OLLOOP* q = order[j];
            if (q->minX <= p->minX && q->minY <= p->minY && p->maxX <= q->maxX && p->maxY <= q->maxY) {
                // The inside point is worked out only once a box fits, and then reused for further
                // candidates.
                if (!haveInside) {
                    inside = p->InsidePoint();
                    haveInside = true;
                }
                if ((q->Crossings(inside) & 1) != 0)
                    p->parent = q;
            }
        }
    }
}

void OVERLAP::Classify(int32_t mode)
{
    Intersect();
    LinkVertices();
    loops.Free();
    order.Free();
    CollectLoops();
    // The sorting and the parent search read the areas and boxes, so measuring comes before both.
    for (int32_t i = 1; i <= loops.count; ++i)
        loops[i].Measure();
    SortLoops();
    FindParents();
    // Parents stand before their children in order, so a parent is wound by the time its children
    // are.
    for (int32_t i = 1; i <= order.count; ++i) {
        OLLOOP* p = order[i];
        if ((mode & OVERLAP_EVENODD) != 0) {
            p->WindEvenOdd();
            if ((mode & OVERLAP_ORIENT) != 0)
                p->OrientEvenOdd();
        } else {
            p->WindNonZero();
            if ((mode & OVERLAP_ORIENT) != 0)
                p->OrientNonZero();
        }
    }
}

// Takes the surviving loops of both shapes apart and queues their nodes for a fresh sweep. Only
// the other shape's nodes are appended, as this one's are in nodes already.
void OVERLAP::Merge(OVERLAP* other)
{
    events.Clear();
    auto queueLoops = [this](OVERLAP* from, bool append) {
        for (int32_t i = 1; i <= from->order.count; ++i) {
            const OLLOOP* p = from->order[i];
            if ((p->flags & OLL_REMOVED) != 0)
                continue;
            OLNODE* n = p->head;
            do {
                // The successor is read before the link is cleared below, or the walk round the
                // loop would break off.
                OLNODE* following = n->next;
                // With OLN_FLIPPED cleared, the present direction counts as the node's own, which
                // keeps the orientation given to the loop. OLN_VISITED would make CollectLoops
                // skip it.
                n->flags &= static_cast<uint8_t>(~(OLN_FLIPPED | OLN_VISITED));
                if (n->Key1() < n->Key0())
                    n->Flip();
                n->flags |= OLN_WAITSTART;
                n->flags &= static_cast<uint8_t>(~OLN_ENDQUEUED);
                n->next = nullptr;
                events.Push(n->Key0(), n);
                if (append)
                    nodes.Append(n);
                n = following;
            } while (n != p->head);
        }
    };
    queueLoops(this, false);
    loops.Free();
    order.Free();
    queueLoops(other, true);
    other->loops.Free();
    other->order.Free();
    other->nodes.Free();
}

void OVERLAP::Output()
{
    kept.Begin();
    removed.Begin();
    for (int32_t i = 1; i <= order.count; ++i) {
        OLLOOP* p = order[i];
        p->Simplify();
        p->ChooseHead();
        // Removed loops are not lost: they are emitted too, into an outline of their own.
        p->Emit((p->flags & OLL_REMOVED) != 0 ? static_cast<CONTOUR_ITERATOR*>(&removed) : &kept);
    }
    kept.End();
    removed.End();
    // The loops are read up to here; the nodes' memory is left for the caller to free.
    loops.Free();
    order.Free();
    nodes.Free();
}
