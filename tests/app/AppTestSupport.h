#pragma once
// Shared set-up of the application tests: one QApplication for the test
// program, private settings and data folders, and a started application.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "app/application/CPixmarque.h"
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

// An application object with its settings in a temporary file; Start() runs
// the start-up with the main window created but not shown.
class TestPixmarque
{
public:
    TestPixmarque();
    ~TestPixmarque();
    bool Start(bool showWindow = false);
    CPixmarque& App() { return *mApp; }
    const std::filesystem::path& ProfilePath() const { return mProfile; }
    const TempFolder& Folder() const { return mFolder; }

private:
    TempFolder mFolder;
    std::filesystem::path mProfile;
    std::unique_ptr<CPixmarque> mApp;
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
// Gives the application a settings file with this text.
void UseSettings(TestPixmarque& t, const std::string& text);

// The font model's catalogues (code pages, encodings, Unicode ranges, glyph
// names) from the repository's data folder, loaded once for the test program
// unless the program has them already.
void LoadTestCatalogues();
