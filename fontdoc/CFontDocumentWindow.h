#pragma once
// What a font document asks of its window. The windows layer implements it
// and hands it to the document (CFontDocument::SetWindow) while the window
// maker runs; the window also listens to the document and lets go of it on
// 'FtKl'.
#include <cstdint>
#include <string>

class CFontDocumentWindow
{
public:
    virtual ~CFontDocumentWindow() = default;

    // The frame's window text.
    virtual void SetTitle(const std::string& text) = 0;
    // The frame's panes (chart, glyph pane, right-hand pane) refresh.
    virtual void RefreshPanes() {}
    // The chart builds its cells again from the document's index.
    virtual void RebuildCells(bool resetSelection) { (void)resetSelection; }
    // The frame comes to the top.
    virtual void BringToFront() {}
    // The chart's cells per row; 0 without a chart.
    virtual int32_t GetChartColumns() const { return 0; }
    // Whether a chart of this many cells per row fits in the area the main
    // window leaves for child windows.
    virtual bool ColumnsFit(int32_t columns) const { (void)columns; return false; }
    // Sizes the frame so that its chart shows this many cells per row, kept
    // inside the main window's child area; a maximized frame is restored
    // first. False when the window cannot.
    virtual bool SetWidthForColumns(int32_t columns) { (void)columns; return false; }
    // The frame as the windows layer's opaque handle.
    virtual void* GetWindowHandle() const { return nullptr; }
};
