/*
 * Supplies font actions with positions to walk: glyph numbers for a bare font, index cells for a
 * document. A walk starts at -1, calls NextPosition until it answers false and looks up each
 * position with GetEntry. The document target's constructor leaves its selection empty, so
 * ReadSelection has to run before a walk over selected cells; Attach calls it and then sets the
 * globals that choose between selection and whole font.
 */
#include "fontdoc/CFontActionTarget.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"

namespace
{
constexpr const char* kTextProcessAllGlyphs = "Do you want to process all glyphs in the font?";

bool HasDrawableBitmap(const CGlyph* glyph) { return glyph && glyph->HasBitmap(); }
} // namespace

// ---------------------------------------------------------------- bare font

CFontActionTarget::CFontActionTarget(CBmpFont* font) : mFont(font), mGlyphCount(font ? font->GetGlyphCount() : 0) {}

void CFontActionTarget::Attach(CFontAction*)
{
    gWholeFontChoiceEnabled = 0;
    gApplyToWholeFont = 1;
}

int32_t CFontActionTarget::GetPositionCount(bool) { return mGlyphCount; }

// In a bare font the position is the glyph number itself, and the slot is 0 for every glyph.
GlyphIndexEx CFontActionTarget::GetEntry(int32_t position) { return GlyphIndexEx{position, 0}; }

int32_t CFontActionTarget::AssignCellIdentity(int32_t, CGlyph&) { return 0; }

bool CFontActionTarget::NextPosition(int32_t& position, bool)
{
    // Three glyphs give 0, 1, 2 and then false. The count dates from construction, so glyphs added
    // later are not visited.
    ++position;
    return position < mGlyphCount;
}

bool CFontActionTarget::ConfirmWholeFont(int32_t, int32_t, int32_t) { return true; }

int32_t CFontActionTarget::FontChanged()
{
    if (mFont)
        mFont->modified = 1;
    return 0;
}

CGlyph* CFontActionTarget::GetSampleGlyph()
{
    if (!mFont || mFont->GetGlyphCount() <= 0)
        return nullptr;
    const int32_t count = mFont->GetGlyphCount();
    for (int32_t i = 0; i < count; ++i)
        if (CGlyph* glyph = mFont->GetGlyph(i); HasDrawableBitmap(glyph))
            return glyph;
    // When no glyph has a bitmap the last one is the sample, so callers must cope with a glyph
    // that draws nothing.
    return mFont->GetGlyph(count - 1);
}

// ---------------------------------------------------------------- document

CDocFontActionTarget::CDocFontActionTarget(CFontDocument* document)
    : CFontActionTarget(document ? document->GetFont() : nullptr), mDocument(document),
      mSelected(CFontIndex::kSelectionSize)
{
    mSelected.Resize(mDocument ? mDocument->GetIndex().GetCount() : 0);
    mSelected.ClearAll();
}

void CDocFontActionTarget::ReadSelection()
{
    const int32_t count = mDocument->GetIndex().GetCount();
    mSelected.Resize(count);
    mSelected.ClearAll();
    bool anyGlyph = false;
    mSelectionReported = mDocument->GetActionSelection(mSelected, anyGlyph) ? 1 : 0;
    // The source may hand over a set of another size: only cells of the index count.
    mSelected.Resize(count);
    mSelectionHoldsGlyph = anyGlyph ? 1 : 0;
}

void CDocFontActionTarget::Attach(CFontAction* action)
{
    ReadSelection();
    // A selection of empty cells counts as none, and the default UsesWholeFont then picks the
    // whole font.
    const bool hasSelection = mSelectionReported && mSelectionHoldsGlyph;
    gWholeFontChoiceEnabled = hasSelection ? 1 : 0;
    gApplyToWholeFont = action && action->UsesWholeFont(hasSelection) ? 1 : 0;
}

int32_t CDocFontActionTarget::GetPositionCount(bool whole)
{
    // The selected count includes cells that show no glyph.
    return whole ? mDocument->GetIndex().GetCount() : mSelected.CountBits();
}

GlyphIndexEx CDocFontActionTarget::GetEntry(int32_t position) { return mDocument->GetIndex().GetEntry(position); }

int32_t CDocFontActionTarget::AssignCellIdentity(int32_t slot, CGlyph& glyph)
{
    CFontIndex& index = mDocument->GetIndex();
    // The slot is assigned in every arrangement, even where the answer is 0.
    index.AssignFromSlot(slot, glyph);
    switch (index.GetMode())
    {
    case kArrangeEncoding:
        return 1;
    case kArrangeUnicodeRange:
    case kArrangeCodePage:
        return 2;
    default:
        return 0;
    }
}

bool CDocFontActionTarget::NextPosition(int32_t& position, bool whole)
{
    if (whole)
    {
        ++position;
        return position < mDocument->GetIndex().GetCount();
    }
    // With cells 3 and 9 selected, calls starting from -1 give 3, then 9, then false.
    const int32_t next = position < 0 ? mSelected.FirstSetBit() : mSelected.NextSetBit(position);
    if (next < 0)
    {
        // The position ends past the last cell, as it does after a walk over the whole font.
        position = mSelected.GetSize();
        return false;
    }
    position = next;
    return true;
}

void CDocFontActionTarget::SetBusy() { mDocument->SetBusy(); }

void CDocFontActionTarget::ClearBusy() { mDocument->ClearBusy(); }

bool CDocFontActionTarget::ConfirmWholeFont(int32_t, int32_t, int32_t)
{
    // A font without glyphs is refused before any question, which ends the run.
    const CBmpFont* font = mDocument->GetFont();
    if (!font || font->GetGlyphCount() <= 0)
        return false;
    // A selection with a glyph needs no question, even if the dialog chose the whole font. The
    // flag dates from the last ReadSelection.
    if (mSelectionHoldsGlyph)
        return true;
    return AnsweredYes(ShowMessageBox(0, kTextProcessAllGlyphs, kStrCaption, kMbYesNo | kMbIconQuestion));
}

int32_t CDocFontActionTarget::FontChanged()
{
    mDocument->OnFontInfoApplied();
    return 0;
}

// Run calls this after the confirmation and before it collects glyphs, so the flush comes ahead of
// any glyph change in the loop.
void CDocFontActionTarget::Begin() { mDocument->NotifyFlush(); }

CGlyph* CDocFontActionTarget::GetSampleGlyph()
{
    // Only the first selected cell is tried. If it is empty or its glyph has no bitmap, the search
    // falls back to the whole font, not to the next selected cell.
    const int32_t first = mSelected.FirstSetBit();
    if (first >= 0)
    {
        const GlyphIndexEx entry = GetEntry(first);
        if (entry.glyph >= 0 && mFont)
            if (CGlyph* glyph = mFont->GetGlyph(entry.glyph); HasDrawableBitmap(glyph))
                return glyph;
    }
    return CFontActionTarget::GetSampleGlyph();
}
