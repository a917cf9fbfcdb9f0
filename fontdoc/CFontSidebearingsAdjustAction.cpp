/*
 * Runs the adjust dialog, then packs the shared side bearing settings into a spec for the current
 * glyph.
 */
#include "fontdoc/CFontSidebearingsAdjustAction.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/GlyphInfoParameters.h"

bool CFontSidebearingsAdjustAction::RunDialog() { return RunNamedDialog("CSidebearingsAdjustDialog"); }

int32_t CFontSidebearingsAdjustAction::ChangeGlyph(bool)
{
    // The size is taken from the font each time, so the shared settings hold that of the font
    // being changed; without a font it is 0.
    gSidebearingsAdjust.pixelSize = mFont ? mFont->GetDimensions().GetPixelSize(true) : 0;
    CGlyph::SSidebearingSpec spec;
    spec.leftMode = gSidebearingsAdjust.leftMode;
    spec.leftValue = gSidebearingsAdjust.leftValue;
    spec.leftUnit = gSidebearingsAdjust.leftUnit;
    spec.rightMode = gSidebearingsAdjust.rightMode;
    spec.rightValue = gSidebearingsAdjust.rightValue;
    spec.rightUnit = gSidebearingsAdjust.rightUnit;
    spec.pixelSize = gSidebearingsAdjust.pixelSize;
    mCurrentGlyph->AdjustSidebearings(spec);
    return 1;
}
