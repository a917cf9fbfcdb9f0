#pragma once
// The program's one top-level window: the MDI frame with the menu bar, four
// toolbars, the status bar and the four floating panels, and the receiver
// of the program's application-wide messages.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QMenu>

#include "app/AppShell.h"
#include "platform/CDialog.h"
#include "platform/CFrameWnd.h"

class CTTFrame;
class CToolBarKit;
class CToolbarCustomizeDlg;
class QToolBar;

// A panel slot's dialog until the panel's own class arrives: an empty child dialog.
class CPanelDialog : public CDialog
{
public:
    explicit CPanelDialog(UINT templateId) : CDialog(templateId) {}
    void OnOK() override {}
    void OnCancel() override {}
};

struct SFloatingPanelEntry
{
    CTTFrame* frame = nullptr;
    int32_t value = 0;
};

class CMainFrame : public CMDIFrameWnd
{
public:
    // The panel slots, as the window libraries know them (IAppShell::Panel).
    enum Panel { kPalette, kInfo, kBrushes, kToolOptions, kPanelCount };

    CMainFrame();
    ~CMainFrame() override;

    // The main window is created by Create (CMDIFrameWnd) with WM_CREATE here.
    LRESULT OnCreateFrame(WPARAM, LPARAM);
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT id);
    void OnActivateApp(bool active);
    LRESULT OnProgressMessage(WPARAM code, LPARAM param);
    LRESULT OnProgressState(WPARAM state, LPARAM window);
    LRESULT OnChildActivated(WPARAM noChild, LPARAM child);
    void NotifyChildActivated(CWnd* child);
    LRESULT OnFrameQuery(WPARAM request, LPARAM index);
    LRESULT OnPanelClosed(WPARAM panelId, LPARAM state);
    LRESULT OnImageAcquired(WPARAM, LPARAM image);
    LRESULT OnDDEExecute(WPARAM, LPARAM command);
    LRESULT OnToolbarContextMenu(WPARAM window, LPARAM point);
    void OnToggleUserToolbar(UINT id);
    void OnUpdateToggleUserToolbar(CCmdUI* ui);
    void OnViewCustomize();
    void OnKeyboardShortcuts();
    void OnWindowsList();

    void OnMDIActivate(CMDIChildWnd* child) override;
    // Files dropped on the main window are opened in order.
    void OnDropFiles(const std::vector<std::string>& paths);

    void CreatePanels();
    void SavePanelStates();
    // The toolbar kit's state (user toolbars, bar visibility and layout,
    // shortcuts) in the settings store's section "Settings".
    void SaveBarState();
    void LoadBarState();
    bool DestroyWindow() override;
    // "UserImages.bmp" in the program's data folder.
    static std::filesystem::path UserImagesPath();
    static CPoint ClampPanelPosition(int x, int y, const CRect& workArea);

    int GetShowCommand() const { return m_nShowCmd; }
    int GetProgressState() const { return m_progressState; }
    CTTFrame* GetPanelFrame(Panel p) const { return m_panels[p].frame; }
    int GetPanelState(Panel p) const { return m_panels[p].state; }
    const std::vector<SFloatingPanelEntry>& FloatingPanels() const { return m_floatingPanels; }
    CToolBarKit* ToolBarKit() const { return m_kit.get(); }
    // The open customisation dialog (null when none is open).
    CToolbarCustomizeDlg* CustomizeDialog() const;
    // The bars' context menu as it was last prepared.
    QMenu* ToolbarContextMenu() const { return m_toolbarMenu; }
    void PrepareToolbarContextMenu();
    // Runs a user tool (a message when its program cannot be started).
    void OnUserTool(UINT id);
    void OnUpdateUserTool(CCmdUI* ui);
    // The menu that holds the user tools (the placeholder's popup).
    QMenu* UserToolsMenu() const { return m_userToolsMenu; }
    // Shows the recent files in the File menu as they are now.
    void UpdateRecentFilesMenu();
    // Opens the user tools dialog; true when the tools were changed.
    bool EditUserTools();

protected:
    bool TranslateEvent(QEvent* event) override;

private:
    struct SPanel
    {
        CTTFrame* frame = nullptr;
        int state = 0;
    };
    void TogglePanel(Panel p);
    void UpdateTogglePanel(Panel p, CCmdUI* ui);
    void UpdatePanelForChild(Panel p, LRESULT kind);
    bool PanelCommandsEnabled();
    void SetPanesForKind(LRESULT kind);
    void LabelToolBarButtons(QToolBar* bar);

public:
    // Shows the document windows' menus that serve a window kind (0: none).
    void ShowWindowMenus(LRESULT kind);

private:

    void OnTogglePalette() { TogglePanel(kPalette); }
    void OnToggleInfo() { TogglePanel(kInfo); }
    void OnToggleBrushes() { TogglePanel(kBrushes); }
    void OnToggleToolOptions() { TogglePanel(kToolOptions); }
    void OnUpdatePalette(CCmdUI* ui) { UpdateTogglePanel(kPalette, ui); }
    void OnUpdateInfo(CCmdUI* ui) { UpdateTogglePanel(kInfo, ui); }
    void OnUpdateBrushes(CCmdUI* ui) { UpdateTogglePanel(kBrushes, ui); }
    void OnUpdateToolOptions(CCmdUI* ui) { UpdateTogglePanel(kToolOptions, ui); }
    void OnAppAbout();
    void OnAboutProducts();
    void OnIgnoredCommand() {}
    void OnWindowCascade();
    void OnWindowTile();
    void OnUpdateWindowArrange(CCmdUI* ui);
    void OnFileClose();
    void OnUpdateFileClose(CCmdUI* ui);
    void CreateToolBarKit();
    void SetUpTearOffMenus();
    void SetUpUserTools();
    void SetUpRecentFiles();

    std::vector<SFloatingPanelEntry> m_floatingPanels;
    SPanel m_panels[kPanelCount];
    int m_nShowCmd = SW_SHOWNORMAL;
    int m_progressState = 0;
    QPointer<QWidget> m_focusOnDeactivate;
    bool m_restoreActive = false;
    int m_restoreCounter = 0;
    std::unique_ptr<CToolBarKit> m_kit;
    std::unique_ptr<CToolbarCustomizeDlg> m_customize;
    QPointer<QMenu> m_toolbarMenu;
    QPointer<QMenu> m_viewToolbarsMenu;
    QPointer<QMenu> m_userToolsMenu;
    QPointer<QMenu> m_recentFilesMenu;

    DECLARE_MESSAGE_MAP()
};
