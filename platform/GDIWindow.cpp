// Window contexts: drawing on a window's retained surface, inside and
// outside paint calls.
#include <cstring>
#include <map>

#include "platform/CWnd.h"
#include "platform/GDI.h"

namespace {

// Surfaces of plain widgets that have no window object.
std::map<QWidget*, QImage>& Surfaces()
{
    static auto* map = new std::map<QWidget*, QImage>();
    return *map;
}

QImage* PlainSurface(QWidget* w)
{
    auto& map = Surfaces();
    if (!map.count(w))
        QObject::connect(w, &QObject::destroyed, [w] { Surfaces().erase(w); });
    QImage& s = map[w];
    QSize size = w->size().expandedTo(QSize(1, 1));
    if (s.size() != size) {
        QImage grown(size, QImage::Format_ARGB32);
        grown.fill(0xFFFFFFFF);
        for (int y = 0; y < std::min(s.height(), grown.height()); ++y)
            std::memcpy(grown.scanLine(y), s.constScanLine(y), size_t(std::min(s.width(), grown.width())) * 4);
        s = grown;
    }
    return &s;
}

// The client rectangle the paint call covers: the update rectangle being
// painted; for a paint message sent directly, the pending update
// rectangle, else the whole client area.
QRect PaintRectOf(CWnd* wnd, const QImage& surface)
{
    CRect r = wnd->GetPaintRect();
    if (r.IsRectEmpty()) {
        RECT pending{};
        if (wnd->GetUpdateRect(&pending) && !CRect(pending).IsRectEmpty())
            r = pending;
        else
            r = CRect(0, 0, surface.width(), surface.height());
        wnd->ValidateRect(nullptr);
    }
    return QRect(r.left, r.top, r.Width(), r.Height()).intersected(surface.rect());
}

} // namespace

QImage* GdiWindowSurface(GdiDC& dc)
{
    QWidget* w = dc.wnd.data();
    if (!w)
        return nullptr;
    CWnd* wnd = CWnd::FromHandlePermanent(w);
    if (!wnd)
        return PlainSurface(w);
    QImage& s = wnd->GetSurface();
    if (s.isNull())
        return nullptr;
    if (s.depth() != 32)
        s = s.convertToFormat(QImage::Format_ARGB32);
    return &s;
}

void GdiWindowChanged(GdiDC& dc, const QRect&)
{
    // Outside a paint the screen copy of the surface is refreshed; no paint
    // message is sent, so drawings such as XOR feedback stay as drawn.
    if (!dc.paint)
        if (QWidget* w = dc.wnd.data())
            w->update();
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
    *paint = PAINTSTRUCT{};
    QRect r;
    if (CWnd* w = CWnd::FromHandlePermanent(wnd)) {
        paint->fErase = w->GetPaintErase();
        r = PaintRectOf(w, w->GetSurface());
    } else {
        r = PlainSurface(wnd)->rect();
    }
    HDC dc = GdiWindowDC(wnd, true, r);
    paint->hdc = dc;
    paint->rcPaint = r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (paint)
        DeleteDC(paint->hdc);
    return TRUE;
}
