#pragma once
// Shared set-up of the application tests: private settings and data folders
// and a started application (the rest comes from WindowTestSupport.h).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>

#include "app/application/CPixmarque.h"
#include "core/AppServices.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "platform/PlatformTypes.h"
#include "tests/common/WindowTestSupport.h"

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

// Gives the application a settings file with this text.
void UseSettings(TestPixmarque& t, const std::string& text);

// The item of this command in the menu or its submenus; null when none.
QAction* FindMenuAction(QMenu* menu, UINT id);

// Delivers posted events and deferred deletions, a few rounds.
void PumpAppEvents();

// The standard bitmap on the clipboard (its PNG); a null image without one.
QImage ClipboardImage();

// Asks every open document to close, newest first; the test's dialog hook
// answers the close prompts (documents that refuse stay open).
void CloseAllDocuments();

class CFamilyDocument;
// Opens a project file through the application's open path and answers its
// project document (null when none opened).
CFamilyDocument* OpenProjectFile(TestPixmarque& t, const std::filesystem::path& path);

class CGlyphDocView;
// A click of the glyph view's current tool on the image pixel (dx, dy) from
// the glyph's origin, `inset` view pixels into it, then the deferred store
// of the drawn image into the font.
void ClickGlyphPixel(CGlyphDocView& view, int dx, int dy, int inset);

// Font document services that open real font windows through the application.
class AppWindowServices : public CFontDocServices
{
public:
    explicit AppWindowServices(CPixmarque& app) : mApp(app) {}
    bool CreateFontWindow(CFontDocument& document) override { return mApp.CreateFontWindow(&document) != nullptr; }
    LDocument* CreateFontDocument(CFontHandler& handler) override { return CFontDocument::Create(handler); }

private:
    CPixmarque& mApp;
};

// Message boxes recorded; the close prompt answered "close without saving".
class CloseWithoutSaving : public RecordingServices
{
public:
    int RunSaveCloseDialog(int, const std::string&) override { return kIdOk; }
};

class CFontDocFrame;
class CGlyphDocFrame;
class CMainFrame;

// How a test's application starts.
struct AppStart
{
    bool showWindow = true;
    // The test's services; null: the fixture's `services`.
    IAppServices* services = nullptr;
    // The test's font document services; null: the fixture's `windows`.
    CFontDocServices* fontDocServices = nullptr;
    // The application's own services (its real prompts, which the test's
    // modal hook answers) in place of `services`.
    bool appServices = false;
    // The application's own font document services (its dialogs) in place
    // of `fontDocServices`.
    bool appFontDocServices = false;
};
// The application with the services the program itself installs.
inline constexpr AppStart kAsTheProgram{.appServices = true, .appFontDocServices = true};
inline constexpr AppStart kAsTheProgramHidden{.showWindow = false, .appServices = true, .appFontDocServices = true};

// The application as the program starts it (its window factories, then its
// start-up), its font documents opening real font windows; the fixtures of
// the application and window tests derive from it.
class RunningApp
{
public:
    ~RunningApp() { StopApp(); }
    // The window factories, the start-up, then the font document services
    // and the test's services.
    bool StartApp(const AppStart& how = {});
    // Closes what is left open, changed documents without saving them, and
    // takes the services back.
    void StopApp();
    // A BDF file (the 4x6 misc font unless another) as a font document in
    // its font window, which `doc` and `fontFrame` name; null when it did
    // not open.
    CFontDocFrame* OpenFontFile(const std::filesystem::path& bdf = MiscFontPath());
    // The misc font's window at 700 by 520 pixels, in front.
    CFontDocFrame* OpenFontInFront();
    static std::filesystem::path MiscFontPath();
    // A, B and a glyph without a code (5 by 8 pixels) in a copy of our own,
    // opened as a file (`doc`), and the active glyph window of its first glyph.
    CGlyphDocFrame* OpenGlyphWindow();
    // The item of a command in the menu bar's menus; null when none.
    QAction* MenuAction(UINT id);
    // The menus and bars take their states, as at idle time.
    void Settle();
    // The item of a command in the menus the menu bar shows, their states
    // settled (null when none).
    QAction* MenuItem(UINT id);
    // Chooses a command from the menus; it must be there and enabled.
    void Choose(UINT id);

    TestPixmarque t;
    AppWindowServices windows{t.App()};
    CloseWithoutSaving services;
    IAppServices* previous = nullptr;
    CMainFrame* main = nullptr;
    CFontDocument* doc = nullptr;
    CFontDocFrame* fontFrame = nullptr;

private:
    bool mStarted = false;
    bool mAppServices = false;
    bool mAppFontDocServices = false;
};
