/*
 * Gives the name and Unicode actions their undo record, their finish and unique naming.
 * BeginUniqueNames gathers the names that stay in use. GiveUniqueName adds each name it gives, so
 * glyphs handled later in the run avoid it too.
 */
#include "fontdoc/CFontInfoAction.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontActionTarget.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"

void CFontInfoAction::BeginUndo()
{
    if (mDocument && mFont)
        mDocument->AddUndoOperation(new CGlyphsInfoOperation(mFont, mGlyphSet));
}

int32_t CFontInfoAction::Finish()
{
    if (!mChanged)
        return 0;
    if (mDocument)
        mDocument->RefreshGlyphIndex(false, true);
    return mTarget->FontChanged();
}

void CFontInfoAction::BeginUniqueNames()
{
    mTakenNames.clear();
    if (!mFont)
        return;
    // Glyphs outside the run keep their names; so do glyphs of the run that
    // have no Unicode value (the name actions leave them alone).
    for (int32_t i = 0; i < mFont->GetGlyphCount(); ++i)
    {
        const CGlyph* glyph = mFont->GetGlyph(i);
        if (!glyph || !glyph->HasName())
            continue;
        if (mGlyphSet.TestBit(i) && glyph->GetUnicodes().GetCount() > 0)
            continue;
        mTakenNames.insert(glyph->GetRawName());
    }
}

void CFontInfoAction::GiveUniqueName(const std::string& name)
{
    std::string unique = name;
    // With "A" and "A.1" taken, n reaches 2 and the glyph becomes "A.2". An empty name skips the
    // loop and clears the glyph's name instead.
    for (int32_t n = 1; !unique.empty() && mTakenNames.count(unique); ++n)
        unique = name + "." + std::to_string(n);
    if (unique.empty())
        mCurrentGlyph->ClearName();
    else
    {
        mCurrentGlyph->SetName(unique.c_str());
        mTakenNames.insert(unique);
    }
}
