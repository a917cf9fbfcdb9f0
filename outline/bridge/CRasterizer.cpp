/*
 * Renders FreeType outlines into new pixmaps, either as 8-bit coverage or as 1-bit black and
 * white. The grey path lets FreeType draw straight into the pixmap, while the black-and-white path
 * scans a tight box into a separate bit buffer and then copies it into place. Both check the
 * bounds before allocating, charge the work before scan conversion and give back null on failure.
 * They share one FreeType library object, created on first need and used under a common mutex.
 */
#include "outline/bridge/CRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "outline/bridge/RasterWork.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"


namespace {

// The rasterisers share one library object; one rendering runs at a time.
std::recursive_mutex gRasterMutex;
FT_Library gLibrary = nullptr;

// The caller must hold gRasterMutex, as nothing is locked here. A failed start leaves null, so the
// next call tries again.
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
    // Widened to 64 bits before subtracting, so extreme bounds cannot overflow. Rows are counted
    // in whole 16-bit words: 17 pixels at depth 1 take 4 bytes.
    int64_t w = static_cast<int64_t>(bounds.right) - bounds.left;
    int64_t h = static_cast<int64_t>(bounds.bottom) - bounds.top;
    int64_t rowBytes = (w * depth + 15) / 16 * 2;
    return rowBytes < 0x8000 && rowBytes * h <= kMaxRenderBytes;
}

CPixMap* RenderInto(const FT_Outline& outline, const PixRect& bounds, int depth, PixColorTable* table, bool grey)
{
    // Size and work are checked before the pixmap is allocated, so a refused request costs no
    // memory.
    if (!RenderableBounds(bounds, depth) ||
        !ChargeRasterWork(outline, int64_t{bounds.bottom} - bounds.top, int64_t{bounds.right} - bounds.left, grey))
        return nullptr;
    std::unique_ptr<CPixMap> pix(new CPixMap(bounds, depth, table, 0, nullptr, false));
    if (pix->Data() == nullptr)
        return nullptr;
    FT_Bitmap bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    bitmap.rows = static_cast<unsigned int>(pix->Height());
    bitmap.width = static_cast<unsigned int>(pix->Width());
    // A positive pitch tells FreeType that the first row in the buffer is the top one.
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
    // Ownership passes to the caller only here; on the earlier returns the unique_ptr frees the
    // pixmap.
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
    // Back to null, so a second call does nothing and a later rendering creates a new library
    // object.
    gLibrary = nullptr;
}

CPixMap* CGraysRasterizer::Render(const FT_Outline_& outline, const PixRect& bounds)
{
    CPixMap* pix = RenderInto(outline, bounds, 8, const_cast<PixColorTable*>(GetAlphaGrayTable()), true);
    if (pix != nullptr && fIntensity != 100) {
        uint8_t* data = pix->Data();
        int64_t n = static_cast<int64_t>(pix->Height()) * pix->RowBytes();
        // Runs over whole rows, padding included. The division truncates: 255 at 50 percent
        // becomes 127.
        for (int64_t i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(data[i] * fIntensity / 100);
    }
    return pix;
}

SOneBitBox OneBitScanBox(const FT_BBox& cbox, int32_t width, int32_t height)
{
    // The pixel box FreeType gives a monochrome glyph: the control box rounded
    // so that a pixel centre inside it is always included. Scan conversion
    // clipped to that box places dropout pixels as FreeType's own rendering does.
    auto round = [](FT_Pos lo, FT_Pos hi, FT_Pos& first, FT_Pos& last) {
        // Coordinates are in 1/64 pixel, with a pixel's centre at 32. The low side moves up only
        // from a remainder of 33, the high side from 32, so a centre exactly on either edge
        // counts: 32 to 96 gives first 0 and last 2, which is pixels 0 and 1.
        first = (lo >> 6) + (((lo & 63) + 31) >> 6);
        last = (hi >> 6) + (((hi & 63) + 32) >> 6);
        // A box collapsed to nothing grows by a pixel on the side the
        // rounding remainders lean to.
        if (first == last) {
            // For 40 to 60 both sides round to 1. The remainders give 7 - 31 + 28 - 32 = -28, so
            // first drops to 0 and the box becomes pixel 0, where the span lies.
            if ((((lo & 63) + 31) & 63) - 31 + (((hi & 63) + 32) & 63) - 32 < 0)
                --first;
            else
                ++last;
        }
    };
    FT_Pos x0, x1, y0, y1;
    round(cbox.xMin, cbox.xMax, x0, x1);
    round(cbox.yMin, cbox.yMax, y0, y1);
    x0 = std::clamp<FT_Pos>(x0, 0, width);
    // The lower limit is x0, not 0, so a box wholly outside the pixmap ends up with zero width
    // instead of a negative one.
    x1 = std::clamp<FT_Pos>(x1, x0, width);
    y0 = std::clamp<FT_Pos>(y0, 0, height);
    y1 = std::clamp<FT_Pos>(y1, y0, height);
    return SOneBitBox{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                      static_cast<int32_t>(y1 - y0), static_cast<int32_t>((x1 - x0 + 7) / 8)};
}

bool ScanConvertOneBitBox(const FT_Outline_& outline, const SOneBitBox& box, std::vector<uint8_t>& bits)
{
    if (!ChargeRasterWork(outline, box.height, box.width, false))
        return false;
    FT_Bitmap bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    bitmap.rows = static_cast<unsigned int>(box.height);
    bitmap.width = static_cast<unsigned int>(box.width);
    bitmap.pitch = box.rowBytes;
    // Clears the buffer as well as sizing it, since the caller may pass one still holding an
    // earlier rendering.
    bits.assign(static_cast<size_t>(bitmap.pitch) * bitmap.rows, 0);
    bitmap.buffer = bits.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    std::lock_guard<std::recursive_mutex> lock(gRasterMutex);
    FT_Library library = Library();
    if (library == nullptr)
        return false;
    // FreeType reads the outline only; its record type is not const-correct.
    return FT_Outline_Get_Bitmap(library, const_cast<FT_Outline*>(&outline), &bitmap) == 0;
}

bool ScanConvertOneBit(const FT_Outline_& outline, int32_t width, int32_t height, std::vector<uint8_t>& bits,
                       SOneBitBox& box)
{
    FT_BBox cbox;
    FT_Outline_Get_CBox(const_cast<FT_Outline*>(&outline), &cbox);
    box = OneBitScanBox(cbox, width, height);
    // Success without ink: bits is not touched and may hold old data, so callers have to look at
    // the box first.
    if (box.width == 0 || box.height == 0)
        return true;
    FT_Outline& moved = const_cast<FT_Outline&>(outline);
    // Moves the outline so that the box's corner is the origin, 64 units to a pixel. The caller's
    // own points are shifted despite the const, so they must be writable and not in use elsewhere
    // until the second call restores them, which happens on failure too.
    FT_Outline_Translate(&moved, -64 * FT_Pos{box.x}, -64 * FT_Pos{box.y});
    const bool done = ScanConvertOneBitBox(outline, box, bits);
    FT_Outline_Translate(&moved, 64 * FT_Pos{box.x}, 64 * FT_Pos{box.y});
    return done;
}

CPixMap* CBlackWhiteRasterizer::Render(const FT_Outline_& outline, const PixRect& bounds)
{
    if (!RenderableBounds(bounds, 1))
        return nullptr;
    std::unique_ptr<CPixMap> pix(new CPixMap(bounds, 1, nullptr, 0, nullptr, false));
    if (pix->Data() == nullptr)
        return nullptr;
    const int32_t width = pix->Width(), height = pix->Height();
    SOneBitBox box;
    if (!ScanConvertOneBit(outline, width, height, fBits, box))
        return nullptr;
    // Box row 0 is the top of the box, y0 + height - 1 from the bottom of the pixmap.
    uint8_t* data = pix->Data();
    const int32_t rowBytes = pix->RowBytes();
    for (int32_t r = 0; r < box.height; ++r) {
        const uint8_t* from = fBits.data() + static_cast<size_t>(r) * box.rowBytes;
        // Box y counts from the bottom and rows from the top. With height 10, box.y 2 and
        // box.height 3, the box fills rows 5 to 7.
        uint8_t* to = data + static_cast<size_t>(height - box.y - box.height + r) * rowBytes;
        // Copied bit by bit because box.x need not fall on a byte boundary: with box.x 3, column 6
        // goes to bit 9, which is mask 0x40 of byte 1.
        for (int32_t c = 0; c < box.width; ++c)
            if (from[c >> 3] & (0x80 >> (c & 7)))
                to[(box.x + c) >> 3] |= static_cast<uint8_t>(0x80 >> ((box.x + c) & 7));
    }
    return pix.release();
}

// The same bounds test that CBlackWhiteRasterizer::Render makes first. A true result does not
// promise a pixmap, as allocation, the work charge or the scan conversion can still fail.
bool OneBitRenderable(const PixRect& bounds)
{
    return RenderableBounds(bounds, 1);
}
