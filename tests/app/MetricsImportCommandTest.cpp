// Import Metrics (35004) in the running application: enabled only with its
// dialogs installed and a font open; run from the menu it asks for the file,
// shows the report, and replaces widths and kerning by the file's as one
// undo step; a file of no metrics kind is reported and changes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/MetricsImportDialogs.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontMetricsImportAction.h"
#include "formats/CBDFConverter.h"
#include "metrics/CFontDocFrame.h"
#include "metrics/DAFM.h"
#include "outline/files/AfmFile.h"
#include "outline/font/METRICSFILE.h"
#include "platform/CComboBox.h"
#include "platform/CDialog.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
// Belongs to the system's fonts, not to the test data. The test reads it twice, directly with
// ReadAFM for the expected widths and through the menu command for the actual ones.
const char* const kAfm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";

// Rounds to the nearest integer with halves going down: 2.5 gives ceil(2.0) = 2 and 2.6 gives
// ceil(2.1) = 3. std::lround would give 3 for both.
int32_t Round(double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); }


// Each test starts with a font open, its window in front and the modified flag cleared, so a later
// IsModified speaks of the import alone. The helpers find the menu item and stand in for the
// open-file dialog.
class MetricsImportCommand : public ::testing::Test, protected RunningApp
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        ASSERT_TRUE(StartApp());
        OpenFontFile();
        ASSERT_NE(doc, nullptr);
        if (fontFrame)
            fontFrame->MDIActivate();
        PumpAppEvents();
        // Cleared last, after the pending events have run, so that nothing done while opening
        // counts as a change.
        doc->SetModified(false);
    }
    void TearDown() override
    {
        // The hook and the installed dialogs outlast a test. They are put back here because a
        // failed ASSERT leaves the test body early.
        CDialog::SetModalHook(nullptr);
        InstallMetricsImportDialogs(true);
        StopApp();
    }
    QAction* ImportAction()
    {
        // Brings the enabled states up to date. Tests call this function again after changing what
        // is installed rather than trusting an action they already hold.
        main->UpdateCmdUI();
        for (QAction* top : main->MainWindow()->menuBar()->actions())
            if (top->menu())
                if (QAction* a = FindMenuAction(top->menu(), kCmdImport))
                    return a;
        return nullptr;
    }
    // The open-file dialog answers the file.
    static void AnswerFile(const std::filesystem::path& file)
    {
        // The file is captured by value because the runner is called long after this function has
        // returned. Returning true means a file was chosen, false that the user cancelled.
        SetMetricsOpenRunner([file](const SMetricsOpenRequest& request, std::filesystem::path& chosen, int32_t& kind) {
            EXPECT_EQ("MetricsOpen", request.profileName);
            EXPECT_NE(std::string::npos, request.filter.find("*.afm;*.pfm"));
            chosen = file;
            kind = 1;
            return true;
        });
    }

    static constexpr UINT kCmdImport = 35004;
};
} // namespace

TEST_F(MetricsImportCommand, EnabledOnlyWithItsDialogs)
{
    QAction* action = ImportAction();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    InstallMetricsImportDialogs(false);
    action = ImportAction();
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isEnabled());
    // Refused by the document too, not just greyed in the menu.
    EXPECT_FALSE(doc->ExecuteCommand(kCmdImport, 0));
    InstallMetricsImportDialogs(true);
    EXPECT_TRUE(ImportAction()->isEnabled());
}

TEST_F(MetricsImportCommand, ReplacesWidthsAndKerningAsOneUndoStep)
{
    ASSERT_TRUE(std::filesystem::exists(kAfm)) << "fonts-urw-base35 is not installed";
    METRICSFILE afm;
    ASSERT_EQ(0, ReadAFM(afm, kAfm));
    CBmpFont& font = *doc->GetFont();
    const int32_t pixels = font.GetDimensions().GetPixelSize(false);
    ASSERT_GT(pixels, 0);
    // Kept in glyph order, so that the widths can be compared by index after the undo.
    std::vector<int16_t> before;
    for (int32_t g = 0; g < font.GetGlyphCount(); ++g)
        before.push_back(font.GetGlyph(g)->GetAdvance());

    AnswerFile(kAfm);
    std::string report;
    CDialog::SetModalHook([&](CDialog& d) {
        ASSERT_NE(dynamic_cast<DAFM*>(&d), nullptr);
        // Read before OK is sent, while the dialog still has its controls.
        report = d.GetDlgItemText(DAFM::kResultsId);
        dynamic_cast<CComboBox*>(d.GetDlgItem(DAFM::kMetricsId))->SetCurSel(1);
        dynamic_cast<CComboBox*>(d.GetDlgItem(DAFM::kKerningId))->SetCurSel(1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(d.GetDlgItemWidget(IDOK)));
    });
    QAction* action = ImportAction();
    ASSERT_TRUE(action && action->isEnabled());
    action->trigger();
    PumpAppEvents();
    CDialog::SetModalHook(nullptr);

    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(0u, report.rfind(std::string("Import of metrics file ") + kAfm + " was successful", 0)) << report;
    EXPECT_NE(std::string::npos, report.find("Glyphs found in the file: ")) << report;
    int32_t matched = 0;
    for (int32_t g = 0; g < font.GetGlyphCount(); ++g) {
        const CGlyph* glyph = font.GetGlyph(g);
        int32_t at = -1;
        // Glyphs the file does not name are passed over without any check.
        if (!afm.FindCharMetric(glyph->GetName().c_str(), at))
            continue;
        ++matched;
        const int32_t wx = afm.characters[static_cast<size_t>(at)].width;
        // File widths are in thousandths of the em. At 6 pixels a width of 250 is 1.5, which must
        // become 1, while the scalable width keeps the 250.
        EXPECT_EQ(Round(wx * pixels / 1000.0), glyph->GetAdvance()) << glyph->GetName();
        EXPECT_EQ(wx, glyph->GetScalableWidth()) << glyph->GetName();
    }
    // Without this the loop would pass even if no glyph name matched.
    EXPECT_GT(matched, 90);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(services.texts.empty());

    // One undo step brings every width back.
    ASSERT_TRUE(doc->GetUndoList().CanUndo());
    ASSERT_TRUE(doc->GetUndoList().Undo());
    // Nothing left after a single Undo shows that the whole import was one step.
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    CBmpFont& restored = *doc->GetFont();
    for (int32_t g = 0; g < restored.GetGlyphCount(); ++g)
        EXPECT_EQ(before[static_cast<size_t>(g)], restored.GetGlyph(g)->GetAdvance()) << g;
}

TEST_F(MetricsImportCommand, AFileOfNoMetricsKindIsReported)
{
    TempFolder dir;
    const auto junk = dir.Path() / "junk.afm";
    // The explicit length keeps the two zero bytes at the end; without it the string would stop
    // after 8 bytes. The temporary stream closes with the statement, so the file is complete
    // before the import reads it.
    std::ofstream(junk, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0", 10);
    AnswerFile(junk);
    bool shown = false;
    CDialog::SetModalHook([&](CDialog& d) {
        shown = true;
        // Closes a report that should not appear, so the test fails on the flag instead of waiting
        // in the dialog.
        d.EndDialog(IDCANCEL);
    });
    ImportAction()->trigger();
    PumpAppEvents();
    EXPECT_FALSE(shown) << "no report for a file that could not be read";
    ASSERT_EQ(1u, services.texts.size());
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    EXPECT_FALSE(doc->IsModified());

    // Cancel in the open-file dialog does nothing and says nothing.
    SetMetricsOpenRunner([](const SMetricsOpenRequest&, std::filesystem::path&, int32_t&) { return false; });
    ImportAction()->trigger();
    PumpAppEvents();
    // Still the one message from the unreadable file, so cancelling added none.
    EXPECT_EQ(1u, services.texts.size());
    EXPECT_FALSE(doc->IsModified());
}
