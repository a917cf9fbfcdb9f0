// The font index: arrangement and its parameters, the reverse lookup, the
// searches, the selection, the captions and the cell records.
#include "fontdoc/CFontIndex.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "fontdoc/CGlyphsTemplate.h"
#include "tests/fontdoc/FontIndexTestSupport.h"

using namespace fontindex_test;

namespace
{
// Keeps each cell count that the index sends, in order, so a test can check both the latest count
// and that one was sent at once.
struct RecordingView : CFontIndexView
{
    void UpdateCellCount(int32_t count, bool keepCurrent, bool redraw) override
    {
        counts.push_back(count);
        // Holds the last call only, and is true only if both arguments were true.
        flags = keepCurrent && redraw;
    }
    std::vector<int32_t> counts;
    bool flags = false;
};

// Runs f and returns the error number it throws, or 0 if it throws nothing. Exceptions of other
// types pass through to the test framework.
int32_t ThrownBy(const std::function<void()>& f)
{
    try {
        f();
    } catch (int32_t e) {
        // A handler matches the thrown integer type exactly, with no conversion from one width to
        // another. Hence the separate handler for 16-bit errors.
        return e;
    } catch (int16_t e) {
        return e;
    }
    return 0;
}

// Each test gets a fresh mIndex. It outlives the locals of the test body, so a test that sets a
// local view takes it off again before it returns.
class FontIndex : public CataloguesSuite
{
protected:
    // Code pages are found by their catalogue name, so the tests do not depend on the order of the
    // catalogue.
    int32_t Latin1() { return CodePage("ISO 8859-1 Latin 1 (Western European)"); }

    CFontIndex mIndex;
};

TEST_F(FontIndex, StartsFromTheChartOptions)
{
    {
        // The first part checks the built-in defaults. It has a scope of its own, so this index is
        // gone before the options are changed.
        CFontIndex index;
        EXPECT_EQ(index.GetMode(), kArrangeCodePage);
        EXPECT_EQ(index.GetCount(), 0);
        EXPECT_EQ(index.GetTemplate(), nullptr);
        const int32_t captions[] = {0, 1, 2, 2, 3, 2};
        for (int32_t m = 0; m < kArrangementModes; ++m) {
            EXPECT_EQ(index.GetCaptionMode(m), captions[m]) << m;
            // A mode's parameter starts at 1, the first entry of its list, except for mode 0,
            // which starts at 0.
            EXPECT_EQ(index.GetParameter(m), m == 0 ? 0 : 1) << m;
        }
        EXPECT_EQ(index.GetSelection().GetSize(), CFontIndex::kSelectionSize);
    }
    // The defaults are global, so they are saved here and put back as soon as the second index is
    // built.
    const SFontIndexDefaults saved = GetFontIndexDefaults();
    SFontIndexDefaults options;
    options.mode = kArrangeSorted;
    // Captions are set from mode 1 on, to 7, 8 and so forth, which differ from the built-in ones.
    // Mode 0 is left out and must keep 0.
    for (int32_t m = 1; m < kArrangementModes; ++m)
        options.captionModes[m] = 6 + m;
    SetFontIndexDefaults(options);
    CFontIndex index;
    SetFontIndexDefaults(saved);
    // The global options have already been restored, so these values can only come from a copy
    // that the index took when it was built.
    EXPECT_EQ(index.GetMode(), kArrangeSorted);
    for (int32_t m = 1; m < kArrangementModes; ++m)
        EXPECT_EQ(index.GetCaptionMode(m), 6 + m);
    EXPECT_EQ(index.GetCaptionMode(0), 0);
}

TEST_F(FontIndex, EachModeGetsItsTemplateAndTheViewHearsTheCount)
{
    // Two glyphs that the tables place and one that they do not. The third makes the "+ 1" in the
    // cell counts below, since an unplaced glyph is appended after the fixed cells.
    auto font = BuildFont({{"A", {0x41}}, {"B", {0x42}}, {"notInAnyTable", {}}});
    RecordingView view;
    mIndex.SetView(&view);
    // A new view is told the present count at once, even if it is 0, and does not wait for the
    // next arrangement.
    EXPECT_EQ(view.counts, std::vector<int32_t>{0});
    // One row per mode. The template is checked by its dynamic type, since the index hands it out
    // through the base class.
    struct Case
    {
        int32_t mode;
        int32_t parameter;
        int32_t cells;
        std::function<bool(CGlyphsTemplate*)> isRight;
    } cases[] = {
        {kArrangeEncoding, Encoding("Adobe Standard Encoding"), 252 + 1,
         [](CGlyphsTemplate* t) { return dynamic_cast<CEncodingTemplate*>(t) != nullptr; }},
        {kArrangeUnicodeRange, Range("Basic Latin"), 128 + 1,
         [](CGlyphsTemplate* t) { return dynamic_cast<CUnicodeRangeTemplate*>(t) != nullptr; }},
        {kArrangeCodePage, Latin1(), 256 + 1,
         [](CGlyphsTemplate* t) { return dynamic_cast<CCodepageTemplate*>(t) != nullptr; }},
        {kArrangeGlyphIndex, 0, 3, [](CGlyphsTemplate* t) { return dynamic_cast<CCodeTemplate*>(t) != nullptr; }},
        {kArrangeSorted, kSortByName, 3,
         [](CGlyphsTemplate* t) { return dynamic_cast<CSortTemplate*>(t) != nullptr; }},
        {kArrangeDefault, 0, 3, [](CGlyphsTemplate* t) { return dynamic_cast<CCodeTemplate*>(t) != nullptr; }},
        {9, 0, 3, [](CGlyphsTemplate* t) { return dynamic_cast<CCodeTemplate*>(t) != nullptr; }},
    };
    for (const Case& k : cases) {
        // The last row uses a mode number that does not exist. It gets the glyph order template
        // with one cell a glyph, but GetMode still gives back the 9.
        mIndex.SetArrangement(font.get(), k.mode, k.parameter);
        EXPECT_EQ(mIndex.GetMode(), k.mode);
        EXPECT_TRUE(k.isRight(mIndex.GetTemplate())) << k.mode;
        EXPECT_EQ(mIndex.GetCount(), k.cells) << k.mode;
        EXPECT_EQ(view.counts.back(), k.cells) << k.mode;
        EXPECT_TRUE(view.flags);
    }
    // The view is a local and dies before the index, so it is taken off first.
    mIndex.SetView(nullptr);
}

TEST_F(FontIndex, EveryModeKeepsItsParameterAndCaptionMode)
{
    auto font = BuildFont({{"A", {0x41}}});
    const int32_t cyrillic = CodePage("MS Windows 1251 Cyrillic");
    // Two modes are set up in turn, each with its own parameter and caption mode, to show that
    // changing one does not disturb the other.
    mIndex.SetArrangement(font.get(), kArrangeCodePage, cyrillic);
    mIndex.SetCaptionMode(kArrangeCodePage, kCaptionHex);
    mIndex.SetArrangement(font.get(), kArrangeSorted, kSortByWidth);
    mIndex.SetCaptionMode(kArrangeSorted, kCaptionWidth);
    EXPECT_EQ(mIndex.GetCaptionMode(), kCaptionWidth);
    // The cast gives null for any other template, so it relies on the sorted mode having been set
    // just before.
    EXPECT_EQ(dynamic_cast<CSortTemplate*>(mIndex.GetTemplate())->GetKey(), kSortByWidth);
    // -1 and 0 both mean the stored parameter.
    mIndex.SetArrangement(font.get(), kArrangeCodePage, -1);
    EXPECT_STREQ(mIndex.GetTemplate()->GetSource(), "MS Windows 1251 Cyrillic");
    EXPECT_EQ(mIndex.GetCaptionMode(), kCaptionHex);
    EXPECT_EQ(mIndex.GetParameter(kArrangeSorted), kSortByWidth);
    mIndex.SetArrangement(font.get(), kArrangeSorted, 0);
    EXPECT_EQ(dynamic_cast<CSortTemplate*>(mIndex.GetTemplate())->GetKey(), kSortByWidth);
    // A parameter above 0 replaces the stored one of its mode, which the next -1 or 0 would then
    // use.
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    EXPECT_EQ(mIndex.GetParameter(kArrangeCodePage), Latin1());
    EXPECT_STREQ(mIndex.GetTemplate()->GetSource(), "ISO 8859-1 Latin 1 (Western European)");
}

TEST_F(FontIndex, TheSameArrangementOnlyRefreshes)
{
    auto font = BuildFont({{"A", {0x41}}});
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    // Kept to compare addresses: a refresh must go on using the same template object and not build
    // a new one.
    CGlyphsTemplate* first = mIndex.GetTemplate();
    EXPECT_EQ(mIndex.GetCount(), 256);
    // The glyph is handed to the font and is not deleted here. Its code 0x3A9 is not in Latin 1,
    // so it needs a cell after the 256 fixed ones.
    auto* g = new CGlyph();
    g->AddUnicode(0x3A9);
    font->AppendGlyph(g);
    // The code page's own number, 0 and -1 all name the arrangement already in force. Each call
    // reads the font again, which is how the added glyph comes to show.
    for (int32_t parameter : {Latin1(), 0, -1}) {
        mIndex.SetArrangement(font.get(), kArrangeCodePage, parameter);
        EXPECT_EQ(mIndex.GetTemplate(), first) << parameter;
        EXPECT_EQ(mIndex.GetCount(), 257) << parameter;
        EXPECT_EQ(mIndex.GetEntry(256), (GlyphIndexEx{1, 0}));
    }
    // A new font with the stored parameter. The page is still Latin 1, but the count drops to 256,
    // as this font has no unplaced glyph.
    auto other = BuildFont({{"A", {0x41}}});
    mIndex.SetArrangement(other.get(), kArrangeCodePage, -1);
    EXPECT_EQ(mIndex.GetFont(), other.get());
    EXPECT_EQ(mIndex.GetCount(), 256);
    mIndex.SetArrangement(other.get(), kArrangeCodePage, CodePage("MacOS Roman"));
    EXPECT_STREQ(mIndex.GetTemplate()->GetSource(), "MacOS Roman");
}

TEST_F(FontIndex, ABadParameterLeavesNoCellsAndKeepsTheStoredOne)
{
    auto font = BuildFont({{"A", {0x41}}});
    RecordingView view;
    mIndex.SetView(&view);
    mIndex.SetArrangement(font.get(), kArrangeEncoding, Encoding("Adobe Standard Encoding"));
    const int32_t stored = mIndex.GetParameter(kArrangeEncoding);
    // The call throws and the index is left without cells. The view hears of that too, so it does
    // not go on drawing the old cells.
    EXPECT_EQ(ThrownBy([&] { mIndex.SetArrangement(font.get(), kArrangeEncoding, 9999); }), kErrNilPointer);
    EXPECT_EQ(mIndex.GetCount(), 0);
    EXPECT_EQ(mIndex.GetTemplate(), nullptr);
    EXPECT_EQ(view.counts.back(), 0);
    // The failed parameter is not stored. That is what lets the -1 below bring the former encoding
    // back.
    EXPECT_EQ(mIndex.GetParameter(kArrangeEncoding), stored);
    // Reading from an index without cells is allowed and gives an empty entry and an empty
    // caption.
    EXPECT_EQ(mIndex.GetEntry(0), (GlyphIndexEx{-1, 0}));
    EXPECT_EQ(mIndex.GetCellCaption(0), "");
    mIndex.SetArrangement(font.get(), kArrangeEncoding, -1);
    EXPECT_EQ(mIndex.GetEntry(0x41), (GlyphIndexEx{0, 0}));
    mIndex.SetView(nullptr);
}

TEST_F(FontIndex, ClearAndForgetFont)
{
    auto font = BuildFont({{"A", {0x41}}});
    RecordingView view;
    mIndex.SetView(&view);
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    mIndex.SelectCell(0x41, true);
    // Clear drops the cells and the selection and tells the view, but the stored parameter
    // survives: the -1 below brings Latin 1 back and glyph 0 is again in cell 0x41.
    mIndex.Clear();
    EXPECT_EQ(mIndex.GetCount(), 0);
    EXPECT_TRUE(mIndex.GetSelection().IsEmpty());
    EXPECT_EQ(view.counts.back(), 0);
    EXPECT_EQ(mIndex.FindCell({0, 0}), -1);
    mIndex.SetArrangement(font.get(), kArrangeCodePage, -1);
    EXPECT_EQ(mIndex.FindCell({0, 0}), 0x41);
    // The index holds a plain pointer to the font, so it must be told to forget it before the font
    // is deleted. The lookups after that must answer without the font.
    mIndex.ForgetFont();
    EXPECT_EQ(mIndex.GetFont(), nullptr);
    font.reset();
    EXPECT_EQ(mIndex.FindCell({0, 0}), -1);
    EXPECT_EQ(mIndex.InitialCell(), 0);
    mIndex.SetView(nullptr);
}

// ---------------------------------------------------------------- reading cells

TEST_F(FontIndex, TheReverseLookupFindsTheFirstCellOfEveryEntry)
{
    SXFont x = LoadXFont("6x13-ISO8859-1.pcf.gz");
    if (!x.font)
        GTEST_FAIL() << x.skip;
    // The two pages besides Latin 1 leave some of the font's glyphs unplaced, so appended cells
    // are checked as well as fixed ones.
    for (int32_t page : {Latin1(), CodePage("MS Windows 1251 Cyrillic"), CodePage("MacOS Roman")}) {
        mIndex.SetArrangement(x.font.get(), kArrangeCodePage, page);
        for (int32_t cell = 0; cell < mIndex.GetCount(); ++cell) {
            const GlyphIndexEx e = mIndex.GetEntry(cell);
            int32_t first = 0;
            // The expected cell comes from a plain search from the start. It needs no bound,
            // because the cell itself matches at the latest.
            while (!(mIndex.GetEntry(first) == e))
                ++first;
            ASSERT_EQ(mIndex.FindCell(e), first) << cell;
            if (e.glyph >= 0) {
                ASSERT_EQ(mIndex.FindGlyph(e.glyph), first) << cell;
                // The search for a further cell starts after the given one. These glyphs have one
                // code each and so one cell, and nothing more is found.
                ASSERT_EQ(mIndex.FindGlyphFrom(e.glyph, first), -1) << cell;
            }
        }
    }
    // Every glyph of the Latin-1 font has its Latin-1 code's cell.
    mIndex.SetArrangement(x.font.get(), kArrangeCodePage, Latin1());
    // In Latin 1 the cell number equals the code, so the encoding in the BDF reference is the
    // expected cell.
    for (size_t g = 0; g < x.reference.size(); ++g)
        EXPECT_EQ(mIndex.FindGlyph(static_cast<int32_t>(g)), x.reference[g].encoding) << g;
}

TEST_F(FontIndex, CodePositionsBeyondTheGlyphsCellsAreLimited)
{
    // Glyph 0 has three codes, of which Latin 1 places one. The cells are the 256 fixed ones, "n"
    // without a code at 256, then 0x391 at 257 and 0x410 at 258.
    auto font = BuildFont({{"A", {0x41, 0x391, 0x410}}, {"n"}, {"B", {0x42}}});
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    // 0x41 in the fixed part; 0x391 and 0x410 appended after "n".
    EXPECT_EQ(mIndex.GetCount(), 259);
    EXPECT_EQ(mIndex.FindCell({0, 0}), 0x41);
    EXPECT_EQ(mIndex.FindCell({0, 1}), 257);
    EXPECT_EQ(mIndex.FindCell({0, 2}), 258);
    // The second number is a position in the glyph's list of codes. Position 7 is past the last,
    // 2, and is limited to it, which gives cell 258.
    EXPECT_EQ(mIndex.FindCell({0, 7}), 258);
    EXPECT_EQ(mIndex.FindCell({2, 3}), 0x42);
    EXPECT_EQ(mIndex.FindCell({1, 0}), 256);
    // The glyph number is not limited in the same way: glyph 5 does not exist, so the result is
    // -1.
    EXPECT_EQ(mIndex.FindCell({5, 0}), -1);
    EXPECT_EQ(mIndex.FindGlyph(0), 0x41);
    // Passing each result back in walks through the cells of a glyph: 0x41, 257, 258, then -1 at
    // the end.
    EXPECT_EQ(mIndex.FindGlyphFrom(0, 0x41), 257);
    EXPECT_EQ(mIndex.FindGlyphFrom(0, 257), 258);
    EXPECT_EQ(mIndex.FindGlyphFrom(0, 258), -1);
    EXPECT_EQ(mIndex.FindGlyph(-1), -1);
    EXPECT_EQ(mIndex.FindGlyph(7), -1);
    // In glyph order a glyph has one cell whatever its codes.
    mIndex.SetArrangement(font.get(), kArrangeGlyphIndex, 0);
    EXPECT_EQ(mIndex.FindCell({0, 2}), 0);
    EXPECT_EQ(mIndex.FindCell({2, 0}), 2);
}

TEST_F(FontIndex, CellsSlotsAndOutOfRangeReads)
{
    auto font = BuildFont({{"A", {0x41}}, {"n"}});
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    mIndex.SelectCell(0x41, true);
    // The outputs start at 9, which is no right answer here, so a call that left them unwritten
    // would show.
    int32_t glyph = 9, slot = 9;
    bool selected = false;
    mIndex.GetCell(0x41, glyph, slot, selected);
    EXPECT_EQ(glyph, 0);
    EXPECT_EQ(slot, 0x41);
    EXPECT_TRUE(selected);
    // Cell 256 is the first after the fixed part. It holds a glyph but belongs to no slot of the
    // layout, so the slot is -1.
    mIndex.GetCell(256, glyph, slot, selected);
    EXPECT_EQ(glyph, 1);
    EXPECT_EQ(slot, -1);
    EXPECT_FALSE(selected);
    // The index has 257 cells, so 257 is the first number past the end. The larger ones make sure
    // that the check does not depend on the size of some table.
    for (int32_t cell : {-1, 257, 70000, INT32_MAX}) {
        mIndex.GetCell(cell, glyph, slot, selected);
        EXPECT_EQ(glyph, -1) << cell;
        EXPECT_EQ(slot, -1) << cell;
        EXPECT_FALSE(selected) << cell;
        EXPECT_EQ(mIndex.GetEntry(cell), (GlyphIndexEx{-1, 0})) << cell;
        EXPECT_EQ(mIndex.CheckGlyphNumber(cell), -1) << cell;
    }
    // The limit is the template's 256 slots and not the 257 cells: 256 is refused although that
    // cell holds a glyph.
    EXPECT_EQ(mIndex.CheckGlyphNumber(255), 255);
    EXPECT_EQ(mIndex.CheckGlyphNumber(256), -1);
    EXPECT_EQ(mIndex.GetCode(0xE9), 0xE9);
    EXPECT_EQ(mIndex.GetTemplateCount(), 256);
}

TEST_F(FontIndex, TheEntryOfACharacterInEachMode)
{
    // "Aring" has a name but no code, the other two have both. That tells a search by name from a
    // search by code.
    auto font = BuildFont({{"Aring", {}}, {"eacute", {0xE9}}, {"x", {0x78}}});
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    EXPECT_EQ(mIndex.FindEntryForCharacter(0, 0xE9), (GlyphIndexEx{1, 0}));
    // In a code layout only the second argument, the code point, counts. 0x78 in the first does
    // not find the "x".
    EXPECT_EQ(mIndex.FindEntryForCharacter(0x78, 0xFFFF), (GlyphIndexEx{-1, 0}));
    mIndex.SetArrangement(font.get(), kArrangeUnicodeRange, Range("Basic Latin"));
    EXPECT_EQ(mIndex.FindEntryForCharacter(0, 0x78), (GlyphIndexEx{2, 0}));
    // Names: by the name table's name of the code point, not by the code.
    mIndex.SetArrangement(font.get(), kArrangeEncoding, Encoding("Adobe ISO Latin 1 Encoding"));
    // 0xC5 is turned into the name "Aring", which finds glyph 0 although that glyph has no code.
    // 0x41 becomes "A", which no glyph is called.
    EXPECT_EQ(mIndex.FindEntryForCharacter(0, 0xC5), (GlyphIndexEx{0, 0}));
    EXPECT_EQ(mIndex.FindEntryForCharacter(0, 0x41), (GlyphIndexEx{-1, 0}));
    // With no usable code point the character's low byte picks the slot: 0x178 gives 0x78, the
    // slot of "x".
    EXPECT_EQ(mIndex.FindEntryForCharacter(0x78 + 256, 0xFFFF), (GlyphIndexEx{2, 0}));
    mIndex.SetArrangement(font.get(), kArrangeGlyphIndex, 0);
    // In glyph order the low byte is the glyph number, so 257 and -255 both give 1. Number 3 is
    // past the last glyph, 2.
    EXPECT_EQ(mIndex.FindEntryForCharacter(257, 0x41), (GlyphIndexEx{1, 0}));
    EXPECT_EQ(mIndex.FindEntryForCharacter(-255, 0x41), (GlyphIndexEx{1, 0}));
    EXPECT_EQ(mIndex.FindEntryForCharacter(3, 0x41), (GlyphIndexEx{-1, 0}));
    mIndex.SetArrangement(font.get(), kArrangeSorted, kSortByName);
    // A sorted arrangement has no link from characters to cells, so nothing is found even for a
    // code that a glyph has.
    EXPECT_EQ(mIndex.FindEntryForCharacter(1, 0xE9), (GlyphIndexEx{-1, 0}));
}

TEST_F(FontIndex, TypedTextFindsCodePointsThenExactNamesThenTheShortestLongerName)
{
    // In glyph order the cell numbers below are positions in this list. "Alpha" carries the code
    // of 'A' while the glyph called "A" has none, which sets the two kinds of match against each
    // other.
    auto font = BuildFont({{"aring"}, {"agrave"}, {"aacute"}, {"a"}, {"Alpha", {0x41}}, {"A"}, {"b"}});
    mIndex.SetArrangement(font.get(), kArrangeGlyphIndex, 0);
    EXPECT_EQ(mIndex.FindCellByText("A"), 4);  // the code point of 'A' before the name "A"
    EXPECT_EQ(mIndex.FindCellByText("a"), 3);  // exact, before the longer names
    EXPECT_EQ(mIndex.FindCellByText("ag"), 1);
    EXPECT_EQ(mIndex.FindCellByText("Al"), 4);
    EXPECT_EQ(mIndex.FindCellByText("alpha"), -1); // case matters
    EXPECT_EQ(mIndex.FindCellByText("b"), 6);
    EXPECT_EQ(mIndex.FindCellByText(""), -1);
    EXPECT_EQ(mIndex.FindCellByText(nullptr), -1);

    auto longer = BuildFont({{"agrave"}, {"aacute"}, {"aring"}, {"x"}});
    mIndex.SetArrangement(longer.get(), kArrangeGlyphIndex, 0);
    // "aring" has five letters and the other two names have six, so it wins although it comes
    // last.
    EXPECT_EQ(mIndex.FindCellByText("a"), 2); // the shortest longer name
    auto same = BuildFont({{"x"}, {"agrave"}, {"aacute"}});
    mIndex.SetArrangement(same.get(), kArrangeGlyphIndex, 0);
    EXPECT_EQ(mIndex.FindCellByText("a"), 1); // equally long: the first cell

    // The fixed part answers with the layout's codes and names, empty cells included.
    mIndex.SetArrangement(same.get(), kArrangeCodePage, Latin1());
    EXPECT_EQ(mIndex.FindCellByText("B"), 0x42);
    // The font has no glyph "eacute". The match comes from the layout's name for the empty cell.
    EXPECT_EQ(mIndex.FindCellByText("eacute"), 0xE9);
    // The glyph "agrave" has no code and so stands after the fixed cells, but the layout's own
    // cell of that name comes first and is the one found.
    EXPECT_EQ(mIndex.FindCellByText("agrave"), 0xE0);
    EXPECT_EQ(mIndex.FindCellByText("x"), 0x78);
}

TEST_F(FontIndex, TheInitialCell)
{
    // The glyph of U+0041 wherever it is.
    auto coded = BuildFont({{"b", {0x62}}, {"A", {0x41}}});
    mIndex.SetArrangement(coded.get(), kArrangeSorted, kSortByName);
    // Sorted by name, "A" comes before "b", so the glyph with code 0x41 is in cell 0.
    EXPECT_EQ(mIndex.InitialCell(), 0);
    mIndex.SetArrangement(coded.get(), kArrangeCodePage, Latin1());
    EXPECT_EQ(mIndex.InitialCell(), 0x41);
    // A glyph named "A" without the code point.
    auto named = BuildFont({{"b", {0x62}}, {"A", {}}});
    mIndex.SetArrangement(named.get(), kArrangeCodePage, Latin1());
    // Without a code the "A" is not placed by Latin 1. It is the first appended cell, 256, and is
    // found there by its name.
    EXPECT_EQ(mIndex.InitialCell(), 256);
    // Neither: the first filled cell after "space".
    auto other = BuildFont({{"nul", {0x00}}, {"sp", {0x20}}, {"z", {0x7A}}, {"q", {0x71}}});
    mIndex.SetArrangement(other.get(), kArrangeCodePage, Latin1());
    // The filled cells are 0x00, 0x20, 0x71 and 0x7A. Those up to the space are passed over, which
    // leaves 0x71.
    EXPECT_EQ(mIndex.InitialCell(), 0x71);
    mIndex.SetArrangement(other.get(), kArrangeEncoding, Encoding("Adobe Standard Encoding"));
    EXPECT_EQ(mIndex.InitialCell(), 0x71);
    mIndex.SetArrangement(other.get(), kArrangeUnicodeRange, Range("Basic Latin"));
    // The rule about the space does not hold for Unicode ranges, where the start is cell 0.
    EXPECT_EQ(mIndex.InitialCell(), 0);
    auto late = BuildFont({{"nul", {0x00}}, {"sp", {0x20}}});
    mIndex.SetArrangement(late.get(), kArrangeCodePage, Latin1());
    // Nothing is filled after the space, so the answer falls back to cell 0, as it does for a font
    // without glyphs.
    EXPECT_EQ(mIndex.InitialCell(), 0);
    mIndex.SetArrangement(late.get(), kArrangeGlyphIndex, 0);
    EXPECT_EQ(mIndex.InitialCell(), 0);
    CBmpFont empty;
    mIndex.SetArrangement(&empty, kArrangeCodePage, Latin1());
    EXPECT_EQ(mIndex.InitialCell(), 0);
}

// ---------------------------------------------------------------- selection

TEST_F(FontIndex, SelectionOperations)
{
    auto font = BuildFont({{"A", {0x41}}, {"B", {0x42}}});
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    EXPECT_FALSE(mIndex.HasSelectedGlyph());
    // The bounds may come in either order and both ends count: 0x20 to 0x30 is 17 cells.
    mIndex.SelectRange(0x30, 0x20, true);
    EXPECT_EQ(mIndex.GetSelection().CountBits(), 17);
    EXPECT_FALSE(mIndex.HasSelectedGlyph()); // only empty cells
    mIndex.SelectCell(0x42, true);
    EXPECT_TRUE(mIndex.HasSelectedGlyph());
    // Taking away 0x20 to 0x2F leaves 0x30 from the first range, and 0x42 is still selected, which
    // makes two.
    mIndex.SelectRange(0x20, 0x2F, false);
    BitSet copy;
    EXPECT_TRUE(mIndex.CopySelection(copy));
    EXPECT_EQ(copy.CountBits(), 2);
    EXPECT_TRUE(copy.TestBit(0x30) && copy.TestBit(0x42));

    std::vector<int32_t> block;
    // The result is the first selected cell. The block is two zeros, the number of cells and then
    // the cells in rising order.
    EXPECT_EQ(mIndex.MakeDragList(block), 0x30);
    EXPECT_EQ(block, (std::vector<int32_t>{0, 0, 2, 0x30, 0x42}));

    LHandleStream stream;
    mIndex.WriteSelection(stream);
    mIndex.ClearSelection();
    EXPECT_FALSE(mIndex.CopySelection(copy));
    // With nothing selected the result is -1, but the block still has its three leading values,
    // with a count of 0.
    EXPECT_EQ(mIndex.MakeDragList(block), -1);
    EXPECT_EQ(block, (std::vector<int32_t>{0, 0, 0}));
    // Writing leaves the position at the end of the stream, so it has to go back to the start
    // before reading.
    stream.SetPosition(0);
    mIndex.ReadSelection(stream);
    EXPECT_EQ(mIndex.GetSelection().CountBits(), 2);
    EXPECT_TRUE(mIndex.IsSelected(0x42));
    // The set keeps its full fixed size after reading, whatever range the stream holds.
    EXPECT_EQ(mIndex.GetSelection().GetSize(), CFontIndex::kSelectionSize);

    // Selects the 256 cells that exist and not all bits of the much larger set.
    mIndex.SelectAll();
    EXPECT_EQ(mIndex.GetSelection().CountBits(), 256);
    mIndex.SelectCell(-4, true);
    // A cell or a range wholly below 0 is ignored. The count stays at 256.
    mIndex.SelectRange(-10, -2, true);
    EXPECT_EQ(mIndex.GetSelection().CountBits(), 256);
}

TEST_F(FontIndex, ASelectionStreamThatLiesIsRefusedAndChangesNothing)
{
    mIndex.SelectCell(7, true);
    // First 0, last 5000, size 10: the range does not fit the size.
    LHandleStream stream;
    // The stream begins with the first cell, the last cell and the size. The last must lie below
    // the size, which 5000 does not with a size of 10.
    stream.WriteInt32(0);
    stream.WriteInt32(5000);
    stream.WriteInt32(10);
    stream.SetPosition(0);
    EXPECT_EQ(ThrownBy([&] { mIndex.ReadSelection(stream); }), kErrRead);
    // The earlier selection is still whole, so a failed read must not store anything before all of
    // the data has proved good.
    EXPECT_EQ(mIndex.GetSelection().CountBits(), 1);
    EXPECT_TRUE(mIndex.IsSelected(7));
    // Truncated words.
    LHandleStream cut;
    // Here the three leading values agree with each other, but the selection words that should
    // follow are absent. The read has to fail on the stream's end.
    cut.WriteInt32(0);
    cut.WriteInt32(100);
    cut.WriteInt32(65536);
    cut.SetPosition(0);
    EXPECT_EQ(ThrownBy([&] { mIndex.ReadSelection(cut); }), kErrRead);
    EXPECT_TRUE(mIndex.IsSelected(7));
}

// ---------------------------------------------------------------- names of new glyphs

TEST_F(FontIndex, NewGlyphsTakeTheLabelsOfTheirCells)
{
    auto font = BuildFont({{"A", {0x41}}, {"loose", {0x391}}});
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    CGlyph g;
    g.SetName("old");
    g.AddUnicode(0x1234);
    // In a code layout the slot gives only a code. The old name and the old code are both dropped
    // and not added to.
    mIndex.AssignFromSlot(0xE9, g);
    EXPECT_FALSE(g.HasName());
    EXPECT_EQ(g.GetUnicodes().values, (std::vector<uint16_t>{0xE9}));
    // A slot outside the layout, whether -1 or 300, takes the labels away and gives none.
    mIndex.AssignFromSlot(-1, g);
    EXPECT_EQ(g.GetUnicodeCount(), 0);
    mIndex.AssignFromSlot(300, g);
    EXPECT_EQ(g.GetUnicodeCount(), 0);

    // A fixed cell fills in what the glyph lacks; elsewhere "Untitled" when asked.
    CGlyph n;
    mIndex.NameNewGlyph(n, 0xE9, true);
    EXPECT_STREQ(n.GetRawName(), "eacute");
    EXPECT_EQ(n.GetFirstUnicode(), 0xE9);
    CGlyph keep;
    keep.SetName("mine");
    keep.AddUnicode(0x20AC);
    // Unlike AssignFromSlot, this call only fills gaps. A glyph that has both a name and a code
    // comes out as it went in.
    mIndex.NameNewGlyph(keep, 0xE9, true);
    EXPECT_STREQ(keep.GetRawName(), "mine");
    EXPECT_EQ(keep.GetUnicodes().values, (std::vector<uint16_t>{0x20AC}));
    CGlyph u;
    // Cell -1 has no label to give, so the last argument decides between no name and "Untitled".
    mIndex.NameNewGlyph(u, -1, false);
    EXPECT_FALSE(u.HasName());
    mIndex.NameNewGlyph(u, -1, true);
    EXPECT_STREQ(u.GetRawName(), "Untitled");

    // A filled cell gives its glyph's labels; an empty fixed cell the layout's.
    CGlyph c;
    c.SetName("x");
    // The result is the entry of the cell, here glyph 0. Its name replaces the "x" that the target
    // had.
    EXPECT_EQ(mIndex.AssignCellLabel(0x41, c, false), (GlyphIndexEx{0, 0}));
    EXPECT_STREQ(c.GetRawName(), "A");
    EXPECT_EQ(c.GetUnicodes().values, (std::vector<uint16_t>{0x41}));
    // The entry shows an empty cell. Without the last argument the glyph gets only what a code
    // layout is built on, the code; with it the name comes too.
    EXPECT_EQ(mIndex.AssignCellLabel(0xE9, c, false), (GlyphIndexEx{-1, 0}));
    EXPECT_FALSE(c.HasName());
    EXPECT_EQ(c.GetUnicodes().values, (std::vector<uint16_t>{0xE9}));
    mIndex.AssignCellLabel(0xE9, c, true);
    EXPECT_STREQ(c.GetRawName(), "eacute");
    mIndex.AssignCellLabel(5000, c, true);
    EXPECT_FALSE(c.HasName());
    EXPECT_EQ(c.GetUnicodeCount(), 0);
    // The cell's own glyph keeps its labels.
    CGlyph* own = font->GetGlyph(0);
    // Source and target are the same glyph here. Clearing the target before copying would lose the
    // labels that are to be copied.
    mIndex.AssignCellLabel(0x41, *own, false);
    EXPECT_STREQ(own->GetRawName(), "A");
    EXPECT_EQ(own->GetFirstUnicode(), 0x41);

    mIndex.SetArrangement(font.get(), kArrangeEncoding, Encoding("Adobe Standard Encoding"));
    CGlyph e;
    e.AddUnicode(0x99);
    // In a names layout the roles are swapped: the slot gives the name and the code goes.
    mIndex.AssignFromSlot(0x42, e);
    EXPECT_STREQ(e.GetRawName(), "B");
    EXPECT_EQ(e.GetUnicodeCount(), 0);
    mIndex.AssignCellLabel(0x43, e, false);
    EXPECT_STREQ(e.GetRawName(), "C");
    EXPECT_EQ(e.GetUnicodeCount(), 0);
    // The last argument again adds the other kind of label, which is the code in this layout.
    mIndex.AssignCellLabel(0x43, e, true);
    EXPECT_EQ(e.GetFirstUnicode(), 0x43);
}

// ---------------------------------------------------------------- captions

TEST_F(FontIndex, CaptionsInEveryCaptionMode)
{
    // After the name and the codes come advance, body width, body height, left bearing and bottom.
    // The right bearing is what is left of the advance: 7 - 1 - 5 = 1 for the first glyph and 3 +
    // 1 - 2 = 2 for the second.
    auto font = BuildFont({{"A", {0x41, 0x391}, 7, 5, 9, 1, -2}, {nullptr, {}, 3, 2, 2, -1, 4}});
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    // Cell 0x41: glyph 0; 256: glyph 1 (no code); 257: glyph 0 at code 0x391; 0x42: empty.
    ASSERT_EQ(mIndex.GetEntry(256), (GlyphIndexEx{1, 0}));
    ASSERT_EQ(mIndex.GetEntry(257), (GlyphIndexEx{0, 1}));
    // The decimal, octal and hex captions show the cell number and not the glyph's code: cell 257
    // reads 257, 401 and 0101, although its code is 0x391. The character caption is empty below 32
    // and above 255.
    struct Case
    {
        int32_t mode;
        std::vector<std::pair<int32_t, const char*>> cells;
    } cases[] = {
        {kCaptionNone, {{0x41, ""}}},
        {kCaptionName, {{0x41, "A"}, {0x42, "B"}, {257, "A"}, {256, ""}, {0xE9, "eacute"}}},
        {kCaptionCodePoint, {{0x41, "0041"}, {0x42, "0042"}, {257, "0391"}, {256, ""}}},
        {kCaptionIndex, {{0x41, "0"}, {0x42, "-1"}, {256, "1"}}},
        {kCaptionAscii, {{0x41, "A"}, {31, ""}, {32, " "}, {257, ""}, {255, "\xFF"}}},
        {kCaptionDecimal, {{0x41, "65"}, {257, "257"}}},
        {kCaptionOctal, {{0x41, "101"}, {257, "401"}}},
        {kCaptionHex, {{0x41, "0041"}, {257, "0101"}}},
        {kCaptionWidth, {{0x41, "7"}, {0x42, ""}, {256, "3"}}},
        {kCaptionLeftSidebearing, {{0x41, "1"}, {256, "-1"}}},
        {kCaptionRightSidebearing, {{0x41, "1"}, {256, "2"}}},
        {kCaptionBottom, {{0x41, "-2"}, {256, "4"}}},
        {kCaptionBodyWidth, {{0x41, "5"}, {256, "2"}}},
        {kCaptionBodyHeight, {{0x41, "9"}, {256, "2"}}},
        {kCaptionCodePointCount, {{0x41, "2"}, {257, "2"}, {256, "0"}, {0x42, ""}}},
        {15, {{0x41, ""}}},
    };
    for (const Case& k : cases) {
        mIndex.SetCaptionMode(kArrangeCodePage, k.mode);
        for (auto& [cell, text] : k.cells)
            EXPECT_EQ(mIndex.GetCellCaption(cell), text) << "mode " << k.mode << " cell " << cell;
        // The index has 258 cells, so -1 and 258 are the nearest numbers outside it. Both give an
        // empty caption in each mode.
        EXPECT_EQ(mIndex.GetCellCaption(-1), "");
        EXPECT_EQ(mIndex.GetCellCaption(258), "");
    }
}

TEST_F(FontIndex, NameAndCodeCaptionsFollowTheKindOfLayout)
{
    // A glyph whose name and code differ from the layout's label of its cell.
    auto font = BuildFont({{"myA", {0x41}}, {"B", {0x99}}, {"nocode"}});
    // The encoding places glyphs by name, so only "B" gets a fixed cell. "nocode" and "myA" follow
    // after it, the one without a code first.
    mIndex.SetArrangement(font.get(), kArrangeEncoding, Encoding("Adobe Standard Encoding"));
    mIndex.SetCaptionMode(kArrangeEncoding, kCaptionName);
    EXPECT_EQ(mIndex.GetCellCaption(0x42), "B");
    // No glyph is called "A" here, so this cell is empty and shows what the layout would put
    // there.
    EXPECT_EQ(mIndex.GetCellCaption(0x41), "A"); // names layout: the layout's name
    const int32_t tail = mIndex.GetTemplateCount();
    EXPECT_EQ(mIndex.GetEntry(tail), (GlyphIndexEx{2, 0}));
    EXPECT_EQ(mIndex.GetCellCaption(tail), "nocode");
    mIndex.SetCaptionMode(kArrangeEncoding, kCaptionCodePoint);
    EXPECT_EQ(mIndex.GetCellCaption(0x42), "0099");  // names layout: the glyph's code
    EXPECT_EQ(mIndex.GetCellCaption(0x43), "0043");  // empty cell: the layout's
    EXPECT_EQ(mIndex.GetCellCaption(tail), "");
    EXPECT_EQ(mIndex.GetCellCaption(tail + 1), "0041"); // myA, unplaced by name

    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    mIndex.SetCaptionMode(kArrangeCodePage, kCaptionName);
    // Latin 1 places "myA" by its code 0x41. The glyph's own name then comes before the layout's
    // "A".
    EXPECT_EQ(mIndex.GetCellCaption(0x41), "myA"); // codes layout: the glyph's name
    EXPECT_EQ(mIndex.GetCellCaption(0x43), "C");
    mIndex.SetArrangement(font.get(), kArrangeGlyphIndex, 0);
    mIndex.SetCaptionMode(kArrangeGlyphIndex, kCaptionCodePoint);
    EXPECT_EQ(mIndex.GetCellCaption(0), "0041");
    EXPECT_EQ(mIndex.GetCellCaption(2), "");
    mIndex.SetCaptionMode(kArrangeGlyphIndex, kCaptionName);
    EXPECT_EQ(mIndex.GetCellCaption(1), "B");
}

TEST_F(FontIndex, CaptionsOfARealFontAgreeWithItsBdf)
{
    SXFont x = LoadXFont("6x13-ISO8859-1.pcf.gz");
    if (!x.font)
        GTEST_FAIL() << x.skip;
    // In glyph order the cell number is the glyph number, so cells and reference glyphs can be
    // compared one to one.
    mIndex.SetArrangement(x.font.get(), kArrangeGlyphIndex, 0);
    for (int32_t mode : {kCaptionName, kCaptionCodePoint, kCaptionIndex, kCaptionWidth, kCaptionBodyHeight}) {
        mIndex.SetCaptionMode(kArrangeGlyphIndex, mode);
        for (size_t g = 0; g < x.reference.size(); ++g) {
            const SBdfGlyph& r = x.reference[g];
            char code[8];
            // Code captions are upper-case hex with at least four digits: 65 gives "0041".
            std::snprintf(code, sizeof code, "%.4X", r.encoding);
            // The last branch stands for the body height, the one mode not tested by name. A mode
            // added to the loop above needs a branch of its own here.
            const std::string expected = mode == kCaptionName        ? r.name
                                         : mode == kCaptionCodePoint ? std::string(code)
                                         : mode == kCaptionIndex     ? std::to_string(g)
                                         : mode == kCaptionWidth     ? std::to_string(r.advance)
                                                                     : std::to_string(r.height);
            ASSERT_EQ(mIndex.GetCellCaption(static_cast<int32_t>(g)), expected) << mode << " " << g;
        }
    }
}

// ---------------------------------------------------------------- cell records

TEST_F(FontIndex, CellRecordsOfTheCodeLayouts)
{
    auto font = BuildFont({{"A", {0x41, 0x391, 0x3A9}}, {"B", {0x42}}});
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    // 0x41 fixed; 256 and 257 the two Greek codes of glyph 0.
    CCellDataArray data;
    // The records come in the order asked for, not in cell order. 900 is past the end and still
    // gets a record, with glyph -1 and label 0xFFFF, so the positions match the input.
    const int32_t cells[] = {0x41, 0x43, 256, 257, 900, 0x42};
    mIndex.MakeCellCaptions(cells, 6, data, false);
    ASSERT_EQ(data.GetCount(), 6);
    EXPECT_EQ(data.GetMode(), kArrangeCodePage);
    EXPECT_FALSE(data.OwnsNames());
    const int32_t labels[] = {0x41, 0x43, 0x391, 0x3A9, 0xFFFF, 0x42};
    const int32_t glyphs[] = {0, -1, 0, 0, -1, 1};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(data[i].cell, cells[i]);
        EXPECT_EQ(data[i].label, labels[i]) << i;
        EXPECT_EQ(data[i].glyph, glyphs[i]) << i;
        EXPECT_EQ(data[i].name, nullptr);
    }
    // The code field is the position in the glyph's code list: 0x3A9 is the third code of "A",
    // hence 2.
    EXPECT_EQ(data[3].code, 2);
    // The last argument was false, so making the records took nothing from the font.
    EXPECT_EQ(font->GetGlyph(0)->GetUnicodeCount(), 3);

    // Taking the labels away: every code point goes, including both appended
    // cells of one glyph, whose code positions move as the first one goes.
    BitSet set(65536);
    set.SetBit(256);
    set.SetBit(257);
    set.SetBit(0x42);
    // With true each label is moved out of its glyph into the record. Once 0x391 is gone, 0x3A9
    // slides from position 2 to 1, and its record must still read 0x3A9.
    mIndex.MakeCellDataForSelection(set, data, true);
    EXPECT_TRUE(data.OwnsNames());
    ASSERT_EQ(data.GetCount(), 3);
    // A selection is a set of bits, so its records come in rising cell order: 0x42, 256, 257.
    EXPECT_EQ(data[0].cell, 0x42);
    EXPECT_EQ(data[1].label, 0x391);
    EXPECT_EQ(data[2].label, 0x3A9);
    EXPECT_EQ(font->GetGlyph(0)->GetUnicodes().values, (std::vector<uint16_t>{0x41}));
    EXPECT_EQ(font->GetGlyph(1)->GetUnicodeCount(), 0);

    SCellBaseData one = kBlankCellData;
    // The result is true for this cell, which has a glyph and a code. The code taken is the
    // glyph's last one, so its count falls to 0.
    EXPECT_TRUE(mIndex.FillCellData(0x41, one, true));
    EXPECT_EQ(one.label, 0x41);
    EXPECT_EQ(font->GetGlyph(0)->GetUnicodeCount(), 0);
    EXPECT_FALSE(mIndex.FillCellData(-3, one, false));
    EXPECT_EQ(one.glyph, -1);
    EXPECT_EQ(one.label, 0xFFFF);
    // The record keeps the cell number that was asked for, even a negative one. Its other fields
    // fall back to blank values.
    EXPECT_EQ(one.cell, -3);
}

TEST_F(FontIndex, CellRecordsOfTheNamesLayout)
{
    // Only "A" is placed by name. The other two follow in code order, so the nameless glyph 2 with
    // 0x98 comes before "zz" with 0x99.
    auto font = BuildFont({{"A", {0x41}}, {"zz", {0x99}}, {nullptr, {0x98}}});
    mIndex.SetArrangement(font.get(), kArrangeEncoding, Encoding("Adobe Standard Encoding"));
    const int32_t tail = mIndex.GetTemplateCount();
    ASSERT_EQ(mIndex.GetEntry(tail), (GlyphIndexEx{2, 0})); // code 0x98 before 0x99
    ASSERT_EQ(mIndex.GetEntry(tail + 1), (GlyphIndexEx{1, 0}));
    CCellDataArray data;
    const int32_t run[] = {0, tail, tail + 1, tail + 2};
    mIndex.MakeCellCaptions(run, 4, data, false);
    ASSERT_EQ(data.GetCount(), 4);
    EXPECT_EQ(data.GetMode(), kArrangeEncoding);
    EXPECT_EQ(data[0].name, nullptr);          // an empty slot of the encoding
    EXPECT_EQ(data[1].name, nullptr);          // a glyph without a name
    EXPECT_STREQ(data[2].name, "zz");
    EXPECT_EQ(data[3].name, nullptr);          // past the end
    EXPECT_EQ(data[3].glyph, -1);
    mIndex.MakeCellDataForRun(0x41, 1, data, false);
    EXPECT_STREQ(data[0].name, "A");
    // The addresses are compared, not the text. The record needs a copy of its own, because the
    // glyph's name may be taken away while the record is still in use.
    EXPECT_NE(data[0].name, font->GetGlyph(0)->GetRawName()); // a private copy

    const int32_t cells[] = {0x41, tail + 1, 0x42};
    // Taking labels in a names layout removes names only. The records can still be read
    // afterwards, and "zz" keeps its code 0x99.
    mIndex.MakeCellCaptions(cells, 3, data, true);
    EXPECT_STREQ(data[0].name, "A");
    EXPECT_STREQ(data[1].name, "zz");
    EXPECT_STREQ(data[2].name, "B");
    EXPECT_FALSE(font->GetGlyph(0)->HasName());
    EXPECT_FALSE(font->GetGlyph(1)->HasName());
    EXPECT_EQ(font->GetGlyph(1)->GetFirstUnicode(), 0x99);

    // True sorts by name and false by glyph number. The "B" record is of an empty cell, so its
    // glyph is -1 and it comes first in the second order.
    data.Sort(true);
    EXPECT_STREQ(data[0].name, "A");
    EXPECT_STREQ(data[1].name, "B");
    EXPECT_STREQ(data[2].name, "zz");
    data.Sort(false);
    EXPECT_EQ(data[0].glyph, -1);
    EXPECT_EQ(data[1].glyph, 0);
    EXPECT_EQ(data[2].glyph, 1);
    data.Clear();
    EXPECT_EQ(data.GetCount(), 0);
}

TEST_F(FontIndex, CellRecordsOfTheOtherLayouts)
{
    auto font = BuildFont({{"A", {0x41}}, {"B", {0x42}}});
    CCellDataArray data;
    mIndex.SetArrangement(font.get(), kArrangeGlyphIndex, 0);
    // Three cells are asked for and the font has two glyphs, so the third record is blank, with -1
    // for both label and glyph.
    mIndex.MakeCellDataForRun(0, 3, data, true);
    EXPECT_EQ(data[0].label, 0);
    EXPECT_EQ(data[1].label, 1);
    EXPECT_EQ(data[2].label, -1);
    EXPECT_EQ(data[2].glyph, -1);
    // In glyph order the label is just the glyph number. There is nothing to take away, so the
    // name stays in spite of the true above.
    EXPECT_STREQ(font->GetGlyph(0)->GetRawName(), "A");
    mIndex.SetArrangement(font.get(), kArrangeSorted, kSortByName);
    SCellBaseData one = kBlankCellData;
    // A sorted cell has no label, which gives the result false and label -1. The glyph number is
    // still filled in, and the glyph keeps its code.
    EXPECT_FALSE(mIndex.FillCellData(1, one, true));
    EXPECT_EQ(one.glyph, 1);
    EXPECT_EQ(one.label, -1);
    EXPECT_EQ(font->GetGlyph(1)->GetFirstUnicode(), 0x42);
    // A null list gives an empty array whatever the count says, and the records from before are
    // dropped.
    mIndex.MakeCellCaptions(nullptr, 4, data, false);
    EXPECT_EQ(data.GetCount(), 0);
}

TEST_F(FontIndex, TheParameterMenuOfEachMode)
{
    auto font = BuildFont({{"A", {0x41}}});
    std::vector<CatalogueMenuItem> items;
    mIndex.SetArrangement(font.get(), kArrangeSorted, kSortByName);
    mIndex.FillParameterMenu(items);
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].text, "Name");
    EXPECT_EQ(items[0].command, kParameterMenuFirst);
    EXPECT_EQ(items[8].text, "Body Height");
    // Taking the base from a command id gives the parameter. The last of the nine entries is
    // therefore the sort key for the body height.
    EXPECT_EQ(items[8].command - kParameterMenuBase, kSortByBodyHeight);

    // An entry's id less 52000 is the parameter that arranges by it.
    mIndex.SetArrangement(font.get(), kArrangeEncoding, Encoding("Adobe Standard Encoding"));
    mIndex.FillParameterMenu(items);
    // The encodings menu is flat, one entry for each encoding in the catalogue.
    ASSERT_EQ(static_cast<int32_t>(items.size()), Catalogues().encodings.GetCount());
    for (const CatalogueMenuItem& item : items)
        EXPECT_STREQ(Catalogues().encodings.GetName(item.command - kParameterMenuBase), item.text.c_str());

    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    mIndex.FillParameterMenu(items);
    int32_t pages = 0;
    // Code pages stand in submenus, so the entries are counted over the groups. The total shows
    // that no page was left out of the grouping.
    for (const CatalogueMenuItem& group : items)
        for (const CatalogueMenuItem& item : group.submenu) {
            ++pages;
            EXPECT_STREQ(Catalogues().codePages.GetName(item.command - kParameterMenuBase), item.text.c_str());
        }
    EXPECT_EQ(pages, Catalogues().codePages.GetCount());

    mIndex.SetArrangement(font.get(), kArrangeUnicodeRange, Range("Basic Latin"));
    mIndex.FillParameterMenu(items);
    // A reference into the items list, so the list must not be filled again before the last use of
    // it below. The at() calls throw if the menu is shorter than expected.
    const CatalogueMenuItem& item = items.at(0).submenu.at(1);
    mIndex.SetArrangement(font.get(), kArrangeUnicodeRange, item.command - kParameterMenuBase);
    EXPECT_EQ(mIndex.GetTemplate()->GetSource(), item.text);

    // Glyph order has no parameter to choose. The list still holds the ranges from before, so this
    // also checks that it is emptied.
    mIndex.SetArrangement(font.get(), kArrangeGlyphIndex, 0);
    mIndex.FillParameterMenu(items);
    EXPECT_TRUE(items.empty());
}

TEST_F(FontIndex, AnEmptyFontInEveryMode)
{
    CBmpFont font;
    for (int32_t mode = 0; mode < kArrangementModes; ++mode) {
        // -1 uses the parameter stored for each mode. Modes with a fixed layout then have empty
        // cells, the others may have none at all, and the inner loop allows for both.
        mIndex.SetArrangement(&font, mode, -1);
        for (int32_t cell = 0; cell < mIndex.GetCount(); ++cell)
            ASSERT_EQ(mIndex.GetEntry(cell).glyph, -1);
        EXPECT_EQ(mIndex.FindGlyph(0), -1);
        EXPECT_EQ(mIndex.InitialCell(), 0);
        EXPECT_FALSE(mIndex.HasSelectedGlyph());
        // Each caption mode is run on cell 0 just to show that it copes without a glyph or even
        // without a cell. The text itself is not checked.
        for (int32_t caption = 0; caption <= 14; ++caption) {
            mIndex.SetCaptionMode(mode, caption);
            (void)mIndex.GetCellCaption(0);
        }
    }
    // A null font is accepted and gives an index without cells, whose searches still answer.
    mIndex.SetArrangement(nullptr, kArrangeCodePage, -1);
    EXPECT_EQ(mIndex.GetCount(), 0);
    EXPECT_EQ(mIndex.InitialCell(), 0);
    EXPECT_EQ(mIndex.FindEntryForCharacter(0, 0x41), (GlyphIndexEx{-1, 0}));
}
} // namespace

namespace
{
// Glyphs a code page does not place follow its 256 cells: those without code
// points first by glyph number, then each code point of the others in order.
TEST_F(FontIndex, UnplacedGlyphsFollowInCodePointOrder)
{
    // Glyphs 1 and 4 have no code and come first, at 256 and 257. The codes follow in rising
    // order: 0x391 (glyph 2), 0x392 (5), 0x3A9 (0) and 0x4E00 (2 again).
    auto font = BuildFont({{"omega", {0x3A9}},
                           {"none1", {}},
                           {"alpha", {0x391, 0x4E00}},
                           {"A", {0x41}},
                           {"none2", {}},
                           {"beta", {0x392}}});
    mIndex.SetArrangement(font.get(), kArrangeCodePage, Latin1());
    // The six appended cells, then a fixed one as a check that "A" kept its place and was not
    // appended as well.
    const int32_t cells[] = {256, 257, 258, 259, 260, 261, 0x41};
    CCellDataArray data;
    mIndex.MakeCellCaptions(cells, 7, data, false);
    ASSERT_EQ(data.GetCount(), 7);
    // Glyph 2 appears twice but not side by side, since the order goes by code and not by glyph.
    // Labels of 0xFFFF mark the glyphs without a code.
    const int32_t glyphs[] = {1, 4, 2, 5, 0, 2, 3};
    const int32_t labels[] = {0xFFFF, 0xFFFF, 0x391, 0x392, 0x3A9, 0x4E00, 0x41};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(data[i].glyph, glyphs[i]) << i;
        EXPECT_EQ(data[i].label, labels[i]) << i;
    }
}
} // namespace
