/*
 * Makes one bitmap font per BuildFont call from glyphs that a subclass delivers. ReadFontInfo
 * creates and describes mFont, PreparePixMap readies the drawing surface, and ImportGlyphs then
 * pulls glyphs by index and records in mGlyphMap where each one landed. The steps share mFont,
 * mCount and mProgress, so an override has to leave them as the next step expects.
 */
#include "formats/CFontImporter.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "core/StatusViewer.h"

namespace
{
// The font was announced but never made.
constexpr int32_t kNilPointer = 0x6E696C50; // 'nilP'

struct SWaitCursor
{
    SWaitCursor() { SendProgressMessage(kProgressBeginWait, 0); }
    ~SWaitCursor() { SendProgressMessage(kProgressEndWait, 0); }
};
} // namespace

CFontImporter::CFontImporter(const SFontImportChoice& choice, const char* caption)
    : mChoice(choice), mCaption(caption ? caption : kTextRasterizingGlyphs)
{
}

CFontImporter::~CFontImporter() = default;

bool CFontImporter::ReadFontInfo(int32_t size, int32_t horizontal, int32_t vertical)
{
    mFont = std::make_unique<CBmpFont>();
    SFontNamingInfo& naming = mFont->GetNaming();
    naming.FAMILY_NAME = mChoice.fontName;
    naming.SetUniqueFondId(static_cast<uint16_t>(std::max(0, mChoice.sourceIndex)), nullptr);
    CFontDimensions& dimensions = mFont->GetDimensions();
    // Clamping to 1..32767 keeps the casts to int16_t from wrapping and rules out a zero
    // resolution or size.
    dimensions.SetResolution(static_cast<int16_t>(std::clamp(horizontal, 1, 32767)),
                             static_cast<int16_t>(std::clamp(vertical, 1, 32767)));
    dimensions.SetPointSize(static_cast<int16_t>(std::clamp(size, 1, 32767)), 0);
    mFont->SetDepth(static_cast<uint16_t>(mChoice.depth));
    mFont->SetStandardColorTable(mChoice.palette);
    mFont->UpdateDimensionsFromBounds();
    naming.DEFAULT_CHAR = 0;
    mCount = 0;
    return true;
}

bool CFontImporter::PreparePixMap()
{
    mFont->SetupPixMap(mPixMap);
    return true;
}

// With a known count a null glyph is skipped and its map entry becomes -1. With mCount 0 the first
// null ends the loop instead.
bool CFontImporter::ImportGlyphs()
{
    mCurrent = 0;
    if (mCount > 0 && mCount < 65536)
        mFont->GetGlyphs().Reserve(mFont->GetGlyphCount() + mCount);
    for (;;)
    {
        CGlyph* glyph = ReadGlyph(mCurrent);
        const int32_t at = glyph ? mFont->AppendGlyph(glyph) : -1;
        if (mCurrent >= 0 && static_cast<size_t>(mCurrent) < mGlyphMap.size())
            mGlyphMap[static_cast<size_t>(mCurrent)] = at;
        ++mCurrent;
        if (mCount != 0)
        {
            if (mProgress && mProgress->Step())
            {
                // Glyphs appended so far stay, so a cancelled import can still return a font;
                // IsCancelled tells the two apart.
                mCancelled = true;
                break;
            }
            if (mCurrent >= mCount)
                break;
        }
        else if (!glyph)
            break;
    }
    return mFont->GetGlyphCount() > 0;
}

std::unique_ptr<CBmpFont> CFontImporter::BuildFont(int32_t size)
{
    mFont.reset();
    bool ok = false;
    if (ReadFontInfo(size, mChoice.resolutionX, mChoice.resolutionY))
    {
        // An override of ReadFontInfo that returns true must have created mFont.
        if (!mFont)
            throw kNilPointer;
        SWaitCursor wait;
        if (PreparePixMap())
        {
            const int32_t count = GetGlyphCount();
            mCount = std::max(0, count);
            if (count <= 0)
                ShowMessageBox(0, kTextNoGlyphsToImport, kStrCaption, kMbIconStop);
            else
            {
                mGlyphMap.assign(static_cast<size_t>(count), -1);
                std::string caption = mCaption;
                // Plain text replacement, so a caption without "%d" is used unchanged.
                if (const size_t at = caption.find("%d"); at != std::string::npos)
                    caption.replace(at, 2, std::to_string(mFont->GetDimensions().PIXEL_SIZE));
                mProgress = std::make_unique<StatusViewer>(0, count, caption.c_str());
                BeginGlyphs();
                ok = ImportGlyphs();
                if (ok)
                    AfterGlyphs();
                mProgress.reset();
            }
        }
        // Runs whenever ReadFontInfo succeeded, even if no glyph was imported, but not after an
        // exception.
        Finish();
    }
    if (!ok)
        mFont.reset();
    // The move leaves mFont null, and the caller owns the font.
    return std::move(mFont);
}
