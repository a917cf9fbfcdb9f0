// Font > Font Info in the running application: the command opens the Font
// Info dialog on the font of the active window; OK writes the edits into
// the font as one undo step, Cancel leaves font and undo list alone; Generate
// Metrics opens it on the black-and-white conversion.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>

#include <filesystem>
#include <functional>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "app/Resources.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/CCmdUI.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontviews/CFontView.h"
#include "formats/CBDFConverter.h"
#include "metrics/CFontDocFrame.h"
#include "metrics/fontinfo/CTTO_PQ_Cmap.h"
#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "metrics/fontinfo/CTTO_PQ_Dimensions.h"
#include "metrics/fontinfo/CTTO_PQ_Ident_HPSF.h"
#include "metrics/fontinfo/CNewFontInfoDlg.h"
#include "metrics/fontinfo/CTTO_PQ_KeyNames.h"
#include "metrics/fontinfo/CTTO_PQ_UPM.h"
#include "platform/CDialog.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/windows/CFontDocView.h"

namespace
{
// Each test runs in a freshly started application with a font document open. RunFromMenu opens the
// dialog through the real menu action and hands it to the test's body, so command routing and
// enabling are tested along with the dialog.
class FontInfoCommand : public ::testing::Test, protected RunningApp
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, so the
        // tests can use doc without checking it.
        ASSERT_TRUE(StartApp());
        // What the dialog remembers is static and outlives the application object, so it is reset
        // before and after each test to keep the tests independent of their order.
        CNewFontInfoDlg::ResetRememberedState();
        OpenFontFile();
        ASSERT_NE(doc, nullptr);
        if (fontFrame)
            fontFrame->MDIActivate();
        PumpAppEvents();
        // A font made from a file without a handler's file starts modified.
        doc->SetModified(false);
    }
    void TearDown() override
    {
        // The hook goes first, so that a dialog opened while the application closes is not handed
        // to a finished test.
        CDialog::SetModalHook(nullptr);
        StopApp();
        CNewFontInfoDlg::ResetRememberedState();
    }
    // Runs Font Info from the menu; the body drives the dialog.
    void RunFromMenu(const std::function<void(CNewFontInfoDlg&)>& body)
    {
        // The action's enabled state is refreshed from the current document first; otherwise the
        // check below could see a stale state.
        main->UpdateCmdUI();
        QAction* action = MenuAction(40553);
        // A failed ASSERT in this helper returns from the helper alone. The calling test goes on
        // with the failure recorded.
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        bool ran = false;
        CDialog::SetModalHook([&](CDialog& d) {
            // Set before the cast, so a wrong dialog is reported as such and not also as no dialog
            // at all.
            ran = true;
            auto* info = dynamic_cast<CNewFontInfoDlg*>(&d);
            ASSERT_NE(info, nullptr);
            body(*info);
            // A body normally ends the dialog itself with OnOK or OnCancel. If it does not, for
            // instance because an ASSERT inside it returned early, the dialog is cancelled here so
            // the modal call can return.
            if (!d.IsEnded())
                d.OnCancel();
        });
        action->trigger();
        PumpAppEvents();
        CDialog::SetModalHook(nullptr);
        // The body's expectations run inside the dialog, so a command that opened nothing would
        // otherwise pass unnoticed.
        EXPECT_TRUE(ran);
    }
};
} // namespace

TEST_F(FontInfoCommand, OkWritesTheEditsAsOneUndoStep)
{
    // The reference is held across OK, undo and redo, so these checks rely on all three changing
    // this same font object in place.
    CBmpFont& font = *doc->GetFont();
    const std::string family = font.GetNaming().FAMILY_NAME;
    const int32_t pixels = font.GetDimensions().PIXEL_SIZE;
    EXPECT_FALSE(doc->IsModified());
    RunFromMenu([&](CNewFontInfoDlg& d) {
        // rfind with position 0 can match at the start alone, which makes it a prefix test; the
        // font's name may follow.
        EXPECT_EQ(d.MakeWindowTitle().rfind("Font Info for Font: ", 0), 0u);
        // The constant names a kind of page, not a position. FindPageOfType turns it into the
        // index that SwitchToPage and GetPage take.
        const int32_t names = d.FindPageOfType(kPageKeyNames);
        ASSERT_TRUE(d.SwitchToPage(names));
        d.GetPage(names)->SetDlgItemText(kIdKeyNamesFamily, "Renamed Family");
        const int32_t sizes = d.FindPageOfType(kPageUPM);
        ASSERT_TRUE(d.SwitchToPage(sizes));
        // An offset from the current size is a real change whatever size the font file has.
        d.GetPage(sizes)->SetDlgItemText(kIdUPMPixelSize, std::to_string(pixels + 3));
        d.OnOK();
    });
    EXPECT_EQ(font.GetNaming().FAMILY_NAME, "Renamed Family");
    EXPECT_EQ(font.GetDimensions().PIXEL_SIZE, pixels + 3);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->GetUndoList().CanUndo());
    // The undo list has changed since the menu was last refreshed, so the menu is updated again
    // before Undo is triggered, and likewise before Redo.
    main->UpdateCmdUI();
    MenuAction(ID_EDIT_UNDO)->trigger();
    PumpAppEvents();
    EXPECT_EQ(font.GetNaming().FAMILY_NAME, family);
    EXPECT_EQ(font.GetDimensions().PIXEL_SIZE, pixels);
    // The edits were made on two pages. Had they been stored as two steps, one would still be left
    // to undo here.
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    main->UpdateCmdUI();
    MenuAction(ID_EDIT_REDO)->trigger();
    PumpAppEvents();
    EXPECT_EQ(font.GetNaming().FAMILY_NAME, "Renamed Family");
    EXPECT_EQ(font.GetDimensions().PIXEL_SIZE, pixels + 3);
}

TEST_F(FontInfoCommand, CancelLeavesFontAndUndoListAlone)
{
    CBmpFont& font = *doc->GetFont();
    const std::string family = font.GetNaming().FAMILY_NAME;
    RunFromMenu([&](CNewFontInfoDlg& d) {
        const int32_t names = d.FindPageOfType(kPageKeyNames);
        ASSERT_TRUE(d.SwitchToPage(names));
        d.GetPage(names)->SetDlgItemText(kIdKeyNamesFamily, "Not Kept");
        d.OnCancel();
    });
    EXPECT_EQ(font.GetNaming().FAMILY_NAME, family);
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    // SetUp cleared the modified flag, so a set flag here could come only from the cancelled
    // dialog.
    EXPECT_FALSE(doc->IsModified());
    // OK without an edit makes no undo step either.
    RunFromMenu([&](CNewFontInfoDlg& d) { d.OnOK(); });
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(FontInfoCommand, EncodingKeyDimensionsAndPclEditsAreOneUndoStep)
{
    CBmpFont& font = *doc->GetFont();
    // The old values are kept as copies, because the font itself is changed by OK and they are
    // what undo must bring back.
    const int32_t xHeight = font.GetDimensions().X_HEIGHT;
    const uint16_t defaultChar = font.GetNaming().DEFAULT_CHAR;
    const int32_t pcl = font.GetNaming().PCL_TYPEFACE_FAMILY;
    RunFromMenu([&](CNewFontInfoDlg& d) {
        const int32_t keys = d.FindPageOfType(kPageDimensions);
        ASSERT_TRUE(d.SwitchToPage(keys));
        d.GetPage(keys)->SetDlgItemText(kIdDimensionsXHeight, std::to_string(xHeight + 2));
        const int32_t encoding = d.FindPageOfType(kPageCmap);
        ASSERT_TRUE(d.SwitchToPage(encoding));
        // This field is read as hexadecimal without a prefix: "2022" gives 0x2022. Read as decimal
        // it would give 0x7E6 and fail the check below.
        d.GetPage(encoding)->SetDlgItemText(kIdCmapDefaultChar, "2022");
        const int32_t hpsf = d.FindPageOfType(kPageHPSF);
        ASSERT_TRUE(d.SwitchToPage(hpsf));
        // This field, unlike the default character, is decimal: 20485 is 5 * 4096 + 5, which is
        // the 0x5005 expected below.
        d.GetPage(hpsf)->SetDlgItemText(kIdHPSFTypeface, "20485");
        d.OnOK();
    });
    EXPECT_EQ(font.GetDimensions().X_HEIGHT, xHeight + 2);
    EXPECT_EQ(font.GetNaming().DEFAULT_CHAR, 0x2022);
    EXPECT_EQ(font.GetNaming().PCL_TYPEFACE_FAMILY, 0x5005);
    main->UpdateCmdUI();
    MenuAction(ID_EDIT_UNDO)->trigger();
    PumpAppEvents();
    EXPECT_EQ(font.GetDimensions().X_HEIGHT, xHeight);
    EXPECT_EQ(font.GetNaming().DEFAULT_CHAR, defaultChar);
    EXPECT_EQ(font.GetNaming().PCL_TYPEFACE_FAMILY, pcl);
    // Three pages were edited and one undo restored all three values, so nothing may be left in
    // the list.
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
}

// Generate Metrics of a font deeper than one bit offers its black-and-white
// conversion: the button opens Font Info on that page; a 1-bit font's dialog
// hides it.
TEST_F(FontInfoCommand, GenerateMetricsOpensTheBlackAndWhiteConversion)
{
    // The font and its glyph are passed on as raw pointers, the glyph to the font and the font to
    // the handler. The test deletes neither.
    auto* deep = new CBmpFont;
    deep->SetDepth(8);
    deep->GetNaming().FAMILY_NAME = "Grey";
    auto* glyph = new CGlyph("A");
    glyph->SetDepth(8);
    glyph->SetSize(3, 3);
    glyph->AddUnicode('A');
    deep->AppendGlyph(glyph);
    CFontDocument* greyDoc = CFontDocument::Create(*CFontHandler::CreateForFont(deep, false));
    ASSERT_NE(greyDoc, nullptr);
    // The same steps run on the grey font and then on the fixture's own font, and the flag grey
    // selects the expected outcome.
    for (CFontDocument* document : {greyDoc, doc})
    {
        auto* frame = dynamic_cast<CFontDocFrame*>(static_cast<CWnd*>(document->GetDocumentWindow()));
        ASSERT_NE(frame, nullptr);
        // The command below is sent to the main frame and names no document, so the window meant
        // to receive it must be active first.
        frame->MDIActivate();
        PumpAppEvents();
        frame->GetFontView()->SelectCellRange(0, 0, false, false, true);
        const bool grey = document == greyDoc;
        int32_t shownPage = -1;
        bool offered = false;
        // One hook serves both dialogs. Template 322 has its button 1303 pressed if it is offered,
        // and the Font Info dialog this opens has its page type noted.
        CDialog::SetModalHook([&](CDialog& d) {
            if (auto* info = dynamic_cast<CNewFontInfoDlg*>(&d))
                shownPage = info->GetPageType(info->GetCurrentIndex());
            else if (CWnd* button = d.GetDlgItem(1303); button && d.GetTemplateId() == 322)
            {
                // isVisibleTo asks whether the button would show if the dialog did, so the answer
                // does not depend on the dialog being on screen yet.
                offered = button->GetSafeHwnd()->isVisibleTo(d.GetSafeHwnd()) && button->IsWindowEnabled();
                if (offered)
                    d.SendMessage(WM_COMMAND, MAKEWPARAM(1303, BN_CLICKED), LPARAM(button->GetSafeHwnd()));
            }
            // Pressing the button may already have ended the first dialog, so only a dialog still
            // open is cancelled.
            if (!d.IsEnded())
                d.OnCancel();
        });
        EXPECT_TRUE(main->OnCmdMsg(40546, CN_COMMAND, nullptr));
        PumpAppEvents();
        CDialog::SetModalHook(nullptr);
        EXPECT_EQ(offered, grey);
        // For the 1-bit font no Font Info dialog opens, so shownPage keeps its starting value of
        // -1.
        EXPECT_EQ(shownPage, grey ? int32_t(kPageBlackWhite) : -1);
    }
}

// 8x13 of xfonts-base opened as installed: Font Info > Key dimensions >
// Recalculate takes the capitals' 9 pixels as the ascender; the BDF saved
// afterwards declares the line Font Info shows (9 + 2), as FreeType reads it,
// and its accented capitals reach past it.
TEST_F(FontInfoCommand, RecalculateOn8x13SavesTheLineFontInfoShows)
{
    const std::filesystem::path installed = "/usr/share/fonts/X11/misc/8x13.pcf.gz";
    ASSERT_TRUE(std::filesystem::exists(installed)) << "xfonts-base is not installed";
    const int32_t before = LDocument::AllDocuments().GetCount();
    t.App().OpenDocumentFile(installed.string());
    PumpAppEvents();
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 1);
    // This list counts from 1: with one document open before, the new one is the second and is
    // read as [2].
    auto* fixed = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[before + 1]);
    ASSERT_NE(fixed, nullptr);
    auto* frame = dynamic_cast<CFontDocFrame*>(static_cast<CWnd*>(fixed->GetDocumentWindow()));
    ASSERT_NE(frame, nullptr);
    // RunFromMenu works on the active window, so the new font's window has to come in front of the
    // fixture's own.
    frame->MDIActivate();
    PumpAppEvents();
    RunFromMenu([&](CNewFontInfoDlg& d) {
        const int32_t keys = d.FindPageOfType(kPageDimensions);
        ASSERT_TRUE(d.SwitchToPage(keys));
        CTTO_PQ_Core* page = d.GetPage(keys);
        // A non-zero LPARAM marks the message as coming from a control, where a menu sends zero.
        // SendMessage returns after the handler has run, so the fields can be read on the next
        // lines.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(kIdDimensionsRecalculate, BN_CLICKED), LPARAM(1));
        EXPECT_EQ(page->GetDlgItemText(kIdDimensionsAscender), "9");
        EXPECT_EQ(page->GetDlgItemText(kIdDimensionsDescender), "-2");
        d.OnOK();
    });
    // The recalculated value reaches the font through OK, and the file is saved from the font, so
    // this is checked before the export.
    EXPECT_EQ(fixed->GetFont()->GetDimensions().FONT_ASCENT, 9);
    const std::filesystem::path saved = t.Folder().Path() / "8x13.bdf";
    ASSERT_TRUE(fixed->GetHandler()->SaveAs(saved, kTypeBDF, false, nullptr, nullptr, false, false));
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, saved.c_str(), 0, &face), 0);
    // The records start zeroed, so if a property lookup fails, the comparisons below see 0 and not
    // an undefined value.
    BDF_PropertyRec ascent{}, descent{};
    EXPECT_EQ(FT_Get_BDF_Property(face, "FONT_ASCENT", &ascent), 0);
    EXPECT_EQ(FT_Get_BDF_Property(face, "FONT_DESCENT", &descent), 0);
    EXPECT_EQ(ascent.u.integer, 9);
    // The dialog shows the descender as a signed position, -2, while the BDF property holds the
    // distance below the baseline, so the sign is turned.
    EXPECT_EQ(descent.u.integer, 2);
    EXPECT_EQ(face->available_sizes[0].height, 11);
    // Aacute's ink keeps its place above that line.
    ASSERT_EQ(FT_Load_Char(face, 0xC1, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
    // bitmap_top counts the rows from the baseline up to the top of the ink, so 11 against an
    // ascent of 9 puts the accent two rows above the line.
    EXPECT_EQ(face->glyph->bitmap_top, 11);
    // The face goes before the library, because FT_Done_FreeType also destroys the faces still
    // open and would leave this pointer dangling.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
