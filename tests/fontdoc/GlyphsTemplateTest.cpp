// The cell layouts of the arrangement modes, on installed X11 fonts (read by
// the PCF converter; pcf2bdf's reading of the same file and the data folder's
// code pages, encodings and ranges give the expected cells) and on fonts
// built glyph by glyph for the edge cases.
#include "fontdoc/CGlyphsTemplate.h"

#include <algorithm>
#include <functional>
#include <set>

#include "bmpfont/CCodePage.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "core/Errors.h"
#include "tests/fontdoc/FontIndexTestSupport.h"

using namespace fontindex_test;

namespace
{
// The reference glyph (file order) with a BDF code, -1 when none.
int32_t GlyphWithEncoding(const SXFont& x, int32_t code)
{
    // The scan stops at the first match, so when two glyphs share a code the one with the lower
    // file index is the expected one. Tests that read a code page check for 0xFFFF before they
    // call this.
    for (size_t i = 0; i < x.reference.size(); ++i)
        if (x.reference[i].encoding == code)
            return static_cast<int32_t>(i);
    return -1;
}

// Compares the whole name byte by byte and returns the lowest index. That agrees with the rule for
// encodings checked further down, where the first of two glyphs named "A" takes the cell.
int32_t GlyphNamed(const SXFont& x, const std::string& name)
{
    for (size_t i = 0; i < x.reference.size(); ++i)
        if (x.reference[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

// Takes the half-open run from..to and drops the slots: 256 and 260 give the four cells 256 to
// 259, and equal bounds give an empty list. The upper bound must not pass the cell count.
std::vector<int32_t> Glyphs(const GlyphIndexesArrayEx& cells, int32_t from, int32_t to)
{
    std::vector<int32_t> v;
    for (int32_t i = from; i < to; ++i)
        v.push_back(cells[i].glyph);
    return v;
}

// The glyphs whose code is not in the set, in code order (every glyph of a
// Latin-1 X font has one code: its BDF encoding).
std::vector<int32_t> UnplacedByCode(const SXFont& x, const std::set<int32_t>& placedCodes)
{
    // The code is the first member of the pair, so the plain sort orders by code and falls back to
    // the glyph index when codes are equal.
    std::vector<std::pair<int32_t, int32_t>> v;
    for (size_t i = 0; i < x.reference.size(); ++i)
        if (!placedCodes.count(x.reference[i].encoding))
            v.push_back({x.reference[i].encoding, static_cast<int32_t>(i)});
    std::sort(v.begin(), v.end());
    std::vector<int32_t> glyphs;
    for (auto& p : v)
        glyphs.push_back(p.second);
    return glyphs;
}

// The font is static and shared by the whole suite, while mCells is new for each test because
// gtest builds a fixture object per test. Templates get a pointer to mCells and write into it, so
// when a test makes several templates the cells belong to the one built last.
class GlyphsTemplate : public CataloguesSuite
{
protected:
    void SetUp() override
    {
        // One attempt serves the suite: a loaded font or a recorded skip reason both prevent a
        // second load, so a font that is not installed costs one lookup rather than one per test.
        if (!sLatin1.font && sLatin1.skip.empty())
            sLatin1 = LoadXFont("6x13-ISO8859-1.pcf.gz");
    }
    static void TearDownTestSuite()
    {
        // This static function hides the one of the base class, which therefore has to be called
        // by hand. The reset clears the skip text along with the font, so the sorting suite, which
        // inherits this fixture, makes its own attempt.
        sLatin1 = SXFont{};
        CataloguesSuite::TearDownTestSuite();
    }
    // 6x13-ISO8859-1: 223 glyphs, each with its BDF code as its only code point.
    static SXFont& Latin1()
    {
        // Throws instead of handing out an entry whose font pointer is null. Tests run
        // REQUIRE_LATIN1 first, so this is reached only if that check was left out.
        if (!sLatin1.font)
            throw std::runtime_error("the X11 font is not available: " + sLatin1.skip);
        return sLatin1;
    }
    bool HaveLatin1() const { return sLatin1.font != nullptr; }

    static inline SXFont sLatin1;
    GlyphIndexesArrayEx mCells;
};

// Has to be a macro: GTEST_FAIL returns from the function it stands in, and inside a helper it
// would leave the helper while the test went on with a null font. The do/while wrapper makes it a
// single statement that needs its semicolon.
#define REQUIRE_LATIN1()                                                                                           \
    do {                                                                                                           \
        if (!HaveLatin1())                                                                                         \
            GTEST_FAIL() << sLatin1.skip;                                                                          \
    } while (false)

// The later tests use an index into the reference list as a glyph index. That holds only while
// both readings agree in count and order, which is checked here glyph by glyph, and while each
// glyph has exactly one code point.
TEST_F(GlyphsTemplate, TheRealFontReadsAsPcf2bdfReadsIt)
{
    REQUIRE_LATIN1();
    SXFont& x = Latin1();
    ASSERT_EQ(x.font->GetGlyphCount(), static_cast<int32_t>(x.reference.size()));
    for (int32_t i = 0; i < x.font->GetGlyphCount(); ++i) {
        const CGlyph* g = x.font->GetGlyph(i);
        ASSERT_STREQ(g->GetRawName(), x.reference[i].name.c_str()) << i;
        ASSERT_EQ(g->GetUnicodeCount(), 1) << i;
        ASSERT_EQ(g->GetUnicodeAt(0), x.reference[i].encoding) << i;
    }
}

// This mode has no fixed cells, hence a template count of 0 and no source name. Cell i simply
// holds glyph i at slot 0, and its code and name are taken from that glyph.
TEST_F(GlyphsTemplate, GlyphIndexOrderIsTheGlyphOrder)
{
    REQUIRE_LATIN1();
    SXFont& x = Latin1();
    CCodeTemplate t(&mCells);
    t.Build(x.font.get());
    ASSERT_EQ(mCells.GetCount(), x.font->GetGlyphCount());
    EXPECT_EQ(t.GetTemplateCount(), 0);
    EXPECT_EQ(t.GetKind(), kTemplateKindGlyphNumber);
    EXPECT_EQ(t.GetSource(), nullptr);
    for (int32_t i = 0; i < mCells.GetCount(); ++i) {
        EXPECT_EQ(mCells[i], (GlyphIndexEx{i, 0}));
        EXPECT_EQ(t.GetCode(i), x.reference[i].encoding);
        EXPECT_EQ(t.GetName(i), x.reference[i].name);
    }
    // Indexes outside the cells are answered, not rejected: 0xFFFF stands for no code and an empty
    // string for no name.
    EXPECT_EQ(t.GetCode(-1), 0xFFFF);
    EXPECT_EQ(t.GetName(100000), "");
}

// The layout has two parts: cells 0 to 255 belong to the page's codes whether or not a glyph fills
// them, and from cell 256 on come the glyphs that found no place, in ascending code order. Both
// parts are computed again here from the page and the reference reading.
TEST_F(GlyphsTemplate, CodePageCellsHoldTheGlyphsOfThePageCodes)
{
    REQUIRE_LATIN1();
    SXFont& x = Latin1();
    // Latin 1 places every glyph; Cyrillic leaves the Latin-1 letters out;
    // Windows 1252 has no glyph for the euro sign at 0x80.
    for (const char* name : {"ISO 8859-1 Latin 1 (Western European)", "MS Windows 1251 Cyrillic",
                             "MS Windows 1252 Latin 1", "MacOS Roman"}) {
        SCOPED_TRACE(name);
        const int32_t index = CodePage(name);
        const CCodePage* page = Catalogues().codePages.GetCodePage(index);
        CCodepageTemplate t(index, &mCells);
        t.Build(x.font.get());
        EXPECT_STREQ(t.GetSource(), name);
        EXPECT_EQ(t.GetKind(), kTemplateKindCodePoint);
        ASSERT_EQ(t.GetTemplateCount(), 256);
        std::set<int32_t> placedCodes;
        int32_t placed = 0;
        for (int32_t c = 0; c < 256; ++c) {
            const uint16_t u = page->CodeToUnicode(c);
            ASSERT_EQ(t.GetCode(c), u) << c;
            ASSERT_EQ(t.GetName(c), u == 0xFFFF ? std::string() : StandardGlyphName(u)) << c;
            // A page code without a character maps to 0xFFFF, and its cell must stay empty. It
            // must not be looked up as if 0xFFFF were a code of the font.
            const int32_t expected = u == 0xFFFF ? -1 : GlyphWithEncoding(x, u);
            ASSERT_EQ(mCells[c].glyph, expected) << c;
            // The slot is the position of the code within its glyph. With one code per glyph it is
            // 0, and empty cells carry 0 as well.
            ASSERT_EQ(mCells[c].slot, 0) << c;
            if (expected >= 0)
                ++placed, placedCodes.insert(u);
        }
        EXPECT_EQ(t.GetPlacedCount(), placed);
        EXPECT_EQ(Glyphs(mCells, 256, mCells.GetCount()), UnplacedByCode(x, placedCodes));
        // Cell 256 has no code whether it holds an appended glyph or does not exist at all,
        // because codes here come from the page and not from the glyph in the cell.
        EXPECT_EQ(t.GetCode(256), 0xFFFF);
        EXPECT_EQ(t.GetCode(-1), 0xFFFF);
    }
    const CCodePage* cyrillic = Catalogues().codePages.GetCodePage(CodePage("MS Windows 1251 Cyrillic"));
    EXPECT_EQ(cyrillic->CodeToUnicode(0xC0), 0x0410);
    CCodepageTemplate t(CodePage("MS Windows 1251 Cyrillic"), &mCells);
    t.Build(x.font.get());
    // The cell for U+0410 is empty in a Latin-1 font, yet it keeps its code and name, since both
    // describe the position in the page.
    EXPECT_EQ(mCells[0xC0].glyph, -1);
    EXPECT_EQ(t.GetName(0xC0), "uni0410"); // U+0410 has no name in the AGL for new fonts
    EXPECT_EQ(t.GetCellsOfGlyph(0), 1);
}

// A code page number outside the list falls back to page 0. Encodings and ranges differ: they
// throw for such numbers, as BadSourcesThrowNilPointer checks.
TEST_F(GlyphsTemplate, CodePageOutsideTheListIsTheDefaultPage)
{
    const CCodePage* fallback = Catalogues().codePages.GetCodePage(0);
    ASSERT_NE(fallback, nullptr);
    for (int32_t id : {0, -5, 100000}) {
        CCodepageTemplate t(id, &mCells);
        EXPECT_STREQ(t.GetSource(), fallback->Name()) << id;
    }
}

TEST_F(GlyphsTemplate, EncodingCellsHoldTheGlyphsNamedByTheEncoding)
{
    REQUIRE_LATIN1();
    SXFont& x = Latin1();
    struct Case
    {
        const char* name;
        const char* file;
    } cases[] = {{"Adobe ISO Latin 1 Encoding", "Adobe/isolatin1.enc"},
                 {"Adobe Standard Encoding", "Adobe/standard.enc"},
                 {"Windows Cyrillic (1251)", "Windows/win1251.enc"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::map<int32_t, std::string> names = ReadEncodingFile(RepoData() / "encoding" / k.file);
        ASSERT_FALSE(names.empty());
        // The fixed part reaches up to the highest code the file names, so an encoding whose last
        // entry is 255 has 256 cells. Codes skipped in between still get a cell, with an empty
        // name and no glyph.
        const int32_t size = names.rbegin()->first + 1;
        CEncodingTemplate t(Encoding(k.name), &mCells);
        t.Build(x.font.get());
        EXPECT_STREQ(t.GetSource(), k.name);
        EXPECT_EQ(t.GetKind(), kTemplateKindName);
        ASSERT_EQ(t.GetTemplateCount(), size);
        // A set, because an encoding may list one name at several codes. The glyph then shows in
        // several cells but counts once as placed.
        std::set<int32_t> placedGlyphs;
        for (int32_t s = 0; s < size; ++s) {
            auto it = names.find(s);
            const std::string name = it == names.end() ? std::string() : it->second;
            ASSERT_EQ(t.GetName(s), name) << s;
            const uint32_t u = UnicodeOfGlyphName(name.c_str(), true);
            // Cell codes are 16 bits wide with 0xFFFF reserved for none, so a name that yields no
            // code or one beyond that limit must read as 0xFFFF.
            ASSERT_EQ(t.GetCode(s), u < 0xFFFF ? u : 0xFFFF) << s;
            // The match is by glyph name and never by code. A position without a name stays empty
            // even if the font has glyphs without names.
            const int32_t expected = name.empty() ? -1 : GlyphNamed(x, name);
            ASSERT_EQ(mCells[s].glyph, expected) << s << " " << name;
            if (expected >= 0)
                placedGlyphs.insert(expected);
        }
        // The rest in code order: glyphs of a Latin-1 font have one code each.
        std::set<int32_t> placedCodes;
        // Turns glyph indexes back into codes so that UnplacedByCode, which filters by code, can
        // work out the tail for this mode too.
        for (int32_t g : placedGlyphs)
            placedCodes.insert(x.reference[g].encoding);
        EXPECT_EQ(Glyphs(mCells, size, mCells.GetCount()), UnplacedByCode(x, placedCodes));
    }
}

TEST_F(GlyphsTemplate, UnicodeRangeCellsHoldTheGlyphsOfTheRangeCodes)
{
    REQUIRE_LATIN1();
    SXFont& x = Latin1();
    // The space at the start of " Capital letters" is part of the catalogue's name: the range is
    // looked up with it, and GetSource must return it unchanged.
    for (const char* name : {"Latin-1 Supplement", "Basic Latin", " Capital letters", "Cyrillic"}) {
        SCOPED_TRACE(name);
        const int32_t index = Range(name);
        const CUnicodeRange* range = Catalogues().ranges.Find(index, false);
        CUnicodeRangeTemplate t(index, &mCells);
        t.Build(x.font.get());
        EXPECT_STREQ(t.GetSource(), name);
        // Both ends belong to the range, hence the + 1. Basic Latin comes to 128 cells this way,
        // the number the empty font test expects.
        const int32_t size = range->last - range->first + 1;
        ASSERT_EQ(t.GetTemplateCount(), size);
        std::set<int32_t> placedCodes;
        for (int32_t s = 0; s < size; ++s) {
            const int32_t code = range->first + s;
            ASSERT_EQ(t.GetCode(s), code);
            ASSERT_EQ(t.GetName(s), StandardGlyphName(static_cast<uint16_t>(code)));
            // Cell s stands for the code first + s, so an absent glyph leaves a hole at its own
            // place and the codes after it do not move up.
            ASSERT_EQ(mCells[s].glyph, GlyphWithEncoding(x, code)) << s;
            if (mCells[s].glyph >= 0)
                placedCodes.insert(code);
        }
        EXPECT_EQ(t.GetPlacedCount(), static_cast<int32_t>(placedCodes.size()));
        EXPECT_EQ(Glyphs(mCells, size, mCells.GetCount()), UnplacedByCode(x, placedCodes));
        // The first index past the fixed part has no range code, even when an unplaced glyph sits
        // in that cell.
        EXPECT_EQ(t.GetCode(size), 0xFFFF);
    }
}

TEST_F(GlyphsTemplate, RangesLargerThan256CodesGiveThatManyCells)
{
    const CUnicodeRangeArray& ranges = Catalogues().ranges;
    int32_t index = 0;
    // Range numbers start at 1, which leaves 0 free to mean that none was found yet. The loop ends
    // at the first range of more than 1000 codes.
    for (int32_t i = 1; i <= ranges.GetCount() && !index; ++i)
        if (ranges.Find(i, false)->last - ranges.Find(i, false)->first + 1 > 1000)
            index = i;
    ASSERT_GT(index, 0);
    const CUnicodeRange* range = ranges.Find(index, false);
    // The first glyph's code lies 700 past the start of the range, so it must land in cell 700,
    // well beyond a byte's reach. The second, U+0041, has to lie outside the range so that it is
    // appended at cell size, giving size + 1 cells.
    auto font = BuildFont({{"a", {static_cast<uint16_t>(range->first + 700)}}, {"b", {0x41}}});
    CUnicodeRangeTemplate t(index, &mCells);
    t.Build(font.get());
    const int32_t size = range->last - range->first + 1;
    ASSERT_EQ(mCells.GetCount(), size + 1);
    EXPECT_EQ(t.GetTemplateCount(), size);
    EXPECT_EQ(mCells[700], (GlyphIndexEx{0, 0}));
    EXPECT_EQ(mCells[size], (GlyphIndexEx{1, 0}));
    EXPECT_EQ(t.GetPlacedCount(), 1);
}

TEST_F(GlyphsTemplate, GlyphsWithoutCodePointsFollowTheEmptyCodePageInGlyphOrder)
{
    // The names run c, a, b and the last glyph has none, so the expected tail 0, 1, 2, 3 shows
    // that glyphs without codes keep glyph order and are not sorted by name.
    auto font = BuildFont({{"c"}, {"a"}, {"b"}, {nullptr}});
    CCodepageTemplate t(CodePage("ISO 8859-1 Latin 1 (Western European)"), &mCells);
    t.Build(font.get());
    ASSERT_EQ(mCells.GetCount(), 256 + 4);
    for (int32_t c = 0; c < 256; ++c)
        ASSERT_EQ(mCells[c].glyph, -1);
    EXPECT_EQ(Glyphs(mCells, 256, 260), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(t.GetPlacedCount(), 0);
}

TEST_F(GlyphsTemplate, AGlyphOfThreeCodesGetsOneFixedAndTwoAppendedCellsInCodeOrder)
{
    // Codes ascend in the glyph: U+0041 at position 0, U+0391 at 1, U+0410 at 2.
    auto font = BuildFont({{"z", {0x5A}}, {"A", {0x0410, 0x0041, 0x0391}}, {"x", {0x3A9}}, {"none"}});
    for (const char* page : {"ISO 8859-1 Latin 1 (Western European)", "MS Windows 1251 Cyrillic"}) {
        SCOPED_TRACE(page);
        CCodepageTemplate t(CodePage(page), &mCells);
        t.Build(font.get());
        // A glyph needs one cell per code, and still one when it has no codes, as glyph 3 shows.
        // An index beyond the font, such as 99, is also answered with 1.
        EXPECT_EQ(t.GetCellsOfGlyph(1), 3);
        EXPECT_EQ(t.GetCellsOfGlyph(3), 1);
        EXPECT_EQ(t.GetCellsOfGlyph(99), 1);
        std::vector<GlyphIndexEx> tail(mCells.Data() + 256, mCells.Data() + mCells.GetCount());
        if (std::string(page).rfind("ISO", 0) == 0) {
            EXPECT_EQ(mCells[0x41], (GlyphIndexEx{1, 0}));
            EXPECT_EQ(mCells[0x5A], (GlyphIndexEx{0, 0}));
            // Glyph 3 has no code and leads the tail. The rest follows by code: U+0391 is slot 1
            // of glyph 1, U+03A9 belongs to glyph 2, and U+0410 is slot 2 of glyph 1. So one
            // glyph's cells can be split by another's.
            EXPECT_EQ(tail, (std::vector<GlyphIndexEx>{{3, 0}, {1, 1}, {2, 0}, {1, 2}}));
        } else {
            // The Cyrillic page has U+0410 at 0xC0, so slot 2 of glyph 1 moves from the tail to a
            // fixed cell. Only U+0391 and U+03A9 remain behind glyph 3.
            EXPECT_EQ(mCells[0xC0], (GlyphIndexEx{1, 2}));
            EXPECT_EQ(mCells[0x41], (GlyphIndexEx{1, 0}));
            EXPECT_EQ(tail, (std::vector<GlyphIndexEx>{{3, 0}, {1, 1}, {2, 0}}));
        }
    }
}

TEST_F(GlyphsTemplate, DuplicateCodesAndNamesPlaceOneGlyphAndListTheOther)
{
    auto font = BuildFont({{"A", {0x41}}, {"A", {0x41}}, {"B", {0x42}}});
    CCodepageTemplate codes(CodePage("ISO 8859-1 Latin 1 (Western European)"), &mCells);
    codes.Build(font.get());
    ASSERT_EQ(mCells.GetCount(), 257);
    // Which of the two equal glyphs gets the code's cell is left open here. The rule under test is
    // that the other one is appended, so that neither vanishes from the layout.
    const int32_t placedA = mCells[0x41].glyph;
    ASSERT_TRUE(placedA == 0 || placedA == 1);
    EXPECT_EQ(mCells[256], (GlyphIndexEx{1 - placedA, 0}));

    CEncodingTemplate names(Encoding("Adobe Standard Encoding"), &mCells);
    names.Build(font.get());
    // By name the outcome is definite: the lower index, glyph 0, takes the cell of "A", and glyph
    // 1 becomes the single cell after the fixed part.
    EXPECT_EQ(mCells[0x41].glyph, 0);
    EXPECT_EQ(mCells[0x42].glyph, 2);
    EXPECT_EQ(mCells[mCells.GetCount() - 1], (GlyphIndexEx{1, 0}));
    EXPECT_EQ(mCells.GetCount(), names.GetTemplateCount() + 1);
}

TEST_F(GlyphsTemplate, EveryCodePositionOfEveryGlyphHasExactlyOneCell)
{
    // The font mixes the cases that could lose or repeat a cell: several codes with only some of
    // them in the page, no codes at all, a code just below the 0xFFFF mark, and four codes that
    // follow one another.
    auto font = BuildFont({{"a", {0x61, 0x430, 0x3B1}},
                           {"b", {}},
                           {"c", {0x63}},
                           {"d", {0xE4, 0x1E9E}},
                           {"e", {0xFFFE}},
                           {"f", {0x2000, 0x2001, 0x2002, 0x2003}}});
    for (int32_t mode = 0; mode < 3; ++mode) {
        std::unique_ptr<CGlyphsTemplate> t;
        if (mode == 0)
            t = std::make_unique<CCodepageTemplate>(CodePage("MS Windows 1252 Latin 1"), &mCells);
        else if (mode == 1)
            t = std::make_unique<CUnicodeRangeTemplate>(Range("Latin-1 Supplement"), &mCells);
        else
            t = std::make_unique<CEncodingTemplate>(Encoding("Windows Latin 1 (1252)"), &mCells);
        t->Build(font.get());
        // A multiset keeps repeats, so a glyph and slot pair that appears in two cells fails the
        // comparison just like one that is missing.
        std::multiset<std::pair<int32_t, int32_t>> seen;
        for (int32_t i = 0; i < mCells.GetCount(); ++i)
            if (mCells[i].glyph >= 0)
                seen.insert({mCells[i].glyph, mCells[i].slot});
        std::multiset<std::pair<int32_t, int32_t>> expected;
        // The expected pairs run from slot 0 to GetCellsOfGlyph - 1 for each glyph. This ties the
        // number the template reports to the cells it really wrote.
        for (int32_t g = 0; g < font->GetGlyphCount(); ++g)
            for (int32_t j = 0; j < t->GetCellsOfGlyph(g); ++j)
                expected.insert({g, j});
        EXPECT_EQ(seen, expected) << mode;
    }
}

TEST_F(GlyphsTemplate, AnEmptyFontGivesOnlyTheEmptyLayout)
{
    CBmpFont font;
    CCodepageTemplate page(CodePage("MS Windows 1252 Latin 1"), &mCells);
    // A font without glyphs still gets the fixed cells of a page or a range, all of them empty.
    // Glyph order and sorting have no fixed cells, so they end with none.
    page.Build(&font);
    EXPECT_EQ(mCells.GetCount(), 256);
    EXPECT_EQ(page.GetPlacedCount(), 0);
    CCodeTemplate codes(&mCells);
    codes.Build(&font);
    EXPECT_EQ(mCells.GetCount(), 0);
    CSortTemplate sorted(kSortByName, &mCells);
    sorted.Build(&font);
    EXPECT_EQ(mCells.GetCount(), 0);
    CUnicodeRangeTemplate range(Range("Basic Latin"), &mCells);
    range.Build(&font);
    EXPECT_EQ(mCells.GetCount(), 128);
    // A null font is different from an empty one: the cells of the previous Build are removed, the
    // fixed ones included. GetCellsOfGlyph still answers 1 afterwards.
    range.Build(nullptr);
    EXPECT_EQ(mCells.GetCount(), 0);
    EXPECT_EQ(range.GetCellsOfGlyph(0), 1);
}

TEST_F(GlyphsTemplate, BadSourcesThrowNilPointer)
{
    const int32_t encodings = Catalogues().encodings.GetCount();
    const int32_t ranges = Catalogues().ranges.GetCount();
    // Numbers start at 1 in both lists, so 0 and count + 1 are the nearest values outside on
    // either side.
    for (int32_t i : {0, -1, encodings + 1})
        EXPECT_EQ(([&] {
                      try {
                          CEncodingTemplate t(i, &mCells);
                      } catch (int32_t e) {
                          return e;
                      }
                      return 0;
                  }()),
                  kErrNilPointer)
            << i;
    for (int32_t i : {0, -1, ranges + 1})
        EXPECT_EQ(([&] {
                      try {
                          CUnicodeRangeTemplate t(i, &mCells);
                      } catch (int32_t e) {
                          return e;
                      }
                      return 0;
                  }()),
                  kErrNilPointer)
            << i;
}

TEST_F(GlyphsTemplate, TheConstructorEmptiesTheCells)
{
    // The cell added by hand must be gone although Build is never called. Without this, a template
    // made on a used array would start with the cells of the one before.
    mCells.Add({5, 0});
    CSortTemplate t(kSortByWidth, &mCells);
    EXPECT_EQ(mCells.GetCount(), 0);
}

// ---------------------------------------------------------------- sorted

struct SSortCase
{
    int32_t key;
    const char* menu;
    // Computes the key again from the BDF numbers, so the order is judged without asking the
    // font's own accessors.
    std::function<int32_t(const SBdfGlyph&)> value; // all but the name key
};

// Gives the sorting tests a suite of their own. The inherited SetUp still attempts the Latin-1
// font, although these tests use other fonts.
class GlyphsTemplateSort : public GlyphsTemplate
{
};

TEST_F(GlyphsTemplateSort, EveryKeyOrdersTheCursorFontAsItsBdfSays)
{
    SXFont x = LoadXFont("cursor.pcf.gz");
    if (!x.font)
        GTEST_FAIL() << x.skip;
    ASSERT_EQ(x.font->GetGlyphCount(), static_cast<int32_t>(x.reference.size()));
    // The right sidebearing is what remains of the advance after the offset and the width: an
    // advance of 6, a width of 4 and an offset of 1 leave 1.
    const SSortCase cases[] = {
        {kSortByWidth, "Width", [](const SBdfGlyph& g) { return g.advance; }},
        {kSortByLeftSidebearing, "Left Sidebearing", [](const SBdfGlyph& g) { return g.xOffset; }},
        {kSortByRightSidebearing, "Right Sidebearing",
         [](const SBdfGlyph& g) { return g.advance - g.width - g.xOffset; }},
        {kSortByBottomSidebearing, "Bottom Sidebearing", [](const SBdfGlyph& g) { return g.yOffset; }},
        {kSortByBodyWidth, "Body Width", [](const SBdfGlyph& g) { return g.width; }},
        {kSortByBodyHeight, "Body Height", [](const SBdfGlyph& g) { return g.height; }},
    };
    for (const SSortCase& k : cases) {
        SCOPED_TRACE(k.menu);
        EXPECT_STREQ(SortKeyName(k.key), k.menu);
        CSortTemplate t(k.key, &mCells);
        t.Build(x.font.get());
        ASSERT_EQ(mCells.GetCount(), x.font->GetGlyphCount());
        EXPECT_EQ(t.GetTemplateCount(), 0);
        std::set<int32_t> glyphs;
        for (int32_t i = 0; i < mCells.GetCount(); ++i) {
            glyphs.insert(mCells[i].glyph);
            if (i > 0) {
                // Equal keys may stand in either order, so neighbours are compared with
                // less-or-equal. The cells hold glyph indexes, so the values are looked up through
                // them.
                ASSERT_LE(k.value(x.reference[mCells[i - 1].glyph]), k.value(x.reference[mCells[i].glyph])) << i;
            }
        }
        // As many different glyphs as cells means that the order is a rearrangement, with none
        // lost and none listed twice.
        EXPECT_EQ(static_cast<int32_t>(glyphs.size()), x.font->GetGlyphCount());
        // The key really varies in this font, so the order is not the glyph order.
        EXPECT_NE(k.value(x.reference[mCells[0].glyph]),
                  k.value(x.reference[mCells[mCells.GetCount() - 1].glyph]));
    }
    CSortTemplate byName(kSortByName, &mCells);
    byName.Build(x.font.get());
    // Strictly less, so this also relies on the font having no two glyphs of the same name.
    for (int32_t i = 1; i < mCells.GetCount(); ++i)
        ASSERT_LT(x.reference[mCells[i - 1].glyph].name, x.reference[mCells[i].glyph].name) << i;
    EXPECT_EQ(byName.GetName(0), x.reference[mCells[0].glyph].name);
}

TEST_F(GlyphsTemplateSort, NameUnicodeAndCountKeysOnABuiltFont)
{
    // Names compare as unsigned bytes: "\xC3\xA9" after "z"; no name is "".
    auto font = BuildFont({{"z", {0x7A}},
                           {"\xC3\xA9", {0xE9}},
                           {nullptr, {0x30, 0x31, 0x32}},
                           {"B", {}},
                           {"a", {0x20AC, 0x45}}});
    // By name the empty string leads, then "B" (0x42), "a" (0x61), "z" (0x7A) and the byte 0xC3.
    // By code the first codes are 0x30, 0x45, 0x7A and 0xE9, with glyph 3, which has none, last.
    // By count the numbers are 0, 1, 1, 2 and 3, and glyphs 0 and 1 keep their glyph order.
    struct Case
    {
        int32_t key;
        std::vector<int32_t> glyphs;
    } cases[] = {
        {kSortByName, {2, 3, 4, 0, 1}},
        // Cells without code points first (no code sorts as 0xFFFF): by the first code.
        {kSortByUnicode, {2, 4, 0, 1, 3}},
        {kSortByUnicodeCount, {3, 0, 1, 4, 2}},
    };
    for (const Case& k : cases) {
        CSortTemplate t(k.key, &mCells);
        t.Build(font.get());
        EXPECT_EQ(Glyphs(mCells, 0, mCells.GetCount()), k.glyphs) << k.key;
        EXPECT_EQ(t.GetKind(), kTemplateKindCodePoint);
    }
    CSortTemplate t(kSortByUnicode, &mCells);
    t.Build(font.get());
    // After sorting, a cell's code is the lowest code of its glyph: glyph 4 was given 0x20AC and
    // 0x45 and reports 0x45. Cell 4 holds the glyph without codes and cell 5 lies past the end,
    // and both read 0xFFFF.
    EXPECT_EQ(t.GetCode(0), 0x30);
    EXPECT_EQ(t.GetName(0), "");
    EXPECT_EQ(t.GetCode(1), 0x45);
    EXPECT_EQ(t.GetName(1), "a");
    EXPECT_EQ(t.GetCode(4), 0xFFFF);
    EXPECT_EQ(t.GetCode(5), 0xFFFF);
}

TEST_F(GlyphsTemplateSort, TheMostNegativeRightSidebearingComesFirst)
{
    // The numbers after the codes are advance, width, height and the two offsets: b gives 6 - 8 -
    // 1 = -3 and d gives 3 - 4 - 1 = -2. The keys must compare as signed values, or these two
    // would come after a and c.
    auto font = BuildFont({{"a", {}, 6, 4, 4, 1, 0},   // rsb 1
                           {"b", {}, 6, 8, 4, 1, 0},   // rsb -3
                           {"c", {}, 6, 4, 4, -2, 0},  // rsb 4
                           {"d", {}, 3, 4, 4, 1, 0}}); // rsb -2
    CSortTemplate t(kSortByRightSidebearing, &mCells);
    t.Build(font.get());
    EXPECT_EQ(Glyphs(mCells, 0, 4), (std::vector<int32_t>{1, 3, 0, 2}));
}

TEST_F(GlyphsTemplateSort, UnknownKeysKeepEveryGlyphOnce)
{
    auto font = BuildFont({{"b", {0x42}}, {"a", {0x41}}, {"c", {}}});
    // These keys lie outside the known ones. No order is promised for them, so the result is
    // sorted before the comparison and only completeness counts. Their menu text is an empty
    // string, not a null pointer.
    for (int32_t key : {0, 10, -1}) {
        CSortTemplate t(key, &mCells);
        t.Build(font.get());
        std::vector<int32_t> g = Glyphs(mCells, 0, mCells.GetCount());
        std::sort(g.begin(), g.end());
        EXPECT_EQ(g, (std::vector<int32_t>{0, 1, 2})) << key;
        EXPECT_STREQ(SortKeyName(key), "");
    }
}
} // namespace

namespace
{
// The Unicode-encoded 6x13 font: its BDF codes are its code points.
TEST_F(GlyphsTemplate, AUnicodeFontInRangesAndCodePagesOfOtherScripts)
{
    SXFont x = LoadXFont("6x13.pcf.gz");
    if (!x.font)
        GTEST_FAIL() << x.skip;
    ASSERT_EQ(x.font->GetGlyphCount(), static_cast<int32_t>(x.reference.size()));
    std::map<int32_t, int32_t> byCode;
    // Negative encodings mean a glyph without a code and are left out. For a repeated code the
    // first glyph stays, the same choice GlyphWithEncoding makes.
    for (size_t i = 0; i < x.reference.size(); ++i)
        if (x.reference[i].encoding >= 0 && !byCode.count(x.reference[i].encoding))
            byCode[x.reference[i].encoding] = static_cast<int32_t>(i);
    auto expectedGlyph = [&](int32_t code) {
        auto it = byCode.find(code);
        return it == byCode.end() ? -1 : it->second;
    };
    for (const char* name : {"Cyrillic", "Greek and Coptic", "Box Drawing", "Hebrew"}) {
        SCOPED_TRACE(name);
        const int32_t index = Range(name);
        const CUnicodeRange* range = Catalogues().ranges.Find(index, false);
        CUnicodeRangeTemplate t(index, &mCells);
        t.Build(x.font.get());
        const int32_t size = range->last - range->first + 1;
        int32_t found = 0;
        for (int32_t s = 0; s < size; ++s) {
            ASSERT_EQ(mCells[s].glyph, expectedGlyph(range->first + s)) << s;
            found += mCells[s].glyph >= 0;
        }
        // Ensures that the font has something in each range. Otherwise a layout with only empty
        // cells would pass the loop above.
        EXPECT_GT(found, 0);
        // Each glyph of this font has one code, so it fills either a range cell or an appended
        // one: the range size, plus all glyphs, minus those found.
        EXPECT_EQ(mCells.GetCount(), size + x.font->GetGlyphCount() - found);
    }
    for (const char* name : {"MS Windows 1251 Cyrillic", "ISO 8859-7 Greek", "MS DOS 437 Latin US"}) {
        SCOPED_TRACE(name);
        const int32_t index = CodePage(name);
        const CCodePage* page = Catalogues().codePages.GetCodePage(index);
        CCodepageTemplate t(index, &mCells);
        t.Build(x.font.get());
        // Collects glyphs and not cells, so a glyph shown at two page codes would be subtracted
        // only once from the expected tail.
        std::set<int32_t> placed;
        for (int32_t c = 0; c < 256; ++c) {
            const uint16_t u = page->CodeToUnicode(c);
            ASSERT_EQ(mCells[c].glyph, u == 0xFFFF ? -1 : expectedGlyph(u)) << c;
            if (mCells[c].glyph >= 0)
                placed.insert(mCells[c].glyph);
        }
        // Each glyph once: placed, or after the page in code order.
        EXPECT_EQ(mCells.GetCount() - 256, x.font->GetGlyphCount() - static_cast<int32_t>(placed.size()));
        // Starts at 257 because each step looks back at the cell before, and 256 is the first one
        // after the page. Strict order also shows that no code is appended twice.
        for (int32_t i = 257; i < mCells.GetCount(); ++i)
            ASSERT_LT(x.reference[mCells[i - 1].glyph].encoding, x.reference[mCells[i].glyph].encoding) << i;
    }
}
} // namespace
