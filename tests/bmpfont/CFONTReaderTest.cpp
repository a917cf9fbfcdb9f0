// The Type 1 reader of the bitmap font model: accented letters built with
// seac keep the outline of their base and accent, and every outline is kept
// at 1000 units per em whatever the font's own units, as FreeType reads the
// same program.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFONTReader.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/NAMETABLE.h"
#include "sfnt/TTF_FILE.h"
#include "tests/common/RunCommand.h"

namespace fs = std::filesystem;

namespace {

using Points = std::set<std::pair<int32_t, int32_t>>;

// The encoding files (seac names its base and accent by StandardEncoding
// codes) and the glyph-name table of the repository's data folder.
void LoadCatalogues()
{
    // Both tests call this, and the flag keeps the folders from being scanned twice in one
    // process.
    static bool done = false;
    if (done)
        return;
    done = true;
    const fs::path data = fs::path(PM_SOURCE_DIR) / "data";
    GlobalEncodingFiles().ScanFolders(data);
    // Static because GlobalNameTable keeps its address after this function returns. A table that
    // is already installed is left in place.
    static NAMETABLE names;
    if (!GlobalNameTable && names.ReadFile(data / "mapping" / "STANDARD.NAM"))
        GlobalNameTable = &names;
}

// Runs the t1asm tool on a source from the test data and returns the binary font. A failed run is
// recorded with EXPECT, which, unlike ASSERT, is allowed in a function that returns a value;
// execution goes on, so the caller must check the size of the result.
std::vector<uint8_t> Assemble(const char* source)
{
    const fs::path text = fs::path(PM_TEST_DATA) / "outline" / "type1" / source;
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    const fs::path pfb = fs::temp_directory_path() / ("pm_bmpfont_" + std::to_string(::getpid()) + "_" +
                                                      fs::path(source).stem().string() + ".pfb");
    EXPECT_EQ(pmtest::RunCommand("t1asm -b '" + text.string() + "' '" + pfb.string() + "' 2>&1"), 0)
        << "t1asm (t1utils) failed on " << text;
    std::ifstream in(pfb, std::ios::binary);
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove(pfb);
    return bytes;
}

// The points of FreeType's outline of the glyph in font units.
Points FreeTypePoints(FT_Face face, const char* name)
{
    // A set drops order and repeated points, so two outlines compare equal even if they start at
    // another point or repeat the closing one. It also means that contour order and curve flags
    // are not compared.
    Points points;
    const FT_UInt gi = FT_Get_Name_Index(face, name);
    // FreeType returns index 0 for an unknown name and also for a .notdef that sits at index 0, so
    // either one comes back as an empty set, just like a glyph that draws nothing.
    if (gi == 0 || FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE))
        return points;
    const FT_Outline& o = face->glyph->outline;
    for (int i = 0; i < o.n_points; ++i)
        points.insert({static_cast<int32_t>(o.points[i].x), static_cast<int32_t>(o.points[i].y)});
    return points;
}

// Brings our points from 1000 units per em back to the font's own units by multiplying, e.g. x =
// 250 with scale 2 becomes 500.
Points OurPoints(const COutlineContour& contour, int32_t scale)
{
    Points points;
    for (const SOutlinePoint& p : contour.Points())
        points.insert({p.x * scale, p.y * scale});
    return points;
}

FT_Library FreeType()
{
    // Initialised on the first call and then shared by the tests. It is not released, so the faces
    // opened from it are closed by the tests themselves.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return library;
}

} // namespace

// Imports the same kind of font at 1000 and 2000 units per em and compares points, widths and
// advances glyph by glyph with FreeType, which reads the identical bytes.
TEST(CT1Reader, SeacGlyphsAndFontsOfOtherUnitsKeepOutlinesAt1000UnitsPerEm)
{
    LoadCatalogues();
    struct Case
    {
        const char* source;
        int32_t units;
    };
    for (const Case& c : {Case{"seac-1000.t1asm", 1000}, Case{"seac-2000.t1asm", 2000}}) {
        SCOPED_TRACE(c.source);
        const std::vector<uint8_t> bytes = Assemble(c.source);
        // Catches an empty or stunted result of Assemble before the readers see it.
        ASSERT_GT(bytes.size(), 1000u);
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        CT1Reader reader(&stream);
        CBmpFont font;
        // Must come before the import, because the pixel advances checked below are worked out for
        // this size of 20.
        font.GetDimensions().SetPixelSize(20, 0);
        ASSERT_TRUE(reader.ImportGlyphs(&font, nullptr));

        FT_Face face = nullptr;
        // FreeType doesn't copy the buffer, so bytes has to outlive the face; FT_Done_Face runs at
        // the end of the same pass.
        ASSERT_EQ(FT_New_Memory_Face(FreeType(), bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
        ASSERT_EQ(face->units_per_EM, c.units);
        ASSERT_EQ(font.GetGlyphCount(), face->num_glyphs);
        // 1 or 2 here. The integer division needs units that are a multiple of 1000, and with
        // scale 2 the font's coordinates must be even to match exactly.
        const int32_t scale = c.units / 1000;
        int outlined = 0;
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
            const CGlyph& g = *font.GetGlyph(i);
            const std::string name = g.GetName();
            // Glyphs are paired by name, so the two readers may number them differently.
            const Points theirs = FreeTypePoints(face, name.c_str());
            if (theirs.empty()) {
                EXPECT_FALSE(g.HasOutline()) << name;
                continue;
            }
            // ASSERT, since the next lines dereference the outline.
            ASSERT_TRUE(g.HasOutline()) << name;
            EXPECT_EQ(g.GetOutline()->GetUnitsPerEm(), 1000.0) << name;
            EXPECT_EQ(OurPoints(*g.GetOutline(), scale), theirs) << name;
            // Widths: the scalable width at 1000 units, the advance in pixels.
            ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Name_Index(face, name.c_str()), FT_LOAD_NO_SCALE), 0);
            const long advance = face->glyph->metrics.horiAdvance;
            EXPECT_EQ(g.GetScalableWidth(), advance / scale) << name;
            // ceil(x - 0.5) rounds to nearest with halves going down: an advance of 525 at 1000
            // units gives 10.5 pixels and so 10, while 530 gives 10.6 and so 11.
            EXPECT_EQ(g.GetAdvance(), static_cast<int>(std::ceil(advance * 20.0 / c.units - 0.5))) << name;
            ++outlined;
        }
        // Every glyph but .notdef draws: the 52 seac letters among them.
        EXPECT_EQ(outlined, font.GetGlyphCount() - 1);
        // Codes from the names: the accented letters are found by Unicode.
        EXPECT_GE(font.FindByUnicode(0xC5).glyph, 0);
        EXPECT_GE(font.FindByUnicode(0x161).glyph, 0);
        FT_Done_Face(face);
    }
}

// A chain of accents each built of the next (a of b, b of c, ... Y of Z):
// only the last, whose parts are drawn, gets an outline; the nested ones,
// which would double at every level, draw nothing, as FreeType draws them.
TEST(CT1Reader, NestedSeacAccentsAreRefusedAsFreeTypeRefusesThem)
{
    LoadCatalogues();
    // The chain runs a to z and then A to Z, 52 letters, each followed by the one it is built
    // from.
    std::string names;
    for (char c = 'a'; c <= 'z'; ++c)
        names += c;
    for (char c = 'A'; c <= 'Z'; ++c)
        names += c;
    std::string text = "%!PS-AdobeFont-1.0: Nested 001.000\n11 dict begin\n/FontInfo 1 dict dup begin\n"
                       "/FullName (Nested) readonly def\nend readonly def\n/FontName /Nested def\n"
                       "/PaintType 0 def\n/FontType 1 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
                       "/FontBBox {0 0 1000 1000} readonly def\n/Encoding StandardEncoding def\n"
                       "currentdict end\ncurrentfile eexec\ndup /Private 6 dict dup begin\n"
                       "/RD {string currentfile exch readstring pop} executeonly def\n"
                       "/ND {noaccess def} executeonly def\n/NP {noaccess put} executeonly def\n"
                       "/MinFeature {16 16} def\n/password 5839 def\n";
    // One more than the letters, 53, to leave room for .notdef.
    text += "2 index /CharStrings " + std::to_string(names.size() + 1) + " dict dup begin\n";
    text += "/.notdef {\n\t0 500 hsbw\n\tendchar\n\t}ND\n";
    // Stops one short: the last letter, Z, has no successor and is drawn for real below.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        // For ASCII letters the StandardEncoding code equals the character code, so 'a' refers to
        // 98 ('b') and 'z' to 65 ('A').
        const int next = static_cast<unsigned char>(names[i + 1]); // its StandardEncoding code
        // The next letter serves as both base and accent, with the accent shifted 10 units up.
        // Full expansion would double the work at each step, so "a" would need 2^51 copies of Z.
        text += std::string("/") + names[i] + " {\n\t50 500 hsbw\n\t50 0 10 " + std::to_string(next) + " " +
                std::to_string(next) + " seac\n\t}ND\n";
    }
    // A square of 100 units, the one glyph in the chain with path commands of its own.
    text += "/Z {\n\t50 500 hsbw\n\t0 0 rmoveto\n\t100 hlineto\n\t100 vlineto\n\t-100 hlineto\n\tclosepath\n"
            "\tendchar\n\t}ND\n";
    text += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
            "mark currentfile closefile\ncleartomark\n";
    const fs::path dir = fs::temp_directory_path() / ("pm_bmpfont_nested_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The inner block closes the stream, so the text is flushed to disk before t1asm reads it.
        std::ofstream out(dir / "nested.t1asm");
        out << text;
    }
    ASSERT_EQ(pmtest::RunCommand("t1asm -b '" + (dir / "nested.t1asm").string() + "' '" +
                                 (dir / "nested.pfb").string() + "' 2>&1"),
              0);
    std::ifstream in(dir / "nested.pfb", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove_all(dir);

    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    CT1Reader reader(&stream);
    CBmpFont font;
    font.GetDimensions().SetPixelSize(20, 0);
    ASSERT_TRUE(reader.ImportGlyphs(&font, nullptr));
    ASSERT_EQ(font.GetGlyphCount(), static_cast<int32_t>(names.size() + 1));
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(FreeType(), bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
    std::string drawn;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const CGlyph& g = *font.GetGlyph(i);
        const std::string name = g.GetName();
        const bool freeTypeDraws = !FreeTypePoints(face, name.c_str()).empty();
        // FreeType decides what is expected for each name, and the fixed string after the loop
        // guards against both readers drawing too much or too little in the same way.
        EXPECT_EQ(g.HasOutline(), freeTypeDraws) << name;
        if (g.HasOutline())
            drawn += name;
    }
    // Y is built from Z, which has a path, so it draws. X is built from Y, itself a seac glyph,
    // and from there back to "a" nothing is drawn.
    EXPECT_EQ(drawn, "YZ");
    FT_Done_Face(face);
}
