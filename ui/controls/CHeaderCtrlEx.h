#pragma once
// The column header of CListCtrlEx: a strip over the list's rows with one
// button a column, in a display order of its own. Columns can be hidden
// (width 0, kept at the end of the display order, shown again at the width
// they were inserted with) and dragged to another place. The header tracks
// its dividers itself: with the system's full-window dragging the column
// follows the pointer, otherwise an inverted line moves across the list and
// the column takes its width when the button is released; the divider of a
// hidden column resizes the nearest visible one before it. A click on a
// column reports the column; a right click offers the column menu; a double
// click on a divider asks the list to fit the column.
#include <cstdint>
#include <vector>

#include "platform/CWnd.h"

class CListCtrlEx;

// Posted by the list when a column was dropped at a new place: the header
// puts the hidden columns back at the end of the order.
UINT HeaderEndDragMessage();

class CHeaderCtrlEx : public CWnd
{
public:
    static constexpr int kHeight = 17;
    // How near a divider the pointer grabs it.
    static constexpr int kDividerSlack = 3;
    // How far a column is dragged before it leaves its place.
    static constexpr int kDragThreshold = 4;
    // The cursors over a divider and over a hidden column's divider.
    static constexpr int32_t kDividerCursor = 131;
    static constexpr int32_t kOpenDividerCursor = 132;

    struct SColumnRecord
    {
        int32_t savedWidth = 0;
        int32_t canHide = 1;
        int32_t visible = 1;
    };

    // The list whose columns the header shows (before its window exists).
    void Bind(CListCtrlEx* list) { m_pList = list; }
    BOOL Create(CListCtrlEx* list);
    using CWnd::Create;

    int GetItemCount() const;
    int GetColumnWidth(int index) const;
    bool SetColumnWidth(int index, int width);
    bool GetColumnWidths(int32_t* widths, int count) const;
    bool SetColumnWidths(int count, const int32_t* widths);
    SColumnRecord* GetColumnRecord(int index);
    bool IsColumnVisible(int index) const;
    bool CanHideColumn(int index) const;
    bool GetColumnsVisibility(int32_t* flags, int count) const;
    int CountVisibleColumns() const;
    // The index's position in the display order; -1 when absent.
    int OrderPosition(int index) const;
    // The indexes in display order.
    const std::vector<int>& GetOrder() const { return m_order; }
    // The index itself when visible, else the first visible column before it
    // in the display order; -1 when none.
    int NearestVisibleColumn(int index) const;
    // The visible columns of the order first, in that order, the hidden ones
    // from the end backwards; false (and nothing changes) when the order is
    // not one of the columns.
    bool SetColumnOrder(int count, const int* order);
    // Shown again a column gets its inserted width and the place of its index
    // among the visible ones; hidden it gets width 0; hidden columns go last.
    void SetColumnVisible(int index, bool visible);
    bool SetColumnsVisibility(int count, const int32_t* flags);

    // Column records follow the list's columns.
    void InsertRecord(int index, int width);
    void DeleteRecord(int index);

    // The left edge of a column in header client coordinates.
    int LeftOf(int index) const;
    // The column whose divider lies at x (header client coordinates): a
    // hidden column's divider gives the nearest visible column; -1 when none.
    int DividerAt(int x) const;
    // The column under x; -1 when none.
    int ColumnAt(int x) const;
    int TrackColumn() const { return m_trackColumn; }
    // Whether the divider is tracked with an inverted line (no full drag).
    bool TracksWithLine() const { return m_trackColumn >= 0 && !m_fullDrag; }
    // The x of the inverted line (header client coordinates).
    int TrackLineX() const;
    // The cursor over x: kDividerCursor on a divider, kOpenDividerCursor on a
    // hidden column's divider whose nearest visible column has no width, 0
    // (the arrow) elsewhere.
    int32_t CursorAt(int x) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The column menu at a screen point: the chosen column, -1 for none.
    virtual int TrackColumnMenu(CPoint screen);

private:
    // The item whose divider is at x, last in display order; open when it
    // has no width. -1 when none.
    int HitDivider(int x, bool& open) const;
    void Paint();
    void BeginTracking(int column, CPoint press);
    void EndTracking();
    // Draws (or, drawn twice, erases) the inverted line across the list.
    void DrawTrackLine();
    void SetCursorAt(CPoint point);
    // The display position a dragged column lands on at x.
    int DropPosition(int x) const;

    CListCtrlEx* m_pList = nullptr;
    std::vector<SColumnRecord> m_records;
    std::vector<int> m_order;
    int m_trackColumn = -1;
    CPoint m_pressPoint{0, 0};
    CPoint m_currentPoint{0, 0};
    CPoint m_releasePoint{0, 0};
    int m_startWidth = 0;
    BOOL m_fullDrag = FALSE;
    // A press on a column: a click, or a drag of the column to a new place.
    int m_pressColumn = -1;
    bool m_draggingColumn = false;
};
