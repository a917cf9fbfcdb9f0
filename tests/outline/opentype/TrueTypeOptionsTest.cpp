// The option bits of the TrueType outline reader, a case each, over DejaVu
// Sans and a small variable font with composite and empty glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <functional>
#include <string>

#include "OpenTypeTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/IMAGELIST.h"
#include "outline/engine/TTGLYPHDATA.h"
#include "outline/font/FONT.h"
#include "outline/font/NAMETABLE.h"
#include "outline/opentype/OpenTypeImport.h"
#include "outline/opentype/TTReaderOptions.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// Gives the first glyph of that name, or null. Slots may be empty and glyphs unnamed, so both are
// tested before the comparison. The glyph still belongs to the font and must not be used after it.
const GLYPH* Find(const FONT& font, const char* name)
{
    for (const GLYPH* g : font.glyphs)
        if (g && g->name && std::strcmp(g->name, name) == 0)
            return g;
    return nullptr;
}

// The position is what a component's glyph field holds, so tests compare the two directly; -1
// means no such glyph.
int32_t Index(const FONT& font, const char* name)
{
    for (size_t i = 0; i < font.glyphs.size(); ++i)
        if (font.glyphs[i] && font.glyphs[i]->name && std::strcmp(font.glyphs[i]->name, name) == 0)
            return int32_t(i);
    return -1;
}

// Reads point 0 of a node in the first master. The master count goes along because nodes of a
// glyph with several masters hold a point for each; node must be below the glyph's count.
SPOINT Point(const GLYPH* g, int32_t node) { return Node::GetPoint(g->GetNode(node), g->masters, 0, 0); }

// Looks at the first byte of each node, which is its kind. Components are not followed, so their
// nodes count only under the glyph that owns them.
bool HasKind(const FONT& font, uint8_t kind)
{
    for (const GLYPH* g : font.glyphs)
        for (int32_t i = 0; g && i < g->count; ++i)
            if (g->GetNode(i)[0] == kind)
                return true;
    return false;
}

bool HasTable(const FONT& font, const char* tag) { return font.FindTableBlock(tag) >= 0; }

} // namespace

// Each row imports one file with one option value into a new font, compares the result code, then
// lets its check look at the font. The rows with options 0 give the state from which the others
// differ. The check of a refused import runs as well, since the code is compared with the expected
// one and not with 0.
TEST(TrueTypeOptions, EachBitDoesItsStep)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path composite = dir / "composite.ttf";
    std::string log;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_variable_composite_font.py") + " " +
                             Quote(composite) + " 2>&1",
                         &log),
              0)
        << log;
    const std::vector<uint8_t> small = ReadFile(composite), dejavu = ReadFile(DejaVuSans());
    ASSERT_FALSE(dejavu.empty()) << DejaVuSans();
    // The file's "I": (50 0) (50 700) (70 700) (70 0); "II" places it twice.
    struct Case
    {
        const char* what;
        // Points at the vectors above, which outlive the table; the large font is not copied for
        // each row.
        const std::vector<uint8_t>* bytes;
        int32_t options;
        int32_t result;
        std::function<void(const FONT&)> check;
    };
    const Case cases[] = {
        {"none: components kept, masters from gvar", &small, 0, 0,
         [](const FONT& f) {
             const GLYPH* ii = Find(f, "II");
             ASSERT_TRUE(ii && ii->components && ii->components->size() == 2u);
             EXPECT_EQ((*ii->components)[1].glyph, Index(f, "I"));
             EXPECT_EQ(ii->count, 0);
             // Grid rounding and instructions (0x104) from the first component.
             EXPECT_EQ(ii->flags & 0x104, 0x4u);
             const GLYPH* up = Find(f, "Iup");
             ASSERT_TRUE(up && up->components);
             EXPECT_EQ(up->flags & 0x104, 0x100u);
             EXPECT_EQ(f.GetMasterCount(), 2);
             EXPECT_TRUE(f.tables.empty());
             EXPECT_EQ(f.info.unitsPerEm, 1000);
         }},
        {"decompose", &small, kTTDecompose, 0,
         [](const FONT& f) {
             const GLYPH* ii = Find(f, "II");
             ASSERT_TRUE(ii);
             EXPECT_TRUE(!ii->components || ii->components->empty());
             // The four nodes of "I" placed twice make eight nodes, now in the glyph itself.
             EXPECT_EQ(ii->count, 8);
         }},
        {"reverse", &small, kTTReverse, 0,
         [](const FONT& f) {
             const GLYPH* i = Find(f, "I");
             ASSERT_TRUE(i && i->count == 4);
             EXPECT_EQ(f.GetMasterCount(), 1); // changed outlines take no glyph deltas
             // The start point stays and the others follow backwards: (50 0) (70 0) (70 700) (50
             // 700).
             EXPECT_EQ(Point(i, 0).x, 50);
             EXPECT_EQ(Point(i, 0).y, 0);
             EXPECT_EQ(Point(i, 1).x, 70); // the last point comes second
             EXPECT_EQ(Point(i, 1).y, 0);
             EXPECT_EQ(Point(i, 3).x, 50);
             EXPECT_EQ(Point(i, 3).y, 700);
         }},
        {"remove empty glyphs", &small, kTTRemoveEmpty, 0,
         [](const FONT& f) {
             // One of the file's five glyphs goes. "II" has no nodes of its own but has
             // components, so it must stay.
             EXPECT_EQ(f.GetGlyphCount(), 4);
             EXPECT_EQ(Find(f, "empty"), nullptr);
             EXPECT_EQ(Index(f, "I"), 1);
             const GLYPH* ii = Find(f, "II");
             ASSERT_TRUE(ii && ii->components && ii->components->size() == 2u);
             EXPECT_EQ((*ii->components)[0].glyph, 1); // renumbered with "I"
         }},
        {"refuse large: a small font", &small, kTTRefuseLarge, 0, [](const FONT& f) { EXPECT_EQ(f.GetGlyphCount(), 5); }},
        {"refuse large: DejaVu Sans", &dejavu, kTTRefuseLarge, 2, [](const FONT& f) { EXPECT_TRUE(f.glyphs.empty()); }},
        {"1000 units per em", &dejavu, kTTUnits1000, 0,
         [](const FONT& f) {
             EXPECT_EQ(f.info.unitsPerEm, 1000);
             const GLYPH* space = Find(f, "space");
             ASSERT_TRUE(space);
             // 651 * 1000 / 2048 is 317.87, which rounds to 318.
             EXPECT_EQ(space->advances[0].x, 318); // 651 of 2048
             const GLYPH* l = Find(f, "l");
             ASSERT_TRUE(l && l->count > 0);
             EXPECT_LT(Point(l, 0).y, 800); // 1556 of 2048 at most
         }},
        {"cubic curves fitted", &dejavu, kTTFitCurves, 0,
         [](const FONT& f) {
             EXPECT_FALSE(HasKind(f, NODE_QCURVE));
             EXPECT_TRUE(HasKind(f, NODE_CURVE));
             const GLYPH* o = Find(f, "o");
             ASSERT_TRUE(o && o->count > 0);
         }},
        {"quadratic without the fit", &dejavu, 0, 0,
         [](const FONT& f) {
             EXPECT_TRUE(HasKind(f, NODE_QCURVE));
             EXPECT_FALSE(HasKind(f, NODE_CURVE));
             EXPECT_TRUE(f.tt.programs[0].empty());
         }},
        {"hinting programs kept", &dejavu, kTTKeepHinting, 0,
         [](const FONT& f) {
             EXPECT_EQ(f.tt.programs[0].size(), 171u);  // fpgm
             EXPECT_EQ(f.tt.programs[1].size(), 1384u); // prep
             EXPECT_EQ(f.tt.programs[2].size(), 510u);  // cvt
             // head's flags 0x1F without 0x10 (no hdmx), 0x10000 added.
             EXPECT_EQ(f.tt.ttFlags, 0x3000F);
             EXPECT_EQ(f.tt.lowestRecPpem, 8);
         }},
        {"every other table kept", &dejavu, kTTKeepTables, 0,
         [](const FONT& f) {
             EXPECT_TRUE(HasTable(f, "OS/2"));
             EXPECT_TRUE(HasTable(f, "kern"));
             EXPECT_TRUE(HasTable(f, "GPOS"));
             const int32_t gdef = f.FindTableBlock("GDEF");
             ASSERT_GE(gdef, 0);
             EXPECT_EQ(f.tables[size_t(gdef)].data.size(), 658u);
         }},
        {"layout tables kept", &dejavu, kTTKeepLayoutTables, 0,
         [](const FONT& f) {
             // The exact count shows that OS/2 and kern, kept by the option before, are left out
             // here.
             ASSERT_EQ(f.tables.size(), 3u);
             EXPECT_TRUE(HasTable(f, "GDEF") && HasTable(f, "GPOS") && HasTable(f, "GSUB"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTF_FILE_RAM stream(static_cast<const void*>(c.bytes->data()), int64_t(c.bytes->size()));
        OTF_READER reader;
        FONT font(1);
        ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, c.options), c.result);
        c.check(font);
    }
    std::filesystem::remove_all(dir);
}

// Compares the images line by line with the script's output, which makes the text format part of
// the test: size, glyph index, width, height, three metrics, then the rows in hex divided by
// slashes. A change to the format has to be made on both sides.
TEST(TrueTypeOptions, EmbeddedBitmapsEqualFontTools)
{
    const std::filesystem::path file = std::filesystem::path(PM_TEST_DATA) / "sfnt" / "eb_formats.ttf";
    const std::vector<uint8_t> bytes = ReadFile(file);
    ASSERT_FALSE(bytes.empty()) << file;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, kTTBitmaps), 0);
    // The same lines as tools/outline_ebdt_dump.py: rows top first.
    std::vector<std::string> ours;
    char hex[4];
    for (size_t g = 0; g < font.glyphs.size(); ++g) {
        const GLYPH* glyph = font.glyphs[g];
        if (!glyph)
            continue;
        for (const IMAGEITEM& item : glyph->imageList.items) {
            const IMAGE& image = *item.image;
            std::string line = std::to_string(item.identifier) + " " + std::to_string(g) + " " +
                               std::to_string(image.width) + " " + std::to_string(image.height) + " " +
                               std::to_string(item.value1) + " " + std::to_string(item.value2) + " " +
                               std::to_string(item.value3) + " ";
            for (int32_t r = 0; r < image.height; ++r) {
                // Rows are stored bottom first and dumped top first: with height 3, output rows 0,
                // 1, 2 are stored rows 2, 1, 0.
                const uint8_t* row = image.data + size_t(image.height - 1 - r) * size_t(image.rowBytes);
                for (int32_t b = 0; b < (image.width + 7) / 8; ++b) {
                    uint8_t v = row[b];
                    // Bits past the width are padding and are cleared. For width 10 the last byte
                    // is (10 - 1) / 8 = 1 and the mask 0xFF << 6 keeps its top 2 bits; a width
                    // divisible by 8 has no padding.
                    if (b == (image.width - 1) / 8 && image.width % 8)
                        v &= uint8_t(0xFF << (8 - image.width % 8));
                    std::snprintf(hex, sizeof hex, "%02x", v);
                    line += hex;
                }
                line += r + 1 < image.height ? "/" : "";
            }
            ours.push_back(line);
        }
    }
    std::string expected;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_ebdt_dump.py") + " " + Quote(file), &expected), 0);
    // fontTools leaves out the images it cannot decompile: each of its lines is ours.
    std::istringstream in(expected);
    int32_t lines = 0;
    for (std::string line; std::getline(in, line); ++lines)
        EXPECT_NE(std::find(ours.begin(), ours.end(), line), ours.end()) << line;
    // Without a lower bound an empty output would pass, since the loop would check nothing.
    EXPECT_GE(lines, 12);
    EXPECT_GE(int32_t(ours.size()), lines);
    // Without the bit no image is attached.
    TTF_FILE_RAM again(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER plain;
    FONT none(1);
    ASSERT_EQ(ImportOpenTypeFont(plain, &again, &none, 0), 0);
    for (const GLYPH* g : none.glyphs)
        EXPECT_TRUE(!g || g->imageList.items.empty());
}

// Imports the font once with kTTAnalyseHints and once without it. The first must bring hints for a
// glyph and stems and zones for the whole font; the second shows that hints and zones do not come
// by themselves.
TEST(TrueTypeOptions, HintAnalysisGivesStemsAndStandardStems)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, kTTAnalyseHints), 0);
    const GLYPH* l = Find(font, "l");
    ASSERT_TRUE(l && l->hints);
    EXPECT_EQ(l->hints->CountVertical(), 1); // the stem of "l"
    EXPECT_FALSE(font.tt.verticalStems.empty());
    // Blue values come in pairs, lower edge then upper edge. At least four are needed because
    // indexes 0 to 3 are read below.
    const int32_t blues = font.info.blueCounts[MASTERVALUES::kBlueValues];
    ASSERT_GE(blues, 4);
    // The TrueType zones come from the measured blue values: the baseline
    // pair the first bottom zone, the others top zones.
    const MASTERVALUES& v = font.masterValues[0];
    ASSERT_FALSE(font.tt.bottomZones.empty());
    EXPECT_EQ(font.tt.bottomZones[0].name, "b: 0");
    // A bottom zone is held by its upper edge and a width: a pair of -20 and 0 would give position
    // 0 and width 20.
    EXPECT_EQ(font.tt.bottomZones[0].position, v.Value(MASTERVALUES::kBlueValues, 1));
    EXPECT_EQ(font.tt.bottomZones[0].width, v.Value(MASTERVALUES::kBlueValues, 1) - v.Value(MASTERVALUES::kBlueValues, 0));
    // Every pair but the baseline's is a top zone: 8 values are 4 pairs and give 3.
    ASSERT_EQ(int32_t(font.tt.topZones.size()), blues / 2 - 1);
    EXPECT_EQ(font.tt.topZones[0].name, "t: 0");
    // A top zone is held by its lower edge: a pair of 1000 and 1020 would give position 1000 and
    // width 20.
    EXPECT_EQ(font.tt.topZones[0].position, v.Value(MASTERVALUES::kBlueValues, 2));
    EXPECT_EQ(font.tt.topZones[0].width, v.Value(MASTERVALUES::kBlueValues, 3) - v.Value(MASTERVALUES::kBlueValues, 2));
    TTF_FILE_RAM again(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER plain;
    FONT none(1);
    ASSERT_EQ(ImportOpenTypeFont(plain, &again, &none, 0), 0);
    const GLYPH* bare = Find(none, "l");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->hints, nullptr);
    EXPECT_TRUE(none.tt.topZones.empty() && none.tt.bottomZones.empty());
}

// Runs the import with a name table of the test's own behind GlobalNameTable. One name is there
// already at another code and one is missing, so the bit shows both effects: it moves "A" from
// 0x100 to 0x41 and adds "dotlessj".
TEST(TrueTypeOptions, GlyphNamesEnterTheNameTable)
{
    // DejaVu Sans maps 0x41 to "A" and 0x237 to "dotlessj"; the table knows
    // "A" at another code and not "dotlessj".
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    ASSERT_FALSE(bytes.empty()) << DejaVuSans();
    struct Case
    {
        const char* what;
        int32_t options;
        int32_t codeOfA;
        int32_t codeOfDotlessj; // -1: no entry
    };
    const Case cases[] = {
        {"without the bit", 0, 0x100, -1},
        {"with the bit", kTTEnterNames, 0x41, 0x237},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NAMETABLE table;
        table.AddEntry("A", 0x100, false);
        GlobalNameTable = &table;
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_READER reader;
        FONT font(1);
        const int32_t result = ImportOpenTypeFont(reader, &stream, &font, c.options);
        // Cleared before any assertion, because a failed ASSERT leaves the function and table ends
        // with the loop body; the global pointer must not outlast it.
        GlobalNameTable = nullptr;
        ASSERT_EQ(result, 0);
        const int32_t a = table.FindName("A");
        ASSERT_GE(a, 0);
        EXPECT_EQ(table.GetEntry(a).code, c.codeOfA);
        const int32_t j = table.FindName("dotlessj");
        // FindName gives a negative index for a missing name; it becomes -1 here and GetEntry is
        // not called with it.
        EXPECT_EQ(j < 0 ? -1 : table.GetEntry(j).code, c.codeOfDotlessj);
        if (c.options & kTTEnterNames)
            EXPECT_GT(table.GetCount(), 2000); // every named glyph cmap reaches
        else
            EXPECT_EQ(table.GetCount(), 1);
    }
}

// Reads one file without and with kTTKeepHinting. The first pass must leave the hinting fields it
// looks at empty; the second compares the data of the whole font, then that of the glyphs "I" and
// "II".
TEST(TrueTypeOptions, HintingDataAsTheFileHasIt)
{
    // tools/make_hinted_font.py documents the values it writes.
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path file = dir / "hinted.ttf";
    std::string log;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_hinted_font.py") + " " + Quote(file) + " 2>&1", &log),
              0)
        << log;
    const std::vector<uint8_t> bytes = ReadFile(file);
    for (const int32_t options : {0, int32_t(kTTKeepHinting)}) {
        SCOPED_TRACE(options);
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_READER reader;
        FONT font(1);
        ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, options), 0);
        const TTINFO& tt = font.tt;
        const GLYPH* i = Find(font, "I");
        const GLYPH* ii = Find(font, "II");
        ASSERT_TRUE(i && ii);
        if (!options) {
            EXPECT_EQ(i->ttData, nullptr);
            EXPECT_TRUE(tt.programs[0].empty() && tt.gaspRanges.empty() && tt.triples.empty());
            EXPECT_EQ(tt.hintingLimits, (std::array<int32_t, 6>{}));
            continue;
        }
        EXPECT_EQ(tt.programs[0], std::vector<uint8_t>({0x2C}));
        EXPECT_EQ(tt.programs[1], std::vector<uint8_t>({0xB0, 0x00, 0x21}));
        EXPECT_EQ(tt.programs[2], std::vector<uint8_t>({0x10, 0x20, 0x30, 0x40}));
        EXPECT_EQ(tt.hintingLimits, (std::array<int32_t, 6>{2, 5, 7, 3, 1, 64}));
        ASSERT_EQ(tt.gaspRanges.size(), 2u);
        // A range holds its largest ppem, then its behaviour bits. 0xFFFF as the last upper end
        // takes in all remaining sizes.
        EXPECT_EQ(tt.gaspRanges[0], (TTINFO::GASPRANGE{8, 2}));
        EXPECT_EQ(tt.gaspRanges[1], (TTINFO::GASPRANGE{0xFFFF, 0xF}));
        // The 1:1 group, not the 2:1 group before it.
        EXPECT_EQ(tt.triples, (std::vector<std::array<int16_t, 3>>{{12, 10, -3}, {14, 12, -4}}));
        // head's 0x1B, 0x10000 added, 0x100000 for vhea; the default 0x20000 kept.
        EXPECT_EQ(tt.ttFlags, 0x13001B);
        EXPECT_EQ(tt.lowestRecPpem, 7);
        EXPECT_EQ(tt.fontDirectionHint, 1);
        // These sizes tell how to read each glyph's metrics below, one byte per size: 4 and 5 for
        // "I" belong to 12 and 16.
        EXPECT_EQ(tt.pixelSizes, std::vector<uint8_t>({12, 16}));
        EXPECT_EQ(tt.unitsPerEm, 1000);
        ASSERT_NE(i->ttData, nullptr);
        const TTGLYPHDATA& d = *i->ttData;
        EXPECT_EQ(d.advanceWidth, 300);
        EXPECT_EQ(d.leftSideBearing, 50);
        EXPECT_EQ(d.flag, 1);
        EXPECT_EQ(std::vector<int>({d.xMin, d.yMin, d.xMax, d.yMax}), std::vector<int>({50, 0, 250, 700}));
        ASSERT_EQ(d.contourCount, 1);
        // Contour ends are indexes of last points, so a contour of four points ends at 3, not at
        // 4.
        EXPECT_EQ(d.contourEnds[0], 3);
        ASSERT_EQ(d.pointCount, 4);
        const int expected[4][3] = {{50, 0, 1}, {50, 700, 1}, {250, 700, 1}, {250, 0, 1}};
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(std::vector<int>({d.points[p].x, d.points[p].y, d.points[p].flag & 1}),
                      std::vector<int>(expected[p], expected[p] + 3))
                << p;
        // Counts are asserted before the pointers are read, since a shorter array would be read
        // past its end.
        ASSERT_EQ(d.instructionCount, 3);
        EXPECT_EQ(std::vector<uint8_t>(d.instructions, d.instructions + 3), std::vector<uint8_t>({0xB0, 0x01, 0x21}));
        ASSERT_EQ(d.metricsSize, 2);
        EXPECT_EQ(std::vector<uint8_t>(d.metrics, d.metrics + 2), std::vector<uint8_t>({4, 5}));
        ASSERT_NE(ii->ttData, nullptr);
        // "II" has flag 2 and no points, yet keeps its metrics for both sizes.
        EXPECT_EQ(ii->ttData->flag, 2);
        EXPECT_EQ(ii->ttData->pointCount, 0);
        ASSERT_EQ(ii->ttData->metricsSize, 2);
        EXPECT_EQ(std::vector<uint8_t>(ii->ttData->metrics, ii->ttData->metrics + 2), std::vector<uint8_t>({7, 9}));
    }
    std::filesystem::remove_all(dir);
}
