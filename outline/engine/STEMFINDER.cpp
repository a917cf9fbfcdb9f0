/*
 * Finds the stems of a glyph from the outline of one master and stores them in the glyph's hints,
 * as rows of one item per master. Run walks the outline and gathers nearly horizontal or vertical
 * stretches into edges, pairs edges of opposite direction that overlap, and then adds one-edge
 * rows where a zone is touched without a stem. An edge's signed length holds its direction, and
 * its 256-bit mask holds where it extends within the bounding box. Direction 1 means horizontal
 * stems, 2 vertical ones. Run appends to the zones and does not take them off again, so each run
 * needs a fresh object.
 */
#include "outline/engine/STEMFINDER.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "outline/engine/GLYPH.h"

// Shared by all finders. When false, Run keeps the glyph's stems and adds to them.
bool STEMFINDER::replaceExisting = true;

namespace
{

// Two zero lengths count as the same direction; zero and nonzero do not.
bool SameDirection(int32_t a, int32_t b) { return (a > 0) == (b > 0) && (a < 0) == (b < 0); }

int32_t Sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

} // namespace

// The tolerance is 1.2 percent of the em, cut to an integer: 12 for 1000 units, 24 for 2048. The
// clamp of master_ reads masters_, so masters_ has to be declared first in the class.
STEMFINDER::STEMFINDER(GLYPH* glyph, int32_t master, int32_t emSize, const STEMZONE* zones, int32_t zoneCount,
                       const STEMFINDERPARAMS& parameters)
    : glyph_(glyph), params_(parameters), emSize_(emSize), tolerance_(emSize * 12 / 1000),
      masters_(glyph != nullptr ? glyph->masters : 1), master_(std::clamp(master, 0, masters_ - 1))
{
    horizontal_.reserve(100);
    vertical_.reserve(100);
    // Run appends two more zones, so zones_ needs room for kMaxCallerZones + 2.
    zoneCount_ = std::clamp(zoneCount, 0, kMaxCallerZones);
    for (int32_t i = 0; i < zoneCount_; ++i)
        zones_[static_cast<size_t>(i)] = zones[i];
    if (glyph_ == nullptr)
        return;
    box_ = glyph_->GetMasterBounds(master_, nullptr, 0.0);
    if (box_.IsEmpty())
        return;
    // Maps the box onto 256 mask cells. With xMin 100 and xMax 612 the scale is 0.5 and the offset
    // -50, so 100 falls on 0 and 612 on 256. The minimum of 1 keeps a flat box from dividing by
    // zero.
    const double w = std::max(1, box_.xMax - box_.xMin), h = std::max(1, box_.yMax - box_.yMin);
    scaleX_ = 256.0 / w;
    scaleY_ = 256.0 / h;
    offsetX_ = -RoundNearestHalfDownToInt(box_.xMin * scaleX_);
    offsetY_ = -RoundNearestHalfDownToInt(box_.yMin * scaleY_);
}

int32_t STEMFINDER::FindZone(int32_t y) const
{
    for (int32_t i = 0; i < zoneCount_; ++i) {
        const STEMZONE& z = zones_[static_cast<size_t>(i)];
        // A width may be negative, so the ends are ordered first: position 700 with width -20
        // covers 680 to 700, both included. The first match wins, which puts the caller's zones
        // ahead of the two Run appends.
        const int32_t a = z.position, b = z.position + z.width;
        if (y >= std::min(a, b) && y <= std::max(a, b))
            return i;
    }
    return -1;
}

// Adds the stretch from a to b to an edge, or starts a new edge when index is negative. Position
// and node follow a stretch longer than the length gathered so far, so a short piece does not
// shift a long edge.
void STEMFINDER::AddToEdge(std::vector<EDGE>& edges, int32_t index, int32_t position, int32_t a, int32_t b,
                           int32_t node, bool vertical)
{
    if (index < 0) {
        edges.push_back(EDGE{});
        index = static_cast<int32_t>(edges.size()) - 1;
        edges.back().position = position;
        edges.back().node = node;
    } else if (std::abs(edges[static_cast<size_t>(index)].length) < std::abs(b - a)) {
        edges[static_cast<size_t>(index)].position = position;
        edges[static_cast<size_t>(index)].node = node;
    }
    EDGE& e = edges[static_cast<size_t>(index)];
    const double scale = vertical ? scaleY_ : scaleX_;
    const int32_t offset = vertical ? offsetY_ : offsetX_;
    int32_t m = RoundNearestHalfDownToInt(a * scale) + offset;
    int32_t u = RoundNearestHalfDownToInt(b * scale) + offset;
    if (m > u)
        std::swap(m, u);
    // Only cells strictly inside the stretch are set: ends at 10 and 20 set 11 to 19. Edges that
    // merely meet at an end therefore share no bit. The limits matter because extended curve
    // stretches can reach outside the box.
    for (int32_t k = std::max(m + 1, 0); k <= std::min(u - 1, 255); ++k)
        e.mask[static_cast<size_t>(k / 8)] |= static_cast<uint8_t>(1u << (7 - k % 8));
    // The sign is kept as the direction. AddSegment merges only stretches of equal sign, so the
    // sum does not cancel out.
    e.length += b - a;
}

// For a curve, from and to are an on-curve point and its control, and the stretch is lengthened to
// stand for the flat part of the curve.
void STEMFINDER::AddSegment(SPOINT from, SPOINT to, int32_t node, Kind kind, bool smooth)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    if (dx == 0 && dy == 0)
        return;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / len, uy = dy / len;
    const double h = smooth ? 2.3 : 1.3;
    // A slope of up to about 8 percent still counts: 7 across and 100 along gives 0.07 and passes,
    // 9 across gives 0.09 and is dropped.
    const bool vertical = std::fabs(ux) < 0.08 && uy != 0;
    if (!vertical && !(std::fabs(uy) < 0.08 && ux != 0))
        return;
    // Along: the coordinate the edge extends in; across: its position.
    const int32_t fromAcross = vertical ? from.x : from.y, toAcross = vertical ? to.x : to.y;
    const int32_t fromAlong = vertical ? from.y : from.x, toAlong = vertical ? to.y : to.x;
    int32_t position = 0, a = 0, b = 0;
    switch (kind) {
    case kStraight:
        position = (fromAcross + toAcross) / 2;
        a = fromAlong;
        b = toAlong;
        break;
    case kCurveStart:
        position = fromAcross;
        a = fromAlong;
        // With the point at 100 and its control at 200 the stretch runs to 230, or to 330 at a
        // smooth join. The position is that of the on-curve point, not of the control.
        b = fromAlong + RoundNearestHalfDownToInt(h * (toAlong - fromAlong));
        break;
    case kCurveEnd:
        position = toAcross;
        a = toAlong - RoundNearestHalfDownToInt(h * (toAlong - fromAlong));
        b = toAlong;
        break;
    }
    std::vector<EDGE>& edges = vertical ? vertical_ : horizontal_;
    int32_t found = -1;
    for (size_t i = 0; i < edges.size(); ++i)
        if (edges[i].length != 0 && std::abs(edges[i].position - position) < tolerance_ &&
            Sign(edges[i].length) == Sign(b - a)) {
            found = static_cast<int32_t>(i);
            break;
        }
    AddToEdge(edges, found, position, a, b, node, vertical);
    // Only exactly horizontal stretches touch a zone; slanted ones still become edges.
    if (!vertical && uy == 0) {
        const int32_t zone = FindZone(position);
        if (zone >= 0)
            touches_.push_back({node, zone, position});
    }
}

// Tells whether the cubic at node i runs on into a neighbouring cubic along a horizontal or
// vertical line. At the contour's ends the neighbour is looked up around the start, and this
// counts only if the last node lies on the start point. Node i must not be the contour's move
// node.
bool STEMFINDER::CubicJoinSmooth(int32_t i, bool atStart) const
{
    const GLYPH& g = *glyph_;
    auto P = [&](int32_t n, int32_t j) { return Node::GetPoint(g.GetNode(n), g.masters, j, master_); };
    const int32_t start = g.FindContourStart(i), last = g.FindContourEnd(i);
    int32_t other = -1;
    SPOINT mine, join, theirs;
    if (atStart) {
        other = i - 1 > start ? i - 1 : last;
        if (other == i || g.GetNode(other)[0] != NODE_CURVE)
            return false;
        join = P(i - 1, 0);
        mine = P(i, 1);
        theirs = P(other, 2);
        if (other == last && P(last, 0).NotEquals(join))
            return false;
    } else {
        other = i < last ? i + 1 : start + 1;
        if (other == i || other > last || g.GetNode(other)[0] != NODE_CURVE)
            return false;
        join = P(i, 0);
        mine = P(i, 2);
        theirs = P(other, 1);
        if (i == last && P(start, 0).NotEquals(join))
            return false;
    }
    const int64_t ax = mine.x - join.x, ay = mine.y - join.y, bx = theirs.x - join.x, by = theirs.y - join.y;
    // The handles must be exactly collinear and point to opposite sides. Join (100,0) with
    // controls (50,0) and (180,0) gives cross product 0 and dot product -4000, which passes; a
    // cusp gives a positive dot product.
    if (ax * by - ay * bx != 0 || ax * bx + ay * by >= 0)
        return false;
    return (ax == 0 && bx == 0) || (ay == 0 && by == 0);
}

void STEMFINDER::WalkOutline()
{
    const GLYPH& g = *glyph_;
    auto P = [&](int32_t n, int32_t j) { return Node::GetPoint(g.GetNode(n), g.masters, j, master_); };
    // These are the two zones Run appends last, bottom before top, so Run has to add them before
    // the walk.
    const int32_t bottomZone = zoneCount_ - 2, topZone = zoneCount_ - 1;
    SPOINT previous, start;
    int32_t contourStart = -1;
    bool skipping = false;
    bool afterOffCurve = false;
    for (int32_t i = 0; i < g.count; ++i) {
        const uint8_t* n = g.GetNode(i);
        const uint8_t kind = n[0];
        if (kind == NODE_MOVE) {
            // A contour's closing segment has no node of its own. It is added when the next move
            // arrives and credited to the last node; if the contour already ends on its start,
            // AddSegment ignores the zero length.
            if (contourStart >= 0 && !skipping && i - 1 > contourStart)
                AddSegment(previous, start, i - 1, kStraight, false);
            skipping = (Node::Header(n) & kContourMark) != 0;
            contourStart = i;
            start = previous = P(i, 0);
            afterOffCurve = false;
        }
        if (skipping)
            continue;
        const SPOINT p = P(i, 0);
        if (p.y == box_.yMin)
            touches_.push_back({i, bottomZone, p.y});
        else if (p.y == box_.yMax)
            touches_.push_back({i, topZone, p.y});
        switch (kind) {
        case NODE_LINE:
            // After an off-curve node, previous is a control point, so the stretch is the tangent
            // arriving at p and is treated as a curve's end.
            AddSegment(previous, p, i, afterOffCurve ? kCurveEnd : kStraight, false);
            break;
        case NODE_CURVE:
            AddSegment(previous, P(i, 1), i, kCurveStart, CubicJoinSmooth(i, true));
            AddSegment(P(i, 2), p, i, kCurveEnd, CubicJoinSmooth(i, false));
            break;
        case NODE_QCURVE:
            AddSegment(previous, p, i, afterOffCurve ? kCurveEnd : kCurveStart, false);
            break;
        default:
            break;
        }
        afterOffCurve = kind == NODE_QCURVE;
        previous = p;
    }
    // The last contour has no move after it, so its closing segment is added here.
    if (contourStart >= 0 && !skipping && contourStart != g.count - 1)
        AddSegment(previous, start, g.count - 1, kStraight, false);
}

// Width is tested before the ratio, and the kind of failure matters: after kTooNarrow PairEdges
// tries a partner farther away, after kTooWide it moves on to another edge.
STEMFINDER::Fit STEMFINDER::Classify(const EDGE& a, const EDGE& b, int32_t direction) const
{
    const bool h = direction == 1;
    const int64_t c = std::abs(static_cast<int64_t>(a.position) - b.position);
    const int64_t l = std::max(std::abs(static_cast<int64_t>(a.length)), std::abs(static_cast<int64_t>(b.length)));
    if (c > Scaled(h ? params_.maxHorizontalStem : params_.maxVerticalStem))
        return kTooWide;
    if (c < Scaled(h ? params_.minHorizontalStem : params_.minVerticalStem))
        return kTooNarrow;
    // Edges whose segments cancelled out give no ratio: not a stem.
    if (l == 0 || static_cast<double>(c / l) > (h ? params_.maxHorizontalRatio : params_.maxVerticalRatio))
        return kTooWide;
    return kFits;
}

void STEMFINDER::AddRow(int32_t direction, std::vector<ITEM4A>& row)
{
    std::vector<ITEM4A>& table = direction == 1 ? horizontalTable_ : verticalTable_;
    // Hints are created only when a row is to be added, so a glyph without stems does not gain an
    // empty set.
    if (glyph_->hints == nullptr) {
        glyph_->hints = new GLYPHHINTS(masters_);
        glyph_->hints->horizontal.reserve(static_cast<size_t>(100 * masters_));
        glyph_->hints->vertical.reserve(static_cast<size_t>(100 * masters_));
    }
    if (glyph_->hints->FindStem(direction, row.data()) >= 0)
        return;
    if (static_cast<int32_t>(table.size()) / masters_ >= kMaxStemRows)
        return;
    std::vector<ITEM4A>& list = glyph_->hints->Fixed(direction);
    list.insert(list.end(), row.begin(), row.end());
    // The row goes into the working table as well, because AddGhosts looks for existing stems
    // there and the row limit counts it.
    table.insert(table.end(), row.begin(), row.end());
}

void STEMFINDER::AddStem(const EDGE& a, const EDGE& b, int32_t direction)
{
    std::vector<ITEM4A> row(static_cast<size_t>(masters_));
    for (int32_t m = 0; m < masters_; ++m) {
        int32_t position = a.position, width = b.position - a.position;
        // With several masters each one's position and width come from its own point at the edges'
        // nodes; a single master uses the edge positions.
        if (masters_ > 1) {
            const SPOINT pa = Node::GetPoint(glyph_->GetNode(a.node), masters_, 0, m);
            const SPOINT pb = Node::GetPoint(glyph_->GetNode(b.node), masters_, 0, m);
            position = direction == 1 ? pa.y : pa.x;
            width = (direction == 1 ? pb.y : pb.x) - position;
        }
        row[static_cast<size_t>(m)] = {Wrap16(position), Wrap16(width)};
    }
    const int16_t w0 = row[0].b;
    // Pairs found from the top down have a negative width: 700 with -80 becomes 620 with 80.
    // Master 0 decides for the whole row, so the masters keep the same orientation. Horizontal
    // widths of -20 and -21 are those AddGhosts writes, so they stay.
    if (w0 < 0 && !(direction == 1 && (w0 == -20 || w0 == -21)))
        for (ITEM4A& item : row) {
            item.a = Wrap16(item.a + item.b);
            item.b = Wrap16(-item.b);
        }
    AddRow(direction, row);
}

// Needs the edges sorted by position. One walk goes upward from the first edge, one downward from
// the last, and each steps only through edges of its starting direction. A walk ends as soon as
// its current edge has no partner left.
void STEMFINDER::PairEdges(int32_t direction)
{
    std::vector<EDGE>& e = direction == 1 ? horizontal_ : vertical_;
    const int32_t n = static_cast<int32_t>(e.size());
    if (n < 2)
        return;
    // Edges face each other when their directions are opposite, or exactly one has length 0, and
    // their masks share at least one cell.
    auto faces = [&](int32_t i, int32_t j) {
        const int32_t a = e[static_cast<size_t>(i)].length, b = e[static_cast<size_t>(j)].length;
        if (!((a > 0 && b < 0) || (a < 0 && b > 0) || ((a == 0) != (b == 0))))
            return false;
        for (size_t k = 0; k < 32; ++k)
            if ((e[static_cast<size_t>(i)].mask[k] & e[static_cast<size_t>(j)].mask[k]) != 0)
                return true;
        return false;
    };
    auto nextFacing = [&](int32_t from, int32_t ref) {
        for (int32_t k = from + 1; k < n; ++k)
            if (faces(k, ref))
                return k;
        return -1;
    };
    auto previousFacing = [&](int32_t from, int32_t ref) {
        for (int32_t k = from - 1; k >= 0; --k)
            if (faces(k, ref))
                return k;
        return -1;
    };
    auto nextSame = [&](int32_t d) {
        for (int32_t k = d + 1; k < n; ++k)
            if (SameDirection(e[static_cast<size_t>(k)].length, e[static_cast<size_t>(d)].length))
                return k;
        return -1;
    };
    auto previousSame = [&](int32_t d) {
        for (int32_t k = d - 1; k >= 0; --k)
            if (SameDirection(e[static_cast<size_t>(k)].length, e[static_cast<size_t>(d)].length))
                return k;
        return -1;
    };
    // With edges at 0 (+), 100 (-), 600 (+) and 700 (-), and a width of 100 allowed, this gives 0
    // to 100, steps to 600 and gives 600 to 700.
    int32_t d = 0, w = nextFacing(0, 0);
    while (d >= 0 && d < n - 1 && w >= 0) {
        const Fit f = Classify(e[static_cast<size_t>(d)], e[static_cast<size_t>(w)], direction);
        if (f == kFits)
            AddStem(e[static_cast<size_t>(d)], e[static_cast<size_t>(w)], direction);
        if (f == kTooNarrow) {
            w = nextFacing(w, d);
            continue;
        }
        d = nextSame(d);
        if (d < 0)
            break;
        w = nextFacing(d, d);
    }
    // In the same example this walk starts at 700 and finds 600 again. AddStem turns the row to
    // 600 with width 100, and AddRow drops it as a duplicate.
    int32_t last = n - 1, facing = previousFacing(last, last);
    while (last > 0 && facing >= 0) {
        const Fit f = Classify(e[static_cast<size_t>(last)], e[static_cast<size_t>(facing)], direction);
        if (f == kFits)
            AddStem(e[static_cast<size_t>(last)], e[static_cast<size_t>(facing)], direction);
        if (f == kTooNarrow) {
            facing = previousFacing(facing, last);
            continue;
        }
        last = previousSame(last);
        if (last < 0)
            break;
        facing = previousFacing(last, last);
    }
}

void STEMFINDER::AddGhosts()
{
    for (const TOUCH& t : touches_) {
        if (t.node < 0 || t.node >= glyph_->count || t.zone < 0 || t.zone >= zoneCount_)
            continue;
        const int32_t y = Node::GetPoint(glyph_->GetNode(t.node), masters_, 0, master_).y;
        bool present = false;
        for (size_t r = 0; r + static_cast<size_t>(masters_) <= horizontalTable_.size() && !present;
             r += static_cast<size_t>(masters_)) {
            const ITEM4A& s = horizontalTable_[r + static_cast<size_t>(master_)];
            // Either edge of a stem at this height makes a ghost needless. Earlier ghosts are in
            // the table too, and one of their two edges is y, so several nodes at one height give
            // a single row.
            present = s.a == y || s.a + s.b == y;
        }
        if (present)
            continue;
        // The sign of the zone's width tells top from bottom. A top at 700 gives {700, -20}, a
        // bottom at 0 gives {21, -21}, whose other edge is 0.
        const bool top = zones_[static_cast<size_t>(t.zone)].width < 1;
        std::vector<ITEM4A> row(static_cast<size_t>(masters_));
        for (int32_t m = 0; m < masters_; ++m) {
            const int32_t yi = Node::GetPoint(glyph_->GetNode(t.node), masters_, 0, m).y;
            row[static_cast<size_t>(m)] = top ? ITEM4A{Wrap16(yi), -20} : ITEM4A{Wrap16(yi + 21), -21};
        }
        AddRow(1, row);
    }
}

void STEMFINDER::Run()
{
    if (glyph_ == nullptr)
        return;
    // Old stems have to go before CollectStems reads the hints, or they would fill the tables and
    // suppress new rows. This comes before the test for an empty glyph, so such a glyph loses its
    // old stems too.
    if (replaceExisting && glyph_->hints != nullptr) {
        GLYPHHINTS& h = *glyph_->hints;
        h.horizontal.clear();
        h.vertical.clear();
        h.horizontalPairs.clear();
        h.verticalPairs.clear();
        h.ClearReplacement();
    }
    if (glyph_->count <= 0 || box_.IsEmpty())
        return;
    zones_[static_cast<size_t>(zoneCount_++)] = {box_.yMin, 1};
    zones_[static_cast<size_t>(zoneCount_++)] = {box_.yMax, -1};
    if (glyph_->hints != nullptr)
        glyph_->hints->CollectStems(glyph_, horizontalTable_, verticalTable_, nullptr, false);
    WalkOutline();
    // Lengths are tested only after the whole walk, so several short stretches at one position can
    // pass together. The touches are not filtered.
    const int32_t minV = Scaled(params_.minVerticalEdge), minH = Scaled(params_.minHorizontalEdge);
    std::erase_if(vertical_, [minV](const EDGE& e) { return std::abs(e.length) < minV; });
    std::erase_if(horizontal_, [minH](const EDGE& e) { return std::abs(e.length) < minH; });
    auto byPosition = [](const EDGE& a, const EDGE& b) { return a.position < b.position; };
    // PairEdges looks for partners by index and relies on this order. The stable sort keeps edges
    // at equal positions in outline order.
    std::stable_sort(vertical_.begin(), vertical_.end(), byPosition);
    std::stable_sort(horizontal_.begin(), horizontal_.end(), byPosition);
    PairEdges(2);
    PairEdges(1);
    // Comes after both pairings, since a real stem at a height makes the ghost there unnecessary.
    AddGhosts();
    horizontalTable_.clear();
    verticalTable_.clear();
    if (glyph_->hints != nullptr) {
        glyph_->hints->horizontal.shrink_to_fit();
        glyph_->hints->vertical.shrink_to_fit();
    }
}
