#pragma once
// Process-wide parameters of the glyph-name, Unicode and metrics commands.
// Their dialogs write them, the actions read them; they keep their last
// values until the program ends. UI thread only.
#include <cstdint>
#include <string>

// ---- Assign Unicode ----
extern uint16_t gAssignUnicodeStart;  // 0
extern int32_t gAssignUnicodeNames;   // 1 "Assign by new Unicode index", 2 "Clear", 3 "Don't change"

// ---- Generate Names ----
extern int32_t gNamesSource;          // 0 the standard names table, 1 prefix + hexadecimal code point
extern std::string gNamesPrefix;      // "uni"

// ---- Adjust Sidebearings ----
// Modes 1 "Don't change", 2 "Set to", 3 "Increase by", 4 "Decrease by";
// units 1 "Pixels", 2 "Percents". The action fills in the pixel size.
struct SSidebearingsAdjust
{
    int32_t leftMode = 2, leftValue = 1, leftUnit = 1;
    int32_t rightMode = 2, rightValue = 1, rightUnit = 1;
    int32_t pixelSize = 0;
};
extern SSidebearingsAdjust gSidebearingsAdjust;

// ---- Adjust Width ----
extern int32_t gWidthMode;            // 2 "Set to"
extern int32_t gWidthValue;           // 110
extern int32_t gWidthUnit;            // 2 "Percents" (1 pixels, 3 scalable units)
extern int32_t gWidthAlignment;       // 1 "Don't align" (2 left, 3 centre, 4 right)

// ---- Generate Metrics ----
extern int32_t gMetricsWhiteSpace;     // 2 "Medium"; 5 "Custom"
extern int32_t gMetricsShapeInfluence; // 2 "Medium"
extern int32_t gMetricsCustomA;        // 0: custom left space, 1/1000 em
extern int32_t gMetricsCustomB;        // 0: custom right space, 1/1000 em
extern int32_t gMetricsKeepExisting;   // 0 "Never", 1 "If new metrics will differ not more than"
extern int32_t gMetricsKeepPercent;    // 0

constexpr int32_t kMetricsWhiteSpaceCustom = 5;

// Puts every value above back to its start value.
void ResetGlyphInfoParameters();
