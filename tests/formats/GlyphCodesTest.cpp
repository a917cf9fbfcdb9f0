// Every glyph keeps its code through a save: codes beyond U+FFFF, codes of
// two-byte sets whose values lie beyond 16 bits, are two code points or are
// not defined, and the twin codes of Big5 that read as one value. Each font
// is opened, kept as the program keeps it (the font stream of its handler),
// and saved as BDF, read back by bdftopcf with pcf2bdf and by FreeType, and
// as bitmap TrueType, read by FreeType's Unicode map.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <map>
#include <memory>
#include <set>

#include "bmpfont/CBmpFont.h"
#include "core/LHandleStream.h"
#include "formats/CBDFConverter.h"
#include "formats/CPCFConverter.h"
#include "formats/CPQBConverter.h"
#include "formats/CSFNTResource.h"
#include "formats/CTTFConverter.h"
#include "tests/common/RunCommand.h"
#include "FormatsTestUtil.h"
#include "XCharsetIconv.h"
#include "XFormatsTestSupport.h"

namespace
{

struct SCodeFont
{
    const char* registry; // "" for a font that declares no set
    const char* encoding;
    std::vector<uint32_t> codes;
};

// Codes taken from the sets' tables: plain ones, ones beyond U+FFFF, ones
// the set leaves undefined or reads as two code points, and twins.
const SCodeFont kFonts[] = {
    // U+FFFF and 0x110000 have no value; the others lie beyond 16 bits.
    {"ISO10646", "1", {0x41, 0xFFFD, 0xFFFF, 0x1F600, 0x20000, 0x10FFFD, 0x110000}},
    {"", "", {0x41, 0x1F600, 0x2A6D6}},
    // 0x213A is undefined in plane 1.
    {"CNS11643.1992", "1", {0x2121, 0x213A, 0x4421}},
    {"CNS11643.1992", "2", {0x2121, 0x2122}},
    // 0x2144 is U+2000C; 0x6168 is undefined.
    {"CNS11643.1992", "3", {0x2121, 0x2144, 0x6168}},
    {"CNS11643.1992", "4", {0x2121, 0x2122, 0x225B}},
    {"CNS11643.1992", "5", {0x2121, 0x2141, 0x234B}},
    {"CNS11643.1992", "6", {0x2121, 0x2123, 0x5C2F}},
    {"CNS11643.1992", "7", {0x2121, 0x214E, 0x2C3A}},
    // 0x2E22 is U+20089; 0x2477 is two code points (U+304B U+309A).
    {"JISX0213.2000", "1", {0x2121, 0x2E22, 0x2477}},
    {"JISX0213.2004", "2", {0x2121, 0x2122}},
    // 0xA2A4 and 0xF9F9 read as U+2550, 0xA2CC and 0xA451 as U+5341 (iconv
    // gives back 0xA2A4 and 0xA451); 0xA3C0 is undefined; 0xC6A1 is a
    // vendor addition read as a private-use value.
    {"BIG5", "0", {0xA140, 0xA2A4, 0xF9F9, 0xA2CC, 0xA451, 0xA3C0, 0xC6A1}},
};

std::string Hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}

// A picture of its own for every code: a frame row and the code's bytes.
std::vector<uint8_t> Rows(uint32_t code)
{
    return {0x81, static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code),
            static_cast<uint8_t>(0x80 | (code >> 24))};
}

std::vector<int64_t> PackedInk(uint32_t code)
{
    pcftest::InkGlyph g;
    const std::vector<uint8_t> rows = Rows(code);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int x = 0; x < 8; ++x)
            if (rows[r] & (0x80 >> x))
                g.AddInk(x, static_cast<int>(rows.size()) - 2 - static_cast<int>(r));
    g.Finish();
    return g.ink;
}

std::vector<int64_t> PackedInk(const SInk& ink)
{
    return pcftest::PackedInk(ink.pixels);
}

std::string SourceBdf(const SCodeFont& font)
{
    const bool declared = *font.registry != 0;
    std::string s = "STARTFONT 2.1\n";
    s += std::string("FONT -Test-Codes-Medium-R-Normal--8-80-75-75-C-80-") +
         (declared ? std::string(font.registry) + "-" + font.encoding : std::string("*-*")) + "\n";
    s += "SIZE 8 75 75\nFONTBOUNDINGBOX 8 5 0 -1\n";
    s += declared ? "STARTPROPERTIES 4\n" : "STARTPROPERTIES 2\n";
    s += "FONT_ASCENT 4\nFONT_DESCENT 1\n";
    if (declared)
        s += std::string("CHARSET_REGISTRY \"") + font.registry + "\"\nCHARSET_ENCODING \"" + font.encoding + "\"\n";
    s += "ENDPROPERTIES\nCHARS " + std::to_string(font.codes.size()) + "\n";
    for (uint32_t code : font.codes)
    {
        s += "STARTCHAR c" + Hex(code) + "\nENCODING " + std::to_string(code) + "\n";
        s += "SWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 5 0 -1\nBITMAP\n";
        for (uint8_t row : Rows(code))
        {
            char b[4];
            std::snprintf(b, sizeof b, "%02X", row);
            s += std::string(b) + "\n";
        }
        s += "ENDCHAR\n";
    }
    return s + "ENDFONT\n";
}

// What the program does with an open font between open and save: its
// handler keeps it in the font stream.
std::unique_ptr<CBmpFont> ThroughFontStream(const CBmpFont& font)
{
    LHandleStream stream;
    font.Write(stream);
    stream.SetPosition(0);
    return std::make_unique<CBmpFont>(stream);
}

// Code -> picture of a BDF file as the independent parser reads it.
std::map<int32_t, std::vector<int64_t>> CodesOfBdf(const fs::path& bdf)
{
    std::map<int32_t, std::vector<int64_t>> out;
    for (const pcftest::InkGlyph& g : pcftest::ParseBdfGlyphs(bdf))
        if (g.code >= 0)
            out[g.code] = g.ink;
    return out;
}

void PrintTo(const SCodeFont& font, std::ostream* out)
{
    *out << (*font.registry ? std::string(font.registry) + "-" + font.encoding : std::string("no set"));
}

class GlyphCodes : public ::testing::TestWithParam<SCodeFont>
{
};

} // namespace

TEST_P(GlyphCodes, EveryCodeComesBackWithItsOwnPicture)
{
    ASSERT_TRUE(HaveTool("bdftopcf"));
    ASSERT_TRUE(HaveTool("pcf2bdf"));
    const SCodeFont& source = GetParam();
    const std::string set = *source.registry ? std::string(source.registry) + "-" + source.encoding : "none";
    SCOPED_TRACE(set);
    const fs::path dir = ScratchDir("glyph_codes");
    WriteFileBytes(dir / "source.bdf", SourceBdf(source));

    CBDFConverter bdf;
    std::unique_ptr<CBmpFont> opened(bdf.ImportPath(dir / "source.bdf"));
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->GetGlyphCount(), static_cast<int32_t>(source.codes.size()));
    for (int32_t i = 0; i < opened->GetGlyphCount(); ++i)
        EXPECT_EQ(static_cast<uint32_t>(opened->GetGlyph(i)->GetCode()), source.codes[static_cast<size_t>(i)]);
    std::unique_ptr<CBmpFont> font = ThroughFontStream(*opened);

    // BDF: every code once, with its picture, as the file says and as
    // bdftopcf and pcf2bdf read it (PCF holds codes up to 0xFFFF).
    ASSERT_EQ(bdf.ExportFont(dir / "saved.bdf", *font), 0);
    const auto written = CodesOfBdf(dir / "saved.bdf");
    EXPECT_EQ(written.size(), source.codes.size());
    for (uint32_t code : source.codes)
    {
        auto it = written.find(static_cast<int32_t>(code));
        ASSERT_NE(it, written.end()) << "code " << Hex(code) << " is not in the saved BDF";
        EXPECT_EQ(it->second, PackedInk(code)) << "code " << Hex(code) << " has another picture";
    }
    ASSERT_TRUE(pcftest::RunTool("bdftopcf -o " + pcftest::Quote(dir / "saved.pcf") + " " +
                                 pcftest::Quote(dir / "saved.bdf")));
    ASSERT_TRUE(pcftest::RunTool("pcf2bdf -o " + pcftest::Quote(dir / "back.bdf") + " " +
                                 pcftest::Quote(dir / "saved.pcf")));
    const auto throughPcf = CodesOfBdf(dir / "back.bdf");
    for (uint32_t code : source.codes)
    {
        if (code > 0xFFFF)
            continue;
        auto it = throughPcf.find(static_cast<int32_t>(code));
        ASSERT_NE(it, throughPcf.end()) << "code " << Hex(code) << " is not in the PCF";
        EXPECT_EQ(it->second, PackedInk(code)) << "code " << Hex(code) << " has another picture in the PCF";
    }
    SFreeTypeFont ftBdf;
    ASSERT_TRUE(LoadWithFreeType(dir / "saved.bdf", ftBdf, true));
    for (uint32_t code : source.codes)
    {
        if (code > 0x10FFFF)
            continue; // FreeType's Unicode map of a BDF stops at U+10FFFF
        auto it = ftBdf.charmap.find(code);
        ASSERT_NE(it, ftBdf.charmap.end()) << "FreeType finds no code " << Hex(code) << " in the saved BDF";
        EXPECT_EQ(PackedInk(ftBdf.glyphs[it->second]), PackedInk(code)) << "code " << Hex(code);
    }

    // The PCF that bdftopcf made opens with the same codes.
    CPCFConverter pcf;
    std::unique_ptr<CBmpFont> fromPcf(pcf.ImportPath(dir / "saved.pcf"));
    ASSERT_TRUE(fromPcf);
    std::set<int32_t> pcfCodes;
    for (int32_t i = 0; i < fromPcf->GetGlyphCount(); ++i)
        pcfCodes.insert(fromPcf->GetGlyph(i)->GetCode());
    for (uint32_t code : source.codes)
    {
        if (code > 0xFFFF)
            continue;
        EXPECT_TRUE(pcfCodes.count(static_cast<int32_t>(code))) << "code " << Hex(code) << " read from PCF";
    }

    // The native file keeps the codes too.
    CPQBConverter pqb;
    ASSERT_EQ(pqb.ExportFont(dir / "saved.pqb", *font), 0);
    std::unique_ptr<CBmpFont> fromPqb(pqb.ImportPath(dir / "saved.pqb"));
    ASSERT_TRUE(fromPqb);
    for (int32_t i = 0; i < fromPqb->GetGlyphCount(); ++i)
        EXPECT_EQ(fromPqb->GetGlyph(i)->GetCode(), font->GetGlyph(i)->GetCode());

    // Bitmap TrueType holds Unicode values: each code's value (beyond
    // U+FFFF too) maps to the code's picture; of twins, the code iconv
    // gives back for the value; every picture is in the file.
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(dir / "saved.ttf", {font.get()}, nullptr, font->GetNaming(),
                                             font->GetStyle()),
              0);
    SFreeTypeFont ft;
    ASSERT_TRUE(LoadWithFreeType(dir / "saved.ttf", ft));
    std::set<std::vector<int64_t>> pictures;
    for (const SInk& ink : ft.glyphs)
        pictures.insert(PackedInk(ink));
    const xcs::SIconvSet iconvSet = xcs::IconvSetOf(source.registry, source.encoding);
    std::map<uint32_t, std::vector<uint32_t>> codesOfValue;
    for (uint32_t code : source.codes)
    {
        EXPECT_TRUE(pictures.count(PackedInk(code))) << "the picture of code " << Hex(code) << " is not in the TTF";
        uint32_t value = code;
        if (iconvSet.charset)
            value = xcs::IconvCode(iconvSet, code);
        else if (code > 0x10FFFF || code == 0xFFFF)
            value = xcs::kUndefined;
        if (value != xcs::kUndefined)
            codesOfValue[value].push_back(code);
    }
    for (const auto& [value, codes] : codesOfValue)
    {
        uint32_t expected = codes.front();
        if (codes.size() > 1)
        {
            const int64_t back = xcs::IconvCodeOfValue(iconvSet, value);
            ASSERT_GE(back, 0) << "U+" << Hex(value);
            expected = static_cast<uint32_t>(back);
        }
        auto it = ft.charmap.find(value);
        ASSERT_NE(it, ft.charmap.end()) << "FreeType maps no glyph to U+" << Hex(value);
        EXPECT_EQ(PackedInk(ft.glyphs[it->second]), PackedInk(expected)) << "U+" << Hex(value);
    }
    // Opened again, the file gives each value beyond U+FFFF to its glyph as its code.
    STTFamily family;
    ASSERT_EQ(CTTFConverter::ReadFamilyFile(dir / "saved.ttf", family), 0);
    ASSERT_EQ(family.fonts.size(), 1u);
    for (const auto& [value, codes] : codesOfValue)
    {
        if (value <= 0xFFFF)
            continue;
        bool found = false;
        for (int32_t i = 0; i < family.fonts[0]->GetGlyphCount() && !found; ++i)
        {
            const CGlyph* g = family.fonts[0]->GetGlyph(i);
            found = g->GetCode() == static_cast<int32_t>(value) && PackedInk(InkOf(*g)) == PackedInk(codes.front());
        }
        EXPECT_TRUE(found) << "no glyph of the read TTF has the code " << Hex(value);
    }
    fs::remove_all(dir);
}

// A font with a missing-glyph picture of its own: the bitmap TrueType file
// has one .notdef, at glyph 0, with that picture (ttx, ots-sanitize,
// FreeType); glyphs without names are not called .notdef either.
TEST(GlyphCodes, TheFontsOwnNotdefIsGlyphZero)
{
    ASSERT_TRUE(HaveTool("ttx"));
    ASSERT_TRUE(HaveTool("ots-sanitize"));
    const fs::path dir = ScratchDir("own_notdef");
    std::string bdf = "STARTFONT 2.1\nFONT -Test-Notdef-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\n"
                      "SIZE 8 75 75\nFONTBOUNDINGBOX 8 5 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 4\nFONT_DESCENT 1\n"
                      "ENDPROPERTIES\nCHARS 4\n";
    auto glyph = [](const char* name, int64_t code, uint32_t picture) {
        std::string g = std::string("STARTCHAR") + (*name ? std::string(" ") + name : std::string()) +
                        "\nENCODING " + std::to_string(code) + "\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 5 0 -1\nBITMAP\n";
        for (uint8_t row : Rows(picture))
        {
            char b[4];
            std::snprintf(b, sizeof b, "%02X", row);
            g += std::string(b) + "\n";
        }
        return g + "ENDCHAR\n";
    };
    bdf += glyph("A", 0x41, 0x41) + glyph(".notdef", -1, 0xABCDEF) + glyph("", 0x42, 0x42) + glyph("", -1, 0x77);
    bdf += "ENDFONT\n";
    WriteFileBytes(dir / "notdef.bdf", bdf);
    CBDFConverter converter;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(dir / "notdef.bdf"));
    ASSERT_TRUE(font);
    const fs::path ttf = dir / "notdef.ttf";
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(ttf, {font.get()}, nullptr, font->GetNaming(), font->GetStyle()), 0);

    ASSERT_TRUE(RunCommand("ttx -q -t GlyphOrder -o " + pcftest::Quote(dir / "order.ttx") + " " + pcftest::Quote(ttf)));
    const std::string order = ReadFileBytes(dir / "order.ttx");
    size_t notdefs = 0;
    for (size_t at = order.find("name=\".notdef"); at != std::string::npos; at = order.find("name=\".notdef", at + 1))
        ++notdefs;
    EXPECT_EQ(notdefs, 1u) << order;
    EXPECT_NE(order.find("<GlyphID id=\"0\" name=\".notdef\"/>"), std::string::npos) << order;
    EXPECT_TRUE(RunCommand("ots-sanitize " + pcftest::Quote(ttf) + " >/dev/null"));

    SFreeTypeFont ft;
    ASSERT_TRUE(LoadWithFreeType(ttf, ft));
    // .notdef, A, U+0042 and the unnamed glyph: no blank glyph 0 beside them.
    ASSERT_EQ(ft.glyphs.size(), 4u);
    EXPECT_EQ(PackedInk(ft.glyphs[0]), PackedInk(0xABCDEF));
    std::set<std::vector<int64_t>> pictures;
    for (const SInk& ink : ft.glyphs)
        pictures.insert(PackedInk(ink));
    for (uint32_t picture : {0x41u, 0xABCDEFu, 0x42u, 0x77u})
        EXPECT_TRUE(pictures.count(PackedInk(picture))) << Hex(picture);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sets, GlyphCodes, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<SCodeFont>& info) {
                             std::string name = *info.param.registry
                                                    ? std::string(info.param.registry) + "_" + info.param.encoding
                                                    : std::string("NoSet");
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Strikes embedded into an outline font that maps values beyond U+FFFF
// (DejaVu Sans: Old Italic at U+10300): the font keeps every such value on
// its glyph, FreeType takes the strike's picture for one, and a value the
// font lacks becomes a glyph of its own when new glyphs may be added.
TEST(GlyphCodes, EmbeddedStrikesKeepTheOutlineFontsValuesBeyondU_FFFF)
{
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(fs::exists(dejavu)) << "fonts-dejavu-core missing";
    const std::string outline = ReadFileBytes(dejavu);
    const std::vector<uint8_t> outlineBytes(outline.begin(), outline.end());
    const fs::path dir = ScratchDir("codes_embedded");
    const SCodeFont source{"ISO10646", "1", {0x41, 0x10300, 0x2A6D6}};
    WriteFileBytes(dir / "strike.bdf", SourceBdf(source));
    CBDFConverter bdf;
    std::unique_ptr<CBmpFont> font(bdf.ImportPath(dir / "strike.bdf"));
    ASSERT_TRUE(font);

    auto cmapOf = [](const fs::path& path) {
        // value beyond U+FFFF -> glyph name, as fontTools reads the best map
        return pmtest::CommandOutput("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
                                     "m = TTFont(sys.argv[1]).getBestCmap(); "
                                     "[print('%X' % c, m[c]) for c in sorted(m) if c > 0xFFFF]\" " +
                                     pcftest::Quote(path));
    };
    const std::string before = cmapOf(dejavu);
    ASSERT_NE(before.find("10300 u10300\n"), std::string::npos) << before.substr(0, 200);

    const STTExportOptions saved = GetTTExportOptions();
    for (const bool append : {true, false})
    {
        SCOPED_TRACE(append ? "into existing glyphs" : "adding glyphs");
        STTExportOptions options = saved;
        options.appendToExisting = append;
        SetTTExportOptions(options);
        const fs::path path = dir / (append ? "into.ttf" : "added.ttf");
        ASSERT_EQ(CTTFConverter::WriteFamilyFile(path, {font.get()}, &outlineBytes, font->GetNaming(), CStyleInfo()),
                  0);
        const std::string after = cmapOf(path);
        // Every value of the outline font is still there, on the same glyph.
        size_t at = 0;
        while (at < before.size())
        {
            const size_t end = before.find('\n', at);
            const std::string line = before.substr(at, end - at + 1);
            at = end + 1;
            if (after.find(line) == std::string::npos)
            {
                ADD_FAILURE() << "lost: " << line;
                break;
            }
        }
        EXPECT_EQ(after.find("2A6D6 ") != std::string::npos, !append) << after.substr(0, 200);

        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 8), 0);
        for (uint32_t code : {0x10300u, 0x2A6D6u})
        {
            if (append && code == 0x2A6D6u)
                continue;
            ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0) << Hex(code);
            ASSERT_EQ(face->glyph->format, FT_GLYPH_FORMAT_BITMAP) << Hex(code);
            SInk ink;
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c)
                    if (bm.buffer[static_cast<long>(r) * bm.pitch + c / 8] & (0x80 >> (c % 8)))
                        ink.pixels.insert({face->glyph->bitmap_left + static_cast<int>(c),
                                           face->glyph->bitmap_top - 1 - static_cast<int>(r)});
            EXPECT_EQ(PackedInk(ink), PackedInk(code)) << Hex(code);
        }
        FT_Done_Face(face);
        EXPECT_TRUE(RunCommand("ots-sanitize " + pcftest::Quote(path) + " >/dev/null"));
    }
    SetTTExportOptions(saved);
    fs::remove_all(dir);
}
