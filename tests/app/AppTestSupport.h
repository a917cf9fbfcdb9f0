#pragma once
// Shared set-up of the application tests: one QApplication for the test
// program, private settings and data folders, and a started application.
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>

#include "app/CPixmarque.h"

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
