#pragma once
// Reads an sfnt file (TrueType or OpenType) and turns each embedded bitmap
// strike ('EBLC'/'EBDT', or Apple's 'bloc'/'bdat') into one bitmap font.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class COutlineAccount;
class TTF;
class TTF_FILE;
class CBmpFont;
class FONT;
class GLYPH;
class CStyleInfo;
class StatusViewer;
struct SFontNamingInfo;

class CTTReader
{
public:
    // The stream must stay open while the reader lives.
    explicit CTTReader(TTF_FILE* stream);
    ~CTTReader();
    CTTReader(const CTTReader&) = delete;
    CTTReader& operator=(const CTTReader&) = delete;

    // False when the stream did not read as an sfnt.
    bool HasFont() const { return mFont != nullptr; }
    TTF* GetFont() const { return mFont; }
    // True when the font has 'glyf' or CFF outlines.
    bool HasOutlines() const;
    // True when the strikes come from 'EBLC'/'EBDT' (set by ReadStrikes).
    bool IsOpenTypeForm() const { return mVariant != 0; }
    // True when a font of strikes had a damaged 'loca' or 'glyf' that was
    // dropped so that its bitmaps could be read.
    bool DroppedBrokenOutlines() const { return mDroppedOutlines; }
    // The tags of the tables that could not be read, when the stream holds
    // an sfnt whose directory reads but whose tables do not (no font then).
    const std::vector<std::string>& DamagedTables() const { return mDamagedTables; }

    // Appends one new font per strike (owned by the caller). 1, or 0 when
    // cancelled or when there is no font.
    int ReadStrikes(SFontNamingInfo& naming, CStyleInfo& style, std::vector<CBmpFont*>& fonts,
                    StatusViewer* viewer);
    // Appends one glyph per outline glyph to the font: outline, widths, name
    // and Unicode values. False without outlines or when cancelled.
    bool ImportGlyphs(CBmpFont* target, StatusViewer* viewer);
    // The warning naming the glyphs whose outlines are left out: composites
    // the limits cut, glyphs of too many points, and the glyphs past what
    // one font's outlines may hold (of a CFF font, those met so far); empty
    // for none.
    std::string DescribeOutlinesLeftOut();

private:
    uint32_t OutlineGlyphCount() const;
    // One engine glyph per glyph id (null where one cannot be converted);
    // false when cancelled.
    bool ConvertOutlines(std::vector<std::unique_ptr<GLYPH>>& outlines, uint32_t count, StatusViewer* viewer);
    // The engine glyph of one glyph id at 1000 units per em (a CFF glyph is
    // taken over from the CFF outlines); null when it cannot be converted.
    std::unique_ptr<GLYPH> ConvertOutline(uint32_t g);

    // The CFF glyph of an id whose outline was not taken over (left out,
    // for its name); null for others.
    const GLYPH* LeftOutCffGlyph(uint32_t g) const;
    // The outlines of a CFF font, read whole on first use; null when unreadable.
    FONT* CffOutlines();
    // The account of the outlines taken, planned on first use for a 'glyf' font.
    COutlineAccount& Account();

    TTF_FILE* mStream = nullptr;
    TTF* mFont = nullptr;
    std::unique_ptr<FONT> mCffFont;
    std::unique_ptr<COutlineAccount> mAccount;
    bool mCffRead = false;
    uint8_t mVariant = 0;
    uint8_t mCFF = 0;
    bool mDroppedOutlines = false;
    std::vector<std::string> mDamagedTables;
};

// The Unicode values of each glyph id (count ids) from 'cmap'; the index of
// the code page found (-1 for none) goes to codePage. Shared with the writer.
// With nameLookupForScriptZero clear, a Macintosh subtable of script 0 goes
// straight to the best-match comparison.
std::vector<std::vector<uint16_t>> TTBuildUnicodeLists(const TTF& font, uint32_t count, int32_t& codePage,
                                                       bool nameLookupForScriptZero = true);

// The values beyond U+FFFF of the font's 32-bit Unicode subtable, each with
// its glyph id, in increasing order of value.
std::vector<std::pair<uint32_t, uint32_t>> TTWideMappings(const TTF& font);
// Per glyph id of the lists, the first value beyond U+FFFF of a glyph that
// only such values reach (its code), else -1.
std::vector<int32_t> TTWideCodes(const TTF& font, const std::vector<std::vector<uint16_t>>& unicodes);

// Resets and fills the naming and style records from 'head' (or 'bhed'),
// 'cmap', 'name' and 'OS/2'; answers the Unicode lists of count glyph ids.
// The writer form also reads the designer and URL names and takes the
// default character from the Unicode subtable.
std::vector<std::vector<uint16_t>> TTReadNamingAndStyle(const TTF& font, uint32_t count, bool openTypeForm,
                                                        bool writerForm, SFontNamingInfo& naming, CStyleInfo& style);
