#pragma once
// The chart of saved brushes in the Brushes panel: a cell chart whose cells
// are the application's brush list, each showing the brush tip over its size;
// a click makes a brush the current brush.
#include <cstdint>
#include <vector>

#include "pixmap/CPixMap.h"
#include "ui/controls/CCellChartView.h"

class CDrawCanvas;
class CBrushesInfoArray;
struct BRUSHPARAMS;

class CBrushChartView : public CCellChartView
{
public:
    CBrushChartView();
    ~CBrushChartView() override;

    void SelectCell(int32_t index) override;
    void AddCell() override;
    void RemoveCell(int32_t index) override;
    void ReplaceCell(int32_t index) override;
    int32_t GetCellCount() override;
    void DrawCell(CDrawCanvas& canvas, int32_t index, bool selected, const CRect& rect) override;

    int32_t GetCellSize() const { return m_cellSize; }
    int32_t GetCaptionHeight() const { return m_captionHeight; }

    // The cell size and caption band for a screen resolution (dots per inch).
    static int32_t CellSizeForDpi(int32_t dpi);
    static int32_t CaptionHeightForDpi(int32_t dpi);
    // The grey image of one cell (cellSize x cellSize, 8-bit grey levels,
    // 255 white) of a brush: its tip above the caption band.
    static std::vector<uint8_t> CellImage(const BRUSHPARAMS& brush, int32_t cellSize, int32_t captionHeight);

protected:
    CBrushesInfoArray* Brushes() const;
    BRUSHPARAMS* BrushAt(int32_t index) const;

    int32_t m_cellSize = 32;
    int32_t m_captionHeight = 12;
};
