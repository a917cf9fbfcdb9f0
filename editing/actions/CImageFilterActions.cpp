// The image actions that change pixel values: adjustments and filters.
#include <cstdint>

#include "editing/actions/CImageActions.h"
#include "editing/actions/ImageActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapBackgroundRemover.h"

namespace {

// Keeps the low 16 bits and reads them as signed, so a value outside the 16-bit range wraps and is
// not clamped: 40000 becomes -25536 and 65537 becomes 1.
int16_t Narrow16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

} // namespace

// Every action of this file passes four zeros and defines only pixel work. The actions that also
// define an ApplyToOutline pass 1 as the second flag, so the flags and the overridden methods have
// to change together.
CImageContrastAction::CImageContrastAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

// The dialog is chosen by its class name and is handed the action itself. Its result goes straight
// back to the caller; zero means that there is nothing to apply.
int CImageContrastAction::RunDialog() { return RunImageActionDialog("CContrastDialog", this); }

void CImageContrastAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The raster library takes the contrast first.
    pixmap->AdjustBrightnessContrast(Narrow16(gContrast), Narrow16(gBrightness), Narrow16(gTransparency));
}

CImageAdjustAction::CImageAdjustAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageAdjustAction::RunDialog() { return RunImageActionDialog("CAdjustDialog", this); }

void CImageAdjustAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The settings are offsets around zero, while the call takes them around 100: a gHue of 0 is
    // passed as 100.0 and one of -25 as 75.0.
    pixmap->AdjustHueSaturation(gHue + 100.0, gSaturation + 100.0, gLightness + 100.0);
}

CImageTresholdAction::CImageTresholdAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageTresholdAction::RunDialog() { return RunImageActionDialog("CTresholdDialog", this); }

void CImageTresholdAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->ApplyThreshold(gThresholdSpec); }

CImageColorizeAction::CImageColorizeAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageColorizeAction::RunDialog()
{
    // A zero from the dialog ends the action here, before the mode is looked at.
    if (!RunImageActionDialog("CColorizeDialog", this))
        return 0;
    // An accepted dialog is not enough: mode 1 can run with no picture, mode 2 needs one. Mode 2
    // with a null gColorizePicture gives 0, as does any other mode.
    return gColorizeMode == 1 || (gColorizeMode == 2 && gColorizePicture) ? 1 : 0;
}

void CImageColorizeAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The conditions of RunDialog are tested again because the second branch dereferences the
    // picture. When neither holds, the pixmap stays as it is. The alignment setting counts from 1
    // and the call from 0, so a setting of 1 is passed as 0.
    if (gColorizeMode == 1)
        pixmap->Colorize(gColorizeNewColor, ColorizeNoiseFlags(), gColorizeAmount, gColorizeAssignBy,
                         gColorizeAssignColor);
    else if (gColorizeMode == 2 && gColorizePicture)
        pixmap->ColorizeWithImage(*gColorizePicture, gColorizeAlignment - 1, 0, gColorizeAssignBy,
                                  gColorizeAssignColor);
}

CImageRemoveBackgroundAction::CImageRemoveBackgroundAction(CImageActionTarget* target)
    : CImageAction(target, 0, 0, 0, 0)
{
    // The remover is built once, from the bitmap that the target holds when the action is made,
    // and then serves each call of ApplyToPixMap. No remover is built without a target, without a
    // bitmap or for an empty one.
    if (target && target->GetPixMap() && !target->GetPixMap()->IsEmpty())
        m_remover = new CPixMapBackgroundRemover(*target->GetPixMap());
}

// The action owns the remover, so no pixmap may keep a pointer to it beyond the action's life.
// Deleting a null pointer does nothing.
CImageRemoveBackgroundAction::~CImageRemoveBackgroundAction() { delete m_remover; }

int CImageRemoveBackgroundAction::RunDialog() { return RunImageActionDialog("CRemoveBackgroundDialog", this); }

void CImageRemoveBackgroundAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The remover keeps the level map of the target's bitmap between previews.
    pixmap->RemoveBackground(gRemoveBackgroundSettings, m_remover);
}

CImageEmbossAction::CImageEmbossAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageEmbossAction::RunDialog() { return RunImageActionDialog("CEmbossDialog", this); }

void CImageEmbossAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The angle setting is in degrees and is multiplied into radians. The height is cut to its low
    // 16 bits and then taken as unsigned, so a height of -1 would arrive as 65535.
    pixmap->Emboss(gEmbossAngle * kImageActionDegrees, static_cast<uint16_t>(Narrow16(gEmbossHeight)),
                   gEmbossAmount);
}

CImageSmartBlurAction::CImageSmartBlurAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageSmartBlurAction::RunDialog() { return RunImageActionDialog("CSmartBlurDialog", this); }

void CImageSmartBlurAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->SmartBlur(gSmartBlurLevel); }

CImageGaussianBlurAction::CImageGaussianBlurAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageGaussianBlurAction::RunDialog() { return RunImageActionDialog("CGaussianBlurDialog", this); }

void CImageGaussianBlurAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The radius setting counts tenths: 25 gives a radius of 2.5.
    pixmap->GaussianBlur(gGaussianRadius * 0.1);
}

CImageSmartDeNoiseAction::CImageSmartDeNoiseAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageSmartDeNoiseAction::RunDialog() { return RunImageActionDialog("CSmartDeNoiseDialog", this); }

void CImageSmartDeNoiseAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    pixmap->SmartDeNoise(gEnhanceLevel, gEnhanceLimit);
}

CImageSquareFilterAction::CImageSquareFilterAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageSquareFilterAction::RunDialog() { return RunImageActionDialog("CSquareFilterDialog", this); }

void CImageSquareFilterAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // Works on a copy, so that putting in this filter's own level does not alter the shared
    // gReduceNoiseSpec. All its other fields are passed on as they are. The area becomes unsigned
    // in the call and so must not be negative.
    ThresholdSettings spec = gReduceNoiseSpec;
    spec.level = gReduceNoiseThreshold;
    pixmap->ReduceNoise(spec, static_cast<uint32_t>(gReduceNoiseArea));
}

CImageMedianFilterAction::CImageMedianFilterAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageMedianFilterAction::RunDialog() { return RunImageActionDialog("CMedianFilterDialog", this); }

void CImageMedianFilterAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // Turns a radius into an odd window width, so that the window has a middle pixel: radius 0
    // gives 1, radius 3 gives 7. The width must fit 16 bits, which holds up to a radius of 32767.
    pixmap->MedianFilter(static_cast<uint16_t>(2 * gMedianRadius + 1));
}

CImageSharpenAction::CImageSharpenAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageSharpenAction::RunDialog() { return RunImageActionDialog("CSharpenDialog", this); }

void CImageSharpenAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->Sharpen(gSharpenLevel); }

CImageSoftenAction::CImageSoftenAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageSoftenAction::RunDialog() { return RunImageActionDialog("CSoftenDialog", this); }

void CImageSoftenAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->Soften(gSoftenLevel); }

CImageCustomFilterAction::CImageCustomFilterAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

int CImageCustomFilterAction::RunDialog() { return RunImageActionDialog("CFilterDialog", this); }

void CImageCustomFilterAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The pixmap is filtered with itself as the source argument, so ApplyCustomFilter has to cope
    // with source and destination being the same bitmap.
    pixmap->ApplyCustomFilter(*pixmap, gCustomFilterKernel, gCustomFilterScale, 3);
}

CImageFindEdgesAction::CImageFindEdgesAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

// This filter has no settings to read, and no RunDialog is defined for it here, unlike the other
// actions of this file.
void CImageFindEdgesAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->FindEdges(); }
