#pragma once
// The ordered cells of a font window: one entry {glyph, code position} per
// cell, in the order of the current arrangement mode, with the cell
// selection, the stored parameter and caption mode of every mode, a reverse
// lookup from an entry to its cell, the cell captions and the cell records.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CatalogueMessages.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "core/BitSet.h"
#include "fontdoc/CCellDataArray.h"

class CBmpFont;
class CGlyph;
class CGlyphsTemplate;
class LStream;

// Arrangement modes of a font window.
enum : int32_t
{
    kArrangeDefault = 0,      // arranges like kArrangeGlyphIndex
    kArrangeEncoding = 1,     // "Name Table": glyph names of an encoding
    kArrangeUnicodeRange = 2, // a Unicode range
    kArrangeCodePage = 3,     // a code page
    kArrangeGlyphIndex = 4,   // glyph-number order
    kArrangeSorted = 5,       // sorted by a glyph property
};
constexpr int32_t kArrangementModes = 6;

// Caption modes of the cells.
enum : int32_t
{
    kCaptionNone = 0,
    kCaptionName = 1,
    kCaptionCodePoint = 2,
    kCaptionIndex = 3,
    kCaptionAscii = 4,
    kCaptionDecimal = 5,
    kCaptionOctal = 6,
    kCaptionHex = 7,
    kCaptionWidth = 8,
    kCaptionLeftSidebearing = 9,
    kCaptionRightSidebearing = 10,
    kCaptionBottom = 11,
    kCaptionBodyWidth = 12,
    kCaptionBodyHeight = 13,
    kCaptionCodePointCount = 14,
};

// Command id of the first entry of the parameter menu; an entry's id minus
// kParameterMenuBase is the parameter it stands for.
constexpr int32_t kParameterMenuFirst = 52001;
constexpr int32_t kParameterMenuBase = 52000;

// What the index asks of the chart that shows it.
class CFontIndexView
{
public:
    virtual ~CFontIndexView() = default;
    // The index holds count cells now.
    virtual void UpdateCellCount(int32_t count, bool keepCurrent, bool redraw) = 0;
};

// The starting mode and caption modes of new indexes ("FontChart" options
// "FontMode" and "CaptionContentForMode1".."5"); the application sets them
// from its settings.
struct SFontIndexDefaults
{
    int32_t mode = kArrangeCodePage;
    int32_t captionModes[kArrangementModes] = {0, 1, 2, 2, 3, 2};
};
void SetFontIndexDefaults(const SFontIndexDefaults& defaults);
const SFontIndexDefaults& GetFontIndexDefaults();

class CFontIndex
{
public:
    static constexpr int32_t kSelectionSize = 65536;

    CFontIndex();
    CFontIndex(const CFontIndex&) = delete;
    CFontIndex& operator=(const CFontIndex&) = delete;
    ~CFontIndex();

    // Arrangement.
    void SetView(CFontIndexView* view);
    CFontIndexView* GetView() const { return mView; }
    // parameter -1: the mode's stored parameter; 0: keep the stored one.
    void SetArrangement(CBmpFont* font, int32_t mode, int32_t parameter);
    void Refresh();
    // How many times the cells were built from the font.
    int32_t GetBuildCount() const { return mBuildCount; }
    // Empties the cells and the selection; the arrangement stays, so the next
    // Refresh builds the cells again.
    void Clear();
    // The font is about to be deleted: forget it, its cells and the template.
    void ForgetFont();
    // The entries of the arrangement button's menu for the current mode.
    void FillParameterMenu(std::vector<CatalogueMenuItem>& items) const;

    int32_t GetMode() const { return mMode; }
    int32_t GetParameter(int32_t mode) const;
    int32_t GetCaptionMode(int32_t mode) const;
    int32_t GetCaptionMode() const { return GetCaptionMode(mMode); }
    void SetCaptionMode(int32_t mode, int32_t captionMode);
    CBmpFont* GetFont() const { return mFont; }
    CGlyphsTemplate* GetTemplate() const { return mTemplate.get(); }
    int32_t GetCount() const { return mCells.GetCount(); }
    int32_t GetTemplateCount() const;
    const GlyphIndexesArrayEx& GetCells() const { return mCells; }

    // Reading cells. Cells outside 0..count - 1 read as {-1, 0}.
    GlyphIndexEx GetEntry(int32_t cell) const;
    void GetCell(int32_t cell, int32_t& glyph, int32_t& slot, bool& selected) const;
    // The cell when it belongs to the template's fixed part, else -1.
    int32_t CheckGlyphNumber(int32_t cell) const;
    uint16_t GetCode(int32_t slot) const;
    std::string GetSlotName(int32_t slot) const;
    int32_t FindCell(GlyphIndexEx entry);
    int32_t FindGlyph(int32_t glyph) const;
    int32_t FindGlyphFrom(int32_t glyph, int32_t start) const;
    GlyphIndexEx FindEntryForCharacter(int32_t code, uint16_t unicode) const;
    int32_t FindCellByText(const char* text) const;
    int32_t InitialCell() const;
    // The code point a cell stands for (0xFFFF for none).
    uint16_t GetCellCode(int32_t cell) const;
    // The name a cell stands for ("" for none).
    std::string GetCellName(int32_t cell) const;

    // Selection (cells).
    BitSet& GetSelection() { return mSelection; }
    const BitSet& GetSelection() const { return mSelection; }
    bool IsSelected(int32_t cell) const { return mSelection.TestBit(cell); }
    void SelectCell(int32_t cell, bool select);
    // Selects (or deselects) first..last inclusive, in either order.
    void SelectRange(int32_t first, int32_t last, bool select);
    void SelectAll();
    void ClearSelection() { mSelection.ClearAll(); }
    bool HasSelectedGlyph() const;
    bool CopySelection(BitSet& set) const;
    void WriteSelection(LStream& stream) const;
    void ReadSelection(LStream& stream);
    // Words 0 and 1 zero (the caller's), word 2 the number n of selected
    // cells, then the n cells ascending. Answers the first selected cell or -1.
    int32_t MakeDragList(std::vector<int32_t>& block) const;

    // Names and code points of new glyphs.
    void AssignFromSlot(int32_t slot, CGlyph& glyph) const;
    void NameNewGlyph(CGlyph& glyph, int32_t slot, bool untitled) const;
    GlyphIndexEx AssignCellLabel(int32_t cell, CGlyph& glyph, bool whole) const;

    // Captions and cell records.
    void GetCellCaption(int32_t cell, std::string& text) const;
    std::string GetCellCaption(int32_t cell) const;
    bool FillCellData(int32_t cell, SCellBaseData& record, bool detach);
    void MakeCellDataForSelection(const BitSet& set, CCellDataArray& array, bool detach);
    void MakeCellDataForRun(int32_t first, int32_t count, CCellDataArray& array, bool detach);
    void MakeCellCaptions(const int32_t* cells, int32_t count, CCellDataArray& array, bool detach);

private:
    CGlyph* GlyphOfCell(int32_t cell) const;
    std::string CodeCaption(int32_t cell, int32_t kind, int32_t slot, const CGlyph* glyph) const;

    CFontIndexView* mView = nullptr;
    int32_t mMode = kArrangeCodePage;
    int32_t mBuildCount = 0;
    int32_t mParameters[kArrangementModes] = {0, 1, 1, 1, 1, 1};
    int32_t mCaptionModes[kArrangementModes] = {0, 1, 2, 2, 3, 2};
    std::unique_ptr<CGlyphsTemplate> mTemplate;
    CBmpFont* mFont = nullptr;
    GlyphIndexesArrayEx mCells;
    GlyphIndexesBackArray mReverse;
    BitSet mSelection;
};
