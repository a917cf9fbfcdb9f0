// Adding glyphs to a font and placing them in slots: names and codes are
// settled against the glyphs already there, and the slot map follows.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"

namespace
{

// 0xFFFF and 0xFFFFFFFF mark a missing code, and values from kGlyphValueBase up name a glyph by
// index, so neither kind may reach the Unicode table.
bool IsRealCode(uint32_t c) { return c != 0xFFFFu && c != 0xFFFFFFFFu && c < FONT::kGlyphValueBase; }

bool HasName(const GLYPH* g) { return g && g->name && g->name[0]; }

} // namespace

// Gives the code a fixed slot stands for, or 0xFFFF outside the fixed slots. Without a full table
// of 256 codes the slots run on from firstCode: with firstCode 32, slot 33 has code 65.
int32_t FONT::CodeOfSlot(int32_t slot) const
{
    if (slot < 0 || slot >= slotCount)
        return 0xFFFF;
    if (mapMode == kMapCodeTable && explicitCodes.size() == 256)
        return explicitCodes[static_cast<size_t>(slot)];
    return firstCode + slot;
}

// Replaces the content of a glyph while its object and index stay, so slots and references that
// name the target by index still hold. The passed glyph is deleted here; callers must go on with
// the target instead.
void FONT::TakeOverContent(int32_t target, GLYPH* glyph)
{
    GLYPH* t = glyphs[static_cast<size_t>(target)];
    // The index keeps the classes it is the key of.
    std::vector<int32_t> classKeys = std::move(t->classKeys);
    t->Assign(*glyph);
    t->classKeys = std::move(classKeys);
    delete glyph;
}

// Settles name and codes, then the slot, in a way that depends on the map mode, and returns the
// glyph's index. In the code modes flag 0x10 makes the new glyph give way: it loses its codes on a
// clash and takes a unique name. Without it the present holders give way, and flag 0x08 deletes
// them instead of only clearing their codes. The font owns the glyph afterwards.
int32_t FONT::AddGlyph(GLYPH* glyph, int32_t flags)
{
    // A null glyph leaves the font as it was.
    if (!glyph)
        return -1;
    SetModified(1);
    const int32_t n = glyph->GetUnicodeCount();
    int32_t found = -1;
    if (!HasName(glyph)) {
        char buf[64];
        for (int32_t k = 0; k < n && GlobalNameTable; ++k)
            if (GlobalNameTable->GlyphNameFor(buf, static_cast<uint32_t>(glyph->GetUnicode(k))) && !FindGlyph(buf, found, 0)) {
                glyph->SetName(buf, 1);
                break;
            }
        if (!HasName(glyph))
            for (int32_t k = 0; k < n; ++k) {
                const uint32_t c = static_cast<uint32_t>(glyph->GetUnicode(k));
                // Code 0x41 becomes "uni0041" and 0x1F600 becomes "u1F600".
                std::snprintf(buf, sizeof buf, c < 0x10000 ? "uni%.4X" : "u%X", c);
                if (!FindGlyph(buf, found, 0))
                    glyph->SetName(buf, 1);
            }
        DropNameIndex();
    }
    int32_t d = -1;
    bool taken = HasName(glyph) && FindGlyph(glyph->name, d, 0);
    std::string name;

    // In glyph order the new glyph gives way in every clash, whatever the flags say.
    if (mapMode == kMapGlyphOrder) {
        if (taken) {
            MakeUniqueName(glyph->name, name);
            glyph->SetName(name.c_str(), 1);
        } else if (!HasName(glyph)) {
            MakeUniqueGlyphName(GetGlyphCount(), name, 0);
            glyph->SetName(name.c_str(), 1);
        }
        DropNameIndex();
        const int32_t r = AppendGlyph(glyph);
        for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
            int32_t holder = -1;
            for (int32_t i = 0; i < r && holder < 0; ++i)
                if (glyphs[static_cast<size_t>(i)] && glyphs[static_cast<size_t>(i)]->FindUnicode(glyph->GetUnicode(k)) >= 0)
                    holder = i;
            if (holder >= 0) {
                // One clash costs the glyph all its codes: with codes 0x41 and 0x391, of which
                // only 0x391 is held by an earlier glyph, it ends up with none.
                glyph->ClearUnicodes();
                break;
            }
        }
        DropNameIndex();
        // Slots hold plain glyph indices in this mode, without kGlyphValueBase.
        AppendTailSlot(static_cast<uint32_t>(r));
        return r;
    }
    // With no valid map there are no slots or table entries to keep in step, so the glyph is only
    // appended.
    if (!mapValid)
        return AppendGlyph(glyph);

    if (mapMode == kMapCodeRange || mapMode == kMapCodeTable) {
        std::vector<int32_t> holders;
        for (int32_t k = 0; k < n && !unicodeTable.empty(); ++k) {
            const uint32_t c = static_cast<uint32_t>(glyph->GetUnicode(k));
            if (c == 0xFFFFu || c == 0xFFFFFFFFu)
                continue;
            const int32_t h = GlyphForCode(c);
            if (h < 0 || h == 0xFFFF || !GetGlyph(h))
                continue;
            // A glyph holding two of the codes is listed once, so that it is deleted or cleared
            // only once.
            if (std::find(holders.begin(), holders.end(), h) == holders.end() && holders.size() < GLYPH::kMaxUnicodes)
                holders.push_back(h);
        }
        if ((flags & 0x10) && !holders.empty()) {
            glyph->ClearUnicodes();
            holders.clear();
        }
        for (size_t k = 0; k < holders.size(); ++k) {
            const int32_t t = holders[k];
            if (flags & 0x08) {
                DeleteGlyphs(t, t);
                // Deleting glyph t moves the later glyphs down by one, so the holders still
                // waiting must follow: with holders 3 and 7, deleting 3 turns 7 into 6.
                for (size_t j = k + 1; j < holders.size(); ++j)
                    if (holders[j] > t)
                        --holders[j];
                UnicodeTableGlyphRemoved(t);
                // Code-less glyphs are named by index in the slot values.
                for (int32_t s = lastSlot; s >= 0; --s) {
                    // Going from the last slot down keeps RemoveSlotAt from making the loop skip
                    // one. A fixed slot must stay in place and is only emptied, while a tail slot
                    // goes away. A value naming a later glyph drops by one, as that glyph's index
                    // did.
                    const uint32_t v = GetSlotValue(s);
                    if (v == kGlyphValueBase + static_cast<uint32_t>(t)) {
                        if (s < slotCount)
                            SlotCell(s) = kEmptySlot;
                        else
                            RemoveSlotAt(s);
                    } else if (v > kGlyphValueBase + static_cast<uint32_t>(t) && v != 0xFFFFFFFFu)
                        SlotCell(s) = v - 1;
                }
            } else {
                GLYPH* holder = glyphs[static_cast<size_t>(t)];
                // The table entries are cleared while the holder still has its codes, since those
                // codes are what finds the entries. An entry that leads to another glyph is left
                // alone.
                for (int32_t j = 0; j < holder->GetUnicodeCount(); ++j)
                    if (GlyphForCode(static_cast<uint32_t>(holder->GetUnicode(j))) == t)
                        SetUnicodeTableEntry(holder->GetUnicode(j), -1);
                holder->ClearUnicodes();
                // Without codes the holder can no longer be shown by code, so it gets a slot that
                // names it by index.
                AppendTailSlot(kGlyphValueBase + static_cast<uint32_t>(t));
            }
        }
        // Looked up again because the deletions above may have removed the glyph of this name or
        // shifted its index, which would leave d pointing at the wrong glyph.
        taken = HasName(glyph) && FindGlyph(glyph->name, d, 0);
        if (!HasName(glyph)) {
            MakeUniqueGlyphName(GetGlyphCount(), name, 0);
            glyph->SetName(name.c_str(), 1);
        } else if (taken) {
            if (flags & 0x10) {
                MakeUniqueName(glyph->name, name);
                glyph->SetName(name.c_str(), 1);
            } else {
                // Here the glyph already in the font gives up the name and the new one keeps it.
                DropNameIndex();
                MakeUniqueGlyphName(d, name, 0);
                glyphs[static_cast<size_t>(d)]->SetName(name.c_str(), 1);
            }
        }
        DropNameIndex();
        const int32_t r = AppendGlyph(glyph);
        for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
            const int32_t c = glyph->GetUnicode(k);
            SetUnicodeTableEntry(c, r);
            bool shown = false;
            // A code gets a tail slot only when no slot shows it yet; otherwise the new table
            // entry alone makes the existing slot lead to the new glyph.
            for (int32_t s = 0; s <= lastSlot && !shown; ++s)
                shown = GetSlotValue(s) == static_cast<uint32_t>(c);
            if (!shown)
                AppendTailSlot(static_cast<uint32_t>(c));
        }
        // A glyph without codes is still shown, in a slot of its own.
        if (glyph->GetUnicodeCount() == 0)
            AppendTailSlot(kGlyphValueBase + static_cast<uint32_t>(r));
        return r;
    }

    // From here on the slots follow glyph names. SetSlotGlyph hands flag 0x10 back to this method,
    // so every call below passes flags without it; otherwise the two would call each other without
    // end.
    if (!HasName(glyph)) {
        MakeUniqueGlyphName(GetGlyphCount(), name, 0);
        glyph->SetName(name.c_str(), 1);
        DropNameIndex();
        taken = false;
    } else if (taken) {
        if (flags & 0x10) {
            MakeUniqueName(glyph->name, name);
            glyph->SetName(name.c_str(), 1);
            DropNameIndex();
            return SetSlotGlyph(lastSlot + 1, glyph, 0, -1);
        }
        // The slot of the glyph with the same name is reused, and SetSlotGlyph then replaces or
        // renames that glyph according to flag 0x08. A glyph without a slot sends the new one past
        // the last slot.
        const int32_t s = SlotOfGlyph(d);
        return SetSlotGlyph(s >= 0 ? s : lastSlot + 1, glyph, flags, -1);
    }
    int32_t pos = -1;
    // A free name that the encoding knows sends the glyph to the slot of that name.
    if (encoding && encoding->FindNameExcept(glyph->name, pos))
        return SetSlotGlyph(pos, glyph, flags & ~0x10, -1);
    return SetSlotGlyph(lastSlot + 1, glyph, flags & ~0x10, -1);
}

// A non-null advances must hold one value for each master; null leaves the advances as the GLYPH
// constructor set them. The result is the index from AddGlyph.
int32_t FONT::CreateGlyph(const char* name, const int16_t* advances)
{
    auto* glyph = new GLYPH(GetMasterCount());
    glyph->SetName(name, 1);
    for (int32_t m = 0; advances && m < glyph->masters; ++m)
        glyph->advances[m].x = advances[m];
    DropNameIndex();
    return AddGlyph(glyph, 0);
}

int32_t FONT::CreateHalfEmGlyph(const char* name)
{
    // With 1000 units per em each master gets an advance of 500.
    std::vector<int16_t> advances(static_cast<size_t>(GetMasterCount()), static_cast<int16_t>(info.unitsPerEm / 2));
    return CreateGlyph(name, advances.data());
}

// Puts a glyph into a slot and returns its index. A negative index means a new glyph to append;
// otherwise the glyph is already in the font at that index and only the slot changes. In the name
// mode flag 0x08 replaces the slot's present glyph, which otherwise moves to a tail slot under a
// new name, and flag 0x80 lets the glyph bring along codes that are still free.
int32_t FONT::SetSlotGlyph(int32_t slot, GLYPH* glyph, int32_t flags, int32_t index)
{
    if (!glyph)
        return -1;
    if (flags & 0x10)
        return AddGlyph(glyph, flags);
    if (mapMode == kMapCodeRange || mapMode == kMapCodeTable)
        return SetCodeSlotGlyph(slot, glyph, flags, index);
    if (mapMode == kMapGlyphOrder)
        return InsertGlyph(slot, glyph, flags, index);
    SetModified(1);
    int32_t d = -1, pos = -1;
    const bool taken = HasName(glyph) && FindGlyph(glyph->name, d, 0);
    const bool inEncoding = HasName(glyph) && encoding && encoding->FindNameExcept(glyph->name, pos);
    if (flags & 0x80) {
        // Runs backwards because RemoveUnicode shifts the codes that follow.
        for (int32_t k = glyph->GetUnicodeCount() - 1; k >= 0; --k)
            if (FindGlyphByUnicode(glyph->GetUnicode(k)) >= 0)
                glyph->RemoveUnicode(k);
    } else {
        glyph->ClearUnicodes();
    }
    std::string name;
    auto place = [&](int32_t s) {
        // The glyph count before appending is the index the new glyph will get, so the slot can be
        // written first.
        const int32_t r = index < 0 ? GetGlyphCount() : index;
        SlotCell(s) = static_cast<uint32_t>(r);
        if (index < 0)
            AppendGlyph(glyph);
        return r;
    };
    // A slot out of range means the next one after the last, not the number given. A name from the
    // encoding is made unique here even when it is free, since this is not the slot the encoding
    // gives it.
    if (slot > lastSlot || slot < 0) {
        if (taken || inEncoding) {
            MakeUniqueName(glyph->name, name);
            glyph->SetName(name.c_str(), 1);
        } else if (!HasName(glyph)) {
            MakeUniqueGlyphName(GetGlyphCount(), name, 0);
            glyph->SetName(name.c_str(), 1);
        }
        DropNameIndex();
        ++lastSlot;
        const int32_t r = place(lastSlot);
        AssignUnicodesFromName(glyph);
        return r;
    }
    const int32_t t = GlyphForSlot(slot);
    int32_t r;
    if (GLYPH* old = GetGlyph(t)) {
        // The new glyph takes over the name that goes with the slot. This must come before the old
        // glyph is renamed, or it would copy the replacement name.
        glyph->SetName(old->name, 1);
        DropNameIndex();
        if (!(flags & 0x08)) {
            MakeUniqueName(old->name, name);
            old->SetName(name.c_str(), 1);
            DropNameIndex();
            AssignUnicodesFromName(old);
            AppendTailSlot(static_cast<uint32_t>(t));
            r = place(slot);
        } else if (index < 0) {
            OnGlyphDeleted(t);
            std::erase(glyphIndexList, t);
            // The old object takes the new content and keeps index t, so the slot needs no change.
            // The passed glyph no longer exists after this, which is why the codes are assigned
            // through old.
            TakeOverContent(t, glyph);
            old->changed = 1;
            AssignUnicodesFromName(old);
            // Glyphs that use t as a component now look different and are reported one by one.
            for (int32_t j = 0; j < GetGlyphCount(); ++j)
                if (glyphs[static_cast<size_t>(j)] && UsesGlyph(*glyphs[static_cast<size_t>(j)], t))
                    Notify(0, j);
            return t;
        } else if (index == t) {
            return t;
        } else {
            DeleteGlyphs(t, t);
            MapGlyphDeleted(t, 0);
            // Deleting t shifts the glyphs after it: with t 4, index 9 becomes 8 while index 2
            // stays. The slot is written only after this, with the shifted number.
            r = t < index ? index - 1 : index;
            SlotCell(slot) = static_cast<uint32_t>(r);
            if (slot > lastSlot)
                lastSlot = slot;
        }
    } else {
        // In an empty slot the encoding's name wins over the name the glyph came with; if another
        // glyph has that name, a unique form of it is used.
        const char* slotName = slot < slotCount && encoding ? encoding->GetName(slot) : nullptr;
        if (slotName) {
            if (FindGlyph(slotName, d, 0)) {
                MakeUniqueName(slotName, name);
                glyph->SetName(name.c_str(), 1);
            } else {
                glyph->SetName(slotName, 1);
            }
        } else if (taken) {
            MakeUniqueName(glyph->name, name);
            glyph->SetName(name.c_str(), 1);
        } else if (!HasName(glyph)) {
            MakeUniqueGlyphName(GetGlyphCount(), name, 0);
            glyph->SetName(name.c_str(), 1);
        }
        DropNameIndex();
        r = place(slot);
        // The codes let through by flag 0x80 stand, so none are derived from the name.
        if (flags & 0x80)
            return r;
    }
    AssignUnicodesFromName(glyph);
    return r;
}

void FONT::SetSlotGlyphs(int32_t firstSlot, int32_t count, const std::function<GLYPH*(int32_t)>& produce, int32_t flags)
{
    for (int32_t i = 0; i < count; ++i)
        SetSlotGlyph(firstSlot + i, produce(i), flags, -1);
}

// The counterpart of SetSlotGlyph for the code modes, where the slot decides the code. The index
// argument and flag 0x08 mean the same as there.
int32_t FONT::SetCodeSlotGlyph(int32_t slot, GLYPH* glyph, int32_t flags, int32_t index)
{
    if (!glyph)
        return -1;
    SetModified(1);
    // The glyph's own codes are dropped at once; the only code it can receive below is that of the
    // slot.
    glyph->ClearUnicodes();
    int32_t d = -1, pos = -1;
    const bool inEncoding = HasName(glyph) && encoding && encoding->FindNameExcept(glyph->name, pos);
    const bool taken = HasName(glyph) && FindGlyph(glyph->name, d, 0);
    std::string name;
    // The final index is fixed up front because slots and table entries are written before the
    // glyph is appended.
    const int32_t r0 = index < 0 ? GetGlyphCount() : index;
    if (slot > lastSlot || slot < 0) {
        if (inEncoding || taken) {
            MakeUniqueName(glyph->name, name);
            glyph->SetName(name.c_str(), 1);
        } else if (!HasName(glyph)) {
            MakeUniqueGlyphName(r0, name, 0);
            glyph->SetName(name.c_str(), 1);
        }
        DropNameIndex();
        AppendTailSlot(kGlyphValueBase + static_cast<uint32_t>(r0));
        if (index < 0)
            AppendGlyph(glyph);
        return r0;
    }
    const int32_t t = GlyphForSlot(slot);
    const uint32_t c = GetSlotValue(slot);
    GLYPH* old = GetGlyph(t);
    // Tells whether the slot's code passes to the new glyph: from a present glyph only if that one
    // has codes, and in an empty slot only among the fixed slots.
    const bool codeGoes = old ? old->GetUnicodeCount() > 0 : slot < slotCount;
    if (old) {
        glyph->SetName(old->name, 1);
        DropNameIndex();
        if (!(flags & 0x08)) {
            if (IsRealCode(c)) {
                // Only the slot's own code is taken away. An old glyph with 0x41 and 0x391 in the
                // slot of 0x41 keeps 0x391 and needs no tail slot; one left without codes gets a
                // slot by index.
                const int32_t p = old->FindUnicode(static_cast<int32_t>(c));
                if (p >= 0)
                    old->RemoveUnicode(p);
            }
            MakeUniqueName(old->name, name);
            old->SetName(name.c_str(), 1);
            DropNameIndex();
            if (old->GetUnicodeCount() == 0)
                AppendTailSlot(kGlyphValueBase + static_cast<uint32_t>(t));
            const bool gets = codeGoes && IsRealCode(c);
            // When the code passes on, the slot cell already holds it and only the table entry has
            // to change. Otherwise the cell must name the new glyph by index.
            if (gets) {
                glyph->AddUnicode(static_cast<int32_t>(c));
                SetUnicodeTableEntry(static_cast<int32_t>(c), r0);
            } else {
                SlotCell(slot) = kGlyphValueBase + static_cast<uint32_t>(r0);
            }
            if (index < 0)
                AppendGlyph(glyph);
            return r0;
        }
        if (index < 0) {
            // Remembered before TakeOverContent overwrites them, so that table entries no longer
            // backed by the glyph can be cleared. With old codes 0x41 and 0x391 in the slot of
            // 0x41, 0x41 is added back and the entry of 0x391 becomes -1.
            std::vector<int32_t> oldCodes;
            for (int32_t k = 0; k < old->GetUnicodeCount(); ++k)
                oldCodes.push_back(old->GetUnicode(k));
            OnGlyphDeleted(t);
            std::erase(glyphIndexList, t);
            TakeOverContent(t, glyph);
            old->changed = 1;
            if (codeGoes && IsRealCode(c))
                old->AddUnicode(static_cast<int32_t>(c));
            for (int32_t code : oldCodes)
                if (old->FindUnicode(code) < 0 && GlyphForCode(static_cast<uint32_t>(code)) == t)
                    SetUnicodeTableEntry(code, -1);
            // A code in the slot would lead nowhere once the glyph has none, so the slot names the
            // glyph by index.
            if (old->GetUnicodeCount() == 0 && c < kGlyphValueBase)
                SlotCell(slot) = kGlyphValueBase + static_cast<uint32_t>(t);
            for (int32_t j = 0; j < GetGlyphCount(); ++j)
                if (glyphs[static_cast<size_t>(j)] && UsesGlyph(*glyphs[static_cast<size_t>(j)], t))
                    Notify(0, j);
            return t;
        }
        if (index == t)
            return t;
        int32_t r = index;
        // A result of 1 means the old glyph has no other code to live by and is deleted. On 0 it
        // only lost a code and stays, and no index moves.
        if (ReleaseSlotCode(slot)) {
            ResetRenumberTable();
            // The table maps old indices to new ones: with t 4, entry 4 becomes -1 and entry 9
            // drops to 8, which is then read back as the new index of the glyph.
            renumberTable[static_cast<size_t>(t)] = -1;
            for (size_t k = static_cast<size_t>(t) + 1; k < renumberTable.size(); ++k)
                --renumberTable[k];
            DeleteGlyphs(t, t);
            RenumberCodeMapsInPlace();
            r = index < static_cast<int32_t>(renumberTable.size()) ? renumberTable[static_cast<size_t>(index)] : index - 1;
        }
        if (IsRealCode(c))
            SetUnicodeTableEntry(static_cast<int32_t>(c), r);
        if (codeGoes && IsRealCode(c))
            glyph->AddUnicode(static_cast<int32_t>(c));
        glyph->changed = 1;
        // The moves are reported from the table, so this has to happen before it is cleared.
        if (renumbering) {
            ReportRenumberedMoves();
            renumberTable.clear();
            renumbering = false;
        }
        return r;
    }
    const int32_t code = CodeOfSlot(slot);
    // The slot stands for no code, so it names the glyph by index.
    if (code == 0xFFFF || code == -1) {
        SlotCell(slot) = kGlyphValueBase + static_cast<uint32_t>(r0);
    } else {
        // Another glyph holding the slot's code gives it up.
        if (const int32_t h = FindGlyphByUnicode(code); h >= 0)
            if (GLYPH* holder = GetGlyph(h)) {
                holder->RemoveUnicode(holder->FindUnicode(code));
                if (holder->GetUnicodeCount() == 0)
                    AppendTailSlot(kGlyphValueBase + static_cast<uint32_t>(h));
            }
        SlotCell(slot) = static_cast<uint32_t>(code);
        SetUnicodeTableEntry(code, r0);
        if (codeGoes)
            glyph->AddUnicode(code);
    }
    // A new glyph is appended only after this check, so FindGlyph cannot come across the glyph
    // itself. A missing or taken name is replaced by one derived from the codes.
    int32_t other = -1;
    if (!HasName(glyph) || FindGlyph(glyph->name, other, 0))
        NameGlyphFromUnicodes(glyph, slot);
    if (index < 0)
        AppendGlyph(glyph);
    return r0;
}

// Returns 1 when the slot's glyph has at most one code, which leaves it untouched for the caller
// to delete. Otherwise it takes one code away and returns 0, as it also does when the slot has no
// glyph. The code removed is the one the slot shows, or the first when the glyph does not hold
// that one.
int32_t FONT::ReleaseSlotCode(int32_t slot)
{
    if (slot > lastSlot || slot > 10000000)
        return 0;
    GLYPH* g = GlyphAtSlot(slot);
    if (!g)
        return 0;
    if (g->GetUnicodeCount() <= 1)
        return 1;
    const uint32_t v = GetSlotValue(slot);
    const int32_t p = IsRealCode(v) ? g->FindUnicode(static_cast<int32_t>(v)) : -1;
    g->RemoveUnicode(p >= 0 ? p : 0);
    return 0;
}
