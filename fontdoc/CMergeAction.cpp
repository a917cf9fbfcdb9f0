/*
 * Blends the glyphs of two open fonts. RunDialog copies the chosen background font and raises the
 * copy to 32 bits per pixel, ProcessAllGlyphs takes the copy's glyphs through ChangeGlyph, which
 * composites each with its foreground match, and BlendFonts fetches the copy and puts it into the
 * document or a new window. The dialog's choices and the two document lists are globals; the
 * action's destructor empties the lists, so the chosen positions have a meaning only while the
 * action lives.
 */
#include "fontdoc/CMergeAction.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFontActionTarget.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontUndo.h"
#include "pixmap/ThresholdSettings.h"

int32_t gBlendMatchBy = 1;
int32_t gBlendMode = 1;
int32_t gBlendBackground = 1;
int32_t gBlendForeground = 1;
int32_t gBlendInto = 1;
int32_t gBlendOpacity = 255;
int32_t gBlendShiftX = 0;
int32_t gBlendShiftY = 0;

void ResetBlendParameters()
{
    gBlendMatchBy = gBlendMode = gBlendBackground = gBlendForeground = gBlendInto = 1;
    gBlendOpacity = 255;
    gBlendShiftX = gBlendShiftY = 0;
}

TArray<CFontDocument*>& BlendBackgroundFonts()
{
    static TArray<CFontDocument*> list;
    return list;
}

TArray<CFontDocument*>& BlendForegroundFonts()
{
    static TArray<CFontDocument*> list;
    return list;
}

// Rebuilds the list from nothing. Documents of other types are skipped, so a position in this list
// can differ from the one in AllDocuments. The pointers are borrowed, not owned.
void FillOpenFontList(TArray<CFontDocument*>& list)
{
    if (list.GetCount() > 0)
        list.RemoveItems(list.GetCount(), 1);
    TArray<LDocument*>& all = LDocument::AllDocuments();
    for (int32_t i = 1; i <= all.GetCount(); ++i)
        if (auto* document = dynamic_cast<CFontDocument*>(all[i]))
            list.Append(document);
}

namespace
{
constexpr uint32_t kMatteWhite = 0xFFFFFF;

void Empty(TArray<CFontDocument*>& list)
{
    if (list.GetCount() > 0)
        list.RemoveItems(list.GetCount(), 1);
}

ThresholdSettings HalfLuminosity()
{
    ThresholdSettings settings;
    settings.level = 50;
    settings.mode = kThresholdLuminosity;
    return settings;
}
} // namespace

CMergeAction::CMergeAction(bool detached, CBmpFont* font) : CFontAction(detached, font, kTitle) {}

CMergeAction::~CMergeAction()
{
    Empty(BlendBackgroundFonts());
    Empty(BlendForegroundFonts());
    mWork.SetData(nullptr, 0, 0, 0, 0, 0, false);
    mForegroundWork.SetData(nullptr, 0, 0, 0, 0, 0, false);
}

// Also gives null for a document without a font, so callers can use GetFont() on the result
// without testing it.
CFontDocument* CMergeAction::Chosen(TArray<CFontDocument*>& list, int32_t position)
{
    if (position < 1 || position > list.GetCount())
        return nullptr;
    CFontDocument* document = list[position];
    return document && document->GetFont() ? document : nullptr;
}

// Any setting other than 2 matches by name. A glyph without a Unicode value (0xFFFF) or without a
// name matches nothing; otherwise glyphs lacking one could be paired with each other.
CGlyph* CMergeAction::FindForegroundGlyph(const CGlyph& glyph, CBmpFont& foreground) const
{
    if (gBlendMatchBy == 2)
    {
        const uint16_t code = glyph.GetFirstUnicode();
        return code == 0xFFFF ? nullptr : foreground.GetGlyphs().GetGlyphByUnicode(code);
    }
    const std::string name = glyph.GetName();
    return name.empty() ? nullptr : foreground.GetGlyphByName(name.c_str(), false);
}

void CMergeAction::GetSampleGlyph(CBmpFont* font, CGlyph*& glyph)
{
    // Remembers which font the sample comes from, since ProcessSample needs that font's depth and
    // colour table. It changes below when the background font supplies the sample.
    mSampleFont = font;
    CFontDocument* background = Chosen(BlendBackgroundFonts(), gBlendBackground);
    // The preview draws with the dialog's font: another background font
    // stands in only when its pixels have the same form.
    if (background && background->GetFont() != font && font &&
        background->GetFont()->GetDepth() == font->GetDepth())
    {
        CDocFontActionTarget target(background);
        target.ReadSelection();
        glyph = target.GetSampleGlyph();
        mSampleFont = background->GetFont();
        return;
    }
    CFontAction::GetSampleGlyph(font, glyph);
}

void CMergeAction::ProcessSample(CGlyph* glyph)
{
    mPreview = 1;
    CFontDocument* foreground = Chosen(BlendForegroundFonts(), gBlendForeground);
    CBmpFont* source = mSampleFont ? mSampleFont : mFont;
    if (!glyph || !foreground || !source)
        return;
    CGlyph* other = FindForegroundGlyph(*glyph, *foreground->GetFont());
    if (!other)
        return;
    const ThresholdSettings threshold = HalfLuminosity();
    // A depth of 0 is treated as 1 bit per pixel.
    const uint16_t depth = source->GetDepth() ? source->GetDepth() : 1;
    CPixMap own;
    source->SetupPixMap(own);
    CPixMap wide;
    wide.SetDepthFields(32, nullptr);
    CPixMap otherWork;
    foreground->GetFont()->SetupPixMap(otherWork);
    try
    {
        // The blend is done at 32 bits, so a sample of 1 bit goes from 1 to 32, is blended, and
        // returns to 1 through the threshold. A sample already at 32 bits skips both conversions.
        if (depth != 32)
            glyph->ChangeDepth(32, nullptr, false, kMatteWhite, threshold, own);
        glyph->BlendWithGlyph(wide, *other, otherWork, gBlendShiftX, gBlendShiftY, gBlendMode, gBlendOpacity);
        // Back to the font's form, so that the preview can draw it.
        if (depth != 32)
            glyph->ChangeDepth(depth, source->GetColorTable(), false, kMatteWhite, threshold, wide);
    }
    catch (...)
    {
        // The three maps are emptied on this path as well, before the exception goes on to the
        // caller.
        own.SetData(nullptr, 0, 0, 0, 0, 0, false);
        wide.SetData(nullptr, 0, 0, 0, 0, 0, false);
        otherWork.SetData(nullptr, 0, 0, 0, 0, 0, false);
        throw;
    }
    own.SetData(nullptr, 0, 0, 0, 0, 0, false);
    wide.SetData(nullptr, 0, 0, 0, 0, 0, false);
    otherWork.SetData(nullptr, 0, 0, 0, 0, 0, false);
}

bool CMergeAction::RunDialog()
{
    if (!RunNamedDialog("CMergeDialog"))
        return false;
    CFontDocument* background = Chosen(BlendBackgroundFonts(), gBlendBackground);
    if (!background || !Chosen(BlendForegroundFonts(), gBlendForeground))
        return false;
    // The work is done on a copy, so the open background document stays untouched. The copy
    // belongs to no document.
    mCopy = std::make_unique<CBmpFont>(*background->GetFont());
    mCopy->SetDocument(nullptr);
    if (mCopy->GetDepth() < 32)
        mCopy->ChangeColorMode(32, 1, nullptr, false, kMatteWhite);
    // From here on the action's font is the copy, and no document stands behind it.
    mFont = mCopy.get();
    mDocument = nullptr;
    return true;
}

bool CMergeAction::Prepare()
{
    mBlended = 0;
    if (!mCopy)
        return false;
    // Every glyph of the copy, whatever the selection.
    mGlyphTotal = mCopy->GetGlyphCount();
    return true;
}

void CMergeAction::ProcessAllGlyphs()
{
    mProcessedCount = 0;
    mItemCount = mCopy ? mCopy->GetGlyphCount() : 0;
    for (int32_t i = 0; i < mItemCount; ++i)
    {
        mCurrentGlyphNumber = i;
        mCurrentCodePosition = 0;
        mCurrentGlyph = mCopy->GetGlyph(i);
        if (mCurrentGlyph)
            ChangeGlyph(false);
        ++mProcessedCount;
        // A stop leaves the remaining glyphs with the background's pixels only.
        if (mProgress && mProgress->Step())
            break;
    }
}

int32_t CMergeAction::ChangeGlyph(bool)
{
    CFontDocument* foreground = Chosen(BlendForegroundFonts(), gBlendForeground);
    if (!foreground || !mCopy)
        return 0;
    CBmpFont& other = *foreground->GetFont();
    CGlyph* match = FindForegroundGlyph(*mCurrentGlyph, other);
    if (!match)
        return 0;
    // Set as soon as a match exists, even one without a bitmap. TakeBlendedFont therefore returns
    // null after a run in which no glyph found a partner.
    mBlended = 1;
    if (!match->HasBitmap())
        return 0;
    mCopy->SetupPixMap(mWork);
    other.SetupPixMap(mForegroundWork);
    match->GetPixMap(mForegroundWork, false);
    mCurrentGlyph->GetPixMap(mWork, true);
    // The opacity is limited before it is narrowed to 8 bits; without that, 300 would wrap round
    // to 44.
    const bool blended = mWork.BlendWith(mForegroundWork, gBlendMode, gBlendShiftX, gBlendShiftY,
                                         static_cast<uint8_t>(std::clamp<int32_t>(gBlendOpacity, 0, 255)));
    // The glyph keeps the box of both bitmaps, blank margins included; a
    // blend too large to make leaves the glyph as it was.
    mCurrentGlyph->SetBitmap(mWork, false);
    mWork.Clear();
    mForegroundWork.SetData(nullptr, 0, 0, 0, 0, 0, false);
    // Thrown only after both work maps have been cleared, so that the failure leaves no pixels in
    // them.
    if (!blended)
        throw int16_t(2005);
    return 0;
}

// Hands the copy over once: the flag is reset, so a second call gives null. mFont is cleared
// because it points to the font that is leaving.
std::unique_ptr<CBmpFont> CMergeAction::TakeBlendedFont()
{
    if (!mBlended)
        return nullptr;
    mBlended = 0;
    mFont = nullptr;
    return std::move(mCopy);
}

void BlendFonts(CFontDocument& document)
{
    CBmpFont* font = document.GetFont();
    if (!font)
        return;
    // Declared outside the block so that the font outlives the action, whose destructor runs at
    // the closing brace, before any document is changed.
    std::unique_ptr<CBmpFont> blended;
    {
        CMergeAction action(false, font);
        action.Run();
        blended = action.TakeBlendedFont();
    }
    if (!blended)
        return;
    if (gBlendInto == 2)
    {
        // The raw pointer is released to the handler, so this function must not delete the font
        // afterwards.
        CBmpFont* made = blended.release();
        CFontHandler::CreateForFont(made, true);
        return;
    }
    // The undo record has to be made from the font before Copy overwrites its contents.
    document.AddUndoOperation(new CFullFontOperation(font));
    font->Copy(*blended, true);
    blended.reset();
    document.RefreshGlyphIndex(true, true);
    document.SetModified(true);
    // The font is 32 bits per pixel now.
    document.NotifyDepthChanged();
    document.NotifyFontChanged();
}
