/*
 * Draws one cell of a vertical bitmap strip centred on a point. The constructor loads the strip
 * and settles the cell size; Draw computes the cell's rectangle, tests it against the clip and
 * blits the matching part.
 */
#include "ui/canvas/StSmallLegend.h"

#include <algorithm>

#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

StSmallLegend::StSmallLegend(int32_t cellHeight, int32_t resource, int32_t cellWidth) : m_cellHeight(cellHeight)
{
    m_strip.Attach(LoadProgramBitmap(resource));
    // Stays zero when the strip is missing, which gives a bitmap height of 0 and, unless the
    // caller named one, a width of 0.
    BITMAP bm{};
    if (m_strip.m_hObject)
        GetObjectA(m_strip.m_hObject, int(sizeof bm), &bm);
    m_cellWidth = cellWidth > 0 ? cellWidth : bm.bmWidth;
    m_bitmapHeight = bm.bmHeight;
}

StSmallLegend::~StSmallLegend() = default;

void StSmallLegend::GetRectAt(int32_t x, int32_t y, RECT& out) const
{
    // A 9 x 9 cell at (100, 50) covers 96 to 105 across and 46 to 55 down.
    const int32_t left = x - m_cellWidth / 2, top = y - m_cellHeight / 2;
    out = RECT{left, top, left + m_cellWidth, top + m_cellHeight};
}

int32_t StSmallLegend::Draw(CDrawCanvas* canvas, const RECT& clip, int32_t cell, int32_t x, int32_t y, DWORD rop)
{
    RECT r;
    GetRectAt(x, y, r);
    // Rectangles that only touch at an edge do not meet. The clip only decides whether to draw;
    // the cell itself is not cut to it.
    const bool meets = std::max(r.left, clip.left) < std::min(r.right, clip.right) &&
                       std::max(r.top, clip.top) < std::min(r.bottom, clip.bottom);
    if (!meets)
        return 0;
    // Cell 2 of height 9 starts at row 18. The result is 1 even when there is no canvas or bitmap
    // to draw with.
    if (canvas && m_strip.m_hObject)
        canvas->StretchBitmap(static_cast<HBITMAP>(m_strip.m_hObject), r.left, r.top, m_cellWidth, m_cellHeight, 0,
                              cell * m_cellHeight, m_cellWidth, m_cellHeight, rop);
    return 1;
}
