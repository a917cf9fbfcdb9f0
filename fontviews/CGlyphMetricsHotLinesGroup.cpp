/*
 * Fills three groups of draggable metric lines for a glyph view and answers whether each group
 * shows and in which colour. Each constructor hands its line objects, bound to the same view, to
 * the base group. Visibility is read from the view's flags and colour from the current options at
 * every call, so a toggled flag or a changed option needs no update here.
 */
#include "fontviews/CGlyphMetricsHotLinesGroup.h"

#include "app/SAppOptions.h"
#include "fontviews/CGlyphView.h"
#include "fontviews/CZoomViewHotLine.h"

namespace
{
// Defaults of the line colours ("Colors" "Metrics" and "Ascent").
constexpr uint32_t kDefaultMetricsColor = 0x8C8C8C;
constexpr uint32_t kDefaultAscentColor = 0x808080;

uint32_t MetricsColor()
{
    // With no options record the built-in grey is used, so the groups can be drawn before options
    // exist.
    const SAppOptions* options = SAppOptions::Current();
    return options ? uint32_t(options->Metrics) : kDefaultMetricsColor;
}

uint32_t AscentColor()
{
    const SAppOptions* options = SAppOptions::Current();
    return options ? uint32_t(options->ColorsAscent) : kDefaultAscentColor;
}
} // namespace

void ColorRefToRgb(uint32_t colorRef, uint8_t rgb[3])
{
    // A Win32 colour keeps red in the low byte: 0x0000AF gives 175, 0, 0.
    rgb[0] = uint8_t(colorRef & 0xFF);
    rgb[1] = uint8_t((colorRef >> 8) & 0xFF);
    rgb[2] = uint8_t((colorRef >> 16) & 0xFF);
}

CGlyphMetricsHotLinesGroup::CGlyphMetricsHotLinesGroup(CGlyphView* view) : CHotLinesGroup(view), m_glyphView(view)
{
    Append(new CGlyphDWidthLine(view));
    Append(new CGlyphHOriginLine(view));
}

int CGlyphMetricsHotLinesGroup::IsVisible() { return m_glyphView->m_showGlyphMetrics ? 1 : 0; }

void CGlyphMetricsHotLinesGroup::GetColor(uint8_t rgb[3]) { ColorRefToRgb(MetricsColor(), rgb); }

CGlyphBaselineHotLinesGroup::CGlyphBaselineHotLinesGroup(CGlyphView* view)
    : CHotLinesGroup(view), m_glyphView(view)
{
    Append(new CGlyphVOriginLine(view));
}

int CGlyphBaselineHotLinesGroup::IsVisible() { return m_glyphView->m_showBaseline ? 1 : 0; }

// The baseline shares the colour of the glyph metrics; only the font metrics use the ascent
// colour.
void CGlyphBaselineHotLinesGroup::GetColor(uint8_t rgb[3]) { ColorRefToRgb(MetricsColor(), rgb); }

CFontMetricsHotLinesGroup::CFontMetricsHotLinesGroup(CGlyphView* view) : CHotLinesGroup(view), m_glyphView(view)
{
    Append(new CGlyphAscenderLine(view));
    Append(new CGlyphDescenderLine(view));
    Append(new CGlyphCapsHeightLine(view));
    Append(new CGlyphXHeightLine(view));
}

int CFontMetricsHotLinesGroup::IsVisible() { return m_glyphView->m_showFontMetrics ? 1 : 0; }

void CFontMetricsHotLinesGroup::GetColor(uint8_t rgb[3]) { ColorRefToRgb(AscentColor(), rgb); }
