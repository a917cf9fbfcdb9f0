// The drawing of a glyph into a cell of the font chart.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapZoom.h"
#include "pixmap/PixRect.h"

namespace
{
constexpr int32_t kOutlineIntensity = 50;
constexpr uint32_t kCacheWhite = 0x00FFFFFF;

// Integer division in C++ cuts toward zero, which already rounds a negative value up, so only the
// non-negative case adds m - 1. With m = 3, 7 gives 3 and -7 gives -2. m must be positive.
int32_t CeilDiv(int32_t value, int32_t m)
{
    return value >= 0 ? (value + m - 1) / m : value / m;
}

// The scale of a cell of height h for a fit box of height d.
int32_t CellScale(int32_t h, int32_t d, bool enlargeSmall, int32_t enlargeLimit)
{
    int32_t s = 1;
    // A positive result multiplies and a negative one divides. For positive sizes, h = 90 and d =
    // 30 give 3, while h = 40 and d = 50 give -100 / 40 = -2, so 50 pixels are drawn as 25. The
    // long long product keeps 2 * d from overflowing.
    if (h != 0 && d != 0 && h != d)
        s = std::abs(h) > std::abs(d) ? h / d : static_cast<int32_t>(-2LL * d / h);
    if (s == 0)
        s = 1;
    // The limit caps enlargement only; a negative, shrinking scale passes through both branches
    // unchanged.
    if (enlargeSmall)
    {
        if (s >= enlargeLimit)
            s = enlargeLimit;
    }
    else if (s > 1)
        s = 1;
    return s;
}

int32_t Scaled(int32_t value, int32_t s)
{
    return s < 0 ? value / -s : value * s;
}

// The outline's coverage as 32-bit pixels of the colour, the coverage as alpha.
std::unique_ptr<CPixMap> ColourCoverage(const CPixMap& coverage, uint32_t colour)
{
    auto out = std::make_unique<CPixMap>(coverage.Bounds(), 32, nullptr, 0, nullptr, false);
    if (out->IsEmpty())
        return nullptr;
    // At least 1, because the maximum divides below. With a maximum of 50, level 25 becomes alpha
    // 25 * 255 / 50 = 127.
    const uint32_t maximum = std::max<uint32_t>(1, coverage.MaxValue());
    const PixRect& b = coverage.Bounds();
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
        {
            const uint32_t level = std::min(coverage.GetPixel(x, y), maximum);
            const uint32_t alpha = level * 255 / maximum;
            out->SetPixel(x, y, (alpha << 24) | (colour & 0xFFFFFF));
        }
    return out;
}

// Whether rows of rowBytes hold width pixels of the depth and the buffer
// holds every row.
bool BitmapHoldsItsRows(uint32_t rowBytes, uint32_t width, uint32_t height, uint32_t depth, uint32_t size)
{
    // The products are taken in 64 bits so that large fields cannot wrap and pass the test. Ten
    // 1-bit pixels need rowBytes of at least 2.
    return depth != 0 && uint64_t(rowBytes) * 8 >= uint64_t(width) * depth &&
           uint64_t(rowBytes) * height <= size;
}

void Draw(const CPixMap& picture, CPixMap& target, int32_t zoom, const PixRect& rect, const PixRect& cell,
          const uint32_t* pattern)
{
    const int32_t origin[2] = {picture.Bounds().left, picture.Bounds().top};
    ZoomCompositeIntoDIB(picture, target, origin, zoom, rect, cell, pattern);
}
} // namespace

// Picks a scale, gets a picture from the bitmap or else the outline, centres it and draws it
// clipped to the cell. The scale is returned on each exit, even when nothing is drawn; baselineY
// is written only once a picture exists.
int32_t CGlyph::DrawInCell(CPixMap& target, const PixRect& cell, CPixMap& work, int32_t pixelSize,
                           bool enlargeSmall, int32_t enlargeLimit, const uint32_t* outlineColour,
                           const uint32_t* pattern, int32_t* baselineY)
{
    // The options are percentages of the pixel size: 80 and -20 at 20 pixels give asc = 16 and a
    // fit box of 16 + 4 = 20.
    int32_t asc = FontFitAscenderOption() * pixelSize / 100;
    int32_t d = asc - FontFitDescenderOption() * pixelSize / 100;
    const int32_t h = cell.Height();
    const int32_t s = CellScale(h, d, enlargeSmall, enlargeLimit);

    // The picture: the bitmap, or the outline rendered at the scaled size.
    const CPixMap* picture = nullptr;
    // This and ownDepth live until the function ends because picture may point at either of them.
    std::unique_ptr<CPixMap> outline;
    CPixMap ownDepth;
    if (HasBitmap())
    {
        // The bitmap is read in the glyph's own depth: a font whose depth
        // changed may still hold glyphs of the old one, whose rows are
        // shorter than the font's depth would make them.
        CPixMap* bits = &work;
        if (mDepth != 0 && mDepth != work.Depth())
        {
            ownDepth.SetDepthFields(mDepth, nullptr);
            bits = &ownDepth;
        }
        if (!BitmapHoldsItsRows(mRowBytes, mWidth, mHeight, uint32_t(bits->Depth()), mBitmapSize))
            return s;
        GetPixMap(*bits, false);
        picture = bits;
    }
    else if (outlineColour && HasOutline())
    {
        const int32_t ppem = Scaled(pixelSize, s);
        if (ppem > 0)
            if (const CPixMap* rendered = mOutline->GetRendered(ppem, kOutlineIntensity); rendered && !rendered->IsEmpty())
                outline = ColourCoverage(*rendered, *outlineColour);
        if (!outline)
            return s;
        // The outline is rendered at its final size, so asc must be scaled before rect is built; a
        // bitmap's asc is scaled together with its rect further down.
        asc = Scaled(asc, s);
        picture = outline.get();
    }
    if (!picture)
        return s;

    const PixRect& pb = picture->Bounds();
    // Moves the box from baseline coordinates to fit-box coordinates: a top of -12 with asc = 16
    // becomes 4.
    PixRect rect{0, pb.top + asc, pb.Width(), pb.bottom + asc};
    if (s != 1)
    {
        if (!outline)
        {
            if (s < 0)
            {
                const int32_t m = -s;
                rect.left /= m;
                rect.top /= m;
                // Sizes round up so that a thin glyph keeps at least one pixel: 5 pixels at m = 2
                // give 3, and 1 gives 1.
                rect.right = rect.left + CeilDiv(pb.Width(), m);
                rect.bottom = rect.top + CeilDiv(pb.Height(), m);
                asc /= m;
            }
            else
            {
                rect = {rect.left * s, rect.top * s, rect.right * s, rect.bottom * s};
                asc *= s;
            }
        }
        d = Scaled(d, s);
    }

    // Centred: horizontally by the picture, vertically by the fit box.
    const int32_t dx = cell.left + (cell.Width() - rect.Width()) / 2;
    const int32_t dy = cell.top + (h - d) / 2;
    rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    if (baselineY)
        *baselineY = dy + asc;
    if (rect.IsEmpty())
        return s;
    if (outline)
    {
        Draw(*picture, target, 1, rect, cell, pattern);
        return s;
    }

    const int32_t w = rect.Width(), height = rect.Height();
    // The width is capped so that the row length fits 16 bits. A cache is built only below 0x2000
    // pixels, where the cap changes nothing.
    const uint16_t rowBytes = static_cast<uint16_t>(std::min<int32_t>(w, 0x1FFF) * 4);
    // Only the size is compared, not the position, so the same pixels serve a cell elsewhere in
    // the chart; the new rect places them.
    if (mRenderCache && mRenderCacheRect.right - mRenderCacheRect.left == w &&
        mRenderCacheRect.bottom - mRenderCacheRect.top == height)
    {
        const CPixMap cached(rect, 32, nullptr, rowBytes, mRenderCache, false);
        Draw(cached, target, 1, rect, cell, pattern);
        return s;
    }
    FreeRenderCache();
    // Only a picture that got smaller is cached. One drawn at its own size or enlarged goes
    // straight from the source at the end.
    if ((w < pb.Width() || height < pb.Height()) && w < 0x2000)
    {
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(height);
        auto* pixels = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
        if (!pixels)
            return s;
        std::fill_n(pixels, count, kCacheWhite);
        CPixMap cache(rect, 32, nullptr, rowBytes, pixels, false);
        const int32_t origin[2] = {pb.left, pb.top};
        ZoomPixMapInto(*picture, cache, origin, s, rect);
        // The glyph keeps the malloc buffer from here on, for later calls that need the same width
        // and height.
        mRenderCache = pixels;
        mRenderCacheRect = {rect.left, rect.top, rect.right, rect.bottom};
        Draw(cache, target, 1, rect, cell, pattern);
        return s;
    }
    Draw(*picture, target, s, rect, cell, pattern);
    return s;
}
