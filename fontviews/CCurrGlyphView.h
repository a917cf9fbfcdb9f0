#pragma once
// CCurrGlyphView: the glyph view that follows the document's current glyph.
#include "fontviews/CGlyphView.h"

class CCurrGlyphView : public CGlyphView
{
public:
    CCurrGlyphView() = default;
    ~CCurrGlyphView() override = default;

    // As SetGlyph; unless locked, fits the view to its first glyph.
    void ShowGlyph(int32_t glyph, int32_t code, bool force);
    void OnCurrentGlyphChanged(const SCurrentGlyphMsg& record) override;

    int32_t m_locked = 0;
    int32_t m_fitOnFirstGlyph = 1;
};
