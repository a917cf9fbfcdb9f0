/*
 * Stacks a header strip, a sample view and a bottom bar in one container window and adds a grip
 * that brings a hidden pane back. The constructor links the three children, Create builds their
 * windows and callbacks, and Layout places them on WM_SIZE and on Refresh. While the pane is
 * hidden the bar gives up room at the lower right, so the container paints the grip and handles
 * its mouse messages itself. Requests to the owner go out through std::function members, which are
 * tested before each call.
 */
#include "metrics/CFontSampleViewMM.h"

#include <algorithm>

#include "platform/CDC.h"
#include "platform/GDI.h"

CFontSampleViewMM::CFontSampleViewMM()
{
    m_header.m_pView = &m_view;
    m_view.m_pHeader = &m_header;
    m_view.m_pBottomBar = &m_bottom;
}

CFontSampleViewMM::~CFontSampleViewMM()
{
    // Members are destroyed in reverse order, the bar and then the view before the header.
    // Detaching the document here happens while all three still exist.
    m_view.SetDocument(nullptr);
}

BOOL CFontSampleViewMM::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, "", style | WS_CHILD | WS_CLIPCHILDREN, rect, parent, id))
        return FALSE;
    const CRect none(0, 0, 1, 1);
    // The bar of the font window has no table.
    m_bottom.m_fontWindow = m_fontWindow;
    if (!m_header.Create(nullptr, "", WS_CHILD | WS_VISIBLE, none, this, 1) || !m_view.Create(none, this, 2) ||
        !m_bottom.Create(none, this, 3))
        return FALSE;
    m_bottom.m_fontWindow = m_fontWindow;
    m_bottom.m_pView = &m_view;
    m_bottom.FillPreviewCombo(m_view.SampleLines());
    // The lambdas read the owner's callbacks when they run, so the owner may set them after
    // Create. Without m_paneShown the pane counts as shown.
    m_bottom.m_onTogglePane = [this] {
        if (m_onTogglePane)
            m_onTogglePane();
    };
    m_bottom.m_paneShown = [this] { return m_paneShown ? m_paneShown() : true; };
    m_view.LoadSettings();
    m_view.RebuildHotLines();
    const CRect client = GetClientRect();
    Layout(client.Width(), client.Height());
    return TRUE;
}

void CFontSampleViewMM::Layout(int width, int height)
{
    // WM_SIZE can arrive while Create is still running and the view has no window yet. Create
    // calls Layout itself at its end.
    if (!IsWindow() || !m_view.IsWindow())
        return;
    m_bottom.m_fontWindow = m_fontWindow;
    m_bottom.m_glyphPaneHidden = m_glyphPaneHidden;
    const int header = m_view.m_showHeader ? kSampleHeaderHeight : 0;
    // The header is served first, then the bar, and the view gets the rest. At a height of 10 with
    // the 15 pixel header, bar and view both come out as 0.
    const int bottom = std::min(kSampleBottomHeight, std::max(0, height - header));
    const int viewHeight = std::max(0, height - header - bottom);
    m_header.ShowWindow(header ? SW_SHOW : SW_HIDE);
    if (header)
        m_header.MoveWindow(0, 0, width, header);
    m_view.MoveWindow(0, header, width, viewHeight);
    const int barWidth = std::max(0, width - (m_glyphPaneHidden ? kSampleBottomGripRoom : 0));
    m_bottom.MoveWindow(0, header + viewHeight, barWidth, bottom);
}

void CFontSampleViewMM::Refresh()
{
    const CRect client = GetClientRect();
    Layout(client.Width(), client.Height());
    m_view.Relayout(false);
}

CRect CFontSampleViewMM::GetGripRect() const
{
    if (!m_glyphPaneHidden || !m_bottom.IsWindow())
        return CRect();
    const CRect client = GetClientRect();
    const int bottom = std::min(kSampleBottomHeight, client.Height());
    return CRect(client.right - kSampleBottomGripRoom, client.bottom - bottom, client.right, client.bottom);
}

void CFontSampleViewMM::PaintGrip()
{
    // Built even when there is no grip to draw: its BeginPaint validates the update region,
    // without which WM_PAINT would keep coming.
    CPaintDC dc(this);
    const CRect grip = GetGripRect();
    if (grip.IsRectEmpty())
        return;
    dc.FillSolidRect(&grip, GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&grip, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    const CRect line(grip.left + 2, grip.top + 2, grip.left + 4, grip.bottom - 2);
    dc.Draw3dRect(&line, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

LRESULT CFontSampleViewMM::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
    switch (message)
    {
    case WM_SIZE:
        if (IsWindow())
        {
            const CRect client = GetClientRect();
            Layout(client.Width(), client.Height());
            return 0;
        }
        break;
    case WM_PAINT:
        PaintGrip();
        return 0;
    case WM_LBUTTONDOWN:
        // Dragging the grip shows the hidden pane where it is let go.
        if (GetGripRect().PtInRect(point))
        {
            m_gripDragging = true;
            SetCapture();
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (m_gripDragging)
        {
            m_gripDragging = false;
            if (CWnd::GetCapture() == this)
                ReleaseCapture();
            // Let go within the grip's own width of the right edge, the press counts as a click
            // and shows nothing. A point left of the window is passed on as 0.
            if (point.x < GetClientRect().right - kSampleBottomGripRoom && m_onShowPaneAt)
                m_onShowPaneAt(std::max(0, int(point.x)));
            return 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (GetGripRect().PtInRect(point) && m_onTogglePane)
        {
            m_gripDragging = false;
            m_onTogglePane();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
