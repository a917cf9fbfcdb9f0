// The layout steps of the sfnt import: GDEF, GPOS and GSUB read into the
// reader's layout container, kerning moved into the glyphs and class texts
// into the font, checked against fontTools; damaged GPOS and GSUB tables
// fail the import with the code of the read past the end, a damaged GDEF
// ends only its own step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "LayoutDump.h"
#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "core/Rounding.h"
#include "outline/files/AfmFile.h"
#include "outline/font/FONT.h"
#include "outline/font/METRICSFILE.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTSubstSubtables.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"
#include "tests/common/ReferenceCounts.h"

using namespace ottest;

namespace {

std::string DumpKerning(const FONT& font)
{
    std::vector<std::tuple<int32_t, int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const GLYPH* g = font.GetGlyph(i);
        if (!g || !g->keyedValues)
            continue;
        for (size_t r = 0; r < g->keys.size(); ++r)
            pairs.emplace_back(i, g->keys[r], g->GetKeyedValue(int32_t(r), 0, nullptr));
    }
    std::sort(pairs.begin(), pairs.end());
    std::string s;
    for (const auto& [l, r, v] : pairs)
        s += std::to_string(l) + " " + std::to_string(r) + " " + std::to_string(v) + "\n";
    return s;
}

std::string Output(const std::string& command)
{
    std::string out;
    EXPECT_EQ(RunCommand(command, &out), 0) << command;
    return out;
}

std::string FirstDifferentLine(const std::string& ours, const std::string& theirs)
{
    std::istringstream a(ours), b(theirs);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
        if (!ga && !gb)
            return "";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(line) + ":\n ours:   " + (ga ? la : "<end>") + "\n ttx:    " + (gb ? lb : "<end>");
    }
}

// The pairs of glyphs below n as a shaper applies them.
std::string OpenTypeKerningOf(const std::filesystem::path& font, int32_t n)
{
    return Output(std::string(kPython) + " " + ToolScript("outline_kerning_opentype.py") + " pairs " + Quote(font) + " " +
                  std::to_string(n));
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

int32_t Import(const std::vector<uint8_t>& bytes, FONT& font, OT_DATA* layout)
{
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    reader.layout = layout;
    return ImportOpenTypeFont(reader, &stream, &font, 0);
}

// The directory entry of the tag: its offset in the file; 0 when none.
size_t EntryOf(const std::vector<uint8_t>& file, const char* tag)
{
    const size_t tables = (size_t{file[4]} << 8) | file[5];
    for (size_t i = 0; i < tables; ++i)
        if (std::memcmp(file.data() + 12 + 16 * i, tag, 4) == 0)
            return 12 + 16 * i;
    return 0;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// The first line where the layout read from the font differs from what
// tools/outline_layout_dump.py makes of the font's ttx dump; empty when none.
std::string DifferenceFromTtx(const std::filesystem::path& font, const OT_DATA& data, const FONT& engine)
{
    const std::filesystem::path ttx = TempDir() / "layout.ttx";
    if (RunCommand("ttx -q -t GlyphOrder -t GDEF -t GSUB -t GPOS -o " + Quote(ttx) + " " + Quote(font)) != 0)
        return "ttx (package fonttools) failed";
    const std::string script = std::string(kPython) + " " + ToolScript("outline_layout_dump.py");
    const std::string expected = Output(script + " " + Quote(ttx));
    std::istringstream names(Output(script + " --glyph-order " + Quote(ttx)));
    std::filesystem::remove(ttx);
    for (std::string n; std::getline(names, n);)
        DumpGlyphNames().push_back(n);
    if (DumpGlyphNames().size() != size_t(engine.GetGlyphCount())) {
        DumpGlyphNames().clear();
        return "the glyph counts differ";
    }
    const std::string ours = DumpLayout(data);
    DumpGlyphNames().clear();
    return FirstDifferentLine(ours, expected);
}

} // namespace

// Contextual and chaining rules of GSUB and GPOS in formats 1, 2 and 3
// (tools/make_layout_context_font.py): class 0 of a class-based rule holds
// every glyph its definition leaves in no other class, and only covered
// glyphs start a rule.
TEST(LayoutImport, ContextFixtureLayoutEqualsTtx)
{
    const std::filesystem::path fixture = DataDir() / "context-unnamed.ttf";
    const std::vector<uint8_t> bytes = ReadFile(fixture);
    ASSERT_FALSE(bytes.empty()) << fixture;
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(bytes, font, &data), 0);
    EXPECT_EQ(DifferenceFromTtx(fixture, data, font), "");
    // Every contextual format of both tables is there.
    std::set<std::tuple<uint16_t, uint16_t, uint16_t>> formats;
    for (const auto& l : data.lookups)
        for (const auto& s : l->subtables)
            if (dynamic_cast<const OT_LSS_CHAINED_CONTEXT*>(s.get()))
                formats.emplace(l->kind, l->type, s->format);
    EXPECT_EQ(formats.size(), 12u);
}

TEST(LayoutImport, CffFixtureLayoutEqualsTtxAndItsKerningFontTools)
{
    const std::vector<uint8_t> bytes = ReadFile(CffFixture());
    ASSERT_FALSE(bytes.empty());
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(bytes, font, &data), 0);
    // No 'kern' or 'morx': the container keeps what GPOS and GSUB gave.
    EXPECT_EQ(DifferenceFromTtx(CffFixture(), data, font), "");
    EXPECT_FALSE(data.lookups.empty());
    // The "kern" feature's pairs are in the glyphs, in the sfnt's units.
    const std::string kerning = FlatKerning(font, 300);
    EXPECT_EQ(kerning, OpenTypeKerningOf(CffFixture(), 300));
    EXPECT_GT(std::count(kerning.begin(), kerning.end(), '\n'), 10);
    // The class texts went to the font and the container let its own go.
    EXPECT_TRUE(data.classRecords.empty());
    EXPECT_FALSE(data.hasClassText);
}

TEST(LayoutImport, DejaVuSansKerningAndClassTextsAfterImport)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(bytes, font, &data), 0);
    const std::string kerning = FlatKerning(font, 300);
    EXPECT_EQ(kerning, OpenTypeKerningOf(DejaVuSans(), 300));
    EXPECT_GT(std::count(kerning.begin(), kerning.end(), '\n'), 1000);
    // Its 'kern' table (glyph pairs only) changed the layout: the lists go.
    EXPECT_TRUE(data.lookups.empty());
    EXPECT_TRUE(data.features.empty());
    ASSERT_FALSE(font.classes.empty());
    EXPECT_TRUE(std::is_sorted(font.classes.begin(), font.classes.end(),
                               [](const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; }));
    // Every class names glyphs of the font; a kerning class marks its key.
    for (const std::string& c : font.classes) {
        const size_t colon = c.find(": ");
        ASSERT_NE(colon, std::string::npos) << c;
        std::istringstream members(c.substr(colon + 2));
        std::string first;
        members >> first;
        if (c[0] == '_') {
            ASSERT_EQ(first.back(), '\'') << c;
            first.pop_back();
        }
        int32_t g = -1;
        EXPECT_TRUE(font.FindGlyph(first.c_str(), g, 0)) << c;
    }
    // Without a container nothing of the layout reaches the font: its
    // kerning is the pairs of the 'kern' table.
    FONT plain(1);
    ASSERT_EQ(Import(bytes, plain, nullptr), 0);
    EXPECT_TRUE(plain.classes.empty());
    EXPECT_EQ(DumpKerning(plain),
              Output(std::string(kPython) + " " + ToolScript("outline_kerning_expand.py") + " kern " + Quote(DejaVuSans())));
}

TEST(LayoutImport, LayoutTablesReadPastTheirEndFailTheImport)
{
    const std::vector<uint8_t> good = ReadFile(DejaVuSans());
    ASSERT_FALSE(good.empty());
    struct Case
    {
        const char* what;
        const char* tag;
        size_t at;        // byte of the table to change (or the length when cut)
        uint16_t value;
        bool cut;
    };
    const Case cases[] = {
        {"GPOS LookupList past the end", "GPOS", 8, 0xFFF0, false},
        {"GSUB FeatureList past the end", "GSUB", 6, 0xFFF0, false},
        {"GSUB cut inside its header", "GSUB", 5, 0, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        const size_t entry = EntryOf(bytes, c.tag);
        ASSERT_NE(entry, 0u) << c.what;
        if (c.cut)
            Put32(bytes, entry + 12, uint32_t(c.at));
        else
            Put16(bytes, Get32(bytes, entry + 8) + c.at, c.value);
        FONT font(1);
        OT_DATA data;
        EXPECT_EQ(Import(bytes, font, &data), kOTErrPastEnd) << c.what;
        // The outlines alone still import.
        FONT outlines(1);
        EXPECT_EQ(Import(bytes, outlines, nullptr), 0) << c.what;
        EXPECT_EQ(outlines.GetGlyphCount(), pmtest::FontToolsGlyphCount(DejaVuSans())) << c.what;
    }
}

// A GDEF whose lists lie past its end, or that ends inside its header: the
// import succeeds, GPOS and GSUB are read as ttx shows them in the font
// without GDEF, and the finishing steps run. Glyph classes that could be
// read stay.
TEST(LayoutImport, DamagedGdefEndsOnlyItsOwnStep)
{
    const std::vector<uint8_t> good = ReadFile(CffFixture());
    ASSERT_FALSE(good.empty());
    const auto dir = TempDir();
    const std::string script = std::string(kPython) + " " + ToolScript("outline_layout_dump.py");
    auto dumpOf = [&](const char* tables, const char* name) {
        const std::filesystem::path ttx = dir / name;
        EXPECT_EQ(RunCommand("ttx -q " + std::string(tables) + " -o " + Quote(ttx) + " " + Quote(CffFixture())), 0)
            << "ttx (package fonttools) failed";
        return Output(script + " " + Quote(ttx));
    };
    const std::string withoutGdef = dumpOf("-t GlyphOrder -t GSUB -t GPOS", "no-gdef.ttx");
    const std::string whole = dumpOf("-t GlyphOrder -t GDEF -t GSUB -t GPOS", "whole.ttx");
    ASSERT_NE(whole.find("\ngdef "), std::string::npos);
    ASSERT_EQ(withoutGdef.find("gdef "), std::string::npos);
    {
        std::istringstream names(Output(script + " --glyph-order " + Quote(dir / "whole.ttx")));
        for (std::string n; std::getline(names, n);)
            DumpGlyphNames().push_back(n);
    }
    auto withoutClassLines = [](const std::string& dump) {
        std::istringstream in(dump);
        std::string out;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("gdef ", 0) != 0 && line.rfind("markattach ", 0) != 0)
                out += line + "\n";
        return out;
    };
    struct Case
    {
        const char* what;
        size_t at;       // byte of GDEF to change (or its length when cut)
        bool cut;
        bool classesStay;
    };
    const Case cases[] = {
        {"GlyphClassDef past the end", 4, false, false},
        {"LigCaretList past the end", 8, false, true},
        {"cut inside its header", 6, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        const size_t entry = EntryOf(bytes, "GDEF");
        ASSERT_NE(entry, 0u);
        if (c.cut)
            Put32(bytes, entry + 12, uint32_t(c.at));
        else
            Put16(bytes, Get32(bytes, entry + 8) + c.at, 0xFFF0);
        FONT font(1);
        OT_DATA data;
        ASSERT_EQ(Import(bytes, font, &data), 0);
        const std::string ours = DumpLayout(data);
        EXPECT_EQ(FirstDifferentLine(withoutClassLines(ours), withoutGdef), "");
        EXPECT_EQ(FirstDifferentLine(ours, c.classesStay ? whole : withoutGdef), "");
        EXPECT_FALSE(data.lookups.empty());
        // The finishing steps ran: feature texts and the kerning of GPOS.
        EXPECT_FALSE(data.featureInfos.empty());
        EXPECT_FALSE(FlatKerning(font, 300).empty());
        bool classes = false;
        for (const GLYPH* g : font.glyphs)
            classes = classes || (g && g->anchors && g->anchors->glyphClass != 0);
        EXPECT_EQ(classes, c.classesStay);
    }
    DumpGlyphNames().clear();
    std::filesystem::remove_all(dir);
}

TEST(LayoutImport, KerningOfTwoScriptsAddsUpAsShapersApplyIt)
{
    const auto path = TempDir() / "two-scripts.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_kerning_opentype.py") + " twoscripts " + Quote(path)), 0);
    const std::vector<uint8_t> bytes = ReadFile(path);
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(bytes, font, &data), 0);
    const std::string expected = OpenTypeKerningOf(path, 100);
    EXPECT_EQ(FlatKerning(font, 100), expected);
    // A V: the glyph pair wins over the class pair in its lookup, the
    // second lookup adds; the Hebrew feature's pair is there too.
    EXPECT_NE(expected.find("1 4 -90\n"), std::string::npos) << expected;
    EXPECT_NE(expected.find("9 10 -40\n"), std::string::npos) << expected;
}

TEST(LayoutImport, DamagedKernTableEndsOnlyTheKernStep)
{
    std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    ASSERT_FALSE(bytes.empty());
    const size_t entry = EntryOf(bytes, "kern");
    ASSERT_NE(entry, 0u);
    Put32(bytes, entry + 12, 10); // cut inside its first subtable
    FONT font(1);
    OT_DATA data;
    EXPECT_EQ(Import(bytes, font, &data), 0);
    // GPOS and GSUB were read, the finishing steps ran.
    EXPECT_FALSE(font.classes.empty());
    EXPECT_EQ(font.GetGlyphCount(), pmtest::FontToolsGlyphCount(DejaVuSans()));
}

TEST(LayoutImport, LayoutTablesWithoutListsImport)
{
    const auto dir = TempDir();
    const auto path = dir / "no-lookups.ttf";
    // DejaVu Sans with a GPOS of no lists at all and a GSUB of empty ones.
    const std::string script =
        "import sys\n"
        "from fontTools.ttLib import TTFont, newTable\n"
        "from fontTools.ttLib.tables import otTables as ot\n"
        "f = TTFont(sys.argv[1])\n"
        "for tag in ('GPOS', 'GSUB'):\n"
        "    t = getattr(ot, tag)()\n"
        "    t.Version = 0x00010000\n"
        "    t.ScriptList = t.FeatureList = t.LookupList = None\n"
        "    if tag == 'GSUB':\n"
        "        t.ScriptList = ot.ScriptList(); t.ScriptList.ScriptRecord = []; t.ScriptList.ScriptCount = 0\n"
        "        t.FeatureList = ot.FeatureList(); t.FeatureList.FeatureRecord = []; t.FeatureList.FeatureCount = 0\n"
        "        t.LookupList = ot.LookupList(); t.LookupList.Lookup = []; t.LookupList.LookupCount = 0\n"
        "    f[tag] = newTable(tag); f[tag].table = t\n"
        "f.save(sys.argv[2])\n";
    const auto scriptPath = dir / "no-lookups.py";
    {
        std::ofstream(scriptPath) << script;
    }
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + Quote(scriptPath) + " " + Quote(DejaVuSans()) + " " + Quote(path)), 0);
    const std::vector<uint8_t> bytes = ReadFile(path);
    FONT font(1);
    OT_DATA data;
    EXPECT_EQ(Import(bytes, font, &data), 0);
    // The 'kern' table still gives its pairs.
    EXPECT_EQ(DumpKerning(font), Output(std::string(kPython) + " " + ToolScript("outline_kerning_expand.py") + " kern " + Quote(path)));
}

TEST(LayoutImport, ClassTextMarksTheKeyOfAKerningClass)
{
    OT_COVERAGE list;
    list.glyphs.resize(3);
    list.glyphs[0].name = "A";
    list.glyphs[1].name = "Agrave";
    list.glyphs[2].name = "Aacute";
    OT_GLYPHCLASS record;
    EXPECT_EQ(record.Text(), "");
    record.glyphs = &list;
    record.name = "_A";
    EXPECT_EQ(record.Text(), "_A: A' Agrave Aacute");
    record.name = "class3";
    EXPECT_EQ(record.Text(), "class3: A Agrave Aacute");
}

TEST(LayoutImport, GlyphClassesAttachmentPointsAndCaretsReachTheGlyphs)
{
    const auto dir = TempDir();
    const auto path = dir / "gdef.ttf";
    const std::string expected = Output(std::string(kPython) + " " + ToolScript("outline_gdef_fixture.py") + " " +
                                        Quote(DejaVuSans()) + " " + Quote(path));
    ASSERT_NE(expected.find("caret fl"), std::string::npos) << expected;
    const std::vector<uint8_t> bytes = ReadFile(path);
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(bytes, font, &data), 0);
    std::string ours;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const GLYPH* g = font.GetGlyph(i);
        if (!g || !g->anchors)
            continue;
        const std::string name = g->name ? g->name : "?";
        if (g->anchors->glyphClass)
            ours += "class " + name + " " + std::to_string(g->anchors->glyphClass) + "\n";
        for (const ANCHOR& a : g->anchors->anchors) {
            ASSERT_EQ(a.name[0], 'x');
            ours += "attach " + name + " " + std::string(a.name + 1) + " " + std::to_string(a.positions[0].x) + " " +
                    std::to_string(a.positions[0].y) + "\n";
            EXPECT_EQ(a.x.value, a.positions[0].x);
        }
        for (const DATABLOCK& c : g->anchors->carets)
            ours += "caret " + name + " " + std::to_string(c.value) + " " + std::to_string(c.id) + "\n";
    }
    EXPECT_EQ(ours, expected);
    std::filesystem::remove_all(dir);
}

TEST(LayoutImport, KerningClassesAreFlaggedLeftAndRight)
{
    // DejaVu Sans kerns by class pairs (GPOS pair format 2).
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(bytes, font, &data), 0);
    std::vector<KERNCLASS> flags;
    font.LoadKerningClasses(flags);
    ASSERT_EQ(flags.size(), font.classes.size());
    int32_t left = 0, right = 0;
    for (size_t i = 0; i < flags.size(); ++i) {
        left += flags[i].left;
        right += flags[i].right;
        // Only kerning classes ("_" names) are flagged.
        if (flags[i].left || flags[i].right)
        {
            EXPECT_EQ(font.classes[i][0], '_') << font.classes[i];
        }
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST(LayoutImport, AfmOfAClassKernedFontHoldsEveryFlattenedPair)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    FONT font(1);
    OT_DATA data;
    ASSERT_EQ(Import(bytes, font, &data), 0);
    std::vector<KERNCLASS> classes;
    font.LoadKerningClasses(classes);
    ASSERT_TRUE(std::any_of(classes.begin(), classes.end(), [](const KERNCLASS& k) { return k.left || k.right; }));
    std::vector<FONT::FLATPAIR> flat;
    font.FlattenKerning(flat, 0, 0, nullptr, 0, nullptr, 0);
    std::vector<std::string> expected;
    for (const FONT::FLATPAIR& p : flat)
        expected.push_back(std::string("K ") + font.GetGlyph(p.left)->name + " " + font.GetGlyph(p.right)->name + " " +
                           std::to_string(RoundNearestHalfDownToInt(p.values[0] * 1000.0 / font.info.unitsPerEm)));
    std::sort(expected.begin(), expected.end());
    const auto path = TempDir() / "dejavu.afm";
    METRICSFILE metrics(&font, nullptr, 0);
    ASSERT_EQ(WriteAFM(metrics, path, 0), 0);
    std::istringstream read(Output(std::string(kPython) + " " + ToolScript("outline_afm_metrics.py") + " " + Quote(path)));
    std::vector<std::string> theirs;
    for (std::string line; std::getline(read, line);)
        if (line.rfind("K ", 0) == 0)
            theirs.push_back(line);
    EXPECT_GT(expected.size(), 2000u);
    EXPECT_EQ(theirs, expected);
}
