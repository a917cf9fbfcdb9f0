/*
 * Copies the four global width parameters into one spec per glyph and always reports the glyph as
 * changed, whatever AdjustWidth did.
 */
#include "fontdoc/CFontWidthAdjustAction.h"

#include "bmpfont/CGlyph.h"
#include "fontdoc/GlyphInfoParameters.h"

bool CFontWidthAdjustAction::RunDialog() { return RunNamedDialog("CWidthAdjustDialog"); }

int32_t CFontWidthAdjustAction::ChangeGlyph(bool)
{
    CGlyph::SWidthSpec spec;
    spec.mode = gWidthMode;
    spec.value = gWidthValue;
    spec.unit = gWidthUnit;
    spec.alignment = gWidthAlignment;
    mCurrentGlyph->AdjustWidth(spec);
    return 1;
}
