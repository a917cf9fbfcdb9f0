// The Font Info dialog: which pages each kind of caller gets, Apply and OK
// writing back only what changed (once per copy-back, told to the
// receiver), a field without a valid number stopping Apply, OK and a page
// switch, and Cancel writing nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "metrics/fontinfo/CNewFontInfoDlg.h"
#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "metrics/fontinfo/CTTO_PQ_Dimensions.h"
#include "metrics/fontinfo/CTTO_PQ_UPM.h"
#include "platform/CTreeCtrl.h"
#include "tests/metrics/FontInfoTestSupport.h"

using namespace fontinfo_test;

namespace
{
// Opens the Font Info dialog on a set of records, edits its pages from a callback inside the modal
// run, and checks the font, the receiver's counters and the recorded messages. Edits are held by
// the dialog until Apply or OK copies them back, so what a test sees in the font depends on which
// of the two has run. The page shown last is remembered from one dialog to the next, which one
// test relies on by running several in a row. Built tells whether the page table has a maker for a
// type, and is false for a type without a row; the page tests use it to expect only pages that can
// be created.
bool Built(int32_t type)
{
    for (const SFontInfoPageRow& row : FontInfoPageTable())
        if (row.type == type)
            return row.make != nullptr;
    return false;
}
} // namespace

TEST_F(FontInfoDialog, PagesFollowTheRecordsTheCallerPasses)
{
    SFontNamingInfo naming;
    CStyleInfo style;
    CFormatSpecificInfo format;
    CFontDimensions dimensions;
    CCommentsList comments;
    CPropertiesList properties;
    ThresholdSettings threshold;
    struct Case
    {
        const char* what;
        uint32_t records;
        int32_t flags, family, style, fontId;
        std::vector<int32_t> pages; // in tree order
        std::string title;
    };
    // The threshold record is left out of this mask, so the "deeper font" case differs from the
    // "1-bit font" case by that one record and gains exactly one page, 1023.
    const uint32_t all = kNeedNaming | kNeedStyle | kNeedFormat | kNeedDimensions | kNeedComments | kNeedProperties;
    // Naming alone gives five pages; adding the style record brings in 1021, 1002, 1018, 1022 and
    // 1008. The last case passes neither, and its title falls back to "Untitled" although both
    // records hold names, because the dialog is not given them.
    const Case cases[] = {
        {"1-bit font", all, 0, 0, 0, 0,
         {1009, 1003, 1004, 1021, 1005, 1011, 1019, 1020, 1000, 1001, 1002, 1018, 1022, 1015, 1008, 1006, 1007, 1016,
          1013, 1014},
         "Font Info for Font: Face"},
        {"deeper font", all | kNeedThreshold, 0, 0, 0, 0,
         {1009, 1003, 1004, 1021, 1005, 1011, 1019, 1020, 1000, 1001, 1002, 1018, 1022, 1015, 1008, 1006, 1007, 1016,
          1013, 1014, 1023},
         "Font Info for Font: Face"},
        {"project family", kNeedNaming, 0, 2, 0, 0, {1009, 1003, 1004, 1000, 1001}, "Font Info for Family: Family"},
        {"project style", kNeedNaming | kNeedStyle, kFontInfoStyleEdited, 2, 1, 0,
         {1009, 1003, 1004, 1021, 1000, 1001, 1002, 1018, 1022, 1008}, "Font Info for Style: Family"},
        {"project font without Ctrl",
         kNeedFormat | kNeedDimensions | kNeedComments | kNeedProperties | kNeedThreshold, 3, 2, 1, 4,
         {1005, 1011, 1019, 1020, 1015, 1007, 1016, 1013, 1014, 1023}, "Font Info for Project Font: Untitled"},
    };
    naming.FAMILY_NAME = "Family";
    style.FACE_NAME = "Face";
    for (const Case& c : cases)
    {
        SFontInfoSet set;
        // A null pointer is how a caller leaves a record out, so each bit of the mask decides
        // between the local record and null.
        set.naming = c.records & kNeedNaming ? &naming : nullptr;
        set.style = c.records & kNeedStyle ? &style : nullptr;
        set.format = c.records & kNeedFormat ? &format : nullptr;
        set.dimensions = c.records & kNeedDimensions ? &dimensions : nullptr;
        set.comments = c.records & kNeedComments ? &comments : nullptr;
        set.properties = c.records & kNeedProperties ? &properties : nullptr;
        set.threshold = c.records & kNeedThreshold ? &threshold : nullptr;
        set.flags = c.flags;
        set.familyId = c.family;
        set.styleId = c.style;
        set.fontId = c.fontId;
        // Filtering keeps the order of the case's list, so the comparison below checks the order
        // of the pages as well as their presence.
        std::vector<int32_t> expected;
        for (int32_t type : c.pages)
            if (Built(type))
                expected.push_back(type);
        Run(set, [&](CNewFontInfoDlg& d) {
            std::vector<int32_t> got;
            for (int32_t i = 0; i < d.GetPageCount(); ++i)
                got.push_back(d.GetPageType(i));
            EXPECT_EQ(got, expected) << c.what;
            EXPECT_EQ(d.MakeWindowTitle(), c.title) << c.what;
            CTreeCtrl* tree = d.GetTree();
            // A failed ASSERT inside the callback returns from the callback alone; the loop goes
            // on with the next case.
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(int32_t(tree->GetCount()), d.GetPageCount()) << c.what;
        });
    }
    // The fullest case above lists 21 pages, so one row of the table is met by none of the cases.
    // A new row changes this count and should prompt a look at the lists.
    EXPECT_EQ(FontInfoPageTable().size(), 22u);
}

TEST_F(FontInfoDialog, TreeLevelsFollowTheLabels)
{
    Run(WholeFont(true), [&](CNewFontInfoDlg& d) {
        CTreeCtrl* tree = d.GetTree();
        ASSERT_NE(tree, nullptr);
        std::vector<std::string> tops;
        // Walks the siblings of the root item, which are the top-level entries; children such as
        // the BDF page are not visited.
        for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
            tops.push_back(tree->GetItemText(item));
        std::vector<std::string> expectedBuilt;
        // The first character of a label is its tree level and the rest is the text shown, so a
        // row labelled "0X" is expected as a top-level item "X". Rows without a maker have no page
        // and are skipped, as is the file location page.
        for (const SFontInfoPageRow& row : FontInfoPageTable())
            if (row.make && row.label[0] == '0' && row.type != kPageFileLocation)
                expectedBuilt.push_back(row.label + 1);
        EXPECT_EQ(tops, expectedBuilt);
        // The BDF page hangs under its top-level page when that exists, else under the one before.
        const int32_t bdf = d.FindPageOfType(kPageOTNames);
        ASSERT_GE(bdf, 0);
        ASSERT_TRUE(d.SwitchToPage(bdf));
        HTREEITEM parent = tree->GetParentItem(tree->GetSelectedItem());
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(tree->GetItemText(parent), Built(kPageFormat) ? "Format-specific data" : "Metrics and Dimensions");
        EXPECT_EQ(d.GetTitleText(), "BDF and ABF settings");
    });
}

TEST_F(FontInfoDialog, RequestedPageWinsOnceThenTheLastPageComesBack)
{
    // The order of the runs matters. This one leaves by OK on the note page, the next opens
    // without a request and must come back there, and the third must prefer the requested page
    // over the remembered one.
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        ASSERT_TRUE(d.SwitchToPage(d.FindPageOfType(kPageNote)));
        d.OnOK();
    });
    Run(WholeFont(), [&](CNewFontInfoDlg& d) { EXPECT_EQ(d.GetPageType(d.GetCurrentIndex()), kPageNote); });
    CNewFontInfoDlg::RequestPage(kPageUPM);
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        EXPECT_EQ(d.GetPageType(d.GetCurrentIndex()), kPageUPM);
        EXPECT_EQ(d.GetTitleText(), "Font point and pixel size");
    });
    // Previous and next go round the list.
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        // From index 0 the previous page is the last one, and the next page from there is 0 again.
        ASSERT_TRUE(d.SwitchToPage(0));
        ASSERT_TRUE(d.PreviousPage());
        EXPECT_EQ(d.GetCurrentIndex(), d.GetPageCount() - 1);
        ASSERT_TRUE(d.NextPage());
        EXPECT_EQ(d.GetCurrentIndex(), 0);
    });
}

TEST_F(FontInfoDialog, ApplyAndOkWriteOnlyWhatChangedOncePerCopyBack)
{
    const SFontInfoSet set = WholeFont();
    const intptr_t result = Run(set, [&](CNewFontInfoDlg& d) {
        // Nothing changed: nothing written, nobody told.
        ASSERT_NE(Page(d, kPageUPM), nullptr);
        // Apply with nothing to write still succeeds; the receiver's counter shows that no
        // copy-back took place.
        EXPECT_TRUE(d.OnApply());
        EXPECT_EQ(receiver.applying, 0);
        // The call to Page above has made the UPM page current, which is why the current index can
        // be used to reach it.
        CTTO_PQ_Core* upm = d.GetPage(d.GetCurrentIndex());
        upm->SetDlgItemText(kIdUPMPixelSize, "16");
        // Meanwhile something else changes the family name: the dialog did
        // not edit it, so its copy does not overwrite the font's.
        mFont->GetNaming().FAMILY_NAME = "Renamed elsewhere";
        EXPECT_TRUE(d.OnApply());
        EXPECT_EQ(receiver.applying, 1);
        EXPECT_EQ(receiver.applied, 1);
        EXPECT_EQ(mFont->GetDimensions().PIXEL_SIZE, 16);
        EXPECT_EQ(mFont->GetNaming().FAMILY_NAME, "Renamed elsewhere");
        // A second Apply without edits writes nothing again.
        EXPECT_TRUE(d.OnApply());
        EXPECT_EQ(receiver.applying, 1);
        // A new edit after the last Apply gives OK something to write, which makes the second
        // copy-back counted below. Without it the counters would stay at 1.
        upm->SetDlgItemText(kIdUPMResolutionX, "120");
        d.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(receiver.applying, 2);
    EXPECT_EQ(receiver.applied, 2);
    EXPECT_EQ(mFont->GetDimensions().RESOLUTION_X, 120u);
}

TEST_F(FontInfoDialog, CancelWritesNothingButAnEarlierApplyStays)
{
    const intptr_t result = Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* upm = Page(d, kPageUPM);
        ASSERT_NE(upm, nullptr);
        upm->SetDlgItemText(kIdUPMPixelSize, "20");
        ASSERT_TRUE(d.OnApply());
        // 20 was written by Apply; 30 exists only in the dialog when it is cancelled. The font
        // must end with 20 and the receiver must have been told once.
        upm->SetDlgItemText(kIdUPMPixelSize, "30");
        d.OnCancel();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(mFont->GetDimensions().PIXEL_SIZE, 20);
    EXPECT_EQ(receiver.applied, 1);
}

TEST_F(FontInfoDialog, AFieldWithoutANumberStopsApplyOkAndThePageSwitch)
{
    const intptr_t result = Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* upm = Page(d, kPageUPM);
        ASSERT_NE(upm, nullptr);
        const int32_t index = d.GetCurrentIndex();
        // A valid value goes into a field of the same page as the invalid one. It must not be
        // stored while the page is refused, and must still be there when the page is finally
        // accepted.
        upm->SetDlgItemText(kIdUPMResolutionX, "99");
        upm->SetDlgItemText(kIdUPMPixelSize, "twelve");
        // Drops earlier messages so that the count below is exactly one for each refused attempt:
        // Apply, the page switch and OK.
        services.texts.clear();
        EXPECT_FALSE(d.OnApply());
        EXPECT_FALSE(d.NextPage());
        EXPECT_EQ(d.GetCurrentIndex(), index);
        CTreeCtrl* tree = d.GetTree();
        // The item data of a tree entry is its page index. After the refused switch the selection
        // must still point at the page shown, or tree and page would disagree.
        EXPECT_EQ(tree->GetItemData(tree->GetSelectedItem()), DWORD_PTR(index));
        d.OnOK();
        EXPECT_FALSE(d.IsEnded());
        ASSERT_EQ(services.texts.size(), 3u);
        for (const std::string& text : services.texts)
            EXPECT_EQ(text, "Please enter an integer.");
        // Nothing of the page was stored, not even the valid field before it.
        EXPECT_EQ(mFont->GetDimensions().RESOLUTION_X, 96u);
        EXPECT_EQ(receiver.applying, 0);
        // Mended, the page lets go.
        upm->SetDlgItemText(kIdUPMPixelSize, "14");
        d.OnOK();
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(result, IDOK);
    // Both values arrive together: 14 from the mended field and the 99 typed before the three
    // refusals.
    EXPECT_EQ(mFont->GetDimensions().PIXEL_SIZE, 14);
    EXPECT_EQ(mFont->GetDimensions().RESOLUTION_X, 99u);
}

TEST_F(FontInfoDialog, EnterAndEscapeInsideAPageActOnTheDialog)
{
    // A page has its own OnOK and OnCancel, and both must end the dialog around it with the
    // matching result rather than act on the page alone.
    EXPECT_EQ(Run(WholeFont(), [&](CNewFontInfoDlg& d) { Page(d, kPageNote)->OnOK(); }), IDOK);
    EXPECT_EQ(Run(WholeFont(), [&](CNewFontInfoDlg& d) { Page(d, kPageNote)->OnCancel(); }), IDCANCEL);
}

// Without a face name the title names the family, with the added style name
// when there is one; "Untitled" only when there is no name at all.
TEST_F(FontInfoDialog, TheTitleNamesTheFamilyOfAFontWithoutFaceName)
{
    // The face name wins over family and added style, and the added style counts only behind a
    // family name: "Sans" without a family still gives "Untitled".
    const struct
    {
        const char *family, *face, *added, *title;
    } cases[] = {
        {"Sample", "", "", "Font Info for Font: Sample"},
        {"Sample", "", "Sans", "Font Info for Font: Sample Sans"},
        {"Sample", "Sample Bold", "Sans", "Font Info for Font: Sample Bold"},
        {"", "", "Sans", "Font Info for Font: Untitled"},
    };
    for (const auto& c : cases)
    {
        mFont->GetNaming().FAMILY_NAME = c.family;
        mFont->GetStyle().FACE_NAME = c.face;
        mFont->GetStyle().ADD_STYLE_NAME = c.added;
        Run(WholeFont(), [&](CNewFontInfoDlg& d) {
            // Checks the title as computed and the one the window really carries, since either
            // could be right without the other.
            EXPECT_EQ(d.MakeWindowTitle(), c.title);
            EXPECT_EQ(d.GetWindowText(), c.title);
        });
    }
}

// A minus typed over a number field's selected text stays while the digits
// follow (the field does not read yet, and must not select itself).
TEST_F(FontInfoDialog, AMinusTypedOverTheSelectedNumberStays)
{
    mFont->GetDimensions().owner = mFont.get();
    mFont->GetDimensions().FONT_DESCENT = 2;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* page = d.GetPage(d.FindPageOfType(kPageDimensions));
        ASSERT_TRUE(d.SwitchToPage(d.FindPageOfType(kPageDimensions)));
        QWidget* window = d.GetSafeHwnd();
        // The field can take keyboard focus only in a window that is shown and active. Events are
        // processed after setFocus so that focus handling is done before selectAll; otherwise it
        // could still change the selection under test.
        window->show();
        window->activateWindow();
        for (UINT id : {kIdDimensionsAscender, kIdDimensionsDescender, kIdDimensionsItalic})
        {
            auto* field = qobject_cast<QLineEdit*>(page->GetDlgItemWidget(id));
            ASSERT_NE(field, nullptr);
            field->setFocus();
            QApplication::processEvents();
            field->selectAll();
            // The keys are sent one at a time because the state between them matters: a lone "-"
            // is not a number yet. If the field selected itself at that point, the "5" would
            // replace the minus and leave "5".
            for (const char* key : {"-", "5"})
            {
                QKeyEvent press(QEvent::KeyPress, key[0] == '-' ? Qt::Key_Minus : Qt::Key_5, Qt::NoModifier, key);
                QApplication::sendEvent(field, &press);
            }
            EXPECT_EQ(field->text().toStdString(), "-5") << id;
        }
        d.OnOK();
    });
    EXPECT_EQ(mFont->GetDimensions().FONT_ASCENT, -5);
    // The descender field is signed, while the record counts downward as positive, so a typed -5
    // is stored as 5.
    EXPECT_EQ(mFont->GetDimensions().FONT_DESCENT, 5);
    EXPECT_EQ(mFont->GetDimensions().ITALIC_ANGLE, -5);
}
