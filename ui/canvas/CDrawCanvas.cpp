/*
 * Wraps GDI drawing on one current context, m_dc, which is a window or paint context or, between
 * BeginOffscreen and FlushOffscreen, a memory context. For buffered painting, SetPaintStruct comes
 * first, since BeginOffscreen takes its target and area from that record; ReadPixelBuffer may then
 * fetch the pixels for direct access, and FlushOffscreen shows the result and tears the buffer
 * down. UseDIBSection instead borrows a caller's context and bits, and m_dibState steers the
 * teardown away from them. Blits share a source context that is opened on demand or held open
 * across several calls.
 */
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CanvasRecorder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ui/canvas/CDrawResources.h"

namespace {
// Cache objects the canvas uses.
constexpr int32_t kPatternBrush = 4;
constexpr int32_t kFaceBrush = 9;
constexpr int32_t kDarkShadowPen = 22;
constexpr int32_t kFacePen = 23;
constexpr int32_t kShadowPen = 24;
constexpr int32_t kHighlightPen = 25;

// Without a resource cache this gives null, which SelectPen records without touching the context's
// pen.
HPEN CachePen(int32_t i) { return DrawResources() ? DrawResources()->GetPen(i) : nullptr; }
HBRUSH CacheBrush(int32_t i) { return DrawResources() ? DrawResources()->GetBrush(i) : nullptr; }
} // namespace

CDrawCanvas::CDrawCanvas()
{
    // A 1 x 1 monochrome bitmap that OpenSourceDC selects until a real source bitmap is chosen.
    m_placeholder = CreateBitmap(1, 1, 1, 1, nullptr);
}

// The field initialisers already zero the whole record, so the argument selects no extra work.
CDrawCanvas::CDrawCanvas(int) : CDrawCanvas() {}

CDrawCanvas::~CDrawCanvas()
{
    // The cleanup calls below open record scopes; with the pointer cleared first they cannot reach
    // a recorder that may have been destroyed before the canvas.
    m_recorder = nullptr;
    // Leftovers of a caller that did not end its states: discard them so
    // that no context or bitmap outlives the canvas.
    if (m_offscreen) {
        if (m_dibState)
            DeleteOffscreenBitmap();
        else
            EndOffscreen();
    }
    // This must precede deleting the placeholder, which may still be selected in the source
    // context.
    CloseSourceDC();
    if (m_placeholder)
        DeleteObject(m_placeholder);
    ReleaseWindowDC();
    FreePixelBuffer();
    if (m_ownPen)
        DeleteObject(m_ownPen);
    if (m_ownBrush)
        DeleteObject(m_ownBrush);
}

// ---------------------------------------------------------------- contexts

void CDrawCanvas::AttachWindowDC(HWND window)
{
    // The first attachment wins: a canvas that already has a context ignores further ones until it
    // is released.
    if (m_dc)
        return;
    m_window = window;
    m_dc = GetDC(window);
    m_windowDC = m_dc;
    ::SetBkMode(m_dc, TRANSPARENT);
}

void CDrawCanvas::AttachDC(CDC* dc)
{
    if (dc)
        AttachDC(dc->m_hDC);
}

void CDrawCanvas::AttachDC(HDC dc)
{
    if (m_dc)
        return;
    m_dc = dc;
    // Null for a context without a window, such as a memory context; ReleaseWindowDC then leaves
    // m_dc in place.
    m_window = WindowFromDC(dc);
    ::SetBkMode(m_dc, TRANSPARENT);
}

void CDrawCanvas::ReleaseWindowDC()
{
    // Only a context the canvas obtained itself is released; an attached
    // one (a paint context) belongs to its maker.
    if (m_window && m_dc && m_windowDC) {
        ReleaseDC(m_window, m_windowDC);
        // m_dc may have moved on to a memory context since the attachment, so it is cleared just
        // when it still names the released one.
        if (m_dc == m_windowDC)
            m_dc = nullptr;
        m_windowDC = nullptr;
        m_window = nullptr;
    } else if (m_window && m_dc) {
        m_dc = nullptr;
        m_window = nullptr;
    }
}

// Unlike AttachDC this replaces the current context unconditionally and leaves the background mode
// alone.
void CDrawCanvas::SetPaintStruct(const PAINTSTRUCT& paint)
{
    m_paint = paint;
    m_dc = paint.hdc;
}

// ---------------------------------------------------------------- offscreen

int32_t CDrawCanvas::BufferHeight() const
{
    const int32_t h = m_header.bmiHeader.biHeight;
    return h < 0 ? -h : h;
}

// Redirects drawing into a memory bitmap covering the update rectangle, cleared to white. Callers
// keep using client coordinates, because the viewport origin is shifted to match.
void CDrawCanvas::BeginOffscreen()
{
    HDC target = m_paint.hdc;
    const int planes = GetDeviceCaps(target, PLANES);
    const int bits = GetDeviceCaps(target, BITSPIXEL);
    // Drops an earlier buffer first, since the fields below describe one buffer at a time.
    EndOffscreen();
    const RECT& u = m_paint.rcPaint;
    // Clearing the lowest bit rounds down for negative values too: 13 becomes 12 and -3 becomes
    // -4.
    m_originX = u.left & ~1;
    m_originY = u.top & ~1;
    // One column more than the area needs; FlushOffscreen copies m_width - 1. An update from 13 to
    // 50 gives origin 12 and width 39, and columns 12 to 49 are copied.
    m_width = u.right - m_originX + 1;
    m_height = u.bottom - m_originY + 1;
    HBITMAP bitmap = m_width > 0 && m_height > 0 ? CreateBitmap(m_width, m_height, UINT(planes), UINT(bits), nullptr)
                                                 : nullptr;
    // With no bitmap, drawing goes straight to the target. m_offscreen stays null, which makes the
    // later flush and end calls return without deleting the target context.
    if (!bitmap) {
        m_memDC = target;
        PatBlt(target, m_originX, m_originY, m_width, m_height, WHITENESS);
        m_memSaveId = 0;
        m_dc = target;
        ::SetBkMode(m_dc, TRANSPARENT);
        return;
    }
    m_offscreen = bitmap;
    m_memDC = CreateCompatibleDC(target);
    m_prevMemBitmap = static_cast<HBITMAP>(SelectObject(m_memDC, bitmap));
    // Saved after the bitmap is selected and before the clip and origin change, so EndOffscreen
    // can undo everything done to the context since with one restore.
    m_memSaveId = ::SaveDC(m_memDC);
    PatBlt(m_memDC, 0, 0, m_width, m_height, WHITENESS);
    IntersectClipRect(m_memDC, 0, 0, m_width, m_height);
    // Must follow the clear and the clip, which are given in bitmap pixels. From here on, client
    // point (m_originX, m_originY) lands on bitmap pixel (0, 0).
    SetViewportOrgEx(m_memDC, -m_originX, -m_originY, nullptr);
    m_dc = m_memDC;
    ::SetBkMode(m_dc, TRANSPARENT);
    m_ownsPixels = true;
}

// Shows the offscreen picture on the paint context and ends the buffer. Mode 1 copies pixel for
// pixel; other modes enlarge the top-left quarter to double size. Returns 1 when it copied, 0 when
// there was no offscreen or the pixels belong to a caller's section.
int32_t CDrawCanvas::FlushOffscreen(int32_t mode)
{
    if (!m_offscreen)
        return 0;
    if (m_dibState) {
        DeleteOffscreenBitmap();
        return 0;
    }
    HDC target = m_paint.hdc;
    // The copies below read from (0, 0) of the bitmap, so the drawing offset has to go first.
    SetViewportOrgEx(m_memDC, 0, 0, nullptr);
    if (mode == 1) {
        // A pixel buffer takes precedence over the bitmap: GDI drawing done after ReadPixelBuffer
        // is not in it and would not be shown.
        if (m_pixels) {
            const int32_t h = BufferHeight();
            if (SetDIBitsToDevice(target, m_originX, m_originY, DWORD(m_header.bmiHeader.biWidth), DWORD(h), 0, 0, 0,
                                  UINT(h), m_pixels, &m_header, DIB_RGB_COLORS)) {
                EndOffscreen();
                return 1;
            }
            // If the direct transfer fails, the buffer is written into the bitmap and the ordinary
            // copy below takes over.
            WritePixelBuffer();
            // The write puts the drawing origin back; the copy reads device
            // pixels from the top-left.
            SetViewportOrgEx(m_memDC, 0, 0, nullptr);
        }
        BitBlt(target, m_originX, m_originY, m_width - 1, m_height - 1, m_memDC, 0, 0, SRCCOPY);
    } else {
        // With a 101 x 81 buffer, the top-left 50 x 40 pixels fill 100 x 80 on the target.
        StretchBlt(target, m_originX, m_originY, m_width - 1, m_height - 1, m_memDC, 0, 0, m_width / 2, m_height / 2,
                   SRCCOPY);
    }
    EndOffscreen();
    return 1;
}

void CDrawCanvas::EndOffscreen()
{
    if (!m_offscreen)
        return;
    if (m_dibState) { // the context and bits are the caller's
        DeleteOffscreenBitmap();
        return;
    }
    ::RestoreDC(m_memDC, m_memSaveId);
    // A bitmap cannot be deleted while selected, so the original one goes back first. The restore
    // before it has already put back the pens, brushes and fonts the memory context had when
    // saved.
    SelectObject(m_memDC, m_prevMemBitmap);
    DeleteObject(m_offscreen);
    m_offscreen = nullptr;
    DeleteDC(m_memDC);
    m_memDC = nullptr;
    FreePixelBuffer();
    // Drawing resumes only after a new offscreen or attach; until then the
    // target stands in for the deleted memory context.
    m_dc = m_paint.hdc;
}

// Copies the offscreen bitmap into a fresh 32-bit buffer and returns 1 on success. It needs an
// offscreen made by BeginOffscreen; a borrowed section is refused, as its bits are already
// directly reachable.
int32_t CDrawCanvas::ReadPixelBuffer()
{
    CanvasRecordScope record(m_recorder, "ReadPixelBuffer", {});
    if (!m_offscreen || !m_ownsPixels)
        return 0;
    FreePixelBuffer();
    m_header = BITMAPINFO{};
    BITMAPINFOHEADER& h = m_header.bmiHeader;
    h.biSize = 40;
    h.biWidth = m_width;
    // Negative for top-down rows, so pixel (x, y) starts at byte (y * m_width + x) * 4.
    // BufferHeight takes the sign off again.
    h.biHeight = -m_height;
    h.biPlanes = 1;
    h.biBitCount = 32;
    // With a null buffer GDI fills in the header, including the image size used below; the second
    // call fetches the pixels.
    if (!GetDIBits(m_dc, m_offscreen, 0, UINT(m_height), nullptr, &m_header, DIB_RGB_COLORS))
        return 0;
    // Never less than the pixels the blending addresses.
    const uint64_t need = uint64_t(m_width) * uint64_t(m_height) * 4;
    const uint64_t size = std::max<uint64_t>(need, h.biSizeImage);
    // Paired with std::free in FreePixelBuffer, so the allocator must not be changed in one place
    // alone.
    m_pixels = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
    if (!m_pixels)
        return 0;
    return GetDIBits(m_dc, m_offscreen, 0, UINT(m_height), m_pixels, &m_header, DIB_RGB_COLORS) ? 1 : 0;
}

// Puts the edited buffer back into the offscreen bitmap, overwriting what GDI drew there since
// ReadPixelBuffer. Returns the number of rows set, or 0 when there is no buffer of its own.
int32_t CDrawCanvas::WritePixelBuffer()
{
    CanvasRecordScope record(m_recorder, "WritePixelBuffer", {});
    if (!m_offscreen || !m_pixels || !m_ownsPixels)
        return 0;
    SetViewportOrgEx(m_memDC, 0, 0, nullptr);
    const int r = SetDIBits(m_dc, m_offscreen, 0, UINT(BufferHeight()), m_pixels, &m_header, DIB_RGB_COLORS);
    SetViewportOrgEx(m_memDC, -m_originX, -m_originY, nullptr);
    return r;
}

void CDrawCanvas::FreePixelBuffer()
{
    CanvasRecordScope record(m_recorder, "FreePixelBuffer", {});
    // Borrowed bits are merely forgotten; freeing memory that belongs to a DIB section would
    // corrupt the heap.
    if (m_ownsPixels)
        std::free(m_pixels);
    m_pixels = nullptr;
}

// Makes the canvas draw into a caller's section through the caller's context. The caller keeps
// ownership of both and must keep them alive until DeleteOffscreenBitmap or the end of the canvas.
int32_t CDrawCanvas::UseDIBSection(HDC dc, HBITMAP section, int32_t originX, int32_t originY)
{
    // Runs while m_ownsPixels still describes the old buffer; after the flag is cleared below,
    // that buffer would leak.
    FreePixelBuffer();
    DIBSECTION ds{};
    GetObjectA(section, int(sizeof ds), &ds);
    m_header = BITMAPINFO{};
    m_header.bmiHeader = ds.dsBmih;
    const int32_t rows = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    m_header.bmiHeader.biHeight = -rows;
    m_width = ds.dsBm.bmWidth;
    m_height = rows;
    // The smooth operations address 4 bytes per pixel: only a 32-bit section
    // lends its bits.
    m_pixels = ds.dsBm.bmBitsPixel == 32 ? static_cast<uint8_t*>(ds.dsBm.bmBits) : nullptr;
    m_ownsPixels = false;
    m_originX = originX;
    m_originY = originY;
    m_memDC = m_dc = dc;
    m_memSaveId = 0;
    m_offscreen = CreateBitmap(1, 1, 1, 1, nullptr);
    m_dibState = true;
    return 1;
}

// Ends the state set up by UseDIBSection. m_pixels is dropped without a free, and the ownership
// flag returns to true so that a later ReadPixelBuffer can allocate again. m_dc keeps pointing at
// the caller's context.
int32_t CDrawCanvas::DeleteOffscreenBitmap()
{
    if (m_offscreen)
        DeleteObject(m_offscreen);
    m_offscreen = nullptr;
    m_pixels = nullptr;
    m_ownsPixels = true;
    m_dibState = false;
    return 1;
}

// ---------------------------------------------------------------- selection

HGDIOBJ CDrawCanvas::SelectPen(HPEN pen)
{
    CanvasRecordScope record(m_recorder, "SelectPen", [&] {
        return std::vector<long long>{PenStyle(pen), PenColour(pen)};
    });
    // A null pen leaves the context's pen selected, yet is still recorded in m_pen. SelectBrush
    // and SelectFont follow the same rule.
    HGDIOBJ previous = pen ? SelectObject(m_dc, pen) : nullptr;
    m_pen = pen;
    return previous;
}

HGDIOBJ CDrawCanvas::SelectBrush(HBRUSH brush)
{
    CanvasRecordScope record(m_recorder, "SelectBrush", {brush ? 1 : 0});
    HGDIOBJ previous = brush ? SelectObject(m_dc, brush) : nullptr;
    m_brush = brush;
    return previous;
}

HGDIOBJ CDrawCanvas::SelectFont(HFONT font)
{
    HGDIOBJ previous = font ? SelectObject(m_dc, font) : nullptr;
    m_font = font;
    return previous;
}

// Creates a one-pixel solid pen that the canvas owns until the next call or its destruction.
void CDrawCanvas::SelectNewPen(COLORREF colour)
{
    HPEN old = m_ownPen;
    m_ownPen = CreatePen(PS_SOLID, 1, colour);
    // The new pen is selected before the old one is deleted, because GDI objects must not be
    // deleted while selected.
    SelectPen(m_ownPen);
    if (old)
        DeleteObject(old);
}

void CDrawCanvas::SelectNewBrush(COLORREF colour)
{
    HBRUSH old = m_ownBrush;
    m_ownBrush = CreateSolidBrush(colour);
    SelectBrush(m_ownBrush);
    if (old)
        DeleteObject(old);
}

int CDrawCanvas::SetROP2(int mode)
{
    CanvasRecordScope record(m_recorder, "SetROP2", {mode});
    return ::SetROP2(m_dc, mode);
}

int CDrawCanvas::SaveDC()
{
    CanvasRecordScope record(m_recorder, "SaveDC", {});
    m_saveId = ::SaveDC(m_dc);
    return m_saveId;
}

BOOL CDrawCanvas::RestoreDC()
{
    CanvasRecordScope record(m_recorder, "RestoreDC", {});
    // Restores the most recently saved state, so calls nest like a stack and m_saveId is not
    // consulted. m_pen, m_brush and m_font are not rolled back and may then differ from what the
    // context holds.
    return ::RestoreDC(m_dc, -1);
}

COLORREF CDrawCanvas::SetTextColor(COLORREF colour)
{
    CanvasRecordScope record(m_recorder, "SetTextColor", {colour});
    return ::SetTextColor(m_dc, colour);
}

COLORREF CDrawCanvas::SetBkColor(COLORREF colour)
{
    CanvasRecordScope record(m_recorder, "SetBkColor", {colour});
    return ::SetBkColor(m_dc, colour);
}

int CDrawCanvas::SetBkMode(int mode)
{
    CanvasRecordScope record(m_recorder, "SetBkMode", {mode});
    return ::SetBkMode(m_dc, mode);
}

void CDrawCanvas::SetTextColors(COLORREF text, COLORREF background)
{
    ::SetTextColor(m_dc, text);
    ::SetBkColor(m_dc, background);
}

// ---------------------------------------------------------------- lines and shapes

void CDrawCanvas::MoveTo(int32_t x, int32_t y)
{
    CanvasRecordScope record(m_recorder, "MoveTo", {x, y});
    MoveToEx(m_dc, x, y, nullptr);
    m_curX = x;
    m_curY = y;
}

// Returns the number of segments drawn since BeginContour or BeginPath last reset the count. GDI
// leaves out the end pixel, so a one-pixel line from x 0 to 5 covers columns 0 to 4.
int32_t CDrawCanvas::LineTo(int32_t x, int32_t y)
{
    CanvasRecordScope record(m_recorder, "LineTo", {x, y});
    ::LineTo(m_dc, x, y);
    m_curX = x;
    m_curY = y;
    return ++m_segments;
}

void CDrawCanvas::DrawHLine(int32_t x1, int32_t x2, int32_t y)
{
    CanvasRecordScope record(m_recorder, "DrawHLine", {x1, x2, y});
    MoveTo(x1, y);
    LineTo(x2, y);
}

void CDrawCanvas::DrawVLine(int32_t y1, int32_t y2, int32_t x)
{
    CanvasRecordScope record(m_recorder, "DrawVLine", {y1, y2, x});
    MoveTo(x, y1);
    LineTo(x, y2);
}

// Notes the start of the contour and resets the segment count without moving the pen; a MoveTo is
// still needed before the first LineTo.
void CDrawCanvas::BeginContour(int32_t x, int32_t y)
{
    m_contourX = x;
    m_contourY = y;
    m_segments = 0;
}

// With counts, n is the number of polylines and counts holds the points in each; without, n is the
// number of points in a single polyline. The pen position is not changed.
void CDrawCanvas::DrawPolyline(const POINT* points, const DWORD* counts, int32_t n)
{
    if (n == 0 || !points)
        return;
    if (counts)
        PolyPolyline(m_dc, points, counts, DWORD(n));
    else
        Polyline(m_dc, points, n);
}

void CDrawCanvas::BeginPath()
{
    m_pathOpen = 1;
    m_segments = 0;
    ::BeginPath(m_dc);
}

void CDrawCanvas::StrokePath()
{
    // Stroking or filling uses up the GDI path, so the flag turns a second StrokePath or FillPath
    // into a no-op until BeginPath runs again.
    if (!m_pathOpen)
        return;
    EndPath(m_dc);
    ::StrokePath(m_dc);
    m_pathOpen = 0;
}

void CDrawCanvas::FillPath()
{
    if (!m_pathOpen)
        return;
    EndPath(m_dc);
    ::FillPath(m_dc);
    m_pathOpen = 0;
}

void CDrawCanvas::Rectangle(const RECT& r) { ::Rectangle(m_dc, r.left, r.top, r.right, r.bottom); }

void CDrawCanvas::Ellipse(const RECT& r) { ::Ellipse(m_dc, r.left, r.top, r.right, r.bottom); }

void CDrawCanvas::FrameRect(const RECT& r) { FrameRectWithBrush(r, m_brush); }

void CDrawCanvas::FrameRectWithBrush(const RECT& r, HBRUSH brush)
{
    if (brush)
        ::FrameRect(m_dc, &r, brush);
}

void CDrawCanvas::FrameRectBlack(const RECT& r)
{
    FrameRectWithBrush(r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void CDrawCanvas::FrameRectBrush9(const RECT& r) { FrameRectWithBrush(r, CacheBrush(kFaceBrush)); }

void CDrawCanvas::FillRect(const RECT& r)
{
    // Uses the brush recorded by SelectBrush, not the one in the context; after a null selection
    // nothing is filled.
    if (m_brush)
        ::FillRect(m_dc, &r, m_brush);
}

void CDrawCanvas::FillRectBrush9(const RECT& r)
{
    if (HBRUSH b = CacheBrush(kFaceBrush))
        ::FillRect(m_dc, &r, b);
}

void CDrawCanvas::FillSolidRect(const RECT& r, COLORREF colour)
{
    ::SetBkColor(m_dc, colour);
    // The opaque flag with a text length of 0 paints just the rectangle in the background colour,
    // so no brush is needed. The changed background colour stays in the context.
    ExtTextOutA(m_dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
}

void CDrawCanvas::InvertRect(const RECT& r) { ::InvertRect(m_dc, &r); }

void CDrawCanvas::BlackRect(const RECT& r) { PatBlt(m_dc, r.left, r.top, r.right - r.left, r.bottom - r.top, BLACKNESS); }

void CDrawCanvas::ClearRect(const RECT& r) { PatBlt(m_dc, r.left, r.top, r.right - r.left, r.bottom - r.top, WHITENESS); }

void CDrawCanvas::DrawFocusRect(const RECT& r)
{
    // GDI excludes the right and bottom edges, hence the extra pixel. The frame is drawn by XOR,
    // so a second call with the same rectangle removes it.
    const RECT outer{r.left, r.top, r.right + 1, r.bottom + 1};
    ::DrawFocusRect(m_dc, &outer);
}

void CDrawCanvas::DrawPatternHLine(int32_t x1, int32_t x2, int32_t y, DWORD rop)
{
    CanvasRecordScope record(m_recorder, "DrawPatternHLine", {x1, x2, y, rop});
    // The pattern brush stays selected and recorded afterwards, so a following FillRect would use
    // it.
    SelectBrush(CacheBrush(kPatternBrush));
    PatBlt(m_dc, x1, y, x2 - x1, 1, rop);
}

void CDrawCanvas::PatternRect(const RECT& r, COLORREF colour, DWORD rop)
{
    // Replaces the canvas's own brush, which also remains the current one after the call.
    SelectNewBrush(colour);
    PatBlt(m_dc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
}

void CDrawCanvas::DrawPatternVLine(int32_t y1, int32_t y2, int32_t x, DWORD rop)
{
    CanvasRecordScope record(m_recorder, "DrawPatternVLine", {y1, y2, x, rop});
    SelectBrush(CacheBrush(kPatternBrush));
    PatBlt(m_dc, x, y1, 1, y2 - y1, rop);
}

// Draws a one-pixel sunken edge: light along the bottom and right, shadow along the top and left.
void CDrawCanvas::Draw3DFrame(const RECT& r)
{
    HPEN previous = m_pen;
    SelectPen(CachePen(kHighlightPen));
    MoveTo(r.left, r.bottom - 1);
    LineTo(r.right - 1, r.bottom - 1);
    // Ends one row above the rectangle because the end pixel is left out. For (0, 0, 10, 10) the
    // line stops at (9, -1), and (9, 0) is the last pixel painted.
    LineTo(r.right - 1, r.top - 1);
    SelectPen(CachePen(kShadowPen));
    // Starts left of the light corner pixel, so for (0, 0, 10, 10) the shadow runs from (8, 0) to
    // (0, 0) and down to (0, 8).
    MoveTo(r.right - 2, r.top);
    LineTo(r.left, r.top);
    LineTo(r.left, r.bottom - 1);
    SelectPen(previous);
}

// Draws a two-pixel sunken edge in four strokes, outer and inner top-left, then inner and outer
// bottom-right. Their order matters where they meet: for (0, 0, 10, 10) pixel (8, 1) is first dark
// shadow and then repainted by the face pen.
void CDrawCanvas::Draw3DFrameDouble(const RECT& r)
{
    HPEN previous = m_pen;
    const int32_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
    SelectPen(CachePen(kShadowPen));
    MoveTo(l, b - 1);
    LineTo(l, t);
    LineTo(rr - 1, t);
    SelectPen(CachePen(kDarkShadowPen));
    MoveTo(l + 1, b - 2);
    LineTo(l + 1, t + 1);
    LineTo(rr - 1, t + 1);
    SelectPen(CachePen(kFacePen));
    MoveTo(rr - 2, t + 1);
    LineTo(rr - 2, b - 2);
    LineTo(l + 1, b - 2);
    SelectPen(CachePen(kHighlightPen));
    MoveTo(rr - 1, t);
    LineTo(rr - 1, b - 1);
    LineTo(l, b - 1);
    SelectPen(previous);
}

// ---------------------------------------------------------------- bitmaps and text

void CDrawCanvas::OpenSourceDC()
{
    CanvasRecordScope record(m_recorder, "OpenSourceDC", {});
    if (m_sourceDC)
        return;
    m_sourceDC = CreateCompatibleDC(m_dc);
    // The bitmap that came with the context is kept so that CloseSourceDC can put it back before
    // deleting the context.
    m_prevSourceBitmap = static_cast<HBITMAP>(SelectObject(m_sourceDC, m_placeholder));
}

BOOL CDrawCanvas::CloseSourceDC()
{
    CanvasRecordScope record(m_recorder, "CloseSourceDC", {});
    if (!m_sourceDC)
        return 0;
    // This also deselects the caller's bitmap, which leaves the caller free to delete it.
    if (m_prevSourceBitmap)
        SelectObject(m_sourceDC, m_prevSourceBitmap);
    const BOOL r = DeleteDC(m_sourceDC);
    m_sourceDC = nullptr;
    m_prevSourceBitmap = nullptr;
    m_sourceBitmap = nullptr;
    return r;
}

// Returns 1 when it had to open the source context, which obliges the caller to close it. Opening
// it beforehand with OpenSourceDC lets a series of blits reuse one context.
int32_t CDrawCanvas::SelectSourceBitmap(HBITMAP bitmap)
{
    int32_t opened = 0;
    if (!m_sourceDC) {
        OpenSourceDC();
        opened = 1;
    }
    if (bitmap != m_sourceBitmap) {
        // Null leaves the earlier bitmap selected in the context while clearing the record, so the
        // next real bitmap is selected again.
        if (bitmap)
            SelectObject(m_sourceDC, bitmap);
        m_sourceBitmap = bitmap;
    }
    return opened;
}

BOOL CDrawCanvas::BlitBitmap(HBITMAP bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                             DWORD rop)
{
    CanvasRecordScope record(m_recorder, "BlitBitmap", {x, y, w, h, sx, sy, rop});
    const int32_t opened = SelectSourceBitmap(bitmap);
    const BOOL r = BitBlt(m_dc, x, y, w, h, m_sourceDC, sx, sy, rop);
    // When the context was opened here, the result is that of the close, not of the blit;
    // BlitBitmapAligned returns the blit's result in both cases.
    if (opened)
        return CloseSourceDC();
    return r;
}

BOOL CDrawCanvas::StretchBitmap(HBITMAP bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                                int32_t sw, int32_t sh, DWORD rop)
{
    CanvasRecordScope record(m_recorder, "StretchBitmap", {x, y, w, h, sx, sy, sw, sh, rop});
    const int32_t opened = SelectSourceBitmap(bitmap);
    const BOOL r = StretchBlt(m_dc, x, y, w, h, m_sourceDC, sx, sy, sw, sh, rop);
    if (opened)
        return CloseSourceDC();
    return r;
}

// Takes the source position before the size, the reverse of BlitBitmap, which is easy to mix up as
// the types are the same.
BOOL CDrawCanvas::BlitBitmapAligned(HBITMAP bitmap, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h,
                                    DWORD rop, int32_t alignment)
{
    CanvasRecordScope record(m_recorder, "BlitBitmapAligned", {x, y, sx, sy, w, h, rop, alignment});
    // The two halves of the flag are independent. Alignment 0x12 with a 16 x 10 bitmap at (100,
    // 50) moves x by half the width to 92 and y by the full height to 40.
    switch (alignment & 0x0F) {
    case 1: x -= w; break;
    case 2: x -= w / 2; break;
    default: break;
    }
    switch (alignment & 0xF0) {
    case 0x10: y -= h; break;
    case 0x20: y -= h / 2; break;
    default: break;
    }
    const int32_t opened = SelectSourceBitmap(bitmap);
    const BOOL r = BitBlt(m_dc, x, y, w, h, m_sourceDC, sx, sy, rop);
    if (opened)
        CloseSourceDC();
    return r;
}

BOOL CDrawCanvas::BlitBitmapTile(HBITMAP strip, int32_t x, int32_t y, int32_t tileW, int32_t tileH, uint32_t cell,
                                 DWORD rop, int32_t alignment)
{
    CanvasRecordScope record(m_recorder, "BlitBitmapTile", {x, y, tileW, tileH, cell & 0xFFFF, cell >> 16, rop});
    // Cell 0x00020003 is column 3, row 2; with 16 x 16 tiles the source starts at (48, 32).
    const int32_t column = int32_t(cell & 0xFFFF);
    const int32_t row = int32_t(cell >> 16);
    return BlitBitmapAligned(strip, x, y, column * tileW, row * tileH, tileW, tileH, rop, alignment);
}

// Draws text directly, or through a monochrome bitmap so that a raster operation can combine it
// with the target.
void CDrawCanvas::DrawTextBitmap(const RECT& r, const char* text, UINT format, int32_t throughBitmap, DWORD rop)
{
    CanvasRecordScope record(m_recorder, "DrawTextBitmap", {r.left, r.top, r.right, r.bottom, format});
    if (!throughBitmap) {
        RECT box = r;
        DrawTextA(m_dc, text, -1, &box, format);
        return;
    }
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    HBITMAP mono = CreateBitmap(w, h, 1, 1, nullptr);
    if (!mono)
        return;
    // Remembers whether the source context was already open, so that a caller's series of blits
    // finds it as it was.
    const bool opened = !m_sourceDC;
    OpenSourceDC();
    HGDIOBJ previous = SelectObject(m_sourceDC, mono);
    PatBlt(m_sourceDC, 0, 0, w, h, WHITENESS);
    ::SetTextColor(m_sourceDC, 0x000000);
    ::SetBkMode(m_sourceDC, TRANSPARENT);
    // A new context starts with the system font, so the target's current font is carried over for
    // the text to match.
    HGDIOBJ font = GetCurrentObject(m_dc, OBJ_FONT);
    HGDIOBJ previousFont = font ? SelectObject(m_sourceDC, font) : nullptr;
    RECT box{0, 0, w, h};
    DrawTextA(m_sourceDC, text, -1, &box, format);
    if (previousFont)
        SelectObject(m_sourceDC, previousFont);
    // Copying from monochrome to colour, GDI turns black into the target's text colour and white
    // into its background colour before applying rop, so both colours must be set on m_dc
    // beforehand.
    BitBlt(m_dc, r.left, r.top, w, h, m_sourceDC, 0, 0, rop);
    // The monochrome bitmap has to leave the context before it is deleted below.
    if (previous)
        SelectObject(m_sourceDC, previous);
    if (opened)
        CloseSourceDC();
    DeleteObject(mono);
}

// ---------------------------------------------------------------- bounds helpers

void NormalizeVector(int32_t x, int32_t y, double& ux, double& uy)
{
    // Converting before multiplying keeps large coordinates from overflowing 32 bits. For (3, 4)
    // the length is 5 and the result (0.6, 0.8).
    const double len = std::sqrt(double(x) * x + double(y) * y);
    if (len == 0) {
        ux = uy = 0;
        return;
    }
    ux = x / len;
    uy = y / len;
}

// Starting from the empty bounds that InflateBoundsRect produces, a first point (5, 7) sets all
// four sides and gives (5, 7, 5, 7).
void UnionPointBounds(RECT& bounds, POINT p)
{
    bounds.left = std::min(bounds.left, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.right = std::max(bounds.right, p.x);
    bounds.bottom = std::max(bounds.bottom, p.y);
}

void InflateBoundsRect(RECT& bounds, int32_t n)
{
    // The sums are made in 64 bits so that sides near the limits cannot wrap before the inversion
    // test.
    const int64_t l = int64_t(bounds.left) - n, t = int64_t(bounds.top) - n;
    const int64_t r = int64_t(bounds.right) + n, b = int64_t(bounds.bottom) + n;
    // A negative n can shrink bounds away: (0, 0, 10, 10) with -6 gives left 6 and right 4, so it
    // becomes empty. Empty bounds stay empty when inflated by a small n, while a single point,
    // with equal sides, counts as non-empty.
    if (r < l || b < t) {
        bounds = RECT{0x7FFFFFFF, 0x7FFFFFFF, int32_t(0x80000001), int32_t(0x80000001)};
        return;
    }
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    bounds = RECT{clamp(l), clamp(t), clamp(r), clamp(b)};
}
