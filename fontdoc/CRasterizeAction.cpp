#include "fontdoc/CRasterizeAction.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "formats/CompositeLimits.h"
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
    uint64_t points = 0;
    if (font)
    {
        mPixelsX = font->GetDimensions().GetPixelSize(true);
        mPixelsY = font->GetDimensions().GetPixelSize(false);
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            if (const CGlyph* glyph = font->GetGlyph(i); glyph && glyph->HasOutline())
                points += static_cast<uint64_t>(std::max(0, glyph->GetOutline()->GetPointCount()));
    }
    mDrawing = std::make_unique<CRasterWork>(FontDrawingBudget(points, std::max(mPixelsX, mPixelsY)),
                                             std::max(mPixelsX, mPixelsY));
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
            const uint32_t level = 255 - (rendered.GetPixel(x, y) & 0xFF);
            flat->SetPixel(x, y, 0xFF000000u | level * 0x010101u);
        }
    return flat;
}
} // namespace

int32_t CRasterizeAction::ChangeGlyph(bool)
{
    const int32_t refusedBefore = mDrawing->Refused();
    std::unique_ptr<CPixMap> rendered;
    {
        const StRasterWork charged(*mDrawing);
        rendered.reset(RenderCurrentOutline());
    }
    if (mDrawing->Refused() > refusedBefore)
        mRefused.push_back(static_cast<uint32_t>(std::max(0, mCurrentGlyphNumber)));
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
    const std::string names = GlyphNameList(mRefused, [this](uint32_t g) {
        const CGlyph* glyph = mFont->GetGlyph(static_cast<int32_t>(g));
        return glyph ? glyph->GetName() : std::string();
    });
    ShowMessageBox(0, PastDrawingText(names, true), kStrCaption, kMbIconExclamation);
}
