// A bitmap font made of a held Type 1 or CFF font whose glyphs draw more
// than a font of its size may hold (30,000 points each through subroutine
// calls): the glyphs within the budget are rendered, those past it come
// blank but named, and one message names them, as the TrueType import does.
#include <gtest/gtest.h>

#include <string>

#include "FormatsTestUtil.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "formats/OutlineFontServices.h"
#include "outline/bridge/COutlineFont.h"
#include "outline/font/OutlineBudget.h"

namespace {

struct SHeldCase
{
    const char* file;
    int16_t kind;
    const char* told; // the message's first glyph and count
};

} // namespace

TEST(OutlineBudgetImport, GlyphsPastTheBudgetAreBlankNamedAndToldOnce)
{
    InstallOutlineFontServices();
    const std::string budget = std::to_string(kMinFontOutlineCost);
    for (const SHeldCase& c :
         {SHeldCase{"subrs-points.otf", COutlineFont::kKindSfnt, "The outlines of 566 glyphs, from p034 on,"},
          SHeldCase{"subrs-points.pfa", COutlineFont::kKindType1,
                    "The outlines of 553 glyphs, from p047 on,"}}) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path(PM_TEST_DATA) / "hostile" / c.file;
        COutlineFont outline(path, c.kind);
        ASSERT_TRUE(outline.HasData());
        CRecordingServices recorder;
        CBmpFont font;
        font.GetDimensions().SetPixelSize(16, 0);
        ASSERT_TRUE(outline.LoadGlyphOutlines(&font, true, nullptr));
        ASSERT_EQ(recorder.messages.size(), 1u);
        const std::string& told = recorder.messages[0];
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find("were left out: with them the font's outlines would hold more than the " +
                            budget + " points and components"),
                  std::string::npos)
            << told;
        // The glyph the message names first is in the font, named, blank;
        // every glyph with an outline is before it.
        const size_t from = told.find("from ") + 5;
        const std::string first = told.substr(from, told.find(' ', from) - from);
        int32_t at = -1, lastOutline = -1;
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
            const CGlyph* glyph = font.GetGlyph(i);
            if (at < 0 && glyph->GetName() == first)
                at = i;
            if (glyph->HasOutline())
                lastOutline = i;
        }
        ASSERT_GE(at, 0) << first;
        EXPECT_FALSE(font.GetGlyph(at)->HasOutline());
        EXPECT_LT(lastOutline, at);
    }
}
