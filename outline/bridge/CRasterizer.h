#pragma once
// Outline rasterisers: FreeType's anti-aliased grey scan converter and its
// monochrome one, rendering an outline record into a new CPixMap.
#include <cstdint>
#include <vector>

#include "pixmap/PixRect.h"

class CPixMap;
struct FT_Outline_;
struct FT_BBox_;

// Start-up and exit of the shared rasteriser state.
void InitOutlineRasterizers();
void DoneOutlineRasterizers();

class CRasterizer
{
public:
    virtual ~CRasterizer() = default;
    // A new pixmap with the given pixel bounds that the caller owns, or null.
    virtual CPixMap* Render(const FT_Outline_& outline, const PixRect& bounds) = 0;
};

// 8-bit coverage with the shared alpha grey table, scaled by an intensity percentage.
class CGraysRasterizer : public CRasterizer
{
public:
    explicit CGraysRasterizer(int32_t intensity = 100) : fIntensity(intensity) {}
    CPixMap* Render(const FT_Outline_& outline, const PixRect& bounds) override;
    int32_t Intensity() const { return fIntensity; }

private:
    int32_t fIntensity;
};

// 1-bit pixmap without a colour table.
class CBlackWhiteRasterizer : public CRasterizer
{
public:
    CPixMap* Render(const FT_Outline_& outline, const PixRect& bounds) override;

private:
    std::vector<uint8_t> fBits; // kept between renderings
};

// The box of pixels the black-and-white scan conversion fills in a pixmap:
// x and y from its bottom-left corner (y up), and the bits' row length.
struct SOneBitBox
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
};

// The scan conversion of CBlackWhiteRasterizer for a pixmap of the size (the
// outline's points already relative to its bottom-left corner): the box it
// fills and its bits, rows from the top, most significant bit leftmost. An
// empty box is no ink. False when the scan converter fails.
bool ScanConvertOneBit(const FT_Outline_& outline, int32_t width, int32_t height, std::vector<uint8_t>& bits,
                       SOneBitBox& box);
// Its two steps: the box for the outline's control box (26.6, relative to
// the pixmap's bottom-left corner), and the box's bits for an outline whose
// points are relative to the box's corner.
SOneBitBox OneBitScanBox(const FT_BBox_& cbox, int32_t width, int32_t height);
bool ScanConvertOneBitBox(const FT_Outline_& outline, const SOneBitBox& box, std::vector<uint8_t>& bits);
// Whether a 1-bit rendering of the pixel bounds may be made.
bool OneBitRenderable(const PixRect& bounds);

// The largest pixmap a rendering may ask for, in bytes; larger bounds
// render to null.
constexpr int64_t kMaxRenderBytes = int64_t{1} << 26;
