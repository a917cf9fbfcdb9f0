/*
 * Frees the bitmap of a visited glyph; one without a bitmap returns 0 as unchanged.
 */
#include "fontdoc/CClearBitmapAction.h"

#include "bmpfont/CGlyph.h"

CClearBitmapAction::CClearBitmapAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}

int32_t CClearBitmapAction::ChangeGlyph(bool)
{
    if (!mCurrentGlyph->HasBitmap())
        return 0;
    mCurrentGlyph->FreeBitmap();
    return 1;
}
