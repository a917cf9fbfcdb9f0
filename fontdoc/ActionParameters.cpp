/*
 * Defines the global action parameters with their start values, and ResetActionParameters assigns
 * the same values again. Each start value therefore stands twice, and a change to one place needs
 * the same change in the other. The parameters are plain values except gColorizePicture, an owning
 * pointer that is replaced through SetColorizePicture. Two small helpers turn stored settings into
 * the noise bits and the opaque matte colour.
 */
#include "fontdoc/ActionParameters.h"

#include <algorithm>

#include "pixmap/CPixMap.h"

int32_t gSmartBlurLevel = 50;
int32_t gEnhanceLevel = 700;
int32_t gEnhanceLimit = 8;
int32_t gReduceNoiseThreshold = 50;
// The start values of the settings objects come from their own default construction, here and in
// the reset.
ThresholdSettings gReduceNoiseSpec;
int32_t gReduceNoiseArea = 10;
// In tenths of a pixel, so 50 is a radius of 5.0 pixels.
int32_t gGaussianRadius = 50;
int32_t gMedianRadius = 1;
int32_t gSharpenLevel = 50;
int32_t gSoftenLevel = 50;
ThresholdSettings gThresholdSpec;
int32_t gHue = 0;
int32_t gSaturation = 0;
int32_t gLightness = 0;
int32_t gBrightness = 0;
int32_t gContrast = 0;
int32_t gTransparency = 0;
int32_t gEmbossAngle = 145;
int32_t gEmbossHeight = 2;
int32_t gEmbossAmount = 50;
// The centre weight 4 and the four side weights of 1 add up to 8; the corners do not count.
int16_t gCustomFilterKernel[9] = {0, 1, 0, 1, 4, 1, 0, 1, 0};
int32_t gCustomFilterScale = 0;

int32_t gColorizeMode = 1;
int32_t gColorizeAssignBy = 1;
uint8_t gColorizeAssignColor[3] = {0, 0, 0};
uint8_t gColorizeNewColor[3] = {255, 0, 0};
int32_t gColorizeAddNoise = 0;
// The channel switches start on although noise is off, so turning noise on affects all three
// channels at once.
int32_t gColorizeRed = 1;
int32_t gColorizeGreen = 1;
int32_t gColorizeBlue = 1;
int32_t gColorizeAmount = 10;
int32_t gColorizeAlignment = 3;
CPixMap* gColorizePicture = nullptr;
std::filesystem::path gColorizePicturePath;

BackgroundRemovalSettings gRemoveBackgroundSettings;

uint32_t gScaleWidth = 100;
uint32_t gScaleHeight = 100;
int32_t gScaleProportional = 1;
int32_t gScaleMethod = 1;
int32_t gResampleParameter = 0;
double gSlantAngle = 12.0;
double gRotateAngle = 0.0;
int32_t gBoldShift = 1;
int32_t gShiftX = 1;
int32_t gShiftY = 1;

// The opacity is held both in this colour's alpha and in gFillOpacity, so the two must change
// together.
RGBAColor gFillColor = kOpaqueBlack;
int32_t gFillOpacity = 255;
int32_t gFillShiftX = 0;
int32_t gFillShiftY = 0;

ThresholdSettings gTracePreviewThreshold;
STracingOptions gTracingOptions;

int32_t gImageSizeWidthUnit = 1;
int32_t gImageSizeHeightUnit = 1;
int32_t gImageSizeProportional = 1;
int32_t gImageSizeMethod = 1;
int32_t gImageSizeParameter = 0;
int32_t gImageSizeOutline = 1;

int32_t gCanvasWidthUnit = 1;
int32_t gCanvasHeightUnit = 1;
int32_t gCanvasProportional = 1;
// Row 1, column 1 of a 3 by 3 grid counted from 0: 1 * 3 + 1 = 4.
int32_t gCanvasAnchor = 4;

int32_t gColorModeDepth = 1;
int32_t gColorModeTableIndex = 1;
int32_t gUseDithering = 0;
int32_t gColorModeAdaptive = 0;
int32_t gColorModeQuality = 2;
uint8_t gMatteColor[3] = {255, 255, 255};
ThresholdSettings gColorModeThreshold;

// Takes ownership of picture, so the caller must not delete it afterwards.
void SetColorizePicture(CPixMap* picture, const std::filesystem::path& path)
{
    // Passing the picture already held keeps it alive and changes just the path. Deleting null
    // does nothing, which covers the case of no earlier picture.
    if (picture != gColorizePicture)
        delete gColorizePicture;
    gColorizePicture = picture;
    gColorizePicturePath = path;
}

int32_t ColorizeNoiseFlags()
{
    if (!gColorizeAddNoise)
        return 0;
    // Red and blue on with green off give 1 | 4 = 5; all three give 7.
    return (gColorizeRed ? 1 : 0) | (gColorizeGreen ? 2 : 0) | (gColorizeBlue ? 4 : 0);
}

RGBAColor MatteColorOpaque()
{
    // Make takes the alpha first, so 255 is the opacity and the matte bytes follow as red, green,
    // blue.
    return RGBAColor(RGBAColor::Make(255, gMatteColor[0], gMatteColor[1], gMatteColor[2]));
}

void ResetActionParameters()
{
    gSmartBlurLevel = 50;
    gEnhanceLevel = 700;
    gEnhanceLimit = 8;
    gReduceNoiseThreshold = 50;
    gReduceNoiseSpec = ThresholdSettings();
    gReduceNoiseArea = 10;
    gGaussianRadius = 50;
    gMedianRadius = 1;
    gSharpenLevel = 50;
    gSoftenLevel = 50;
    gThresholdSpec = ThresholdSettings();
    gHue = gSaturation = gLightness = 0;
    gBrightness = gContrast = gTransparency = 0;
    gEmbossAngle = 145;
    gEmbossHeight = 2;
    gEmbossAmount = 50;
    static const int16_t kKernel[9] = {0, 1, 0, 1, 4, 1, 0, 1, 0};
    // An array cannot be assigned as a whole, so the weights are copied from a constant.
    std::copy(kKernel, kKernel + 9, gCustomFilterKernel);
    gCustomFilterScale = 0;

    gColorizeMode = 1;
    gColorizeAssignBy = 1;
    gColorizeAssignColor[0] = gColorizeAssignColor[1] = gColorizeAssignColor[2] = 0;
    gColorizeNewColor[0] = 255;
    gColorizeNewColor[1] = gColorizeNewColor[2] = 0;
    gColorizeAddNoise = 0;
    gColorizeRed = gColorizeGreen = gColorizeBlue = 1;
    gColorizeAmount = 10;
    gColorizeAlignment = 3;
    // Deletes the picture held so far; a pointer copied from gColorizePicture earlier is dangling
    // after this.
    SetColorizePicture(nullptr, {});

    gRemoveBackgroundSettings = BackgroundRemovalSettings();

    gScaleWidth = gScaleHeight = 100;
    gScaleProportional = 1;
    gScaleMethod = 1;
    gResampleParameter = 0;
    gSlantAngle = 12.0;
    gRotateAngle = 0.0;
    gBoldShift = 1;
    gShiftX = gShiftY = 1;

    gFillColor = kOpaqueBlack;
    gFillOpacity = 255;
    gFillShiftX = gFillShiftY = 0;

    gTracePreviewThreshold = ThresholdSettings();
    gTracingOptions = STracingOptions();

    gImageSizeWidthUnit = gImageSizeHeightUnit = 1;
    gImageSizeProportional = 1;
    gImageSizeMethod = 1;
    gImageSizeParameter = 0;
    gImageSizeOutline = 1;

    gCanvasWidthUnit = gCanvasHeightUnit = 1;
    gCanvasProportional = 1;
    gCanvasAnchor = 4;

    gColorModeDepth = 1;
    gColorModeTableIndex = 1;
    gUseDithering = 0;
    gColorModeAdaptive = 0;
    gColorModeQuality = 2;
    gMatteColor[0] = gMatteColor[1] = gMatteColor[2] = 255;
    gColorModeThreshold = ThresholdSettings();
}
