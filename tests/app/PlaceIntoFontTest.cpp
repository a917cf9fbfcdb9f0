// Place into Font through the application: a page of text that ImageMagick
// rendered is separated into cells and placed into a new font, which is
// saved as BDF; bdftopcf accepts the file and FreeType renders every glyph
// with the ink of its cell. The glyph-import dialog's controls and the name
// ranges it offers.
#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CNewFontDialog.h"
#include "imageimport/CGlyphImportDialog.h"
#include "imageimport/CShapesList.h"
#include "imageimport/CSeparateShapesDialogs.h"
#include "platform/CComboBox.h"
#include "platform/ControlNotify.h"
#include "platform/CSpinButtonCtrl.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace
{
namespace fs = std::filesystem;

// Takes rendered pages of letters through Separate Shapes and Place into Font and inspects the
// fonts that result. A modal hook stands in for the user: each dialog is passed to it, where the
// test checks controls, sets choices and presses OK. The fixture resets options and the static
// target before a test and closes all fonts after it. Trim and CellInk turn pixels into rows of
// text, so that a cell and a FreeType glyph can be compared directly. The letters here are in
// ascending code order, which the character map check relies on.
constexpr const char* kText = "ABCDEFGH";

// Setting the selection from code sends no change notice, so the message a user's click would
// cause is sent by hand and the dialog's handler runs. The id must name a combo box.
void Select(CDialog& d, UINT id, int index)
{
    dynamic_cast<CComboBox*>(d.GetDlgItem(id))->SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
}

// Rows of '#' and '.' of the ink inside the rectangle, trimmed to the ink.
std::vector<std::string> Trim(std::vector<std::string> rows)
{
    // Only blank rows at the edges go; a blank row between inked ones is part of the shape and
    // stays.
    while (!rows.empty() && rows.front().find('#') == std::string::npos)
        rows.erase(rows.begin());
    while (!rows.empty() && rows.back().find('#') == std::string::npos)
        rows.pop_back();
    // left at npos means no ink was found yet, and right is one past the last inked column. The
    // rows "..#." and ".##." give left 1 and right 3 and become ".#" and "##".
    size_t left = std::string::npos, right = 0;
    for (const std::string& r : rows) {
        const size_t a = r.find('#'), b = r.rfind('#');
        if (a != std::string::npos) {
            left = std::min(left, a);
            right = std::max(right, b + 1);
        }
    }
    // After the trimming above, left is still npos only if no rows remain, and then this loop has
    // nothing to do.
    for (std::string& r : rows)
        r = left == std::string::npos ? std::string() : r.substr(left, right - left);
    return rows;
}

// The rectangle's right and bottom edges are exclusive. Testing red alone is enough for a black
// and white page. Trimming removes the cell's margin, which a rendered glyph does not have.
std::vector<std::string> CellInk(const CPixMap& image, const PixRect& r)
{
    std::vector<std::string> rows;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        std::string row;
        for (int32_t x = r.left; x < r.right; ++x)
            row += image.GetPixelColor(x, y).Red() < 128 ? '#' : '.';
        rows.push_back(row);
    }
    return Trim(rows);
}

struct PlaceIntoFont : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(env.ok);
        // Options are stored outside the fixture, so a test that changes them would otherwise
        // affect the next one.
        StoreAutosplitOptions(AutosplitOptions{});
        SGlyphImportOptions{}.Store();
        // Static, so the target chosen in an earlier test would still be set.
        CGlyphImportDialog::s_targetIndex = 1;
    }
    void TearDown() override
    {
        // The hooks hold references to locals of a test that has ended, so the hook must go before
        // closing a font can raise a dialog.
        CDialog::SetModalHook(nullptr);
        // Fonts made or opened here close without saving.
        env.services.saveCloseAnswer = kIdOk;
        // Each close changes the document list, so the search begins anew after every one and ends
        // when a full pass finds no font.
        for (bool found = true; found;) {
            found = false;
            for (int32_t i = 1; i <= LDocument::AllDocuments().GetCount() && !found; ++i)
                if (auto* f = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[i])) {
                    f->CloseDocument();
                    found = true;
                }
        }
        PumpEvents();
    }
    ImageDocEnv env;
};
} // namespace

TEST_F(PlaceIntoFont, TextPageBecomesANewBdfFontWhoseGlyphsAreTheCellsInk)
{
    const fs::path page = env.Folder() / "text.png";
    ASSERT_TRUE(RunShell("/usr/bin/convert -size 480x90 xc:white -font "
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 48 -fill black -annotate +12+64 '" +
                         std::string(kText) + "' -monochrome '" + page.string() + "'"))
        << "ImageMagick (imagemagick) and DejaVu Sans (fonts-dejavu-core) are needed";
    // The list counts from 1, so the opened page must appear at before + 1.
    const int32_t before = LDocument::AllDocuments().GetCount();
    env.App().OpenDocumentFile(page.string());
    PumpEvents();
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 1);
    auto* image = dynamic_cast<CImgImportDocument*>(LDocument::AllDocuments()[before + 1]);
    ASSERT_NE(image, nullptr);
    CWnd* frame = image->GetFrameWindow();
    CImgImportView* view = image->GetView();

    // Separate Shapes with the dialog's defaults.
    CDialog::SetModalHook([](CDialog& d) { d.OnOK(); });
    frame->OnCmdMsg(kCmdSeparateShapes, CN_COMMAND, nullptr);
    PumpEvents();
    ASSERT_EQ(view->GetShapesList().GetCount(), int32_t(std::strlen(kText)));

    // Place into Font, into a new font, Unicode values from 0x41 on.
    CShapesList placedCells(false);
    double meanScale = 0;
    // Computes the placement once more on the side, only to learn the mean scale that the new
    // font's dialog should propose as its point size.
    view->GetShapesList().GetPlacementRecords(*view->GetImage(), true, -1, placedCells, meanScale);
    SAppOptions* options = SAppOptions::Current();
    ASSERT_NE(options, nullptr);
    // A marker value: placing into a new font must leave this stored default alone, which is
    // checked again after the command.
    options->BDFDefaults[5] = 17;
    // Checks inside the hook run only if the dialogs appear, so these flags prove that both did.
    bool shown = false, newFontShown = false;
    CDialog::SetModalHook([&](CDialog& d) {
        if (auto* newFont = dynamic_cast<CNewFontDialog*>(&d)) {
            // The new font's dialog: a family name, no colour section, the
            // cells' scale proposed as point size.
            newFontShown = true;
            EXPECT_EQ(newFont->GetWindowText(), "New Font");
            EXPECT_EQ(newFont->GetDlgItem(kIdColorModeCombo), nullptr);
            // Rounds to the nearest whole number with halves going down: 12.5 gives 12 and 12.6
            // gives 13.
            EXPECT_EQ(newFont->GetDlgItemText(kIdPointSize), std::to_string(int(std::ceil(meanScale - 0.5))));
            newFont->SetDlgItemText(kIdNewFontName, "Placed Letters");
            // Leaves the hook here, because the cast below expects the import dialog and would
            // fail for this one.
            newFont->OnOK();
            return;
        }
        auto* dialog = dynamic_cast<CFontDocGlyphImportDialog*>(&d);
        // A failed ASSERT leaves only this function, not the test, so shown is set after it and
        // checked outside.
        ASSERT_NE(dialog, nullptr);
        shown = true;
        auto* targets = dynamic_cast<CComboBox*>(dialog->GetDlgItem(kIdImportTarget));
        ASSERT_NE(targets, nullptr);
        std::string first;
        targets->GetLBText(0, first);
        EXPECT_EQ(first, "New font...");
        // No cell selected: all cells go and the box cannot be changed.
        EXPECT_EQ(dialog->IsDlgButtonChecked(kIdImportPlaceAll), 1);
        EXPECT_FALSE(dialog->GetDlgItem(kIdImportPlaceAll)->IsWindowEnabled());
        EXPECT_EQ(dialog->GetDlgItemText(kIdImportUnicodeStart), "0041");
        dialog->OnOK();
    });
    frame->OnCmdMsg(kCmdPlaceIntoFont, CN_COMMAND, nullptr);
    PumpEvents();
    CDialog::SetModalHook(nullptr);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(newFontShown);
    EXPECT_EQ(options->BDFDefaults[5], 17);
    CFontDocument* fontDoc = nullptr;
    // Runs through the whole list and keeps the last font, which is the new one because none was
    // open before.
    for (int32_t i = 1; i <= LDocument::AllDocuments().GetCount(); ++i)
        if (auto* d = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[i]))
            fontDoc = d;
    ASSERT_NE(fontDoc, nullptr);
    CBmpFont* font = fontDoc->GetFont();
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->GetGlyphCount(), int32_t(std::strlen(kText)));
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Placed Letters");
    EXPECT_EQ(int(font->GetDepth()), view->GetImage()->Depth());

    // Saved as BDF, the file is what bdftopcf and FreeType accept.
    const fs::path bdf = env.Folder() / "placed.bdf";
    ASSERT_TRUE(fontDoc->GetHandler()->SaveAs(bdf, kTypeBDF, false, nullptr, nullptr, false, false));
    ASSERT_TRUE(RunShell("/usr/bin/bdftopcf -o '" + (env.Folder() / "placed.pcf").string() + "' '" + bdf.string() + "'"))
        << "bdftopcf (xfonts-utils) refused the file";

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, bdf.c_str(), 0, &face), 0);
    // The file's character codes are exactly the text's letters.
    std::string codes;
    FT_UInt index = 0;
    // FreeType returns codes in ascending order and sets index to 0 after the last one, which ends
    // the loop.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
        codes += char(code);
    EXPECT_EQ(codes, kText);
    // Cells left to right are the letters of the text.
    std::vector<PixRect> cells;
    for (int32_t i = 1; i <= view->GetShapesList().GetCount(); ++i)
        cells.push_back(view->GetShapesList().GetCell(i)->GetRect());
    // Sorted by left edge, so cell i belongs to letter i whatever order the shapes list keeps.
    std::sort(cells.begin(), cells.end(), [](const PixRect& a, const PixRect& b) { return a.left < b.left; });
    for (size_t i = 0; i < cells.size(); ++i) {
        const char letter = kText[i];
        SCOPED_TRACE(std::string(1, letter));
        // The mono target gives one bit per pixel without grey edges, so the ink can be compared
        // exactly.
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(letter), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        std::vector<std::string> rendered;
        for (unsigned y = 0; y < bitmap.rows; ++y) {
            std::string row;
            // The highest bit is the leftmost pixel and each row starts pitch bytes after the
            // last. Pixel 10 is in byte 1 under the mask 0x80 >> 2, which is 0x20.
            for (unsigned x = 0; x < bitmap.width; ++x)
                row += (bitmap.buffer[y * unsigned(bitmap.pitch) + x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
            rendered.push_back(row);
        }
        // Both sides are trimmed to their ink, so bearings and cell margins play no part and only
        // the shapes are compared.
        EXPECT_EQ(Trim(rendered), CellInk(*view->GetImage(), cells[i]));
    }
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(PlaceIntoFont, DialogShowsTheTemplateSampleAndKeepsTheNumberAcrossBases)
{
    CGlyphImportDialog::s_targetIndex = 1;
    CDialog::SetModalHook([](CDialog& d) {
        auto& dialog = dynamic_cast<CGlyphImportDialog&>(d);
        // The hook runs without the dialog having been shown, and the visibility checks below need
        // it on screen.
        d.GetSafeHwnd()->show();
        Select(dialog, kIdImportAssignMode, 2);
        EXPECT_TRUE(dialog.GetDlgItem(kIdImportPrefix)->IsWindowVisible());
        EXPECT_FALSE(dialog.GetDlgItem(kIdImportUnicodeStart)->IsWindowVisible());
        // The text is read in the current base, hexadecimal, and the sample fills it up to four
        // digits: 41 becomes uni0041.
        dialog.SetDlgItemText(kIdImportStart, "41");
        EXPECT_EQ(dialog.GetDlgItemText(kIdImportSample), "uni0041");
        // Digits outside 1 to 64 are corrected in place.
        dialog.SetDlgItemText(kIdImportDigits, "70");
        EXPECT_EQ(dialog.GetDlgItemText(kIdImportDigits), "64");
        dialog.SetDlgItemText(kIdImportDigits, "0");
        EXPECT_EQ(dialog.GetDlgItemText(kIdImportDigits), "1");
        // The digits' arrows step the count within 0 to 64.
        auto* spin = dynamic_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(kIdImportDigitsSpin));
        ASSERT_NE(spin, nullptr);
        int lower = -1, upper = -1;
        spin->GetRange(lower, upper);
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(upper, 64);
        // The count was just corrected to 1, so one step up gives 2 and one step down gives 1
        // again.
        spin->Step(1);
        EXPECT_EQ(dialog.GetDlgItemText(kIdImportDigits), "2");
        spin->Step(-1);
        // The digit count is a minimum: with 1 digit the number 41 is still written in full,
        // without leading zeros.
        EXPECT_EQ(dialog.GetDlgItemText(kIdImportSample), "uni41");
        // Hexadecimal 0x41 shown in decimal is 65.
        Select(dialog, kIdImportBase, 0);
        EXPECT_EQ(dialog.GetDlgItemText(kIdImportStart), "65");
        dialog.OnOK();
    });
    CFontDocGlyphImportDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const SGlyphImportOptions stored = SGlyphImportOptions::Load();
    // Stored choices count from 1 and list positions from 0, so position 2 is stored as 3 and the
    // base at position 0 as 1.
    EXPECT_EQ(stored.assignMode, 3);
    EXPECT_EQ(stored.startNumber, 65);
    EXPECT_EQ(stored.base, 1);
    // The count is held within 1 to 64, so 0 becomes 1 and 70 becomes 64. Base 3 writes
    // hexadecimal and base 2 octal.
    EXPECT_EQ(MakeGlyphNumberFormat(0, 3), "%s%.1X%s");
    EXPECT_EQ(MakeGlyphNumberFormat(70, 2), "%s%.64o%s");
}

TEST_F(PlaceIntoFont, CellsReplaceTheGlyphsOfTheirCodesInAnOpenFontWithUndo)
{
    const fs::path fontFile = env.Folder() / "misc4x6.bdf";
    // The test works on a copy, so the shared test data keeps its contents.
    fs::copy_file(fs::path(PM_TEST_DATA) / "formats/sfnt/misc4x6.bdf", fontFile);
    const fs::path page = env.Folder() / "abc.png";
    ASSERT_TRUE(RunShell("/usr/bin/convert -size 200x80 xc:white -font "
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 40 -fill black -annotate +10+55 "
                         "'ABC' -monochrome '" + page.string() + "'"));
    env.App().OpenDocumentFile(fontFile.string());
    env.App().OpenDocumentFile(page.string());
    PumpEvents();
    CFontDocument* fontDoc = nullptr;
    CImgImportDocument* image = nullptr;
    for (int32_t i = 1; i <= LDocument::AllDocuments().GetCount(); ++i) {
        if (auto* f = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[i]))
            fontDoc = f;
        if (auto* d = dynamic_cast<CImgImportDocument*>(LDocument::AllDocuments()[i]))
            image = d;
    }
    ASSERT_NE(fontDoc, nullptr);
    ASSERT_NE(image, nullptr);
    CBmpFont* font = fontDoc->GetFont();
    const int32_t count = font->GetGlyphCount();
    const int32_t a = font->FindByUnicode(0x41).glyph;
    ASSERT_GE(a, 0);
    // Copies the bytes, so the old picture can still be compared after the glyph has been
    // replaced.
    auto bitsOf = [](const CGlyph* g) {
        return std::vector<uint8_t>(g->GetBitmap(), g->GetBitmap() + g->GetBitmapSize());
    };
    const std::vector<uint8_t> oldBits = bitsOf(font->GetGlyph(a));

    CDialog::SetModalHook([](CDialog& d) { d.OnOK(); });
    image->GetFrameWindow()->OnCmdMsg(kCmdSeparateShapes, CN_COMMAND, nullptr);
    PumpEvents();
    ASSERT_EQ(image->GetView()->GetShapesList().GetCount(), 3);
    // Two cells selected: Place all is unchecked and can be changed.
    image->GetView()->GetShapesList().SetCellSelected(1, true);
    image->GetView()->GetShapesList().SetCellSelected(2, true);
    int runs = 0;
    CDialog::SetModalHook([&](CDialog& d) {
        auto& dialog = dynamic_cast<CGlyphImportDialog&>(d);
        // Only the first run checks the box, in the state that the selection of two cells gives
        // it.
        if (runs++ == 0) {
            EXPECT_EQ(dialog.IsDlgButtonChecked(kIdImportPlaceAll), 0);
            EXPECT_TRUE(dialog.GetDlgItem(kIdImportPlaceAll)->IsWindowEnabled());
        }
        auto* targets = dynamic_cast<CComboBox*>(dialog.GetDlgItem(kIdImportTarget));
        // "New font..." comes first and the one open font second, so position 1 is the font.
        ASSERT_EQ(targets->GetCount(), 2);
        std::string name;
        targets->GetLBText(1, name);
        std::string expected;
        fontDoc->GetDocumentName(expected);
        EXPECT_EQ(name, expected);
        Select(dialog, kIdImportTarget, 1);
        // Sends all three cells although only two are selected, which is why the count below grows
        // by 3.
        dialog.CheckDlgButton(kIdImportPlaceAll, 1);
        dialog.OnOK();
    });
    image->GetFrameWindow()->OnCmdMsg(kCmdPlaceIntoFont, CN_COMMAND, nullptr);
    PumpEvents();
    // A, B and C were replaced where they were; with "Replace" off the old
    // glyphs stay under new names, without their code points.
    EXPECT_EQ(font->GetGlyphCount(), count + 3);
    EXPECT_EQ(font->FindByUnicode(0x41).glyph, a);
    // Scaled to the font's 6 pixels, it is the cell's A, not the old one.
    EXPECT_NE(bitsOf(font->GetGlyph(a)), oldBits);
    const int32_t kept = font->FindGlyphByName("A.001", false).glyph;
    ASSERT_GE(kept, 0);
    EXPECT_EQ(bitsOf(font->GetGlyph(kept)), oldBits);
    EXPECT_FALSE(font->GetGlyph(kept)->HasUnicode());
    EXPECT_TRUE(fontDoc->GetUndoList().Undo());
    // The font is fetched again after Undo rather than taking the old pointer to be still current.
    font = fontDoc->GetFont();
    EXPECT_EQ(font->GetGlyphCount(), count);
    EXPECT_EQ(bitsOf(font->GetGlyph(font->FindByUnicode(0x41).glyph)), oldBits);

    // With "Replace" on the old glyphs go: the count stays.
    SAppOptions::Current()->Replace = 1;
    image->GetFrameWindow()->OnCmdMsg(kCmdPlaceIntoFont, CN_COMMAND, nullptr);
    PumpEvents();
    SAppOptions::Current()->Replace = 0;
    CDialog::SetModalHook(nullptr);
    font = fontDoc->GetFont();
    // The hook ran once for each placement, so no further dialog was opened.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(font->GetGlyphCount(), count);
    EXPECT_EQ(font->FindByUnicode(0x41).glyph, a);
    EXPECT_NE(bitsOf(font->GetGlyph(a)), oldBits);
    // A negative glyph index means that no glyph has this name: the old A was not kept this time.
    EXPECT_LT(font->FindGlyphByName("A.001", false).glyph, 0);
}

// Place into Font brings the font that receives the glyphs to the front:
// the new font made by "New font...", and that font again when the next
// placement goes into it while another font window is active.
TEST_F(PlaceIntoFont, TheFontThatReceivesTheGlyphsComesToTheFront)
{
    const fs::path fontFile = env.Folder() / "misc4x6.bdf";
    fs::copy_file(fs::path(PM_TEST_DATA) / "formats/sfnt/misc4x6.bdf", fontFile);
    const fs::path page = env.Folder() / "ab.png";
    ASSERT_TRUE(RunShell("/usr/bin/convert -size 160x80 xc:white -font "
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 40 -fill black -annotate +10+55 "
                         "'AB' -monochrome '" + page.string() + "'"));
    env.App().OpenDocumentFile(fontFile.string());
    PumpEvents();
    env.App().OpenDocumentFile(page.string());
    PumpEvents();
    CFontDocument* other = nullptr;
    CImgImportDocument* image = nullptr;
    for (int32_t i = 1; i <= LDocument::AllDocuments().GetCount(); ++i) {
        if (auto* f = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[i]))
            other = f;
        if (auto* d = dynamic_cast<CImgImportDocument*>(LDocument::AllDocuments()[i]))
            image = d;
    }
    ASSERT_NE(other, nullptr);
    ASSERT_NE(image, nullptr);
    auto* main = dynamic_cast<CMDIFrameWnd*>(env.App().m_pMainWnd);
    ASSERT_NE(main, nullptr);
    // Gives the child window that holds a font, in the form MDIGetActive returns, so the two can
    // be compared.
    auto frameOf = [](CFontDocument* d) {
        return dynamic_cast<CMDIChildWnd*>(static_cast<CWnd*>(d->GetDocumentWindow()));
    };
    ASSERT_NE(frameOf(other), nullptr);
    CDialog::SetModalHook([](CDialog& d) { d.OnOK(); });
    image->GetFrameWindow()->OnCmdMsg(kCmdSeparateShapes, CN_COMMAND, nullptr);
    PumpEvents();
    ASSERT_EQ(image->GetView()->GetShapesList().GetCount(), 2);

    // The user works in the image window and picks a target in the dialog.
    int target = 0;
    CDialog::SetModalHook([&](CDialog& d) {
        // The new font's dialog fails this cast and is simply accepted with its defaults.
        if (auto* dialog = dynamic_cast<CGlyphImportDialog*>(&d))
            Select(*dialog, kIdImportTarget, target);
        d.OnOK();
    });
    auto place = [&] {
        // Brings the image window to the front first, so a font found in front afterwards got
        // there through the placement.
        dynamic_cast<CMDIChildWnd*>(image->GetFrameWindow())->MDIActivate();
        PumpEvents();
        image->GetFrameWindow()->OnCmdMsg(kCmdPlaceIntoFont, CN_COMMAND, nullptr);
        PumpEvents();
    };
    place();
    CFontDocument* made = nullptr;
    for (int32_t i = 1; i <= LDocument::AllDocuments().GetCount(); ++i)
        if (auto* f = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[i]); f && f != other)
            made = f;
    ASSERT_NE(made, nullptr) << "no new font";
    ASSERT_EQ(made->GetFont()->GetGlyphCount(), 2);
    EXPECT_EQ(main->MDIGetActive(), frameOf(made));

    // Again into the new font, chosen in the list by its place.
    frameOf(other)->MDIActivate();
    PumpEvents();
    // Never shown; it only fills its target list, to learn at which place the new font stands.
    CFontDocGlyphImportDialog probe;
    probe.FillTargets();
    target = 0;
    for (size_t i = 0; i < probe.m_targets.size(); ++i)
        if (probe.m_targets[i].document == made)
            target = int(i) + 1;
    ASSERT_GT(target, 0);
    place();
    CDialog::SetModalHook(nullptr);
    // The second placement adds two glyphs to the two already there instead of taking their place.
    EXPECT_EQ(made->GetFont()->GetGlyphCount(), 4);
    EXPECT_EQ(main->MDIGetActive(), frameOf(made));
}

// "Names" offers the name ranges the program ships; Escape in the open list
// closes the list and leaves the dialog open.
TEST_F(PlaceIntoFont, NamesListTheShippedRangesAndEscapeClosesOnlyTheList)
{
    bool stillOpen = false;
    int ranges = 0;
    std::string chosen;
    CDialog::SetModalHook([&](CDialog& d) {
        auto& dialog = dynamic_cast<CGlyphImportDialog&>(d);
        d.GetSafeHwnd()->show();
        // The list of name ranges is visible only in this assign mode, so the mode is chosen
        // before the list is examined.
        Select(dialog, kIdImportAssignMode, 0);
        ASSERT_TRUE(dialog.GetDlgItem(kIdImportNameRange)->IsWindowVisible());
        auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItemWidget(kIdImportNameRange));
        ASSERT_NE(combo, nullptr);
        ranges = combo->count();
        const int capitals = combo->findText("Capital letters");
        ASSERT_GE(capitals, 0);
        combo->setCurrentIndex(capitals);
        combo->showPopup();
        PumpEvents();
        ASSERT_TRUE(combo->view()->isVisible());
        // An open list receives its keys through the popup window. If Qt reports none, the key
        // goes to the list's view.
        QWidget* popup = QApplication::activePopupWidget();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(popup ? popup : combo->view(), &escape);
        PumpEvents();
        EXPECT_FALSE(combo->view()->isVisible());
        // Recorded before OnOK, which ends the dialog and would hide whether Escape had already
        // done so.
        stillOpen = !d.IsEnded() && d.GetSafeHwnd()->isVisible();
        chosen = combo->currentText().toStdString();
        dialog.OnOK();
    });
    CFontDocGlyphImportDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_GE(ranges, 17);
    EXPECT_TRUE(stillOpen);
    // Escape came after the entry was chosen, so the choice must survive the closing of the list
    // and then be stored by OK.
    EXPECT_EQ(chosen, "Capital letters");
    EXPECT_EQ(SGlyphImportOptions::Load().nameRange, "Capital letters");
}
