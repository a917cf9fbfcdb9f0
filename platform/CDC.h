/*
 * Declares wrappers that hold GDI handles and convert to the raw handle where GDI wants one.
 * CGdiObject owns an object handle, and its subclasses add the ways to create each kind. CDC holds
 * a context and draws with those objects, while CPaintDC, CClientDC and CWindowDC tie a context to
 * a window for the life of a C++ object. An object must outlive its selection: select the former
 * one back into the context before the wrapper is destroyed.
 */
#pragma once
// Plays the role of the class library's device-context and GDI-object
// wrappers: thin owners of the handles of platform/GDI.h.
#include <string>

#include "platform/GDI.h"

// Used here through pointers only, so a declaration is enough and the window header stays out.
class CWnd;
class CDC;
class CBitmap;

// Owns one GDI handle; deletes it when destroyed unless detached.
class CGdiObject
{
public:
    CGdiObject() = default;
    // A copy would hold the same handle, and both destructors would delete it.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // Virtual, so a subclass object can be deleted through a CGdiObject pointer.
    virtual ~CGdiObject();

    // Null means empty. Writing it directly bypasses Attach and Detach, so the writer then answers
    // for the handle that was there.
    HGDIOBJ m_hObject = nullptr;

    // Lets a wrapper stand where GDI expects a handle. The subclasses add a conversion to their
    // own handle type beside this one.
    operator HGDIOBJ() const { return m_hObject; }
    // Null for an empty wrapper. It reads the member, so it still needs a real object to be called
    // on.
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Copies the object's description into the buffer; size is the buffer's length in bytes.
    int GetObject(int size, void* buffer) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
    BOOL UnrealizeObject();
    // A wrapper that does not own the handle, kept for the handle's address.
    static CGdiObject* FromHandle(HGDIOBJ object);
};

class CPen : public CGdiObject
{
public:
    CPen() = default;
    // A constructor has no result to test: when creation fails, m_hObject stays null. The same
    // goes for the brush constructors.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(const LOGPEN* pen);
    int GetLogPen(LOGPEN* pen) const;
    // The cast takes for granted that the handle is a pen, as Attach accepts an object handle
    // without checking its kind.
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    // Explicit because a COLORREF is a plain number, which would otherwise turn into a brush
    // silently.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    // A null bitmap leaves the brush empty.
    explicit CBrush(CBitmap* bitmap);
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* brush) const;
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
};

// Has no creating constructor, so it stays empty until one of the Create methods succeeds.
class CFont : public CGdiObject
{
public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight,
                    BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
    BOOL CreateFontIndirect(const LOGFONTA* font);
    // Size in tenths of a point at the screen's 96 pixels per inch.
    BOOL CreatePointFont(int pointSize, LPCSTR face, CDC* dc = nullptr);
    // Reads lfHeight as tenths of a point, while CreateFontIndirect hands it to GDI unchanged.
    BOOL CreatePointFontIndirect(const LOGFONTA* font, CDC* dc = nullptr);
    int GetLogFont(LOGFONTA* font) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject
{
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(const BITMAP* bitmap);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateDiscardableBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bitmap) const;
    // The size is the room in the buffer in bytes, and the answer is the number of bytes copied.
    DWORD GetBitmapBits(DWORD size, void* bits) const;
    DWORD SetBitmapBits(DWORD size, const void* bits);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};

// The methods that combine, copy, move or reset a region change the one already held, so call a
// Create method first.
class CRgn : public CGdiObject
{
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* source);
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(const RECT* rect);
    int OffsetRgn(int dx, int dy);
    int GetRgnBox(RECT* rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    BOOL RectInRegion(const RECT* rect) const;
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN rgn);
};

// A device context; deletes the context it holds when destroyed.
class CDC
{
public:
    CDC() = default;
    // As with CGdiObject, two copies would both delete the same context.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    HDC m_hDC = nullptr;
    // Set and cleared together with m_hDC by Attach and Detach. The methods of this class draw and
    // query through m_hDC.
    HDC m_hAttribDC = nullptr;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC dc);
    HDC Detach();
    // A wrapper that does not own the context, kept for the handle's address.
    static CDC* FromHandle(HDC dc);
    CWnd* GetWindow() const;

    BOOL CreateCompatibleDC(CDC* dc);
    // Deletes the context early and leaves the wrapper empty, so the destructor has nothing more
    // to do; FALSE when it was empty already.
    BOOL DeleteDC();
    int SaveDC();
    BOOL RestoreDC(int saved);
    int GetDeviceCaps(int index) const;

    // The pointer type picks the overload, so the former object comes back in the matching type. A
    // bare nullptr fits several overloads equally and does not compile.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* rgn);
    CGdiObject* SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);
    // Also a way to get an object of one's own out of the context before deleting it.
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetPolyFillMode(int mode);
    int SetStretchBltMode(int mode);
    UINT SetTextAlign(UINT align);
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }

    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    CPoint GetWindowOrg() const;
    // Converts in place, one point unless told otherwise; count must not exceed the length of the
    // array.
    void LPtoDP(POINT* points, int count = 1) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void DPtoLP(RECT* rect) const;

    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT* rect);
    int SelectClipRgn(CRgn* rgn);
    int GetClipBox(RECT* rect) const;
    BOOL RectVisible(const RECT* rect) const;
    BOOL PtVisible(int x, int y) const;

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    CPoint GetCurrentPosition() const;
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL PolylineTo(const POINT* points, int count);
    BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polylines);
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons);
    BOOL PolyBezier(const POINT* points, int count);
    BOOL PolyBezierTo(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* rect);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT* rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL RoundRect(const RECT* rect, POINT corner);

    void FillRect(const RECT* rect, CBrush* brush);
    void FrameRect(const RECT* rect, CBrush* brush);
    void InvertRect(const RECT* rect);
    void DrawFocusRect(const RECT* rect);
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    // Takes a width and height, whereas the overload above works them out from the edges of a
    // RECT.
    void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags);
    BOOL FillRgn(CRgn* rgn, CBrush* brush);
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int width, int height);
    BOOL InvertRgn(CRgn* rgn);
    BOOL PaintRgn(CRgn* rgn);

    // The first four values are the target area in this context; srcX and srcY are the top left
    // corner read in src, which needs its bitmap selected beforehand.
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY,
                    int srcWidth, int srcHeight, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT point, COLORREF color) { return SetPixel(point.x, point.y, color); }
    BOOL SetPixelV(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }

    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL StrokePath();
    BOOL FillPath();
    BOOL StrokeAndFillPath();

    BOOL TextOut(int x, int y, LPCSTR text, int count);
    BOOL TextOut(int x, int y, const std::string& text);
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                    const INT* dx);
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const std::string& text,
                    const INT* dx);
    // In GDI a count of -1 means zero-terminated text, and the DT_CALCRECT format adjusts rect to
    // the text without drawing.
    int DrawText(LPCSTR text, int count, RECT* rect, UINT format);
    int DrawText(const std::string& text, RECT* rect, UINT format);
    CSize GetTextExtent(LPCSTR text, int count) const;
    CSize GetTextExtent(const std::string& text) const;
    BOOL GetTextMetrics(TEXTMETRICA* metrics) const;
};

// The context of a paint call: BeginPaint when made, EndPaint when destroyed.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    // Filled by BeginPaint and given back to EndPaint, so it must stay unchanged in between. Its
    // rcPaint tells which area needs drawing.
    PAINTSTRUCT m_ps{};

protected:
    // Copied at construction, so the destructor ends the paint on the same window without reading
    // the CWnd again.
    HWND m_hWnd = nullptr;
};

// A context over the window's client surface, released when destroyed.
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    // ReleaseDC needs the window that GetDC was given, so it is kept until destruction.
    HWND m_hWnd = nullptr;
};

// The same over the whole window (the client surface here).
class CWindowDC : public CDC
{
public:
    explicit CWindowDC(CWnd* wnd);
    // Runs before ~CDC and must leave the context detached, since a window's context is released
    // and not deleted.
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};
