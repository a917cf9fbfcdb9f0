/*
 * Defines the shared settings of the glyph naming, Unicode, width and metrics commands, with their
 * starting values. They are globals, so a value set once stays for later uses until
 * ResetGlyphInfoParameters runs.
 */
#include "fontdoc/GlyphInfoParameters.h"

uint16_t gAssignUnicodeStart = 0;
int32_t gAssignUnicodeNames = 1;
int32_t gNamesSource = 0;
std::string gNamesPrefix = "uni";
SSidebearingsAdjust gSidebearingsAdjust;
int32_t gWidthMode = 2;
int32_t gWidthValue = 110;
int32_t gWidthUnit = 2;
int32_t gWidthAlignment = 1;
int32_t gMetricsWhiteSpace = 2;
int32_t gMetricsShapeInfluence = 2;
int32_t gMetricsCustomA = 0;
int32_t gMetricsCustomB = 0;
int32_t gMetricsKeepExisting = 0;
int32_t gMetricsKeepPercent = 0;

// Repeats the initial values above, so a default that is changed or added there must be changed
// here too.
void ResetGlyphInfoParameters()
{
    gAssignUnicodeStart = 0;
    gAssignUnicodeNames = 1;
    gNamesSource = 0;
    gNamesPrefix = "uni";
    // Assigning a new object brings back the defaults of the struct itself, so they need no second
    // copy here.
    gSidebearingsAdjust = SSidebearingsAdjust();
    gWidthMode = 2;
    gWidthValue = 110;
    gWidthUnit = 2;
    gWidthAlignment = 1;
    gMetricsWhiteSpace = 2;
    gMetricsShapeInfluence = 2;
    gMetricsCustomA = 0;
    gMetricsCustomB = 0;
    gMetricsKeepExisting = 0;
    gMetricsKeepPercent = 0;
}
