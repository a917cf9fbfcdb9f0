/*
 * Runs the application object from start to exit: it wires callbacks into the libraries, loads
 * options, converters and catalogues, makes the main frame and then opens files. Paths from the
 * command line, the shell, the Open dialogs and the recent list meet in OpenPath, which queues
 * them until InitInstance has set m_startupFinished. The same profile calls serve three targets:
 * the settings store, a loaded settings file held in m_settingsCache, and an export text collected
 * while m_exportWriter is set. The destructor takes the callbacks out again, partly before and
 * partly after it deletes the main frame.
 */
#include "app/application/CPixmarque.h"
#include "app/KeyboardState.h"
#include "fontdoc/CFontAction.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QTimer>

#include "app/CAppServices.h"
#include "app/application/CFontDocDialogs.h"
#include "app/ConverterHooks.h"
#include "app/application/CMainFrame.h"
#include "app/application/InstalledFontCommands.h"
#include "app/CSplashWnd.h"
#include "app/MessageBoxes.h"
#include "app/Resources.h"
#include "app/TracerOptions.h"
#include "app/SEnginePreferences.h"
#include "app/StringTable.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "core/AppServices.h"
#include "core/CommandFailure.h"
#include "imageimport/CImageDocFrame.h"
#include "imageimport/CImgImportDocument.h"
#include "imageimport/NewImageCommand.h"
#include "pixmap/CPixMap.h"
#include "core/CSafeFileWriter.h"
#include "core/CTmpFileStream.h"
#include "core/KeptFileBytes.h"
#include "core/LDocument.h"
#include "core/StatusViewer.h"
#include "core/TextUtilities.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFamilyFileServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/TOperationList.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CProjectConverter.h"
#include "formats/CompressedFontFile.h"
#include "formats/InstalledFontFace.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/hinting/HintStreamUpkeep.h"
#include "platform/CContextMenuManager.h"
#include "platform/CFrameWnd.h"
#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"
#include "platform/InstalledFonts.h"
#include "platform/ToolkitFonts.h"
#include "ui/windows/CFamilyDocFrame.h"
#include "ui/windows/CFontSubWindow.h"

namespace fs = std::filesystem;

// SettleDataFolders gives the four folders their values, each ending in '/'; until then they are
// empty.
std::string ApplicationPathPC, ApplicationPathUser, SharedPathPC, SharedPathUser;
bool IsWindowsNT = false, HasNewShell = false;

namespace {
// Set in the constructor and cleared in the destructor. The temporary file callbacks reach the
// profile through it and do nothing while it is null.
CPixmarque* gPixmarque = nullptr;

// The key and the profile name also form the key line that ExportSettingsFile writes.
constexpr const char* kRegistryKey = "Kerovia";
constexpr const char* kProfileName = "PMarque3";
constexpr size_t kPathLimit = 2047;

// A reader's reason as a sentence of a message: capital first, full stop last.
std::string ReasonSentence(std::string reason)
{
    // Changes ASCII letters only, so a reason that starts with a longer UTF-8 character keeps its
    // first byte. "there is no such file" becomes "There is no such file.", while an empty reason
    // stays empty and gets no full stop.
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z')
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    if (!reason.empty() && reason.back() != '.' && reason.back() != '!' && reason.back() != '?')
        reason += '.';
    return reason;
}

// Why a path cannot be read as a file; empty for a regular file.
std::string NotAFileReason(const std::string& path)
{
    // Symbolic links are followed, so a link to a regular file passes. The tests go by the file
    // type; for type none, where the path could not be examined at all, the system's own message
    // is used.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_regular_file(status))
        return std::string();
    if (fs::is_directory(status))
        return "it is a folder, not a file";
    if (status.type() == fs::file_type::not_found)
        return "there is no such file";
    if (status.type() == fs::file_type::none)
        return ec.message();
    return "it is not a regular file";
}

std::string WithSeparator(std::string p)
{
    // The cut comes before the separator test, so a path cut to 2047 bytes can end up with 2048.
    // An empty path becomes "/", the root folder.
    if (p.size() > kPathLimit)
        p.resize(kPathLimit);
    if (p.empty() || p.back() != '/')
        p += '/';
    return p;
}

fs::path XdgDataHome()
{
    // A relative XDG_DATA_HOME is passed over, as the XDG rules ask. With HOME as /home/me the
    // result is /home/me/.local/share; with HOME unset or empty it is /tmp/.local/share.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share";
}

fs::path ExecutableFolder()
{
    std::error_code ec;
    // On Linux this link leads to the running program. When it cannot be read, the empty result
    // makes InstalledDataFolder skip the installed location.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Our own temporary files: "~pq*.tmp" directly in the temporary folder.
bool IsOwnTempFile(const fs::path& p)
{
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec)
        tmp = "/tmp";
    std::string name = p.filename().string();
    // Eight is the three characters of "~pq", the four of ".tmp" and at least one between them:
    // "~pq1.tmp" passes and "~pq.tmp" does not. PurgeTempFonts deletes what passes here, so a
    // looser test would widen what it removes.
    if (name.size() < 8 || name.compare(0, 3, "~pq") != 0 || name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    if (name.find('/') != std::string::npos)
        return false;
    // Both folders are resolved before they are compared, so a temporary folder reached through a
    // link still matches, while a file in a subfolder of it does not.
    fs::path parent = fs::weakly_canonical(p.parent_path(), ec);
    fs::path tmpCanon = fs::weakly_canonical(tmp, ec);
    return !ec && parent == tmpCanon;
}

void RecordTempFile(const fs::path& path)
{
    if (CPixmarque* app = CPixmarque::Get()) {
        // The qualified call goes past this class's override, which would put the record into the
        // export text while an export is open. The flush follows at once so that the record is
        // there for PurgeTempFonts even if the program is killed later.
        app->CWinApp::WriteProfileString("TmpFiles", path.filename().string(), path.string());
        app->FlushProfile();
    }
}

void ForgetTempFile(const fs::path& path)
{
    // The value is named by the file name, just as RecordTempFile named it; the two have to agree
    // or the record would stay behind.
    if (CPixmarque* app = CPixmarque::Get())
        app->DeleteProfileValue("TmpFiles", path.filename().string());
}

void Beep() { QApplication::beep(); }

// The application's pre-translation: input while the splash is up closes it.
class SplashInputFilter : public QObject
{
public:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // A true result from a Qt event filter stops the event before its target sees it, so the
        // splash code decides whether the key or click goes any further.
        return CSplashWnd::PreTranslateAppMessage(target, event);
    }
};

// Hands the messages of the catalogue loader to the user as message boxes; a null text is shown as
// an empty one.
class SinkToMessageBox : public TemplateMessageSink
{
public:
    void ShowMessage(const char* text) override { ShowMessageBox(0, text ? text : "", kStrCaption, kMbOk); }
};

// Shows the project window of a project document (made hidden with it).
void ShowProjectWindow(LDocument* document)
{
    // A null document, a document of another kind and a project without a live window are passed
    // over silently, so OpenPath can call this for plain font files too.
    auto* project = dynamic_cast<CFamilyDocument*>(document);
    auto* window = project ? static_cast<CWnd*>(project->GetDocumentWindow()) : nullptr;
    if (!window || !window->IsWindow())
        return;
    window->ShowWindow(SW_SHOWNORMAL);
    window->BringWindowToTop();
}

// A document's own window (font, project or image window) shown, in front
// and active; false when the document has none.
bool ShowDocumentWindow(LDocument* document)
{
    // The document must not be null. For a missing or destroyed window the result is false, and
    // OpenPath then raises the main frame instead.
    auto* window = static_cast<CWnd*>(document->GetDocumentWindow());
    if (!window || !window->IsWindow())
        return false;
    if (auto* child = dynamic_cast<CMDIChildWnd*>(window)) {
        if (QMdiSubWindow* sub = child->SubWindow(); sub && sub->isMinimized())
            child->MDIRestore();
        else
            child->ShowWindow(SW_SHOW);
        child->MDIActivate();
    } else {
        window->ShowWindow(SW_SHOWNORMAL);
    }
    window->BringWindowToTop();
    return true;
}

// File > New > Project: asks where the new project goes, makes its document
// with its window and saves it at once; null on Cancel or failure.
CFamilyDocument* NewProject(CPixmarque& app, const std::string& suggested)
{
    try {
        SSaveReply reply;
        uint32_t typeCode = kTypeProject;
        if (!app.m_fontStorage.RunSaveDialog("Save new project as: ", kKindFamily,
                                             suggested.empty() ? "Untitled" : suggested, reply, typeCode, kCanWrite))
            return nullptr;
        auto* document = new CFamilyDocument(&app.m_fontStorage, reply.path, kTypeProject);
        ShowProjectWindow(document);
        return document;
    } catch (...) {
        return nullptr;
    }
}

// File > New > Image: the new image document, or null (Cancel, or the
// image or its window could not be made, which is reported).
CImgImportDocument* OnNewImage()
{
    try {
        return RunNewImageCommand();
    } catch (...) {
        ReportCommandFailure("New Image", std::current_exception());
        return nullptr;
    }
}

// The Save call is made here, after NewProject has returned; NewProjectNamed returns the document
// without that call.
void OnNewProject(CPixmarque& app)
{
    if (CFamilyDocument* document = NewProject(app, "Untitled"))
        document->Save();
}
} // namespace

CFamilyDocument* NewProjectNamed(CPixmarque& app, const std::string& suggested) { return NewProject(app, suggested); }

// Orders names by their bytes, a shorter name before a longer one that begins with it:
// "Options::A" comes before "Options::AB". LoadSettingsText sorts and FindSettingsEntry searches
// with this one function; with two different orders the binary search would miss entries.
int CompareSettingsEntries(const SettingsEntry& a, const SettingsEntry& b)
{
    int c = std::memcmp(a.name.data(), b.name.data(), std::min(a.name.size(), b.name.size()));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.name.size() < b.name.size() ? -1 : (a.name.size() > b.name.size() ? 1 : 0);
}

// Commands handled by a member use the ON_ macros. Those handled by a free function or by m_twain
// have written-out entries whose first and last id are the same and whose lambda casts the target
// back to CPixmarque. In the update entries the last argument carries the CCmdUI pointer.
BEGIN_MESSAGE_MAP(CPixmarque, CWinApp)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_OPEN_ALT, OnFileOpenAlt)
ON_COMMAND(ID_FILE_CLOSE_ALL, OnFileCloseAll)
// New Project: a command entry of its own (the handler lives in this file).
{MsgKind::Command, UINT(ID_NEW_PROJECT), UINT(ID_NEW_PROJECT),
 [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {
     OnNewProject(*static_cast<CPixmarque*>(t));
     return 1;
 }},
// New Image: always enabled; the dialog offers the clipboard's bitmap.
{MsgKind::Command, UINT(ID_NEW_IMAGE), UINT(ID_NEW_IMAGE),
 [](CCmdTarget*, WPARAM, LPARAM) -> LRESULT {
     OnNewImage();
     return 1;
 }},
// Open Installed and Import > Outline Font: the bitmap fonts of an installed
// face or of a font open in the outline editor; always enabled (the import
// sheet says when the editor cannot be reached).
{MsgKind::Command, UINT(ID_OPEN_INSTALLED), UINT(ID_OPEN_INSTALLED),
 [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {
     OnOpenInstalledFont(*static_cast<CPixmarque*>(t));
     return 1;
 }},
{MsgKind::Command, UINT(ID_IMPORT_OUTLINE), UINT(ID_IMPORT_OUTLINE),
 [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {
     OnImportOutlineFont(*static_cast<CPixmarque*>(t));
     return 1;
 }},
// The scanner commands of the TWAIN link, each enabled by its state.
{MsgKind::Command, UINT(ID_TWAIN_SELECT), UINT(ID_TWAIN_SELECT),
 [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {
     static_cast<CPixmarque*>(t)->m_twain.OnSelectSource();
     return 1;
 }},
{MsgKind::Command, UINT(ID_TWAIN_ACQUIRE), UINT(ID_TWAIN_ACQUIRE),
 [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {
     static_cast<CPixmarque*>(t)->m_twain.OnAcquire();
     return 1;
 }},
{MsgKind::UpdateUI, UINT(ID_TWAIN_SELECT), UINT(ID_TWAIN_SELECT),
 [](CCmdTarget* t, WPARAM, LPARAM ui) -> LRESULT {
     static_cast<CPixmarque*>(t)->m_twain.OnUpdateSelectSource(reinterpret_cast<CCmdUI*>(ui));
     return 1;
 }},
{MsgKind::UpdateUI, UINT(ID_TWAIN_ACQUIRE), UINT(ID_TWAIN_ACQUIRE),
 [](CCmdTarget* t, WPARAM, LPARAM ui) -> LRESULT {
     static_cast<CPixmarque*>(t)->m_twain.OnUpdateAcquire(reinterpret_cast<CCmdUI*>(ui));
     return 1;
 }},
ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE_ALL, OnUpdateFileCloseAll)
ON_COMMAND(ID_OPTIONS, OnOptions)
ON_UPDATE_COMMAND_UI(ID_OPTIONS, OnUpdateOptions)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnUpdateRecentFile)
END_MESSAGE_MAP()

CPixmarque::CPixmarque()
    : CWinApp(kProfileName),
      m_recentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1)
{
    // From here on Get() answers with this object. The recent list above has one place for each
    // menu id with both ends counted, so ids 10 to 13 would give four files.
    gPixmarque = this;
}

CPixmarque::~CPixmarque()
{
    // The callbacks go first, because several of them capture or look up this object and must not
    // be called while the handlers and windows below are being taken down.
    CTmpFileStream::SetTempFileHooks(nullptr, nullptr);
    SetAppServices(nullptr);
    InstallAppServices(false);
    InstallFontDocDialogs(false);
    CFontDocument::SetAppHooks({});
    InstallConverterErrorWindows(false);
    SetFamilyServices(nullptr);
    m_fontHandlers.CleanUp();
    CFontHandler::SetFontManager(nullptr);
    // The frame is deleted before the drawing resources, the engine preferences and the
    // rasterizers, so that its windows can still use them while they are destroyed.
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    m_pMainWnd = nullptr;
    if (m_windowFactories.deleteDrawResources)
        m_windowFactories.deleteDrawResources();
    SetFontCreationDefaults(nullptr);
    WireTracerSettings(nullptr);
    InstallHintStreamUpkeep(false);
    delete EnginePreferences();
    SetEnginePreferences(nullptr);
    DoneOutlineRasterizers();
    // The test leaves the pointer alone when another application object has registered itself
    // since.
    if (gPixmarque == this)
        gPixmarque = nullptr;
    StopServing();
}

CPixmarque* CPixmarque::Get() { return gPixmarque; }

CMDIFrameWnd* CPixmarque::MainFrame() const { return m_pMainFrame; }

// The slot is passed on by its number, so the panel enumerations here and in CMainFrame have to
// keep the same order. The range check protects the frame's array, which GetPanelFrame indexes
// without a test.
CTTFrame* CPixmarque::PanelFrame(Panel panel) const
{
    if (!m_pMainFrame || panel < 0 || panel >= kPanelCount)
        return nullptr;
    return m_pMainFrame->GetPanelFrame(CMainFrame::Panel(panel));
}

CToolBarKit* CPixmarque::ToolBarKit() const { return m_pMainFrame ? m_pMainFrame->ToolBarKit() : nullptr; }

namespace
{
constexpr const char* kQuitAfterStart = "--quit-after-start";

bool IsPathArgument(const std::string& a) { return !a.empty() && a[0] != '-'; }

// The path from the current folder, without its "." steps; ".." steps stay
// (through a linked folder they lead elsewhere than the text says).
std::string AbsolutePath(const std::string& path)
{
    // "/data/./a/../b" becomes "/data/a/../b". If the current folder cannot be determined, the
    // path is returned as it came.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return path;
    fs::path plain;
    for (const fs::path& part : absolute)
        if (part != ".")
            plain /= part;
    return plain.string();
}
} // namespace

// Has to run before InitInstance, which shows the splash and the window and picks up
// m_commandLinePaths. "/nologo" is tested ahead of the path test because it starts with '/' and
// would otherwise be taken for a file. Unknown arguments that begin with '-' are ignored.
void CPixmarque::ParseCommandLine(const std::vector<std::string>& args)
{
    for (const std::string& a : args) {
        if (a == "--no-splash" || a == "/nologo" || a == "-nologo")
            CSplashWnd::EnableSplashScreen(false);
        else if (a == kQuitAfterStart)
            m_quitAfterStart = true;
        else if (a == "--hidden")
            m_showWindow = false;
        else if (IsPathArgument(a))
            m_commandLinePaths.push_back(a);
    }
}

// Relative paths are made absolute, since they would mean something else in a process with another
// current folder: "./a.bdf" given in /data becomes "/data/a.bdf". With the quit option among the
// arguments the list stays empty, whatever paths are given.
std::vector<std::string> CPixmarque::PathsToHandOver(const std::vector<std::string>& args)
{
    std::vector<std::string> paths;
    if (std::find(args.begin(), args.end(), kQuitAfterStart) != args.end())
        return paths;
    for (const std::string& a : args)
        if (IsPathArgument(a))
            paths.push_back(AbsolutePath(a));
    return paths;
}

// Tries the installed place first: a program in /usr/bin looks for /usr/share/pixmarque. The
// source data folder, when one is compiled in, comes next, and last the program's own folder,
// which is empty if it could not be found.
fs::path CPixmarque::InstalledDataFolder()
{
    std::error_code ec;
    fs::path exeDir = ExecutableFolder();
    if (!exeDir.empty()) {
        fs::path installed = exeDir.parent_path() / "share" / "pixmarque";
        if (fs::is_directory(installed, ec))
            return installed;
    }
#ifdef PM_SOURCE_DATA_DIR
    if (fs::is_directory(PM_SOURCE_DATA_DIR, ec))
        return PM_SOURCE_DATA_DIR;
#endif
    return exeDir;
}

void CPixmarque::RegisterContextMenus(CContextMenuManager& manager)
{
    static const struct
    {
        const char* name;
        UINT resource;
    } kMenus[] = {
        {"Image Selection Menu", 318}, {"Image Context Menu", 319},   {"Chart Context Menu", 320},
        {"Preview Context Menu", 316}, {"Text Context Menu", 672},    {"Metrics Context Menu", 673},
        {"Kerning Context Menu", 674}, {"Preview Context Menu", 676}, {"Text Context Menu", 677},
        {"Metrics Context Menu", 678}, {"Kerning Context Menu", 679}, {"Glyph Context Menu", 317},
        {"Project Context Menu", 321},
    };
    // A name given twice keeps its first menu; the second stays showable by its id.
    for (const auto& m : kMenus)
        manager.AddMenu(m.name, m.resource);
}

// This call and EnableUserTools store ids and do nothing else; InitInstance makes both before it
// creates the main frame, so the values are in place by then.
void CPixmarque::EnableTearOffMenus(UINT first, UINT last)
{
    m_kitSetup.tearOffFirst = first;
    m_kitSetup.tearOffLast = last;
}

void CPixmarque::EnableUserTools(UINT placeholder, UINT first, UINT last)
{
    m_kitSetup.toolsPlaceholder = placeholder;
    m_kitSetup.toolFirst = first;
    m_kitSetup.toolLast = last;
}

// Without an active window the casts all give null, and a document that was never saved has no
// path; in both cases the result is empty and the save dialog is offered a bare file name.
fs::path CPixmarque::ActiveDocumentFolder() const
{
    CMDIChildWnd* child = m_pMainFrame ? m_pMainFrame->MDIGetActive() : nullptr;
    const LDocument* document = nullptr;
    if (auto* font = dynamic_cast<CFontSubWindow*>(child))
        document = font->GetDocument();
    else if (auto* project = dynamic_cast<CFamilyDocFrame*>(child))
        document = project->GetDocument();
    else if (auto* image = dynamic_cast<CImageDocFrame*>(child))
        document = image->GetImageDocument();
    fs::path path;
    if (!document || !document->GetFilePath(path))
        return {};
    return path.parent_path();
}

// The order counts: library callbacks first, then the registry key, then what reads the settings,
// then the frame, and the files last. False means that the main frame could not be created.
bool CPixmarque::InitInstance()
{
    // Hooks of the plain libraries.
    SetStringTableLoader([](int32_t id) { return LoadAppString(id); });
    InstallAppServices(true);
    InstallFontDocDialogs(true);
    CFontDocument::SetAppHooks({[this](const std::filesystem::path& path) { AddToRecentFileList(path.string()); },
                                [] { WarnColorFontsOnMacOnce(); }});
    InstallFamilyFileServices();
    InstallConverterErrorWindows(true);
    StatusViewer::SetBeepHook(&Beep);
    // The toolkit draws text only in installed faces within the import's limits.
    SetInstalledFaceCheck([](const std::string& file, int32_t index) { return FaceWithinImportLimits(file, index); });
    KeepApplicationFontToOwnFace();
    SetSaveDialogRunner([this](const SSaveDialogRequest& r, fs::path& chosen) {
        // In the folder of the document saved, else of the active window's.
        const fs::path folder = r.folder.empty() ? ActiveDocumentFolder() : r.folder;
        // A document "A" with the extension ".bdf" and the folder /data is offered as
        // "/data/A.bdf". An empty chosen path means that the dialog was cancelled, which the
        // runner reports as false.
        const std::string name = r.proposedName + r.defaultExtension;
        chosen = RunSaveFileDialog(m_pMainWnd, r.title, r.filter, folder.empty() ? name : (folder / name).string());
        return !chosen.empty();
    });

    IsWindowsNT = true;
    HasNewShell = true;
    // Static because the application object keeps a plain pointer to the filter, which must
    // outlive this call.
    static SplashInputFilter splashFilter;
    qApp->installEventFilter(&splashFilter);
    CSplashWnd::ShowSplashScreen(nullptr, true);
    // A registry key set before InitInstance is kept. One has to be in force before the temporary
    // file hooks, the recent list and the options use the profile.
    if (!HasRegistryKey())
        SetRegistryKey(kRegistryKey);
    CTmpFileStream::SetTempFileHooks(&RecordTempFile, &ForgetTempFile);
    RegisterAppDialogTemplates();
    // The kit: tear-off menus and the user tools.
    EnableTearOffMenus(ID_TEAROFF_FIRST, ID_TEAROFF_LAST);
    EnableUserTools(ID_USER_TOOLS_PLACEHOLDER, ID_USER_TOOL_FIRST, ID_USER_TOOL_LAST);
    LoadStdProfileSettings();

    InitApplicationData();

    auto* frame = new CMainFrame;
    // m_pMainFrame stays null until Create has succeeded, so the window factories make nothing
    // before then, and after a failure the destructor does not delete the frame a second time.
    if (!frame->Create(LoadAppStringOrEmpty(120))) {
        delete frame;
        CSplashWnd::HideSplashScreen();
        return false;
    }
    m_pMainFrame = frame;
    m_pMainWnd = frame;
    if (QMainWindow* w = frame->MainWindow())
        w->setAcceptDrops(true);
    PurgeTempFonts();
    m_twain.SetParentWindow(frame);
    if (m_windowFactories.createDrawResources)
        m_windowFactories.createDrawResources();
    if (m_showWindow) {
        frame->ShowWindow(SW_SHOWNORMAL);
        // Shown, the window is the active one and takes the keys, as a
        // window manager would make it (some desktops have none).
        frame->BringWindowToTop();
    }
    frame->UpdateCmdUI();
    // From this line on OpenPath opens files instead of queueing them; the callback below depends
    // on it, or its paths would go back into the queue.
    m_startupFinished = true;
    // A new font at start-up when the options ask for one.
    if (m_options.CreateAtStartup && frame->OnCmdMsg(ID_FILE_NEW, CN_PROBE, nullptr))
        frame->PostMessage(WM_COMMAND, ID_FILE_NEW, 0);
    // Paths that arrived during start-up are opened now, after the window shows.
    std::vector<std::string> pending = std::move(PendingOpenPaths);
    PendingOpenPaths.clear();
    pending.insert(pending.end(), m_commandLinePaths.begin(), m_commandLinePaths.end());
    if (!pending.empty()) {
        // Queued paths come before those of the command line. The list is copied into the callback
        // because the local one is gone when it runs, and with the frame's widget as context Qt
        // drops the call if that widget is destroyed first.
        QTimer::singleShot(0, frame->GetSafeHwnd(), [this, pending]() {
            for (const std::string& p : pending)
                OpenPath(p);
        });
    }
    return true;
}

// Works out default folders and lets stored settings replace them. With the installed data in
// /usr/share/pixmarque, the shared machine folder defaults to /usr/share/kerovia/. Stored values
// pass through WithSeparator too, so code may append a file name directly.
void CPixmarque::SettleDataFolders()
{
    fs::path installed = InstalledDataFolder();
    std::string appPC = WithSeparator(installed.string());
    std::string appUser = WithSeparator((XdgDataHome() / "pixmarque").string());
    std::string sharedUser = WithSeparator((XdgDataHome() / "kerovia" / "shared").string());
    std::string sharedPC = WithSeparator((installed.parent_path() / "kerovia").string());

    ApplicationPathPC = WithSeparator(GetProfileString("Options", "ApplicationPathPC", appPC));
    ApplicationPathUser = WithSeparator(GetProfileString("Options", "ApplicationPathUser", appUser));
    std::error_code ec;
    // The stored user folder decides for both application folders: if it does not exist, the
    // machine folder goes back to its default as well, even when its stored value is good. The
    // shared folders are not checked.
    if (!fs::is_directory(ApplicationPathUser, ec)) {
        ApplicationPathPC = appPC;
        ApplicationPathUser = appUser;
    }
    SharedPathUser = WithSeparator(GetProfileString("Options", "SharedPathUser", sharedUser));
    SharedPathPC = WithSeparator(GetProfileString("Options", "SharedPathPC", sharedPC));
}

// The options are loaded before the converters, engine preferences, undo levels and catalogues,
// which all take settings from them. The data folders are settled before the catalogues are
// searched for in them.
void CPixmarque::InitApplicationData()
{
    // The preferences are owned through this global pointer, so the old object is deleted before a
    // new one is made. Deleting null does nothing, and clearing the pointer keeps a freed object
    // out of reach.
    delete EnginePreferences();
    SetEnginePreferences(nullptr);
    m_options.Load(*this);
    ApplyConverterOptions(m_options);
    InitEnginePreferences(m_options);
    SetFontCreationDefaults(&EngineFontCreationDefaults());
    // Outline point edits keep the glyphs' stored hint commands in step.
    InstallHintStreamUpkeep(true);
    PublishDocumentOptions();
    ProgressCancelFlag = 0;

    cfPixMapData = RegisterClipboardFormat("CPixMap Data");
    cfGlyphsStream = RegisterClipboardFormat("Pixmarque Glyphs Stream");
    cfRelativeOffset = RegisterClipboardFormat("Pixmarque Relative Offset");
    cfClassID = RegisterClipboardFormat("Pixmarque Class ID");
    cfFontItems = RegisterClipboardFormat("Pixmarque Font Items");
    cfEPS = RegisterClipboardFormat("Encapsulated PostScript");
    cfAI3 = RegisterClipboardFormat("Adobe AI3");
    cfSeparatedCells = RegisterClipboardFormat("Pixmarque Separated Cells");

    SettleDataFolders();
    InitOutlineRasterizers();
    // Font actions read the modifier keys held when their command starts.
    SetFontActionModifierSource(&GetModifierKeys);

    // OpenPath finds a reader through these two storages, so no file can be opened by a converter
    // before this call.
    RegisterConverters(m_fontStorage, m_imageStorage);
    CFontHandler::SetFontManager(&m_fontStorage);

    // The catalogues: names, vendors, template font, code pages, ranges and
    // encodings, searched over the four data folders.
    SDataFolders folders;
    folders.sharedUser = SharedPathUser;
    folders.appUser = ApplicationPathUser;
    folders.sharedMachine = SharedPathPC;
    folders.appMachine = ApplicationPathPC;
    folders.program = InstalledDataFolder();
    SCatalogueOptions copts;
    std::string names = GetProfileString("Options", "NamesFileName", "STANDARD.NAM");
    if (names.size() > 255)
        names.resize(255);
    copts.namesFileName = names;
    std::string ranges = GetProfileString("Options", "RangesFileName", "uranges.dat");
    if (ranges.size() > 255)
        ranges.resize(255);
    copts.rangesFileName = ranges;
    copts.useTec = m_options.UseTEC != 0;
    if (SEnginePreferences* prefs = EnginePreferences()) {
        // Flag value 4 stands for the custom template. Flags of 6 switch it on here; if Load then
        // turns it off, the mask at the end of the method leaves 2, so the preferences agree with
        // what was loaded.
        copts.templatePrefs.useCustomTemplate = (prefs->flags & 4) != 0;
        copts.templatePrefs.customTemplatePath = prefs->templatePath;
    }
    m_catalogues = std::make_unique<SFontModelCatalogues>();
    SinkToMessageBox sink;
    m_catalogues->Load(folders, copts, &sink);
    // Load may have put another names file into copts; the name it settled on is stored for the
    // next start. An unchanged name is not written.
    if (copts.namesFileName != names)
        WriteProfileString("Options", "NamesFileName", copts.namesFileName);
    // The template loader drops the custom template when it cannot be loaded.
    if (EnginePreferences() && !copts.templatePrefs.useCustomTemplate)
        EnginePreferences()->flags &= ~uint32_t(4);
}

void CPixmarque::LoadCodePages()
{
    // The code pages are rebuilt with the other catalogues.
    if (m_catalogues) {
        // The folders are given by position, so this list depends on the member order of
        // SDataFolders: both user folders, both machine folders, then the program's. Before
        // InitApplicationData has made the catalogues the method does nothing, and no message sink
        // is passed.
        SDataFolders folders{SharedPathUser, ApplicationPathUser, SharedPathPC, ApplicationPathPC,
                             InstalledDataFolder()};
        SCatalogueOptions copts;
        copts.useTec = m_options.UseTEC != 0;
        m_catalogues->Load(folders, copts, nullptr);
    }
}

int CPixmarque::ExitInstance()
{
    // The windows' exit step runs before the recent list and the options are written, so what it
    // changes in them is still saved.
    if (m_windowFactories.exitWindows)
        m_windowFactories.exitWindows();
    m_recentFileList.WriteList(*this);
    m_options.Save(*this);
    return CWinApp::ExitInstance();
}

// Gives 1 when the file was opened, is open already or has been queued, and 0 after a failure. The
// order is the queue, an open document, the installed opener, the checks on the path, the font
// readers, the image readers and last the message about an unknown format; each step is reached
// when the ones before it did not settle the path.
int CPixmarque::OpenPath(const std::string& path)
{
    if (!m_startupFinished) {
        PendingOpenPaths.push_back(path);
        return 1;
    }
    if (LDocument* doc = FindDocumentByPath(path)) {
        // Open already: its own window comes to the front.
        if (!ShowDocumentWindow(doc) && m_pMainFrame)
            m_pMainFrame->BringWindowToTop();
        return 1;
    }
    // The opener refuses by returning false, and the path then goes the usual way. It is asked
    // before the regular file test, so it can accept a folder.
    if (m_pathOpener && m_pathOpener(path)) {
        AddToRecentFileList(path);
        return 1;
    }
    // A folder or a missing file is said to be what it is, whatever its name.
    if (const std::string reason = NotAFileReason(path); !reason.empty()) {
        ReportOpenFailure(path, reason);
        return 0;
    }
    // What killed saves left beside the file goes.
    CSafeFileWriter::RemoveStaleTemporaries(fs::path(path).parent_path());
    // What the readers show names the file.
    StMessageSubjectFile subject(path);
    // Probing and reading share one reading of the file.
    StKeepFileBytes keep;
    // Fonts and families open through the font handlers (a family file
    // becomes a project document).
    if (CDocumentStorage* reader = m_fontStorage.FindStorageForFile(path)) {
        // Both results are thrown away, so that what ReportReaderFailure takes after a failed read
        // belongs to this attempt and not to an earlier one. The image branch below does the same.
        reader->TakeFailureShown();
        reader->TakeFailureReason();
        if (m_fontHandlers.OpenFontFile(path)) {
            // A project file shows its project window; what the file could
            // not give is listed in front of it.
            ShowProjectWindow(FindDocumentByPath(path));
            RaiseConverterErrorWindows();
            AddToRecentFileList(path);
            return 1;
        }
        // One message: the reader's own when it showed one, else its reason.
        ReportReaderFailure(*reader, path);
        return 0;
    }
    // A picture opens with the converter that recognised it.
    if (CDocumentStorage* reader = m_imageStorage.FindStorageForFile(path)) {
        reader->TakeFailureShown();
        reader->TakeFailureReason();
        if (reader->OpenFile(m_imageStorage, path)) {
            AddToRecentFileList(path);
            return 1;
        }
        ReportReaderFailure(*reader, path);
        return 0;
    }
    // No converter knows the file: its format is not supported (not "damaged"),
    // unless it is compressed and could not be unpacked.
    if (const std::string reason = CompressedFontFailure(path); !reason.empty())
        ReportOpenFailure(path, reason);
    else
        ReportUnknownFormat(path);
    return 0;
}

// Differs from OpenPath in testing the file before anything else: a document that is still open
// but whose file has gone is reported as missing instead of being brought to the front, and a bad
// path is reported at once even during start-up.
int CPixmarque::OpenDocumentFile(const std::string& path)
{
    if (const std::string reason = NotAFileReason(path); !reason.empty()) {
        ReportOpenFailure(path, reason);
        return 0;
    }
    return OpenPath(path);
}

// True means that the command was an open command, not that the file opened; an empty path also
// gives true. Any other command gives false and has no effect.
bool CPixmarque::OnDDECommand(const std::string& command)
{
    static const std::string kOpen = "[open(\"";
    if (command.compare(0, kOpen.size(), kOpen) != 0)
        return false;
    size_t end = command.find('"', kOpen.size());
    // In [open("/data/a.bdf")] the prefix is 7 characters long, so the path runs from position 7
    // up to the next quote. Without a closing quote the rest of the command is the path.
    std::string path = command.substr(kOpen.size(), end == std::string::npos ? std::string::npos : end - kOpen.size());
    if (!path.empty())
        OpenFromShell(path);
    return true;
}

// The frame is brought forward before the file is opened, so messages and new windows appear over
// a visible program. During start-up that step is left out and OpenPath queues the path.
int CPixmarque::OpenFromShell(const std::string& path)
{
    if (m_pMainFrame && m_startupFinished) {
        m_pMainFrame->ShowWindow(m_pMainFrame->GetShowCommand());
        m_pMainFrame->BringWindowToTop();
    }
    return OpenPath(path);
}

void CPixmarque::ReportOpenFailure(const std::string& path, const std::string& reason)
{
    // Long paths are cut to 260 bytes for display; the first "%s" of the text is replaced, and a
    // text without one is shown without the path.
    std::string shown = path.substr(0, 260);
    std::string text = LoadAppStringOrEmpty(51542);
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, shown);
    // A known reason takes the place of the general second line.
    if (!reason.empty()) {
        const size_t line = text.find('\n');
        // With the reason "it is a folder, not a file", a text "A %s\nB" for the path /x turns
        // into "A /x\nIt is a folder, not a file.". A text of one line is kept whole and the
        // reason is added below it.
        text = (line == std::string::npos ? text : text.substr(0, line)) + "\n" + ReasonSentence(reason);
    }
    ShowMessageBox(0, text, kStrCaption, kMbIconStop);
}

// Keeps a failure to one message: nothing more is shown if the reader has already spoken. An empty
// reason leaves the general second line of ReportOpenFailure in place.
void CPixmarque::ReportReaderFailure(CDocumentStorage& reader, const std::string& path)
{
    if (reader.TakeFailureShown())
        return;
    ReportOpenFailure(path, reader.TakeFailureReason());
}

void CPixmarque::ReportUnknownFormat(const std::string& path)
{
    // The built-in wording is used when the string table gives nothing, so the box is not left
    // with the file line alone.
    std::string text = LoadAppStringOrEmpty(51533);
    if (text.empty())
        text = "Unknown file format.\nPixmarque doesn't know how to handle it.";
    ShowMessageBox(0, text + "\n" + MessageFileLine(path.substr(0, kPathLimit)), kStrCaption, kMbIconStop);
}

// Works through the records that RecordTempFile left in the settings, deleting the files of
// earlier runs. Without a settings store there is nothing to go by and no file is touched.
void CPixmarque::PurgeTempFonts()
{
    CSettingsStore* store = GetSettingsStore();
    if (!store)
        return;
    for (const std::string& name : store->ValueNames("TmpFiles")) {
        // Signal 0 sends nothing and just tests whether the process exists; EPERM means that it
        // exists under another user. The owner has to be above 0, because kill takes 0 and
        // negative numbers as groups of processes.
        if (auto path = store->GetString("TmpFiles", name)) {
            // Another instance that still runs keeps its files (its undo).
            if (const pid_t owner = TempFileOwner(*path);
                owner > 0 && owner != ::getpid() && (::kill(owner, 0) == 0 || errno == EPERM))
                continue;
            std::error_code ec;
            if (IsOwnTempFile(*path))
                fs::remove(*path, ec);
        }
        // The record goes even when the file was not one of ours and was left in place, so the
        // next start does not look at it again.
        store->DeleteValue("TmpFiles", name);
    }
}

// The flush happens only when a value was really deleted; a missing store or value costs no write.
void CPixmarque::DeleteProfileValue(const std::string& section, const std::string& value)
{
    if (CSettingsStore* store = GetSettingsStore())
        if (store->DeleteValue(section, value))
            FlushProfile();
}

// The pointer must really be a CPixMap. True means that the image has been taken over, even when
// its window failed, so the caller must not delete it afterwards; false is returned for null
// alone.
bool CPixmarque::CreateImageImportDocument(void* image)
{
    auto* pixmap = static_cast<CPixMap*>(image);
    if (!pixmap)
        return false;
    try {
        // The document takes the image; it has no file until it is saved.
        new CImgImportDocument(pixmap, nullptr, 0, nullptr, 0);
        return true;
    } catch (...) {
        // The document deleted the image it could not show.
        ReportCommandFailure("Acquire", std::current_exception());
        return true;
    }
}

// Saves the options, hands them to the converters, the engine and the documents, and then tells
// the child windows. The message comes last so that a window that redraws on it finds the new
// values.
void CPixmarque::ApplyOptions()
{
    m_options.Save(*this);
    FlushProfile();
    ApplyConverterOptions(m_options);
    InitEnginePreferences(m_options);
    PublishDocumentOptions();
    if (m_pMainFrame && m_pMainFrame->GetSafeHwnd()) {
        constexpr UINT kOptionsChanged = 1036;
        // The comparison lets through just the widget that is its CWnd's own handle, so a window
        // is not told again through an inner widget. Windows made while the messages go out are
        // not in this list.
        for (QWidget* w : m_pMainFrame->GetSafeHwnd()->findChildren<QWidget*>()) {
            CWnd* wnd = CWnd::FromHandle(w);
            if (wnd && wnd->GetSafeHwnd() == w)
                wnd->SendMessage(kOptionsChanged, 0, 0);
        }
    }
}

// Copies the document settings into values shared by all documents. The undo levels are set first,
// since RefreshViewLevels follows from them.
void CPixmarque::PublishDocumentOptions()
{
    TOperationList<CBmpFont>::SetUndoLevels(m_options.UndoLevels);
    UndoLimits::RefreshViewLevels();
    SFontIndexDefaults index;
    index.mode = m_options.FontMode;
    // The option array has no place for mode 0, hence the shift by one: mode 1 reads element 0,
    // and captionModes[0] keeps its default.
    for (int32_t mode = 1; mode < kArrangementModes; ++mode)
        index.captionModes[mode] = m_options.CaptionContentForMode[mode - 1];
    SetFontIndexDefaults(index);
    SetFontCellOptions(m_options.FitAscender, m_options.FitDescender);
}

// ---- profile operations

std::string CPixmarque::MakeSettingsEntryName(const std::string& section, const std::string& value)
{
    // "Options" and "UndoLevels" give "Options::UndoLevels". The export writes these names and the
    // cache lookup asks for them, so a change here makes earlier exports unreadable.
    return section + "::" + value;
}

// Needs the cache sorted by CompareSettingsEntries. For a name that occurs twice the first entry
// in the file wins, as lower_bound stops there and the sort kept the file's order. The pointer
// holds until the cache is loaded anew or freed.
const SettingsEntry* CPixmarque::FindSettingsEntry(const std::string& name) const
{
    if (m_settingsCache.empty())
        return nullptr;
    SettingsEntry key;
    key.name = name;
    auto it = std::lower_bound(m_settingsCache.begin(), m_settingsCache.end(), key,
                               [](const SettingsEntry& a, const SettingsEntry& b) {
                                   return CompareSettingsEntries(a, b) < 0;
                               });
    if (it == m_settingsCache.end() || it->name != name)
        return nullptr;
    return &*it;
}

// While a settings file is loaded it hides the store completely: an entry that is missing, or is a
// text where a number is asked for, gives the default and not the stored value. GetProfileString
// follows the same rule.
int32_t CPixmarque::GetProfileInt(const std::string& section, const std::string& entry, int32_t defaultValue)
{
    if (m_settingsCache.empty())
        return CWinApp::GetProfileInt(section, entry, defaultValue);
    const SettingsEntry* e = FindSettingsEntry(MakeSettingsEntryName(section, entry));
    return (e && e->kind == 0) ? e->number : defaultValue;
}

std::string CPixmarque::GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& defaultValue)
{
    if (m_settingsCache.empty())
        return CWinApp::GetProfileString(section, entry, defaultValue);
    const SettingsEntry* e = FindSettingsEntry(MakeSettingsEntryName(section, entry));
    return (e && e->kind == 1) ? e->text : defaultValue;
}

void CPixmarque::WriteSettingsLine(const std::string& line) { m_exportText += line + "\r\n"; }

bool CPixmarque::WriteProfileInt(const std::string& section, const std::string& entry, int32_t value)
{
    // An open export diverts writes into its text, so code that saves options to the profile can
    // write a settings file unchanged. The store is not touched until CloseSettingsExport.
    if (!m_exportWriter)
        return CWinApp::WriteProfileInt(section, entry, value);
    if (m_exportFailed)
        return false;
    char hex[16];
    // The cast writes negative numbers as their 32-bit pattern: 10 becomes 0000000A and -1 becomes
    // FFFFFFFF, which LoadSettingsText turns back into -1.
    std::snprintf(hex, sizeof hex, "%.8X", uint32_t(value));
    WriteSettingsLine("\"" + MakeSettingsEntryName(section, entry) + "\"=dword:" + hex);
    return true;
}

bool CPixmarque::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    if (!m_exportWriter)
        return CWinApp::WriteProfileString(section, entry, value);
    if (m_exportFailed)
        return false;
    // Quotes and backslashes escaped as a registry file has them, so that
    // the import reads the text back exactly.
    std::string escaped;
    // The value a"b\c is written as a\"b\\c; the loop in LoadSettingsText takes out exactly these
    // two escapes.
    for (char c : value) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    WriteSettingsLine("\"" + MakeSettingsEntryName(section, entry) + "\"=\"" + escaped + "\"");
    return true;
}

// Starts an export: after true, profile writes collect in m_exportText until CloseSettingsExport
// puts them into the file. An export still open is dropped first. The writer becomes a member once
// it is known to be open, so after a failure profile writes still go to the store.
bool CPixmarque::ExportSettingsFile(const fs::path& path)
{
    m_exportWriter.reset();
    m_exportText.clear();
    m_exportFailed = false;
    auto writer = std::make_unique<CSafeFileWriter>(path);
    if (!writer->IsOpen())
        return false;
    m_exportWriter = std::move(writer);
    WriteSettingsLine("Windows Registry Editor Version 5.00");
    WriteSettingsLine("");
    WriteSettingsLine(std::string("[HKEY_CURRENT_USER\\Software\\") + kRegistryKey + "\\" + kProfileName + "\\Options]");
    return true;
}

bool CPixmarque::CloseSettingsExport()
{
    if (!m_exportWriter)
        return false;
    // Moving the writer out ends the export, so later profile writes reach the store again
    // whatever happens below. Commit is reached once the whole text has been put; every other
    // outcome, exceptions included, ends in Abandon.
    std::unique_ptr<CSafeFileWriter> writer = std::move(m_exportWriter);
    bool ok = !m_exportFailed;
    if (ok) {
        try {
            int32_t count = int32_t(m_exportText.size());
            ok = writer->Stream().PutBytes(m_exportText.data(), count) == 0 &&
                 count == int32_t(m_exportText.size()) && writer->Commit();
        } catch (...) {
            ok = false;
        }
    }
    if (!ok)
        writer->Abandon();
    m_exportText.clear();
    return ok;
}

bool CPixmarque::LoadSettingsFile(const fs::path& path)
{
    // The old cache goes before anything is checked, so after a failed load the profile calls read
    // from the store again.
    FreeSettingsCache();
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    // 16u << 20 is 16 MiB, the most that is read into memory; an empty file fails too.
    if (ec || size == 0 || size > (16u << 20))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    return LoadSettingsText(ss.str());
}

bool CPixmarque::LoadSettingsText(const std::string& text)
{
    FreeSettingsCache();
    static const char kHeader[] = "Windows Registry";
    static const char kKey[] = "[HKEY_CURRENT_USER\\Software\\";
    // Compares the first 16 characters, the length of kHeader, so the version text behind them
    // does not matter.
    if (text.compare(0, 16, kHeader) != 0)
        return false;
    size_t pos = text.find_first_of("\r\n");
    if (pos == std::string::npos)
        return false;
    // Skips line ends and the blank line between the header and the key; both \r and \n lie below
    // 32.
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 31)
        ++pos;
    // 28 is the length of kKey. What follows it on the line, the program's own key, is not
    // compared.
    if (text.compare(pos, 28, kKey) != 0)
        return false;
    pos = text.find_first_of("\r\n", pos);
    std::vector<SettingsEntry> entries;
    while (pos != std::string::npos && pos < text.size()) {
        // Outside an entry the scan moves one character at a time until a quote starts the next
        // name, which also steps over line ends.
        if (text[pos] != '"') {
            ++pos;
            continue;
        }
        size_t nameEnd = text.find('"', pos + 1);
        if (nameEnd == std::string::npos)
            break;
        SettingsEntry e;
        e.name = text.substr(pos + 1, nameEnd - pos - 1);
        size_t eq = text.find('=', nameEnd + 1);
        if (eq == std::string::npos)
            break;
        if (eq + 1 < text.size() && text[eq + 1] == '"') {
            // A text: to the next unescaped quote.
            size_t i = eq + 2;
            std::string value;
            bool closed = false;
            for (; i < text.size(); ++i) {
                char c = text[i];
                if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                    value += text[++i];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            // A text without its closing quote ends the reading; the entries before it are kept
            // and this one is dropped.
            if (!closed) {
                pos = text.size();
                continue;
            }
            e.kind = 1;
            e.text = std::move(value);
            entries.push_back(std::move(e));
            // Steps over the closing quote, then over blanks and line ends, so that the loop
            // stands on the next name.
            pos = i + 1;
            while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32)
                ++pos;
            continue;
        }
        size_t lineEnd = text.find_first_of("\r\n", eq);
        std::string rest = text.substr(eq + 1, lineEnd == std::string::npos ? std::string::npos : lineEnd - eq - 1);
        pos = lineEnd;
        // The digits start after the colon: in dword:0000000A that is position 6, and the eight
        // digits give 10. A value without a colon is left out, and reading goes on at the line's
        // end.
        size_t colon = rest.find(':');
        if (colon == std::string::npos)
            continue;
        size_t d = colon + 1;
        while (d < rest.size() && (rest[d] == ' ' || rest[d] == '\t'))
            ++d;
        uint64_t v = 0;
        size_t digits = 0;
        for (; d < rest.size(); ++d) {
            char c = rest[d];
            const int h = HexDigit(c);
            if (h < 0)
                break;
            // The limit is tested after each digit, so v never outgrows its 64 bits. 1FFFFFFFF
            // passes it at the ninth digit and the entry is skipped, whereas leading zeros do no
            // harm.
            v = (v << 4) | uint64_t(h);
            if (v > 0xFFFFFFFFu)
                break;
            ++digits;
        }
        if (digits == 0 || v > 0xFFFFFFFFu)
            continue;
        e.kind = 0;
        e.number = int32_t(uint32_t(v));
        entries.push_back(std::move(e));
    }
    // A stable sort keeps entries of the same name in the file's order, on which FindSettingsEntry
    // relies to return the first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SettingsEntry& a, const SettingsEntry& b) { return CompareSettingsEntries(a, b) < 0; });
    m_settingsCache = std::move(entries);
    // A proper header without a usable entry counts as a failure, which fits the lookups: with an
    // empty cache they go to the store.
    return !m_settingsCache.empty();
}

void CPixmarque::FreeSettingsCache() { m_settingsCache.clear(); }

void WarnColorFontsOnMacOnce()
{
    // Set before the box is shown, because a message box runs its own event loop and a second call
    // from there would show the warning again. It holds for one run of the program.
    static bool warned = false;
    if (warned)
        return;
    warned = true;
    ShowMessageBox(0, LoadAppStringOrEmpty(51733), kStrCaption, kMbIconInformation);
}

// ---- window factories

bool CPixmarque::CreateFrameWindow(CMDIChildWnd* frame, int titleId, DWORD style)
{
    if (!frame || !m_pMainFrame)
        return false;
    return frame->Create(m_pMainFrame, LoadAppStringOrEmpty(titleId), nullptr, style);
}

// This and the three factories below give null when their function is not installed or there is no
// main frame yet, so callers have to expect a document without a window.
CMDIChildWnd* CPixmarque::CreateFontWindow(CFontDocument* document)
{
    return m_windowFactories.font && m_pMainFrame ? m_windowFactories.font(document) : nullptr;
}

CMDIChildWnd* CPixmarque::CreateFamilyWindow(CFamilyDocument* document)
{
    return m_windowFactories.family && m_pMainFrame ? m_windowFactories.family(document) : nullptr;
}

CWnd* CPixmarque::CreateGlyphWindow(CFontDocument* document)
{
    return m_windowFactories.glyph && m_pMainFrame ? m_windowFactories.glyph(document) : nullptr;
}

CWnd* CPixmarque::CreateImageWindow(CImgImportDocument* document)
{
    return m_windowFactories.image && m_pMainFrame ? m_windowFactories.image(document) : nullptr;
}

// Last step for a window made of a frame and a scroller. If the scroller is missing the frame is
// destroyed here, so after null the caller must not use it again; otherwise the scroller gets the
// keyboard.
CWnd* CPixmarque::FinishZoomWindow(CMDIChildWnd* frame, CWnd* scroller)
{
    if (!frame)
        return nullptr;
    if (!scroller || !scroller->IsWindow()) {
        // Only this window fails; the program goes on.
        frame->DestroyWindow();
        ShowMessageBox(0, "The window could not be created.", kStrCaption, kMbIconStop);
        return nullptr;
    }
    scroller->SetFocus();
    return scroller;
}

// ---- commands

void CPixmarque::OnFileNew()
{
    // Exceptions stop here and are reported, so a failed new font does not end the event loop.
    try {
        m_fontHandlers.NewFontDocument();
    } catch (...) {
        ReportCommandFailure("New Font", std::current_exception());
    }
}

void CPixmarque::OnFileOpen()
{
    std::string filter;
    // The filter is a row of label and pattern pairs split by '|' and closed by "||", so the entry
    // for all files has to come last. Several files may be chosen; one that fails is reported by
    // OpenPath and the rest are still opened.
    CStorageManager::BuildOpenFilter(filter);
    filter += "All files (*.*)|*.*||";
    for (const fs::path& p : RunOpenFileDialog(m_pMainWnd, "Open", filter, true))
        OpenPath(p.string());
}

void CPixmarque::OnFileOpenAlt()
{
    // Offers the image formats only, though OpenPath decides by the file itself. The entry that
    // joins all patterns is put first, and is left out when there are none, as its pattern part
    // would be empty.
    FormatChoiceList list(m_imageStorage, 1, uint32_t(0));
    std::string patterns;
    list.AppendExtensions(patterns);
    std::string filter;
    if (!patterns.empty())
        filter = LoadAppStringOrEmpty(51578) + "|" + patterns + "|";
    list.AppendFilter(filter);
    filter += "All files (*.*)|*.*||";
    auto paths = RunOpenFileDialog(m_pMainWnd, "Open", filter, false);
    if (!paths.empty() && !paths.front().empty())
        OpenPath(paths.front().string());
}

void CPixmarque::OnFileCloseAll()
{
    // Each document asks about its own changes; one that refuses stops the rest.
    LDocument::AskSaveAllDocuments(false, 0);
}

void CPixmarque::OnUpdateFileCloseAll(CCmdUI* ui) { ui->Enable(LDocument::AllDocuments().GetCount() > 0); }

void CPixmarque::OnOptions()
{
    if (m_windowFactories.runOptionsDialog)
        m_windowFactories.runOptionsDialog(*this);
}

// Greys the command out as long as no options dialog is installed, the same condition under which
// OnOptions does nothing.
void CPixmarque::OnUpdateOptions(CCmdUI* ui) { ui->Enable(bool(m_windowFactories.runOptionsDialog)); }

void CPixmarque::OnAppAbout()
{
    CAboutDlg dlg;
    dlg.DoModal();
}

void CPixmarque::OnAppExit()
{
    // Leaves by way of WM_CLOSE, so Exit takes the same path as closing the main window, with
    // whatever questions that asks.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
}

// ---- recent files

void CPixmarque::LoadStdProfileSettings()
{
    // m_recentFiles is a copy of the list's paths, so each method that changes the list refreshes
    // it afterwards.
    m_recentFileList.ReadList(*this);
    m_recentFiles = m_recentFileList.Paths();
}

// Writes the list at once, so a file opened in this run is remembered even if ExitInstance is
// never reached.
void CPixmarque::AddToRecentFileList(const std::string& path)
{
    m_recentFileList.Add(path);
    m_recentFiles = m_recentFileList.Paths();
    m_recentFileList.WriteList(*this);
}

void CPixmarque::RemoveFromRecentFileList(const std::string& path)
{
    // A path that is not in the list changes nothing and causes no write.
    if (m_recentFileList.Remove(path)) {
        m_recentFiles = m_recentFileList.Paths();
        m_recentFileList.WriteList(*this);
    }
}

void CPixmarque::OnOpenRecentFile(UINT id)
{
    // The path is held in a local string, as the list may change while the file opens.
    // OpenDocumentFile has already told the user about a failure when the entry is removed.
    std::string path = m_recentFileList.PathOf(id);
    if (path.empty())
        return;
    // A file that no longer opens leaves the list.
    if (!OpenDocumentFile(path))
        RemoveFromRecentFileList(path);
}

// Ids beyond the number of remembered files have an empty path and stay disabled.
void CPixmarque::OnUpdateRecentFile(CCmdUI* ui) { ui->Enable(!m_recentFileList.PathOf(ui->m_nID).empty()); }
