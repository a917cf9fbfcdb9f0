#include "outline/bridge/CRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <memory>
#include <mutex>

#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"


namespace {

// The rasterisers share one library object; one rendering runs at a time.
std::recursive_mutex gRasterMutex;
FT_Library gLibrary = nullptr;

FT_Library Library()
{
    if (gLibrary == nullptr && FT_Init_FreeType(&gLibrary) != 0)
        gLibrary = nullptr;
    return gLibrary;
}

bool RenderableBounds(const PixRect& bounds, int depth)
{
    if (bounds.IsEmpty())
        return false;
    int64_t w = static_cast<int64_t>(bounds.right) - bounds.left;
    int64_t h = static_cast<int64_t>(bounds.bottom) - bounds.top;
    int64_t rowBytes = (w * depth + 15) / 16 * 2;
    return rowBytes < 0x8000 && rowBytes * h <= kMaxRenderBytes;
}

CPixMap* RenderInto(const FT_Outline& outline, const PixRect& bounds, int depth, PixColorTable* table, bool grey)
{
    if (!RenderableBounds(bounds, depth))
        return nullptr;
    std::unique_ptr<CPixMap> pix(new CPixMap(bounds, depth, table, 0, nullptr, false));
    if (pix->Data() == nullptr)
        return nullptr;
    FT_Bitmap bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    bitmap.rows = static_cast<unsigned int>(pix->Height());
    bitmap.width = static_cast<unsigned int>(pix->Width());
    bitmap.pitch = pix->RowBytes();
    bitmap.buffer = pix->Data();
    bitmap.num_grays = grey ? 256 : 0;
    bitmap.pixel_mode = grey ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_MONO;
    std::lock_guard<std::recursive_mutex> lock(gRasterMutex);
    FT_Library library = Library();
    if (library == nullptr)
        return nullptr;
    // FreeType reads the outline only; its record type is not const-correct.
    if (FT_Outline_Get_Bitmap(library, const_cast<FT_Outline*>(&outline), &bitmap) != 0)
        return nullptr;
    return pix.release();
}

} // namespace

void InitOutlineRasterizers()
{
    std::lock_guard<std::recursive_mutex> lock(gRasterMutex);
    Library();
}

void DoneOutlineRasterizers()
{
    std::lock_guard<std::recursive_mutex> lock(gRasterMutex);
    if (gLibrary != nullptr)
        FT_Done_FreeType(gLibrary);
    gLibrary = nullptr;
}

CPixMap* CGraysRasterizer::Render(const FT_Outline_& outline, const PixRect& bounds)
{
    CPixMap* pix = RenderInto(outline, bounds, 8, const_cast<PixColorTable*>(GetAlphaGrayTable()), true);
    if (pix != nullptr && fIntensity != 100) {
        uint8_t* data = pix->Data();
        int64_t n = static_cast<int64_t>(pix->Height()) * pix->RowBytes();
        for (int64_t i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(data[i] * fIntensity / 100);
    }
    return pix;
}

CPixMap* CBlackWhiteRasterizer::Render(const FT_Outline_& outline, const PixRect& bounds)
{
    return RenderInto(outline, bounds, 1, nullptr, false);
}
