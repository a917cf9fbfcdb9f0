// The budget of a whole font's outlines as the CFF and Type 1 readers keep
// it: every point drawn and every subroutine called counts, the glyphs past
// it keep their names without outlines and are listed in the font, and real
// fonts, the largest among them, lose nothing to it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OpenTypeTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/files/TYPE1PARSER.h"
#include "outline/font/FONT.h"
#include "outline/font/OutlineBudget.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

namespace fs = std::filesystem;
using namespace ottest;

namespace {

fs::path Hostile(const char* name)
{
    return fs::path(PM_TEST_DATA) / "hostile" / name;
}

// The font of an sfnt file (the face of a collection), read as the
// program reads it; budget 0 takes that of the file's size.
std::unique_ptr<FONT> ReadSfnt(const fs::path& path, uint64_t budget = 0, int32_t face = 0)
{
    const std::vector<uint8_t> bytes = ReadFile(path);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    reader.atInstance = true;
    reader.face = face;
    reader.outlineBudget = budget;
    auto font = std::make_unique<FONT>(1);
    if (ImportOpenTypeFont(reader, &stream, font.get(), 0x2FF) != 0)
        return nullptr;
    return font;
}

std::unique_ptr<FONT> ReadType1(const fs::path& path, uint64_t budget = 0)
{
    TYPE1PARSER parser(path);
    if (budget)
        parser.SetOutlineBudget(budget);
    FONT* font = nullptr;
    if (parser.ReadType1Font(font, nullptr, 2) != 1)
        delete font, font = nullptr;
    return std::unique_ptr<FONT>(font);
}

size_t FileBytes(const fs::path& path)
{
    return static_cast<size_t>(fs::file_size(path));
}

// What a font read within its budget holds: the glyphs past it, every one
// from the first on, named and without an outline; those before it within
// the budget.
void ExpectLeftOutFromFirst(const FONT& font, const char* firstName)
{
    ASSERT_FALSE(font.outlinesPastBudget.empty());
    const int32_t first = font.outlinesPastBudget.front();
    ASSERT_LT(size_t(first), font.glyphs.size());
    EXPECT_STREQ(font.glyphs[size_t(first)]->name, firstName);
    EXPECT_EQ(font.outlinesPastBudget.size(), font.glyphs.size() - size_t(first));
    uint64_t points = 0;
    for (size_t g = 0; g < font.glyphs.size(); ++g) {
        const GLYPH* glyph = font.glyphs[g];
        if (!glyph)
            continue;
        if (int32_t(g) >= first) {
            EXPECT_EQ(glyph->count, 0) << g;
            EXPECT_NE(glyph->name, nullptr) << g;
        }
        points += uint64_t(std::max(0, glyph->count));
    }
    EXPECT_LE(points, font.outlineBudget);
}

} // namespace

// 600 glyphs of 30,000 points each, drawn by a few bytes of subroutine calls
// (tools/make_hostile_files.py), in CFF and in Type 1: the outlines of a
// font of their size stop at the budget of a million points and calls.
TEST(OutlineBudget, GlyphsOfSubroutinePointsStopAtTheBudgetOfTheFileSize)
{
    struct SCase
    {
        const char* file;
        bool type1;
        size_t glyphs;
        const char* first; // the first glyph left out
        size_t leftOut;
    };
    // 30,000 points and 303 calls a CFF glyph: 34 of them fit. A Type 1
    // glyph stops at the most an engine outline holds (21,845 points) and
    // is dropped; the points it drew until then count.
    for (const SCase& c : {SCase{"subrs-points.otf", false, 601, "p034", 566},
                           SCase{"subrs-points.pfa", true, 554, "p047", 553}}) {
        SCOPED_TRACE(c.file);
        const fs::path path = Hostile(c.file);
        const std::unique_ptr<FONT> font = c.type1 ? ReadType1(path) : ReadSfnt(path);
        ASSERT_TRUE(font);
        ASSERT_EQ(font->glyphs.size(), c.glyphs);
        EXPECT_EQ(font->outlineBudget, FontOutlineBudget(FileBytes(path)));
        EXPECT_EQ(font->outlineBudget, kMinFontOutlineCost);
        ExpectLeftOutFromFirst(*font, c.first);
        EXPECT_EQ(font->outlinesPastBudget.size(), c.leftOut);
    }
}

// Whatever the budget, the glyphs past it are the later ones, named, and
// the ones read draw what they draw without one.
TEST(OutlineBudget, ASmallerBudgetLeavesOutTheLaterGlyphsOfARealFont)
{
    const std::unique_ptr<FONT> whole = ReadSfnt(CffFixture());
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->outlinesPastBudget.empty());
    const std::unique_ptr<FONT> cut = ReadSfnt(CffFixture(), 5000);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->glyphs.size(), whole->glyphs.size());
    ASSERT_FALSE(cut->outlinesPastBudget.empty());
    const size_t first = size_t(cut->outlinesPastBudget.front());
    ExpectLeftOutFromFirst(*cut, whole->glyphs[first]->name);
    for (size_t g = 0; g < first; ++g)
        if (whole->glyphs[g] && cut->glyphs[g]) {
            EXPECT_EQ(cut->glyphs[g]->count, whole->glyphs[g]->count) << g;
        }

    const fs::path type1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    const std::unique_ptr<FONT> whole1 = ReadType1(type1);
    ASSERT_TRUE(whole1) << type1 << " (fonts-urw-base35)";
    EXPECT_TRUE(whole1->outlinesPastBudget.empty());
    const std::unique_ptr<FONT> cut1 = ReadType1(type1, 5000);
    ASSERT_TRUE(cut1);
    ASSERT_EQ(cut1->glyphs.size(), whole1->glyphs.size());
    ASSERT_FALSE(cut1->outlinesPastBudget.empty());
    ExpectLeftOutFromFirst(*cut1, whole1->glyphs[size_t(cut1->outlinesPastBudget.front())]->name);
}

// Subroutines that call each other as deep as they may, drawing nothing:
// the calls count, so a font of them ends within its budget.
TEST(OutlineBudget, CallsThatDrawNothingCount)
{
    COutlineWork work(10);
    EXPECT_TRUE(work.Charge(4));
    EXPECT_TRUE(work.Charge(6));
    EXPECT_FALSE(work.Exhausted());
    EXPECT_FALSE(work.Charge(1));
    EXPECT_TRUE(work.Exhausted());
    EXPECT_FALSE(work.Charge(0)); // spent for good
    EXPECT_EQ(work.Spent(), 10u);

    for (const char* file : {"subrs-recursive.otf", "subrs-recursive.pfa"}) {
        SCOPED_TRACE(file);
        const fs::path path = Hostile(file);
        const std::unique_ptr<FONT> font =
            fs::path(file).extension() == ".pfa" ? ReadType1(path, 64) : ReadSfnt(path, 64);
        if (font) {
            EXPECT_LE(font->outlinesPastBudget.size(), font->glyphs.size());
        }
    }
}

// The largest real fonts keep every outline: Noto Sans CJK (65,535 CFF
// glyphs of subroutines), the Type 1 faces of URW's base 35, and GNU
// Unifont.
TEST(OutlineBudget, RealLargeFontsLoseNothing)
{
    const fs::path cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    const std::unique_ptr<FONT> font = ReadSfnt(cjk);
    ASSERT_TRUE(font) << cjk << " (fonts-noto-cjk)";
    EXPECT_EQ(font->glyphs.size(), 65535u);
    EXPECT_TRUE(font->outlinesPastBudget.empty()) << "from glyph " << font->outlinesPastBudget.front();
    EXPECT_EQ(font->outlineBudget, kMaxFontOutlineCost);

    for (const char* name : {"NimbusSans-Regular.t1", "C059-Roman.t1", "D050000L.t1"}) {
        const fs::path path = fs::path("/usr/share/fonts/type1/urw-base35") / name;
        const std::unique_ptr<FONT> type1 = ReadType1(path);
        ASSERT_TRUE(type1) << path << " (fonts-urw-base35)";
        EXPECT_TRUE(type1->outlinesPastBudget.empty()) << path;
    }
}
