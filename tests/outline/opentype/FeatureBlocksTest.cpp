// Feature-file texts taken apart and found again: the blocks of a whole
// file, the block of a line, a 'vert' block that feaLib compiles and
// HarfBuzz applies, tag descriptions, and the text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "FeatureFileSupport.h"
#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/opentype/OTTagDescriptions.h"

using namespace ottest;

namespace {

std::vector<std::string> TagsOf(const OT_DATA& data)
{
    std::vector<std::string> tags;
    for (const auto& info : data.featureInfos)
        tags.push_back(TagToString(info->tag));
    return tags;
}

void ReadBlocks(OT_DATA& data, const std::string& text)
{
    std::istringstream in(text);
    data.ReadFeatureBlocks(in, int32_t(text.size()));
}

} // namespace

TEST(FeatureBlocks, WholeFileSplitsIntoBlocks)
{
    // A prologue, a comment naming a feature, an "aalt" block that names
    // features inside, and a block whose long tag runs to the next "feature".
    OT_DATA data;
    ReadBlocks(data, "languagesystem DFLT dflt;\n# feature kern below\n"
                     "feature aalt {\n  feature liga;\n} aalt;\n"
                     "feature liga {\n sub f i by f_i;\n} liga;\n"
                     "feature kern {\n pos A V -80;\n} kern;\n"
                     "feature kerning {\n} kerning;\nfeature smcp {\n} smcp;\n");
    EXPECT_EQ(data.prologueText, "languagesystem DFLT dflt;\r\n# feature kern below\r\n");
    EXPECT_EQ(TagsOf(data), (std::vector<std::string>{"aalt", "liga", "kern", "kern", "smcp"}));
    ASSERT_EQ(data.featureInfos.size(), 5u);
    EXPECT_EQ(data.featureInfos[0]->name, "feature aalt {\r\n  feature liga;\r\n} aalt;\r\n");
    EXPECT_EQ(data.featureInfos[2]->name, "feature kern {\r\n pos A V -80;\r\n} kern;\r\n");
    EXPECT_EQ(data.featureInfos[3]->name, "feature kerning {\r\n} kerning;\r\n");
    // The blocks are written back as read.
    std::ostringstream block;
    data.WriteFeatureBlock(block, 1);
    EXPECT_EQ(block.str(), "feature liga {\r\n sub f i by f_i;\r\n} liga;\r\n");

    // Only blanks before the first block: no prologue. A block never closed
    // runs to the end.
    OT_DATA open;
    ReadBlocks(open, " \n\nfeature liga {\n sub f i by f_i;\n");
    EXPECT_EQ(open.prologueText, "");
    EXPECT_EQ(TagsOf(open), (std::vector<std::string>{"liga"}));
}

TEST(FeatureBlocks, LineOfTheWholeFile)
{
    OT_DATA data;
    data.classText = "@a = [a b];\n";
    data.hasClassText = true;
    ReadBlocks(data, "feature liga {\nsub a by b;\n} liga;\nfeature kern {\r\npos a b 5;\r\n} kern;\r\n");
    // Lines 1 and 2: the class part and the line feed after it; 3 to 6 the
    // liga block and its line feed; 7 to 10 the kern block (CR LF ends one line).
    const struct
    {
        int32_t line, block, inBlock;
    } cases[] = {{1, -1, 1}, {2, -1, 2}, {3, 0, 1}, {5, 0, 3}, {6, 0, 4}, {7, 1, 1}, {9, 1, 3}, {10, 1, 4}};
    for (const auto& c : cases) {
        int32_t block = 99, inBlock = 99;
        ASSERT_EQ(data.FindFeatureLine(c.line, block, inBlock), 1) << c.line;
        EXPECT_EQ(block, c.block) << c.line;
        EXPECT_EQ(inBlock, c.inBlock) << c.line;
    }
    int32_t block = 0, inBlock = 0;
    EXPECT_EQ(data.FindFeatureLine(11, block, inBlock), 0);
    EXPECT_EQ(data.FindFeatureLine(0, block, inBlock), 0);
    // The whole file opens with the language systems, DFLT first; they count
    // with the class part.
    data.scripts.push_back(std::make_unique<OT_SCRIPT>(MakeTag("latn")));
    data.scripts.back()->defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("DFLT"));
    data.scripts.back()->languages.push_back(std::make_unique<OT_LANGUAGE>(MakeTag("TRK ")));
    data.scripts.push_back(std::make_unique<OT_SCRIPT>(MakeTag("DFLT")));
    data.scripts.back()->defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("DFLT"));
    std::ostringstream whole;
    data.WriteWholeFeatureFile(whole, 0);
    EXPECT_EQ(whole.str().substr(0, 79), "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK;\n@a");
    ASSERT_EQ(data.FindFeatureLine(4, block, inBlock), 1);
    EXPECT_EQ(block, -1);
    ASSERT_EQ(data.FindFeatureLine(6, block, inBlock), 1);
    EXPECT_EQ(block, 0);
    EXPECT_EQ(inBlock, 1);
}

TEST(FeatureBlocks, VertBlockCompilesAndApplies)
{
    const auto dir = TempDir();
    const auto font = dir / "vert.ttf", rebuilt = dir / "vert2.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " pairs " + Quote(font)), 0);
    LoadedLayout layout;
    LoadLayout(ReadFile(font), layout);
    // Glyphs 1 to 5: A B C D quotedblleft. A glyph to itself and 0xFFFF are left out.
    layout.data.WriteVertFeature(&layout.font, {{1, 2}, {3, 3}, {0xFFFF, 1}, {4, 5}});
    layout.data.WriteVertFeature(&layout.font, {{2, 1}}); // one "vert" block only
    ASSERT_EQ(layout.data.featureInfos.size(), 1u);
    const std::string text = layout.data.featureInfos[0]->name;
    EXPECT_EQ(text, "feature vert {\n # vertical substitutions\n    sub A by B;\n    sub D by quotedblleft;\n} vert;\n");
    std::string log;
    ASSERT_TRUE(CompileLayout(font, layout.font, "languagesystem DFLT dflt;\n" + text, rebuilt, log)) << log;
    std::string vertical, horizontal;
    ASSERT_EQ(RunCommand("hb-shape --no-positions --direction=ttb " + Quote(rebuilt) + " ABCD", &vertical), 0);
    ASSERT_EQ(RunCommand("hb-shape --no-positions " + Quote(rebuilt) + " ABCD", &horizontal), 0);
    EXPECT_EQ(vertical, "[B=0|B=1|C=2|quotedblleft=3]\n");
    EXPECT_EQ(horizontal, "[A=0|B=1|C=2|D=3]\n");
    std::filesystem::remove_all(dir);
}

TEST(FeatureBlocks, TagDescriptionsAreQuoted)
{
    ClearTagDescriptions();
    // Every field in double quotes; line ends between fields do not matter;
    // an unknown kind skips one field; nothing after "END" counts.
    std::istringstream in("\"SCRIPT\",\"Latin\",\"latn\",\n\"feature\", \"Standard Ligatures\",\n \"liga\",\n"
                          "\"OTHER\",\"LANGUAGE\",\"Turkish\",\"TRK \",\"END\",\"FEATURE\",\"after the end\",\"smcp\",");
    EXPECT_EQ(LoadTagDescriptions(in), 1);
    char buffer[64];
    EXPECT_EQ(FindTagDescription(MakeTag("latn"), kTagScript, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Latin");
    EXPECT_EQ(FindTagDescription(MakeTag("TRK "), kTagLanguage, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Turkish");
    EXPECT_EQ(FindTagDescription(MakeTag("latn"), kTagFeature, buffer, sizeof buffer), 0);
    EXPECT_EQ(FindTagDescription(MakeTag("smcp"), kTagFeature, buffer, sizeof buffer), 0);
    char small[6];
    EXPECT_EQ(FindTagDescription(MakeTag("liga"), kTagFeature, small, sizeof small), 1);
    EXPECT_EQ(std::string(small, strnlen(small, sizeof small)).substr(0, 5), "Stand");
    // The feature writer quotes them.
    OT_DATA data;
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->kind = OT_LOOKUP::kGSUB;
    lookup->type = 1;
    data.lookups.push_back(std::move(lookup));
    data.scripts.push_back(std::make_unique<OT_SCRIPT>(MakeTag("latn")));
    data.scripts[0]->defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("DFLT"));
    data.scripts[0]->defaultLanguage->script = 0;
    auto feature = std::make_unique<OT_FEATURE>(MakeTag("liga"));
    feature->lookupIndexes = {0};
    feature->languages = {data.scripts[0]->defaultLanguage.get()};
    data.features.push_back(std::move(feature));
    data.WriteFeatureFile(true);
    ClearTagDescriptions();
    ASSERT_EQ(data.featureInfos.size(), 1u);
    EXPECT_EQ(data.featureInfos[0]->name, "feature liga { # Standard Ligatures\n script latn; # Latin\n} liga;\n");
}

TEST(FeatureBlocks, TextHelpers)
{
    const struct
    {
        const char* text;
        const char* word;
        const char* out; // nullptr: nothing replaced
    } replace[] = {
        {"sub a by a.sc;", "a", "sub x by a.sc;"},
        {"@a = [a b];\n", "a", "@a = [x b];\n"},
        {"pos a-b 5;", "b", "pos a-x 5;"},
        {"sub aa by ba;", "a", nullptr},
        {"a", "a", "x"},
    };
    for (const auto& c : replace) {
        std::string out = "untouched";
        EXPECT_EQ(ReplaceWholeWord(c.text, c.word, "x", out), c.out != nullptr) << c.text;
        EXPECT_EQ(out, c.out ? c.out : "untouched") << c.text;
    }
    EXPECT_EQ(JoinLines("a\r\nb\n\nc", "|"), "a|b|c|");
    EXPECT_EQ(JoinLines("", "|"), "");
    EXPECT_EQ(FindToken("# liga\nfeature liga {", "liga", " \n{"), 15u);
    EXPECT_EQ(FindToken("ligature", "liga", " "), std::string::npos);
    OT_DATA data;
    data.classText = "@caps = [A B];\n";
    data.hasClassText = true;
    ReadBlocks(data, "feature smcp {\n sub @caps by [a b];\n} smcp;\n");
    EXPECT_EQ(data.ReplaceWordInTexts("@caps", "@upper"), 1);
    EXPECT_EQ(data.classText, "@upper = [A B];\n");
    EXPECT_EQ(data.featureInfos[0]->name, "feature smcp {\r\n sub @upper by [a b];\r\n} smcp;\r\n");
}

// A layout taken over by another writes the same feature file, and the
// one it came from is left empty; a copy keeps the blocks and class text.
TEST(FeatureBlocks, TakenAndCopiedLayoutsWriteTheSameFile)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    ASSERT_FALSE(bytes.empty());
    LoadedLayout layout;
    LoadLayout(bytes, layout);
    layout.data.NameClasses();
    layout.data.WriteFeatureFile(true);
    std::ostringstream original;
    layout.data.WriteWholeFeatureFile(original, 0);
    const size_t scripts = layout.data.scripts.size(), lookups = layout.data.lookups.size();
    ASSERT_GT(lookups, 10u);

    OT_DATA copy;
    copy.scripts.push_back(std::make_unique<OT_SCRIPT>(MakeTag("grek")));
    copy.AssignFrom(layout.data);
    EXPECT_TRUE(copy.scripts.empty());
    EXPECT_TRUE(copy.lookups.empty());
    ASSERT_EQ(copy.featureInfos.size(), layout.data.featureInfos.size());
    for (size_t i = 0; i < copy.featureInfos.size(); ++i) {
        EXPECT_EQ(copy.featureInfos[i]->tag, layout.data.featureInfos[i]->tag);
        EXPECT_EQ(copy.featureInfos[i]->name, layout.data.featureInfos[i]->name);
        EXPECT_EQ(copy.featureInfos[i]->note, layout.data.featureInfos[i]->note);
    }
    EXPECT_EQ(copy.classText, layout.data.classText);

    OT_DATA taken;
    taken.TakeFrom(layout.data, true);
    EXPECT_TRUE(layout.data.scripts.empty());
    EXPECT_TRUE(layout.data.features.empty());
    EXPECT_TRUE(layout.data.lookups.empty());
    EXPECT_TRUE(layout.data.featureInfos.empty());
    EXPECT_EQ(taken.scripts.size(), scripts);
    EXPECT_EQ(taken.lookups.size(), lookups);
    std::ostringstream again;
    taken.WriteWholeFeatureFile(again, 0);
    EXPECT_EQ(again.str(), original.str());
    // The blocks written anew from the taken lookups are the same too.
    taken.featureInfos.clear();
    taken.classText.clear();
    taken.hasClassText = false;
    taken.WriteFeatureFile(true);
    std::ostringstream rewritten;
    taken.WriteWholeFeatureFile(rewritten, 0);
    EXPECT_EQ(rewritten.str(), original.str());
}
