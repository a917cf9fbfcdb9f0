// Alignment zones from blue values, and the metric-file set of a Type 1
// font: exported beside it, found and applied back.
#include <gtest/gtest.h>
#include <unistd.h>

#include "outline/files/AfmFile.h"
#include "outline/files/BlueZones.h"
#include "outline/files/MetricFileSet.h"
#include "outline/font/METRICSFILE.h"
#include "tests/outline/files/Type1TestSupport.h"

using namespace t1test;

TEST(BuildZonesFromBlues, PairsBecomeNamedZones)
{
    // Blue values are read in pairs of lower and upper edge. The first pair, -15 and 0, becomes a
    // bottom zone placed at its upper edge: position 0, width 15. Later pairs become top zones
    // placed at their lower edge: 700 and 712 give position 700, width 12. Pairs of the other
    // blues are bottom zones as well, so -250 and -235 give position -235, width 15. Numbering
    // starts at 0 on each side.
    const struct
    {
        std::vector<int32_t> blues;
        std::vector<int32_t> others;
        std::vector<std::string> bottom; // "name position width"
        std::vector<std::string> top;
    } cases[] = {
        {{-15, 0, 500, 515, 700, 712}, {}, {"b: 0 0 15"}, {"t: 0 500 15", "t: 1 700 12"}},
        {{-15, 0, 500, 515, 700, 712}, {-250, -235}, {"b: 0 0 15", "b: 1 -235 15"}, {"t: 0 500 15", "t: 1 700 12"}},
        {{}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        FONT font(0);
        // An old zone is planted so that the rows show the lists being rebuilt rather than
        // appended to, even when there are no blues.
        font.tt.topZones.push_back(ZONE{1, 2, "old"});
        for (size_t i = 0; i < c.blues.size(); ++i)
            font.masterValues[0].Value(MASTERVALUES::kBlueValues, static_cast<int32_t>(i)) = c.blues[i];
        for (size_t i = 0; i < c.others.size(); ++i)
            font.masterValues[0].Value(MASTERVALUES::kOtherBlues, static_cast<int32_t>(i)) = c.others[i];
        // The number of blues in use is stored apart from the values, so the test sets both.
        font.info.blueCounts[MASTERVALUES::kBlueValues] = static_cast<int32_t>(c.blues.size());
        font.info.blueCounts[MASTERVALUES::kOtherBlues] = static_cast<int32_t>(c.others.size());
        BuildZonesFromBlues(&font);
        auto text = [](const std::vector<ZONE>& zones) {
            std::vector<std::string> out;
            for (const ZONE& z : zones)
                out.push_back(z.name + " " + std::to_string(z.position) + " " + std::to_string(z.width));
            return out;
        };
        EXPECT_EQ(text(font.tt.bottomZones), c.bottom);
        EXPECT_EQ(text(font.tt.topZones), c.top);
    }
}

TEST(MetricFileSet, ExportedBesideTheFontAndFoundAgain)
{
    LoadEncodingFiles();
    const auto dir = std::filesystem::temp_directory_path() / ("pm_metric_set_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto source = UrwFolder() / "NimbusRoman-Regular.t1";
    const auto font = ReadType1(source);
    ASSERT_TRUE(font);
    const auto base = dir / "Exported.t1";
    EXPECT_EQ(ExportMetricFiles(*font, base, 0, -1), -1) << "no kind asked";
    ASSERT_EQ(ExportMetricFiles(*font, base, kExportAfmInf | kExportPfm, -1), 0);
    for (const char* extension : {".afm", ".inf", ".pfm"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(base).replace_extension(extension))) << extension;
    // The AFM written from the font has the widths of URW's own AFM.
    METRICSFILE ours, urw;
    ASSERT_EQ(ReadAFM(ours, std::filesystem::path(base).replace_extension(".afm")), 0);
    ASSERT_EQ(ReadAFM(urw, UrwFolder() / "NimbusRoman-Regular.afm"), 0);
    // Counts the glyphs really compared. Names missing from the exported file are skipped, so
    // without the lower bound after the loop a lookup that failed every time would still pass.
    int32_t compared = 0;
    for (const CHARMETRIC& c : urw.characters) {
        int32_t at = -1;
        if (c.name == ".notdef" || !ours.FindCharMetric(c.name.c_str(), at))
            continue;
        EXPECT_EQ(ours.characters[static_cast<size_t>(at)].width, c.width) << c.name;
        ++compared;
    }
    EXPECT_GT(compared, 300);
    // The INF file names the font.
    std::ifstream inf(std::filesystem::path(base).replace_extension(".inf"), std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    const std::string infText((std::istreambuf_iterator<char>(inf)), std::istreambuf_iterator<char>());
    EXPECT_NE(infText.find("FontName (NimbusRoman-Regular)\r\n"), std::string::npos) << infText;
    EXPECT_NE(infText.find("WindowsLastChar 255\r\n"), std::string::npos);

    // A copy of the font beside URW's AFM takes its kerning.
    const auto copy = dir / "NimbusRoman-Regular.t1";
    std::filesystem::copy_file(source, copy);
    // The metric files already in the folder are named Exported, so they do not count as belonging
    // to this copy. The call has to come before the AFM is copied in.
    EXPECT_EQ(FindAndImportMetrics(*font, copy, 0), -1) << "no metrics beside it yet";
    // The AFM goes into a subfolder named pfm instead of next to the font, so the import succeeds
    // only if the search looks there too.
    std::filesystem::create_directories(dir / "pfm");
    std::filesystem::copy_file(UrwFolder() / "NimbusRoman-Regular.afm", dir / "pfm" / "NimbusRoman-Regular.afm");
    ASSERT_EQ(FindAndImportMetrics(*font, copy, 0), 0);
    int32_t pairs = 0;
    for (const CHARMETRIC& c : urw.characters)
        for (const CHARKERN& k : c.kerning) {
            // The right side of a pair is an index into the AFM's own character list, not into the
            // font, so it is turned into a name and looked up again among the font's glyphs.
            const std::string& right = urw.characters[static_cast<size_t>(k.right)].name;
            int32_t l = -1, r = -1;
            if (!font->FindGlyph(c.name.c_str(), l, 0) || !font->FindGlyph(right.c_str(), r, 0))
                continue;
            const GLYPH* g = font->GetGlyph(l);
            // Kerning is kept in the left glyph, keyed by the index of the right one. A negative
            // row means the pair is absent, and the assertion stops the test before such a row is
            // used to read a value.
            const int32_t row = g->FindKeyedValue(r);
            ASSERT_GE(row, 0) << c.name << " " << right;
            EXPECT_EQ(g->GetKeyedValue(row, 0, nullptr), k.amount) << c.name << " " << right;
            ++pairs;
        }
    // Guards against a run in which nearly all pairs were skipped because their glyphs were not
    // found.
    EXPECT_GT(pairs, 100);
    std::filesystem::remove_all(dir);
}
