#include "fontviews/CKVSampleView.h"

#include <algorithm>

#include "core/AppServices.h"
#include "platform/CDC.h"
#include "ui/canvas/CDrawCanvas.h"

BEGIN_MESSAGE_MAP(CKVSampleView, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CKVSampleView::~CKVSampleView() = default;

void CKVSampleView::SetSample(int32_t font, const std::string& text, const int32_t* sizes, int32_t count,
                              bool antialiased)
{
    count = sizes ? std::max(0, count) : 0;
    const std::string kept = text.substr(0, kTextLimit - 1);
    if (!m_dirty)
    {
        const bool same = font == m_font && kept == m_text && antialiased == m_antialiased &&
                          static_cast<size_t>(count) == m_sizes.size() &&
                          std::equal(m_sizes.begin(), m_sizes.end(), sizes);
        if (same)
            return;
        m_dirty = true;
    }
    m_sizes.assign(sizes, sizes + count);
    m_font = font;
    m_text = kept;
    m_antialiased = antialiased;
}

LRESULT CKVSampleView::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (!m_dirty || (m_viewer && !m_viewer->IsReady()))
        return 0;
    m_dirty = false;
    SendProgressMessage(kProgressBeginWait, 0);
    m_wide.clear();
    m_viewer.reset();
    if (m_font >= 0)
    {
        m_wide = Utf8ToUtf16(m_text);
        if (!m_wide.empty())
        {
            auto viewer = std::make_unique<CKeroviaSampleViewer>();
            viewer->SetText(m_wide, m_font, m_antialiased);
            m_viewer = std::move(viewer);
            ++m_rebuilds;
        }
    }
    if (GetSafeHwnd())
        Invalidate(TRUE);
    SendProgressMessage(kProgressEndWait, 0);
    return 0;
}

void CKVSampleView::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    DrawContent(canvas);
    canvas.FlushOffscreen(1);
}

void CKVSampleView::DrawContent(CDrawCanvas& canvas)
{
    CRect r = GetClientRect();
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    canvas.FillSolidRect(r, RGB(255, 255, 255));
    canvas.Draw3DFrame(r);
    r.DeflateRect(4, 4);
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    if (m_viewer && m_viewer->IsReady())
        m_viewer->DrawSamples(canvas, r, m_sizes.data(), static_cast<int32_t>(m_sizes.size()));
}
