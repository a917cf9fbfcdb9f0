/*
 * Shows a font as a scrolling chart of cells and turns mouse, keyboard, menu and drag input into
 * selection changes or calls on the font document. The index in m_pIndex maps cells to glyphs and
 * slots and holds the selection; the document supplies the font and carries out edits. Changes of
 * zoom, caption, arrangement and options lead to SetCellSize, which measures the caption font,
 * sizes the cells and starts a new layout. Painting goes cell by cell through DrawCell.
 */
#include "fontviews/CFontView.h"

#include <algorithm>
#include <cstdio>
#include <functional>


#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFontTemplate.h"
#include "bmpfont/CGlyphsList.h"
#include "core/Errors.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CGlyphsTemplate.h"
#include "fontdoc/UnicodeCharset.h"
#include "platform/ColorDialog.h"
#include "platform/CContextMenuManager.h"
#include "platform/CFrameWnd.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapDIB.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/PixMapDisplay.h"
#include "ui/controls/CBevelButton.h"
#include "ui/windows/CFontBottomDlg.h"
#include "ui/windows/CFontDocView.h"
#include "ui/windows/UiMessages.h"

namespace
{
constexpr COLORREF kGridColour = RGB(0x50, 0x50, 0x50);
constexpr COLORREF kTemplateInk = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kStripTemplate = RGB(0xFF, 0xFF, 0xB5);
constexpr COLORREF kStripTemplateSelected = RGB(0x84, 0x84, 0x00);
constexpr COLORREF kStripOther = RGB(0xDD, 0xDD, 0xDD);
constexpr COLORREF kStripOtherSelected = RGB(0x70, 0x70, 0x70);
constexpr COLORREF kAreaCurrent = RGB(0x6F, 0x6F, 0x6F);
constexpr COLORREF kAreaCurrentSelected = RGB(0x7F, 0x8B, 0xC9);
constexpr COLORREF kAreaSelected = RGB(0xA1, 0xB2, 0xFF);
constexpr COLORREF kAreaNoGlyph = RGB(0xE0, 0xE0, 0xE0);
// The selection's margin around the empty colour of a selected empty cell.
constexpr int32_t kEmptyMargin = 3;

// The process-wide list of the last glyph drag.
std::vector<int32_t>& DragList() { return CFontSubView::GlyphDragList(); }

// A function-local static is built on first use, so the chooser can be set at any point of
// start-up. While it is empty, ChooseColour opens the colour dialog.
CFontView::ColourChooserFn& ColourOverride()
{
    static CFontView::ColourChooserFn chooser;
    return chooser;
}

bool ChooseColour(CWnd* owner, COLORREF& colour)
{
    if (const CFontView::ColourChooserFn& chooser = ColourOverride())
        return chooser(owner, colour);
    return RunColorDialog(owner ? owner->GetSafeHwnd() : nullptr, colour);
}

// Returns a reference so that the same function serves for setting and reading. The pictures are
// not owned here; with null, DrawTemplateGlyph draws nothing.
CFontTemplate*& TemplatePictures()
{
    static CFontTemplate* pictures = nullptr;
    return pictures;
}

// Options stored as 0xRRGGBB.
COLORREF FromOption(int32_t value)
{
    // A COLORREF keeps red in its lowest byte, so the bytes change places: option 0x112233 gives
    // red 0x11, green 0x22 and blue 0x33, which is COLORREF 0x00332211.
    const uint32_t v = uint32_t(value);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
// The inverse of FromOption. DrawCell also uses it to turn a COLORREF into the 0xRRGGBB part of a
// pixel.
int32_t ToOption(COLORREF c) { return int32_t((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); }

} // namespace

BEGIN_MESSAGE_MAP(CFontView, CFontCellChart)
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_CONTEXTMENU()
ON_WM_KEYUP()
ON_WM_MOUSEWHEEL()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_MESSAGE(WM_OPTIONS_CHANGED, OnOptionsChanged)
ON_MESSAGE(WM_GET_WINDOW_KIND, OnGetWindowKind)
ON_MESSAGE(WM_WINDOW_QUERY, OnWindowQuery)
ON_MESSAGE(WM_DRAG_QUERY, OnDragQuery)
ON_MESSAGE(WM_DRAG_ENTER, OnFontDragEnter)
ON_MESSAGE(WM_DRAG_END, OnDragEnd)
ON_MESSAGE(WM_DRAG_DROP, OnDragDrop)
ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND_RANGE(ID_EDIT_APPEND, ID_APPEND_OUTLINE, OnClipboardImport)
ON_COMMAND(ID_ZOOM_IN, OnZoomIn)
ON_COMMAND(ID_ZOOM_OUT, OnZoomOut)
ON_COMMAND(ID_DESELECT, OnDeselect)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
ON_COMMAND(ID_PROPERTIES, OnProperties)
ON_COMMAND_RANGE(ID_SELECT_ENCODED, ID_SELECT_WITHOUT_UNICODE, OnSelectByProperty)
ON_COMMAND(ID_NEXT, OnNext)
ON_COMMAND(ID_PREVIOUS, OnPrevious)
ON_COMMAND_RANGE(ID_AS_COLOR, ID_SELECT_COLOR, OnViewCommandRange)
ON_COMMAND_RANGE(ID_ARRANGEMENT_FIRST, ID_ARRANGEMENT_LAST, OnArrangementRange)
ON_UPDATE_COMMAND_UI(ID_ZOOM_IN, OnUpdateNotBusy)
ON_UPDATE_COMMAND_UI(ID_ZOOM_OUT, OnUpdateNotBusy)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateNotBusy)
ON_UPDATE_COMMAND_UI_RANGE(ID_SELECT_ENCODED, ID_SELECT_WITHOUT_UNICODE, OnUpdateNotBusy)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateCopyCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopyCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateSelectionCommand)
ON_UPDATE_COMMAND_UI(ID_DESELECT, OnUpdateSelectionCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_APPEND, ID_APPEND_OUTLINE, OnUpdatePaste)
ON_UPDATE_COMMAND_UI(ID_PROPERTIES, OnUpdateProperties)
ON_UPDATE_COMMAND_UI(ID_NEXT, OnUpdateNext)
ON_UPDATE_COMMAND_UI(ID_PREVIOUS, OnUpdatePrevious)
ON_UPDATE_COMMAND_UI_RANGE(ID_TRANSPARENCY_FIRST, ID_SELECT_COLOR, OnUpdateTransparency)
ON_UPDATE_COMMAND_UI(ID_PANE_CODE, OnUpdatePaneCode)
ON_UPDATE_COMMAND_UI(ID_PANE_NAME, OnUpdatePaneName)
ON_UPDATE_COMMAND_UI(ID_PANE_COUNT, OnUpdatePaneCount)
END_MESSAGE_MAP()

void CFontView::Install()
{
    // The maker hands out a plain new object, so whoever calls it takes charge of its lifetime.
    CFontDocView::SetFontViewMaker([]() -> CFontViewLink* { return new CFontView; });
}

// Only the pointer is kept, so the pictures must outlive the charts that draw them or be reset to
// null first.
void CFontView::SetTemplatePictures(CFontTemplate* pictures) { TemplatePictures() = pictures; }

// Passing an empty function brings the normal colour dialog back.
void CFontView::SetColourChooser(ColourChooserFn chooser)
{
    ColourOverride() = std::move(chooser);
}

CFontView::CFontView()
{
    InstallSystemClipboard();
    m_copyCursor = kCursorDragCopy;
    // The stored value is used as an index into kCellSizes, so a value outside 0..6 is brought
    // into range before it can be used.
    if (const SAppOptions* options = SAppOptions::Current())
        m_cellSizeIndex = std::clamp(options->SampleSize, 0, 6);
    m_gridBrush = ::CreateSolidBrush(kGridColour);
    // A pen width of 0 means one pixel whatever the mapping mode.
    m_gridPen = ::CreatePen(PS_SOLID, 0, kGridColour);
    LoadChartBackground();
}

CFontView::~CFontView()
{
    // The zoom goes back to the options, where the next chart's constructor picks it up.
    if (SAppOptions* options = SAppOptions::Current())
        options->SampleSize = m_cellSizeIndex;
    if (m_gridBrush)
        ::DeleteObject(m_gridBrush);
    if (m_gridPen)
        ::DeleteObject(m_gridPen);
    if (m_captionFont)
        ::DeleteObject(m_captionFont);
}

// ---------------------------------------------------------------- geometry

void CFontView::SetCellSize(int index)
{
    // The clamp lets OnZoomIn and OnZoomOut pass an index one beyond either end; at the limits the
    // size simply stays the same.
    m_cellSizeIndex = std::clamp(index, 0, 6);
    // Dropping the valid flag makes MeasureCaptionFont measure again; it would otherwise return at
    // once with the old height.
    m_captionMetricsValid = 0;
    // A chart needs its document and index before this call. SetCaptionMode, SetIndexMode and
    // OnOptionsChanged test for what they use before they come here.
    if (!m_pDocument || !m_pIndex)
        ThrowAssert();
    if (m_pIndex->GetCaptionMode() != kCaptionNone)
        MeasureCaptionFont();
    else
        m_captionHeight = 0;
    const int size = kCellSizes[m_cellSizeIndex];
    // Two pixels are added each way to the glyph area, and the caption only adds height: size 32
    // with a caption of 14 gives cells of 34 by 48.
    CFontCellChart::SetCellSize(size + 2, size + m_captionHeight + 2);
    if (IsWindow())
        Invalidate(TRUE);
    if (m_pBottomBar)
        m_pBottomBar->CheckCellSize(m_cellSizeIndex);
    // Inside a font window the host arranges the chart together with its other parts; a chart with
    // another parent lays itself out.
    if (auto* host = dynamic_cast<CFontDocView*>(GetParent()))
        host->Refresh();
    else
        RecalcLayout();
}

void CFontView::MeasureCaptionFont()
{
    if (m_captionMetricsValid)
        return;
    // Without captions there is nothing to measure, but the result is still marked valid with
    // height 0.
    if (!m_pIndex || m_pIndex->GetCaptionMode() == kCaptionNone)
    {
        m_captionHeight = 0;
        m_captionMetricsValid = 1;
        return;
    }
    // The font handle is kept between measurements. OnOptionsChanged deletes it and sets it to
    // null, which is how a new caption font gets created here.
    if (!m_captionFont)
    {
        LOGFONTA font;
        const SAppOptions* options = SAppOptions::Current();
        const std::string face = options && !options->CaptionFont.face.empty() ? options->CaptionFont.face : "Sans";
        const int32_t tenths = options && options->CaptionFont.tenthsOfPoint > 0 ? options->CaptionFont.tenthsOfPoint : 80;
        // Converts tenths of a point to pixels at 96 dpi, rounded to nearest by the added 360: 80
        // tenths give (7680 + 360) / 720 = 11. The negative sign asks for that character height
        // without internal leading.
        font.lfHeight = -std::max(1, (tenths * 96 + 360) / 720);
        font.lfWeight = FW_NORMAL;
        std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face.c_str());
        m_captionFont = ::CreateFontIndirectA(&font);
    }
    // A memory device context is enough for measuring, so this works before the chart has a
    // window.
    HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, m_captionFont);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    // Widths are taken per byte value, so the table is for single-byte text.
    for (int c = 0; c < 256; ++c)
    {
        const char text[2] = {char(c), 0};
        SIZE extent{0, 0};
        ::GetTextExtentPoint32A(dc, text, 1, &extent);
        m_charWidths[c] = extent.cx;
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    m_captionAscent = metrics.tmAscent;
    m_captionDescent = metrics.tmDescent;
    m_captionMaxCharWidth = metrics.tmMaxCharWidth;
    m_captionLeading = metrics.tmInternalLeading;
    m_captionHeight = m_captionAscent + m_captionDescent;
    m_captionMetricsValid = 1;
}

void CFontView::SetCaptionMode(int mode)
{
    if (!m_pIndex)
        return;
    // The caption is stored together with the current arrangement mode, so changing the
    // arrangement can bring a different caption with it.
    m_pIndex->SetCaptionMode(m_pIndex->GetMode(), std::clamp(mode, 0, int(kCaptionCodePointCount)));
    RefreshArrangementControls(true);
    SetCellSize(m_cellSizeIndex);
}

int CFontView::GetIndexMode() const { return m_pIndex ? m_pIndex->GetMode() : 0; }

void CFontView::SetIndexMode(int mode)
{
    if (!m_pDocument || mode < kArrangeEncoding || mode > kArrangeGlyphIndex)
        return;
    m_pDocument->SetArrangementMode(mode);
    RefreshArrangementControls(false);
    // The new arrangement may have another caption mode and another number of cells, so the cell
    // height and the layout are both worked out again.
    SetCellSize(m_cellSizeIndex);
}

void CFontView::RecalcLayout()
{
    if (!m_pIndex || !IsWindow())
        return;
    // The old values are kept to tell whether the layout moved cells; if neither the columns nor
    // the top row changed, no full repaint is asked for here.
    const int32_t oldColumns = m_columns;
    const int32_t oldTop = m_topRow;
    LayoutCells();
    if (m_topRow != oldTop || m_columns != oldColumns)
        Invalidate(TRUE);
    // The row count is rounded up so that a partly filled last row counts: 100 cells in 16 columns
    // give (100 + 15) / 16 = 7 rows.
    if (m_cellCount > 0 && m_columns > 0)
        m_chartHeight = m_cellHeight * ((m_cellCount + m_columns - 1) / m_columns);
}

void CFontView::RebuildCells(bool resetSelection)
{
    if (!m_pIndex)
        return;
    if (resetSelection)
    {
        m_pIndex->ClearSelection();
        // The cached ends of the selection no longer match the cleared bits, so both are set to -1
        // before a new cell is selected.
        m_firstSelectedCache = m_lastSelectedCache = -1;
        const int32_t n = m_pIndex->GetCount();
        // A shorter index may have lost the current cell, so it is moved to the nearest existing
        // one. With no cells it becomes 0 and nothing is selected.
        m_currentCell = n > 0 ? std::clamp(m_currentCell, 0, n - 1) : 0;
        m_anchorCell = m_currentCell;
        if (n > 0)
            SetCellSelected(m_currentCell, true);
    }
    SetCellSize(m_cellSizeIndex);
    RefreshArrangementControls(false);
}

void CFontView::SetArrangementButton(CBevelButton* button)
{
    // The first button set stays; later calls have no effect.
    if (!m_pArrangementButton)
        m_pArrangementButton = button;
}

void CFontView::RefreshArrangementControls(bool captionOnly)
{
    if (!m_pBottomBar || !m_pIndex)
        return;
    const int mode = m_pIndex->GetMode();
    // Without a button of its own, the chart uses the one on the bottom bar. OnDestroy makes the
    // same choice when it clears the menu.
    CBevelButton& button = m_pArrangementButton ? *m_pArrangementButton : m_pBottomBar->m_btnTemplate;
    if (!captionOnly)
    {
        m_pBottomBar->SetMappingMode(mode - 1);
        std::vector<CatalogueMenuItem> items;
        m_pIndex->FillParameterMenu(items);
        button.ClearMenu();
        std::string current;
        const int32_t parameter = m_pIndex->GetParameter(mode);
        // The button has one menu level: submenus are listed flat.
        std::function<void(const std::vector<CatalogueMenuItem>&)> add = [&](const auto& list) {
            // Command 0 marks an entry that only opens a submenu; its own text is left out and its
            // items are added in its place. The recursion is the reason for std::function, since a
            // lambda cannot call itself by its own name.
            for (const CatalogueMenuItem& item : list)
            {
                if (item.command == 0)
                {
                    add(item.submenu);
                    continue;
                }
                // A command is the parameter plus kParameterMenuBase, the same offset
                // OnArrangementItem takes off again when the item is chosen.
                const bool chosen = item.command - kParameterMenuBase == parameter;
                button.AppendMenuA(chosen ? CBevelButton::MF_CHECKED : CBevelButton::MF_STRING, UINT(item.command),
                                   item.text.c_str());
                if (chosen)
                    current = item.text;
            }
        };
        add(items);
        // A Unicode font is not called by the default code page its cells
        // are laid out in until the user chooses one.
        if (CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
            font && mode == kArrangeCodePage && !m_codePageChosen)
            if (std::string unicode = UnicodeInPlaceOfCodePage(font->GetFormat(), parameter); !unicode.empty())
                current = unicode;
        button.SetWindowText(current);
    }
    m_pBottomBar->ShowCaptionMode(m_pIndex->GetCaptionMode());
    // The arrangement by glyph index leaves the button disabled.
    button.EnableWindow(mode != kArrangeGlyphIndex);
    m_pBottomBar->Refresh();
}

void CFontView::GetVisibleCellRange(int32_t& first, int32_t& last, int32_t& pixelOffset) const
{
    const CRect client = GetClientRect();
    const int32_t w = std::max(1, m_cellWidth), h = std::max(1, m_cellHeight), c = m_columns;
    // Rows scrolled off the top are added to the position in the window: with 16 columns and top
    // row 2, a client area starting at 0 gives cell 32.
    first = (client.top / h + m_topRow) * c + client.left / w;
    last = std::min(m_cellCount - 1, std::min(c, int32_t(client.right / w)) +
                                         (std::min(m_totalRows - m_topRow - 1, int32_t(client.bottom / h)) + m_topRow) * c);
    // The height in pixels of the rows scrolled off above the window.
    pixelOffset = h * m_topRow;
}

bool CFontView::CellFromPoint(CPoint point, int32_t& cell) const
{
    const bool outside = point.x < 0 || point.x > m_hostWidth;
    // The coordinates are clamped, so a cell number is computed even for a point outside, while
    // the result tells whether a cell was really hit. Callers must test the result before using
    // the number as a cell.
    const int32_t x = std::clamp(int32_t(point.x), 0, std::max(0, m_hostWidth));
    const int32_t y = std::clamp(int32_t(point.y) - m_topOffset, 0, std::max(0, m_chartHeight));
    const int32_t w = std::max(1, m_cellWidth), h = std::max(1, m_cellHeight);
    // With cells of 20 by 30, 16 columns, top row 2 and no top offset, the point (45, 65) is in
    // column 2 of visible row 2: 2 * 16 + 2 + 32 = cell 66.
    cell = (y / h) * m_columns + x / w + m_columns * m_topRow;
    // The column test rejects the strip to the right of the last column, whose number would
    // otherwise belong to the next row.
    return !outside && cell >= 0 && cell < m_cellCount && x / w < m_columns;
}

void CFontView::SetCurrentCell(int32_t cell)
{
    if (cell == m_currentCell || cell < 0 || cell >= m_cellCount)
        return;
    // The old cell may no longer exist after the index has shrunk, so it is repainted only if it
    // is still in range.
    if (m_currentCell >= 0 && m_currentCell < m_cellCount)
        InvalidateCell(m_currentCell);
    m_currentCell = cell;
    InvalidateCell(cell);
}

void CFontView::EnsureCellVisible(int32_t cell)
{
    if (cell >= 0 && cell < m_cellCount)
        ScrollCellRangeIntoView(cell, cell);
}

void CFontView::WriteSelection(LStream& stream) const
{
    if (m_pIndex)
        m_pIndex->WriteSelection(stream);
}

void CFontView::ReadSelection(LStream& stream, bool repaint)
{
    if (!m_pIndex)
        return;
    m_pIndex->ReadSelection(stream);
    // The selection was replaced as a whole, so the cached ends must not survive it.
    m_firstSelectedCache = m_lastSelectedCache = -1;
    if (repaint && IsWindow())
        Invalidate(TRUE);
}

// Returns 0 when the glyph was found and made the target of GoToCell, and -1 when no cell shows
// it.
int32_t CFontView::GoToGlyph(int32_t glyph)
{
    if (!m_pIndex)
        return -1;
    const int32_t cell = m_pIndex->FindGlyph(glyph);
    if (cell < 0)
        return -1;
    GoToCell(cell);
    return 0;
}

void CFontView::RefreshView()
{
    if (!m_pDocument)
        return;
    const int32_t first = m_firstVisible;
    if (IsWindow())
        Invalidate(TRUE);
    EnsureCellVisible(first);
}

// ---------------------------------------------------------------- drawing

void CFontView::DrawCell(CDrawCanvas& canvas, const RECT& rect, int32_t cell, bool isCurrent, bool isSelected,
                         intptr_t)
{
    CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
    if (!font || !m_pIndex)
        return;
    int32_t glyphNumber = -1, slot = -1;
    bool selected = isSelected;
    m_pIndex->GetCell(cell, glyphNumber, slot, selected);
    // A cell counts as selected if either the index or the caller says so.
    selected = selected || isSelected;
    HDC dc = canvas.m_dc;

    // The strip behind the caption is coloured by whether the cell has a slot, not by whether it
    // has a glyph; text on the selected shades is drawn white further down.
    canvas.FillSolidRect(rect, slot >= 0 ? (selected ? kStripTemplateSelected : kStripTemplate)
                                         : (selected ? kStripOtherSelected : kStripOther));
    int32_t imageTop = rect.top + 1;
    const HGDIOBJ oldPen = ::SelectObject(dc, m_gridPen);
    if (m_pIndex->GetCaptionMode() != kCaptionNone && m_captionHeight > 0)
    {
        const std::string text = m_pIndex->GetCellCaption(cell);
        // The frame starts one pixel left of the cell, over the neighbour's right grid line, so
        // adjoining cells share a line instead of showing a double one.
        const RECT frame{rect.left - 1, rect.top, rect.right, rect.top + m_captionHeight + 1};
        ::FrameRect(dc, &frame, m_gridBrush);
        if (!text.empty() && m_captionFont)
        {
            // The baseline is set from the bottom of the caption: with top 0, height 14, ascent 11
            // and descent 3 it is 14 - 3 + 1 = 12, and the text box runs from 1 to 15, just below
            // the frame's top line.
            const int32_t baseline = rect.top + m_captionHeight - m_captionDescent + 1;
            RECT box{rect.left, baseline - m_captionAscent, rect.right, baseline + m_captionDescent};
            const HGDIOBJ oldFont = ::SelectObject(dc, m_captionFont);
            const int oldMode = ::SetBkMode(dc, TRANSPARENT);
            const COLORREF oldColour = ::SetTextColor(dc, selected ? RGB(0xFF, 0xFF, 0xFF) : RGB(0, 0, 0));
            ::DrawTextA(dc, text.c_str(), int(text.size()), &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
            ::SetTextColor(dc, oldColour);
            ::SetBkMode(dc, oldMode);
            ::SelectObject(dc, oldFont);
        }
        imageTop = rect.top + m_captionHeight + 1;
    }
    else
    {
        ::MoveToEx(dc, rect.right - 1, rect.top, nullptr);
        ::LineTo(dc, rect.left - 1, rect.top);
    }

    const RECT image{rect.left, imageTop, rect.right, rect.bottom};
    // The order of the tests sets the priority: the current cell first, then the selection, then
    // the missing glyph. An ordinary cell with a glyph has the chart background.
    COLORREF area = GetChartBackground();
    if (isCurrent)
        area = selected ? kAreaCurrentSelected : kAreaCurrent;
    else if (selected)
        area = kAreaSelected;
    else if (glyphNumber < 0)
        area = kAreaNoGlyph;
    canvas.FillSolidRect(image, area);
    // A current or selected cell without a glyph keeps the empty cell's
    // colour inside a margin of the selection's, so that a glyph made in it
    // or taken out of it shows at once.
    if (glyphNumber < 0 && area != kAreaNoGlyph)
    {
        const RECT inside{image.left + kEmptyMargin, image.top + kEmptyMargin, image.right - 1 - kEmptyMargin,
                          image.bottom - kEmptyMargin};
        if (inside.right > inside.left && inside.bottom > inside.top)
            canvas.FillSolidRect(inside, kAreaNoGlyph);
    }
    ::MoveToEx(dc, rect.right - 1, imageTop, nullptr);
    ::LineTo(dc, rect.right - 1, rect.bottom);
    ::LineTo(dc, rect.left - 1, rect.bottom);
    ::SelectObject(dc, oldPen);

    const SAppOptions* options = SAppOptions::Current();
    // The number from the index is checked against the font, so an index that is out of step with
    // the glyph list leaves the cell without a picture.
    CGlyph* glyph = glyphNumber >= 0 && glyphNumber < font->GetGlyphCount() ? font->GetGlyph(glyphNumber) : nullptr;
    if (glyph)
    {
        // The glyph over the area's colour, inside the grid lines.
        const RECT glyphArea{image.left, image.top, image.right - 1, image.bottom};
        // Pixels are 0xAARRGGBB, so the area colour is converted from COLORREF order and made
        // opaque.
        const uint32_t background = 0xFF000000u | uint32_t(ToOption(area));
        const PixRect box{glyphArea.left, glyphArea.top, glyphArea.right, glyphArea.bottom};
        // Very small cells can leave no room, and a box of kMaxDIBWidth or wider is not drawn.
        if (!box.IsEmpty() && box.Width() < kMaxDIBWidth)
        {
            InstallDisplaySections();
            CPixMapDIB dib(box);
            std::fill_n(dib.Bits(), size_t(box.Width()) * size_t(box.Height()), background);
            uint32_t pattern[kTransparencyPatternSize];
            // Background and pattern both have the cell's area colour, so the current and selected
            // shades show through around the glyph.
            std::fill_n(pattern, kTransparencyPatternSize, background);
            const bool showOutline = options && options->FontChartShowOutline;
            const uint32_t outlineColour = 0xFF000000u | (options ? uint32_t(options->Contour) & 0xFFFFFF : 0);
            CPixMap work;
            font->SetupPixMap(work);
            // The outline colour is passed by address, and null means that no outline is wanted.
            // Without options the small zoom is off and its limit is 1.
            glyph->DrawInCell(dib, box, work, font->GetDimensions().GetPixelSize(true), options && options->SmallZoom,
                              options ? std::max(1, options->SmallZoomLimit) : 1,
                              showOutline ? &outlineColour : nullptr, pattern, nullptr);
            BlitDIB(dib, dc);
        }
    }
    else if (glyphNumber < 0 && slot >= 0 && options && options->ShowTemplate)
        DrawTemplateGlyph(canvas, m_pIndex->GetCode(slot), image);
}

void CFontView::DrawTemplateGlyph(CDrawCanvas& canvas, uint16_t code, const RECT& rect)
{
    CFontTemplate* pictures = TemplatePictures();
    // 0xFFFF stands for a slot without a code, so there is no picture to look up.
    if (code == 0xFFFF || !pictures)
        return;
    const uint8_t* bits = pictures->GetGlyphBitmap(code);
    if (!bits)
        return;
    const int32_t size = CFontTemplate::kSize;
    const RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    const int32_t width = inner.right - inner.left, height = inner.bottom - inner.top;
    // Whole multiples of the 24-pixel picture are used as long as one fits. An inner area of 60 by
    // 60 gives factor 2, side 48 and an offset of 6; one of 20 by 20 gives factor 0, so the side
    // is 12 and the offset 4.
    const int32_t f = std::min(height / size, width / size);
    const int32_t side = f > 0 ? size * f : size / 2;
    const int32_t x0 = inner.left + (width - side) / 2, y0 = inner.top + (height - side) / 2;
    HDC dc = canvas.m_dc;
    // The clip set below is undone by RestoreDC, so the cells drawn afterwards are not cut off.
    const int32_t saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    // Each destination pixel samples the 24 x 24 source; clear bits are ink.
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
        {
            // Integer scaling stays inside the source: at side 48 the last column 47 reads source
            // column 23, and at side 12 column 11 reads 22.
            const int32_t sx = x * size / side, sy = y * size / side;
            // The leftmost pixel is the highest bit of a byte, hence the shift of 0x80.
            const bool ink = !(bits[sy * CFontTemplate::kRowBytes + sx / 8] & (0x80 >> (sx % 8)));
            if (ink)
                ::SetPixelV(dc, x0 + x, y0 + y, kTemplateInk);
        }
    ::RestoreDC(dc, saved);
}

// ---------------------------------------------------------------- document messages

void CFontView::OnGlyphChanged(int32_t glyph, int32_t)
{
    if (!m_pIndex)
        return;
    if (glyph >= 0)
    {
        // One glyph can stand in several cells, so the search goes on from the cell just found
        // until none is left.
        for (int32_t cell = m_pIndex->FindGlyph(glyph); cell >= 0; cell = m_pIndex->FindGlyphFrom(glyph, cell))
            InvalidateCell(cell);
        return;
    }
    // The glyph list keeps no quick-update state: the index is rebuilt.
    if (m_pDocument)
        m_pDocument->RefreshGlyphIndex(false, true);
}

void CFontView::OnFontClosing()
{
    // The index is emptied before the repaint, so the cells drawn next do not refer to glyphs of
    // the closing font.
    if (m_pIndex)
        m_pIndex->Clear();
    if (IsWindow())
        Invalidate(TRUE);
}

bool CFontView::GetSelectedCells(BitSet& set) { return m_pIndex && m_pIndex->CopySelection(set); }

GlyphIndexEx CFontView::GetCurrentEntry() { return GetIndexEntry(m_currentCell); }

// ---------------------------------------------------------------- status panes

bool CFontView::GetCodePaneText(std::string& text)
{
    // The dashes are what the pane shows when the function returns false; the update handler sets
    // the text in both cases.
    text = "---";
    CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
    if (!m_pIndex || !font)
        return false;
    const GlyphIndexEx entry = GetIndexEntry(m_currentCell);
    CGlyph* glyph = entry.glyph >= 0 && entry.glyph < font->GetGlyphCount() ? font->GetGlyph(entry.glyph) : nullptr;
    if (!glyph)
        return false;
    // In a cell with a slot the code comes from the arrangement. Elsewhere the glyph's own Unicode
    // value at the entry's slot is taken, and if that gives none, a glyph with exactly one value
    // still shows it.
    const int32_t slot = m_pIndex->CheckGlyphNumber(m_currentCell);
    uint16_t code = 0xFFFF;
    if (slot >= 0)
        code = m_pIndex->GetCode(slot);
    else
    {
        code = glyph->GetUnicodeAt(entry.slot);
        if (code == 0xFFFF && glyph->GetUnicodeCount() == 1)
            code = glyph->GetFirstUnicode();
    }
    char buffer[16] = {};
    // At least four hexadecimal digits are written, so 0x41 appears as 0041. Without a code the
    // text is empty but the pane stays enabled, since the cell does have a glyph.
    if (code != 0xFFFF)
        std::snprintf(buffer, sizeof buffer, "%.4X", unsigned(code));
    text = buffer;
    return true;
}

bool CFontView::GetNamePaneText(std::string& text)
{
    text = "---";
    CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
    if (!m_pIndex || !font)
        return false;
    const GlyphIndexEx entry = GetIndexEntry(m_currentCell);
    CGlyph* glyph = entry.glyph >= 0 && entry.glyph < font->GetGlyphCount() ? font->GetGlyph(entry.glyph) : nullptr;
    if (!glyph)
        return false;
    text = glyph->GetName();
    return true;
}

bool CFontView::GetCountPaneText(std::string& text)
{
    text.clear();
    CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
    if (!m_pIndex || !m_pDocument)
        return false;
    int32_t selected = 0;
    const BitSet& set = m_pIndex->GetSelection();
    // Selected cells without a glyph are passed over. The count is of cells, so a glyph shown in
    // two selected cells adds two.
    for (int32_t cell = set.NextSetBit(-1); cell >= 0 && cell < m_pIndex->GetCount(); cell = set.NextSetBit(cell))
        if (m_pIndex->GetEntry(cell).glyph >= 0)
            ++selected;
    char buffer[64];
    // S is the number counted above and T the glyph count of the font, or 0 without a font.
    std::snprintf(buffer, sizeof buffer, "S: %d T: %d", int(selected), int(font ? font->GetGlyphCount() : 0));
    text = buffer;
    return true;
}

void CFontView::OnUpdatePaneCode(CCmdUI* ui)
{
    std::string text;
    ui->Enable(GetCodePaneText(text));
    ui->SetText(text);
}

void CFontView::OnUpdatePaneName(CCmdUI* ui)
{
    std::string text;
    ui->Enable(GetNamePaneText(text));
    ui->SetText(text);
}

void CFontView::OnUpdatePaneCount(CCmdUI* ui)
{
    std::string text;
    ui->Enable(GetCountPaneText(text));
    ui->SetText(text);
}

// ---------------------------------------------------------------- commands

bool CFontView::IsBusy() const { return m_pDocument && m_pDocument->IsBusy(); }

void CFontView::OnUpdateNotBusy(CCmdUI* ui) { ui->Enable(!IsBusy()); }

void CFontView::OnUpdateSelectionCommand(CCmdUI* ui)
{
    // NextSetBit(-1) searches from the first cell, and a negative answer means that nothing is
    // selected.
    ui->Enable(!IsBusy() && m_pIndex && m_pIndex->GetSelection().NextSetBit(-1) >= 0);
}

// Copy and Cut need a glyph among the selected cells: empty cells put nothing
// on the clipboard.
void CFontView::OnUpdateCopyCommand(CCmdUI* ui)
{
    bool glyph = false;
    if (m_pIndex)
        for (int32_t cell = m_pIndex->GetSelection().NextSetBit(-1); cell >= 0 && !glyph;
             cell = m_pIndex->GetSelection().NextSetBit(cell))
            glyph = m_pIndex->GetEntry(cell).glyph >= 0;
    ui->Enable(!IsBusy() && glyph);
}

void CFontView::OnUpdateProperties(CCmdUI* ui)
{
    if (IsBusy())
        ui->Enable(FALSE);
    else
        OnUpdateGlyphProperties(ui);
}

// For an empty chart the limit is 0, so the command is off while the current cell is 0.
void CFontView::OnUpdateNext(CCmdUI* ui) { ui->Enable(m_currentCell < std::max(m_cellCount - 1, 0)); }

void CFontView::OnUpdatePrevious(CCmdUI* ui) { ui->Enable(m_currentCell > 0); }

void CFontView::OnZoomIn() { SetCellSize(m_cellSizeIndex + 1); }

void CFontView::OnZoomOut() { SetCellSize(m_cellSizeIndex - 1); }

void CFontView::OnSelectByProperty(UINT id)
{
    // The order must match the consecutive command ids, because the id's distance from
    // ID_SELECT_ENCODED is the index.
    static constexpr int32_t kFlags[] = {kSelectEncoded,    kSelectUnencoded,  kSelectNamed,
                                         kSelectUnnamed,    kSelectWithUnicode, kSelectWithoutUnicode};
    if (id >= ID_SELECT_ENCODED && id <= ID_SELECT_WITHOUT_UNICODE)
        SelectGlyphsByProperty(kFlags[id - ID_SELECT_ENCODED]);
}

void CFontView::OnNext()
{
    // The step reuses the arrow key handling. Ctrl is ignored during the call, so a key still held
    // down from a shortcut does not change what the arrow does; the old value is put back
    // afterwards.
    const int32_t saved = m_ignoreCtrl;
    m_ignoreCtrl = 1;
    CFontCellChart::OnKeyDown(VK_RIGHT, 1, 0);
    m_ignoreCtrl = saved;
}

void CFontView::OnPrevious()
{
    const int32_t saved = m_ignoreCtrl;
    m_ignoreCtrl = 1;
    CFontCellChart::OnKeyDown(VK_LEFT, 1, 0);
    m_ignoreCtrl = saved;
}

// The Glyph Properties dialog of the current glyph.
void CFontView::OnProperties() { OnGlyphProperties(); }

int CFontView::OnViewCommand(UINT id)
{
    if (id == ID_SELECT_COLOR)
    {
        OnTransparencyCommand(id);
        if (IsWindow())
            Invalidate(TRUE);
    }
    return 1;
}

int CFontView::OnTransparencyCommand(UINT id)
{
    if (id != ID_SELECT_COLOR)
        return 1;
    // The dialog starts with the colour in use, and a cancelled choice leaves everything
    // unchanged.
    COLORREF colour = GetChartBackground();
    if (ChooseColour(this, colour))
    {
        // The option carries the colour over to charts opened later, while m_background changes
        // this one.
        if (SAppOptions* options = SAppOptions::Current())
            options->ChartBackground = ToOption(colour);
        m_background[0] = GetRValue(colour);
        m_background[1] = GetGValue(colour);
        m_background[2] = GetBValue(colour);
        if (IsWindow())
            Invalidate(TRUE);
    }
    return 1;
}

// Only the plain colour and its selection are offered; the rest of the range is greyed, with the
// colour item shown as checked.
void CFontView::OnUpdateTransparency(CCmdUI* cmdUI)
{
    if (cmdUI->m_nID == ID_AS_COLOR)
    {
        cmdUI->SetCheck(1);
        cmdUI->Enable(true);
    }
    else if (cmdUI->m_nID == ID_SELECT_COLOR)
        cmdUI->Enable(true);
    else
    {
        cmdUI->SetCheck(0);
        cmdUI->Enable(false);
    }
}

void CFontView::LoadChartBackground()
{
    const SAppOptions* options = SAppOptions::Current();
    // Without options the chart is white.
    const COLORREF colour = options ? FromOption(options->ChartBackground) : RGB(0xFF, 0xFF, 0xFF);
    m_background[0] = GetRValue(colour);
    m_background[1] = GetGValue(colour);
    m_background[2] = GetBValue(colour);
}

int CFontView::OnArrangementItem(UINT id)
{
    if (id < ID_ARRANGEMENT_FIRST || id > ID_ARRANGEMENT_LAST || !m_pDocument)
        return 0;
    // The flag must be set before the refresh below, which shows the Unicode name in place of the
    // code page until the user has chosen one.
    if (m_pIndex && m_pIndex->GetMode() == kArrangeCodePage)
        m_codePageChosen = true;
    m_pDocument->SetArrangementParameter(int32_t(id) - kParameterMenuBase);
    RefreshArrangementControls(false);
    return 1;
}

namespace
{
// The chart's context menu; its commands go through the font window's routing.
constexpr UINT kChartContextMenuId = 320;
// The first number is the nesting depth. An item with command 0 and text opens the deeper items
// after it, one without text is a separator, and depth -1 ends the table.
const MENUITEMDEF kChartContextMenu[] = {
    {0, 0, "Chart"},
    {1, 0, "W&idth"},
    {2, 33002, "8"},
    {2, 33003, "16"},
    {2, 33004, "24"},
    {2, 33005, "32"},
    {1, 57634, "&Copy"},
    {1, 57637, "&Paste"},
    {1, 3401, "&Append"},
    {1, 57632, "&Delete"},
    {1, 0, nullptr},
    {1, 32867, "Edit &Metrics..."},
    {1, 0, "M&ore"},
    {2, 40539, "&Create Glyphs"},
    {2, 40540, "Clear Names"},
    {2, 40541, "Clear Unicode"},
    {2, 40542, "&Reencode..."},
    {2, 40543, "&Assign Unicode..."},
    {2, 40544, "Generate &Unicode"},
    {2, 40545, "Generate &Names..."},
    {1, 0, "&Tools"},
    {2, 40501, "Flip &Horizontal"},
    {2, 40502, "Flip &Vertical"},
    {2, 40505, "Rotate &180\u00B0"},
    {2, 40506, "Rotate &90\u00B0 CW"},
    {2, 40507, "Rotate 90\u00B0 &CCW"},
    {2, 40503, "&Scale..."},
    {2, 40508, "S&lant..."},
    {2, 40509, "Make &Bold..."},
    {2, 40510, "Sh&ift..."},
    {1, 0, nullptr},
    {1, 33080, "Open Project &Window"},
    {1, 3410, "P&roperties..."},
    {-1, 0, nullptr},
};
} // namespace

void CFontView::ShowContextMenu(CPoint point)
{
    // Shown by the toolbar kit's menu manager; without one nothing is shown.
    CContextMenuManager::RegisterMenuResource(kChartContextMenuId, kChartContextMenu);
    // Callers pass client coordinates, while the menu is placed on the screen.
    ClientToScreen(&point);
    CContextMenuManager::ShowForWindow(kChartContextMenuId, QPoint(point.x, point.y), this);
}

// ---------------------------------------------------------------- selection

void CFontView::SelectCellRange(int32_t from, int32_t to, bool keepOthers, bool toggle, bool makeCurrent)
{
    if (!m_pIndex)
        return;
    // With the others cleared first, toggling a cell in the range always selects it; toggling
    // matters only together with keepOthers.
    if (!keepOthers)
        DeselectAll();
    const int32_t last = std::max(0, m_cellCount - 1);
    from = std::clamp(from, 0, last);
    to = std::clamp(to, 0, last);
    // The start of the range becomes current, even when it is the higher end: from 10 to 7 selects
    // cells 7 to 10 and makes 10 current.
    if (makeCurrent)
        SetCurrentCell(from);
    if (m_cellCount <= 0)
        return;
    for (int32_t cell = std::min(from, to); cell <= std::max(from, to); ++cell)
    {
        SetCellSelected(cell, toggle ? !IsCellSelected(cell) : true);
        InvalidateCell(cell);
    }
}

void CFontView::SelectAll()
{
    for (int32_t cell = 0; cell < m_cellCount; ++cell)
        SetCellSelected(cell, true);
    if (IsWindow())
        Invalidate(TRUE);
}

void CFontView::DeselectAll()
{
    if (!m_pIndex)
        return;
    // The selected cells in view are noted before the clearing, because the set is a reference
    // into the index and holds nothing afterwards. Repainting just these avoids redrawing the
    // whole chart.
    std::vector<int32_t> shown;
    const BitSet& set = m_pIndex->GetSelection();
    for (int32_t cell = std::max(0, m_firstVisible); cell <= m_lastVisible && cell < m_cellCount; ++cell)
        if (set.TestBit(cell))
            shown.push_back(cell);
    m_pIndex->ClearSelection();
    m_firstSelectedCache = m_lastSelectedCache = -1;
    for (int32_t cell : shown)
        InvalidateCell(cell);
}

void CFontView::SelectGlyphsByProperty(int32_t flags)
{
    CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
    if (!m_pIndex || m_pIndex->GetCount() <= 0 || !font)
        return;
    DeselectAll();
    for (int32_t cell = 0; cell < m_cellCount; ++cell)
    {
        if (IsCellSelected(cell))
            continue;
        const int32_t number = m_pIndex->GetEntry(cell).glyph;
        CGlyph* glyph = number >= 0 && number < font->GetGlyphCount() ? font->GetGlyph(number) : nullptr;
        if (!glyph)
            continue;
        // The flags are alternatives: a glyph is selected as soon as one of the requested
        // properties fits it. Encoded means that the cell has a slot, whereas coded means that the
        // glyph has a Unicode value.
        const bool named = !glyph->GetName().empty();
        const bool encoded = m_pIndex->CheckGlyphNumber(cell) != -1;
        const bool coded = glyph->GetUnicodeCount() > 0;
        if (((flags & kSelectNamed) && named) || ((flags & kSelectUnnamed) && !named) ||
            ((flags & kSelectEncoded) && encoded) || ((flags & kSelectUnencoded) && !encoded) ||
            ((flags & kSelectWithUnicode) && coded) || ((flags & kSelectWithoutUnicode) && !coded))
            SetCellSelected(cell, true);
    }
    if (IsWindow())
        Invalidate(TRUE);
}

void CFontView::SelectGlyphs(const std::vector<int32_t>& glyphs, bool keep)
{
    if (!m_pIndex || m_pIndex->GetCount() <= 0)
        return;
    if (!keep)
        DeselectAll();
    // One flag per glyph number lets a single pass over the cells find the matches, instead of
    // searching the list for every cell.
    std::vector<bool> wanted(size_t(m_cellCount), false);
    for (int32_t glyph : glyphs)
        if (glyph >= 0 && glyph < m_cellCount)
            wanted[size_t(glyph)] = true;
    for (int32_t cell = 0; cell < m_cellCount; ++cell)
    {
        const int32_t glyph = m_pIndex->GetEntry(cell).glyph;
        if (!IsCellSelected(cell) && glyph >= 0 && glyph < m_cellCount && wanted[size_t(glyph)])
            SetCellSelected(cell, true);
    }
    RedrawSelectedVisible();
}

void CFontView::OpenCellGlyph(CPoint point, UINT keys)
{
    int32_t cell = -1;
    if (!m_pDocument || !CellFromPoint(point, cell))
        return;
    const SAppOptions* options = SAppOptions::Current();
    // Ctrl reverses the option: with it on, a double click opens a new window and Ctrl with a
    // double click does not; with it off, it is the other way round.
    const bool newWindow = ((options && options->OpenInNewWindow) ? 1 : 0) ^ ((keys & MK_CONTROL) ? 1 : 0);
    const GlyphIndexEx entry = GetIndexEntry(cell);
    // An empty cell has no glyph to edit, so one is created for the cell's slot.
    if (entry.glyph >= 0)
        m_pDocument->EditGlyph(entry.glyph, 0, newWindow);
    else
        m_pDocument->CreateGlyphAt(m_pIndex->CheckGlyphNumber(cell), newWindow, true);
    SyncCurrentCell();
}

// ---------------------------------------------------------------- messages

void CFontView::OnLButtonDblClk(UINT nFlags, CPoint point) { OpenCellGlyph(point, nFlags); }

void CFontView::OnMouseMove(UINT nFlags, CPoint point)
{
    // The list is filled before the base class sees the move, so it is ready if that move starts
    // the drag.
    if (m_dragPending)
        PrepareDragList(point);
    CFontCellChart::OnMouseMove(nFlags, point);
}

void CFontView::OnRButtonDown(UINT, CPoint point) { ShowContextMenu(point); }

void CFontView::OnContextMenu(CWnd*, CPoint pos)
{
    // WM_CONTEXTMENU gives screen coordinates, but ShowContextMenu expects client ones.
    ScreenToClient(&pos);
    ShowContextMenu(pos);
}

void CFontView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CFontCellChart::OnKeyDown(nChar, nRepCnt, nFlags);
    // Ctrl and Alt decide between copying and moving, so the cursor is chosen again on a key press
    // without waiting for the mouse to move.
    if (IsDragging())
        SetDragCursor(m_targetAccepts);
}

void CFontView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CFontCellChart::OnKeyUp(nChar, nRepCnt, nFlags);
    if (IsDragging())
        SetDragCursor(m_targetAccepts);
}

BOOL CFontView::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    if (!(nFlags & MK_CONTROL))
    {
        // One message scrolls one line, whatever the size of the wheel movement; only its sign is
        // used.
        SendMessage(WM_VSCROLL, zDelta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        return FALSE;
    }
    const int32_t saved = m_ignoreCtrl;
    // Ctrl is necessarily down here and only selects this branch, so the arrow handling must not
    // see it as a modifier. The wheel then steps the current cell.
    m_ignoreCtrl = 1;
    CFontCellChart::OnKeyDown(zDelta < 0 ? VK_RIGHT : VK_LEFT, 1, 0);
    m_ignoreCtrl = saved;
    return FALSE;
}

void CFontView::OnSetFocus(CWnd* pOldWnd)
{
    if (m_pDocument)
        m_pDocument->SetActiveSubView(this);
    CFontCellChart::OnSetFocus(pOldWnd);
}

void CFontView::OnDestroy()
{
    if (m_pArrangementButton)
        m_pArrangementButton->ClearMenu();
    else if (m_pBottomBar)
        m_pBottomBar->m_btnTemplate.ClearMenu();
}

LRESULT CFontView::OnOptionsChanged(WPARAM, LPARAM)
{
    // The order matters: the options rebuild their font data, the cached handle is dropped, and
    // SetCellSize then creates and measures the new font.
    if (SAppOptions* options = SAppOptions::Current())
        options->RebuildCaptionFont();
    if (m_captionFont)
    {
        ::DeleteObject(m_captionFont);
        m_captionFont = nullptr;
    }
    if (m_pDocument)
        SetCellSize(m_cellSizeIndex);
    if (IsWindow())
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
    return 0;
}

LRESULT CFontView::OnGetWindowKind(WPARAM, LPARAM) { return kWindowKindFontView; }

// The source of a drag asks this from SetDragCursor to learn whether a drop here would copy.
LRESULT CFontView::OnWindowQuery(WPARAM wParam, LPARAM) { return wParam == kQueryDropCopies ? m_dropCopies : 0; }

LRESULT CFontView::OnDragQuery(WPARAM wParam, LPARAM lParam)
{
    // Cleared first, so that a refused drag or one of another kind does not leave the answer of an
    // earlier drag behind.
    m_dropCopies = 0;
    // Only windows of this process can be sources; the pointer says so.
    if (!DragSourceFromParam(lParam))
        return 0;
    const int kind = int(wParam);
    // Only a glyph drag records Ctrl. The value is kept for the WM_WINDOW_QUERY that may follow.
    if (kind == kDragKindGlyphs)
        m_dropCopies = (::GetKeyState(VK_CONTROL) < 0) ? 1 : 0;
    if (kind == kDragKindGlyphs || kind == kDragKindCells || kind == kDragKindSelection)
        return DRAG_ACCEPT;
    return 0;
}

LRESULT CFontView::OnFontDragEnter(WPARAM wParam, LPARAM lParam)
{
    // Brings the frame under the pointer to the front when a drag enters; a frame of another type
    // is left as it is.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(m_pFrame); child && child->IsWindow())
        child->MDIActivate();
    return OnDragEnter(wParam, lParam);
}

LRESULT CFontView::OnDragEnd(WPARAM, LPARAM lParam)
{
    m_pDragSource = DragSourceFromParam(lParam);
    return 0;
}

// ---------------------------------------------------------------- drag source

int CFontView::GetDragKind(int, int) { return kDragKindGlyphs; }

const std::vector<int32_t>& CFontView::GetDragList() { return DragList(); }

bool CFontView::PrepareDragList(CPoint point)
{
    std::vector<int32_t>& list = DragList();
    list.clear();
    if (m_pIndex)
    {
        m_pIndex->MakeDragList(list);
        // The first element identifies the source window rather than a glyph: the low 31 bits of
        // its address, masked so that the number is not negative. Compare it only with a value
        // made in the same way.
        if (!list.empty())
            list[0] = int32_t(reinterpret_cast<uintptr_t>(static_cast<CWnd*>(this)) & 0x7FFFFFFF);
    }
    int32_t cell = -1;
    // The result says whether the pointer is on a cell and does not depend on what the list
    // contains.
    return CellFromPoint(point, cell);
}

void CFontView::SetDragCursor(int accepted)
{
    if (!accepted)
    {
        ShowCursor(m_refuseCursor);
        return;
    }
    bool copy = false;
    CWnd* target = CDragPlatform::Get().WindowFromPoint(CDragPlatform::Get().GetCursorPos());
    // The target's kind is asked first, because the copy query is meant for font charts. Over
    // other windows that accept the drag, the normal accept cursor is shown.
    if (target && target->SendMessage(WM_GET_WINDOW_KIND, 0, 0) == kWindowKindFontView)
        copy = target->SendMessage(WM_WINDOW_QUERY, kQueryDropCopies, 0) != 0 ||
               (::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) < 0);
    ShowCursor(copy ? m_copyCursor : m_acceptCursor);
}
