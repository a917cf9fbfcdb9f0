#pragma once
// Rasterize: each selected glyph with an outline gets the outline's
// rendering at the font's pixel size as its bitmap.
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdoc/CFontTransformAction.h"

class COutlineContour;
class CRasterWork;
class CRasterizer;

class CRasterizeAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50425; // "Rasterize Outline"
    // titleId -1: the action's own title.
    CRasterizeAction(bool detached, CBmpFont* font, int32_t titleId = -1);
    ~CRasterizeAction() override;

    bool EditsOutlines() override { return true; }
    int32_t ChangeGlyph(bool alreadyDone) override;
    // Names the glyphs left as they were because drawing them would cost
    // more than the font's outlines may at its size.
    void EndGlyphs() override;

protected:
    // The outline of the current glyph rendered at the font's size (the
    // caller owns it), or null when the glyph has no outline or nothing
    // renders.
    CPixMap* RenderCurrentOutline();

    // Black and white for 1-bit fonts, 100 grey levels otherwise.
    std::unique_ptr<CRasterizer> mRasterizer;
    int32_t mPixelsX = 1;
    int32_t mPixelsY = 1;
    // The drawing of the run, bounded by what the font's outlines may cost
    // at its size; the glyphs whose pictures it refused.
    std::unique_ptr<CRasterWork> mDrawing;
    std::vector<int32_t> mRefused;
};
