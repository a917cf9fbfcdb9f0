/*
 * Follows a template font from its source to the cells drawn behind glyphs. ReadBDFFont turns BDF
 * text into glyph records and a result code, and LoadTemplateFont fills a TemplateStore from a
 * custom BDF file or from the folder's data/template.dat. Problems met while loading go to a
 * message sink, which the tests replace with a list. Cells are then looked up by character code
 * and inspected pixel by pixel.
 */
#include "outline/files/BDFFONT.h"
#include "outline/files/STemplateFont.h"
#include "outline/files/TemplateFont.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

using namespace cattest;

namespace
{
// Wraps glyph text in a fixed header with the given SIZE values. CHARS stays 1 even when a test
// passes two glyphs, and the reader still returns both.
std::string Bdf(const std::string& size, const std::string& glyphs)
{
    return "STARTFONT 2.1\nCOMMENT test\nFONT -test-\nSIZE " + size +
           "\nFONTBOUNDINGBOX 24 24 0 -5\nSTARTPROPERTIES 1\nFOO 1\nENDPROPERTIES\nCHARS 1\n" + glyphs + "ENDFONT\n";
}

struct Sink : TemplateMessageSink
{
    std::vector<std::string> shown;
    void ShowMessage(const char* text) override { shown.push_back(text); }
};

// A cell has 24 rows of 3 bytes, the leftmost pixel in the high bit, and a clear bit is ink. Pixel
// (7, 9) is the bit 0x01 of byte 9 * 3 + 0 = 27. Both coordinates must lie from 0 to 23.
bool Ink(const TEMPLATECELL& c, int x, int y) { return !(c[static_cast<size_t>(y * 3 + x / 8)] & (0x80 >> (x % 8))); }
} // namespace

TEST(ReadBDFFont, ResultCodes)
{
    // Once STARTFONT has been read a font is returned even with an error code, and a text of
    // comments alone gives code 0 without a font. A caller therefore has to look at both results.
    struct Case
    {
        std::string text;
        int32_t code;
        bool font;
    } cases[] = {
        {"", -1, false},
        {"COMMENT only\n# hash\n", 0, false},
        {"FONT x\n", -1, false},
        {"STARTFONT 2.1\nFONTBOUNDINGBOX 1 1 0 0\n", -3, true},
        {"STARTFONT 2.1\nSIZE 12 75 75\n", -2, true},
        {"STARTFONT 2.1\nFONT f\nSIZE 12 75 75 \n", -13, true},
        {"STARTFONT 2.1\nFONT f\nSIZE 12 75 75 2\n", -13, true},
        {"STARTFONT 2.1\nFONT f\nSIZE 12 75 75 1\nCHARS 0\n", 0, true},
        {"STARTFONT 2.1\nFONT f\nSIZE 12 75 75\nSTARTPROPERTIES 0\nENDPROPERTIES\nFONTBOUNDINGBOX 1 1 0 0\n", -5, true},
        {"STARTFONT 2.1\nFONT f\nSIZE 12 75 75\nCHARS 1\nSTARTCHAR a\nBITMAP\n", -8, true},
        {"STARTFONT 2.1\nFONT f\nSIZE 12 75 75\nCHARS 1\nENCODING 65\n", -6, true},
        {"STARTFONT 2.1\nFONT f\nSIZE 12 75 75\nBOGUS\n", -100, true},
    };
    for (const auto& c : cases)
    {
        // 99 is none of the expected codes, so a path that forgets to set the result is noticed.
        int32_t code = 99;
        auto font = ReadBDFFont(c.text, code);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(font != nullptr, c.font) << c.text;
    }
    EXPECT_STREQ(BDFResultText(-1), "BDF Font Error: No font header");
    EXPECT_STREQ(BDFResultText(-42), "BDF Font Error: Unknown error");
}

TEST(ReadBDFFont, GlyphRowsAndNames)
{
    int32_t code;
    auto font = ReadBDFFont(Bdf("12 75 75", "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nBBX 10 3 0 -2\nBITMAP\n"
                                            "FFC0\nF\nzz40\n0000\n0000\nENDCHAR\nSTARTCHAR\nENCODING 66\nBBX 1 1 0 0\n"
                                            "BITMAP\n80\nENDCHAR\n"),
                            code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(font->glyphs.size(), 2u);
    const BDFGLYPH& a = *font->glyphs[0];
    // Ten pixels need two bytes a row. The row F is filled up to F0 00, and the bad digits in zz40
    // count as 0, giving 00 40. The box is three rows high, so the two further rows are dropped.
    // With no DWIDTH line the device width is the box width, 10.
    EXPECT_EQ(a.rowBytes, 2u);
    EXPECT_EQ(a.deviceWidth, 10u);
    EXPECT_EQ(a.scalableWidth, 500u);
    EXPECT_EQ(a.bitmap, (std::vector<uint8_t>{0xFF, 0xC0, 0xF0, 0x00, 0x00, 0x40}));
    EXPECT_FALSE(font->glyphs[1]->hasName);
    struct Case
    {
        const char* name;
        int32_t encoding, code;
    } names[] = {{"A.0041", 5, 0x41},     {"uni00C5", 5, 0xC5},  {"uni00C5.alt", 5, 0xC5}, {"C0065", 5, 65},
                 {"0x263A", 5, 0x263A},   {"uni1D400", 7, 7},    {"", 0, 0},               {"", 9, 9}};
    // The name goes before the encoding where it holds a code: hex after a dot, after uni or after
    // 0x, and decimal after C. A suffix such as .alt does not matter. The five digits of uni1D400
    // are not taken, so the encoding 7 is used, as it is for an empty name.
    for (const auto& n : names)
    {
        BDFGLYPH g;
        g.name = n.name;
        g.encoding = n.encoding;
        EXPECT_EQ(g.GetUnicode(), n.code) << n.name;
    }
}

// The framework builds a new fixture for each test, so the store, preferences and messages start
// fresh. The scratch folder is removed even when an assertion ends a test early.
class TemplateLoading : public ::testing::Test
{
protected:
    void SetUp() override { dir = ScratchDir("tmplload"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    TemplateStore store;
    TemplatePreferences prefs;
    Sink sink;
};

TEST_F(TemplateLoading, PlainRecords)
{
    std::string records;
    // A record is 74 bytes: a two-byte code, low byte first, and a cell of 72 bytes filled with
    // the record number. The tenth record repeats code 0x41.
    for (int i = 0; i < 10; ++i)
    {
        int code = i < 9 ? 0x41 + i : 0x41;
        records += static_cast<char>(code & 0xFF);
        records += static_cast<char>(code >> 8);
        records += std::string(72, static_cast<char>(i));
    }
    // The ten bytes at the end are less than a record and must be ignored.
    WriteFile(dir / "data" / "template.dat", records + std::string(10, 'x'));
    ASSERT_EQ(LoadTemplateFont(dir, prefs, &sink, store), 1);
    // The replaced record keeps its cell; it is just no longer the one found by code.
    EXPECT_EQ(store.cells.size(), 10u);
    ASSERT_NE(store.Find(0x41), nullptr);
    EXPECT_EQ((*store.Find(0x41))[0], 9); // the later record of a code wins
    EXPECT_EQ(store.Find(0xFFFF), nullptr);
    EXPECT_EQ(LoadTemplateFont(dir / "none", prefs, &sink, store), 0);
    WriteFile(dir / "empty" / "data" / "template.dat", "");
    EXPECT_EQ(LoadTemplateFont(dir / "empty", prefs, &sink, store), 0);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(TemplateLoading, BdfPlacementAndFallBack)
{
    // 119808 is 0x1D400, a code beyond 16 bits, which the store is expected to list among its wide
    // codes.
    std::string glyph = "STARTCHAR uni1D400\nENCODING 119808\nBBX 10 12 0 -2\nBITMAP\n";
    for (int i = 0; i < 12; ++i)
        glyph += "FFC0\n";
    glyph += "ENDCHAR\n";
    WriteFile(dir / "t.bdf", Bdf("18 75 75", glyph));
    prefs.useCustomTemplate = true;
    prefs.customTemplatePath = (dir / "t.bdf").string();
    ASSERT_EQ(LoadTemplateFont(dir, prefs, &sink, store), 1);
    ASSERT_EQ(store.wideCodes.size(), 1u);
    const TEMPLATECELL* c = store.Find(0x1D400);
    ASSERT_NE(c, nullptr);
    // The box is centred across the cell, (24 - 10) / 2 = 7, so the ink covers columns 7 to 16. It
    // reaches two rows below the baseline, which lies under row 18, so its twelve rows are 9 to
    // 20.
    EXPECT_TRUE(Ink(*c, 7, 9));
    EXPECT_TRUE(Ink(*c, 16, 20));
    EXPECT_FALSE(Ink(*c, 6, 9));
    EXPECT_FALSE(Ink(*c, 7, 8));
    EXPECT_FALSE(Ink(*c, 17, 20));

    // Too big: the message, then the folder's own template (absent here).
    WriteFile(dir / "big.bdf", Bdf("30 75 75", glyph));
    prefs.useCustomTemplate = true;
    prefs.customTemplatePath = (dir / "big.bdf").string();
    EXPECT_EQ(LoadTemplateFont(dir, prefs, &sink, store), 0);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0], "Point size of the template BDF font is too big.");
    // The failed custom font switches the preference off, which is why the test sets it again
    // before the next load.
    EXPECT_FALSE(prefs.useCustomTemplate);

    WriteFile(dir / "bad.bdf", "NOT A FONT\n");
    prefs.useCustomTemplate = true;
    prefs.customTemplatePath = (dir / "bad.bdf").string();
    EXPECT_EQ(LoadTemplateFont(dir, prefs, &sink, store), 0);
    EXPECT_EQ(sink.shown.back(), "BDF Font Error: No font header");
}

TEST_F(TemplateLoading, WideGlyphIsClipped)
{
    // 30 pixels are padded to 32 bits, so the eight digits end in C. The cell takes 24 of them,
    // and ink reaches both edges.
    std::string glyph = "STARTCHAR W\nENCODING 87\nBBX 30 1 0 0\nBITMAP\nFFFFFFFC\nENDCHAR\n";
    WriteFile(dir / "w.bdf", Bdf("18 75 75", glyph));
    prefs.useCustomTemplate = true;
    prefs.customTemplatePath = (dir / "w.bdf").string();
    ASSERT_EQ(LoadTemplateFont(dir, prefs, &sink, store), 1);
    const TEMPLATECELL* c = store.Find(87);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Ink(*c, 0, 18));
    EXPECT_TRUE(Ink(*c, 23, 18));
}

TEST_F(TemplateLoading, CompressedFileAndDamage)
{
    // The signature sends the loader to the compressed format, where the missing remainder makes
    // reading fail.
    WriteFile(dir / "data" / "template.dat", "KVNwTmpl\x01\x00");
    EXPECT_EQ(LoadTemplateFont(dir, prefs, &sink, store), 0);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0],
              "Template file in comressed format cannot be open. Select another template in Options dialog box.");
}

TEST(ShippedTemplate, DejaVuPictures)
{
    TemplateStore store;
    TemplatePreferences prefs;
    // The loader adds data/template.dat to the folder it is given, so the parent folder finds
    // nothing. A null sink is accepted in both calls.
    ASSERT_EQ(LoadTemplateFont(RepoData().parent_path(), prefs, nullptr, store), 0); // no data/data there
    ASSERT_EQ(LoadTemplateFont(RepoData(), prefs, nullptr, store), 1);
    // A lower bound lets the template gain pictures without breaking the test.
    EXPECT_GT(store.cells.size(), 3000u);
    // The codes cover Latin, the euro sign, Cyrillic and Greek.
    for (int32_t code : {0x41, 0x67, 0x20AC, 0x416, 0x3A9})
    {
        const TEMPLATECELL* c = store.Find(code);
        ASSERT_NE(c, nullptr) << code;
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                ink += Ink(*c, x, y);
        EXPECT_GT(ink, 10) << code;
    }
    EXPECT_EQ(store.Find(0x20), nullptr); // a space has no ink
    // The letter A stands on the baseline (row 19 holds no ink, row 18 does).
    const TEMPLATECELL& a = *store.Find(0x41);
    int row18 = 0, row19 = 0;
    for (int x = 0; x < 24; ++x)
    {
        row18 += Ink(a, x, 18);
        row19 += Ink(a, x, 19);
    }
    EXPECT_GT(row18, 0);
    EXPECT_EQ(row19, 0);
}
