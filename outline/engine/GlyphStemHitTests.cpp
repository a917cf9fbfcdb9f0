// Hit tests of stem hints for the glyph views and node-pair stem edges, on
// the outline or on a list of per-master points.
#include <algorithm>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"

namespace
{

// Hit tests find nothing while this view flag is off; the functions that only return an edge
// position do not look at it.
constexpr int32_t kShowHints = 0x10000;

// The view's value of a stem given per master: its master, or the blend
// (position 0, width 21 without weights).
ITEM4A ViewValue(const MASTERVIEW& view, const ITEM4A* row, int32_t masters)
{
    // A view master the row does not have falls back to the first one, so the index stays inside
    // the row. A negative master asks for the blend.
    if (view.master >= 0)
        return row[view.master < masters ? view.master : 0];
    if (view.weights == nullptr) {
        ITEM4A item;
        item.Init();
        return item;
    }
    // Strides are in bytes: one ITEM4A per master; weights beyond the row's masters are not read.
    MMWEIGHTS w = *view.weights;
    // The clamp works on a copy, so the view's own weights keep their count.
    w.count = std::clamp(w.count, 0, std::min(masters, MAXMASTERS));
    return ITEM4A{Wrap16(w.Blend(&row[0].a, sizeof(ITEM4A))), Wrap16(w.Blend(&row[0].b, sizeof(ITEM4A)))};
}

// Per master (position, width) of a pair, from the outline or from a point
// list (see NODEPAIR); false when the pair does not fit.
bool RowOf(const std::vector<int16_t>& v, int32_t masters, std::vector<ITEM4A>& row)
{
    // The values alternate between position and width: for two masters, entries 0 and 1 belong to
    // the first and 2 and 3 to the second.
    row.resize(static_cast<size_t>(masters));
    for (int32_t m = 0; m < masters; ++m)
        row[static_cast<size_t>(m)] = {v[static_cast<size_t>(2 * m)], v[static_cast<size_t>(2 * m + 1)]};
    return true;
}

bool PairRow(const CONTOUR* contour, const NODEPAIR& pair, int32_t direction, int32_t masters, std::vector<ITEM4A>& row)
{
    std::vector<int16_t> v(static_cast<size_t>(2 * masters));
    // The outline must have the same number of masters as the hints, as both the value buffer and
    // the row are sized by it.
    if (contour == nullptr || contour->masters != masters || pair.GetCoordinates(contour, v.data(), direction) == 0)
        return false;
    return RowOf(v, masters, row);
}

// Does the same as PairRow for points held outside a contour, so the pair's members refer to that
// list and no contour is needed.
bool PairRowFromPoints(const std::vector<SPOINT>& points, const NODEPAIR& pair, int32_t direction,
                       int32_t masters, std::vector<ITEM4A>& row)
{
    std::vector<int16_t> v(static_cast<size_t>(2 * masters));
    if (NODEPAIR::GetCoordinatesFromPoints(pair, points, masters, v.data(), direction) == 0)
        return false;
    return RowOf(v, masters, row);
}

// Horizontal stems are tested against y, others against x. The callers read a negative result as a
// miss, 0 as the first edge and anything else as the second.
int32_t Hit(const MASTERVIEW& view, const ITEM4A& s, int32_t x, int32_t y, int32_t direction, int32_t tolerance)
{
    return view.HitSpan(s.a, s.b, direction == 1 ? y : x, direction, tolerance);
}

} // namespace

// Returns the first stem in list order that is hit, not the nearest one, so an earlier stem hides
// a later one at the same place. On a miss edge and coordinate are not written.
int32_t GLYPHHINTS::HitStem(const MASTERVIEW& view, int32_t x, int32_t y, int32_t direction, int32_t tolerance,
                            int32_t* edge, int32_t* coordinate) const
{
    if ((view.flags & kShowHints) == 0)
        return -1;
    const std::vector<ITEM4A>& list = Fixed(direction);
    for (int32_t i = 0; i < CountFixed(direction); ++i) {
        const ITEM4A s = ViewValue(view, &list[static_cast<size_t>(i * masters)], masters);
        const int32_t e = Hit(view, s, x, y, direction, tolerance);
        if (e < 0)
            continue;
        if (edge != nullptr)
            *edge = e;
        // The position comes from the value the view shows, blended or of one master: a stem at
        // 100 with width 50 gives 100 for edge 0 and 150 for edge 1.
        if (coordinate != nullptr)
            *coordinate = e == 0 ? s.a : s.a + s.b;
        return i;
    }
    return -1;
}

// Reads each pair's coordinates from the outline at the time of the test, so the stems follow
// nodes that have moved.
int32_t GLYPHHINTS::HitNodePairStem(const MASTERVIEW& view, const CONTOUR* contour, int32_t x, int32_t y,
                                    int32_t direction, int32_t tolerance, int32_t* edge, int32_t* coordinate) const
{
    if ((view.flags & kShowHints) == 0)
        return -1;
    const std::vector<NODEPAIR>& pairs = Pairs(direction);
    std::vector<ITEM4A> row;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // A pair the outline cannot give is passed over but keeps its number, so the returned
        // index still fits the pair list.
        if (!PairRow(contour, pairs[i], direction, masters, row))
            continue;
        const ITEM4A s = ViewValue(view, row.data(), masters);
        int32_t e = Hit(view, s, x, y, direction, tolerance);
        if (e < 0)
            continue;
        // Taken before the edge number is turned round below, so the coordinate stays that of the
        // edge really hit: an e of 0 reports s.a and then becomes 1.
        const int32_t at = e == 0 ? s.a : s.a + s.b;
        // A bottom ghost's real edge is its second one.
        if (pairs[i].second == -1)
            e = 1 - e;
        if (edge != nullptr)
            *edge = e;
        if (coordinate != nullptr)
            *coordinate = at;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// Gives the position of one edge as the view shows it. When the index or the pair does not fit, 0
// is returned and out keeps its value.
int32_t GLYPHHINTS::NodePairEdge(const MASTERVIEW& view, const CONTOUR* contour, int32_t index, int32_t secondEdge,
                                 int32_t direction, int32_t& out) const
{
    const std::vector<NODEPAIR>& pairs = Pairs(direction);
    if (pairs.empty())
        return 0;
    std::vector<ITEM4A> row;
    if (index < 0 || index >= static_cast<int32_t>(pairs.size()) ||
        !PairRow(contour, pairs[static_cast<size_t>(index)], direction, masters, row))
        return 0;
    const ITEM4A s = ViewValue(view, row.data(), masters);
    // The sum is formed as a full integer, so it is not wrapped to the 16 bits of the stored
    // values.
    out = secondEdge != 0 ? s.a + s.b : s.a;
    return 1;
}

// The counterpart of NodePairEdge for a list of per-master points; only the source of the
// coordinates differs.
int32_t GLYPHHINTS::NodePairEdgeInPoints(const MASTERVIEW& view, const std::vector<SPOINT>& points,
                                         int32_t index, int32_t secondEdge, int32_t direction,
                                         int32_t& out) const
{
    const std::vector<NODEPAIR>& pairs = Pairs(direction);
    if (pairs.empty())
        return 0;
    std::vector<ITEM4A> row;
    if (index < 0 || index >= static_cast<int32_t>(pairs.size()) ||
        !PairRowFromPoints(points, pairs[static_cast<size_t>(index)], direction, masters, row))
        return 0;
    const ITEM4A s = ViewValue(view, row.data(), masters);
    out = secondEdge != 0 ? s.a + s.b : s.a;
    return 1;
}

// Tests pairs against positions taken from the point list, in list order, and returns the number
// of the first one hit or -1.
int32_t GLYPHHINTS::HitNodePairStemInPoints(const MASTERVIEW& view, const std::vector<SPOINT>& points,
                                            int32_t x, int32_t y, int32_t direction, int32_t tolerance,
                                            int32_t* edge, int32_t* coordinate) const
{
    if ((view.flags & kShowHints) == 0)
        return -1;
    const std::vector<NODEPAIR>& pairs = Pairs(direction);
    std::vector<ITEM4A> row;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (!PairRowFromPoints(points, pairs[i], direction, masters, row))
            continue;
        const ITEM4A s = ViewValue(view, row.data(), masters);
        const int32_t e = Hit(view, s, x, y, direction, tolerance);
        if (e < 0)
            continue;
        // Both outputs are optional; a caller that needs only the index can pass null.
        if (edge != nullptr)
            *edge = e;
        if (coordinate != nullptr)
            *coordinate = e == 0 ? s.a : s.a + s.b;
        return static_cast<int32_t>(i);
    }
    return -1;
}
