// A glyph drawn into a chart cell (scale from the fit box, centring, the
// render cache, transparency over a pattern), and the subpixel and blending
// transformations checked against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapDIB.h"
#include "pixmap/PixRect.h"

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// A 1-bit block of ink, width x height, standing on the baseline.
CGlyph* Block(int16_t width, int16_t height)
{
    const int16_t rowBytes = static_cast<int16_t>((width + 15) / 16 * 2);
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0);
    for (int16_t r = 0; r < height; ++r)
        for (int16_t x = 0; x < width; ++x)
            rows[static_cast<size_t>(r * rowBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return new CGlyph(SGlyphBox{width, height, 0, 0}, 1, static_cast<uint16_t>(rowBytes), rows.data(),
                      static_cast<uint32_t>(rows.size()), 0);
}

// A 32-bit glyph of the given pixels (rows top first) at the given offsets.
CGlyph* Glyph32(int16_t width, int16_t height, int16_t xOffset, int16_t yOffset, const std::vector<uint32_t>& pixels)
{
    const PixRect bounds{xOffset, -(yOffset + height), xOffset + width, -yOffset};
    CPixMap pm(bounds, 32, nullptr, 0, nullptr, false);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pm.SetPixel(bounds.left + x, bounds.top + y, pixels[static_cast<size_t>(y * width + x)]);
    auto* glyph = new CGlyph(uint16_t(32));
    glyph->SetBitmap(pm);
    return glyph;
}

// The glyph's pixel (x, y) counted from the top-left of its bitmap.
uint32_t PixelOf(CGlyph& glyph, int32_t x, int32_t y)
{
    CPixMap work;
    work.SetDepthFields(glyph.GetDepth(), nullptr);
    glyph.GetPixMap(work, false);
    return work.GetPixel(work.Bounds().left + x, work.Bounds().top + y);
}

struct Cell
{
    explicit Cell(const PixRect& r) : rect(r), target(r, 32, nullptr, 0, nullptr, false)
    {
        std::fill_n(white, kTransparencyPatternSize, kWhite);
        // Opaque white around the glyph, as the chart's area colour.
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                target.SetPixel(x, y, kWhite);
    }
    int32_t Draw(CGlyph& glyph, int32_t pixelSize, bool enlarge, int32_t limit, const uint32_t* pattern = nullptr)
    {
        CPixMap work;
        work.SetDepthFields(glyph.GetDepth(), nullptr);
        return glyph.DrawInCell(target, rect, work, pixelSize, enlarge, limit, nullptr, pattern ? pattern : white,
                                &baseline);
    }
    uint32_t At(int32_t x, int32_t y) const { return target.GetPixel(x, y); }
    PixRect rect;
    CPixMap target;
    uint32_t white[kTransparencyPatternSize];
    int32_t baseline = -1;
};

// The fit box of pixel size 37 with the default 85 and -25: ascent 31, height 40.
constexpr int32_t kPixelSize = 37;

struct ScaleCase
{
    int32_t cellHeight;
    bool enlarge;
    int32_t limit;
    int32_t scale;
};

class CellScale : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(CellScale, FollowsTheFitBoxAndTheEnlargeLimit)
{
    SetFontCellOptions(85, -25);
    const ScaleCase c = GetParam();
    std::unique_ptr<CGlyph> glyph(Block(4, 30));
    Cell cell(PixRect{0, 0, 20, std::max(1, c.cellHeight)});
    cell.rect.bottom = c.cellHeight;
    EXPECT_EQ(cell.Draw(*glyph, kPixelSize, c.enlarge, c.limit), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, CellScale,
                         ::testing::Values(ScaleCase{40, false, 1, 1}, ScaleCase{40, true, 4, 1},
                                           ScaleCase{13, false, 1, -6}, ScaleCase{13, true, 2, -6},
                                           ScaleCase{20, false, 1, -4}, ScaleCase{120, false, 1, 1},
                                           ScaleCase{120, true, 2, 2}, ScaleCase{120, true, 4, 3},
                                           ScaleCase{0, true, 4, 1}));

TEST(CGlyphDrawInCell, ActualSizeIsCentredWithTheFitBoxBaseline)
{
    SetFontCellOptions(85, -25);
    std::unique_ptr<CGlyph> glyph(Block(4, 30));
    Cell cell(PixRect{0, 0, 20, 40});
    ASSERT_EQ(cell.Draw(*glyph, kPixelSize, false, 1), 1);
    // Left (20 - 4) / 2 = 8; the 30 rows end on the baseline at 31.
    EXPECT_EQ(cell.baseline, 31);
    EXPECT_EQ(cell.At(8, 1), kBlack);
    EXPECT_EQ(cell.At(11, 30), kBlack);
    EXPECT_EQ(cell.At(7, 1), kWhite);
    EXPECT_EQ(cell.At(12, 30), kWhite);
    EXPECT_EQ(cell.At(8, 0), kWhite);
    EXPECT_EQ(cell.At(8, 31), kWhite);
}

TEST(CGlyphDrawInCell, FitPercentagesMoveTheBaseline)
{
    SetFontCellOptions(50, -50);
    std::unique_ptr<CGlyph> glyph(Block(4, 10));
    Cell cell(PixRect{0, 0, 20, 40});
    // Ascent 18, fit height 36: the box starts (40 - 36) / 2 = 2 down.
    ASSERT_EQ(cell.Draw(*glyph, kPixelSize, false, 1), 1);
    EXPECT_EQ(cell.baseline, 2 + 18);
    EXPECT_EQ(cell.At(8, 19), kBlack);
    EXPECT_EQ(cell.At(8, 20), kWhite);
    SetFontCellOptions(85, -25);
}

TEST(CGlyphDrawInCell, EnlargedDrawingScalesTheGlyphAndTheBox)
{
    SetFontCellOptions(85, -25);
    std::unique_ptr<CGlyph> glyph(Block(4, 30));
    Cell cell(PixRect{0, 0, 40, 80});
    ASSERT_EQ(cell.Draw(*glyph, kPixelSize, true, 2), 2);
    // 8 x 60 pixels at (40 - 8) / 2 = 16, from row 2 to the baseline at 62.
    EXPECT_EQ(cell.baseline, 62);
    EXPECT_EQ(cell.At(16, 2), kBlack);
    EXPECT_EQ(cell.At(23, 61), kBlack);
    EXPECT_EQ(cell.At(15, 2), kWhite);
    EXPECT_EQ(cell.At(24, 61), kWhite);
    EXPECT_EQ(cell.At(16, 62), kWhite);
}

TEST(CGlyphDrawInCell, ReducedDrawingKeepsARenderCacheUntilTheGlyphChanges)
{
    SetFontCellOptions(85, -25);
    std::unique_ptr<CGlyph> glyph(Block(4, 30));
    Cell cell(PixRect{0, 0, 20, 13});
    ASSERT_EQ(cell.Draw(*glyph, kPixelSize, false, 1), -6);
    // One column of ceil(30 / 6) = 5 rows at x = (20 - 1) / 2 = 9, from row
    // (13 - 6) / 2 = 3; the baseline at 3 + 31 / 6.
    EXPECT_EQ(cell.baseline, 8);
    EXPECT_NE(cell.At(9, 3), kWhite);
    EXPECT_NE(cell.At(9, 7), kWhite);
    EXPECT_EQ(cell.At(9, 8), kWhite);
    EXPECT_EQ(cell.At(8, 3), kWhite);
    EXPECT_EQ(cell.At(10, 3), kWhite);

    // The bits go without the glyph being told: the cached picture shows.
    std::memset(glyph->GetBitmap(), 0, glyph->GetBitmapSize());
    Cell again(PixRect{0, 0, 20, 13});
    again.Draw(*glyph, kPixelSize, false, 1);
    EXPECT_NE(again.At(9, 3), kWhite);

    // A change of the glyph drops the cache.
    glyph->MarkMetricsChanged();
    Cell fresh(PixRect{0, 0, 20, 13});
    fresh.Draw(*glyph, kPixelSize, false, 1);
    EXPECT_EQ(fresh.At(9, 3), kWhite);
}

TEST(CGlyphDrawInCell, TransparentPixelsShowThePattern)
{
    SetFontCellOptions(85, -25);
    std::unique_ptr<CGlyph> glyph(Glyph32(2, 1, 0, 0, {0x80000000, 0x80000000}));
    Cell cell(PixRect{0, 0, 20, 40});
    const uint32_t* checker = GetTransparencyPattern(1, 0, 0, 0, 0);
    ASSERT_NE(checker, nullptr);
    ASSERT_EQ(cell.Draw(*glyph, kPixelSize, false, 1, checker), 1);
    // Row 30, columns 9 and 10: a white square, then a grey one (0xC0):
    // 255 x 127 / 255 and 192 x 127 / 255 (the display ignores alpha).
    EXPECT_EQ(cell.At(9, 30) & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(cell.At(10, 30) & 0xFFFFFF, 0x5F5F5Fu);
}

TEST(CGlyphDrawInCell, WithoutBitmapOrOutlineNothingIsDrawn)
{
    SetFontCellOptions(85, -25);
    CGlyph empty(uint16_t(1));
    Cell cell(PixRect{0, 0, 20, 40});
    const uint32_t red = 0xFFFF0000;
    CPixMap work;
    work.SetDepthFields(1, nullptr);
    int32_t baseline = -1;
    EXPECT_EQ(empty.DrawInCell(cell.target, cell.rect, work, kPixelSize, false, 1, &red, cell.white, &baseline), 1);
    EXPECT_EQ(baseline, -1);
    EXPECT_NE(cell.At(10, 20), red);
}

// A glyph without bitmap shows its outline in the outline colour, and only
// when a colour is given.
TEST(CGlyphDrawInCell, OutlineOfAGlyphWithoutBitmapInTheOutlineColour)
{
    SetFontCellOptions(85, -25);
    CGlyph glyph(uint16_t(1));
    COutlineContour* outline = glyph.GetOrCreateOutline();
    const SIntPoint corners[] = {{100, 0}, {600, 0}, {600, 600}, {100, 600}, {100, 0}};
    outline->AddSegment(kOutlineMove, &corners[0]);
    for (int i = 1; i < 5; ++i)
        outline->AddSegment(kOutlineLine, &corners[i]);
    auto reddish = [](const Cell& cell) {
        int n = 0;
        for (int32_t y = cell.rect.top; y < cell.rect.bottom; ++y)
            for (int32_t x = cell.rect.left; x < cell.rect.right; ++x)
            {
                const uint32_t c = cell.At(x, y);
                n += ((c >> 16) & 0xFF) > ((c >> 8) & 0xFF) + 64;
            }
        return n;
    };
    const uint32_t red = 0xFFFF0000;
    Cell shown(PixRect{0, 0, 20, 40});
    CPixMap work;
    work.SetDepthFields(1, nullptr);
    EXPECT_EQ(glyph.DrawInCell(shown.target, shown.rect, work, kPixelSize, false, 1, &red, shown.white, nullptr), 1);
    // About 0.5 x 0.6 em of 37 pixels: some 18 x 22 pixels, rendered at half
    // strength.
    EXPECT_GT(reddish(shown), 200);
    Cell hidden(PixRect{0, 0, 20, 40});
    glyph.DrawInCell(hidden.target, hidden.rect, work, kPixelSize, false, 1, nullptr, hidden.white, nullptr);
    EXPECT_EQ(reddish(hidden), 0);
}

// Every glyph depth drawn through the work pixmap of every font depth, at
// small sizes, reduced, 1:1 and enlarged: the bitmap is read in the glyph's
// own depth (a font whose depth changed may still hold glyphs of the old
// one), nothing outside the cell changes, and the ink shows wherever its
// colours are known (direct depths, or the font's own table).
class CellDepths : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(CellDepths, TheBitmapIsReadInItsOwnDepthWithinItsRows)
{
    SetFontCellOptions(85, -25);
    const auto [glyphDepth, fontDepth] = GetParam();
    // The font's colours for indexed depths: a grey ramp from white to black.
    std::unique_ptr<PixColorTable, void (*)(PixColorTable*)> table(nullptr, FreeColorTable);
    if (fontDepth >= 2 && fontDepth <= 8)
    {
        const int entries = 1 << fontDepth;
        table.reset(NewColorTable(entries));
        for (int i = 0; i < entries; ++i)
        {
            const auto v = static_cast<uint8_t>(255 - i * 255 / (entries - 1));
            SetColorTableEntryRGB(table.get(), i, v, v, v);
        }
    }
    const bool shared = glyphDepth == fontDepth;
    const bool direct = glyphDepth == 1 || glyphDepth > 8;
    struct Size
    {
        uint16_t width, height;
    };
    struct Scale
    {
        int32_t cellHeight;
        bool enlarge;
        int32_t limit;
    };
    const Size sizes[] = {{1, 1}, {2, 1}, {1, 3}, {3, 2}, {7, 5}, {9, 1}, {17, 3}};
    const Scale scales[] = {{13, false, 1}, {40, false, 1}, {120, true, 3}};
    constexpr uint32_t kSentinel = 0xFF123456;
    for (const Size& size : sizes)
        for (const Scale& scale : scales)
        {
            SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height << " in a cell " << scale.cellHeight
                                              << " high");
            CGlyph glyph(static_cast<uint16_t>(glyphDepth));
            glyph.SetBBox(size.width, size.height, static_cast<int16_t>(size.height), 0);
            ASSERT_TRUE(glyph.HasBitmap());
            CPixMap bits;
            bits.SetDepthFields(glyphDepth, shared ? table.get() : nullptr);
            glyph.GetPixMap(bits, false);
            const uint32_t ink = glyphDepth == 32 ? kBlack : (glyphDepth == 16 ? 0u : bits.MaxValue());
            for (int32_t y = bits.Bounds().top; y < bits.Bounds().bottom; ++y)
                for (int32_t x = bits.Bounds().left; x < bits.Bounds().right; ++x)
                    bits.SetPixel(x, y, ink);

            // The cell inside a border that must keep its colour.
            const PixRect cell{4, 4, 44, 4 + scale.cellHeight};
            CPixMap target(PixRect{0, 0, 48, scale.cellHeight + 8}, 32, nullptr, 0, nullptr, false);
            for (int32_t y = 0; y < target.Bounds().bottom; ++y)
                for (int32_t x = 0; x < 48; ++x)
                    target.SetPixel(x, y, x >= 4 && x < 44 && y >= 4 && y < cell.bottom ? kWhite : kSentinel);
            uint32_t white[kTransparencyPatternSize];
            std::fill_n(white, kTransparencyPatternSize, kWhite);
            CPixMap work;
            work.SetDepthFields(fontDepth, table.get());
            glyph.DrawInCell(target, cell, work, kPixelSize, scale.enlarge, scale.limit, nullptr, white, nullptr);

            int inked = 0, border = 0;
            for (int32_t y = 0; y < target.Bounds().bottom; ++y)
                for (int32_t x = 0; x < 48; ++x)
                {
                    const bool inside = x >= 4 && x < 44 && y >= 4 && y < cell.bottom;
                    const uint32_t c = target.GetPixel(x, y);
                    if (inside)
                        inked += (c & 0xFFFFFF) != 0xFFFFFF;
                    else
                        border += c != kSentinel;
                }
            EXPECT_EQ(border, 0);
            if (direct || shared)
            {
                EXPECT_GT(inked, 0);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Depths, CellDepths,
                         ::testing::Combine(::testing::Values(1, 2, 4, 8, 16, 32), ::testing::Values(1, 2, 4, 8, 16, 32)));

// Runs of three pixels in a row: inked left only (4), middle only (2),
// right only (1) and all three (7). The cleared value is 0.
struct SubpixelCase
{
    int order;
    uint32_t left, middle, right;
};

class GlyphSubpixel : public ::testing::TestWithParam<SubpixelCase>
{
};

TEST_P(GlyphSubpixel, EachRunOfThreeBecomesTheColourOfItsUninkedStripes)
{
    const SubpixelCase c = GetParam();
    const uint32_t ink = kBlack;
    // Row 0: runs 4 and 2; row 1: runs 1 and 7. Every edge has ink, so the
    // bitmap keeps its place.
    std::unique_ptr<CGlyph> glyph(Glyph32(6, 2, 0, 0, {ink, 0, 0, 0, ink, 0, 0, 0, ink, ink, ink, ink}));
    glyph->SetWidths(600, 13);
    CPixMap work;
    work.SetDepthFields(32, nullptr);
    glyph->ConvertToSubpixel(c.order, work);
    EXPECT_EQ(glyph->GetAdvance(), 4);
    EXPECT_EQ(glyph->GetXOffset(), 0);
    EXPECT_EQ(PixelOf(*glyph, 0, 0), c.left);
    EXPECT_EQ(PixelOf(*glyph, 1, 0), c.middle);
    EXPECT_EQ(PixelOf(*glyph, 0, 1), c.right);
    EXPECT_EQ(PixelOf(*glyph, 1, 1), kBlack);
}

// Cyan, magenta and yellow are the colours lit when red, green or blue is inked.
constexpr uint32_t kCyan = 0xFF00FFFF, kMagenta = 0xFFFF00FF, kYellow = 0xFFFFFF00;

INSTANTIATE_TEST_SUITE_P(Orders, GlyphSubpixel,
                         ::testing::Values(SubpixelCase{1, kCyan, kMagenta, kYellow},  // RGB
                                           SubpixelCase{2, kCyan, kYellow, kMagenta},  // RBG
                                           SubpixelCase{3, kYellow, kCyan, kMagenta},  // BRG
                                           SubpixelCase{4, kMagenta, kCyan, kYellow},  // GRB
                                           SubpixelCase{5, kYellow, kMagenta, kCyan},  // BGR
                                           SubpixelCase{6, kMagenta, kYellow, kCyan})); // GBR

struct BlendCase
{
    int32_t dx, dy, opacity;
    SGlyphBox box; // of the result
    std::vector<uint32_t> pixels;
};

class GlyphBlend : public ::testing::TestWithParam<BlendCase>
{
};

TEST_P(GlyphBlend, TheOtherGlyphIsLaidOverTheMovedGlyph)
{
    const BlendCase c = GetParam();
    // This glyph: opaque red and green at x 0 and 1; the other: half-opaque
    // blue (alpha 128) at x 2, both on the baseline.
    std::unique_ptr<CGlyph> bottom(Glyph32(2, 1, 0, 0, {0xFFFF0000, 0xFF00FF00}));
    std::unique_ptr<CGlyph> top(Glyph32(1, 1, 2, 0, {0x800000FF}));
    CPixMap work, otherWork;
    work.SetDepthFields(32, nullptr);
    otherWork.SetDepthFields(32, nullptr);
    bottom->BlendWithGlyph(work, *top, otherWork, c.dx, c.dy, 1, c.opacity);
    EXPECT_EQ(bottom->GetWidth(), c.box.width);
    EXPECT_EQ(bottom->GetHeight(), c.box.height);
    EXPECT_EQ(bottom->GetXOffset(), c.box.xOffset);
    EXPECT_EQ(bottom->GetYOffset(), c.box.yOffset);
    for (int32_t y = 0; y < c.box.height; ++y)
        for (int32_t x = 0; x < c.box.width; ++x)
            EXPECT_EQ(PixelOf(*bottom, x, y), c.pixels[static_cast<size_t>(y * c.box.width + x)])
                << "pixel " << x << ", " << y;
}

// Blue at alpha c over opaque green: green 255 x (255 - c) / 255, blue 255 x c / 255.
// Opacity 255 gives c = 128; opacity 128 gives c = 128 x 128 / 255 = 64.
INSTANTIATE_TEST_SUITE_P(
    Moves, GlyphBlend,
    ::testing::Values(BlendCase{1, 0, 255, {2, 1, 1, 0}, {0xFFFF0000, 0xFF007F80}},
                      BlendCase{1, 0, 128, {2, 1, 1, 0}, {0xFFFF0000, 0xFF00BF40}},
                      // Moved down a row: the blue stays above it, over nothing.
                      BlendCase{0, 1, 255, {3, 2, 0, -1}, {0x00FFFFFF, 0x00FFFFFF, 0x800000FF, 0xFFFF0000, 0xFF00FF00,
                                                           0x00FFFFFF}}));

TEST(GlyphBlend, AnOtherGlyphWithoutBitmapChangesNothing)
{
    std::unique_ptr<CGlyph> bottom(Glyph32(2, 1, 0, 0, {0xFFFF0000, 0xFF00FF00}));
    CGlyph empty(uint16_t(32));
    CPixMap work, otherWork;
    work.SetDepthFields(32, nullptr);
    otherWork.SetDepthFields(32, nullptr);
    bottom->BlendWithGlyph(work, empty, otherWork, 5, 5, 1, 255);
    EXPECT_EQ(bottom->GetWidth(), 2);
    EXPECT_EQ(bottom->GetXOffset(), 0);
    EXPECT_EQ(PixelOf(*bottom, 1, 0), 0xFF00FF00u);
}
} // namespace
