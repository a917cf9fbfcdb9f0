/*
 * Runs the generate dialog, then has the current glyph compute its metrics from the shared
 * gMetrics settings, with mWork as the pixmap.
 */
#include "fontdoc/CFontMetricsGenerateAction.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/GlyphInfoParameters.h"

bool CFontMetricsGenerateAction::RunDialog() { return RunNamedDialog("CMetricsGenerateDialog"); }

int32_t CFontMetricsGenerateAction::ChangeGlyph(bool)
{
    if (!mFont)
        return 0;
    const bool custom = gMetricsWhiteSpace == kMetricsWhiteSpaceCustom;
    // With gMetricsKeepExisting off the percentage is 0, whatever gMetricsKeepPercent holds.
    const int32_t keep = gMetricsKeepExisting != 0 ? gMetricsKeepPercent : 0;
    mCurrentGlyph->GenerateMetrics(mWork, *mFont, gMetricsShapeInfluence, gMetricsWhiteSpace, custom ? 1 : 0,
                                   gMetricsCustomA, gMetricsCustomB, keep);
    return 1;
}
