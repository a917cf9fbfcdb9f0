#include "fontviews/CGlyphMetricsTool.h"

#include "fontviews/CGlyphView.h"

CGlyphMetricsTool::CGlyphMetricsTool(CGlyphView* view, int32_t flags) : CStEditTool(view, flags), m_glyphView(view)
{
    SetToolId(kGlyphMetricsToolId);
    if (m_glyphView) {
        m_glyphView->GetHotLines().SetTool(this);
        m_glyphView->InvalidateClient(1);
    }
}

CGlyphMetricsTool::~CGlyphMetricsTool()
{
    if (m_glyphView) {
        m_glyphView->GetHotLines().SetTool(nullptr);
        m_glyphView->InvalidateClient(1);
    }
}
