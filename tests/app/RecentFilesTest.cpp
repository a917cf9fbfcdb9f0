// The recent-file list: paths opened go first (once, at most 8), show in the
// File menu, open again from there, leave the list when they no longer
// open, and come back after a restart; damaged saved entries are skipped.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/application/CMainFrame.h"
#include "app/Resources.h"
#include "core/AppServices.h"
#include "platform/CToolBarKit.h"

namespace fs = std::filesystem;

namespace {
// Files that "open" when they exist.
void OpenExistingFiles(TestPixmarque& t, std::vector<std::string>* opened)
{
    // Stands in for real font loading: the lambda's result tells the application whether the path
    // opened. The opened pointer is captured as it is, so its vector must outlive the calls made
    // through the opener; null means the paths are not recorded.
    t.App().SetPathOpener([opened](const fs::path& p) {
        std::error_code ec;
        if (!fs::is_regular_file(p, ec))
            return false;
        if (opened)
            opened->push_back(p.string());
        return true;
    });
}

fs::path MakeFile(const fs::path& folder, const std::string& name)
{
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before its path is used.
    std::ofstream(folder / name) << "x";
    return folder / name;
}

// The recent-file entries the File menu shows: command and text.
std::vector<std::pair<UINT, QString>> ShownEntries(CMainFrame* frame)
{
    std::vector<std::pair<UINT, QString>> out;
    QAction* first = frame->FindAction(ID_FILE_MRU_FILE1);
    auto* menu = first ? qobject_cast<QMenu*>(first->parent()) : nullptr;
    if (!menu)
        return out;
    // The menu is not popped up in the test, so its signal is emitted by hand to let the entries
    // be brought up to date before they are read.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        // An action without data gives 0 here, which falls outside the command range and is left
        // out.
        UINT id = a->data().toUInt();
        if (a->isVisible() && id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST)
            out.emplace_back(id, a->text());
    }
    return out;
}
} // namespace

TEST(RecentFiles, MostRecentFirstAtMostEightAndOpenFromTheMenu)
{
    // Declared outside the block so that the files outlive the first run and the second can be
    // compared with the same paths.
    TempFolder files;
    std::string settings;
    std::vector<std::string> expected;
    {
        TestPixmarque t;
        ASSERT_TRUE(t.Start());
        CMainFrame* frame = t.App().m_pMainFrame;
        // Empty: the first entry shows greyed.
        auto empty = ShownEntries(frame);
        ASSERT_EQ(empty.size(), 1u);
        EXPECT_EQ(empty[0].second, "Recent File");
        frame->UpdateCmdUI();
        EXPECT_FALSE(frame->FindAction(ID_FILE_MRU_FILE1)->isEnabled());

        std::vector<std::string> opened;
        OpenExistingFiles(t, &opened);
        // Ten files go in and the list holds eight, so f0 and f1 drop out and f9 to f2 remain.
        // Opening f5 again moves it to the front without a second entry: f5, f9, f8, f7, f6, f4,
        // f3, f2.
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(t.App().OpenPath(MakeFile(files.Path(), "f" + std::to_string(i) + ".pqb").string()), 1);
        ASSERT_EQ(t.App().OpenPath((files.Path() / "f5.pqb").string()), 1);
        expected = {"f5", "f9", "f8", "f7", "f6", "f4", "f3", "f2"};
        ASSERT_EQ(t.App().m_recentFiles.size(), 8u);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(t.App().m_recentFiles[i], (files.Path() / (expected[i] + ".pqb")).string()) << i;

        auto shown = ShownEntries(frame);
        ASSERT_EQ(shown.size(), 8u);
        EXPECT_EQ(shown[0].first, UINT(ID_FILE_MRU_FILE1));
        EXPECT_EQ(shown[0].second.left(3), "&1 ");
        EXPECT_TRUE(shown[0].second.endsWith("/f5.pqb"));
        EXPECT_TRUE(shown[7].second.startsWith("&8 "));
        frame->UpdateCmdUI();
        EXPECT_TRUE(frame->FindAction(ID_FILE_MRU_LAST)->isEnabled());

        // The third entry opens f8 and puts it first.
        opened.clear();
        // Index 2 of f5, f9, f8 is f8. Opening it gives f8, f5, f9, so the same command below
        // reaches f9.
        frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 2, 0);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], (files.Path() / "f8.pqb").string());
        EXPECT_EQ(t.App().m_recentFiles[0], opened[0]);

        // A file that is gone: a message, and it leaves the list.
        fs::remove(files.Path() / "f9.pqb");
        // Takes the message in place of the usual services. The previous services are put back
        // before the first assertion, since a failing ASSERT returns at once and would leave a
        // pointer to this local object.
        RecordingServices services;
        IAppServices* previous = SetAppServices(&services);
        frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 2, 0);
        SetAppServices(previous);
        ASSERT_EQ(services.texts.size(), 1u);
        EXPECT_NE(services.texts[0].find("f9.pqb"), std::string::npos);
        expected = {"f8", "f5", "f7", "f6", "f4", "f3", "f2"};
        ASSERT_EQ(t.App().m_recentFiles.size(), expected.size());
        EXPECT_EQ(ShownEntries(frame).size(), expected.size());

        t.App().ExitInstance();
        t.App().m_pMainFrame->SendMessage(WM_CLOSE, 0, 0);
        // The profile must be flushed before the file is read; the text is then kept outside the
        // block for the second run.
        ASSERT_TRUE(t.App().FlushProfile());
        settings = ReadFile(t.ProfilePath());
        // Seven entries are kept, nothing for the eighth.
        EXPECT_NE(settings.find("File7=s:"), std::string::npos);
        EXPECT_EQ(settings.find("File8="), std::string::npos);
    }
    TestPixmarque second;
    // The settings have to be in place before Start, which restores the list from them.
    UseSettings(second, settings);
    ASSERT_TRUE(second.Start());
    ASSERT_EQ(second.App().m_recentFiles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(second.App().m_recentFiles[i], (files.Path() / (expected[i] + ".pqb")).string()) << i;
    EXPECT_EQ(ShownEntries(second.App().m_pMainFrame).size(), expected.size());
}

TEST(RecentFiles, DamagedSavedEntriesAreSkipped)
{
    TestPixmarque t;
    // File1 carries an escaped control character, File2 is not a string, File4 repeats File3,
    // File5 is empty and File9 lies past the eighth place. File3 and File6 are left.
    UseSettings(t, "[Recent File List]\n"
                   "File1=s:/fonts/a\\x01b.pqb\n"
                   "File2=i:12\n"
                   "File3=s:/fonts/kept.pqb\n"
                   "File4=s:/fonts/kept.pqb\n"
                   "File5=s:\n"
                   "File6=s:/fonts/second.bdf\n"
                   "File9=s:/fonts/beyond.pqb\n");
    ASSERT_TRUE(t.Start());
    EXPECT_EQ(t.App().m_recentFiles, (std::vector<std::string>{"/fonts/kept.pqb", "/fonts/second.bdf"}));
    auto shown = ShownEntries(t.App().m_pMainFrame);
    ASSERT_EQ(shown.size(), 2u);
    // The number follows the place in the list, not the saved key: File6 is shown as 2.
    EXPECT_EQ(shown[1].second, "&2 /fonts/second.bdf");
    // Recent files are no commands of the shortcut table.
    EXPECT_FALSE(t.App().m_pMainFrame->ToolBarKit()->Shortcuts().HasCommand(ID_FILE_MRU_FILE1));
}

TEST(RecentFiles, LongPathsAreShortenedFromTheLeft)
{
    const struct
    {
        std::string path;
        std::string shown;
    } cases[] = {
        {"/a/b.pqb", "/a/b.pqb"},
        {"/" + std::string(70, 'd') + "/font.pqb", ".../font.pqb"},
        {"/one/" + std::string(40, 'x') + "/two/three/font.pqb", ".../two/three/font.pqb"},
        {"/" + std::string(70, 'n') + ".pqb", ".../" + std::string(70, 'n') + ".pqb"},
    };
    // With a limit of 30, whole leading folders give way to "...". In the third case
    // ".../two/three/font.pqb" has 22 characters, and the 40-character folder would not fit. A
    // file name is kept whole even when it alone exceeds the limit, as the last case shows.
    for (const auto& c : cases)
        EXPECT_EQ(CRecentFileList::DisplayName(c.path, 30), c.shown) << c.path;
}
