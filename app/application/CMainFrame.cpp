/*
 * Runs the main window: menus, tool bars, floating panels, progress reports, and their switching
 * to the kind of the active document window. WM_CREATE builds these parts in a fixed order, since
 * later steps look up what earlier ones made. Afterwards messages drive everything: an activated
 * child is asked for its kind, and menus, status panes and panels follow from the answer. Progress
 * arrives as numbered codes, and while a status level is open the window refuses to close. Closing
 * saves the panel and bar states first; DestroyWindow then takes down the helpers before the
 * window itself.
 */
#include "app/application/CMainFrame.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QToolBar>

#include "app/application/CPixmarque.h"
#include "editing/tools/TabletPressure.h"
#include "app/CSplashWnd.h"
#include "app/CStatusDlg.h"
#include "app/CTTFrame.h"
#include "app/Resources.h"
#include "app/StringTable.h"
#include "core/AppServices.h"
#include "core/LDocument.h"
#include "core/StatusViewer.h"
#include "platform/CKeyboardShortcutsDlg.h"
#include "platform/CToolBarKit.h"
#include "platform/CToolbarCustomizeDlg.h"
#include "platform/CUserToolsDlg.h"
#include "platform/CWindowsListDlg.h"

namespace {
// Describes one floating panel. A minimum of -1 means that none is set, and hasSize marks the
// panels whose size is kept in the profile.
struct SPanelDef
{
    const char* caption;
    UINT panelId;
    UINT templateId;
    bool resizable;
    int minWidth, minHeight;
    const char* prefix; // profile value prefix
    bool hasSize;
};

// The row number doubles as the Panel value and as the index into m_panels, so the order must
// match the enum.
const SPanelDef kPanelDefs[CMainFrame::kPanelCount] = {
    {"Palette", 1001, IDD_PANEL_PALETTE, true, 70, 80, "PalettePanel", true},
    {"Info", 1002, IDD_PANEL_INFO, false, -1, -1, "ColorInfoPanel", false},
    {"Brushes", 1003, IDD_PANEL_BRUSHES, true, -1, -1, "BrushesPanel", true},
    {"Tool Options", 1006, IDD_PANEL_TOOLOPTIONS, false, -1, -1, "ToolOptionsPanel", false},
};

constexpr UINT kStatusBarId = 32880;
constexpr UINT kFocusTimer = 38;
// With ten user toolbars the ids run from 59432 to 59441.
constexpr UINT kFirstUserToolbarId = 59432;
constexpr int kUserToolbarCount = 10;
constexpr const char* kKitSection = "Settings";

// Packs x into the low and y into the high 16 bits. Negative coordinates, as on a screen left of
// the primary one, survive: -5 becomes 0xFFFB, and OnToolbarContextMenu reads it back through
// int16_t as -5.
LPARAM PackPoint(const QPoint& p) { return LPARAM(uint16_t(p.x())) | (LPARAM(uint16_t(p.y())) << 16); }

// An empty stand-in template for a slot without its panel class: never in
// place of a template the panel registered (the panels register their own
// when they are made).
void RegisterStandInTemplate(UINT templateId)
{
    if (!FindDialogTemplate(templateId))
        RegisterDialogTemplate({templateId, "", 80, 40, {}});
}
} // namespace

// Range entries hand the command id to one shared handler, which works out the slot from it. Most
// toggles have a second entry that sets their enabled and checked state.
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_MESSAGE(WM_CREATE, OnCreateFrame)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_ACTIVATEAPP()
ON_MESSAGE(kMsgProgress, OnProgressMessage)
ON_MESSAGE(kMsgProgressState, OnProgressState)
ON_MESSAGE(kMsgChildActivated, OnChildActivated)
ON_MESSAGE(kMsgFrameQuery, OnFrameQuery)
ON_MESSAGE(kMsgPanelClosed, OnPanelClosed)
ON_MESSAGE(kMsgImageAcquired, OnImageAcquired)
ON_MESSAGE(kMsgDDEExecute, OnDDEExecute)
ON_MESSAGE(kMsgToolbarPopupMenu, OnToolbarContextMenu)
ON_COMMAND_RANGE(ID_USER_TOOLBAR_FIRST, ID_USER_TOOLBAR_LAST, OnToggleUserToolbar)
ON_UPDATE_COMMAND_UI_RANGE(ID_USER_TOOLBAR_FIRST, ID_USER_TOOLBAR_LAST, OnUpdateToggleUserToolbar)
ON_COMMAND(ID_VIEW_CUSTOMIZE, OnViewCustomize)
ON_COMMAND_RANGE(ID_USER_TOOL_FIRST, ID_USER_TOOL_LAST, OnUserTool)
ON_UPDATE_COMMAND_UI_RANGE(ID_USER_TOOL_FIRST, ID_USER_TOOL_LAST, OnUpdateUserTool)
ON_COMMAND(ID_KEYBOARD_SHORTCUTS, OnKeyboardShortcuts)
ON_COMMAND(ID_WINDOWS_LIST, OnWindowsList)
ON_COMMAND(ID_PALETTE_PANEL, OnTogglePalette)
ON_COMMAND(ID_INFO_PANEL, OnToggleInfo)
ON_COMMAND(ID_BRUSHES_PANEL, OnToggleBrushes)
ON_COMMAND(ID_TOOLOPTIONS_PANEL, OnToggleToolOptions)
ON_UPDATE_COMMAND_UI(ID_PALETTE_PANEL, OnUpdatePalette)
ON_UPDATE_COMMAND_UI(ID_INFO_PANEL, OnUpdateInfo)
ON_UPDATE_COMMAND_UI(ID_BRUSHES_PANEL, OnUpdateBrushes)
ON_UPDATE_COMMAND_UI(ID_TOOLOPTIONS_PANEL, OnUpdateToolOptions)
ON_COMMAND(ID_HELP_ABOUT, OnAppAbout)
ON_COMMAND(ID_ABOUT_PRODUCTS, OnAboutProducts)
ON_COMMAND(ID_IGNORED_1, OnIgnoredCommand)
ON_COMMAND(ID_IGNORED_2, OnIgnoredCommand)
ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTile)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateWindowArrange)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateWindowArrange)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, OnUpdateFileClose)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    DestroyStatusDialog();
    // m_floatingPanels points to these same frames and does not own them, so they are deleted here
    // only.
    for (SPanel& p : m_panels) {
        delete p.frame;
        p.frame = nullptr;
    }
}

// Builds the window's parts. An answer of -1 makes the creation fail, as usual for WM_CREATE.
LRESULT CMainFrame::OnCreateFrame(WPARAM, LPARAM)
{
    // Must come before CreatePanels, which registers an empty template wherever it finds none.
    RegisterAppDialogTemplates();
    // The pen tablet's pressure reaches the brush (nothing without a tablet).
    FollowTabletPressure(true);
    CFrameWnd::SetCommandIconProvider(&CommandIcon);
    SetStatusBarId(kStatusBarId);
    SetIndicators({});
    // The menu comes before the bars: LabelToolBarButtons takes a button with empty text as one
    // that has no menu item.
    if (!LoadMenuBar(kMainMenu))
        return -1;
    const struct
    {
        UINT id;
        const char* name;
        const UINT* ids;
        int count;
        Qt::ToolBarArea area;
    } bars[] = {
        {ID_VIEW_STANDARD, "Standard", kStandardBar, kStandardBarCount, Qt::TopToolBarArea},
        {ID_VIEW_TOOLS, "Tools", kToolsBar, kToolsBarCount, Qt::LeftToolBarArea},
        {ID_VIEW_OPERATIONS, "Operations", kOperationsBar, kOperationsBarCount, Qt::TopToolBarArea},
        // After the Operations bar: below the Tools bar its last button went
        // behind the overflow at the default window size.
        {ID_VIEW_METRICS, "Metrics", kMetricsBar, kMetricsBarCount, Qt::TopToolBarArea},
    };
    for (const auto& b : bars) {
        QToolBar* bar = CreateToolBar(b.id, b.name, b.ids, b.count, int(b.area));
        if (!bar)
            return -1;
        LabelToolBarButtons(bar);
    }
    // No document window is open yet; kind 0 hides the menus that belong to a window kind.
    ShowWindowMenus(0);
    if (QMainWindow* w = MainWindow())
        w->resize(900, 640);
    // The kit comes first and the saved state after it, because LoadBarState does nothing without
    // a kit.
    CreateToolBarKit();
    LoadBarState();
    CreatePanels();
    CreateStatusDialog(this);
    return 0;
}

// Keeps a grip of the panel within reach. With a work area from 0,0 to 1920,1040 a saved 2000,1100
// becomes 1870,990, and a y of -40 becomes -10. The lower limit for y is applied last, so it wins
// in a very low work area.
CPoint CMainFrame::ClampPanelPosition(int x, int y, const CRect& work)
{
    x = std::min(x, work.right - 50);
    y = std::min(y, work.bottom - 50);
    y = std::max(y, work.top - 10);
    return {x, y};
}

void CMainFrame::CreatePanels()
{
    CWinApp* app = CWinApp::Current();
    for (int i = 0; i < kPanelCount; ++i) {
        const SPanelDef& d = kPanelDefs[i];
        auto* frame = new CTTFrame;
        CDialog* content = nullptr;
        // A factory may be absent or may answer null for a slot; the panel then gets a plain
        // CPanelDialog on its template.
        if (auto* pixmarque = CPixmarque::Get(); pixmarque && pixmarque->m_windowFactories.createPanel)
            content = pixmarque->m_windowFactories.createPanel(i);
        if (!content)
            RegisterStandInTemplate(d.templateId);
        frame->m_panel = content ? content : new CPanelDialog(d.templateId);
        frame->m_panelTemplateId = d.templateId;
        frame->m_panelId = d.panelId;
        // The frame is listed before Create and taken off again if that fails, so OnFrameQuery
        // cannot hand out a deleted frame.
        m_floatingPanels.push_back({frame, 0});
        if (!frame->Create(d.caption, 0, CRect{}, this)) {
            delete frame;
            m_floatingPanels.pop_back();
            continue;
        }
        // Set only after success. The slot of a failed panel stays null, which is why the other
        // methods test the frame before using it.
        m_panels[i].frame = frame;
        if (d.resizable) {
            frame->m_resizable = true;
            // Only a positive minimum is taken over; rows with -1 keep the frame's own limits.
            if (d.minWidth > 0) {
                frame->m_minTrackWidth = d.minWidth;
                frame->m_minTrackHeight = d.minHeight;
            }
            frame->ApplyTrackLimits();
        }
        CRect fr = frame->GetWindowRect();
        QWidget* mw = GetSafeHwnd();
        QPoint origin = mw ? mw->mapToGlobal(QPoint(0, 0)) : QPoint();
        CRect m{origin.x(), origin.y(), origin.x() + (mw ? mw->width() : 0), origin.y() + (mw ? mw->height() : 0)};
        std::string p = d.prefix;
        // Without a saved position the panel starts twice its width left of the main window's
        // right edge: with the edge at 900 and a width of 200 that is x = 500.
        int x = app ? app->GetProfileInt("General", p + "PosX", m.right - 2 * fr.Width()) : m.right - 2 * fr.Width();
        // The default height is one panel height plus 54 below the window's top, so a 150 high
        // panel starts 204 below it.
        int y = app ? app->GetProfileInt("General", p + "PosY", m.top + fr.Height() + 54) : m.top + fr.Height() + 54;
        // The saved point may lie on a screen that is no longer connected; then screenAt gives
        // null and the primary screen is used.
        QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        QRect wa = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // The edges are computed from the width and height because QRect::right and bottom are one
        // less than left + width and top + height.
        CPoint pos = ClampPanelPosition(x, y, CRect{wa.left(), wa.top(), wa.left() + wa.width(), wa.top() + wa.height()});
        int sx = 0, sy = 0;
        if (d.hasSize && app) {
            sx = app->GetProfileInt("General", p + "SizeX", 0);
            sy = app->GetProfileInt("General", p + "SizeY", 0);
        }
        // A saved size counts only if both parts are at least 1. The default of 0 keeps the
        // created size and just moves the panel.
        if (sx >= 1 && sy >= 1)
            frame->MoveWindow(CRect{pos.x, pos.y, pos.x + sx, pos.y + sy});
        else if (frame->GetSafeHwnd())
            frame->GetSafeHwnd()->move(pos.x, pos.y);
        // State 1 means that the user wants the panel shown; UpdatePanelForChild reads it at each
        // activation.
        m_panels[i].state = app ? app->GetProfileInt("General", p + "State", 0) : 0;
        // The brushes panel comes back expanded or collapsed as it was left.
        if (auto* pixmarque = CPixmarque::Get(); i == kBrushes && app && pixmarque &&
                                                 pixmarque->m_windowFactories.panelExpanded &&
                                                 pixmarque->m_windowFactories.expandPanel) {
            // A negative answer means that the panel has no expanded state to restore. Both values
            // are compared as yes or no, so the panel is toggled only when they differ.
            const int current = pixmarque->m_windowFactories.panelExpanded(frame->m_panel);
            if (current >= 0) {
                const int wanted = app->GetProfileInt("General", p + "Expanded", current);
                if ((wanted != 0) != (current != 0))
                    pixmarque->m_windowFactories.expandPanel(frame->m_panel, wanted != 0);
            }
        }
        // Each panel starts hidden, whatever its state; it appears once a glyph or image window
        // becomes active.
        frame->ShowWindow(SW_HIDE);
    }
}

// Writes the values that CreatePanels reads, under keys made of prefix and name, such as
// "PalettePanelPosX". It needs the frames alive, so it runs before DestroyWindow.
void CMainFrame::SavePanelStates()
{
    CWinApp* app = CWinApp::Current();
    if (!app)
        return;
    for (int i = 0; i < kPanelCount; ++i) {
        CTTFrame* frame = m_panels[i].frame;
        if (!frame)
            continue;
        const SPanelDef& d = kPanelDefs[i];
        std::string p = d.prefix;
        CRect r = frame->GetWindowRect();
        app->WriteProfileInt("General", p + "PosX", r.left);
        app->WriteProfileInt("General", p + "PosY", r.top);
        if (d.hasSize) {
            app->WriteProfileInt("General", p + "SizeX", r.Width());
            app->WriteProfileInt("General", p + "SizeY", r.Height());
        }
        app->WriteProfileInt("General", p + "State", m_panels[i].state);
        // A negative answer writes nothing and leaves the stored value as it was.
        if (auto* pixmarque = CPixmarque::Get(); i == kBrushes && pixmarque && pixmarque->m_windowFactories.panelExpanded)
            if (const int expanded = pixmarque->m_windowFactories.panelExpanded(frame->m_panel); expanded >= 0)
                app->WriteProfileInt("General", p + "Expanded", expanded);
    }
}

void CMainFrame::OnClose()
{
    // No closing in the middle of an operation that reports progress.
    if (StatusLevelCount > 0) {
        // The running operation sees this flag, whose address was given to its status level, and
        // can stop. The window stays open and has to be closed again afterwards.
        ProgressCancelFlag = 1;
        return;
    }
    // False means that the user backed out of saving, so the window stays open with nothing
    // changed.
    if (!LDocument::AskSaveAllDocuments(true, 0))
        return;
    // Both states are read from live windows and bars, so they are saved after the last chance to
    // cancel and before the destruction.
    SavePanelStates();
    SaveBarState();
    DestroyWindow();
    QApplication::quit();
}

void CMainFrame::CreateToolBarKit()
{
    m_kit = std::make_unique<CToolBarKit>(this);
    m_kit->SetStatusBarId(kStatusBarId);
    // The ids are reserved before LoadBarState runs, which may bring user toolbars back.
    m_kit->ReserveUserToolbars(kFirstUserToolbarId, kUserToolbarCount);
    m_kit->LoadUserImages(UserImagesPath());
    m_kit->AddToolbar("Standard Bar", ID_VIEW_STANDARD);
    m_kit->AddToolbar("Tools Bar", ID_VIEW_TOOLS);
    m_kit->AddToolbar("Operations Bar", ID_VIEW_OPERATIONS);
    m_kit->AddToolbar("Metrics Bar", ID_VIEW_METRICS);
    m_kit->SetUserCategory("User");
    m_kit->EnableUserToolbars(true);

    // View > Toolbars lists the user toolbars after the four bars.
    QAction* last = FindAction(ID_VIEW_OPERATIONS);
    // The menu is found through its Operations entry, whose parent it is. Without that entry the
    // kit still works, but the menu lists no user toolbars.
    if (auto* menu = last ? qobject_cast<QMenu*>(last->parent()) : nullptr) {
        m_viewToolbarsMenu = menu;
        QList<QAction*> actions = menu->actions();
        qsizetype at = actions.indexOf(last);
        // A null action makes insertAction append, which covers Operations being the last entry.
        // Each new entry goes in front of the same action, so the ids stay in ascending order.
        QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
        for (UINT id = ID_USER_TOOLBAR_FIRST; id <= ID_USER_TOOLBAR_LAST; ++id) {
            QAction* a = MakeAction(id, QStringLiteral("user toolbar"), menu);
            // Entries start hidden; FillUserToolbarEntries brings them up to date each time the
            // menu opens.
            a->setVisible(false);
            menu->insertAction(before, a);
        }
        QObject::connect(menu, &QMenu::aboutToShow, Context(), [this]() {
            m_kit->FillUserToolbarEntries(m_viewToolbarsMenu, ID_USER_TOOLBAR_FIRST);
        });
    }
    SetUpTearOffMenus();
    SetUpUserTools();
    SetUpRecentFiles();
    if (CPixmarque* app = CPixmarque::Get())
        app->RegisterContextMenus(m_kit->ContextMenus());
    if (QMainWindow* w = MainWindow()) {
        std::vector<QMenu*> menus = BuildMenus(kToolbarContextMenu, w);
        if (!menus.empty())
            m_toolbarMenu = menus.front();
        // The recent files and the user tools change while the program
        // runs: they are not in the shortcut table, so they show only now.
        if (QAction* placeholder = m_userToolsMenu ? FindAction(m_kit->UserTools().Placeholder()) : nullptr)
            placeholder->setVisible(false);
        if (QAction* first = FindAction(ID_FILE_MRU_FILE1))
            first->setVisible(false);
        // Hiding comes before this call and filling after it; swapped, the changing entries would
        // end up in the shortcut table.
        m_kit->Shortcuts().Bind(w->menuBar());
        UpdateRecentFilesMenu();
        m_kit->UserTools().FillMenu(m_userToolsMenu);
        // A right click on the bars' area or on the empty MDI area asks for the bars' menu.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(w, &QWidget::customContextMenuRequested, Context(), [this, w](const QPoint& p) {
            SendMessage(kMsgToolbarPopupMenu, reinterpret_cast<WPARAM>(w), PackPoint(w->mapToGlobal(p)));
        });
        if (QMdiArea* area = MDIClient()) {
            area->setContextMenuPolicy(Qt::CustomContextMenu);
            // A scroll area such as QMdiArea reports the point in viewport coordinates, so the
            // viewport has to map it, not the area.
            QObject::connect(area, &QWidget::customContextMenuRequested, Context(), [this, area](const QPoint& p) {
                SendMessage(kMsgToolbarPopupMenu, reinterpret_cast<WPARAM>(area),
                            PackPoint(area->viewport()->mapToGlobal(p)));
            });
        }
    }
}

namespace {
// The popup of the menu bar at a path of popup texts ("&File/&New").
QMenu* FindPopup(QMenuBar* bar, const std::string& path)
{
    if (!bar)
        return nullptr;
    QList<QAction*> actions = bar->actions();
    QMenu* found = nullptr;
    size_t pos = 0;
    // Takes one part of the path per turn. For "&File/&New" the slash is at 5, so the first turn
    // finds "&File", the second starts at 6 and finds "&New", which is the last part and is
    // returned. Texts must match exactly, ampersands included, and a part that is not found gives
    // null.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        QString part = QString::fromStdString(path.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        found = nullptr;
        for (QAction* a : actions)
            if (a->menu() && a->text() == part) {
                found = a->menu();
                break;
            }
        if (!found || end == std::string::npos)
            return found;
        actions = found->actions();
        pos = end + 1;
    }
    return found;
}
} // namespace

void CMainFrame::SetUpTearOffMenus()
{
    CPixmarque* app = CPixmarque::Get();
    QMainWindow* w = MainWindow();
    if (!app || !w || !m_kit)
        return;
    // The id range comes from the application's kit setup. The kit may still be disabled
    // afterwards, and then the menus get no tear-off ids.
    m_kit->EnableTearOffMenus(app->KitSetup().tearOffFirst, app->KitSetup().tearOffLast);
    if (!m_kit->TearOffEnabled())
        return;
    for (int i = 0; i < kTearOffMenuCount; ++i)
        m_kit->SetMenuTearOffId(FindPopup(w->menuBar(), kTearOffMenus[i].path), kTearOffMenus[i].id);
}

void CMainFrame::SetUpUserTools()
{
    CPixmarque* app = CPixmarque::Get();
    if (!app || !m_kit)
        return;
    const CPixmarque::SKitSetup& setup = app->KitSetup();
    CUserToolsManager& tools = m_kit->UserTools();
    // Enabling comes first, because the placeholder and the command range used below are read back
    // from the manager.
    tools.Enable(setup.toolsPlaceholder, setup.toolFirst, setup.toolLast);
    QAction* placeholder = tools.IsEnabled() ? FindAction(tools.Placeholder()) : nullptr;
    auto* menu = placeholder ? qobject_cast<QMenu*>(placeholder->parent()) : nullptr;
    // Without a placeholder in a menu m_userToolsMenu stays as it was, and no entries are made for
    // the tools.
    if (!menu)
        return;
    m_userToolsMenu = menu;
    // The tools' entries stand where the placeholder stands.
    for (UINT id = tools.FirstCommand(); id <= tools.LastCommand(); ++id) {
        QAction* a = MakeAction(id, QStringLiteral("user tool"), menu);
        // One hidden entry is made per possible command; filling the menu later only has to set up
        // those in use.
        a->setVisible(false);
        menu->insertAction(placeholder, a);
    }
    // One function serves both triggers: the menu being opened and the tools being changed. It may
    // run at any later time, so it tests its members again.
    auto fill = [this]() {
        if (m_kit && m_userToolsMenu)
            m_kit->UserTools().FillMenu(m_userToolsMenu);
    };
    QObject::connect(menu, &QMenu::aboutToShow, Context(), fill);
    m_kit->SetUserToolsChangedHandler(fill);
}

void CMainFrame::SetUpRecentFiles()
{
    // The menu itself holds only the first recent-file entry; the others are made here.
    QAction* first = FindAction(ID_FILE_MRU_FILE1);
    auto* menu = first ? qobject_cast<QMenu*>(first->parent()) : nullptr;
    if (!menu)
        return;
    m_recentFilesMenu = menu;
    QList<QAction*> actions = menu->actions();
    qsizetype at = actions.indexOf(first);
    // As for the user toolbars, a null action means append, and inserting before one fixed action
    // keeps the entries in ascending order.
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    for (UINT id = ID_FILE_MRU_FILE1 + 1; id <= ID_FILE_MRU_LAST; ++id) {
        QAction* a = MakeAction(id, QStringLiteral("recent file"), menu);
        a->setVisible(false);
        menu->insertAction(before, a);
    }
    // Refreshed at each opening, so files opened since the last time are listed.
    QObject::connect(menu, &QMenu::aboutToShow, Context(), [this]() { UpdateRecentFilesMenu(); });
}

void CMainFrame::UpdateRecentFilesMenu()
{
    if (CPixmarque* app = CPixmarque::Get())
        app->m_recentFileList.UpdateMenu(m_recentFilesMenu, "Recent File");
}

void CMainFrame::OnUserTool(UINT id)
{
    // The command range covers more ids than there may be tools; an id without a tool is ignored.
    if (!m_kit || !m_kit->UserTools().FindTool(id))
        return;
    std::string error;
    // Run fills in the error text that is shown when it fails.
    if (!m_kit->UserTools().Run(id, &error))
        ShowMessageBox(0, error, kStrCaption, kMbOk | kMbIconStop);
}

void CMainFrame::OnUpdateUserTool(CCmdUI* ui)
{
    // Ids of the range that have no tool are greyed.
    ui->Enable(m_kit && m_kit->UserTools().FindTool(ui->m_nID) != nullptr);
}

bool CMainFrame::EditUserTools()
{
    if (!m_kit || !m_kit->UserTools().IsEnabled())
        return false;
    CUserToolsDlg dlg(m_kit->UserTools(), this);
    if (dlg.DoModal() != IDOK)
        return false;
    // Calls the handler set in SetUpUserTools, which refills the menu. Saving and flushing follow
    // at once, so the edited tools do not depend on an orderly close.
    m_kit->UserToolsChanged();
    SaveBarState();
    if (CWinApp* app = CWinApp::Current())
        app->FlushProfile();
    return true;
}

std::filesystem::path CMainFrame::UserImagesPath()
{
    std::filesystem::path folder = CPixmarque::InstalledDataFolder();
    std::error_code ec;
    // Both spellings are tried, since on a case-sensitive file system they are different folders.
    for (const char* sub : {"data", "Data"}) {
        std::filesystem::path candidate = folder / sub / "UserImages.bmp";
        // With the error code argument an unreadable folder counts as not found instead of
        // throwing.
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    // The fallback names a file that need not exist, so callers get a usable path in any case.
    return folder / "data" / "UserImages.bmp";
}

// Writes through the kit into the section that LoadBarState reads. Without a kit or a settings
// store both do nothing.
void CMainFrame::SaveBarState()
{
    CWinApp* app = CWinApp::Current();
    if (m_kit && app && app->GetSettingsStore())
        m_kit->SaveState(*app->GetSettingsStore(), kKitSection);
}

void CMainFrame::LoadBarState()
{
    CWinApp* app = CWinApp::Current();
    if (m_kit && app && app->GetSettingsStore())
        m_kit->LoadState(*app->GetSettingsStore(), kKitSection);
}

bool CMainFrame::DestroyWindow()
{
    // The scanner link goes first, while its parent window still exists.
    if (CPixmarque* app = CPixmarque::Get())
        app->m_twain.Shutdown();
    // Undoes the call made in OnCreateFrame.
    FollowTabletPressure(false);
    // The customize dialog works on *m_kit, so it is closed before the kit shuts down, and the kit
    // before the base class destroys the window with its bars.
    if (m_customize && m_customize->IsWindow())
        m_customize->DestroyWindow();
    if (m_kit)
        m_kit->Shutdown();
    return CMDIFrameWnd::DestroyWindow();
}

// The object stays in m_customize after its window is closed, so only one with a live window
// counts as open.
CToolbarCustomizeDlg* CMainFrame::CustomizeDialog() const
{
    return m_customize && m_customize->IsWindow() ? m_customize.get() : nullptr;
}

void CMainFrame::PrepareToolbarContextMenu()
{
    if (m_kit)
        m_kit->FillUserToolbarEntries(m_toolbarMenu, ID_USER_TOOLBAR_FIRST);
    // Runs after the entries are filled, so that their enabled and checked states are right when
    // the menu appears.
    UpdateCmdUI();
}

LRESULT CMainFrame::OnToolbarContextMenu(WPARAM, LPARAM point)
{
    if (!m_toolbarMenu)
        return 0;
    PrepareToolbarContextMenu();
    // The int16_t casts restore the sign that PackPoint folded into 16 bits.
    QPoint at(int16_t(point & 0xFFFF), int16_t((point >> 16) & 0xFFFF));
    m_toolbarMenu->popup(at);
    return 0;
}

void CMainFrame::OnToggleUserToolbar(UINT id)
{
    // The slot number is the distance from the first id, so ID_USER_TOOLBAR_FIRST itself is
    // toolbar 0.
    if (m_kit)
        m_kit->ToggleUserToolbar(int(id - ID_USER_TOOLBAR_FIRST));
}

void CMainFrame::OnUpdateToggleUserToolbar(CCmdUI* ui)
{
    QToolBar* bar = m_kit ? m_kit->GetUserToolbar(int(ui->m_nID - ID_USER_TOOLBAR_FIRST)) : nullptr;
    ui->Enable(bar != nullptr);
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // main window is not shown.
    ui->SetCheck(bar && !bar->isHidden() ? 1 : 0);
}

void CMainFrame::OnViewCustomize()
{
    if (!m_kit)
        return;
    // One customize dialog at a time: a second command raises the open one.
    if (CToolbarCustomizeDlg* open = CustomizeDialog()) {
        open->GetSafeHwnd()->raise();
        return;
    }
    // The dialog is modeless and has to outlive this call, so the member owns it. The assignment
    // also frees the object of an earlier, closed dialog.
    m_customize = std::make_unique<CToolbarCustomizeDlg>(*m_kit);
    // Changes take effect while the dialog is open, so they are saved when it closes.
    m_customize->SetClosedHandler([this]() {
        SaveBarState();
        if (CWinApp* app = CWinApp::Current())
            app->FlushProfile();
    });
    if (!m_customize->Create(this)) {
        // Drops the object of a failed Create, so no half-made dialog is kept.
        m_customize.reset();
        return;
    }
    m_customize->ShowWindow(SW_SHOWNORMAL);
}

void CMainFrame::OnKeyboardShortcuts()
{
    if (!m_kit)
        return;
    CKeyboardShortcutsDlg dlg(m_kit->Shortcuts(), this);
    dlg.DoModal();
    // The dialog's answer is not looked at; the state is saved however it was closed.
    SaveBarState();
    if (CWinApp* app = CWinApp::Current())
        app->FlushProfile();
}

void CMainFrame::OnWindowsList()
{
    CWindowsListDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnSize(UINT type, int, int)
{
    if (type == SIZE_MAXIMIZED)
        m_nShowCmd = SW_SHOWMAXIMIZED;
}

void CMainFrame::OnActivateApp(bool active)
{
    if (!active) {
        // Remembers the focus on the way out. If nothing had it, the return starts no restoring.
        m_focusOnDeactivate = QApplication::focusWidget();
    } else if (m_focusOnDeactivate) {
        m_restoreActive = true;
        m_restoreCounter = 0;
        // Starts the count afresh; OnTimer then tries at every tick.
        SetTimer(kFocusTimer, 100);
    }
}

void CMainFrame::OnTimer(UINT id)
{
    if (id != kFocusTimer || !m_restoreActive)
        return;
    // Counts 0 to 10 give eleven tries at 100 ms, a little over a second in all; the twelfth tick
    // stops the timer. Repeating helps when something else takes the focus while the window is
    // being activated.
    if (m_restoreCounter <= 10) {
        // Not into a window that is no longer the active one: a file opened
        // meanwhile (handed over, dropped) keeps the activation.
        if (m_focusOnDeactivate && QApplication::focusWidget() != m_focusOnDeactivate &&
            KeepsActiveChild(m_focusOnDeactivate))
            m_focusOnDeactivate->setFocus();
    } else {
        m_restoreActive = false;
        KillTimer(kFocusTimer);
    }
    ++m_restoreCounter;
}

// Codes: 1 sets the position, 2 the range, 3 and 4 switch the wait cursor on and off, 5 opens a
// status level and 6 closes it. Codes 2 and 5 carry a pointer that is read during the call, so
// they must be sent and not posted.
LRESULT CMainFrame::OnProgressMessage(WPARAM code, LPARAM param)
{
    PumpStatusMessages();
    switch (code) {
    case 1:
        // Without an open level there is nothing to show; the message is ignored and the answer is
        // 0, meaning not cancelled.
        if (StatusLevelCount <= 0)
            return 0;
        SetStatusPosition(int32_t(param));
        break;
    case 2: {
        if (StatusLevelCount <= 0)
            return 0;
        auto* range = reinterpret_cast<const SProgressRange*>(param);
        if (range)
            SetStatusRange(range->start, range->end);
        break;
    }
    case 3:
        // Qt stacks override cursors, so each code 3 needs its own code 4.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return 0;
    case 4:
        // Guards against a code 4 too many, when no override cursor is left.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return 0;
    case 5: {
        // Cleared before the level gets its address; a cancel left from an earlier operation would
        // stop the new one at once.
        ProgressCancelFlag = 0;
        OpenStatusLevel(&ProgressCancelFlag);
        auto* open = reinterpret_cast<const SProgressOpen*>(param);
        if (open) {
            // An id of -1 means that the text itself is given; otherwise the id names the string.
            if (open->id == -1)
                SetStatusText(open->text);
            else
                SetStatusTextId(open->id);
        }
        break;
    }
    case 6: CloseStatusLevel(); break;
    // An unknown code works as a poll: with a level open it just handles pending messages and
    // answers the cancel flag.
    default:
        if (StatusLevelCount <= 0)
            return 0;
        break;
    }
    // Pumped before the flag is read, so a click on Cancel made meanwhile already counts in this
    // answer.
    PumpStatusMessages();
    return StatusDialog ? *StatusDialog->m_cancel : 0;
}

LRESULT CMainFrame::OnProgressState(WPARAM state, LPARAM window)
{
    // The document windows are told first; then the bars are disabled for any state but 0.
    for (CMDIChildWnd* child : MDIChildren())
        child->SendMessage(kMsgProgressState, state, window);
    m_progressState = int(state);
    for (QToolBar* bar : ToolBars())
        bar->setEnabled(state == 0);
    // The user toolbars are asked from the kit by id, which may give null for one.
    if (m_kit)
        for (UINT id : m_kit->ExistingUserToolbars())
            if (QToolBar* bar = m_kit->GetBar(id))
                bar->setEnabled(state == 0);
    return 0;
}

void CMainFrame::OnMDIActivate(CMDIChildWnd* child)
{
    // wParam is 1 when no child is active; OnChildActivated takes that as the sign to clear
    // everything.
    SendMessage(kMsgChildActivated, child ? 0 : 1, reinterpret_cast<LPARAM>(child));
}

void CMainFrame::LabelToolBarButtons(QToolBar* bar)
{
    // Buttons without a menu item take the string table's "status\ntooltip" text.
    for (QAction* a : bar->actions()) {
        // A button that already has a text got it from its menu item and keeps it.
        if (a->isSeparator() || !a->text().isEmpty())
            continue;
        // The action's data holds the command id, which is also the id of its string.
        const std::string entry = LoadAppStringOrEmpty(int32_t(a->data().toUInt()));
        if (entry.empty())
            continue;
        // "Saves the font\nSave" gives the status text "Saves the font" and the tooltip "Save".
        // Without a line break the whole entry serves as both.
        const size_t cut = entry.find('\n');
        const QString status = QString::fromStdString(entry.substr(0, cut));
        const QString tip = cut == std::string::npos ? status : QString::fromStdString(entry.substr(cut + 1));
        a->setText(tip);
        a->setToolTip(tip);
        a->setStatusTip(status);
    }
}

// Shows or hides the top menus listed in kWindowMenus according to the window kind; other menus
// are left alone. They are matched by text, so table and menu bar must agree to the letter,
// ampersand included.
void CMainFrame::ShowWindowMenus(LRESULT kind)
{
    QMainWindow* w = MainWindow();
    if (!w)
        return;
    for (int i = 0; i < kWindowMenuCount; ++i) {
        const SWindowMenu& m = kWindowMenus[i];
        const bool shown = ((kind == kWndKindFontView || kind == kWndKindFontFrame) && m.font) ||
                           (kind == kWndKindGlyph && m.glyph) || (kind == kWndKindImage && m.image) ||
                           (kind == kWndKindProjectView && m.project);
        for (QAction* top : w->menuBar()->actions())
            if (top->menu() && top->text() == QString::fromUtf8(m.text))
                top->setVisible(shown);
    }
}

// Each pane's id is also the id of its first text; a string that is missing leaves the pane empty.
void CMainFrame::SetPanesForKind(LRESULT kind)
{
    auto blank = [](int id) { return LoadAppStringOrEmpty(id); };
    if (kind == kWndKindFontView || kind == kWndKindFontFrame)
        SetIndicators({{22023, blank(22023)}, {22022, blank(22022)}, {22036, blank(22036)}});
    else if (kind == kWndKindGlyph || kind == kWndKindImage)
        SetIndicators({{35002, blank(35002)}, {35003, blank(35003)}});
    else
        SetIndicators({});
}

void CMainFrame::UpdatePanelForChild(Panel p, LRESULT kind)
{
    CTTFrame* frame = m_panels[p].frame;
    if (!frame)
        return;
    // Hiding here leaves the state alone, so a panel that was on returns with the next glyph or
    // image window.
    bool show = m_panels[p].state == 1 && (kind == kWndKindGlyph || kind == kWndKindImage);
    frame->ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
}

void CMainFrame::NotifyChildActivated(CWnd* child)
{
    // The callback is optional. It gets null when no document window is active, so listeners can
    // let go of the last one.
    if (auto* pixmarque = CPixmarque::Get(); pixmarque && pixmarque->m_windowFactories.childActivated)
        pixmarque->m_windowFactories.childActivated(child);
}

LRESULT CMainFrame::OnChildActivated(WPARAM noChild, LPARAM childParam)
{
    auto* child = reinterpret_cast<CWnd*>(childParam);
    // Either sign of no child is enough. The panels are hidden without changing their states, so
    // the next activation brings them back.
    if (noChild || !child) {
        for (SPanel& p : m_panels)
            if (p.frame)
                p.frame->ShowWindow(SW_HIDE);
        SetIndicators({});
        ShowWindowMenus(0);
        NotifyChildActivated(nullptr);
        return 0;
    }
    // The child names its own kind; menus, panes and panels below all follow from this one answer.
    LRESULT kind = child->SendMessage(kMsgWindowKind, 0, 0);
    SetPanesForKind(kind);
    ShowWindowMenus(kind);
    for (int i = 0; i < kPanelCount; ++i)
        UpdatePanelForChild(Panel(i), kind);
    NotifyChildActivated(child);
    return 0;
}

LRESULT CMainFrame::OnFrameQuery(WPARAM request, LPARAM index)
{
    switch (request) {
    case kQueryBringToTop:
        BringWindowToTop();
        return 0;
    case kQueryPanelCount: return LRESULT(m_floatingPanels.size());
    case kQueryPanelFrame:
        // An index outside the list answers 0, so a caller must be ready for null.
        if (index < 0 || size_t(index) >= m_floatingPanels.size())
            return 0;
        // Cast to CWnd before becoming a number: the receiver can turn it back only into that same
        // type, since a base class may lie at another address.
        return reinterpret_cast<LRESULT>(static_cast<CWnd*>(m_floatingPanels[size_t(index)].frame));
    default: return 0;
    }
}

// Records the new state of a panel that was closed on its own frame, so that the next activation
// and SavePanelStates follow it. An unknown id changes nothing.
LRESULT CMainFrame::OnPanelClosed(WPARAM panelId, LPARAM state)
{
    for (int i = 0; i < kPanelCount; ++i)
        if (kPanelDefs[i].panelId == panelId)
            m_panels[i].state = int(state);
    return 0;
}

LRESULT CMainFrame::OnImageAcquired(WPARAM, LPARAM image)
{
    if (CPixmarque* app = CPixmarque::Get())
        app->CreateImageImportDocument(reinterpret_cast<void*>(image));
    // The answer is -1 whether or not an application object took the image.
    return -1;
}

LRESULT CMainFrame::OnDDEExecute(WPARAM, LPARAM command)
{
    auto* text = reinterpret_cast<const char*>(command);
    if (!text)
        return 0;
    // Reads at most 520 bytes, so text without a terminator is not followed further.
    std::string cmd(text, strnlen(text, 520));
    // A command of 520 bytes or more is dropped whole, since it may have been cut; the longest
    // accepted has 519.
    if (cmd.size() >= 520)
        return 0;
    // A disabled main window, as during a modal dialog, ignores the command.
    if (IsWindowEnabled())
        if (CPixmarque* app = CPixmarque::Get())
            app->OnDDECommand(cmd);
    return 0;
}

// Asks the active window's kind afresh; the panel commands are enabled for the same two kinds that
// UpdatePanelForChild shows panels for.
bool CMainFrame::PanelCommandsEnabled()
{
    CMDIChildWnd* child = MDIGetActive();
    if (!child)
        return false;
    LRESULT kind = child->SendMessage(kMsgWindowKind, 0, 0);
    return kind == kWndKindGlyph || kind == kWndKindImage;
}

void CMainFrame::TogglePanel(Panel p)
{
    CTTFrame* frame = m_panels[p].frame;
    if (!frame)
        return;
    // Goes by what is on the screen, not by the stored state, and then sets the state to match, so
    // the choice lasts across activations and into the profile.
    if (frame->IsWindowVisible()) {
        frame->ShowWindow(SW_HIDE);
        m_panels[p].state = 0;
    } else {
        frame->ShowWindow(SW_SHOWNORMAL);
        m_panels[p].state = 1;
    }
}

void CMainFrame::UpdateTogglePanel(Panel p, CCmdUI* ui)
{
    ui->Enable(PanelCommandsEnabled());
    ui->SetCheck(m_panels[p].frame && m_panels[p].frame->IsWindowVisible() ? 1 : 0);
}

void CMainFrame::OnAppAbout() { CSplashWnd::ShowSplashScreen(this, false); }

void CMainFrame::OnAboutProducts() { CProductsWnd::Open(this); }

void CMainFrame::OnWindowCascade()
{
    if (MDIClient())
        MDIClient()->cascadeSubWindows();
}

void CMainFrame::OnWindowTile()
{
    if (MDIClient())
        MDIClient()->tileSubWindows();
}

// Cascade and Tile arrange the document windows: grey without one.
void CMainFrame::OnUpdateWindowArrange(CCmdUI* ui)
{
    ui->Enable(MDIClient() && !MDIClient()->subWindowList().isEmpty());
}

// Close for a window that does not close itself (a glyph window): the
// active window is asked to close.
void CMainFrame::OnFileClose()
{
    // Posted, not sent, so this command is finished before the window starts to close.
    if (CMDIChildWnd* child = MDIGetActive())
        child->PostMessage(WM_CLOSE, 0, 0);
}

void CMainFrame::OnUpdateFileClose(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

bool CMainFrame::TranslateEvent(QEvent* event)
{
    if (event->type() == QEvent::DragEnter) {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // Only drags that carry URLs are accepted; the event counts as handled either way and does
        // not reach the base class.
        if (e->mimeData() && e->mimeData()->hasUrls())
            e->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* e = static_cast<QDropEvent*>(event);
        std::vector<std::string> paths;
        // Only local files are taken; a dropped web link adds no path.
        if (e->mimeData())
            for (const QUrl& url : e->mimeData()->urls())
                if (url.isLocalFile())
                    paths.push_back(url.toLocalFile().toStdString());
        e->acceptProposedAction();
        OnDropFiles(paths);
        return true;
    }
    return CMDIFrameWnd::TranslateEvent(event);
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths)
{
    CPixmarque* app = CPixmarque::Get();
    if (!app)
        return;
    // The files are opened one after another in the order of the drop.
    for (const std::string& p : paths)
        app->OpenPath(p);
}
