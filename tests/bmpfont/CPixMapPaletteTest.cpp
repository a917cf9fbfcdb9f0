/*
 * Pins the built-in palette strips, strips made from colour tables, glyph pictures unpacked from a
 * template store, and bitmap row sizes. The tests read pixels and bytes back one by one, so exact
 * colours and layout are part of what they hold fixed. Palettes are numbered from 1 by GetItem and
 * IndexOfName, but from 0 by NameAt.
 */
#include "bmpfont/CFontTemplate.h"
#include "bmpfont/CPaletteArray.h"
#include "outline/files/TemplateFont.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

using namespace cattest;

namespace
{
uint32_t Colour(const CPixMap& p, int x, int y) { return p.GetPixel(x, y) | 0xFF000000u; }
} // namespace

TEST(CPaletteArray, BuiltInPalettes)
{
    CPaletteArray a;
    a.LoadPalettes("Palettes/*");
    // Loading the same pattern again must not add the palettes twice; the count below stays at 4.
    a.LoadPalettes("Palettes/*");
    ASSERT_EQ(a.GetCount(), 4);
    const char* names[] = {"Default", "Black&White", "Grayscale", "Spectrum"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(a.GetItem(i + 1)->GetName(), names[i]);
        ASSERT_NE(a.GetItem(i + 1)->GetStrip(), nullptr);
        EXPECT_EQ(a.GetItem(i + 1)->GetStrip()->Width(), 512);
        EXPECT_EQ(a.GetItem(i + 1)->GetStrip()->Height(), 8);
    }
    const CPixMap& def = *a.GetItem(1)->GetStrip();
    const CPixMap& spec = *a.GetItem(4)->GetStrip();
    for (int x = 0; x < 512; ++x)
        ASSERT_EQ(def.GetPixel(x, 3), spec.GetPixel(x, 3));
    EXPECT_EQ(Colour(def, 0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(Colour(def, 511, 7) & 0xFFFFFF, 0xFFFFFFu);
    const CPixMap& bw = *a.GetItem(2)->GetStrip();
    EXPECT_EQ(Colour(bw, 255, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Colour(bw, 256, 0) & 0xFFFFFF, 0u);
    const CPixMap& grey = *a.GetItem(3)->GetStrip();
    EXPECT_EQ(Colour(grey, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Colour(grey, 511, 0) & 0xFFFFFF, 0u);
    auto menu = a.MenuItems();
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].command, 51481);
    EXPECT_EQ(menu[3].command, 51484);
    EXPECT_EQ(a.IndexOfName("Grayscale"), 3);
    // An unknown name falls back to 1, the Default palette, rather than to a failure value.
    EXPECT_EQ(a.IndexOfName("none"), 1);
    EXPECT_EQ(a.NameAt(0), "Default");
    EXPECT_EQ(a.NameAt(-1), "");
    EXPECT_EQ(a.NameAt(4), "");
}

TEST(CPixMapPalette, FromColourTable)
{
    // The 100-character name is cut to 79. Without a colour table the strip is two pixels wide,
    // white then black.
    CPixMapPalette none(std::string(100, 'n').c_str(), static_cast<const PixColorTable*>(nullptr));
    EXPECT_EQ(std::string(none.GetName()), std::string(79, 'n'));
    ASSERT_NE(none.GetStrip(), nullptr);
    EXPECT_EQ(none.GetStrip()->Width(), 2);
    EXPECT_EQ(none.GetStrip()->Height(), 8);
    EXPECT_EQ(none.GetStrip()->GetPixel(0, 4), 0xFFFFFFFFu);
    EXPECT_EQ(none.GetStrip()->GetPixel(1, 4), 0xFF000000u);
    PixColorTable* t = NewColorTable(16);
    for (int i = 0; i < 16; ++i)
        SetColorTableEntryRGB(t, i, static_cast<uint8_t>(i * 10), static_cast<uint8_t>(i), 7);
    CPixMapPalette p("Sixteen", t);
    ASSERT_EQ(p.GetStrip()->Width(), 16);
    // Entry 5 has red 5 * 10 = 50 (0x32), green 5 and blue 7, under an opaque alpha byte.
    EXPECT_EQ(p.GetStrip()->GetPixel(5, 2), 0xFF320507u);
    FreeColorTable(t);
}

TEST(CFontTemplate, PicturesFromTheStore)
{
    TemplateStore store;
    TEMPLATECELL cell;
    // Each cell byte holds its own index, so a byte in the picture tells where it was taken from.
    for (size_t i = 0; i < cell.size(); ++i)
        cell[i] = static_cast<uint8_t>(i);
    store.cells.push_back(cell);
    store.codeMap[0x41] = 0;
    store.wideCodes.push_back({0, 0x1D400});
    CFontTemplate t(&store);
    EXPECT_EQ(t.GetGlyphBitmap(0xFFFF), nullptr);
    EXPECT_EQ(t.GetGlyphBitmap(-1), nullptr);
    EXPECT_EQ(t.GetGlyphBitmap(0x42), nullptr);
    const uint8_t* b = t.GetGlyphBitmap(0x41);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[2], 2);
    // Rows grow from 3 bytes to 4: b[3] is padding and b[4] is cell byte 3. Row 23 therefore ends
    // its data with 23 * 3 + 2 = 71.
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4], 3);
    EXPECT_EQ(b[23 * 4 + 2], 71);
    EXPECT_NE(t.GetGlyphBitmap(0x1D400), nullptr);
    EXPECT_EQ(t.GetGlyphBitmap(0x1D401), nullptr);
}

TEST(RowBytesForBits, Table)
{
    // Code n rounds the row up to a multiple of 2^n bytes: 24 bits need 3 bytes, giving 3, 4, 4, 8
    // and 16.
    int want1[] = {1, 2, 4, 8, 16}, want24[] = {3, 4, 4, 8, 16};
    for (int code = 0; code < 5; ++code)
    {
        EXPECT_EQ(RowBytesForBits(1, code), want1[code]) << code;
        EXPECT_EQ(RowBytesForBits(24, code), want24[code]) << code;
    }
    EXPECT_EQ(RowBytesForBits(24, 5), 0);
}
