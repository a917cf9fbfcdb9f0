/*
 * Turns the current glyph over through the work pixmap and reports a change whatever the result
 * looks like.
 */
#include "fontdoc/CFlipVerticalAction.h"

#include "bmpfont/CGlyph.h"

int32_t CFlipVerticalAction::ChangeGlyph(bool)
{
    mCurrentGlyph->FlipVertical(mWork, gApplyToOutlineLayer != 0);
    return 1;
}
