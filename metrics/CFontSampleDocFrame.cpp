#include "metrics/CFontSampleDocFrame.h"

#include <QTimer>

#include "app/AppShell.h"
#include "app/ErrorLog.h"
#include "app/KeyboardState.h"
#include "core/BitSet.h"
#include "core/CCmdUI.h"
#include "core/CommandFailure.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CSendToSampleAction.h"
#include "metrics/CFontSampleView.h"
#include "metrics/CFontSampleViewMM.h"
#include "ui/windows/UiMessages.h"

namespace
{
// The font commands the frame hands to its document, as inclusive ranges.
constexpr struct
{
    UINT first, last;
} kForwardedCommands[] = {
    {40501, 40552}, // font actions, Next, Previous
    {40553, 40553}, // Font Info
    {3408, 3408},   // Find Glyph
    {57643, 57644}, // Undo, Redo
    {32887, 32887}, // Save Copy As
    {57603, 57604}, // Save, Save As
    {32888, 32888}, // Revert
    {32867, 32867}, // another Metrics window
    {32896, 32899}, // image and outline exports
    {35004, 35005}, // Import and Export Metrics
};

// Redraw after an options change.
constexpr UINT WM_FRAME_REDRAW = 0x40C;
} // namespace

BEGIN_MESSAGE_MAP(CFontSampleDocFrame, CFontSubWindow)
ON_MESSAGE(WM_CREATE, OnCreateFrame)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_MDIACTIVATE()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_LOCK_WINDOWS, OnLockWindows)
ON_MESSAGE(WM_FRAME_REDRAW, OnRedraw)
END_MESSAGE_MAP()

CFontSampleDocFrame::CFontSampleDocFrame() = default;

CFontSampleDocFrame::~CFontSampleDocFrame()
{
    m_pOwnedView = nullptr;
    delete m_pContainer;
    m_pContainer = nullptr;
}

bool CFontSampleDocFrame::IsForwardedCommand(UINT id)
{
    for (const auto& range : kForwardedCommands)
        if (id >= range.first && id <= range.last)
            return true;
    return false;
}

CFontSampleView* CFontSampleDocFrame::GetSampleView() const
{
    return m_pContainer ? m_pContainer->GetView() : nullptr;
}

// ---------------------------------------------------------------- creation and layout

BOOL CFontSampleDocFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFontSubWindow::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    return TRUE;
}

LRESULT CFontSampleDocFrame::OnCreateFrame(WPARAM, LPARAM)
{
    if (!Content())
        return -1;
    const CRect client = GetClientRect();
    m_pContainer = new CFontSampleViewMM;
    m_pContainer->m_pOwnerFrame = this;
    if (!m_pContainer->Create(WS_CHILD | WS_VISIBLE, client, this, kContainerId))
        return -1;
    m_pContainer->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    m_pOwnedView = m_pContainer->GetView();
    RestoreWindowPlacement(this, kPlacementName);
    return 0;
}

void CFontSampleDocFrame::RecalcLayout(int cx, int cy)
{
    if (m_pContainer && m_pContainer->IsWindow())
        m_pContainer->MoveWindow(0, 0, std::max(0, cx), std::max(0, cy), TRUE);
}

void CFontSampleDocFrame::OnSize(UINT type, int cx, int cy)
{
    DefWindowProc(WM_SIZE, type, MAKELPARAM(cx, cy));
    RecalcLayout(cx, cy);
}

BOOL CFontSampleDocFrame::OnEraseBkgnd(CDC*) { return TRUE; }

// ---------------------------------------------------------------- commands

bool CFontSampleDocFrame::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    try
    {
        // The sample view first, then the document's commands.
        if (CFontSampleView* view = GetSampleView(); view && view->IsWindow() && view->OnCmdMsg(id, code, ui))
            return true;
        if (IsForwardedCommand(id) && m_pDocument)
        {
            switch (code)
            {
            case CN_COMMAND: return m_pDocument->ExecuteCommand(id, 0);
            case CN_UPDATE_COMMAND_UI:
                if (ui)
                    m_pDocument->UpdateCommandUI(*ui);
                return ui != nullptr;
            default: return true;
            }
        }
        return CFontSubWindow::OnCmdMsg(id, code, ui);
    }
    catch (...)
    {
        if (code == CN_COMMAND)
            ReportCommandFailure("The command could not be completed", std::current_exception());
        return true;
    }
}

// ---------------------------------------------------------------- activation

void CFontSampleDocFrame::OnMDIActivate(BOOL activate, CWnd* activated, CWnd*)
{
    CWnd* main = GetMDIFrame();
    if (activate)
    {
        if (main)
            main->SendMessage(WM_ACTIVE_CHILD_CHANGED, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
        // Font actions take their glyphs from the sample text.
        if (m_pDocument && GetSampleView())
            m_pDocument->SetActiveSubView(GetSampleView());
        if (CFontSampleView* view = GetSampleView(); view && view->IsWindow())
            view->SetFocus();
        return;
    }
    if (!activated && main)
        main->SendMessage(WM_ACTIVE_CHILD_CHANGED, 1, 0);
}

void CFontSampleDocFrame::OnSetFocus(CWnd*)
{
    if (CFontSampleView* view = GetSampleView(); view && view->IsWindow())
        view->SetFocus();
}

LRESULT CFontSampleDocFrame::OnLockWindows(WPARAM lock, LPARAM)
{
    m_locked = lock ? 1 : 0;
    EnableWindow(!m_locked);
    if (m_pContainer && m_pContainer->IsWindow())
        m_pContainer->EnableWindow(!m_locked);
    return 0;
}

LRESULT CFontSampleDocFrame::OnRedraw(WPARAM, LPARAM)
{
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return 0;
}

// ---------------------------------------------------------------- closing

void CFontSampleDocFrame::ForgetActiveSubView()
{
    if (m_pDocument && GetSampleView() &&
        m_pDocument->GetActiveSubView() == static_cast<CFontSelectionSource*>(GetSampleView()))
        m_pDocument->SetActiveSubView(nullptr);
}

void CFontSampleDocFrame::ReleaseDocument()
{
    ForgetActiveSubView();
    CFontSubWindow::ReleaseDocument();
    if (!m_closePosted && IsWindow())
    {
        m_closePosted = true;
        PostMessage(WM_CLOSE, 0, 0);
    }
}

void CFontSampleDocFrame::OnClose()
{
    if (m_locked)
        return;
    DestroyWindow();
}

void CFontSampleDocFrame::OnDestroy()
{
    ForgetActiveSubView();
    SaveWindowPlacement(this, kPlacementName);
    if (m_pContainer)
    {
        // The container deletes nothing of the frame: the frame lets go of
        // its view first.
        if (CFontSampleView* view = m_pContainer->GetView(); view && view->GetDocument())
            view->ForgetDocument();
        m_pOwnedView = nullptr;
        if (m_pContainer->IsWindow())
            m_pContainer->DestroyWindow();
    }
    ForgetActiveSubView();
    if (m_pDocument)
        CFontSubWindow::ReleaseDocument();
}

bool CFontSampleDocFrame::DestroyWindow()
{
    if (!IsWindow())
        return false;
    const bool destroyed = CFontSubWindow::DestroyWindow();
    // The frame object goes with its window.
    if (!m_deletePending)
    {
        m_deletePending = true;
        QTimer::singleShot(0, [this]() { delete this; });
    }
    return destroyed;
}

// ---------------------------------------------------------------- opening

namespace
{
// The sample view as the receiver of the glyphs sent to it.
struct SampleTextOf final : CSampleTextReceiver
{
    explicit SampleTextOf(CFontSampleView& view) : view(view) {}
    void ClearText() override { view.ClearText(false); }
    void AppendGlyph(int32_t glyph) override { view.AppendGlyph(glyph, false); }
    void TextComplete() override { view.SyncTextBox(); }
    CFontSampleView& view;
};
} // namespace

CFontSampleDocFrame* OpenMetricsWindow(IAppShell& app, CFontDocument& document, bool sendSelection)
{
    auto* frame = new CFontSampleDocFrame;
    // Opens maximised when the active child is.
    if (!app.CreateFrameWindow(frame, CFontSampleDocFrame::kTitleStringId))
    {
        if (frame->IsWindow())
            frame->DestroyWindow();
        else
            delete frame;
        return nullptr;
    }
    CFontSampleView* view = frame->GetSampleView();
    if (!view)
    {
        frame->DestroyWindow();
        return nullptr;
    }
    frame->SetDocument(&document);
    frame->AttachDocument();
    view->LoadViewState(&document);
    std::string name;
    document.GetDocumentName(name);
    frame->SetTitle("Metrics: " + name);
    // The selection is read before the new window becomes the active one.
    if (sendSelection)
    {
        SampleTextOf receiver{*view};
        CSendToSampleAction action(false, document.GetFont(), &receiver);
        action.Run();
    }
    frame->MDIActivate();
    // The new window is the active one: font actions take the sample's glyphs.
    document.SetActiveSubView(view);
    if (view->IsWindow())
        view->SetFocus();
    return frame;
}

void InstallMetricsWindows()
{
    SFontEditingHooks hooks = CFontDocument::EditingHooks();
    hooks.openMetricsWindow = [](CFontDocument& document) {
        IAppShell* app = IAppShell::Get();
        return app && OpenMetricsWindow(*app, document, !IsControlDown()) != nullptr;
    };
    CFontDocument::SetEditingHooks(std::move(hooks));
}
