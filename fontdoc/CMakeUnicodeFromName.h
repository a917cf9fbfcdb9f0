#pragma once
// Gives each glyph the Unicode value its name stands for.
#include <cstdint>

#include "fontdoc/CFontInfoAction.h"

class CMakeUnicodeFromName : public CFontInfoAction
{
public:
    CMakeUnicodeFromName(bool detached, CBmpFont* font) : CFontInfoAction(detached, font) {}
    int32_t ChangeGlyph(bool alreadyDone) override;
};
