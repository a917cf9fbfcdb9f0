// GDEF, GPOS and GSUB read into the layout model, checked against ttx's dump
// of DejaVu Sans and against small hand-made tables.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "LayoutDump.h"
#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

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

} // namespace

TEST(LayoutRead, DejaVuSansEqualsTtx)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    ASSERT_FALSE(bytes.empty()) << DejaVuSans() << " missing (fonts-dejavu-core)";
    LoadedLayout layout;
    LoadLayout(bytes, layout);
    EXPECT_EQ(layout.gdef, 0);
    EXPECT_EQ(layout.gpos, 0);
    EXPECT_EQ(layout.gsub, 0);
    const std::filesystem::path ttx = TempDir() / "layout.ttx";
    ASSERT_EQ(RunCommand("ttx -q -t GlyphOrder -t GDEF -t GSUB -t GPOS -o " + Quote(ttx) + " " + Quote(DejaVuSans())), 0)
        << "ttx (package fonttools) failed";
    const std::string script = std::string(kPython) + " " + ToolScript("outline_layout_dump.py");
    std::string expected, order;
    ASSERT_EQ(RunCommand(script + " " + Quote(ttx), &expected), 0);
    ASSERT_EQ(RunCommand(script + " --glyph-order " + Quote(ttx), &order), 0);
    std::filesystem::remove(ttx);
    // The engine import names a few glyphs its own way; the dump speaks of
    // glyphs by the font's names, and every reference carries the engine's.
    std::istringstream names(order);
    for (std::string n; std::getline(names, n);)
        DumpGlyphNames().push_back(n);
    ASSERT_EQ(DumpGlyphNames().size(), size_t(layout.font.GetGlyphCount()));
    const std::string ours = DumpLayout(layout.data);
    DumpGlyphNames().clear();
    EXPECT_EQ(FirstDifferentLine(ours, expected), "");
    int32_t references = 0, misnamed = 0;
    for (const auto& l : layout.data.lookups)
        for (const auto& s : l->subtables)
            s->ForEachList([&](const OT_COVERAGE& list) {
                for (const OT_GLYPHREF& g : list.glyphs) {
                    ++references;
                    const GLYPH* glyph = layout.font.GetGlyph(g.glyphIndex);
                    misnamed += !glyph || !glyph->name || g.name != glyph->name;
                }
            });
    EXPECT_GT(references, 8000);
    EXPECT_EQ(misnamed, 0);
    // Every kind the font uses is there: 56 lookups of both tables.
    EXPECT_EQ(layout.data.lookups.size(), 56u);
    EXPECT_GT(expected.size(), 100000u);
}

TEST(LayoutRead, LanguageSystemsNameOnlyTheFeaturesOfTheirTable)
{
    // DejaVu Sans with the first feature of GPOS and of GSUB naming only a
    // lookup past the list (both are dropped: GSUB's first raw index, which
    // its script DFLT names, is where GPOS's last feature was), and the same font with a GSUB that has no
    // FeatureList while its language systems name features, and with a
    // 'size' feature in GPOS (parameters, no lookups) that GSUB's features
    // must not move. Each language system names each feature once.
    const std::string script =
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "if sys.argv[3] == 'dropped':\n"
        "    for tag in ('GPOS', 'GSUB'):\n"
        "        f[tag].table.FeatureList.FeatureRecord[0].Feature.LookupListIndex = [9999]\n"
        "    f['GSUB'].table.ScriptList.ScriptRecord[0].Script.DefaultLangSys.FeatureIndex.insert(0, 0)\n"
        "elif sys.argv[3] == 'size':\n"
        "    from fontTools.ttLib.tables import otTables as ot\n"
        "    t = f['GPOS'].table\n"
        "    r = ot.FeatureRecord(); r.FeatureTag = 'size'; r.Feature = ot.Feature()\n"
        "    r.Feature.LookupListIndex = []; r.Feature.LookupCount = 0\n"
        "    p = ot.FeatureParamsSize(); p.DesignSize = 100; p.SubfamilyID = 0; p.SubfamilyNameID = 0\n"
        "    p.RangeStart = 0; p.RangeEnd = 0; r.Feature.FeatureParams = p\n"
        "    t.FeatureList.FeatureRecord.append(r)\n"
        "    t.ScriptList.ScriptRecord[0].Script.DefaultLangSys.FeatureIndex.append(len(t.FeatureList.FeatureRecord) - 1)\n"
        "else:\n"
        "    f['GSUB'].table.FeatureList = None\n"
        "f.save(sys.argv[2])\n"
        "f = TTFont(sys.argv[2])\n"
        "lines = []\n"
        "for tag in ('GPOS', 'GSUB'):\n"
        "    t = f[tag].table\n"
        "    if not t.FeatureList:\n"
        "        continue\n"
        "    records, count = t.FeatureList.FeatureRecord, len(t.LookupList.Lookup)\n"
        "    for s in t.ScriptList.ScriptRecord:\n"
        "        systems = [('DFLT', s.Script.DefaultLangSys)] if s.Script.DefaultLangSys else []\n"
        "        systems += [(l.LangSysTag, l.LangSys) for l in s.Script.LangSysRecord]\n"
        "        for name, system in systems:\n"
        "            for i in system.FeatureIndex:\n"
        "                feature = records[i].Feature\n"
        "                if any(k < count for k in feature.LookupListIndex) or feature.FeatureParams:\n"
        "                    lines.append('%s %s %s' % (s.ScriptTag, name, records[i].FeatureTag))\n"
        "print('\\n'.join(sorted(lines)))\n";
    const auto dir = TempDir();
    const auto scriptPath = dir / "language-systems.py";
    {
        std::ofstream(scriptPath) << script;
    }
    for (const char* kind : {"dropped", "no-feature-list", "size"}) {
        const auto path = dir / (std::string(kind) + ".ttf");
        std::string expected;
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + Quote(scriptPath) + " " + Quote(DejaVuSans()) + " " + Quote(path) +
                                 " " + kind,
                             &expected),
                  0)
            << kind;
        LoadedLayout layout;
        LoadLayout(ReadFile(path), layout);
        EXPECT_EQ(layout.gpos, 0) << kind;
        EXPECT_EQ(layout.gsub, 0) << kind;
        std::multiset<std::string> lines;
        for (const auto& s : layout.data.scripts) {
            std::vector<const OT_LANGUAGE*> systems;
            if (s->defaultLanguage)
                systems.push_back(s->defaultLanguage.get());
            for (const auto& l : s->languages)
                systems.push_back(l.get());
            for (const OT_LANGUAGE* l : systems)
                for (int32_t f : l->featureIndexes)
                    lines.insert(TagToString(s->tag) + " " + TagToString(l->tag) + " " +
                                 TagToString(layout.data.features[size_t(f)]->tag));
        }
        std::string ours;
        for (const std::string& line : lines)
            ours += line + "\n";
        EXPECT_EQ(ours, expected) << kind;
    }
    std::filesystem::remove_all(dir);
}
