#pragma once
// The glyphs of a font in glyph-number order (0-based), the index from
// Unicode values to glyph numbers, the kerning pairs and cached extents.
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "bmpfont/CKerningList.h"
#include "bmpfont/GlyphIndexesArray.h"

class CGlyph;
class CGlyphsListBase;
class CPixMap;
class CBmpFont;
class CUnicodeMap;
class CSortedGlyphDataArray;
class BitSet;
class LStream;
class CColorTable;
class CColorQuantizator;
class RGBAColor;
struct PixColorTable;
struct ThresholdSettings;
class CCodePage;
class CEncoding;
class ENCODING;
struct CUnicodeRange;

// Unicode value to glyph number. Entry 0xFFFF is never used.
struct SUnicodeIndex
{
    explicit SUnicodeIndex(CGlyphsListBase* owner);
    SUnicodeIndex(const SUnicodeIndex&) = delete;
    SUnicodeIndex& operator=(const SUnicodeIndex&) = delete;

    void Reset();
    void Invalidate() { valid = false; }
    void EnsureValid();
    int32_t Lookup(uint16_t u);
    void AddGlyph(int32_t n, const CGlyph& glyph);
    void RemoveGlyph(int32_t n, const CGlyph& glyph);
    void Shift(int32_t from, int32_t delta);
    void Remap(const int32_t* table, int32_t count);
    int32_t CollectCodes(CUnicodeMap& set);
    void MarkMappedGlyphs(BitSet& set);

    CGlyphsListBase* owner;
    // Pages of 256 values (-1: no glyph), each made when a glyph maps into
    // it, so that a small font fills a page or two; none before the first
    // look-up.
    using Page = std::array<int32_t, 256>;
    std::unique_ptr<std::array<std::unique_ptr<Page>, 256>> pages;
    bool valid = false;

private:
    int32_t Get(uint16_t u) const;
    int32_t& Slot(uint16_t u);
    template <class Visit> void ForEachEntry(Visit visit);
};

class CGlyphsListBase
{
public:
    virtual ~CGlyphsListBase() = default;
    virtual void FillUnicodeMap(SUnicodeIndex& index) = 0;
};

// The font bounding box as BDF FONTBOUNDINGBOX: width, height, x and y offset.
struct SFontBounds
{
    int16_t width = 0, height = 0, xOffset = 0, yOffset = 0;
    bool operator==(const SFontBounds&) const = default;
};

struct SOutlineBounds
{
    int32_t left = INT_MAX, top = INT_MAX, right = static_cast<int32_t>(0x80000001), bottom = static_cast<int32_t>(0x80000001);
};

class CGlyphsList : public CGlyphsListBase
{
public:
    CGlyphsList();
    CGlyphsList(const CGlyphsList&) = delete;
    CGlyphsList& operator=(const CGlyphsList&) = delete;
    ~CGlyphsList() override;

    void FillUnicodeMap(SUnicodeIndex& index) override;

    // Membership.
    int32_t GetCount() const { return static_cast<int32_t>(mGlyphs.size()); }
    CGlyph* GetGlyph(int32_t n) const;
    int32_t Append(CGlyph* glyph);
    int32_t InsertAt(int32_t n, CGlyph* glyph);
    CGlyph* RemoveAt(int32_t n);
    void DeleteAt(int32_t n);
    // Repeated numbers are removed first, so each glyph goes once.
    void DeleteGlyphs(const GlyphIndexesArray& numbers);
    void Clear();
    void Reserve(int32_t n);
    void Copy(const CGlyphsList& other);
    void AppendTo(CGlyphsList& target, CPixMap* sourceWork, CPixMap* targetWork) const;
    // Moves every glyph i to position order[i]; refused ('asrt') unless
    // order is a permutation of 0 .. count - 1.
    void Reorder(const GlyphIndexesArray& order);

    // Change marks.
    void MarkMetricsChanged() { mMetricsChanged = true; }
    void MarkOutlinesChanged() { mOutlinesChanged = true; }
    SUnicodeIndex& GetUnicodeIndex() { return mIndex; }

    // Lookups.
    GlyphIndexEx FindByUnicode(uint16_t u) const;
    CGlyph* GetGlyphByUnicode(uint16_t u) const;
    GlyphIndexEx FindByName(const char* text) const;
    CGlyph* GetGlyphByName(const char* text) const;
    GlyphIndexEx FindByKey(const char* key) const;
    GlyphIndexEx FindByNamePrefix(const char* text) const;
    GlyphIndexEx FindByUnicodeOrFree(uint16_t u, const BitSet* used) const;
    bool FindGlyphs(int32_t field, int32_t comparison, const char* text, GlyphIndexesArray& numbers) const;
    GlyphIndexEx IndexOfGlyph(const CGlyph* glyph) const;
    std::vector<const char*> GetSortedNames() const;

    // Mappings onto glyphs.
    int32_t MapCodePage(const CCodePage* codePage, GlyphIndexesArrayEx& refs, BitSet& used, bool assignNames);
    int32_t MapEncoding(const CEncoding* encoding, const ENCODING* own, GlyphIndexesArrayEx& refs, BitSet& used,
                        bool limit, bool byUnicode);
    int32_t MapUnicodeRange(const CUnicodeRange* range, GlyphIndexesArrayEx& refs, BitSet& used, bool limit,
                            bool assignNames);

    // Naming statistics and Unicode assignment.
    int32_t CountNameKinds(int32_t& hexNames, int32_t& knownNames, int32_t& unnamed, int32_t& withUnicode,
                           int32_t& namedWithoutUnicode) const;
    bool AssignUnicodesFromNames();
    void CollectNamedGlyphs(CSortedGlyphDataArray& sorted) const;
    int32_t CollectUnicodes(CUnicodeMap& set) const;
    void MarkGlyphsWithUnicode(BitSet& set) const;
    void CountUnicodeRanges(int32_t* counts, int32_t n) const;

    // Measures.
    SFontBounds GetBounds();
    SFontBounds ComputeBounds();
    SOutlineBounds GetOutlineBounds();
    void GetMinSideBearings(int32_t& lsb, int32_t& rsb) const;
    int64_t GetTotalBitmapArea() const;
    // Gives every glyph bitmap with data, then the extra pixmap when given, to
    // the colour collector and answers its table of 2^depth colours (a new
    // table the caller frees with FreeColorTable; null when it makes none).
    PixColorTable* FeedColours(CPixMap& work, int32_t depth, int32_t quality, CColorQuantizator& collector,
                               const CPixMap* extra, const RGBAColor& background) const;
    int32_t GetAverageAdvanceX10() const;
    int32_t GetAverageScalableWidthX10() const;
    int32_t GetMaxAdvance(bool onlyWithUnicode) const;
    bool HasOutlines() const;
    bool HasUnicodes() const;
    bool HasNames() const;
    bool HasVaryingAlpha(CPixMap& work) const;

    // Bulk operations.
    void ChangeDepth(uint16_t depth, const CColorTable* table, bool keepColours, uint32_t colourKey,
                     const ThresholdSettings& threshold, CPixMap& work);
    void ShiftYOffsets(int32_t dy);
    void ShiftXOffsets(const CBmpFont& font, int32_t dx);
    void ShiftAdvances(const CBmpFont& font, int32_t d);
    void Scale(double sx, double sy, int32_t method, int32_t parameter, CPixMap& work);

    // Kerning.
    CKerningList& GetKerningList() { return mKerning; }
    const CKerningList& GetKerningList() const { return mKerning; }
    int32_t GetKerning(int32_t left, int32_t right) const;
    int32_t SetKerning(int32_t left, int32_t right, int32_t value);
    void RemoveKerningPair(int32_t left, int32_t right);
    void WriteKerning(LStream& stream) const;
    void ReadKerning(LStream& stream);
    void WriteKerningProperties(const CBmpFont& font, class CPropertiesList& properties) const;
    bool ParseKerningProperty(const char* key, const char* value);
    void ResolveKerningProperties(CBmpFont& font);

    // Streams.
    void Write(LStream& stream) const;
    void Read(LStream& stream);
    void WriteMetrics(LStream& stream) const;
    void ReadMetrics(LStream& stream);
    void WriteNamesAndUnicodes(LStream& stream) const;
    void ReadNamesAndUnicodes(LStream& stream);
    void WriteBitmaps(LStream& stream) const;
    void ReadBitmaps(LStream& stream, uint32_t storedCount);
    int32_t WriteGlyphs(LStream& stream, uint32_t parts, const BitSet* selection) const;
    int32_t ReadGlyphs(LStream& stream, BitSet* selection);

private:
    void Attach(CGlyph* glyph);
    void Detach(CGlyph* glyph);

    std::vector<CGlyph*> mGlyphs;
    SUnicodeIndex mIndex;
    CKerningList mKerning;
    bool mMetricsChanged = true;
    bool mOutlinesChanged = true;
    SFontBounds mBounds;
    SOutlineBounds mOutlineBounds;
};
