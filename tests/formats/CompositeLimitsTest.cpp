// What flattening each glyph of a TrueType font costs, from its glyph
// records alone: the points of every flattened outline of real fonts as
// fontTools counts them, the composites the limits cut and the glyphs past
// what one font's outlines may hold, from the font's tables as FreeType
// gives them and as the sfnt library reads them.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "formats/CTTReader.h"
#include "formats/CompositeLimits.h"
#include "formats/InstalledFontFace.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/postTABLE.h"
#include "tests/common/RunCommand.h"

namespace fs = std::filesystem;

namespace
{
const fs::path kHostile = fs::path(PM_TEST_DATA) / "hostile";

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The glyphs of the font's 'glyf' table as FreeType hands over its tables.
CGlyfBytes FromFreeType(const fs::path& path)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    CGlyfBytes out;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0)
    {
        const auto load = [face](FT_ULong tag) {
            FT_ULong length = 0;
            std::vector<uint8_t> bytes;
            if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0)
            {
                bytes.resize(length);
                FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length);
            }
            return bytes;
        };
        const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
        const std::vector<uint8_t> loca = load(TTAG_loca);
        out = CGlyfBytes(load(TTAG_glyf), loca, head && head->Index_To_Loc_Format != 0,
                         static_cast<uint32_t>(face->num_glyphs));
        FT_Done_Face(face);
    }
    if (library)
        FT_Done_FreeType(library);
    return out;
}

// Each glyph's flattened point count as fontTools gives it.
std::vector<uint32_t> FontToolsPoints(const fs::path& path)
{
    const std::string script = "from fontTools.ttLib import TTFont\n"
                               "import sys\n"
                               "f = TTFont(sys.argv[1])\n"
                               "g = f['glyf']\n"
                               "for n in f.getGlyphOrder():\n"
                               "    print(len(g[n].getCoordinates(g)[0]))\n";
    const fs::path file = fs::temp_directory_path() / "pm_composite_points.py";
    std::ofstream(file) << script;
    std::string out;
    EXPECT_EQ(pmtest::RunCommand("/usr/bin/python3 '" + file.string() + "' '" + path.string() + "'", &out), 0)
        << "fontTools (python3-fonttools) failed";
    fs::remove(file);
    std::vector<uint32_t> points;
    size_t at = 0;
    for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        points.push_back(static_cast<uint32_t>(std::stoul(out.substr(at, end - at))));
    return points;
}

// The names of the glyphs a font read by the sfnt library leaves out, by reason.
std::map<EOutlineLeftOut, std::set<std::string>> LeftOutByName(const fs::path& path)
{
    const std::string bytes = ReadBytes(path);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    CTTReader reader(&stream);
    std::map<EOutlineLeftOut, std::set<std::string>> out;
    if (!reader.HasFont())
        return out;
    const COutlineAccount account(MeasureGlyphFlattening(CGlyfBytes(*reader.GetFont())),
                                  FontOutlineBudget(bytes.size()));
    const postTABLE* post = reader.GetFont()->GetPost();
    for (uint32_t g = 0; g < reader.GetFont()->GetGlyphCount(); ++g)
        if (account.IsLeftOut(g))
        {
            const std::string name = post ? post->GetGlyphName(static_cast<int32_t>(g)) : std::string();
            out[account.Reason(g)].insert(name.empty() ? std::to_string(g) : name);
        }
    return out;
}
} // namespace

// The points of every glyph's flattened outline, composites with their
// components, are fontTools' counts, in real fonts read both ways, and
// nothing of them is left out.
TEST(CompositeLimits, EveryGlyphsPointsAreFontToolsCountsAndRealFontsLoseNothing)
{
    for (const char* font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"})
    {
        SCOPED_TRACE(font);
        ASSERT_TRUE(fs::exists(font)) << "its font package is not installed";
        const std::vector<uint32_t> expected = FontToolsPoints(font);
        const std::vector<SGlyphFlattening> measured = MeasureGlyphFlattening(FromFreeType(font));
        ASSERT_EQ(measured.size(), expected.size());
        uint64_t composites = 0;
        for (size_t g = 0; g < measured.size(); ++g)
        {
            EXPECT_EQ(measured[g].points, expected[g]) << "glyph " << g;
            EXPECT_FALSE(measured[g].cut) << "glyph " << g;
            composites += measured[g].visits > 1;
        }
        EXPECT_GT(composites, 100u) << "the font's accented letters are composites";
        const std::string bytes = ReadBytes(font);
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        CTTReader reader(&stream);
        ASSERT_TRUE(reader.HasFont());
        const std::vector<SGlyphFlattening> read = MeasureGlyphFlattening(CGlyfBytes(*reader.GetFont()));
        ASSERT_EQ(read.size(), measured.size());
        for (size_t g = 0; g < read.size(); ++g)
            EXPECT_EQ(read[g].Cost(), measured[g].Cost()) << "glyph " << g;
        EXPECT_EQ(reader.DescribeOutlinesLeftOut(), "");
    }
}

// The hostile fonts: composites past the limits (nested too deeply, too
// many, cycles, and a lattice whose paths are not walked one by one), one
// over an empty glyph that holds no point at all, glyphs of more points
// than an outline holds, and the glyphs past the font's budget.
TEST(CompositeLimits, HostileFontsLoseWhatCostsWithoutBound)
{
    using Reasons = std::map<EOutlineLeftOut, std::set<std::string>>;
    const auto names = [](const char* prefix, int first, int last) {
        std::set<std::string> out;
        for (int i = first; i <= last; ++i)
            out.insert(prefix + std::to_string(i));
        return out;
    };
    std::set<std::string> past;
    for (int g = 35; g < 2002; ++g)
        past.insert(std::to_string(g));
    const struct
    {
        const char* file;
        Reasons reasons;
    } cases[] = {
        {"composite-self.ttf", {{EOutlineLeftOut::kCut, {"A", "B", "C"}}}},
        {"composite-limits.ttf",
         {{EOutlineLeftOut::kCut, {"A", "W", "D1", "D2", "D3", "D4", "D5", "D6", "D7"}}}},
        // L1 reaches 2^39 paths; L25 to L30 gather 3 x 2^10 points and more
        // from 2^11 components and more.
        {"composite-lattice.ttf", {{EOutlineLeftOut::kCut, names("L", 1, 30)}}},
        // 16^7 paths to an empty glyph: L4 and above pass 65536 components.
        {"lattice-empty.ttf", {{EOutlineLeftOut::kCut, names("L", 1, 4)}}},
        // "big" of 30,000 points and 2,000 glyphs of one component of it:
        // 33 of them fit beside it in the budget of a file of 130 KB, the
        // least budget of a million points (no names: by id).
        {"components-2k.ttf", {{EOutlineLeftOut::kPastFontBudget, past}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(LeftOutByName(kHostile / c.file), c.reasons);
    }

    // The lattice over an empty glyph holds no point, and its costs are its
    // component references, found without walking each path.
    const std::vector<SGlyphFlattening> lattice = MeasureGlyphFlattening(FromFreeType(kHostile / "lattice-empty.ttf"));
    ASSERT_EQ(lattice.size(), 9u);
    EXPECT_EQ(lattice[8].visits, 17u);   // L7: itself and 16 of the empty glyph
    EXPECT_EQ(lattice[7].visits, 273u);  // L6
    EXPECT_EQ(lattice[6].visits, 4369u); // L5
    EXPECT_EQ(lattice[5].visits, kMaxComponentVisits + 1) << "L4's 69905, counted up to past the limit";
    EXPECT_EQ(lattice[0].points, 3u);
    for (size_t g = 1; g < lattice.size(); ++g)
        EXPECT_EQ(lattice[g].points, 0u) << g;
}

// The account of a font without a plan (its outlines met as they are read):
// a glyph without points costs nothing, the glyph that would pass the
// budget and every later one that holds an outline are left out, and the
// warning names the first.
TEST(CompositeLimits, AnAccountWithoutAPlanLeavesOutFromTheGlyphPastTheBudget)
{
    COutlineAccount account;
    const uint64_t quarter = kMaxFontOutlineCost / 4;
    EXPECT_TRUE(account.Take(0, 0));
    EXPECT_TRUE(account.Take(1, quarter));
    EXPECT_TRUE(account.Take(2, 2 * quarter));
    EXPECT_FALSE(account.Take(3, quarter + 1));
    EXPECT_TRUE(account.Take(4, 0)) << "a glyph without points loses nothing";
    EXPECT_FALSE(account.Take(5, 1));
    EXPECT_FALSE(account.IsLeftOut(2));
    EXPECT_TRUE(account.IsLeftOut(3));
    EXPECT_TRUE(account.IsLeftOut(5));
    EXPECT_EQ(account.Count(EOutlineLeftOut::kPastFontBudget), 2u);
    EXPECT_EQ(account.Describe([](uint32_t g) { return g == 3 ? std::string("three") : std::string(); }),
              "The outlines of 2 glyphs, from three on, were left out: with them the font's outlines would hold "
              "more than the 16777216 points and components that a font of its size may hold.");
}

// A font's budget: a million points whatever its size, eight a byte of its
// file past that, and never more than what the largest fonts hold.
TEST(CompositeLimits, TheBudgetFollowsTheFileSize)
{
    const struct
    {
        uint64_t bytes;
        uint64_t budget;
    } cases[] = {
        {0, kMinFontOutlineCost},
        {130628, kMinFontOutlineCost},
        {kMinFontOutlineCost / 8 + 1, kMinFontOutlineCost + 8},
        {1000000, 8000000},
        {kMaxFontOutlineCost / 8, kMaxFontOutlineCost},
        {kMaxFontOutlineCost, kMaxFontOutlineCost},
        {UINT64_MAX, kMaxFontOutlineCost},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontOutlineBudget(c.bytes), c.budget) << c.bytes;
    // The fonts of the most points and of the most composites a byte keep
    // every outline (fonts-wqy-microhei: 2.9 million points in 4.9 MB).
    for (const auto& [file, face] : {std::pair<const char*, int32_t>{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
                                     {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 1},
                                     {"/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf", 0}})
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::exists(file)) << "its font package is not installed";
        const CFreeTypeFace opened(file, face);
        ASSERT_TRUE(opened.Get());
        const std::optional<COutlineAccount> plan = PlanFaceOutlines(opened.Get(), int32_t(opened.Get()->num_glyphs));
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->Describe(nullptr), "");
    }
    COutlineAccount account(kMinFontOutlineCost);
    EXPECT_TRUE(account.Take(0, kMinFontOutlineCost - 1));
    EXPECT_TRUE(account.Take(1, 1));
    EXPECT_FALSE(account.Take(2, 1));
    EXPECT_EQ(account.Budget(), kMinFontOutlineCost);
}
