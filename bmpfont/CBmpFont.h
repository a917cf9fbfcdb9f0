#pragma once
// The in-memory bitmap font: glyph list with kerning, naming, style, format
// and dimension records, comments and properties, depth, colour table and
// the threshold used to reduce deeper bitmaps to masks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphsList.h"
#include "bmpfont/CPropertiesList.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "pixmap/ThresholdSettings.h"

class CFontDimensions;
class CColorTable;
class CPixMap;
class LStream;
class CUnicodeMap;
class CFontDocument;
struct PixColorTable;

// A glyph taken out of a font, with the number it had.
struct SDetachedGlyph
{
    int32_t number = -1;
    CGlyph* glyph = nullptr;
};

// Receives the glyph insertions, removals and reorderings of a font.
class CFontNotifications
{
public:
    virtual ~CFontNotifications() = default;
    virtual void NotifyGlyphInserted(int32_t number) = 0;
    virtual void NotifyGlyphDeleted(int32_t number) = 0;
    virtual void NotifyGlyphsDeleted(const GlyphIndexesArray& numbers) = 0;
    virtual void NotifyGlyphOrderChanged(const GlyphIndexesArray& order) = 0;
    virtual GlyphIndexEx GetCurrentGlyph() const = 0;
    // The font laid out in the document's cells of an arrangement mode (1 a
    // named encoding, 2 a Unicode range, 3 a code page) by that 1-based
    // encoding, range or code page (-1: the one the document's mode holds):
    // the cells and how many of them belong to the layout itself. False when
    // there is no such layout.
    virtual bool LayOutCells(int32_t mode, int32_t parameter, GlyphIndexesArrayEx& cells, int32_t& fixedCount)
    {
        (void)mode, (void)parameter, (void)cells, (void)fixedCount;
        return false;
    }
};

struct SCellGeometry
{
    int32_t width = 0, height = 0; // the cell rectangle (0, 0, width, height)
    int32_t originX = 0, originY = 0;
};

class CBmpFont
{
public:
    CBmpFont();
    explicit CBmpFont(LStream& stream);
    CBmpFont(const CBmpFont& other);
    explicit CBmpFont(const CPixMap& pixmap);
    CBmpFont& operator=(const CBmpFont&) = delete;
    virtual ~CBmpFont();

    void Copy(const CBmpFont& source, bool withoutIdentity);

    // Identity and document.
    uint32_t id = 0;
    int32_t modified = 0;
    void SetDocument(CFontNotifications* document) { mDocument = document; }
    CFontNotifications* GetDocument() const { return mDocument; }

    // Parts.
    CGlyphsList& GetGlyphs() { return mGlyphs; }
    const CGlyphsList& GetGlyphs() const { return mGlyphs; }
    int32_t GetGlyphCount() const { return mGlyphs.GetCount(); }
    CGlyph* GetGlyph(int32_t n) const { return mGlyphs.GetGlyph(n); }
    SFontNamingInfo& GetNaming() { return mNaming; }
    const SFontNamingInfo& GetNaming() const { return mNaming; }
    CStyleInfo& GetStyle() { return mStyle; }
    const CStyleInfo& GetStyle() const { return mStyle; }
    CFormatSpecificInfo& GetFormat() { return mFormat; }
    const CFormatSpecificInfo& GetFormat() const { return mFormat; }
    CFontDimensions& GetDimensions() { return *mDimensions; }
    const CFontDimensions& GetDimensions() const { return *mDimensions; }
    CCommentsList& GetComments() { return mComments; }
    const CCommentsList& GetComments() const { return mComments; }
    CPropertiesList& GetProperties() { return mProperties; }
    const CPropertiesList& GetProperties() const { return mProperties; }
    uint16_t GetDepth() const { return mDepth; }
    void SetDepth(uint16_t depth) { mDepth = depth; }
    ThresholdSettings& GetThreshold() { return mThreshold; }
    const ThresholdSettings& GetThreshold() const { return mThreshold; }
    uint32_t GetThresholdColor() const;
    void SetThresholdColor(uint32_t rgb);

    // Glyph membership.
    int32_t AppendGlyph(CGlyph* glyph);
    int32_t InsertGlyph(int32_t number, CGlyph* glyph);
    void AddEmptyGlyphs(int32_t n);
    CGlyph* DetachGlyph(int32_t number);
    int32_t DetachGlyphs(const GlyphIndexesArray& selection, std::vector<SDetachedGlyph>& removed);
    void DeleteGlyphs(const GlyphIndexesArray& selection);
    void ClearGlyphs();
    void ReorderGlyphs(const GlyphIndexesArray& order);
    void AppendGlyphsFrom(const CBmpFont& source, bool replace);

    // Lookups.
    GlyphIndexEx FindGlyphByName(const char* name, bool byUnicodeToo) const;
    CGlyph* GetGlyphByName(const char* name, bool byUnicodeToo) const;
    GlyphIndexEx FindByUnicode(uint16_t value) const { return mGlyphs.FindByUnicode(value); }
    GlyphIndexEx FindByKey(const char* key) const { return mGlyphs.FindByKey(key); }
    int32_t GetKerning(int32_t left, int32_t right) const { return mGlyphs.GetKerning(left, right); }
    GlyphIndexEx FindFirstDrawableGlyph() const;
    CGlyph* GetFirstDrawableGlyph() const { return GetGlyph(FindFirstDrawableGlyph().glyph); }
    void SetNamingInfo(const SFontNamingInfo& naming) { mNaming = naming; }
    const CCodePage* GetCodePage() const { return mNaming.codePage; }
    int32_t UnicodeToCode(uint16_t value) const;

    // Colour and depth.
    void SetupPixMap(CPixMap& pixmap) const;
    int16_t GetColorTableIndex() const { return mColorTableIndex; }
    bool HasCustomColorTable() const { return mCustomTable != 0; }
    const CColorTable* GetColorTable() const { return mColorTable; }
    PixColorTable* GetPixColorTable() const;
    void SetStandardColorTable(int32_t index);
    void SetDefaultColorTable() { SetStandardColorTable(1); }
    void SetCustomColorTable(CColorTable* table);
    void CreateCustomColorTable(int32_t n);
    void SetCustomColorEntry(int32_t i, uint32_t rgb);
    void ParseColorTableEntry(const char* text);
    std::string FormatColorTableEntry(int32_t i) const;
    // Down to one bit the glyphs go through the font's threshold record, or
    // through the given one (the record stays as it was).
    void ChangeColorMode(uint16_t depth, int32_t tableIndex, CColorTable* customTable, bool keepColours,
                         uint32_t colourKey);
    void ChangeColorMode(uint16_t depth, int32_t tableIndex, CColorTable* customTable, bool keepColours,
                         uint32_t colourKey, const ThresholdSettings& threshold);
    bool IsGrayscale() const;
    // An adaptive table of 2^depth colours learnt from every glyph (and the
    // extra pixmap): a new table named "Custom" the caller owns, or null for
    // depths outside 2 to 8 or when the collector makes none.
    CColorTable* BuildColorTableForDepth(int32_t depth, int32_t quality, const RGBAColor& background,
                                         CColorQuantizator& collector, const CPixMap* extra = nullptr) const;
    bool HasVaryingAlpha() const;

    // Glyph storage and drawing.
    void StoreGlyphBitmap(CPixMap& source, int32_t originX, int32_t originY, int32_t glyphNumber, int32_t rightEdge);
    void RenderGlyph(const CGlyph* glyph, int32_t dx, int32_t dy, CPixMap& target) const;
    void RenderGlyphAt(int32_t number, int32_t dx, int32_t dy, CPixMap& target) const;
    SCellGeometry ComputeCellRect(const CGlyph* glyph, bool enlarge, int32_t minWidth, int32_t minHeight);
    // The zoom factor at which the cell fits a rectangle (negative -k: shown
    // at 2/k of its size) and the origin of the cell in it.
    int32_t FitCellInRect(const SGlyphRect& rect, bool fixed, int32_t largestFactor, int32_t& originX,
                          int32_t& originY);
    struct SAutoKernParams
    {
        int32_t targetDistance = 0;
        int32_t keepThreshold = 0;
        bool allowPositive = false;
        int32_t minimum = 0;
    };
    // Fits the pair's kerning; true when the value changed.
    bool AutoKernPair(CPixMap& work, int32_t left, int32_t right, const SAutoKernParams& params);

    // Stream form.
    void Write(LStream& stream) const;
    void WriteGlyphNames(LStream& stream) const { mGlyphs.WriteNamesAndUnicodes(stream); }
    void ReadGlyphNames(LStream& stream) { mGlyphs.ReadNamesAndUnicodes(stream); }
    void WriteDimensions(LStream& stream) const;
    void ReadDimensions(LStream& stream);
    void WriteGlyphData(LStream& stream) const;
    void ReadGlyphData(LStream& stream);
    int32_t WriteGlyphs(LStream& stream, const BitSet* selection) const;
    int32_t ReadGlyphs(LStream& stream, const BitSet* selection, bool insert);

    // Properties.
    void WriteProperties(CPropertiesList& list) const;
    int32_t ParseProperty(const char* key, const char* value);
    void ApplyDeferredKerning() { mGlyphs.ResolveKerningProperties(*this); }

    // Measurements.
    int32_t MeasureAscent() const;
    int32_t MeasureDescent() const;
    int32_t MeasureXHeight() const;
    int32_t MeasureCapHeight() const;
    int32_t MeasureSpaceWidth() const;
    int32_t MeasureCapitalWidth() const;
    int32_t MeasureLowercaseWidth() const;
    int32_t MeasureFigureWidth() const;
    int32_t ComputeAverageWidth() const { return mGlyphs.GetAverageAdvanceX10(); }
    int32_t GetAverageWidth() const;
    int32_t GetMaxAdvance(bool unicodeOnly) const { return mGlyphs.GetMaxAdvance(unicodeOnly); }
    SGlyphRect GetBoundsRect() const;
    // A font is fixed pitch (or character cell) only while its glyphs'
    // advances agree: with advances that differ the style's mark becomes
    // proportional, and comes back when they agree again while it is still
    // proportional. Answers whether the mark changed.
    bool ConformSpacingToAdvances();
    // Whether every glyph has one advance; a glyph that neither moves nor
    // draws (a face's .null) takes no cell and is left aside.
    bool AdvancesAgree() const;
    void UpdateDimensionsFromBounds();
    void RefreshFontInfo();
    // True when the glyphs were scaled.
    bool Rescale(int32_t pointSize, int32_t resolutionX, int32_t resolutionY, int32_t method, int32_t parameter);
    void ShiftMetric(int32_t kind, int32_t amount);

    // Encodings.
    uint16_t CodeToUnicode(int32_t code) const;
    std::string CodeToGlyphName(int32_t code) const;

    // The font's metrics as a metrics file in 1000 units per em (the caller
    // owns it), and the copy of its names and style values into one.
    class METRICSFILE* BuildMetricsFile() const;
    void FillMetricsFileInfo(class METRICSFILE& file) const;
    int32_t GetEncodedUnicodes(CUnicodeMap& set) const { return mGlyphs.CollectUnicodes(set); }
    void CountUnicodeRanges(int32_t* counts, int32_t n) const { mGlyphs.CountUnicodeRanges(counts, n); }
    int32_t MapCodePageToGlyphs(const CCodePage* page, GlyphIndexesArrayEx& entries, BitSet& used, bool assignNames);
    int32_t MapEncodingToGlyphs(const CEncoding* encoding, GlyphIndexesArrayEx& entries, BitSet& used, bool limit,
                                bool byUnicode);
    int32_t MapUnicodeRangeToGlyphs(const CUnicodeRange* range, GlyphIndexesArrayEx& entries, BitSet& used,
                                    bool limit, bool assignNames);
    int32_t MapOwnEncodingToGlyphs(GlyphIndexesArrayEx& entries, BitSet& used, bool limit, bool byUnicode);
    // Whether the font's character set is Unicode (the X registry
    // "ISO10646"): its glyphs' Unicode values are their codes, whatever code
    // page its naming record holds.
    bool HasUnicodeCharset() const;
    // Re-encoding to the code page, named encoding or Unicode range of that
    // 1-based index: the glyphs in glyph order (byOrder), or as the
    // document's cells of that kind lay them out by the source (-1: the one
    // the document's arrangement holds; without a document, the font's own
    // code page, encoding or the first range); fillGaps: an empty cell takes
    // the next glyph laid out after the layout's cells. Nothing for an index
    // that names nothing.
    // Code page: new Unicode values, and the standard name of a glyph's only
    // value. A font of a Unicode character set keeps its values (they are
    // its codes): the glyphs of the target's values take their names.
    void ReencodeToCodePage(CFontNotifications* document, int32_t codePageIndex, bool byOrder, bool fillGaps,
                            int32_t source = -1);
    // Encoding: new names; the Unicode values stay.
    void ReencodeToEncoding(CFontNotifications* document, int32_t encodingIndex, bool byOrder, bool fillGaps,
                            int32_t source = -1);
    // Unicode range: new Unicode values in place of those the source range
    // placed the glyphs by; the names stay.
    void ReencodeToUnicodeRange(CFontNotifications* document, int32_t rangeIndex, bool byOrder, bool fillGaps,
                                int32_t source = -1);

private:
    void DeleteCustomTable();
    const CGlyph* FindMeasureGlyph(const char* name) const;
    int32_t MeasureTop(const char* const* names, int32_t count, double fallback) const;
    int32_t FallbackFromPixelSize(double factor) const;

    CFontNotifications* mDocument = nullptr;
    CGlyphsList mGlyphs;
    int16_t mColorTableIndex = 0;
    const CColorTable* mColorTable = nullptr;
    uint8_t mCustomTable = 0;
    SFontNamingInfo mNaming;
    CStyleInfo mStyle;
    // The fixed-pitch mark the style had before the advances stopped agreeing
    // (0 none); not stored.
    int32_t mSpacingWhileAgreeing = 0;
    CFormatSpecificInfo mFormat;
    std::unique_ptr<CFontDimensions> mDimensions;
    CCommentsList mComments;
    CPropertiesList mProperties;
    uint16_t mDepth = 0;
    ThresholdSettings mThreshold;
};

// The options of the font model, set by the application from its settings:
// the code page of new fonts ("EncodingVector"), the value written as
// NO_UNICODES ("GenerateEncoding") and the cell percentages ("FitAscender",
// "FitDescender", 85 and -25 by default).
void SetFontEncodingVectorOption(const char* codePageName);
const std::string& FontEncodingVectorOption();
void SetFontGenerateEncodingOption(int32_t value);
int32_t FontGenerateEncodingOption();
void SetFontCellOptions(int32_t fitAscender, int32_t fitDescender);
int32_t FontFitAscenderOption();
int32_t FontFitDescenderOption();
