// Kerning from 'kern' tables and GPOS pair lookups into the engine glyphs,
// checked against fontTools' reading of the same tables.
#include <gtest/gtest.h>

#include <sstream>

#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/AATKerning.h"
#include "outline/opentype/OTKernFeature.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// Every kerning value of master 0 as "left right value" lines, sorted;
// pairs of glyphs below n.
std::string DumpKerning(const FONT& font, int32_t n = 0x7FFFFFFF)
{
    std::vector<std::tuple<int32_t, int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const GLYPH* g = font.GetGlyph(i);
        if (!g->keyedValues)
            continue;
        for (size_t r = 0; r < g->keys.size(); ++r)
            if (i < n && g->keys[r] < n)
                pairs.emplace_back(i, g->keys[r], g->GetKeyedValue(int32_t(r), 0, nullptr));
    }
    std::sort(pairs.begin(), pairs.end());
    std::string s;
    for (const auto& [l, r, v] : pairs)
        s += std::to_string(l) + " " + std::to_string(r) + " " + std::to_string(v) + "\n";
    return s;
}

// The pairs a shaper applies, by fontTools: "left right value" lines.
std::string OpenTypeKerning(const std::filesystem::path& font, const std::string& args)
{
    std::string out;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_kerning_opentype.py") + " pairs " + Quote(font) + args,
                         &out),
              0);
    return out;
}

std::string Expand(const std::string& args)
{
    std::string out;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_kerning_expand.py") + " " + args, &out), 0) << args;
    return out;
}

// The font's GPOS kerning transferred into its glyphs at the units per em
// given, pairs of glyphs below n.
std::string TransferGPOS(const std::filesystem::path& path, uint16_t unitsPerEm, int32_t n = 0x7FFFFFFF)
{
    const std::vector<uint8_t> bytes = ReadFile(path);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    EXPECT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        font.GetGlyph(i)->ClearKeyedValues();
    // The sfnt's units per em stand in the font's TrueType information.
    font.tt.unitsPerEm = font.info.unitsPerEm;
    font.info.unitsPerEm = unitsPerEm;
    const std::vector<uint8_t> gpos = TableOf(reader, "GPOS");
    OT_DATA data;
    EXPECT_EQ(data.ReadLayoutTable(gpos.data(), uint32_t(gpos.size()), OT_LOOKUP::kGPOS, &font), 0);
    data.TransferKerning(&font, nullptr, nullptr);
    return DumpKerning(font, n);
}

struct Bytes
{
    std::vector<uint8_t> b;
    Bytes& u8(uint32_t v)
    {
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
};

// A font of n glyphs at 1000 units per em whose sfnt had 2048.
void MakeFont(FONT& font, int n)
{
    for (int i = 0; i < n; ++i)
        font.glyphs.push_back(new GLYPH(1));
    font.info.unitsPerEm = 1000;
    font.tt.unitsPerEm = 2048;
}

} // namespace

TEST(Kerning, DejaVuSansKernTableEqualsFontTools)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER otf;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(otf, &stream, &font, 0), 0);
    const std::vector<uint8_t> kern = TableOf(otf, "kern");
    ASSERT_FALSE(kern.empty());
    AATKerningReader reader;
    reader.Init(kern.data(), uint32_t(kern.size()));
    OT_DATA data;
    int32_t converted = -1;
    EXPECT_EQ(reader.ConvertKerningToGPOS(&font, &data, 0, &converted), 1);
    // Glyph pairs make no lookup.
    EXPECT_EQ(converted, 0);
    EXPECT_TRUE(data.lookups.empty());
    ASSERT_EQ(reader.tables.size(), 1u);
    std::istringstream expected(Expand("kern " + Quote(DejaVuSans())));
    size_t n = 0;
    for (int32_t l, r, v; expected >> l >> r >> v; ++n)
        ASSERT_EQ(reader.GetValue(l, r, 0), v) << l << " " << r;
    EXPECT_EQ(n, dynamic_cast<const CAATKerningTableFmt0&>(*reader.tables[0]).pairs.size());
    EXPECT_GT(n, 2000u);
    EXPECT_EQ(reader.GetValue(0, 0, 0), 0);
    EXPECT_EQ(reader.GetValue(36, 57, 1), 0); // no table with key 1
}

TEST(Kerning, DejaVuSansGposIntoGlyphsEqualsFontTools)
{
    // Class pairs (format 2) only, scaled from 2048 to 1000 units per em,
    // every pair on its left glyph as a shaper applies it.
    const std::string ours = TransferGPOS(DejaVuSans(), 1000, 400);
    EXPECT_EQ(ours, OpenTypeKerning(DejaVuSans(), " 400 1000"));
    EXPECT_GT(ours.size(), 5000u);
}

TEST(Kerning, GlyphAndClassPairsIntoGlyphsEqualFontTools)
{
    // Glyph pairs (format 1) beside class pairs (format 2), exceptions that
    // say what their class pair says among them.
    const auto dir = TempDir();
    const auto fea = dir / "kern.fea", font = dir / "kern.ttf";
    ASSERT_TRUE(WriteFile(fea, [] {
        const std::string text = "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                                 "@L = [A Agrave Aacute];\n@R = [V W Y];\n@O = [o oacute];\n"
                                 "feature kern {\n"
                                 "  pos A V -80;\n  pos T o -121;\n  pos Aacute W -50;\n  pos Agrave Y 10;\n"
                                 "  pos @L @R -50;\n  pos @R @O -33;\n  pos T @O -7;\n"
                                 "} kern;\n";
        return std::vector<uint8_t>(text.begin(), text.end());
    }()));
    Expand("compile " + Quote(DejaVuSans()) + " " + Quote(fea) + " " + Quote(font));
    const std::string ours = TransferGPOS(font, 2048);
    EXPECT_EQ(ours, OpenTypeKerning(font, " 100000"));
    // The glyph pairs come first in their lookup: A V keeps -80 though A is
    // the key of its class, Agrave Y its 10; T o takes -121, T oacute the
    // class value -7; Aacute W says -50 as its class pair does.
    for (const char* pair : {"36 57 -80\n", "130 60 10\n", "55 82 -121\n", "55 181 -7\n", "131 58 -50\n", "36 58 -50\n"})
        EXPECT_NE(ours.find(pair), std::string::npos) << pair << ours;
    std::filesystem::remove_all(dir);
}

TEST(Kerning, ClassSubtablesBecomePairLookups)
{
    // Microsoft form: format 2 (rowWidth 6, array at 40, rows 0 and 1,
    // columns 0 to 2) then format 3 (four glyphs), both horizontal.
    Bytes f2;
    f2.u16(0).u16(52).u16(0x0201);                       // header: length 52, format 2, horizontal
    f2.u16(6).u16(14).u16(24).u16(40);                    // rowWidth, left, right, array
    f2.u16(1).u16(3).u16(40).u16(46).u16(46);             // left classes at 14: glyphs 1..3
    f2.u16(4).u16(3).u16(0).u16(2).u16(4);                // right classes at 24: glyphs 4..6
    f2.u16(0).u16(0).u16(0);                              // padding to 40
    f2.u16(25).u16(0).u16(0xFFFF & -41).u16(0).u16(0).u16(7);   // rows 0 and 1
    ASSERT_EQ(f2.b.size(), 52u);
    Bytes f3;
    f3.u16(0).u16(6 + 6 + 2 * 2 + 4 + 4 + 4).u16(0x0301);
    f3.u16(4).u8(2).u8(2).u8(2).u8(0);                    // glyphCount 4, 2 values, 2 x 2 classes
    f3.u16(30).u16(0xFFFF & -30);                         // kern values
    f3.u8(0).u8(1).u8(1).u8(0);                           // left classes
    f3.u8(0).u8(0).u8(1).u8(1);                           // right classes
    f3.u8(0).u8(1).u8(0).u8(0);                           // kern indexes
    Bytes table;
    table.u16(0).u16(2);
    table.b.insert(table.b.end(), f2.b.begin(), f2.b.end());
    table.b.insert(table.b.end(), f3.b.begin(), f3.b.end());

    FONT font(1);
    MakeFont(font, 8);
    OT_DATA data;
    AATKerningReader reader;
    reader.Init(table.b.data(), uint32_t(table.b.size()));
    int32_t converted = 0;
    ASSERT_EQ(reader.ConvertKerningToGPOS(&font, &data, 0, &converted), 2);
    EXPECT_EQ(converted, 1);
    ASSERT_EQ(reader.tables.size(), 2u);
    ASSERT_EQ(data.lookups.size(), 2u);
    ASSERT_EQ(data.features.size(), 1u);
    EXPECT_EQ(data.features[0]->lookupIndexes, std::vector<int32_t>({0, 1}));
    EXPECT_EQ(data.features[0]->note, "from AAT 'kern' format 3");
    ASSERT_EQ(data.scripts.size(), 1u);
    EXPECT_EQ(TagToString(data.scripts[0]->tag), "latn");
    EXPECT_EQ(data.scripts[0]->defaultLanguage->featureIndexes, std::vector<int32_t>({0}));
    // The cells and their scaling: 25 -> 12, -41 -> -20, 7 -> 3.
    const auto& p2 = dynamic_cast<const OT_LSP_PAIR&>(*data.lookups[0]->subtables[0]);
    ASSERT_EQ(p2.pairs.size(), 3u);
    EXPECT_EQ(p2.pairs[0]->first.Count(), 1);
    EXPECT_EQ(p2.pairs[0]->firstValue.v[OT_VALUE::XAdvance], 12);
    EXPECT_EQ(p2.pairs[1]->firstValue.v[OT_VALUE::XAdvance], -20);
    EXPECT_EQ(p2.pairs[2]->first.Count(), 2);
    EXPECT_EQ(p2.pairs[2]->second.glyphs[0].glyphIndex, 6);
    EXPECT_EQ(p2.pairs[2]->firstValue.v[OT_VALUE::XAdvance], 3);
    EXPECT_EQ(reader.GetValue(2, 6, 0), 7);
    EXPECT_EQ(reader.GetValue(0, 6, 0), 0);   // below firstGlyph
    EXPECT_EQ(reader.GetValue(4, 4, 0), 0);   // left glyph 4 = firstGlyph + nGlyphs
    EXPECT_EQ(reader.tables[1]->GetValue(0, 1), 30);
    EXPECT_EQ(reader.tables[1]->GetValue(0, 2), -30);
    EXPECT_EQ(reader.tables[1]->GetValue(9, 2), 0);   // beyond glyphCount
    // Format 3 puts glyphs 0 and 3 into left class 0, 1 and 2 into left class 1.
    const auto& p3 = dynamic_cast<const OT_LSP_PAIR&>(*data.lookups[1]->subtables[0]);
    ASSERT_EQ(p3.pairs.size(), 4u);
    EXPECT_EQ(p3.pairs[0]->first.glyphs[1].glyphIndex, 3);
    EXPECT_EQ(p3.pairs[1]->firstValue.v[OT_VALUE::XAdvance], -15);

    // Into the glyphs, every pair on its left glyph, the two subtables'
    // values added; the converted values are in the font's units already
    // and are not scaled again.
    data.TransferKerning(&font, nullptr, nullptr);
    const std::string fromRecords = DumpKerning(font);
    EXPECT_EQ(fromRecords, "0 0 15\n0 1 15\n0 2 -15\n0 3 -15\n"
                           "1 0 15\n1 1 15\n1 2 15\n1 3 15\n1 4 12\n1 6 -20\n"
                           "2 0 15\n2 1 15\n2 2 15\n2 3 15\n2 6 3\n"
                           "3 0 15\n3 1 15\n3 2 -15\n3 3 -15\n3 6 3\n");
    // With the reader and no keys the values are the same.
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        font.GetGlyph(i)->ClearKeyedValues();
    data.TransferKerning(&font, &reader, nullptr);
    EXPECT_EQ(DumpKerning(font), fromRecords);
    // With keys, a master takes the values of the subtables of its key:
    // key 0 for both masters of a two-master font gives both the same.
    FONT two(1);
    MakeFont(two, 8);
    two.axes.masterCount = 2;
    for (int32_t i = 0; i < two.GetGlyphCount(); ++i) {
        delete two.glyphs[size_t(i)];
        two.glyphs[size_t(i)] = new GLYPH(2);
    }
    const int32_t keys[2] = {0, 1};
    data.TransferKerning(&two, &reader, keys);
    const GLYPH* g1 = two.GetGlyph(1);
    ASSERT_NE(g1->FindKeyedValue(4), -1);
    EXPECT_EQ(g1->GetKeyedValue(g1->FindKeyedValue(4), 0, nullptr), 12);
    EXPECT_EQ(g1->GetKeyedValue(g1->FindKeyedValue(4), 1, nullptr), 0);
}

TEST(Kerning, HostileKernTablesAreRefused)
{
    struct Case
    {
        const char* what;
        Bytes table;
        int32_t code;   // 0: read without failure
    };
    auto header = [](uint32_t length, uint32_t coverage) {
        Bytes b;
        b.u16(0).u16(1).u16(0).u16(length).u16(coverage);
        return b;
    };
    const std::vector<Case> cases = {
        {"only four bytes", Bytes().u16(0).u16(0), kOTErrPastEnd},
        {"subtable length 0", header(0, 0x0001), kOTErrCounts},
        {"length beyond the table", header(400, 0x0001).u16(0).u16(0).u16(0).u16(0), kOTErrPastEnd},
        {"format 2 class table outside", header(14, 0x0201).u16(2).u16(0xF000).u16(0).u16(0), kOTErrPastEnd},
        {"format 0 counting more pairs than fit", header(20, 0x0001).u16(100).u16(0).u16(0).u16(0).u16(1).u16(2).u16(3), 0},
        {"vertical format 0 passed over", header(14, 0x0000).u16(0).u16(0).u16(0).u16(0), 0},
        {"format 3 beyond the table", header(12, 0x0301).u16(200).u8(9).u8(9).u8(9).u8(0), kOTErrPastEnd},
    };
    for (const Case& c : cases) {
        FONT font(1);
        MakeFont(font, 4);
        OT_DATA data;
        AATKerningReader reader;
        reader.Init(c.table.b.data(), uint32_t(c.table.b.size()));
        int32_t code = 0;
        try {
            reader.ConvertKerningToGPOS(&font, &data, 0, nullptr);
        } catch (const OT_EXCEPTION& e) {
            code = e.code;
        }
        EXPECT_EQ(code, c.code) << c.what;
    }
}

namespace {

// Imports the font, with its GPOS kerning moved into the glyphs at the
// sfnt's units per em when asked, else without kerning.
void ImportWithKerning(const std::filesystem::path& path, FONT& font, bool kerning = true)
{
    const std::vector<uint8_t> bytes = ReadFile(path);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        font.GetGlyph(i)->ClearKeyedValues();
    font.tt.unitsPerEm = font.info.unitsPerEm;
    if (!kerning)
        return;
    const std::vector<uint8_t> gpos = TableOf(reader, "GPOS");
    OT_DATA data;
    ASSERT_EQ(data.ReadLayoutTable(gpos.data(), uint32_t(gpos.size()), OT_LOOKUP::kGPOS, &font), 0);
    data.TransferKerning(&font, nullptr, nullptr);
}

// Classes _A (left) and _V (right) with their flags.
void AddKerningClasses(FONT& font)
{
    font.classes = {"_A: A' Agrave Aacute", "_V: V' W"};
    std::vector<KERNCLASS> flags(2);
    flags[0].left = 1;
    flags[1].right = 1;
    font.StoreKerningClasses(flags);
}

// The font's kerning as a feature file compiled onto DejaVu Sans' GPOS.
void CompileKerning(FONT& font, const std::filesystem::path& dir, const std::filesystem::path& out)
{
    std::ostringstream text;
    text << "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n";
    font.WriteFeatureClasses(text);
    WriteKernFeature(&font, text);
    const std::string body = text.str();
    const auto fea = dir / "roundtrip.fea";
    ASSERT_TRUE(WriteFile(fea, std::vector<uint8_t>(body.begin(), body.end())));
    Expand("compile " + Quote(DejaVuSans()) + " " + Quote(fea) + " " + Quote(out));
}

std::string Shape(const std::filesystem::path& font, const char* text, const char* features = "")
{
    std::string out;
    EXPECT_EQ(RunCommand(std::string("hb-shape --no-glyph-names --features='") + features + "' " + Quote(font) + " '" +
                             text + "'",
                         &out),
              0);
    return out;
}

} // namespace

TEST(Kerning, KerningWrittenAsGposPairsRoundTrips)
{
    // Glyph pairs, a class against a glyph, a glyph against a class, a class
    // against a class and a member's exception.
    FONT font(1);
    ImportWithKerning(DejaVuSans(), font, false);
    AddKerningClasses(font);
    const struct
    {
        const char* left;
        const char* right;
        int16_t value;
    } pairs[] = {{"A", "V", -60}, {"A", "T", -40}, {"T", "V", -30}, {"Agrave", "V", -10}, {"T", "o", -120}, {"L", "Y", -100}};
    auto glyph = [&](const char* name) {
        int32_t g = -1;
        EXPECT_TRUE(font.FindGlyph(name, g, 0)) << name;
        return g;
    };
    for (const auto& p : pairs)
        font.GetGlyph(glyph(p.left))->SetKeyedValue(glyph(p.right), p.value, 0, false, nullptr);
    std::ostringstream block;
    WriteKernFeature(&font, block);
    EXPECT_EQ(block.str(), "feature kern {\n"
                           "   pos L Y -100;\n   pos T o -120;\n   subtable;\n"
                           "   enum pos @_A T -40;\n   subtable;\n"
                           "   enum pos T @_V -30;\n   enum pos Agrave @_V -10;\n   subtable;\n"
                           "   pos @_A @_V -60;\n"
                           "} kern;\n\n");

    const auto dir = TempDir();
    const auto first = dir / "first.ttf", second = dir / "second.ttf";
    CompileKerning(font, dir, first);
    // Read back into a font of the same classes: the pairs written come back.
    FONT again(1);
    ImportWithKerning(first, again);
    for (const auto& p : pairs) {
        const GLYPH* g = again.GetGlyph(glyph(p.left));
        const int32_t row = g->FindKeyedValue(glyph(p.right));
        ASSERT_GE(row, 0) << p.left << " " << p.right;
        EXPECT_EQ(g->GetKeyedValue(row, 0, nullptr), p.value) << p.left << " " << p.right;
    }
    // Written again, it kerns every pair as the first file does.
    AddKerningClasses(again);
    CompileKerning(again, dir, second);
    const char* text = "AV AW AT ÀV ÀW ÀT ÁV ÁW ÁT TV TW TA To LY VA";
    EXPECT_EQ(Shape(second, text), Shape(first, text));
    EXPECT_NE(Shape(first, text), Shape(first, text, "-kern"));
    std::filesystem::remove_all(dir);
}
