// The kerning the sfnt import leaves in a font, its classes expanded, against
// what a shaper applies: fontTools' reading of GPOS and HarfBuzz's hb-shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

std::string Output(const std::string& command)
{
    std::string out;
    EXPECT_EQ(RunCommand(command, &out), 0) << command;
    return out;
}

int32_t Import(const std::vector<uint8_t>& bytes, FONT& font, OT_DATA* layout)
{
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    reader.layout = layout;
    return ImportOpenTypeFont(reader, &stream, &font, 0);
}

// The font's kerning with its classes expanded, pairs of glyphs below n.
std::string FlatKerning(FONT& font, int32_t n)
{
    std::vector<FONT::FLATPAIR> pairs;
    font.FlattenKerning(pairs, 0, 0, nullptr, 0, nullptr, 0);
    std::string s;
    for (const FONT::FLATPAIR& p : pairs)
        if (p.left < n && p.right < n && !p.values.empty())
            s += std::to_string(p.left) + " " + std::to_string(p.right) + " " + std::to_string(p.values[0]) + "\n";
    return s;
}

// The glyph pairs as they stand in the glyphs, every master.
std::string GlyphPairs(const FONT& font)
{
    std::string s;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const GLYPH* g = font.GetGlyph(i);
        if (!g || !g->keyedValues)
            continue;
        std::vector<std::pair<int32_t, int32_t>> rows;
        for (size_t r = 0; r < g->keys.size(); ++r)
            rows.emplace_back(g->keys[r], g->GetKeyedValue(int32_t(r), 0, nullptr));
        std::sort(rows.begin(), rows.end());
        for (const auto& [right, value] : rows)
            s += std::to_string(i) + " " + std::to_string(right) + " " + std::to_string(value) + "\n";
    }
    return s;
}

// The pairs of glyphs below n as a shaper applies them, by fontTools.
std::string OpenTypeKerningOf(const std::filesystem::path& font, int32_t n)
{
    return Output(std::string(kPython) + " " + ToolScript("outline_kerning_opentype.py") + " pairs " + Quote(font) + " " +
                  std::to_string(n));
}

// The feature file compiled by feaLib onto the small test font: glyphs
// .notdef A Agrave Aacute V W T o a alef bet Y comma period Yacute x0 to x9,
// each 500 units wide, at 1000 units per em.
std::filesystem::path Compile(const std::string& features, const std::string& name)
{
    const auto dir = TempDir();
    const auto fea = dir / (name + ".fea"), font = dir / (name + ".ttf");
    std::ofstream(fea) << features;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_kerning_opentype.py") + " compile " + Quote(fea) +
                         " " + Quote(font)),
              0)
        << "feaLib (package fonttools) failed";
    return font;
}

// The kerning HarfBuzz applies between the two characters of the text under
// the script: the first glyph's advance in the pair less its width.
int32_t HarfBuzzKerning(const std::filesystem::path& font, const std::string& text, const char* script,
                        int32_t width = 500)
{
    const std::string out = Output("hb-shape --no-glyph-names --no-clusters --script=" + std::string(script) + " " +
                                   Quote(font) + " --text='" + text + "'");
    const size_t plus = out.find('+');
    EXPECT_NE(plus, std::string::npos) << "hb-shape (package libharfbuzz-bin): " << out;
    return plus == std::string::npos ? 0 : std::atoi(out.c_str() + plus + 1) - width;
}

// The value of the pair in "left right value" lines; 0 when it is not there.
int32_t ValueOf(const std::string& lines, int32_t left, int32_t right)
{
    std::istringstream in(lines);
    for (int32_t l, r, v; in >> l >> r >> v;)
        if (l == left && r == right)
            return v;
    return 0;
}

} // namespace

TEST(KerningShaping, LiberationSansKeepsItsLatinAndHebrewPairs)
{
    // Its Hebrew "kern" feature holds the first lookup, its Latin one a later
    // lookup: both scripts' pairs stay, as a shaper applies them.
    const std::filesystem::path path = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(bytes, font, &data), 0);
    const std::string expected = OpenTypeKerningOf(path, 100000);
    EXPECT_EQ(FlatKerning(font, 100000), expected);
    EXPECT_EQ(ValueOf(expected, 36, 57), -152); // A V
    EXPECT_EQ(ValueOf(expected, 55, 82), -227); // T o
    EXPECT_NE(ValueOf(expected, 1003, 993), 0); // Hebrew
}

TEST(KerningShaping, ScriptsWithLookupsOfTheirOwnCountAPairOnce)
{
    // DFLT and latn each have a lookup of the same class pair: a shaper
    // applies one script's, so Y comma is -44, not -88.
    const auto font = Compile("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                              "@Y = [Y Yacute];\n@P = [comma period];\n"
                              "lookup DfltKern { pos @Y @P -44; } DfltKern;\n"
                              "lookup LatnKern { pos @Y @P -44; } LatnKern;\n"
                              "feature kern { script DFLT; lookup DfltKern; script latn; lookup LatnKern; } kern;\n",
                              "scripts-once");
    FONT imported(1);
    OT_DATA data;
    ASSERT_EQ(Import(ReadFile(font), imported, &data), 0);
    const std::string ours = FlatKerning(imported, 100);
    EXPECT_EQ(ours, OpenTypeKerningOf(font, 100));
    EXPECT_EQ(ValueOf(ours, 11, 12), HarfBuzzKerning(font, "Y,", "latn"));
    EXPECT_EQ(ValueOf(ours, 11, 12), -44);
    EXPECT_EQ(ValueOf(ours, 14, 13), -44); // Yacute period
}

TEST(KerningShaping, FirstSubtableThatTakesAPairGivesItsValue)
{
    // A is the key of a class and has a pair of its own; A and Agrave are in
    // the classes of two subtables, of which the first takes all their pairs
    // (A T stays 0); Aacute only in the second. A second lookup adds.
    const auto font = Compile("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                              "@L1 = [A Agrave];\n@L2 = [A Agrave Aacute];\n@R = [V W];\n"
                              "lookup Pairs {\n"
                              "  pos A V -80;\n  pos @L1 @R -50;\n  subtable;\n"
                              "  pos @L2 [T o] -30;\n  pos @L2 @R -20;\n} Pairs;\n"
                              "lookup More { pos Aacute V -5; pos A W -3; } More;\n"
                              "feature kern { lookup Pairs; lookup More; } kern;\n",
                              "subtables");
    FONT imported(1);
    OT_DATA data;
    ASSERT_EQ(Import(ReadFile(font), imported, &data), 0);
    const std::string ours = FlatKerning(imported, 100);
    EXPECT_EQ(ours, OpenTypeKerningOf(font, 100));
    struct Case
    {
        const char* text;
        int32_t left, right, value;
    };
    const Case cases[] = {
        {"AV", 1, 4, -80}, {"\u00C0V", 2, 4, -50}, {"\u00C1V", 3, 4, -25}, {"AW", 1, 5, -53},
        {"AT", 1, 6, 0},   {"\u00C1T", 3, 6, -30}, {"\u00C1o", 3, 7, -30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueOf(ours, c.left, c.right), c.value) << c.text;
        EXPECT_EQ(HarfBuzzKerning(font, c.text, "latn"), c.value) << c.text;
    }
}

TEST(KerningShaping, AFontClassLeavesOutPairsAnEarlierSubtableTakes)
{
    // A class of ten glyphs becomes a kerning class of the font, keyed A; an
    // earlier subtable takes Agrave's and x1's pairs, so Agrave V and x1 V
    // are 0 though the class says -50.
    const auto font = Compile("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                              "@BIG = [A Agrave Aacute x0 x1 x2 x3 x4 x5 x6];\n@R = [V W];\n"
                              "lookup K {\n  pos [Agrave x1] [T] -10;\n  subtable;\n  pos @BIG @R -50;\n} K;\n"
                              "feature kern { lookup K; } kern;\n",
                              "font-class");
    FONT imported(1);
    OT_DATA data;
    ASSERT_EQ(Import(ReadFile(font), imported, &data), 0);
    std::vector<KERNCLASS> classes;
    imported.LoadKerningClasses(classes);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_TRUE(classes[0].left);
    const std::string ours = FlatKerning(imported, 100);
    EXPECT_EQ(ours, OpenTypeKerningOf(font, 100));
    EXPECT_EQ(ValueOf(ours, 2, 4), 0);
    EXPECT_EQ(HarfBuzzKerning(font, "\u00C0V", "latn"), 0);
    EXPECT_EQ(ValueOf(ours, 2, 6), -10);
    EXPECT_EQ(HarfBuzzKerning(font, "\u00C0T", "latn"), -10);
    EXPECT_EQ(ValueOf(ours, 3, 5), -50);
    EXPECT_EQ(HarfBuzzKerning(font, "\u00C1W", "latn"), -50);
}

TEST(KerningShaping, KernTablePairsTheLayoutDoesNotTakeStay)
{
    // GPOS kerns A V and T o; the 'kern' table says A V too (the layout's
    // value stands) and T a, which the layout does not take.
    const auto font = Compile("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                              "feature kern { pos A V -80; pos T o -60; } kern;\n",
                              "with-kern");
    const auto path = font.parent_path() / "with-kern-table.ttf";
    const std::string script = "import sys\n"
                               "from fontTools.ttLib import TTFont, newTable\n"
                               "from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0\n"
                               "f = TTFont(sys.argv[1])\n"
                               "k = newTable('kern'); k.version = 0\n"
                               "t = KernTable_format_0(); t.version = 0; t.coverage = 1; t.format = 0\n"
                               "t.kernTable = {('A', 'V'): -999, ('T', 'a'): -33}\n"
                               "k.kernTables = [t]; f['kern'] = k\n"
                               "f.save(sys.argv[2])\n";
    const auto scriptPath = font.parent_path() / "with-kern.py";
    {
        std::ofstream(scriptPath) << script;
    }
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + Quote(scriptPath) + " " + Quote(font) + " " + Quote(path)), 0);
    FONT imported(1);
    OT_DATA data;
    ASSERT_EQ(Import(ReadFile(path), imported, &data), 0);
    EXPECT_EQ(FlatKerning(imported, 100), "1 4 -80\n6 7 -60\n6 8 -33\n");
    EXPECT_EQ(HarfBuzzKerning(path, "AV", "latn"), -80);
}

TEST(KerningShaping, DejaVuSansKerningEqualsTheShapersAmongItsFirstGlyphs)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(bytes, font, &data), 0);
    const std::string ours = FlatKerning(font, 300);
    EXPECT_EQ(ours, OpenTypeKerningOf(DejaVuSans(), 300));
    // A V as HarfBuzz shapes it (2048 units per em here).
    EXPECT_NE(ValueOf(ours, 36, 57), 0);
    EXPECT_EQ(ValueOf(ours, 36, 57), HarfBuzzKerning(DejaVuSans(), "AV", "latn", 1401));
    // Its classes kern in the font: the pairs they give need no glyph pairs.
    std::vector<KERNCLASS> classes;
    font.LoadKerningClasses(classes);
    EXPECT_TRUE(std::any_of(classes.begin(), classes.end(), [](const KERNCLASS& k) { return k.left; }));
    const std::string glyphPairs = GlyphPairs(font), all = FlatKerning(font, font.GetGlyphCount());
    EXPECT_LT(std::count(glyphPairs.begin(), glyphPairs.end(), '\n'), std::count(all.begin(), all.end(), '\n'));
}

TEST(KerningShaping, GposWithoutLookupsImports)
{
    // A GPOS whose features name no lookup (as Noto Sans Mongolian's):
    // the import goes on, and the 'kern' table's pairs stay.
    const auto dir = TempDir();
    const auto path = dir / "no-lookups.ttf";
    const std::string script =
        "import sys\n"
        "from fontTools.ttLib import TTFont, newTable\n"
        "from fontTools.ttLib.tables import otTables as ot\n"
        "f = TTFont(sys.argv[1])\n"
        "t = ot.GPOS(); t.Version = 0x00010000\n"
        "t.LookupList = ot.LookupList(); t.LookupList.Lookup = []; t.LookupList.LookupCount = 0\n"
        "t.FeatureList = ot.FeatureList(); t.FeatureList.FeatureRecord = []\n"
        "for tag in ('kern', 'mark'):\n"
        "    r = ot.FeatureRecord(); r.FeatureTag = tag; r.Feature = ot.Feature()\n"
        "    r.Feature.LookupListIndex = []; r.Feature.LookupCount = 0\n"
        "    t.FeatureList.FeatureRecord.append(r)\n"
        "t.FeatureList.FeatureCount = 2\n"
        "l = ot.LangSys(); l.ReqFeatureIndex = 0; l.FeatureIndex = [0, 1]; l.FeatureCount = 2; l.LookupOrder = None\n"
        "s = ot.ScriptRecord(); s.ScriptTag = 'mong'; s.Script = ot.Script(); s.Script.DefaultLangSys = l\n"
        "s.Script.LangSysRecord = []; s.Script.LangSysCount = 0\n"
        "t.ScriptList = ot.ScriptList(); t.ScriptList.ScriptRecord = [s]; t.ScriptList.ScriptCount = 1\n"
        "f['GPOS'] = newTable('GPOS'); f['GPOS'].table = t\n"
        "f.save(sys.argv[2])\n";
    const auto scriptPath = dir / "no-lookups.py";
    std::ofstream(scriptPath) << script;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + Quote(scriptPath) + " " + Quote(DejaVuSans()) + " " + Quote(path)), 0);
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(ReadFile(path), font, &data), 0);
    EXPECT_EQ(GlyphPairs(font), Output(std::string(kPython) + " " + ToolScript("outline_kerning_expand.py") + " kern " +
                                       Quote(path)));
    // The finishing steps ran: GSUB's classes reached the font.
    EXPECT_FALSE(font.classes.empty());
    std::filesystem::remove_all(dir);
}

TEST(KerningShaping, DamagedKernTablesEndOnlyTheKernStep)
{
    const std::vector<uint8_t> good = ReadFile(DejaVuSans());
    ASSERT_FALSE(good.empty());
    size_t kern = 0;
    for (size_t i = 0; i < ((size_t{good[4]} << 8) | good[5]); ++i)
        if (std::memcmp(good.data() + 12 + 16 * i, "kern", 4) == 0)
            kern = Get32(good, 12 + 16 * i + 8);
    ASSERT_NE(kern, 0u);
    struct Case
    {
        const char* what;
        size_t at;
        uint16_t value;
    };
    const Case cases[] = {
        {"more pairs than the subtable holds", 10, 0xFFFF},
        {"a subtable of length 0", 6, 0},
        {"the Apple form's header over Microsoft data", 0, 1},
    };
    const std::string expected = OpenTypeKerningOf(DejaVuSans(), 300);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[kern + c.at] = uint8_t(c.value >> 8);
        bytes[kern + c.at + 1] = uint8_t(c.value);
        FONT font(1);
        OT_DATA data;
        ASSERT_EQ(Import(bytes, font, &data), 0) << c.what;
        // GPOS gave its kerning; the finishing steps ran.
        EXPECT_EQ(FlatKerning(font, 300), expected) << c.what;
        EXPECT_FALSE(font.classes.empty()) << c.what;
    }
}
