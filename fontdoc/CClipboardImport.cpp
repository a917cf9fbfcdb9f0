/*
 * Feeds the glyph import from the clipboard's glyph stream. Prepare must succeed first, as it
 * creates the reader and sets the item count; NextGlyph then hands out one glyph per call.
 * CPasteGlyphs also relabels each glyph from a running cell position.
 */
#include "fontdoc/CClipboardImport.h"

#include <vector>

#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "fontdoc/GlyphClipboard.h"

CClipboardImport::CClipboardImport(bool detached, CBmpFont* font) : CImportAction(detached, font, kImportTitle) {}

CClipboardImport::~CClipboardImport() = default;

bool CClipboardImport::ClipboardHasGlyphs()
{
    IGlyphClipboard* clipboard = GetGlyphClipboard();
    return clipboard && clipboard->Has(kGlyphsStreamFormat);
}

bool CClipboardImport::Prepare()
{
    if (!CImportAction::Prepare())
        return false;
    IGlyphClipboard* clipboard = GetGlyphClipboard();
    std::vector<uint8_t> bytes;
    // A clipboard without the format ends quietly; only a stream that cannot be parsed brings up
    // the message.
    if (!clipboard || !clipboard->Has(kGlyphsStreamFormat) || !clipboard->Get(kGlyphsStreamFormat, bytes))
        return false;
    try {
        mReader = std::make_unique<CGlyphStreamReader>(bytes);
    } catch (...) {
        ShowMessageBox(0, kTextDamagedGlyphStream, kStrCaption, kMbIconStop);
        return false;
    }
    mItemCount = mReader->GetCount();
    return true;
}

bool CClipboardImport::ReadGlyphs()
{
    try {
        return CImportAction::ReadGlyphs();
    } catch (...) {
        // One damaged record refuses the whole paste before the font changes.
        DeleteNewGlyphs();
        ShowMessageBox(0, kTextDamagedGlyphStream, kStrCaption, kMbIconStop);
        return false;
    }
}

// Ownership of the glyph passes to the caller.
CGlyph* CClipboardImport::NextGlyph() { return mReader ? mReader->Next(mWork).release() : nullptr; }

CPasteGlyphs::CPasteGlyphs(bool detached, CBmpFont* font, int32_t startPosition)
    : CClipboardImport(detached, font), mNextPosition(startPosition)
{
}

CGlyph* CPasteGlyphs::NextGlyph()
{
    CGlyph* glyph = CClipboardImport::NextGlyph();
    // The position moves on only when the cell gave a label, so a refused cell is tried again for
    // the next glyph. Starting at 65, two labelled glyphs take cells 65 and 66.
    if (glyph && LabelFromCell(mNextPosition, *glyph))
        ++mNextPosition;
    return glyph;
}
