#include "metrics/CDlgFontSampleBottom.h"

#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"

BOOL CDlgFontSampleBottom::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CDlgFontSampleBottom::SetMode(int mode)
{
    m_mode = mode;
    if (IsWindow())
        Invalidate(FALSE);
}

void CDlgFontSampleBottom::UpdatePaneButton(bool glyphPaneShown)
{
    m_paneImage = glyphPaneShown ? kGlyphPaneShownImage : kGlyphPaneHiddenImage;
    m_tableChecked = glyphPaneShown;
    if (IsWindow())
        Invalidate(FALSE);
}

bool CDlgFontSampleBottom::OnCommand(UINT id)
{
    if (id == ID_SAMPLE_TABLE)
    {
        if (m_onTogglePane)
            m_onTogglePane();
        return true;
    }
    return CWnd::OnCommand(id);
}

LRESULT CDlgFontSampleBottom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
    {
        CPaintDC dc(this);
        CDrawCanvas canvas;
        canvas.SetPaintStruct(dc.m_ps);
        canvas.BeginOffscreen();
        canvas.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
        canvas.FlushOffscreen(1);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
