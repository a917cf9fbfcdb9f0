/*
 * Runs the Metrics window, an MDI child with a sample view on the left and a kerning table on the
 * right of a splitter bar. Creation builds the panes from the stored table width, and every later
 * size change goes through RecalcLayout, while m_tableHidden decides whether the table takes part.
 * Commands try the focused table, the sample view, the frame and then the document. Closing
 * detaches both panes from the document before their windows go, and the frame object deletes
 * itself afterwards from the event loop. OpenMetricsWindow ties these steps together and is
 * installed as a document hook.
 */
#include "metrics/CFontSampleDocFrame.h"

#include <QAction>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>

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
#include "metrics/CKerningViewMM.h"
#include "platform/CWinApp.h"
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

// The window's own keys; the main menu's (Open, Save, Undo, the clipboard)
// reach it through the command routing.
constexpr struct
{
    // Text that QKeySequence parses; a command may have several entries, as 32869 has, and each
    // becomes its own action.
    const char* keys;
    UINT command;
} kWindowKeys[] = {
    {"Ctrl++", 32869},      {"Ctrl+=", 32869},       {"Ctrl+-", 32870}, {"Ctrl+]", 40551}, {"Ctrl+[", 40552},
    {"Ctrl+PgDown", 35006}, {"Ctrl+PgUp", 35007},    {"Ctrl+A", 57642},
};

// Redraw after an options change.
constexpr UINT WM_FRAME_REDRAW = 0x40C;
constexpr const char* kTableWidthSection = "Temp";
constexpr const char* kTableWidthName = "FontSampleFrame_KerningWndW";
// The splitter keeps this much of the sample container.
constexpr int kMinimumSampleWidth = 50;
} // namespace

void CClassMetricsDocVerticalSplitterBar::OnBarMoved()
{
    if (m_pFrame)
        m_pFrame->OnSplitterMoved();
}

// The double click ends here while a frame is set, so the base bar does not also act on it.
LRESULT CClassMetricsDocVerticalSplitterBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDBLCLK && m_pFrame)
    {
        m_pFrame->ToggleTable();
        return 0;
    }
    return CSmartSplitterBar::WindowProc(message, wParam, lParam);
}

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
    // Aliases the view inside the container, so it is cleared before the container is deleted and
    // does not dangle.
    m_pOwnedView = nullptr;
    delete m_pContainer;
    m_pContainer = nullptr;
    delete m_pTable;
    m_pTable = nullptr;
}

// Both ends of a range count: 40552 matches the first entry, 40553 the second, and 40554 matches
// none.
bool CFontSampleDocFrame::IsForwardedCommand(UINT id)
{
    for (const auto& range : kForwardedCommands)
        if (id >= range.first && id <= range.last)
            return true;
    return false;
}

// Null until the container exists. The container object stays until the frame's destructor, so the
// view can outlast its window; callers that need the window test IsWindow too.
CFontSampleView* CFontSampleDocFrame::GetSampleView() const
{
    return m_pContainer ? m_pContainer->GetView() : nullptr;
}

// ---------------------------------------------------------------- creation and layout

BOOL CFontSampleDocFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFontSubWindow::PreCreateWindow(cs))
        return FALSE;
    // Cleared after the base call, so that an edge style set there does not survive.
    cs.dwExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    return TRUE;
}

// Returning -1 makes the window creation fail; the destructor then frees whatever was already
// allocated. The order matters: the width and hidden state are read first because the pane
// rectangles, the splitter's style and the first layout depend on them.
LRESULT CFontSampleDocFrame::OnCreateFrame(WPARAM, LPARAM)
{
    if (!Content())
        return -1;
    const CRect client = GetClientRect();
    if (CWinApp* app = AfxGetApp())
        m_tableWidth =
            std::clamp(app->GetProfileInt(kTableWidthSection, kTableWidthName, kDefaultTableWidth), 0, 0x7FFF);
    // A table hidden when the window closed (stored as width 0) starts hidden.
    m_tableHidden = m_tableWidth == 0 ? 1 : 0;
    m_pContainer = new CFontSampleViewMM;
    m_pContainer->m_pOwnerFrame = this;
    // These callbacks capture the frame by raw pointer, which holds because the frame owns the
    // container and deletes it in its own destructor.
    m_pContainer->m_onTogglePane = [this] { ToggleTable(); };
    m_pContainer->m_onShowPaneAt = [this](int x) { ShowTableAt(x); };
    m_pContainer->m_paneShown = [this] { return m_pTable && !m_tableHidden; };
    const CRect left(0, 0, std::max(0, client.Width() - TableWidthFor(client.Width())), client.Height());
    if (!m_pContainer->Create(WS_CHILD | WS_VISIBLE, left, this, kContainerId))
        return -1;
    m_pContainer->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    m_pOwnedView = m_pContainer->GetView();
    m_pTable = new CKerningViewMM;
    if (!m_pTable->CreateTable(CRect(left.right, 0, client.Width(), client.Height()), this, kTableId))
    {
        // A missing table does not stop the window from opening. With m_pTable null, RecalcLayout
        // gives the sample the whole client area and ToggleTable does nothing.
        delete m_pTable;
        m_pTable = nullptr;
        return 0;
    }
    // The view and the table point at each other without owning each other; OnDestroy clears both
    // links before either window is destroyed.
    m_pContainer->GetView()->m_pTable = m_pTable;
    m_pTable->m_pSampleView = m_pContainer->GetView();
    m_splitter.m_pFrame = this;
    m_splitter.m_bHorizontal = 0;
    m_splitter.m_nMarginBefore = kMinimumSampleWidth;
    m_splitter.m_nMarginAfter = 0;
    // The bar is created even when the table starts hidden, so ShowTableAt only has to show it.
    // The 1 by 1 rectangle is a placeholder until RecalcLayout calls SetPanes.
    m_splitter.Create(m_tableHidden ? WS_CHILD : WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), this, kSplitterId);
    if (m_tableHidden)
    {
        // The container keeps its own copy of the hidden state, which has to change together with
        // m_tableHidden.
        m_pContainer->m_glyphPaneHidden = true;
        m_pTable->MoveWindow(client.right, 0, 0, client.Height(), TRUE);
    }
    RecalcLayout(client.Width(), client.Height());
    RestoreWindowPlacement(this, kPlacementName);
    if (m_tableFont.CreatePointFont(kTableFontSize, kTableFontFace))
        m_pTable->SetFont(&m_tableFont, TRUE);
    UpdateTableButton();
    LoadWindowKeys();
    return 0;
}

// Returns the first match in the order the actions were added, so 32869 yields the Ctrl++ action
// and not the Ctrl+= one. Null when the window does not exist or the command has no key.
QAction* CFontSampleDocFrame::FindWindowKey(UINT command) const
{
    if (QWidget* window = GetSafeHwnd())
        for (QAction* action : window->actions())
            if (action->data().toUInt() == command && !action->shortcut().isEmpty())
                return action;
    return nullptr;
}

void CFontSampleDocFrame::LoadWindowKeys()
{
    QWidget* window = GetSafeHwnd();
    if (!window)
        return;
    for (const auto& key : kWindowKeys)
    {
        // A key of a command that is off does nothing (it types nothing either).
        auto* action = new QAction(window);
        action->setShortcut(QKeySequence(QString::fromLatin1(key.keys)));
        // The key works only while the focus is in this window or one of its children, so several
        // Metrics windows can carry the same keys without ambiguity.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setData(key.command);
        const UINT command = key.command;
        // Asks for the command's state before running it. The state starts disabled because
        // OnCmdMsg also returns true after an exception; an update that failed before enabling the
        // command must not lead to its execution. The window is the connection's context object,
        // so the connection ends with it.
        QObject::connect(action, &QAction::triggered, window, [this, command]() {
            CCmdUI ui(command);
            ui.Enable(false);
            if (OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &ui) && ui.IsEnabled())
                OnCmdMsg(command, CN_COMMAND, nullptr);
        });
        window->addAction(action);
    }
}

// Negative sizes count as 0. When the table is absent or hidden the sample takes everything;
// otherwise the table is placed against the right edge and the sample gets what remains beside the
// bar.
void CFontSampleDocFrame::RecalcLayout(int cx, int cy)
{
    cx = std::max(0, cx);
    cy = std::max(0, cy);
    if (!m_pContainer || !m_pContainer->IsWindow())
        return;
    if (!m_pTable || !m_pTable->IsWindow() || m_tableHidden)
    {
        m_pContainer->MoveWindow(0, 0, cx, cy, TRUE);
        return;
    }
    // The bar goes between the two: the table keeps its stored width as far
    // as the window leaves the sample its least width.
    const int tableWidth = TableWidthFor(cx);
    const int bar = m_splitter.IsWindow() ? CSmartSplitterBar::kBarSize : 0;
    m_pTable->MoveWindow(cx - tableWidth, 0, tableWidth, cy, TRUE);
    m_pContainer->MoveWindow(0, 0, std::max(0, cx - tableWidth - bar), cy, TRUE);
    if (m_splitter.IsWindow())
    {
        // While the counter is raised, OnSplitterMoved ignores the bar. Otherwise a narrow window
        // would overwrite m_tableWidth with the reduced width, and the table would not grow back
        // when the window does.
        ++m_inLayout;
        m_splitter.SetPanes(m_pContainer, m_pTable);
        --m_inLayout;
    }
}

// Limits the stored width without changing it. Before the splitter exists the bar counts as 0, so
// a stored 500 in a client 400 wide gives 350. The inner max keeps the upper limit from falling
// below 0, which std::clamp requires.
int CFontSampleDocFrame::TableWidthFor(int cx) const
{
    const int bar = m_splitter.IsWindow() ? CSmartSplitterBar::kBarSize : 0;
    return std::clamp(m_tableWidth, 0, std::max(0, cx - bar - kMinimumSampleWidth));
}

void CFontSampleDocFrame::OnSplitterMoved()
{
    if (!m_inLayout && m_pTable && m_pTable->IsWindow())
        m_tableWidth = m_pTable->GetWindowRect().Width();
    if (!m_inLayout)
        CheckTableCollapse();
}

// Hides the table once it is narrower than three times the SM_CYVSCROLL metric: at 17 the limit is
// 51, so a width of 50 collapses and 51 stays. It judges the actual window width, not
// m_tableWidth, so callers size the table first.
void CFontSampleDocFrame::CheckTableCollapse()
{
    if (!m_pContainer || !m_pTable || !m_pTable->IsWindow())
        return;
    m_pContainer->m_glyphPaneHidden = false;
    if (m_pTable->GetWindowRect().Width() >= 3 * GetSystemMetrics(SM_CYVSCROLL))
    {
        UpdateTableButton();
        return;
    }
    const CRect client = GetClientRect();
    m_splitter.ShowWindow(SW_HIDE);
    m_tableHidden = 1;
    m_pContainer->m_glyphPaneHidden = true;
    m_pTable->MoveWindow(client.right, 0, 0, client.Height(), TRUE);
    m_pContainer->MoveWindow(0, 0, client.Width(), client.Height(), TRUE);
    m_pContainer->Refresh();
    UpdateTableButton();
}

// Does nothing when the table is already visible or x lies at or beyond the right edge. In a
// client 900 wide, x = 600 gives a table width of 300; a negative x counts as 0, and TableWidthFor
// then still reserves the sample's minimum.
void CFontSampleDocFrame::ShowTableAt(int x)
{
    const CRect client = GetClientRect();
    if (!m_tableHidden || x >= client.right)
        return;
    m_splitter.ShowWindow(SW_SHOW);
    m_tableWidth = client.Width() - std::max(0, x);
    // Must be cleared before RecalcLayout, which would otherwise take its sample-only branch.
    m_tableHidden = 0;
    if (m_pContainer)
        m_pContainer->m_glyphPaneHidden = false;
    RecalcLayout(client.Width(), client.Height());
    if (m_pContainer)
        m_pContainer->Refresh();
    UpdateTableButton();
}

void CFontSampleDocFrame::ToggleTable()
{
    if (!m_pTable || !m_pTable->IsWindow())
        return;
    const CRect client = GetClientRect();
    if (m_tableHidden)
    {
        // A kept width that is missing or wider than the client falls back to a third: 300 in a
        // client of 900, which puts the left edge at 600.
        if (m_keptWidth <= 0 || m_keptWidth > client.Width())
            m_keptWidth = client.Width() / 3;
        ShowTableAt(client.right - m_keptWidth);
    }
    else
    {
        m_keptWidth = m_pTable->GetWindowRect().Width();
        // Shrinking the table to nothing makes the width test in CheckTableCollapse fail, so
        // hiding by toggle and by dragging share one path. The width is remembered before this,
        // for the next toggle.
        m_pTable->MoveWindow(0, 0, 0, 0, TRUE);
        CheckTableCollapse();
    }
    UpdateTableButton();
}

void CFontSampleDocFrame::UpdateTableButton()
{
    if (m_pContainer)
        m_pContainer->GetBottomBar()->UpdateTableButton();
}

void CFontSampleDocFrame::OnSize(UINT type, int cx, int cy)
{
    DefWindowProc(WM_SIZE, type, MAKELPARAM(cx, cy));
    RecalcLayout(cx, cy);
}

// TRUE reports the background as erased; the panes cover the client area, so filling it first
// would only flicker.
BOOL CFontSampleDocFrame::OnEraseBkgnd(CDC*) { return TRUE; }

// ---------------------------------------------------------------- commands

bool CFontSampleDocFrame::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    try
    {
        // The table first while it has the focus, else the sample view;
        // then the document's commands.
        CWnd* focus = CWnd::GetFocus();
        // Focus in a child of the table, such as an edit field, counts as focus in the table.
        const bool tableFocused = m_pTable && m_pTable->IsWindow() && focus &&
                                  (focus == m_pTable || m_pTable->IsChild(focus));
        if (tableFocused && m_pTable->OnCmdMsg(id, code, ui))
            return true;
        if (CFontSampleView* view = GetSampleView(); view && view->IsWindow() && view->OnCmdMsg(id, code, ui))
            return true;
        if (id == ID_TOGGLE_TABLE && m_pTable)
        {
            if (code == CN_COMMAND)
                ToggleTable();
            else if (code == CN_UPDATE_COMMAND_UI && ui)
            {
                ui->Enable(true);
                ui->SetCheck(!m_tableHidden);
            }
            return true;
        }
        if (IsForwardedCommand(id) && m_pDocument)
        {
            switch (code)
            {
            // The document's result is passed on, so a command it declines is reported as
            // unhandled.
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
        // Only a failed execution is reported; a failed state query is swallowed. Both count as
        // handled, so routing stops here.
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
        // The cast to CWnd* comes first because reinterpret_cast does not adjust the address for a
        // base class.
        if (main)
            main->SendMessage(WM_ACTIVE_CHILD_CHANGED, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
        // Font actions take their glyphs from the sample text.
        if (m_pDocument && GetSampleView())
            m_pDocument->SetActiveSubView(GetSampleView());
        if (CFontSampleView* view = GetSampleView(); view && view->IsWindow())
            view->SetFocus();
        return;
    }
    // Sent only when no other child takes over; a switch to another window passes a non-null
    // activated.
    if (!activated && main)
        main->SendMessage(WM_ACTIVE_CHILD_CHANGED, 1, 0);
}

void CFontSampleDocFrame::OnSetFocus(CWnd*)
{
    if (CFontSampleView* view = GetSampleView(); view && view->IsWindow())
        view->SetFocus();
}

// While locked, OnClose also refuses to close the window.
LRESULT CFontSampleDocFrame::OnLockWindows(WPARAM lock, LPARAM)
{
    m_locked = lock ? 1 : 0;
    EnableWindow(!m_locked);
    if (m_pContainer && m_pContainer->IsWindow())
        m_pContainer->EnableWindow(!m_locked);
    if (m_pTable && m_pTable->IsWindow())
        m_pTable->EnableWindow(!m_locked);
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
    // Clears the document's active sub-view only if it is this sample, leaving one that belongs to
    // another window alone. The cast makes both sides the same base pointer for the comparison.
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
        // The flag limits this to one posted message. Posting lets the document finish its release
        // before the window is destroyed from the message loop.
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
    // The width is measured while the table window still exists. A hidden table is stored as 0,
    // which OnCreateFrame reads back as hidden.
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kTableWidthSection, kTableWidthName,
                             m_pTable && m_pTable->IsWindow() && !m_tableHidden ? m_pTable->GetWindowRect().Width()
                                                                                : 0);
    SaveWindowPlacement(this, kPlacementName);
    if (m_pTable)
    {
        if (CFontSampleView* view = GetSampleView())
            view->m_pTable = nullptr;
        m_pTable->m_pSampleView = nullptr;
        if (m_pTable->GetDocument())
            m_pTable->ForgetDocument();
        if (m_pTable->IsWindow())
            m_pTable->DestroyWindow();
    }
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
    // Calls the base version directly, because the override would post WM_CLOSE to a window
    // already being destroyed.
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
        // Deletion waits for the event loop because handlers such as OnClose are still running on
        // this object. The flag prevents a second deletion; callers must not keep the pointer
        // after this.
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
        // DestroyWindow schedules the deletion itself, but returns early without a window, so in
        // that case the frame is deleted directly.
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
    if (CKerningViewMM* table = frame->GetTable())
        table->SetDocument(&document);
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
    // Comes after the selection was sent, since activation makes the sample the active sub-view.
    frame->MDIActivate();
    // The new window is the active one: font actions take the sample's glyphs.
    document.SetActiveSubView(view);
    if (view->IsWindow())
        view->SetFocus();
    return frame;
}

void InstallMetricsWindows()
{
    // Starts from a copy of the current hooks, so replacing this one keeps the others.
    SFontEditingHooks hooks = CFontDocument::EditingHooks();
    hooks.openMetricsWindow = [](CFontDocument& document) {
        IAppShell* app = IAppShell::Get();
        // Holding Control opens the window without sending the selection; the result is true only
        // if a window was made.
        return app && OpenMetricsWindow(*app, document, !IsControlDown()) != nullptr;
    };
    CFontDocument::SetEditingHooks(std::move(hooks));
}
