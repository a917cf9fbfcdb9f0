#pragma once
// CCellChartView: a child window of equal cells in rows, left to right and
// top to bottom, scrolled vertically by whole rows, with one current cell
// that a click selects. What the cells hold is the subclass's: the count, the
// drawing of one cell and the add, remove and replace operations. The owner
// panel's Remove and Accept Changes buttons are enabled exactly while a cell
// is current.
#include <cstdint>

#include "platform/CWnd.h"

class CDrawCanvas;

// Buttons of the owner that follow the current cell.
constexpr UINT IDC_BRUSH_REMOVE = 1222;
constexpr UINT IDC_BRUSH_ACCEPT = 1236;

class CCellChartView : public CWnd
{
public:
    CCellChartView();
    ~CCellChartView() override;

    // The panel whose Remove and Accept Changes buttons follow the current cell.
    void SetOwnerPanel(CWnd* owner) { m_owner = owner; }

    virtual void OnCellClick(int32_t index);
    virtual void OnCellDoubleClick(int32_t index);
    virtual void SelectCell(int32_t index);
    virtual void AddCell();
    virtual void RemoveCell(int32_t index);
    virtual void ReplaceCell(int32_t index);
    virtual void RecalcLayout();
    virtual int32_t GetCellCount();
    virtual void PaintCells(CDrawCanvas& canvas);
    virtual void RecalcColumns();
    virtual void DrawCell(CDrawCanvas& canvas, int32_t index, bool selected, const CRect& rect);
    virtual void GetCellRect(int32_t index, CRect& rect);

    // The cell under a client point, -1 for none.
    int32_t HitTest(int32_t x, int32_t y) const;
    int32_t GetCurrentCell() const { return m_currentCell; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetVisibleRows() const { return m_visibleRows; }
    int32_t GetFirstRow() const { return m_firstRow; }

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);

    DECLARE_MESSAGE_MAP()

protected:
    void UpdateScrollBar();
    void EnableOwnerButtons();
    void SetFirstRow(int32_t row);

    CWnd* m_owner = nullptr;
    int32_t m_columns = 1;
    int32_t m_rows = 0;
    int32_t m_visibleRows = 0;
    int32_t m_firstRow = 0;
    int32_t m_cellCount = 0;
    int32_t m_currentCell = -1;
    int32_t m_cellWidth = 32;
    int32_t m_cellHeight = 32;
};
