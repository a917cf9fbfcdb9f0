// The preview texts of the Metrics window: a text file read into the "Load
// Text" dialog (blank lines dropped, at most 10000 lines, none longer than
// 1023 characters), and the edited texts stored as the user's preview-text
// file and read back by the sample view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "metrics/CFontSampleView.h"
#include "metrics/CPreviewOptions.h"
#include "outline/font/FindDataFile.h"
#include "platform/CWinApp.h"
#include "tests/app/ShownPictures.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
std::filesystem::path WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
} // namespace

TEST(PreviewText, FilesReadAsTheDialogTakesThem)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        std::string content;
        std::string expected;
    } cases[] = {
        {"blank lines", "\n\r\n\n  \n", "  \r\n"},
        {"no final break", "one\r\ntwo", "one\r\ntwo\r\n"},
        {"empty lines dropped", "a\n\nb\n", "a\r\nb\r\n"},
        {"a line too long ends the reading", "a\n" + std::string(1024, 'x') + "\nb\n", "a\r\n"},
        {"the longest line", std::string(1023, 'y') + "\n", std::string(1023, 'y') + "\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPreviewOptions::ReadTextFile(WriteText(folder.Path() / "t.txt", c.content)), c.expected)
            << c.name;
    std::string many, first;
    for (int i = 0; i < 10005; ++i)
    {
        const std::string line = i % 2 ? "" : "L" + std::to_string(i);
        many += line + "\n";
        if (i < 10000 && !line.empty())
            first += line + "\r\n";
    }
    EXPECT_EQ(CPreviewOptions::ReadTextFile(WriteText(folder.Path() / "m.txt", many)), first);
    EXPECT_EQ(CPreviewOptions::ReadTextFile(folder.Path() / "missing.txt"), "");
}

// What cannot be read is told apart from an empty file; a line is read only
// as far as it counts, and the sample lines cut a long line.
TEST(PreviewText, UnreadableFilesAndLongLinesAreBounded)
{
    TempFolder folder;
    std::string text = "kept";
    EXPECT_FALSE(CPreviewOptions::ReadTextFile(folder.Path() / "missing.txt", text));
    EXPECT_EQ(text, "");
    std::filesystem::create_directories(folder.Path() / "folder.txt");
    EXPECT_FALSE(CPreviewOptions::ReadTextFile(folder.Path() / "folder.txt", text));
    EXPECT_TRUE(CPreviewOptions::ReadTextFile(WriteText(folder.Path() / "empty.txt", ""), text));
    EXPECT_EQ(text, "");
    // A 64 MB line without a break: nothing of it is taken.
    const std::filesystem::path huge = folder.Path() / "huge.txt";
    {
        std::ofstream out(huge, std::ios::binary);
        out << "first\r\n";
        const std::string block(1 << 20, 'z');
        for (int i = 0; i < 64; ++i)
            out << block;
    }
    EXPECT_TRUE(CPreviewOptions::ReadTextFile(huge, text));
    EXPECT_EQ(text, "first\r\n");
    const std::vector<std::string> lines = CFontSampleView::ReadSampleLines(huge);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], std::string(4096, 'z'));
    // Line ends: LF, CR LF; a CR inside a line stays.
    EXPECT_EQ(CFontSampleView::ReadSampleLines(WriteText(folder.Path() / "ends.txt", "a\r\nb\rc\nd")),
              (std::vector<std::string>{"a", "b\rc", "d"}));
}

TEST(PreviewText, StoredTextsAreTheViewsSampleLines)
{
    TestApp();
    TempFolder folder;
    const std::vector<std::filesystem::path> saved = GetDataFolders();
    SetDataFolders({folder.Path() / "user", folder.Path() / "machine"});
    RecordingServices messages;
    IAppServices* previous = SetAppServices(&messages);
    {
        CFontSampleView view;
        EXPECT_TRUE(view.StoreSampleLines("Hamburgefonstiv\r\nAVAWAY\r\n"));
        EXPECT_EQ(ReadFile(folder.Path() / "user" / "Data" / "Preview.txt"), "Hamburgefonstiv\nAVAWAY\n");
        EXPECT_EQ(view.SampleLines(), (std::vector<std::string>{"Hamburgefonstiv", "AVAWAY"}));
        // A new view reads the stored lines.
        CFontSampleView next;
        EXPECT_EQ(next.SampleLines(), view.SampleLines());
        EXPECT_TRUE(messages.texts.empty());
        // A data folder that is a file: the failure is shown, the lines stay.
        WriteText(folder.Path() / "blocked", "x");
        SetDataFolders({folder.Path() / "blocked"});
        EXPECT_FALSE(view.StoreSampleLines("Other\r\n"));
        EXPECT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(view.SampleLines(), (std::vector<std::string>{"Hamburgefonstiv", "AVAWAY"}));
    }
    SetAppServices(previous);
    SetDataFolders(saved);
}

// "Load Text" opens its file dialog in the folder a file was last loaded
// from, and remembers the folder of the file chosen.
TEST(PreviewText, TheOpenDialogStartsInTheRememberedFolder)
{
    TestApp();
    std::unique_ptr<CWinApp> ownApp;
    if (!CWinApp::Current())
        ownApp = std::make_unique<CWinApp>("preview-text-test");
    TempFolder folder;
    AfxGetApp()->SetProfilePath(folder.Path() / "profile.txt");
    const std::filesystem::path first = folder.Path() / "first", second = folder.Path() / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    WriteText(first / "a.txt", "Alpha\n\nBeta\n");
    WriteText(second / "b.txt", "Gamma\n");
    SaveProfileDirectory(first / "a.txt", "PreviewText");

    // Each time: the folder the dialog shows; the file given is chosen.
    std::string shown;
    const auto load = [&](const std::filesystem::path& file) {
        shown.clear();
        auto* poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [&shown, file, poll] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            {
                shown = QDir(dialog->directory()).canonicalPath().toStdString();
                dialog->selectFile(QString::fromStdString(file.string()));
                static_cast<QDialog*>(dialog)->accept();
                poll->deleteLater();
            }
        });
        poll->start();
    };
    std::string loaded;
    CDialog::SetModalHook([&](CDialog& d) {
        // The open button shows a folder.
        d.GetSafeHwnd()->show();
        EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(CPreviewOptions::kOpenId), CPreviewOptions::kOpenPicture), "");
        EXPECT_EQ(d.GetDlgItemWidget(CPreviewOptions::kOpenId)->toolTip().toStdString(), "Open text file");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CPreviewOptions::kOpenId, BN_CLICKED),
                      LPARAM(d.GetDlgItemWidget(CPreviewOptions::kOpenId)));
        // The edit's lines (it may keep line ends as LF alone).
        loaded = d.GetDlgItemText(CPreviewOptions::kTextId);
        loaded.erase(std::remove(loaded.begin(), loaded.end(), '\r'), loaded.end());
        d.EndDialog(IDCANCEL);
    });
    CPreviewOptions dialog;
    load(second / "b.txt");
    dialog.DoModal();
    EXPECT_EQ(shown, std::filesystem::canonical(first).string());
    EXPECT_EQ(loaded, "Gamma\n");
    const char* remembered = GetProfileDirectory("PreviewText");
    ASSERT_NE(remembered, nullptr);
    EXPECT_EQ(std::filesystem::canonical(remembered), std::filesystem::canonical(second));

    CPreviewOptions next;
    load(first / "a.txt");
    next.DoModal();
    EXPECT_EQ(shown, std::filesystem::canonical(second).string());
    EXPECT_EQ(loaded, "Alpha\nBeta\n");
    CDialog::SetModalHook(nullptr);
}
