// The font picture of Export > Image on the X11 misc font 4x6: a grid of
// round(sqrt(n + 1)) columns at most the window's column count (never fewer
// than one), cells of the font box with padding, and each glyph's bitmap
// where its placement says.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphsList.h"
#include "fontdoc/CMakePixMapAction.h"
#include "formats/CBDFConverter.h"
#include "pixmap/CPixMap.h"
#include "FontDocTestSupport.h"

namespace
{
namespace fs = std::filesystem;

std::unique_ptr<CBmpFont> Misc(int32_t keep)
{
    CBDFConverter bdf;
    std::unique_ptr<CBmpFont> font(bdf.ImportPath(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    if (font && keep < font->GetGlyphCount())
        font->DeleteGlyphs(GlyphIndexesArray(keep, font->GetGlyphCount() - keep));
    return font;
}

struct SGrid
{
    int32_t glyphs, maxColumns, columns, rows;
};

class MakePixMapTest : public ::testing::TestWithParam<SGrid>
{
protected:
    StBuiltInCodePages mPages;
};

TEST_P(MakePixMapTest, GridOfTheFontBox)
{
    const SGrid grid = GetParam();
    std::unique_ptr<CBmpFont> font = Misc(grid.glyphs);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(grid.glyphs, font->GetGlyphCount());
    CMakePixMapAction action(true, font.get(), 50180);
    action.SetMaxColumns(grid.maxColumns);
    action.Run();
    ASSERT_NE(action.GetPicture(), nullptr);
    EXPECT_EQ(grid.columns, action.GetColumns());
    const SFontBounds box = font->GetGlyphs().GetBounds();
    const int32_t pad = action.GetPadding();
    EXPECT_EQ(font->GetDimensions().GetPixelSize(false) / 2 + 1, pad);
    EXPECT_EQ((pad + box.width) * grid.columns, action.GetPicture()->Width());
    EXPECT_EQ((pad + box.height) * grid.rows, action.GetPicture()->Height());
    // Every glyph's pixels stand at its placement.
    for (int32_t g = 0; g < font->GetGlyphCount(); ++g) {
        const CGlyph& glyph = *font->GetGlyph(g);
        SRelGlyphInfo info;
        if (!glyph.HasBitmap()) {
            EXPECT_FALSE(action.GetPlacement(g, info)) << g;
            continue;
        }
        ASSERT_TRUE(action.GetPlacement(g, info)) << g;
        EXPECT_EQ(glyph.GetWidth(), info.rect.right - info.rect.left);
        for (int32_t y = 0; y < glyph.GetHeight(); ++y)
            for (int32_t x = 0; x < glyph.GetWidth(); ++x) {
                uint32_t maximum = 0;
                const bool ink = glyph.GetInkLevel(x, y, maximum) != 0;
                EXPECT_EQ(ink, action.GetPicture()->GetPixel(info.rect.left + x, info.rect.top + y) != 0)
                    << g << " " << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, MakePixMapTest,
                         ::testing::Values(SGrid{8, 16, 3, 3}, SGrid{8, 2, 2, 4}, SGrid{95, 16, 10, 10},
                                           // A window without columns still gives one.
                                           SGrid{8, 0, 1, 8}, SGrid{8, -3, 1, 8}));
} // namespace
