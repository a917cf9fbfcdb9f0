#include "fontdoc/CRotateAction.h"

#include "bmpfont/CGlyph.h"

int32_t CRotateAction::ChangeGlyph(bool)
{
    // The glyph model takes the angle as a 16-bit value.
    mCurrentGlyph->Rotate(static_cast<int16_t>(mAngle), mWork, gApplyToOutlineLayer != 0);
    return 1;
}
