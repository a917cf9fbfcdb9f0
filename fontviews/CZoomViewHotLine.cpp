/*
 * Turns moves of a metric line into undoable changes of the glyph or font. The base class supplies
 * the drag state, the view converts between screen and image pixels, and each derived line
 * supplies its position, metric kind, sign and snap target. Both a move and a snap to the ink end
 * in MoveBy, the one place where an operation is created. Without a view the methods do nothing or
 * return neutral values.
 */
#include "fontviews/CZoomViewHotLine.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "editing/zoom/CZoomScroller.h"
#include "fontviews/CChangeMetricsOperation.h"
#include "fontviews/CGlyphView.h"
#include "pixmap/CPixMap.h"

CZoomViewHotLine::CZoomViewHotLine(CGlyphView* view, int16_t legendIndex, int32_t vertical)
    : CHotLine(view, legendIndex, vertical), m_glyphView(view)
{
}

int CZoomViewHotLine::GetZoom() { return m_glyphView ? m_glyphView->GetZoom() : 1; }

void CZoomViewHotLine::ViewToValue(POINT& point)
{
    if (!m_glyphView)
        return;
    const PixPoint p = m_glyphView->ViewToImagePoint(PixPoint{point.x, point.y});
    point.x = p.x;
    point.y = p.y;
}

void CZoomViewHotLine::ValueToView(POINT& point)
{
    if (!m_glyphView)
        return;
    const PixPoint p = m_glyphView->ImageToViewPoint(PixPoint{point.x, point.y});
    point.x = p.x;
    point.y = p.y;
}

void CZoomViewHotLine::OnDragEnded()
{
    if (m_glyphView && m_glyphView->GetScroller()) {
        // Both rulers are redrawn, whichever way the line runs.
        m_glyphView->GetScroller()->InvalidateRuler(true);
        m_glyphView->GetScroller()->InvalidateRuler(false);
    }
}

int CZoomViewHotLine::GetValue() { return m_dragging ? m_dragValue : GetPosition(); }

int CZoomViewHotLine::QueryLineFlag(int32_t& out)
{
    out = m_vertical ? 1 : 0;
    return 1;
}

void CZoomViewHotLine::MoveBy(int32_t delta, bool allGlyphs)
{
    if (delta == 0 || !m_glyphView)
        return;
    // ValueForMove turns a pixel move into a metric change. Image rows count downwards, so an
    // ascender line moved by -3 raises the ascent by 3. The operation is handed over to the view's
    // undo list and not deleted here.
    auto* operation = new CChangeMetricsOperation(m_glyphView, GetMetricKind(), ValueForMove(delta), allGlyphs);
    m_glyphView->AddUndoOperation(operation);
    m_glyphView->InvalidateClient(1);
}

void CZoomViewHotLine::SnapToInk(POINT, uint16_t keyFlags)
{
    if (!m_glyphView || !m_glyphView->GetImage())
        return;
    // An image without ink has no edge to snap to, so the line stays where it is.
    PixRect ink;
    if (!m_glyphView->GetImage()->GetContentBounds(ink, 1) || ink.IsEmpty())
        return;
    m_dragValue = SnapTarget(ink);
    // The move is measured from the start of the drag: from 12 to an ink top of 9 gives -3. Ctrl
    // extends the change to all glyphs.
    MoveBy(m_dragValue - m_startValue, IsCtrl(keyFlags) != 0);
}

PixPoint CZoomViewHotLine::Origin() const { return m_glyphView ? m_glyphView->GetGlyphOrigin() : PixPoint{0, 0}; }

namespace
{
const CFontDimensions* DimensionsOf(CGlyphView* view)
{
    const CBmpFont* font = view ? view->GetGlyphFont() : nullptr;
    return font ? &font->GetDimensions() : nullptr;
}
} // namespace

int32_t CZoomViewHotLine::FontAscent() const
{
    const CFontDimensions* d = DimensionsOf(m_glyphView);
    return d ? d->FONT_ASCENT : 0;
}

int32_t CZoomViewHotLine::FontDescent() const
{
    const CFontDimensions* d = DimensionsOf(m_glyphView);
    return d ? d->FONT_DESCENT : 0;
}

int32_t CZoomViewHotLine::FontCapsHeight() const
{
    const CFontDimensions* d = DimensionsOf(m_glyphView);
    return d ? d->CAP_HEIGHT : 0;
}

int32_t CZoomViewHotLine::FontXHeight() const
{
    const CFontDimensions* d = DimensionsOf(m_glyphView);
    return d ? d->X_HEIGHT : 0;
}

int32_t CGlyphDWidthLine::GetPosition() { return m_glyphView ? m_glyphView->GetAdvancePosition() : 0; }

// The baseline asks the image for its row within the ink, and falls back on the bottom of the ink
// when there is no image.
int32_t CGlyphVOriginLine::SnapTarget(const PixRect& ink)
{
    return m_glyphView && m_glyphView->GetImage() ? m_glyphView->GetImage()->FindBaselineRow(ink) : ink.bottom;
}
