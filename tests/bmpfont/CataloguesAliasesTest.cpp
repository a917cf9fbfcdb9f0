// The glyph aliases load with the other catalogues, so that the composite
// builder finds a recipe for an accented letter the font lacks.
#include "bmpfont/SFontModelCatalogues.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/font/GLYPHALIASES.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>
#include <memory>

using namespace cattest;

namespace
{
GLYPH* Box(const char* name, int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    auto* g = new GLYPH(1);
    g->SetName(name, 1);
    const SPOINT corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int32_t k = 0; k < 4; ++k) {
        NODEBUF n;
        n.Set(1, k == 0 ? NODE_MOVE : NODE_LINE, &corners[k]);
        g->AppendNode(n.bytes);
    }
    g->advances[0].x = static_cast<int16_t>(x1 + x0);
    return g;
}
} // namespace

TEST(CataloguesAliases, AccentedLettersAreBuiltFromTheShippedAliases)
{
    {
        SDataFolders folders{"/nonexistent/a", "/nonexistent/b", "/nonexistent/c", RepoData(), {}};
        SCatalogueOptions options;
        SFontModelCatalogues c;
        c.Load(folders, options);
        EXPECT_GE(GlobalAliases().FindAlias("Aacute", 0), 0);

        // A font with a spacing acute uses it; one with only the combining
        // mark takes the next recipe.
        for (const char* accent : {"acute", "acutecomb"}) {
            FONT font(0);
            font.glyphs = {Box("A", 0, 0, 600, 700), Box(accent, 250, 500, 350, 600)};
            std::unique_ptr<GLYPH> built(font.BuildComposite("Aacute", nullptr, 0, 0));
            ASSERT_NE(built, nullptr) << accent;
            ASSERT_NE(built->components, nullptr) << accent;
            ASSERT_EQ(built->components->size(), 2u) << accent;
            EXPECT_EQ((*built->components)[0].glyph, 0);
            EXPECT_EQ((*built->components)[1].glyph, 1);
            EXPECT_EQ(built->GetUnicode(0), 0xC1);
        }
    }
    // They go with the catalogues.
    EXPECT_EQ(GlobalAliases().FindAlias("Aacute", 0), -1);
}
