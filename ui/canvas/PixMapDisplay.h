#pragma once
// How pixmaps reach the screen: display bitmaps (CPixMapDIB) whose pixels
// live in DIB sections, the rendering of a pixmap region into one (at a
// zoom, over a transparency pattern or over what a device context shows)
// and onto device contexts, the device bitmap of a pixmap for the
// clipboard, and the pixmap of a device bitmap.
#include <cstdint>

#include "pixmap/CPixMapDIB.h"
#include "platform/GDI.h"

class CDC;
class CDrawCanvas;

// Display bitmaps become DIB sections from now on (later calls do nothing).
void InstallDisplaySections();

// The section that holds a display bitmap's pixels; null for plain memory.
HBITMAP DIBSectionOf(const CPixMapDIB& dib);
// Hands the section to the caller, who deletes it; the pixmap becomes empty.
HBITMAP ReleaseDIBSection(CPixMapDIB& dib);
// Copies the whole display bitmap onto the context at its bounds (SRCCOPY).
void BlitDIB(const CPixMapDIB& dib, HDC dc);

// Renders rect of the pixmap (the source point origin at the rectangle's
// top-left corner) into a display bitmap at the zoom (1 actual size, n >= 2
// enlarged, -n reduced). Each colour is composited over the pattern, or,
// without one, over what dc shows under the rectangle (white without dc).
// With a pattern and an extra rectangle the working rectangle is joined with
// it and its pixels outside the drawn part show the pattern. Without a
// bitmap a new one over the working rectangle is made (the caller deletes
// it); rect becomes the working rectangle. An empty rect returns the bitmap
// as given.
CPixMapDIB* RenderToDIB(const CPixMap& pixmap, const int32_t origin[2], HDC dc, int32_t zoom, PixRect& rect,
                        const uint32_t* pattern, const PixRect* extra, CPixMapDIB* dib);
// RenderToDIB into a new bitmap, copied onto dc at the rectangle it covers.
void DrawOnDC(const CPixMap& pixmap, const int32_t origin[2], HDC dc, int32_t zoom, const PixRect& rect,
              const uint32_t* pattern, const PixRect* extra);
void DrawOnCDC(const CPixMap& pixmap, const int32_t origin[2], CDrawCanvas& canvas, int32_t zoom, const PixRect& rect,
               const uint32_t* pattern, const PixRect* extra);
// The whole pixmap, made opaque over the pattern (white without one), to the
// destination of the canvas with the raster operation, stretched when the
// sizes differ. An empty destination draws nothing.
void DrawThroughDIB(const CPixMap& pixmap, CDrawCanvas& canvas, const RECT& destination, DWORD rop,
                    const uint32_t* pattern);
// The source rectangle of the pixmap (bounds coordinates), made opaque over
// the pattern or white when flatten is set, copied to the destination (the
// source rectangle when null). An empty source rectangle draws nothing.
void DrawOnCDCThroughDIB(const CPixMap& pixmap, HDC dc, const PixRect& source, bool flatten,
                         const RECT* destination, const uint32_t* pattern);
// A device bitmap of the pixmap's size holding its pixels made opaque over
// white (the clipboard's bitmap); null when it cannot be made.
HBITMAP CreatePixMapBitmap(const CPixMap& pixmap);
// The pixmap of a device bitmap: 32-bit, opaque with makeOpaque (the device
// gives alpha 0); with neither flag a 1-bit bitmap gives a 1-bit pixmap.
// Null for no bitmap or one that cannot be read.
CPixMap* NewPixMapFromBitmap(HBITMAP bitmap, bool force32, bool makeOpaque);
