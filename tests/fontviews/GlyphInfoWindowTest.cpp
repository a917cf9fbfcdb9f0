// The Glyph Properties dialog: the values it shows, the sidebearing, width and
// scalable-width rules while the user types, the name and value derived from
// each other, edits written into a BDF file that FreeType reads back, one undo
// step per glyph, refused names and values that store nothing, and the
// Properties command of a font view that runs it.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CNameTable.h"
#include "core/CCmdUI.h"
#include "core/LHandleStream.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/TOperationList.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CGlyphInfoWindow.h"
#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/ui/FontCellChartTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace fs = std::filesystem;

namespace
{
fs::path FontPath() { return fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"; }

// The font's bytes in its own stream form.
std::string FontBytes(const CBmpFont& font)
{
    // The stream writes into memory, so a snapshot leaves no file behind.
    LHandleStream stream;
    font.Write(stream);
    const MemoryHandle* h = stream.GetDataHandle();
    return h ? std::string(reinterpret_cast<const char*>(h->Bytes()), static_cast<size_t>(stream.GetLength()))
             : std::string();
}

// Metrics in whole pixels. They mean something when found is true; otherwise they keep their
// zeros.
struct SFreeTypeGlyph
{
    bool found = false;
    int32_t advance = 0, left = 0, top = 0;
};

// FreeType's reading of the glyph of a character code in a BDF file (its
// BDF driver gives no glyph names: the test reads those from the text).
SFreeTypeGlyph FreeTypeGlyph(const fs::path& path, uint32_t code)
{
    SFreeTypeGlyph out;
    FT_Library lib = nullptr;
    // A failure here or below is reported as found being false, so the caller's assertion fails
    // instead of the helper stopping the test.
    if (FT_Init_FreeType(&lib))
        return out;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0)
    {
        // A BDF face carries fixed bitmap sizes and no scalable outlines, so a size has to be
        // selected before a glyph is loaded.
        if (face->num_fixed_sizes > 0)
            FT_Select_Size(face, 0);
        // FreeType answers index 0 for a code the face does not map, so 0 counts as not found
        // rather than as a glyph.
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0)
        {
            out.found = true;
            // FreeType gives the advance in 26.6 fixed point, 64 units to a pixel: 448 >> 6 is 7.
            out.advance = int32_t(face->glyph->advance.x >> 6);
            out.left = face->glyph->bitmap_left;
            // The distance from the baseline up to the top row of the bitmap, so it combines the
            // vertical offset with the height of the body.
            out.top = face->glyph->bitmap_top;
        }
        // The face is released before the library that owns it; the other order would use a face
        // that is already destroyed.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

// Each test gets a document over a freshly imported font, and drives the real dialog through Run,
// which plays the user from inside the modal call. Changes therefore go through the document's
// undo list, and the tests judge them by undo count, font bytes and glyph values.
class GlyphInfoWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        // The application object has to exist before anything creates a widget, and the services
        // are installed before the document is made.
        TestApp();
        InstallDrawResources(nullptr);
        SetFontDocServices(&mServices);
        // The previous services are remembered for TearDown. The recording ones collect the
        // messages the dialog would show, which the tests read from mApp.texts.
        mOldApp = SetAppServices(&mApp);
        CBDFConverter converter;
        CBmpFont* font = converter.ImportPath(FontPath());
        // A fatal failure in SetUp skips the test body but still runs TearDown, which is why the
        // latter checks mDocument for null.
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
        // The font is read back from the document, so the tests look at the very object the dialog
        // edits.
        mFont = mDocument->GetFont();
        // The tests address the glyph by index, since the edits may change its name.
        mA = mFont->FindGlyphByName("A", false).glyph;
        ASSERT_GE(mA, 0);
    }
    void TearDown() override
    {
        // A hook captures locals of the test by reference and must not outlive them, so it is
        // cleared here too, whatever the test left behind.
        CDialog::SetModalHook(nullptr);
        // The document closes while both sets of services are still installed.
        if (mDocument)
            mDocument->CloseDocument();
        SetAppServices(mOldApp);
        SetFontDocServices(nullptr);
        // Lets events queued by the closing be handled now instead of during the next test.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Runs the dialog on a glyph; the body plays the user, and a dialog it
    // leaves open is cancelled. Answers what the dialog ended with.
    intptr_t Run(int32_t glyph, const std::function<void(CGlyphInfoWindow&)>& body)
    {
        CDialog::SetModalHook([&](CDialog& d) {
            auto* dialog = dynamic_cast<CGlyphInfoWindow*>(&d);
            // A fatal assertion in the lambda leaves the hook, not the whole test.
            ASSERT_NE(nullptr, dialog);
            if (QWidget* w = d.GetSafeHwnd())
                w->show();
            body(*dialog);
            // A body may have ended the dialog itself, by OK or because the font closed, and it
            // must not be ended a second time.
            if (!d.IsEnded())
                d.OnCancel();
        });
        CGlyphInfoWindow dialog(mDocument);
        dialog.ShowGlyph(glyph);
        const intptr_t answer = dialog.DoModal();
        // The hook refers to body and to this call's frame, so it is removed before they go away.
        CDialog::SetModalHook(nullptr);
        return answer;
    }
    // Sets the whole text at once. The tests rely on the dialog reacting to this change as it does
    // to typing.
    static void Type(CGlyphInfoWindow& d, UINT id, const std::string& text) { d.SetDlgItemText(id, text); }
    static void Press(CGlyphInfoWindow& d, UINT id)
    {
        auto* button = dynamic_cast<CButton*>(d.GetDlgItem(id));
        ASSERT_NE(nullptr, button) << id;
        button->Click();
    }
    // A control that does not exist counts as disabled.
    static bool Enabled(CGlyphInfoWindow& d, UINT id)
    {
        QWidget* w = d.GetDlgItemWidget(id);
        return w && w->isEnabled();
    }
    int32_t UndoCount() { return mDocument->GetUndoList().GetCount(); }

    // The services are members, so they outlive the document that TearDown closes.
    chart_test::DocServices mServices;
    RecordingServices mApp;
    IAppServices* mOldApp = nullptr;
    // Held as a plain pointer and ended by CloseDocument, not by delete; mFont points into it and
    // is not to be used after that.
    CFontDocument* mDocument = nullptr;
    CBmpFont* mFont = nullptr;
    int32_t mA = -1;
    TempFolder mDir;
};
} // namespace

TEST_F(GlyphInfoWindowTest, ShowsTheGlyphAndKeepsTheSidebearingsConsistent)
{
    // "A" of misc4x6, trimmed on reading: 3x5 pixels at (0, 0), advance 4.
    Run(mA, [&](CGlyphInfoWindow& d) {
        EXPECT_EQ("A", d.GetDlgItemText(CGlyphInfoWindow::kName));
        EXPECT_EQ("0041", d.GetDlgItemText(CGlyphInfoWindow::kUnicode));
        EXPECT_EQ("3x5 pixels", d.GetDlgItemText(CGlyphInfoWindow::kBody));
        EXPECT_EQ("0", d.GetDlgItemText(CGlyphInfoWindow::kLeft));
        EXPECT_EQ("1", d.GetDlgItemText(CGlyphInfoWindow::kRight));
        EXPECT_EQ("0", d.GetDlgItemText(CGlyphInfoWindow::kVerticalOffset));
        EXPECT_EQ("4", d.GetDlgItemText(CGlyphInfoWindow::kWidth));
        EXPECT_EQ(d.GetPreview().GetGlyph(), mA);
        for (UINT id : {CGlyphInfoWindow::kLeft, CGlyphInfoWindow::kRight, CGlyphInfoWindow::kVerticalOffset,
                        CGlyphInfoWindow::kWidth, CGlyphInfoWindow::kScalableWidth})
            EXPECT_TRUE(Enabled(d, id)) << id;
        // The expected scalable widths are computed by the font's own conversion, so the test does
        // not fix a pixel size or a resolution.
        const CFontDimensions& dims = mFont->GetDimensions();

        // Left 1 and width 12 with the body 3 wide: right 8.
        Type(d, CGlyphInfoWindow::kLeft, "1");
        EXPECT_EQ("0", d.GetDlgItemText(CGlyphInfoWindow::kRight));
        Type(d, CGlyphInfoWindow::kWidth, "12");
        // Now the width leads and the left side stays: 12 - 1 - 3 = 8.
        EXPECT_EQ("8", d.GetDlgItemText(CGlyphInfoWindow::kRight));
        EXPECT_EQ(std::to_string(dims.PixelsToScalable(12, true)), d.GetDlgItemText(CGlyphInfoWindow::kScalableWidth));
        // The right sidebearing moves the width.
        Type(d, CGlyphInfoWindow::kRight, "2");
        // Typing the right sidebearing turns the rule around: 1 + 3 + 2 = 6.
        EXPECT_EQ("6", d.GetDlgItemText(CGlyphInfoWindow::kWidth));
        EXPECT_EQ(std::to_string(dims.PixelsToScalable(6, true)), d.GetDlgItemText(CGlyphInfoWindow::kScalableWidth));
        // The scalable width moves the width and the right sidebearing.
        const int32_t units = dims.PixelsToScalable(9, true);
        Type(d, CGlyphInfoWindow::kScalableWidth, std::to_string(units));
        // The expected width is converted back from the typed units, because that conversion is
        // what the dialog has to apply.
        EXPECT_EQ(std::to_string(dims.ScalableToPixels(units, true)), d.GetDlgItemText(CGlyphInfoWindow::kWidth));
        // With a width of 9 the right side is 9 - 1 - 3 = 5.
        EXPECT_EQ("5", d.GetDlgItemText(CGlyphInfoWindow::kRight));
        // A text that is no number yet is left as typed.
        Type(d, CGlyphInfoWindow::kLeft, "-");
        EXPECT_EQ("-", d.GetDlgItemText(CGlyphInfoWindow::kLeft));
    });
    EXPECT_EQ(0, UndoCount()) << "Cancel stores nothing";
}

TEST_F(GlyphInfoWindowTest, EmptyGlyphShowsEmptyAndDisablesTheOffsets)
{
    const int32_t space = mFont->FindGlyphByName("space", false).glyph;
    ASSERT_GE(space, 0);
    // Makes sure the font really has an empty glyph here; otherwise the checks below would test
    // nothing.
    ASSERT_FALSE(mFont->GetGlyph(space)->HasBitmap() && mFont->GetGlyph(space)->GetWidth() > 0);
    Run(space, [&](CGlyphInfoWindow& d) {
        EXPECT_EQ("empty", d.GetDlgItemText(CGlyphInfoWindow::kBody));
        for (UINT id : {CGlyphInfoWindow::kLeft, CGlyphInfoWindow::kRight, CGlyphInfoWindow::kVerticalOffset})
            EXPECT_FALSE(Enabled(d, id)) << id;
        // A glyph without pixels has no body to shift, but it still moves the pen, so both widths
        // remain editable.
        EXPECT_TRUE(Enabled(d, CGlyphInfoWindow::kWidth));
        EXPECT_TRUE(Enabled(d, CGlyphInfoWindow::kScalableWidth));
    });
}

TEST_F(GlyphInfoWindowTest, NameAndUnicodeFollowEachOther)
{
    Run(mA, [&](CGlyphInfoWindow& d) {
        // "Auto" beside the Unicode field.
        Type(d, CGlyphInfoWindow::kName, "uni20AC");
        // The value is derived when the button is pressed; typing the name is just the
        // preparation.
        Press(d, CGlyphInfoWindow::kUnicodeFromName);
        EXPECT_EQ("20AC", d.GetDlgItemText(CGlyphInfoWindow::kUnicode));
        Type(d, CGlyphInfoWindow::kName, "nosuchglyphname");
        Press(d, CGlyphInfoWindow::kUnicodeFromName);
        // FFFF stands for a name without a known value. Storing it leaves the glyph with no code,
        // as the test of refused values shows.
        EXPECT_EQ("FFFF", d.GetDlgItemText(CGlyphInfoWindow::kUnicode));
        // "Auto" beside the name.
        Type(d, CGlyphInfoWindow::kUnicode, "00C5");
        Press(d, CGlyphInfoWindow::kNameFromUnicode);
        EXPECT_EQ("Aring", d.GetDlgItemText(CGlyphInfoWindow::kName));
        Type(d, CGlyphInfoWindow::kUnicode, "");
        Press(d, CGlyphInfoWindow::kNameFromUnicode);
        EXPECT_EQ("Aring", d.GetDlgItemText(CGlyphInfoWindow::kName)) << "an empty value changes nothing";
        // Choosing a name of the list gives its value.
        CComboBox& combo = d.GetNameCombo();
        // A start of -1 searches the list from its first entry, and the match has to be the whole
        // name, so longer names beginning with B do not count.
        const int at = combo.FindStringExact(-1, "B");
        ASSERT_GE(at, 0);
        combo.SetCurSel(at);
        // The notification is sent by hand, since selecting by code does not raise it.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CGlyphInfoWindow::kName, CBN_SELCHANGE),
                      LPARAM(d.GetDlgItemWidget(CGlyphInfoWindow::kName)));
        EXPECT_EQ("B", d.GetDlgItemText(CGlyphInfoWindow::kName));
        EXPECT_EQ("0042", d.GetDlgItemText(CGlyphInfoWindow::kUnicode));
    });
    // Deriving and choosing change the fields alone; as Run cancels, nothing reaches the undo
    // list.
    EXPECT_EQ(0, UndoCount());
}

TEST_F(GlyphInfoWindowTest, NameListLeavesOutNumberedVariants)
{
    Run(mA, [&](CGlyphInfoWindow& d) {
        CComboBox& combo = d.GetNameCombo();
        // A list that failed to load would pass the loop below without a single check, so a fair
        // size is demanded first.
        ASSERT_GT(combo.GetCount(), 100);
        std::string previous;
        int32_t listed = 0;
        for (int i = 0; i < combo.GetCount(); ++i)
        {
            std::string name;
            combo.GetLBText(i, name);
            // Fatal, because the next line reads the first character.
            ASSERT_FALSE(name.empty());
            if (name[0] == '.')
            {
                // After the dot there must be something other than digits: ".12" fails, ".notdef"
                // passes at the n, and "." alone is allowed.
                EXPECT_TRUE(name.size() == 1 || name.find_first_not_of("0123456789", 1) != std::string::npos)
                    << name;
            }
            ++listed;
        }
        EXPECT_GE(listed, 100);
    });
}

TEST_F(GlyphInfoWindowTest, EditsReachTheBdfFileAndUndoInOneStep)
{
    // Taken before the dialog runs, for comparison with the font after the undo.
    const std::string before = FontBytes(*mFont);
    const intptr_t answer = Run(mA, [&](CGlyphInfoWindow& d) {
        Type(d, CGlyphInfoWindow::kName, "Agrave");
        Type(d, CGlyphInfoWindow::kUnicode, "00C0");
        // With the body 3 wide, left 1 and width 7 leave 3 on the right. Both values have to
        // survive into the exported file.
        Type(d, CGlyphInfoWindow::kLeft, "1");
        Type(d, CGlyphInfoWindow::kWidth, "7");
        Type(d, CGlyphInfoWindow::kVerticalOffset, "2");
        Press(d, IDOK);
    });
    EXPECT_EQ(IDOK, answer);
    EXPECT_TRUE(mApp.texts.empty());
    // Five fields were changed, yet OK makes one record of them.
    EXPECT_EQ(1, UndoCount());
    EXPECT_TRUE(mDocument->IsModified());
    const CGlyph* g = mFont->GetGlyph(mA);
    EXPECT_STREQ("Agrave", g->GetRawName());
    EXPECT_EQ(0xC0, g->GetFirstUnicode());
    // Nobody typed a scalable width; it was derived from the pixel width of 7 and stored along
    // with it.
    EXPECT_EQ(mFont->GetDimensions().PixelsToScalable(7, true), g->GetScalableWidth());

    const fs::path bdf = mDir.Path() / "edited.bdf";
    CBDFConverter converter;
    // The converter answers 0 for success. The file is then read by an independent library, so an
    // error shared by the project's own reader and writer would still show.
    ASSERT_EQ(0, converter.ExportFont(bdf, *mFont));
    const SFreeTypeGlyph read = FreeTypeGlyph(bdf, 0xC0);
    ASSERT_TRUE(read.found);
    EXPECT_EQ(7, read.advance);
    EXPECT_EQ(1, read.left);
    // The vertical offset of 2 plus the 5 rows of the body.
    EXPECT_EQ(2 + 5, read.top);
    // The glyph was moved to the new code, not mapped a second time, so its old code finds
    // nothing.
    EXPECT_FALSE(FreeTypeGlyph(bdf, 'A').found);

    const std::string text = ReadFile(bdf);
    // The text covers what FreeType's reading leaves out: the name and the scalable width.
    // ENCODING is decimal, so 0xC0 appears as 192.
    const std::string swidth = "STARTCHAR Agrave\nENCODING 192\nSWIDTH " +
                               std::to_string(mFont->GetDimensions().PixelsToScalable(7, true)) + " 0\n";
    EXPECT_NE(std::string::npos, text.find(swidth)) << text.substr(0, 400);

    ASSERT_TRUE(mDocument->GetUndoList().Undo());
    // Comparing the whole font shows that the one undo brings back name, code, offsets and widths
    // together.
    EXPECT_EQ(before, FontBytes(*mFont));
}

TEST_F(GlyphInfoWindowTest, StepsCommitEachChangedGlyphOnce)
{
    // B has to be the glyph right after A, as the first step must land on it.
    const int32_t b = mFont->FindGlyphByName("B", false).glyph;
    Run(mA, [&](CGlyphInfoWindow& d) {
        EXPECT_TRUE(Enabled(d, CGlyphInfoWindow::kNext));
        Press(d, CGlyphInfoWindow::kNext);
        EXPECT_EQ(b, d.GetShownGlyph());
        EXPECT_EQ(0, UndoCount()) << "no change, no record";
        Type(d, CGlyphInfoWindow::kWidth, "6");
        // Stepping away commits the glyph being left, here B with width 6, before the other is
        // shown.
        Press(d, CGlyphInfoWindow::kPrevious);
        EXPECT_EQ(mA, d.GetShownGlyph());
        EXPECT_EQ(1, UndoCount());
        Type(d, CGlyphInfoWindow::kWidth, "5");
        // Leaves A with width 5, which makes the second record. Run then cancels, and both widths
        // must still be in the font.
        Press(d, CGlyphInfoWindow::kNext);
        EXPECT_EQ(2, UndoCount());
        // Cancel keeps what the steps committed.
    });
    EXPECT_EQ(6, mFont->GetGlyph(b)->GetAdvance());
    EXPECT_EQ(5, mFont->GetGlyph(mA)->GetAdvance());
}

TEST_F(GlyphInfoWindowTest, RefusesNamesAndValuesTheFontCannotKeep)
{
    // Each case puts one bad text into one field and names the message expected. For a range the
    // message gives the first bad code inside it, not its end: 10FFF0-110005 is refused for
    // 110000, and D7F0-E000 for D800.
    struct SCase
    {
        UINT id;
        std::string text;
        const char* message;
    } cases[] = {
        {CGlyphInfoWindow::kName, "", "A glyph name cannot be empty."},
        {CGlyphInfoWindow::kName, std::string(64, 'x'), "The glyph name is too long: a name has at most 63 characters."},
        {CGlyphInfoWindow::kName, "B", "The name \"B\" is already used by another glyph."},
        {CGlyphInfoWindow::kUnicode, "110000", "110000 is not a Unicode value: Unicode values end at 10FFFF."},
        {CGlyphInfoWindow::kUnicode, "0041 10FFF0-110005", "110000 is not a Unicode value: Unicode values end at 10FFFF."},
        {CGlyphInfoWindow::kUnicode, "D800", "D800 is a surrogate code point, which is no character and cannot be given to a glyph."},
        {CGlyphInfoWindow::kUnicode, "D7F0-E000", "D800 is a surrogate code point, which is no character and cannot be given to a glyph."},
        {CGlyphInfoWindow::kUnicode, "DFFF", "DFFF is a surrogate code point, which is no character and cannot be given to a glyph."},
        {CGlyphInfoWindow::kUnicode, "1F600", "1F600 cannot be kept: the glyphs of a font hold Unicode values up to FFFE."},
        {CGlyphInfoWindow::kUnicode, "00C0 xyz", "\"00C0 xyz\" is not a list of hexadecimal Unicode values."},
        {CGlyphInfoWindow::kWidth, "40000", "The width, the offsets and the scalable width must lie between -32768 and 32767."},
    };
    const std::string before = FontBytes(*mFont);
    for (const SCase& c : cases)
    {
        // Messages are counted per case, so those of the case before have to go.
        mApp.texts.clear();
        const intptr_t answer = Run(mA, [&](CGlyphInfoWindow& d) {
            // A good width goes in first. In the name and Unicode cases it is still pending when
            // the bad field is refused, which shows that a refusal holds back the valid edits as
            // well.
            Type(d, CGlyphInfoWindow::kWidth, "9");
            Type(d, c.id, c.text);
            Press(d, IDOK);
            EXPECT_FALSE(d.IsEnded()) << "the dialog stays open: " << c.text;
            // Stepping has to commit first, so it meets the same refusal and stays on the glyph.
            // This is the second message counted below.
            Press(d, CGlyphInfoWindow::kNext);
            EXPECT_EQ(mA, d.GetShownGlyph()) << "no step either";
        });
        // The refused dialog is still open when the body returns, so Run cancels it.
        EXPECT_EQ(IDCANCEL, answer);
        ASSERT_EQ(2u, mApp.texts.size()) << c.text;
        EXPECT_EQ(c.message, mApp.texts[0]);
        EXPECT_EQ(0, UndoCount()) << c.text;
        EXPECT_EQ(before, FontBytes(*mFont)) << c.text;
    }
    // U+ before a value is allowed.
    mApp.texts.clear();
    Run(mA, [&](CGlyphInfoWindow& d) {
        Type(d, CGlyphInfoWindow::kUnicode, "U+00C0, 00C1-00C2");
        Press(d, IDOK);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_TRUE(mApp.texts.empty());
    // One single value and a range of two: 00C0, 00C1 and 00C2.
    EXPECT_EQ(3, mFont->GetGlyph(mA)->GetUnicodeCount());
    // FFFF is no value, and a name the glyph keeps is no duplicate of itself.
    Run(mA, [&](CGlyphInfoWindow& d) {
        Type(d, CGlyphInfoWindow::kUnicode, "FFFF");
        Press(d, IDOK);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_TRUE(mApp.texts.empty());
    // FFFF is accepted without a message but not stored, so the three codes of the run before are
    // gone and none replaces them.
    EXPECT_EQ(0, mFont->GetGlyph(mA)->GetUnicodeCount());
    EXPECT_STREQ("A", mFont->GetGlyph(mA)->GetRawName());
}

TEST_F(GlyphInfoWindowTest, FollowsTheDocumentAndEndsWhenTheFontCloses)
{
    Run(mA, [&](CGlyphInfoWindow& d) {
        // Another view changes the glyph: the dialog shows the new value.
        mFont->GetGlyph(mA)->SetWidths(0, 11);
        // The message is a local passed by address, so it is valid just for the duration of the
        // send.
        SGlyphChangedMsg change;
        change.glyph = mA;
        static_cast<LBroadcaster*>(mDocument)->SendToListeners(kMsgGlyphChanged, &change);
        EXPECT_EQ("11", d.GetDlgItemText(CGlyphInfoWindow::kWidth));
        // The font closes under the dialog.
        static_cast<LBroadcaster*>(mDocument)->SendToListeners(kMsgFontClosing, nullptr);
        EXPECT_TRUE(d.IsEnded());
        // The dialog lets go of the document as it ends. The document itself is still there, and
        // TearDown closes it.
        EXPECT_EQ(nullptr, d.GetDocument());
    });
}

TEST_F(GlyphInfoWindowTest, PropertiesCommandOfAFontViewRunsTheDialog)
{
    // The view's command is expected to reach the dialog through this registration, so it comes
    // before the command is run.
    RegisterGlyphInfoWindow();
    // Stands in for a font view whose current glyph the test can set; -1 means there is none.
    struct SView : CFontSubView
    {
        GlyphIndexEx GetCurrentEntry() override { return {glyph, 0}; }
        int32_t glyph = -1;
    } view;
    view.SetDocument(mDocument);
    CCmdUI ui(CGlyphInfoWindow::kTemplate);
    view.OnUpdateGlyphProperties(&ui);
    EXPECT_FALSE(ui.IsEnabled()) << "no current glyph";
    view.glyph = mA;
    view.OnUpdateGlyphProperties(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    int32_t shown = -1;
    // Run is not used because here the command creates the dialog, not the test.
    CDialog::SetModalHook([&](CDialog& d) {
        auto* dialog = dynamic_cast<CGlyphInfoWindow*>(&d);
        ASSERT_NE(nullptr, dialog);
        shown = dialog->GetShownGlyph();
        d.SetDlgItemText(CGlyphInfoWindow::kWidth, "8");
        // Ends the dialog from within the hook; without this the command would not come back from
        // its modal call by itself.
        d.OnOK();
    });
    view.OnGlyphProperties();
    CDialog::SetModalHook(nullptr);
    // The view is a local of this test and detaches from the document while both exist.
    view.SetDocument(nullptr);
    // Still -1 if the command opened no dialog, so this also proves that the hook was reached.
    EXPECT_EQ(mA, shown);
    EXPECT_EQ(8, mFont->GetGlyph(mA)->GetAdvance());
    EXPECT_EQ(1, UndoCount());
}
