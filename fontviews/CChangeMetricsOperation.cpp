#include "fontviews/CChangeMetricsOperation.h"

#include "core/LListener.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CGlyphView.h"
#include "fontviews/CZoomViewHotLine.h"

CChangeMetricsOperation::CChangeMetricsOperation(CGlyphView* view, int32_t kind, int32_t value, bool allGlyphs)
    : TOperation<CEditableZoomView>(view), m_view(view), m_kind(kind), m_value(value), m_allGlyphs(allGlyphs ? 1 : 0)
{
    Apply(m_value, true);
}

bool CChangeMetricsOperation::Undo()
{
    Apply(-m_value, false);
    return true;
}

bool CChangeMetricsOperation::Redo()
{
    Apply(m_value, false);
    return true;
}

void CChangeMetricsOperation::Apply(int32_t value, bool first)
{
    if (!m_view)
        return;
    CFontDocument* document = m_view->GetDocument();
    // The view follows the change itself: its listening is suspended so that
    // the document's broadcast does not reload the glyph.
    auto setFontMetric = [&](bool withUndo) {
        if (!document)
            return;
        StListeningStopper stopper(m_view);
        document->SetFontMetric(m_kind, value, withUndo);
    };
    auto followLocally = [&] {
        switch (m_kind) {
        case kMetricBaseline: m_view->ShiftOrigin(0, value, true); break;
        case kMetricAdvance: m_view->SetAdvancePosition(m_view->GetAdvancePosition() + value); break;
        case kMetricHOrigin: m_view->ShiftOrigin(-value, 0, true); break;
        default: break;
        }
    };
    if (m_allGlyphs) {
        setFontMetric(first);
        // Undo and redo follow too, so that a later store of the glyph
        // does not write back metrics the font no longer has.
        followLocally();
    } else {
        switch (m_kind) {
        case kMetricBaseline:
        case kMetricAdvance:
        case kMetricHOrigin: followLocally(); break;
        default: setFontMetric(true); break;
        }
        m_view->StoreGlyph();
    }
    m_view->InvalidateClient(1);
}
