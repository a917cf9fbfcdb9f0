// Kerning kept as the glyphs' keyed values: counting, thresholds, limits and
// clearing; glyphs with the same outline; codes re-derived from names.
#include <algorithm>
#include <cstdlib>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"

// Works on kerning held as keyed values on each left-hand glyph, where an entry pairs one key with
// a value per master. The counting methods only read these entries, while the methods that
// threshold or limit them write zeros first and then let CompactKeyedValues run on the glyph. The
// last two methods use the same glyph list for other work: matching a contour against whole
// glyphs, and rebuilding each glyph's codes from its name.
int32_t FONT::CountKerningPairsWith(int32_t right) const
{
    int32_t n = 0;
    for (const GLYPH* g : glyphs)
        if (g && KeyedValueCount(*g) > 0)
            n += static_cast<int32_t>(std::count(g->keys.begin(), g->keys.end(), right));
    return n;
}

// A pair counts only if its value in this one master is not zero, so the same font can give
// different totals for different masters.
int32_t FONT::CountKerningValues(int32_t master) const
{
    int32_t n = 0;
    for (const GLYPH* g : glyphs)
        if (g)
            for (int32_t p = 0; p < KeyedValueCount(*g); ++p)
                n += GetKeyedValue(*g, p, master) != 0;
    return n;
}

// Looks through all masters and stops at the first value that is not zero; pairs holding nothing
// but zeros do not count as kerning.
int32_t FONT::HasKerning() const
{
    for (const GLYPH* g : glyphs)
        if (g)
            for (int32_t p = 0; p < KeyedValueCount(*g); ++p)
                for (int32_t m = 0; m < g->masters; ++m)
                    if (GetKeyedValue(*g, p, m) != 0)
                        return 1;
    return 0;
}

// A negative master means every master. The threshold itself is kept: with 5, values from -4 to 4
// become 0 while -5 and 5 stay.
void FONT::ZeroSmallKerning(int32_t threshold, int32_t master)
{
    for (GLYPH* g : glyphs) {
        if (!g || KeyedValueCount(*g) == 0)
            continue;
        for (int32_t p = 0; p < KeyedValueCount(*g); ++p)
            for (int32_t m = 0; m < g->masters; ++m) {
                if (master >= 0 && m != master)
                    continue;
                if (std::abs(GetKeyedValue(*g, p, m)) < threshold) {
                    SetKeyedValueAt(*g, p, m, 0);
                    g->changed = 1;
                }
            }
        // Runs after the pair loop, so the positions p stay valid while values are still being
        // written.
        CompactKeyedValues(*g);
        SetModified(1);
    }
}

// Keeps the values of largest magnitude in one master and zeroes the rest. With a maximum of 2 and
// the values -80, 30 and 50, the 30 is cleared.
void FONT::LimitKerningPairs(int32_t maximum, int32_t master)
{
    struct Value
    {
        int32_t value, glyph, pair;
    };
    std::vector<Value> values;
    for (int32_t i = 0; i < GetGlyphCount(); ++i)
        if (const GLYPH* g = glyphs[static_cast<size_t>(i)])
            for (int32_t p = 0; p < KeyedValueCount(*g); ++p)
                if (const int16_t v = GetKeyedValue(*g, p, master))
                    values.push_back({v, i, p});
    if (values.empty())
        return;
    if (static_cast<int32_t>(values.size()) > maximum) {
        // The stable sort leaves equal magnitudes in glyph and pair order, so the earlier pair
        // wins a tie at the limit.
        std::stable_sort(values.begin(), values.end(),
                         [](const Value& a, const Value& b) { return std::abs(a.value) > std::abs(b.value); });
        for (size_t k = static_cast<size_t>(std::max(maximum, 0)); k < values.size(); ++k)
            values[k].value = 0;
    }
    for (const Value& v : values) {
        GLYPH& g = *glyphs[static_cast<size_t>(v.glyph)];
        SetKeyedValueAt(g, v.pair, master, static_cast<int16_t>(v.value));
        g.changed = 1;
    }
    // Compaction waits until every value is written back, because the list addresses pairs by
    // their position in the glyph.
    for (GLYPH* g : glyphs)
        if (g)
            CompactKeyedValues(*g);
    SetModified(1);
}

void FONT::RemoveKerningMaster(int32_t master)
{
    for (GLYPH* g : glyphs)
        if (g && KeyedValueCount(*g) > 0)
            ClearMasterKeyedValues(*g, master);
}

void FONT::ClearAllKerning()
{
    for (GLYPH* g : glyphs)
        if (g) {
            ClearKeyedValues(*g);
            g->changed = 1;
        }
}

// Returns the first matching glyph other than skip, or -1. If deltas is given it needs room for
// one entry per master.
int32_t FONT::FindGlyphWithSameOutline(const CONTOUR* contour, int32_t skip, int32_t* deltas) const
{
    if (!contour || contour->count == 0 || contour->masters != GetMasterCount())
        return -1;
    for (int32_t i = 0; i < GetGlyphCount(); ++i) {
        const GLYPH* g = glyphs[static_cast<size_t>(i)];
        if (i == skip || !g || g->masters != contour->masters || !contour->Equals(*g))
            continue;
        if (deltas)
            for (int32_t m = 0; m < contour->masters; ++m) {
                const SPOINT a = Node::GetPoint(contour->GetNode(0), contour->masters, 0, m);
                const SPOINT b = Node::GetPoint(g->GetNode(0), g->masters, 0, m);
                // The offset is packed as y in the high and x in the low 16 bits: x 10 and y -3
                // give 0xFFFD000A.
                const uint32_t dx = static_cast<uint16_t>(a.x - b.x), dy = static_cast<uint16_t>(a.y - b.y);
                deltas[m] = static_cast<int32_t>((dy << 16) | dx);
            }
        return i;
    }
    return -1;
}

int32_t FONT::AssignAllUnicodesFromNames()
{
    for (GLYPH* g : glyphs) {
        if (!g)
            continue;
        g->ClearUnicodes();
        std::vector<int32_t> codes;
        if (GlobalNameTable && g->name)
            GlobalNameTable->UnicodesForName(g->name, codes);
        for (int32_t c : codes)
            g->AddUnicode(c);
    }
    return 0;
}
