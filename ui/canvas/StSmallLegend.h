#pragma once
// One cell of a vertical strip of small bitmaps drawn centred on a point
// (the end markers of guide lines and of the metrics window).
#include <cstdint>

#include "platform/CDC.h"

class CDrawCanvas;

class StSmallLegend
{
public:
    // cellWidth -1 (or 0): the bitmap's width.
    StSmallLegend(int32_t cellHeight, int32_t resource, int32_t cellWidth = -1);
    virtual ~StSmallLegend();
    StSmallLegend(const StSmallLegend&) = delete;
    StSmallLegend& operator=(const StSmallLegend&) = delete;

    // The cell's rectangle centred on (x, y).
    void GetRectAt(int32_t x, int32_t y, RECT& out) const;
    // Draws cell `cell` centred on (x, y) when it meets the clipping
    // rectangle; 0 when it does not.
    int32_t Draw(CDrawCanvas* canvas, const RECT& clip, int32_t cell, int32_t x, int32_t y, DWORD rop);

    CBitmap m_strip;
    int32_t m_cellHeight = 0;
    int32_t m_cellWidth = 0;
    int32_t m_bitmapHeight = 0;
};
