// The BDF writer keeps every glyph's advance; the SPACING it writes says
// what the glyphs are (a glyph that neither moves nor draws takes no cell).
#include <gtest/gtest.h>

#include <memory>

#include "formats/CBDFConverter.h"
#include "FormatsTestUtil.h"
#include "XFormatsTestSupport.h"

namespace
{

// A glyph of no advance after the others: none, one that draws nothing (a
// face's .null) or one that draws (a combining mark).
enum class EZeroAdvance
{
    kNone,
    kBlank,
    kInked,
};

std::string DualWidthBdf(const char* spacing, bool mixed, EZeroAdvance zero = EZeroAdvance::kNone)
{
    std::string s = std::string("STARTFONT 2.1\nFONT -test-dual-medium-r-normal--16-160-75-75-") + spacing +
                    "-80-ISO10646-1\nSIZE 16 75 75\nFONTBOUNDINGBOX 16 2 0 0\nSTARTPROPERTIES 5\nSPACING \"" +
                    spacing + "\"\nAVERAGE_WIDTH 80\nFONT_ASCENT 2\nFONT_DESCENT 0\nDEFAULT_CHAR 65\n" +
                    "ENDPROPERTIES\nCHARS " + (zero == EZeroAdvance::kNone ? "3" : "4") + "\n";
    const int widths[3] = {8, mixed ? 16 : 8, 8};
    const char* rows[3] = {"80\n01", "8001\n0180", "FF\n00"};
    const int codes[3] = {65, 0x4E00, 66};
    for (int i = 0; i < 3; ++i)
        s += "STARTCHAR g" + std::to_string(i) + "\nENCODING " + std::to_string(codes[i]) + "\nSWIDTH " +
             std::to_string(widths[i] * 1000 / 16) + " 0\nDWIDTH " + std::to_string(widths[i]) + " 0\nBBX " +
             std::to_string(widths[i]) + " 2 0 0\nBITMAP\n" + rows[i] + "\nENDCHAR\n";
    if (zero == EZeroAdvance::kBlank)
        s += "STARTCHAR .null\nENCODING -1\nSWIDTH 0 0\nDWIDTH 0 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n";
    if (zero == EZeroAdvance::kInked)
        s += "STARTCHAR acutecomb\nENCODING 769\nSWIDTH 0 0\nDWIDTH 0 0\nBBX 8 2 -8 0\nBITMAP\n18\n30\nENDCHAR\n";
    return s + "ENDFONT\n";
}

} // namespace

TEST(BDFSpacing, AdvancesAreKeptAndSpacingSaysWhatTheGlyphsAre)
{
    const fs::path dir = ScratchDir("bdf_spacing");
    struct Case
    {
        const char* spacing;
        bool mixed;
        const char* written;
        EZeroAdvance zero = EZeroAdvance::kNone;
    } cases[] = {{"C", true, "P"},
                 {"M", true, "P"},
                 {"C", false, "C"},
                 {"M", false, "M"},
                 {"P", true, "P"},
                 // A glyph that neither moves nor draws takes no cell; one that draws does.
                 {"M", false, "M", EZeroAdvance::kBlank},
                 {"M", false, "P", EZeroAdvance::kInked}};
    for (const Case& c : cases)
    {
        const fs::path in = dir / "in.bdf", out = dir / "out.bdf";
        WriteFileBytes(in, DualWidthBdf(c.spacing, c.mixed, c.zero));
        SFreeTypeFont before;
        ASSERT_TRUE(LoadWithFreeType(in, before));
        CBDFConverter converter;
        std::unique_ptr<CBmpFont> font(converter.ImportPath(in));
        ASSERT_TRUE(font);
        ASSERT_EQ(converter.ExportFont(out, *font), 0);
        const std::string text = ReadFileBytes(out);
        EXPECT_NE(text.find(std::string("SPACING \"") + c.written + "\""), std::string::npos) << c.spacing << text;
        EXPECT_EQ(text.find("SPACING", text.find("SPACING") + 1), std::string::npos) << "one SPACING line";
        EXPECT_NE(text.find(std::string("-75-75-") + c.written + "-"), std::string::npos) << c.spacing;
        std::vector<pcftest::InkGlyph> glyphs = pcftest::ParseBdfGlyphs(out);
        ASSERT_EQ(glyphs.size(), c.zero == EZeroAdvance::kNone ? 3u : 4u);
        EXPECT_EQ(glyphs[1].advance, c.mixed ? 16 : 8) << c.spacing;
        // FreeType sees the same glyphs and advances as in the source file.
        SFreeTypeFont after;
        ASSERT_TRUE(LoadWithFreeType(out, after));
        EXPECT_EQ(after.glyphs, before.glyphs) << c.spacing;
        EXPECT_EQ(after.charmap, before.charmap) << c.spacing;
        // The font in memory keeps its declared spacing; it agrees with its
        // advances as the written file does.
        EXPECT_EQ(font->GetStyle().SPACING, c.spacing[0] == 'C' ? 32 : c.spacing[0] == 'M' ? 16 : 8);
        EXPECT_EQ(font->AdvancesAgree(), !c.mixed && c.zero != EZeroAdvance::kInked) << c.spacing;
    }
    fs::remove_all(dir);
}
