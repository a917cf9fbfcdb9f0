// A font made from DejaVu Sans glyphs rendered by FreeType keeps every pixel
// through a Lumiglyph file.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "lumiglyph/LumiglyphFile.h"
#include "pixmap/CPixMap.h"

namespace {

// An absolute path, so the test needs the font installed there. Without it RenderDejaVu returns an
// empty list and the size check in the test fails with this path in its message.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One glyph as FreeType drew it. The top is counted upwards from the baseline to the first row;
// coverage holds width * height bytes, row by row from the top, without row padding.
struct Rendered
{
    uint32_t code;
    int left, top, width, height, advance;
    std::vector<uint8_t> coverage;
};

// Grey renderings of the codes at the pixel size, as FreeType makes them.
std::vector<Rendered> RenderDejaVu(int ppm, const std::u32string& codes)
{
    std::vector<Rendered> out;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // A failure here gives an empty list instead of a test failure, because the caller compares
    // the number of renderings with the number of codes.
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kDejaVu, 0, &face) != 0)
        return out;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppm));
    for (char32_t c : codes) {
        // A code that cannot be loaded is left out, which makes the list shorter than the codes
        // and is caught by the same size comparison.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& b = face->glyph->bitmap;
        // FreeType gives the advance in 26.6 fixed point, 64 units to a pixel, so the shift by 6
        // leaves whole pixels: 576 becomes 9.
        Rendered r{static_cast<uint32_t>(c), face->glyph->bitmap_left, face->glyph->bitmap_top,
                   static_cast<int>(b.width), static_cast<int>(b.rows),
                   static_cast<int>(face->glyph->advance.x >> 6), {}};
        // The bytes are copied because the face has one glyph slot, which the next FT_Load_Char
        // overwrites. Rows start pitch bytes apart, which may be more than the width, so the
        // padding is dropped here.
        for (unsigned y = 0; y < b.rows; ++y)
            for (unsigned x = 0; x < b.width; ++x)
                r.coverage.push_back(b.buffer[y * static_cast<unsigned>(b.pitch) + x]);
        out.push_back(std::move(r));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

// The colour depends on the code alone, so a glyph given another glyph's picture shows up as a
// wrong colour. For 'A' (65) the three colour channels are 2405 & 255 = 101, 5915 & 255 = 27 and
// 845 & 255 = 77.
uint32_t InkOf(uint8_t coverage, uint32_t code)
{
    // Coloured ink, its opacity the coverage: every channel is exercised.
    return RGBAColor::Make(coverage, (code * 37) & 255, (code * 91) & 255, (code * 13) & 255);
}

std::unique_ptr<CBmpFont> FontOf(const std::vector<Rendered>& glyphs, int ppm)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(32);
    font->SetDefaultColorTable();
    font->GetDimensions().SetResolution(72, 72);
    font->GetDimensions().SetPixelSize(static_cast<int16_t>(ppm), 0);
    for (const Rendered& r : glyphs) {
        auto* g = new CGlyph(static_cast<uint16_t>(32));
        if (r.width > 0 && r.height > 0) {
            CPixMap pix;
            // FreeType counts top upwards while the pixmap's y grows downwards, hence the minus. A
            // glyph with top 10 and height 12 takes the rows -10 to 1, with the bottom edge at 2.
            pix.Init(PixRect{r.left, -r.top, r.left + r.width, -r.top + r.height}, 32, 0, nullptr, nullptr, false);
            for (int y = 0; y < r.height; ++y)
                for (int x = 0; x < r.width; ++x) {
                    const uint8_t c = r.coverage[size_t(y * r.width + x)];
                    // Uncovered pixels are transparent white, not InkOf with no opacity. The test
                    // therefore compares just the opacity where the coverage is 0.
                    pix.SetPixel(r.left + x, -r.top + y, c ? InkOf(c, r.code) : 0x00FFFFFFu);
                }
            g->SetBitmap(pix);
        }
        g->AddUnicode(r.code);
        char name[16];
        std::snprintf(name, sizeof name, "uni%04X", r.code);
        g->SetName(name);
        g->SetAdvance(*font, r.advance);
        font->AppendGlyph(g);
    }
    return font;
}

TEST(LumiglyphFreeType, DejaVuGlyphsKeepEveryPixel)
{
    // Besides ASCII there is one accented Latin letter, the sharp s, a Greek and a Cyrillic
    // capital. Letters such as j and Q reach below the baseline, and j can start left of the
    // origin.
    const std::u32string codes = U"AVWagjQ&@%\u00E9\u00DF\u03A9\u0416";
    const auto small = RenderDejaVu(13, codes);
    const auto large = RenderDejaVu(29, codes);
    ASSERT_EQ(small.size(), codes.size()) << "FreeType cannot render " << kDejaVu;
    ASSERT_EQ(large.size(), codes.size());
    auto a = FontOf(small, 13);
    auto b = FontOf(large, 29);
    const auto bytes = WriteLumiglyph({a.get(), b.get()}, SLumiglyphHeader{});
    SLumiglyphHeader header;
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    std::string error;
    ASSERT_TRUE(ReadLumiglyph(bytes.data(), bytes.size(), header, fonts, error)) << error;
    ASSERT_EQ(fonts.size(), 2u);
    int inked = 0;
    for (size_t k = 0; k < 2; ++k) {
        // The fonts come back one per size in the order they were given here, 13 pixels before 29,
        // and glyph i must still be code i.
        const auto& rendered = k == 0 ? small : large;
        CBmpFont& font = *fonts[k];
        ASSERT_EQ(font.GetGlyphCount(), static_cast<int32_t>(rendered.size()));
        for (size_t i = 0; i < rendered.size(); ++i) {
            const Rendered& r = rendered[i];
            CGlyph* g = font.GetGlyph(static_cast<int32_t>(i));
            EXPECT_EQ(g->GetFirstUnicode(), r.code);
            EXPECT_EQ(g->GetAdvance(), r.advance);
            CPixMap work;
            font.SetupPixMap(work);
            g->GetPixMap(work, false);
            const PixRect box = work.Bounds();
            // Every pixel of FreeType's rendering, inside or outside the trimmed box.
            for (int y = -r.top - 2; y < -r.top + r.height + 2; ++y)
                for (int x = r.left - 2; x < r.left + r.width + 2; ++x) {
                    // The loops go two pixels beyond the rendering on each side, where the
                    // coverage counts as 0, so ink that was shifted or added there fails too.
                    const bool inRendering = x >= r.left && x < r.left + r.width && y >= -r.top && y < -r.top + r.height;
                    const uint8_t c = inRendering ? r.coverage[size_t((y + r.top) * r.width + (x - r.left))] : 0;
                    // A pixel outside the box that was read back counts as transparent. Trimming
                    // empty edges is thus allowed, while trimming an inked pixel gives 0 in place
                    // of its ink and fails.
                    const bool inBox = g->HasBitmap() && x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                    const uint32_t got = inBox ? work.GetPixel(x, y) : 0u;
                    if (c == 0) {
                        EXPECT_EQ(got >> 24, 0u) << r.code << " at " << x << "," << y;
                    } else {
                        ++inked;
                        EXPECT_EQ(got, InkOf(c, r.code)) << r.code << " at " << x << "," << y;
                    }
                }
            work.Clear();
        }
    }
    // Keeps the test from passing on blank renderings, for which the comparison of inked pixels
    // would not run at all.
    EXPECT_GT(inked, 1000);
}

} // namespace
