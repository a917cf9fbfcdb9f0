// The glyph undo history and its snapshots.
#include "outline/engine/UNDOHISTORY.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "core/Errors.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GlyphStreamParts.h"

void UNDOENTRY::Clear()
{
    data = nullptr;
    length = 0;
    key = -1;
    kind = -1;
    position = -1;
}

// Key, kind and position survive, so an entry that is leaving the history needs Clear as well.
void UNDOENTRY::FreeData()
{
    std::free(data);
    data = nullptr;
    length = 0;
}

// The order of the writes is the format: RestoreGlyphSnapshot reads the same sequence, and a
// change here needs the same change there. Optional parts are preceded by a byte, 1 when the part
// follows and 0 when it does not.
uint8_t* SnapshotGlyph(const UNDOFONT* font, int32_t& length, const GLYPH* glyph)
{
    length = 0;
    if (glyph == nullptr)
        return nullptr;
    BYTESTREAM s;
    // Only a starting size, as the stream may grow: 2 masters with 100 nodes give 800, which is
    // raised to 65535. The 64-bit product keeps large glyphs from overflowing before the clamp.
    s.InitAlloc(static_cast<int32_t>(std::clamp<int64_t>(int64_t{4} * glyph->masters * glyph->count, 65535, 1 << 30)));
    s.growable = 1;
    s.PutByte(1);
    glyph->Write(s);
    glyph->WriteSelection(s);
    s.PutInt(glyph->changed);
    // Hint lists (the record holds them too; kept for the stored form).
    if (glyph->hints != nullptr && glyph->HasParts(768)) {
        s.PutByte(1);
        glyph->hints->Write(s);
        glyph->hints->WriteNodePairs(s); // the record keeps no node pairs
    } else {
        s.PutByte(0);
    }
    glyph->WriteSecondLayerPart(s, true);
    if (glyph->HasParts(64)) {
        s.PutByte(1);
        glyph->WriteImage(s);
    } else {
        s.PutByte(0);
    }
    s.PutInt(static_cast<int32_t>(glyph->flags));
    const int32_t codes = glyph->GetUnicodeCount();
    s.PutByte(codes);
    for (int32_t i = 0; i < codes; ++i)
        s.PutInt(glyph->GetUnicode(i));
    glyph->imageList.Write(s);
    PutText(s, glyph->text2);
    PutText(s, glyph->text3);
    PutHintingBytes(s, *glyph);
    PutValues(s, glyph->classKeys);
    WriteAnchorPart(s, glyph->anchors, glyph->masters);
    s.PutInt(glyph->mark);
    PutBlock(s, glyph->storedBlocks[0]);
    s.PutInt(glyph->closingValues[0]);
    s.PutInt(glyph->closingValues[1]);
    s.PutInt(glyph->layersSwapped);
    // No count is written for these values; the reader loops over the masters of the glyph it has
    // just read.
    for (int32_t k = 0; k < glyph->masters; ++k)
        s.PutInt(glyph->masterValues[k]);
    s.PutInt(glyph->selectedNode);
    s.PutInt(glyph->selectedPart);
    // The word and the triple block, which no part above carries.
    s.PutInt(glyph->word);
    PutBlock(s, glyph->storedBlocks[1]);
    PutHintingData(s, *glyph);
    // A zero byte stands in for the font's part, because the reader demands at least one byte
    // after the glyph.
    if (font != nullptr)
        font->WriteHintSettings(s);
    else
        s.PutByte(0);
    length = s.Tell();
    // The bytes are copied into a malloc block because the entry's FreeData releases them with
    // std::free.
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max(length, 1))));
    if (out != nullptr)
        std::memcpy(out, s.start, static_cast<size_t>(length));
    return out;
}

// Rebuilds the glyph part by part and gives up at the first one that does not read. The unique_ptr
// then deletes the partly built glyph. A leading byte of 0 means no glyph: the font's settings are
// still read and the result is null.
GLYPH* RestoreGlyphSnapshot(UNDOFONT* font, const uint8_t* bytes, int32_t length, uint8_t& change)
{
    if (bytes == nullptr || length <= 0)
        return nullptr;
    BYTESTREAM s;
    s.Attach(bytes, length);
    std::unique_ptr<GLYPH> g;
    // Reads past the end give zeros without moving: a part is whole only
    // while its first byte is still there.
    auto more = [&s]() { return s.Remaining() > 0; };
    if (s.GetByte() != 0) {
        g = std::make_unique<GLYPH>(1);
        if (g->Read(s) == 0 || !more())
            return nullptr;
        g->ReadSelection(s);
        g->changed = s.GetInt();
        if (!more())
            return nullptr;
        if (s.GetByte() != 0) {
            // Held apart until both reads succeed, then put in place of the hints that came with
            // the record, which lack the node pairs.
            auto* h = new GLYPHHINTS(g->masters);
            if (!h->Read(s) || !h->ReadNodePairs(s)) {
                delete h;
                return nullptr;
            }
            delete g->hints;
            g->hints = h;
        }
        if (!g->ReadSecondLayerPart(s, true) || !more())
            return nullptr;
        if (s.GetByte() != 0 && g->ReadImage(s) == 0)
            return nullptr;
        g->flags = static_cast<uint32_t>(s.GetInt());
        // Emptied first so that the list holds just the codes stored here.
        g->ClearUnicodes();
        const int32_t codes = s.GetByte();
        // Each code takes at least one byte, so a larger count means damaged data.
        if (codes > s.Remaining())
            return nullptr;
        for (int32_t i = 0; i < codes; ++i)
            g->AddUnicode(s.GetInt());
        if (!g->imageList.Read(s))
            return nullptr;
        if (!GetText(s, g->text2) || !GetText(s, g->text3))
            return nullptr;
        if (!GetHintingBytes(s, *g) || !GetValues(s, g->classKeys))
            return nullptr;
        if (!ReadAnchorPart(s, g->anchors))
            return nullptr;
        g->mark = static_cast<int16_t>(s.GetInt());
        if (!GetBlock(s, g->storedBlocks[0]))
            return nullptr;
        g->closingValues[0] = static_cast<int16_t>(s.GetInt());
        g->closingValues[1] = static_cast<int16_t>(s.GetInt());
        g->layersSwapped = s.GetInt();
        for (int32_t k = 0; k < g->masters; ++k)
            g->masterValues[k] = static_cast<int16_t>(s.GetInt());
        g->selectedNode = s.GetInt();
        g->selectedPart = s.GetInt();
        g->word = static_cast<int16_t>(s.GetInt());
        if (!GetBlock(s, g->storedBlocks[1]) || !GetHintingData(s, *g) || !more())
            return nullptr; // the font's part follows, at least its byte
    }
    // Reached only once the glyph has been read whole, so a snapshot that fails earlier leaves the
    // font's settings and change untouched.
    if (font != nullptr && s.Remaining() > 0)
        font->ReadHintSettings(s, change);
    return g.release();
}

// With length 0, Restore answers null for such an entry, and its kind of -1 keeps it out of the
// content searches.
void UNDOENTRY::InitEmpty()
{
    Clear();
    data = static_cast<uint8_t*>(std::calloc(1, kEmptyBlock));
    if (data == nullptr)
        ThrowArrayGrow();
    key = kUndoKeyNew;
}

void UNDOENTRY::InitSnapshot(const UNDOFONT* font, const GLYPH* glyph, int32_t entryKey, int16_t entryKind)
{
    Clear();
    data = SnapshotGlyph(font, length, glyph);
    key = entryKey;
    kind = entryKind;
}

GLYPH* UNDOENTRY::Restore(UNDOFONT* font, uint8_t& change) const
{
    return RestoreGlyphSnapshot(font, data, length, change);
}

void UNDOHISTORY::Clear()
{
    for (int32_t i = 0; i < count; ++i) {
        entries[i].FreeData();
        entries[i].Clear();
    }
    count = 0;
}

// Expects i within 0..count - 1. Entries are copied as plain structs, so the data pointers move
// down with them. The vacated last slot is cleared without freeing, because its block now belongs
// to the slot before.
void UNDOHISTORY::RemoveAt(int32_t i)
{
    entries[i].FreeData();
    for (int32_t j = i; j + 1 < count; ++j)
        entries[j] = entries[j + 1];
    --count;
    entries[count].Clear();
}

// The history takes over e.data; UNDOENTRY has no destructor, so the caller's copy frees nothing.
// When all 256 slots are taken the oldest entry goes and the rest move down one, which makes
// indices found earlier stale.
void UNDOHISTORY::Append(const UNDOENTRY& e)
{
    if (count == kSlots)
        RemoveAt(0);
    entries[count++] = e;
}

// The block stays owned by the history: the caller may fill its 20 bytes but must not free it, and
// it is gone once the entry is removed.
uint8_t* UNDOHISTORY::AddEmpty()
{
    UNDOENTRY e;
    e.InitEmpty();
    Append(e);
    return e.data;
}

void UNDOHISTORY::AddSnapshot(const UNDOFONT* font, const GLYPH* glyph, int32_t key, int16_t kind)
{
    if (glyph == nullptr)
        return;
    UNDOENTRY e;
    e.InitSnapshot(font, glyph, key, kind);
    // A failed snapshot is dropped before Append, so it does not push out the oldest entry.
    if (e.data == nullptr)
        return;
    Append(e);
}

int32_t UNDOHISTORY::FindLast(int32_t key) const
{
    for (int32_t i = count - 1; i >= 0; --i)
        if (entries[i].Matches(key))
            return i;
    return -1;
}

// Counts back from the newest match, so n 0 is the newest and 1 the one before it. With
// onlyContent, entries of other kinds are passed over without being counted.
int32_t UNDOHISTORY::FindNth(int32_t key, int32_t n, bool onlyContent) const
{
    for (int32_t i = count - 1; i >= 0; --i) {
        if (!entries[i].Matches(key) || (onlyContent && entries[i].kind != kUndoContent))
            continue;
        if (n-- == 0)
            return i;
    }
    return -1;
}

// Walks from newest to oldest and lets the newest content entry of each key decide for that glyph.
// A position above 0 means steps were undone and can be redone; the set keeps older entries of the
// same key from being consulted.
int32_t UNDOHISTORY::FindRedoGlyph() const
{
    std::set<int32_t> met;
    for (int32_t i = count - 1; i >= 0; --i) {
        const UNDOENTRY& e = entries[i];
        if (e.kind != kUndoContent || met.count(e.key) != 0)
            continue;
        if (e.position > 0)
            return i;
        met.insert(e.key);
    }
    return -1;
}

// Finds the entry the next undo would restore when no glyph is named. The newest content entry of
// each key decides; a glyph with no older state left is passed over for the next one. If the glyph
// has a later entry of another kind, the whole search ends with -1 and does not move on to another
// glyph.
int32_t UNDOHISTORY::FindUndoGlyph() const
{
    std::set<int32_t> met;
    auto laterOtherKind = [this](int32_t from, int32_t k) {
        for (int32_t j = from + 1; j < count; ++j)
            if (entries[j].Matches(k) && entries[j].kind != kUndoContent)
                return true;
        return false;
    };
    for (int32_t i = count - 1; i >= 0; --i) {
        const UNDOENTRY& e = entries[i];
        if (e.kind != kUndoContent || met.count(e.key) != 0)
            continue;
        const int32_t k = e.key;
        if (e.position < 0)
            return laterOtherKind(i, k) ? -1 : i;
        // n numbers the content entries from the newest as 0. At position 1 the glyph stands at
        // number 1, so the target is number 2, the third from the end.
        int32_t n = -1;
        for (int32_t j = count - 1; j >= 0; --j) {
            if (!entries[j].Matches(k))
                continue;
            if (entries[j].kind == kUndoContent)
                ++n;
            if (n == e.position + 1)
                return laterOtherKind(j, k) ? -1 : j;
        }
        met.insert(k);
    }
    return -1;
}

// Looks for the entry Undo would restore, without changing anything. At position -1 it asks for
// number 0, while Undo asks for number 1, because Undo first appends the current state.
int32_t UNDOHISTORY::CanUndo(int32_t key) const
{
    if (count == 0)
        return 0;
    const bool any = key == kUndoKeyNew;
    const int32_t e = any ? FindUndoGlyph() : FindLast(key);
    if (e < 0)
        return 0;
    if (any)
        key = entries[e].key;
    return FindNth(key, entries[FindLast(key)].position + 1, any) >= 0 ? 1 : 0;
}

int32_t UNDOHISTORY::CanRedo(int32_t key) const
{
    const int32_t e = key == kUndoKeyNew ? FindRedoGlyph() : FindLast(key);
    if (e < 0)
        return 0;
    const int32_t k = entries[e].key;
    const int32_t last = FindLast(k);
    return last >= 0 && entries[last].position > 0 ? 1 : 0;
}

// Called with the glyph as it is before the change: the snapshot is the state an undo returns to.
// It is also taken before changed is set, so it carries the earlier value of that flag.
void UNDOHISTORY::RecordChange(const UNDOFONT* font, GLYPH* glyph, int32_t key, int16_t kind)
{
    if (key < 0)
        return;
    const int32_t last = FindLast(key);
    if (last < 0 || entries[last].position < 0) {
        AddSnapshot(font, glyph, key, kind);
    } else {
        // Steps of this glyph were undone: the glyph is at a kept state, and
        // the states after it go.
        const int32_t from = FindNth(key, entries[last].position, true);
        // With states S1, S2, S3 and position 1 the glyph stands at S2. S3 goes, and S2 already
        // holds the state before the new change, so no snapshot is added; its position of -1 marks
        // the glyph as not stepped back.
        RemoveFrom(key, from + 1);
        const int32_t newest = FindLast(key);
        if (newest >= 0)
            entries[newest].position = -1;
        if (kind != kUndoContent)
            RemoveGlyphEntries(key, -1);
    }
    if (glyph != nullptr && kind != kUndoQuiet)
        glyph->changed = 1;
}

// The newest entry of a key holds in position how many steps back the glyph is, or -1 when no undo
// is under way. With S1 and S2 recorded and S3 current, the first call appends S3, restores S2 and
// sets 1; the second restores S1 and sets 2.
GLYPH* UNDOHISTORY::Undo(UNDOFONT* font, const GLYPH* current, int32_t& key, uint8_t& change)
{
    if (count == 0)
        return nullptr;
    const bool any = key == kUndoKeyNew;
    if (any) {
        const int32_t e = FindUndoGlyph();
        if (e < 0)
            return nullptr;
        key = entries[e].key;
    }
    int32_t c = 0;
    const int32_t last = FindLast(key);
    if (last < 0) {
        AddSnapshot(font, current, key, kUndoSaved);
    } else if (entries[last].position < 0) {
        // The saved state takes the kind of the entry before it, so that a search limited to
        // content entries counts both or neither.
        AddSnapshot(font, current, key, entries[last].kind);
    } else {
        c = entries[last].position;
    }
    const int32_t d = FindNth(key, c + 1, any);
    if (d < 0)
        return nullptr;
    GLYPH* g = entries[d].Restore(font, change);
    if (g == nullptr)
        return nullptr;
    g->undoKind = entries[d].kind;
    // Looked up again because the snapshot added above may now be the newest entry. The position
    // moves only after a successful restore.
    entries[FindLast(key)].position = static_cast<int16_t>(c + 1);
    return g;
}

// Steps the other way along the same numbering: from position 2 it restores number 1, then number
// 0, the state saved when the undo began. At 0 nothing is left to redo. No entry is added or
// removed, so last stays valid throughout.
GLYPH* UNDOHISTORY::Redo(UNDOFONT* font, int32_t& key, uint8_t& change)
{
    const bool any = key == kUndoKeyNew;
    if (any) {
        const int32_t e = FindRedoGlyph();
        if (e < 0)
            return nullptr;
        key = entries[e].key;
    }
    const int32_t last = FindLast(key);
    if (last < 0 || entries[last].position <= 0)
        return nullptr;
    const int32_t b = entries[last].position;
    const int32_t d = FindNth(key, b - 1, any);
    if (d < 0)
        return nullptr;
    GLYPH* g = entries[d].Restore(font, change);
    if (g == nullptr)
        return nullptr;
    entries[last].position = static_cast<int16_t>(b - 1);
    return g;
}

void UNDOHISTORY::RemoveFrom(int32_t key, int32_t start)
{
    // After a removal the next entry has moved into slot i, so i advances only when nothing was
    // removed.
    for (int32_t i = std::max(start, 0); i < count;)
        if (entries[i].Matches(key))
            RemoveAt(i);
        else
            ++i;
}

// Going downwards, a removal shifts only entries already visited. A negative last covers the whole
// history, and the result is 1 if something was removed, not a count.
int32_t UNDOHISTORY::RemoveGlyphEntries(int32_t key, int32_t last)
{
    int32_t removed = 0;
    const int32_t end = last < 0 ? count - 1 : std::min(last, count - 1);
    for (int32_t i = end; i >= 0; --i)
        if (entries[i].Matches(key) && entries[i].kind == kUndoContent) {
            RemoveAt(i);
            removed = 1;
        }
    return removed;
}

// Keys that are negative or not below n keep their value, and no entry is dropped.
void UNDOHISTORY::MapKeys(const int32_t* table, int32_t n)
{
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].key >= 0 && entries[i].key < n)
            entries[i].key = table[entries[i].key];
}

// Unlike MapKeys, this removes entries whose key has no new value. With the table {2, -1, 0}, key
// 0 becomes 2, key 2 becomes 0, and entries with key 1 or 5 go; negative keys stay.
void UNDOHISTORY::RemapKeys(const int32_t* table, int32_t n)
{
    for (int32_t i = 0; i < count;) {
        if (entries[i].key >= 0) {
            const int32_t k = entries[i].key < n ? table[entries[i].key] : -1;
            if (k < 0) {
                RemoveAt(i);
                continue;
            }
            entries[i].key = k;
        }
        ++i;
    }
}

// The else keeps an entry just changed from a to b from being changed straight back.
void UNDOHISTORY::SwapKeys(int32_t a, int32_t b)
{
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].key == a)
            entries[i].key = b;
        else if (entries[i].key == b)
            entries[i].key = a;
}

// Both ends are included, and higher keys close the gap: removing 3 to 5 turns key 7 into 4.
void UNDOHISTORY::RemoveKeyRange(int32_t a, int32_t b)
{
    for (int32_t i = 0; i < count;) {
        const int32_t k = entries[i].key;
        if (k >= a && k <= b) {
            RemoveAt(i);
            continue;
        }
        if (k > b)
            entries[i].key = k - (b - a + 1);
        ++i;
    }
}
