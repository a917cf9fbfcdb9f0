// Integer zoom rendering: replication, block means, compositing over a pattern.
#include <gtest/gtest.h>

#include <vector>

#include "pixmap/CPixMap.h"
#include "pixmap/PixMapZoom.h"

namespace {

// Exercises the zoom renderers on tiny bitmaps whose expected pixels can be worked out by hand. A
// positive zoom replicates source pixels, a negative one averages blocks, and origin names the
// source pixel that lands on the view's top left corner. Canvas builds a 32-bit destination filled
// with a known value, so a test can tell written pixels from untouched ones; the caller owns the
// result. The plain path overwrites the destination, while the compositing path blends over a
// pattern or over what is already there and returns the rectangle drawn.
CPixMap* Canvas(PixRect b, uint32_t fill)
{
    auto* p = new CPixMap(b, 32, nullptr, 0, nullptr, false);
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
            p->SetPixel(x, y, fill);
    return p;
}

} // namespace

TEST(ZoomTest, LengthConversions)
{
    // Division truncates toward zero: -5 / 2 gives -2, where rounding down would give -3.
    EXPECT_EQ(SourceLength(-5, 2), -2);
    EXPECT_EQ(ZoomedLength(5, -2), 2);
    EXPECT_EQ(ZoomedLength(5, 3), 15);
    EXPECT_EQ(SourceLength(5, -3), 15);
    // Zoom -1 divides by one, so it acts as 1:1 in both directions.
    EXPECT_EQ(ZoomedLength(7, -1), 7);
    EXPECT_EQ(SourceLength(7, -1), 7);
}

TEST(ZoomTest, EnlargeReplicatesWithPhases)
{
    CPixMap src(PixRect{0, 0, 2, 1}, 32, nullptr, 0, nullptr, false);
    src.SetPixel(0, 0, 0xFF000001);
    src.SetPixel(1, 0, 0xFF000002);
    std::unique_ptr<CPixMap> dst(Canvas(PixRect{0, 0, 4, 2}, 0));
    const int32_t origin[2] = {0, 0};
    ZoomPixMapInto(src, *dst, origin, 2, PixRect{0, 0, 4, 2});
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(dst->GetPixel(x, y), x < 2 ? 0xFF000001u : 0xFF000002u);
    // A destination starting at column 1 shows the second copy of source pixel 0 first.
    std::unique_ptr<CPixMap> part(Canvas(PixRect{1, 0, 4, 2}, 0));
    // The view still starts at column 0, so the phase comes from the bitmap's own left edge:
    // column 1 maps to 1 / 2 = 0 and column 2 to 2 / 2 = 1.
    ZoomPixMapInto(src, *part, origin, 2, PixRect{0, 0, 4, 2});
    EXPECT_EQ(part->GetPixel(1, 0), 0xFF000001u);
    EXPECT_EQ(part->GetPixel(2, 0), 0xFF000002u);
    // Odd phases in both directions, zoom 3.
    CPixMap grid(PixRect{0, 0, 3, 3}, 32, nullptr, 0, nullptr, false);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            grid.SetPixel(x, y, 0xFF000000u + uint32_t(10 * y + x));
    // The first pixel, (2, 4), is the last copy across and the second copy down: source column 2 /
    // 3 = 0, row 4 / 3 = 1, so the value ends in 10.
    std::unique_ptr<CPixMap> z(Canvas(PixRect{2, 4, 9, 9}, 0));
    ZoomPixMapInto(grid, *z, origin, 3, PixRect{0, 0, 9, 9});
    for (int32_t y = 4; y < 9; ++y)
        for (int32_t x = 2; x < 9; ++x)
            ASSERT_EQ(z->GetPixel(x, y), 0xFF000000u + uint32_t(10 * (y / 3) + x / 3)) << x << "," << y;
}

TEST(ZoomTest, ReduceTakesTruncatedBlockMeans)
{
    CPixMap src(PixRect{0, 0, 4, 2}, 32, nullptr, 0, nullptr, false);
    const uint32_t v[8] = {0xFF000000, 0x00FFFFFF, 0x10203040, 0x01020304, 0xFF000001, 0xFF000002, 0x00000000, 0xFFFFFFFF};
    for (int i = 0; i < 8; ++i)
        src.SetPixel(i % 4, i / 4, v[i]);
    std::unique_ptr<CPixMap> dst(Canvas(PixRect{0, 0, 2, 1}, 0x12345678));
    const int32_t origin[2] = {0, 0};
    ZoomPixMapInto(src, *dst, origin, -2, PixRect{0, 0, 2, 1});
    // Each channel is averaged alone, alpha included, and colour is not weighted by alpha. For the
    // first block alpha is (255 + 0 + 255 + 255) / 4 = 191 and blue is (0 + 255 + 1 + 2) / 4 = 64,
    // both rounded down.
    auto mean = [&](int a, int b, int c, int d, int shift) {
        return ((v[a] >> shift & 0xFF) + (v[b] >> shift & 0xFF) + (v[c] >> shift & 0xFF) + (v[d] >> shift & 0xFF)) / 4;
    };
    for (int k = 0; k < 2; ++k) {
        // The source is 4 wide, so c and d lie one row below a and b; k = 1 picks entries 2, 3, 6
        // and 7.
        int a = 2 * k, b = 2 * k + 1, c = 4 + 2 * k, d = 5 + 2 * k;
        uint32_t expected = (uint32_t(mean(a, b, c, d, 24)) << 24) | (uint32_t(mean(a, b, c, d, 16)) << 16) |
                            (uint32_t(mean(a, b, c, d, 8)) << 8) | uint32_t(mean(a, b, c, d, 0));
        EXPECT_EQ(dst->GetPixel(k, 0), expected) << k;
    }
}

TEST(ZoomTest, OneToOneWritesRelativeToTheDestinationTop)
{
    CPixMap src(PixRect{5, 5, 7, 7}, 32, nullptr, 0, nullptr, false);
    src.SetPixel(6, 6, 0xFF0000FF);
    std::unique_ptr<CPixMap> dst(Canvas(PixRect{10, 20, 12, 22}, 0));
    const int32_t origin[2] = {5, 5};
    ZoomPixMapInto(src, *dst, origin, 1, PixRect{10, 20, 12, 22});
    // (11, 21) is one step right and down from the view corner, as (6, 6) is from the origin (5,
    // 5).
    EXPECT_EQ(dst->GetPixel(11, 21), 0xFF0000FFu);
    // Source pixel (5, 5) was never set; it arrives as transparent white and replaces the canvas's
    // 0.
    EXPECT_EQ(dst->GetPixel(10, 20), 0x00FFFFFFu);
}

TEST(ZoomTest, CompositeOverPatternOrDestination)
{
    CPixMap src(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    src.SetPixel(0, 0, 0xFF112233);
    src.SetPixel(1, 0, 0x80FFFFFF);
    src.SetPixel(2, 0, 0x00000000);
    // All 256 entries are equal, so the results don't depend on which cell falls on which pixel.
    std::vector<uint32_t> pattern(256, 0xFF000000);
    std::unique_ptr<CPixMap> dib(Canvas(PixRect{0, 0, 3, 1}, 0xFF0000FF));
    const int32_t origin[2] = {0, 0};
    PixRect drawn = ZoomCompositeIntoDIB(src, *dib, origin, 1, PixRect{0, 0, 3, 1}, PixRect{0, 0, 3, 1}, pattern.data());
    EXPECT_EQ(drawn, (PixRect{0, 0, 3, 1}));
    EXPECT_EQ(dib->GetPixel(0, 0), 0xFF112233u);
    EXPECT_EQ(dib->GetPixel(1, 0), 0x00808080u); // 128 * 255 / 255, alpha byte 0
    EXPECT_EQ(dib->GetPixel(2, 0), 0xFF000000u); // the pattern cell
    std::unique_ptr<CPixMap> plain(Canvas(PixRect{0, 0, 3, 1}, 0xFF0000FF));
    ZoomCompositeIntoDIB(src, *plain, origin, 1, PixRect{0, 0, 3, 1}, PixRect{0, 0, 3, 1}, nullptr);
    // Half-covering white over blue: red and green get 128, blue gets 128 + 127 = 255, and the
    // blended pixel's alpha byte is 0.
    EXPECT_EQ(plain->GetPixel(1, 0), 0x008080FFu);
    EXPECT_EQ(plain->GetPixel(2, 0), 0xFF0000FFu); // left as it was
    // The view lies wholly outside the 3 by 1 bitmap, so the returned rectangle is empty.
    PixRect none = ZoomCompositeIntoDIB(src, *plain, origin, 1, PixRect{10, 10, 13, 11}, PixRect{0, 0, 3, 1}, nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(ZoomTest, GreySourcesShowBlackCoverage)
{
    PixColorTable* greys = NewColorTable(4);
    // Darkness acts as coverage: white counts as 0, 170 as 255 - 170 = 85, and black as 255.
    SetColorTableEntryRGB(greys, 0, 255, 255, 255);
    SetColorTableEntryRGB(greys, 1, 170, 170, 170);
    SetColorTableEntryRGB(greys, 2, 85, 85, 85);
    SetColorTableEntryRGB(greys, 3, 0, 0, 0);
    CPixMap src(PixRect{0, 0, 3, 1}, 2, greys, 0, nullptr, false);
    src.SetPixel(1, 0, 3);
    src.SetPixel(2, 0, 1);
    std::unique_ptr<CPixMap> dib(Canvas(PixRect{0, 0, 3, 1}, 0xFFFFFFFF));
    const int32_t origin[2] = {0, 0};
    ZoomCompositeIntoDIB(src, *dib, origin, 1, PixRect{0, 0, 3, 1}, PixRect{0, 0, 3, 1}, nullptr);
    EXPECT_EQ(dib->GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dib->GetPixel(1, 0), 0xFF000000u);
    EXPECT_EQ(dib->GetPixel(2, 0), 0x00AAAAAAu); // 85 of black over white
    FreeColorTable(greys);
}

TEST(ZoomTest, ReducedCompositeAndCoverageRendering)
{
    CPixMap src(PixRect{0, 0, 2, 2}, 32, nullptr, 0, nullptr, false);
    src.SetPixel(0, 0, 0xFF000000);
    std::unique_ptr<CPixMap> dib(Canvas(PixRect{0, 0, 1, 1}, 0xFFFFFFFF));
    const int32_t origin[2] = {0, 0};
    ZoomCompositeIntoDIB(src, *dib, origin, -2, PixRect{0, 0, 1, 1}, PixRect{0, 0, 1, 1}, nullptr);
    // 765 / 4 truncates to 191, or 0xBF. Blending with a mean coverage already truncated to 63
    // would give 192 instead.
    EXPECT_EQ(dib->GetPixel(0, 0), 0x00BFBFBFu); // (0 + 3 * 255) / 4

    CPixMap cov(PixRect{0, 0, 3, 1}, 8, nullptr, 0, nullptr, false);
    cov.SetAlphaFlags(true);
    cov.SetPixel(1, 0, 255);
    cov.SetPixel(2, 0, 51);
    std::unique_ptr<CPixMap> out(Canvas(PixRect{0, 0, 3, 1}, 0));
    // The first colour is the ground and the second the ink. Coverage 51 is a fifth of 255, so red
    // and green fall to 255 * 204 / 255 = 204, or 0xCC, while blue stays 255.
    RenderCoverageInto(cov, *out, origin, PixRect{0, 0, 3, 1}, PixRect{0, 0, 3, 1}, RGBAColor(0xFFFFFFFF),
                       RGBAColor(0xFF0000FF));
    EXPECT_EQ(out->GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(out->GetPixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(out->GetPixel(2, 0), 0x00CCCCFFu);
}

TEST(ZoomTest, ExtremeZoomsDrawNothingInsteadOfExhaustingMemory)
{
    CPixMap src(PixRect{0, 0, 4, 4}, 32, nullptr, 0, nullptr, false);
    std::unique_ptr<CPixMap> dst(Canvas(PixRect{0, 0, 64, 64}, 0x12345678));
    const int32_t origin[2] = {0, 0};
    // INT32_MIN has no positive counterpart in 32 bits, so it can't simply be negated into a block
    // size.
    ZoomPixMapInto(src, *dst, origin, INT32_MIN, PixRect{0, 0, 64, 64});
    // At 3000 source pixels per destination pixel, a 64-pixel side would span 192000 source
    // pixels.
    ZoomPixMapInto(src, *dst, origin, -3000, PixRect{0, 0, 64, 64});
    EXPECT_TRUE(ZoomCompositeIntoDIB(src, *dst, origin, INT32_MIN, PixRect{0, 0, 64, 64}, PixRect{0, 0, 64, 64},
                                     nullptr).IsEmpty());
    // The fill value survives only if none of the three calls above wrote here.
    EXPECT_EQ(dst->GetPixel(5, 5), 0x12345678u);
    ZoomPixMapInto(src, *dst, origin, 4096, PixRect{0, 0, 64, 64}); // one source pixel fills the view
    EXPECT_EQ(dst->GetPixel(63, 63), 0x00FFFFFFu);
}
