#include "metrics/CFontSampleViewMM.h"

#include <algorithm>

CFontSampleViewMM::CFontSampleViewMM()
{
    m_header.m_pView = &m_view;
    m_view.m_pHeader = &m_header;
    m_view.m_pBottomBar = &m_bottom;
}

CFontSampleViewMM::~CFontSampleViewMM()
{
    m_view.SetDocument(nullptr);
}

BOOL CFontSampleViewMM::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, "", style | WS_CHILD | WS_CLIPCHILDREN, rect, parent, id))
        return FALSE;
    const CRect none(0, 0, 1, 1);
    if (!m_header.Create(nullptr, "", WS_CHILD | WS_VISIBLE, none, this, 1) || !m_view.Create(none, this, 2) ||
        !m_bottom.Create(none, this, 3))
        return FALSE;
    m_bottom.m_fontWindow = m_fontWindow;
    m_bottom.m_pView = &m_view;
    m_bottom.FillPreviewCombo(m_view.SampleLines());
    m_bottom.m_onTogglePane = [this] {
        if (m_onTogglePane)
            m_onTogglePane();
    };
    m_view.LoadSettings();
    m_view.RebuildHotLines();
    const CRect client = GetClientRect();
    Layout(client.Width(), client.Height());
    return TRUE;
}

void CFontSampleViewMM::Layout(int width, int height)
{
    if (!IsWindow() || !m_view.IsWindow())
        return;
    m_bottom.m_fontWindow = m_fontWindow;
    m_bottom.m_glyphPaneHidden = m_glyphPaneHidden;
    const int header = m_view.m_showHeader ? kSampleHeaderHeight : 0;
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

LRESULT CFontSampleViewMM::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE && IsWindow())
    {
        const CRect client = GetClientRect();
        Layout(client.Width(), client.Height());
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
