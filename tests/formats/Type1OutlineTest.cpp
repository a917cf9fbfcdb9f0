// Type 1 fonts held by bitmap fonts: recognised by name, their glyphs and
// names read, rendered as FreeType renders them, widths as their AFM gives.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FormatsTestUtil.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFONTReader.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "formats/OutlineFontServices.h"
#include "outline/bridge/COutlineFont.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "sfnt/TTF_FILE.h"

namespace {

const fs::path kUrw = "/usr/share/fonts/type1/urw-base35";

// Glyph name to advance width from the AFM's character metrics.
std::map<std::string, int> AfmWidths(const fs::path& afm, std::map<std::string, std::string>& header)
{
    // A metrics line reads like "C 32 ; WX 278 ; N space ; B ...": the width follows "WX " and the
    // name follows "N ". Other lines with a space in them go to header as first word and rest.
    std::map<std::string, int> widths;
    std::ifstream in(afm);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("C ", 0) == 0) {
            const size_t wx = line.find("WX "), n = line.find("N ");
            if (wx == std::string::npos || n == std::string::npos)
                continue;
            const std::string name = line.substr(n + 2, line.find(' ', n + 2) - (n + 2));
            // std::stoi stops at the first character that is no digit, so the " ; N ..." after the
            // number does no harm.
            widths[name] = std::stoi(line.substr(wx + 3));
        } else if (const size_t space = line.find(' '); space != std::string::npos) {
            // emplace keeps the first value of a key, so words that start many lines, such as
            // those of kerning pairs, never replace an earlier entry.
            header.emplace(line.substr(0, space), line.substr(space + 1));
        }
    }
    return widths;
}

// Collects the set pixels as (x, y) from the glyph origin with y upwards, so that the sets can be
// compared whatever the size of the bitmap around the ink. A glyph that fails to load gives an
// empty set, the same as one without ink.
std::set<std::pair<int, int>> FreeTypeInk(FT_Face face, FT_UInt gi)
{
    std::set<std::pair<int, int>> ink;
    if (FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING))
        return ink;
    // The rows run downwards from bitmap_top, the edge above the first row: with bitmap_top 12,
    // row 0 lies at y 11 and row 12 at y -1. Bits are packed from the high end, so column 10 is
    // mask 0x20 of byte 1. The cast to long keeps the product signed, as pitch may be negative.
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c)
            if (bm.buffer[static_cast<long>(r) * bm.pitch + c / 8] & (0x80 >> (c % 8)))
                ink.insert({face->glyph->bitmap_left + static_cast<int>(c),
                            face->glyph->bitmap_top - 1 - static_cast<int>(r)});
    return ink;
}

// A font made in memory: the reader hands out what it was given.
class CMadeReader : public CFONTReader
{
public:
    explicit CMadeReader(std::unique_ptr<FONT> font) : CFONTReader(nullptr), mMade(std::move(font)) {}
    bool ReadFont() override
    {
        // The move empties mMade, so the font can be handed out once; a second call, or a reader
        // made with a null pointer, returns false.
        mFont = std::move(mMade);
        return mFont != nullptr;
    }

private:
    std::unique_ptr<FONT> mMade;
};

} // namespace

TEST(Type1Outline, HeldPfaAndPfbGiveEveryGlyphAsFreeTypeAndTheAfm)
{
    InstallOutlineFontServices();
    const fs::path dir = ScratchDir("type1-held");
    const fs::path t1 = kUrw / "NimbusSans-Regular.t1";
    ASSERT_TRUE(fs::exists(t1)) << "fonts-urw-base35 is not installed";
    // The suffix is in capitals on purpose: GetExtension is expected to give ".pfa" in small
    // letters below.
    const fs::path pfa = dir / "NimbusSans.PFA", pfb = dir / "NimbusSans.pfb";
    fs::copy_file(t1, pfa, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(RunCommand("t1binary '" + pfa.string() + "' '" + pfb.string() + "'")) << "t1binary (t1utils) failed";
    std::map<std::string, std::string> header;
    const std::map<std::string, int> widths = AfmWidths(kUrw / "NimbusSans-Regular.afm", header);
    // Stops early when the AFM was not found or not understood, since the widths are the reference
    // for every glyph below.
    ASSERT_GT(widths.size(), 300u);
    const int ppem = 16;
    for (const fs::path& path : {pfa, pfb}) {
        SCOPED_TRACE(path.string());
        COutlineFont held(path, 0);
        ASSERT_EQ(held.GetKind(), COutlineFont::kKindType1);
        EXPECT_EQ(held.GetBytes().size(), fs::file_size(path));
        EXPECT_EQ(held.GetExtension(), path == pfb ? ".pfb" : ".pfa");
        EXPECT_EQ(held.GetKindFlags(), kOutlineKindType1);

        SFontNamingInfo naming;
        CStyleInfo style;
        ASSERT_TRUE(held.ReadNaming(naming, style));
        EXPECT_EQ(style.FONT_NAME, header["FontName"]);
        EXPECT_EQ(style.FACE_NAME, header["FullName"]);
        EXPECT_EQ(naming.FAMILY_NAME, header["FamilyName"]);
        EXPECT_EQ(style.WEIGHT_NAME, header["Weight"]);

        CBmpFont font;
        font.SetDepth(1);
        // The size is set before the outlines are loaded, and FreeType gets the same ppem below;
        // the ink sets are comparable only at one common scale.
        font.GetDimensions().SetPixelSize(ppem, 0);
        ASSERT_TRUE(held.LoadGlyphOutlines(&font, true, nullptr));
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, ppem), 0);
        // Every glyph program, .notdef included, as FreeType counts them.
        EXPECT_EQ(font.GetGlyphCount(), face->num_glyphs);
        // Differing glyphs are counted and only the first name is kept, so a general fault gives
        // one message at the end instead of one per glyph.
        int different = 0, checked = 0;
        std::string first;
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
            const CGlyph* g = font.GetGlyph(i);
            const std::string name = g->GetName();
            // FT_Get_Name_Index gives 0 both for an unknown name and for .notdef as glyph 0, so
            // .notdef has to be skipped before the check for 0.
            const FT_UInt gi = FT_Get_Name_Index(face, name.c_str());
            if (name == ".notdef")
                continue;
            ASSERT_NE(gi, 0u) << name;
            const auto w = widths.find(name);
            ASSERT_NE(w, widths.end()) << name;
            EXPECT_EQ(g->GetScalableWidth(), w->second) << name;
            // Taking the ceiling of the value less 0.5 rounds to the nearest pixel, halves
            // downwards: a width of 556 at 16 pixels is 8.896, less 0.5 is 8.396, giving 9.
            EXPECT_EQ(g->GetAdvance(), static_cast<int>(std::ceil(w->second * ppem / 1000.0 - 0.5))) << name;
            ++checked;
            if (InkOf(*g).pixels != FreeTypeInk(face, gi)) {
                ++different;
                if (first.empty())
                    first = name;
            }
        }
        // Each glyph was looked up in the AFM above; equal counts show the other direction, that
        // the AFM names no glyph the font lacks. The subtraction holds whether or not the AFM
        // lists .notdef.
        EXPECT_EQ(checked, int(widths.size() - widths.count(".notdef")));
        EXPECT_EQ(different, 0) << "first: " << first;
        FT_Done_Face(face);
    }
    fs::remove_all(dir);
}

TEST(Type1Outline, DamagedProgramsGiveNoGlyphs)
{
    InstallOutlineFontServices();
    const std::string program = ReadFileBytes(kUrw / "NimbusSans-Regular.t1");
    // An empty program would make all three cuts below the same empty input.
    ASSERT_FALSE(program.empty());
    for (const size_t keep : {size_t{0}, size_t{20}, size_t{600}}) {
        const std::string cut = program.substr(0, keep);
        COutlineFont held(cut.data(), cut.size(), COutlineFont::kKindType1);
        CBmpFont font;
        EXPECT_FALSE(held.LoadGlyphOutlines(&font, true, nullptr)) << keep;
        // Beyond the false result, a failed load must leave no partly read glyphs in the font.
        EXPECT_EQ(font.GetGlyphCount(), 0) << keep;
        SFontNamingInfo naming;
        CStyleInfo style;
        EXPECT_FALSE(held.ReadNaming(naming, style)) << keep;
    }
}

// Widths are thousandths of the em and advances are pixels, both rounded to nearest. 1229 units
// give 600.1 and 9.6, so 600 and 10; 1000 units give 488.3 and 7.8, so 488 and 8. Cutting off the
// fraction would give advances of 9 and 7.
TEST(CFONTReader, WidthsOfAFontOf2048UnitsAt16Pixels)
{
    auto made = std::make_unique<FONT>(1);
    made->info.unitsPerEm = 2048;
    for (const int16_t advance : {1229, 1000}) {
        made->glyphs.push_back(new GLYPH(1));
        made->glyphs.back()->advances[0].x = advance;
    }
    made->glyphs.push_back(nullptr); // an empty slot gives no glyph
    CMadeReader reader(std::move(made));
    CBmpFont font;
    font.GetDimensions().SetPixelSize(16, 0);
    // The base class does the scaling and gets its font through the overridden ReadFont, so no
    // font file is involved.
    ASSERT_TRUE(reader.ImportGlyphs(&font, nullptr));
    ASSERT_EQ(font.GetGlyphCount(), 2);
    EXPECT_EQ(font.GetGlyph(0)->GetScalableWidth(), 600);
    EXPECT_EQ(font.GetGlyph(0)->GetAdvance(), 10);
    EXPECT_EQ(font.GetGlyph(1)->GetScalableWidth(), 488);
    EXPECT_EQ(font.GetGlyph(1)->GetAdvance(), 8);
}
