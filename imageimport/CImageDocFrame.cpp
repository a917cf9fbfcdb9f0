/*
 * Hosts the image view in a child window and steers its commands, focus and closing. The frame
 * reaches the view through a zoom scroller, and sends save and revert commands to the document,
 * image commands to the view and the rest along the usual routing. Closing may begin at the window
 * or at the document; both paths clear the document pointer before the window goes, and two flags
 * keep the document's path from posting a needless close. The frame object deletes itself after
 * its window is destroyed, so it must be made with new.
 */
#include "imageimport/CImageDocFrame.h"

#include <QTimer>

#include "app/AppShell.h"
#include "app/ErrorLog.h"
#include "core/CCmdUI.h"
#include "core/LDocument.h"
#include "editing/zoom/CZoomScroller.h"
#include "imageimport/CImageDocView.h"
#include "imageimport/CImgImportDocument.h"
#include "editing/zoom/ZoomFrameHost.h"

namespace {

// The image commands the view handles, posted to it by the frame.
constexpr UINT kViewCommands[] = {3315,  3361,  3365,  32963, 32966, 32967, 32974, 32975, 32976, 32977,
                                  32978, 32979, 32980, 32983, 32984, 32985, 32986, 32987, 32988, 32989,
                                  32990, 32991, 32992, 32993, 32994, 33050, 1227,  1292};

// Accelerator table 425: the glyph window's tool letters and the image
// view's own tools (scale, cell select, cell knife).
const CFontSubWindow::SToolKey kToolKeys[] = {
    {'S', 1436}, {'A', 1437}, {'W', 1438}, {'P', 3305}, {'B', 3306}, {'E', 3307}, {'F', 3308},
    {'L', 3309}, {'G', 3310}, {'R', 3311}, {'O', 3312}, {'T', 3313}, {'I', 3348}, {'Z', 3348},
    {'M', 3347}, {'C', 3315}, {'U', 3361}, {'K', 3365}, {0, 0},
};

// The document's own commands.
bool IsDocumentCommand(UINT id) { return id == kCmdFileSave || id == kCmdFileSaveAs || id == kCmdFileRevert; }

} // namespace

IMPLEMENT_DYNCREATE(CImageDocFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CImageDocFrame, CFontSubWindow)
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
    ON_COMMAND(CImageDocFrame::kCmdClose, OnFileClose)
    ON_UPDATE_COMMAND_UI(CImageDocFrame::kCmdClose, OnUpdateFileClose)
    ON_UPDATE_COMMAND_UI(CImageDocFrame::kCmdSaveCopyAs, OnUpdateSaveCopyAs)
END_MESSAGE_MAP()

CImageDocFrame::CImageDocFrame() = default;

CImageDocFrame::~CImageDocFrame()
{
    delete m_scroller;
    m_scroller = nullptr;
}

// Membership in this list decides both where a command runs and who sets its menu state. The keys
// C, U and K give 3315, 3361 and 3365, which are in it; the other tool letters give ids outside
// it.
bool CImageDocFrame::IsViewCommand(UINT id)
{
    for (UINT c : kViewCommands)
        if (c == id)
            return true;
    return false;
}

// The table ends with a zero entry, which must stay last.
const CFontSubWindow::SToolKey* CImageDocFrame::ToolKeys() { return kToolKeys; }

CImageDocView* CImageDocFrame::GetView() const
{
    // Null before a view is attached, as well as without a scroller, so each caller has to test
    // it.
    return m_scroller ? dynamic_cast<CImageDocView*>(m_scroller->GetView()) : nullptr;
}

BOOL CImageDocFrame::PreCreateWindow(CREATESTRUCT& cs) { return CFontSubWindow::PreCreateWindow(cs); }

// ---------------------------------------------------------------- routing

bool CImageDocFrame::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (IsDocumentCommand(id)) {
        // Without a document the command goes on along the routing.
        if (m_document) {
            // The document's answer is returned as it is, so a false tells the caller that the
            // command was not handled.
            if (code == CN_COMMAND)
                return m_document->ExecuteCommand(id, 0);
            if (code == CN_UPDATE_COMMAND_UI) {
                if (ui)
                    m_document->UpdateCommandUI(*ui);
                return true;
            }
        }
    } else if (IsViewCommand(id)) {
        CImageDocView* view = GetView();
        if (code == CN_COMMAND) {
            // Posted, so that the command runs after the menu has closed.
            if (view && view->IsWindow())
                view->PostMessage(WM_COMMAND, id, 0);
            // Counts as handled even when there is no view, which keeps image commands from
            // falling through to other handlers.
            return true;
        }
        if (code == CN_UPDATE_COMMAND_UI) {
            UpdateViewCommandUI(ui);
            return true;
        }
    }
    if (CFontSubWindow::OnCmdMsg(id, code, ui))
        return true;
    // The scroller is asked last, after the base class has declined.
    return m_scroller && m_scroller->OnCmdMsg(id, code, ui);
}

void CImageDocFrame::UpdateViewCommandUI(CCmdUI* ui)
{
    CImageDocView* view = GetView();
    // Called directly rather than posted, since the menu needs the state in ui at once. Without a
    // view the item is left untouched.
    if (ui && view)
        view->OnCmdMsg(ui->m_nID, CN_UPDATE_COMMAND_UI, ui);
}

// ---------------------------------------------------------------- creation and layout

int CImageDocFrame::OnCreate(LPCREATESTRUCT)
{
    // A result of -1 makes the creation of the window fail, and MakeImageWindow then gives up the
    // frame.
    if (!Content())
        return -1;
    m_scroller = CreateFrameScroller(this, kScrollerId);
    if (!m_scroller)
        return -1;
    LoadToolKeys(kToolKeys);
    RestoreWindowPlacement(this, kPlacementName);
    return 0;
}

// Lays out without a size message. MakeImageWindow needs this because the view is attached after
// the window has been created.
void CImageDocFrame::RecalcLayout() { LayOutFrameScroller(this, m_scroller, SIZE_RESTORED, 0, 0); }

void CImageDocFrame::OnSize(UINT type, int cx, int cy) { LayOutFrameScroller(this, m_scroller, type, cx, cy); }

// Claims the background as erased, so none is painted under the scroller and resizing flickers
// less.
BOOL CImageDocFrame::OnEraseBkgnd(CDC*) { return TRUE; }

// ---------------------------------------------------------------- closing

void CImageDocFrame::OnClose()
{
    // A locked window ignores the request and stays open.
    if (m_locked)
        return;
    if (m_document) {
        // While the document asks and closes it may call ReleaseImageDocument; the flag stops that
        // from posting another close. If the user declines, window and document stay as they were.
        m_closing = true;
        const bool closed = m_document->AskSaveChanges(true, kSaveCloseImage);
        m_closing = false;
        if (!closed)
            return;
        // Cleared before DestroyWindow, so that OnDestroy does not call a document that has
        // already closed.
        m_document = nullptr;
        SetDocument(nullptr);
    }
    DestroyWindow();
}

void CImageDocFrame::ReleaseImageDocument()
{
    m_document = nullptr;
    SetDocument(nullptr);
    // The document is going away by itself, so the window follows. The close is posted, letting
    // the caller finish first, and at most once; OnClose then finds no document and asks nothing.
    if (!m_closing && !m_closePosted && IsWindow()) {
        m_closePosted = true;
        PostMessage(WM_CLOSE, 0, 0);
    }
}

void CImageDocFrame::OnDestroy()
{
    // The placement has to be saved while the window still exists.
    SaveWindowPlacement(this, kPlacementName);
    // A document is still set here only if the window was destroyed without passing through
    // OnClose; it must then drop its pointer to this frame.
    if (auto* document = dynamic_cast<CImgImportDocument*>(m_document))
        document->ForgetFrame();
    DestroyFrameScroller(m_scroller);
}

bool CImageDocFrame::DestroyWindow()
{
    // A second call finds no window and returns, so the deletion below is not scheduled twice.
    if (!IsWindow())
        return false;
    const bool destroyed = CFontSubWindow::DestroyWindow();
    // The frame object goes with its window.
    QTimer::singleShot(0, [this]() { delete this; });
    return destroyed;
}

// Takes the same way as the window's own close button, including the lock test and the question
// about saving.
void CImageDocFrame::OnFileClose() { PostMessage(WM_CLOSE, 0, 0); }

void CImageDocFrame::OnUpdateFileClose(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(0);
}

void CImageDocFrame::OnUpdateSaveCopyAs(CCmdUI* ui) { ui->Enable(false); }

// ---------------------------------------------------------------- activation and state

void CImageDocFrame::FocusView()
{
    // The frame passes the focus on, so that keys reach the view and not the empty frame.
    if (CImageDocView* view = GetView(); view && view->IsWindow())
        view->SetFocus();
}

void CImageDocFrame::OnMDIActivate(BOOL activate, CWnd* activated, CWnd*)
{
    ActivateZoomFrame(this, m_scroller, GetView(), activate, activated);
}

void CImageDocFrame::OnSetFocus(CWnd*) { FocusView(); }

LRESULT CImageDocFrame::OnGetWindowKind(WPARAM, LPARAM) { return kWindowKindImage; }

LRESULT CImageDocFrame::OnOptionsChanged(WPARAM, LPARAM)
{
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return 0;
}

LRESULT CImageDocFrame::OnLockWindows(WPARAM lock, LPARAM)
{
    // OnClose tests m_locked, so the lock also holds back closing.
    LockZoomFrame(this, m_scroller, m_locked, lock);
    return 0;
}

// ---------------------------------------------------------------- the factory

CZoomScroller* MakeImageWindow(IAppShell& app, CImgImportDocument* document)
{
    auto* frame = new CImageDocFrame;
    // Only here is the frame deleted by hand; once a window exists, failures go through
    // FinishZoomWindow with a null scroller.
    if (!app.CreateFrameWindow(frame, CImageDocFrame::kTitleStringId)) {
        delete frame;
        return nullptr;
    }
    frame->SetImageDocument(document);
    CZoomScroller* scroller = frame->GetScroller();
    if (!scroller || !scroller->IsWindow()) {
        app.FinishZoomWindow(frame, nullptr);
        return nullptr;
    }
    auto* view = new CImageDocView;
    // Anything but 0 means that the view was not attached.
    if (scroller->AttachView(view, 1) != 0) {
        app.FinishZoomWindow(frame, nullptr);
        return nullptr;
    }
    // The view gets its document and frame before the layout and before the window is finished, so
    // that both are in place when it is first shown.
    view->SetDocument(document);
    view->SetOwnerFrame(frame);
    frame->RecalcLayout();
    return static_cast<CZoomScroller*>(app.FinishZoomWindow(frame, scroller));
}
