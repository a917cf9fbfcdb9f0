#pragma once
// The program's one drawing surface: a target device context, an optional
// offscreen bitmap over the update rectangle (left and top rounded down to
// even), an optional 32-bit pixel buffer read back from it for the smooth
// operations, the pen position and contour state, the objects last selected
// and a source context for blits. A plain record, usually a local of a paint
// handler.
#include <cstdint>

#include "platform/CDC.h"
#include "platform/GDI.h"

struct CanvasRecorder;

class CDrawCanvas
{
public:
    CDrawCanvas();
    // The second form also clears the contour start, origin and size.
    explicit CDrawCanvas(int clearAll);
    ~CDrawCanvas();
    CDrawCanvas(const CDrawCanvas&) = delete;
    CDrawCanvas& operator=(const CDrawCanvas&) = delete;

    // ---- contexts
    void AttachWindowDC(HWND window);
    void AttachDC(CDC* dc);
    void AttachDC(HDC dc);
    void ReleaseWindowDC();
    // Copies a paint record and makes its context the drawing context.
    void SetPaintStruct(const PAINTSTRUCT& paint);

    // ---- offscreen and pixel buffer
    void BeginOffscreen();
    int32_t FlushOffscreen(int32_t mode);
    void EndOffscreen();
    int32_t ReadPixelBuffer();
    int32_t WritePixelBuffer();
    void FreePixelBuffer();
    int32_t UseDIBSection(HDC dc, HBITMAP section, int32_t originX, int32_t originY);
    int32_t DeleteOffscreenBitmap();

    // ---- selection and context state
    HGDIOBJ SelectPen(HPEN pen);
    HGDIOBJ SelectBrush(HBRUSH brush);
    HGDIOBJ SelectFont(HFONT font);
    void SelectNewPen(COLORREF colour);
    void SelectNewBrush(COLORREF colour);
    int SetROP2(int mode);
    int SaveDC();
    BOOL RestoreDC();
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);
    void SetTextColors(COLORREF text, COLORREF background);

    // ---- lines, shapes and fills
    void MoveTo(int32_t x, int32_t y);
    void MoveToCopy(int32_t x, int32_t y) { MoveTo(x, y); }
    int32_t LineTo(int32_t x, int32_t y);
    int32_t LineToCopy(int32_t x, int32_t y) { return LineTo(x, y); }
    void DrawHLine(int32_t x1, int32_t x2, int32_t y);
    void DrawVLine(int32_t y1, int32_t y2, int32_t x);
    void BeginContour(int32_t x, int32_t y);
    void DrawPolyline(const POINT* points, const DWORD* counts, int32_t n);
    void BeginPath();
    void StrokePath();
    void FillPath();
    void Rectangle(const RECT& r);
    void RectangleCopy(const RECT& r) { Rectangle(r); }
    void Ellipse(const RECT& r);
    void EllipseCopy(const RECT& r) { Ellipse(r); }
    void FrameRect(const RECT& r);
    void FrameRectWithBrush(const RECT& r, HBRUSH brush);
    void FrameRectBlack(const RECT& r);
    void FrameRectBrush9(const RECT& r);
    void FillRect(const RECT& r);
    void FillRectBrush9(const RECT& r);
    void FillSolidRect(const RECT& r, COLORREF colour);
    // Combines a solid colour with the rectangle by a raster operation.
    void PatternRect(const RECT& r, COLORREF colour, DWORD rop);
    void InvertRect(const RECT& r);
    void BlackRect(const RECT& r);
    void BlackRectCopy(const RECT& r) { BlackRect(r); }
    void ClearRect(const RECT& r);
    void ClearRectCopy(const RECT& r) { ClearRect(r); }
    // The rectangle is inclusive: (0, 0, 9, 9) frames 10 x 10 pixels.
    void DrawFocusRect(const RECT& r);
    void DrawPatternHLine(int32_t x1, int32_t x2, int32_t y, DWORD rop);
    void DrawPatternVLine(int32_t y1, int32_t y2, int32_t x, DWORD rop);
    void Draw3DFrame(const RECT& r);
    void Draw3DFrameDouble(const RECT& r);

    // ---- bitmaps and text (blits read from the source context)
    void OpenSourceDC();
    BOOL CloseSourceDC();
    int32_t SelectSourceBitmap(HBITMAP bitmap);
    BOOL BlitBitmap(HBITMAP bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, DWORD rop);
    BOOL StretchBitmap(HBITMAP bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
                       int32_t sh, DWORD rop);
    // Alignment: low four bits 1 right edge at x, 2 centred on x; 0x10 the
    // bottom at y, 0x20 centred on y.
    BOOL BlitBitmapAligned(HBITMAP bitmap, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h,
                           DWORD rop, int32_t alignment);
    // cell: column in the low 16 bits, row in the high 16 bits.
    BOOL BlitBitmapTile(HBITMAP strip, int32_t x, int32_t y, int32_t tileW, int32_t tileH, uint32_t cell, DWORD rop,
                        int32_t alignment);
    void DrawTextBitmap(const RECT& r, const char* text, UINT format, int32_t throughBitmap, DWORD rop);

    // ---- smooth drawing (into the pixel buffer unless "device")
    void BlendPixel(int32_t x, int32_t y, int32_t alpha, COLORREF colour, int32_t percent);
    void BlendBufferPixel(int32_t x, int32_t y, int32_t alpha, COLORREF colour);
    void PlotSubpixel(int32_t x, int32_t y, int32_t alpha, COLORREF colour, int32_t factor);
    void BlendRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour, int32_t percent);
    void BlendDottedHLine(int32_t y, int32_t x1, int32_t x2, COLORREF even, COLORREF odd, int32_t percent);
    void BlendDottedVLine(int32_t x, int32_t y1, int32_t y2, COLORREF even, COLORREF odd, int32_t percent);
    void DrawDottedHLine(int32_t y, int32_t x1, int32_t x2, COLORREF even, COLORREF odd, int32_t percent);
    void DrawDottedVLine(int32_t x, int32_t y1, int32_t y2, COLORREF even, COLORREF odd, int32_t percent);
    void DrawSmoothLineBuffered(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour, int32_t percent);
    void DrawSmoothLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour, int32_t percent);
    void DrawSmoothLineScaled(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour, int32_t factor);
    void DrawSmoothCurve(POINT start, POINT c1, POINT c2, POINT end, COLORREF colour, int32_t factor);
    void DrawSmoothCurveAlt(POINT start, POINT control, POINT end, COLORREF colour, int32_t factor);
    void QuadCurveTo(int32_t cx, int32_t cy, int32_t ex, int32_t ey);
    void CubicCurveTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t ex, int32_t ey);
    void DrawArrowHead(double ux, double uy, int32_t x, int32_t y, double length);
    void DrawSmoothArrowHead(double ux, double uy, int32_t x, int32_t y, double length, COLORREF colour);
    void LineToWithArrow(int32_t x, int32_t y, double limit);
    void SmoothLineToWithArrow(int32_t x, int32_t y, double limit, COLORREF colour);
    void SmoothDeviceLineToWithArrow(int32_t x, int32_t y, double limit, COLORREF colour);
    void CurveToWithArrow(int32_t cx, int32_t cy, int32_t ex, int32_t ey, double limit, int32_t tipAtEnd);
    void CurveToWithArrowAlt(int32_t cx, int32_t cy, int32_t ex, int32_t ey, double limit, int32_t tipAtEnd,
                             COLORREF colour);
    int32_t ClosePath(int32_t arrow, int32_t force, double arrowLength, COLORREF colour);
    int32_t ClosePathWithPen(int32_t arrow, int32_t force, double arrowLength, HPEN pen);
    void DrawNodeMarker(int32_t x, int32_t y, int32_t size, int32_t square);
    void DrawSquareHandle(int32_t x, int32_t y, int32_t halfSize);
    void DrawRoundHandle(int32_t x, int32_t y, int32_t halfSize);
    void DrawTinyNumber(int32_t x, int32_t y, int32_t value, int32_t flags, DWORD rop);

    // ---- the record
    int32_t m_curX = 0, m_curY = 0;
    int32_t m_contourX = 0, m_contourY = 0;
    HDC m_memDC = nullptr;
    HBITMAP m_offscreen = nullptr;
    HBITMAP m_prevMemBitmap = nullptr;
    int32_t m_originX = 0, m_originY = 0;
    int32_t m_width = 0, m_height = 0;
    BITMAPINFO m_header{};
    uint8_t* m_pixels = nullptr;
    int32_t m_pathOpen = 0;
    int32_t m_segments = 0;
    int32_t m_crossSplat = 0;
    HWND m_window = nullptr;
    HDC m_dc = nullptr;
    PAINTSTRUCT m_paint{};
    HBITMAP m_placeholder = nullptr;
    HBITMAP m_prevSourceBitmap = nullptr;
    int32_t m_memSaveId = 0;
    HPEN m_pen = nullptr;
    HBRUSH m_brush = nullptr;
    HBITMAP m_sourceBitmap = nullptr;
    HFONT m_font = nullptr;
    HDC m_sourceDC = nullptr;
    int32_t m_saveId = 0;
    HPEN m_ownPen = nullptr;
    HBRUSH m_ownBrush = nullptr;
    // Tests: every outermost operation is logged here when set.
    CanvasRecorder* m_recorder = nullptr;

private:
    bool m_ownsPixels = true; // false after UseDIBSection: the section owns them
    bool m_dibState = false;  // UseDIBSection until DeleteOffscreenBitmap
    HDC m_windowDC = nullptr; // the context GetDC gave AttachWindowDC
    bool HasBuffer() const { return m_offscreen && m_pixels; }
    int32_t BufferHeight() const;
};

// One outline segment drawn the way the engine preferences ask.
void DrawOutlineSegment(CDrawCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour);
// The unit vector of an integer vector; (0, 0) stays (0, 0).
void NormalizeVector(int32_t x, int32_t y, double& ux, double& uy);
// Grows inclusive bounds to take in the point.
void UnionPointBounds(RECT& bounds, POINT p);
// Inflates bounds by n on every side; bounds that end up inverted become the
// empty bounds (0x7FFFFFFF, 0x7FFFFFFF, 0x80000001, 0x80000001).
void InflateBoundsRect(RECT& bounds, int32_t n);
