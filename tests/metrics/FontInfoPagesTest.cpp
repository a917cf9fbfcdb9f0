// The Font Info pages' own rules: the names page's builders and weight
// number, the BDF page's code page text, the note's blank lines, the size
// page's linked fields, the strikeout pair, the version limit, the
// copyright builders and the designer links, and which controls a target
// format leaves enabled.
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/SAppOptions.h"
#include "bmpfont/CVendorsList.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "metrics/fontinfo/CTTO_PQ_BlackWhite.h"
#include "metrics/fontinfo/CTTO_PQ_Codepages.h"
#include "metrics/fontinfo/CTTO_PQ_Copyright.h"
#include "metrics/fontinfo/CTTO_PQ_Format.h"
#include "metrics/fontinfo/CTTO_PQ_Ident.h"
#include "metrics/fontinfo/CTTO_PQ_Designer.h"
#include "metrics/fontinfo/CTTO_PQ_KeyNames.h"
#include "metrics/fontinfo/CTTO_PQ_Note.h"
#include "metrics/fontinfo/CTTO_PQ_OTNames.h"
#include "metrics/fontinfo/CTTO_PQ_Superscript.h"
#include "metrics/fontinfo/CTTO_PQ_UPM.h"
#include "metrics/fontinfo/CTTO_PQ_Version.h"
#include "platform/CComboBox.h"
#include "platform/CListBox.h"

#include <QWidget>
#include "ui/controls/CStaticEx.h"
#include "tests/metrics/FontInfoTestSupport.h"

using namespace fontinfo_test;
namespace fs = std::filesystem;

namespace
{
// The first character lands in the highest byte, so "AFP " becomes 0x41465020. The casts through
// uint8_t keep a character above 0x7F from sign-extending over the other bytes. Four characters
// are read without a length check, which is why a three-letter code must carry its trailing space.
uint32_t FourCharCode(const char* s)
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// The control is dereferenced without a null check, so the id has to exist on the page passed in.
bool Enabled(CTTO_PQ_Core* page, UINT id) { return page->GetDlgItem(int(id))->IsWindowEnabled(); }
} // namespace

// The builder takes its input from the controls, not from the font, so a row fills six fields,
// calls BuildAllNames once and reads the results back from the same page.
TEST_F(FontInfoDialog, NamesPageBuildsTheNames)
{
    struct Case
    {
        // These are the inputs typed into the page. The built values further down are what the
        // same fields, plus the full and menu names, must hold afterwards.
        std::string family, fontName, weight, width, styleName;
        // This is a position in the style list, not a flag word. Position 2 adds Italic, and
        // position 3 together with the weight Bold still gives a single Bold.
        int style;
        std::string builtFamily, builtFont, builtFull, builtStyle;
    };
    // An empty family comes from the font name up to its first dash or underscore: "Word-Second"
    // gives "Word". With no font name either, it is "Untitled". Style parts go in the order width,
    // weight, italic, so Condensed, Bold and position 3 give "Condensed Bold Italic". The font
    // name joins them without spaces after a dash and loses the family's spaces and parentheses,
    // turning "My (Font)" into "MyFont". "Regular" stays in the style name but is left out of the
    // font and full names.
    const Case cases[] = {
        {"", "Word-Second", "", "", "Bold", 0, "Word", "Word-Bold", "Word Bold", "Bold"},
        {"", "Under_Score", "", "", "", 0, "Under", "Under", "Under", ""},
        {"", "", "", "", "", 0, "Untitled", "Untitled", "Untitled", ""},
        {"Fam", "", "Book", "", "", 2, "Fam", "Fam-Italic", "Fam Italic", "Italic"},
        {"Fam", "", "Bold", "Condensed", "", 3, "Fam", "Fam-CondensedBoldItalic", "Fam Condensed Bold Italic",
         "Condensed Bold Italic"},
        {"My (Font)", "", "Regular", "", "", 0, "My (Font)", "MyFont", "My (Font)", "Regular"},
    };
    for (const Case& c : cases)
    {
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            auto* page = static_cast<CTTO_PQ_KeyNames*>(Page(d, kPageKeyNames));
            // A failed ASSERT inside the lambda leaves only the lambda. The test goes on after
            // Run, so a missing page can show up as further failures below.
            ASSERT_NE(page, nullptr);
            page->SetDlgItemText(kIdKeyNamesFamily, c.family);
            page->SetDlgItemText(kIdKeyNamesFontName, c.fontName);
            page->SetDlgItemText(kIdKeyNamesWeight, c.weight);
            page->SetDlgItemText(kIdKeyNamesWidth, c.width);
            page->SetDlgItemText(kIdKeyNamesStyleName, c.styleName);
            static_cast<CComboBox*>(page->GetDlgItem(kIdKeyNamesStyle))->SetCurSel(c.style);
            page->BuildAllNames();
            EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesFamily), c.builtFamily) << c.fontName;
            EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesFontName), c.builtFont) << c.family;
            EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesFullName), c.builtFull) << c.family;
            EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesStyleName), c.builtStyle) << c.family;
            // The menu name has no expected column of its own because it must equal the built
            // family name.
            EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesMenuName), c.builtFamily) << c.family;
        });
    }
}

// The number field is driven by the weight name, whether picked from the list or typed. The test
// walks through a known name, the special name "all" and an unknown one, then commits text that
// cannot be parsed.
TEST_F(FontInfoDialog, NamesPageWeightNumberFollowsTheWeightName)
{
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_KeyNames*>(Page(d, kPageKeyNames));
        ASSERT_NE(page, nullptr);
        auto* weight = static_cast<CComboBox*>(page->GetDlgItem(kIdKeyNamesWeight));
        weight->SetCurSel(11); // Bold
        // The selection is set in code, so the notification a user's pick would cause is sent by
        // hand. By Win32 convention a nonzero LPARAM means that the command comes from a control,
        // while 0 stands for a menu or accelerator.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdKeyNamesWeight, CBN_SELCHANGE), LPARAM(1));
        EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesWeightNumber), "700");
        EXPECT_TRUE(Enabled(page, kIdKeyNamesWeightNumber));
        // "all" is a name with a rule of its own: the number becomes 0 and its field is locked,
        // unlike after "Bold", where the 700 remains editable.
        page->SetDlgItemText(kIdKeyNamesWeight, "all");
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdKeyNamesWeight, CBN_EDITCHANGE), LPARAM(1));
        EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesWeightNumber), "0");
        EXPECT_FALSE(Enabled(page, kIdKeyNamesWeightNumber));
        // A name outside the list clears the number instead of keeping the 0 left by "all", so a
        // stale value can't be stored beside the new name.
        page->SetDlgItemText(kIdKeyNamesWeight, "Wobbly");
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdKeyNamesWeight, CBN_EDITCHANGE), LPARAM(1));
        EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesWeightNumber), "");
        page->SetDlgItemText(kIdKeyNamesWeightNumber, "heavy");
        d.OnOK();
    });
    // A weight number text that is no number stores -1.
    EXPECT_EQ(mFont->GetStyle().WEIGHT, -1);
    // The typed name is stored as it stands even though no number belongs to it.
    EXPECT_EQ(mFont->GetStyle().WEIGHT_NAME, "Wobbly");
}

// The weight number shows the font's value (an X font's WEIGHT 10 beside
// "Medium"), the same after every page was visited; it changes, and is
// stored, only when the user picks another weight name.
TEST_F(FontInfoDialog, NamesPageShowsTheStoredWeightUntilTheNameChanges)
{
    // The first three rows touch nothing and must store what they started with. 0 and -1 are
    // different states: 0 shows as "0", while -1 shows as an empty field and must come back as -1.
    // The last row picks position 11 and so replaces 10 with 700.
    const struct
    {
        const char* name;
        int32_t weight;
        int pick;             // weight list position chosen, -1 none
        const char* shown;    // before and after paging round
        int32_t stored;
        // This is how often the receiver is told of a change on OK: 0 when the dialog was only
        // looked at, 1 when the weight was really edited.
        int applied;
    } cases[] = {
        {"Medium", 10, -1, "10", 10, 0},
        {"Normal", 0, -1, "0", 0, 0},
        {"", -1, -1, "", -1, 0},
        {"Medium", 10, 11, "700", 700, 1},
    };
    for (const auto& c : cases)
    {
        // The same font serves every row, so name and weight are both set again; otherwise the 700
        // stored by one row could leak into the next.
        mFont->GetStyle().WEIGHT_NAME = c.name;
        mFont->GetStyle().WEIGHT = c.weight;
        // The counter belongs to the fixture and outlives a single dialog, so it has to be cleared
        // for the row's expected count to hold.
        receiver.applied = 0;
        const std::string what = std::string(c.name) + " " + std::to_string(c.weight);
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            auto* page = static_cast<CTTO_PQ_KeyNames*>(Page(d, kPageKeyNames));
            ASSERT_NE(page, nullptr);
            if (c.pick < 0)
                EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesWeightNumber), c.shown) << what;
            else
            {
                // The field is not checked right after the pick; the check after paging round
                // covers the new number as well.
                static_cast<CComboBox*>(page->GetDlgItem(kIdKeyNamesWeight))->SetCurSel(c.pick);
                page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdKeyNamesWeight, CBN_SELCHANGE), LPARAM(1));
            }
            // Every page once, and back to the names.
            for (int32_t i = 0; i < d.GetPageCount(); ++i)
                ASSERT_TRUE(d.NextPage()) << what;
            // As many steps as there are pages must lead back to the starting page, so NextPage
            // has to wrap from the last page to the first.
            ASSERT_EQ(d.GetCurrentPage(), page) << what;
            EXPECT_EQ(page->GetDlgItemText(kIdKeyNamesWeightNumber), c.shown) << what;
            d.OnOK();
        });
        // Reading the font after the dialog has closed catches a page that shows the right number
        // but writes a recalculated one on OK.
        EXPECT_EQ(mFont->GetStyle().WEIGHT, c.stored) << what;
        EXPECT_EQ(receiver.applied, c.applied) << what;
    }
}

// Two things decide what is enabled: the target format and the flag saying that a single style is
// being edited. The test runs the same formats with and without the flag to show that the family
// field depends on the flag alone, for the formats listed here.
TEST_F(FontInfoDialog, NamesPageControlsFollowTheTargetFormat)
{
    SFontInfoSet style = WholeFont();
    // With this flag set, family and style selection stay locked whatever format is applied below.
    style.flags = kFontInfoStyleEdited;
    for (const SFontInfoSet& set : {WholeFont(), style})
        Run(set, [&](CNewFontInfoDlg& d) {
            CTTO_PQ_Core* page = Page(d, kPageKeyNames);
            ASSERT_NE(page, nullptr);
            const bool family = !(set.flags & kFontInfoStyleEdited);
            for (const char* code : {"AFP ", "KVt5", "FNT ", "PDB ", "LMG ", "SFP ", "TEXT"})
            {
                page->ApplyTargetFormat(FourCharCode(code));
                EXPECT_EQ(Enabled(page, kIdKeyNamesFamily), family) << code;
            }
            // These two formats are nearly opposite: "FNT " keeps the weight but locks width and
            // the build button, "LMG " locks the weight and frees the button. Applying one after
            // the other also shows that a format sets the states afresh, since the button locked
            // by the first is enabled again by the second.
            page->ApplyTargetFormat(FontFormatCode("FNT "));
            EXPECT_TRUE(Enabled(page, kIdKeyNamesWeight));
            EXPECT_FALSE(Enabled(page, kIdKeyNamesWidth));
            EXPECT_FALSE(Enabled(page, kIdKeyNamesBuildAll));
            page->ApplyTargetFormat(FontFormatCode("LMG "));
            EXPECT_FALSE(Enabled(page, kIdKeyNamesWeight));
            EXPECT_TRUE(Enabled(page, kIdKeyNamesFontName));
            EXPECT_TRUE(Enabled(page, kIdKeyNamesBuildAll));
            // Code 0 stands for no target format and lifts the format's limits, but not the limit
            // set by the flag: the style list checked last still follows it.
            page->ApplyTargetFormat(0);
            for (UINT id : {kIdKeyNamesWeight, kIdKeyNamesWidth, kIdKeyNamesSpacing, kIdKeyNamesMenuName})
                EXPECT_TRUE(Enabled(page, id)) << id;
            EXPECT_EQ(Enabled(page, kIdKeyNamesStyle), family);
        });
}

TEST_F(FontInfoDialog, BdfPageSplitsTheCodePageText)
{
    struct Case
    {
        std::string text, registry, encoding;
    };
    // The text is split at dashes and empty pieces are skipped, so "-Adobe--Std-Extra" gives
    // "Adobe" and "Std", and the third piece "Extra" is dropped. Text without a dash is all
    // registry and leaves the encoding empty.
    const Case cases[] = {{"ISO8859-2", "ISO8859", "2"}, {"KOI8", "KOI8", ""}, {"-Adobe--Std-Extra", "Adobe", "Std"}};
    for (const Case& c : cases)
    {
        // Reset for each row, because the previous row's OK has overwritten both properties and
        // the check of the shown text expects "OLD".
        mFont->GetFormat().CHARSET_REGISTRY = "OLD";
        mFont->GetFormat().CHARSET_ENCODING = "";
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            CTTO_PQ_Core* page = Page(d, kPageOTNames);
            ASSERT_NE(page, nullptr);
            // A registry without encoding shows alone, without a dash.
            EXPECT_EQ(page->GetDlgItemText(kIdOTNamesCodePage), "OLD");
            page->SetDlgItemText(kIdOTNamesCodePage, c.text);
            d.OnOK();
        });
        EXPECT_EQ(mFont->GetFormat().CHARSET_REGISTRY, c.registry) << c.text;
        EXPECT_EQ(mFont->GetFormat().CHARSET_ENCODING, c.encoding) << c.text;
    }
    // Without style and dimensions the Auto button builds nothing.
    SFontInfoSet set = WholeFont();
    // Clearing the style pointer, with the rest of the set as WholeFont gives it, is enough to
    // make BuildFontName return with the field untouched.
    set.style = nullptr;
    Run(set, [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_OTNames*>(Page(d, kPageOTNames));
        page->SetDlgItemText(kIdOTNamesFontName, "kept");
        page->BuildFontName();
        EXPECT_EQ(page->GetDlgItemText(kIdOTNamesFontName), "kept");
        // The code page field is locked for this format, and applying 0 afterwards brings the
        // page's generate button to its enabled state.
        page->ApplyTargetFormat(FontFormatCode("FNT "));
        EXPECT_FALSE(Enabled(page, kIdOTNamesCodePage));
        page->ApplyTargetFormat(0);
        EXPECT_TRUE(Enabled(page, kIdOTNamesGenerate));
    });
}

// The page shows the set the font is read in, its XLFD name's where the
// program knows it; OK leaves the font's properties as they were unless the
// user changed the set, which then goes to the properties and the name.
TEST_F(FontInfoDialog, BdfPageShowsTheSetOfTheFontName)
{
    // The string stops after the dash that precedes the last two XLFD fields, registry and
    // encoding, so adding "tis620-0" completes the name.
    const std::string head = "-poonlap-emacs-bold-r-normal--20-140-100-100-c-11-";
    struct Case
    {
        // "shown" is the text on opening and "typed" the user's entry, empty for none. The last
        // three are what the font must hold after OK.
        std::string xlfd, registry, encoding, shown, typed, wantRegistry, wantEncoding, wantXlfd;
    };
    // In the first row the name says tis620-0, which wins over the stored ISO-8859-1 for display
    // only. In the second the name's set is not known, so the stored KOI8-R is shown. The third
    // types a new set, which replaces both the properties and the tail of the name. In the last,
    // "3270h" is not an XLFD name, so the properties supply the text and take the entry while the
    // name stays as it is.
    const Case cases[] = {
        {head + "tis620-0", "ISO-8859", "1", "tis620-0", "", "ISO-8859", "1", head + "tis620-0"},
        {head + "Acme-Private", "KOI8", "R", "KOI8-R", "", "KOI8", "R", head + "Acme-Private"},
        {head + "tis620-0", "ISO-8859", "1", "tis620-0", "ISO8859-15", "ISO8859", "15", head + "ISO8859-15"},
        {"3270h", "3270cg", "8", "3270cg-8", "KOI8-U", "KOI8", "U", "3270h"},
    };
    for (const Case& c : cases)
    {
        // The checks below carry no message of their own; the trace names the row for them,
        // including those made inside the lambda.
        SCOPED_TRACE(c.xlfd + " " + c.typed);
        mFont->GetFormat().xlfdName = c.xlfd;
        mFont->GetFormat().CHARSET_REGISTRY = c.registry;
        mFont->GetFormat().CHARSET_ENCODING = c.encoding;
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            CTTO_PQ_Core* page = Page(d, kPageOTNames);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetDlgItemText(kIdOTNamesCodePage), c.shown);
            // Leaving the field alone is the case under test for the first two rows. Writing the
            // shown text back would hide whether OK compares with the opening state.
            if (!c.typed.empty())
                page->SetDlgItemText(kIdOTNamesCodePage, c.typed);
            d.OnOK();
        });
        EXPECT_EQ(mFont->GetFormat().CHARSET_REGISTRY, c.wantRegistry);
        EXPECT_EQ(mFont->GetFormat().CHARSET_ENCODING, c.wantEncoding);
        EXPECT_EQ(mFont->GetFormat().xlfdName, c.wantXlfd);
    }
}

TEST_F(FontInfoDialog, NoteDropsBlankLines)
{
    // The old line shows that OK replaces the comments instead of adding to them.
    mFont->GetComments().AddLine("old");
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* page = Page(d, kPageNote);
        EXPECT_EQ(page->GetDlgItemText(kIdNoteText), "old\n");
        // The pieces are "one", an empty line, two spaces and "two". Only the empty one is
        // dropped; a line of spaces counts as content. Both CRLF and a bare LF end a line, and the
        // last line needs no ending.
        page->SetDlgItemText(kIdNoteText, "one\r\n\r\n  \ntwo");
        d.OnOK();
    });
    // Comment lines are counted from 1 here. The count is asserted first because the reads below
    // rely on three lines being present.
    ASSERT_EQ(mFont->GetComments().GetCount(), 3);
    EXPECT_STREQ(mFont->GetComments().GetLine(1), "one");
    EXPECT_STREQ(mFont->GetComments().GetLine(2), "  ");
    EXPECT_STREQ(mFont->GetComments().GetLine(3), "two");
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        // Text made only of line ends must leave no comments at all, not one empty line.
        Page(d, kPageNote)->SetDlgItemText(kIdNoteText, "\n\n\r\n");
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetComments().GetCount(), 0);
}

// Plain arithmetic without a dialog: an edit is applied to a set of sizes and the other fields
// must follow from pixels = points * resolution / 72.
TEST(FontInfoSizes, FieldsFollowEachOther)
{
    struct Case
    {
        const char* what;
        // The initialisers run: locked, proportional, point size, pixel size, horizontal
        // resolution, vertical resolution.
        SPointPixelSizes start;
        // A pointer to the member function that reacts to the field just changed. The start values
        // already contain the user's entry.
        void (SPointPixelSizes::*edit)();
        double points;
        int32_t pixels, resX, resY;
    };
    // Locked means the resolution is fixed and sizes follow: 10.5 points at 96 count as 10, 10 *
    // 96 / 72 = 13.3, so 13 pixels, while the point field keeps 10.5. In reverse, 16 pixels give
    // 16 * 72 / 96 = 12 points. Unlocked, the resolution gives way: 16 * 72 / 10 = 115.2, stored
    // as 115, in both directions if proportional, otherwise only vertically. At 0.5 points the
    // resolutions stay. Switching proportional on copies the horizontal 96 to the vertical, giving
    // 12 * 96 / 72 = 16 pixels.
    const Case cases[] = {
        {"locked point size drops its fraction", {1, 1, 10.5, 0, 96, 96}, &SPointPixelSizes::PointSizeEdited, 10.5, 13,
         96, 96},
        {"locked pixel size gives whole points", {1, 1, 10, 16, 96, 96}, &SPointPixelSizes::PixelSizeEdited, 12, 16, 96,
         96},
        {"unlocked pixel size moves both resolutions", {0, 1, 10, 16, 96, 96}, &SPointPixelSizes::PixelSizeEdited, 10,
         16, 115, 115},
        {"unlocked, not proportional", {0, 0, 10, 16, 96, 96}, &SPointPixelSizes::PixelSizeEdited, 10, 16, 96, 115},
        {"unlocked below one point keeps the resolutions", {0, 1, 0.5, 16, 96, 96}, &SPointPixelSizes::PixelSizeEdited,
         0.5, 16, 96, 96},
        {"vertical resolution", {1, 1, 12, 0, 72, 144}, &SPointPixelSizes::ResolutionYEdited, 12, 24, 144, 144},
        {"horizontal resolution when proportional", {1, 1, 12, 0, 144, 72}, &SPointPixelSizes::ResolutionXEdited, 12,
         24, 144, 144},
        {"proportional switched on", {1, 1, 12, 0, 96, 72}, &SPointPixelSizes::ProportionalClicked, 12, 16, 96, 96},
    };
    for (const Case& c : cases)
    {
        // The edit works on a copy, as the table is const.
        SPointPixelSizes v = c.start;
        (v.*c.edit)();
        // Comparing doubles exactly is sound here because 10.5, 0.5 and the whole numbers have
        // exact binary forms.
        EXPECT_EQ(v.pointSize, c.points) << c.what;
        EXPECT_EQ(v.pixelSize, c.pixels) << c.what;
        EXPECT_EQ(v.resolutionX, c.resX) << c.what;
        EXPECT_EQ(v.resolutionY, c.resY) << c.what;
    }
}

TEST_F(FontInfoDialog, SizePageStoresWholeAndDecipointSizes)
{
    // POINT_SIZE counts tenths of a point. With 0 in it the page falls back to the whole size and
    // shows "12".
    mFont->GetDimensions().POINT_SIZE = 0;
    mFont->GetDimensions().pointSize = 12;
    // One entry feeds two fields with different rounding. 10.75 becomes 11 as a whole size but 107
    // in tenths, where 107.5 loses its fraction; 10.5 gives 10 and 105.
    for (const auto& [entered, wholeSize, deci] : std::vector<std::tuple<std::string, int32_t, uint32_t>>{
             {"10.5", 10, 105}, {"10.75", 11, 107}})
    {
        // Structured bindings cannot be captured by a lambda in C++17, hence the plain copies.
        const std::string text = entered;
        const int32_t whole = wholeSize;
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            CTTO_PQ_Core* page = Page(d, kPageUPM);
            // Only the first round starts from the sizes set above; the second opens with what the
            // first one stored.
            if (whole == 10)
            {
                EXPECT_EQ(page->GetDlgItemText(kIdUPMPointSize), "12");
            }
            page->SetDlgItemText(kIdUPMPointSize, text);
            d.OnOK();
        });
        EXPECT_EQ(mFont->GetDimensions().pointSize, whole) << text;
        EXPECT_EQ(mFont->GetDimensions().POINT_SIZE, deci) << text;
    }
}

TEST_F(FontInfoDialog, StrikeoutPairAndVersionLimit)
{
    // The page shows a derived pair: 5 - 3 = 2, and 4 lies midway between 5 and 3. Untouched, the
    // pair must turn back into exactly 5 and 3 on OK, which the checks after the dialog confirm.
    mFont->GetDimensions().STRIKEOUT_ASCENT = 5;
    mFont->GetDimensions().STRIKEOUT_DESCENT = 3;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* vertical = Page(d, kPageSuperscript);
        EXPECT_EQ(vertical->GetDlgItemText(1105), "2");
        EXPECT_EQ(vertical->GetDlgItemText(1103), "4");
        vertical->SetDlgItemText(1289, "7");
        CTTO_PQ_Core* version = Page(d, kPageVersion);
        // The revision is set first because the version text is put together from both fields and
        // is read right after the version changes.
        version->SetDlgItemText(kIdVersionRevision, "0");
        // The limit acts as soon as the text changes, before OK: 1000 turns into 999 and the text
        // is rebuilt as "999.000", the revision padded to three digits.
        version->SetDlgItemText(kIdVersionVersion, "1000");
        EXPECT_EQ(version->GetDlgItemText(kIdVersionVersion), "999");
        EXPECT_EQ(version->GetDlgItemText(kIdVersionText), "999.000");
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetDimensions().STRIKEOUT_ASCENT, 5);
    EXPECT_EQ(mFont->GetDimensions().STRIKEOUT_DESCENT, 3);
    EXPECT_EQ(mFont->GetDimensions().SUPERSCRIPT_SIZE, 7);
    EXPECT_EQ(mFont->GetStyle().HI_VERSION, 999);
    EXPECT_EQ(mFont->GetStyle().LO_VERSION, 0);
}

TEST_F(FontInfoDialog, CopyrightPageBuildsItsTexts)
{
    // The year source is a static function pointer shared by the whole program. It is replaced so
    // the expected texts do not depend on the clock, and has to be put back or later tests would
    // see 2031.
    auto* saved = CTTO_PQ_Copyright::s_currentYear;
    CTTO_PQ_Copyright::s_currentYear = [] { return int32_t(2031); };
    // A stored year of 0 counts as not set, so the page offers the current year instead.
    mFont->GetNaming().CREATION_YEAR = 0;
    mFont->GetStyle().FACE_NAME = "";
    mFont->GetStyle().FONT_NAME = "";
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Copyright*>(Page(d, kPageCopyright));
        EXPECT_EQ(page->GetDlgItemText(kIdCopyrightYear), "2031");
        page->BuildRecords();
        // Missing parts leave gaps in the sentence; the builder neither fails nor drops the text
        // when the maker or the font name is empty.
        EXPECT_EQ(page->GetDlgItemText(kIdCopyrightText), "Copyright (c) 2031, . All rights reserved.");
        EXPECT_EQ(page->GetDlgItemText(kIdCopyrightTrademark), " is a trademark of the .");
        page->SetDlgItemText(kIdCopyrightCreatedBy, "Maker");
        page->SetDlgItemText(kIdCopyrightYear, "2020");
        // The builder reads the fields anew and overwrites what it built before, so the year 2020
        // replaces 2031.
        page->BuildRecords();
        EXPECT_EQ(page->GetDlgItemText(kIdCopyrightText), "Copyright (c) 2020, Maker. All rights reserved.");
        page->ApplyTargetFormat(FontFormatCode("FNT "));
        for (UINT id : {kIdCopyrightText, kIdCopyrightBuild, kIdCopyrightNow})
            EXPECT_TRUE(Enabled(page, id)) << id;
        for (UINT id : {kIdCopyrightYear, kIdCopyrightCreatedBy, kIdCopyrightNotice, kIdCopyrightTrademark})
            EXPECT_FALSE(Enabled(page, id)) << id;
        d.OnOK();
    });
    CTTO_PQ_Copyright::s_currentYear = saved;
    EXPECT_EQ(mFont->GetNaming().CREATION_YEAR, 2020);
    // The "created by" field is kept in the font as its foundry.
    EXPECT_EQ(mFont->GetNaming().FOUNDRY, "Maker");
    EXPECT_EQ(mFont->GetNaming().TRADEMARK, " is a trademark of the Maker.");
}

TEST_F(FontInfoDialog, DesignerLinksOpenOnlyWebAndMailAddresses)
{
    std::vector<std::string> opened;
    // The hook takes the place of opening the target, so the test starts no browser or mail
    // program and can record which targets got that far. It holds a reference to the local vector
    // and must be removed before that goes out of scope.
    CStaticEx::SetOpenHook([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* page = Page(d, kPageDesigner);
        // A click on the button passes the text on only for http, https and mailto. The file,
        // javascript and empty entries must not reach the hook.
        for (const char* url : {"https://example.org/designer", "file:///etc/passwd", "", "mailto:someone@example.org",
                                "javascript:alert(1)", "http://example.org/"})
        {
            page->SetDlgItemText(kIdDesignerURL, url);
            page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdDesignerGo, BN_CLICKED), LPARAM(1));
        }
        // The vendor link has its own field and button but follows the same rule, so ftp is not
        // opened either.
        page->SetDlgItemText(kIdVendorURL, "ftp://example.org/");
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdVendorGo, BN_CLICKED), LPARAM(1));
        page->ApplyTargetFormat(FontFormatCode("FON "));
        EXPECT_FALSE(Enabled(page, kIdDesignerName));
        EXPECT_FALSE(Enabled(page, kIdVendorGo));
    });
    CStaticEx::SetOpenHook(nullptr);
    // Comparing the whole vector also checks the order and that each accepted click opened its
    // target once.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/designer", "mailto:someone@example.org",
                                                "http://example.org/"}));
}

// The page keeps two lists of bit numbers, available and supported, and turns the supported one
// into the two 32-bit masks on OK. List positions and bit numbers are different things, which the
// checks below keep apart.
TEST_F(FontInfoDialog, CodepageListsMoveEntriesInDisplayOrder)
{
    mFont->GetStyle().codePageRanges.CP_RANGE_1 = 0;
    mFont->GetStyle().codePageRanges.CP_RANGE_2 = 0;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Codepages*>(Page(d, kPageCodepages));
        ASSERT_NE(page, nullptr);
        // Empty masks: all 64 available, the named ones first, then the reserved bits.
        ASSERT_EQ(page->m_available.size(), 64u);
        auto* available = static_cast<CListBox*>(page->GetDlgItem(kIdCodepagesAvailable));
        std::string text;
        available->GetText(0, text);
        EXPECT_EQ(text, "1252\tLatin 1");
        // Position 34 holds bit 9, since the named code pages are listed ahead of the reserved
        // bits instead of in plain bit order.
        available->GetText(34, text);
        EXPECT_EQ(text, "Reserved bit 09");
        // With both masks empty there is nothing to reset.
        EXPECT_FALSE(Enabled(page, kIdCodepagesReset));
        // Added entries go to the end; a deleted one goes back to its place.
        for (int index : {2, 0})
        {
            // Position 2 is taken before position 0, so removing the first does not shift the
            // second. The supported list keeps the order of adding, 2 then 0.
            available->SetCurSel(index);
            page->Add();
        }
        EXPECT_EQ(page->m_supported, (std::vector<int32_t>{2, 0}));
        auto* supported = static_cast<CListBox*>(page->GetDlgItem(kIdCodepagesSupported));
        supported->SetCurSel(0);
        page->Delete();
        EXPECT_EQ(page->m_supported, (std::vector<int32_t>{0}));
        // Bit 0 is still on the other side, so bit 2 comes back at position 1, right behind bit 1,
        // and is selected there.
        EXPECT_EQ(page->m_available[1], 2);
        EXPECT_EQ(available->GetCurSel(), 1);
        page->ApplyTargetFormat(FontFormatCode("FNT "));
        EXPECT_FALSE(Enabled(page, kIdCodepagesAvailable));
        // Reset stays usable although the format locks the lists, because one code page is still
        // marked as supported.
        EXPECT_TRUE(Enabled(page, kIdCodepagesReset));
        d.OnOK();
    });
    // Only bit 0 was left in the supported list, which makes the first mask 1. OK stores it even
    // though the lists were locked.
    EXPECT_EQ(mFont->GetStyle().codePageRanges.CP_RANGE_1, 1u);
    // Reset and OK clear the masks; Reset and Cancel change nothing.
    mFont->GetStyle().codePageRanges.CP_RANGE_2 = 0x80000000u;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        static_cast<CTTO_PQ_Codepages*>(Page(d, kPageCodepages))->Reset();
        d.OnCancel();
    });
    // Reset changes only the page's own lists; the font's masks are written by OK, so Cancel
    // leaves the top bit of the second mask in place.
    EXPECT_EQ(mFont->GetStyle().codePageRanges.CP_RANGE_2, 0x80000000u);
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        static_cast<CTTO_PQ_Codepages*>(Page(d, kPageCodepages))->Reset();
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetStyle().codePageRanges.CP_RANGE_1, 0u);
    EXPECT_EQ(mFont->GetStyle().codePageRanges.CP_RANGE_2, 0u);
}

TEST_F(FontInfoDialog, TrueTypePageVendorAndBuilders)
{
    CVendorsList vendors;
    // The process id keeps test runs going on at the same time from writing to the same file.
    const fs::path file = fs::temp_directory_path() / ("pm_vendors_" + std::to_string(::getpid()) + ".dat");
    {
        // The inner block closes the stream, and so flushes it, before Load reads the file.
        std::ofstream out(file);
        out << "ACME Acme_Type\nPXMQ Pixel_Marque\n";
    }
    vendors.Load(file);
    fs::remove(file);
    // The page reaches the vendor list through a static pointer. Here it points to a local object,
    // so it must be cleared before the test returns.
    CTTO_PQ_Ident::s_vendors = &vendors;
    auto* savedYear = CTTO_PQ_Copyright::s_currentYear;
    CTTO_PQ_Copyright::s_currentYear = [] { return int32_t(2031); };
    // Vendor codes have four characters: the page cuts this one to "ABCD". That code is not in the
    // list, so the link starts without a target.
    mFont->GetNaming().VENDOR = "ABCDEFG";
    // The space and the control character must both vanish from the unique ID, which begins with
    // "AcmeType".
    mFont->GetNaming().FOUNDRY = "Acme Type\x01";
    mFont->GetNaming().CREATION_YEAR = 2007;
    mFont->GetStyle().FACE_NAME = "Sample Bold";
    mFont->GetStyle().HI_VERSION = 2;
    mFont->GetStyle().LO_VERSION = 5;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Ident*>(Page(d, kPageIdent));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetDlgItemText(kIdIdentVendor), "ABCD");
        EXPECT_EQ(page->m_link.GetTarget(), "");
        page->SetDlgItemText(kIdIdentVendor, "PXMQ");
        // The link is refreshed by the edit notification, so the text set above needs this message
        // to be looked up.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdIdentVendor, CBN_EDITCHANGE), LPARAM(1));
        EXPECT_EQ(page->m_link.GetWindowText(), "Pixel_Marque");
        EXPECT_EQ(page->m_link.GetTarget(), VendorLookupUrl("PXMQ"));
        page->BuildUniqueId();
        // Foundry, face name and year are joined by colons. Only the foundry loses its spaces;
        // "Sample Bold" keeps its own.
        EXPECT_EQ(page->GetDlgItemText(kIdIdentUniqueId), "AcmeType: Sample Bold: 2007");
        page->BuildVersion();
        // The minor number is padded to three digits, so 2 and 5 read 2.005, not 2.5.
        EXPECT_EQ(page->GetDlgItemText(kIdIdentVersion), "Version 2.005 2007");
        page->ApplyTargetFormat(FontFormatCode("FON "));
        EXPECT_FALSE(Enabled(page, kIdIdentVendor));
        page->ApplyTargetFormat(FontFormatCode("sfnt"));
        EXPECT_TRUE(Enabled(page, kIdIdentVendor));
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetNaming().VENDOR, "PXMQ");
    EXPECT_EQ(mFont->GetStyle().UNIQUE_FONT_ID, "AcmeType: Sample Bold: 2007");
    // Nothing to build from gives an empty unique ID; a minor number of 0 is the initial release.
    mFont->GetNaming().VENDOR.clear();
    mFont->GetNaming().FOUNDRY.clear();
    mFont->GetNaming().CREATION_YEAR = 0;
    mFont->GetStyle().FACE_NAME.clear();
    mFont->GetStyle().FONT_NAME.clear();
    mFont->GetStyle().LO_VERSION = 0;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Ident*>(Page(d, kPageIdent));
        page->BuildUniqueId();
        EXPECT_EQ(page->GetDlgItemText(kIdIdentUniqueId), "");
        page->BuildVersion();
        // With no creation year in the font the version falls back to the current year, 2031,
        // whereas the unique ID above stays empty.
        EXPECT_EQ(page->GetDlgItemText(kIdIdentVersion), "Version 2.000 2031 initial release");
    });
    CTTO_PQ_Copyright::s_currentYear = savedYear;
    CTTO_PQ_Ident::s_vendors = nullptr;
}

TEST_F(FontInfoDialog, FormatPageEditsTheSlant)
{
    // The slant is stored as a number and shown as a list entry; 2 must select "Oblique".
    mFont->GetStyle().SLANT = 2;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* page = Page(d, kPageFormat);
        ASSERT_NE(page, nullptr);
        auto* combo = static_cast<CComboBox*>(page->GetDlgItem(kIdFormatTypeface));
        std::string shown;
        combo->GetLBText(combo->GetCurSel(), shown);
        EXPECT_EQ(shown, "Oblique");
        page->ApplyTargetFormat(FontFormatCode("sfnt"));
        EXPECT_FALSE(Enabled(page, kIdFormatTypeface));
        page->ApplyTargetFormat(FontFormatCode("SFP "));
        EXPECT_TRUE(Enabled(page, kIdFormatTypeface));
        // The choice is made after a format that enables the list again, and position 6 is stored
        // as slant 6.
        combo->SetCurSel(6);
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetStyle().SLANT, 6);
}

TEST_F(FontInfoDialog, BlackWhitePageClampsTheLevelAndShowsTheColourInColourMode)
{
    // The level is kept within 0 to 100, and the colour controls appear only in one of the modes.
    mFont->GetThreshold().level = 40;
    mFont->GetThreshold().mode = 1;
    Run(WholeFont(true), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_BlackWhite*>(Page(d, kPageBlackWhite));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(d.GetTitleText(), "Black and white conversion defaults");
        // Without a loaded font there is nothing to preview; the values still edit.
        EXPECT_EQ(page->GetSampleGlyph(), nullptr);
        EXPECT_EQ(page->GetDlgItemText(kIdBlackWhiteLevel), "40");
        // The field corrects itself when its text changes, not on OK: 150 becomes 100 and -5
        // becomes 0. 70 lies inside the range and is the value stored.
        page->SetDlgItemText(kIdBlackWhiteLevel, "150");
        EXPECT_EQ(page->GetDlgItemText(kIdBlackWhiteLevel), "100");
        page->SetDlgItemText(kIdBlackWhiteLevel, "-5");
        EXPECT_EQ(page->GetDlgItemText(kIdBlackWhiteLevel), "0");
        page->SetDlgItemText(kIdBlackWhiteLevel, "70");
        // isHidden tells whether the widget itself was hidden, so the answer does not depend on
        // the dialog being shown on a screen.
        EXPECT_TRUE(page->GetDlgItemWidget(kIdBlackWhiteColor)->isHidden());
        auto* mode = static_cast<CComboBox*>(page->GetDlgItem(kIdBlackWhiteMode));
        mode->SetCurSel(2);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdBlackWhiteMode, CBN_SELCHANGE), LPARAM(1));
        EXPECT_FALSE(page->GetDlgItemWidget(kIdBlackWhiteColor)->isHidden());
        EXPECT_FALSE(page->GetDlgItemWidget(kIdBlackWhitePicker)->isHidden());
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetThreshold().level, 70);
    // Stored modes count from 1 while list positions count from 0, so position 2 is stored as 3.
    EXPECT_EQ(mFont->GetThreshold().mode, 3);
}

TEST_F(FontInfoDialog, BlackWhitePreviewShowsTheLastGlyphWithAPicture)
{
    CBDFConverter converter;
    CBmpFont* font = converter.ImportPath(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf");
    ASSERT_NE(font, nullptr);
    // The handler (and with it the font) is the test's.
    std::unique_ptr<CFontHandler> handlerOwner(CFontHandler::CreateForFont(font, false));
    CFontHandler* handler = handlerOwner.get();
    // Only the threshold and the handler are given. The threshold pointer leads into the font, so
    // the handler that owns the font has to stay alive until Run returns.
    SFontInfoSet set;
    set.threshold = &font->GetThreshold();
    set.handler = handler;
    // The expected glyph is worked out here the same way the page should choose it: the last one
    // with both width and height above 0, so that empty glyphs at the end of the font are passed
    // over.
    int32_t last = -1;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        if (font->GetGlyph(i)->GetWidth() > 0 && font->GetGlyph(i)->GetHeight() > 0)
            last = i;
    ASSERT_GE(last, 0);
    Run(set, [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_BlackWhite*>(Page(d, kPageBlackWhite));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetSampleGlyph(), font->GetGlyph(last));
        ASSERT_NE(page->GetConvertedGlyph(), nullptr);
        EXPECT_NE(page->GetPreview(), nullptr);
    });
}

// The preview fills transparent pixels as the editing views do: a grid of
// the chosen size, or the chosen colour.
TEST(BlackWhitePage, TransparentPixelsTakeTheTransparencyOptions)
{
    // Creating an options object makes it the current one, as the assertion below checks. One is
    // created only if the program has none yet, and it lives to the end of the test.
    std::unique_ptr<SAppOptions> own;
    SAppOptions* options = SAppOptions::Current();
    if (!options)
    {
        own = std::make_unique<SAppOptions>();
        options = own.get();
    }
    ASSERT_EQ(SAppOptions::Current(), options);
    // The options are shared, so they are saved whole and put back at the end for later tests.
    const SAppOptions saved = *options;
    options->Mode = 0;
    // Pure green reads the same whether the outer bytes are red and blue or the reverse, so the
    // check does not depend on the channel order.
    options->Background = 0x0000FF00; // green
    const uint32_t* fill = CTTO_PQ_BlackWhite::TransparentPixelFill();
    ASSERT_NE(fill, nullptr);
    // Mode 0 means one colour throughout. The mask leaves out the top byte, as only the colour is
    // compared.
    EXPECT_TRUE(std::all_of(fill, fill + 256, [&](uint32_t c) { return (c & 0xFFFFFF) == (fill[0] & 0xFFFFFF); }));
    EXPECT_EQ(fill[0] & 0xFFFFFF, 0x00FF00u);
    options->Mode = 1;
    for (int32_t size = 0; size < 3; ++size)
    {
        options->TransparencySize = size;
        // The options are read during the call, so the fill is asked for again after each change.
        fill = CTTO_PQ_BlackWhite::TransparentPixelFill();
        ASSERT_NE(fill, nullptr);
        // Squares of 2, 4 and 8 pixels: the first row changes colour there.
        const int32_t square = 2 << size;
        EXPECT_EQ(fill[0], fill[square - 1]) << size;
        EXPECT_NE(fill[0], fill[square]) << size;
    }
    *options = saved;
}
