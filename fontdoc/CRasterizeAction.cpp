/*
 * Draws the outline of each visited glyph and stores the picture as that glyph's bitmap. The
 * constructor picks the rasterizer, the pixel size and the drawing budget, and all glyphs of the
 * run share them. ChangeGlyph renders within that budget, adapts the picture to the font's depth
 * and copies it into the glyph. Glyphs the budget refused are gathered in mRefused, which
 * EndGlyphs turns into one message.
 */
#include "fontdoc/CRasterizeAction.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "formats/OutlineFontServices.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/RasterWork.h"

CRasterizeAction::CRasterizeAction(bool detached, CBmpFont* font, int32_t titleId)
    : CFontTransformAction(detached, font, titleId == -1 ? kTitle : titleId)
{
    if (font && font->GetDepth() == 1)
        mRasterizer = std::make_unique<CBlackWhiteRasterizer>();
    else
        mRasterizer = std::make_unique<CGraysRasterizer>(100);
    if (font)
    {
        mPixelsX = font->GetDimensions().GetPixelSize(true);
        mPixelsY = font->GetDimensions().GetPixelSize(false);
    }
    // The budget needs the sizes read above. The larger one counts, so 12 by 16 pixels is budgeted
    // at 16, and a null font leaves 1 with no points.
    const int32_t pixels = std::max(mPixelsX, mPixelsY);
    mDrawing = std::make_unique<CRasterWork>(FontDrawingBudget(font ? OutlinePointCount(*font) : 0, pixels), pixels);
}

CRasterizeAction::~CRasterizeAction() = default;

CPixMap* CRasterizeAction::RenderCurrentOutline()
{
    if (!mCurrentGlyph || !mCurrentGlyph->HasOutline())
        return nullptr;
    const COutlineContour* outline = mCurrentGlyph->GetOrCreateOutline();
    if (!outline || outline->IsEmpty())
        return nullptr;
    return outline->Render(mPixelsX, mPixelsY, 0.0, mRasterizer.get(), true, 0);
}

namespace
{
// The grey rendering as opaque greys over white, for fonts of indexed
// colours (their tables hold no opacity).
std::unique_ptr<CPixMap> OverWhite(const CPixMap& rendered)
{
    const PixRect b = rendered.Bounds();
    auto flat = std::make_unique<CPixMap>(b, 32, nullptr, 0, nullptr, false);
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
        {
            // Coverage 0 gives 255 (white) and 255 gives 0 (black); 64 gives 191, stored as
            // 0xFFBFBFBF.
            const uint32_t level = 255 - (rendered.GetPixel(x, y) & 0xFF);
            flat->SetPixel(x, y, 0xFF000000u | level * 0x010101u);
        }
    return flat;
}
} // namespace

int32_t CRasterizeAction::ChangeGlyph(bool)
{
    std::unique_ptr<CPixMap> rendered;
    // A refused glyph is noted for EndGlyphs, a negative number as 0. Without a picture the glyph
    // keeps its bitmap and 0 is returned.
    if (RefusedWithin(*mDrawing, [&] { rendered.reset(RenderCurrentOutline()); }))
        mRefused.push_back(std::max(0, mCurrentGlyphNumber));
    if (!rendered)
        return 0;
    const int depth = mWork.Depth();
    // A 32-bit font takes the coverage as opacity of black; a 1-bit one the
    // black-and-white rendering as it is.
    if (depth > 1 && depth < 32 && !rendered->IsEmpty())
        rendered = OverWhite(*rendered);
    mCurrentGlyph->CopyBitmapFrom(mWork, *rendered, 0, 0, nullptr, nullptr, false);
    return 1;
}

void CRasterizeAction::EndGlyphs()
{
    CFontTransformAction::EndGlyphs();
    if (mRefused.empty() || !mFont)
        return;
    ShowMessageBox(0, DescribeOutlinesPastDrawing(*mFont, mRefused, true), kStrCaption, kMbIconExclamation);
}
