/*
 * Forwards drawing and object calls to GDI through the handle a wrapper holds, and looks after
 * when that handle is freed. Create methods get a handle from GDI and pass it to Attach, which
 * reports a null one as FALSE; the destructors delete what is still held. Handles that GDI hands
 * back, such as the object a SelectObject call replaced, come out as cached wrappers from
 * TemporaryFor, which own nothing. The window contexts at the end give their handle back with
 * EndPaint or ReleaseDC and empty the wrapper before ~CDC runs.
 */
#include "platform/CDC.h"

#include <cstring>
#include <map>
#include <memory>

#include "platform/LOGFONT.h"
#include "platform/CWnd.h"

namespace {

// Wrappers handed out by FromHandle: they never own their handle.
template <class T, class H> T* TemporaryFor(H handle)
{
    // Empties the wrapper before deleting it. ~CDC and ~CGdiObject free a handle that is still
    // set, and these wrappers only borrow theirs.
    struct Detaching
    {
        void operator()(T* o) const
        {
            // Chosen at compile time: a context keeps its handle in m_hDC and an object in
            // m_hObject, and the branch that names a member T lacks is left out.
            if constexpr (std::is_base_of_v<CDC, T>)
                o->m_hDC = nullptr;
            else
                o->m_hObject = nullptr;
            delete o;
        }
    };
    // Each T has its own map, so the same handle asked for as CPen and as CGdiObject gives two
    // separate wrappers. The map is allocated and not freed, which keeps the wrappers alive even
    // while static objects are destroyed at exit.
    static auto* map = new std::map<const void*, std::unique_ptr<T, Detaching>>();
    if (!handle)
        return nullptr;
    // Adds an empty slot for a new handle. Later calls with the same handle value find it filled
    // and return the same pointer.
    auto& slot = (*map)[handle];
    if (!slot) {
        // The handle is written only when the wrapper is made. Callers must therefore not attach,
        // detach or delete through a borrowed wrapper, as the map goes on answering with it.
        slot.reset(new T());
        if constexpr (std::is_base_of_v<CDC, T>)
            slot->m_hDC = handle;
        else
            slot->m_hObject = handle;
    }
    return slot.get();
}

} // namespace

// ---------------------------------------------------------------- objects

CGdiObject::~CGdiObject()
{
    // Does nothing for a wrapper that Detach has emptied.
    DeleteObject();
}

// Takes over a handle. A null one gives FALSE and leaves the present handle in place; another
// replaces it without deleting it, so the wrapper should be empty before a Create call.
BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

// Ownership passes to the caller, who must delete the handle; the wrapper can then be filled
// again.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the handle is forgotten even if GDI refuses to delete it, and the
    // destructor does not try a second time.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, void* buffer) const
{
    return ::GetObject(m_hObject, size, buffer);
}

UINT CGdiObject::GetObjectType() const
{
    return ::GetObjectType(m_hObject);
}

BOOL CGdiObject::CreateStockObject(int index)
{
    return Attach(::GetStockObject(index));
}

BOOL CGdiObject::UnrealizeObject()
{
    return ::UnrealizeObject(m_hObject);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    return TemporaryFor<CGdiObject>(object);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    return Attach(::CreatePen(style, width, color));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen)
{
    return Attach(::CreatePenIndirect(pen));
}

// The size passed on is that of a LOGPEN, so the buffer must be a whole one. GDI answers the bytes
// written, or 0 on failure.
int CPen::GetLogPen(LOGPEN* pen) const
{
    return ::GetObject(m_hObject, sizeof(LOGPEN), pen);
}

CPen* CPen::FromHandle(HPEN pen)
{
    return TemporaryFor<CPen>(pen);
}

CBrush::CBrush(CBitmap* bitmap)
{
    CreatePatternBrush(bitmap);
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    return Attach(::CreateSolidBrush(color));
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    return Attach(::CreateHatchBrush(hatch, color));
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    // Tested first because *bitmap would dereference null. Only the handle is passed on, and the
    // bitmap stays with its owner.
    return bitmap ? Attach(::CreatePatternBrush(*bitmap)) : FALSE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush)
{
    return Attach(::CreateBrushIndirect(brush));
}

BOOL CBrush::CreateSysColorBrush(int index)
{
    return Attach(::GetSysColorBrush(index));
}

int CBrush::GetLogBrush(LOGBRUSH* brush) const
{
    return ::GetObject(m_hObject, sizeof(LOGBRUSH), brush);
}

CBrush* CBrush::FromHandle(HBRUSH brush)
{
    return TemporaryFor<CBrush>(brush);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face)
{
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                                strikeOut, charSet, outPrecision, clipPrecision, quality,
                                pitchAndFamily, face));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font)
{
    return Attach(::CreateFontIndirectA(font));
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR face, CDC* dc)
{
    LOGFONTA lf;
    // Holds tenths of a point for now; CreatePointFontIndirect turns it into pixels.
    lf.lfHeight = pointSize;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.SetFace(face ? face : "");
    return CreatePointFontIndirect(&lf, dc);
}

// Works on a copy, so the caller's LOGFONTA keeps its height in tenths. The context is not
// consulted: the size is the same whichever one is given.
BOOL CFont::CreatePointFontIndirect(const LOGFONTA* font, CDC*)
{
    if (!font)
        return FALSE;
    LOGFONTA lf = *font;
    // Tenths of a point to pixels at 96 per inch: a character height.
    const int pixels = MulDiv(std::abs(lf.lfHeight), 96, 720);
    // 120 tenths, a 12 point font, give 120 * 96 / 720 = 16 and so a height of -16. The negative
    // sign asks GDI for a character height rather than a cell height. The sign of the incoming
    // height does not matter.
    lf.lfHeight = -std::abs(pixels);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTA* font) const
{
    return ::GetObject(m_hObject, sizeof(LOGFONTA), font);
}

CFont* CFont::FromHandle(HFONT font)
{
    return TemporaryFor<CFont>(font);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bitmap)
{
    if (!bitmap)
        return FALSE;
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel,
                        bitmap->bmBits);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // Without a context a null handle is passed on. For a colour bitmap give the window's context:
    // a fresh memory context has a monochrome bitmap selected, and GDI would make this one
    // monochrome too.
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::CreateDiscardableBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateDiscardableBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

int CBitmap::GetBitmap(BITMAP* bitmap) const
{
    return ::GetObject(m_hObject, sizeof(BITMAP), bitmap);
}

DWORD CBitmap::GetBitmapBits(DWORD size, void* bits) const
{
    // GDI takes a signed LONG here. The cap keeps a size such as 0x80000000 from turning negative
    // in the cast.
    return DWORD(::GetBitmapBits(*this, LONG(std::min<DWORD>(size, 0x7FFFFFFF)), bits));
}

DWORD CBitmap::SetBitmapBits(DWORD size, const void* bits)
{
    return DWORD(::SetBitmapBits(*this, size, bits));
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return TemporaryFor<CBitmap>(bitmap);
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return Attach(::CreateRectRgnIndirect(rect));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    return Attach(::CreatePolygonRgn(points, count, fillMode));
}

// Writes the result into the region already held, so this wrapper must have one from a Create call
// first. The answer is the kind of region that came out, with ERROR for failure.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
}

int CRgn::CopyRgn(const CRgn* source)
{
    // RGN_COPY reads only the first source, hence the null second one. The target region must
    // exist here too.
    return ::CombineRgn(*this, source ? HRGN(*source) : nullptr, nullptr, RGN_COPY);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    ::SetRectRgn(*this, left, top, right, bottom);
}

void CRgn::SetRectRgn(const RECT* rect)
{
    // A null rectangle leaves the region as it was.
    if (rect)
        ::SetRectRgn(*this, rect->left, rect->top, rect->right, rect->bottom);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    return ::OffsetRgn(*this, dx, dy);
}

int CRgn::GetRgnBox(RECT* rect) const
{
    return ::GetRgnBox(*this, rect);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(*this, x, y);
}

BOOL CRgn::RectInRegion(const RECT* rect) const
{
    return ::RectInRegion(*this, rect);
}

CRgn* CRgn::FromHandle(HRGN rgn)
{
    return TemporaryFor<CRgn>(rgn);
}

// ---------------------------------------------------------------- CDC

CDC::~CDC()
{
    // DeleteDC is only right for contexts that were created. Those borrowed from a window are
    // already detached here, because the derived destructors run first.
    if (m_hDC)
        ::DeleteDC(Detach());
}

// Sets both handles together. Null gives FALSE and changes neither; a context already held is
// replaced without being deleted.
BOOL CDC::Attach(HDC dc)
{
    if (!dc)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    return TRUE;
}

// Clears both handles, which is what stops ~CDC from deleting the context.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

CDC* CDC::FromHandle(HDC dc)
{
    CDC* c = TemporaryFor<CDC>(dc);
    // TemporaryFor fills in m_hDC only, so the attribute handle is set here.
    if (c)
        c->m_hAttribDC = dc;
    return c;
}

CWnd* CDC::GetWindow() const
{
    // GDI answers null for a context that belongs to no window, such as a memory context.
    HWND w = ::WindowFromDC(m_hDC);
    return w ? CWnd::FromHandle(w) : nullptr;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    // Without a context the null handle asks GDI for one that matches the screen. The result is
    // owned, and DeleteDC or the destructor frees it.
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    return m_hDC ? ::DeleteDC(Detach()) : FALSE;
}

int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}

// Takes the number SaveDC returned. GDI also accepts a negative one counted back from the latest
// save, so -1 undoes the last SaveDC.
BOOL CDC::RestoreDC(int saved)
{
    return ::RestoreDC(m_hDC, saved);
}

int CDC::GetDeviceCaps(int index) const
{
    return ::GetDeviceCaps(m_hDC, index);
}

// Returns a borrowed wrapper for the pen selected before, not the CPen its maker holds. Keep it
// and select it back before the new pen is destroyed, since GDI does not delete a pen that is
// still selected. A null pen changes nothing and gives null.
CPen* CDC::SelectObject(CPen* pen)
{
    return pen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return brush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject))) : nullptr;
}

CFont* CDC::SelectObject(CFont* font)
{
    return font ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject))) : nullptr;
}

// GDI lets a bitmap be selected into one memory context at a time, so select the former one back
// before using this bitmap elsewhere.
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)))
                  : nullptr;
}

// A region becomes the clip area, so there is no former object to return and the answer is the
// kind of region. GDI copies the region, so the caller may delete its own afterwards. Null removes
// the clipping.
int CDC::SelectObject(CRgn* rgn)
{
    return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr);
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    // The former object comes from the CGdiObject map, so it is a different wrapper from the one
    // CPen::FromHandle or CBrush::FromHandle would give.
    return object ? CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject)) : nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    return ::SelectObject(m_hDC, object);
}

CGdiObject* CDC::SelectStockObject(int index)
{
    // The stock handle itself decides which kind of object is replaced, so a stock pen gives back
    // the former pen.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CPen* CDC::GetCurrentPen() const
{
    // Asking for OBJ_PEN is what makes the cast to HPEN valid; the three getters below rely on
    // their own kind in the same way.
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

// The setters from here to SetTextAlign answer the former value, which a caller keeps to put the
// state back.
COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
int CDC::SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
UINT CDC::SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }

CPoint CDC::SetBrushOrg(int x, int y)
{
    // Starts at 0,0 so the answer is defined even when the call fails and writes nothing. The
    // other origin and position methods do the same.
    POINT old{0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hDC, &p);
    return CPoint(p);
}

// Moves the origin relative to where it is and answers the place before the move: from 10,10 an
// offset of 5,0 leads to 15,10 and returns 10,10.
CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetWindowOrg() const
{
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hDC, &p);
    return CPoint(p);
}

void CDC::LPtoDP(POINT* points, int count) const { ::LPtoDP(m_hDC, points, count); }
void CDC::DPtoLP(POINT* points, int count) const { ::DPtoLP(m_hDC, points, count); }
// A RECT holds left, top, right and bottom in that order, which reads as two POINTs, the top left
// and bottom right corners. Hence the count of 2.
void CDC::LPtoDP(RECT* rect) const { ::LPtoDP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }
void CDC::DPtoLP(RECT* rect) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}

int CDC::IntersectClipRect(const RECT* rect)
{
    // ERROR is the region kind GDI uses for failure, so a null rectangle looks like a failed call
    // and the clip area stays unchanged.
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
}

int CDC::ExcludeClipRect(const RECT* rect)
{
    return rect ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::SelectClipRgn(CRgn* rgn)
{
    return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr);
}

int CDC::GetClipBox(RECT* rect) const { return ::GetClipBox(m_hDC, rect); }
BOOL CDC::RectVisible(const RECT* rect) const { return ::RectVisible(m_hDC, rect); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }

// Sets the point from which LineTo, PolylineTo and PolyBezierTo start, and answers the former one.
CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetCurrentPosition() const
{
    POINT p{0, 0};
    ::GetCurrentPositionEx(m_hDC, &p);
    return CPoint(p);
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
BOOL CDC::PolylineTo(const POINT* points, int count)
{
    // GDI takes an unsigned count here, and -1 would become 4294967295 in the cast, so negative
    // counts are refused first. PolyPolyline and the Bezier methods do the same.
    return count >= 0 ? ::PolylineTo(m_hDC, points, DWORD(count)) : FALSE;
}
BOOL CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylines)
{
    return polylines >= 0 ? ::PolyPolyline(m_hDC, points, counts, DWORD(polylines)) : FALSE;
}
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygons)
{
    return ::PolyPolygon(m_hDC, points, counts, polygons);
}
BOOL CDC::PolyBezier(const POINT* points, int count)
{
    // The first point is the start, and each curve adds two control points and an end: 4 points
    // for one curve, 7 for two.
    return count >= 0 ? ::PolyBezier(m_hDC, points, DWORD(count)) : FALSE;
}
BOOL CDC::PolyBezierTo(const POINT* points, int count)
{
    // The current position serves as the start, so one curve takes 3 points and two take 6.
    return count >= 0 ? ::PolyBezierTo(m_hDC, points, DWORD(count)) : FALSE;
}
BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
BOOL CDC::Rectangle(const RECT* r) { return r ? Rectangle(r->left, r->top, r->right, r->bottom) : FALSE; }
BOOL CDC::Ellipse(int left, int top, int right, int bottom) { return ::Ellipse(m_hDC, left, top, right, bottom); }
BOOL CDC::Ellipse(const RECT* r) { return r ? Ellipse(r->left, r->top, r->right, r->bottom) : FALSE; }
BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    return ::RoundRect(m_hDC, left, top, right, bottom, width, height);
}
BOOL CDC::RoundRect(const RECT* r, POINT corner)
{
    // The corner carries the width and height of the rounding ellipse, not a position.
    return r ? RoundRect(r->left, r->top, r->right, r->bottom, corner.x, corner.y) : FALSE;
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    // Null has to be ruled out before *brush converts to a handle; nothing is drawn then.
    if (brush)
        ::FillRect(m_hDC, rect, *brush);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush)
{
    if (brush)
        ::FrameRect(m_hDC, rect, *brush);
}

void CDC::InvertRect(const RECT* rect) { ::InvertRect(m_hDC, rect); }
void CDC::DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }

// Writes an empty text with ETO_OPAQUE, which paints the rectangle in the background colour, so no
// brush has to be made. That colour stays set in the context, so a caller that draws opaque text
// next must set its own.
void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color)
{
    // A negative size is kept as it is: a width of -1 puts the right edge one pixel left of x,
    // which Draw3dRect relies on.
    RECT r{x, y, x + width, y + height};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect)
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
                   bottomRight);
}

// Draws a one pixel frame inside the box. For x 0, y 0, width 10 and height 5 the top strip covers
// columns 0 to 8 and the left strip rows 0 to 3. The second colour then takes the whole of column
// 9 and row 4, and so the top right and bottom left corners.
void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, width - 1, 1, topLeft);
    FillSolidRect(x, y, 1, height - 1, topLeft);
    // Counts back from the outer edge: in that example the edges are 10, 0, 9, 5, which is the
    // last column. The next call reaches the last row with a height of -1.
    FillSolidRect(x + width, y, -1, height, bottomRight);
    FillSolidRect(x, y + height, width, -1, bottomRight);
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush)
{
    return rgn && brush ? ::FillRgn(m_hDC, *rgn, *brush) : FALSE;
}

BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int width, int height)
{
    return rgn && brush ? ::FrameRgn(m_hDC, *rgn, *brush, width, height) : FALSE;
}

BOOL CDC::InvertRgn(CRgn* rgn) { return rgn ? ::InvertRgn(m_hDC, *rgn) : FALSE; }
BOOL CDC::PaintRgn(CRgn* rgn) { return rgn ? ::PaintRgn(m_hDC, *rgn) : FALSE; }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop)
{
    // A null source suits raster operations that read no source pixels.
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                     int srcHeight, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, srcWidth,
                        srcHeight, rop);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
BOOL CDC::SetPixelV(int x, int y, COLORREF color) { return ::SetPixelV(m_hDC, x, y, color); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

// A path is recorded between BeginPath and EndPath. Stroking or filling needs a finished path and
// uses it up, so a second use must record it again.
BOOL CDC::BeginPath() { return ::BeginPath(m_hDC); }
BOOL CDC::EndPath() { return ::EndPath(m_hDC); }
BOOL CDC::AbortPath() { return ::AbortPath(m_hDC); }
BOOL CDC::CloseFigure() { return ::CloseFigure(m_hDC); }
BOOL CDC::StrokePath() { return ::StrokePath(m_hDC); }
BOOL CDC::FillPath() { return ::FillPath(m_hDC); }
BOOL CDC::StrokeAndFillPath() { return ::StrokeAndFillPath(m_hDC); }

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) { return ::TextOutA(m_hDC, x, y, text, count); }

BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    // The length is passed along, so a zero byte inside the text does not end it. The cap of
    // 0x7FFFFFF, or 134217727, keeps the cast to int from going negative; longer text is cut
    // there.
    return ::TextOutA(m_hDC, x, y, text.data(), int(std::min<size_t>(text.size(), 0x7FFFFFF)));
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx)
{
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, count, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const std::string& text, const INT* dx)
{
    // Capped as in TextOut. When dx is given, it needs one entry for each character passed.
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text.data(),
                         UINT(std::min<size_t>(text.size(), 0x7FFFFFF)), dx);
}

int CDC::DrawText(LPCSTR text, int count, RECT* rect, UINT format)
{
    return ::DrawTextA(m_hDC, text, count, rect, format);
}

int CDC::DrawText(const std::string& text, RECT* rect, UINT format)
{
    return ::DrawTextA(m_hDC, text.data(), int(std::min<size_t>(text.size(), 0x7FFFFFF)), rect, format);
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const
{
    // A failed measurement leaves this at zero width and height.
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text, count, &s);
    return CSize(s);
}

CSize CDC::GetTextExtent(const std::string& text) const
{
    return GetTextExtent(text.data(), int(std::min<size_t>(text.size(), 0x7FFFFFF)));
}

BOOL CDC::GetTextMetrics(TEXTMETRICA* metrics) const
{
    return ::GetTextMetricsA(m_hDC, metrics);
}

// ---------------------------------------------------------------- window contexts

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr)
{
    // The initialiser list has already set m_hWnd. If BeginPaint gives null, Attach leaves the
    // context empty.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already released the context, so the wrapper is emptied to keep ~CDC from
    // calling DeleteDC on it.
    Detach();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr)
{
    Attach(::GetDC(m_hWnd));
}

// Detach supplies the handle and empties the wrapper in one step, so ~CDC finds nothing left to
// delete.
CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr)
{
    Attach(::GetWindowDC(m_hWnd));
}

// Hands the context back as ~CClientDC does; ReleaseDC serves both GetDC and GetWindowDC.
CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
