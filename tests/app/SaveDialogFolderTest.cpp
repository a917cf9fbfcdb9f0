// The system Save dialog opens in the folder of the font being saved: for
// File > Save As, and for a dialog of the active font window's document
// that names no folder (an export).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "fontdoc/CFontDocument.h"
#include "platform/CDialog.h"
#include "tests/app/AppTestSupport.h"

namespace fs = std::filesystem;

namespace
{
constexpr UINT kSaveAs = 57604;

class SaveDialogFolder : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgram));
        // Any dialog of the program is cancelled.
        CDialog::SetModalHook([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
        // The program runs from another folder than the font's.
        previous = fs::current_path();
        fs::current_path(t.Folder().Path());
        fontFolder = t.Folder().Path() / "fonts";
        fs::create_directories(fontFolder);
        fs::copy_file(fs::path(PM_TEST_DATA) / "app" / "three-glyphs.bdf", fontFolder / "three-glyphs.bdf");
        ASSERT_EQ(t.App().OpenPath((fontFolder / "three-glyphs.bdf").string()), 1);
        PumpAppEvents();
        ASSERT_NE(t.App().m_pMainFrame->MDIGetActive(), nullptr);
    }
    void TearDown() override
    {
        fs::current_path(previous);
        StopApp();
    }
    // The folder the next file dialog shows; the dialog is cancelled.
    void WatchNextDialog()
    {
        shown.clear();
        auto* poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            {
                shown = QDir(dialog->directory()).canonicalPath().toStdString();
                dialog->reject();
                poll->deleteLater();
            }
        });
        poll->start();
    }
    std::string FontFolder() const { return fs::canonical(fontFolder).string(); }

    fs::path previous, fontFolder;
    std::string shown;
};
} // namespace

TEST_F(SaveDialogFolder, SaveAsOpensInTheFontsFolder)
{
    WatchNextDialog();
    t.App().m_pMainFrame->OnCmdMsg(kSaveAs, CN_COMMAND, nullptr);
    PumpAppEvents();
    EXPECT_EQ(shown, FontFolder());
}

TEST_F(SaveDialogFolder, ADialogWithoutAFolderOpensInTheActiveFontsFolder)
{
    EXPECT_EQ(fs::canonical(t.App().ActiveDocumentFolder()).string(), FontFolder());
    SSaveDialogRequest request;
    request.title = "Export Metrics";
    request.filter = "Adobe Font Metrics (*.afm)|*.afm||";
    request.proposedName = "three";
    request.defaultExtension = ".afm";
    WatchNextDialog();
    fs::path chosen;
    EXPECT_FALSE(RunInstalledSaveDialog(request, chosen));
    EXPECT_EQ(shown, FontFolder());
    // A folder the request names wins.
    request.folder = t.Folder().Path();
    WatchNextDialog();
    EXPECT_FALSE(RunInstalledSaveDialog(request, chosen));
    EXPECT_EQ(shown, fs::canonical(t.Folder().Path()).string());
}
