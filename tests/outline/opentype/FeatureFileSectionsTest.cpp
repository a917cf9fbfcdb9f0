// Feature files of layouts whose meaning lies in the state the file carries
// from section to section (lookup flags across script and language
// statements) and in the lookups contextual rules call; rules the syntax
// cannot state are named. The fixtures come from
// tools/make_layout_sections_font.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FeatureFileSupport.h"
#include "LayoutTestSupport.h"

using namespace ottest;

namespace {

std::filesystem::path Sections() { return DataDir() / "sections.ttf"; }
std::filesystem::path OutOfOrder() { return DataDir() / "sections-out-of-order.ttf"; }

// With glyph names: the fixtures name their glyphs.
std::string Shape(const std::filesystem::path& font, const std::string& text, const std::string& options = "")
{
    std::string out;
    EXPECT_EQ(RunCommand("hb-shape " + options + " " + Quote(font) + " '" + text + "'", &out), 0)
        << "hb-shape (package libharfbuzz-bin) failed";
    return out;
}

// The font imported with a layout container, as the import writes it: the
// whole feature file, the message of what it cannot state, and the font.
struct WrittenFile
{
    std::string text, message;
    FONT engine{1};
};

void WriteFileOf(const std::filesystem::path& font, WrittenFile& written)
{
    const std::vector<uint8_t> bytes = ReadFile(font);
    ASSERT_FALSE(bytes.empty()) << font;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    OT_DATA data;
    reader.layout = &data;
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &written.engine, 0), 0);
    std::ostringstream text;
    data.WriteWholeFeatureFile(text, 0, &written.engine);
    written.text = text.str();
    written.message = data.FeatureFileMessage();
}

// Arabic: alef with hamza below, a mark, heh (the mark is U+0610, which the
// arab lookups skip, or the fatha, which the URD lookup sees).
const char* const kAlefSallaHeh = "\u0625\u0610\u0647";
const char* const kAlefFathaHeh = "\u0625\u064E\u0647";

} // namespace

// The fixtures are what their script makes.
TEST(FeatureFileSections, FixturesAreWhatTheirScriptMakes)
{
    const auto dir = TempDir();
    const auto sections = dir / "sections.ttf", order = dir / "order.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_layout_sections_font.py") + " " +
                         Quote(sections) + " " + Quote(order)),
              0);
    EXPECT_EQ(ReadFile(sections), ReadFile(Sections()));
    EXPECT_EQ(ReadFile(order), ReadFile(OutOfOrder()));
    std::filesystem::remove_all(dir);
}

// Lookups of one feature that ignore marks in the DFLT and arab sections
// and not in latn, a language whose lookup sees a mark filtering set, and
// rules that call a lookup of one-component ligatures, a multiple
// substitution of one-glyph sequences, alternates of one glyph, single and
// pair positioning, and lookups whose earlier subtables shadow rules of
// later ones (ligatures, single and multiple substitutions, single
// positioning; the first rule that takes a glyph applies): feaLib compiles the file onto the font stripped of its
// layout and HarfBuzz shapes every pair and triple of its characters, in the
// default language and in Urdu, as the original.
TEST(FeatureFileSections, FlagsAcrossSectionsAndCalledLookupsRecompileAsTheOriginal)
{
    const auto dir = TempDir();
    const auto fea = dir / "sections.fea", names = dir / "sections.names";
    ASSERT_TRUE(WriteFeatureFileOf(Sections(), fea, names));
    std::string log;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_fea_check.py") + " --language=ur " +
                             Quote(Sections()) + " " + Quote(fea) + " " + Quote(names) + " 2>&1",
                         &log),
              0)
        << log;
    // The samples meet what the sections hold: heh after alef across the
    // mark (arab), the alef before heh only in Urdu and only across U+0610,
    // and the called lookups of the latn section.
    const struct
    {
        const char* text;
        const char* options;
        const char* off;
    } samples[] = {
        {kAlefSallaHeh, "", "-calt"},
        {kAlefSallaHeh, "--language=ur", "-calt"},
        {"AB", "", "-calt"},
        {"AC", "", "-calt"},
        {"BE", "", "-calt"},
        {"AD", "", "-calt"},
        {"CD", "", "-kern"},
        {"FGF", "", "-liga"},
        {"GF", "", "-kern"},
    };
    for (const auto& s : samples)
        EXPECT_NE(Shape(Sections(), s.text, s.options),
                  Shape(Sections(), s.text, s.options + std::string(" --features=") + s.off))
            << s.text << " " << s.options;
    EXPECT_EQ(Shape(Sections(), kAlefSallaHeh, "--language=ur").find("alefHamzabelow=0"), std::string::npos);
    EXPECT_NE(Shape(Sections(), kAlefFathaHeh, "--language=ur").find("alefHamzabelow=0"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// Every section of the written file states the flag its lookups need: a
// script statement starts from no flag, a language statement keeps the one
// written last, and no lookup block is left without a rule.
TEST(FeatureFileSections, EverySectionStatesItsFlag)
{
    WrittenFile written;
    WriteFileOf(Sections(), written);
    EXPECT_EQ(written.message, "");
    std::istringstream lines(written.text);
    std::string line, flag = "none", block, section;
    bool blockHasRule = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "feature" || first == "script")
            flag = "0";
        if (first == "feature" || first == "script" || first == "language")
            section = line;
        if (first == "lookupflag")
            flag = line;
        if (first == "lookup" && line.back() == '{') {
            block = second;
            blockHasRule = false;
        }
        if (first == "}" && second == block + ";") {
            EXPECT_TRUE(blockHasRule) << "lookup " << block << " holds no rule";
            block.clear();
        }
        if (first != "sub" && first != "pos")
            continue;
        blockHasRule = true;
        // In the features, the rules that involve the Arabic letters ignore
        // marks or see the fatha alone; the Latin ones carry no flag. The
        // lookups the rules call (named with "_") carry none.
        const bool called = block.find('_') != std::string::npos;
        if (!called && line.find("alefHamzabelow") != std::string::npos)
            EXPECT_TRUE(flag.find("IgnoreMarks") != std::string::npos ||
                        flag.find("UseMarkFilteringSet [fatha]") != std::string::npos)
                << "line " << number << " (" << line << ") in " << section << " under " << flag;
        else
            EXPECT_TRUE(flag == "0" || flag == "none" || flag == "lookupflag 0;")
                << "line " << number << " (" << line << ") in " << section << " under " << flag;
    }
}

// A rule that applies its lookups out of position order, and ligatures of
// one component that would take what the lookup's other ligatures make,
// are named in the message and at the head of the file; the rest compiles
// and shapes as the original.
TEST(FeatureFileSections, RulesTheFileCannotStateAreNamed)
{
    WrittenFile written;
    WriteFileOf(OutOfOrder(), written);
    EXPECT_NE(written.message.find("The feature file cannot state 2 rules as the font applies them:\n"),
              std::string::npos)
        << written.message;
    EXPECT_NE(written.message.find("GSUB lookup 14, subtable 1, rule 1: it applies its lookups out of position "
                                   "order (sub D' (GSUB lookup 13) E' (GSUB lookup 12))"),
              std::string::npos)
        << written.message;
    EXPECT_NE(written.message.find("GSUB lookup 15: its substitutions that the file writes as single ones"),
              std::string::npos)
        << written.message;
    EXPECT_EQ(written.text.rfind("# The feature file cannot state 2 rules", 0), 0u) << written.text.substr(0, 400);
    // The original joins D and E only in the order it applies the lookups.
    EXPECT_NE(Shape(OutOfOrder(), "DE").find("D_E"), std::string::npos);
    const auto dir = TempDir();
    const auto rebuilt = dir / "rebuilt.ttf";
    std::string log;
    ASSERT_TRUE(CompileLayout(OutOfOrder(), written.engine, written.text, rebuilt, log)) << log;
    for (const char* text : {kAlefSallaHeh, kAlefFathaHeh, "AC", "BE", "AD", "CD", "EA", "ED", "FGF", "GF"})
        EXPECT_EQ(Shape(rebuilt, text), Shape(OutOfOrder(), text)) << text;
    std::filesystem::remove_all(dir);
}
