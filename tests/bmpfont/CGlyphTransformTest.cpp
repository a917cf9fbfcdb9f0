/*
 * Runs glyph transforms on small bitmaps whose results can be worked out by hand, from turning and
 * scaling to generated metrics, kerning and copying out of a picture. Many checks start from a
 * fresh L, which looks different in each orientation, so a wrong turn shows in its bytes. A pixmap
 * owned by the test is passed from call to call as working space, after its depth has been set
 * directly or through the font.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CodePageArray.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/IMAGE.h"
#include "pixmap/CPixMap.h"

namespace
{
// Uses the global code page table if it already has entries, leaving own null; otherwise own holds
// a table built here until the test ends. Tests declare it first, so it is destroyed after their
// glyphs and fonts.
struct Pages
{
    Pages()
    {
        if (CodePageArray::Global() && CodePageArray::Global()->GetCount() > 0)
            return;
        own = std::make_unique<CodePageArray>();
        own->AddBuiltInCodePages();
        own->ResolveDefaults();
    }
    std::unique_ptr<CodePageArray> own;
};

// An L shape, 3 wide and the given height, 1-bit.
CGlyph* LShape(int16_t height)
{
    std::vector<uint8_t> rows(static_cast<size_t>(height) * 2, 0);
    // The top bit is the leftmost pixel: 0x80 inks the stem alone, 0xE0 all three columns of the
    // foot. Height 4 gives 80, 80, 80, E0, each followed by a zero byte.
    for (int16_t r = 0; r < height; ++r)
        rows[static_cast<size_t>(r) * 2] = r == height - 1 ? 0xE0 : 0x80;
    auto* g = new CGlyph(SGlyphBox{3, height, 1, 0}, 1, 0, rows.data(), static_cast<uint32_t>(rows.size()), 0);
    g->SetWidths(500, 5);
    return g;
}

// Returns a copy, padding included, so bytes taken before a transform can still be compared after
// it.
std::vector<uint8_t> Bits(const CGlyph& g)
{
    return std::vector<uint8_t>(g.GetBitmap(), g.GetBitmap() + g.GetBitmapSize());
}
} // namespace

TEST(CGlyphTransform, RotationsAndScaling)
{
    Pages pages;
    CPixMap work;
    work.SetDepthFields(1, nullptr);
    std::unique_ptr<CGlyph> a(LShape(4)), b(LShape(4)), c(LShape(4)), d(LShape(4));
    // 450 is a full turn plus 90, so both calls must give the same 4 x 3 bitmap.
    a->Rotate(450, work, false);
    b->Rotate(90, work, false);
    EXPECT_EQ(Bits(*a), Bits(*b));
    EXPECT_EQ(a->GetWidth(), 4);
    EXPECT_EQ(a->GetHeight(), 3);
    c->Rotate(-90, work, false);
    d->Rotate(270, work, false);
    EXPECT_EQ(Bits(*c), Bits(*d));
    // Both results are 4 x 3, so only the direction of the turn can make them differ.
    EXPECT_NE(Bits(*c), Bits(*b));

    std::unique_ptr<CGlyph> s(LShape(4));
    std::vector<uint8_t> before = Bits(*s);
    s->Scale(1.0, 1.0, 0, 0, work, true);
    EXPECT_EQ(Bits(*s), before);
    s->Scale(1.0, 2.0, 0, 0, work, false);
    EXPECT_EQ(s->GetHeight(), 8);
    EXPECT_EQ(s->GetAdvance(), 5);
    EXPECT_EQ(s->GetScalableWidth(), 500);
}

TEST(CGlyphTransform, OffsetsAndZeroWidths)
{
    Pages pages;
    CBmpFont font;
    CGlyph outlineOnly;
    SIntPoint p{10, 20};
    outlineOnly.GetOrCreateOutline()->AddSegment(kOutlineMove, &p);
    // Two pixels at pixel size 10 are 2 * 1000 / 10 = 200 outline units.
    EXPECT_TRUE(outlineOnly.Offset(2, 0, 10, true));
    EXPECT_EQ(outlineOnly.GetOutline()->Points()[0].x, 10 + 200);
    EXPECT_EQ(outlineOnly.GetXOffset(), 0);
    EXPECT_FALSE(outlineOnly.Offset(2, 0, 0, true)); // no pixel size: nothing to scale by

    // Old widths of 0 give no division by zero.
    CPixMap work;
    work.SetDepthFields(1, nullptr);
    std::unique_ptr<CGlyph> g(LShape(4));
    g->SetWidths(300, 0);
    // The advance grows from 0 to 1, but no ratio can be formed from an old advance of 0, so the
    // scalable width stays 300.
    g->Embolden(1, work, false);
    EXPECT_EQ(g->GetAdvance(), 1);
    EXPECT_EQ(g->GetScalableWidth(), 300);
    g->SetWidths(300, 0);
    CGlyph::SSidebearingSpec spec;
    spec.leftMode = 2;
    spec.leftValue = 2;
    g->AdjustSidebearings(spec);
    EXPECT_EQ(g->GetXOffset(), 2);
    CGlyph::SWidthSpec width;
    width.mode = 2;
    width.value = 9;
    width.alignment = 3;
    g->SetWidths(0, 0);
    g->AdjustWidth(width);
    EXPECT_EQ(g->GetAdvance(), 9);
    // The glyph's current width is read here because emboldening may have changed it.
    EXPECT_EQ(g->GetXOffset(), (9 - g->GetWidth()) / 2);
}

TEST(CGlyphTransform, GeneratedMetricsAndKerningFit)
{
    Pages pages;
    CBmpFont font;
    font.SetDepth(1);
    font.GetDimensions().PIXEL_SIZE = 0;
    // Counted in tenths of a pixel: 60 gives the advance of 6 below.
    font.GetDimensions().AVERAGE_WIDTH = 60;
    CPixMap work;
    font.SetupPixMap(work);
    // Fewer than 6 rows: the average width, the offset kept.
    std::unique_ptr<CGlyph> low(LShape(5));
    low->GenerateMetrics(work, font, 2, 2, 0, 0, 0, 0);
    EXPECT_EQ(low->GetAdvance(), 6);
    EXPECT_EQ(low->GetXOffset(), 1);
    // A taller glyph with no pixel size and no average: no division by zero.
    font.GetDimensions().AVERAGE_WIDTH = 0;
    std::unique_ptr<CGlyph> tall(LShape(12));
    tall->GenerateMetrics(work, font, 4, 4, 0, 0, 0, 0);
    EXPECT_GE(tall->GetAdvance(), 3);
    // Custom bearings.
    font.GetDimensions().PIXEL_SIZE = 10;
    // At pixel size 10, bearings of 200 and 300 thousandths become 2 and 3 pixels, on either side
    // of 3 columns of ink.
    tall->GenerateMetrics(work, font, 0, 0, 1, 200, 300, 0);
    EXPECT_EQ(tall->GetXOffset(), 2);
    EXPECT_EQ(tall->GetAdvance(), 2 + 3 + 3);

    std::unique_ptr<CGlyph> left(LShape(8)), right(LShape(8));
    int32_t result = 0;
    EXPECT_FALSE(left->FitKerning(work, font, right.get(), 1, 5, true, 0, 0, result));
    EXPECT_TRUE(left->FitKerning(work, font, right.get(), 1, 0, true, 0, 0, result));
    EXPECT_FALSE(left->FitKerning(work, font, nullptr, 1, 0, true, 0, 0, result));

    IMAGE mask;
    // The thrown type must match exactly, as C++ handlers do not convert between integer types.
    EXPECT_THROW(left->DrawMask(work, font.GetThreshold(), nullptr, true), int32_t);
    left->DrawMask(work, font.GetThreshold(), &mask, true);
    EXPECT_EQ(mask.width, 3);
    EXPECT_EQ(mask.height, 8);
    EXPECT_EQ(mask.GetPixel(0, 0), 1);
    EXPECT_EQ(mask.GetPixel(2, 0), 0);
    EXPECT_EQ(mask.GetPixel(2, 7), 1);
}


// A glyph copied from a rectangle of a picture takes the ink inside the
// rectangle only, and the mask (in the picture's coordinates) keeps its place.
TEST(CGlyphTransform, CopyFromARectangleTakesItsInkUnderTheMask)
{
    CPixMap page(PixRect{0, 0, 20, 10}, 1, nullptr, 0, nullptr, false);
    page.EraseToWhite();
    for (int32_t y = 2; y < 7; ++y) {
        for (int32_t x = 2; x < 5; ++x)
            page.SetPixel(x, y, 1);
        for (int32_t x = 12; x < 17; ++x)
            page.SetPixel(x, y, 1);
    }
    // The mask is wider than the ink on the left and stops at column 15.
    CPixMap mask(PixRect{10, 0, 15, 10}, 1, nullptr, 0, nullptr, false);
    mask.EraseToWhite();
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 10; x < 15; ++x)
            mask.SetPixel(x, y, 1);
    CBmpFont font(page);
    CPixMap work;
    font.SetupPixMap(work);
    CGlyph glyph(uint16_t(1));
    const SGlyphRect rect{10, 0, 20, 10};
    // With the origin at 10 and the baseline at 8, ink in columns 12 to 16 and rows 2 to 6 gives
    // offsets 2 and 1. The width stays 5 although the mask keeps only columns 12 to 14.
    glyph.CopyBitmapFrom(work, page, 10, 8, &rect, &mask, false);
    ASSERT_TRUE(glyph.HasBitmap());
    EXPECT_EQ(glyph.GetWidth(), 5);
    EXPECT_EQ(glyph.GetHeight(), 5);
    EXPECT_EQ(glyph.GetXOffset(), 2);
    EXPECT_EQ(glyph.GetYOffset(), 1);
    // Each row: the three masked columns inked, the last two not.
    const std::vector<uint8_t> bits = Bits(glyph);
    // Dividing by the height keeps the check independent of row padding.
    const size_t rowBytes = bits.size() / 5;
    for (size_t row = 0; row < 5; ++row)
        EXPECT_EQ(bits[row * rowBytes], 0xE0) << row;
    EXPECT_EQ(mask.Bounds().left, 10);
}
