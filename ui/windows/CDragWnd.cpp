/*
 * Supplies the default screen operations for drags and the switch that swaps in another
 * implementation. Get hands out the installed object or, with none, one shared standard object.
 * The operations that take a window do nothing, or hand the point back unchanged, when that window
 * is null or not created.
 */
#include "ui/windows/CDragWnd.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace
{
CDragPlatform* gInstalled = nullptr;

Qt::CursorShape ShapeOf(int cursorId)
{
    switch (cursorId)
    {
    case kCursorDragRefuse:
        return Qt::ForbiddenCursor;
    case kCursorDragCopy:
        return Qt::DragCopyCursor;
    case kCursorDragLink:
        return Qt::DragLinkCursor;
    // An id not listed above still gets a shape.
    default:
        return Qt::DragMoveCursor;
    }
}
} // namespace

CDragPlatform& CDragPlatform::Get()
{
    static CDragPlatform standard;
    return gInstalled ? *gInstalled : standard;
}

// Keeps only the pointer, so the object must outlive its installation.
void CDragPlatform::Set(CDragPlatform* platform) { gInstalled = platform; }

CWnd* CDragPlatform::WindowFromPoint(CPoint screen)
{
    HWND w = ::WindowFromPoint(screen);
    return w ? CWnd::FromHandle(w) : nullptr;
}

CPoint CDragPlatform::ClientToScreen(CWnd* window, CPoint client)
{
    if (window && window->IsWindow())
        window->ClientToScreen(&client);
    return client;
}

CPoint CDragPlatform::ScreenToClient(CWnd* window, CPoint screen)
{
    if (window && window->IsWindow())
        window->ScreenToClient(&screen);
    return screen;
}

CPoint CDragPlatform::GetCursorPos()
{
    CPoint p;
    ::GetCursorPos(&p);
    return p;
}

void CDragPlatform::SetCapture(CWnd* window)
{
    if (window && window->IsWindow())
        window->SetCapture();
}

void CDragPlatform::ReleaseCapture(CWnd* window)
{
    if (QWidget* w = window ? window->GetSafeHwnd() : nullptr)
    {
        // A capture that another window has taken meanwhile stays with it; the cursor is reset in
        // either case.
        if (::GetCapture() == w)
            ::ReleaseCapture();
        w->unsetCursor();
    }
}

void CDragPlatform::SetCursor(CWnd* window, int cursorId)
{
    if (QWidget* w = window ? window->GetSafeHwnd() : nullptr)
        w->setCursor(QCursor(ShapeOf(cursorId)));
}
