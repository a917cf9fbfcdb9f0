// Editing the slot view: clearing slots, taking a slot's code away, moving a
// slot's glyph to another slot, renaming glyphs, and the name a slot shows.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"

namespace
{

// A null bit array selects every slot.
bool Selected(const uint32_t* bits, int32_t i) { return !bits || ((bits[i / 32] >> (i % 32)) & 1u); }

// In the code modes a slot cell holds a character code, an empty mark or kGlyphValueBase plus a
// glyph index. Only the first passes this test.
bool IsRealCode(uint32_t c) { return c != 0xFFFFu && c != 0xFFFFFFFFu && c < FONT::kGlyphValueBase; }

// old index -> current index while glyphs are deleted one by one
void MarkDeleted(std::vector<int32_t>& table, int32_t old)
{
    // An entry already marked is left alone, because a second pass would lower the later entries
    // again. Deleting 1 from 0 1 2 3 gives 0 -1 1 2.
    if (old < 0 || static_cast<size_t>(old) >= table.size() || table[static_cast<size_t>(old)] < 0)
        return;
    table[static_cast<size_t>(old)] = -1;
    for (size_t k = static_cast<size_t>(old) + 1; k < table.size(); ++k)
        if (table[k] >= 0)
            --table[k];
}

// Reverses the table by search. In 0 -1 1 2 the current index 1 belongs to old index 2. Current
// indexes of remaining glyphs are distinct, so the first match is the only one.
int32_t OldIndexOf(const std::vector<int32_t>& table, int32_t current)
{
    for (size_t k = 0; k < table.size(); ++k)
        if (table[k] == current)
            return static_cast<int32_t>(k);
    return -1;
}

// Accepts an underscore followed by digits only: "_12" passes, "_" and "_a1" do not. GetSlotName
// shows no name for such entries.
bool IsGeneratedSlotName(const char* name)
{
    if (!name || name[0] != '_' || !name[1])
        return false;
    for (const char* p = name + 1; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

} // namespace

void FONT::ClearSlots(int32_t first, int32_t last, const uint32_t* selection, int32_t flags)
{
    if (mapMode == kMapCodeRange || mapMode == kMapCodeTable) {
        ClearCodeSlots(first, last, selection, flags);
        return;
    }
    if (mapMode == kMapGlyphOrder) {
        RemoveGlyphSelection(first, last, selection, flags);
        return;
    }
    ResetRenumberTable();
    SetModified(1);
    first = std::max(first, 0);
    last = std::min(last, lastSlot);
    // With 0x80 the slot map keeps the old indexes; they go through the table.
    const bool stale = flags & 0x80;
    // s is the position in the map now, number the position before anything was taken out, which
    // is what the selection bits refer to. If slot 5 goes, old slot 6 moves to 5 and is tested
    // there with bit 6.
    for (int32_t s = first, number = first; s <= last; ++number) {
        bool removed = false;
        if (Selected(selection, number)) {
            const int32_t i = GlyphForSlot(s);
            int32_t e = i;
            if (stale)
                e = i >= 0 && static_cast<size_t>(i) < renumberTable.size() ? renumberTable[static_cast<size_t>(i)] : -1;
            // With stale indexes, a second slot showing a glyph already deleted gets -1 from the
            // table and is passed over.
            if (i >= 0 && e >= 0 && GetGlyph(e)) {
                // The table is keyed by old index. A stale map gives that directly; a map kept up
                // to date gives the current index, which has to be traced back.
                const int32_t old = stale ? i : OldIndexOf(renumberTable, e);
                DeleteGlyphs(e, e);
                if (!stale)
                    MapGlyphDeleted(e, 0);
                MarkDeleted(renumberTable, old);
                // A slot past the slot count goes (MapGlyphDeleted took it out already).
                if (s >= slotCount) {
                    if (stale)
                        RemoveSlotAt(s);
                    removed = true;
                }
            }
        }
        if (removed)
            --last;
        else
            ++s;
    }
    // The table serves this one operation. Once it is cleared, RenumberedIndex gives -1 again.
    renumberTable.clear();
    renumbering = false;
}

void FONT::ClearCodeSlots(int32_t first, int32_t last, const uint32_t* selection, int32_t flags)
{
    SetModified(1);
    ResetRenumberTable();
    first = std::max(first, 0);
    last = std::min(last, lastSlot);
    const bool stale = flags & 0x80;
    // This pass runs before anything is removed, so slot numbers, selection bits and glyph indexes
    // still agree. It marks glyphs with at most one code, since those with more can outlive the
    // loss of one.
    for (int32_t s = first; s <= last; ++s)
        if (Selected(selection, s))
            if (const GLYPH* g = GlyphAtSlot(s); g && g->GetUnicodeCount() <= 1)
                MarkDeleted(renumberTable, GlyphForSlot(s));
    // live follows the deletions as they really happen in the loop below, apart from
    // renumberTable, which was marked in advance.
    std::vector<int32_t> live(glyphs.size());
    for (size_t k = 0; k < live.size(); ++k)
        live[k] = static_cast<int32_t>(k);
    for (int32_t s = first, number = first; s <= last; ++number) {
        bool removed = false;
        if (Selected(selection, number) && GlyphAtSlot(s)) {
            const int32_t i = GlyphForSlot(s);
            // The value is read before ReleaseSlotCode, because it is needed afterwards to clear
            // the code's table entry when the glyph stays.
            const uint32_t v = GetSlotValue(s);
            if (ReleaseSlotCode(s)) {
                const int32_t e = stale ? (static_cast<size_t>(i) < live.size() ? live[static_cast<size_t>(i)] : -1) : i;
                if (e >= 0 && GetGlyph(e)) {
                    DeleteGlyphs(e, e);
                    MarkDeleted(live, stale ? i : OldIndexOf(live, e));
                    if (!stale) {
                        const int32_t before = lastSlot;
                        MapGlyphDeleted(e, 0);
                        // MapGlyphDeleted may take the slot out itself. A smaller lastSlot shows
                        // that it did, and s must then stay where it is to avoid skipping the next
                        // slot.
                        removed = s >= slotCount && lastSlot < before;
                    } else if (s >= slotCount) {
                        RemoveSlotAt(s);
                        removed = true;
                    }
                }
            } else {
                if (IsRealCode(v))
                    SetUnicodeTableEntry(static_cast<int32_t>(v), -1);
                // Only slots past slotCount can be taken out. One below it is emptied instead, so
                // the slots after it keep their positions.
                if ((flags & 0x02) && s >= slotCount) {
                    RemoveSlotAt(s);
                    removed = true;
                } else {
                    SlotCell(s) = kEmptySlot;
                }
            }
        }
        if (removed)
            --last;
        else
            ++s;
    }
    renumberTable.clear();
    renumbering = false;
}

// Takes the code away from the glyph but keeps the glyph in the font. Returns the glyph's index,
// or -1 when the slot shows none.
int32_t FONT::DetachSlot(int32_t slot)
{
    if (slot < 0 || slot > lastSlot)
        return -1;
    const int32_t g = GlyphForSlot(slot);
    GLYPH* glyph = GetGlyph(g);
    if (!glyph)
        return -1;
    SetModified(1);
    const bool codes = mapMode == kMapCodeRange || mapMode == kMapCodeTable;
    const uint32_t v = GetSlotValue(slot);
    int32_t code = -1;
    // In the code modes the code is the slot's own value. Otherwise it is looked up from the name
    // the encoding gives the slot.
    if (codes)
        code = IsRealCode(v) ? static_cast<int32_t>(v) : -1;
    else if (encoding && slot < slotCount && encoding->GetName(slot) && GlobalNameTable)
        code = GlobalNameTable->UnicodeForName(encoding->GetName(slot));
    if (code >= 0 && code != 0xFFFF) {
        const int32_t p = glyph->FindUnicode(code);
        if (p >= 0)
            glyph->RemoveUnicode(p);
        // The table entry is cleared only if it leads to this glyph, so another glyph with the
        // same code keeps its entry.
        if (codes && GlyphForCode(static_cast<uint32_t>(code)) == g)
            SetUnicodeTableEntry(code, -1);
    }
    if (slot >= slotCount) {
        // The slot stays, showing the glyph without the code.
        if (codes && IsRealCode(v))
            SlotCell(slot) = kGlyphValueBase + static_cast<uint32_t>(g);
        return g;
    }
    if (codes && IsRealCode(v))
        SetUnicodeTableEntry(static_cast<int32_t>(v), -1);
    // The cell is emptied before the search below, which would otherwise find this very slot and
    // leave the glyph unlisted.
    SlotCell(slot) = kEmptySlot;
    // A glyph no slot shows any more is listed at the end.
    if (SlotOfGlyph(g) < 0)
        AppendTailSlot(codes ? kGlyphValueBase + static_cast<uint32_t>(g) : static_cast<uint32_t>(g));
    return g;
}

// Flag 0x01 lets names change, 0x40 makes the encoding take the glyph's name instead of the
// reverse, 0x08 deletes the glyph at the target instead of moving it to the end, and 0x02 clears
// an emptied slot past slotCount through ClearMapSlot. Returns 0 when nothing can be moved.
int32_t FONT::MoveSlot(int32_t from, int32_t to, int32_t flags)
{
    if (mapMode == kMapCodeRange || mapMode == kMapCodeTable)
        return MoveCodeSlot(from, to, flags);
    if (from == to)
        return 1;
    if (mapMode == kMapGlyphOrder)
        return MoveGlyph(from, to);
    if (!encoding || from < 0 || to < 0 || to > 10000000)
        return 0;
    const int32_t S = GlyphForSlot(from);
    const int32_t D = GlyphForSlot(to);
    GLYPH* sg = GetGlyph(S);
    GLYPH* dg = GetGlyph(D);
    if ((!sg && !dg) || (S == D))
        return 0;
    SetModified(1);
    std::string name;
    auto emptyFrom = [&]() {
        if ((flags & 0x02) && from >= slotCount)
            ClearMapSlot(from);
        else
            SlotCell(from) = kEmptySlot;
    };
    // S takes a name that may be held by another glyph: that one yields a unique variant.
    auto giveName = [&](GLYPH* g, const char* newName) {
        int32_t other = -1;
        if (!newName || (g->name && std::strcmp(g->name, newName) == 0))
            return;
        std::string copy = newName;
        // Two glyphs must not end with one name, so the present holder is renamed first. The name
        // index is dropped after each rename, so later searches do not rely on old names.
        if (FindGlyph(copy.c_str(), other, 0) && glyphs[static_cast<size_t>(other)] != g) {
            MakeUniqueName(copy.c_str(), name);
            glyphs[static_cast<size_t>(other)]->SetName(name.c_str(), 1);
            DropNameIndex();
        }
        g->SetName(copy.c_str(), 1);
        DropNameIndex();
    };
    auto nameFor = [&](const char* targetName) {
        // Between two slots past slotCount no name changes, since neither has a place in the
        // encoding.
        if (!(flags & 0x01) || (from >= slotCount && to >= slotCount))
            return;
        if (to < slotCount) {
            if (flags & 0x40) {
                // The encoding follows the glyph here: the target entry takes the glyph's name,
                // and the source entry gets a formatted slot name so that both do not carry the
                // same one.
                encoding->SetName(to, sg->name);
                if (from < slotCount) {
                    char buf[16];
                    encoding->SetName(from, FormatSlotName(buf, from));
                }
            } else {
                giveName(sg, targetName);
            }
        } else {
            MakeUniqueGlyphName(to, name, 0);
            sg->SetName(name.c_str(), 1);
            DropNameIndex();
        }
    };
    if (sg && !dg) {
        nameFor(to < slotCount ? encoding->GetName(to) : nullptr);
        SlotCell(to) = static_cast<uint32_t>(S);
        lastSlot = std::max(lastSlot, to);
        emptyFrom();
    } else if (dg && !sg) {
        // The source is empty, so there is nothing to put in the target. Its glyph is removed with
        // 0x08, or else renamed and listed at the end if the slot lies below slotCount.
        if (flags & 0x08) {
            RemoveSlotRange(to, to, nullptr);
        } else if (to < slotCount) {
            MakeUniqueName(dg->name, name);
            dg->SetName(name.c_str(), 1);
            DropNameIndex();
            AppendTailSlot(static_cast<uint32_t>(D));
            SlotCell(to) = kEmptySlot;
        }
    } else {
        // The name is copied because dg is deleted or renamed below, while its old name is still
        // wanted for sg.
        const std::string dName = dg->name ? dg->name : "";
        if (flags & 0x08) {
            const int32_t n = GetGlyphCount();
            std::vector<int32_t> table(static_cast<size_t>(n));
            // Maps each old index to the new one. With 4 glyphs and D = 2 the table is 0 1 -1 2,
            // so an S of 3 becomes 2.
            for (int32_t k = 0; k < n; ++k)
                table[static_cast<size_t>(k)] = k < D ? k : k == D ? -1 : k - 1;
            DeleteGlyphs(D, D);
            const int32_t newS = S > D ? S - 1 : S;
            // The cells hold plain glyph indexes in this mode, so each one above D drops by one
            // and every slot that showed D is emptied.
            for (int32_t s = 0; s <= lastSlot && static_cast<size_t>(s) < slotMap.size(); ++s) {
                uint32_t& v = slotMap[static_cast<size_t>(s)];
                if (v == 0xFFFFu || v == 0xFFFFFFFFu)
                    continue;
                const int32_t g = static_cast<int32_t>(v);
                v = g == D ? kEmptySlot : static_cast<uint32_t>(g > D ? g - 1 : g);
            }
            // D is gone by now, so its name is free for sg.
            if (flags & 0x01)
                nameFor((flags & 0x40) ? nullptr : dName.c_str());
            SlotCell(to) = static_cast<uint32_t>(newS);
            lastSlot = std::max(lastSlot, to);
            emptyFrom();
            glyphs[static_cast<size_t>(newS)]->changed = 1;
            // Moves are reported last, when the glyph list and the slot map agree again. Unchanged
            // indexes are left out, and the deleted glyph is reported as -1.
            for (int32_t k = 0; k < n; ++k)
                if (table[static_cast<size_t>(k)] != k)
                    OnGlyphMoved(k, table[static_cast<size_t>(k)]);
        } else {
            // D gives up its name before sg asks for it, and is listed at the end before its cell
            // is overwritten.
            MakeUniqueName(dName.c_str(), name);
            dg->SetName(name.c_str(), 1);
            DropNameIndex();
            AppendTailSlot(static_cast<uint32_t>(D));
            if (flags & 0x01)
                nameFor((flags & 0x40) ? nullptr : dName.c_str());
            SlotCell(to) = static_cast<uint32_t>(S);
            emptyFrom();
        }
    }
    lastSlot = std::max(lastSlot, std::min(to, static_cast<int32_t>(slotMap.size()) - 1));
    return 1;
}

// Moves the code along with the slot: the glyph from the source loses its old code and takes that
// of the target. Flag 0x20 keeps the old code and adds the new one. Flag 0x08 deletes the target's
// glyph if releasing the slot's code allows it.
int32_t FONT::MoveCodeSlot(int32_t from, int32_t to, int32_t flags)
{
    if (from == to)
        return 1;
    if (from < 0 || to < 0 || to > 10000000)
        return 0;
    const uint32_t fv = GetSlotValue(from);
    const uint32_t tv = GetSlotValue(to);
    const int32_t cf = IsRealCode(fv) ? static_cast<int32_t>(fv) : -1;
    const int32_t ct = IsRealCode(tv) ? static_cast<int32_t>(tv) : -1;
    int32_t S = GlyphForSlot(from);
    const int32_t D = GlyphForSlot(to);
    GLYPH* sg = GetGlyph(S);
    GLYPH* dg = GetGlyph(D);
    if (!sg && !dg)
        return 0;
    SetModified(1);
    auto loseCode = [&](GLYPH* g, int32_t code) {
        if (code < 0)
            return;
        const int32_t p = g->FindUnicode(code);
        if (p >= 0)
            g->RemoveUnicode(p);
    };
    auto releaseFrom = [&]() {
        loseCode(sg, cf);
        if (cf >= 0)
            SetUnicodeTableEntry(cf, -1);
        SlotCell(from) = kEmptySlot;
    };
    if (sg && !dg) {
        // An empty target cell can still stand for a code through its position, so CodeOfSlot is
        // asked next.
        int32_t c = ct >= 0 ? ct : CodeOfSlot(to);
        if (c == 0xFFFF)
            c = -1;
        // Keeping the source means adding a code to the glyph, which needs a target that has one.
        if ((flags & 0x20) && c < 0)
            return 0;
        // The old code is released before the new one is set. If both are the same code, the other
        // order would take away what was just given.
        if (!(flags & 0x20))
            releaseFrom();
        if (c < 0) {
            SlotCell(to) = kGlyphValueBase + static_cast<uint32_t>(S);
        } else {
            // A glyph that holds the code elsewhere gives it up.
            if (const int32_t h = FindGlyphByUnicode(c); h >= 0 && h != S)
                if (GLYPH* holder = GetGlyph(h)) {
                    loseCode(holder, c);
                    // Going backwards keeps a removal from shifting slots still to be checked. A
                    // slot removed before the target moves it as well: with to at 300, removing
                    // slot 290 makes it 299.
                    for (int32_t s = lastSlot; s >= slotCount; --s)
                        if (s != to && GetSlotValue(s) == static_cast<uint32_t>(c)) {
                            RemoveSlotAt(s);
                            if (s < to)
                                --to;
                        }
                    // A holder left with neither a code nor a slot is listed at the end by its
                    // glyph value, so it can still be reached.
                    if (SlotOfGlyph(h) < 0 && holder->GetUnicodeCount() == 0)
                        AppendTailSlot(kGlyphValueBase + static_cast<uint32_t>(h));
                }
            // The assignment is written in three places that must agree: the slot cell, the code
            // table and the glyph's own list.
            SlotCell(to) = static_cast<uint32_t>(c);
            SetUnicodeTableEntry(c, S);
            sg->AddUnicode(c);
        }
    } else if (dg && !sg) {
        if (flags & 0x08) {
            RemoveSlotRange(to, to, nullptr);
        } else {
            loseCode(dg, ct);
            if (ct >= 0)
                SetUnicodeTableEntry(ct, -1);
            SlotCell(to) = kEmptySlot;
            AppendTailSlot(kGlyphValueBase + static_cast<uint32_t>(D));
        }
    } else if (!(flags & 0x08)) {
        // Both facts are read before loseCode, which can change the count.
        const bool dHasCodes = dg->GetUnicodeCount() > 0;
        const int32_t dCodes = dg->GetUnicodeCount();
        loseCode(dg, ct);
        // With at most one code, D has no other code to be shown by and needs a slot at the end.
        if (dCodes <= 1)
            AppendTailSlot(kGlyphValueBase + static_cast<uint32_t>(D));
        if (ct < 0) {
            SlotCell(to) = kGlyphValueBase + static_cast<uint32_t>(S);
        } else {
            // The cell already holds ct, so only the table and the glyph's list need to change for
            // the slot to show S.
            SetUnicodeTableEntry(ct, S);
            if (dHasCodes)
                sg->AddUnicode(ct);
        }
        // Without a target code nothing was added to S, so the source is released even when 0x20
        // asks to keep it.
        if (ct < 0 || !(flags & 0x20))
            releaseFrom();
    } else {
        if (!(flags & 0x20)) {
            loseCode(sg, cf);
            sg->changed = 1;
        }
        const bool dHasCodes = dg->GetUnicodeCount() > 0;
        if (dHasCodes && ct >= 0)
            sg->AddUnicode(ct);
        // On true, D is deleted. Indexes above it drop by one, so the code maps and S go through
        // the table: with D = 3, an S of 7 becomes 6.
        if (ReleaseSlotCode(to)) {
            ResetRenumberTable();
            MarkDeleted(renumberTable, D);
            DeleteGlyphs(D, D);
            RenumberCodeMapsInPlace();
            S = renumberTable[static_cast<size_t>(S)];
        }
        if (ct < 0) {
            if (to <= lastSlot)
                SlotCell(to) = kGlyphValueBase + static_cast<uint32_t>(S);
            else
                AppendTailSlot(kGlyphValueBase + static_cast<uint32_t>(S));
        } else {
            SetUnicodeTableEntry(ct, S);
            // Releasing the target may have left no slot with this code, so the whole map is
            // searched and a slot added at the end if needed.
            bool shown = false;
            for (int32_t s = 0; s <= lastSlot && !shown; ++s)
                shown = GetSlotValue(s) == static_cast<uint32_t>(ct);
            if (!shown)
                AppendTailSlot(static_cast<uint32_t>(ct));
        }
        if (ct < 0 || !(flags & 0x20)) {
            if (cf >= 0 && GlyphForCode(static_cast<uint32_t>(cf)) == S)
                SetUnicodeTableEntry(cf, -1);
            // Slots may have shifted since the start, so the cell is emptied only if it still
            // holds the value read then.
            if (from <= lastSlot && GetSlotValue(from) == fv)
                SlotCell(from) = kEmptySlot;
        }
        // The moves are reported while the table is still filled and after the maps are settled.
        if (renumbering) {
            ReportRenumberedMoves();
            renumberTable.clear();
            renumbering = false;
        }
    }
    lastSlot = std::max(lastSlot, std::min(to, static_cast<int32_t>(slotMap.size()) - 1));
    SetModified(1);
    return 1;
}

int32_t FONT::RenameGlyph(int32_t glyph, const char* name)
{
    int32_t other = -1;
    GLYPH* g = GetGlyph(glyph);
    // A name held by any glyph is refused, so this method never takes a name from another glyph;
    // MoveSlot is the way to do that.
    if (!name || FindGlyph(name, other, 0) || !g || (g->name && std::strcmp(g->name, name) == 0))
        return 0;
    SetModified(1);
    // Only in this mode does a name decide the slot, so the other modes go straight to the rename.
    if (mapValid && encoding && mapMode == kMapEncoding) {
        int32_t b = SlotOfGlyph(glyph);
        int32_t oldSlot = -1, newSlot = -1;
        // The old name must be looked up before SetName replaces it. Names found at or past
        // slotCount do not count as encoded.
        const bool oldEncoded = g->name && encoding->FindNameExcept(g->name, oldSlot) && oldSlot < slotCount;
        const bool newEncoded = encoding->FindNameExcept(name, newSlot) && newSlot < slotCount;
        if (oldEncoded && GlyphForSlot(oldSlot) == glyph)
            SlotCell(oldSlot) = kEmptySlot;
        if (newEncoded) {
            // Until now the glyph was listed past slotCount. The slot its new name stands for will
            // show it, so the extra one goes.
            if (!oldEncoded && b >= slotCount)
                RemoveSlotAt(b);
            // A glyph shown there before keeps a slot at the end.
            const int32_t shown = GlyphForSlot(newSlot);
            SlotCell(newSlot) = static_cast<uint32_t>(glyph);
            if (shown >= 0 && shown != glyph && SlotOfGlyph(shown) < 0)
                AppendTailSlot(static_cast<uint32_t>(shown));
        } else if (oldEncoded) {
            // The new name has no place in the encoding and the old slot was emptied, so the glyph
            // is listed at the end if no other slot shows it.
            if (SlotOfGlyph(glyph) < 0)
                AppendTailSlot(static_cast<uint32_t>(glyph));
        }
    }
    g->SetName(name, 1);
    DropNameIndex();
    return 1;
}

int32_t FONT::RenameSlotGlyph(int32_t glyph, const char* name, int32_t flags)
{
    if (!name)
        return 0;
    const int32_t c = SlotOfGlyph(glyph);
    int32_t d = -1;
    // The test itself sets d to the slot the encoding gives the name, so this branch has nothing
    // left to do. Otherwise d is the slot of the glyph that now holds the name.
    if (encoding && mapMode == kMapEncoding && encoding->FindNameExcept(name, d) && d < slotCount) {
    } else {
        int32_t holder = -1;
        d = FindGlyph(name, holder, 0) ? SlotOfGlyph(holder) : -1;
    }
    // Without two different slots there is nothing to move, and a plain rename is tried, which
    // fails if the name is taken.
    if (d < 0 || c == d || c < 0)
        return RenameGlyph(glyph, name);
    // Flag 0x01 is forced on, since without it MoveSlot would move the glyph and leave its name
    // alone.
    return MoveSlot(c, d, flags | 0x01);
}

const char* FONT::GetSlotName(int32_t slot)
{
    if (slot >= 0 && slot <= lastSlot)
        if (const GLYPH* g = GlyphAtSlot(slot))
            return g->name;
    switch (mapMode) {
    case kMapGlyphOrder: return "";
    case kMapCodeRange:
    case kMapCodeTable: {
        const uint32_t v = GetSlotValue(slot);
        // An empty slot below slotCount still has a code through its position; one past it has
        // none.
        int32_t code = IsRealCode(v) ? static_cast<int32_t>(v) : (slot < slotCount ? CodeOfSlot(slot) : -1);
        if (code < 0 || code == 0xFFFF || !GlobalNameTable)
            return nullptr;
        char buf[64];
        if (!GlobalNameTable->GlyphNameFor(buf, static_cast<uint32_t>(code)))
            return nullptr;
        // buf ends with this block, so the name is kept in a member. The returned pointer holds
        // until a later call fills that member again.
        slotNameBuffer_ = buf;
        return slotNameBuffer_.c_str();
    }
    default: {
        if (!encoding)
            return nullptr;
        const char* n = encoding->GetName(slot);
        return IsGeneratedSlotName(n) ? nullptr : n;
    }
    }
}
