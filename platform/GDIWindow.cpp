// Window contexts: drawing on a window's retained surface, inside and
// outside paint calls.
#include <map>

#include "platform/CWnd.h"
#include "platform/GDI.h"

namespace {

// Surfaces of windows until the window layer keeps them itself.
std::map<QWidget*, QImage>& Surfaces()
{
    static auto* map = new std::map<QWidget*, QImage>();
    return *map;
}

} // namespace

QImage* GdiWindowSurface(GdiDC& dc)
{
    QWidget* w = dc.wnd.data();
    if (!w)
        return nullptr;
    QImage& s = Surfaces()[w];
    QSize size = w->size().expandedTo(QSize(1, 1));
    if (s.size() != size) {
        QImage grown(size, QImage::Format_RGB32);
        grown.fill(0xFFFFFFFF);
        if (!s.isNull())
            for (int y = 0; y < std::min(s.height(), grown.height()); ++y)
                std::memcpy(grown.scanLine(y), s.constScanLine(y),
                            size_t(std::min(s.width(), grown.width())) * 4);
        s = grown;
    }
    return &s;
}

void GdiWindowChanged(GdiDC& dc, const QRect& device)
{
    if (!dc.paint)
        if (QWidget* w = dc.wnd.data())
            w->update(device);
}

HDC GetDC(HWND wnd)
{
    return GdiWindowDC(wnd, false, QRect());
}

HDC GetDCEx(HWND wnd, HRGN clip, DWORD)
{
    HDC dc = GetDC(wnd);
    if (clip)
        SelectClipRgn(dc, clip);
    return dc;
}

HDC GetWindowDC(HWND wnd)
{
    return GetDC(wnd);
}

int ReleaseDC(HWND, HDC dc)
{
    return DeleteDC(dc) ? 1 : 0;
}

HWND WindowFromDC(HDC h)
{
    GdiDC* dc = GdiValidDC(h);
    return dc && dc->kind == GdiDC::Window ? dc->wnd.data() : nullptr;
}

HDC BeginPaint(HWND wnd, PAINTSTRUCT* paint)
{
    if (!wnd || !paint)
        return nullptr;
    QRect r = wnd->rect();
    HDC dc = GdiWindowDC(wnd, true, r);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (paint)
        DeleteDC(paint->hdc);
    return TRUE;
}
