#pragma once
// What the font document's editing services ask of the windows that show the
// font. The windows layer implements these and hands them to the document;
// without them the services still change the font, undo and broadcast.
#include <cstdint>
#include <functional>
#include <string>

#include "bmpfont/GlyphIndexesArray.h"
#include "core/BitSet.h"

class CFontDocument;

// Opens a Metrics window on the document.
constexpr uint32_t kCmdMetricsWindow = 32867;
// Window width for 8, 16, 24 and 32 cells per row.
constexpr uint32_t kCmdWindowWidth8 = 33002;
constexpr uint32_t kCmdWindowWidth32 = 33005;

// A view that can answer the selected cells (the focused sub-view or the chart).
class CFontSelectionSource
{
public:
    virtual ~CFontSelectionSource() = default;
    virtual bool GetSelectedCells(BitSet& set) = 0;
};

// The font window's cell chart, as the editing services use it.
class CFontChartLink : public CFontSelectionSource
{
public:
    virtual GlyphIndexEx GetChartEntry() = 0;
    // Selects the cell and scrolls it into view.
    virtual void SelectCell(int32_t cell) = 0;
    virtual void SetCurrentCell(int32_t cell) = 0;
    virtual void RepaintSelectedCells() {}
};

// The choices of the Remove Kerning dialog.
struct SRemoveKerningChoice
{
    int32_t choice = 1;      // 0..5
    bool pairEnabled = false; // choice 0 available
    int32_t pairLimit = 1000;
    int32_t threshold = 10;
};

// The choices of the Automatic Kerning Generation dialog.
struct SAutoKerningChoice
{
    enum Scope : int32_t { kCurrentPair = 0, kString = 1, kList = 2 };
    int32_t averageWidth = 0;
    bool currentPairOffered = false;
    int32_t scope = kString;
    double spacing = 0.0;
    double tolerance = 0.0;
    bool allowPositive = false;
    int32_t smallestKern = 0;
    int32_t maxPairs = 0;
    std::string listFile;
};

// Application services of the editing operations. Unset members: no glyph
// window, Shift up, no beep, option clear, dialogs cancelled.
struct SFontEditingHooks
{
    // Opens the glyph in a glyph window of the document (see EditGlyph).
    std::function<void(CFontDocument&, int32_t glyph, int32_t code, bool newWindow)> editGlyph;
    // The first glyph window of the document, or null.
    std::function<void*(CFontDocument&)> findGlyphWindow;
    std::function<bool()> isShiftDown;
    std::function<bool()> isControlDown;
    std::function<void()> beep;
    // "FontChart" "GenerateEmptyGlyphFirst".
    std::function<bool()> generateEmptyGlyphFirst;
    std::function<bool(SRemoveKerningChoice&)> runRemoveKerningDialog;
    std::function<bool(SAutoKerningChoice&)> runAutoKerningDialog;
    // Opens a Metrics window on the document (command 32867); false when
    // none could be made.
    std::function<bool(CFontDocument&)> openMetricsWindow;
};
