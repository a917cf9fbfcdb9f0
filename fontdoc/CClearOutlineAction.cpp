#include "fontdoc/CClearOutlineAction.h"

#include "bmpfont/CGlyph.h"

CClearOutlineAction::CClearOutlineAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle)
{
}

int32_t CClearOutlineAction::ChangeGlyph(bool)
{
    // A glyph without an outline stays out of the undo record.
    if (!mCurrentGlyph->GetOutline())
        return 0;
    mCurrentGlyph->DeleteOutline();
    return 1;
}
