// Outlines of several masters from CFF: a CFF2 variable font built by
// fontTools' varLib, checked master by master against fontTools' instances,
// also one whose default lies inside its axis, and the blend of a
// multiple-master "CFF " table.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OpenTypeTestSupport.h"
#include "OutlineDump.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CFF_READER.h"
#include "outline/opentype/OTItemVariations.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

std::string Python(const std::string& script, const std::string& args, std::string* out = nullptr)
{
    std::string log;
    const int rc = RunCommand(std::string(kPython) + " " + ToolScript(script.c_str()) + " " + args + " 2>&1", out ? out : &log);
    return rc == 0 ? "" : script + " failed: " + (out ? *out : log);
}


} // namespace

TEST(CFFVariations, CFF2MastersEqualFontToolsInstances)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path font = dir / "variable-cff2.otf", black = dir / "black-cff2.otf";
    ASSERT_EQ(Python("make_cff2_variable_font.py", Quote(font)), "");
    ASSERT_EQ(Python("variable_instance.py", Quote(font) + " " + Quote(black) + " wght=900"), "");
    const std::vector<uint8_t> bytes = ReadFile(font);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT imported(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &imported, 0), 0);
    ASSERT_EQ(imported.axes.axisCount, 1);
    EXPECT_EQ(imported.axes.axes[0].name, "wght");
    ASSERT_EQ(imported.GetMasterCount(), 2);
    ASSERT_EQ(imported.instances.size(), 2u);
    EXPECT_EQ(imported.instances[1].name, "Black");
    ASSERT_EQ(imported.glyphs.size(), 5u);
    for (const GLYPH* g : imported.glyphs)
        ASSERT_TRUE(g && g->masters == 2);
    EXPECT_STREQ(imported.glyphs[3]->name, "H");
    // The space's charstring is empty: the glyph keeps its advances and code.
    const GLYPH* space = imported.glyphs[4];
    EXPECT_STREQ(space->name, "space");
    EXPECT_EQ(space->count, 0);
    EXPECT_EQ(space->advances[0].x, 270);
    EXPECT_EQ(space->advances[1].x, 450);
    ASSERT_EQ(space->GetUnicodeCount(), 1);
    EXPECT_EQ(space->GetUnicode(0), 0x20);
    EXPECT_STREQ(imported.encoding->GetName(0x20), "space");
    for (int32_t m = 0; m < 2; ++m) {
        std::unique_ptr<FONT> instance = Master(imported, m);
        ASSERT_NE(instance, nullptr);
        std::string expected;
        ASSERT_EQ(Python("outline_dump.py", Quote(m ? black : font), &expected), "");
        const std::vector<std::string> names = NamesOf(expected);
        EXPECT_EQ(FirstDifference(DumpGlyphs(*instance, names), expected), "") << "master " << m;
    }
    // The blended stems of "H": a horizontal bar, then the two vertical stems.
    const GLYPHHINTS* hints = imported.glyphs[3]->hints;
    ASSERT_NE(hints, nullptr);
    ASSERT_EQ(hints->CountHorizontal(), 1);
    ASSERT_EQ(hints->CountVertical(), 2);
    EXPECT_EQ(hints->horizontal[0].a, 330);
    EXPECT_EQ(hints->horizontal[1].a, 330);
    EXPECT_EQ(hints->vertical[2].a, 450); // second stem, master 0: 50 + 20 + 380
    EXPECT_EQ(hints->vertical[2].b, 20);
    EXPECT_EQ(hints->vertical[3].a, 450); // master 1: 50 + 200 + 200
    EXPECT_EQ(hints->vertical[3].b, 200);
    // The Private DICT blends: StdVW and the top blue zone per master.
    EXPECT_EQ(imported.masterValues[0].stdVW, 20);
    EXPECT_EQ(imported.masterValues[1].stdVW, 200);
    ASSERT_EQ(imported.info.blueCounts[MASTERVALUES::kBlueValues], 4);
    EXPECT_EQ(imported.masterValues[0].Value(MASTERVALUES::Array(MASTERVALUES::kBlueValues), 3), 713);
    EXPECT_EQ(imported.masterValues[1].Value(MASTERVALUES::Array(MASTERVALUES::kBlueValues), 3), 722);
    std::filesystem::remove_all(dir);
}

TEST(CFFVariations, DamagedCFF2FailsTheImportInsideItsBuffers)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path path = dir / "variable-cff2.otf";
    ASSERT_EQ(Python("make_cff2_variable_font.py", Quote(path)), "");
    const std::vector<uint8_t> bytes = ReadFile(path);
    OTF_FONT container;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    container.source = &stream;
    ASSERT_GT(container.ReadDirectory(), 0);
    int32_t failed = 0;
    for (const char* tag : {"CFF2", "HVAR", "fvar"}) {
        const OTF_TABLE* table = container.GetTable(MakeTag(tag));
        ASSERT_NE(table, nullptr) << tag;
        // Every byte set to 0xFF and to 0x80 in turn: the import reads the
        // font or fails with -1 (the sanitizers watch the reads).
        for (uint32_t k = 0; k < table->length; ++k)
            for (uint8_t value : {uint8_t(0xFF), uint8_t(0x80)}) {
                std::vector<uint8_t> damaged = bytes;
                damaged[table->offset + k] = value;
                TTF_FILE_RAM in(static_cast<const void*>(damaged.data()), int64_t(damaged.size()));
                OTF_READER reader;
                FONT font(1);
                const int32_t result = ImportOpenTypeFont(reader, &in, &font, 0);
                EXPECT_TRUE(result == 0 || result == -1) << tag << " " << k;
                failed += result == -1;
            }
    }
    EXPECT_GT(failed, 0);
    std::filesystem::remove_all(dir);
}

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// An INDEX of one item.
void OneItemIndex(std::vector<uint8_t>& b, const std::vector<uint8_t>& item)
{
    Put16(b, 1);
    b.push_back(1);
    b.push_back(1);
    b.push_back(uint8_t(1 + item.size()));
    b.insert(b.end(), item.begin(), item.end());
}

// A multiple-master "CFF " table of one glyph: a Top DICT with
// MultipleMaster (masters, design values, three more), the further entries
// given and CharStrings.
std::vector<uint8_t> MultipleMasterTable(const std::vector<uint8_t>& mm, const std::vector<uint8_t>& charstring,
                                         const std::vector<uint8_t>& more = {})
{
    std::vector<uint8_t> top = mm;
    top.insert(top.end(), {12, 24});
    top.insert(top.end(), more.begin(), more.end());
    const uint32_t charStringsAt = uint32_t(4 + 6 + 5 + (top.size() + 4) + 2 + 2);
    top.insert(top.end(), {28, uint8_t(charStringsAt >> 8), uint8_t(charStringsAt), 17});
    std::vector<uint8_t> t = {1, 0, 4, 1};
    OneItemIndex(t, {'A'});
    OneItemIndex(t, top);
    Put16(t, 0); // strings
    Put16(t, 0); // global subroutines
    EXPECT_EQ(t.size(), charStringsAt);
    OneItemIndex(t, charstring);
    return t;
}

} // namespace

TEST(CFFVariations, MultipleMasterBlendGivesEachMasterItsValues)
{
    // 2 masters on one axis, design value 500: "100 0 50 10 2 blend rmoveto
    // 200 100 1 blend hlineto endchar".
    const std::vector<uint8_t> mm = {141, 28, 1, 244, 139, 139, 139};
    const std::vector<uint8_t> program = {239, 139, 189, 149, 141, 16, 21, 247, 92, 239, 140, 16, 6, 14};
    std::vector<uint8_t> table = MultipleMasterTable(mm, program);
    FONT font(1);
    ASSERT_EQ(ReadCFFFont(table.data(), uint32_t(table.size()), &font), 0);
    ASSERT_EQ(font.GetMasterCount(), 2);
    ASSERT_EQ(font.axes.axisCount, 1);
    ASSERT_EQ(font.glyphs.size(), 1u);
    const GLYPH* g = font.glyphs[0];
    ASSERT_TRUE(g && g->masters == 2 && g->count == 2);
    const SPOINT move0 = Node::GetPoint(g->GetNode(0), 2, 0, 0), move1 = Node::GetPoint(g->GetNode(0), 2, 0, 1);
    const SPOINT line0 = Node::GetPoint(g->GetNode(1), 2, 0, 0), line1 = Node::GetPoint(g->GetNode(1), 2, 0, 1);
    EXPECT_EQ(move0.x, 100);
    EXPECT_EQ(move0.y, 0);
    EXPECT_EQ(move1.x, 150);
    EXPECT_EQ(move1.y, 10);
    EXPECT_EQ(line0.x, 300);
    EXPECT_EQ(line1.x, 450);
    EXPECT_EQ(line1.y, 10);

    // Refusals: masters that are not two to the axis count, too few
    // operands, and a blend that asks for more entries than the stack holds.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> mm;
        std::vector<uint8_t> program;
        int32_t result;
    };
    const Case cases[] = {
        {"three masters on one axis", {142, 28, 1, 244, 139, 139, 139}, program, kCFFErrMasters},
        {"four operands", {141, 28, 1, 244, 139, 139}, program, kCFFErrMultipleMaster},
        {"blend of 3 with 4 entries", mm, {239, 139, 189, 149, 142, 16, 21, 14}, kCFFErrUnderflow},
        {"negative blend count", mm, {239, 138, 16, 14}, kCFFErrBlend},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> t = MultipleMasterTable(c.mm, c.program);
        FONT f(1);
        EXPECT_EQ(ReadCFFFont(t.data(), uint32_t(t.size()), &f), c.result) << c.what;
    }
}

namespace {

// An item variation store of one axis and regions regions, with records
// offsets that all name one data record of every region.
std::vector<uint8_t> SharedRecordStore(uint32_t regions, uint32_t records)
{
    std::vector<uint8_t> t;
    const uint32_t listAt = 8 + 4 * records, recordAt = listAt + 4 + 6 * regions;
    Put16(t, 1);
    Put16(t, listAt >> 16);
    Put16(t, listAt & 0xFFFF);
    Put16(t, records);
    for (uint32_t d = 0; d < records; ++d) {
        Put16(t, recordAt >> 16);
        Put16(t, recordAt & 0xFFFF);
    }
    Put16(t, 1);
    Put16(t, regions);
    for (uint32_t r = 0; r < regions; ++r) {
        Put16(t, 0);
        Put16(t, 0x4000);
        Put16(t, 0x4000);
    }
    Put16(t, 0); // items
    Put16(t, 0); // words
    Put16(t, regions);
    for (uint32_t r = 0; r < regions; ++r)
        Put16(t, r);
    return t;
}

} // namespace

TEST(CFFVariations, DataRecordsSharingTheirBytesAreBounded)
{
    OT_ITEM_VARIATION_STORE store;
    const std::vector<uint8_t> one = SharedRecordStore(1000, 1);
    ASSERT_TRUE(store.Read(one.data(), uint32_t(one.size()), 0));
    EXPECT_EQ(store.data.size(), 1u);
    EXPECT_EQ(store.data[0].regionIndexes.size(), 1000u);
    // A thousand records on the same thousand indexes would copy a million.
    const std::vector<uint8_t> shared = SharedRecordStore(1000, 1000);
    EXPECT_FALSE(store.Read(shared.data(), uint32_t(shared.size()), 0));
    EXPECT_TRUE(store.data.empty());
}

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

// A CFF2 table of four empty glyphs and the FDSelect given.
std::vector<uint8_t> CFF2WithFDSelect(const std::vector<uint8_t>& fdSelect)
{
    std::vector<uint8_t> t = {2, 0, 5, 0, 13};
    t.push_back(29);
    Put32(t, 22);
    t.push_back(17); // CharStrings
    t.push_back(29);
    Put32(t, 32);
    t.insert(t.end(), {12, 37}); // FDSelect
    Put32(t, 0);                 // global subroutines
    Put32(t, 4);
    t.insert(t.end(), {1, 1, 1, 1, 1, 1});
    t.insert(t.end(), fdSelect.begin(), fdSelect.end());
    return t;
}

} // namespace

TEST(CFFVariations, FDSelectRangesMustAscend)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> fdSelect;
        int32_t result;
    };
    const Case cases[] = {
        {"format 3 ascending", {3, 0, 2, 0, 0, 0, 0, 2, 0, 0, 4}, 0},
        {"format 3 back to glyph 0", {3, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4}, kCFFErrIndex},
        {"format 4 ascending", {4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 4}, 0},
        {"format 4 back to glyph 0",
         {4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4},
         kCFFErrIndex},
        {"format 4 more ranges than bytes", {4, 0x40, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}, kCFFErrIndex},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> t = CFF2WithFDSelect(c.fdSelect);
        FONT f(1);
        EXPECT_EQ(ReadCFFFont(t.data(), uint32_t(t.size()), &f), c.result) << c.what;
    }
}

TEST(CFFVariations, StackOperatorsKeepEachMastersValues)
{
    // 2 masters on one axis; "100 50 1 blend" is 100 in the first, 150 in the second.
    const std::vector<uint8_t> mm = {141, 28, 1, 244, 139, 139, 139};
    struct Case
    {
        const char* what;
        std::vector<uint8_t> program; // ... rmoveto 200 hlineto endchar
        SPOINT first, second;
    };
    const Case cases[] = {
        {"dup", {239, 189, 140, 16, 12, 27, 21}, {100, 100}, {150, 150}},
        {"exch", {239, 189, 140, 16, 139, 12, 28, 21}, {0, 100}, {0, 150}},
        {"index", {239, 189, 140, 16, 139, 12, 29, 21}, {100, 100}, {150, 150}},
        {"put and get", {239, 189, 140, 16, 139, 12, 20, 139, 139, 12, 21, 21}, {0, 100}, {0, 150}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> program = c.program;
        program.insert(program.end(), {247, 92, 6, 14});
        std::vector<uint8_t> t = MultipleMasterTable(mm, program);
        FONT font(1);
        ASSERT_EQ(ReadCFFFont(t.data(), uint32_t(t.size()), &font), 0) << c.what;
        ASSERT_EQ(font.glyphs.size(), 1u);
        const GLYPH* g = font.glyphs[0];
        ASSERT_TRUE(g && g->masters == 2 && g->count >= 1) << c.what;
        const SPOINT m0 = Node::GetPoint(g->GetNode(0), 2, 0, 0), m1 = Node::GetPoint(g->GetNode(0), 2, 0, 1);
        EXPECT_EQ(m0.x, c.first.x) << c.what;
        EXPECT_EQ(m0.y, c.first.y) << c.what;
        EXPECT_EQ(m1.x, c.second.x) << c.what;
        EXPECT_EQ(m1.y, c.second.y) << c.what;
    }
}

TEST(CFFVariations, FontBBoxBlendedInTheTopDictGivesEachMasterItsBox)
{
    // 2 masters; FontBBox from a DICT program: "-10 -20 500 700 10 20 100 50
    // 4 blend endchar", so the second master's box is 0 0 600 750.
    const std::vector<uint8_t> mm = {141, 28, 1, 244, 139, 139, 139};
    const std::vector<uint8_t> box = {31, 129, 119, 248, 136, 249, 80, 149, 159, 239, 189, 143, 16, 14, 5};
    std::vector<uint8_t> t = MultipleMasterTable(mm, {139, 139, 21, 14}, box);
    FONT font(1);
    ASSERT_EQ(ReadCFFFont(t.data(), uint32_t(t.size()), &font), 0);
    ASSERT_EQ(font.GetMasterCount(), 2);
    ASSERT_GE(font.masterValues.size(), 2u);
    const SRECT& a = font.masterValues[0].fontBox;
    const SRECT& b = font.masterValues[1].fontBox;
    EXPECT_EQ(std::vector<int>({a.xMin, a.yMin, a.xMax, a.yMax}), std::vector<int>({-10, -20, 500, 700}));
    EXPECT_EQ(std::vector<int>({b.xMin, b.yMin, b.xMax, b.yMax}), std::vector<int>({0, 0, 600, 750}));
}

TEST(CFFVariations, CFF2InteriorDefaultIsMasterZeroAndInstancesEqualFontTools)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path font = dir / "interior-cff2.otf";
    ASSERT_EQ(Python("make_cff2_variable_font.py", "--interior " + Quote(font)), "");
    // The font as fontTools draws it (its default), and its static instances.
    const std::vector<int32_t> weights = {100, 250, 400, 700, 900};
    std::map<int32_t, std::string> expected;
    std::string text;
    ASSERT_EQ(Python("outline_dump.py", Quote(font), &text), "");
    const std::string atDefault = text;
    for (int32_t w : weights) {
        const std::filesystem::path out = dir / ("interior-" + std::to_string(w) + ".otf");
        ASSERT_EQ(Python("variable_instance.py", Quote(font) + " " + Quote(out) + " wght=" + std::to_string(w)), "");
        ASSERT_EQ(Python("outline_dump.py", Quote(out), &expected[w]), "");
    }
    const std::vector<std::string> names = NamesOf(atDefault);
    const std::vector<uint8_t> bytes = ReadFile(font);

    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT imported(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &imported, 0), 0);
    // Weight varies on both sides of its default: an engine axis each.
    ASSERT_EQ(imported.axes.axisCount, 2);
    EXPECT_EQ(imported.axes.axes[0].name, "wght-");
    EXPECT_EQ(imported.axes.axes[1].name, "wght+");
    ASSERT_EQ(imported.GetMasterCount(), 4);
    ASSERT_EQ(imported.instances.size(), weights.size());
    EXPECT_EQ(imported.weights.x[0], 1.0);
    // Master 0 is the default, masters 1 and 2 the ends of the axis; the
    // corner of both ends, which no location reaches, is the default too.
    EXPECT_EQ(FirstDifference(DumpGlyphs(*Master(imported, 0), names), atDefault), "") << "the default";
    EXPECT_EQ(FirstDifference(DumpGlyphs(*Master(imported, 0), names), expected[400]), "") << "Regular";
    EXPECT_EQ(FirstDifference(DumpGlyphs(*Master(imported, 1), names), expected[100]), "") << "Thin";
    EXPECT_EQ(FirstDifference(DumpGlyphs(*Master(imported, 2), names), expected[900]), "") << "Black";
    EXPECT_EQ(FirstDifference(DumpGlyphs(*Master(imported, 3), names), atDefault), "") << "both ends";
    // The empty space keeps its advance in every master.
    const GLYPH* space = imported.glyphs[4];
    ASSERT_NE(space, nullptr);
    EXPECT_STREQ(space->name, "space");
    EXPECT_EQ(space->advances[0].x, 330);
    EXPECT_EQ(space->advances[1].x, 270);
    EXPECT_EQ(space->advances[2].x, 450);

    for (size_t i = 0; i < weights.size(); ++i) {
        const int32_t w = weights[i];
        // fontTools' instance rounds each relative operand of a charstring,
        // so that between the masters its points may stray by a unit.
        const bool master = w == 100 || w == 400 || w == 900;
        const auto differs = [&](const std::string& ours) {
            return master ? FirstDifference(ours, expected[w]) : FirstDifferenceWithin(ours, expected[w], 1);
        };
        // Read at the named instance.
        TTF_FILE_RAM again(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_READER at;
        at.atInstance = true;
        at.instance = {{Tag4("wght"), double(w)}};
        FONT instance(1);
        ASSERT_EQ(ImportOpenTypeFont(at, &again, &instance, 0), 0);
        EXPECT_EQ(instance.GetMasterCount(), 1);
        EXPECT_EQ(differs(DumpGlyphs(instance, names)), "") << "wght " << w;
        // The masters blended at the instance's coordinates.
        MMWEIGHTS blend;
        imported.axes.GetMasterWeights(imported.instances[i].values, blend);
        FONT* blended = nullptr;
        imported.MakeInstance(&blended, &blend, 1, nullptr);
        std::unique_ptr<FONT> owned(blended);
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(differs(DumpGlyphs(*owned, names)), "") << "wght " << w << " blended";
    }
    std::filesystem::remove_all(dir);
}
