/*
 * Keeps a project window and its document in step until either goes, and routes commands between
 * them. Creation builds the toolbar and the list; AttachDocument then registers the frame as the
 * document's window and listener, so that broadcasts reach ListenToMessage and renew the title.
 * Closing runs from OnClose through the document's save question to DestroyWindow, which schedules
 * the deletion of the frame. If the document dies first, its broadcast posts WM_CLOSE and the same
 * path runs without the question.
 */
#include "ui/windows/CFamilyDocFrame.h"

#include <algorithm>

#include <QFrame>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/ErrorLog.h"
#include "fontdoc/CFamilyDocument.h"
#include "ui/windows/CFamilyListView.h"

namespace
{
// The commands the frame forwards to its document, with their menu texts.
const struct
{
    UINT id;
    const char* text;
} kDocumentCommands[] = {
    {40553, "Font &Info..."},
    {32955, "Create &New Family"},
    {32956, "Create New Project &Font..."},
    {32957, "&Embedded"},
    {32958, ""},
    {32889, "&Verify Project..."},
    {57632, "&Delete"},
    {57634, "&Copy"},
    {57635, "Cu&t"},
    {57637, "&Paste"},
    {3404, "Dupl&icate"},
    {3410, "Properties..."},
    {57603, "&Save"},
    {57604, "Save &As..."},
    {32887, "Save Cop&y As..."},
    {32888, "&Revert"},
    {32896, "&Image..."},
    {32897, "&Outline Font..."},
    {32898, "&Set of Images..."},
};

// The toolbar's buttons (0: a separator).
constexpr UINT kToolBarButtons[] = {40553, 0, 32955, 32956};
} // namespace

BEGIN_MESSAGE_MAP(CFamilyDocFrame, CMDIChildWnd)
ON_MESSAGE(WM_CREATE, OnCreateFrame)
ON_WM_CLOSE()
ON_MESSAGE(WM_DESTROY, OnDestroyFrame)
ON_MESSAGE(WM_LOCK_WINDOWS, OnLockWindows)
ON_MESSAGE(WM_GET_WINDOW_KIND, OnGetWindowKind)
ON_MESSAGE(WM_OPTIONS_CHANGED, OnOptionsChanged)
ON_COMMAND(CFamilyDocFrame::kCmdClose, OnFileClose)
ON_UPDATE_COMMAND_UI(CFamilyDocFrame::kCmdClose, OnUpdateFileClose)
// The toolbar's buttons follow their commands' update handlers.
PM_MSG_ENTRY(WM_IDLEUPDATECMDUI, self->UpdateCmdUI(); return 0;)
END_MESSAGE_MAP()

CFamilyDocFrame::CFamilyDocFrame() = default;

// Unhooks from a document that is still attached, so that it keeps no pointer to a deleted frame.
// After DestroyWindow the pointer is already null and only the list object is left to delete.
CFamilyDocFrame::~CFamilyDocFrame()
{
    if (m_pDocument)
    {
        m_pDocument->SetDocumentWindow(nullptr);
        m_pDocument->DetachListener(this);
    }
    delete m_pListView;
}

bool CFamilyDocFrame::IsDocumentCommand(UINT id)
{
    for (const auto& c : kDocumentCommands)
        if (c.id == id)
            return true;
    return false;
}

// Builds the contents from top to bottom: toolbar, line, list. Returns -1 when the content widget
// or the list can't be made, and 0 on success.
LRESULT CFamilyDocFrame::OnCreateFrame(WPARAM, LPARAM)
{
    QWidget* content = Content();
    if (!content)
        return -1;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pToolBar = new QToolBar(content);
    m_pToolBar->setObjectName(QString::number(kToolBarId));
    m_pToolBar->setIconSize(QSize(16, 15));
    m_pToolBar->setWindowTitle("Font Family Window");
    for (UINT id : kToolBarButtons)
    {
        if (id == 0)
        {
            m_pToolBar->addSeparator();
            continue;
        }
        // The toolbar text comes from the menu text without its mnemonic mark: "Font &Info..."
        // becomes "Font Info...".
        QString text;
        for (const auto& c : kDocumentCommands)
            if (c.id == id)
                text = QString::fromUtf8(c.text).remove('&');
        QAction* action = MakeAction(id, text, m_pToolBar);
        m_pToolBar->addAction(action);
    }
    layout->addWidget(m_pToolBar);

    // The line under the toolbar.
    m_pLine = new QFrame(content);
    m_pLine->setFrameShape(QFrame::HLine);
    m_pLine->setFixedHeight(1);
    layout->addWidget(m_pLine);

    m_pListView = new CFamilyView;
    const CRect client = GetClientRect();
    if (!m_pListView->Create(CFamilyListView::kListStyle, client, this, CFamilyListView::kControlId))
    {
        // Nulling the pointer keeps the destructor from deleting the list twice and the other
        // methods from using it.
        delete m_pListView;
        m_pListView = nullptr;
        return -1;
    }
    layout->addWidget(m_pListView->GetSafeHwnd(), 1);
    m_pListView->ShowWindow(SW_SHOWNORMAL);

    // Only the height can change: the frame keeps the list's width.
    if (QMdiSubWindow* sub = SubWindow())
    {
        // The fixed width applies to the whole subwindow, so the border is added on both sides:
        // with a border of 4 it is 230 + 2 * 4 = 238.
        const int border = std::max(0, sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub));
        sub->setFixedWidth(kClientWidth + 2 * border);
    }
    content->setMinimumHeight(60);
    RestoreWindowPlacement(this, kPlacementName);
    return 0;
}

// Attaching the same document again does nothing. Otherwise the old document is released before
// the new one is hooked up, so the frame listens to one document at a time; null just detaches.
// The list may not exist yet, in which case only the document side is bound.
void CFamilyDocFrame::AttachDocument(CFamilyDocument* document)
{
    if (m_pDocument == document)
        return;
    if (m_pDocument)
    {
        m_pDocument->SetDocumentWindow(nullptr);
        m_pDocument->DetachListener(this);
    }
    m_pDocument = document;
    if (m_pDocument)
    {
        m_pDocument->SetDocumentWindow(static_cast<CWnd*>(this));
        m_pDocument->AttachListener(this);
    }
    if (m_pListView)
    {
        m_pListView->SetDocument(document);
        m_pListView->AttachStorage(document);
    }
    RefreshList();
    UpdateTitle();
}

void CFamilyDocFrame::RefreshList()
{
    if (m_pListView)
        m_pListView->RebuildRows();
}

void CFamilyDocFrame::UpdateTitle(bool modifying)
{
    if (!m_pDocument)
        return;
    // A project saved as "Demo.x" with changes gives "Project: Demo.x*"; without a path the name
    // part stays empty.
    std::string title = "Project: ";
    std::filesystem::path path;
    if (m_pDocument->GetProjectPath(path))
        title += path.filename().string();
    if (modifying || m_pDocument->IsModified())
        title += "*";
    SetWindowText(title);
}

void CFamilyDocFrame::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kMsgBroadcasterDied)
    {
        // The broadcaster arrives as an untyped pointer, so the document is cast to that base
        // before comparing: the base's address can differ from the document's own. The death of
        // another broadcaster is ignored.
        if (parameter != static_cast<LBroadcaster*>(m_pDocument))
            return;
        // The document is gone: so is its window.
        m_pDocument = nullptr;
        // No close is posted while OnClose is already waiting for the document, or when one was
        // posted before. Posting lets the broadcast finish before the window is destroyed.
        if (!m_closing && !m_closePosted && IsWindow())
        {
            m_closePosted = true;
            PostMessage(WM_CLOSE, 0, 0);
        }
        return;
    }
    // A change that modifies the project marks the document right after telling.
    if (message == kMsgProjectChanged)
        UpdateTitle(reinterpret_cast<intptr_t>(parameter) != 0);
    else if (message == kMsgProjectReloaded)
        UpdateTitle();
}

// Document commands go to the document alone; neither the base class nor the list sees them.
// Everything else tries the base class first.
bool CFamilyDocFrame::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (IsDocumentCommand(id))
    {
        // Without a document the command goes on along the routing.
        if (!m_pDocument)
            return false;
        switch (code)
        {
        case CN_COMMAND:
        {
            const bool handled = m_pDocument->ExecuteCommand(id, 0);
            // The command may have changed the path or the modified state. If it ended the
            // document, the pointer is null by now and UpdateTitle returns at once.
            UpdateTitle();
            return handled;
        }
        case CN_UPDATE_COMMAND_UI:
            if (ui)
                m_pDocument->UpdateCommandUI(*ui);
            return true;
        default:
            return true;
        }
    }
    if (CMDIChildWnd::OnCmdMsg(id, code, ui))
        return true;
    // The list's own commands (its context menu) come last.
    return m_pListView && m_pListView->OnCmdMsg(id, code, ui);
}

// While the windows are locked the request is dropped. If the save question is answered with a
// refusal to close, the frame stays open with its document attached.
void CFamilyDocFrame::OnClose()
{
    if (m_locked)
        return;
    if (m_pDocument)
    {
        // Tells ListenToMessage that a document dying inside AskSaveChanges is part of this close.
        m_closing = true;
        CFamilyDocument* document = m_pDocument;
        const bool closed = document->AskSaveChanges(true, kSaveCloseProject);
        m_closing = false;
        if (!closed)
            return;
        m_pDocument = nullptr;
    }
    DestroyWindow();
}

// Posts rather than closing directly, so the command handler returns before the window goes.
void CFamilyDocFrame::OnFileClose() { PostMessage(WM_CLOSE, 0, 0); }

void CFamilyDocFrame::OnUpdateFileClose(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(0);
}

LRESULT CFamilyDocFrame::OnDestroyFrame(WPARAM, LPARAM)
{
    // The placement has to be saved first, while the window still exists.
    SaveWindowPlacement(this, kPlacementName);
    if (m_pListView)
    {
        // The list lets go of the document before its window is destroyed; the list object itself
        // lives on until the frame's destructor.
        m_pListView->SetDocument(nullptr);
        m_pListView->DestroyWindow();
    }
    return 0;
}

bool CFamilyDocFrame::DestroyWindow()
{
    // A second call ends here, so the deletion below is scheduled only once.
    if (!IsWindow())
        return false;
    const bool destroyed = CMDIChildWnd::DestroyWindow();
    // Still set when the window is destroyed without going through OnClose.
    if (m_pDocument)
    {
        m_pDocument->SetDocumentWindow(nullptr);
        m_pDocument->DetachListener(this);
        m_pDocument = nullptr;
    }
    // The frame object goes with its window.
    QTimer::singleShot(0, [this]() { delete this; });
    return destroyed;
}

LRESULT CFamilyDocFrame::OnLockWindows(WPARAM lock, LPARAM)
{
    // Besides disabling the frame and the list, the flag makes OnClose ignore close requests,
    // including posted ones.
    m_locked = lock ? 1 : 0;
    EnableWindow(!m_locked);
    if (m_pListView)
        m_pListView->EnableWindow(!m_locked);
    return 0;
}

LRESULT CFamilyDocFrame::OnOptionsChanged(WPARAM, LPARAM)
{
    if (QWidget* w = GetSafeHwnd())
        w->repaint();
    return 0;
}
