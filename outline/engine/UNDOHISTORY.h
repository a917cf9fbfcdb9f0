#pragma once
// Up to 256 snapshots of outline glyphs, so that each glyph of a font can be
// stepped back and forth through its earlier states. A snapshot is the
// glyph's state (and the font's hint settings, through the font's hook)
// serialised into a byte block; restoring it builds a new glyph.
#include <cstdint>

struct BYTESTREAM;
class GLYPH;

// What a font writes and reads of its hint settings with each snapshot.
class UNDOFONT
{
public:
    virtual ~UNDOFONT() = default;
    virtual void WriteHintSettings(BYTESTREAM& stream) const = 0;
    // Sets bits of change: 8 font hinting data, 0x80 zones, 0x10 the last value.
    virtual void ReadHintSettings(BYTESTREAM& stream, uint8_t& change) = 0;
};

// Entry keys and kinds.
constexpr int32_t kUndoKeyEmpty = -1;
constexpr int32_t kUndoKeyNew = -2;
constexpr int32_t kUndoKeyAll = -3;
constexpr int16_t kUndoContent = 10001;
constexpr int16_t kUndoQuiet = 10003; // a change that does not mark the glyph
constexpr int16_t kUndoSaved = -1;    // the state saved when an undo begins

struct UNDOENTRY
{
    int32_t key = -1;
    int16_t kind = -1;
    uint8_t* data = nullptr;
    int32_t length = 0;
    int16_t position = -1;

    // Size of the zeroed block of an empty entry.
    static constexpr int32_t kEmptyBlock = 20;

    // No data, length 0, key, kind and position -1 (nothing is freed).
    void Clear();
    void Reset() { Clear(); }
    void FreeData();
    // A zeroed block of kEmptyBlock bytes with length 0, key -2.
    void InitEmpty();
    // The glyph's snapshot (no data for a null glyph).
    void InitSnapshot(const UNDOFONT* font, const GLYPH* glyph, int32_t entryKey, int16_t entryKind);
    // A new glyph from the snapshot, or null.
    GLYPH* Restore(UNDOFONT* font, uint8_t& change) const;
    bool Matches(int32_t k) const { return key == k || key == kUndoKeyAll; }
};

// The snapshot of a glyph (null for a null glyph); the caller frees it with std::free.
uint8_t* SnapshotGlyph(const UNDOFONT* font, int32_t& length, const GLYPH* glyph);
// A new glyph from a snapshot, or null when it does not read; the font's
// hint settings are read last.
GLYPH* RestoreGlyphSnapshot(UNDOFONT* font, const uint8_t* bytes, int32_t length, uint8_t& change);

class UNDOHISTORY
{
public:
    static constexpr int32_t kSlots = 256;

    int32_t count = 0;
    UNDOENTRY entries[kSlots];

    UNDOHISTORY() = default;
    UNDOHISTORY(const UNDOHISTORY&) = delete;
    UNDOHISTORY& operator=(const UNDOHISTORY&) = delete;
    ~UNDOHISTORY() { Clear(); }

    void Clear();
    // Appends an empty entry (the oldest goes when the history is full)
    // and answers its block.
    uint8_t* AddEmpty();
    void AddSnapshot(const UNDOFONT* font, const GLYPH* glyph, int32_t key, int16_t kind);
    int32_t FindLast(int32_t key) const;
    int32_t FindNth(int32_t key, int32_t n, bool onlyContent) const;
    int32_t FindUndoGlyph() const;
    int32_t FindRedoGlyph() const;
    int32_t CanUndo(int32_t key) const;
    int32_t CanRedo(int32_t key) const;
    void RecordChange(const UNDOFONT* font, GLYPH* glyph, int32_t key, int16_t kind);
    // The glyph one step back (a new glyph the caller owns, its undoKind the
    // kind of the entry it came from), or null; key -2 takes the glyph found
    // by FindUndoGlyph and hands its key back.
    GLYPH* Undo(UNDOFONT* font, const GLYPH* current, int32_t& key, uint8_t& change);
    GLYPH* Redo(UNDOFONT* font, int32_t& key, uint8_t& change);
    void RemoveFrom(int32_t key, int32_t start);
    int32_t RemoveGlyphEntries(int32_t key, int32_t last);
    void MapKeys(const int32_t* table, int32_t tableCount);
    void RemapKeys(const int32_t* table, int32_t tableCount);
    void SwapKeys(int32_t a, int32_t b);
    void RemoveKeyRange(int32_t a, int32_t b);

private:
    void Append(const UNDOENTRY& e);
    void RemoveAt(int32_t i);
};
