#pragma once
// Builds an sfnt with embedded bitmaps ('EBLC'/'EBDT') from the bitmap fonts
// of one style: one strike per font, the glyphs of all strikes merged into
// one glyph order, and the tables around them derived from the fonts. Can
// also embed the strikes into an existing outline font.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/XFontCodes.h"

class TTF;
class TTF_FILE;
class CBmpFont;
class CGlyph;
class CStyleInfo;
class StatusViewer;
class TTcmapSubtable;
struct SFontNamingInfo;

// The bitmap TrueType export options.
struct STTExportOptions
{
    int32_t shape = 2;            // placeholder outlines: 1 spaces, 2 dots, 3 squares
    int32_t minEBSCBounds = 7;    // lowest ppem of the scaling records; 0 = the smallest strike
    int32_t maxEBSCBounds = 0;    // highest; 0 = the largest strike
    bool appendToExisting = true; // into an outline font: add no new glyphs
    bool exportByGlyphOrder = false;
    bool alwaysGenerate = false;
};
void SetTTExportOptions(const STTExportOptions& options);
const STTExportOptions& GetTTExportOptions();

class CSFNTResource
{
public:
    CSFNTResource();
    ~CSFNTResource();
    CSFNTResource(const CSFNTResource&) = delete;
    CSFNTResource& operator=(const CSFNTResource&) = delete;

    enum : uint32_t
    {
        kModeKeep = 2,     // embed into the outline font read
        kModeOutlines = 4, // placeholder outlines for new glyphs
    };

    // Reads an outline font to embed into; the sfnt error word.
    int32_t ReadFont(const uint8_t* bytes, size_t size);
    int32_t CreateFont();
    void PrepareBitmapTables(uint32_t mode, const SFontNamingInfo& naming);
    void AddStrike(CBmpFont* font);
    void BuildFont(const SFontNamingInfo& naming, const CStyleInfo& style, StatusViewer* viewer);
    void WriteNamesAndStyle(const SFontNamingInfo& naming, const CStyleInfo& style);
    // The names and style of the font read (ReadFont); false without one.
    bool ReadFontInfo(SFontNamingInfo& naming, CStyleInfo& style) const;
    // The whole file; empty with a non-zero error word on failure.
    std::vector<uint8_t> WriteFont();

    int32_t GetError() const { return mError; }
    TTF* GetFont() const { return mFont.get(); }
    uint32_t GetMode() const { return mMode; }

private:
    static constexpr uint32_t kNoValue = 0xFFFFFFFF;
    struct SSlot
    {
        int32_t unicode = -1;          // -1 for the extra slots; beyond U+FFFF for the wide ones
        std::vector<int32_t> glyphs;   // per strike font: glyph index or -1
    };
    int32_t ShapeCode() const;
    void BuildCharacterMaps(const SFontNamingInfo& naming);
    void CollectSlots(uint16_t defaultChar);
    void AddImage(int32_t fontIndex, const CGlyph* glyph, uint16_t id, int32_t blankAdvance);
    void SetMapEntry(uint32_t unicode, uint16_t id);
    // Which of two glyphs of font f carrying a value keeps it: the one whose
    // code is the set's code of the value, else the later one.
    int32_t Holder(size_t f, uint32_t value, int32_t held, int32_t candidate) const;
    void NameUnnamedGlyphs();
    void BuildWideMap();
    uint16_t AssignSlot(SSlot& slot);
    void FillWidths(bool fixedPitch, uint32_t glyphCount);
    void StoreWidths(uint32_t glyphCount);
    void BuildGasp();
    void BuildPost(const CStyleInfo& style, const CBmpFont& reference);
    void BuildPlaceholders(uint32_t from, uint32_t to, const CBmpFont& reference);
    void UpdateMetrics(const CBmpFont& reference);
    void SetLineMetrics();
    void BuildEBSC();
    uint16_t UnitsPerEm() const;

    int32_t mError = 0;
    std::unique_ptr<TTF> mFont;
    std::unique_ptr<TTF_FILE> mInput;
    std::vector<uint8_t> mInputBytes;
    uint32_t mMode = 0;
    bool mOpenTypeForm = false;
    STTExportOptions mOptions;
    TTcmapSubtable* mUnicode = nullptr;
    TTcmapSubtable* mMac = nullptr;
    uint16_t mMacTable[256] = {};
    std::vector<int32_t> mPresentMap; // Unicode -> existing glyph id (keep mode), 0 for none
    std::map<uint32_t, uint32_t> mPresentWide; // the same beyond U+FFFF
    std::map<uint32_t, uint16_t> mWideMap;      // value beyond U+FFFF -> glyph id of the result
    std::vector<std::string> mNames;
    std::vector<std::unique_ptr<SSlot>> mUnicodeSlots; // 65,536, null where no glyph has the value
    std::vector<SSlot> mExtraSlots;
    std::map<uint32_t, SSlot> mWideSlots;    // values beyond U+FFFF that glyphs stand for by their codes
    std::vector<int32_t> mNotdef;            // per strike font: its own .notdef glyph, or -1
    std::vector<uint32_t> mValueOfId;        // per glyph id of the result: its first value, or kNoValue
    std::vector<CBmpFont*> mStrikes;
    std::vector<CXFontCodes> mCodes;         // per strike font: its character set
    std::vector<int32_t> mAverageWidths;
    // 1 when the glyphs of each strike share one advance, 0 when they do
    // not, -1 before a strike is added (the style's spacing decides).
    int32_t mFixedPitch = -1;
    bool FixedPitch(const CStyleInfo& style) const;
    // width records: ppem -> advance of every glyph id
    int32_t mMinPpem = 0, mMaxPpem = 0;
    std::vector<std::vector<uint8_t>> mWidths;
    std::vector<uint8_t> mMaxWidths;
    std::vector<int32_t> mStrikeOfPpem;
    std::vector<bool> mPresent;
    struct SBounds
    {
        int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0, average = 0, minLsb = 0, minRsb = 0;
    } mBounds;
    uint16_t mNextId = 0;
};
