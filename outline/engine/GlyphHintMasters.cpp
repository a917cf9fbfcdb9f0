// Stem hints across masters: whole copies, one-master instances, doubled and
// interpolated masters, reordering; and node-pair stems evaluated on a list
// of per-master points. Every new master's value comes from its own source
// masters.
#include <algorithm>

#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"

namespace {

constexpr int32_t kShowHints = 0x10000;

// The rows of a list (rows of masters items) taken through a function of
// one row and the new master's index.
template <typename F>
std::vector<ITEM4A> MapRows(const std::vector<ITEM4A>& rows, int32_t masters, int32_t newMasters, F f)
{
    std::vector<ITEM4A> out;
    const auto m = static_cast<size_t>(masters);
    out.reserve(rows.size() / m * static_cast<size_t>(newMasters));
    for (size_t r = 0; r + m <= rows.size(); r += m)
        for (int32_t j = 0; j < newMasters; ++j)
            out.push_back(f(&rows[r], j));
    return out;
}

// Weights limited to the masters a row holds.
MMWEIGHTS Limited(const MMWEIGHTS& w, int32_t masters)
{
    MMWEIGHTS l = w;
    l.count = std::clamp(l.count, 0, std::min(masters, MAXMASTERS));
    return l;
}

ITEM4A BlendRow(const MMWEIGHTS& w, const ITEM4A* row)
{
    return ITEM4A{Wrap16(w.Blend(&row[0].a, sizeof(ITEM4A))), Wrap16(w.Blend(&row[0].b, sizeof(ITEM4A)))};
}

// Per master (position, width) of a pair from a point list; 0 when it does not fit.
bool PairRowFromPoints(const std::vector<SPOINT>& points, const NODEPAIR& pair, int32_t direction,
                       int32_t masters, std::vector<ITEM4A>& row)
{
    std::vector<int16_t> v(static_cast<size_t>(2 * masters));
    if (NODEPAIR::GetCoordinatesFromPoints(pair, points, masters, v.data(), direction) == 0)
        return false;
    row.resize(static_cast<size_t>(masters));
    for (int32_t m = 0; m < masters; ++m)
        row[static_cast<size_t>(m)] = {v[static_cast<size_t>(2 * m)], v[static_cast<size_t>(2 * m + 1)]};
    return true;
}

// The view's value of a per-master row (position 0, width 21 for a blend without weights).
ITEM4A ViewRowValue(const MASTERVIEW& view, const ITEM4A* row, int32_t masters)
{
    if (view.master >= 0)
        return row[view.master < masters ? view.master : 0];
    if (view.weights == nullptr)
        return ITEM4A{0, 21};
    return BlendRow(Limited(*view.weights, masters), row);
}

} // namespace

int32_t NODEPAIR::GetCoordinatesFromPoints(const NODEPAIR& pair, const std::vector<SPOINT>& points,
                                           int32_t masters, int16_t* out, int32_t direction)
{
    if (pair.first < 0 || pair.second < -2 || masters < 1 || masters > kPointRow)
        return 0;
    const auto rows = static_cast<int64_t>(points.size()) / kPointRow;
    if (pair.first >= rows || pair.second >= rows)
        return 0;
    auto at = [&](int32_t node, int32_t m) {
        const SPOINT p = points[static_cast<size_t>(int64_t{node} * kPointRow + m)];
        return direction == 1 ? p.y : p.x;
    };
    for (int32_t m = 0; m < masters; ++m) {
        int32_t position = at(pair.first, m);
        int32_t width;
        if (pair.second >= 0)
            width = at(pair.second, m) - position;
        else if (pair.second == -2)
            width = -20;
        else {
            width = -21;
            position += 21;
        }
        out[2 * m] = Wrap16(position);
        out[2 * m + 1] = Wrap16(width);
    }
    return 1;
}

void GLYPHHINTS::Assign(const GLYPHHINTS* other)
{
    if (other == this)
        return;
    if (other == nullptr) {
        masters = 1;
        horizontal.clear();
        vertical.clear();
        std::vector<NODEPAIR>().swap(horizontalPairs);
        std::vector<NODEPAIR>().swap(verticalPairs);
        return;
    }
    masters = other->masters;
    horizontal = other->horizontal;
    vertical = other->vertical;
    horizontalPairs = other->horizontalPairs;
    verticalPairs = other->verticalPairs;
    replacement = other->replacement;
}

GLYPHHINTS* GLYPHHINTS::CopyForMaster(const GLYPHHINTS& source, int32_t master, const MMWEIGHTS* weights)
{
    if (master >= source.masters)
        return nullptr;
    auto* d = new GLYPHHINTS(1);
    d->horizontalPairs = source.horizontalPairs;
    d->verticalPairs = source.verticalPairs;
    if (master < 0 && weights == nullptr)
        return d; // nothing to blend the rows with
    const MMWEIGHTS w = weights != nullptr ? Limited(*weights, source.masters) : MMWEIGHTS{};
    auto one = [&](const ITEM4A* row, int32_t) { return master >= 0 ? row[master] : BlendRow(w, row); };
    d->horizontal = MapRows(source.horizontal, source.masters, 1, one);
    d->vertical = MapRows(source.vertical, source.masters, 1, one);
    d->replacement = source.replacement;
    return d;
}

GLYPHHINTS* GLYPHHINTS::DoubleMasters() const
{
    if (2 * masters > MAXMASTERS)
        return nullptr;
    auto* d = new GLYPHHINTS(2 * masters);
    auto twice = [this](const ITEM4A* row, int32_t j) { return row[j % masters]; };
    d->horizontal = MapRows(horizontal, masters, 2 * masters, twice);
    d->vertical = MapRows(vertical, masters, 2 * masters, twice);
    d->horizontalPairs = horizontalPairs;
    d->verticalPairs = verticalPairs;
    d->replacement = replacement;
    return d;
}

GLYPHHINTS* GLYPHHINTS::InterpolateMasterPairs(int32_t count, const int32_t (*pairs)[2], double factor) const
{
    if (count < 1 || count > MAXMASTERS || pairs == nullptr)
        return nullptr;
    for (int32_t j = 0; j < count; ++j)
        if (pairs[j][0] < 0 || pairs[j][0] >= masters || pairs[j][1] < 0 || pairs[j][1] >= masters)
            return nullptr;
    auto* d = new GLYPHHINTS(count);
    auto between = [&](const ITEM4A* row, int32_t j) {
        const ITEM4A a = row[pairs[j][0]], b = row[pairs[j][1]];
        return ITEM4A{Wrap16(a.a + RoundNearestHalfDownToInt(factor * (b.a - a.a))),
                      Wrap16(a.b + RoundNearestHalfDownToInt(factor * (b.b - a.b)))};
    };
    d->horizontal = MapRows(horizontal, masters, count, between);
    d->vertical = MapRows(vertical, masters, count, between);
    d->horizontalPairs = horizontalPairs;
    d->verticalPairs = verticalPairs;
    d->replacement = replacement;
    return d;
}

void GLYPHHINTS::ReorderMasters(const int32_t* order)
{
    if (order == nullptr)
        return;
    for (int32_t j = 0; j < masters; ++j)
        if (order[j] < 0 || order[j] >= masters)
            return;
    auto reorder = [order](const ITEM4A* row, int32_t j) { return row[order[j]]; };
    horizontal = MapRows(horizontal, masters, masters, reorder);
    vertical = MapRows(vertical, masters, masters, reorder);
}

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
    const ITEM4A s = ViewRowValue(view, row.data(), masters);
    out = secondEdge != 0 ? s.a + s.b : s.a;
    return 1;
}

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
        const ITEM4A s = ViewRowValue(view, row.data(), masters);
        const int32_t e = view.HitSpan(s.a, s.b, direction == 1 ? y : x, direction, tolerance);
        if (e < 0)
            continue;
        if (edge != nullptr)
            *edge = e;
        if (coordinate != nullptr)
            *coordinate = e == 0 ? s.a : s.a + s.b;
        return static_cast<int32_t>(i);
    }
    return -1;
}
