// What the writers put around the glyphs, read by other tools: BDF files that
// declare their character set and average width (bdftopcf, FreeType), BDF of
// direct-colour fonts, bitmap TrueType whose advances agree after an edit
// (fontTools, ots-sanitize), FNT default and break characters (FreeType),
// and Windows font sets of the Japanese character set read back as written.
#include <gtest/gtest.h>
#include "tests/common/GlyphFromRows.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <memory>
#include <sstream>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "formats/CBDFConverter.h"
#include "formats/CFNTConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CTTFConverter.h"
#include "FormatsTestUtil.h"
#include "XCharsetIconv.h"

namespace
{

// A new font: no character set, no stored average width, no font-name registry.
std::unique_ptr<CBmpFont> NewFont(int advance = 6)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    CFontDimensions& d = font->GetDimensions();
    d.SetResolution(75, 75);
    d.SetPixelSize(13, 0);
    d.FONT_ASCENT = 11;
    d.FONT_DESCENT = 2;
    font->GetNaming().FAMILY_NAME = "Fresh";
    font->AppendGlyph(GlyphFromRows(*font, "space", 0x20, 0, 0, advance, {"."}));
    font->AppendGlyph(GlyphFromRows(*font, "A", 0x41, 0, 0, advance, {"..#..", ".#.#.", "#...#", "#####", "#...#"}));
    font->AppendGlyph(GlyphFromRows(*font, "B", 0x42, 0, 0, advance, {"####.", "#...#", "####.", "#...#", "####."}));
    font->AppendGlyph(GlyphFromRows(*font, "uni4E00", 0x4E00, 0, 2, advance, {"#####"}));
    return font;
}

std::string BdfValue(const std::string& text, const std::string& key)
{
    const size_t at = text.find("\n" + key + " ");
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size() + 2;
    return text.substr(from, text.find('\n', from) - from);
}

// FreeType's charmap encoding of a file; 0 when it cannot open it.
FT_Encoding FreeTypeEncoding(const fs::path& path)
{
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &face))
        return FT_ENCODING_NONE;
    const FT_Encoding e = face->charmap ? face->charmap->encoding : FT_ENCODING_NONE;
    FT_Done_Face(face);
    return e;
}

} // namespace

TEST(WrittenFiles, BdfOfANewFontDeclaresUnicodeAndItsAverageWidth)
{
    ASSERT_TRUE(HaveTool("bdftopcf"));
    const fs::path dir = ScratchDir("bdf_declares");
    std::unique_ptr<CBmpFont> font = NewFont();
    font->GetGlyph(1)->SetAdvance(*font, 9); // advances 6 9 6 6: mean 6.75
    const fs::path bdf = dir / "new.bdf";
    CBDFConverter converter;
    ASSERT_EQ(converter.ExportFont(bdf, *font), 0);
    const std::string text = ReadFileBytes(bdf);
    EXPECT_EQ(BdfValue(text, "CHARSET_REGISTRY"), "\"ISO10646\"");
    EXPECT_EQ(BdfValue(text, "CHARSET_ENCODING"), "\"1\"");
    EXPECT_EQ(BdfValue(text, "AVERAGE_WIDTH"), "68");
    EXPECT_EQ(text.find("FONTNAME_REGISTRY"), std::string::npos);
    const std::string xlfd = BdfValue(text, "FONT");
    EXPECT_TRUE(xlfd.ends_with("-68-ISO10646-1")) << xlfd;
    // Saving declares without changing the font.
    EXPECT_EQ(font->GetFormat().CHARSET_REGISTRY, "");
    EXPECT_EQ(font->GetDimensions().AVERAGE_WIDTH, 0);

    EXPECT_EQ(FreeTypeEncoding(bdf), FT_ENCODING_UNICODE);
    const fs::path pcf = dir / "new.pcf";
    ASSERT_TRUE(RunCommand("bdftopcf -o '" + pcf.string() + "' '" + bdf.string() + "'"));
    EXPECT_EQ(FreeTypeEncoding(pcf), FT_ENCODING_UNICODE);
    SFreeTypeFont ft;
    ASSERT_TRUE(LoadWithFreeType(pcf, ft));
    ASSERT_TRUE(ft.charmap.count(0x4E00));
    EXPECT_EQ(ft.glyphs[ft.charmap[0x4E00]], InkOf(*font->GetGlyph(3)));

    // A stale stored width gives way to the glyphs' own in the file.
    font->GetDimensions().AVERAGE_WIDTH = 300;
    ASSERT_EQ(converter.ExportFont(bdf, *font), 0);
    EXPECT_EQ(BdfValue(ReadFileBytes(bdf), "AVERAGE_WIDTH"), "68");
    fs::remove_all(dir);
}

// A direct-colour font goes to BDF as 8-bit grey levels, which FreeType reads
// as the colours' darkness.
TEST(WrittenFiles, DirectColourFontWritesGreyLevels)
{
    const fs::path dir = ScratchDir("bdf_colour");
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(32);
    font->GetDimensions().SetResolution(72, 72);
    font->GetDimensions().SetPixelSize(4, 0);
    font->GetDimensions().FONT_ASCENT = 3;
    font->GetDimensions().FONT_DESCENT = 1;
    // One row: white, black, mid grey, pure red (0xAARRGGBB, stored low byte first).
    const uint32_t pixels[4] = {0x00FFFFFF, 0xFF000000, 0xFF808080, 0xFFFF0000};
    std::vector<uint8_t> bytes;
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(p >> (8 * i)));
    SGlyphBox box;
    box.width = 4;
    box.height = 1;
    auto* g = new CGlyph(box, 32, 16, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    g->AddUnicode(0x41);
    g->SetAdvance(*font, 5);
    font->AppendGlyph(g);
    const fs::path bdf = dir / "colour.bdf";
    CBDFConverter converter;
    ASSERT_EQ(converter.ExportFont(bdf, *font), 0);
    const std::string text = ReadFileBytes(bdf);
    EXPECT_TRUE(BdfValue(text, "SIZE").ends_with(" 8")) << BdfValue(text, "SIZE");
    EXPECT_NE(text.find("\nBITMAP\n00FF7FB3\n"), std::string::npos) << text;

    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), bdf.c_str(), 0, &face), 0);
    FT_Select_Size(face, 0);
    ASSERT_EQ(FT_Load_Char(face, 0x41, FT_LOAD_RENDER), 0);
    const FT_Bitmap& bm = face->glyph->bitmap;
    EXPECT_EQ(bm.pixel_mode, FT_PIXEL_MODE_GRAY);
    ASSERT_EQ(bm.width, 4u);
    EXPECT_EQ(bm.buffer[0], 0);
    EXPECT_EQ(bm.buffer[1], 255);
    EXPECT_EQ(bm.buffer[2], 0x7F);
    FT_Done_Face(face);
    fs::remove_all(dir);
}

// A BBX whose offset and height pass 16 bits together is refused, not wrapped.
TEST(WrittenFiles, BdfBoxBeyondSixteenBitsIsRefused)
{
    const fs::path dir = ScratchDir("bdf_bbx");
    const fs::path bdf = dir / "tall.bdf";
    WriteFileBytes(bdf, "STARTFONT 2.1\nFONT -x-y-medium-r-normal--8-80-75-75-c-80-ISO10646-1\nSIZE 8 75 75\n"
                        "FONTBOUNDINGBOX 8 8 0 0\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\n"
                        "BBX 1 2 0 32767\nBITMAP\n80\n80\nENDCHAR\nENDFONT\n");
    CRecordingServices services;
    CBDFConverter converter;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(bdf));
    EXPECT_FALSE(font);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], "An error occured during loading (line 10).");
    fs::remove_all(dir);
}

namespace
{

// fontTools' reading of a bitmap TrueType file: for every glyph of the
// strike, the advances of 'hmtx' (scaled to the strike), 'hdmx' and the
// strike, then post.isFixedPitch, the PANOSE proportion, fsType, achVendID.
std::string SfntAdvances(const fs::path& ttf)
{
    const fs::path script = ttf.parent_path() / "advances.py";
    WriteFileBytes(script, R"PY(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
upm = f['head'].unitsPerEm
strike = f['EBLC'].strikes[0]
ppem = strike.bitmapSizeTable.ppemX
adv = {}
for sub in strike.indexSubTables:
    for name in sub.names:
        g = f['EBDT'].strikeData[0][name]
        m = getattr(g, 'metrics', None) or sub.metrics
        adv[name] = m.horiAdvance if hasattr(m, 'horiAdvance') else m.Advance
bad = 0
for name, a in sorted(adv.items()):
    h = round(f['hmtx'][name][0] * ppem / upm)
    d = f['hdmx'].hdmx[ppem][name]
    if not (h == d == a):
        bad += 1
        print('glyph %s: hmtx %d hdmx %d strike %d' % (name, h, d, a))
print('glyphs %d differ %d' % (len(adv), bad))
print('fixed %d proportion %d fsType %d vendor %r' % (f['post'].isFixedPitch, f['OS/2'].panose.bProportion,
      f['OS/2'].fsType, f['OS/2'].achVendID))
)PY");
    const fs::path out = ttf.parent_path() / "advances.txt";
    if (std::system(("/usr/bin/python3 '" + script.string() + "' '" + ttf.string() + "' > '" + out.string() + "'").c_str()) != 0)
        return "fontTools failed";
    return ReadFileBytes(out);
}

} // namespace

TEST(WrittenFiles, BitmapTrueTypeAdvancesAgreeAfterAnEdit)
{
    ASSERT_TRUE(HaveTool("ots-sanitize"));
    const fs::path dir = ScratchDir("sfnt_advances");
    // A fixed-pitch font of advance 8 whose advances were then made 6: the
    // style and the stored average width still say 8.
    std::unique_ptr<CBmpFont> font = NewFont(8);
    font->GetStyle().SetSpacing(true, false);
    font->GetDimensions().AVERAGE_WIDTH = 80;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        font->GetGlyph(i)->SetAdvance(*font, 6);
    const fs::path ttf = dir / "edited.ttf";
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(ttf, {font.get()}, nullptr, font->GetNaming(), font->GetStyle()), 0);
    std::string report = SfntAdvances(ttf);
    EXPECT_NE(report.find("differ 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("fixed 1 proportion 9 fsType 0 vendor 'NONE'"), std::string::npos) << report;
    EXPECT_TRUE(RunCommand("ots-sanitize '" + ttf.string() + "'"));

    // One glyph wider: proportional, whatever the style says.
    font->GetGlyph(1)->SetAdvance(*font, 7);
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(ttf, {font.get()}, nullptr, font->GetNaming(), font->GetStyle()), 0);
    report = SfntAdvances(ttf);
    EXPECT_NE(report.find("differ 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("fixed 0 proportion 0 fsType 0"), std::string::npos) << report;
    EXPECT_TRUE(RunCommand("ots-sanitize '" + ttf.string() + "'"));
    fs::remove_all(dir);
}

// The default and break characters of FNT are counted from the first
// character, and a font without them gets characters of its own range.
TEST(WrittenFiles, FntDefaultAndBreakCharactersLieInTheRange)
{
    const fs::path dir = ScratchDir("fnt_default");
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetDimensions().SetResolution(96, 96);
    font->GetDimensions().SetPixelSize(7, 0);
    font->GetDimensions().FONT_ASCENT = 6;
    font->GetDimensions().FONT_DESCENT = 1;
    // 19 characters, A to S; the default character is Q.
    for (uint32_t c = 'A'; c <= 'S'; ++c)
    {
        std::string row(c - 'A' + 1, '#');
        font->AppendGlyph(GlyphFromRows(*font, "", c, 0, 0, 20, {row}));
    }
    font->GetNaming().SetMsCharset(0, false, -1);
    font->GetNaming().DEFAULT_CHAR = 'Q';
    const fs::path fnt = dir / "range.fnt";
    CFNTConverter converter;
    ASSERT_EQ(converter.ExportFont(fnt, *font), 0);
    const std::string bytes = ReadFileBytes(fnt);
    ASSERT_GT(bytes.size(), 118u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[95]), 'A');
    EXPECT_EQ(static_cast<uint8_t>(bytes[96]), 'S');
    EXPECT_EQ(static_cast<uint8_t>(bytes[97]), 'Q' - 'A');
    EXPECT_EQ(static_cast<uint8_t>(bytes[98]), 0); // no space: the first character

    // FreeType draws the default character for glyph 0.
    SFreeTypeFont ft;
    ASSERT_TRUE(LoadWithFreeType(fnt, ft, true));
    ASSERT_TRUE(ft.charmap.count('Q'));
    EXPECT_EQ(ft.glyphs[0].pixels, ft.glyphs[ft.charmap['Q']].pixels);

    // Read back: the same default character.
    std::unique_ptr<CBmpFont> back(converter.ImportPath(fnt));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetNaming().DEFAULT_CHAR, 'Q');
    EXPECT_EQ(back->GetFormat().BREAK_CHAR, 'A');
    fs::remove_all(dir);
}

// A Windows font set of the Japanese character set (128): its half-width
// katakana read as iconv's CP932 gives them, and a font written from it as
// FNT reads back with the same values.
TEST(WrittenFiles, JapaneseFontSetReadsAndWritesItsOwnValues)
{
    const fs::path dir = ScratchDir("fon_128");
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetDimensions().SetResolution(96, 96);
    font->GetDimensions().SetPixelSize(8, 0);
    font->GetDimensions().FONT_ASCENT = 7;
    font->GetDimensions().FONT_DESCENT = 1;
    font->GetNaming().FAMILY_NAME = "Kana";
    font->GetNaming().SetMsCharset(128, false, -1);
    // ASCII A and Z, and the katakana of 0xA1 to 0xDF: each glyph's one row of
    // ink is its code.
    auto codeRow = [](uint32_t code) {
        std::string row(8, '.');
        for (int b = 0; b < 8; ++b)
            if (code & (0x80 >> b))
                row[static_cast<size_t>(b)] = '#';
        return row;
    };
    xcs::SIconvSet cp932;
    cp932.charset = "CP932";
    std::vector<uint32_t> codes = {'A', 'Z'};
    for (uint32_t c = 0xA1; c <= 0xDF; ++c)
        codes.push_back(c);
    for (uint32_t c : codes)
    {
        const uint32_t u = xcs::IconvCode(cp932, c);
        ASSERT_LT(u, 0xFFFFu) << c;
        font->AppendGlyph(GlyphFromRows(*font, "", u, 0, 0, 8, {codeRow(c)}));
    }
    CFONConverter fon;
    SFonMember member;
    member.name = "Kana";
    member.font = font.get();
    member.naming = &font->GetNaming();
    member.style = &font->GetStyle();
    const fs::path set = dir / "kana.fon";
    ASSERT_EQ(fon.WriteFonts(set, "Kana", {member}), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), set.c_str(), 0, &face), 0);
    FT_WinFNT_HeaderRec header;
    ASSERT_EQ(FT_Get_WinFNT_Header(face, &header), 0);
    EXPECT_EQ(header.charset, 128);
    FT_Done_Face(face);

    // Each glyph's value is iconv's value of the code its ink names.
    auto check = [&](const CBmpFont& f, const char* what) {
        int32_t seen = 0;
        for (int32_t i = 0; i < f.GetGlyphCount(); ++i)
        {
            const CGlyph& g = *f.GetGlyph(i);
            const SInk ink = InkOf(g);
            if (ink.pixels.empty())
                continue;
            uint32_t code = 0;
            for (const auto& p : ink.pixels)
                code |= 0x80u >> p.first;
            ASSERT_TRUE(g.HasUnicode()) << what << " code " << code;
            EXPECT_EQ(g.GetFirstUnicode(), xcs::IconvCode(cp932, code)) << what << " code " << code;
            ++seen;
        }
        EXPECT_EQ(seen, static_cast<int32_t>(codes.size())) << what;
    };
    std::string project;
    std::vector<SFonFont> fonts;
    ASSERT_EQ(fon.ReadFonts(set, project, fonts), 0);
    ASSERT_EQ(fonts.size(), 1u);
    check(*fonts[0].font, "font set");

    const fs::path fnt = dir / "kana.fnt";
    CFNTConverter converter;
    ASSERT_EQ(converter.ExportFont(fnt, *fonts[0].font), 0);
    std::unique_ptr<CBmpFont> back(converter.ImportPath(fnt));
    ASSERT_TRUE(back);
    check(*back, "FNT");
    fs::remove_all(dir);
}
