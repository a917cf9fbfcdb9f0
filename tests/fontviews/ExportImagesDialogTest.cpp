// Export > Set of Images from the font window: the options dialog (its
// controls, the values it stores), the folder choice after "Export", and the
// PNG files of the selected cells.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <vector>
#include <set>
#include <string>

#include "app/SAppOptions.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CPNGExportAction.h"
#include "fontdoc/PictureFileHooks.h"
#include "fontviews/CActionDialogs.h"
#include "fontviews/CExportImagesDlg.h"
#include "pixmap/CPixMap.h"
#include "platform/CComboBox.h"
#include "tests/fontviews/FontViewChartFixture.h"
#include "tests/ui/FontCellChartTestSupport.h"

namespace
{
namespace fs = std::filesystem;
using fontview_test::Chart;

// Executes the export command on a font document and answers for the user at two points: a modal
// hook drives the options dialog, and a folder chooser returns a temporary folder with a yes or
// no. Export() installs the hook for one command only. The options, the services and the chooser
// are shared by the whole process, so SetUp saves or replaces them and TearDown puts them back or
// clears them. The tests compare the stored options, the number of folder questions and the names
// of the files written.
class ExportImagesDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        SetFontDocServices(&mServices);
        mOldApp = SetAppServices(&mApp);
        RegisterActionDialogs();
        // Saved first, then replaced by fresh defaults, on which the opening values checked in the
        // first test depend.
        mSaved = ExportImagesOptions();
        ExportImagesOptions() = SExportImagesOptions{};
        // The chooser holds a pointer to this fixture, so TearDown has to clear it. Returning
        // false stands for a cancelled folder choice, even though the folder has been filled in.
        CExportImagesDlg::SetFolderChooser([this](fs::path& folder) {
            ++mFolderAsked;
            folder = mFolder.Path();
            return mChooseFolder;
        });
    }
    void TearDown() override
    {
        // The chart closes while the services it was opened with are still installed.
        mChart.Close();
        CDialog::SetModalHook(nullptr);
        CExportImagesDlg::SetFolderChooser(nullptr);
        ExportImagesOptions() = mSaved;
        SetAppServices(mOldApp);
        SetFontDocServices(nullptr);
    }
    // Runs the command with the dialog driven by body.
    void Export(const std::function<void(CDialog&)>& body)
    {
        CDialog::SetModalHook([&](CDialog& d) {
            body(d);
            // Ends a dialog that body left open, also when a failed assertion made body return
            // early.
            if (!d.IsEnded())
                d.OnCancel();
        });
        mChart.document->ExecuteCommand(kCmdExportImageSet, 0);
        // The hook refers to body, which is only certain to exist during this call.
        CDialog::SetModalHook(nullptr);
    }
    std::set<std::string> Files(const fs::path& folder)
    {
        // A folder that does not exist gives an empty set, and the set's sorting makes the order
        // of the directory listing irrelevant.
        std::set<std::string> names;
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                names.insert(entry.path().filename().string());
        return names;
    }

    Chart mChart;
    TempFolder mFolder;
    chart_test::DocServices mServices;
    RecordingServices mApp;
    IAppServices* mOldApp = nullptr;
    SExportImagesOptions mSaved;
    int mFolderAsked = 0;
    bool mChooseFolder = true;
};

TEST_F(ExportImagesDialogTest, ExportWritesTheSelectedCellsIntoTheChosenFolder)
{
    mChart.Open(kArrangeCodePage);
    mChart.Select({"A", "B", "C"});
    CCmdUI ui(kCmdExportImageSet);
    mChart.document->UpdateCommandUI(ui);
    ASSERT_TRUE(ui.IsEnabled());
    Export([&](CDialog& d) {
        EXPECT_EQ("Export a Set of Images", d.GetWindowText());
        EXPECT_EQ("0", d.GetDlgItemText(CExportImagesDlg::kIdLeftBearing));
        EXPECT_EQ("1", d.GetDlgItemText(CExportImagesDlg::kIdRightBearing));
        auto* naming = dynamic_cast<CComboBox*>(d.GetDlgItem(CExportImagesDlg::kIdNaming));
        ASSERT_NE(naming, nullptr);
        EXPECT_EQ(2, naming->GetCount());
        EXPECT_EQ(0, naming->GetCurSel());
        EXPECT_EQ("Export entire &font", d.GetDlgItemText(kIdWholeFontCheck));
        EXPECT_EQ(0, d.IsDlgButtonChecked(kIdWholeFontCheck));
        d.SetDlgItemText(CExportImagesDlg::kIdRightBearing, "3");
        // The list counts from 0 and the stored naming from 1, so entry 1 is kept as 2.
        naming->SetCurSel(1);
        d.OnOK();
    });
    EXPECT_EQ(1, mFolderAsked);
    EXPECT_EQ(3, ExportImagesOptions().rightBearing);
    EXPECT_EQ(2, ExportImagesOptions().naming);
    // This naming uses the character code in hex: A is 65, or 41. The files go into a subfolder of
    // the chosen folder.
    EXPECT_EQ((std::set<std::string>{"41.png", "42.png", "43.png"}), Files(mFolder.Path() / "Fixed"));
    EXPECT_TRUE(mApp.texts.empty());
}

TEST_F(ExportImagesDialogTest, CancelInTheDialogOrTheFolderChoiceWritesNothing)
{
    mChart.Open(kArrangeCodePage);
    mChart.Select({"A"});
    Export([](CDialog& d) { d.OnCancel(); });
    // Cancel in the options dialog ends the command before a folder is asked for.
    EXPECT_EQ(0, mFolderAsked);
    mChooseFolder = false;
    Export([](CDialog& d) { d.OnOK(); });
    EXPECT_EQ(1, mFolderAsked);
    // Subfolders would be listed too, so the refused choice has not even created one.
    EXPECT_TRUE(Files(mFolder.Path()).empty());
}
// With the application's picture writer the dialog offers BMP first and the
// set is written through the writer.
TEST_F(ExportImagesDialogTest, WithThePictureWriterBmpIsOfferedAndWritten)
{
    std::vector<fs::path> written;
    // Set before the dialog opens, because the format list checked below depends on it. The 0 it
    // returns must count as success, as no message may be recorded.
    PictureFileHooks().save = [&](const fs::path& path, uint32_t type, const CPixMap& picture) -> int16_t {
        EXPECT_EQ(kPictureTypeBMP, type);
        EXPECT_GT(picture.Width(), 0);
        written.push_back(path);
        // Leaves a real file, so that the folder listing at the end can find it.
        std::ofstream(path) << "bmp";
        return 0;
    };
    mChart.Open(kArrangeCodePage);
    mChart.Select({"A", "B"});
    Export([&](CDialog& d) {
        auto* format = dynamic_cast<CComboBox*>(d.GetDlgItem(CExportImagesDlg::kIdFormat));
        ASSERT_NE(format, nullptr);
        ASSERT_EQ(2, format->GetCount());
        std::string text;
        format->GetLBText(0, text);
        EXPECT_EQ("Windows Bitmap (BMP)", text);
        // The PNG entry (format 2) is the one chosen at first.
        EXPECT_EQ(1, format->GetCurSel());
        format->SetCurSel(0);
        d.OnOK();
    });
    // The writer refers to the local list of paths, and TearDown does not remove it, so it has to
    // go before the test returns.
    PictureFileHooks() = SPictureFileHooks();
    EXPECT_EQ(1, ExportImagesOptions().format);
    EXPECT_EQ(2u, written.size());
    // The naming was left at its first entry, which uses the glyph names and not the codes.
    EXPECT_EQ((std::set<std::string>{"A.bmp", "B.bmp"}), Files(mFolder.Path() / "Fixed"));
    EXPECT_TRUE(mApp.texts.empty());
}
} // namespace
