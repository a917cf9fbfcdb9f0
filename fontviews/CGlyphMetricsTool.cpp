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
    // Reached through the editable view: the tool may go with that part of
    // the view, after the glyph view's own part.
    if (CEditableZoomView* view = GetEditView()) {
        view->GetHotLines().SetTool(nullptr);
        view->InvalidateClient(1);
    }
}
