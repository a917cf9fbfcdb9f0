// Pixel values of every depth to colours, and the empty meter reading.
#include <gtest/gtest.h>

#include <memory>

#include "editing/zoom/CColorMeterMixIn.h"

namespace {

// Checks how raw pixel values of 1 to 32 bits turn into 32-bit colours, and what a
// default-constructed meter reports. MakeTable fills palettes by a formula, so an expected colour
// can be worked out by hand. Each test declares its table before the pixmaps that use it, so the
// table is freed after them. White from depths up to 16 bits is expected with alpha 0, while the
// other palette and 16-bit colours are opaque.
struct TableDeleter
{
    void operator()(PixColorTable* t) const { FreeColorTable(t); }
};
using TablePtr = std::unique_ptr<PixColorTable, TableDeleter>;

TablePtr MakeTable(int count)
{
    TablePtr t(NewColorTable(count));
    // Entries count from 1 and the casts keep the low eight bits: entry 15 is 150, 300 and 450,
    // stored as 0x96, 0x2C and 0xC2.
    for (int i = 1; i <= count; ++i)
        SetColorTableEntryRGB(t.get(), i, uint8_t(i * 10), uint8_t(i * 20), uint8_t(i * 30));
    return t;
}

} // namespace

// Five bits widen to eight by repeating the high bits at the bottom: 0x10 becomes 0x84 and 0x1E
// becomes 0xF7. Bit 15 is ignored, so 0xFFFF is white like 0x7FFF.
TEST(ColorMeter, Rgb555)
{
    struct Case
    {
        uint16_t value;
        uint32_t color;
    } cases[] = {
        {0x7FFF, 0x00FFFFFF}, {0xFFFF, 0x00FFFFFF}, {0x001F, 0xFF0000FF}, {0x0000, 0xFF000000},
        {0x7C00, 0xFFFF0000}, {0x03E0, 0xFF00FF00}, {0x0001, 0xFF000008}, {0x0421, 0xFF080808},
        {0x7FFE, 0xFFFFFFF7}, {0x0010, 0xFF000084},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(Rgb555ToColor(c.value)), c.color) << std::hex << c.value;
}

TEST(ColorMeter, PixelToColorByDepth)
{
    TablePtr table = MakeTable(15);
    const PixRect bounds{0, 0, 4, 4};
    CPixMap p1(bounds, 1, nullptr, 0, nullptr, false);
    CPixMap p2(bounds, 2, table.get(), 0, nullptr, false);
    CPixMap p4(bounds, 4, table.get(), 0, nullptr, false);
    CPixMap p8(bounds, 8, table.get(), 0, nullptr, false);
    CPixMap p16(bounds, 16, nullptr, 0, nullptr, false);
    CPixMap p32(bounds, 32, nullptr, 0, nullptr, false);
    struct Case
    {
        const CPixMap* pixmap;
        uint32_t value;
        uint32_t color;
    } cases[] = {
        {&p1, 0, 0x00FFFFFF},         {&p1, 1, 0xFF000000},         {&p1, 0xFFFFFF, 0x00FFFFFF},
        {&p2, 0, 0x00FFFFFF},         {&p2, 3, 0xFF1E3C5A},         {&p4, 1, 0xFF0A141E},
        {&p4, 15, 0xFF962CC2},  {&p8, 0, 0x00FFFFFF},         {&p8, 2, 0xFF14283C},
        {&p8, 0xFFFFFF, 0x00FFFFFF},  {&p16, 0x7FFF, 0x00FFFFFF},   {&p16, 0x001F, 0xFF0000FF},
        {&p32, 0x80123456, 0x80123456}, {&p32, 0x00FFFFFF, 0x00FFFFFF}, {&p32, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(PixelToColor(*c.pixmap, c.value)), c.color)
            << "depth " << c.pixmap->Depth() << " value " << std::hex << c.value;
}

TEST(ColorMeter, IndexPastTableIsBlack)
{
    TablePtr table = MakeTable(3);
    CPixMap p8(PixRect{0, 0, 2, 2}, 8, table.get(), 0, nullptr, false);
    EXPECT_EQ(uint32_t(PixelToColor(p8, 3)), 0xFF1E3C5Au);
    // 200 fits in 8 bits but lies past the last entry, 3, and gives opaque black; the value
    // 0xFFFFFF in the test above gives white instead.
    EXPECT_EQ(uint32_t(PixelToColor(p8, 200)), 0xFF000000u);
}

TEST(ColorMeter, AlphaPixmapGivesTheValue)
{
    CPixMap mask(PixRect{0, 0, 2, 2}, 8, nullptr, 0, nullptr, false);
    mask.SetAlphaFlags(true);
    EXPECT_EQ(uint32_t(PixelToColor(mask, 0)), 0u);
    EXPECT_EQ(uint32_t(PixelToColor(mask, 200)), 200u);
    EXPECT_EQ(uint32_t(PixelToColor(mask, 0xFFFFFF)), 0xFFFFFFu);
    mask.SetPixel(1, 1, 77);
    EXPECT_EQ(uint32_t(GetPixelColor(mask, 1, 1)), 77u);
    // Outside an alpha pixmap the result is 0, not the white of colour pixmaps.
    EXPECT_EQ(uint32_t(GetPixelColor(mask, 5, 1)), 0u);
}

TEST(ColorMeter, PixelColorInsideAndOutside)
{
    // Bounds that do not start at 0: coordinates are the pixmap's own.
    CPixMap p16(PixRect{10, 20, 13, 22}, 16, nullptr, 0, nullptr, false);
    p16.SetPixel(10, 20, 0x001F);
    p16.SetPixel(12, 21, 0x7C00);
    EXPECT_EQ(uint32_t(GetPixelColor(p16, 10, 20)), 0xFF0000FFu);
    EXPECT_EQ(uint32_t(GetPixelColor(p16, 12, 21)), 0xFFFF0000u);
    // This pixel was never written. A 16-bit 0 would read as opaque black, so a new pixmap has to
    // start out white.
    EXPECT_EQ(uint32_t(GetPixelColor(p16, 11, 20)), 0x00FFFFFFu); // white
    EXPECT_EQ(uint32_t(GetPixelColor(p16, 0, 0)), 0x00FFFFFFu);   // outside
    EXPECT_EQ(uint32_t(GetPixelColor(p16, 13, 21)), 0x00FFFFFFu); // right edge exclusive
    CPixMap empty;
    EXPECT_EQ(uint32_t(GetPixelColor(empty, 0, 0)), 0x00FFFFFFu);
}

TEST(ColorMeter, EmptyMeterReading)
{
    // The checked fields start with values other than the expected ones, so the checks prove that
    // Measure overwrites them even though it returns 0.
    SColorReading r;
    r.color = 0x12345678;
    r.hideMask = 0;
    r.hasAlpha = 1;
    r.showsRGB = 1;
    r.leading[0] = 0;
    CColorMeterMixIn meter;
    EXPECT_EQ(meter.Measure(r), 0);
    EXPECT_EQ(r.color, 0xFF000000u);
    EXPECT_EQ(r.hideMask, -1);
    EXPECT_EQ(r.hasAlpha, 0);
    EXPECT_EQ(r.showsRGB, 0);
    static_assert(sizeof(SColorReading) == 9 * 4);
}
