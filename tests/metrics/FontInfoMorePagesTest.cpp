// The encoding, key dimensions and HP soft font pages, the page keys, the
// tree under "Encoding and Unicode", and number fields that refuse values
// their records cannot keep.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CGlyph.h"
#include "metrics/fontinfo/CTTO_PQ_Cmap.h"
#include "metrics/fontinfo/CTTO_PQ_Dimensions.h"
#include "metrics/fontinfo/CTTO_PQ_EncodingMore.h"
#include "metrics/fontinfo/CTTO_PQ_Ident_FONFNT.h"
#include "metrics/fontinfo/CTTO_PQ_Ident_HPSF.h"
#include "metrics/fontinfo/CTTO_PQ_FileLocation.h"
#include "metrics/fontinfo/CTTO_PQ_Ranges.h"
#include "bmpfont/CodePageArray.h"
#include "fontdoc/CFontHandler.h"
#include "metrics/fontinfo/CTTO_PQ_UPM.h"
#include "platform/CComboBox.h"
#include "platform/CTreeCtrl.h"
#include "tests/metrics/FontInfoTestSupport.h"

using namespace fontinfo_test;

namespace
{
// Whether the control accepts input now. GetDlgItem takes a signed id, hence the casts here and in
// the helpers below.
bool Enabled(CTTO_PQ_Core* page, UINT id) { return page->GetDlgItem(int(id))->IsWindowEnabled(); }
// Visibility is asked relative to the page. isVisibleTo answers whether the widget would show if
// the page did, so the result does not depend on the dialog being on screen; isVisible would be
// false for a widget in a hidden window.
bool Shown(CTTO_PQ_Core* page, UINT id) { return page->GetDlgItemWidget(id)->isVisibleTo(page->GetSafeHwnd()); }
// Zero-based row of a combo box. The static cast is unchecked, so the id must belong to a combo
// box on that page.
int Selection(CTTO_PQ_Core* page, UINT id) { return static_cast<CComboBox*>(page->GetDlgItem(int(id)))->GetCurSel(); }
// Acts like a user picking a row: first moves the selection, then tells the page about it. The
// order matters, because a handler that reads the combo box must already find the new row.
void Choose(CTTO_PQ_Core* page, UINT id, int row)
{
    static_cast<CComboBox*>(page->GetDlgItem(int(id)))->SetCurSel(row);
    // In Win32, setting the selection from code sends no CBN_SELCHANGE, so the notification is
    // sent by hand. The low word of WPARAM is the control id and the high word the notification
    // code; a nonzero LPARAM marks a message from a control, where zero would mean a menu or
    // accelerator.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(1));
}

// A glyph inked over its whole box, 3 pixels wide.
CGlyph* Glyph(const char* name, uint16_t height, int16_t y)
{
    auto* g = new CGlyph(name);
    g->SetDepth(1);
    g->SetSize(3, height);
    g->SetYOffset(y);
    // At one bit per pixel, hex E0 is 1110 0000: the three leftmost pixels are set, which fills
    // the width of 3. Ink and box therefore agree, and a glyph of height 9 at offset 0 measures
    // exactly 9.
    for (int32_t row = 0; row < height; ++row)
        g->SetRowFromHex(row, "E0");
    // The caller gets a bare pointer. The tests pass it on to AppendGlyph and do not delete it
    // themselves.
    return g;
}
} // namespace

TEST_F(FontInfoDialog, EncodingPagesHangUnderEncodingAndUnicode)
{
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTreeCtrl* tree = d.GetTree();
        for (int32_t type : {kPageEncodingMore, kPageCodepages})
        {
            // ASSERT macros return from the enclosing function, which here is the lambda. A
            // failure ends this visit to the dialog, but the test goes on with whatever follows
            // Run.
            ASSERT_TRUE(d.SwitchToPage(d.FindPageOfType(type)));
            // Switching pages also moves the tree selection, so the selected item is the entry of
            // the page just opened and its parent is the branch heading.
            HTREEITEM parent = tree->GetParentItem(tree->GetSelectedItem());
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(tree->GetItemText(parent), "Encoding and Unicode") << type;
        }
        ASSERT_TRUE(d.SwitchToPage(d.FindPageOfType(kPageCmap)));
        EXPECT_EQ(d.GetTitleText(), "Encoding settings");
    });
}

TEST_F(FontInfoDialog, DefaultCharIsHexadecimalAndRefusesWhatItCannotKeep)
{
    // One text typed into the field, whether OK takes it, and the value the font must hold
    // afterwards. For refused texts that value is the starting 0x0020.
    struct Case
    {
        const char* typed;
        bool accepted;
        uint16_t stored;
    };
    // Case does not matter, and blanks around the number and a 0x prefix are allowed. Empty text
    // is accepted and leaves 0x0020. 12345 has valid digits but exceeds FFFF, and 12zz must be
    // refused as a whole instead of being read as 12 up to the first bad digit.
    const Case cases[] = {{"ff", true, 0x00FF}, {" 0x2022 ", true, 0x2022}, {"", true, 0x0020},
                          {"12345", false, 0x0020}, {"zz", false, 0x0020}, {"12zz", false, 0x0020}};
    for (const Case& c : cases)
    {
        // Accepted cases write to the shared font, so the start value is put back for each one.
        // Without this the second case would open on 00FF and the check for 0020 would fail.
        mFont->GetNaming().DEFAULT_CHAR = 0x20;
        services.texts.clear();
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            CTTO_PQ_Core* page = Page(d, kPageCmap);
            ASSERT_NE(page, nullptr);
            // The field shows four digits, padded with zeros.
            EXPECT_EQ(page->GetDlgItemText(kIdCmapDefaultChar), "0020");
            page->SetDlgItemText(kIdCmapDefaultChar, c.typed);
            d.OnOK();
            // A refused value keeps the dialog open, so IsEnded tells acceptance from refusal.
            EXPECT_EQ(d.IsEnded(), c.accepted) << c.typed;
        });
        EXPECT_EQ(mFont->GetNaming().DEFAULT_CHAR, c.stored) << c.typed;
        if (!c.accepted)
        {
            // OK is pressed once, so exactly one message is expected. The assertion also guards
            // the index on the next line.
            ASSERT_EQ(services.texts.size(), 1u) << c.typed;
            EXPECT_EQ(services.texts[0], "Please enter a hexadecimal number between 0 and FFFF.");
        }
    }
}

TEST_F(FontInfoDialog, EncodingModeShowsOneTableAndStoresTheChoice)
{
    mFont->GetNaming().ENC_MODE = kEncodingCodePage;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Cmap*>(Page(d, kPageCmap));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(Shown(page, kIdCmapCodePage));
        EXPECT_FALSE(Shown(page, kIdCmapEncoding));
        // No project owns the font: nothing to re-encode.
        EXPECT_FALSE(Enabled(page, kIdCmapReencode));
        // The mode constants double as row numbers of the mode combo box, so their values and the
        // order of the rows must stay in step.
        Choose(page, kIdCmapMode, kEncodingNameTable);
        EXPECT_FALSE(Shown(page, kIdCmapCodePage));
        EXPECT_TRUE(Shown(page, kIdCmapEncoding));
        // The custom mode shares the code page list with the code page mode; the name table is the
        // mode that swaps in the other list.
        Choose(page, kIdCmapMode, kEncodingCustom);
        EXPECT_TRUE(Shown(page, kIdCmapCodePage));
        EXPECT_FALSE(Shown(page, kIdCmapEncoding));
        // The target format decides whether the default character can be edited. Going from a
        // format that disables it to one that enables it shows that the state is worked out anew
        // and does not stick.
        page->ApplyTargetFormat(FontFormatCode("LMG "));
        EXPECT_FALSE(Enabled(page, kIdCmapDefaultChar));
        page->ApplyTargetFormat(FontFormatCode("FNT "));
        EXPECT_TRUE(Enabled(page, kIdCmapDefaultChar));
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetNaming().ENC_MODE, kEncodingCustom);
}

// An ISO 10646 font has no code page of its own: the page names its
// character set in place of the default code page, keeps the font as it was
// when left so, and shows a code page once one is chosen.
TEST_F(FontInfoDialog, AUnicodeFontIsNotCalledByTheDefaultCodePage)
{
    const CodePageArray* pages = CodePageArray::Global();
    ASSERT_NE(pages, nullptr);
    // Code page indexes count from 1 while list rows count from 0, so index n stands in row n - 1.
    // The check for a value above 0 makes sure the name was found before cyrillic - 1 is used as a
    // row.
    const int32_t cyrillic = pages->FindIndexByName("MS Windows 1251 Cyrillic", true);
    ASSERT_GT(cyrillic, 0);
    // The fixture's own code page index serves as the default. Two of the cases below show the
    // character set in its place, and the last shows its plain name.
    const int32_t fallback = mFont->GetNaming().codePageIndex;
    const struct
    {
        const char* registry;
        const char* encoding;
        int32_t codePage;
        const char* shown;
    } cases[] = {
        {"ISO10646", "1", fallback, "Unicode (ISO10646-1)"},
        {"iso10646", "", fallback, "Unicode (iso10646)"},
        {"ISO10646", "1", cyrillic, "MS Windows 1251 Cyrillic"},
        {"ISO8859", "1", fallback, nullptr}, // the default code page by its name
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.registry) + " " + std::to_string(c.codePage));
        mFont->GetFormat().CHARSET_REGISTRY = c.registry;
        mFont->GetFormat().CHARSET_ENCODING = c.encoding;
        mFont->GetNaming().ENC_MODE = kEncodingCodePage;
        mFont->GetNaming().SetCodePage(c.codePage, false);
        // Cleared for each case, because the check after Run expects that pressing OK on an
        // untouched page applies nothing.
        receiver.applied = 0;
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            auto* page = static_cast<CTTO_PQ_Cmap*>(Page(d, kPageCmap));
            ASSERT_NE(page, nullptr);
            auto* combo = static_cast<CComboBox*>(page->GetDlgItem(int(kIdCmapCodePage)));
            std::string shown;
            combo->GetLBText(combo->GetCurSel(), shown);
            // A null expected text means the name of the default code page, found in row fallback
            // - 1.
            EXPECT_EQ(shown, c.shown ? std::string(c.shown) : pages->Names()[size_t(fallback - 1)]);
            // Only a Unicode font has the row.
            const bool row = c.shown && c.codePage == fallback;
            EXPECT_EQ(combo->GetCount(), int(pages->Names().size()) + (row ? 1 : 0));
            d.OnOK();
        });
        EXPECT_EQ(receiver.applied, 0) << "looked at, the font stays as it was";
        EXPECT_EQ(mFont->GetNaming().codePageIndex, c.codePage);
    }
    // A code page chosen for the Unicode font is kept and shown.
    mFont->GetFormat().CHARSET_REGISTRY = "ISO10646";
    mFont->GetNaming().SetCodePage(fallback, false);
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Cmap*>(Page(d, kPageCmap));
        ASSERT_NE(page, nullptr);
        // The list has its extra row at this point, yet cyrillic - 1 still picks the Cyrillic
        // page. The extra row must therefore come after that name; placed first, it would shift
        // the code pages down by one.
        Choose(page, kIdCmapCodePage, cyrillic - 1);
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetNaming().codePageIndex, cyrillic);
}

TEST_F(FontInfoDialog, ReencodeAsksTheProjectAndShowsTheChosenCodePage)
{
    int calls = 0;
    // The callback stands in for the project. It checks that the ids from the set arrive in the
    // right order, using three different numbers so that a swap would show, and returns the code
    // page index to be taken over.
    CTTO_PQ_Cmap::SetReencoder([&](void* owner, int32_t codePage, int32_t family, int32_t style, int32_t font) {
        ++calls;
        EXPECT_EQ(owner, this);
        EXPECT_EQ(family, 2);
        EXPECT_EQ(style, 1);
        EXPECT_EQ(font, 3);
        (void)codePage;
        return 2;
    });
    SFontInfoSet set = WholeFont();
    // An owner is what makes re-encoding available. The fixture's address is enough, since the
    // callback compares the pointer and does not look behind it.
    set.owner = this;
    set.familyId = 2;
    set.styleId = 1;
    set.fontId = 3;
    // The button depends on the mode as well as the owner: it is live for a code page and goes
    // dead below once the name table is chosen.
    mFont->GetNaming().ENC_MODE = kEncodingCodePage;
    Run(set, [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Cmap*>(Page(d, kPageCmap));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(Enabled(page, kIdCmapReencode));
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdCmapReencode, BN_CLICKED), LPARAM(1));
        EXPECT_EQ(page->m_codePage, 2);
        // The callback returned index 2, which is row 1 of the list.
        EXPECT_EQ(Selection(page, kIdCmapCodePage), 1);
        Choose(page, kIdCmapMode, kEncodingNameTable);
        EXPECT_FALSE(Enabled(page, kIdCmapReencode));
    });
    // The callback is held statically and refers to the local counter, so it must be removed
    // before the test returns or a later call would reach a dead variable. A failed ASSERT inside
    // the lambda does not skip this line.
    CTTO_PQ_Cmap::SetReencoder(nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(FontInfoDialog, HpSoftFontTypefaceSplitsVendorAndNumber)
{
    // The top four bits hold the vendor and the lower twelve the typeface number: 0x5004 splits
    // into 5 and 4.
    mFont->GetNaming().PCL_TYPEFACE_FAMILY = 0x5004;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* page = Page(d, kPageHPSF);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Selection(page, kIdHPSFVendor), 5);
        EXPECT_EQ(page->GetDlgItemText(kIdHPSFVendor), " 5 - Adobe Systems Inc.");
        EXPECT_EQ(page->GetDlgItemText(kIdHPSFTypeface), "4");
        EXPECT_EQ(page->GetDlgItemText(kIdHPSFFamily), "Helvetica");
        d.OnOK();
    });
    // The two parts must join to the same value again: 5 * 4096 + 4 is 0x5004.
    EXPECT_EQ(mFont->GetNaming().PCL_TYPEFACE_FAMILY, 0x5004);
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* page = Page(d, kPageHPSF);
        page->SetDlgItemText(kIdHPSFTypeface, "71");
        EXPECT_EQ(page->GetDlgItemText(kIdHPSFFamily), "Unknown");
        // A number too large for twelve bits is split while it is typed: 0x5005 gives vendor 5,
        // and the field is rewritten to 5.
        page->SetDlgItemText(kIdHPSFTypeface, "20485"); // 0x5005
        EXPECT_EQ(Selection(page, kIdHPSFVendor), 5);
        EXPECT_EQ(page->GetDlgItemText(kIdHPSFTypeface), "5");
        EXPECT_EQ(page->GetDlgItemText(kIdHPSFFamily), "Times Roman");
        Choose(page, kIdHPSFVendor, 2);
        // Row 0 is "Unknown", so known families sit one row below their number and row 4 gives 3.
        Choose(page, kIdHPSFFamily, 4); // Courier, number 3
        EXPECT_EQ(page->GetDlgItemText(kIdHPSFTypeface), "3");
        // "Unknown" keeps the number.
        Choose(page, kIdHPSFFamily, 0);
        EXPECT_EQ(page->GetDlgItemText(kIdHPSFTypeface), "3");
        page->ApplyTargetFormat(FontFormatCode("sfnt"));
        EXPECT_FALSE(Enabled(page, kIdHPSFFamily));
        page->ApplyTargetFormat(FontFormatCode("SFP "));
        EXPECT_TRUE(Enabled(page, kIdHPSFTypeface));
        d.OnOK();
    });
    // Vendor 2 and number 3 join to 0x2003. Switching the target format in between changes which
    // fields are enabled but not the values.
    EXPECT_EQ(mFont->GetNaming().PCL_TYPEFACE_FAMILY, 0x2003);
}

TEST_F(FontInfoDialog, KeyDimensionsRecalculateFromTheGlyphs)
{
    // "B" spans 0 to 9 above the baseline. "p" starts 3 below it and ends at 4, so the ascender
    // comes from one glyph and the descender from the other.
    mFont->AppendGlyph(Glyph("B", 9, 0));
    mFont->AppendGlyph(Glyph("p", 7, -3));
    // The record points back to the font whose glyphs are measured. The pointer is set before the
    // dialog opens.
    mFont->GetDimensions().owner = mFont.get();
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Dimensions*>(Page(d, kPageDimensions));
        ASSERT_NE(page, nullptr);
        // Neither font has the named references: the first capital for all.
        EXPECT_EQ(page->GetReference(CTTO_PQ_Dimensions::kAscender), 0);
        EXPECT_EQ(page->GetReference(CTTO_PQ_Dimensions::kGeneral), 0);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdDimensionsRecalculate, BN_CLICKED), LPARAM(1));
        EXPECT_EQ(page->GetDlgItemText(kIdDimensionsAscender), "9");
        EXPECT_EQ(page->GetDlgItemText(kIdDimensionsDescender), "-3");
        EXPECT_EQ(page->GetDlgItemText(kIdDimensionsLineGap), "2");
        // Nothing reaches the font before OK.
        EXPECT_NE(mFont->GetDimensions().FONT_ASCENT, 9);
        page->SetDlgItemText(kIdDimensionsItalic, "-12.7");
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetDimensions().FONT_ASCENT, 9);
    // The page shows the descender as a signed height, -3, while the record keeps the depth below
    // the baseline as a positive 3. The sign is turned on the way in and out.
    EXPECT_EQ(mFont->GetDimensions().FONT_DESCENT, 3);
    EXPECT_EQ(mFont->GetDimensions().LEADING, 2);
    // The angle is cut toward zero, not rounded down: -12.7 gives -12 here, and 12.7 gives 12 in
    // the next run.
    EXPECT_EQ(mFont->GetDimensions().ITALIC_ANGLE, -12);
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* page = Page(d, kPageDimensions);
        page->SetDlgItemText(kIdDimensionsItalic, "12.7");
        page->SetDlgItemText(kIdDimensionsDescender, "5");
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetDimensions().ITALIC_ANGLE, 12);
    // A descender of 5 lies above the baseline, so the stored depth becomes -5.
    EXPECT_EQ(mFont->GetDimensions().FONT_DESCENT, -5);
}

// A new font of 16 pixels proposes an x height of 8 (five sevenths of its
// ascent). With only a 7-pixel "a" drawn, "Recalculate" has no x, y, v or w
// nor any capital to measure: the page keeps the heights it shows; an "x"
// whose box has blank rows above its 7 rows of ink gives 7.
TEST_F(FontInfoDialog, KeyDimensionsRecalculateKeepsHeightsItCannotMeasure)
{
    CFontDimensions& dims = mFont->GetDimensions();
    dims.SetResolution(72, 72);
    dims.SetPixelSize(16, 0);
    // Both heights are cleared first, so the 8 asserted below can come from nothing but
    // SetAscentDescent: 12 * 5 / 7 is 8.57, cut to 8.
    dims.X_HEIGHT = 0;
    dims.CAP_HEIGHT = 0;
    dims.SetAscentDescent(12, 4, 0);
    ASSERT_EQ(dims.X_HEIGHT, 8);
    const std::string caps = std::to_string(dims.CAP_HEIGHT);
    dims.owner = mFont.get();
    mFont->AppendGlyph(Glyph("a", 7, 0));
    // Opens the dialog, recalculates, compares both heights and presses OK, so the values also
    // travel back into the record. The second call starts from what the first one stored.
    auto recalculate = [&](const char* xHeight, const char* capsHeight) {
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            CTTO_PQ_Core* page = Page(d, kPageDimensions);
            page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdDimensionsRecalculate, BN_CLICKED), LPARAM(1));
            EXPECT_EQ(page->GetDlgItemText(kIdDimensionsXHeight), xHeight);
            EXPECT_EQ(page->GetDlgItemText(kIdDimensionsCapHeight), capsHeight);
            d.OnOK();
        });
    };
    // The "a" is 7 high, so an answer of 7 here would mean it had wrongly been measured as an x
    // height.
    recalculate("8", caps.c_str());
    EXPECT_EQ(dims.X_HEIGHT, 8);
    auto* x = new CGlyph("x");
    x->SetDepth(1);
    x->SetSize(3, 12);
    // Rows 5 to 11 carry ink, which makes 7 rows in a box of 12. Measuring the box would give 12.
    for (int32_t row = 5; row < 12; ++row)
        x->SetRowFromHex(row, "A0");
    mFont->AppendGlyph(x);
    // There is still no capital, so the capital height stays at its earlier value while the x
    // height changes.
    recalculate("7", caps.c_str());
    EXPECT_EQ(dims.X_HEIGHT, 7);
}

TEST_F(FontInfoDialog, KeyDimensionsGuideLineFollowsTheFieldAndItsDrag)
{
    mFont->AppendGlyph(Glyph("H", 8, 0));
    mFont->AppendGlyph(Glyph("g", 6, -2));
    mFont->AppendGlyph(Glyph("x", 5, 0));
    mFont->GetDimensions().owner = mFont.get();
    mFont->GetDimensions().FONT_DESCENT = 4;
    mFont->GetDimensions().X_HEIGHT = 6;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Dimensions*>(Page(d, kPageDimensions));
        ASSERT_NE(page, nullptr);
        CGlyphViewPane& preview = page->GetPreview();
        ASSERT_TRUE(preview.IsWindow());
        EXPECT_EQ(preview.GetGlyph(), 0); // "H"
        page->ShowMetric(kIdDimensionsDescender);
        EXPECT_EQ(preview.GetGlyph(), 1); // "g"
        // Marker positions grow downward from the baseline. The stored depth of 4 is marked at 4,
        // and the measured depth of "g", whose offset is -2, at 2.
        EXPECT_EQ(preview.GetMarkerValue(), 4);
        // The measured depth is marked below the baseline too.
        EXPECT_EQ(preview.GetMarkerDefault(), 2);
        page->ShowMetric(kIdDimensionsXHeight);
        EXPECT_EQ(preview.GetGlyph(), 2);
        // Heights above the baseline turn negative as markers: the stored 6 is at -6 and the 5
        // rows of "x" at -5.
        EXPECT_EQ(preview.GetMarkerValue(), -6);
        EXPECT_EQ(preview.GetMarkerDefault(), -5);
        // Dragging goes the other way: marker -7 writes 7 into the field, and OK later stores it.
        page->OnMarkerMoved(-7);
        EXPECT_EQ(page->GetDlgItemText(kIdDimensionsXHeight), "7");
        // Metric 0 stands for no metric and switches the guide line off.
        page->ShowMetric(0);
        EXPECT_FALSE(preview.IsMarkerEnabled());
        EXPECT_EQ(page->GetCurrentMetric(), 0u);
        // The HP soft font keeps ascender, x height and the underline.
        page->ApplyTargetFormat(FontFormatCode("SFP "));
        for (UINT id : {kIdDimensionsAscender, kIdDimensionsXHeight, kIdDimensionsUnderline, kIdDimensionsThickness})
            EXPECT_TRUE(Enabled(page, id)) << id;
        for (UINT id : {kIdDimensionsCapHeight, kIdDimensionsDescender, kIdDimensionsItalic, kIdDimensionsLineGap})
            EXPECT_FALSE(Enabled(page, id)) << id;
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetDimensions().X_HEIGHT, 7);
}

TEST_F(FontInfoDialog, NumberFieldsRefuseWhatTheirRecordsCannotKeep)
{
    struct Case
    {
        int32_t page;
        UINT field;
        const char* typed;
        const char* message;
    };
    // Several texts would turn into plausible values if merely cut to 16 bits: 40000 would become
    // -25536, 70000 would become 4464 and -1 would become 65535. The point size limit 3276.7 is
    // 32767 tenths. The descender range is symmetric because its sign is turned for storing, and
    // -32768 has no positive partner in 16 bits.
    const Case cases[] = {
        {kPageEncodingMore, kIdEncodingMoreFondId, "40000", "Please enter an integer between -32768 and 32767."},
        {kPageUPM, kIdUPMResolutionX, "0", "Please enter an integer between 1 and 32767."},
        {kPageUPM, kIdUPMResolutionX, "-96", "Please enter an integer between 1 and 32767."},
        {kPageUPM, kIdUPMPixelSize, "70000", "Please enter an integer between 0 and 32767."},
        {kPageUPM, kIdUPMPointSize, "1e12", "Please enter a number between 0 and 3276.7."},
        {kPageHPSF, kIdHPSFTypeface, "-1", "Please enter an integer between 0 and 65535."},
        {kPageDimensions, kIdDimensionsDescender, "-2147483648",
         "Please enter an integer between -32767 and 32767."},
        {kPageDimensions, kIdDimensionsItalic, "400", "Please enter a number between -90 and 90."},
        {kPageFONFNT, kIdFONFNTBreakChar, "1FFFF", "Please enter a hexadecimal number between 0 and FFFF."},
    };
    for (const Case& c : cases)
    {
        services.texts.clear();
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            CTTO_PQ_Core* page = Page(d, c.page);
            ASSERT_NE(page, nullptr) << c.typed;
            page->SetDlgItemText(c.field, c.typed);
            // Apply and OK are both tried, since each must check the fields and refuse.
            EXPECT_FALSE(d.OnApply()) << c.typed;
            d.OnOK();
            EXPECT_FALSE(d.IsEnded()) << c.typed;
        });
        // One message from Apply and one from OK.
        ASSERT_EQ(services.texts.size(), 2u) << c.typed;
        EXPECT_EQ(services.texts[0], c.message) << c.typed;
        EXPECT_EQ(receiver.applying, 0) << c.typed;
    }
    EXPECT_EQ(mFont->GetDimensions().RESOLUTION_X, 96u);
}

TEST_F(FontInfoDialog, CtrlTabMovesBetweenPagesFromInsideAPage)
{
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* page = Page(d, kPageUPM);
        ASSERT_NE(page, nullptr);
        const int32_t index = d.GetCurrentIndex();
        QWidget* field = page->GetDlgItemWidget(kIdUPMPixelSize);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack. It goes straight to the field and needs no keyboard focus.
        QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QApplication::sendEvent(field, &next);
        // Lets work that was queued by the key press finish before the current page is read.
        QApplication::processEvents();
        EXPECT_EQ(d.GetCurrentIndex(), index + 1);
        QWidget* other = d.GetCurrentPage()->GetSafeHwnd();
        // Qt reports Shift+Tab as Key_Backtab, so the way back needs that key and not Key_Tab. It
        // is sent to the page now open, not to the first field.
        QKeyEvent previous(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::sendEvent(other, &previous);
        QApplication::processEvents();
        EXPECT_EQ(d.GetCurrentIndex(), index);
        // Plain Tab on the tree goes into the page.
        CTreeCtrl* tree = d.GetTree();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(tree->GetSafeHwnd(), &tab);
        QWidget* focus = d.GetSafeHwnd()->focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(d.GetCurrentPage()->GetSafeHwnd()->isAncestorOf(focus));
    });
}

TEST_F(FontInfoDialog, UnicodeRangesListsTheBlocksAndChecksThoseTheFontCovers)
{
    auto* font = new CBmpFont;
    CGlyph* alpha = Glyph("alpha", 5, 0);
    // U+03B1 is the Greek small letter alpha, so of all blocks just row 7 should be checked.
    alpha->AddUnicode(0x03B1);
    font->AppendGlyph(alpha);
    // The set below holds a bare pointer to the handler, so the handler must outlive both runs of
    // the dialog.
    std::unique_ptr<CFontHandler> handler(CFontHandler::CreateForFont(font, false));
    SFontInfoSet set = WholeFont();
    set.handler = handler.get();
    Run(set, [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Ranges*>(Page(d, kPageRanges));
        ASSERT_NE(page, nullptr);
        CCheckListBox& list = page->GetList();
        ASSERT_EQ(list.GetCount(), 94);
        std::string text;
        list.GetText(0, text);
        EXPECT_EQ(text, " Basic Latin");
        list.GetText(7, text);
        EXPECT_EQ(text, " Greek");
        // Reserved ranges are left out of the list, so a row number is not the number of a range
        // bit.
        EXPECT_EQ(list.FindStringExact(-1, " Reserved"), LB_ERR);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdRangesAuto, BN_CLICKED), LPARAM(1));
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetCheck(i), i == 7 ? 1 : 0) << i;
        // A revisit keeps the checks.
        ASSERT_TRUE(d.NextPage());
        ASSERT_TRUE(d.PreviousPage());
        EXPECT_EQ(list.GetCheck(7), 1);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdRangesNone, BN_CLICKED), LPARAM(1));
        EXPECT_EQ(list.GetCheck(7), 0);
        // Leaves a check in place when OK is pressed, so that the count after Run shows that a
        // changed check alone starts no apply step.
        list.SetCheck(3, 1);
        d.OnOK();
    });
    // The checks are never stored.
    EXPECT_EQ(receiver.applying, 0);
    // A project font without family and style ids counts nothing.
    set.owner = this;
    Run(set, [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_Ranges*>(Page(d, kPageRanges));
        // Row 7 is checked beforehand so that Auto has something to clear: it replaces the checks
        // and does not just add to them.
        page->GetList().SetCheck(7, 1);
        page->Auto();
        for (int i = 0; i < page->GetList().GetCount(); ++i)
            EXPECT_EQ(page->GetList().GetCheck(i), 0) << i;
    });
}

TEST_F(FontInfoDialog, FileLocationShowsTheFileAndRenamesOnlyWhenChanged)
{
    auto* font = new CBmpFont;
    std::unique_ptr<CFontHandler> handler(CFontHandler::CreateForFont(font, false));
    handler->SetName("first name");
    // The set has a handler and no more, unlike the one from WholeFont, so the page must work from
    // the handler alone.
    SFontInfoSet set;
    set.handler = handler.get();
    Run(set, [&](CNewFontInfoDlg& d) {
        auto* page = static_cast<CTTO_PQ_FileLocation*>(Page(d, kPageFileLocation));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(d.GetTitleText(), "File locations and links");
        EXPECT_EQ(page->GetDlgItemText(kIdFileLocationName), "first name");
        EXPECT_EQ(page->GetDlgItemText(kIdFileLocationFormat), handler->GetFormatName());
        EXPECT_EQ(page->GetPlaces().GetItemCount(), 0);
        d.OnOK();
    });
    // The name field was filled but not edited, so OK must not treat it as a rename.
    EXPECT_EQ(receiver.applying, 0);
    Run(set, [&](CNewFontInfoDlg& d) {
        Page(d, kPageFileLocation)->SetDlgItemText(kIdFileLocationName, "second name");
        d.OnOK();
    });
    EXPECT_EQ(handler->GetName(), "second name");
    // A rename alone changes no record of the font: no undo step is begun.
    EXPECT_EQ(receiver.applying, 0);
    EXPECT_EQ(receiver.applied, 1);
}
