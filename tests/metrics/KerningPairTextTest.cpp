// Kerning pairs as clipboard text: glyph identifiers and values in 1/1000 em
// at 12 pixels per em, and back to the same pixel pairs; hostile lines are
// skipped.
#include <gtest/gtest.h>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "metrics/GlyphIdentifiers.h"
#include "tests/common/WindowTestSupport.h"

namespace
{
// "A", "V", "a.b" (no Unicode value) and a glyph with neither, at 12 px/em.
std::unique_ptr<CBmpFont> MakeFont()
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetDimensions().SetPixelSize(12, 0);
    const char* names[] = {"A", "V", "a.b", ""};
    const uint16_t codes[] = {0x41, 0x56, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        auto* g = new CGlyph(names[i]);
        if (codes[i])
            g->AddUnicode(codes[i]);
        g->SetAdvance(*font, 8);
        font->AppendGlyph(g);
    }
    return font;
}

TEST(KerningPairText, CopyGivesThousandthsOfAnEmAndPasteGivesThePairsBack)
{
    LoadTestCatalogues();
    std::unique_ptr<CBmpFont> font = MakeFont();
    const std::vector<SPixelKerningPair> pairs = {{0, 1, -2}, {1, 0, -1}, {2, 0, 3}};
    const std::string text = FormatKerningPairs(*font, pairs);
    // 2 pixels of a 12-pixel em are 167/1000 em; 1 pixel 83/1000.
    EXPECT_EQ(text, "U0041 U0056 -167\nU0056 U0041 -83\nNa%2Eb U0041 250\n");
    EXPECT_EQ(ParseKerningPairs(*font, text), pairs);
    // A glyph without name or Unicode value is "XUnknown" and is never found.
    EXPECT_EQ(GlyphIdentifier(*font->GetGlyph(3)), "XUnknown");
    EXPECT_EQ(FindGlyphByIdentifier(*font, "XUnknown"), -1);
}

TEST(KerningPairText, LinesThatDoNotReadAreSkipped)
{
    LoadTestCatalogues();
    std::unique_ptr<CBmpFont> font = MakeFont();
    const std::string text = std::string("U0041 U0056\n") +  // two fields
                             "U0041 U0099 -100\n" +             // no such glyph
                             "U0041 U0056 x\n" +                // no number
                             "Q0041 U0056 -100\n" +             // no such kind
                             "U00410000 U0056 -100\n" +         // not 16 bits
                             std::string(2000, 'N') + " U0056 5\n" + // far too long
                             "\r\n\n" +
                             "  U0056\tU0041   -167  \r\n";       // blanks, tabs and CR
    EXPECT_EQ(ParseKerningPairs(*font, text), (std::vector<SPixelKerningPair>{{1, 0, -2}}));
    EXPECT_TRUE(ParseKerningPairs(*font, "").empty());
}
} // namespace
