#pragma once
// What the font window's bars and its chart view ask of the font view (the
// cell chart that shows the glyphs). The font view implements it; the bars
// forward the user's choices through it and the view calls the bars back.
#include <cstdint>

#include "platform/PlatformTypes.h"

class CWnd;
class CFontBottomDlg;
class CFontCellChart;

// The cell sizes offered by the bottom bar, by index (pixels of the square
// glyph area).
constexpr int kFontCellSizeCount = 7;
constexpr int kFontCellSizes[kFontCellSizeCount] = {16, 24, 32, 48, 64, 96, 128};

class CFontViewLink
{
public:
    virtual ~CFontViewLink() = default;

    // The view's window (the focus goes there after every bar command).
    virtual CWnd* GetViewWnd() = 0;
    // The cell chart the chart view hosts (null when the view is no chart).
    virtual CFontCellChart* GetChart() = 0;

    // Cell size index 0-6 (16 to 128 pixels).
    virtual int GetCellSizeIndex() const = 0;
    virtual void SetCellSize(int index) = 0;
    // Caption of the cells, 0-14, for the current arrangement mode.
    virtual void SetCaptionMode(int mode) = 0;
    // Arrangement mode: 1 Name Table, 2 Unicode Range, 3 Codepage, 4 Glyph Index.
    virtual int GetIndexMode() const = 0;
    virtual void SetIndexMode(int mode) = 0;
    // Ids 52001-53900 choose item id - 52000 of the arrangement's templates.
    virtual void SelectTemplateItem(UINT id) = 0;

    // Columns and rows again from the client and cell sizes.
    virtual void RecalcLayout() = 0;
    // The width available to the chart (the chart view's client width).
    virtual void SetLayoutWidth(int width) = 0;
    // The bottom bar the view refreshes (null when none).
    virtual void SetBottomBar(CFontBottomDlg* bar) = 0;
};
