// The automatic hinter: set-up, the order of the horizontal stems and the
// vertical pass (commands that move points along y).
#include "outline/hinting/AutoHint.h"

#include <algorithm>
#include <cstdlib>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/font/FONT.h"
#include "outline/hinting/HintNodeTests.h"
#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

SPOINT NodePoint(const GLYPH& g, int32_t i) { return Node::GetPoint(g.GetNode(i), g.masters, 0, 0); }

// Every node type but NODE_QCURVE counts as on the curve.
bool IsOnCurve(const GLYPH& g, int32_t i) { return g.GetNode(i)[0] != NODE_QCURVE; }

// The first on-curve node at the coordinate, or -1.
int32_t NodeAt(const GLYPH& g, int32_t v, bool alongX)
{
    // The match is exact: a stem edge one unit away from any on-curve node finds nothing, and
    // Pairs then drops the stem.
    for (int32_t i = 0; i < g.count; ++i)
        if (IsOnCurve(g, i) && (alongX ? NodePoint(g, i).x : NodePoint(g, i).y) == v)
            return i;
    return -1;
}

// Each stem takes masters consecutive rows, of which only the first is read; an incomplete last
// group is ignored. With 2 masters and 5 rows, rows 0 and 2 are used. masters is also the loop
// step, so it must be at least 1. A row a = 0, b = 50 pairs the nodes at 0 and 50, while a
// negative b marks a single edge and gives a second index of -1.
void Pairs(const GLYPH& g, const std::vector<ITEM4A>& rows, int32_t masters, bool alongX, std::vector<NodePair>& out)
{
    for (size_t r = 0; r + static_cast<size_t>(masters) <= rows.size(); r += static_cast<size_t>(masters)) {
        const ITEM4A& s = rows[r];
        const int32_t first = NodeAt(g, s.a, alongX);
        if (first < 0)
            continue;
        if (s.b < 0) {
            out.emplace_back(first, -1);
            continue;
        }
        const int32_t second = NodeAt(g, s.a + s.b, alongX);
        if (second >= 0)
            out.emplace_back(first, second);
    }
}

} // namespace

// Horizontal stems are spans in y and vertical ones spans in x, hence the opposite alongX values.
// Both lists stay empty without hints or while the layers are swapped.
void StemsToNodePairs(const GLYPH& g, std::vector<NodePair>& horizontal, std::vector<NodePair>& vertical)
{
    horizontal.clear();
    vertical.clear();
    if (g.hints == nullptr || g.layersSwapped != 0)
        return;
    Pairs(g, g.hints->horizontal, g.hints->masters, false, horizontal);
    Pairs(g, g.hints->vertical, g.hints->masters, true, vertical);
}

// When a guard fails, the interpreter's existing commands stay untouched, because only Run deletes
// them. The low byte of control sets the tolerance and the kAutoHintDeltas bit turns on the
// small-size deltas.
void TTH_INTERPRETER::AutoHint(GLYPH* target, uint32_t control)
{
    if (target == nullptr || target->hints == nullptr || target->count == 0 || target->HasMarkedContour())
        return;
    AutoHinter hinter(*this, *target, control);
    hinter.Run();
}

AutoHinter::AutoHinter(TTH_INTERPRETER& interpreter, GLYPH& glyph, uint32_t control)
    : in(interpreter), g(glyph), c(control), n(glyph.count)
{
}

// Coordinates are relative to the interpreter's origin, and an invalid index reads as 0, so
// callers that must tell the two apart check Valid first.
int32_t AutoHinter::X(int32_t i) const { return Valid(i) ? NodePoint(g, i).x - in.origin.x : 0; }
int32_t AutoHinter::Y(int32_t i) const { return Valid(i) ? NodePoint(g, i).y - in.origin.y : 0; }
bool AutoHinter::OnCurve(int32_t i) const { return Valid(i) && IsOnCurve(g, i); }
// An invalid index answers 2, which is never a neighbour and also passes the "at least two nodes
// away" test in FreeStem.
int32_t AutoHinter::Distance(int32_t a, int32_t b) const { return Valid(a) && Valid(b) ? NodeDistance(g, a, b) : 2; }
bool AutoHinter::Neighbours(int32_t a, int32_t b) const { return Distance(a, b) == 1; }

bool AutoHinter::FlatEnd(int32_t i, bool alongX) const
{
    return IsNearlyAxisAligned(g, i, g.FindContourStart(i), g.FindContourEnd(i), alongX ? 1 : 0) != 0;
}

bool AutoHinter::CurvePoint(int32_t i) const
{
    return HasCloseNeighbours(g, i, g.FindContourStart(i), g.FindContourEnd(i)) != 0;
}

// The values fill the parameters from index 0. The command is appended at once, so the coverage
// scans over GetCount see it for the very next node.
TTH_COMMAND* AutoHinter::Add(int32_t type, std::initializer_list<int32_t> values)
{
    TTH_COMMAND* cmd = in.CreateCommand(type);
    int32_t k = 0;
    for (int32_t v : values)
        cmd->parameters[k++] = v;
    in.AppendCommand(cmd);
    return cmd;
}

// The last ppem before the stem becomes 2 pixels wide: a first threshold of 30 gives 29. A
// negative stem, a missing font or an index past the list gives 23.
int32_t AutoHinter::DeltaLimit(int32_t stem, bool horizontalStem) const
{
    if (stem < 0 || in.font == nullptr)
        return 23;
    const std::vector<STEM>& stems = horizontalStem ? in.font->tt.horizontalStems : in.font->tt.verticalStems;
    if (static_cast<size_t>(stem) >= stems.size())
        return 23;
    return stems[static_cast<size_t>(stem)].thresholds[0] - 1;
}

// Spreads two amounts over the sizes from 9 to b, the last two sizes getting a2. For b = 23, a1
// covers 9 to 21 and a2 covers 22 to 23; for b = 13, a1 alone covers 9 to 13.
void AutoHinter::SmallSizeDeltas(int32_t type, int32_t point, int32_t a1, int32_t a2, int32_t b)
{
    if (b > 13) {
        Add(type, {point, a1, 9, b - 2});
        Add(type, {point, a2, b - 1, b});
    } else {
        Add(type, {point, a1, 9, b});
    }
}

// A negative result puts a first. Single edges precede stems, then stems whose lower edge is in a
// bottom zone, then those whose upper edge is in a top zone, and last the distance from the centre
// decides. The order matters because each handled node is closed to later pairs.
int32_t AutoHinter::CompareStemEdges(const NodePair& a, const NodePair& b) const
{
    if (!Valid(a.first) || !Valid(b.first))
        return 0;
    const bool edgeA = a.second < 0, edgeB = b.second < 0;
    if (edgeA != edgeB)
        return edgeA ? -1 : 1;
    auto lower = [this](const NodePair& p) { return p.second < 0 ? Y(p.first) : std::min(Y(p.first), Y(p.second)); };
    if (!edgeA) {
        auto upper = [this](const NodePair& p) { return std::max(Y(p.first), Y(p.second)); };
        const int32_t bc = in.bottomZones.count;
        // FindZoneAt numbers the bottom zones first, so indexes from bc up are top zones and a
        // negative one means no zone.
        auto inBottom = [&](int32_t y) {
            const int32_t z = in.FindZoneAt(y);
            return z >= 0 && z < bc;
        };
        auto inTop = [&](int32_t y) { return in.FindZoneAt(y) >= bc; };
        auto inNone = [&](int32_t y) { return in.FindZoneAt(y) < 0; };
        if (inNone(lower(a)) && inBottom(lower(b)))
            return 1;
        if (inBottom(lower(a)) && inNone(lower(b)))
            return -1;
        if (inNone(upper(a)) && inTop(upper(b)))
            return 1;
        if (inTop(upper(a)) && inNone(upper(b)))
            return -1;
    }
    // The stem farther from the centre goes first: with centreY 350 and lower edges at 0 and 300,
    // the result is 50 - 350 = -300.
    return std::abs(lower(b) - centreY) - std::abs(lower(a) - centreY);
}

void AutoHinter::Run()
{
    StemsToNodePairs(g, hPairs, vPairs);
    in.DeleteCommands();
    const SRECT box = g.GetBounds(0);
    centreX = (box.xMin + box.xMax) / 2;
    centreY = (box.yMin + box.yMax) / 2;
    // The low byte of the control value is in thousandths of the em: 10 at 2048 units gives 20480
    // / 1000 = 20 units.
    tolerance = static_cast<int32_t>(static_cast<int64_t>(in.unitsPerEm) * (c & 0xFF) / 1000);
    handledX.assign(static_cast<size_t>(n) + 2, 0);
    handledY.assign(static_cast<size_t>(n) + 2, 0);
    // CompareStemEdges reads centreY, so the bounds must be taken before this sort. Being stable,
    // it keeps the hint order of equal pairs.
    std::stable_sort(hPairs.begin(), hPairs.end(), [this](const NodePair& a, const NodePair& b) { return CompareStemEdges(a, b) < 0; });
    VerticalPass();
    HorizontalPass();
    ClosingPass();
}

// Sends each pair down one path: a single edge to EdgeHint, a stem touching a zone to StemInZone,
// the rest to FreeStem. A stem lying in both a bottom and a top zone is aligned at the bottom,
// since that test comes first.
void AutoHinter::VerticalPass()
{
    const int32_t bc = in.bottomZones.count;
    for (const NodePair& pair : hPairs) {
        const int32_t f = pair.first, s = pair.second;
        if (!Valid(f))
            continue;
        if (s < 0) {
            EdgeHint(f);
            continue;
        }
        if (!Valid(s))
            continue;
        int32_t lo = f, hi = s;
        if (Y(s) < Y(f))
            std::swap(lo, hi);
        // A stem without a match carries -2, distinct from the -1 given to follow-up links;
        // DeltaLimit answers its default for both.
        int32_t stem = in.FindStemForLink(0, lo, hi);
        if (stem < 0)
            stem = -2;
        const int32_t z = in.FindZoneAt(Y(lo));
        if (z >= 0 && z < bc) {
            StemInZone(lo, hi, stem, z, true);
            continue;
        }
        const int32_t zt = in.FindZoneAt(Y(hi));
        if (zt >= bc) {
            // Align commands count top zones from 0: with 3 bottom zones, index 4 becomes top zone
            // 1.
            StemInZone(lo, hi, stem, zt - bc, false);
            continue;
        }
        FreeStem(lo, hi, stem);
    }
    // Must follow the loop, as it reads the align commands the pairs produced.
    FindAlignedExtremes();
}

// Aligns not just f but the other on-curve nodes at its height, leaving out the direct neighbours
// of f. Without a zone they get a plain TTH_ALIGNV.
void AutoHinter::EdgeHint(int32_t f)
{
    const int32_t y0 = Y(f);
    const int32_t z = in.FindZoneAt(y0);
    const int32_t bc = in.bottomZones.count;
    const int32_t zoneType = z < 0 ? TTH_ALIGNV : (z < bc ? TTH_ALIGNBOTTOM : TTH_ALIGNTOP);
    // Without a zone this stays negative, which matches none of the zone commands added here, so
    // only TTH_ALIGNV can cover a node then.
    const int32_t zoneIndex = z < bc ? z : z - bc;
    for (int32_t i = 0; i < n; ++i) {
        if (!OnCurve(i) || handledY[i] || !Same(Y(i), y0) || Neighbours(i, f))
            continue;
        bool covered = false;
        for (int32_t k = 0; k < in.GetCount() && !covered; ++k) {
            const TTH_COMMAND* cmd = in.GetCommand(k);
            const bool kind = cmd->type == TTH_ALIGNV ||
                              ((cmd->type == TTH_ALIGNTOP || cmd->type == TTH_ALIGNBOTTOM) && cmd->parameters[1] == zoneIndex);
            const int32_t q = cmd->parameters[0];
            // A node next to an aligned one at the same height needs no command of its own. It is
            // skipped without being marked in handledY.
            covered = kind && (q == i || (Neighbours(q, i) && Same(Y(q), Y(i))));
        }
        if (covered)
            continue;
        if (z < 0)
            Add(TTH_ALIGNV, {i, 0});
        else
            Add(zoneType, {i, zoneIndex});
        handledY[i] = 1;
    }
}

// Works in two steps: the nodes at the zone edge are aligned first, then the flat nodes at the
// opposite edge are linked to them. The second step finds its sources among the commands of the
// first, so the order cannot be swapped.
void AutoHinter::StemInZone(int32_t lo, int32_t hi, int32_t stem, int32_t zone, bool bottom)
{
    // The aligned edge (lo in a bottom zone, hi in a top zone) and the linked one.
    int32_t aligned = bottom ? lo : hi;
    const int32_t alignedY = Y(aligned), linkedY = Y(bottom ? hi : lo);
    const int32_t alignType = bottom ? TTH_ALIGNBOTTOM : TTH_ALIGNTOP;
    for (int32_t i = 0; i < n; ++i) {
        if (!OnCurve(i) || handledY[i] || !Same(Y(i), alignedY))
            continue;
        bool covered = false;
        for (int32_t k = 0; k < in.GetCount() && !covered; ++k) {
            const TTH_COMMAND* cmd = in.GetCommand(k);
            if (cmd->type != alignType || cmd->parameters[1] != zone)
                continue;
            const int32_t q = cmd->parameters[0];
            if (q == i) {
                covered = true;
            } else if (Neighbours(q, i) && Same(Y(q), Y(i))) {
                covered = true;
                // The neighbour already holds the align command, so it replaces the given node as
                // the link's source.
                aligned = q;
            }
        }
        if (covered)
            continue;
        Add(alignType, {i, zone});
        handledY[i] = 1;
    }
    int32_t first = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (!OnCurve(i) || handledY[i] || !Same(Y(i), linkedY) || !FlatEnd(i, false))
            continue;
        // From the aligned point nearest in x.
        int32_t bestDx = -1;
        for (int32_t k = 0; k < in.GetCount(); ++k) {
            const TTH_COMMAND* cmd = in.GetCommand(k);
            if (cmd->type != alignType || cmd->parameters[1] != zone || !Valid(cmd->parameters[0]))
                continue;
            const int32_t dx = std::abs(X(cmd->parameters[0]) - X(i));
            // On equal distances the earlier command wins.
            if (bestDx < 0 || dx < bestDx) {
                bestDx = dx;
                aligned = cmd->parameters[0];
            }
        }
        bool covered = false;
        for (int32_t k = 0; k < in.GetCount() && !covered; ++k) {
            const TTH_COMMAND* cmd = in.GetCommand(k);
            if (cmd->type == TTH_DOUBLELINKV)
                covered = DoubleLinkVNear(*cmd, g, tolerance, i, SPOINT{0, static_cast<int16_t>(Y(i))},
                                          SPOINT{in.origin.x, in.origin.y}, g.FindContourEnd(i)) != 0;
            else if (cmd->type == TTH_SINGLELINKV)
                covered = cmd->parameters[1] == i ||
                          ((cmd->parameters[0] == aligned || (first >= 0 && cmd->parameters[0] == first)) &&
                           Neighbours(cmd->parameters[1], i) && Same(Y(cmd->parameters[1]), Y(i)));
        }
        if (covered || i == aligned)
            continue;
        const bool firstLink = first < 0;
        // Only the first link carries the stem; the later ones run between nodes of the same edge
        // and pass -1 instead.
        if (firstLink)
            Add(TTH_SINGLELINKV, {aligned, i, stem, -1});
        else
            Add(TTH_SINGLELINKV, {first, i, -1, Y(i) == linkedY ? -1 : 0});
        handledY[i] = 1;
        // The node just linked becomes the source of the next link, and the coverage test above
        // compares against it too.
        first = i;
        if (firstLink && (c & kAutoHintDeltas) && CurvePoint(i)) {
            const int32_t b = DeltaLimit(stem, true);
            // The signs mirror each other: the upper edge of a bottom-zone stem gets -1 and -2,
            // the lower edge of a top-zone stem 1 and 2.
            if (bottom)
                SmallSizeDeltas(TTH_MIDDLEDELTAV, i, -1, -2, b);
            else
                SmallSizeDeltas(TTH_MIDDLEDELTAV, i, 1, 2, b);
        }
    }
}

// Ties a stem outside the zones to whatever already controls one of its edges, and only if nothing
// does gives it a double link. Further flat nodes at either height are then linked to that edge.
void AutoHinter::FreeStem(int32_t lo, int32_t hi, int32_t stem)
{
    const int32_t yLo = Y(lo), yHi = Y(hi);
    auto atEdge = [this](int32_t q, int32_t edge, int32_t y) { return q == edge || (Neighbours(q, edge) && Y(q) == y); };
    bool related = false;
    for (int32_t k = 0; k < in.GetCount() && !related; ++k) {
        const TTH_COMMAND* cmd = in.GetCommand(k);
        const int32_t p0 = cmd->parameters[0], p1 = cmd->parameters[1];
        const bool align = cmd->type == TTH_ALIGNTOP || cmd->type == TTH_ALIGNBOTTOM || cmd->type == TTH_ALIGNV;
        for (int32_t side = 0; side < 2 && !related; ++side) {
            const int32_t edge = side == 0 ? lo : hi, other = side == 0 ? hi : lo, y = side == 0 ? yLo : yHi;
            int32_t from = -1;
            // A double link may hold the edge's neighbour rather than the edge itself, so the new
            // link starts from the node the command really names.
            if (cmd->type == TTH_DOUBLELINKV && atEdge(p0, edge, y))
                from = p0;
            else if (cmd->type == TTH_DOUBLELINKV && atEdge(p1, edge, y))
                from = p1;
            else if ((cmd->type == TTH_SINGLELINKV && p1 == edge) || (align && p0 == edge))
                from = edge;
            if (from < 0)
                continue;
            // Set even when the other edge is already handled, which also rules out the double
            // link below. It ends both loops, so at most one link is added here.
            related = true;
            if (!handledY[other] && other != edge) {
                Add(TTH_SINGLELINKV, {from, other, stem, -1});
                handledY[other] = 1;
            }
        }
    }
    if (!related && lo != hi && !handledY[lo] && !handledY[hi]) {
        Add(TTH_DOUBLELINKV, {lo, hi, stem});
        handledY[lo] = handledY[hi] = 1;
    }
    for (int32_t i = 0; i < n; ++i) {
        // Leaves out the two edges and their direct neighbours.
        if (!OnCurve(i) || handledY[i] || Distance(i, lo) < 2 || Distance(i, hi) < 2 || !FlatEnd(i, false))
            continue;
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t edge = side == 0 ? lo : hi, y = side == 0 ? yLo : yHi;
            // handledY is tested again because the pass for lo may just have linked this node,
            // when both heights lie close enough for Same to accept either.
            if (handledY[i] || !Same(Y(i), y))
                continue;
            bool covered = false;
            for (int32_t k = 0; k < in.GetCount() && !covered; ++k) {
                const TTH_COMMAND* cmd = in.GetCommand(k);
                if (cmd->type == TTH_DOUBLELINKV)
                    covered = DoubleLinkVNear(*cmd, g, tolerance, i, SPOINT{0, static_cast<int16_t>(Y(i))},
                                              SPOINT{in.origin.x, in.origin.y}, g.FindContourEnd(i)) != 0;
                else if (cmd->type == TTH_SINGLELINKV)
                    covered = cmd->parameters[1] == i ||
                              (cmd->parameters[0] == edge && Neighbours(cmd->parameters[1], i) && Same(Y(cmd->parameters[1]), Y(i)));
            }
            if (covered)
                continue;
            Add(TTH_SINGLELINKV, {edge, i, -1, Y(i) == y ? -1 : 0});
            handledY[i] = 1;
        }
    }
}

// Finds the lowest and highest points among the aligned ones; points moved only by links do not
// count. The comparisons are strict, so the earliest command keeps a tie. With points at -12, 0
// and 700, the results are -12 and 700, provided the starting values lie inside that span.
void AutoHinter::FindAlignedExtremes()
{
    for (int32_t k = 0; k < in.GetCount(); ++k) {
        const TTH_COMMAND* cmd = in.GetCommand(k);
        if (cmd->type != TTH_ALIGNTOP && cmd->type != TTH_ALIGNBOTTOM && cmd->type != TTH_ALIGNV)
            continue;
        const int32_t p = cmd->parameters[0];
        if (!Valid(p))
            continue;
        if (Y(p) < lowestY) {
            lowestY = Y(p);
            lowestPoint = p;
        }
        if (Y(p) > highestY) {
            highestY = Y(p);
            highestPoint = p;
        }
    }
}
