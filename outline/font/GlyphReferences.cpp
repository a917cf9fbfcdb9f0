/*
 * Keeps one glyph's references to other glyphs right when glyph numbers change, and looks after
 * its keyed values. References sit in two places, the keys and the components, and the renumbering
 * functions pass both through MapReferences and DropReferences. The keyed values form one flat
 * table with a row per key and a column per master, so a key and its row must be added and removed
 * together. Only the glyph passed in is changed, so a change of numbering has to be applied to
 * every glyph that may refer to the moved ones.
 */
#include "outline/font/GlyphReferences.h"

#include <algorithm>
#include <vector>

#include "outline/engine/GLYPH.h"

namespace
{

// Each reference is mapped once, from its old value, so a map may exchange two numbers without a
// temporary one.
template <typename F>
void MapReferences(GLYPH& glyph, F map)
{
    for (int32_t& k : glyph.keys)
        k = map(k);
    if (glyph.components)
        for (COMPONENT& c : *glyph.components)
            c.glyph = map(c.glyph);
}

// At least 1, so a row is never empty even when the glyph reports no masters.
size_t Stride(const GLYPH& glyph) { return static_cast<size_t>(std::max(glyph.masters, 1)); }

// The glyph owns the value table, and without keys it is released and set to null, which the other
// functions read as no keyed values.
void FreeEmptyKeys(GLYPH& glyph)
{
    if (glyph.keys.empty()) {
        delete glyph.keyedValues;
        glyph.keyedValues = nullptr;
    }
}

// Removes the keys (with their rows) and components for which drop answers true.
template <typename F>
void DropReferences(GLYPH& glyph, F drop)
{
    const size_t stride = Stride(glyph);
    // Walks backwards so that an erase doesn't shift positions still to be visited. With a stride
    // of 2, dropping key 1 removes values 2 and 3.
    for (size_t i = glyph.keys.size(); i-- > 0;) {
        if (!drop(glyph.keys[i]))
            continue;
        glyph.keys.erase(glyph.keys.begin() + static_cast<std::ptrdiff_t>(i));
        // A table too short to hold the whole row is left alone, which keeps the erase within
        // bounds.
        if (glyph.keyedValues && glyph.keyedValues->size() >= (i + 1) * stride)
            glyph.keyedValues->erase(glyph.keyedValues->begin() + static_cast<std::ptrdiff_t>(i * stride),
                                     glyph.keyedValues->begin() + static_cast<std::ptrdiff_t>((i + 1) * stride));
    }
    FreeEmptyKeys(glyph);
    if (glyph.components)
        std::erase_if(*glyph.components, [&](const COMPONENT& c) { return drop(c.glyph); });
}

} // namespace

void SwapGlyphReferences(GLYPH& glyph, int32_t a, int32_t b)
{
    MapReferences(glyph, [&](int32_t r) { return r == a ? b : r == b ? a : r; });
}

// Makes room for inserted glyphs: from 5 by 2 turns 5 into 7 and leaves 4 unchanged.
void ShiftGlyphReferences(GLYPH& glyph, int32_t from, int32_t amount)
{
    MapReferences(glyph, [&](int32_t r) { return r >= from ? r + amount : r; });
}

// The glyphs between the two places close up by one. Moving 2 to 5 turns 2 into 5 and 3, 4, 5 into
// 2, 3, 4; moving 5 to 2 turns 2, 3, 4 into 3, 4, 5.
void MoveGlyphReferences(GLYPH& glyph, int32_t from, int32_t to)
{
    if (from == to)
        return;
    MapReferences(glyph, [&](int32_t r) {
        if (r == from)
            return to;
        if (from < to && r > from && r <= to)
            return r - 1;
        if (from > to && r >= to && r < from)
            return r + 1;
        return r;
    });
}

// The table is indexed by old number and holds the new one, negative for a removed glyph. Numbers
// outside it stay unchanged. Dropping must come first, while the references are still old numbers.
void RenumberGlyphReferences(GLYPH& glyph, const int32_t* table, int32_t n)
{
    auto inTable = [&](int32_t r) { return r >= 0 && r < n; };
    DropReferences(glyph, [&](int32_t r) { return inTable(r) && table[r] < 0; });
    MapReferences(glyph, [&](int32_t r) { return inTable(r) ? table[r] : r; });
}

// Both ends are included: removing 3 to 5 drops references to 4 and turns 7 into 4. An empty range
// does nothing.
void AdjustForRemovedGlyphs(GLYPH& glyph, int32_t first, int32_t last)
{
    if (last < first)
        return;
    DropReferences(glyph, [&](int32_t r) { return r >= first && r <= last; });
    const int32_t removed = last - first + 1;
    MapReferences(glyph, [&](int32_t r) { return r > last ? r - removed : r; });
}

// Looks at components only; a glyph named just by a key doesn't count as used.
int32_t UsesGlyph(const GLYPH& glyph, int32_t index)
{
    if (!glyph.components)
        return 0;
    for (const COMPONENT& c : *glyph.components)
        if (c.glyph == index)
            return 1;
    return 0;
}

int32_t HasComponents(const GLYPH& glyph) { return glyph.components && !glyph.components->empty() ? 1 : 0; }

// Keys without a value table count as none, so a caller that stays below this count can rely on
// the table being there.
int32_t KeyedValueCount(const GLYPH& glyph)
{
    return glyph.keyedValues ? static_cast<int32_t>(glyph.keys.size()) : 0;
}

int16_t GetKeyedValue(const GLYPH& glyph, int32_t position, int32_t master)
{
    // The index may be nonsense for a negative position or master, but the checks below reject
    // those before it is used.
    const size_t i = static_cast<size_t>(position) * Stride(glyph) + static_cast<size_t>(master);
    if (!glyph.keyedValues || position < 0 || master < 0 || master >= glyph.masters || i >= glyph.keyedValues->size())
        return 0;
    return (*glyph.keyedValues)[i];
}

void SetKeyedValueAt(GLYPH& glyph, int32_t position, int32_t master, int16_t value)
{
    const size_t i = static_cast<size_t>(position) * Stride(glyph) + static_cast<size_t>(master);
    if (!glyph.keyedValues || position < 0 || master < 0 || master >= glyph.masters || i >= glyph.keyedValues->size())
        return;
    (*glyph.keyedValues)[i] = value;
}

void SetKeyedValue(GLYPH& glyph, int32_t key, int16_t value, int32_t master)
{
    // Checked before anything is added, so a bad master leaves no stray key behind.
    if (master < 0 || master >= glyph.masters)
        return;
    int32_t pos = glyph.FindKeyedValue(key);
    if (pos < 0) {
        if (!glyph.keyedValues) {
            glyph.keyedValues = new std::vector<int16_t>();
            // Keys left without a table have no rows, so they are cleared; otherwise the new key's
            // row would not line up with its position.
            glyph.keys.clear();
        }
        glyph.keys.push_back(key);
        // The new row is filled with zeros, so the other masters read 0 until they are set. With
        // two masters, a third key grows the table from 4 values to 6.
        glyph.keyedValues->resize(glyph.keys.size() * Stride(glyph), 0);
        pos = static_cast<int32_t>(glyph.keys.size()) - 1;
    }
    SetKeyedValueAt(glyph, pos, master, value);
}

void RemoveKeyedValue(GLYPH& glyph, int32_t position)
{
    if (position < 0 || position >= KeyedValueCount(glyph))
        return;
    const size_t stride = Stride(glyph);
    glyph.keys.erase(glyph.keys.begin() + position);
    glyph.keyedValues->erase(glyph.keyedValues->begin() + static_cast<std::ptrdiff_t>(position * stride),
                             glyph.keyedValues->begin() + static_cast<std::ptrdiff_t>((position + 1) * stride));
    FreeEmptyKeys(glyph);
}

void ClearKeyedValues(GLYPH& glyph)
{
    glyph.keys.clear();
    FreeEmptyKeys(glyph);
}

// Removes the rows that are zero in every master, going backwards because each removal shifts the
// later rows down.
void CompactKeyedValues(GLYPH& glyph)
{
    for (int32_t p = KeyedValueCount(glyph) - 1; p >= 0; --p) {
        bool zero = true;
        for (int32_t m = 0; m < glyph.masters; ++m)
            zero = zero && GetKeyedValue(glyph, p, m) == 0;
        if (zero)
            RemoveKeyedValue(glyph, p);
    }
}

// With one master the keys go too, whatever master was asked for. With more, only that column is
// zeroed and the keys stay, even if their rows are now all zero; CompactKeyedValues removes those.
void ClearMasterKeyedValues(GLYPH& glyph, int32_t master)
{
    if (glyph.masters <= 1) {
        ClearKeyedValues(glyph);
        return;
    }
    for (int32_t p = 0; p < KeyedValueCount(glyph); ++p)
        SetKeyedValueAt(glyph, p, master, 0);
}

void CopyGlyphPictureAndFlags(const GLYPH& source, GLYPH& target)
{
    // A source without a picture leaves the target's picture and its box alone, while the fields
    // below are overwritten in any case.
    if (source.image.data != nullptr) {
        source.image.CopyTo(target.image);
        target.imageBox = source.imageBox;
    }
    target.accumulatedShift = source.accumulatedShift;
    target.text2 = source.text2;
    target.text3 = source.text3;
    target.storedBlocks = source.storedBlocks;
    target.flags = source.flags;
    target.mark = source.mark;
}
