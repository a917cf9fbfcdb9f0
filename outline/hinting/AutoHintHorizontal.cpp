// The automatic hinter's horizontal pass (commands that move points along
// x: two or three stems as units, or stem by stem) and its closing pass.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "outline/engine/GLYPH.h"
#include "outline/hinting/AutoHint.h"
#include "outline/hinting/HintNodeTests.h"
#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

// One stem with its edges ordered by x, so X(left) <= X(right) whichever way round the node pair
// was given.
struct Edges
{
    int32_t left, right; // node indexes
};

} // namespace

// Chooses one of three treatments for the vertical stems. One-edge hints carry a negative second
// node, fail Valid and drop out here, so the code below can look up both nodes of a pair without
// testing them again.
void AutoHinter::HorizontalPass()
{
    std::vector<NodePair> stems;
    for (const NodePair& p : vPairs)
        if (Valid(p.first) && Valid(p.second))
            stems.push_back(p);
    // ThreeStems and TwoStems read their pairs by position and expect them from left to right.
    // With more pairs the incoming order stays, and it matters in GeneralStems, where a later pair
    // can hang on a link made for an earlier one.
    if (stems.size() <= 3) {
        std::stable_sort(stems.begin(), stems.end(), [this](const NodePair& a, const NodePair& b) {
            return std::min(X(a.first), X(a.second)) < std::min(X(b.first), X(b.second));
        });
    }
    // Both treatments finish their tests before their first Add, so one that returns false leaves
    // the program untouched for the next.
    if (ThreeStems(stems) || TwoStems(stems))
        return;
    GeneralStems(stems);
}

// Adds small-size deltas to a stem whose two edges are both curve points; left and right tell
// which edge the caller allows to be corrected. The sum of the edges is compared with twice the
// centre, which avoids halving: with centreX 500, edges at 600 and 680 give 1280 > 1000, so the
// left edge gets 2 and 3. A stem centred on centreX or left of it gets -2 and -3 on its right
// edge.
void AutoHinter::CentringDeltas(int32_t stem, int32_t p, int32_t q, bool left, bool right)
{
    if (!(c & kAutoHintDeltas))
        return;
    int32_t l = p, r = q;
    if (X(r) < X(l))
        std::swap(l, r);
    if (!CurvePoint(l) || !CurvePoint(r))
        return;
    const int32_t b = DeltaLimit(stem, false);
    if (X(l) + X(r) > 2 * centreX) {
        if (left)
            SmallSizeDeltas(TTH_MIDDLEDELTAH, l, 2, 3, b);
    } else if (right) {
        SmallSizeDeltas(TTH_MIDDLEDELTAH, r, -2, -3, b);
    }
}

// Treats three evenly spaced stems as one unit: the left edges form a chain that starts at node n,
// and each right edge hangs from its own left edge. All three edges pairs are marked handled
// before Companions looks for further nodes on them.
bool AutoHinter::ThreeStems(const std::vector<NodePair>& s)
{
    if (!(c & kAutoHintThreeStems) || !(g.flags & 0x40000000u) || s.size() != 3)
        return false;
    Edges e[3];
    int32_t index[3];
    for (int32_t k = 0; k < 3; ++k) {
        e[k] = X(s[k].first) <= X(s[k].second) ? Edges{s[k].first, s[k].second} : Edges{s[k].second, s[k].first};
        index[k] = in.FindStemForLink(1, e[k].left, e[k].right);
        // A link with stem -2 refers to no stem of the font and is rounded to whole pixels.
        if (index[k] < 0)
            index[k] = -2;
    }
    // The outer stems must be equally wide and the middle one exactly centred in the gap between
    // them. Stems 50-130, 260-340 and 470-550 pass: both outer widths are 80, and 260 + 340 equals
    // 130 + 470. No tolerance applies, so one unit of difference sends the glyph to GeneralStems.
    const int32_t w0 = X(e[0].right) - X(e[0].left), w2 = X(e[2].right) - X(e[2].left);
    if (w0 != w2 || X(e[1].left) + X(e[1].right) != X(e[0].right) + X(e[2].left))
        return false;
    // Indexes n and n + 1 lie just past the outline's nodes, where TrueType keeps the phantom
    // points for the origin and the advance width.
    Add(TTH_ALIGNH, {n, 0});
    Add(TTH_SINGLELINKH, {n, e[0].left, -1, 0});
    Add(TTH_SINGLELINKH, {e[0].left, e[0].right, index[0], -1});
    // The right stem uses the entry of the left one, so that both outer stems are rounded by the
    // same rule.
    Add(TTH_SINGLELINKH, {e[2].left, e[2].right, index[0], -1});
    Add(TTH_SINGLELINKH, {e[1].left, e[1].right, index[1], -1});
    Add(TTH_SINGLELINKH, {e[0].left, e[1].left, -2, -1});
    Add(TTH_SINGLELINKH, {e[1].left, e[2].left, -2, -1});
    if (c & kAutoHintRightSide)
        Add(TTH_SINGLELINKH, {e[2].right, n + 1, -2, -1});
    for (const Edges& k : e)
        handledX[static_cast<size_t>(k.left)] = handledX[static_cast<size_t>(k.right)] = 1;
    // A right stem that drifts by a pixel at a size is pulled back there.
    for (int32_t size = 9; size <= 24; ++size) {
        // The program built so far is run at each size, and the position it gives the right stem
        // is compared with the reference position. A drift of 60 adds -8 and one of -60 adds 8,
        // while 51 itself is still accepted. The delta names the same size twice as its range, so
        // it leaves the other sizes alone.
        in.Run(size, 1);
        const int32_t drift = in.Current(e[2].left).x - in.Reference(e[2].left).x;
        if (std::abs(drift) > 51) {
            const int32_t amount = drift > 0 ? -8 : 8;
            Add(TTH_MIDDLEDELTAH, {e[1].left, amount, size, size});
            Add(TTH_MIDDLEDELTAH, {e[2].left, amount, size, size});
        }
    }
    for (const Edges& k : e)
        Companions(k.left, k.right, false);
    return true;
}

// Treats two separate stems of similar width. The first is placed from node n; the second is
// placed from n + 1 or aligned on its own, depending on the control bits.
bool AutoHinter::TwoStems(const std::vector<NodePair>& s)
{
    if (s.size() != 2)
        return false;
    Edges e[2];
    int32_t index[2];
    for (int32_t k = 0; k < 2; ++k) {
        e[k] = X(s[k].first) <= X(s[k].second) ? Edges{s[k].first, s[k].second} : Edges{s[k].second, s[k].first};
        index[k] = in.FindStemForLink(1, e[k].left, e[k].right);
        if (index[k] < 0)
            index[k] = -2;
    }
    const int32_t w0 = X(e[0].right) - X(e[0].left), w1 = X(e[1].right) - X(e[1].left);
    // The widths may differ by at most half the smaller one, and the stems may not touch. Widths
    // 80 and 110 pass, as 30 <= 40; 80 and 130 do not, as 50 > 40.
    if (std::abs(w0 - w1) > std::min(w0, w1) / 2 || X(e[0].right) >= X(e[1].left))
        return false;
    Add(TTH_ALIGNH, {n, 0});
    Add(TTH_SINGLELINKH, {n, e[0].left, -1, 0});
    Add(TTH_SINGLELINKH, {e[0].left, e[0].right, index[0], -1});
    if ((c & kAutoHintDeltas) && CurvePoint(e[0].left) && CurvePoint(e[0].right))
        SmallSizeDeltas(TTH_MIDDLEDELTAH, e[0].right, -2, -3, DeltaLimit(index[0], false));
    // Placed from the advance, the second stem is anchored at its right edge and its left edge
    // follows; otherwise the left edge is the anchor. Linking both edges to anchors of their own
    // would leave the stem's width uncontrolled.
    if (c & kAutoHintSecondFromAdvance) {
        Add(TTH_ALIGNH, {n + 1, 0});
        Add(TTH_SINGLELINKH, {n + 1, e[1].right, -2, -1});
        Add(TTH_SINGLELINKH, {e[1].right, e[1].left, index[1], -1});
    } else {
        Add(TTH_ALIGNH, {e[1].left, 0});
        Add(TTH_SINGLELINKH, {e[1].left, e[1].right, index[1], -1});
        // The advance is tied to the stem only if the stem's right edge lies in the last quarter
        // of it: for an advance of 600 the edge must be beyond 450.
        if ((c & kAutoHintRightSide) && g.GetAdvance(0).x * 3 / 4 < X(e[1].right))
            Add(TTH_SINGLELINKH, {e[1].right, n + 1, -2, -1});
    }
    if ((c & kAutoHintDeltas) && CurvePoint(e[1].left) && CurvePoint(e[1].right))
        SmallSizeDeltas(TTH_MIDDLEDELTAH, e[1].left, 2, 3, DeltaLimit(index[1], false));
    // All four edges are marked before the first Companions call, so the first stem cannot claim
    // an edge of the second as its companion.
    for (const Edges& k : e)
        handledX[static_cast<size_t>(k.left)] = handledX[static_cast<size_t>(k.right)] = 1;
    for (const Edges& k : e)
        Companions(k.left, k.right, false);
    return true;
}

// Handles the pairs one by one in the given order. Each is hung on an existing link that shares an
// edge with it, fitted around or into an overlapping double link, or given a double link of its
// own.
void AutoHinter::GeneralStems(const std::vector<NodePair>& s)
{
    const int32_t advance = std::abs(static_cast<int32_t>(g.GetAdvance(0).x));
    int32_t widestX = -1, widestNode = -1;
    for (const NodePair& pair : s) {
        const int32_t a = pair.first, b = pair.second;
        const int32_t xa = X(a), xb = X(b);
        if (xa == xb)
            continue;
        // A pair about as wide as the whole advance is no stem. With an advance of 600, widths
        // from 481 to 719 are passed over. The test is dropped for glyphs no wider than a third of
        // the em, where a real stem may fill most of the advance.
        if (std::abs((xb - xa) - advance) < advance / 5 && advance > in.unitsPerEm / 3)
            continue;
        int32_t stem = in.FindStemForLink(1, a, b);
        if (stem < 0)
            stem = -2;
        // Chaining to an existing link along x.
        bool linked = false, skip = false;
        int32_t overlapping = -1;
        // The scan also sees the links made for earlier pairs of this pass, which is how chains of
        // stems arise.
        for (int32_t k = 0; k < in.GetCount() && !linked && !skip; ++k) {
            const TTH_COMMAND* cmd = in.GetCommand(k);
            if (cmd->type != TTH_SINGLELINKH && cmd->type != TTH_DOUBLELINKH)
                continue;
            const int32_t q0 = cmd->parameters[0], q1 = cmd->parameters[1];
            if (!Valid(q0) || !Valid(q1))
                continue;
            // One way for the pair to share an edge with the link: node from must lie at x
            // position at, and target is the pair's other edge, to be linked from it. otherAt is
            // the x of target, used to recognise a link that already spans the pair.
            struct Rule
            {
                int32_t from, at, otherAt, target;
            };
            const Rule rules[4] = {{q0, xb, xa, a}, {q0, xa, xb, b}, {q1, xa, xb, b}, {q1, xb, xa, a}};
            for (const Rule& r : rules) {
                const int32_t other = r.from == q0 ? q1 : q0;
                if (!Same(X(r.from), r.at))
                    continue;
                // With a link from 100 to 180, the pair 180-400 gets a new link from the node at
                // 180 to its far edge. The pair 100-180 finds the link's other end at its own
                // other edge and is dropped, as is a pair whose target has been placed before.
                if (Same(X(other), r.otherAt) || handledX[static_cast<size_t>(r.target)]) {
                    skip = true;
                    break;
                }
                Add(TTH_SINGLELINKH, {r.from, r.target, stem, -1});
                handledX[static_cast<size_t>(r.target)] = 1;
                linked = true;
                break;
            }
            // Ranges that only touch count as overlapping, and the last such double link in the
            // program wins. Testing linked first also keeps cmd from being read after the Add
            // above.
            if (!linked && !skip && cmd->type == TTH_DOUBLELINKH) {
                const int32_t lo = std::min(X(q0), X(q1)), hi = std::max(X(q0), X(q1));
                if (std::min(xa, xb) <= hi && lo <= std::max(xa, xb))
                    overlapping = k;
            }
        }
        if (skip)
            continue;
        if (!linked) {
            if (handledX[static_cast<size_t>(a)] || handledX[static_cast<size_t>(b)])
                continue;
            if ((c & kAutoHintNested) && overlapping >= 0) {
                // The old link's values are copied out before the program changes, since the
                // command itself is deleted below.
                const TTH_COMMAND* old = in.GetCommand(overlapping);
                const int32_t q0 = old->parameters[0], q1 = old->parameters[1], sq = old->parameters[2];
                const int32_t qmin = std::min(X(q0), X(q1)), qmax = std::max(X(q0), X(q1));
                // The new pair encloses the old link and takes over as the double link. For a pair
                // 100-500 around a link 220-300, the node at 220 is interpolated between the new
                // edges and 300 hangs from it with the old stem entry, so the old double link has
                // to go.
                if (std::min(xa, xb) < qmin && qmax < std::max(xa, xb)) {
                    Add(TTH_DOUBLELINKH, {a, b, stem});
                    handledX[static_cast<size_t>(a)] = handledX[static_cast<size_t>(b)] = 1;
                    CentringDeltas(stem, a, b, true, true);
                    Add(TTH_INTERPOLATEH, {q0, a, b, 0});
                    handledX[static_cast<size_t>(q0)] = 1;
                    Add(TTH_SINGLELINKH, {q0, q1, sq, -1});
                    handledX[static_cast<size_t>(q1)] = 1;
                    in.DeleteCommandAt(overlapping);
                } else {
                    // The ranges overlap without the pair enclosing the link, so at least one edge
                    // lies within the link. That edge is interpolated first and the other is
                    // linked from it: for a link 100-300 and a pair 250-420, 250 is inner and 420
                    // outer.
                    const bool aInside = qmin <= xa && xa <= qmax;
                    const int32_t inner = aInside ? a : b, outer = aInside ? b : a;
                    Add(TTH_INTERPOLATEH, {inner, q0, q1, 0});
                    handledX[static_cast<size_t>(inner)] = 1;
                    CentringDeltas(stem, inner, outer, true, false);
                    Add(TTH_SINGLELINKH, {inner, outer, stem, -1});
                    handledX[static_cast<size_t>(outer)] = 1;
                }
            } else {
                Add(TTH_DOUBLELINKH, {a, b, stem});
                handledX[static_cast<size_t>(a)] = handledX[static_cast<size_t>(b)] = 1;
                CentringDeltas(stem, a, b, true, true);
            }
            // Despite the name, widestX is the greatest x of an edge, not a width. Pairs hung on
            // an existing link do not contribute.
            for (int32_t e : {a, b})
                if (X(e) > widestX) {
                    widestX = X(e);
                    widestNode = e;
                }
        }
        Companions(a, b, true);
    }
    if ((c & kAutoHintRightSide) && widestNode > 0 && g.GetAdvance(0).x * 3 / 4 < widestX)
        Add(TTH_SINGLELINKH, {widestNode, n + 1, -2, -1});
}

// Links further on-curve nodes that share an edge's x to that edge, so they move with the stem.
// Nodes next to an edge node are left alone, and with general set a node must also be a flat end.
// Each node is linked once at most, with a tried before b.
void AutoHinter::Companions(int32_t a, int32_t b, bool general)
{
    for (int32_t i = 0; i < n; ++i) {
        if (!OnCurve(i) || handledX[static_cast<size_t>(i)] || i == a || i == b || Distance(i, a) < 2 || Distance(i, b) < 2)
            continue;
        if (general && !FlatEnd(i, true))
            continue;
        for (int32_t edge : {a, b}) {
            if (handledX[static_cast<size_t>(i)] || !Same(X(i), X(edge)))
                continue;
            // A node needs no link if a double link already ends at it or beside it, or if a
            // single link ends on it or on a neighbour with exactly the same x.
            bool covered = false;
            for (int32_t k = 0; k < in.GetCount() && !covered; ++k) {
                const TTH_COMMAND* cmd = in.GetCommand(k);
                if (cmd->type == TTH_DOUBLELINKH)
                    covered = DoubleLinkHNear(*cmd, g, tolerance, i, SPOINT{static_cast<int16_t>(X(i)), 0},
                                              SPOINT{in.origin.x, in.origin.y}, g.FindContourEnd(i)) != 0;
                else if (cmd->type == TTH_SINGLELINKH)
                    covered = cmd->parameters[1] == i ||
                              (Valid(cmd->parameters[1]) && Neighbours(cmd->parameters[1], i) && X(cmd->parameters[1]) == X(i));
            }
            if (covered)
                continue;
            Add(TTH_SINGLELINKH, {edge, i, -1, X(i) == X(edge) ? -1 : 0});
            handledX[static_cast<size_t>(i)] = 1;
        }
    }
}

// Records the outermost linked nodes along x, then interpolates sharp corners that the links leave
// loose. The extremes are gathered before the option is tested, so they are filled in even when no
// interpolation is wanted.
void AutoHinter::ClosingPass()
{
    for (int32_t k = 0; k < in.GetCount(); ++k) {
        const TTH_COMMAND* cmd = in.GetCommand(k);
        if (cmd->type != TTH_SINGLELINKH && cmd->type != TTH_DOUBLELINKH)
            continue;
        int32_t p = cmd->parameters[0], q = cmd->parameters[1];
        if (!Valid(p) || !Valid(q))
            continue;
        if (X(q) < X(p))
            std::swap(p, q);
        if (X(p) < leftmostX) {
            leftmostX = X(p);
            leftmostPoint = p;
        }
        if (X(q) > rightmostX) {
            rightmostX = X(q);
            rightmostPoint = q;
        }
    }
    if (!(c & kAutoHintInterpolate))
        return;

    // Corner points: where the outline turns back sharply; runs of short
    // segments count as one.
    std::vector<int32_t> corners;
    for (int32_t start = 0; start < n;) {
        const int32_t end = g.FindContourEnd(start);
        int32_t examined = end;
        for (int32_t i = start; i <= end; ++i) {
            const int32_t next = i < end ? i + 1 : start;
            const int64_t ox = X(next) - X(i), oy = Y(next) - Y(i);
            // A node followed by a segment of 6 units or less is passed over without updating
            // examined. The next node is then judged by the direction from before the run of short
            // segments.
            if (ox * ox + oy * oy <= 36)
                continue;
            const int64_t ix = X(i) - X(examined), iy = Y(i) - Y(examined);
            const double li = std::hypot(static_cast<double>(ix), static_cast<double>(iy));
            const double lo = std::hypot(static_cast<double>(ox), static_cast<double>(oy));
            // The quotient is the cosine of the turn, so a right angle (0) is no corner. Arriving
            // along (100, 0) and leaving along (-60, 80) gives -6000 / 10000 = -0.6, which is one.
            // The length tests keep the division defined.
            if (OnCurve(i) && li > 0 && lo > 0 && (ix * ox + iy * oy) / (li * lo) < -0.25)
                corners.push_back(i);
            examined = i;
        }
        start = end + 1;
    }
    std::vector<uint8_t> doneX(corners.size(), 0), doneY(corners.size(), 0);
    // Counted beforehand because the loop adds commands of its own.
    const int32_t commandCount = in.GetCount();
    for (int32_t k = 0; k < commandCount; ++k) {
        const TTH_COMMAND* cmd = in.GetCommand(k);
        if (cmd->type < TTH_SINGLELINKH || cmd->type > TTH_DOUBLELINKV)
            continue;
        const int32_t p = cmd->parameters[0], q = cmd->parameters[1];
        const bool alongX = cmd->IsHorizontal() != 0;
        if (!Valid(p) || !Valid(q) || std::abs(alongX ? X(p) - X(q) : Y(p) - Y(q)) < 3)
            continue;
        for (size_t m = 0; m < corners.size(); ++m) {
            const int32_t i = corners[m];
            std::vector<uint8_t>& done = alongX ? doneX : doneY;
            // A corner beside a linked node counts as settled on this axis, even though no command
            // is added for it.
            if (Neighbours(i, p) || Neighbours(i, q)) {
                done[m] = 1;
                continue;
            }
            const int32_t v = alongX ? X(i) : Y(i), vp = alongX ? X(p) : Y(p), vq = alongX ? X(q) : Y(q);
            // The corner must lie strictly between the link's ends, and the first link that spans
            // it is used: a link from y 0 to 700 takes a corner at 350 but not one at 700.
            if (done[m] || v <= std::min(vp, vq) || v >= std::max(vp, vq))
                continue;
            Add(alongX ? TTH_INTERPOLATEH : TTH_INTERPOLATEV, {i, p, q, -1});
            done[m] = 1;
        }
    }
    // Corners that no single link spans fall back to the outermost points of the axis, again only
    // if they lie strictly between them.
    for (size_t m = 0; m < corners.size(); ++m) {
        const int32_t i = corners[m];
        if (!doneX[m] && leftmostPoint >= 0 && X(i) > leftmostX && X(i) < rightmostX)
            Add(TTH_INTERPOLATEH, {i, leftmostPoint, rightmostPoint, -1});
        if (!doneY[m] && lowestPoint >= 0 && Y(i) > lowestY && Y(i) < highestY)
            Add(TTH_INTERPOLATEV, {i, lowestPoint, highestPoint, -1});
    }
}
