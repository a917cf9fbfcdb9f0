/*
 * Passes glyphs on to the base view, ignoring change messages while locked, and fits the window
 * once, at the first glyph other than -1 shown unlocked.
 */
#include "fontviews/CCurrGlyphView.h"

#include "editing/zoom/CZoomScroller.h"

void CCurrGlyphView::ShowGlyph(int32_t glyph, int32_t code, bool force)
{
    SetGlyph(glyph, code, force);
    if (m_locked || !m_fitOnFirstGlyph || glyph == -1)
        return;
    m_fitOnFirstGlyph = 0;
    if (CZoomScroller* scroller = GetScroller())
        scroller->FitToWindow();
}

void CCurrGlyphView::OnCurrentGlyphChanged(const SCurrentGlyphMsg& record)
{
    if (!m_locked)
        ShowGlyph(record.glyph, record.code, false);
}
