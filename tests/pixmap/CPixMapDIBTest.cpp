// The display bitmap, the transparency patterns and rendering a pixmap
// region into a display bitmap over a pattern.
#include <gtest/gtest.h>

#include <memory>

#include "core/Errors.h"
#include "pixmap/CPixMapDIB.h"

TEST(CPixMapDIB, NewBitmapIsOpaqueWhiteTopDown)
{
    CPixMapDIB dib(PixRect{5, 7, 8, 9});
    ASSERT_EQ(dib.Depth(), 32);
    EXPECT_EQ(dib.Bounds(), (PixRect{5, 7, 8, 9}));
    EXPECT_EQ(dib.RowBytes(), 12);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dib.Bits()[i], 0xFFFFFFFFu) << i;
    // The words are the pixmap's pixels, the top row first.
    dib.SetPixel(6, 8, 0xFF123456u);
    EXPECT_EQ(dib.Bits()[4], 0xFF123456u);
    CPixMapDIB empty(PixRect{});
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Bits(), nullptr);
    EXPECT_THROW(CPixMapDIB(PixRect{0, 0, 8192, 1}), int32_t);
    CPixMapDIB widest(PixRect{0, 0, 8191, 1});
    EXPECT_EQ(widest.Width(), 8191);
}

TEST(CPixMapDIB, CheckerboardsAndTheColourPattern)
{
    struct Case {
        int32_t index, square;
    } cases[] = {{0, 2}, {1, 4}, {2, 8}};
    for (const Case& c : cases) {
        const uint32_t* p = GetTransparencyPattern(1, c.index, 0, 0, 0);
        ASSERT_NE(p, nullptr);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const bool grey = ((x / c.square) + (y / c.square)) % 2 == 0;
                ASSERT_EQ(p[y * 16 + x], grey ? 0xFFC0C0C0u : 0xFFFFFFFFu) << c.square << " " << x << "," << y;
            }
    }
    EXPECT_EQ(GetTransparencyPattern(1, 3, 0, 0, 0), nullptr);
    EXPECT_EQ(GetTransparencyPattern(2, 0, 0, 0, 0), nullptr);
    const uint32_t* colour = GetTransparencyPattern(0, 0, 0x12, 0x34, 0x56);
    ASSERT_NE(colour, nullptr);
    for (int i = 0; i < kTransparencyPatternSize; ++i)
        ASSERT_EQ(colour[i], 0xFF123456u);
    EXPECT_EQ(GetTransparencyPattern(0, 0, 1, 2, 3)[255], 0xFF010203u);
}

TEST(CPixMapDIB, FlatteningOverAPatternOrWhite)
{
    CPixMapDIB dib(PixRect{0, 0, 4, 1});
    for (int32_t x = 0; x < 4; ++x)
        dib.SetPixel(x, 0, 0x80000000u);
    dib.FlattenOverPattern(GetTransparencyPattern(1, 0, 0, 0, 0));
    EXPECT_EQ(dib.Bits()[0], 0xFF5F5F5Fu); // 192 x 127 / 255 = 95
    EXPECT_EQ(dib.Bits()[2], 0xFF7F7F7Fu); // 255 x 127 / 255 = 127
    CPixMapDIB clear(PixRect{0, 0, 1, 1});
    clear.SetPixel(0, 0, 0x00000000u);
    clear.FlattenOverPattern(nullptr);
    EXPECT_EQ(clear.Bits()[0], 0xFFFFFFFFu);
}

TEST(CPixMapDIB, RenderingOverThePatternWithAnExtraRectangle)
{
    // A 2 x 2 image: one transparent, one half-transparent black, two opaque.
    CPixMap image(PixRect{0, 0, 2, 2}, 32, nullptr, 0, nullptr, false);
    image.SetPixel(0, 0, 0x00000000u);
    image.SetPixel(1, 0, 0x80000000u);
    image.SetPixel(0, 1, 0xFF0000FFu);
    image.SetPixel(1, 1, 0xFF00FF00u);
    const uint32_t* checker = GetTransparencyPattern(1, 0, 0, 0, 0);
    const int32_t origin[2] = {0, 0};
    PixRect rect{0, 0, 4, 4}; // zoom 2: each pixel 2 x 2
    const PixRect extra{0, 0, 6, 4};
    std::unique_ptr<CPixMapDIB> dib(RenderToDIB(image, origin, 2, rect, checker, &extra, nullptr));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(rect, extra);
    EXPECT_EQ(dib->Bounds(), extra);
    auto at = [&](int32_t x, int32_t y) { return dib->GetPixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(at(0, 0), 0xC0C0C0u); // transparent: the pattern's grey square
    EXPECT_EQ(at(1, 1), 0xC0C0C0u);
    EXPECT_EQ(at(2, 0), 0x7F7F7Fu); // half black over white (the pattern at x = 2)
    EXPECT_EQ(at(0, 2), 0x0000FFu);
    EXPECT_EQ(at(3, 3), 0x00FF00u);
    // Outside the image, inside the extra rectangle: the pattern.
    EXPECT_EQ(at(4, 0), 0xC0C0C0u);
    EXPECT_EQ(at(4, 2), 0xFFFFFFu);
    // An empty rectangle gives the bitmap back as it was.
    PixRect none{};
    EXPECT_EQ(RenderToDIB(image, origin, 2, none, checker, nullptr, dib.get()), dib.get());
}

namespace
{
// A window system's bitmaps, recorded: each is a block of words.
struct FakeSections
{
    static inline int made = 0, destroyed = 0;
    static void* Create(int32_t width, int32_t height, uint32_t** bits)
    {
        ++made;
        *bits = new uint32_t[size_t(width) * size_t(height)];
        return *bits;
    }
    static void Destroy(void* section)
    {
        ++destroyed;
        delete[] static_cast<uint32_t*>(section);
    }
};
} // namespace

// With a maker installed the pixels live in its bitmap, which goes with the
// pixmap or to whoever takes it; without one they are plain memory.
TEST(CPixMapDIB, PixelsLiveInTheInstalledMakersBitmaps)
{
    SetDIBSectionMaker(SDIBSectionMaker{&FakeSections::Create, &FakeSections::Destroy});
    {
        CPixMapDIB dib(PixRect{0, 0, 3, 2});
        ASSERT_NE(dib.Section(), nullptr);
        EXPECT_EQ(dib.Section(), static_cast<void*>(dib.Bits()));
        EXPECT_EQ(dib.Bits()[5], 0xFFFFFFFFu);
        EXPECT_EQ(FakeSections::made, 1);
    }
    EXPECT_EQ(FakeSections::destroyed, 1);
    {
        CPixMapDIB dib(PixRect{0, 0, 2, 2});
        void* section = dib.ReleaseSection();
        ASSERT_NE(section, nullptr);
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(dib.Bits(), nullptr);
        FakeSections::Destroy(section);
    }
    EXPECT_EQ(FakeSections::destroyed, 2);
    SetDIBSectionMaker(SDIBSectionMaker{});
    CPixMapDIB plain(PixRect{0, 0, 2, 2});
    EXPECT_EQ(plain.Section(), nullptr);
    EXPECT_EQ(plain.ReleaseSection(), nullptr);
    EXPECT_FALSE(plain.IsEmpty());
    EXPECT_EQ(FakeSections::made, 2);
}
