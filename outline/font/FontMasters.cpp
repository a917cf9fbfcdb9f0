// Permuting the masters of a font: every glyph's outline, advances, keyed
// values, stem hints and component placements, and the per-master values.
#include <algorithm>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/font/FONT.h"

namespace
{

// Row-wise permutation of a list holding rows of n cells.
template <typename T>
void PermuteRows(std::vector<T>& cells, int32_t n, const std::vector<int32_t>& order)
{
    if (n <= 1 || cells.size() % static_cast<size_t>(n) != 0)
        return;
    const std::vector<T> old = cells;
    for (size_t row = 0; row < cells.size() / static_cast<size_t>(n); ++row)
        for (int32_t m = 0; m < n; ++m)
            cells[row * static_cast<size_t>(n) + static_cast<size_t>(m)] =
                old[row * static_cast<size_t>(n) + static_cast<size_t>(order[static_cast<size_t>(m)])];
}

} // namespace

int32_t FONT::ReorderMasters(const int32_t* order, int32_t n)
{
    const int32_t masters = GetMasterCount();
    if (!order || n != masters || masters < 1 || masters > MAXMASTERS)
        return 0;
    std::vector<int32_t> o(order, order + n);
    std::vector<int32_t> sorted = o;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t m = 0; m < n; ++m)
        if (sorted[static_cast<size_t>(m)] != m)
            return 0; // not a permutation
    for (GLYPH* g : glyphs) {
        if (!g || g->masters != masters)
            continue;
        g->ReorderMasters(o.data());
        std::vector<GLYPHADVANCE> adv(g->advances, g->advances + masters);
        for (int32_t m = 0; m < masters; ++m)
            g->advances[m] = adv[static_cast<size_t>(o[static_cast<size_t>(m)])];
        if (g->keyedValues)
            PermuteRows(*g->keyedValues, masters, o);
        if (g->hints && g->hints->masters == masters) {
            PermuteRows(g->hints->horizontal, masters, o);
            PermuteRows(g->hints->vertical, masters, o);
        }
        if (g->components)
            for (COMPONENT& c : *g->components)
                if (static_cast<int32_t>(c.masters.size()) == masters)
                    PermuteRows(c.masters, masters, o);
    }
    const std::vector<MASTERVALUES> old = masterValues;
    for (int32_t m = 0; m < masters; ++m)
        masterValues[static_cast<size_t>(m)] = old[static_cast<size_t>(o[static_cast<size_t>(m)])];
    SetModified(1);
    return 1;
}
