#pragma once
// Removes the names of the glyphs.
#include <cstdint>

#include "fontdoc/CFontInfoAction.h"

class CClearNamesAction : public CFontInfoAction
{
public:
    CClearNamesAction(bool detached, CBmpFont* font) : CFontInfoAction(detached, font) {}
    int32_t ChangeGlyph(bool alreadyDone) override;
};
