/*
 * Feeds the import action one glyph for each placement record and remembers the lowest glyph
 * number affected. NextGlyph calls the maker, which calls back into FitOutline once it has filled
 * in the frame. Replacing and appending both report their glyph numbers to mFirstPlaced through
 * NoteFirst.
 */
#include "fontdoc/CPictureImport.h"

#include <memory>

#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "outline/bridge/COutlineContour.h"

CPictureImport::CPictureImport(bool detached, CBmpFont* font, int32_t recordCount, PlacedGlyphMaker maker)
    : CImportAction(detached, font, kImportTitle), mRecordCount(recordCount), mMaker(std::move(maker))
{
}

bool CPictureImport::Prepare()
{
    if (!CImportAction::Prepare())
        return false;
    mItemCount = mRecordCount;
    return true;
}

void CPictureImport::SetPictureOutline(const COutlineContour* outline, int32_t pixelsPerEm)
{
    mOutline = outline;
    mOutlinePixelsPerEm = pixelsPerEm;
}

void CPictureImport::FitOutline(CGlyph& glyph, const SPlacedGlyphFrame& frame) const
{
    if (!mOutline || mOutlinePixelsPerEm <= 0 || mOutline->GetPointCount() == 0)
        return;
    // A cell without a scale keeps the picture's.
    const double scale = frame.scale > 0 ? frame.scale : double(mOutlinePixelsPerEm);
    // A null result leaves the glyph's outline as it was.
    if (COutlineContour* fitted =
            mOutline->FitIntoRect(mOutlinePixelsPerEm, frame.cell, scale, frame.originX, frame.originY, true, 1000))
        glyph.SetOutline(fitted);
}

CGlyph* CPictureImport::NextGlyph()
{
    if (mProcessedCount < 0 || mProcessedCount >= mRecordCount)
        return nullptr;
    SPlacedGlyphFrame frame;
    // The callback refers to the local frame, so the maker must fill that in before calling it and
    // must not keep the callback.
    std::unique_ptr<CGlyph> glyph(
        mMaker(mProcessedCount, mWork, frame, [this, &frame](CGlyph& made) { FitOutline(made, frame); }));
    if (!glyph)
        return nullptr;
    // A record placed at a cell takes that cell's name and code points.
    if (frame.code >= 0 && mDocument && frame.code < mDocument->GetIndex().GetCount())
        LabelFromCell(frame.code, *glyph);
    return glyph.release();
}

namespace
{
void NoteFirst(int32_t& first, int32_t number)
{
    // A negative number means no match and is skipped. Starting from -1, the numbers 7, 3 and 5
    // leave 3.
    if (number >= 0 && (first < 0 || number < first))
        first = number;
}
} // namespace

bool CPictureImport::ReplaceMatchingGlyphs()
{
    // Matches are looked up before the base class replaces anything, while the font still holds
    // the old glyphs under their old names.
    for (const CGlyph* glyph : mNewGlyphs)
        if (glyph)
            NoteFirst(mFirstPlaced, FindExisting(*glyph));
    return CImportAction::ReplaceMatchingGlyphs();
}

void CPictureImport::AddGlyph(CGlyph* glyph)
{
    // Copies of replaced glyphs come last, behind a replaced glyph's lower
    // number: noting them never lowers the first placed one.
    const int32_t count = mFont->GetGlyphCount();
    CImportAction::AddGlyph(glyph);
    // An appended glyph gets the old count as its number, so that is noted only if the font grew.
    if (mFont->GetGlyphCount() > count)
        NoteFirst(mFirstPlaced, count);
}
