#include "fontdoc/CFontMetricsAction.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/ActionParameters.h"

bool CFontMetricsAction::RunDialog() { return RunNamedDialog("CShiftGlyphsDialog"); }

int32_t CFontMetricsAction::ChangeGlyph(bool)
{
    // A pixel size of 0 leaves the outline where it is (Offset guards it).
    const double pixelSize = mFont ? mFont->GetDimensions().GetPixelSize(true) : 0.0;
    return mCurrentGlyph->Offset(gShiftX, gShiftY, pixelSize, gApplyToOutlineLayer != 0) ? 1 : 0;
}
