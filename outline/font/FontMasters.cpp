// Permuting the masters of a font: every glyph's per-master parts and the
// font's per-master values.
#include <algorithm>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/font/FONT.h"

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
        // Every per-master part of the glyph: outline, advances, values,
        // keyed values, stems, guides, components and anchors.
        g->ReorderMasters(o.data());
    }
    const std::vector<MASTERVALUES> old = masterValues;
    for (int32_t m = 0; m < masters; ++m)
        masterValues[static_cast<size_t>(m)] = old[static_cast<size_t>(o[static_cast<size_t>(m)])];
    SetModified(1);
    return 1;
}
