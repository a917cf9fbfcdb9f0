/*
 * Finds windows by walking from the application shell to the main frame, its active MDI child and
 * the widgets below that child. The walk is repeated on every call; the one thing remembered is
 * the palette panel's view, a plain pointer that its owner must clear when the view goes.
 */
#include "editing/tools/PanelLinks.h"

#include <QPointer>
#include <QWidget>

#include "app/AppShell.h"
#include "app/CTTFrame.h"
#include "editing/tools/CSelectColorView.h"
#include "editing/view/CEditableZoomView.h"
#include "platform/CWinApp.h"

namespace {
CWnd* g_palettePanelView = nullptr;

// The first window object of a class below a widget (depth first).
template <class T> T* FindBelow(QWidget* root)
{
    if (!root)
        return nullptr;
    // Widgets without a window object of class T fail the cast and are passed over.
    for (QWidget* w : root->findChildren<QWidget*>(Qt::FindChildrenRecursively))
        if (auto* found = dynamic_cast<T*>(CWnd::FromHandlePermanent(w)))
            return found;
    return nullptr;
}

bool PointerOver(CWnd* wnd)
{
    if (!wnd || !wnd->IsWindow() || !wnd->IsWindowVisible())
        return false;
    POINT p{0, 0};
    ::GetCursorPos(&p);
    // The cursor position and the window rectangle are both in screen coordinates, so no
    // conversion is needed.
    return wnd->GetWindowRect().PtInRect(p);
}
} // namespace

CMDIFrameWnd* GetEditingMainFrame()
{
    if (IAppShell* app = IAppShell::Get())
        if (CMDIFrameWnd* main = app->MainFrame())
            return main;
    // Without a shell frame the application's main window serves, but only if it really is an MDI
    // frame.
    return dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
}

LRESULT ActiveChildKind()
{
    CMDIFrameWnd* main = GetEditingMainFrame();
    CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
    return child ? child->SendMessage(kMsgWindowKind, 0, 0) : 0;
}

bool IsEditingChildActive()
{
    const LRESULT kind = ActiveChildKind();
    return kind == kWndKindGlyph || kind == kWndKindImage;
}

CTTFrame* GetPanelFrame(UINT panelId)
{
    IAppShell* app = IAppShell::Get();
    if (!app)
        return nullptr;
    // Any id other than the palette's selects the info frame, so a wrong id does not give null.
    return app->PanelFrame(panelId == kPalettePanelId ? IAppShell::kPalette : IAppShell::kInfo);
}

void ShowPanelFrameAt(UINT panelId, POINT screenPoint)
{
    CTTFrame* frame = GetPanelFrame(panelId);
    if (!frame || !frame->IsWindow())
        return;
    const CRect r = frame->GetWindowRect();
    // SWP_NOSIZE makes the system ignore the width and height passed here; only the position
    // changes.
    frame->SetWindowPos(nullptr, screenPoint.x, screenPoint.y, r.Width(), r.Height(), SWP_NOSIZE | SWP_NOZORDER);
    frame->ShowWindow(SW_SHOWNORMAL);
    // The main frame keeps a panel's shown state from this message.
    if (CMDIFrameWnd* main = GetEditingMainFrame())
        main->SendMessage(kMsgPanelClosed, panelId, 1);
}

CEditableZoomView* FindActiveEditView()
{
    if (!IsEditingChildActive())
        return nullptr;
    CMDIChildWnd* child = GetEditingMainFrame()->MDIGetActive();
    return FindBelow<CEditableZoomView>(child ? child->GetSafeHwnd() : nullptr);
}

CWnd* FindColorMeterUnderCursor()
{
    CTTFrame* palette = GetPanelFrame(kPalettePanelId);
    // The palette is tested first, so it wins where its view floats over the child's colour strip.
    if (palette && palette->IsWindow() && palette->IsWindowVisible() && PointerOver(g_palettePanelView))
        return g_palettePanelView;
    if (!IsEditingChildActive())
        return nullptr;
    CMDIChildWnd* child = GetEditingMainFrame()->MDIGetActive();
    CSelectColorView* strip = FindBelow<CSelectColorView>(child ? child->GetSafeHwnd() : nullptr);
    return PointerOver(strip) ? strip : nullptr;
}

void SetPalettePanelView(CWnd* view) { g_palettePanelView = view; }
CWnd* GetPalettePanelView() { return g_palettePanelView; }
