/*
 * Ties the draggable metric lines to the sample view and the font document. A line at rest takes
 * its position from the baseline of the caret's line, plus or minus one of the font's dimensions,
 * in font pixels with y downward. The view converts between those and window coordinates, while a
 * finished move goes to the document as a signed change of one metric. The two groups create the
 * lines and supply their colours from the application options.
 */
#include "metrics/CFontSampleViewHotLines.h"

#include "app/AppShell.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "fontdoc/CFontDocument.h"
#include "metrics/CFontSampleView.h"

namespace
{
const CFontDimensions* Dimensions(CFontSampleView* view)
{
    CBmpFont* font = view ? view->Font() : nullptr;
    return font ? &font->GetDimensions() : nullptr;
}

// A COLORREF keeps red in its lowest byte: 0x00FF0000 splits into 0, 0, 255, which is blue.
void SplitColour(int32_t colour, uint8_t rgb[3])
{
    rgb[0] = GetRValue(COLORREF(colour));
    rgb[1] = GetGValue(COLORREF(colour));
    rgb[2] = GetBValue(COLORREF(colour));
}

// Null when there is no application object or it does not implement IAppShell; the groups then use
// their built-in colours.
const SAppOptions* Options()
{
    auto* app = dynamic_cast<IAppShell*>(AfxGetApp());
    return app ? &app->Options() : nullptr;
}
} // namespace

CFS_HotLine::CFS_HotLine(CFontSampleView* view, int16_t legend) : CHotLine(view, legend, 0), m_sampleView(view) {}

int CFS_HotLine::GetZoom() { return m_sampleView->ZoomFactor(); }

void CFS_HotLine::ViewToValue(POINT& point)
{
    point.x = m_sampleView->ViewToFont(point.x, 0);
    point.y = m_sampleView->ViewToFont(point.y, 1);
}

void CFS_HotLine::ValueToView(POINT& point)
{
    point.x = m_sampleView->FontToView(point.x, 0);
    point.y = m_sampleView->FontToView(point.y, 1);
}

void CFS_HotLine::BeginDrag(POINT point, uint16_t keyFlags)
{
    m_sampleView->SnapshotCurrent();
    CHotLine::BeginDrag(point, keyFlags);
}

void CFS_HotLine::EndDrag(POINT point, uint16_t keyFlags)
{
    m_sampleView->ClearSnapshot();
    CHotLine::EndDrag(point, keyFlags);
}

int CFS_HotLine::GetValue() { return IsDragging() ? GetDragValue() : Position(); }

void CFS_HotLine::ApplyMove(int32_t delta, int)
{
    CFontDocument* document = m_sampleView->GetDocument();
    if (delta == 0 || !document || !document->GetFont())
        return;
    // MoveSign turns a downward y change into a change of the metric. Dragging the ascender up 3
    // gives delta -3 and an ascent 3 larger; dragging the descender down 3 gives +3 and a descent
    // 3 larger.
    document->SetFontMetric(MetricKind(), MoveSign() * delta, true);
}

int32_t CFS_GlyphVOriginLine::Position() { return m_sampleView->CaretBaseline(); }

int32_t CFS_GlyphAscenderLine::Position()
{
    const CFontDimensions* d = Dimensions(m_sampleView);
    // Above the baseline means a smaller y: baseline 33 and ascent 12 put the line at 21. Without
    // a font the position is 0.
    return d ? m_sampleView->CaretBaseline() - d->FONT_ASCENT : 0;
}

int32_t CFS_GlyphDescenderLine::Position()
{
    const CFontDimensions* d = Dimensions(m_sampleView);
    return d ? m_sampleView->CaretBaseline() + d->FONT_DESCENT : 0;
}

int32_t CFS_GlyphCapsHeightLine::Position()
{
    const CFontDimensions* d = Dimensions(m_sampleView);
    return d ? m_sampleView->CaretBaseline() - d->CAP_HEIGHT : 0;
}

int32_t CFS_GlyphXHeightLine::Position()
{
    const CFontDimensions* d = Dimensions(m_sampleView);
    return d ? m_sampleView->CaretBaseline() - d->X_HEIGHT : 0;
}

CFSHL_FontMetricsGroup::CFSHL_FontMetricsGroup(CFontSampleView* view) : CHotLinesGroup(view)
{
    Append(new CFS_GlyphAscenderLine(view));
    Append(new CFS_GlyphDescenderLine(view));
    Append(new CFS_GlyphCapsHeightLine(view));
    Append(new CFS_GlyphXHeightLine(view));
}

void CFSHL_FontMetricsGroup::GetColor(uint8_t rgb[3])
{
    const SAppOptions* o = Options();
    SplitColour(o ? o->ColorsAscent : int32_t(RGB(0, 0, 255)), rgb);
}

CFSHL_GlyphMetricsGroup::CFSHL_GlyphMetricsGroup(CFontSampleView* view) : CHotLinesGroup(view)
{
    Append(new CFS_GlyphVOriginLine(view));
}

void CFSHL_GlyphMetricsGroup::GetColor(uint8_t rgb[3])
{
    const SAppOptions* o = Options();
    SplitColour(o ? o->Metrics : int32_t(RGB(255, 0, 0)), rgb);
}
