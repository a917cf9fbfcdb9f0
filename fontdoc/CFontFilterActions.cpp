/*
 * Applies a raster filter to the bitmap of each glyph that the transform base class hands over.
 * The shared base fetches the pixels, gives them a margin if the filter wants one, calls the
 * filter and stores the result; the concrete actions mostly supply a margin and one pixmap call
 * fed from global settings. Undo brackets the run: BeginUndo notes the document's modified state,
 * and if a glyph reports a stop, EndUndo restores the glyphs changed so far instead of keeping an
 * undo step.
 */
#include "fontdoc/CFontFilterActions.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"
#include "pixmap/BackgroundRemovalSettings.h"
#include "pixmap/CPixMap.h"

namespace
{
constexpr double kDegrees = 0.017453292519943295;

// Keeps the low 16 bits and wraps instead of clamping: 40000 becomes -25536.
int16_t Narrow16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }
} // namespace

// ---------------------------------------------------------------- base

CFontFilterAction::CFontFilterAction(bool detached, CBmpFont* font, int32_t titleId, const char* dialogName)
    : CFontTransformAction(detached, font, titleId), mDialogName(dialogName)
{
}

// An action without a dialog name goes ahead as if its dialog had been confirmed.
bool CFontFilterAction::RunDialog() { return mDialogName ? RunNamedDialog(mDialogName) : true; }

// Remembers that the base asked to stop, because EndUndo needs to tell a stopped run from a
// completed one.
bool CFontFilterAction::ProcessGlyph(int32_t glyphNumber, uint16_t codePosition)
{
    const bool goOn = CFontTransformAction::ProcessGlyph(glyphNumber, codePosition);
    if (!goOn)
        mStopped = true;
    return goOn;
}

// Returns 1 if the glyph was filtered and 0 if not. With kInPlace the filter works on the glyph's
// pixels directly and the size stays. Any other margin, 0 included, takes the pixels out and
// stores them again with SetBitmap, so the filter may change the bitmap's size.
int32_t CFontFilterAction::ChangeGlyph(bool)
{
    CGlyph* glyph = mCurrentGlyph;
    if (!glyph || !glyph->HasBitmap())
        return 0;
    const int32_t margin = Margin();
    if (margin == kInPlace)
    {
        glyph->GetPixMap(mWork, false);
        Filter(mWork);
        return 1;
    }
    glyph->GetPixMap(mWork, true);
    if (margin > 0 && !mWork.InflateCanvas(margin, margin))
    {
        // No room for the margin: the glyph gets its pixels back unchanged.
        glyph->SetBitmap(mWork);
        return 0;
    }
    Filter(mWork);
    glyph->SetBitmap(mWork);
    return 1;
}

void CFontFilterAction::BeginUndo()
{
    // Has to be read before any glyph changes, since a rollback puts this value back.
    mWasModified = mDocument && mDocument->IsModified();
    CFontTransformAction::BeginUndo();
}

void CFontFilterAction::EndUndo()
{
    mRolledBack = false;
    if (mStopped && mUndo)
    {
        // Stopped part way: the glyphs changed so far get their old state back.
        CGlyphsImageOperation* record = mUndo;
        // The record is taken away from the action and deleted below, so it never reaches the
        // document's undo list.
        mUndo = nullptr;
        record->Finish();
        // A run stopped before its first recorded glyph has nothing to restore.
        if (record->GetGlyphs().GetCount() > 0)
            record->Undo();
        delete record;
        // The views heard of the restored glyphs; the document's state is as before.
        if (mDocument)
            mDocument->SetModified(mWasModified);
        // No glyph counts as changed after the rollback, and mRolledBack tells it from a run that
        // found nothing to do.
        mChanged = 0;
        mRolledBack = true;
        return;
    }
    CFontTransformAction::EndUndo();
}

// ---------------------------------------------------------------- filters

int32_t CContrastAction::Margin() const { return kInPlace; }
void CContrastAction::Filter(CPixMap& p)
{
    // The raster library takes the contrast first.
    p.AdjustBrightnessContrast(Narrow16(gContrast), Narrow16(gBrightness), Narrow16(gTransparency));
}

int32_t CAdjustAction::Margin() const { return kInPlace; }
// The settings are centred on 0 while the call takes values centred on 100: -100 is passed as 0
// and 20 as 120.
void CAdjustAction::Filter(CPixMap& p) { p.AdjustHueSaturation(gHue + 100.0, gSaturation + 100.0, gLightness + 100.0); }

int32_t CTresholdAction::Margin() const { return kInPlace; }
void CTresholdAction::Filter(CPixMap& p) { p.ApplyThreshold(gThresholdSpec); }

int32_t CRemoveBackgroundAction::Margin() const { return 0; }
void CRemoveBackgroundAction::Filter(CPixMap& p) { p.RemoveBackground(gRemoveBackgroundSettings, nullptr); }

int32_t CEmbossAction::Margin() const { return kInPlace; }
void CEmbossAction::Filter(CPixMap& p)
{
    // The angle is set in degrees and passed in radians, so 90 becomes about 1.571.
    p.Emboss(gEmbossAngle * kDegrees, static_cast<uint16_t>(Narrow16(gEmbossHeight)), gEmbossAmount);
}

int32_t CSmartBlurAction::Margin() const { return 1; }
void CSmartBlurAction::Filter(CPixMap& p) { p.SmartBlur(gSmartBlurLevel); }

// The radius is kept in tenths of a pixel. A setting of 25 blurs with 2.5 and gets a margin of 25
// / 10 + 1 = 3, enough whole pixels to cover the radius.
int32_t CGaussianBlurAction::Margin() const { return gGaussianRadius / 10 + 1; }
void CGaussianBlurAction::Filter(CPixMap& p)
{
    // A radius of 0 has no kernel: the pixels stay.
    if (gGaussianRadius > 0)
        p.GaussianBlur(gGaussianRadius * 0.1);
}

int32_t CSmartDeNoiseAction::Margin() const { return kInPlace; }
void CSmartDeNoiseAction::Filter(CPixMap& p) { p.SmartDeNoise(gEnhanceLevel, gEnhanceLimit); }

int32_t CSquareFilterAction::Margin() const { return kInPlace; }
void CSquareFilterAction::Filter(CPixMap& p)
{
    // A copy takes the separate threshold level, so the shared settings keep their own.
    ThresholdSettings spec = gReduceNoiseSpec;
    spec.level = gReduceNoiseThreshold;
    p.ReduceNoise(spec, static_cast<uint32_t>(gReduceNoiseArea));
}

int32_t CMedianFilterAction::Margin() const { return gMedianRadius; }
// The window is a radius to each side plus the centre pixel: radius 2 gives a window of 5 and a
// margin of 2.
void CMedianFilterAction::Filter(CPixMap& p) { p.MedianFilter(static_cast<uint16_t>(2 * gMedianRadius + 1)); }

int32_t CSharpenAction::Margin() const { return 1; }
void CSharpenAction::Filter(CPixMap& p) { p.Sharpen(gSharpenLevel); }

int32_t CSoftenAction::Margin() const { return 1; }
void CSoftenAction::Filter(CPixMap& p) { p.Soften(gSoftenLevel); }

int32_t CCustomFilterAction::Margin() const { return 1; }
void CCustomFilterAction::Filter(CPixMap& p) { p.ApplyCustomFilter(p, gCustomFilterKernel, gCustomFilterScale, 3); }

int32_t CFindEdgesAction::Margin() const { return 1; }
void CFindEdgesAction::Filter(CPixMap& p) { p.FindEdges(); }

// ---------------------------------------------------------------- invert

int32_t CInvertAction::ChangeGlyph(bool)
{
    // Replaces the whole base step, so no margin or Filter call is involved. The inversion needs
    // the font as well as the glyph.
    if (!mCurrentGlyph || !mCurrentGlyph->HasBitmap() || !mFont)
        return 0;
    mCurrentGlyph->Invert(*mFont, mWork);
    return 1;
}

// ---------------------------------------------------------------- colorize

bool CColorizeAction::Prepare()
{
    CFontFilterAction::Prepare();
    // Refuses to run for picture mode without a picture and for any mode other than 1 and 2, since
    // Filter would do nothing for them.
    return gColorizeMode == 1 || (gColorizeMode == 2 && gColorizePicture);
}

void CColorizeAction::Filter(CPixMap& p)
{
    if (gColorizeMode == 1)
        p.Colorize(gColorizeNewColor, ColorizeNoiseFlags(), gColorizeAmount, gColorizeAssignBy, gColorizeAssignColor);
    else if (gColorizeMode == 2 && gColorizePicture)
        p.ColorizeWithImage(*gColorizePicture, gColorizeAlignment - 1, 0, gColorizeAssignBy, gColorizeAssignColor);
}
