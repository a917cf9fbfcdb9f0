#include "ui/CDragWnd.h"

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

void CDragPlatform::Set(CDragPlatform* platform) { gInstalled = platform; }

CWnd* CDragPlatform::WindowFromPoint(CPoint screen)
{
    QWidget* w = QApplication::widgetAt(QPoint(screen.x, screen.y));
    return w ? CWnd::FromHandle(w) : nullptr;
}

CPoint CDragPlatform::ClientToScreen(CWnd* window, CPoint client)
{
    QWidget* w = window ? window->GetSafeHwnd() : nullptr;
    if (!w)
        return client;
    const QPoint p = w->mapToGlobal(QPoint(client.x, client.y));
    return CPoint{p.x(), p.y()};
}

CPoint CDragPlatform::ScreenToClient(CWnd* window, CPoint screen)
{
    QWidget* w = window ? window->GetSafeHwnd() : nullptr;
    if (!w)
        return screen;
    const QPoint p = w->mapFromGlobal(QPoint(screen.x, screen.y));
    return CPoint{p.x(), p.y()};
}

CPoint CDragPlatform::GetCursorPos()
{
    const QPoint p = QCursor::pos();
    return CPoint{p.x(), p.y()};
}

void CDragPlatform::SetCapture(CWnd* window)
{
    if (QWidget* w = window ? window->GetSafeHwnd() : nullptr)
        if (w->isVisible())
            w->grabMouse();
}

void CDragPlatform::ReleaseCapture(CWnd* window)
{
    if (QWidget* w = window ? window->GetSafeHwnd() : nullptr)
    {
        if (QWidget::mouseGrabber() == w)
            w->releaseMouse();
        w->unsetCursor();
    }
}

void CDragPlatform::SetCursor(CWnd* window, int cursorId)
{
    if (QWidget* w = window ? window->GetSafeHwnd() : nullptr)
        w->setCursor(QCursor(ShapeOf(cursorId)));
}
