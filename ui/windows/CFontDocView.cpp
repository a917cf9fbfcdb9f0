/*
 * Hosts a font view's chart window together with a bottom bar and a right bar, and keeps the three
 * laid out in the client area. OnCreate builds them, OnSize and SetGripShown place them again, and
 * DeleteChildren tears them down from either OnDestroy or the destructor. Commands this window
 * does not handle go on to the chart. The grip drag runs from OnLButtonDown through OnMouseMove to
 * EndGripDrag, drawing a ghost bar on the parent, and finally hands the parent a new bottom edge
 * for its upper panes.
 */
#include "ui/windows/CFontDocView.h"

#include <algorithm>

#include "platform/GDI.h"
#include "ui/windows/CFontBottomDlg.h"
#include "ui/windows/CFontCellChart.h"
#include "ui/windows/CFontRightDlg.h"
#include "ui/windows/CFontViewLink.h"
#include "ui/windows/CPlainFontView.h"
#include "ui/windows/CSmartSplitterBar.h"
#include "ui/windows/UiMessages.h"

namespace {

// The maker is a local static, built on first use, so it can be set before any view exists and
// regardless of the order in which static objects are initialised.
CFontDocView::FontViewMaker& Maker()
{
    static CFontDocView::FontViewMaker maker;
    return maker;
}

} // namespace

BEGIN_MESSAGE_MAP(CFontDocView, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETCURSOR()
ON_WM_DESTROY()
ON_MESSAGE(WM_GET_WINDOW_KIND, OnGetWindowKind)
ON_COMMAND(ID_DO_NOTHING, OnDoNothing)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_FIRST, OnUpdateIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SECOND, OnUpdateIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_THIRD, OnUpdateIndicator)
END_MESSAGE_MAP()

void CFontDocView::SetFontViewMaker(FontViewMaker maker) { Maker() = std::move(maker); }

CFontDocView::CFontDocView() = default;

CFontDocView::~CFontDocView() { DeleteChildren(); }

// Runs from both OnDestroy and the destructor; the pointers are nulled, so the second run finds
// nothing to delete.
void CFontDocView::DeleteChildren()
{
    // The chart window is reached through the font view, so it is destroyed before the font view
    // is deleted.
    if (m_pFontView) {
        if (CWnd* wnd = m_pFontView->GetViewWnd(); wnd && wnd->IsWindow())
            wnd->DestroyWindow();
        delete m_pFontView;
        m_pFontView = nullptr;
    }
    for (CDialog* bar : {static_cast<CDialog*>(m_pBottomBar), static_cast<CDialog*>(m_pRightBar)}) {
        if (!bar)
            continue;
        bar->EndDialog(IDCANCEL);
        if (bar->IsWindow())
            bar->DestroyWindow();
        delete bar;
    }
    m_pBottomBar = nullptr;
    m_pRightBar = nullptr;
}

int CFontDocView::OnCreate(LPCREATESTRUCT cs)
{
    if (DefWindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(cs)) == -1)
        return -1;
    ModifyStyle(WS_BORDER, 0);

    // With no maker installed the plain view is used; a maker may also return null, which fails
    // the creation below.
    m_pFontView = Maker() ? Maker()() : new CPlainFontView;
    CFontCellChart* chart = m_pFontView ? m_pFontView->GetChart() : nullptr;
    if (!chart || !chart->Create("", GetClientRect(), this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                 IDC_FONTVIEW)) {
        // Returning -1 from WM_CREATE makes the window creation fail, so the font view is released
        // here and no bars exist yet.
        delete m_pFontView;
        m_pFontView = nullptr;
        return -1;
    }

    // The bar and the font view keep pointers to each other, and both are linked before the bar's
    // window is created.
    m_pBottomBar = new CFontBottomDlg;
    m_pBottomBar->SetFontView(m_pFontView);
    m_pFontView->SetBottomBar(m_pBottomBar);
    if (m_pBottomBar->Create(CFontBottomDlg::IDD, this))
        m_pBottomBar->ShowWindow(SW_SHOW);
    m_pRightBar = new CFontRightDlg;
    if (m_pRightBar->Create(CFontRightDlg::IDD, this))
        m_pRightBar->ShowWindow(SW_SHOW);

    // Must follow the right bar's Create, because its OnInitDialog is what attaches m_scrollBar to
    // a real control.
    chart->SetScrollBar(&m_pRightBar->m_scrollBar);

    ShowScrollBar(SB_BOTH, FALSE);
    EnableScrollBarCtrl(SB_BOTH, FALSE);
    // The size message of the border change came before the children were
    // there, and the size does not change after creation: lay out now.
    const CRect client = GetClientRect();
    m_pFontView->SetLayoutWidth(client.Width());
    PlaceChildren(client.Width(), client.Height());
    m_pFontView->RecalcLayout();
    return 0;
}

void CFontDocView::OnSize(UINT type, int cx, int cy)
{
    DefWindowProc(WM_SIZE, type, MAKELPARAM(cx, cy));
    // Null while the window is still being created; PlaceChildren likewise returns early until
    // both bars have windows.
    if (m_pFontView) {
        m_pFontView->SetLayoutWidth(cx);
        m_pFontView->RecalcLayout();
    }
    ShowScrollBar(SB_BOTH, FALSE);
    PlaceChildren(cx, cy);
}

// Example with both metrics at 17, a client area of 400 by 300 and the grip shown: the bottom bar
// lies at y 283 over the full width, the right bar at x 383 from y 6 with height 277, and the
// chart gets 383 by 283.
void CFontDocView::PlaceChildren(int cx, int cy)
{
    if (!m_pBottomBar || !m_pRightBar || !m_pBottomBar->IsWindow() || !m_pRightBar->IsWindow())
        return;
    const int s = GetSystemMetrics(SM_CXHSCROLL);
    const int v = GetSystemMetrics(SM_CYVSCROLL);
    const int gripTop = m_bGripShown ? kGripHeight : 0;
    // Nothing goes below zero size when the pane is squeezed.
    m_pBottomBar->MoveWindow(0, cy - s, std::max(0, cx), s);
    m_pRightBar->MoveWindow(cx - v, gripTop, v, std::max(0, cy - s - gripTop));
    if (m_pFontView)
        if (CWnd* wnd = m_pFontView->GetViewWnd(); wnd && wnd->IsWindow())
            wnd->MoveWindow(0, 0, std::max(0, cx - v), std::max(0, cy - s));
    // Comes after the right bar has moved, since the grip takes its left and right edges from that
    // bar.
    if (m_bGripShown)
        InvalidateRect(ComputeGripRect(), TRUE);
}

void CFontDocView::SetGripShown(bool shown)
{
    if ((m_bGripShown != 0) == shown)
        return;
    m_bGripShown = shown ? 1 : 0;
    // Before the window exists just the flag is kept; OnCreate's own PlaceChildren call then
    // honours it.
    if (!IsWindow())
        return;
    const CRect client = GetClientRect();
    PlaceChildren(client.Width(), client.Height());
    Invalidate(TRUE);
}

void CFontDocView::Refresh()
{
    if (!m_pFontView)
        return;
    m_pFontView->RecalcLayout();
    if (CWnd* wnd = m_pFontView->GetViewWnd(); wnd && wnd->IsWindow())
        wnd->Invalidate(TRUE);
    if (IsWindow())
        Invalidate(TRUE);
}

bool CFontDocView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (CWnd::OnCmdMsg(id, code, ui))
        return true;
    if (m_pFontView)
        if (CWnd* wnd = m_pFontView->GetViewWnd())
            return wnd->OnCmdMsg(id, code, ui);
    return false;
}

void CFontDocView::UpdateCommandForView(CCmdUI* ui)
{
    if (!ui || !m_pFontView)
        return;
    // Goes straight to the chart and not through this window's OnCmdMsg, whose map would lead back
    // to OnUpdateIndicator and recurse.
    if (CWnd* wnd = m_pFontView->GetViewWnd())
        wnd->OnCmdMsg(ui->m_nID, CN_UPDATE_COMMAND_UI, ui);
}

void CFontDocView::OnUpdateIndicator(CCmdUI* ui) { UpdateCommandForView(ui); }

LRESULT CFontDocView::OnGetWindowKind(WPARAM, LPARAM) { return kWindowKindFontView; }

// Reports the background as erased without painting, which avoids flicker; OnPaint draws nothing
// but the grip.
BOOL CFontDocView::OnEraseBkgnd(CDC*) { return TRUE; }

void CFontDocView::OnPaint()
{
    CPaintDC dc(this);
    PaintGrip(&dc);
}

CRect CFontDocView::ComputeGripRect() const
{
    const CRect client = GetClientRect();
    const int v = GetSystemMetrics(SM_CYVSCROLL);
    CRect r(client.right - v, client.top, client.right, client.top + kGripHeight);
    // Until the bar has a window the metric above gives the column; afterwards the bar's real
    // position wins, converted from screen to client coordinates.
    if (m_pRightBar && m_pRightBar->IsWindow()) {
        CRect bar = m_pRightBar->GetWindowRect();
        ScreenToClient(&bar);
        r.left = bar.left;
        r.right = bar.right;
    }
    return r;
}

void CFontDocView::PaintGrip(CDC* dc)
{
    if (!m_bGripShown || !dc)
        return;
    m_rcGrip = ComputeGripRect();
    dc->FillSolidRect(&m_rcGrip, GetSysColor(COLOR_BTNFACE));
    // Light above and dark below makes the band look raised; the groove swaps the two colours to
    // look sunken. For a band from 0 to 6 the middle is 3 and the groove runs from 2 to 4.
    dc->Draw3dRect(&m_rcGrip, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    CRect groove = m_rcGrip;
    groove.DeflateRect(2, 0);
    const int middle = (m_rcGrip.top + m_rcGrip.bottom) / 2;
    groove.top = middle - 1;
    groove.bottom = middle + 1;
    dc->Draw3dRect(&groove, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

bool CFontDocView::OnGrip(CPoint point) const
{
    // Computes the rectangle afresh because m_rcGrip is updated only when painting. PtInRect
    // leaves out the bottom edge, so with the top at 0 the rows 0 to 5 hit.
    return m_bGripShown && ComputeGripRect().PtInRect(point);
}

// Null when the parent does not implement the interface, so callers must test the result.
CFontDocViewOwner* CFontDocView::Owner() const { return dynamic_cast<CFontDocViewOwner*>(GetParent()); }

// The ghost is drawn in the parent's coordinates so that it can travel beyond this window. Erasing
// relies on InvertGhost undoing itself when applied again to the same rectangle, which is why the
// last one is remembered exactly.
void CFontDocView::DrawGhost(int y, bool eraseLast)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    const CRect client = GetClientRect();
    CRect ghost(client.left, y, client.right, y + kGripHeight);
    MapWindowPoints(parent, &ghost);
    CClientDC dc(parent);
    if (eraseLast)
        InvertGhost(dc, m_rcLastGhost);
    InvertGhost(dc, ghost);
    m_rcLastGhost = ghost;
}

void CFontDocView::EraseGhost()
{
    if (CWnd* parent = GetParent(); parent && !m_rcLastGhost.IsRectEmpty()) {
        CClientDC dc(parent);
        InvertGhost(dc, m_rcLastGhost);
    }
    // Emptied so that a further call does not invert the same area again and bring the ghost back.
    m_rcLastGhost.SetRectEmpty();
}

void CFontDocView::OnLButtonDown(UINT flags, CPoint point)
{
    if (OnGrip(point)) {
        // Capture keeps the mouse messages coming here once the pointer leaves the narrow band.
        // EndGripDrag undoes both this and the disabling of the right bar.
        SetCapture();
        if (m_pRightBar)
            m_pRightBar->EnableWindow(FALSE);
        m_bDraggingGrip = 1;
        m_rcLastGhost.SetRectEmpty();
        DrawGhost(point.y, false);
    }
    DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CFontDocView::OnMouseMove(UINT flags, CPoint point)
{
    if ((flags & MK_LBUTTON) && m_bDraggingGrip) {
        DrawGhost(point.y, true);
        return;
    }
    DefWindowProc(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
}

void CFontDocView::EndGripDrag(CPoint point)
{
    if (!m_bDraggingGrip)
        return;
    // Cleared first, so a second call, for example from the right bar's button-up handler, returns
    // at once and the panes are shown one time per drag.
    m_bDraggingGrip = 0;
    if (m_pRightBar)
        m_pRightBar->EnableWindow(TRUE);
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    // The ghost goes before the owner lays out its panes; inverting after that would mark freshly
    // painted content.
    EraseGhost();
    // The frame's client y of the pointer becomes the panes' bottom edge.
    if (CWnd* parent = GetParent())
        MapWindowPoints(parent, &point, 1);
    if (CFontDocViewOwner* owner = Owner())
        owner->ShowTopPanes(point.y);
}

void CFontDocView::OnLButtonUp(UINT flags, CPoint point)
{
    EndGripDrag(point);
    DefWindowProc(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
}

void CFontDocView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (OnGrip(point)) {
        if (CFontDocViewOwner* owner = Owner())
            owner->ToggleTopPanes();
        return;
    }
    DefWindowProc(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
}

BOOL CFontDocView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_bGripShown) {
        // WM_SETCURSOR carries a hit-test code but no position, so the pointer is queried.
        // Returning TRUE stops further processing from replacing the cursor.
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        if (OnGrip(point)) {
            CFontDocViewOwner* owner = Owner();
            HCURSOR cursor = owner ? owner->GetSplitterCursor() : nullptr;
            ::SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_SIZENS));
            return TRUE;
        }
    }
    return DefWindowProc(WM_SETCURSOR, WPARAM(wnd ? wnd->GetSafeHwnd() : nullptr), MAKELPARAM(hitTest, message))
               ? TRUE
               : FALSE;
}

void CFontDocView::OnDestroy()
{
    // The children go while this window still exists, ahead of the default handling.
    DeleteChildren();
    DefWindowProc(WM_DESTROY, 0, 0);
}
