// The layout written as a feature file: DejaVu Sans' file compiles with
// fontTools' feaLib back onto the font and shapes like the original under
// HarfBuzz; small layouts give the lines their rules call for.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"

using namespace ottest;

namespace {

// "languagesystem" lines for every script and language of the layout.
std::string LanguageSystems(const OT_DATA& data)
{
    std::string s = "languagesystem DFLT dflt;\n";
    for (const auto& script : data.scripts) {
        const std::string tag = TagToString(script->tag);
        if (tag == "DFLT")
            continue;
        s += "languagesystem " + tag + " dflt;\n";
        for (const auto& l : script->languages)
            s += "languagesystem " + tag + " " + TagToString(l->tag) + ";\n";
    }
    return s;
}

std::string Shape(const std::filesystem::path& font, const std::string& text, const std::string& features = "")
{
    std::string out;
    const std::string options = features.empty() ? "" : " --features=" + features;
    EXPECT_EQ(RunCommand("hb-shape --no-glyph-names" + options + " " + Quote(font) + " '" + text + "'", &out), 0)
        << "hb-shape (package libharfbuzz-bin) failed";
    return out;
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
    text << LanguageSystems(layout.data);
    layout.data.WriteWholeFeatureFile(text, 0);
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
