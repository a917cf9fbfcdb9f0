/*
 * Gives each visited cell the next code point from a counter that BeginGlyphs must set first. A
 * glyph's first visit replaces its old codes and may rename it; later visits only add a further
 * code.
 */
#include "fontdoc/CAssignUnicodeAction.h"

#include "bmpfont/CGlyph.h"
#include "bmpfont/GlyphNames.h"
#include "fontdoc/GlyphInfoParameters.h"

bool CAssignUnicodeAction::RunDialog() { return RunNamedDialog("CAssignUnicodeDialog"); }

void CAssignUnicodeAction::BeginGlyphs()
{
    mNextCode = gAssignUnicodeStart;
    BeginUniqueNames();
}

int32_t CAssignUnicodeAction::ChangeGlyph(bool alreadyDone)
{
    if (!alreadyDone)
        mCurrentGlyph->ClearUnicodes();
    // Past U+FFFE there is nothing left to give.
    if (mNextCode < 0xFFFF)
        mCurrentGlyph->AddUnicode(mNextCode++);
    if (alreadyDone)
        return 1;
    // Read after the new code is added. With no code left the list is empty, and naming mode 1
    // clears the name as mode 2 does.
    const SUnicodeList& values = mCurrentGlyph->GetUnicodes();
    if (gAssignUnicodeNames == 1 && values.GetCount() > 0)
        GiveUniqueName(StandardGlyphName(values.values[0]));
    else if (gAssignUnicodeNames == 1 || gAssignUnicodeNames == 2)
        mCurrentGlyph->ClearName();
    return 1;
}
