#pragma once
// The name and the Unicode values of a glyph.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include <vector>

#include "bmpfont/UnicodeValues.h"

struct SUnicodeIndex;
class LStream;
class CBlockArena;

// The Unicode values of one glyph: ascending, without duplicates, the first
// (the primary) being the lowest; 0xFFFF is never a member.
struct SUnicodeList
{
    SUnicodeList() = default;
    explicit SUnicodeList(uint16_t value);
    SUnicodeList(const SUnicodeList& other) = default;
    SUnicodeList& operator=(const SUnicodeList& other) = default;

    void Assign(const SUnicodeList& other) { *this = other; }
    void Clear() { values.clear(); }
    bool ClearAll();
    bool Add(uint16_t value);
    void AddAll(const SUnicodeList& other);
    int32_t Find(uint16_t value) const;
    bool Remove(uint16_t value);
    bool RemoveAt(int32_t position);
    bool ReplaceValue(uint16_t oldValue, uint16_t newValue);
    bool Equals(const SUnicodeList& other) const { return values == other.values; }
    bool Differs(const SUnicodeList& other) const { return values != other.values; }
    // Runs of consecutive values as "0041-0043 0045"; true when not empty.
    bool Format(char* buffer, int32_t size) const;
    std::string Format() const;
    // Hexadecimal values and ranges; values of 0xFFFF and above are skipped.
    void Parse(const char* text);
    // The values and ranges of such a text as written (a single value is a
    // range of one; a range whose end is below its start holds nothing).
    struct SRange
    {
        uint32_t first = 0, last = 0;
    };
    static std::vector<SRange> ParseRanges(const char* text);
    void Write(LStream& stream) const;
    // A count beyond what the stream holds is refused with a read error.
    void Read(LStream& stream);

    int32_t GetCount() const { return static_cast<int32_t>(values.size()); }
    uint16_t GetAt(int32_t i) const { return values[static_cast<size_t>(i)]; }
    uint16_t GetPrimary() const { return values.empty() ? 0xFFFF : values.front(); }

    UnicodeValues values;
};

// Heap copies of glyph names; an empty text is stored as null.
char* DuplicateString(const char* text);
void SetOwnedString(char*& slot, const char* text);
bool FreeOwnedString(char*& slot);

class CGlyphData
{
public:
    CGlyphData();
    CGlyphData(const CGlyphData& other); // name, values and code, no index
    CGlyphData& operator=(const CGlyphData&) = delete;
    virtual ~CGlyphData();

    // Copies the name and the code; copies the values (marking the index
    // stale) only when they differ.
    void AssignNameAndUnicodes(const CGlyphData& other);
    void MergeUnicodes(const CGlyphData& other);

    const char* GetRawName() const { return mName; }
    void SetName(const char* text)
    {
        DropArenaName();
        SetOwnedString(mName, text);
    }
    void ClearName()
    {
        DropArenaName();
        FreeOwnedString(mName);
    }
    // Keeps a copy of the first length characters in the arena that holds
    // the glyph (as CGlyphBatch does); an empty text clears the name.
    void SetNameInArena(CBlockArena& arena, const char* text, size_t length);
    // Takes a copy of a name (ended by a null) that the arena holding the
    // glyph keeps.
    void SetArenaName(char* copy)
    {
        DropArenaName();
        std::free(mName);
        mName = copy;
        mNameInArena = true;
    }
    bool HasName() const { return mName != nullptr; }

    const SUnicodeList& GetUnicodes() const { return mUnicodes; }
    int32_t GetUnicodeCount() const;
    uint16_t GetUnicodeAt(int32_t i) const; // 0xFFFF outside the list
    uint16_t GetFirstUnicode() const;       // 0xFFFF when none
    bool HasUnicode() const { return GetFirstUnicode() != 0xFFFF; }
    int32_t FindUnicode(uint16_t value) const;

    // The glyph's code in its font's character set as its file gave it (a
    // BDF ENCODING, a PCF code, a cmap value beyond U+FFFF); -1 for none. It
    // travels with the name and the values; writers keep it while it still
    // stands for the glyph's Unicode value.
    int32_t GetCode() const { return mCode; }
    bool HasCode() const { return mCode >= 0; }
    void SetCode(int64_t code)
    {
        mCode = code >= 0 && code <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(code) : -1;
    }

    SUnicodeIndex* GetUnicodeIndex() const { return mIndex; }
    void InvalidateUnicodeIndex();

protected:
    // A name held by an arena is left to it; the slot is then free for a heap copy.
    void DropArenaName()
    {
        if (mNameInArena)
        {
            mName = nullptr;
            mNameInArena = false;
        }
    }

    char* mName = nullptr;
    SUnicodeList mUnicodes;
    SUnicodeIndex* mIndex = nullptr;
    bool mNameInArena = false;
    // In the padding after the flag: the glyph keeps its size.
    int32_t mCode = -1;
};
