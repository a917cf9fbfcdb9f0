// The measuring operations of the font dimensions, which read the owner font.
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"

// Overwrites all three metrics, even ones already set. Leading is a truncated fifth of the line
// height: 11 + 5 gives 3.
void CFontDimensions::MeasureAscentDescent()
{
    if (!owner)
        return;
    FONT_ASCENT = owner->MeasureAscent();
    FONT_DESCENT = owner->MeasureDescent();
    LEADING = (FONT_ASCENT + FONT_DESCENT) * 20 / 100;
}

// Returns the new x-height, or the stored one without an owner.
int32_t CFontDimensions::UpdateAverageWidth()
{
    if (!owner)
        return X_HEIGHT;
    AVERAGE_WIDTH = owner->ComputeAverageWidth();
    CAP_HEIGHT = owner->MeasureCapHeight();
    X_HEIGHT = owner->MeasureXHeight();
    return X_HEIGHT;
}

void CFontDimensions::FillDefaults()
{
    if (!owner)
        return;
    // Only metrics still at zero are measured. A measure left at 0 does no harm, as
    // FillDefaultsFrom ignores it when the metric is set.
    Measures m;
    if (CAP_HEIGHT == 0)
        m.capHeight = owner->MeasureCapHeight();
    if (NORM_SPACE == 0)
        m.spaceWidth = owner->MeasureSpaceWidth();
    if (AVG_CAPITAL_WIDTH == 0)
        m.capitalWidth = owner->MeasureCapitalWidth();
    if (AVG_LOWERCASE_WIDTH == 0)
        m.lowercaseWidth = owner->MeasureLowercaseWidth();
    if (FIGURE_WIDTH == 0)
        m.figureWidth = owner->MeasureFigureWidth();
    FillDefaultsFrom(m);
}
