/*
 * Passes the current glyph to Embolden with the shift, work object and outline-layer choice.
 */
#include "fontdoc/CBoldAction.h"

#include "bmpfont/CGlyph.h"
#include "fontdoc/ActionParameters.h"

bool CBoldAction::RunDialog() { return RunNamedDialog("CMakeBoldDialog"); }

int32_t CBoldAction::ChangeGlyph(bool)
{
    mCurrentGlyph->Embolden(gBoldShift, mWork, gApplyToOutlineLayer != 0);
    return 1;
}
