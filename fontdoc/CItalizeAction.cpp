/*
 * Turns the dialog's angle into a slant: RunDialog refuses angles out of range, and ChangeGlyph
 * passes the rest to the glyph in radians.
 */
#include "fontdoc/CItalizeAction.h"

#include <cmath>

#include "bmpfont/CGlyph.h"
#include "fontdoc/ActionParameters.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

bool CItalizeAction::RunDialog()
{
    if (!RunNamedDialog("CItalizeDialog"))
        return false;
    return std::fabs(gSlantAngle) <= kMaxAngle;
}

int32_t CItalizeAction::ChangeGlyph(bool)
{
    mCurrentGlyph->Slant(static_cast<float>(gSlantAngle * kPi / 180.0), mWork, gApplyToOutlineLayer != 0);
    return 1;
}
