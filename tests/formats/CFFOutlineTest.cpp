// Outline fonts of CFF outlines held by bitmap fonts: the glyphs they give and
// their rendering, checked against FreeType.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FormatsTestUtil.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "formats/OutlineFontServices.h"
#include "outline/bridge/COutlineFont.h"

namespace {

const fs::path kCffFixture = fs::path(PM_TEST_DATA) / "outline" / "opentype" / "NimbusSans-Regular-cff.otf";

// Returns null when the outlines cannot be loaded. The pixel size is set on the font first,
// because LoadGlyphOutlines is given no size of its own.
std::unique_ptr<CBmpFont> Import(const COutlineFont& held, int pixels, bool render)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetDimensions().SetPixelSize(static_cast<int16_t>(pixels), 0);
    if (!held.LoadGlyphOutlines(font.get(), render, nullptr))
        return nullptr;
    return font;
}

// FreeType's monochrome rendering of one glyph, unhinted, as ink pixels.
std::set<std::pair<int, int>> FreeTypeInk(FT_Face face, FT_UInt gi)
{
    std::set<std::pair<int, int>> ink;
    // A glyph that fails to load gives the same empty set as a blank one.
    if (FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING))
        return ink;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // Eight pixels share a byte, the leftmost in the top bit: column 10 is bit 0x20 of byte 1.
    // bitmap_top is the height of the upper edge above the baseline, so with a top of 12 the first
    // row lies at y = 11. The cast to long keeps the product signed, as pitch can be negative.
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c)
            if (bm.buffer[static_cast<long>(r) * bm.pitch + c / 8] & (0x80 >> (c % 8)))
                ink.insert({slot->bitmap_left + static_cast<int>(c), slot->bitmap_top - 1 - static_cast<int>(r)});
    return ink;
}

} // namespace

TEST(CFFOutline, HeldFontGivesEveryGlyphRenderedAsFreeTypeDoes)
{
    InstallOutlineFontServices();
    COutlineFont held(kCffFixture, 0);
    ASSERT_EQ(held.GetKind(), COutlineFont::kKindSfnt);
    ASSERT_TRUE(held.HasData());
    EXPECT_EQ(held.GetExtension(), ".otf");
    const int ppem = 16;
    auto font = Import(held, ppem, true);
    ASSERT_TRUE(font);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), kCffFixture.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, ppem), 0);
    // The loop below uses one index for both fonts, so the counts have to agree first.
    ASSERT_EQ(font->GetGlyphCount(), face->num_glyphs);
    // Differing glyphs are counted and only the first is described, so a rendering change gives
    // one short failure, not one per glyph.
    int different = 0;
    std::string first;
    for (int gi = 0; gi < face->num_glyphs; ++gi) {
        const CGlyph* g = font->GetGlyph(gi);
        ASSERT_TRUE(g) << gi;
        char name[64] = {};
        FT_Get_Glyph_Name(face, FT_UInt(gi), name, sizeof name);
        EXPECT_EQ(g->GetName(), std::string(name)) << gi;
        const std::set<std::pair<int, int>> theirs = FreeTypeInk(face, FT_UInt(gi));
        const CInkPixels ours = InkOf(*g).pixels;
        if (ours != theirs) {
            ++different;
            if (first.empty())
                first = std::string(name) + ": " + std::to_string(ours.size()) + " vs " + std::to_string(theirs.size()) +
                        " pixels";
        }
    }
    EXPECT_EQ(different, 0) << "first: " << first;
    FT_Done_Face(face);
}

TEST(CFFOutline, LoadingAgainKeepsEditedGlyphs)
{
    InstallOutlineFontServices();
    COutlineFont held(kCffFixture, 0);
    auto font = Import(held, 16, true);
    ASSERT_TRUE(font);
    const int32_t count = font->GetGlyphCount();
    // The user clears a drawn glyph, then loads the outlines once more.
    CGlyph* edited = font->GetGlyph(36);
    // The glyph needs ink at the start, or finding it empty after the second load would prove
    // nothing.
    ASSERT_TRUE(edited && !InkOf(*edited).pixels.empty());
    edited->FreeBitmap();
    ASSERT_TRUE(InkOf(*edited).pixels.empty());
    ASSERT_TRUE(held.LoadGlyphOutlines(font.get(), true, nullptr));
    // A second load appends a full set and does not replace the first: the old glyphs keep indices
    // 0 to count - 1, and the new copy of glyph 36 sits at count + 36.
    ASSERT_EQ(font->GetGlyphCount(), 2 * count);
    EXPECT_TRUE(InkOf(*font->GetGlyph(36)).pixels.empty()) << "the edited glyph was drawn again";
    EXPECT_FALSE(InkOf(*font->GetGlyph(count + 36)).pixels.empty()) << "the new glyphs are drawn";
}
