#pragma once
// Removes the Unicode values of the glyphs.
#include <cstdint>

#include "fontdoc/CFontInfoAction.h"

class CClearUnicodeAction : public CFontInfoAction
{
public:
    CClearUnicodeAction(bool detached, CBmpFont* font) : CFontInfoAction(detached, font) {}
    int32_t ChangeGlyph(bool alreadyDone) override;
};
