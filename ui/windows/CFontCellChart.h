#pragma once
// The grid of glyph cells of a font window: cell n shows the entry n of the
// document's glyph index, and the selection is the index's selection bit set
// (shared by every view of the document). The chart owns the geometry, the
// painting loop, scrolling through an external scroll bar, the selection, the
// mouse and keyboard handling and its side of the in-process drag protocol;
// the font view derived from it draws the cells and accepts drops.
#include <cstdint>

#include "fontdoc/CFontIndex.h"
#include "platform/CDC.h"
#include "platform/CWnd.h"
#include "ui/windows/CDragWnd.h"
#include "ui/windows/CFontSubView.h"

class CDrawCanvas;
class CScrollBar;

// The cursor resource shown while hand-scrolling.
constexpr int kCursorChartHand = 284;
// The tracking timer of a press on the chart and its period.
constexpr UINT kChartTrackTimerId = 1;
constexpr UINT kChartTrackTimerPeriod = 150;
// The type-ahead text's room, its terminating NUL included.
constexpr int kChartTypeAheadRoom = 64;
// Characters typed within this many milliseconds extend the type-ahead text.
constexpr uint32_t kChartTypeAheadDelay = 1000;

// Mode flags of the chart.
constexpr int32_t kChartDragFromSelection = 1; // a drag may start from a selected cell
constexpr int32_t kChartMultipleSelection = 2; // several cells may be selected

class CFontCellChart : public CDragWnd, public CFontSubView, public CFontIndexView
{
public:
    CFontCellChart();
    ~CFontCellChart() override;

    // ---- creation ---------------------------------------------------------------
    // Registers the chart's window class (double clicks, arrow cursor, no
    // background, no icon) and creates the window.
    virtual BOOL Create(LPCTSTR lpszWindowName, const RECT& rect, CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    using CWnd::Create;
    // The vertical scroll bar of the chart view's right panel (not owned);
    // layout waits for it.
    void SetScrollBar(CScrollBar* bar) { m_pScrollBar = bar; }
    CScrollBar* GetScrollBar() const { return m_pScrollBar; }

    // ---- drag source (CDragWnd) --------------------------------------------------
    void ShowDropFeedback(int x, int y) override;
    void HideDropFeedback(int x, int y) override;
    int GetDragKind(int x, int y) override;
    int GetDragPayload() override;

    // ---- the chart's own operations ----------------------------------------------
    // Posts a right-button press at the current cell.
    virtual void ShowContextMenuAtCurrentCell();
    // Draws one cell; the chart fills it black when selected, white otherwise.
    virtual void DrawCell(CDrawCanvas& canvas, const RECT& rect, int32_t cell, bool isCurrent, bool isSelected,
                          intptr_t paintContext);
    // Around the cells of a paint: the context handed to each DrawCell.
    virtual intptr_t BeginCellPaint(CDrawCanvas& canvas);
    virtual void EndCellPaint(CDrawCanvas& canvas, intptr_t paintContext);
    // Rectangle of a cell in client coordinates (empty without columns).
    virtual void GetCellRect(int32_t cell, RECT* rect) const;
    // Green outline of one run of cells (on the context, or a client one).
    virtual void DrawSelectionOutline(int32_t first, int32_t last, CDC* dc = nullptr);
    virtual void MoveDropMark(int32_t oldFirst, int32_t oldLast, int32_t newFirst, int32_t newLast);
    // Inverts the drop mark over a cell range (inverting twice removes it).
    virtual void ToggleDropMark(int32_t first, int32_t last, CDC* dc = nullptr);
    // The selection becomes exactly first..last (first <= last).
    virtual void SelectRange(int32_t first, int32_t last);
    virtual void InvalidateCell(int32_t cell);
    virtual void InvalidateCellRange(int32_t first, int32_t last);
    // Recomputes the total rows and sets the scroll bar.
    virtual void UpdateScrollBar();
    // Answers false when the count is unchanged.
    virtual bool SetCellCount(int32_t count, bool forgetSelectionCaches, bool redraw);
    // The cell under a client point, clamped into the grid (0 without cells).
    virtual int32_t CellFromPoint(int x, int y) const;

    // ---- geometry and layout -----------------------------------------------------
    CRect CellRect(int32_t cell) const;
    // The cell under a client point; -1 right of the last column or beyond
    // the last cell.
    int32_t CellAtPoint(int x, int y) const;
    // Cell width and height in pixels (the font view sets them; no relayout).
    void SetCellSize(int32_t width, int32_t height);
    int32_t GetCellWidth() const { return m_cellWidth; }
    int32_t GetCellHeight() const { return m_cellHeight; }
    // Columns and visible rows from the client size (what WM_SIZE does).
    void LayoutCells();
    int32_t GetColumns() const { return m_columns; }
    int32_t GetTotalRows() const { return m_totalRows; }
    int32_t GetVisibleRows() const { return m_visibleRows; }
    int32_t GetTopRow() const { return m_topRow; }
    int32_t GetCellCount() const { return m_cellCount; }
    int32_t GetCurrentCell() const { return m_currentCell; }
    int32_t GetAnchorCell() const { return m_anchorCell; }
    int32_t GetFirstVisibleCell() const { return m_firstVisible; }
    int32_t GetLastVisibleCell() const { return m_lastVisible; }

    // ---- scrolling ---------------------------------------------------------------
    void ScrollToRow(int32_t row);
    // Scrolls the least needed to show the cells a..b.
    void ScrollCellRangeIntoView(int32_t first, int32_t last);

    // ---- selection ---------------------------------------------------------------
    bool IsCellSelected(int32_t cell) const;
    bool HasSelection() const;
    int32_t GetFirstSelected();
    int32_t GetLastSelected();
    int32_t GetSelectedCount() const;
    // Sets or clears one cell's bit (cells outside the count are ignored); no repaint.
    void SetCellSelected(int32_t cell, bool selected);
    void AddRangeToSelection(int32_t first, int32_t last);
    void RemoveRangeFromSelection(int32_t first, int32_t last);
    void ClearSelection();
    void RedrawSelectedVisible();
    // Makes a cell current, selected and visible.
    void GoToCell(int32_t cell);
    // Tells the document's listeners which glyph is current ('CGlC').
    void SyncCurrentCell();
    // Outlines every run of consecutive selected cells (drag feedback).
    void OutlineSelectedRuns(CDC* dc = nullptr);
    // Posts a mouse message at the current cell with the modifier flags.
    void PostMouseAtCurrentCell(UINT message);

    // ---- keyboard ------------------------------------------------------------------
    // Navigation; the font view calls it for Next and Previous.
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // One typed character (above the space, without Ctrl): type-ahead search.
    void TypeAhead(char character);
    const char* GetTypeAheadText() const { return m_typeAhead; }

    // ---- flags -----------------------------------------------------------------------
    int32_t GetModeFlags() const { return m_modeFlags; }
    void SetModeFlags(int32_t flags) { m_modeFlags = flags; }
    bool IsDropAutoScroll() const { return m_dropAutoScroll != 0; }
    void SetDropAutoScroll(bool on) { m_dropAutoScroll = on ? 1 : 0; }
    bool IsTypeAheadEnabled() const { return m_typeAheadEnabled != 0; }
    void SetTypeAheadEnabled(bool on) { m_typeAheadEnabled = on ? 1 : 0; }
    bool IsIgnoreCtrl() const { return m_ignoreCtrl != 0; }
    void SetIgnoreCtrl(bool on) { m_ignoreCtrl = on ? 1 : 0; }

    // ---- state ---------------------------------------------------------------------
    bool IsTracking() const { return m_tracking != 0; }
    bool IsDragPending() const { return m_dragPending != 0; }
    bool IsHandArmed() const { return m_handArmed != 0; }
    bool IsHandActive() const { return m_handActive != 0; }
    int32_t GetDropFirst() const { return m_dropFirst; }
    int32_t GetDropLast() const { return m_dropLast; }
    // The number of dragged cells - 1; -1 while no drop mark is shown.
    int32_t GetDropSpan() const { return m_dropSpan; }

    // ---- CFontSubView: attaching to a document makes the chart the view of
    // the document's index (which then tells it its cell count) ----------------
    void SetDocument(CFontDocument* document) override;
    void ForgetDocument() override;

    // ---- CFontIndexView: the index was rebuilt --------------------------------------
    void UpdateCellCount(int32_t count, bool keepCurrent, bool redraw) override;

    // Milliseconds since some fixed moment (the type-ahead clock); tests
    // replace it. Null puts the system clock back.
    using TickSource = uint32_t (*)();
    static void SetTickSource(TickSource source);
    static uint32_t GetTickCount();

protected:
    // ---- message handlers ---------------------------------------------------------
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT nIDEvent);
    UINT OnGetDlgCode();
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    LRESULT OnDragRefuse(WPARAM wParam, LPARAM lParam);
    LRESULT OnDragEnter(WPARAM wParam, LPARAM lParam);
    LRESULT OnDragLeave(WPARAM wParam, LPARAM lParam);
    LRESULT OnDragMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnDragTick(WPARAM wParam, LPARAM lParam);
    LRESULT OnDragInfo(WPARAM wParam, LPARAM lParam);

    // Moves the drop mark one row when the cursor's cell is on the first or
    // last visible row.
    void AutoScrollDrop(int32_t cell);
    // Stores a new drop range.
    void MoveDropTarget(int32_t first, int32_t last);
    // The cursor in client coordinates.
    CPoint CursorClientPoint();
    // Whether the modifier keys are down (the keyboard's state).
    bool ControlDown() const;
    bool ShiftDown() const;

    // Fields of the chart.
    int32_t m_modeFlags = kChartDragFromSelection | kChartMultipleSelection;
    int32_t m_firstSelectedCache = -1;
    int32_t m_lastSelectedCache = -1;
    uint32_t m_lastTypeAheadTime = 0;
    char m_typeAhead[kChartTypeAheadRoom] = {};
    HCURSOR m_handCursor = nullptr;
    int32_t m_ctrlDragValue = 0;
    int32_t m_columns = 0;
    int32_t m_totalRows = 0;
    int32_t m_visibleRows = 0;
    int32_t m_topRow = 0;
    int32_t m_cellCount = 0;
    int32_t m_currentCell = 0;
    int32_t m_anchorCell = 0;
    int32_t m_tracking = 0;
    int32_t m_dropAutoScroll = 1;
    int32_t m_typeAheadEnabled = 1;
    int32_t m_firstVisible = 0;
    int32_t m_lastVisible = 0;
    int32_t m_dragPending = 0;
    int16_t m_pressX = 0, m_pressY = 0;
    int32_t m_dragCell = -1;
    int32_t m_dropFirst = 0, m_dropLast = 0;
    int32_t m_dropOffset = 0;
    int32_t m_dropSpan = -1;
    int32_t m_handArmed = 0;
    int32_t m_handActive = 0;
    int32_t m_handUsed = 0;
    CPoint m_handPoint;
    int32_t m_cellWidth = 20, m_cellHeight = 20;
    CScrollBar* m_pScrollBar = nullptr;
    int32_t m_ignoreCtrl = 0;

    DECLARE_MESSAGE_MAP()
};
