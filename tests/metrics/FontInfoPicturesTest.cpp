// The pictures of the Font Info dialog's and pages' buttons, as the user
// sees them: the page arrows, the "Auto" wand on every builder, the code-page
// list arrows and reset, the designer pages' globes, each with its tooltip;
// the version page's spin arrows step their numbers.
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <tuple>

#include "metrics/PageKeys.h"
#include "metrics/fontinfo/CTTO_PQ_Codepages.h"
#include "metrics/fontinfo/CTTO_PQ_Copyright.h"
#include "metrics/fontinfo/CTTO_PQ_Designer.h"
#include "metrics/fontinfo/CTTO_PQ_Dimensions.h"
#include "metrics/fontinfo/CTTO_PQ_Ident.h"
#include "metrics/fontinfo/CTTO_PQ_Ident_AFP.h"
#include "metrics/fontinfo/CTTO_PQ_KeyNames.h"
#include "metrics/fontinfo/CTTO_PQ_OTNames.h"
#include "metrics/fontinfo/CTTO_PQ_Ranges.h"
#include "metrics/fontinfo/CTTO_PQ_Superscript.h"
#include "metrics/fontinfo/CTTO_PQ_Version.h"
#include "metrics/fontinfo/CTTO_PQ_Widths.h"
#include "platform/CSpinButtonCtrl.h"
#include "tests/app/ShownPictures.h"
#include "tests/metrics/FontInfoTestSupport.h"

using namespace fontinfo_test;

// Each test passes Run a set of pointers to the fixture font's records. Run installs a modal hook,
// so the lambda executes inside DoModal, and it cancels the dialog afterwards unless the lambda
// has already ended it. Pages are reached through Page, which switches to the page before
// returning it, so a control is looked up on the page in view. The picture test only reads and
// leaves the dialog to be cancelled; the version test edits, ends with OnOK and then checks the
// font itself.
TEST_F(FontInfoDialog, PageButtonsShowTheirPictures)
{
    // A control number is unique only within its page: 1196 stands in both the superscript and the
    // widths rows, so each row needs its page as well.
    const struct
    {
        int32_t page;
        UINT control;
        UINT picture;
        const char* tooltip; // null: not checked
    } cases[] = {
        {kPageKeyNames, kIdKeyNamesStyleAuto, 476, "Auto"},
        {kPageKeyNames, kIdKeyNamesMenuAuto, 476, "Auto"},
        {kPageKeyNames, kIdKeyNamesBuildAll, 476, nullptr},
        {kPageCopyright, kIdCopyrightNow, 476, nullptr},
        {kPageCopyright, kIdCopyrightBuild, 476, nullptr},
        {kPageDesigner, kIdDesignerGo, 524, "Go to Designer page"},
        {kPageDesigner, kIdVendorGo, 524, "Go to Vendor page"},
        {kPageDimensions, kIdDimensionsRecalculate, 476, nullptr},
        {kPageSuperscript, 1196, 476, "Auto"},
        {kPageWidths, 1196, 476, "Auto"},
        {kPageCodepages, kIdCodepagesAdd, 473, "Add"},
        {kPageCodepages, kIdCodepagesDelete, 522, "Delete"},
        {kPageCodepages, kIdCodepagesReset, 475, "Reset"},
        {kPageCodepages, kIdCodepagesAuto, 476, "Auto"},
        {kPageRanges, kIdRangesNone, 475, "Deselect all"},
        {kPageRanges, kIdRangesAuto, 476, "Auto"},
        {kPageOTNames, kIdOTNamesAuto, 476, "Auto"},
        {kPageIdent, kIdIdentUniqueAuto, 476, "Auto"},
        {kPageIdent, kIdIdentVersionAuto, 476, "Auto"},
        {kPageAFP, kIdAFPAuto, 476, "Auto"},
    };
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        d.GetSafeHwnd()->show();
        // The page arrows beside the page's title.
        for (const auto& [button, picture, tooltip] : {std::tuple{1950u, kPreviousPagePicture, "Previous page"},
                                                       std::tuple{1949u, kNextPagePicture, "Next page"}}) {
            // An empty string means a match; any other text returned is printed by the failed
            // expectation.
            EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(button), picture), "") << button;
            EXPECT_EQ(d.GetDlgItemWidget(button)->toolTip().toStdString(), tooltip);
        }
        for (const auto& c : cases) {
            CTTO_PQ_Core* page = Page(d, c.page);
            // A failed assertion returns from the lambda only: the remaining rows are skipped, and
            // Run still cancels the dialog.
            ASSERT_NE(page, nullptr) << c.page;
            QWidget* button = page->GetDlgItemWidget(c.control);
            ASSERT_NE(button, nullptr) << c.page << " " << c.control;
            // A disabled button shows its picture greyed.
            EXPECT_EQ(ShowsPicture(button, c.picture), "") << "page " << c.page << " control " << c.control;
            if (c.tooltip)
                EXPECT_EQ(button->toolTip().toStdString(), c.tooltip) << c.control;
        }
    });
}

TEST_F(FontInfoDialog, VersionSpinsStepTheirNumbersWithinTheirRange)
{
    // Set before Run so that the dialog opens on these values. 998 is one below the upper limit,
    // so the first step reaches 999 and the second has to be held there.
    mFont->GetStyle().HI_VERSION = 998;
    mFont->GetStyle().LO_VERSION = 0;
    Run(WholeFont(), [&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* page = Page(d, kPageVersion);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetDlgItemText(kIdVersionVersion), "998");
        // The cast gives null for a missing control and for one of another class, so the
        // assertions below cover both.
        auto* version = dynamic_cast<CSpinButtonCtrl*>(page->GetDlgItem(kIdVersionVersionSpin));
        auto* revision = dynamic_cast<CSpinButtonCtrl*>(page->GetDlgItem(kIdVersionRevisionSpin));
        ASSERT_NE(version, nullptr);
        ASSERT_NE(revision, nullptr);
        // Starting at -1, outside the expected range, makes a GetRange that writes nothing fail
        // the checks.
        int lower = -1, upper = -1;
        version->GetRange(lower, upper);
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(upper, 999);
        // Up twice from 998 stops at 999; the record text follows.
        version->Step(1);
        version->Step(1);
        EXPECT_EQ(page->GetDlgItemText(kIdVersionVersion), "999");
        // One step takes the revision from 0 to 1, which the record text pads to three digits
        // after the point.
        revision->Step(1);
        EXPECT_EQ(page->GetDlgItemText(kIdVersionText), "999.001");
        d.OnOK();
    });
    // Read after the dialog is gone, from the font's own record, so the steps must have been
    // stored there and not just displayed.
    EXPECT_EQ(mFont->GetStyle().HI_VERSION, 999);
    EXPECT_EQ(mFont->GetStyle().LO_VERSION, 1);
}
