#pragma once
// Fill Outline: paints each selected glyph's outline area over its bitmap in
// the Fill dialog's colour, moved by the dialog's shift.
#include "fontdoc/CRasterizeAction.h"

class CFillContourAction : public CRasterizeAction
{
public:
    CFillContourAction(bool detached, CBmpFont* font);

    bool RunDialog() override;
    int32_t ChangeGlyph(bool alreadyDone) override;
};
