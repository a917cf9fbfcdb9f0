// Reordering, inserting and removing glyphs while every glyph-index reference
// (components, keyed values, the glyph-index list, the slot map and the host)
// stays valid.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"

namespace
{

// A null bitmap selects every index. With a bitmap, a negative index is unselected, and index 37
// is bit 5 of word 1. The upper end is not checked, so the bitmap needs a word for the highest
// index asked about.
bool Selected(const uint32_t* bits, int32_t i)
{
    return !bits || (i >= 0 && (bits[i / 32] >> (i % 32)) & 1u);
}

// Both the 16-bit and the 32-bit all-ones value count as "no code", so slot values have to pass
// this test before they are read as a code or a glyph index.
bool IsNoCode(uint32_t v) { return v == 0xFFFFu || v == 0xFFFFFFFFu; }

} // namespace

// Exchanges two glyphs by rewriting both indexes wherever they are stored and then swapping the
// two pointers. Equal or out-of-range indexes leave the font untouched, without marking it
// modified.
void FONT::SwapGlyphs(int32_t a, int32_t b)
{
    const int32_t n = GetGlyphCount();
    if (a == b || a < 0 || b < 0 || a >= n || b >= n)
        return;
    SetModified(1);
    DropNameIndex();
    // One pass with a two-way choice is needed. Replacing a by b first and then b by a would turn
    // both into a.
    for (int32_t& v : glyphIndexList)
        v = v == a ? b : v == b ? a : v;
    for (GLYPH* g : glyphs)
        if (g)
            SwapGlyphReferences(*g, a, b);
    std::swap(glyphs[static_cast<size_t>(a)], glyphs[static_cast<size_t>(b)]);
    if (mapValid) {
        const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
        // In encoding mode a slot holds the glyph index itself. In the code modes it holds a code,
        // or kGlyphValueBase plus the index, so the two need different rewriting. In glyph-order
        // mode nothing is rewritten here.
        if (mapMode == kMapEncoding) {
            for (int32_t s = 0; s <= lastSlot && static_cast<size_t>(s) < slotMap.size(); ++s) {
                uint32_t& v = slotMap[static_cast<size_t>(s)];
                v = v == ua ? ub : v == ub ? ua : v;
            }
        } else if (mapMode == kMapCodeRange || mapMode == kMapCodeTable) {
            for (uint16_t& cell : unicodeTable)
                cell = cell == a ? static_cast<uint16_t>(b) : cell == b ? static_cast<uint16_t>(a) : cell;
            for (CODEPAIR& p : codePairs)
                p.value = p.value == a ? b : p.value == b ? a : p.value;
            // Code-less glyphs are named by their index in the slot values.
            for (uint32_t& v : slotMap)
                v = v == kGlyphValueBase + ua ? kGlyphValueBase + ub : v == kGlyphValueBase + ub ? kGlyphValueBase + ua : v;
        }
    }
    // The host is told of the swap as three moves through a spare index. The temporary null entry
    // makes n a valid position during these calls. With 10 glyphs, a = 2 and b = 5, the moves are
    // 2 to 10, 5 to 2, and 10 to 5.
    glyphs.push_back(nullptr);
    OnGlyphMoved(a, n);
    OnGlyphMoved(b, a);
    OnGlyphMoved(n, b);
    glyphs.pop_back();
}

// Takes one glyph out and closes the gap by shifting those between the two positions by one.
// Returns 1 on success and 0 for an index out of range; equal indexes count as success before the
// range is looked at.
int32_t FONT::MoveGlyph(int32_t from, int32_t to)
{
    const int32_t n = GetGlyphCount();
    if (from == to)
        return 1;
    if (from < 0 || to < 0 || from >= n || to >= n)
        return 0;
    // References are rewritten while the array still has its old order; the function needs just
    // the two positions, not the glyphs there.
    for (GLYPH* g : glyphs)
        if (g)
            MoveGlyphReferences(*g, from, to);
    OnGlyphMoved(from, to);
    GLYPH* moved = glyphs[static_cast<size_t>(from)];
    // The loop starts next to the gap and walks towards the target, so each entry is copied before
    // it is overwritten. Moving 1 to 3 in A B C D shifts C to 1 and D to 2, then puts B at 3,
    // giving A C D B.
    if (from < to) {
        for (int32_t i = from + 1; i <= to; ++i) {
            OnGlyphMoved(i, i - 1);
            glyphs[static_cast<size_t>(i - 1)] = glyphs[static_cast<size_t>(i)];
        }
    } else {
        for (int32_t i = from - 1; i >= to; --i) {
            OnGlyphMoved(i, i + 1);
            glyphs[static_cast<size_t>(i + 1)] = glyphs[static_cast<size_t>(i)];
        }
    }
    glyphs[static_cast<size_t>(to)] = moved;
    SetModified(1);
    DropNameIndex();
    return 1;
}

// Puts a glyph at a position and returns its index, or -1 when it is refused. A negative position
// means 0, and a position at or past the end hands over to AddGlyph. Once inserted, the glyph
// belongs to the font, which deletes it on removal.
int32_t FONT::InsertGlyph(int32_t position, GLYPH* glyph, int32_t flags, int32_t slot)
{
    if (!glyph)
        return -1;
    position = std::max(position, 0);
    if (position >= GetGlyphCount())
        return AddGlyph(glyph, flags);
    // A refused insertion leaves the font as it was and the glyph with the caller.
    if (slot >= 0)
        return -1;
    SetModified(1);
    DropNameIndex();
    std::string name;
    // The glyph loses its own name and codes: it gets a generated unique name and enters without
    // codes, so it can't duplicate a code that another glyph holds.
    MakeUniqueGlyphName(position, name, 0);
    glyph->SetName(name.c_str(), 1);
    DropNameIndex();
    glyph->ClearUnicodes();
    // Flag 8 replaces the glyph at the position. Deleting moves later references down by one and
    // the shift moves them up again, so they end where they began: with position 4, a list entry 7
    // becomes 6 and then 7.
    if (flags & 8) {
        DeleteGlyphs(position, position);
        for (GLYPH* g : glyphs)
            if (g)
                ShiftGlyphReferences(*g, position, 1);
        for (int32_t& v : glyphIndexList)
            if (v >= position)
                ++v;
        // The list and the references must already be shifted here, because from this line on the
        // later glyphs have their higher indexes.
        glyphs.insert(glyphs.begin() + position, glyph);
        return position;
    }
    // Without flag 8 the glyph is appended and swapped into place, so of the existing glyphs just
    // the one at the position gets a new index. With 10 glyphs and position 3, the new glyph goes
    // in at 10, then takes 3, and the old glyph 3 moves to 10.
    const int32_t n = AppendGlyph(glyph);
    SwapGlyphs(n, position);
    SlotCell(n) = static_cast<uint32_t>(n);
    ++lastSlot;
    return position;
}

// Removes the selected slots from first to last and deletes the glyphs that lose their last use.
// It works in phases: count uses, take codes from glyphs, edit the map, build the old-to-new index
// table, and then apply that table to the references, lists, maps and host.
void FONT::RemoveSlotRange(int32_t first, int32_t last, const uint32_t* selection)
{
    SetModified(1);
    DropNameIndex();
    const bool codes = mapMode == kMapCodeRange || mapMode == kMapCodeTable;
    const int32_t n = GetGlyphCount();
    // Counts how many slot removals a glyph survives. In the code modes a glyph with three codes
    // starts at 3, so removing two of its slots keeps it and the third deletes it. In the other
    // modes one removed slot is enough.
    std::vector<int32_t> use(static_cast<size_t>(n), 1);
    if (codes)
        for (int32_t i = 0; i < n; ++i)
            if (const GLYPH* g = glyphs[static_cast<size_t>(i)])
                use[static_cast<size_t>(i)] = std::max(g->GetUnicodeCount(), 1);
    first = std::max(first, 0);
    last = std::min(last, lastSlot);
    // Slots are collected first and removed later, so slot numbers stay stable while this loop
    // looks up glyphs and values.
    std::vector<int32_t> removedSlots;
    for (int32_t s = first; s <= last; ++s) {
        if (!Selected(selection, s))
            continue;
        const int32_t g = GlyphForSlot(s);
        GLYPH* glyph = GetGlyph(g);
        removedSlots.push_back(s);
        // A slot without a glyph is still removed from the map; there is just no use to count
        // down.
        if (!glyph)
            continue;
        // The code is taken off only while another use remains. At the last use the glyph itself
        // goes, and its code with it.
        if (codes && use[static_cast<size_t>(g)] > 1) {
            const uint32_t v = GetSlotValue(s);
            // A slot that names its glyph by index, or whose code the glyph lacks, gives -1, and
            // then the glyph's first code is dropped instead.
            int32_t pos = v < kGlyphValueBase && !IsNoCode(v) ? glyph->FindUnicode(static_cast<int32_t>(v)) : -1;
            glyph->RemoveUnicode(pos >= 0 ? pos : 0);
        }
        --use[static_cast<size_t>(g)];
    }
    // The removed slots leave the map: a code slot forgets its code, slots
    // below the slot count become empty, later ones go.
    for (auto it = removedSlots.rbegin(); it != removedSlots.rend(); ++it) {
        const uint32_t v = GetSlotValue(*it);
        if (codes && v < kGlyphValueBase && !IsNoCode(v))
            SetUnicodeTableEntry(static_cast<int32_t>(v), -1);
        if (*it < slotCount)
            SlotCell(*it) = kEmptySlot;
        else
            RemoveSlotAt(*it);
    }
    // Maps each old index to its new one, with -1 for glyphs that go. Null entries get -1 too and
    // are squeezed out. With four glyphs of which glyph 1 goes, the table is 0, -1, 1, 2.
    renumberTable.assign(static_cast<size_t>(n), -1);
    int32_t next = 0;
    for (int32_t i = 0; i < n; ++i)
        if (glyphs[static_cast<size_t>(i)] && use[static_cast<size_t>(i)] > 0)
            renumberTable[static_cast<size_t>(i)] = next++;
    // While this is set, RemoveGlyphAtSlot with flag 4 translates old indexes through the table,
    // and RemoveGlyphSelection resets and updates it.
    renumbering = true;
    // Survivors alone are rewritten, and before the array is compacted, because both this loop and
    // the table go by old indexes.
    for (int32_t i = 0; i < n; ++i)
        if (GLYPH* g = glyphs[static_cast<size_t>(i)]; g && renumberTable[static_cast<size_t>(i)] >= 0)
            RenumberGlyphReferences(*g, renumberTable.data(), n);
    RemapGlyphIndexList(renumberTable.data(), n);
    std::vector<GLYPH*> kept;
    for (int32_t i = 0; i < n; ++i) {
        GLYPH* g = glyphs[static_cast<size_t>(i)];
        if (renumberTable[static_cast<size_t>(i)] >= 0)
            kept.push_back(g);
        else
            delete g;
    }
    glyphs = std::move(kept);
    glyphs.shrink_to_fit();
    // Needs the compacted array in place, since glyph-order mode rebuilds the map from the font
    // instead of translating it. The table must live until the host has been told.
    RenumberCodeMaps();
    OnGlyphsRenumbered(renumberTable.data());
    ReportRenumberedMoves();
    renumberTable.clear();
    renumbering = false;
}

// Applies renumberTable to the slot map and code tables after glyphs were dropped. A map that is
// not valid is left alone.
void FONT::RenumberCodeMaps()
{
    const int32_t n = static_cast<int32_t>(renumberTable.size());
    // An index outside the table passes through unchanged, unlike in RemapGlyphIndexList, which
    // drops it.
    auto map = [&](int32_t g) { return g >= 0 && g < n ? renumberTable[static_cast<size_t>(g)] : g; };
    if (!mapValid)
        return;
    if (mapMode == kMapGlyphOrder) {
        MapGlyphOrder();
        return;
    }
    if (mapMode == kMapCodeRange || mapMode == kMapCodeTable) {
        // 0xFFFF marks a code without a glyph. It is skipped on reading and written for glyphs
        // that are gone.
        for (uint16_t& cell : unicodeTable)
            if (cell != 0xFFFF) {
                const int32_t t = map(cell);
                cell = t < 0 ? 0xFFFF : static_cast<uint16_t>(t);
            }
        // Pairs of removed glyphs first get the value -1 and are erased together afterwards, so
        // the list is not changed while it is walked.
        for (CODEPAIR& p : codePairs)
            p.value = map(p.value);
        std::erase_if(codePairs, [](const CODEPAIR& p) { return p.value < 0; });
    }
    // Goes downwards because RemoveSlotAt takes slots out of the range being walked. Slots below
    // slotCount are a fixed part of the map: they are emptied, not removed.
    for (int32_t s = std::min<int32_t>(lastSlot, static_cast<int32_t>(slotMap.size()) - 1); s >= 0; --s) {
        uint32_t& v = slotMap[static_cast<size_t>(s)];
        // In encoding mode each non-empty value is a glyph index. In the code modes a value below
        // kGlyphValueBase is a code, which renumbering must not touch.
        const bool glyphValue = mapMode == kMapEncoding ? !IsNoCode(v) : v >= kGlyphValueBase && !IsNoCode(v);
        if (!glyphValue)
            continue;
        const int32_t g = mapMode == kMapEncoding ? static_cast<int32_t>(v) : static_cast<int32_t>(v - kGlyphValueBase);
        const int32_t t = map(g);
        if (t >= 0)
            v = mapMode == kMapEncoding ? static_cast<uint32_t>(t) : kGlyphValueBase + static_cast<uint32_t>(t);
        else if (s < slotCount)
            v = kEmptySlot;
        else
            RemoveSlotAt(s);
    }
    // Code slots whose code no glyph holds any more show nothing.
    if (mapMode == kMapCodeRange || mapMode == kMapCodeTable)
        for (int32_t s = std::min<int32_t>(lastSlot, static_cast<int32_t>(slotMap.size()) - 1); s >= slotCount; --s) {
            const uint32_t v = slotMap[static_cast<size_t>(s)];
            if (v < kGlyphValueBase && GlyphForCode(v) < 0)
                RemoveSlotAt(s);
        }
}

// Does the same translation without moving a slot: a removed glyph's slot becomes empty even at or
// above slotCount, so lastSlot stays right. Slot values are read as in the code modes, and mapMode
// is not consulted.
void FONT::RenumberCodeMapsInPlace()
{
    const int32_t n = static_cast<int32_t>(renumberTable.size());
    auto map = [&](int32_t g) { return g >= 0 && g < n ? renumberTable[static_cast<size_t>(g)] : g; };
    for (uint16_t& cell : unicodeTable)
        if (cell != 0xFFFF) {
            const int32_t t = map(cell);
            cell = t < 0 ? 0xFFFF : static_cast<uint16_t>(t);
        }
    for (CODEPAIR& p : codePairs)
        p.value = map(p.value);
    std::erase_if(codePairs, [](const CODEPAIR& p) { return p.value < 0; });
    for (int32_t s = 0; s <= lastSlot && static_cast<size_t>(s) < slotMap.size(); ++s) {
        uint32_t& v = slotMap[static_cast<size_t>(s)];
        if (v < kGlyphValueBase || IsNoCode(v))
            continue;
        const int32_t t = map(static_cast<int32_t>(v - kGlyphValueBase));
        v = t < 0 ? kEmptySlot : kGlyphValueBase + static_cast<uint32_t>(t);
    }
}

// Tells the host of each index that changed; a removed glyph is reported as a move to -1. A table
// of 0, -1, 1 reports 1 to -1 and 2 to 1. It must run before renumberTable is cleared.
void FONT::ReportRenumberedMoves()
{
    for (size_t g = 0; g < renumberTable.size(); ++g)
        if (renumberTable[g] != static_cast<int32_t>(g))
            OnGlyphMoved(static_cast<int32_t>(g), renumberTable[g]);
}

// Deletes the glyph shown in a slot. Flag 0x80 leaves the slot map as it is, for a caller that
// keeps the map itself.
void FONT::RemoveGlyphAtSlot(int32_t slot, int32_t flags)
{
    int32_t g = GlyphForSlot(slot);
    if (g < 0)
        return;
    // With flag 4 during a renumbering, the slot still yields an old index, which the table turns
    // into the present one. A glyph already removed comes out as -1 and is caught by the next
    // test.
    if ((flags & 4) && renumbering)
        g = g < static_cast<int32_t>(renumberTable.size()) ? renumberTable[static_cast<size_t>(g)] : g;
    if (g < 0 || g >= GetGlyphCount())
        return;
    DeleteGlyphs(g, g);
    if (!(flags & 0x80))
        MapGlyphDeleted(g, 0);
}

// Drops the null entries of the glyph array. The result is 1 or 0 for whether there were some, not
// how many.
int32_t FONT::RemoveEmptyGlyphs()
{
    int32_t removed = 0;
    for (int32_t i = 0; i < GetGlyphCount();) {
        // The index stays put after a deletion, because the next glyph has slid into this
        // position.
        if (!glyphs[static_cast<size_t>(i)]) {
            DeleteGlyphs(i, i);
            removed = 1;
        } else {
            ++i;
        }
    }
    return removed;
}

// Copies the other font's glyphs into this one in two passes: the first settles clashes and
// assigns indexes, the second translates references and scales. Flag 1 skips the clash checks, 2
// marks glyphs, 4 skips a glyph whose name is taken, 0x20 overwrites the existing glyph, 8 makes
// the imported glyph give way, and 0x10 the existing one.
void FONT::ImportGlyphs(const FONT& other, int32_t flags)
{
    // Importing a font into itself would append to the same array that the loop is walking.
    if (&other == this)
        return;
    if (flags & 2)
        for (GLYPH* g : glyphs)
            if (g)
                g->mark = 0;
    // The glyph of this font that uses each code before the import (the first).
    std::unordered_map<int32_t, int32_t> codeHolder;
    // Filled before the import and not updated, so a code shared by two imported glyphs is no
    // clash. emplace keeps the first holder of a code and ignores later ones.
    if (!(flags & 1))
        for (int32_t i = 0; i < GetGlyphCount(); ++i)
            if (const GLYPH* g = GetGlyph(i))
                for (int32_t k = 0; k < g->GetUnicodeCount(); ++k)
                    codeHolder.emplace(g->GetUnicode(k), i);
    // Maps the other font's indexes to this font's; -1 means the glyph did not come along.
    std::vector<int32_t> newIndex(static_cast<size_t>(other.GetGlyphCount()), -1);
    std::vector<int32_t> taken; // glyphs that received an imported glyph's content
    for (int32_t i = 0; i < other.GetGlyphCount(); ++i) {
        const GLYPH* source = other.GetGlyph(i);
        if (!source)
            continue;
        auto copy = std::make_unique<GLYPH>(source);
        copy->classKeys.clear(); // class indexes of the other font
        if (flags & 2)
            copy->mark = kImportedMark;
        if (!(flags & 1)) {
            int32_t clash = -1;
            if (copy->name && FindGlyph(copy->name, clash, 0)) {
                GLYPH* existing = glyphs[static_cast<size_t>(clash)];
                if (flags & 2)
                    existing->mark = kClashingMark;
                // The flags are tested in a fixed order: skipping wins over overwriting, and
                // overwriting wins over renaming.
                if (flags & 4)
                    continue;
                if (flags & 0x20) {
                    // The existing glyph keeps its index and takes the new content, so references
                    // to it in this font stay valid.
                    existing->Assign(*copy);
                    existing->changed = 1;
                    newIndex[static_cast<size_t>(i)] = clash;
                    taken.push_back(clash);
                    continue;
                }
                // The imported glyph yields first; the existing one only
                // while the clash stands.
                std::string unique;
                if (flags & 8) {
                    MakeUniqueName(copy->name, unique);
                    copy->SetName(unique.c_str(), 1);
                } else if (flags & 0x10) {
                    MakeUniqueName(copy->name, unique);
                    existing->SetName(unique.c_str(), 1);
                }
                DropNameIndex();
            }
            // Walks backwards, because removing code k shifts the codes after it.
            for (int32_t k = copy->GetUnicodeCount() - 1; k >= 0; --k) {
                const auto holder = codeHolder.find(copy->GetUnicode(k));
                if (holder == codeHolder.end())
                    continue;
                if (flags & 8) {
                    copy->RemoveUnicode(k);
                } else if (flags & 0x10) {
                    GLYPH* h = GetGlyph(holder->second);
                    // The holder may already have lost this code to an earlier imported glyph, so
                    // the lookup can fail and then nothing is removed.
                    const int32_t at = h ? h->FindUnicode(holder->first) : -1;
                    if (at >= 0)
                        h->RemoveUnicode(at);
                }
            }
        }
        newIndex[static_cast<size_t>(i)] = AppendGlyph(copy.get());
        taken.push_back(newIndex[static_cast<size_t>(i)]);
        copy.release();
    }
    // When overwriting, two source glyphs can land on the same existing glyph. Without duplicates
    // removed, its references would be translated twice and its outline scaled twice.
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    const GLYPHLIST sourceGlyphs(other.glyphs);
    // This has to be a separate pass: a composite can refer to a glyph that comes later in the
    // other font, whose new index is unknown until the first loop ends.
    for (int32_t a : taken) {
        GLYPH* g = glyphs[static_cast<size_t>(a)];
        g->FreeTrueTypeData();
        // A composite whose parts did not all come along keeps its look
        // as outline, taken from the other font's glyphs.
        bool missing = false;
        if (g->components)
            for (const COMPONENT& c : *g->components)
                if (c.glyph < 0 || c.glyph >= static_cast<int32_t>(newIndex.size()) ||
                    newIndex[static_cast<size_t>(c.glyph)] < 0)
                    missing = true;
        // Decomposing comes before the remapping, while component indexes still refer to the other
        // font's glyphs.
        if (missing)
            g->DecomposeComponents(sourceGlyphs, 7);
        g->RemapGlyphReferences(newIndex.data(), static_cast<int32_t>(newIndex.size()), sourceGlyphs, 0);
        if (other.info.unitsPerEm != info.unitsPerEm && other.info.unitsPerEm != 0) {
            // Going from 2048 to 1000 units per em gives f = 0.48828125, so a coordinate of 1024
            // becomes 500. A source value of 0 skips scaling and avoids the division by zero.
            const double f = static_cast<double>(info.unitsPerEm) / other.info.unitsPerEm;
            g->ClearHinting();
            for (int32_t m = 0; m < g->masters; ++m)
                g->ScaleMaster(m, f, f, SPOINT{0, 0}, 1 | 2 | 4);
        }
    }
    DropNameIndex();
    SetModified(1);
}

// Wraps around: with 10 glyphs the one before 0 is 9, and in NextGlyphIndex the one after 9 is 0.
int32_t FONT::PreviousGlyphIndex(int32_t i) const { return i == 0 ? GetGlyphCount() - 1 : i - 1; }

int32_t FONT::NextGlyphIndex(int32_t i) const { return i == GetGlyphCount() - 1 ? 0 : i + 1; }

// Follows the removal of the glyphs first to last, both included. With first = 3 and last = 5, an
// entry 4 is dropped and an entry 8 becomes 5.
void FONT::AdjustGlyphIndexList(int32_t first, int32_t last)
{
    if (last < first)
        return;
    const int32_t removed = last - first + 1;
    std::erase_if(glyphIndexList, [&](int32_t v) { return v >= first && v <= last; });
    for (int32_t& v : glyphIndexList)
        if (v > last)
            v -= removed;
}

// Translates the list through an old-to-new table of n entries. Entries the table marks -1 and
// entries outside it are both dropped.
void FONT::RemapGlyphIndexList(const int32_t* table, int32_t n)
{
    for (int32_t& v : glyphIndexList)
        v = v >= 0 && v < n ? table[v] : -1;
    std::erase_if(glyphIndexList, [](int32_t v) { return v < 0; });
}

// Deletes the glyphs first to last, both included, after clamping the range to the array; an empty
// range does nothing. It mends the index list and the references between glyphs, but leaves the
// slot map to its callers.
void FONT::DeleteGlyphs(int32_t first, int32_t last)
{
    first = std::max(first, 0);
    last = std::min(last, GetGlyphCount() - 1);
    if (last < first)
        return;
    AdjustGlyphIndexList(first, last);
    DropNameIndex();
    // Must run before the glyphs are freed and the array closes up, since first and last are old
    // indexes.
    for (GLYPH* g : glyphs)
        if (g)
            AdjustForRemovedGlyphs(*g, first, last);
    for (int32_t i = first; i <= last; ++i)
        if (GLYPH* g = glyphs[static_cast<size_t>(i)]) {
            // The host hears of the deletion while the glyph still exists and the indexes are
            // unchanged.
            OnGlyphDeleted(i);
            delete g;
            glyphs[static_cast<size_t>(i)] = nullptr;
        }
    glyphs.erase(glyphs.begin() + first, glyphs.begin() + last + 1);
    glyphs.shrink_to_fit();
}

// Deletes the selected glyphs of a range and returns the last slot afterwards, or 0 if the clamped
// range is empty.
int32_t FONT::RemoveGlyphSelection(int32_t first, int32_t last, const uint32_t* bits, int32_t flags)
{
    (void)flags;
    SetModified(1);
    if (renumbering)
        ResetRenumberTable();
    first = std::max(first, 0);
    last = std::min(last, GetGlyphCount() - 1);
    if (last < first)
        return 0;
    int32_t count = 0;
    for (int32_t i = first; i <= last; ++i) {
        if (!Selected(bits, i))
            continue;
        // Keeps the old-to-new table in step. From 0, 1, 2, 3 with glyphs 1 and 2 selected, the
        // first step gives 0, -1, 1, 2 and the second 0, -1, -1, 1.
        if (renumbering && static_cast<size_t>(i) < renumberTable.size()) {
            renumberTable[static_cast<size_t>(i)] = -1;
            for (size_t k = static_cast<size_t>(i) + 1; k < renumberTable.size(); ++k)
                if (renumberTable[k] >= 0)
                    --renumberTable[k];
        }
        ++count;
    }
    // Here a is the original index that the selection bits go by, and p is where that glyph is
    // now. After a deletion p stays, because the next glyph moves into its place.
    int32_t p = first;
    for (int32_t a = first; a <= last; ++a) {
        if (Selected(bits, a)) {
            DeleteGlyphs(p, p);
            if (mapMode == kMapGlyphOrder)
                MapGlyphDeleted(p, 0);
        } else {
            ++p;
        }
    }
    if (mapMode != kMapGlyphOrder)
        lastSlot -= count;
    return lastSlot;
}

// order[k] is the old index of the glyph that ends up at k. A null order, a wrong length or an
// order that is no permutation returns before the font is changed.
void FONT::ReorderGlyphs(const int32_t* order, int32_t n)
{
    if (!order || n != GetGlyphCount())
        return;
    // Only a permutation: anything else would lose or duplicate glyphs.
    std::vector<int32_t> inverse(static_cast<size_t>(n), -1);
    for (int32_t k = 0; k < n; ++k) {
        // An entry of inverse that is already set means the same glyph was named twice. With n
        // entries, no repeats and all in range, no glyph can be missing.
        if (order[k] < 0 || order[k] >= n || inverse[static_cast<size_t>(order[k])] >= 0)
            return;
        // References need the opposite direction, old to new. The order 2, 0, 1 gives the inverse
        // 1, 2, 0: old glyph 0 is now at 1.
        inverse[static_cast<size_t>(order[k])] = k;
    }
    DropNameIndex();
    for (int32_t& v : glyphIndexList)
        if (v >= 0 && v < n)
            v = inverse[static_cast<size_t>(v)];
    for (GLYPH* g : glyphs)
        if (g)
            RenumberGlyphReferences(*g, inverse.data(), n);
    if (mapValid) {
        if (mapMode == kMapEncoding) {
            for (int32_t s = 0; s <= lastSlot && static_cast<size_t>(s) < slotMap.size(); ++s) {
                uint32_t& v = slotMap[static_cast<size_t>(s)];
                // Empty slots and values beyond the glyph count stay as they are; the range test
                // also keeps the table lookup within bounds.
                if (!IsNoCode(v) && v < static_cast<uint32_t>(n))
                    v = static_cast<uint32_t>(inverse[v]);
            }
        } else if (mapMode == kMapCodeRange || mapMode == kMapCodeTable) {
            for (uint16_t& cell : unicodeTable)
                if (cell != 0xFFFF && cell < n)
                    cell = static_cast<uint16_t>(inverse[cell]);
            for (CODEPAIR& p : codePairs)
                if (p.value >= 0 && p.value < n)
                    p.value = inverse[static_cast<size_t>(p.value)];
            for (uint32_t& v : slotMap)
                if (v >= kGlyphValueBase && !IsNoCode(v) && v - kGlyphValueBase < static_cast<uint32_t>(n))
                    v = kGlyphValueBase + static_cast<uint32_t>(inverse[v - kGlyphValueBase]);
        }
    }
    // Pointers are gathered into a second array because writing them in place would overwrite
    // glyphs not yet moved. Ownership passes along and no glyph is copied.
    std::vector<GLYPH*> reordered(static_cast<size_t>(n), nullptr);
    for (int32_t k = 0; k < n; ++k)
        if (order[k] >= 0 && order[k] < n)
            reordered[static_cast<size_t>(k)] = glyphs[static_cast<size_t>(order[k])];
    glyphs = std::move(reordered);
}
