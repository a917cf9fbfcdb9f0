#pragma once
// Process-wide parameters of the image and font actions. The parameter
// dialogs write them, the actions read them; they keep their last values
// until the program ends and are not stored in the settings. UI thread only.
//
// Integers that the actions hand on as 16-bit values (brightness, contrast,
// transparency, emboss height, resample parameters) are kept as int32_t so
// that the dialogs can exchange them with their controls; the actions narrow
// them where they call the raster library.
#include <cstdint>
#include <filesystem>

#include "outline/bridge/STracingOptions.h"
#include "pixmap/BackgroundRemovalSettings.h"
#include "pixmap/RGBAColor.h"
#include "pixmap/ThresholdSettings.h"

class CPixMap;

// ---- filters ----
extern int32_t gSmartBlurLevel;             // 50, 1..1000
extern int32_t gEnhanceLevel;               // 700, 1..1000
extern int32_t gEnhanceLimit;               // 8, the second value of Enhance (no dialog changes it)
extern int32_t gReduceNoiseThreshold;       // 50, 0..100: the level of the Reduce Noise threshold
extern ThresholdSettings gReduceNoiseSpec;  // mode 1, colour black (its level is gReduceNoiseThreshold)
extern int32_t gReduceNoiseArea;            // 10, 1..1000 square pixels
extern int32_t gGaussianRadius;             // 50, 1..200 tenths of a pixel
extern int32_t gMedianRadius;               // 1, 1..5 pixels
extern int32_t gSharpenLevel;               // 50
extern int32_t gSoftenLevel;                // 50
extern ThresholdSettings gThresholdSpec;    // level 50, by 1 "Luminosity", colour black
extern int32_t gHue;                        // 0, -100..100
extern int32_t gSaturation;                 // 0, -100..100
extern int32_t gLightness;                  // 0, -100..100
extern int32_t gBrightness;                 // 0, -100..100
extern int32_t gContrast;                   // 0, -100..100
extern int32_t gTransparency;               // 0, -100..100
extern int32_t gEmbossAngle;                // 145 degrees, 0..360
extern int32_t gEmbossHeight;               // 2 pixels, 1..5
extern int32_t gEmbossAmount;               // 50 percent, 0..100
extern int16_t gCustomFilterKernel[9];      // rows top to bottom: 0 1 0 / 1 4 1 / 0 1 0
extern int32_t gCustomFilterScale;          // 0, -100..100

// ---- Colorize ----
extern int32_t gColorizeMode;               // 1 colour, 2 picture
extern int32_t gColorizeAssignBy;           // 1 luminosity, 2 opacity, 3 colour, 4 transparency
extern uint8_t gColorizeAssignColor[3];     // red, green, blue: 0, 0, 0
extern uint8_t gColorizeNewColor[3];        // red, green, blue: 255, 0, 0
extern int32_t gColorizeAddNoise;           // 0
extern int32_t gColorizeRed;                // 1: noise on the red channel
extern int32_t gColorizeGreen;              // 1
extern int32_t gColorizeBlue;               // 1
extern int32_t gColorizeAmount;             // 10, 0..255
extern int32_t gColorizeAlignment;          // 3 "Top Left" (1..11; the raster library takes 0..10)
extern CPixMap* gColorizePicture;           // none at start; owned here (see SetColorizePicture)
extern std::filesystem::path gColorizePicturePath;

// Replaces the Colorize picture (deleting the old one) and its path.
void SetColorizePicture(CPixMap* picture, const std::filesystem::path& path);

// The noise channel bits of Colorize: 0 unless noise is on, then bit 0 red,
// bit 1 green, bit 2 blue.
int32_t ColorizeNoiseFlags();

// ---- Remove Background ----
// Mode 1 by luminosity (2 by colour), quality 0..7 (the level step bits),
// colour, inverse, low cut 64, high cut 64.
extern BackgroundRemovalSettings gRemoveBackgroundSettings;

// ---- transforms ----
extern uint32_t gScaleWidth;                // 100 percent
extern uint32_t gScaleHeight;               // 100 percent
extern int32_t gScaleProportional;          // 1
extern int32_t gScaleMethod;                // 1..6: "Simple" ... "Blackman" (the raster library takes 0..5)
extern int32_t gResampleParameter;          // 0, -100..100 (16-bit)
extern double gSlantAngle;                  // 12.0 degrees, -36..36 in the dialog
extern double gRotateAngle;                 // 0.0 degrees, -180..180
extern int32_t gBoldShift;                  // 1 pixel, 1..10
extern int32_t gShiftX;                     // 1 pixel
extern int32_t gShiftY;                     // 1 pixel

// ---- outline fill ----
extern RGBAColor gFillColor;                // opaque black; alpha = gFillOpacity
extern int32_t gFillOpacity;                // 255
extern int32_t gFillShiftX;                 // 0 pixels
extern int32_t gFillShiftY;                 // 0 pixels

// ---- tracing ----
extern ThresholdSettings gTracePreviewThreshold; // level 50, by 1
// The Trace Options dialog's copy of the tracer settings (its threshold is
// gTracePreviewThreshold while the dialog is open), kept between dialogs.
extern STracingOptions gTracingOptions;

// ---- Image Size ----
extern int32_t gImageSizeWidthUnit;         // 1 "Pixels", 2 "Percent"
extern int32_t gImageSizeHeightUnit;        // 1
extern int32_t gImageSizeProportional;      // 1
extern int32_t gImageSizeMethod;            // 1..6 like gScaleMethod
extern int32_t gImageSizeParameter;         // 0, -100..100
extern int32_t gImageSizeOutline;           // 1: the dialog's "Apply to outline layer too"

// ---- Canvas Size ----
extern int32_t gCanvasWidthUnit;            // 1
extern int32_t gCanvasHeightUnit;           // 1
extern int32_t gCanvasProportional;         // 1
extern int32_t gCanvasAnchor;               // 4 (centre); 0..8 row by row from the top left

// ---- Color Mode ----
extern int32_t gColorModeDepth;             // 1: the chosen depth
extern int32_t gColorModeTableIndex;        // 1: standard table of the depth (1-based)
extern int32_t gUseDithering;               // 0
extern int32_t gColorModeAdaptive;          // 0: palette made from the image
extern int32_t gColorModeQuality;           // 2: the quantiser parameter (1 poor, 2 normal, 3 fine)
extern uint8_t gMatteColor[3];              // white: where partly transparent pixels are flattened
extern ThresholdSettings gColorModeThreshold; // level 50, by 1

// The matte colour as an opaque RGBAColor.
RGBAColor MatteColorOpaque();

// Puts every value above back to its start value (and drops the Colorize picture).
void ResetActionParameters();
