// The segment-list form of an outline, and outlines rebuilt from it.
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/SEGMENT.h"

namespace {

// Dividing by 2.0 keeps the half for the rounding function to settle: coordinates 3 and 4 reach it
// as 3.5, where an integer division would already have cut them to 3.
SPOINT Midpoint(SPOINT a, SPOINT b)
{
    return SPOINT::Make(RoundNearestHalfDownToInt((a.x + b.x) / 2.0), RoundNearestHalfDownToInt((a.y + b.y) / 2.0));
}

// Points must agree in each master; a difference in a single one is enough to keep a contour open
// in FromSegments or to earn a closing line in ToSegments.
bool SameInAll(const SPOINT* a, const SPOINT* b, int32_t masters)
{
    for (int32_t m = 0; m < masters; ++m)
        if (a[m].NotEquals(b[m]))
            return false;
    return true;
}

} // namespace

// Walks the contours one by one and appends their segments after whatever the list already holds.
// A master count outside 1 to MAXMASTERS returns 0 with the list untouched, because the fixed
// point arrays below have room for MAXMASTERS only.
int32_t CONTOUR::ToSegments(std::vector<SEGMENT>& list) const
{
    if (masters < 1 || masters > MAXMASTERS)
        return 0;
    // No node gives more than one segment (a move node gives at most the closing line), so count
    // is enough room.
    list.reserve(list.size() + static_cast<size_t>(count));
    const int32_t M = masters;
    auto point = [&](int32_t i, int32_t j, SPOINT* out) {
        for (int32_t m = 0; m < M; ++m)
            out[m] = Node::GetPoint(GetNode(i), M, j, m);
    };
    int32_t key = 0;
    // The key goes up for a skipped contour too, since continue still runs the increment. It
    // therefore stays the number of the contour within the outline, which FromSegments uses to
    // pick one.
    for (int32_t s = 0; s < count; ++key) {
        const int32_t e = FindContourEnd(s);
        if (GetNode(s)[0] != NODE_MOVE) {
            s = e + 1; // no contour without its move node
            continue;
        }
        const int32_t open = (Node::Header(GetNode(s)) & kContourMark) != 0 ? 1 : 0;
        SEGMENT base;
        base.key = key;
        base.open = open;
        SPOINT first[MAXMASTERS], previous[MAXMASTERS];
        point(s, 0, first);
        point(s, 0, previous);
        std::vector<int32_t> run; // off-curve nodes waiting for their end
        // Turns a run of k off-curve nodes into k quadratics. Two neighbouring controls meet at
        // their midpoint, and only the last piece uses the given end. From 0 with controls at 10
        // and 20 and the end at 30, the pieces are 0 to 15 and 15 to 30.
        auto finishRun = [&](const SPOINT* end, int32_t endNode) {
            const size_t k = run.size();
            for (size_t j = 0; j < k; ++j) {
                SEGMENT seg = base;
                seg.kind = SEGMENT::kQuadratic;
                SPOINT c[MAXMASTERS], next[MAXMASTERS];
                point(run[j], 0, c);
                for (int32_t m = 0; m < M; ++m) {
                    seg.start[m] = previous[m];
                    seg.control1[m] = c[m];
                    seg.control2[m] = c[m];
                }
                if (j + 1 < k) {
                    point(run[j + 1], 0, next);
                    for (int32_t m = 0; m < M; ++m)
                        seg.end[m] = Midpoint(c[m], next[m]);
                    seg.implied |= SEGMENT::kImpliedEnd;
                    // An implied point has no node of its own, so it counts as selected only when
                    // the controls on both sides are.
                    seg.selected = Node::IsSelected(GetNode(run[j])) && Node::IsSelected(GetNode(run[j + 1])) ? 1 : 0;
                } else {
                    for (int32_t m = 0; m < M; ++m)
                        seg.end[m] = end[m];
                    seg.selected = Node::IsSelected(GetNode(endNode)) ? 1 : 0;
                }
                if (j > 0)
                    seg.implied |= SEGMENT::kImpliedStart;
                // The next piece, or the segment after the run, starts where this one ends.
                for (int32_t m = 0; m < M; ++m)
                    previous[m] = seg.end[m];
                list.push_back(seg);
            }
            run.clear();
        };
        for (int32_t i = s + 1; i <= e; ++i) {
            const uint8_t* n = GetNode(i);
            SPOINT p[MAXMASTERS];
            point(i, 0, p);
            // A control cannot become a segment yet, because its end depends on the node that
            // follows.
            if (n[0] == NODE_QCURVE) {
                run.push_back(i);
                continue;
            }
            // The line node after a run is the end point of its last quadratic, not a straight
            // line, so no further segment is made for it.
            if (!run.empty() && n[0] == NODE_LINE) {
                finishRun(p, i);
                continue;
            }
            if (!run.empty()) {
                // A run that a cubic follows has no end: it ends on its last control.
                SPOINT c[MAXMASTERS];
                point(run.back(), 0, c);
                finishRun(c, run.back());
            }
            SEGMENT seg = base;
            seg.selected = Node::IsSelected(n) ? 1 : 0;
            for (int32_t m = 0; m < M; ++m) {
                seg.start[m] = previous[m];
                seg.end[m] = p[m];
            }
            if (n[0] == NODE_CURVE) {
                seg.kind = SEGMENT::kCubic;
                point(i, 1, seg.control1);
                point(i, 2, seg.control2);
            } else if (n[0] == NODE_LINE) {
                seg.kind = SEGMENT::kLine;
            } else {
                // Leaving previous as it is makes the next segment start from the last point that
                // was really drawn.
                continue; // a kind without a segment
            }
            for (int32_t m = 0; m < M; ++m)
                previous[m] = p[m];
            list.push_back(seg);
        }
        if (!run.empty()) {
            finishRun(first, s); // the run closes onto the start
        } else if (open == 0 && !SameInAll(previous, first, M)) {
            // The closing line is only implied by the nodes, so it is written out here. It ends on
            // the move node and takes its selection from there.
            SEGMENT seg = base;
            seg.kind = SEGMENT::kLine;
            seg.selected = Node::IsSelected(GetNode(s)) ? 1 : 0;
            for (int32_t m = 0; m < M; ++m) {
                seg.start[m] = previous[m];
                seg.end[m] = first[m];
            }
            list.push_back(seg);
        }
        s = e + 1;
    }
    return 1;
}

// Builds a new contour, which the caller owns, from the segments with the given key. Their order
// matters: a segment continues the contour only if it starts where the one before it ended.
CONTOUR* CONTOUR::FromSegments(int32_t masterCount, const std::vector<SEGMENT>& list, int32_t key)
{
    const int32_t M = masterCount < 1 ? 1 : (masterCount > MAXMASTERS ? MAXMASTERS : masterCount);
    auto* out = new CONTOUR(M);
    int32_t move = -1; // the move node of the contour being built
    SPOINT start[MAXMASTERS], last[MAXMASTERS];
    auto append = [&](uint16_t header, const SPOINT* p0, const SPOINT* p1, const SPOINT* p2) {
        // The points are grouped by kind, then by master: with M = 2, slots 0 and 1 hold p0, 2 and
        // 3 hold p1, 4 and 5 hold p2.
        SPOINT row[3 * MAXMASTERS];
        for (int32_t m = 0; m < M; ++m) {
            row[m] = p0[m];
            if (p1 != nullptr) {
                row[M + m] = p1[m];
                row[2 * M + m] = p2[m];
            }
        }
        NODEBUF b;
        b.Set(M, header, row);
        out->AppendNode(b.bytes);
    };
    auto finish = [&]() {
        if (move < 0 || !SameInAll(last, start, M))
            return;
        // The contour returns to its start: it is closed.
        uint8_t* n = out->GetNode(move);
        Node::SetHeader(n, static_cast<uint16_t>(Node::Header(n) & ~kContourMark));
        const int32_t end = out->count - 1;
        // A line after an off-curve node is the end of a quadratic and must stay. Otherwise a
        // square of one move and four lines loses its last line, which ToSegments puts back.
        if (end > move + 1 && out->GetNode(end)[0] == NODE_LINE && out->GetNode(end - 1)[0] != NODE_QCURVE)
            out->RemoveLastNode(); // the closing line is implicit
    };
    for (const SEGMENT& seg : list) {
        if (seg.key != key)
            continue;
        // move is tested first because last holds nothing before the first segment.
        if (move < 0 || !SameInAll(seg.start, last, M)) {
            finish();
            move = out->count;
            // Each contour starts out marked open; finish clears the mark once the end proves to
            // meet the start.
            append(static_cast<uint16_t>(NODE_MOVE | kContourMark), seg.start, nullptr, nullptr);
            for (int32_t m = 0; m < M; ++m)
                start[m] = seg.start[m];
        }
        const uint16_t selected = seg.selected != 0 ? kNodeSelected : 0;
        switch (seg.kind) {
        case SEGMENT::kCubic:
            append(static_cast<uint16_t>(NODE_CURVE | selected), seg.end, seg.control1, seg.control2);
            break;
        case SEGMENT::kQuadratic:
            // Each quadratic is written as a control and a real end node, so ends that were
            // implied become nodes.
            append(NODE_QCURVE, seg.control1, nullptr, nullptr);
            append(static_cast<uint16_t>(NODE_LINE | selected), seg.end, nullptr, nullptr);
            break;
        default:
            append(static_cast<uint16_t>(NODE_LINE | selected), seg.end, nullptr, nullptr);
            break;
        }
        for (int32_t m = 0; m < M; ++m)
            last[m] = seg.end[m];
    }
    finish();
    return out;
}
