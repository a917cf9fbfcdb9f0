// The option bits of the TrueType outline reader, a case each, over DejaVu
// Sans and a small variable font with composite and empty glyphs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "OpenTypeTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "outline/opentype/TTReaderOptions.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

const GLYPH* Find(const FONT& font, const char* name)
{
    for (const GLYPH* g : font.glyphs)
        if (g && g->name && std::strcmp(g->name, name) == 0)
            return g;
    return nullptr;
}

int32_t Index(const FONT& font, const char* name)
{
    for (size_t i = 0; i < font.glyphs.size(); ++i)
        if (font.glyphs[i] && font.glyphs[i]->name && std::strcmp(font.glyphs[i]->name, name) == 0)
            return int32_t(i);
    return -1;
}

SPOINT Point(const GLYPH* g, int32_t node) { return Node::GetPoint(g->GetNode(node), g->masters, 0, 0); }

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
             EXPECT_EQ(f.GetMasterCount(), 2);
             EXPECT_TRUE(f.tables.empty());
             EXPECT_EQ(f.info.unitsPerEm, 1000);
         }},
        {"decompose", &small, kTTDecompose, 0,
         [](const FONT& f) {
             const GLYPH* ii = Find(f, "II");
             ASSERT_TRUE(ii);
             EXPECT_TRUE(!ii->components || ii->components->empty());
             EXPECT_EQ(ii->count, 8);
         }},
        {"reverse", &small, kTTReverse, 0,
         [](const FONT& f) {
             const GLYPH* i = Find(f, "I");
             ASSERT_TRUE(i && i->count == 4);
             EXPECT_EQ(f.GetMasterCount(), 1); // changed outlines take no glyph deltas
             EXPECT_EQ(Point(i, 0).x, 50);
             EXPECT_EQ(Point(i, 0).y, 0);
             EXPECT_EQ(Point(i, 1).x, 70); // the last point comes second
             EXPECT_EQ(Point(i, 1).y, 0);
             EXPECT_EQ(Point(i, 3).x, 50);
             EXPECT_EQ(Point(i, 3).y, 700);
         }},
        {"remove empty glyphs", &small, kTTRemoveEmpty, 0,
         [](const FONT& f) {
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
