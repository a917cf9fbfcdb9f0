// The layout written as a feature file: DejaVu Sans' file compiles with
// fontTools' feaLib back onto the font and shapes like the original under
// HarfBuzz; small layouts give the lines their rules call for.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FeatureFileSupport.h"
#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

std::string Shape(const std::filesystem::path& font, const std::string& text, const std::string& features = "")
{
    std::string out;
    const std::string options = features.empty() ? "" : " --features=" + features;
    EXPECT_EQ(RunCommand("hb-shape --no-glyph-names" + options + " " + Quote(font) + " '" + text + "'", &out), 0)
        << "hb-shape (package libharfbuzz-bin) failed";
    return out;
}

// Writes the font's feature file and its glyph names into dir (names the
// file of the names) and checks them with tools/outline_fea_check.py.
void ExpectWrittenFileRecompilesAsTheOriginal(const std::filesystem::path& font, const std::filesystem::path& dir,
                                              std::filesystem::path& names)
{
    const std::string base = font.stem().string();
    const auto fea = dir / (base + ".fea");
    names = dir / (base + ".names");
    ASSERT_TRUE(WriteFeatureFileOf(font, fea, names));
    std::string log;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_fea_check.py") + " " + Quote(font) + " " +
                             Quote(fea) + " " + Quote(names) + " 2>&1",
                         &log),
              0)
        << log;
}

} // namespace

TEST(FeatureFile, DejaVuSansRecompiledShapesAsTheOriginal)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    ASSERT_FALSE(bytes.empty());
    LoadedLayout layout;
    LoadLayout(bytes, layout);
    ASSERT_EQ(layout.gsub, 0);
    layout.data.NameClasses();
    layout.data.WriteFeatureFile(true);
    layout.data.WriteAaltFeature();
    std::ostringstream text;
    layout.data.WriteWholeFeatureFile(text, 0);
    // The file states the font's language systems, DFLT first.
    EXPECT_EQ(text.str().rfind("languagesystem DFLT dflt;\n", 0), 0u);
    for (const char* system : {"arab dflt", "latn dflt", "lao dflt"})
        EXPECT_NE(text.str().find("languagesystem " + std::string(system) + ";\n"), std::string::npos) << system;
    const auto dir = TempDir();
    const auto fea = dir / "dejavu.fea", names = dir / "names.txt", rebuilt = dir / "rebuilt.ttf";
    const std::string body = text.str();
    ASSERT_TRUE(WriteFile(fea, std::vector<uint8_t>(body.begin(), body.end())));
    std::string order;
    for (int32_t i = 0; i < layout.font.GetGlyphCount(); ++i)
        order += std::string(layout.font.GetGlyph(i)->name) + "\n";
    ASSERT_TRUE(WriteFile(names, std::vector<uint8_t>(order.begin(), order.end())));
    std::string log;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_kerning_expand.py") + " compile-layout " +
                             Quote(DejaVuSans()) + " " + Quote(fea) + " " + Quote(rebuilt) + " " + Quote(names) + " 2>&1",
                         &log),
              0)
        << log << "\n" << body.substr(0, 2000);
    const char* strings[] = {
        "AVATAR Tyre WAVE LTV Yo T. P, F.", "office fi fl ffi ffl", "Καλημέρα κόσμε", "Привет, мир",
        "Lj lj NJ Nj dž", "ĳ ﬀ ‹«»› ½ ⅛", "AV‑AW AY Av Aw Ay", "Ta Te To Tr Tu Tw Ty Va Ve Vo",
        "مرحبا بالعالم لا", "Ἀθῆναι ῥῆμα",
    };
    for (const char* s : strings)
        EXPECT_EQ(Shape(rebuilt, s), Shape(DejaVuSans(), s)) << s;
    // The strings do meet kerning, ligatures and contextual forms.
    EXPECT_NE(Shape(rebuilt, strings[0]), Shape(rebuilt, strings[0], "-kern"));
    EXPECT_NE(Shape(rebuilt, strings[1]), Shape(rebuilt, strings[1], "-liga"));
    EXPECT_NE(Shape(rebuilt, strings[8]), Shape(rebuilt, strings[8], "-init,-medi,-fina"));
    std::filesystem::remove_all(dir);
}

namespace {

// The whole file the import writes for each font: feaLib compiles it back
// onto the font and HarfBuzz shapes samples of every script the font maps
// as it shapes the original (tools/outline_fea_check.py).
void ExpectRecompiledFontsShapeAsTheOriginal(const std::vector<std::filesystem::path>& fonts)
{
    const auto dir = TempDir();
    std::string args;
    for (const auto& font : fonts) {
        ASSERT_TRUE(std::filesystem::exists(font)) << font;
        const std::string base = font.stem().string();
        const auto fea = dir / (base + ".fea"), names = dir / (base + ".names");
        ASSERT_TRUE(WriteFeatureFileOf(font, fea, names)) << font;
        args += " " + Quote(font) + " " + Quote(fea) + " " + Quote(names);
    }
    std::string log;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_fea_check.py") + args + " 2>&1", &log), 0)
        << log;
    std::filesystem::remove_all(dir);
}

std::vector<std::filesystem::path> FontsIn(const char* folder, const char* extension,
                                           std::initializer_list<const char*> names)
{
    std::vector<std::filesystem::path> fonts;
    for (const char* name : names)
        fonts.emplace_back(std::string(folder) + name + extension);
    return fonts;
}

} // namespace

// Every DejaVu font (packages fonts-dejavu-core and fonts-dejavu-extra:
// Latin, Greek, Cyrillic, Arabic, Hebrew, Lao, Armenian marks, math...).
TEST(FeatureFile, DejaVuFontsRecompileAndShapeAsTheOriginal)
{
    ExpectRecompiledFontsShapeAsTheOriginal(FontsIn(
        "/usr/share/fonts/truetype/dejavu/", ".ttf",
        {"DejaVuMathTeXGyre", "DejaVuSans-Bold", "DejaVuSans-BoldOblique", "DejaVuSans-ExtraLight",
         "DejaVuSans-Oblique", "DejaVuSans", "DejaVuSansCondensed-Bold", "DejaVuSansCondensed-BoldOblique",
         "DejaVuSansCondensed-Oblique", "DejaVuSansCondensed", "DejaVuSansMono-Bold", "DejaVuSansMono-BoldOblique",
         "DejaVuSansMono-Oblique", "DejaVuSansMono", "DejaVuSerif-Bold", "DejaVuSerif-BoldItalic",
         "DejaVuSerif-Italic", "DejaVuSerif", "DejaVuSerifCondensed-Bold", "DejaVuSerifCondensed-BoldItalic",
         "DejaVuSerifCondensed-Italic", "DejaVuSerifCondensed"}));
}

// Every URW base font (package fonts-urw-base35: CFF outlines, symbols).
TEST(FeatureFile, UrwFontsRecompileAndShapeAsTheOriginal)
{
    ExpectRecompiledFontsShapeAsTheOriginal(FontsIn(
        "/usr/share/fonts/opentype/urw-base35/", ".otf",
        {"C059-BdIta", "C059-Bold", "C059-Italic", "C059-Roman", "D050000L", "NimbusMonoPS-Bold",
         "NimbusMonoPS-BoldItalic", "NimbusMonoPS-Italic", "NimbusMonoPS-Regular", "NimbusRoman-Bold",
         "NimbusRoman-BoldItalic", "NimbusRoman-Italic", "NimbusRoman-Regular", "NimbusSans-Bold",
         "NimbusSans-BoldItalic", "NimbusSans-Italic", "NimbusSans-Regular", "NimbusSansNarrow-Bold",
         "NimbusSansNarrow-BoldOblique", "NimbusSansNarrow-Oblique", "NimbusSansNarrow-Regular", "P052-Bold",
         "P052-BoldItalic", "P052-Italic", "P052-Roman", "StandardSymbolsPS", "URWBookman-Demi",
         "URWBookman-DemiItalic", "URWBookman-Light", "URWBookman-LightItalic", "URWGothic-Book",
         "URWGothic-BookOblique", "URWGothic-Demi", "URWGothic-DemiOblique", "Z003-MediumItalic"}));
}

// Every Linux Libertine and Biolinum font (package fonts-linuxlibertine:
// CFF, many small-cap, ligature and contextual lookups and classes).
TEST(FeatureFile, LibertineFontsRecompileAndShapeAsTheOriginal)
{
    ExpectRecompiledFontsShapeAsTheOriginal(FontsIn(
        "/usr/share/fonts/opentype/linux-libertine/", ".otf",
        {"LinBiolinum_K", "LinBiolinum_R", "LinBiolinum_RB", "LinBiolinum_RI", "LinLibertine_DR", "LinLibertine_I",
         "LinLibertine_M", "LinLibertine_R", "LinLibertine_RB", "LinLibertine_RBI", "LinLibertine_RI",
         "LinLibertine_RZ", "LinLibertine_RZI"}));
}

// Every Gentium Plus and Gentium Book Plus font (package
// fonts-sil-gentiumplus: stacked marks attached mark to mark over every
// Latin, Greek and Cyrillic letter), and the first Gentium (package
// fonts-sil-gentium: kerning in a 'kern' table only, marks placed by the
// shaper, which a written GPOS would stop).
TEST(FeatureFile, GentiumFontsRecompileAndShapeAsTheOriginal)
{
    std::vector<std::filesystem::path> fonts =
        FontsIn("/usr/share/fonts/truetype/gentiumplus/", ".ttf",
                {"GentiumPlus-Regular", "GentiumPlus-Italic", "GentiumPlus-Bold", "GentiumPlus-BoldItalic",
                 "GentiumBookPlus-Regular", "GentiumBookPlus-Italic", "GentiumBookPlus-Bold",
                 "GentiumBookPlus-BoldItalic"});
    for (const auto& font : FontsIn("/usr/share/fonts/truetype/gentium/", ".ttf",
                                    {"Gentium-R", "Gentium-I", "GentiumAlt-R", "GentiumAlt-I"}))
        fonts.push_back(font);
    ExpectRecompiledFontsShapeAsTheOriginal(fonts);
}

// Pairs that move the second glyph, and a class pair whose first class 0
// the class definition lists: the rebuilt font shapes as the original.
TEST(FeatureFile, PairsRecompileAsTheOriginal)
{
    const auto dir = TempDir();
    const auto font = dir / "pairs.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " pairs " + Quote(font)), 0);
    std::filesystem::path names;
    ExpectWrittenFileRecompilesAsTheOriginal(font, dir, names);
    // The samples meet both pairs.
    EXPECT_NE(Shape(font, "A\u201cA"), Shape(font, "A\u201cA", "-kern"));
    std::filesystem::remove_all(dir);
}

// Lookups that see only the marks of a filtering set or of an attachment
// class: the rebuilt font shapes as the original.
TEST(FeatureFile, MarkFilteringRecompilesAsTheOriginal)
{
    const auto dir = TempDir();
    const auto font = dir / "marks.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " marks " + Quote(font)), 0);
    std::filesystem::path names;
    ExpectWrittenFileRecompilesAsTheOriginal(font, dir, names);
    // The samples meet marks the lookups pass over and marks they stop at.
    EXPECT_NE(Shape(font, "ACD"), Shape(font, "ABD"));
    EXPECT_NE(Shape(font, "DBA"), Shape(font, "DCA"));
    std::filesystem::remove_all(dir);
}

// Contextual and chaining rules of GSUB and GPOS in each of their formats,
// class 0 in class-based rules, and substitution glyphs the font leaves
// unnamed (post format 3), which the import names after their sources: the
// written file names every glyph as the font names it in the end, feaLib
// compiles it, and the rebuilt font shapes every pair and triple of the
// font's characters as the original (tools/make_layout_context_font.py).
TEST(FeatureFile, ContextRulesOfEveryFormatRecompileAsTheOriginal)
{
    const auto dir = TempDir();
    const auto font = DataDir() / "context-unnamed.ttf";
    std::filesystem::path names;
    ExpectWrittenFileRecompilesAsTheOriginal(font, dir, names);
    // The unnamed glyphs took the names of what they are made from and of
    // the feature that makes them (glyph ids as the script lays them out).
    const std::vector<uint8_t> bytes = ReadFile(names);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> glyph;
    for (std::string line; std::getline(lines, line);)
        glyph.push_back(line);
    ASSERT_EQ(glyph.size(), 20u);
    const struct
    {
        size_t made, from;
        const char* how;
    } named[] = {{11, 2, ".calt"}, {12, 3, ".calt"}, {13, 4, ".calt"}, {14, 5, ".calt"}, {15, 6, ".calt"},
                 {16, 8, ".ccmp"}};
    for (const auto& n : named)
        EXPECT_EQ(glyph[n.made], glyph[n.from] + n.how) << n.made;
    EXPECT_EQ(glyph[17], glyph[2] + "_" + glyph[3]);
    // The samples meet the class-based rules: the dot below raised after a
    // letter (class 0 behind it), and after a space only before an acute;
    // an acute changed between glyphs of class 0; C changed after B. And
    // rules that call ligatures, one of them of a single component.
    const struct
    {
        const char* text;
        const char* off;
    } samples[] = {
        {"D\u0323", "-dist"}, {" \u0323\u0301", "-dist"}, {"E\u0301A", "-ccmp"}, {"BC", "-calt"},
        {"AC", "-calt"},       {"ED", "-calt"},
    };
    for (const auto& s : samples)
        EXPECT_NE(Shape(font, s.text), Shape(font, s.text, s.off)) << s.text;
    std::filesystem::remove_all(dir);
}

// The fixture above is what its script makes.
TEST(FeatureFile, ContextFixtureIsWhatItsScriptMakes)
{
    const auto dir = TempDir();
    const auto made = dir / "context.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_layout_context_font.py") + " " + Quote(made)),
              0);
    EXPECT_EQ(ReadFile(made), ReadFile(DataDir() / "context-unnamed.ttf"));
    std::filesystem::remove_all(dir);
}

// Layouts whose meaning lies in what a lookup leaves out or in how lookups
// are shared, built by feaLib on the five-glyph font: each written file,
// compiled back, shapes every pair and triple as the original.
TEST(FeatureFile, HiddenPairsSharedLookupsAndEmptyMarkClassesRecompileAsTheOriginal)
{
    const std::string head = "languagesystem DFLT dflt; languagesystem latn dflt;\n";
    const struct
    {
        const char* name;
        std::string feature;   // compiled onto the five glyphs; empty: the marks font
        const char* edit;   // Python run on the font f before it is saved, or null
    } cases[] = {
        // C is covered by the first class pair subtable with a zero value, so
        // the second subtable never sees C A.
        {"hidden", head + "feature kern { pos [A B] [D] -20; pos [C] [D] 0; subtable; pos [C] [A] -50; } kern;", nullptr},
        // One lookup under two features is applied once.
        {"shared", head + "lookup L { pos A B -50; } L;\nfeature kern { lookup L; } kern;\nfeature dist { lookup L; } dist;",
         nullptr},
        // The marks font less its attachment classes: an attachment type
        // without its class lets no mark through, so D A kern across B and C.
        {"attach", "", "f['GDEF'].table.MarkAttachClassDef = None"},
    };
    const auto dir = TempDir();
    const auto base = dir / "five.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " pairs " + Quote(base)), 0);
    LoadedLayout five;
    LoadLayout(ReadFile(base), five);
    std::string args;
    for (const auto& c : cases) {
        const auto font = dir / (std::string(c.name) + ".ttf");
        std::string log;
        if (c.feature.empty()) {
            ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " marks " +
                                 Quote(font)),
                      0);
        } else {
            ASSERT_TRUE(CompileLayout(base, five.font, c.feature, font, log)) << c.name << "\n" << log;
        }
        if (c.edit) {
            ASSERT_EQ(RunCommand(std::string(kPython) + " -c \"from fontTools.ttLib import TTFont; f = TTFont('" +
                                 font.string() + "'); " + c.edit + "; f.save('" + font.string() + "')\""),
                      0);
        }
        const auto fea = dir / (std::string(c.name) + ".fea"), names = dir / (std::string(c.name) + ".names");
        ASSERT_TRUE(WriteFeatureFileOf(font, fea, names)) << c.name;
        args += " " + Quote(font) + " " + Quote(fea) + " " + Quote(names);
    }
    std::string log;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_fea_check.py") + args + " 2>&1", &log), 0)
        << log;
    // The samples meet what the cases are about.
    EXPECT_EQ(Shape(dir / "hidden.ttf", "CA"), Shape(dir / "hidden.ttf", "CA", "-kern"));
    EXPECT_NE(Shape(dir / "hidden.ttf", "BD"), Shape(dir / "hidden.ttf", "BD", "-kern"));
    EXPECT_NE(Shape(dir / "shared.ttf", "AB"), Shape(dir / "shared.ttf", "AB", "-kern,-dist"));
    EXPECT_NE(Shape(dir / "attach.ttf", "DBA"), Shape(dir / "attach.ttf", "DBA", "-kern"));
    EXPECT_NE(Shape(dir / "attach.ttf", "DCA"), Shape(dir / "attach.ttf", "DCA", "-kern"));
    std::filesystem::remove_all(dir);
}

TEST(FeatureFile, SizeFeatureKeepsItsParameters)
{
    const auto dir = TempDir();
    const auto font = dir / "size.ttf", rebuilt = dir / "size2.ttf";
    const std::string tool = std::string(kPython) + " " + ToolScript("outline_font_values.py");
    ASSERT_EQ(RunCommand(tool + " size " + Quote(font)), 0);
    LoadedLayout layout;
    LoadLayout(ReadFile(font), layout);
    ASSERT_EQ(layout.gpos, 0);
    ASSERT_EQ(layout.data.features.size(), 1u);
    layout.data.NameClasses();
    layout.data.WriteFeatureFile(true);
    std::ostringstream text;
    layout.data.WriteWholeFeatureFile(text, 0);
    const std::string body = text.str();
    EXPECT_NE(body.find("feature size {\n  parameters 10.0 3 8.0 13.9;\n} size;\n"), std::string::npos) << body;
    std::string log;
    ASSERT_TRUE(CompileLayout(font, layout.font, body, rebuilt, log)) << log << body;
    std::string before, after;
    ASSERT_EQ(RunCommand(tool + " sizeparams " + Quote(font), &before), 0);
    ASSERT_EQ(RunCommand(tool + " sizeparams " + Quote(rebuilt), &after), 0);
    EXPECT_EQ(before, "size 100 3 0 80 139\n");
    EXPECT_EQ(after, before);
    std::filesystem::remove_all(dir);
}

namespace {

OT_COVERAGE List(std::initializer_list<const char*> names)
{
    OT_COVERAGE c;
    for (const char* n : names) {
        c.glyphs.emplace_back();
        c.glyphs.back().SetName(n);
    }
    return c;
}

std::unique_ptr<OT_COVERAGE> Owned(std::initializer_list<const char*> names)
{
    return std::make_unique<OT_COVERAGE>(List(names));
}

std::string TextOf(OT_LOOKUP_SUBTABLE& s, OT_DATA& data)
{
    std::ostringstream out;
    s.WriteFeatureText(out, data);
    return out.str();
}

// A GSUB lookup of one subtable appended to the container; answers its index.
int32_t AddLookup(OT_DATA& data, uint16_t type, std::unique_ptr<OT_LOOKUP_SUBTABLE> s)
{
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->kind = OT_LOOKUP::kGSUB;
    lookup->type = type;
    lookup->subtables.push_back(std::move(s));
    data.lookups.push_back(std::move(lookup));
    return static_cast<int32_t>(data.lookups.size()) - 1;
}

// A chaining rule over the input glyphs that applies the lookup at position 0.
std::unique_ptr<OT_LSS_CHAINED_CONTEXT> Rule(std::initializer_list<const char*> input, uint16_t lookup)
{
    auto s = std::make_unique<OT_LSS_CHAINED_CONTEXT>();
    auto r = std::make_unique<OT_CONTEXT>();
    for (const char* g : input)
        r->input.push_back(Owned({g}));
    r->records.push_back({0, lookup});
    s->rules.push_back(std::move(r));
    return s;
}

} // namespace

TEST(FeatureFile, SubtableLines)
{
    OT_DATA data;
    OT_LSS_SINGLE one, six;
    one.input = List({"a"});
    one.output = List({"a.sc"});
    six.input = List({"a", "b", "c", "d", "e", "f"});
    six.output = List({"A", "B", "C", "D", "E", "F"});
    OT_LSS_ALTERNATE alternates;
    alternates.input = List({"a", "b"});
    alternates.sequences.push_back(Owned({"a.alt"}));
    alternates.sequences.push_back(Owned({"b.alt", "b.ss01"}));
    OT_LSS_MULTIPLE multiple;
    multiple.input = List({"ffi"});
    multiple.sequences.push_back(Owned({"f", "f", "i"}));
    OT_LSS_LIGATURE ligature;
    ligature.ligatures = List({"f_i", "one"});
    ligature.components.push_back(Owned({"f", "i"}));
    ligature.components.push_back(Owned({"uni2460"}));
    OT_LSP_PAIR pairs;
    pairs.format = 1;
    pairs.firstFormat = 4;
    for (int k = 0; k < 2; ++k) {
        auto p = std::make_unique<OT_PAIR>();
        p->first = List({"A"});
        p->second = List({"V"});
        p->firstValue.v[OT_VALUE::XAdvance] = -50;
        p->firstValue.v[OT_VALUE::YPlacement] = int16_t(k * 7);
        pairs.pairs.push_back(std::move(p));
    }
    const struct
    {
        OT_LOOKUP_SUBTABLE* subtable;
        const char* text;
    } cases[] = {
        {&one, "    sub a by a.sc;\n"},
        {&six, "    sub [a b c d] by [A B C D];\n    sub [e f] by [E F];\n"},
        {&alternates, "    sub a from [a.alt];\n    sub b from [b.alt b.ss01];\n"},
        {&multiple, "    sub ffi by f f i;\n"},
        {&ligature, "    sub f i by f_i;\n    sub uni2460 by one;\n"},
        {&pairs, "    pos A V -50;\n    pos A V <0 7 -50 0>;\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(*c.subtable, data), c.text);
    // The same pair in a class-pair subtable is written in brackets.
    pairs.format = 2;
    pairs.pairs.pop_back();
    EXPECT_EQ(TextOf(pairs, data), "    pos [A] [V] -50;\n");
    // A value for the second glyph stands behind it, the first's before it.
    pairs.secondFormat = 4;
    pairs.pairs[0]->secondValue.v[OT_VALUE::XAdvance] = 20;
    EXPECT_EQ(TextOf(pairs, data), "    pos [A] <0 0 -50 0> [V] <0 0 20 0>;\n");
    pairs.firstFormat = 0;
    EXPECT_EQ(TextOf(pairs, data), "    pos [A] <NULL> [V] <0 0 20 0>;\n");
    std::ostringstream flags;
    data.WriteLookupFlag(flags, 0x000A);
    data.WriteLookupFlag(flags, 0x000A);
    data.WriteLookupFlag(flags, 0);
    EXPECT_EQ(flags.str(), "lookupflag IgnoreBaseGlyphs IgnoreMarks;\nlookupflag 0;\n");
}

TEST(FeatureFile, ContextualRulesWriteWhatTheirLookupsProduce)
{
    OT_DATA data;
    auto single = std::make_unique<OT_LSS_SINGLE>();
    single->input = List({"a", "b"});
    single->output = List({"a.init", "b.init"});
    const int32_t s = AddLookup(data, 1, std::move(single));
    auto rule = Rule({"a"}, uint16_t(s));
    rule->rules[0]->backtrack.push_back(Owned({"space"}));
    rule->rules[0]->lookahead.push_back(Owned({"b", "c"}));
    data.writer.blockTag = "init";
    EXPECT_EQ(TextOf(*rule, data), "    sub space a' lookup init_0 [b c];\n");
    // Two input positions, the lookup at the second; a rule that calls nothing.
    rule->rules[0]->input.push_back(Owned({"b"}));
    rule->rules[0]->records[0].sequenceIndex = 1;
    EXPECT_EQ(TextOf(*rule, data), "    sub space a' b' lookup init_0 [b c];\n");
    rule->rules[0]->records.clear();
    EXPECT_EQ(TextOf(*rule, data), "    ignore sub space a' b' [b c];\n");
    // A position that can hold no glyph: the rule never matches and is left out.
    rule->rules[0]->lookahead.push_back(std::make_unique<OT_COVERAGE>());
    EXPECT_EQ(TextOf(*rule, data), "");
}

TEST(FeatureFile, LookupsThatReachThemselvesEnd)
{
    // A rule whose lookup is its own, two rules that name each other, and a
    // chain of twenty rules each naming the next: every run ends, and the
    // lookups met again or too deep leave their glyphs as they are.
    OT_DATA data;
    AddLookup(data, 6, Rule({"a"}, 0));
    AddLookup(data, 6, Rule({"b"}, 2));
    AddLookup(data, 6, Rule({"b"}, 1));
    for (uint16_t i = 0; i < 20; ++i)
        AddLookup(data, 6, Rule({"c"}, uint16_t(4 + i)));
    auto last = std::make_unique<OT_LSS_SINGLE>();
    last->input = List({"c"});
    last->output = List({"c.end"});
    AddLookup(data, 1, std::move(last));
    const struct
    {
        int32_t lookup;
        const char* in;
        const char* out;
    } cases[] = {{0, "a", "a"}, {1, "b", "b"}, {3, "c", "c"}, {16, "c", "c.end"}};
    for (const auto& c : cases) {
        OT_COVERAGE out;
        data.lookups[size_t(c.lookup)]->ApplySubstitution(List({c.in, c.in}), out, data, 0);
        ASSERT_EQ(out.Count(), 2) << c.lookup;
        EXPECT_EQ(out.glyphs[0].name, c.out) << c.lookup;
        EXPECT_TRUE(data.applying.empty());
    }
    std::ostringstream text;
    for (const auto& l : data.lookups)
        l->subtables[0]->WriteFeatureText(text, data);
    EXPECT_NE(text.str().find("    sub a' lookup _0;\n"), std::string::npos) << text.str();
}

TEST(FeatureFile, BlocksByScriptAndLanguage)
{
    OT_DATA data;
    for (int i = 0; i < 4; ++i) {
        auto single = std::make_unique<OT_LSS_SINGLE>();
        single->input = List({"a"});
        single->output = List({i == 3 ? "a.3" : "a.x"});
        AddLookup(data, 1, std::move(single));
    }
    auto script = [&](const char* tag) {
        data.scripts.push_back(std::make_unique<OT_SCRIPT>(MakeTag(tag)));
        auto& s = *data.scripts.back();
        s.defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("DFLT"));
        s.defaultLanguage->script = static_cast<int32_t>(data.scripts.size()) - 1;
        return &s;
    };
    OT_SCRIPT* grek = script("grek");
    OT_SCRIPT* latn = script("latn");
    OT_SCRIPT* arab = script("arab");
    auto language = [&](OT_SCRIPT* s, const char* tag) {
        s->languages.push_back(std::make_unique<OT_LANGUAGE>(MakeTag(tag)));
        s->languages.back()->script = s->defaultLanguage->script;
        return s->languages.back().get();
    };
    auto feature = std::make_unique<OT_FEATURE>(MakeTag("liga"));
    feature->lookupIndexes = {0, 1};
    feature->languages = {latn->defaultLanguage.get(), grek->defaultLanguage.get(), arab->defaultLanguage.get()};
    data.features.push_back(std::move(feature));
    // A language with the default's lookups and one more, one with fewer;
    // languages (and scripts) sort by their last letters: TRK before DEU.
    auto more = std::make_unique<OT_FEATURE>(MakeTag("liga"));
    more->lookupIndexes = {0, 1, 3};
    more->languages = {language(latn, "DEU ")};
    data.features.push_back(std::move(more));
    auto fewer = std::make_unique<OT_FEATURE>(MakeTag("liga"));
    fewer->lookupIndexes = {0};
    fewer->languages = {language(latn, "TRK ")};
    data.features.push_back(std::move(fewer));
    // A lookup block leaves its flag to the next one: the second says its own.
    data.lookups[0]->flag = 0x0008;
    data.WriteFeatureFile(true);
    ASSERT_EQ(data.featureInfos.size(), 1u);
    EXPECT_EQ(data.featureInfos[0]->name,
              "feature liga {\n"
              " script latn;\n"
              "lookup liga0 {\nlookupflag IgnoreMarks;\n    sub a by a.x;\n} liga0;\n"
              "lookup liga1 {\nlookupflag 0;\n    sub a by a.x;\n} liga1;\n"
              " language TRK exclude_dflt;\n"
              "lookup liga0;\n"
              " language DEU;\n"
              "    sub a by a.3;\n"
              " script arab;\n"
              "lookup liga0;\nlookup liga1;\n"
              " script grek;\n"
              "lookup liga0;\nlookup liga1;\n"
              "} liga;\n");
}

TEST(FeatureFile, MorxConvertedShapesAsTheMorphTable)
{
    const auto dir = TempDir();
    const auto morx = dir / "morx.ttf", fea = dir / "morx.fea", names = dir / "names.txt", rebuilt = dir / "rebuilt.ttf";
    std::string log;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_morx_fixture.py") + " " + Quote(DejaVuSans()) +
                             " " + Quote(morx) + " 2>&1",
                         &log),
              0)
        << log;
    const std::vector<uint8_t> bytes = ReadFile(morx);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
    const std::vector<uint8_t> table = TableOf(reader, "morx");
    ASSERT_FALSE(table.empty());
    OT_DATA data;
    data.ConvertMorphTable(&font, table.data(), int32_t(table.size()), 1, 0x30008);
    // One single substitution per subtable, under "liga" and "smcp" of latn.
    ASSERT_EQ(data.lookups.size(), 2u);
    ASSERT_EQ(data.features.size(), 2u);
    EXPECT_EQ(TagToString(data.features[0]->tag), "liga");
    EXPECT_EQ(TagToString(data.features[1]->tag), "smcp");
    EXPECT_EQ(data.features[0]->note, "from AAT 'morx'; type 1, sel: 2, cvrg: 20000004");
    const auto& single = dynamic_cast<const OT_LSS_SINGLE&>(*data.lookups[0]->subtables[0]);
    ASSERT_EQ(single.output.Count(), 2);
    EXPECT_EQ(single.output.glyphs[1].name, "B");
    data.NameClasses();
    data.WriteFeatureFile(true);
    std::ostringstream text;
    data.WriteWholeFeatureFile(text, 0);
    const std::string body = text.str();
    ASSERT_TRUE(WriteFile(fea, std::vector<uint8_t>(body.begin(), body.end())));
    std::string order;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        order += std::string(font.GetGlyph(i)->name) + "\n";
    ASSERT_TRUE(WriteFile(names, std::vector<uint8_t>(order.begin(), order.end())));
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_kerning_expand.py") + " compile-layout " +
                             Quote(morx) + " " + Quote(fea) + " " + Quote(rebuilt) + " " + Quote(names) + " 2>&1",
                         &log),
              0)
        << log << body;
    for (const char* s : {"abcab", "cab ba", "xyz"})
        EXPECT_EQ(Shape(rebuilt, s), Shape(morx, s)) << s;
    EXPECT_NE(Shape(rebuilt, "abc"), Shape(DejaVuSans(), "abc"));
    std::filesystem::remove_all(dir);
}

TEST(FeatureFile, HostileMorphTablesChangeNothing)
{
    FONT font(1);
    for (int i = 0; i < 4; ++i) {
        font.glyphs.push_back(new GLYPH(1));
        font.glyphs.back()->SetName(i == 3 ? ".notdef" : "g", 0);
    }
    // Header, one chain of length 16 + 12 + 22 with one feature and one subtable.
    std::vector<uint8_t> good = {0, 2, 0, 0, 0, 0, 0, 1,                  // version, one chain
                                 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 1, // chain header
                                 0, 1, 0, 2, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE,  // feature entry
                                 0, 0, 0, 22, 0, 0, 0, 4, 0, 0, 0, 1,             // subtable header
                                 0, 8, 0, 1, 0, 2, 0, 2, 0, 0};                    // lookup format 8: 1 -> 2, 2 -> 0
    OT_DATA converted;
    converted.ConvertMorphTable(&font, good.data(), int32_t(good.size()), 1, 0x30008);
    ASSERT_EQ(converted.lookups.size(), 1u);
    EXPECT_EQ(dynamic_cast<const OT_LSS_SINGLE&>(*converted.lookups[0]->subtables[0]).input.Count(), 1);
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        OT_DATA data;
        data.ConvertMorphTable(&font, cut.data(), int32_t(cut.size()), 1, 0x30008);
        EXPECT_TRUE(data.lookups.empty()) << n;
    }
    // A subtable mapping only to a glyph named ".notdef" leaves nothing behind.
    std::vector<uint8_t> dotted = good;
    dotted[good.size() - 3] = 3;
    OT_DATA data;
    data.ConvertMorphTable(&font, dotted.data(), int32_t(dotted.size()), 1, 0x30008);
    EXPECT_TRUE(data.lookups.empty());
    EXPECT_TRUE(data.features.empty());
}

TEST(FeatureFile, MorxLigaturesConvertedShapeAsTheMorphTable)
{
    const auto dir = TempDir();
    const auto morx = dir / "morx.ttf", fea = dir / "morx.fea", names = dir / "names.txt", rebuilt = dir / "rebuilt.ttf";
    std::string log;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_morx_fixture.py") + " " + Quote(DejaVuSans()) +
                             " " + Quote(morx) + " ligature 2>&1",
                         &log),
              0)
        << log;
    const std::vector<uint8_t> bytes = ReadFile(morx);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
    const std::vector<uint8_t> table = TableOf(reader, "morx");
    ASSERT_FALSE(table.empty());
    OT_DATA data;
    data.ConvertMorphTable(&font, table.data(), int32_t(table.size()), 1, 0x30008);
    // One ligature lookup under "liga"; the partial ligatures (f f f i) are not reported.
    ASSERT_EQ(data.lookups.size(), 1u);
    ASSERT_EQ(data.features.size(), 1u);
    EXPECT_EQ(TagToString(data.features[0]->tag), "liga");
    EXPECT_EQ(data.lookups[0]->type, 4);
    const auto& ligature = dynamic_cast<const OT_LSS_LIGATURE&>(*data.lookups[0]->subtables[0]);
    std::set<std::string> rules;
    for (size_t i = 0; i < ligature.components.size(); ++i) {
        std::string rule;
        for (const auto& g : ligature.components[i]->glyphs)
            rule += g.name + " ";
        rules.insert(rule + "-> " + ligature.ligatures.glyphs[i].name);
    }
    EXPECT_EQ(rules, (std::set<std::string>{"f f i -> uniFB03", "f f l -> uniFB04", "f i -> fi", "f l -> fl"}));
    data.NameClasses();
    data.WriteFeatureFile(true);
    std::ostringstream text;
    data.WriteWholeFeatureFile(text, 0);
    const std::string body = text.str();
    ASSERT_TRUE(WriteFile(fea, std::vector<uint8_t>(body.begin(), body.end())));
    std::string order;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        order += std::string(font.GetGlyph(i)->name) + "\n";
    ASSERT_TRUE(WriteFile(names, std::vector<uint8_t>(order.begin(), order.end())));
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_kerning_expand.py") + " compile-layout " +
                             Quote(morx) + " " + Quote(fea) + " " + Quote(rebuilt) + " " + Quote(names) + " 2>&1",
                         &log),
              0)
        << log << body;
    for (const char* s : {"office", "fi fl ffi ffl", "fffi ffffl fif", "lift", "f"})
        EXPECT_EQ(Shape(rebuilt, s), Shape(morx, s)) << s;
    EXPECT_NE(Shape(rebuilt, "office"), Shape(DejaVuSans(), "office", "-liga"));
    std::filesystem::remove_all(dir);
}
