/*
 * Passes the scale dialog's settings to each glyph's Scale, which does the work on bitmap and, if
 * gApplyToOutlineLayer is set, outline.
 */
#include "fontdoc/CScaleAction.h"

#include "bmpfont/CGlyph.h"
#include "fontdoc/ActionParameters.h"

bool CScaleAction::RunDialog()
{
    if (!RunNamedDialog("CScaleDialog"))
        return false;
    return !(gScaleWidth == 100 && gScaleHeight == 100);
}

int32_t CScaleAction::ChangeGlyph(bool)
{
    // Percent becomes a factor: 150 gives 1.5, 50 gives 0.5.
    const double sx = static_cast<double>(gScaleWidth) / 100.0;
    const double sy = static_cast<double>(gScaleHeight) / 100.0;
    mCurrentGlyph->Scale(sx, sy, gScaleMethod - 1, static_cast<int16_t>(gResampleParameter), mWork,
                         gApplyToOutlineLayer != 0);
    return 1;
}
