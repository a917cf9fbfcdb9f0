#pragma once
// The chart of saved brushes in the Brushes panel: equal square cells in
// rows, scrolled vertically by whole rows, each showing the brush tip over
// its size; a click makes a brush the current brush. The cells are the
// application's brush list.
#include <cstdint>

#include "pixmap/CPixMap.h"
#include "platform/CWnd.h"

class CDrawCanvas;
class CBrushesInfoArray;
struct BRUSHPARAMS;

// Buttons of the owner that follow the current cell.
constexpr UINT IDC_BRUSH_REMOVE = 1222;
constexpr UINT IDC_BRUSH_ACCEPT = 1236;

class CBrushChartView : public CWnd
{
public:
    CBrushChartView();
    ~CBrushChartView() override;

    // The panel whose Remove and Accept Changes buttons follow the current cell.
    void SetOwnerPanel(CWnd* owner) { m_owner = owner; }

    // ---- the cell chart's operations ----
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
    int32_t GetFirstRow() const { return m_firstRow; }
    int32_t GetCellSize() const { return m_cellSize; }
    int32_t GetCaptionHeight() const { return m_captionHeight; }

    // The cell size and caption band for a screen resolution (dots per inch).
    static int32_t CellSizeForDpi(int32_t dpi);
    static int32_t CaptionHeightForDpi(int32_t dpi);
    // The grey image of one cell (cellSize x cellSize, 8-bit grey levels,
    // 255 white) of a brush: its tip above the caption band.
    static std::vector<uint8_t> CellImage(const BRUSHPARAMS& brush, int32_t cellSize, int32_t captionHeight);

    // ---- messages ----
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);

    DECLARE_MESSAGE_MAP()

protected:
    CBrushesInfoArray* Brushes() const;
    BRUSHPARAMS* BrushAt(int32_t index) const;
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
    int32_t m_cellSize = 32;
    int32_t m_captionHeight = 12;
};
