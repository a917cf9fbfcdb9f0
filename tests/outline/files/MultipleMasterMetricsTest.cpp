// Metric files of a two-master font: the binary MMM file (its header, block
// offsets, coded and uncoded glyphs and pairs) read back into a font, the
// AMFM file with its per-master AFM files, and the export that picks them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/files/AfmFile.h"
#include "outline/files/MetricFileSet.h"
#include "outline/files/MultipleMasterMetrics.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"
#include "outline/font/METRICSFILE.h"
#include "outline/font/NameUtilities.h"
#include "tests/outline/files/Type1TestSupport.h"

namespace fs = std::filesystem;
using namespace t1test;

namespace
{
// One glyph of a test font, with its advance in master 0 (light) and master 1 (bold). The name is
// a borrowed pointer, so the string behind it must stay alive until the font is built.
struct SGlyphWidths
{
    const char* name;
    int16_t light, bold;
};

// Two masters on a weight axis from 300 to 900; the glyphs given, with two
// widths each.
std::unique_ptr<FONT> TwoMasterFont(const std::vector<SGlyphWidths>& glyphs)
{
    auto font = std::make_unique<FONT>(1);
    font->info.fontName = "TestMM";
    font->info.fullName = "Test MM";
    font->info.familyName = "Test";
    font->info.windowsCharset = 0;
    font->axes.AddAxis("Weight");
    font->axes.axes[0].tag = "wt";
    // Each point pairs a design value with its normalized position: 300 maps to 0 and 900 to 1.
    // The tests look for these numbers in the written files.
    font->axes.points[0][0] = {300.0, 0.0};
    font->axes.points[0][1] = {900.0, 1.0};
    font->axes.pointCounts[0] = 2;
    font->weights.Init(2);
    for (int32_t m = 0; m < 2; ++m) {
        // The two masters differ by 10 in each of these values, so a wrong master shows up in a
        // comparison: ascender 700 against 710, descender -200 against -210.
        font->masterValues[static_cast<size_t>(m)].ascender = 700 + 10 * m;
        font->masterValues[static_cast<size_t>(m)].capHeight = 680 + 10 * m;
        font->masterValues[static_cast<size_t>(m)].xHeight = 480 + 10 * m;
        font->masterValues[static_cast<size_t>(m)].descender = -200 - 10 * m;
    }
    for (const SGlyphWidths& widths : glyphs) {
        auto* g = new GLYPH(2);
        g->SetName(widths.name, 0);
        g->advances[0].x = widths.light;
        g->advances[1].x = widths.bold;
        font->glyphs.push_back(g);
    }
    return font;
}

// The result of the lookup is not checked and callers pass the index straight on, so the name must
// exist in the font.
int32_t Index(FONT& font, const char* name)
{
    int32_t g = -1;
    font.FindGlyph(name, g, 0);
    return g;
}

// Stores the pair in the left glyph under the right glyph's index, once for each master. Both
// glyphs must already be in the font, and reordering the glyphs afterwards would make the stored
// index point elsewhere.
void Kern(FONT& font, const char* left, const char* right, int16_t light, int16_t bold)
{
    GLYPH* g = font.GetGlyph(Index(font, left));
    g->SetKeyedValue(Index(font, right), light, 0, false, nullptr);
    g->SetKeyedValue(Index(font, right), bold, 1, false, nullptr);
}

// A missing pair reads as 0, so a caller cannot tell it from a pair stored with the value 0.
int16_t KernValue(FONT& font, const char* left, const char* right, int32_t master)
{
    const GLYPH* g = font.GetGlyph(Index(font, left));
    const int32_t row = g->FindKeyedValue(Index(font, right));
    return row < 0 ? 0 : GetKeyedValue(*g, row, master);
}

// Reads a 16-bit number with its low byte first: the bytes 7 and 1 give 7 + 256 = 263. The checked
// access throws on an offset past the end, so a wrong offset fails the test instead of reading
// stray memory.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
// Joins two 16-bit halves, the low one first: the halves 0 and 1 give 65536.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
// Stops at the first zero byte or after the given size, so it serves both zero-terminated names
// and fixed-width fields.
std::string Text(const std::vector<uint8_t>& b, size_t at, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size && b.at(at + i); ++i)
        out += static_cast<char>(b[at + i]);
    return out;
}

// The folder name depends only on the process id, so tests run in one process use the same path
// and TearDown has to clear it between them. It also runs when a failed assertion ends a test
// early.
class MultipleMasterMetrics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadEncodingFiles();
        mDir = fs::temp_directory_path() / ("pm_mmm_" + std::to_string(::getpid()));
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }
    fs::path mDir;
};

// space, A and V have character codes (32, 65 and 86), while ornament and fleuron have none, so
// one font fills both the coded and the uncoded tables.
const std::vector<SGlyphWidths> kGlyphs = {
    {"space", 250, 280}, {"A", 600, 700}, {"V", 580, 690}, {"ornament", 900, 950}, {"fleuron", 800, 880},
};
} // namespace

TEST_F(MultipleMasterMetrics, HeaderCodesPairsAndMasterBlocks)
{
    auto font = TwoMasterFont(kGlyphs);
    Kern(*font, "A", "V", -80, -60);
    Kern(*font, "ornament", "fleuron", -30, -20);
    Kern(*font, "A", "fleuron", -5, -5); // coded to uncoded: not written
    const fs::path path = mDir / "TestMM.mmm";
    ASSERT_EQ(0, WriteMMM(*font, path, 0));
    const std::vector<uint8_t> b = ReadBytes(path);
    // The fixed part of the file takes 376 bytes and the names of the uncoded glyphs follow it.
    // The size is asserted first because the header reads below depend on it.
    ASSERT_GE(b.size(), 376u);
    EXPECT_EQ(263u, U16(b, 0));
    EXPECT_EQ(3u, U16(b, 2));
    EXPECT_EQ("TestMM", Text(b, 84, 80));
    EXPECT_EQ(2u, b[165]) << "a weight axis";
    EXPECT_EQ(32u, U16(b, 170)) << "first code: space";
    EXPECT_EQ(86u, U16(b, 172)) << "last code: V";
    // Counted from the first code, so 0 stands for code 32.
    EXPECT_EQ(0u, U16(b, 174)) << "default character: space";
    EXPECT_EQ(1u, U16(b, 178)) << "coded pairs";
    EXPECT_EQ(2u, U16(b, 182)) << "uncoded glyphs";
    // Each name is stored with a terminating zero: 8 + 7 + 2 = 17 bytes. The second name therefore
    // starts at 376 + 9 = 385, and the names end at 393, which is padded to 394.
    EXPECT_EQ(std::strlen("ornament") + std::strlen("fleuron") + 2, U16(b, 184));
    EXPECT_EQ(1u, U16(b, 186)) << "uncoded pairs";
    EXPECT_EQ(1000u, U16(b, 188));
    EXPECT_EQ(644u, U32(b, 192));
    EXPECT_EQ(1u, U16(b, 196));
    EXPECT_EQ(2u, U16(b, 198));
    EXPECT_EQ("TestM", Text(b, 202, 5));
    EXPECT_EQ(376u, U32(b, 320));
    EXPECT_EQ("ornament", Text(b, 376, 20));
    EXPECT_EQ("fleuron", Text(b, 385, 20));
    const uint32_t coded = U32(b, 324);
    EXPECT_EQ(394u, coded) << "the names padded to an even offset";
    // A coded pair is two single bytes, the left and right character codes, so the one pair here
    // ends at 396, where the uncoded pairs begin.
    EXPECT_EQ('A', b[coded]);
    EXPECT_EQ('V', b[coded + 1]);
    const uint32_t uncoded = U32(b, 328);
    EXPECT_EQ(396u, uncoded);
    // An uncoded pair is two 16-bit positions in the name list: 0 for ornament, 1 for fleuron.
    EXPECT_EQ(0u, U16(b, uncoded));
    EXPECT_EQ(1u, U16(b, uncoded + 2));

    // The axis record.
    const uint32_t axisTable = U32(b, 340);
    // The entries of the table are offsets from the table's own start. With one axis there is one
    // 4-byte entry, so the record follows at offset 4.
    const uint32_t axis = axisTable + U32(b, axisTable);
    EXPECT_EQ(4u, U32(b, axisTable));
    // The record has 108 fixed bytes and then 8 bytes for each of the two points.
    EXPECT_EQ(108u + 16u, U16(b, axis));
    EXPECT_EQ("Weight", Text(b, axis + 34, 32));
    EXPECT_EQ(" wt ", Text(b, axis + 66, 6));
    EXPECT_EQ(300u, U16(b, axis + 72));
    EXPECT_EQ(900u, U16(b, axis + 74));
    EXPECT_EQ(2u, U16(b, axis + 76));
    // Skips the fixed part and the first point, then the design value of the second point.
    // Normalized values are 16.16 fixed point, so 65536 is 1.0.
    EXPECT_EQ(65536u, U32(b, axis + 108 + 8 + 4)) << "the last point normalized 1";

    // The master blocks: design positions, widths from the first to the last
    // code (a code without a glyph takes the average width), pair values.
    const uint32_t masterTable = U32(b, 344);
    for (uint32_t m = 0; m < 2; ++m) {
        // As with the axes, the table holds one 4-byte offset for each master, relative to the
        // table.
        const uint32_t block = masterTable + U32(b, masterTable + 4 * m);
        EXPECT_EQ(700u + 10 * m, U16(b, block + 32)) << m;
        // The descender is stored as a positive depth: -200 in the font is 200 here.
        EXPECT_EQ(200u + 10 * m, U16(b, block + 48)) << m;
        // Offsets inside a master block are relative to the block, hence the nested read. The
        // design position is 16.16 fixed point, which is why 300 and 900 are shifted by 16 bits.
        EXPECT_EQ((m == 0 ? 300u : 900u) << 16, U32(b, block + U32(b, block + 124))) << m;
        const uint32_t widths = block + U32(b, block + 132);
        EXPECT_EQ(m == 0 ? 250u : 280u, U16(b, widths));
        // Widths are 16-bit entries counted from the first code, so A lies 2 * (65 - 32) = 66
        // bytes into the table.
        EXPECT_EQ(m == 0 ? 600u : 700u, U16(b, widths + 2 * ('A' - 32)));
        EXPECT_EQ(m == 0 ? 580u : 690u, U16(b, widths + 2 * ('V' - 32)));
        EXPECT_EQ(U16(b, block + 38), U16(b, widths + 2)) << "exclam has no glyph";
        EXPECT_EQ(m == 0 ? 900u : 950u, U16(b, block + U32(b, block + 136)));
        // Negative kerning is compared through its unsigned 16-bit form, since U16 does not extend
        // the sign: -80 reads as 65456.
        EXPECT_EQ(static_cast<uint16_t>(m == 0 ? -80 : -60), U16(b, block + U32(b, block + 140)));
        EXPECT_EQ(static_cast<uint16_t>(m == 0 ? -30 : -20), U16(b, block + U32(b, block + 144)));
    }
    // Instance names: the current position first.
    const uint32_t instances = U32(b, 348);
    // The font defines no named instances, so the single entry is the current position at the
    // light end of the axis.
    EXPECT_EQ(1u, U16(b, 200));
    EXPECT_EQ("300 WT", Text(b, instances, 32));
    // The one 32-byte name must be the last thing in the file, so this also catches stray bytes
    // after it.
    EXPECT_EQ(instances + 32, b.size());
}

TEST_F(MultipleMasterMetrics, BlockOffsetsFollowTheNamesAndPairs)
{
    // Ten uncoded names of 11 characters fill 120 bytes: the coded pairs
    // start at 496, and after three of them the uncoded pairs at 504.
    std::vector<SGlyphWidths> glyphs = {{"A", 600, 700}, {"B", 610, 710}, {"C", 620, 720}};
    // The glyph rows keep pointers into these strings, so the list is completed before any pointer
    // is taken: a later push_back could move the strings and leave the pointers dangling.
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
        names.push_back("ornament" + std::to_string(100 + i));
    for (const std::string& n : names)
        glyphs.push_back({n.c_str(), 500, 500});
    auto font = TwoMasterFont(glyphs);
    Kern(*font, "A", "B", -10, -12);
    Kern(*font, "B", "C", -11, -13);
    Kern(*font, "C", "A", -14, -15);
    const fs::path path = mDir / "Offsets.mmm";
    ASSERT_EQ(0, WriteMMM(*font, path, 0));
    const std::vector<uint8_t> b = ReadBytes(path);
    // Ten names of 11 characters plus a terminating zero each: 10 * 12 = 120, and 376 + 120 = 496.
    EXPECT_EQ(120u, U16(b, 184));
    EXPECT_EQ(496u, U32(b, 324));
    // An offset of 0 marks a block that is not present.
    EXPECT_EQ(0u, U32(b, 328)) << "no uncoded pairs";
    // Three pairs of two bytes end at 496 + 6 = 502, which is padded to 504.
    EXPECT_EQ(504u, U32(b, 340)) << "the axis table follows the padded coded pairs";

    // A name found only at slot 0 of the font's own encoding is uncoded.
    auto own = TwoMasterFont({{"zeroslot", 500, 500}, {"A", 600, 700}});
    // In this mode the codes are taken from the font's own encoding, where the two glyphs get
    // slots 0 and 65. Slot 0 does not count as a code, so the first code below is 65 and zeroslot
    // lands among the names.
    own->codePageMode = 0;
    own->encoding->SetName(0, "zeroslot");
    own->encoding->SetName(65, "A");
    ASSERT_EQ(0, WriteMMM(*own, mDir / "Zero.mmm", 0));
    const std::vector<uint8_t> z = ReadBytes(mDir / "Zero.mmm");
    EXPECT_EQ(1u, U16(z, 182));
    EXPECT_EQ("zeroslot", Text(z, 376, 16));
    EXPECT_EQ(65u, U16(z, 170));

    FONT none(0);
    none.encoding.reset();
    // Without an encoding the writer gives up with its own error code and must leave no file
    // behind.
    EXPECT_EQ(-2, WriteMMM(none, mDir / "None.mmm", 0));
    EXPECT_FALSE(fs::exists(mDir / "None.mmm"));
}

TEST_F(MultipleMasterMetrics, ReadBackIntoAFont)
{
    auto font = TwoMasterFont(kGlyphs);
    Kern(*font, "A", "V", -80, -60);
    Kern(*font, "ornament", "fleuron", -30, -20);
    font->info.menuName = "Test Menu";
    font->info.windowsFamily = 2;
    const fs::path path = mDir / "TestMM.mmm";
    ASSERT_EQ(0, WriteMMM(*font, path, 0));

    // The target has the same glyphs but starts with widths of 1, another axis name and range, a
    // different charset and a kerning pair the file lacks, so those checks cannot pass on values
    // it already had.
    auto target = TwoMasterFont({{"space", 1, 1}, {"A", 1, 1}, {"V", 1, 1}, {"ornament", 1, 1}, {"fleuron", 1, 1}});
    target->axes.axes[0].name = "Other";
    target->axes.points[0][0] = {0.0, 0.0};
    target->axes.points[0][1] = {1000.0, 1.0};
    Kern(*target, "V", "A", -7, -7);
    target->info.windowsCharset = 77;
    ASSERT_EQ(0, ReadMMM(*target, path, kMmmNames | kMmmDesignSpace | kMmmWidths | kMmmKerning));
    for (const SGlyphWidths& widths : kGlyphs) {
        const GLYPH* g = target->GetGlyph(Index(*target, widths.name));
        EXPECT_EQ(widths.light, g->advances[0].x) << widths.name;
        EXPECT_EQ(widths.bold, g->advances[1].x) << widths.name;
    }
    for (int32_t m = 0; m < 2; ++m) {
        EXPECT_EQ(m == 0 ? -80 : -60, KernValue(*target, "A", "V", m));
        EXPECT_EQ(m == 0 ? -30 : -20, KernValue(*target, "ornament", "fleuron", m));
        // The V A pair existed only in the target, so reading 0 shows that old pairs are removed
        // and not merged with those of the file.
        EXPECT_EQ(0, KernValue(*target, "V", "A", m)) << "the font's kerning is replaced";
        EXPECT_EQ(700 + 10 * m, target->masterValues[static_cast<size_t>(m)].ascender);
        EXPECT_EQ(-200 - 10 * m, target->masterValues[static_cast<size_t>(m)].descender);
    }
    EXPECT_EQ(ShortenName("Test Menu", 7), target->info.menuName) << "shortened to 7 for a multiple-master font";
    EXPECT_EQ(0, target->info.windowsCharset);
    EXPECT_EQ(2, target->info.windowsFamily);
    ASSERT_EQ(1, target->axes.axisCount);
    EXPECT_EQ("Weight", target->axes.axes[0].name);
    EXPECT_EQ("wt", target->axes.axes[0].tag);
    EXPECT_DOUBLE_EQ(300.0, target->axes.points[0][0][0]);
    EXPECT_DOUBLE_EQ(900.0, target->axes.points[0][1][0]);
    ASSERT_EQ(2, target->axes.masterCount);
    // With one axis the two masters sit at its normalized ends, 0 and 1.
    EXPECT_DOUBLE_EQ(0.0, target->axes.masters[0].vector[0]);
    EXPECT_DOUBLE_EQ(1.0, target->axes.masters[1].vector[0]);
    EXPECT_TRUE(target->IsModified());

    // Another master count: only the names are taken.
    auto single = std::make_unique<FONT>(1);
    auto* a = new GLYPH(1);
    a->SetName("A", 0);
    a->advances[0].x = 1;
    single->glyphs.push_back(a);
    // A result of -1 does not mean the font is untouched: the menu name has already been replaced,
    // while the width keeps its value of 1.
    EXPECT_EQ(-1, ReadMMM(*single, path, kMmmNames | kMmmWidths));
    EXPECT_EQ(ShortenName("Test Menu", 7), single->info.menuName);
    EXPECT_EQ(1, single->GetGlyph(0)->advances[0].x);

    // Cut files and junk are refused without harm.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // The cuts fall before any data, inside the fixed header, exactly at its end, halfway and one
    // byte short.
    for (size_t size : {size_t(0), size_t(100), size_t(376), bytes.size() / 2, bytes.size() - 1}) {
        WriteBytes(mDir / "cut.mmm", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        // A new font for each size keeps anything taken from one cut file out of the next round.
        auto cut = TwoMasterFont(kGlyphs);
        const int32_t r = ReadMMM(*cut, mDir / "cut.mmm", 15);
        // Both results are accepted because a cut may leave enough to read. The point is that the
        // reader returns normally with one of its two codes.
        EXPECT_TRUE(r == 0 || r == -1) << size;
    }
    EXPECT_EQ(-1, ReadMMM(*target, mDir / "missing.mmm", 15));
}

TEST_F(MultipleMasterMetrics, AmfmAndPerMasterAfmFiles)
{
    auto font = TwoMasterFont(kGlyphs);
    Kern(*font, "A", "V", -80, -60);
    VALUESET instance;
    // Only the first value matters here, as the font has one axis. It comes out as the PC 500.0
    // entry of the primary fonts below.
    instance.values = {500.0, 0, 0, 0};
    instance.name = "Regular";
    font->instances.push_back(instance);
    const fs::path path = mDir / "Test.amfm";
    ASSERT_EQ(0, WriteAMFM(*font, path, 0));
    const std::vector<uint8_t> raw = ReadBytes(path);
    const std::string text(raw.begin(), raw.end());
    // The expected pieces carry their CR LF ends, so the line breaks are checked along with the
    // content. The second master's weight vector is 0 and 1, and its font name adds the design
    // value and axis tag: TestMM_900_wt.
    for (const char* expected :
         {"StartMasterFontMetrics 4.1\r\n", "\r\nWeight All\r\n", "\r\nMasters 2\r\n", "\r\nAxes 1\r\n",
          "\r\nWeightVector [1.0000 0.0000 ]\r\n", "\r\nBlendDesignPositions [[0.0000 ][1.0000 ]]\r\n",
          "\r\nBlendDesignMap [[[300.00 0.00 ][900.00 1.00 ]]]\r\n", "\r\nBlendAxisTypes [/Weight ]\r\n",
          "\r\nStartAxis\r\nAxisLabel Weight\r\nAxisType Weight\r\nEndAxis\r\n",
          "\r\nStartPrimaryFonts 1\r\nPC 500.0 ; EndPrimaryFonts\r\n",
          "\r\nStartMaster\r\nWeightVector [0.0000 1.0000 ]\r\nFontName TestMM_900_wt\r\n",
          "EndMasterFontMetrics\r\n"})
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
    // Te00.afm and Te01.afm, each with its master's widths and kerning.
    for (int32_t m = 0; m < 2; ++m) {
        const fs::path afm = mDir / (m == 0 ? "Te00.afm" : "Te01.afm");
        ASSERT_TRUE(fs::exists(afm)) << afm;
        METRICSFILE read;
        ASSERT_EQ(0, ReadAFM(read, afm));
        int32_t a = -1, v = -1;
        ASSERT_TRUE(read.FindCharMetric("A", a));
        // GetKern takes the right character's index in this metric file, so V has to be found
        // before the pair can be read.
        ASSERT_TRUE(read.FindCharMetric("V", v));
        EXPECT_EQ(m == 0 ? 600 : 700, read.characters[static_cast<size_t>(a)].width);
        EXPECT_EQ(m == 0 ? -80 : -60, read.characters[static_cast<size_t>(a)].GetKern(v));
    }
}

TEST_F(MultipleMasterMetrics, ExportWritesTheMmmOfATwoMasterFont)
{
    auto font = TwoMasterFont(kGlyphs);
    // The test itself never creates this font file; its path supplies the folder and base name for
    // the metric files.
    const fs::path base = mDir / "Family.pfb";
    ASSERT_EQ(0, ExportMetricFiles(*font, base, kExportAfmInf | kExportPfm, -1));
    EXPECT_TRUE(fs::exists(mDir / "Family.mmm"));
    EXPECT_FALSE(fs::exists(mDir / "Family.afm"));
    // Asking for no MMM file makes the same font yield an AFM and an INF. This has to follow the
    // check that the first export wrote no AFM.
    ASSERT_EQ(0, ExportMetricFiles(*font, base, kExportAfmInf | kExportNoMmm, 1));
    EXPECT_TRUE(fs::exists(mDir / "Family.afm"));
    EXPECT_TRUE(fs::exists(mDir / "Family.inf"));

    // Found again beside the font file: the kerning comes from the MMM file.
    auto target = TwoMasterFont({{"space", 1, 1}, {"A", 1, 1}, {"V", 1, 1}, {"ornament", 1, 1}, {"fleuron", 1, 1}});
    Kern(*target, "V", "A", -7, -7);
    ASSERT_EQ(0, FindAndImportMetrics(*target, base, -1));
    // The exported font has no kerning at all, so the target's own V A pair disappears only if the
    // import replaces the existing pairs.
    EXPECT_EQ(0, KernValue(*target, "V", "A", 0)) << "kerning taken from the MMM file";
}
