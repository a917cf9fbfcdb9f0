/*
 * Feeds BDF text and exported fonts through the converter in scratch directories and checks what
 * comes back. The reading tests join kHeader and Glyph blocks into a file, pass it to ReadText and
 * look at the font, the recorded messages and the log text in the SRead. The round-trip tests
 * start from a font made in memory, export it, import the file again and compare the two glyph by
 * glyph. The export options are global state, so the test that changes them puts them back at the
 * end.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <memory>

#include "bmpfont/CFontDimensions.h"
#include "formats/CBDFConverter.h"
#include "FormatsTestUtil.h"
#include "RichFont.h"

namespace
{
// Holds what one import left behind, so it can be checked after the converter and the services are
// gone. The font is null when the file was refused, and errors stays empty when there was no error
// log.
struct SRead
{
    std::unique_ptr<CBmpFont> font;
    std::vector<std::string> messages;
    std::string errors;
};

SRead ReadText(const std::string& text, const fs::path& dir)
{
    // The name is fixed, so each call overwrites the last file in dir, and it shows up in the log
    // text a test compares with.
    const fs::path path = dir / "test.bdf";
    WriteFileBytes(path, text);
    CBDFConverter converter;
    CRecordingServices services;
    SRead r;
    r.font.reset(converter.ImportPath(path));
    r.messages = services.messages;
    if (converter.GetErrorLog())
        r.errors = converter.GetErrorLog()->GetText();
    return r;
}

// Stops before CHARS so that each test states its own glyph count. The charset is ISO10646-1, so
// ENCODING numbers are read as Unicode values: 65 gives U+0041.
const char* kHeader = "STARTFONT 2.1\n"
                      "FONT -Misc-Test-Medium-R-Normal--10-100-75-75-C-60-ISO10646-1\n"
                      "SIZE 10 75 75\n"
                      "FONTBOUNDINGBOX 8 12 0 -2\n"
                      "STARTPROPERTIES 2\n"
                      "CHARSET_REGISTRY \"ISO10646\"\n"
                      "CHARSET_ENCODING \"1\"\n"
                      "ENDPROPERTIES\n";

// The box is 2 by 2 pixels, so each row is one hex byte whose two top bits count: 80 inks the left
// pixel, C0 both. Nothing ties rows to the box height, which lets a test pass too many, and extra
// lands between DWIDTH and BBX.
std::string Glyph(const std::string& name, const std::string& encoding, const std::string& extra = "",
                  const std::string& rows = "80\nC0\n")
{
    return "STARTCHAR " + name + "\nENCODING " + encoding + "\nSWIDTH 600 0\nDWIDTH 6 0\n" + extra +
           "BBX 2 2 0 0\nBITMAP\n" + rows + "ENDCHAR\n";
}
} // namespace

TEST(CBDFConverter, ValidKeywordsOfTheFormatAreRead)
{
    const fs::path dir = ScratchDir("bdf_keywords");
    const std::string text = std::string("STARTFONT 2.2\nCONTENTVERSION 3\n") +
                             "FONT -Misc-Test-Medium-R-Normal--10-100-75-75-C-60-ISO10646-1\nSIZE 10 75 75\n"
                             "FONTBOUNDINGBOX 8 12 0 -2\nMETRICSSET 2\nSWIDTH 600 0\nDWIDTH 6 0\nSWIDTH1 1000 0\n"
                             "DWIDTH1 0 12\nVVECTOR 3 10\n"
                             "STARTPROPERTIES 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
                             "CHARS 2\n" +
                             Glyph("A", "65", "SWIDTH1 900 0\nDWIDTH1 0 11\nVVECTOR 4 9\n") +
                             Glyph("B", "66", "", "40\n40\n") + "ENDFONT\n";
    SRead r = ReadText(text, dir);
    ASSERT_TRUE(r.font) << (r.messages.empty() ? "" : r.messages[0]);
    ASSERT_EQ(r.font->GetGlyphCount(), 2);
    // SWIDTH1 and DWIDTH1 do not overwrite SWIDTH and DWIDTH.
    EXPECT_EQ(r.font->GetGlyph(0)->GetScalableWidth(), 600);
    EXPECT_EQ(r.font->GetGlyph(0)->GetAdvance(), 6);
    EXPECT_EQ(r.font->GetGlyph(1)->GetFirstUnicode(), 0x42);
    // The bounding box is 12 high with its bottom at -2, so 12 - 2 = 10 rows lie above the
    // baseline and 2 below it.
    EXPECT_EQ(r.font->GetDimensions().FONT_ASCENT, 10);
    EXPECT_EQ(r.font->GetDimensions().FONT_DESCENT, 2);
    EXPECT_EQ(r.font->GetStyle().SPACING, 32);
    fs::remove_all(dir);
}

TEST(CBDFConverter, EncodingsBeyondSixteenBitsAreNotFolded)
{
    const fs::path dir = ScratchDir("bdf_encoding");
    // 65601 is 65536 + 65, so cutting it to 16 bits would give 65 and a second glyph claiming the
    // code of A.
    const std::string text = std::string(kHeader) + "CHARS 4\n" + Glyph("A", "65") + Glyph("big", "65601") +
                             Glyph("none", "-1") + Glyph("pair", "-1 200") + "ENDFONT\n";
    SRead r = ReadText(text, dir);
    ASSERT_TRUE(r.font);
    ASSERT_EQ(r.font->GetGlyphCount(), 4);
    EXPECT_EQ(r.font->GetGlyph(0)->GetFirstUnicode(), 0x41);
    // 65601 is U+10041, not U+0041.
    EXPECT_FALSE(r.font->GetGlyph(1)->HasUnicode());
    // With -1 the glyph is kept but has no Unicode value, and a second number after it, here 200,
    // is not taken as one.
    EXPECT_FALSE(r.font->GetGlyph(2)->HasUnicode());
    EXPECT_FALSE(r.font->GetGlyph(3)->HasUnicode());
    EXPECT_EQ(r.font->FindByUnicode(0x41).glyph, 0);
    fs::remove_all(dir);
}

TEST(CBDFConverter, ExtraRowsAreDroppedWithOneWarning)
{
    const fs::path dir = ScratchDir("bdf_rows");
    SetImportWarningsOption(true);
    const std::string text = std::string(kHeader) + "CHARS 1\n" + Glyph("A", "65", "", "80\nC0\nFF\nFF\n") +
                             "ENDFONT\n";
    SRead r = ReadText(text, dir);
    ASSERT_TRUE(r.font);
    // Comparing the whole text shows that the two surplus rows give a single line, not one each.
    EXPECT_EQ(r.errors, "test.bdf : Glyph 0: extra rows removed.\r\n");
    SInk ink = InkOf(*r.font->GetGlyph(0));
    // y counts upward from the baseline: the first row, 80, gives (0, 1), and the second, C0,
    // gives (0, 0) and (1, 0).
    EXPECT_EQ(ink.pixels, (std::set<std::pair<int, int>>{{0, 1}, {0, 0}, {1, 0}}));
    fs::remove_all(dir);
}

TEST(CBDFConverter, BrokenFilesGiveNoFont)
{
    const fs::path dir = ScratchDir("bdf_broken");
    struct Case
    {
        const char* what;
        std::string text;
        // Whether exactly one message is expected. Without STARTFONT the file is turned down
        // silently; the other cases report one.
        bool message;
    };
    // The 65535 by 65535 box would take over 500 million bytes even at one bit a pixel, so its
    // size alone must lead to a refusal.
    const Case cases[] = {
        {"no STARTFONT", "COMMENT only\nFONT x\n", false},
        {"cut before ENDFONT", std::string(kHeader) + "CHARS 1\n" + Glyph("A", "65"), true},
        {"unknown keyword", std::string(kHeader) + "CHARS 1\nBOGUS 1\n" + Glyph("A", "65") + "ENDFONT\n", true},
        {"BITMAP before BBX", std::string(kHeader) + "CHARS 1\nSTARTCHAR A\nENCODING 65\nBITMAP\nENDCHAR\nENDFONT\n", true},
        {"huge BBX", std::string(kHeader) + "CHARS 1\nSTARTCHAR A\nENCODING 65\nBBX 65535 65535 0 0\nBITMAP\nENDCHAR\nENDFONT\n", true},
        {"negative BBX", std::string(kHeader) + "CHARS 1\nSTARTCHAR A\nENCODING 65\nBBX -5 2 0 0\nBITMAP\nENDCHAR\nENDFONT\n", true},
        {"SIZE before FONT", "STARTFONT 2.1\nSIZE 10 75 75\n", true},
    };
    for (const Case& c : cases)
    {
        SRead r = ReadText(c.text, dir);
        EXPECT_FALSE(r.font) << c.what;
        EXPECT_EQ(r.messages.size(), c.message ? 1u : 0u) << c.what;
        if (c.message && !r.messages.empty())
        {
            EXPECT_EQ(r.messages[0].rfind("An error occured during loading (line ", 0), 0u) << c.what;
        }
    }
    fs::remove_all(dir);
}

TEST(CBDFConverter, IdentificationLooksAtTheFirst10000Bytes)
{
    const fs::path dir = ScratchDir("bdf_identify");
    CBDFConverter converter;
    // The keyword starts at offset 9001 here, inside the window, and at 10001 in far.bdf, just
    // past it.
    WriteFileBytes(dir / "near.bdf", std::string(9000, '#') + "\nSTARTFONT 2.1\n");
    WriteFileBytes(dir / "far.bdf", std::string(10000, '#') + "\nSTARTFONT 2.1\n");
    EXPECT_TRUE(converter.RecognizeFile(dir / "near.bdf"));
    EXPECT_FALSE(converter.RecognizeFile(dir / "far.bdf"));
    EXPECT_FALSE(converter.RecognizeFile(dir / "missing.bdf"));
    fs::remove_all(dir);
}

TEST(CBDFConverter, GlyphRangesProperty)
{
    std::vector<bool> present(0x10000, false);
    for (int u = 0x20; u <= 0x7E; ++u)
        present[static_cast<size_t>(u)] = true;
    present[0xA0] = true;
    // Runs are written as first_last in decimal and a lone code as itself: 0x20 to 0x7E becomes
    // 32_126 and 0xA0 becomes 160.
    EXPECT_EQ(BuildGlyphRanges(present), std::vector<std::string>{"32_126 160"});
    // Values are split before they pass 256 characters.
    std::vector<bool> sparse(0x10000, false);
    // Taking every second code leaves no neighbours to join, so the 32768 separate entries cannot
    // fit in one value.
    for (int u = 0; u < 0xFFFF; u += 2)
        sparse[static_cast<size_t>(u)] = true;
    for (const std::string& v : BuildGlyphRanges(sparse))
        EXPECT_LE(v.size(), 256u);
}

TEST(CBDFConverter, RichFontSurvivesWhatBDFHolds)
{
    const fs::path dir = ScratchDir("bdf_rich");
    CBDFConverter converter;
    for (uint32_t depth : {1u, 2u, 4u, 8u, 16u, 32u})
    {
        std::unique_ptr<CBmpFont> font = MakeRichFont(depth, depth >= 2 && depth <= 8);
        const fs::path path = dir / "rich.bdf";
        ASSERT_EQ(converter.ExportFont(path, *font), 0);
        std::unique_ptr<CBmpFont> back(converter.ImportPath(path));
        ASSERT_TRUE(back) << depth;
        ASSERT_EQ(back->GetGlyphCount(), font->GetGlyphCount());
        // BDF holds up to 8 bits a pixel: direct colours come back as grey levels.
        EXPECT_EQ(back->GetDepth(), std::min(depth, 8u));
        // Depths 16 and 32 come back as 8-bit grey, so their pixels cannot match the source and
        // the detailed comparison is left out.
        if (depth > 8)
            continue;
        EXPECT_EQ(back->GetNaming().FAMILY_NAME, "Rich Family");
        EXPECT_EQ(back->GetNaming().COPYRIGHT, font->GetNaming().COPYRIGHT);
        EXPECT_EQ(back->GetStyle().WEIGHT_NAME, "Bold");
        EXPECT_EQ(back->GetDimensions().RESOLUTION_Y, 100u);
        EXPECT_EQ(back->GetComments().GetCount(), 2);
        EXPECT_NE(back->GetProperties().FindLine("MY_PROPERTY"), 0);
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        {
            const CGlyph& a = *font->GetGlyph(i);
            const CGlyph& b = *back->GetGlyph(i);
            // A std::string must not be built from a null pointer, so a missing name counts as an
            // empty one on both sides.
            EXPECT_EQ(std::string(a.GetRawName() ? a.GetRawName() : ""), std::string(b.GetRawName() ? b.GetRawName() : ""))
                << depth << " " << i;
            EXPECT_TRUE(a.GetUnicodes().Equals(b.GetUnicodes())) << depth << " " << i;
            EXPECT_EQ(a.GetAdvance(), b.GetAdvance());
            EXPECT_EQ(a.GetScalableWidth(), b.GetScalableWidth());
            EXPECT_TRUE(PixelsOf(a, depth) == PixelsOf(b, depth)) << depth << " " << i;
            for (int32_t j = 0; j < font->GetGlyphCount(); ++j)
                EXPECT_EQ(font->GetKerning(i, j), back->GetKerning(i, j)) << i << " " << j;
        }
        // Saving what was read and reading it again is stable: names do not grow.
        ASSERT_EQ(converter.ExportFont(path, *back), 0);
        // This is the file written from the imported font. Importing and exporting it once more
        // must give the same bytes.
        const std::string first = ReadFileBytes(path);
        std::unique_ptr<CBmpFont> again(converter.ImportPath(path));
        ASSERT_TRUE(again);
        ASSERT_EQ(converter.ExportFont(path, *again), 0);
        EXPECT_TRUE(ReadFileBytes(path) == first) << depth;
        EXPECT_EQ(first.find(".uni0041.uni0041"), std::string::npos);
    }
    fs::remove_all(dir);
}

TEST(CBDFConverter, LineTerminatorsAndPaddedCells)
{
    const fs::path dir = ScratchDir("bdf_options");
    std::unique_ptr<CBmpFont> font = MakeRichFont(1, false);
    CBDFConverter converter;
    const SBDFOptions saved = GetBDFOptions();
    for (int term : {1, 2, 3})
    {
        SBDFOptions o = saved;
        o.lineTerminator = term;
        o.padCells = term == 3;
        o.glyphRanges = term == 1;
        SetBDFOptions(o);
        const fs::path path = dir / "opt.bdf";
        ASSERT_EQ(converter.ExportFont(path, *font), 0);
        const std::string text = ReadFileBytes(path);
        EXPECT_EQ(text.rfind(std::string("STARTFONT 2.1") + BDFLineTerminator(term), 0), 0u);
        if (term == 1)
        {
            EXPECT_NE(text.find("_XFREE86_GLYPH_RANGES \"65_67 69_72 913 8486\"\n"), std::string::npos);
        }
        std::unique_ptr<CBmpFont> back(converter.ImportPath(path));
        ASSERT_TRUE(back) << term;
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            EXPECT_TRUE(PixelsOf(*font->GetGlyph(i), 1) == PixelsOf(*back->GetGlyph(i), 1)) << term << " " << i;
    }
    // The options outlive this test, so a later export would otherwise still use terminator 3 and
    // padded cells.
    SetBDFOptions(saved);
    fs::remove_all(dir);
}
