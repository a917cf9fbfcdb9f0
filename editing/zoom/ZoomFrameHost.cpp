/*
 * Free functions with which a frame window creates, sizes, locks and tears down one CZoomScroller
 * child and reports activation to the main frame. They keep no state of their own: the caller
 * holds the scroller pointer and the locked flag and passes them in. Creation comes first, but
 * layout, activation, locking and destruction all accept a null scroller.
 */
#include "editing/zoom/ZoomFrameHost.h"

#include "app/AppShell.h"
#include "editing/zoom/CZoomScroller.h"
#include "ui/windows/UiMessages.h"

CZoomScroller* CreateFrameScroller(CWnd* frame, UINT id)
{
    auto* scroller = new CZoomScroller;
    // The object is deleted when Create fails, so the caller gets either a scroller with a window
    // or null.
    if (!scroller->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, frame->GetClientRect(), frame, id))
    {
        delete scroller;
        return nullptr;
    }
    return scroller;
}

void LayOutFrameScroller(CWnd* frame, CZoomScroller* scroller, UINT type, int cx, int cy)
{
    if (type == SIZE_MINIMIZED || !scroller || !scroller->IsWindow())
        return;
    // Only a double zero is replaced; 0 by 300 is used as given.
    if (cx == 0 && cy == 0)
    {
        const CRect client = frame->GetClientRect();
        cx = client.Width();
        cy = client.Height();
    }
    scroller->MoveWindow(CRect(0, 0, cx, cy));
    scroller->RecalcLayout(type, cx, cy);
}

void DestroyFrameScroller(CZoomScroller*& scroller)
{
    if (!scroller)
        return;
    // The window goes first, while the C++ object still exists to handle its closing messages.
    if (scroller->IsWindow())
        scroller->DestroyWindow();
    delete scroller;
    scroller = nullptr;
}

void ActivateZoomFrame(CWnd* frame, CZoomScroller* scroller, CWnd* view, BOOL activate, CWnd* activated)
{
    IAppShell* app = IAppShell::Get();
    CWnd* main = app ? static_cast<CWnd*>(app->MainFrame()) : nullptr;
    if (activate)
    {
        if (main)
            main->SendMessage(WM_ACTIVE_CHILD_CHANGED, 0, reinterpret_cast<LPARAM>(frame));
        if (view && view->IsWindow())
            view->SetFocus();
        return;
    }
    if (scroller)
        scroller->SuspendView();
    if (!activated && main)
        main->SendMessage(WM_ACTIVE_CHILD_CHANGED, 1, 0);
}

void LockZoomFrame(CWnd* frame, CZoomScroller* scroller, int32_t& locked, WPARAM lock)
{
    locked = lock ? 1 : 0;
    frame->EnableWindow(!locked);
    if (scroller)
        scroller->EnableWindow(!locked);
}
