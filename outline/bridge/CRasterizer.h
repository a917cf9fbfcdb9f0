#pragma once
// Outline rasterisers: FreeType's anti-aliased grey scan converter and its
// monochrome one, rendering an outline record into a new CPixMap.
#include <cstdint>

#include "pixmap/PixRect.h"

class CPixMap;
struct FT_Outline_;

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
};

// The largest pixmap a rendering may ask for, in bytes; larger bounds
// render to null.
constexpr int64_t kMaxRenderBytes = int64_t{1} << 26;
