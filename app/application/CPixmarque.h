#pragma once
// The application object: start-up and shutdown, the options record and the
// profile operations that also serve the options file, the data folders,
// the clipboard formats, the converter registries and the file commands.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppShell.h"
#include "app/SAppOptions.h"
#include "core/CStorageManager.h"
#include "fontdoc/CFontHandlersTable.h"
#include "imageimport/CTWAIN.h"
#include "platform/CRecentFileList.h"
#include "platform/CWinApp.h"

class CContextMenuManager;
class CDialog;
class CFamilyDocument;
class CFontDocument;
class CImgImportDocument;
class CMainFrame;
class CMDIChildWnd;
class CSafeFileWriter;
struct SFontModelCatalogues;

// The data folders, each ending in a separator once start-up has set them.
extern std::string ApplicationPathPC, ApplicationPathUser, SharedPathPC, SharedPathUser;

// The system's kind, read at start-up: every system this program runs on
// has the newer shell and the NT-style kernel services.
extern bool IsWindowsNT, HasNewShell;

struct SettingsEntry
{
    int16_t kind = 0; // 0 number, 1 text
    std::string name; // section "::" value
    int32_t number = 0;
    std::string text;
};
int CompareSettingsEntries(const SettingsEntry& a, const SettingsEntry& b);

// Registers the converters into the font and image registries in the order
// of the file dialogs and of format probing (the converters that exist).
void RegisterConverters(CStorageManager& fonts, CStorageManager& images);

// Warns once per run that colour bitmap fonts may not work on every Macintosh.
void WarnColorFontsOnMacOnce();

class CPixmarque : public CWinApp, public IAppShell
{
public:
    CPixmarque();
    ~CPixmarque() override;
    static CPixmarque* Get();

    // --no-splash, --quit-after-start, --offscreen-safe defaults; other
    // arguments are paths to open.
    void ParseCommandLine(const std::vector<std::string>& args);
    // The paths a start with these arguments hands to a running instance,
    // made absolute (that instance has a folder of its own); none for a
    // start that runs alone (--quit-after-start).
    static std::vector<std::string> PathsToHandOver(const std::vector<std::string>& args);
    bool InitInstance() override;
    void InitApplicationData();
    int ExitInstance() override;

    // The folder of the file of the document in the active window (font,
    // glyph, metrics, project or image window); empty without one.
    std::filesystem::path ActiveDocumentFolder() const;

    int OpenPath(const std::string& path);
    int OpenDocumentFile(const std::string& path);
    bool OnDDECommand(const std::string& command);
    // A path the shell hands over (open by DDE, a second start): the main
    // window shows with its remembered show command, comes to the front,
    // and the path opens.
    int OpenFromShell(const std::string& path);
    // "Cannot read from the file": with the reader's reason when one is
    // known, else the general "damaged" text.
    void ReportOpenFailure(const std::string& path, const std::string& reason = std::string());
    // A reader's failure: nothing more when it told the user already.
    void ReportReaderFailure(CDocumentStorage& reader, const std::string& path);
    // A file that no converter recognises.
    void ReportUnknownFormat(const std::string& path);
    void PurgeTempFonts();
    void DeleteProfileValue(const std::string& section, const std::string& value);
    bool CreateImageImportDocument(void* image);
    void ApplyOptions() override;
    // Hands the options that documents, views and undo lists read to their libraries.
    void PublishDocumentOptions();
    void LoadCodePages();

    // Profile operations: the settings store, the export stream or the
    // imported settings cache.
    int32_t GetProfileInt(const std::string& section, const std::string& entry, int32_t defaultValue) override;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int32_t value) override;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;

    bool ExportSettingsFile(const std::filesystem::path& path) override;
    // Writes the export file (through the safe-replace service); true on success.
    bool CloseSettingsExport() override;
    bool LoadSettingsFile(const std::filesystem::path& path) override;
    // Reads options-file text into the cache; true when it holds a value.
    bool LoadSettingsText(const std::string& text);
    void FreeSettingsCache() override;
    const SettingsEntry* FindSettingsEntry(const std::string& name) const;
    static std::string MakeSettingsEntryName(const std::string& section, const std::string& value);
    size_t GetSettingsCacheCount() const { return m_settingsCache.size(); }

    // Window factories: create a document frame in the main frame with the
    // string-table title; a zoom frame must come with its scroller, else
    // only that window fails (with a message).
    bool CreateFrameWindow(CMDIChildWnd* frame, int titleId,
                           DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW) override;
    CWnd* FinishZoomWindow(CMDIChildWnd* frame, CWnd* scroller) override;

    // The windows of each document kind. The windows library installs the
    // makers (InstallWindowFactories); a kind without one gets no window.
    struct SWindowFactories
    {
        std::function<CMDIChildWnd*(CFontDocument*)> font;
        std::function<CMDIChildWnd*(CFamilyDocument*)> family;
        std::function<CWnd*(CFontDocument*)> glyph;
        std::function<CWnd*(CImgImportDocument*)> image;
        // The pens, brushes, bitmaps and fonts the windows draw with: made
        // after the main frame, gone before the engine preferences.
        std::function<void()> createDrawResources;
        std::function<void()> deleteDrawResources;
        // Runs the Options dialog on a copy of the options record.
        std::function<void(CPixmarque&)> runOptionsDialog;
        // The content of a floating panel slot of the main frame (null
        // leaves the slot's empty panel).
        std::function<CDialog*(int panel)> createPanel;
        // The expanded state of a panel that collapses (-1 when it can't),
        // and setting it.
        std::function<int(CDialog* panel)> panelExpanded;
        std::function<void(CDialog* panel, bool expanded)> expandPanel;
        // Another document window became active (null: none is).
        std::function<void(CWnd* child)> childActivated;
        // The windows' own state is written before the options at exit.
        std::function<void()> exitWindows;
    };
    SWindowFactories m_windowFactories;
    CMDIChildWnd* CreateFontWindow(CFontDocument* document);
    CMDIChildWnd* CreateFamilyWindow(CFamilyDocument* document);
    CWnd* CreateGlyphWindow(CFontDocument* document) override;
    CWnd* CreateImageWindow(CImgImportDocument* document) override;

    // Extra openers tried before the converter registries (documents of the
    // font handlers table, later).
    using PathOpener = std::function<bool(const std::filesystem::path&)>;
    void SetPathOpener(PathOpener opener) { m_pathOpener = std::move(opener); }

    // IAppShell: what the window libraries reach of the application.
    CWinApp& ProfileApp() override { return *this; }
    SAppOptions& Options() override { return m_options; }
    CMDIFrameWnd* MainFrame() const override;
    CTTFrame* PanelFrame(Panel panel) const override;
    CToolBarKit* ToolBarKit() const override;
    CStorageManager& FontStorage() override { return m_fontStorage; }
    CStorageManager& ImageStorage() override { return m_imageStorage; }
    SFontModelCatalogues* Catalogues() const override { return m_catalogues.get(); }

    // The scanner link, the first of the registries built.
    CTWAIN m_twain;
    SAppOptions m_options;
    CStorageManager m_fontStorage;
    CStorageManager m_imageStorage;
    // Every font handler and open project; built after the converters and gone before them.
    CFontHandlersTable m_fontHandlers;
    std::unique_ptr<SFontModelCatalogues> m_catalogues;
    CMainFrame* m_pMainFrame = nullptr;
    bool m_startupFinished = false;
    std::vector<std::string> PendingOpenPaths;
    // The recent files, most recent first (the list below, as paths).
    std::vector<std::string> m_recentFiles;
    // "Recent File List", "File1" ... "File8"; written to the profile on
    // every change and at exit.
    CRecentFileList m_recentFileList;
    void LoadStdProfileSettings();
    void AddToRecentFileList(const std::string& path) override;
    void RemoveFromRecentFileList(const std::string& path);
    bool m_quitAfterStart = false;
    bool m_showWindow = true;
    std::vector<std::string> m_commandLinePaths;

    // The installed data folder (<prefix>/share/pixmarque) or, in a build
    // tree, the source tree's data folder.
    static std::filesystem::path InstalledDataFolder();

    // The toolbar kit's start-up settings, handed to the kit when the main
    // frame creates it: tear-off menus for the ids first .. last, and the
    // user tools on a placeholder command with tool commands first .. last.
    void EnableTearOffMenus(UINT first, UINT last);
    void EnableUserTools(UINT placeholder, UINT first, UINT last);
    struct SKitSetup
    {
        UINT tearOffFirst = 0, tearOffLast = 0;
        UINT toolsPlaceholder = 0, toolFirst = 0, toolLast = 0;
    };
    const SKitSetup& KitSetup() const { return m_kitSetup; }
    // The named context menus of the windows, added to the kit's manager
    // before its saved state is loaded.
    void RegisterContextMenus(CContextMenuManager& manager);

private:
    // File > New > Font: the New Font dialog, then the new font's window.
    void OnFileNew();
    // Options stays grey while no dialog maker is installed.
    void OnOptions();
    void OnUpdateOptions(CCmdUI* ui);
    void OnFileOpen();
    void OnFileOpenAlt();
    void OnFileCloseAll();
    void OnUpdateFileCloseAll(CCmdUI* ui);
    void OnAppAbout();
    void OnAppExit();
    void OnOpenRecentFile(UINT id);
    void OnUpdateRecentFile(CCmdUI* ui);
    void SettleDataFolders();
    void WriteSettingsLine(const std::string& line);

    SKitSetup m_kitSetup;
    std::vector<SettingsEntry> m_settingsCache;
    std::unique_ptr<CSafeFileWriter> m_exportWriter;
    std::string m_exportText;
    bool m_exportFailed = false;
    PathOpener m_pathOpener;

    DECLARE_MESSAGE_MAP()
};

// A new project, after the save dialog proposed the suggested name; shown in
// its window. Null when the user cancelled or it could not be made.
CFamilyDocument* NewProjectNamed(CPixmarque& app, const std::string& suggested);
