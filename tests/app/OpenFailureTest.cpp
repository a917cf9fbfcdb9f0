// A file that cannot be opened is named in what the user is told: the
// reader's own message gets the file beside it, the program's messages name
// it in their text, and a folder or a missing file is said to be what it is.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/CMsgDlg.h"
#include "app/MessageBoxes.h"

namespace fs = std::filesystem;

namespace
{
// The statements of the message dialogs shown while fn runs (each closed
// with its first button).
std::vector<std::string> ShownMessages(const std::function<void()>& fn)
{
    std::vector<std::string> shown;
    CDialog::SetModalHook([&](CDialog& dlg) {
        if (dynamic_cast<CMsgDlg*>(&dlg))
            shown.push_back(dlg.GetDlgItemText(1413));
        dlg.EndDialog(IDOK);
    });
    fn();
    CDialog::SetModalHook(nullptr);
    return shown;
}
} // namespace

TEST(OpenFailure, TheMessageNamesTheFile)
{
    RunningApp app;
    ASSERT_TRUE(app.StartApp(kAsTheProgramHidden));
    TestPixmarque& t = app.t;
    const fs::path dir = fs::temp_directory_path() / ("pm_open_failure_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder.bdf");
    std::ofstream(dir / "cut.bdf") << "STARTFONT 2.1\nFONT x\nSIZE 10 75 75\nFONTBOUNDINGBOX 4 6 0 -1\n"
                                      "CHARS 1\nSTARTCHAR A\nENCODING 65\n";
    std::ofstream(dir / "font.hex") << "0041:0000000018242442427E424242420000\n";
    static const char kNoise[] = "\x01" "fcp\x05\x00\x00\x00 noise";
    std::ofstream(dir / "noise.pcf", std::ios::binary) << std::string(kNoise, sizeof kNoise - 1);
    const struct
    {
        const char* file;
        std::string shown; // after the path's place "%s"
    } cases[] = {
        // The reader's own message, with the file beside it.
        {"cut.bdf", "An error occured during loading (line 7).\nFile: '%s'"},
        {"font.hex", "Unknown file format.\nPixmarque doesn't know how to handle it.\nFile: '%s'"},
        {"noise.pcf", "Cannot read from the file '%s'.\nFile is damaged or contains invalid data."},
        {"folder.bdf", "Cannot read from the file '%s'.\nIt is a folder, not a file."},
        {"missing.bdf", "Cannot read from the file '%s'.\nThere is no such file."},
    };
    for (const auto& c : cases)
    {
        const std::string path = (dir / c.file).string();
        std::string expected = c.shown;
        expected.replace(expected.find("%s"), 2, path);
        int answer = -1;
        const std::vector<std::string> shown = ShownMessages([&] { answer = t.App().OpenPath(path); });
        EXPECT_EQ(answer, 0) << c.file;
        EXPECT_EQ(shown, std::vector<std::string>{expected}) << c.file;
    }
    // Through the shell's open of a document as well.
    const std::string folder = (dir / "folder.bdf").string();
    EXPECT_EQ(ShownMessages([&] { t.App().OpenDocumentFile(folder); }),
              std::vector<std::string>{"Cannot read from the file '" + folder + "'.\nIt is a folder, not a file."});
    // Messages shown after the read name no file.
    EXPECT_EQ(ShownMessages([] { ShowMessageBox(0, "Done.", kStrCaption, kMbOk); }),
              std::vector<std::string>{"Done."});
    fs::remove_all(dir);
}

// Only while a file is read, and not twice when the text names it already;
// a question stays the bold question.
TEST(OpenFailure, TheSubjectFileGoesBesideTheStatement)
{
    TestApp();
    {
        StMessageSubjectFile subject("/tmp/a.bdf");
        EXPECT_EQ(SplitMessageTextNamingFile("Line 3 is wrong.").statement, "Line 3 is wrong.\nFile: '/tmp/a.bdf'");
        EXPECT_EQ(SplitMessageTextNamingFile("Cannot read '/tmp/a.bdf'.").statement, "Cannot read '/tmp/a.bdf'.");
        const SMessageParts parts = SplitMessageTextNamingFile("Some glyphs were dropped. Keep the rest?");
        EXPECT_EQ(parts.statement, "Some glyphs were dropped.\nFile: '/tmp/a.bdf'");
        EXPECT_EQ(parts.question, "Keep the rest?");
        {
            StMessageSubjectFile inner("/tmp/b.pcf");
            EXPECT_EQ(SplitMessageTextNamingFile("Bad.").statement, "Bad.\nFile: '/tmp/b.pcf'");
        }
        EXPECT_EQ(SplitMessageTextNamingFile("Bad.").statement, "Bad.\nFile: '/tmp/a.bdf'");
    }
    EXPECT_EQ(SplitMessageTextNamingFile("Bad.").statement, "Bad.");
}
