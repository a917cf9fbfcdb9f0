#pragma once
// Shared set-up of the window libraries' tests, without the application: one
// QApplication for the test program, temporary folders, recorded message
// boxes and the repository's catalogues.
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>

class QWidget;

#include "core/AppServices.h"

QApplication& TestApp();

// A folder of its own under the system temporary folder, removed at the end.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// Message boxes answered OK and recorded; no progress, Cancel to the close prompt.
class RecordingServices : public IAppServices
{
public:
    std::vector<std::string> texts;
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        texts.push_back(text);
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
};

// The whole file as bytes (empty when it cannot be read).
std::string ReadFile(const std::filesystem::path& p);

// The font model's catalogues (code pages, encodings, Unicode ranges, glyph
// names) from the repository's data folder, loaded once for the test program
// unless the program has them already.
void LoadTestCatalogues();

// The windows at or under the widget whose own widget scrolls by itself (a
// combo box, a list, an edit, a tree) but that show a window scroll bar
// beside it as well: one line each, "class id"; empty when none does.
std::string StrayScrollBars(QWidget* root);
