/*
 * Hosts one glyph of a font document in an MDI child window, and finds, opens or reuses such
 * windows. Commands go to the scroller first, then to the document, then along the base routing. A
 * map shared by the whole process records the last activated glyph view for a document; the
 * entries are plain pointers, so the release, close and destroy paths take them out. When the
 * document goes, a close is posted, the window is destroyed and the frame object deletes itself
 * from the event loop. MakeGlyphWindow builds the frame, its scroller and its view in that order,
 * and EditGlyphInWindow decides whether a new window is needed.
 */
#include "fontviews/CGlyphDocFrame.h"

#include <map>

#include <QMdiSubWindow>
#include <QTimer>

#include "app/AppShell.h"
#include "app/ErrorLog.h"
#include "core/CCmdUI.h"
#include "editing/zoom/CZoomScroller.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontviews/CGlyphDocView.h"
#include "editing/zoom/ZoomFrameHost.h"

namespace
{
// The font document's commands: the image commands, Font Info, Find Glyph,
// undo and redo, the save family, the metrics window, the exports and the
// metrics import and export.
const UINT kDocumentCommands[] = {40553, 3408,  57643, 57644, 32887, 57603, 57604,
                                  32888, 32867, 32896, 32897, 32899, 35004, 35005};
constexpr UINT kImageCommandFirst = 40501;
constexpr UINT kImageCommandLast = 40552;

// Accelerator table 424: plain letters that select a tool of the view.
const CGlyphDocFrame::SToolKey kToolKeys[] = {
    {'S', 1436}, {'A', 1437}, {'W', 1438}, {'P', 3305}, {'B', 3306}, {'E', 3307}, {'F', 3308}, {'L', 3309},
    {'G', 3310}, {'R', 3311}, {'O', 3312}, {'T', 3313}, {'I', 3348}, {'Z', 3348}, {'M', 3347}, {0, 0},
};

// The map is built on first use and owns neither documents nor views. SetLastActiveGlyphView
// stores only non-null views, so a null answer from the lookup means that there is no entry.
std::map<CFontDocument*, CFontSubView*>& LastActiveGlyphViews()
{
    static std::map<CFontDocument*, CFontSubView*> views;
    return views;
}

CWnd* MainWindow()
{
    IAppShell* app = IAppShell::Get();
    return app ? static_cast<CWnd*>(app->MainFrame()) : nullptr;
}
} // namespace

IMPLEMENT_DYNCREATE(CGlyphDocFrame, CBCGMDIChildWnd)

BEGIN_MESSAGE_MAP(CGlyphDocFrame, CGlyphViewWindow)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_MDIACTIVATE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_GET_WINDOW_KIND, OnGetWindowKind)
    ON_MESSAGE(WM_OPTIONS_CHANGED, OnOptionsChanged)
    ON_MESSAGE(WM_LOCK_WINDOWS, OnLockWindows)
END_MESSAGE_MAP()

CGlyphDocFrame::CGlyphDocFrame() = default;

CGlyphDocFrame::~CGlyphDocFrame()
{
    // The record is matched by the owned view, so this has to run before SetOwnedView(nullptr)
    // below; with a null view nothing would be erased.
    ForgetAsLastActive();
    if (m_scroller)
    {
        SetOwnedView(nullptr);
        delete m_scroller;
        m_scroller = nullptr;
    }
}

bool CGlyphDocFrame::IsDocumentCommand(UINT id)
{
    // Both ends belong to the range: 40552 is accepted here, while 40553 falls through and is
    // found in the table below.
    if (id >= kImageCommandFirst && id <= kImageCommandLast)
        return true;
    for (UINT c : kDocumentCommands)
        if (c == id)
            return true;
    return false;
}

const CGlyphDocFrame::SToolKey* CGlyphDocFrame::ToolKeys() { return kToolKeys; }

CGlyphDocView* CGlyphDocFrame::GetDocView() const
{
    // Null both before the scroller exists and when it hosts another kind of view, so callers have
    // to test the answer.
    return m_scroller ? dynamic_cast<CGlyphDocView*>(m_scroller->GetView()) : nullptr;
}

// ---------------------------------------------------------------- last active glyph window

CFontSubView* CGlyphDocFrame::GetLastActiveGlyphView(CFontDocument* document)
{
    auto it = LastActiveGlyphViews().find(document);
    return it == LastActiveGlyphViews().end() ? nullptr : it->second;
}

void CGlyphDocFrame::SetLastActiveGlyphView(CFontDocument* document, CFontSubView* view)
{
    if (!document)
        return;
    // A null view removes the entry instead of storing null.
    if (view)
        LastActiveGlyphViews()[document] = view;
    else
        LastActiveGlyphViews().erase(document);
}

void CGlyphDocFrame::ForgetAsLastActive()
{
    // Wherever this window's view is recorded, the record goes.
    CFontSubView* view = m_pOwnedView;
    auto& views = LastActiveGlyphViews();
    // The search goes by view and not by document, so it still works when m_pDocument is already
    // null. Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
    for (auto it = views.begin(); it != views.end();)
        if (view && it->second == view)
            it = views.erase(it);
        else
            ++it;
}

// ---------------------------------------------------------------- routing

bool CGlyphDocFrame::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // The scroller, its view and its panels first.
    if (m_scroller && m_scroller->OnCmdMsg(id, code, ui))
        return true;
    if (IsDocumentCommand(id))
    {
        // Without a document the command goes on along the routing.
        if (m_pDocument)
        {
            // With a document, the command ends here: CN_COMMAND answers what ExecuteCommand
            // returned, even false, without trying the base class, and other notification codes
            // count as handled.
            switch (code)
            {
            case CN_COMMAND: return m_pDocument->ExecuteCommand(id, 0);
            case CN_UPDATE_COMMAND_UI:
                if (ui)
                    m_pDocument->UpdateCommandUI(*ui);
                return true;
            default: return true;
            }
        }
    }
    return CGlyphViewWindow::OnCmdMsg(id, code, ui);
}

void CGlyphDocFrame::UpdateViewCommandUI(CCmdUI* cmdUI)
{
    // Goes straight to the scroller, so the document is not asked even for one of its own
    // commands.
    if (m_scroller && cmdUI)
        m_scroller->OnCmdMsg(cmdUI->m_nID, CN_UPDATE_COMMAND_UI, cmdUI);
}

// ---------------------------------------------------------------- creation and layout

BOOL CGlyphDocFrame::PreCreateWindow(CREATESTRUCT& cs) { return CGlyphViewWindow::PreCreateWindow(cs); }

int CGlyphDocFrame::OnCreate(LPCREATESTRUCT)
{
    // Answering -1 from WM_CREATE makes the window creation fail, so a window that comes up has
    // both its content and its scroller.
    if (!Content())
        return -1;
    ModifyStyleEx(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, 0);
    m_scroller = CreateFrameScroller(this, kScrollerId);
    if (!m_scroller)
        return -1;
    LoadToolKeys(kToolKeys);
    // Uses the same name under which OnDestroy saves the placement; changing it in one place only
    // would lose the stored position.
    RestoreWindowPlacement(this, kPlacementName);
    return 0;
}

// There is no new size to pass on here, so the width and height are zero; OnSize passes the real
// ones to the same helper.
void CGlyphDocFrame::RecalcLayout() { LayOutFrameScroller(this, m_scroller, SIZE_RESTORED, 0, 0); }

void CGlyphDocFrame::OnSize(UINT type, int cx, int cy) { LayOutFrameScroller(this, m_scroller, type, cx, cy); }

// The scroller covers the client area, so erasing the background beneath it would only cause
// flicker.
BOOL CGlyphDocFrame::OnEraseBkgnd(CDC*) { return TRUE; }

// ---------------------------------------------------------------- closing

void CGlyphDocFrame::ReleaseDocument()
{
    ForgetAsLastActive();
    CGlyphViewWindow::ReleaseDocument();
    // The close is posted and not sent, so the caller that is releasing the document returns
    // before the window is torn down. The flag is shared with ListenToMessage, so the two paths
    // together post one WM_CLOSE.
    if (!m_closePosted && IsWindow())
    {
        m_closePosted = true;
        PostMessage(WM_CLOSE, 0, 0);
    }
}

void CGlyphDocFrame::ListenToMessage(int32_t message, void* parameter)
{
    // The base call can clear m_pDocument, so the pointer is kept beforehand. Afterwards it serves
    // only as a key into the map and is not dereferenced, because the document is dying.
    CFontDocument* document = m_pDocument;
    CGlyphViewWindow::ListenToMessage(message, parameter);
    // A document that went without letting go closes the window too.
    if (message == kMsgBroadcasterDied && document && !m_pDocument && !m_closePosted && IsWindow())
    {
        SetLastActiveGlyphView(document, nullptr);
        m_closePosted = true;
        PostMessage(WM_CLOSE, 0, 0);
    }
}

void CGlyphDocFrame::OnClose()
{
    // While m_locked is non-zero, a close request is ignored and the window stays.
    if (m_locked)
        return;
    if (m_pDocument)
        SetLastActiveGlyphView(m_pDocument, nullptr);
    DestroyWindow();
}

void CGlyphDocFrame::OnDestroy()
{
    // Saved first, while the window and its scroller still exist.
    SaveWindowPlacement(this, kPlacementName);
    // The record goes only if it names this window's view; one left by another glyph window of the
    // same document stays.
    if (m_pDocument && GetLastActiveGlyphView(m_pDocument) == m_pOwnedView)
        SetLastActiveGlyphView(m_pDocument, nullptr);
    ForgetAsLastActive();
    if (m_scroller)
    {
        // The scroller deletes the view: the frame lets go of it first.
        SetOwnedView(nullptr);
        DestroyFrameScroller(m_scroller);
    }
}

bool CGlyphDocFrame::DestroyWindow()
{
    // A second call finds no window and returns, so the deletion below is not scheduled again.
    if (!IsWindow())
        return false;
    const bool destroyed = CGlyphViewWindow::DestroyWindow();
    // The frame object goes with its window.
    if (!m_deletePending)
    {
        // Callers and message handlers of this object may still be on the stack, so the deletion
        // waits for the event loop. The frame must therefore come from new, and nobody may keep
        // its pointer after the window is destroyed.
        m_deletePending = true;
        QTimer::singleShot(0, [this]() { delete this; });
    }
    return destroyed;
}

// ---------------------------------------------------------------- activation and state

void CGlyphDocFrame::FocusView()
{
    if (CGlyphDocView* view = GetDocView(); view && view->IsWindow())
        view->SetFocus();
}

void CGlyphDocFrame::OnMDIActivate(BOOL activate, CWnd* activated, CWnd*)
{
    // Only activation writes the record. Moving to another kind of window leaves it alone, so the
    // document still knows which glyph view was used last.
    if (activate && m_pDocument && m_pOwnedView)
        SetLastActiveGlyphView(m_pDocument, m_pOwnedView);
    ActivateZoomFrame(this, m_scroller, GetDocView(), activate, activated);
}

void CGlyphDocFrame::OnSetFocus(CWnd*) { FocusView(); }

LRESULT CGlyphDocFrame::OnGetWindowKind(WPARAM, LPARAM) { return kWindowKindGlyph; }

LRESULT CGlyphDocFrame::OnOptionsChanged(WPARAM, LPARAM)
{
    // RDW_UPDATENOW repaints before the message returns instead of waiting for the next paint.
    if (m_scroller && m_scroller->IsWindow())
        m_scroller->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return 0;
}

LRESULT CGlyphDocFrame::OnLockWindows(WPARAM lock, LPARAM)
{
    LockZoomFrame(this, m_scroller, m_locked, lock);
    return 0;
}

// ---------------------------------------------------------------- the window maker

CZoomScroller* MakeGlyphWindow(IAppShell& app, CFontDocument* document)
{
    if (!document)
        return nullptr;
    auto* frame = new CGlyphDocFrame;
    if (!app.CreateFrameWindow(frame, CGlyphDocFrame::kTitleStringId))
    {
        delete frame;
        return nullptr;
    }
    CZoomScroller* scroller = frame->GetScroller();
    if (!scroller || !scroller->IsWindow())
    {
        app.FinishZoomWindow(frame, nullptr);
        return nullptr;
    }
    auto* view = new CGlyphDocView;
    // Zero means success here. The view can be attached only once the scroller has a window, hence
    // the test above.
    if (scroller->AttachView(view, 1) != 0)
    {
        app.FinishZoomWindow(frame, nullptr);
        return nullptr;
    }
    // The view gets its document and owner frame before InitView; the caption and the layout come
    // last, when both are in place.
    frame->SetDocument(document);
    frame->SetOwnedView(view);
    frame->AttachDocument();
    view->SetOwnerFrame(frame);
    view->InitView();
    frame->UpdateGlyphCaption();
    frame->RecalcLayout();
    return static_cast<CZoomScroller*>(app.FinishZoomWindow(frame, scroller));
}

CGlyphViewWindow* FindGlyphWindowOf(CFontDocument& document)
{
    IAppShell* app = IAppShell::Get();
    if (!app || !app->MainFrame())
        return nullptr;
    for (CMDIChildWnd* child : app->MainFrame()->MDIChildren())
    {
        // The window kind is asked by message first, so other MDI children drop out before the
        // cast.
        if (!child || child->SendMessage(WM_GET_WINDOW_KIND, 0, 0) != kWindowKindGlyph)
            continue;
        auto* window = dynamic_cast<CGlyphViewWindow*>(child);
        if (window && window->GetDocument() == &document)
            return window;
    }
    return nullptr;
}

namespace
{
void BringUp(CGlyphViewWindow* window)
{
    if (auto* child = dynamic_cast<CMDIChildWnd*>(window))
        child->MDIActivate();
    // The window comes up before its view takes the focus, so the keys go to the view and not to
    // the window raised before it.
    window->BringWindowToTop();
    if (CGlyphView* view = window->GetGlyphView(); view && view->IsWindow())
        view->SetFocus();
}
} // namespace

// Tries three steps in turn. With windows showing glyphs 5 and 9, a request for 9 raises the
// second one, while a request for 12 changes the first window found to glyph 12. With newWindow
// set, both searches are skipped and a window is made.
void EditGlyphInWindow(CFontDocument& document, int32_t glyph, int32_t code, bool newWindow)
{
    IAppShell* app = IAppShell::Get();
    if (!newWindow && app && app->MainFrame())
    {
        // A window that shows the glyph already comes to the top.
        for (CMDIChildWnd* child : app->MainFrame()->MDIChildren())
        {
            if (!child || child->SendMessage(WM_GET_WINDOW_KIND, 0, 0) != kWindowKindGlyph)
                continue;
            auto* window = dynamic_cast<CGlyphViewWindow*>(child);
            if (window && window->GetDocument() == &document && window->GetCurrentGlyph().glyph == glyph)
            {
                BringUp(window);
                return;
            }
        }
        // Reached only when no window shows the glyph, so the one found here loses the glyph it
        // was showing.
        if (CGlyphViewWindow* window = FindGlyphWindowOf(document))
        {
            window->SetGlyph(glyph, code, 0);
            BringUp(window);
            return;
        }
    }
    if (!app)
        return;
    CWnd* made = app->CreateGlyphWindow(&document);
    // The shell answers a plain CWnd. Each cast passes null on, so a failure at any stage ends in
    // the single test of view.
    auto* scroller = dynamic_cast<CZoomScroller*>(made);
    auto* frame = scroller ? dynamic_cast<CGlyphDocFrame*>(scroller->GetParentFrame()) : nullptr;
    CGlyphDocView* view = frame ? frame->GetDocView() : nullptr;
    if (!view)
        return;
    view->ShowGlyph(glyph, code, false);
    frame->UpdateGlyphCaption();
    frame->MDIActivate();
    frame->RecalcLayout();
    if (CFontDocumentWindow* fontWindow = document.GetWindow())
        fontWindow->RefreshPanes();
    // The frame is cast to CWnd* before it becomes a number, so the receiver can turn the
    // parameter back into a CWnd*.
    if (CWnd* main = MainWindow())
        main->SendMessage(WM_ACTIVE_CHILD_CHANGED, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(frame)));
    if (view->IsWindow())
        view->SetFocus();
}

void InstallGlyphWindows()
{
    // Starts from the hooks already installed and replaces two of them, so the others survive.
    SFontEditingHooks hooks = CFontDocument::EditingHooks();
    hooks.editGlyph = [](CFontDocument& document, int32_t glyph, int32_t code, bool newWindow) {
        EditGlyphInWindow(document, glyph, code, newWindow);
    };
    hooks.findGlyphWindow = [](CFontDocument& document) -> void* {
        // The pointer travels as void*, so the receiver must cast it back to CWnd* and to no other
        // class.
        return static_cast<CWnd*>(FindGlyphWindowOf(document));
    };
    CFontDocument::SetEditingHooks(std::move(hooks));
}
