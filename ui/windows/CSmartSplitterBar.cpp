/*
 * Implements a draggable bar that keeps two sibling panes meeting at its edges. SetPanes places
 * the bar and works out its limits. During a drag only an inverted ghost moves; the button's
 * release clamps the position, moves the bar and lets ApplyPosition resize the panes from the
 * bar's new rectangle. Panes and bar are handled in parent client coordinates, whereas the pointer
 * and the clamping use screen coordinates.
 */
#include "ui/windows/CSmartSplitterBar.h"

#include <algorithm>

#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// Cursor resources of the two bar kinds.
constexpr int32_t kVertBarCursor = 310;
constexpr int32_t kHorzBarCursor = 5140;

} // namespace

// The 8x8 checker of the drag rectangles.
static HBRUSH HalftoneBrush()
{
    // Built on first use and then shared by all bars. The pattern brush keeps its own copy of the
    // bitmap, so the bitmap can be deleted at once.
    static HBRUSH brush = [] {
        // Rows of a monochrome bitmap are word aligned, hence 16-bit entries for eight pixels.
        // 0x5555 and 0xAAAA are bitwise opposites, which shifts each row by one pixel against the
        // next.
        const uint16_t pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
        HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, pattern);
        HBRUSH b = CreatePatternBrush(bitmap);
        DeleteObject(bitmap);
        return b;
    }();
    return brush;
}

void InvertGhost(CDC& dc, const CRect& r)
{
    if (r.IsRectEmpty())
        return;
    HGDIOBJ old = SelectObject(dc.GetSafeHdc(), HalftoneBrush());
    // PATINVERT XORs the brush with the screen, so a second call on the same rectangle restores
    // the pixels.
    dc.PatBlt(r.left, r.top, r.Width(), r.Height(), PATINVERT);
    SelectObject(dc.GetSafeHdc(), old);
}

BEGIN_MESSAGE_MAP(CSmartSplitterBar, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSmartSplitterBar::CSmartSplitterBar()
    : m_hVertCursor(LoadProgramCursor(kVertBarCursor)), m_hHorzCursor(LoadProgramCursor(kHorzBarCursor))
{
}

CSmartSplitterBar::~CSmartSplitterBar()
{
    DestroyCursor(m_hVertCursor);
    DestroyCursor(m_hHorzCursor);
}

BOOL CSmartSplitterBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("", "", style, rect, parent, id);
}

BOOL CSmartSplitterBar::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CHILD;
    return CWnd::PreCreateWindow(cs);
}

CRect CSmartSplitterBar::ParentClientRect(CWnd* wnd) const
{
    CRect r;
    wnd->GetWindowRect(&r);
    // For a window without a parent the result stays in screen coordinates.
    if (CWnd* parent = wnd->GetParent())
        parent->ScreenToClient(&r);
    return r;
}

int CSmartSplitterBar::OnCreate(LPCREATESTRUCT)
{
    GetWindowRect(&m_rcPress);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); // top of the Z order
    if (CWnd* parent = GetParent()) {
        CRect client;
        parent->GetClientRect(&client);
        // These limits span the parent's whole client area and serve until SetPanes replaces them
        // with the extent of the two panes.
        if (m_bHorizontal) {
            m_nLowerLimit = client.top + m_nMarginBefore;
            m_nUpperLimit = client.bottom - m_nMarginAfter;
        } else {
            m_nLowerLimit = client.left + m_nMarginBefore;
            m_nUpperLimit = client.right - m_nMarginAfter;
        }
    }
    return 0;
}

void CSmartSplitterBar::SetPanes(CWnd* before, CWnd* after)
{
    m_pPaneBefore = before;
    m_pPaneAfter = after;
    if (!before || !after)
        return;
    CRect a = ParentClientRect(before);
    CRect b = ParentClientRect(after);
    // The bar starts at the first pane's far edge and covers the combined breadth of both. With a
    // left pane ending at x = 200, a vertical bar takes 200 to 206 and the right pane is then made
    // to start at 206.
    if (m_bHorizontal) {
        const int x = std::min(a.left, b.left);
        MoveWindow(x, a.bottom, std::max(a.right, b.right) - x, kBarSize);
    } else {
        const int y = std::min(a.top, b.top);
        MoveWindow(a.right, y, kBarSize, std::max(a.bottom, b.bottom) - y);
    }
    ApplyPosition();
    // Read again because ApplyPosition has just resized the panes.
    a = ParentClientRect(before);
    b = ParentClientRect(after);
    if (m_bHorizontal) {
        m_nLowerLimit = a.top + m_nMarginBefore;
        m_nUpperLimit = b.bottom - m_nMarginAfter;
    } else {
        m_nLowerLimit = a.left + m_nMarginBefore;
        m_nUpperLimit = b.right - m_nMarginAfter;
    }
    Invalidate();
}

void CSmartSplitterBar::ApplyPosition()
{
    if (!m_pPaneBefore || !m_pPaneAfter)
        return;
    const CRect bar = ParentClientRect(this);
    const CRect a = ParentClientRect(m_pPaneBefore);
    const CRect b = ParentClientRect(m_pPaneAfter);
    // The outer edges of the panes stay fixed and only the edges at the bar move. With the bar at
    // 300 to 306 and the lower pane ending at 500, that pane becomes 194 high. The max with 0
    // prevents negative sizes.
    if (m_bHorizontal) {
        m_pPaneBefore->MoveWindow(a.left, a.top, a.Width(), std::max(0, bar.top - a.top));
        m_pPaneAfter->MoveWindow(b.left, bar.bottom, b.Width(), std::max(0, b.bottom - bar.bottom));
    } else {
        if (a.right != bar.left)
            m_pPaneBefore->MoveWindow(a.left, a.top, std::max(0, bar.left - a.left), a.Height());
        if (b.left != bar.right)
            m_pPaneAfter->MoveWindow(bar.right, b.top, std::max(0, b.right - bar.right), b.Height());
    }
    m_pPaneBefore->Invalidate(TRUE);
    m_pPaneAfter->Invalidate(TRUE);
    OnBarMoved();
}

BOOL CSmartSplitterBar::OnSetCursor(CWnd*, UINT, UINT)
{
    SetCursor(m_bHorizontal ? m_hHorzCursor : m_hVertCursor);
    // TRUE ends the cursor handling, so the default cursor does not replace this one.
    return TRUE;
}

void CSmartSplitterBar::DrawGhost(CPoint point, bool eraseLast)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    ClientToScreen(&point);
    // The ghost keeps the size the bar had when pressed; only its top or left edge follows the
    // pointer, without regard to the limits.
    CRect ghost = m_rcPress;
    if (m_bHorizontal)
        ghost.MoveToY(point.y);
    else
        ghost.MoveToX(point.x);
    // Parent client coordinates on the parent's client context: the same
    // pixels as its window coordinates, without depending on a frame.
    parent->ScreenToClient(&ghost);
    m_rcGhost = ghost;

    CClientDC dc(parent);
    // The old ghost must be inverted at exactly the rectangle it was drawn in, which is why the
    // last one is stored. The first call of a drag passes false, as nothing has been drawn yet.
    if (eraseLast)
        InvertGhost(dc, m_rcLastGhost);
    InvertGhost(dc, m_rcGhost);
    m_rcLastGhost = m_rcGhost;
}

void CSmartSplitterBar::OnLButtonDown(UINT, CPoint point)
{
    SetCapture();
    m_bTracking = 1;
    GetWindowRect(&m_rcPress);
    DrawGhost(point, false);
}

void CSmartSplitterBar::OnMouseMove(UINT flags, CPoint point)
{
    if ((flags & MK_LBUTTON) && m_bTracking)
        DrawGhost(point, true);
}

void CSmartSplitterBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_bTracking) {
        // Drawn once more where the last move drew it: the inversion removes it.
        DrawGhost(point, false);
        CWnd* parent = GetParent();
        CPoint screen = point;
        ClientToScreen(&screen);
        // The limit fills both coordinates, so one converted point serves either orientation.
        CPoint lower(m_nLowerLimit, m_nLowerLimit);
        CPoint upper(m_nUpperLimit, m_nUpperLimit);
        if (parent) {
            parent->ClientToScreen(&lower);
            parent->ClientToScreen(&upper);
        }
        CRect r;
        GetWindowRect(&r);
        // The edge is clamped between the limits: with 100 and 500, a pointer at 540 puts it at
        // 500.
        if (m_bHorizontal)
            r.MoveToY(std::min(std::max(screen.y, lower.y), upper.y));
        else
            r.MoveToX(std::min(std::max(screen.x, lower.x), upper.x));
        // A child window is moved in its parent's client coordinates, so the screen rectangle is
        // converted back first.
        if (parent)
            parent->ScreenToClient(&r);
        MoveWindow(&r);
        ReleaseCapture();
        m_bTracking = 0;
        // Must follow MoveWindow, since it reads the bar's actual rectangle to size the panes.
        ApplyPosition();
        if (m_pWndToRepaint)
            m_pWndToRepaint->Invalidate(TRUE);
    }
    DefWindowProc(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
}

void CSmartSplitterBar::OnPaint()
{
    CPaintDC dc(this);
    if (IsRectEmpty(&dc.m_ps.rcPaint))
        return;
    CRect c;
    GetClientRect(&c);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (m_bHorizontal) {
        CRect frame = c;
        // Widened by a pixel on both sides, the frame has its left and right lines clipped away,
        // leaving a highlight on top and a shadow below.
        frame.InflateRect(1, 0);
        dc.Draw3dRect(&frame, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        if (m_pJointPartner && !m_pJointPartner->m_bHorizontal && m_pJointPartner->IsWindow()) {
            CRect partner;
            m_pJointPartner->GetWindowRect(&partner);
            ScreenToClient(&partner);
            // Where a vertical partner meets this bar, the edge line is painted over with the face
            // colour so the two look joined. A partner ending at this bar's top clears the top
            // line, otherwise the bottom one; a 6-pixel partner clears its inner 4 pixels.
            const int y = partner.bottom == c.top ? c.top : c.bottom - 1;
            CRect line(partner.left + 1, y, partner.right - 1, y + 1);
            dc.FillSolidRect(&line, face);
        }
        CRect inner = c;
        // Leaves out the top and bottom rows, which hold the edge lines and the joint.
        inner.DeflateRect(0, 1);
        dc.FillSolidRect(&inner, face);
    } else {
        CRect frame = c;
        // Same as above, turned: the top and bottom lines are clipped and the side lines remain.
        frame.InflateRect(0, 1);
        dc.Draw3dRect(&frame, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        CRect inner = c;
        inner.DeflateRect(1, 0);
        dc.FillSolidRect(&inner, face);
    }
}
