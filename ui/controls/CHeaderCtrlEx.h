#pragma once
// The column header of CListCtrlEx: a strip over the list's rows with one
// button a column. Columns can be hidden (width 0, shown again at the width
// they were inserted with); dragging a divider resizes its column live, and
// the divider of a hidden column resizes the nearest visible one before it.
// A click on a column reports the column; a right click offers the column
// menu; a double click on a divider asks the list to fit the column.
#include <cstdint>
#include <vector>

#include "platform/CWnd.h"

class CListCtrlEx;

class CHeaderCtrlEx : public CWnd
{
public:
    static constexpr int kHeight = 17;
    // How near a divider the pointer grabs it.
    static constexpr int kDividerSlack = 3;

    struct SColumnRecord
    {
        int32_t savedWidth = 0;
        int32_t canHide = 1;
        int32_t visible = 1;
    };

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
    // The index itself when visible, else the first visible column before it;
    // -1 when none.
    int NearestVisibleColumn(int index) const;
    void SetColumnVisible(int index, bool visible);
    bool SetColumnsVisibility(int count, const int32_t* flags);

    // Column records follow the list's columns.
    void InsertRecord(int index, int width);
    void DeleteRecord(int index);

    // The column whose divider lies at x (header client coordinates), moved
    // to the nearest visible column for a hidden one; -1 when none.
    int DividerAt(int x) const;
    // The column under x; -1 when none.
    int ColumnAt(int x) const;
    int TrackColumn() const { return m_trackColumn; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The column menu at a screen point: the chosen column, -1 for none.
    virtual int TrackColumnMenu(CPoint screen);

private:
    void Paint();
    int LeftOf(int index) const;
    void EndTracking(bool restore);

    CListCtrlEx* m_pList = nullptr;
    std::vector<SColumnRecord> m_records;
    int m_trackColumn = -1;
    CPoint m_pressPoint{0, 0};
    int m_startWidth = 0;
    int m_pressColumn = -1;
};
