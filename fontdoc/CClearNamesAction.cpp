/*
 * Clears a visited glyph's name, returning 0 when it has none.
 */
#include "fontdoc/CClearNamesAction.h"

#include "bmpfont/CGlyph.h"

int32_t CClearNamesAction::ChangeGlyph(bool)
{
    if (!mCurrentGlyph->HasName())
        return 0;
    mCurrentGlyph->ClearName();
    return 1;
}
