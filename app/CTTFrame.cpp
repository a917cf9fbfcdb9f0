/*
 * Hosts a floating panel in a small frame and makes the frame snap into place while it is dragged.
 * WM_CREATE builds the panel and sizes the frame around it, so the panel object, margins and sizes
 * must be set before the window is made. During a drag, OnMoving asks the main window for the
 * other panel frames and lets SnapRect adjust the proposed rectangle. Progress messages disable
 * the panel and enable it again.
 */
#include "app/CTTFrame.h"

#include <cstdlib>

#include <QDialog>
#include <QMdiArea>
#include <QWidget>

#include "platform/CWinApp.h"

BEGIN_MESSAGE_MAP(CMiniFrameBase, CMiniFrameWnd)
ON_WM_MOVING()
END_MESSAGE_MAP()

namespace {
void OffsetRect(CRect& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}
} // namespace

CRect CMiniFrameBase::SnapRect(CRect r, const CRect& a, const CRect& c, const std::vector<CRect>& others)
{
    if (std::abs(r.right - a.right) < 4)
        OffsetRect(r, a.right - r.right, 0);
    if (std::abs(r.right - c.right) < 4)
        OffsetRect(r, c.right - r.right, 0);
    if (std::abs(r.top - a.top) < 4)
        OffsetRect(r, 0, a.top - r.top);
    if (std::abs(r.top - c.top) < 4)
        OffsetRect(r, 0, c.top - r.top);
    if (std::abs(r.bottom - a.bottom) < 4)
        OffsetRect(r, 0, a.bottom - r.bottom);
    if (std::abs(r.bottom - c.bottom) < 4)
        OffsetRect(r, 0, c.bottom - r.bottom);
    int m = (r.left + r.right) / 2;
    for (size_t i = others.size(); i-- > 0;) {
        const CRect& w = others[i];
        // Docks r under a panel that spans the middle of r. With w from 100,50 to 300,200 and r
        // from 102,203 to 290,303 the middle is 196; r moves up 3 and left 2, to 100,200 and
        // 288,300.
        if (std::abs(r.top - w.bottom) < 4 && w.left < m && m < w.right) {
            OffsetRect(r, 0, w.bottom - r.top);
            if (std::abs(r.left - w.left) < 4)
                OffsetRect(r, w.left - r.left, 0);
            if (std::abs(r.right - w.right) < 4)
                OffsetRect(r, w.right - r.right, 0);
        }
    }
    return r;
}

void CMiniFrameBase::OnMoving(UINT, CRect* rect)
{
    CWnd* main = AfxGetMainWnd();
    if (!rect || !main || !main->GetSafeHwnd())
        return;
    QWidget* mw = main->GetSafeHwnd();
    // The free MDI area and the client rectangle, in the main window's client coordinates.
    QWidget* central = nullptr;
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(main))
        central = frame->MDIClient();
    QPoint origin = mw->mapToGlobal(QPoint(0, 0));
    CRect c{0, 0, mw->width(), mw->height()};
    // Without an MDI area the whole client rectangle counts as the free area.
    CRect a = c;
    if (central) {
        QPoint p = central->mapTo(mw, QPoint(0, 0));
        a = {p.x(), p.y(), p.x() + central->width(), p.y() + central->height()};
    }
    CRect r = *rect;
    // The rectangle arrives in screen coordinates: with the origin at 50,80 a left edge at 350
    // becomes 300. It is shifted back after snapping.
    OffsetRect(r, -origin.x(), -origin.y());
    std::vector<CRect> others;
    LRESULT n = main->SendMessage(kMsgFrameQuery, kQueryPanelCount, 0);
    for (LRESULT i = 0; i < n; ++i) {
        auto* f = reinterpret_cast<CWnd*>(main->SendMessage(kMsgFrameQuery, kQueryPanelFrame, i));
        if (!f || f == this || !f->IsWindowVisible()) {
            others.push_back(CRect{0, 0, 0, 0}); // never attracts: no extent
            continue;
        }
        CRect w = f->GetWindowRect();
        OffsetRect(w, -origin.x(), -origin.y());
        others.push_back(w);
    }
    r = SnapRect(r, a, c, others);
    OffsetRect(r, origin.x(), origin.y());
    *rect = r;
}

BEGIN_MESSAGE_MAP(CTTFrame, CMiniFrameBase)
ON_MESSAGE(WM_CREATE, OnCreateFrame)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_ACTIVATE()
ON_MESSAGE(kMsgProgressState, OnProgressState)
END_MESSAGE_MAP()

CTTFrame::CTTFrame() = default;

CTTFrame::~CTTFrame()
{
    // The owner's pointer would otherwise dangle. The panel belongs to the frame and goes with it.
    if (m_ownerVariable)
        *m_ownerVariable = nullptr;
    delete m_panel;
}

LRESULT CTTFrame::OnCreateFrame(WPARAM, LPARAM)
{
    if (!m_panel || !m_panel->Create(this)) {
        delete m_panel;
        // Null because the destructor deletes m_panel again; the -1 below reports that creation
        // failed.
        m_panel = nullptr;
        return -1;
    }
    QWidget* panel = m_panel->GetSafeHwnd();
    QWidget* frame = GetSafeHwnd();
    // Makes the panel a plain child of the frame. Qt hides a widget when its parent changes, hence
    // the show() below.
    panel->setParent(frame, Qt::Widget);
    panel->move(m_marginLeft, m_marginTop);
    panel->show();
    // A fixed size other than 0 wins. Otherwise margins of 4 and 6 around a panel 150 high give
    // 160.
    m_frameHeight = m_fixedHeight ? m_fixedHeight : m_marginTop + m_marginBottom + panel->height();
    m_frameWidth = m_fixedWidth ? m_fixedWidth : m_marginLeft + m_marginRight + panel->width();
    frame->resize(m_frameWidth, m_frameHeight);
    ApplyTrackLimits();
    return 0;
}

void CTTFrame::ApplyTrackLimits()
{
    QWidget* frame = GetSafeHwnd();
    if (!frame)
        return;
    if (!m_resizable) {
        frame->setFixedSize(frame->size());
        return;
    }
    frame->setMinimumSize(0, 0);
    frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    MINMAXINFO info{{0, 0}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}};
    // Asked through the message, so OnGetMinMaxInfo replaces the open limits where a track limit
    // is set.
    SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    frame->setMinimumSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
    frame->setMaximumSize(info.ptMaxTrackSize.x, info.ptMaxTrackSize.y);
}

void CTTFrame::OnClose()
{
    // Only hidden, so the panel and its contents stay for the next showing.
    ShowWindow(SW_HIDE);
    if (m_panelId)
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(kMsgPanelClosed, m_panelId, 0);
}

void CTTFrame::OnSize(UINT, int cx, int cy)
{
    if (m_resizable && m_panel && m_panel->GetSafeHwnd()) {
        // A frame 200 wide with margins of 5 and 5 leaves 190; a frame smaller than its margins
        // gives 0, not a negative size.
        m_panel->GetSafeHwnd()->resize(std::max(0, cx - m_marginLeft - m_marginRight),
                                       std::max(0, cy - m_marginTop - m_marginBottom));
        Invalidate();
    }
}

void CTTFrame::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (!info || !m_resizable)
        return;
    // -1 stands for no limit and leaves the value already in info.
    if (m_minTrackWidth != -1)
        info->ptMinTrackSize.x = m_minTrackWidth;
    if (m_minTrackHeight != -1)
        info->ptMinTrackSize.y = m_minTrackHeight;
    if (m_maxTrackWidth != -1)
        info->ptMaxTrackSize.x = m_maxTrackWidth;
    if (m_maxTrackHeight != -1)
        info->ptMaxTrackSize.y = m_maxTrackHeight;
}

void CTTFrame::OnActivate(UINT state)
{
    if (m_panel)
        m_panel->SendMessage(WM_ACTIVATE, state, 0);
}

LRESULT CTTFrame::OnProgressState(WPARAM state, LPARAM)
{
    // State 1 blocks the panel and 0 frees it, the same values that OpenStatusLevel and
    // CloseStatusLevel send to the main window; other states change nothing.
    if (m_panel) {
        if (state == 0)
            m_panel->EnableWindow(true);
        else if (state == 1)
            m_panel->EnableWindow(false);
    }
    return 0;
}
