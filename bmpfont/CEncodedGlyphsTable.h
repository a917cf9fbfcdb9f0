#pragma once
// The code-to-glyph table that the code-indexed writers build from a font's
// encoding mode: one entry per code, then the default character's entry.
#include <cstdint>
#include <memory>

#include "bmpfont/GlyphIndexesArray.h"

class CBmpFont;
class BitSet;
struct SFontBounds;

class CEncodedGlyphsTable
{
public:
    CEncodedGlyphsTable();
    CEncodedGlyphsTable(const CEncodedGlyphsTable&) = delete;
    CEncodedGlyphsTable& operator=(const CEncodedGlyphsTable&) = delete;
    virtual ~CEncodedGlyphsTable();

    // Fills the entries from the font's encoding mode; returns 255.
    int32_t Build(CBmpFont& font, bool limit, bool byUnicode, bool addDefault, bool defaultByNone);

    int32_t GetGlyphIndex(int32_t i) const;
    int32_t FindGlyph(int32_t glyph) const;
    int32_t GetMaxAdvance() const;
    int32_t GetTotalWidth() const;
    int32_t GetTotalAdvance() const;
    int32_t GetMinXOffset() const;
    int32_t GetBounds(SFontBounds& box) const;

    int32_t GetEntryCount() const { return mEntries.GetCount(); }
    const GlyphIndexesArrayEx& GetEntries() const { return mEntries; }
    int32_t GetFirstCode() const { return mFirstCode; }
    int32_t GetLastCode() const { return mLastCode; }
    int32_t GetMappedCount() const { return mMappedCount; }
    int32_t GetDefaultGlyph() const { return mDefaultGlyph; }
    int16_t GetDefaultSlot() const { return mDefaultSlot; }

private:
    void RequireFont() const;

    int32_t mDefaultGlyph = -1;
    int16_t mDefaultSlot = 0;
    int32_t mFirstCode = -1;
    int32_t mLastCode = -1;
    int32_t mMappedCount = 0;
    std::unique_ptr<BitSet> mUsed;
    GlyphIndexesArrayEx mEntries;
    CBmpFont* mFont = nullptr;
};
