#pragma once
// The font window's chart of glyph cells: the cell geometry (seven cell
// sizes, an optional caption strip), the drawing of one cell, the status-bar
// panes, the font-specific commands, the mouse wheel, the double click that
// opens a glyph and the glyph side of the in-process drag protocol.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/BitSet.h"
#include "platform/GDI.h"
#include "ui/windows/CFontCellChart.h"
#include "ui/windows/CFontViewLink.h"

class CBevelButton;
class CFontBottomDlg;
class CFontTemplate;
class CFrameWnd;
class CPixMap;
class LStream;

class CFontView : public CFontCellChart, public CFontViewLink
{
public:
    // Commands of the view.
    static constexpr UINT ID_ZOOM_IN = 32869;
    static constexpr UINT ID_ZOOM_OUT = 32870;
    static constexpr UINT ID_EDIT_CUT = 57635;
    static constexpr UINT ID_EDIT_COPY = 57634;
    static constexpr UINT ID_EDIT_PASTE = 57637;
    static constexpr UINT ID_EDIT_APPEND = 3401;
    static constexpr UINT ID_PASTE_OUTLINE = 3402;
    static constexpr UINT ID_APPEND_OUTLINE = 3403;
    static constexpr UINT ID_EDIT_CLEAR = 57632;
    static constexpr UINT ID_DESELECT = 3407;
    static constexpr UINT ID_EDIT_SELECT_ALL = 57642;
    static constexpr UINT ID_PROPERTIES = 3410;
    static constexpr UINT ID_SELECT_ENCODED = 32881;
    static constexpr UINT ID_SELECT_UNENCODED = 32882;
    static constexpr UINT ID_SELECT_NAMED = 32883;
    static constexpr UINT ID_SELECT_UNNAMED = 32884;
    static constexpr UINT ID_SELECT_WITH_UNICODE = 32885;
    static constexpr UINT ID_SELECT_WITHOUT_UNICODE = 32886;
    static constexpr UINT ID_NEXT = 40551;
    static constexpr UINT ID_PREVIOUS = 40552;
    static constexpr UINT ID_TRANSPARENCY_FIRST = 32968;
    static constexpr UINT ID_AS_COLOR = 32971;
    static constexpr UINT ID_SELECT_COLOR = 32972;
    static constexpr UINT ID_ARRANGEMENT_FIRST = 52001;
    static constexpr UINT ID_ARRANGEMENT_LAST = 53900;
    // Status-bar panes: code, glyph name, selection count.
    static constexpr UINT ID_PANE_CODE = 22022;
    static constexpr UINT ID_PANE_NAME = 22023;
    static constexpr UINT ID_PANE_COUNT = 22036;
    // Flags of SelectGlyphsByProperty.
    enum : int32_t
    {
        kSelectNamed = 1,
        kSelectUnnamed = 2,
        kSelectEncoded = 4,
        kSelectUnencoded = 8,
        kSelectWithUnicode = 16,
        kSelectWithoutUnicode = 32,
    };
    // The main frame's notice of wheel navigation.
    static constexpr UINT kMsgWheelNavigation = 0x2341;
    static constexpr int kCellSizes[7] = {16, 24, 32, 48, 64, 96, 128};

    CFontView();
    ~CFontView() override;

    // Makes font document views host this view in place of the plain one.
    static void Install();
    // The template pictures of empty cells (none: nothing is drawn).
    static void SetTemplatePictures(CFontTemplate* pictures);
    // Asks for a colour (the initial one given); false when cancelled.
    // Tests replace the standard colour dialog; null puts it back.
    using ColourChooserFn = std::function<bool(CWnd* owner, COLORREF& colour)>;
    static void SetColourChooser(ColourChooserFn chooser);

    // ---- CFontViewLink ----------------------------------------------------------
    CWnd* GetViewWnd() override { return this; }
    CFontCellChart* GetChart() override { return this; }
    int GetCellSizeIndex() const override { return m_cellSizeIndex; }
    void SetCellSize(int index) override;
    using CFontCellChart::SetCellSize;
    void SetCaptionMode(int mode) override;
    int GetIndexMode() const override;
    void SetIndexMode(int mode) override;
    void SelectTemplateItem(UINT id) override { OnArrangementItem(id); }
    void RecalcLayout() override;
    void SetLayoutWidth(int width) override { m_hostWidth = width; }
    void SetBottomBar(CFontBottomDlg* bar) override { m_pBottomBar = bar; }

    // ---- geometry -----------------------------------------------------------------
    void MeasureCaptionFont();
    void RebuildCells(bool resetSelection);
    void RefreshArrangementControls(bool captionOnly);
    void GetVisibleCellRange(int32_t& first, int32_t& last, int32_t& pixelOffset) const;
    using CFontCellChart::CellFromPoint;
    // False outside the host width or when no cell lies there; cell is
    // computed from the clamped point all the same.
    bool CellFromPoint(CPoint point, int32_t& cell) const;
    void SetCurrentCell(int32_t cell);
    void EnsureCellVisible(int32_t cell);
    void WriteSelection(LStream& stream) const;
    void ReadSelection(LStream& stream, bool repaint);

    int GetCaptionHeight() const { return m_captionHeight; }
    int GetCaptionAscent() const { return m_captionAscent; }
    int GetCaptionDescent() const { return m_captionDescent; }
    int GetCharWidth(uint8_t c) const { return m_charWidths[c]; }
    int GetHostWidth() const { return m_hostWidth; }
    int GetChartHeight() const { return m_chartHeight; }
    COLORREF GetChartBackground() const { return RGB(m_background[0], m_background[1], m_background[2]); }
    bool IsDropCopies() const { return m_dropCopies != 0; }
    CWnd* GetDragSourceWindow() const { return m_pDragSource; }
    void SetFrame(CFrameWnd* frame) { m_pFrame = frame; }
    // Stored only when none is stored yet.
    void SetArrangementButton(CBevelButton* button);

    // ---- the added virtual operations --------------------------------------------
    virtual int32_t GoToGlyph(int32_t glyph);
    virtual bool PrepareDragList(CPoint point);
    virtual void OnViewHook1() {}
    virtual int OnViewHook2() { return 0; }
    virtual void OnViewHook3() {}
    virtual int OnViewHook4(int, int, int, int, int) { return 0; }
    virtual int OnViewCommand(UINT id);
    virtual int OnArrangementItem(UINT id);
    virtual void OnUpdateTransparency(CCmdUI* cmdUI);
    virtual int OnTransparencyCommand(UINT id);
    virtual void LoadChartBackground();
    virtual void RefreshView();
    virtual void ShowContextMenu(CPoint point);

    // ---- selection operations ---------------------------------------------------------
    void SelectCellRange(int32_t from, int32_t to, bool keepOthers, bool toggle, bool makeCurrent);
    void SelectAll();
    void DeselectAll();
    void SelectGlyphsByProperty(int32_t flags);
    void SelectGlyphs(const std::vector<int32_t>& glyphs, bool keep);
    void OpenCellGlyph(CPoint point, UINT keys);

    // ---- cell edit operations ------------------------------------------------------
    // Delete: removes the glyphs of the selected cells, or only the code
    // points the cells stand for when the glyph keeps other cells.
    void DeleteSelectedCells();
    // Dropping n dragged cells (ascending) at cell d.
    void MoveCells(int32_t d, const std::vector<int32_t>& cells, bool move);
    void CopyCellsFrom(int32_t d, const std::vector<int32_t>& cells, CFontView* source);
    int32_t ReorderGlyphs(int32_t d, const std::vector<int32_t>& cells);
    void InsertGlyphsFrom(int32_t d, const std::vector<int32_t>& cells, CFontView* source);
    // The drop of a drag of the given kind (glyph cells, separated cells,
    // the selection picture of an editable view); Alt and Ctrl as given.
    void DropDragged(int kind, bool alt, bool ctrl);
    // The drop of glyph cells of a font view (the source of the last drag)
    // at cell d.
    void DropGlyphCells(int32_t d, bool alt, bool ctrl);
    LRESULT OnDragDrop(WPARAM kind, LPARAM payload);
    void OnEditClear() { DeleteSelectedCells(); }

    // ---- glyph clipboard ------------------------------------------------------------
    // Copies the selected cells' glyphs; true when the clipboard took them.
    bool CopySelectedCells();
    // The first selected cell, else the current cell.
    int32_t GetPastePosition() const;
    // Paste, Append, Paste Outline and Append Outline.
    void OnClipboardImport(UINT id);
    // The glyph actions use the system clipboard unless another is installed.
    static void InstallSystemClipboard();

    // ---- picture drops -------------------------------------------------------------
    void SetDocument(CFontDocument* document) override;
    // The chart takes files dropped from the desktop.
    void DragAcceptFiles(bool accept);
    // Each picture file that a converter reads becomes the glyph of the next
    // cell from cell on; other files are skipped without a message.
    void DropPictureFiles(const std::vector<std::filesystem::path>& paths, int32_t cell);
    // The selection picture of the editable view the drag came from.
    void DropSelectionPicture(int32_t cell);
    bool PlacePicture(const CPixMap& picture, int32_t cell);
    // Reads picture files (tests); null puts back the program's converters.
    using PictureFileReader = std::function<std::unique_ptr<CPixMap>(const std::filesystem::path&)>;
    static void SetPictureFileReader(PictureFileReader reader);

    // ---- drawing ----------------------------------------------------------------------
    void DrawCell(CDrawCanvas& canvas, const RECT& rect, int32_t cell, bool isCurrent, bool isSelected,
                  intptr_t paintContext) override;
    void DrawTemplateGlyph(CDrawCanvas& canvas, uint16_t code, const RECT& rect);

    // ---- drag source ----------------------------------------------------------------------
    void SetDragCursor(int accepted) override;
    int GetDragKind(int x, int y) override;
    // The block of the last PrepareDragList of any font view.
    static const std::vector<int32_t>& GetDragList();

    // ---- sub-view -----------------------------------------------------------------------------
    void OnGlyphChanged(int32_t glyph, int32_t code) override;
    void OnFontClosing() override;
    bool GetSelectedCells(BitSet& set) override;
    GlyphIndexEx GetCurrentEntry() override;

    // Status-bar texts (also used by the update handlers).
    bool GetCodePaneText(std::string& text);
    bool GetNamePaneText(std::string& text);
    bool GetCountPaneText(std::string& text);

protected:
    bool TranslateEvent(QEvent* event) override;
    bool IsBusy() const;
    void OnUpdateNotBusy(CCmdUI* ui);
    void OnUpdateSelectionCommand(CCmdUI* ui);
    void OnUpdateCopyCommand(CCmdUI* ui);
    void OnUpdatePaste(CCmdUI* ui);
    void OnUpdateProperties(CCmdUI* ui);
    void OnUpdateNext(CCmdUI* ui);
    void OnUpdatePrevious(CCmdUI* ui);
    void OnUpdatePaneCode(CCmdUI* ui);
    void OnUpdatePaneName(CCmdUI* ui);
    void OnUpdatePaneCount(CCmdUI* ui);
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste() { OnClipboardImport(ID_EDIT_PASTE); }
    void OnZoomIn();
    void OnZoomOut();
    void OnDeselect() { DeselectAll(); }
    void OnSelectAll() { SelectAll(); }
    void OnSelectByProperty(UINT id);
    void OnNext();
    void OnPrevious();
    void OnProperties();
    void OnViewCommandRange(UINT id) { OnViewCommand(id); }
    void OnArrangementRange(UINT id) { OnArrangementItem(id); }

    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnSetFocus(CWnd* pOldWnd);
    void OnDestroy();
    LRESULT OnOptionsChanged(WPARAM, LPARAM);
    LRESULT OnGetWindowKind(WPARAM, LPARAM);
    LRESULT OnWindowQuery(WPARAM, LPARAM);
    LRESULT OnDragQuery(WPARAM, LPARAM);
    LRESULT OnFontDragEnter(WPARAM, LPARAM);
    LRESULT OnDragEnd(WPARAM, LPARAM);

    // Fields of the view.
    int32_t m_captionMetricsValid = 0;
    int m_copyCursor = 0;
    CWnd* m_pDragSource = nullptr;
    int32_t m_dropCopies = 0;
    int32_t m_hostWidth = 0;
    int32_t m_chartHeight = 0;
    CFontBottomDlg* m_pBottomBar = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    int32_t m_topOffset = 0;
    int32_t m_cellSizeIndex = 2;
    int32_t m_captionHeight = 0;
    int32_t m_captionAscent = 0;
    int32_t m_captionDescent = 0;
    int32_t m_captionMaxCharWidth = 0;
    int32_t m_captionLeading = 0;
    int32_t m_charWidths[256] = {};
    CBevelButton* m_pArrangementButton = nullptr;
    // The user chose the code page the cells are arranged by.
    bool m_codePageChosen = false;
    uint8_t m_background[3] = {0xFF, 0xFF, 0xFF};
    HBRUSH m_gridBrush = nullptr;
    HPEN m_gridPen = nullptr;
    HFONT m_captionFont = nullptr;

    DECLARE_MESSAGE_MAP()
};
