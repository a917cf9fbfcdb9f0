/*
 * Clears a visited glyph's Unicode values, returning 0 when there are none.
 */
#include "fontdoc/CClearUnicodeAction.h"

#include "bmpfont/CGlyph.h"

int32_t CClearUnicodeAction::ChangeGlyph(bool)
{
    if (mCurrentGlyph->GetUnicodes().GetCount() == 0)
        return 0;
    mCurrentGlyph->ClearUnicodes();
    return 1;
}
