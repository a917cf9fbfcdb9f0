#pragma once
// The running application as the window libraries see it, without
// including it: its main frame and floating panels, its registries and the
// few services of its own that windows call. The application object is
// one; Get() answers it while it lives (null without one, as in tests of a
// single library).
#include <filesystem>
#include <string>

#include "app/SAppOptions.h"
#include "platform/CWinApp.h"
#include "platform/PlatformTypes.h"

class CFontDocument;
class CImgImportDocument;
class CMDIChildWnd;
class CMDIFrameWnd;
class CStorageManager;
class CTTFrame;
class CToolBarKit;
class CWnd;
struct SFontModelCatalogues;

// The main frame's application-wide messages.
constexpr UINT kMsgDDEExecute = 1000;
constexpr UINT kMsgImageAcquired = 1816;
constexpr UINT kMsgProgress = 2029;
constexpr UINT kMsgChildActivated = 2062;
constexpr UINT kMsgWindowKind = 2063;

// The document windows' answers to kMsgWindowKind.
constexpr LRESULT kWndKindFontView = 5001;
constexpr LRESULT kWndKindProjectView = 5002;
constexpr LRESULT kWndKindGlyph = 5003;
constexpr LRESULT kWndKindImage = 5004;
constexpr LRESULT kWndKindFontFrame = 5006;

// The clipboard formats of the program (registered at start-up).
extern UINT cfPixMapData, cfGlyphsStream, cfRelativeOffset, cfClassID, cfFontItems, cfEPS, cfAI3, cfSeparatedCells;

class IAppShell
{
public:
    // The floating panel slots of the main frame.
    enum Panel { kPalette, kInfo, kBrushes, kToolOptions, kPanelCount };

    // The application object while it lives, else null.
    static IAppShell* Get();

    // The application's profile operations (settings store, options file).
    virtual CWinApp& ProfileApp() = 0;
    virtual SAppOptions& Options() = 0;
    // The main frame and its parts; null before it is made and after it is gone.
    virtual CMDIFrameWnd* MainFrame() const = 0;
    virtual CTTFrame* PanelFrame(Panel panel) const = 0;
    virtual CToolBarKit* ToolBarKit() const = 0;
    // The converter registries and the font model's catalogues.
    virtual CStorageManager& FontStorage() = 0;
    virtual CStorageManager& ImageStorage() = 0;
    virtual SFontModelCatalogues* Catalogues() const = 0;

    // Hands changed options to the windows and libraries.
    virtual void ApplyOptions() = 0;
    // Options files: importing into the settings cache, exporting from it.
    virtual bool LoadSettingsFile(const std::filesystem::path& path) = 0;
    virtual void FreeSettingsCache() = 0;
    virtual bool ExportSettingsFile(const std::filesystem::path& path) = 0;
    virtual bool CloseSettingsExport() = 0;
    virtual void AddToRecentFileList(const std::string& path) = 0;

    // Window factories: create a document frame in the main frame with the
    // string-table title; a zoom frame must come with its scroller, else
    // only that window fails (with a message).
    virtual bool CreateFrameWindow(CMDIChildWnd* frame, int titleId,
                                   DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW) = 0;
    virtual CWnd* FinishZoomWindow(CMDIChildWnd* frame, CWnd* scroller) = 0;
    // The windows of documents (null when none could be made).
    virtual CWnd* CreateGlyphWindow(CFontDocument* document) = 0;
    virtual CWnd* CreateImageWindow(CImgImportDocument* document) = 0;

protected:
    IAppShell();
    virtual ~IAppShell();
    // Get() answers null from now on (the application is going away).
    void StopServing();
    IAppShell(const IAppShell&) = delete;
    IAppShell& operator=(const IAppShell&) = delete;
};
