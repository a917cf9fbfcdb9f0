/*
 * Replays a packed node stream as drawing calls on an iterator, and finds where an outline crosses
 * one height. Walk steps from node to node, fills the iterator's per-master arrays for the segment
 * at hand, then passes the chosen master's entry to MoveTo, LineTo, CurveTo or QuadTo, so the
 * receiver can still read the other masters from the arrays. Quadratic segments are handed over in
 * doubled coordinates, the other kinds in plain ones. The BAR_ITERATOR methods keep a running
 * segment and test each piece as it arrives.
 */
#include <algorithm>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/CONTOUR_ITERATOR.h"

// Only grows, so an iterator reused for fewer masters keeps its longer arrays. The size of point
// stands for all four, which is why they are resized together.
void CONTOUR_ITERATOR::EnsureMasters(int32_t n)
{
    const size_t want = static_cast<size_t>(std::max(n, 1));
    if (point.size() < want) {
        point.resize(want);
        lineSegment.resize(want);
        cubic.resize(want);
        quadratic.resize(want);
    }
}

namespace {

LPOINT PointOf(const uint8_t* node, int32_t masters, int32_t j, int32_t m)
{
    const SPOINT p = Node::GetPoint(node, masters, j, m);
    return LPOINT{p.x, p.y};
}

// The state of a quadratic run, per master: doubled start, plain control.
struct RunState
{
    LPOINT start;
    LPOINT control;
};

} // namespace

// startNode picks the mode: 0 walks everything between Begin and End, a negative value does the
// same without those two calls, and a positive one starts at that node and returns without closing
// the last contour.
void CONTOUR::Walk(CONTOUR_ITERATOR* it, int32_t master, int32_t startNode, int32_t flags) const
{
    const int32_t M = masters;
    it->EnsureMasters(M);
    RunState inlineRuns[4];
    std::vector<RunState> heapRuns;
    RunState* runs = inlineRuns;
    if (M > 4) {
        heapRuns.resize(static_cast<size_t>(M));
        runs = heapRuns.data();
    }

    const uint8_t* node = nullptr;
    const uint8_t* previous = nullptr;
    int32_t index = std::max(startNode, 0);
    if (startNode > 0) {
        // A node holds only its own points, so the start of the first segment has to come from the
        // node before it.
        previous = GetNode(startNode - 1);
        node = GetNode(startNode);
        if (previous == nullptr)
            return;
    } else {
        previous = node = GetNode(0);
        if (startNode == 0)
            it->Begin();
    }
    it->masters = M;
    it->previousNode = previous;
    it->currentNode = node;

    // Stays null until a move node is accepted. After a start in mid-contour or a passed-over
    // contour, the next move therefore closes nothing.
    const uint8_t* contourStart = nullptr;
    bool inRun = false;
    const bool skipMarked = (flags & kWalkSkipMarked) != 0, skipUnmarked = (flags & kWalkSkipUnmarked) != 0;

    // Ends an open run at the contour's start, flag 0.
    auto closeRun = [&]() {
        for (int32_t m = 0; m < M; ++m)
            it->quadratic[m] = SHORTSPLINE{runs[m].start, MulInt(runs[m].control, 2),
                                           MulInt(PointOf(contourStart, M, 0, m), 2)};
        inRun = false;
        it->QuadTo(it->quadratic[master], 0);
    };
    auto setClosingSegments = [&](const uint8_t* last) {
        for (int32_t m = 0; m < M; ++m)
            it->lineSegment[m] = VECTOR{PointOf(last, M, 0, m), PointOf(contourStart, M, 0, m)};
    };

    const uint8_t* const bufferEnd = buffer + used;
    for (; node != nullptr && index < count && node < bufferEnd; ++index, node += Node::Size(node, M)) {
        const uint8_t kind = node[0];
        switch (kind) {
        case NODE_LINE:
            it->previousNode = previous;
            it->currentNode = node;
            if (inRun) {
                // The line node's point is the real end of the open run, not of a straight line,
                // hence flag 1 where implied midpoints get 0.
                for (int32_t m = 0; m < M; ++m)
                    it->quadratic[m] =
                        SHORTSPLINE{runs[m].start, MulInt(runs[m].control, 2), MulInt(PointOf(node, M, 0, m), 2)};
                inRun = false;
                it->QuadTo(it->quadratic[master], 1);
            } else {
                for (int32_t m = 0; m < M; ++m)
                    it->lineSegment[m] = VECTOR{PointOf(previous, M, 0, m), PointOf(node, M, 0, m)};
                it->LineTo(it->lineSegment[master].end);
            }
            break;
        case NODE_MOVE: {
            // The run has to end before the closing segment and the new MoveTo, while contourStart
            // still names the old contour.
            if (inRun && contourStart != nullptr) {
                it->currentNode = contourStart;
                closeRun();
            }
            inRun = false;
            if (contourStart != nullptr) {
                it->currentNode = contourStart;
                setClosingSegments(previous);
                it->CloseContour();
            }
            const bool marked = (Node::Header(node) & kContourMark) != 0;
            if ((marked && skipMarked) || (!marked && skipUnmarked)) {
                // Pass over the contour: its last node becomes the previous one.
                contourStart = nullptr;
                // Stops on the node before the next move, so the outer loop's own step lands on
                // that move with index still matching.
                while (index + 1 < count) {
                    const uint8_t* next = node + Node::Size(node, M);
                    if (next >= bufferEnd || next[0] == NODE_MOVE)
                        break;
                    node = next;
                    ++index;
                }
                break;
            }
            for (int32_t m = 0; m < M; ++m)
                it->point[m] = PointOf(node, M, 0, m);
            contourStart = node;
            it->previousNode = previous;
            it->currentNode = node;
            it->MoveTo(it->point[master], marked ? kContourMark : 0);
            break;
        }
        case NODE_CURVE:
            it->previousNode = previous;
            it->currentNode = node;
            // Point 0 of a curve node is its end; points 1 and 2 are the controls.
            for (int32_t m = 0; m < M; ++m)
                it->cubic[m] = CURVE{PointOf(previous, M, 0, m), PointOf(node, M, 1, m), PointOf(node, M, 2, m),
                                     PointOf(node, M, 0, m)};
            it->CurveTo(it->cubic[master]);
            break;
        case NODE_QCURVE:
            it->previousNode = previous;
            it->currentNode = node;
            if (inRun) {
                for (int32_t m = 0; m < M; ++m) {
                    const LPOINT p = PointOf(node, M, 0, m);
                    // Two controls in a row imply a point halfway between them. Their sum is that
                    // point doubled, so no half unit is lost: (10, 0) and (13, 4) give (23, 4),
                    // which stands for (11.5, 2).
                    const LPOINT mid2 = Add(runs[m].control, p);
                    it->quadratic[m] = SHORTSPLINE{runs[m].start, MulInt(runs[m].control, 2), mid2};
                    runs[m].start = mid2;
                    runs[m].control = p;
                }
                it->QuadTo(it->quadratic[master], 0);
            } else {
                for (int32_t m = 0; m < M; ++m) {
                    // The first control only opens the run. Its segment can't be sent until the
                    // next node shows where it ends.
                    runs[m].start = MulInt(PointOf(previous, M, 0, m), 2);
                    runs[m].control = PointOf(node, M, 0, m);
                }
                inRun = true;
            }
            break;
        default:
            continue; // kinds without a meaning (a stream may hold them) take no part
        }
        previous = node;
    }

    it->previousNode = previous;
    it->currentNode = contourStart;
    if (startNode > 0)
        return;
    if (inRun && contourStart != nullptr)
        closeRun();
    if (contourStart != nullptr)
        setClosingSegments(previous);
    it->CloseContour();
    if (startNode == 0)
        it->End();
}

void BAR_ITERATOR::MoveTo(LPOINT p, int32_t)
{
    segment.start = p;
    contourStart = p;
}

void BAR_ITERATOR::LineTo(LPOINT p)
{
    segment.end = p;
    Test();
    segment.start = p;
}

void BAR_ITERATOR::LineSegment(const VECTOR& v)
{
    // The piece brings its own start; its end is kept so that a following LineTo or CloseContour
    // continues from there.
    segment = v;
    Test();
    segment.start = v.end;
}

void BAR_ITERATOR::CloseContour()
{
    // The edge back to the start has no node of its own, and without this test a crossing on it
    // would be missed.
    segment.end = contourStart;
    Test();
}

void BAR_ITERATOR::Test()
{
    // x counts only when XAtY returns true, so an outline that misses the height leaves both
    // bounds as they were.
    int32_t x = 0;
    if (!segment.XAtY(height, x))
        return;
    leastCrossing = std::min(leastCrossing, x);
    greatestCrossing = std::max(greatestCrossing, x);
}
