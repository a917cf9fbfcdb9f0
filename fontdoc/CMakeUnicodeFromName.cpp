/*
 * Looks up the Unicode value of a glyph's name and makes it the glyph's only value.
 */
#include "fontdoc/CMakeUnicodeFromName.h"

#include "bmpfont/CGlyph.h"
#include "bmpfont/GlyphNames.h"

int32_t CMakeUnicodeFromName::ChangeGlyph(bool alreadyDone)
{
    if (alreadyDone)
        return 0;
    const char* name = mCurrentGlyph->HasName() ? mCurrentGlyph->GetRawName() : "";
    const uint32_t value = UnicodeOfGlyphName(name, true);
    // Results from 0xFFFF up leave the glyph unchanged.
    if (value >= 0xFFFF)
        return 0;
    const SUnicodeList& values = mCurrentGlyph->GetUnicodes();
    // Already exactly this value: no change is reported.
    if (values.GetCount() == 1 && values.values[0] == value)
        return 0;
    mCurrentGlyph->ClearUnicodes();
    mCurrentGlyph->AddUnicode(value);
    return 1;
}
