/*
 * Turns a glyph's outline and bitmap separately, by the same angle and about matching pivots: the
 * outline in its em units, the bitmap through the shared canvas. Either layer alone is enough to
 * report a change.
 */
#include "fontdoc/CFreeRotateAction.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/ActionParameters.h"
#include "outline/bridge/COutlineContour.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

bool CFreeRotateAction::RunDialog() { return RunNamedDialog("CRotateDialog"); }

int32_t CFreeRotateAction::ChangeGlyph(bool)
{
    CGlyph* glyph = mCurrentGlyph;
    const double angle = gRotateAngle * kPi / 180.0;
    int32_t changed = 0;
    const int32_t pixelSize = mFont ? mFont->GetDimensions().GetPixelSize(true) : 0;
    // Without a pixel size the outline units cannot be placed against the pixels.
    if (glyph->HasOutline() && gApplyToOutlineLayer && pixelSize > 0)
    {
        COutlineContour* outline = glyph->DetachOutline();
        // Outline units per pixel: 1000 units at pixel size 20 give 50, so a 10-pixel advance puts
        // the pivot at x = 250.
        const double scale = outline->GetUnitsPerEm() / pixelSize;
        outline->Rotate(angle, glyph->GetAdvance() * scale * 0.5, -mCenterY * scale);
        glyph->SetOutline(outline);
        changed = 1;
    }
    if (glyph->HasBitmap() && mCanvas)
    {
        const PixRect kept = mCanvas->Bounds();
        LoadGlyphIntoCanvas(glyph);
        ReleaseWork();
        // Half a pixel comes off because pixels are addressed by index: the middle of a 10-pixel
        // advance is 4.5, between pixels 4 and 5.
        mCanvas->FreeRotate(glyph->GetAdvance() * 0.5 - 0.5, mCenterY - 0.5, angle);
        StoreCanvasInGlyph(glyph);
        mCanvas->ResizeCanvas(kept.left, kept.top, kept.right, kept.bottom, 0, 0);
        changed = 1;
    }
    return changed;
}
