/*
 * Cleans up a glyph's outline in place, working on its nodes at four times the font units. Attach
 * comes first: it copies the hint stems and derives the scaled tolerance and radius from the
 * options. Optimize then refuses outlines it cannot work on, scales the masters up, converts
 * quadratics, adds extremes, drops or merges nodes where the masters agree, straightens and refits
 * the chosen master, and scales back. A fitted curve replaces an old one only after MeanDistance
 * has compared it with the flattened original. MasterNodes shows one master's contours and handles
 * the wrap from last node to first.
 */
#include "outline/engine/OUTLINEOPTIMIZER.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "outline/engine/ACCURATE_FIT.h"
#include "outline/engine/GLYPH.h"

namespace {

// Integer division gives 8191: 8191 × 4 = 32764 still fits 16 bits, while 8192 × 4 = 32768 would
// not.
constexpr int32_t kWorkingLimit = 32767 / OUTLINEOPTIMIZER::kScale;

int64_t AbsSum(LPOINT a, LPOINT b)
{
    return std::llabs(a.x) + std::llabs(a.y) + std::llabs(b.x) + std::llabs(b.y);
}
int64_t Length2(LPOINT a) { return int64_t{a.x} * a.x + int64_t{a.y} * a.y; }
bool IsZero(LPOINT a) { return a.x == 0 && a.y == 0; }

// Both limits count as inside, and a and b may come in either order.
bool Between(int32_t v, int32_t a, int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); }
// A cubic whose controls lie within the box of its ends never turns back in x or y, so it has no
// extreme between its ends. MergeAgainst relies on this for its input and its result.
bool ControlsInEndBox(const CURVE& c)
{
    return Between(c.control1.x, c.start.x, c.end.x) && Between(c.control1.y, c.start.y, c.end.y) &&
           Between(c.control2.x, c.start.x, c.end.x) && Between(c.control2.y, c.start.y, c.end.y);
}
// The range is symmetric, so -32768 is refused too.
bool Fits16(LPOINT p) { return p.x >= -32767 && p.x <= 32767 && p.y >= -32767 && p.y <= 32767; }
int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// One master of the glyph's nodes.
struct MasterNodes
{
    GLYPH& g;
    int32_t m;

    // A node that GetNode does not find reads as kind 0, which matches none of the node kinds
    // compared here.
    uint8_t Kind(int32_t i) const
    {
        const uint8_t* n = g.GetNode(i);
        return n != nullptr ? n[0] : 0;
    }
    // For a cubic node, j = 0 is the on-curve end and 1 and 2 are its controls, as Curve reads
    // them.
    LPOINT Point(int32_t i, int32_t j = 0) const
    {
        return Node::GetPoint(g.GetNode(i), g.masters, j, m).AsLongPoint();
    }
    void SetPoint(int32_t i, int32_t j, LPOINT p) { Node::SetPoint(g.GetNode(i), g.masters, j, m, SPOINT::Make(p.x, p.y)); }
    // The start is the point of node i - 1, so i must be at least 1 and a cubic node. Removing the
    // node before a curve therefore changes where that curve starts.
    CURVE Curve(int32_t i) const { return CURVE(Point(i - 1), Point(i, 1), Point(i, 2), Point(i)); }
    void SetControls(int32_t i, const CURVE& c)
    {
        SetPoint(i, 1, c.control1);
        SetPoint(i, 2, c.control2);
    }
    int32_t End(int32_t s) const { return g.FindContourEnd(s); }
    // The kind of the segment that ends at node i of contour s..e (a move
    // node: the closing line, or the last node's segment when the contour
    // ends on its start); 0 for none.
    uint8_t KindEndingAt(int32_t i, int32_t s, int32_t e) const
    {
        if (i != s)
            return Kind(i);
        // A contour of a lone move node has no segment at all.
        if (e == s)
            return 0;
        // With the last point on the start, the last node's own segment closes the contour;
        // otherwise an implied line runs from e back to s.
        return Equals(Point(e), Point(s)) ? Kind(e) : NODE_LINE;
    }
    // The node whose segment ends at node i (the last node for a move node
    // that the contour ends on), or -1 for a closing line.
    int32_t NodeEndingAt(int32_t i, int32_t s, int32_t e) const
    {
        if (i != s)
            return i;
        return e != s && Equals(Point(e), Point(s)) ? e : -1;
    }
    // The kind of the segment that leaves node i.
    uint8_t KindAfter(int32_t i, int32_t s, int32_t e) const
    {
        if (i < e)
            return Kind(i + 1);
        // From the last node the path goes on along the implied closing line, or, when that node
        // already sits on the start, along the first segment after the move.
        if (!Equals(Point(e), Point(s)))
            return NODE_LINE;
        return s < e ? Kind(s + 1) : 0;
    }
    // The segment that leaves node i as a line, when it is one.
    bool LineAfter(int32_t i, int32_t s, int32_t e, VECTOR& v) const
    {
        if (KindAfter(i, s, e) != NODE_LINE)
            return false;
        // The cases mirror KindAfter: the next node's line, the implied closing line, or the first
        // line after the move when the contour ends on its start. v is written only when the
        // result is true.
        if (i < e)
            v = VECTOR{Point(i), Point(i + 1)};
        else if (!Equals(Point(e), Point(s)))
            v = VECTOR{Point(e), Point(s)};
        else
            v = VECTOR{Point(s), Point(s + 1)};
        return true;
    }
    // The line that arrives at node i.
    bool LineBefore(int32_t i, int32_t s, int32_t e, VECTOR& v) const
    {
        if (KindEndingAt(i, s, e) != NODE_LINE)
            return false;
        // For a move node this gives the last node when the contour ends on its start, and -1 when
        // the implied line from e to s is the one arriving.
        const int32_t n = NodeEndingAt(i, s, e);
        if (n < 0)
            v = VECTOR{Point(e), Point(s)};
        else
            v = VECTOR{Point(n - 1), Point(n)};
        return true;
    }
    // Moves node i's point; a contour that ends on its start keeps doing so.
    void MoveOnCurve(int32_t i, int32_t s, int32_t e, LPOINT p)
    {
        // The old point is read before the write, because only the old position tells whether the
        // other end of the contour coincided with it. Without the second write the contour would
        // gain a short closing line.
        const LPOINT old = Point(i);
        SetPoint(i, 0, p);
        if (i == s && e != s && Equals(Point(e), old))
            SetPoint(e, 0, p);
        else if (i == e && e != s && Equals(Point(s), old))
            SetPoint(s, 0, p);
    }
};

// Whether the arriving direction and the curve's direction are close enough
// to be made one (divisor 3, or 4 after a previous curve).
bool CloseDirections(LPOINT a, LPOINT b, int64_t divisor, int64_t minLengthSquared)
{
    // Directions that already agree need no refit, so the join is left as it is.
    if (IsNearlyParallel(a, b) != 0)
        return false;
    // The cross product grows with both lengths and the sum with only one, so longer arms must
    // agree more closely. With divisor 3, (60, 0) and (60, 5) give 300 / 3 = 100 < 125 and pass;
    // (100, 0) and (100, 20) give 2000 / 3 = 666 against 220 and do not. Arms of 50 units or less
    // are ignored at the default limit.
    return std::llabs(Cross(a, b)) / divisor < AbsSum(a, b) && Length2(a) > minLengthSquared &&
           Length2(b) > minLengthSquared;
}

// An axis direction wins over an oblique one, the previous one first, so horizontal and vertical
// tangents survive the join. Two oblique directions are averaged: (60, 20) and (50, 30) give (55,
// 25).
LPOINT SharedDirection(LPOINT previous, LPOINT next)
{
    const int32_t a = previous.x, b = previous.y, c = next.x, d = next.y;
    if (a != 0 && b != 0) {
        if (c != 0 && d != 0)
            return LPOINT{static_cast<int32_t>((int64_t{a} + c) / 2), static_cast<int32_t>((int64_t{b} + d) / 2)};
        if (d == 0)
            return LPOINT{c, 0};
        return LPOINT{0, d};
    }
    return previous;
}

// The path of the pieces flattened with their step marks, each piece's marks
// following the previous piece's.
std::vector<FLATPOINT> FlattenPath(const std::vector<CURVE>& pieces, int32_t rounds)
{
    std::vector<FLATPOINT> path;
    if (pieces.empty())
        return path;
    // Only the first piece adds its start; a later piece begins where the one before it ended.
    path.push_back(FLATPOINT{pieces[0].start.x, pieces[0].start.y, 0});
    int32_t offset = 0;
    FLATPOINT buffer[kFlattenMaxPoints + 1];
    for (const CURVE& c : pieces) {
        const int32_t n = c.FlattenSteps(buffer, rounds);
        for (int32_t k = 0; k < n; ++k)
            path.push_back(FLATPOINT{buffer[k].x, buffer[k].y, buffer[k].step + offset});
        // With 20 rounds the second piece's marks are raised by 20 and the third's by 40, so marks
        // of different pieces do not mix.
        offset += rounds;
    }
    return path;
}

// The mean distance of the curve's flattened points (its end excepted) from
// the path; false when a point cannot be measured.
bool MeanDistance(const CURVE& c, const std::vector<FLATPOINT>& path, int32_t rounds, int32_t radius, double& mean)
{
    LPOINT points[kFlattenMaxPoints + 1];
    const int32_t b = c.Flatten(points, rounds);
    // This also keeps the division by b below from dividing by zero.
    if (b <= 0)
        return false;
    double sum = 0;
    for (int32_t k = 0; k + 1 < b; ++k) {
        double d = 0;
        // One point that cannot be measured rejects the whole curve, instead of lowering the mean
        // by being left out.
        if (CURVE::DistanceToPoints(points[k], radius, path.data(), static_cast<int32_t>(path.size()), d) == 0)
            return false;
        sum += d;
    }
    // The end is not measured but is counted, as a distance of zero: the callers have already
    // checked that both curves end on the same point.
    mean = sum / b;
    return true;
}

// Only move, line, cubic and quadratic nodes, a move first: what a read
// record may hold otherwise has no points to work on.
bool IsWellFormed(const GLYPH& g)
{
    // An outline without nodes passes, so Optimize tests for a zero count itself.
    for (int32_t i = 0; i < g.count; ++i) {
        const uint8_t* n = g.GetNode(i);
        if (n == nullptr || (i == 0 && n[0] != NODE_MOVE) ||
            (n[0] != NODE_MOVE && n[0] != NODE_LINE && n[0] != NODE_CURVE && n[0] != NODE_QCURVE))
            return false;
    }
    return true;
}

bool CurveFits16(const CURVE& c)
{
    return Fits16(c.start) && Fits16(c.control1) && Fits16(c.control2) && Fits16(c.end);
}

} // namespace

// With (10, 0) and (10, 1) the test is 20 < 21, which passes; with (10, 2) it is 40 < 22, which
// fails. Two zero vectors give 0 < 0 and do not count as parallel.
int32_t IsNearlyParallel(LPOINT a, LPOINT b) { return 2 * std::llabs(Cross(a, b)) < AbsSum(a, b) ? 1 : 0; }

int32_t AlwaysZero() { return 0; }

// The zero counts are what keep OnEdge from reading the emptied rows; stemMasters keeps its value.
void OUTLINEOPTIMIZER::FreeStems()
{
    hStems.clear();
    vStems.clear();
    hStemCount = 0;
    vStemCount = 0;
}

// A null glyph returns 0 and leaves the earlier glyph and stems in place.
int32_t OUTLINEOPTIMIZER::Attach(GLYPH* g)
{
    if (g == nullptr)
        return 0;
    glyph = g;
    FreeStems();
    if (g->hints != nullptr) {
        stemMasters = g->hints->masters;
        hStemCount = g->hints->CountHorizontal();
        vStemCount = g->hints->CountVertical();
        // The stems are copied because Optimize clears the glyph's hinting before the snapping
        // asks for stem edges.
        hStems.assign(g->hints->horizontal.begin(), g->hints->horizontal.begin() + hStemCount * stemMasters);
        vStems.assign(g->hints->vertical.begin(), g->hints->vertical.begin() + vStemCount * stemMasters);
    }
    // The defaults give a tolerance of 48 and a radius of 12 working units. Both are fixed here,
    // so a later change of these two options has no effect until the next Attach.
    tolerance = kScale * options.mergeTolerance;
    radius = kScale * options.sampleRadius;
    return 1;
}

namespace {

// A stem is a position and a width, and both its edges count: position 100 and width 20 match the
// working coordinates 400 and 480 exactly, with no tolerance. A master outside the row has no
// stems.
int32_t OnEdge(const std::vector<ITEM4A>& stems, int32_t count, int32_t stride, int32_t master, int32_t c)
{
    if (master < 0 || master >= stride)
        return 0;
    for (int32_t k = 0; k < count; ++k) {
        const ITEM4A s = stems[static_cast<size_t>(k * stride + master)];
        const int64_t low = int64_t{OUTLINEOPTIMIZER::kScale} * s.a;
        const int64_t high = int64_t{OUTLINEOPTIMIZER::kScale} * (int64_t{s.a} + s.b);
        if (c == low || c == high)
            return 1;
    }
    return 0;
}

} // namespace

int32_t OUTLINEOPTIMIZER::IsOnHStemEdge(int32_t master, int32_t c) const
{
    return OnEdge(hStems, hStemCount, stemMasters, master, c);
}

int32_t OUTLINEOPTIMIZER::IsOnVStemEdge(int32_t master, int32_t c) const
{
    return OnEdge(vStems, vStemCount, stemMasters, master, c);
}

// Makes one coordinate of p and q equal and leaves the other alone; with horizontal set that is y.
// Returns 1 when one of the points changed. A fixed point never moves, and two fixed points leave
// nothing to do.
int32_t OUTLINEOPTIMIZER::Snap(bool horizontal, int32_t master, LPOINT& p, LPOINT& q, int32_t fixedP,
                               int32_t fixedQ) const
{
    if (glyph == nullptr || (fixedP != 0 && fixedQ != 0))
        return 0;
    // across: the coordinate made equal; along: the other one.
    int32_t& pa = horizontal ? p.y : p.x;
    int32_t& qa = horizontal ? q.y : q.x;
    const int64_t across = std::llabs(int64_t{pa} - qa);
    const int64_t along = horizontal ? std::llabs(int64_t{p.x} - q.x) : std::llabs(int64_t{p.y} - q.y);
    if (across == 0 || along == 0 || along < options.minLength ||
        static_cast<double>(across) / static_cast<double>(along) > options.maxSlope)
        return 0;
    if (fixedP != 0) {
        qa = pa;
        return 1;
    }
    if (fixedQ != 0) {
        pa = qa;
        return 1;
    }
    if ((options.flags & OPTIMIZEOPTIONS::kPreferStemEdges) != 0) {
        const int32_t onP = horizontal ? IsOnHStemEdge(master, pa) : IsOnVStemEdge(master, pa);
        const int32_t onQ = horizontal ? IsOnHStemEdge(master, qa) : IsOnVStemEdge(master, qa);
        // With both ends on stem edges, moving either would take it off its edge, so the line
        // keeps its slope.
        if (onP != 0 && onQ != 0)
            return 0;
        if (onP != 0) {
            qa = pa;
            return 1;
        }
        if (onQ != 0) {
            pa = qa;
            return 1;
        }
    }
    // Without a preferred end, q takes p's coordinate, except that a q at height 0 pulls p down to
    // it. A p at height 0 wins through the other branch.
    if (horizontal && qa == 0)
        pa = 0; // the baseline wins
    else
        qa = pa;
    return 1;
}

int32_t OUTLINEOPTIMIZER::SnapNearHorizontal(int32_t master, LPOINT& p, LPOINT& q, int32_t fixedP,
                                             int32_t fixedQ) const
{
    return Snap(true, master, p, q, fixedP, fixedQ);
}

int32_t OUTLINEOPTIMIZER::SnapNearVertical(int32_t master, LPOINT& p, LPOINT& q, int32_t fixedP,
                                           int32_t fixedQ) const
{
    return Snap(false, master, p, q, fixedP, fixedQ);
}

// Fits a new cubic through samples of c. On failure c is unchanged, so callers may go on using it.
int32_t OUTLINEOPTIMIZER::RefitCurve(CURVE& c, LPOINT startDirection, LPOINT endDirection) const
{
    if (IsZero(startDirection))
        startDirection = c.StartDirection();
    if (IsZero(endDirection))
        endDirection = c.EndDirection();
    CURVEFIT fit;
    fit.Restart(c.start);
    fit.AddCurve(c);
    CURVE n = fit.Fit(startDirection, endDirection, options.fitRounds);
    fit.FreeSamples();
    // The ends must come back unchanged or the neighbouring segments would lose contact, and the
    // controls must fit the 16-bit storage.
    if (!Equals(n.start, c.start) || !Equals(n.end, c.end) || !CurveFits16(n))
        return 0;
    double mean = 0;
    // Written as !(mean < limit) so that a mean that is not a number is refused too. The limit
    // applies in the units of the curve: 3.0 at working scale is 0.75 font units.
    if (!MeanDistance(n, FlattenPath({c}, options.fitRounds), options.fitRounds, radius, mean) ||
        !(mean < options.maxMeanError))
        return 0;
    c = n;
    return 1;
}

int32_t OUTLINEOPTIMIZER::RefitCurveAt(int32_t master, int32_t node, LPOINT startDirection,
                                       LPOINT endDirection) const
{
    // Node 0 is refused because a curve needs the node before it for its start.
    if (glyph == nullptr || master < 0 || master >= glyph->masters || node < 1 || node >= glyph->count ||
        glyph->GetNode(node)[0] != NODE_CURVE || !IsWellFormed(*glyph))
        return 0;
    MasterNodes nodes{*glyph, master};
    CURVE c = nodes.Curve(node);
    if (RefitCurve(c, startDirection, endDirection) == 0)
        return 0;
    // Only the controls are stored, since RefitCurve accepts nothing that moves the ends.
    nodes.SetControls(node, c);
    return 1;
}

int32_t OUTLINEOPTIMIZER::TryMergeCurves(const CURVE& a, const CURVE& b, CURVE& out) const
{
    return MergeAgainst(a, b, {a, b}, out);
}

int32_t OUTLINEOPTIMIZER::MergeAgainst(const CURVE& a, const CURVE& b, const std::vector<CURVE>& originals,
                                       CURVE& out) const
{
    if (!ControlsInEndBox(a) || !ControlsInEndBox(b))
        return 0;
    // The two curves must run the same way in x and in y; a zero extent goes with either sign. If
    // a rises and b falls, their join is an extreme, and one curve would lose it.
    const int32_t ax = Sign(a.end.x - a.start.x), bx = Sign(b.end.x - b.start.x);
    const int32_t ay = Sign(a.end.y - a.start.y), by = Sign(b.end.y - b.start.y);
    if ((ax != 0 && bx != 0 && ax != bx) || (ay != 0 && by != 0 && ay != by))
        return 0;
    CURVEFIT fit;
    fit.Restart(a.start);
    // The fit samples the original pieces, not a and b, so that repeated merges do not add their
    // errors up.
    for (const CURVE& piece : originals)
        fit.AddCurve(piece);
    CURVE m = fit.Fit(a.StartDirection(), b.EndDirection(), options.fitRounds);
    fit.FreeSamples();
    // The merged curve ends where the pair does and keeps its controls in its end box.
    if (!Equals(m.start, a.start) || !Equals(m.end, b.end) || !ControlsInEndBox(m) || !CurveFits16(m))
        return 0;
    double mean = 0;
    if (!MeanDistance(m, FlattenPath(originals, options.fitRounds), options.fitRounds, radius, mean) ||
        !(mean < tolerance))
        return 0;
    out = m;
    return 1;
}

// Works on the node coordinates as they stand, which Optimize has brought to working units. The
// result tells only whether a curve was refitted; straightened lines do not count.
int32_t OUTLINEOPTIMIZER::StraightenAndRefit(int32_t master)
{
    if (glyph == nullptr || master < 0 || master >= glyph->masters || !IsWellFormed(*glyph))
        return 0;
    MasterNodes nodes{*glyph, master};
    const bool straighten = (options.flags & OPTIMIZEOPTIONS::kStraighten) != 0;
    const bool refit = (options.flags & OPTIMIZEOPTIONS::kRefitJoins) != 0;
    int32_t refitted = 0;
    auto straightenLine = [&](int32_t from, int32_t to, int32_t s, int32_t e) {
        LPOINT p = nodes.Point(from), q = nodes.Point(to);
        // Vertical is tried only when horizontal did nothing.
        if (SnapNearHorizontal(master, p, q, 0, 0) == 0 && SnapNearVertical(master, p, q, 0, 0) == 0)
            return;
        nodes.MoveOnCurve(from, s, e, p);
        nodes.MoveOnCurve(to, s, e, q);
    };
    for (int32_t s = 0; s < glyph->count; s = nodes.End(s) + 1) {
        if (nodes.Kind(s) != NODE_MOVE)
            break; // not a well-formed outline
        const int32_t e = nodes.End(s);
        for (int32_t i = s + 1; i <= e; ++i) {
            const uint8_t kind = nodes.Kind(i);
            if (kind == NODE_LINE && straighten) {
                // A line that touches a curve is left alone, because moving the shared point would
                // bend the curve as well.
                if (nodes.KindEndingAt(i - 1, s, e) != NODE_CURVE && nodes.KindAfter(i, s, e) != NODE_CURVE)
                    straightenLine(i - 1, i, s, e);
            } else if (kind == NODE_CURVE && refit) {
                // c is a local copy that up to two refits change in turn; it reaches the glyph
                // only in SetControls below.
                CURVE c = nodes.Curve(i);
                const uint8_t before = nodes.KindEndingAt(i - 1, s, e);
                VECTOR line;
                if (before == NODE_CURVE) {
                    // For the first curve of a contour that ends on its start, this is the
                    // contour's last node, so the join at the start is smoothed too.
                    const int32_t previous = nodes.NodeEndingAt(i - 1, s, e);
                    const CURVE p = nodes.Curve(previous);
                    const LPOINT arriving = Sub(p.end, p.control2), start = Sub(c.control1, c.start);
                    if (CloseDirections(arriving, start, 4, options.minLengthSquared)) {
                        const LPOINT shared = SharedDirection(arriving, start);
                        // Both sides of the join get the same direction, but each refit is judged
                        // alone: one may be refused while the other is kept. The zero direction
                        // keeps a curve's own tangent at its far end.
                        refitted |= RefitCurve(c, shared, LPOINT{});
                        refitted |= RefitCurveAt(master, previous, LPOINT{}, shared);
                    }
                } else if (nodes.LineBefore(i - 1, s, e, line)) {
                    // The line stays as it is and the curve takes the line's direction.
                    const LPOINT arriving = line.Direction(), start = Sub(c.control1, c.start);
                    if (CloseDirections(arriving, start, 3, options.minLengthSquared))
                        refitted |= RefitCurve(c, arriving, LPOINT{});
                }
                if (nodes.LineAfter(i, s, e, line)) {
                    // The end direction is read from c after a possible refit above, and the refit
                    // here passes the zero direction for the start, so c's current start tangent
                    // is used.
                    const LPOINT leaving = line.Direction(), end = Sub(c.end, c.control2);
                    if (CloseDirections(end, leaving, 3, options.minLengthSquared))
                        refitted |= RefitCurve(c, LPOINT{}, leaving);
                }
                nodes.SetControls(i, c);
            }
        }
        // The closing line of the contour.
        if (straighten && e > s && !Equals(nodes.Point(e), nodes.Point(s)) && nodes.Kind(e) != NODE_CURVE &&
            nodes.KindAfter(e, s, e) != NODE_CURVE && (s + 1 > e || nodes.Kind(s + 1) != NODE_CURVE))
            straightenLine(e, s, s, e);
    }
    return refitted;
}

// One pass that tries to join segment i with segment i + 1. After a success i stays, so the grown
// segment is tried against the next one. Nodes are shared by the masters, so a join needs the
// consent of each master. Move nodes match neither case, which keeps contours apart. Optimize has
// checked the glyph before this runs.
void OUTLINEOPTIMIZER::RemoveAndMerge()
{
    GLYPH& g = *glyph;
    const int32_t masters = g.masters;
    // Per node and master, the original path its segment stands for: the
    // on-curve points dropped inside a line, the curves merged into a curve.
    std::vector<std::vector<std::vector<LPOINT>>> dropped(static_cast<size_t>(g.count),
                                                          std::vector<std::vector<LPOINT>>(static_cast<size_t>(masters)));
    std::vector<std::vector<std::vector<CURVE>>> originals(static_cast<size_t>(g.count),
                                                           std::vector<std::vector<CURVE>>(static_cast<size_t>(masters)));
    for (int32_t i = 1; i < g.count; ++i)
        if (g.GetNode(i)[0] == NODE_CURVE)
            for (int32_t m = 0; m < masters; ++m)
                originals[static_cast<size_t>(i)][static_cast<size_t>(m)].push_back(MasterNodes{g, m}.Curve(i));
    // Both tables are indexed by node number, so a node and its two rows must go together.
    auto drop = [&](int32_t i) {
        dropped.erase(dropped.begin() + i);
        originals.erase(originals.begin() + i);
        g.RemoveNode(i);
    };
    // Lines get half the curve tolerance: 24 working units, or 6 font units, at the defaults.
    const double half = tolerance / 2;
    int32_t i = 1;
    while (i + 1 < g.count) {
        const uint8_t kind = g.GetNode(i)[0], next = g.GetNode(i + 1)[0];
        const size_t at = static_cast<size_t>(i);
        bool merged = false;
        if (kind == NODE_LINE && next == NODE_LINE) {
            std::vector<std::vector<LPOINT>> inside(static_cast<size_t>(masters));
            merged = true;
            for (int32_t m = 0; m < masters && merged; ++m) {
                const MasterNodes nodes{g, m};
                const VECTOR line{nodes.Point(i - 1), nodes.Point(i + 1)};
                auto& points = inside[static_cast<size_t>(m)];
                // The points dropped earlier on both sides are tested again with node i against
                // the new, longer line. Testing node i alone would let a slowly bending row of
                // lines collapse step by step.
                points = dropped[at][static_cast<size_t>(m)];
                points.push_back(nodes.Point(i));
                const auto& later = dropped[at + 1][static_cast<size_t>(m)];
                points.insert(points.end(), later.begin(), later.end());
                for (LPOINT p : points) {
                    double d = 0;
                    if (LineDistance(line, p, d) == 0 || d > half) {
                        merged = false;
                        break;
                    }
                }
            }
            if (merged) {
                // Stored under the surviving node first; the drop then shifts that row down to
                // index i.
                dropped[at + 1] = inside;
                drop(i);
            }
        } else if (kind == NODE_CURVE && next == NODE_CURVE) {
            // Results are collected for the masters before anything is written, so a refusal by a
            // later master leaves the earlier ones untouched.
            std::vector<CURVE> out(static_cast<size_t>(masters));
            std::vector<std::vector<CURVE>> paths(static_cast<size_t>(masters));
            merged = true;
            for (int32_t m = 0; m < masters && merged; ++m) {
                const MasterNodes nodes{g, m};
                auto& path = paths[static_cast<size_t>(m)];
                path = originals[at][static_cast<size_t>(m)];
                const auto& later = originals[at + 1][static_cast<size_t>(m)];
                path.insert(path.end(), later.begin(), later.end());
                merged = MergeAgainst(nodes.Curve(i), nodes.Curve(i + 1), path, out[static_cast<size_t>(m)]) != 0;
            }
            if (merged) {
                // Node i + 1 survives with the merged controls. Once node i is gone, its curve
                // starts at node i - 1, which is where the merged curve was fitted to start.
                for (int32_t m = 0; m < masters; ++m)
                    MasterNodes{g, m}.SetControls(i + 1, out[static_cast<size_t>(m)]);
                originals[at + 1] = paths;
                drop(i);
            }
        }
        if (!merged)
            ++i;
    }
}

int32_t OUTLINEOPTIMIZER::Optimize(int32_t master)
{
    if (glyph == nullptr || glyph->count == 0 || master < 0 || master >= glyph->masters || !IsWellFormed(*glyph))
        return 0;
    GLYPH& g = *glyph;
    const bool quadratic = g.HasQuadratics() != 0;
    // This and the other refusals come before the first change to the glyph.
    if (quadratic && g.masters > 1)
        return 0;
    // Every point of every master must stay within 16 bits at four times.
    for (int32_t m = 0; m < g.masters; ++m) {
        const SRECT box = g.GetBounds(m);
        if (!box.IsEmpty() && (box.xMin < -kWorkingLimit || box.yMin < -kWorkingLimit ||
                               box.xMax > kWorkingLimit || box.yMax > kWorkingLimit))
            return 0;
    }
    if (quadratic)
        g.ClearEditState();
    g.ClearHinting(); // the stored forms number the old points
    // All masters go to working units, so that the per-master tests compare alike.
    g.ScaleNodes(-1, kScale, 0, -1);
    if (quadratic)
        g.ConvertToCubic(0);
    int32_t extremes = 0;
    if ((options.flags & OPTIMIZEOPTIONS::kAddExtremes) != 0) {
        // Extremes come before merging because MergeAgainst accepts only curves without an inner
        // extreme; its direction test then keeps the merge from swallowing the new points.
        g.AddExtremes(master);
        extremes = 1;
    }
    if ((options.flags & OPTIMIZEOPTIONS::kRemoveAndMerge) != 0)
        RemoveAndMerge();
    // Only the chosen master is straightened and refitted, while the merging above covers them
    // all.
    StraightenAndRefit(master);
    if (quadratic)
        g.ConvertToSplines();
    g.ScaleNodes(-1, 1.0 / kScale, 0, -1);
    if (extremes != 0)
        g.MarkSmoothNodesOf(&master);
    // A 0 here does not mean an unchanged outline: with kAddExtremes off, merging and
    // straightening have still been done.
    return extremes;
}

// The walk over the nodes finds nothing to change.
int32_t OUTLINEOPTIMIZER::VisitNodes() const { return 0; }
