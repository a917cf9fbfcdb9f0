#pragma once
// Drawing shared by the colour strip and the palette view: the opacity bar
// over the transparency pattern, pixmaps stretched into a rectangle, and
// the colour dialog.
#include <cstdint>

#include "platform/GDI.h"

class CDrawCanvas;
class CPixMap;

// The alpha step of an opacity bar of a width, in 16.16 fixed point (2^24 / width).
uint32_t OpacityStep(int32_t width);
// The x offset of the marker of an alpha value: the midpoint of alpha and
// alpha + 1 mapped back through the step.
int32_t OpacityMarkerOffset(uint8_t alpha, int32_t width);
// A row of the colour with alpha rising from 0 by the step, copied to every
// row of the rectangle over the transparency pattern, and the marker at the
// colour's alpha (pen 2 one pixel left and right, pen 8 on it).
void DrawOpacityBar(CDrawCanvas& canvas, const RECT& rect, uint32_t color);
// The pixmap's colours (over white) stretched into the rectangle, nearest pixel.
void DrawPixMapStretched(HDC dc, const CPixMap& pixmap, const RECT& rect);
// 32-bit rows (0x00RRGGBB) drawn at (x, y).
void DrawRows(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels);

// The colour dialog (platform/ColorDialog.h) on the colour over white
// (0xAARRGGBB): true with the chosen opaque colour on OK.
bool RunColorDialog(uint32_t initial, uint32_t& chosen);
