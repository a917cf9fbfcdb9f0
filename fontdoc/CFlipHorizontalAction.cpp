/*
 * Mirrors the current glyph through the work pixmap and reports a change even when the glyph is
 * symmetric.
 */
#include "fontdoc/CFlipHorizontalAction.h"

#include "bmpfont/CGlyph.h"

int32_t CFlipHorizontalAction::ChangeGlyph(bool)
{
    mCurrentGlyph->FlipHorizontal(mWork, gApplyToOutlineLayer != 0);
    return 1;
}
