#pragma once
// The cell layouts of the font window's arrangement modes. A template fills
// the index's cell list for one mode and answers, for each cell of its fixed
// part (the cells that belong to the layout itself), the code point and the
// glyph name the layout gives it. Glyphs the layout did not place follow the
// fixed part.
#include <cstdint>
#include <string>

#include "bmpfont/GlyphIndexesArray.h"

class CBmpFont;
class CCodePage;
class CEncoding;
class CGlyph;
struct CUnicodeRange;

// Kinds of labels a template gives its cells.
enum : int32_t
{
    kTemplateKindGlyphNumber = 0,
    kTemplateKindName = 1,
    kTemplateKindCodePoint = 2,
};

// Sort keys of the sorted arrangement.
enum : int32_t
{
    kSortByName = 1,
    kSortByUnicode = 2,
    kSortByUnicodeCount = 3,
    kSortByWidth = 4,
    kSortByLeftSidebearing = 5,
    kSortByRightSidebearing = 6,
    kSortByBottomSidebearing = 7,
    kSortByBodyWidth = 8,
    kSortByBodyHeight = 9,
};
constexpr int32_t kSortKeyCount = 9;
// The menu text of a sort key ("" outside 1..9).
const char* SortKeyName(int32_t key);

class CGlyphsTemplate
{
public:
    explicit CGlyphsTemplate(GlyphIndexesArrayEx* cells);
    CGlyphsTemplate(const CGlyphsTemplate&) = delete;
    CGlyphsTemplate& operator=(const CGlyphsTemplate&) = delete;
    virtual ~CGlyphsTemplate();

    // The name the arrangement button shows; null when the mode has none.
    virtual const char* GetSource() const { return nullptr; }
    // How many cells the layout gives one glyph.
    virtual int32_t GetCellsOfGlyph(int32_t glyph) const;
    // Code point of a fixed-part cell, 0xFFFF for none.
    virtual uint16_t GetCode(int32_t slot) const = 0;
    // Glyph name of a fixed-part cell, "" for none.
    virtual std::string GetName(int32_t slot) const = 0;
    virtual int32_t GetKind() const = 0;
    // Empties the cells and the counts and takes the font; subclasses fill.
    virtual void Build(CBmpFont* font);
    // Appends a cell for every (glyph, code position) the fixed part lacks.
    virtual void AppendUnplaced();

    CBmpFont* GetFont() const { return mFont; }
    GlyphIndexesArrayEx* GetCells() const { return mCells; }
    int32_t GetTemplateCount() const { return mTemplateCount; }
    int32_t GetPlacedCount() const { return mPlacedCount; }

protected:
    CGlyph* GetGlyph(int32_t glyph) const;
    // The code point a glyph has at a code position, 0xFFFF for none.
    uint16_t GlyphCode(GlyphIndexEx entry) const;
    std::string GlyphName(int32_t glyph) const;

    CBmpFont* mFont = nullptr;
    GlyphIndexesArrayEx* mCells = nullptr;
    int32_t mTemplateCount = 0;
    int32_t mPlacedCount = 0;
};

// Glyph-number order; no fixed part. Mode 4 and every unknown mode.
class CCodeTemplate : public CGlyphsTemplate
{
public:
    explicit CCodeTemplate(GlyphIndexesArrayEx* cells);
    uint16_t GetCode(int32_t slot) const override;
    std::string GetName(int32_t slot) const override;
    int32_t GetKind() const override { return kTemplateKindGlyphNumber; }
    void Build(CBmpFont* font) override;
};

// The slots of a named encoding, matched by glyph name.
class CEncodingTemplate : public CGlyphsTemplate
{
public:
    // encodingIndex: 1-based into the global encoding list ('nilP' outside).
    CEncodingTemplate(int32_t encodingIndex, GlyphIndexesArrayEx* cells);
    const char* GetSource() const override;
    uint16_t GetCode(int32_t slot) const override;
    std::string GetName(int32_t slot) const override;
    int32_t GetKind() const override { return kTemplateKindName; }
    void Build(CBmpFont* font) override;
    const CEncoding* GetEncoding() const { return mEncoding; }

private:
    const CEncoding* mEncoding = nullptr;
};

// The codes of a Unicode range.
class CUnicodeRangeTemplate : public CGlyphsTemplate
{
public:
    // rangeIndex: 1-based into the whole global range list ('nilP' outside).
    CUnicodeRangeTemplate(int32_t rangeIndex, GlyphIndexesArrayEx* cells);
    const char* GetSource() const override;
    int32_t GetCellsOfGlyph(int32_t glyph) const override;
    uint16_t GetCode(int32_t slot) const override;
    std::string GetName(int32_t slot) const override;
    int32_t GetKind() const override { return kTemplateKindCodePoint; }
    void Build(CBmpFont* font) override;
    const CUnicodeRange* GetRange() const { return mRange; }

private:
    const CUnicodeRange* mRange = nullptr;
};

// The 256 codes of a code page.
class CCodepageTemplate : public CGlyphsTemplate
{
public:
    // codePageId: 1-based into the global code-page list; outside it the
    // list's default page; 'nilP' when that gives no page.
    CCodepageTemplate(int32_t codePageId, GlyphIndexesArrayEx* cells);
    const char* GetSource() const override;
    int32_t GetCellsOfGlyph(int32_t glyph) const override;
    uint16_t GetCode(int32_t slot) const override;
    std::string GetName(int32_t slot) const override;
    int32_t GetKind() const override { return kTemplateKindCodePoint; }
    void Build(CBmpFont* font) override;
    const CCodePage* GetCodePage() const { return mCodePage; }

private:
    const CCodePage* mCodePage = nullptr;
};

// Every glyph once, sorted by a key; no fixed part.
class CSortTemplate : public CGlyphsTemplate
{
public:
    CSortTemplate(int32_t key, GlyphIndexesArrayEx* cells);
    // For a sorted list the slot is a cell: the code point of its entry.
    uint16_t GetCode(int32_t slot) const override;
    std::string GetName(int32_t slot) const override;
    int32_t GetKind() const override { return kTemplateKindCodePoint; }
    void Build(CBmpFont* font) override;
    void AppendUnplaced() override;
    int32_t GetKey() const { return mKey; }

private:
    int32_t mKey = 0;
};
