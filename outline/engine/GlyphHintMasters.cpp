// Stem hints across masters: whole copies, one-master instances, doubled and
// interpolated masters, reordering; and node-pair stems evaluated on a list
// of per-master points. Every new master's value comes from its own source
// masters.
#include <algorithm>

#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MasterRows.h"
#include "outline/engine/MMWEIGHTS.h"

namespace {

// Weights limited to the masters a row holds.
MMWEIGHTS Limited(const MMWEIGHTS& w, int32_t masters)
{
    // The count is cut so that a blend cannot read past the end of a row. The remaining weights
    // keep their values; nothing is rescaled for those cut off.
    MMWEIGHTS l = w;
    l.count = std::clamp(l.count, 0, std::min(masters, MAXMASTERS));
    return l;
}

// The items of a row are interleaved, so the stride of a whole item leads from one master's value
// to the next. Position and width are blended and wrapped separately.
ITEM4A BlendRow(const MMWEIGHTS& w, const ITEM4A* row)
{
    return ITEM4A{Wrap16(w.Blend(&row[0].a, sizeof(ITEM4A))), Wrap16(w.Blend(&row[0].b, sizeof(ITEM4A)))};
}

} // namespace

// Writes position and width for each master, so out needs room for 2 * masters values. A second
// index of -1 or -2 stands for a ghost stem at the first node. On bad input the result is 0 and
// out is untouched.
int32_t NODEPAIR::GetCoordinatesFromPoints(const NODEPAIR& pair, const std::vector<SPOINT>& points,
                                           int32_t masters, int16_t* out, int32_t direction)
{
    if (pair.first < 0 || pair.second < -2 || masters < 1 || masters > kPointRow)
        return 0;
    // Each node takes kPointRow points however many masters are in use; an incomplete last row
    // does not count as a node.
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
        // The width keeps its sign: nodes at 500 and 420 give position 500 and width -80.
        if (pair.second >= 0)
            width = at(pair.second, m) - position;
        else if (pair.second == -2)
            width = -20;
        else {
            // The position is raised so that position plus width falls on the node again: a node
            // at 100 gives 121 and -21. The -20 case above keeps the node's own coordinate as its
            // position.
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
        // Swapping with an empty vector releases the storage, which clear() would keep.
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

// A master of 0 or more picks that master's items; a negative one blends all of them by the
// weights. The caller owns the result. Node pairs name nodes, not masters, so they are copied as
// they are.
GLYPHHINTS* GLYPHHINTS::CopyForMaster(const GLYPHHINTS& source, int32_t master, const MMWEIGHTS* weights)
{
    if (master >= source.masters)
        return nullptr;
    auto* d = new GLYPHHINTS(1);
    d->horizontalPairs = source.horizontalPairs;
    d->verticalPairs = source.verticalPairs;
    if (master < 0 && weights == nullptr)
        return d; // nothing to blend the rows with
    // The empty weights are never read: without weights this line is reached only when a master is
    // picked.
    const MMWEIGHTS w = weights != nullptr ? Limited(*weights, source.masters) : MMWEIGHTS{};
    auto one = [&](const ITEM4A* row, int32_t) { return master >= 0 ? row[master] : BlendRow(w, row); };
    d->horizontal = MapRows(source.horizontal, source.masters, 1, one);
    d->vertical = MapRows(source.vertical, source.masters, 1, one);
    d->replacement = source.replacement;
    return d;
}

// The new masters repeat the old ones in order: A, B becomes A, B, A, B, with new master 3 taken
// from 3 % 2 = 1. The caller owns the result, which is null when it would exceed MAXMASTERS.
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
    // All pairs are checked before anything is allocated, so a failure leaves nothing to free.
    for (int32_t j = 0; j < count; ++j)
        if (pairs[j][0] < 0 || pairs[j][0] >= masters || pairs[j][1] < 0 || pairs[j][1] >= masters)
            return nullptr;
    auto* d = new GLYPHHINTS(count);
    // New master j lies between the two old masters named by pairs[j]; with {0, 2} it takes items
    // 0 and 2 of each row. The number of new masters does not depend on the old number.
    auto between = [&](const ITEM4A* row, int32_t j) {
        const ITEM4A a = row[pairs[j][0]], b = row[pairs[j][1]];
        return ITEM4A{Between(a.a, b.a, factor), Between(a.b, b.b, factor)};
    };
    d->horizontal = MapRows(horizontal, masters, count, between);
    d->vertical = MapRows(vertical, masters, count, between);
    d->horizontalPairs = horizontalPairs;
    d->verticalPairs = verticalPairs;
    d->replacement = replacement;
    return d;
}

// order[j] is the old master that moves to place j, so {2, 0, 1} puts old master 2 first. It must
// hold one entry per master. An index out of range leaves everything unchanged, but a repeated one
// is accepted and duplicates that master.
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
