#pragma once
// Plays the role of the toolbar kit's customisation services over a main
// frame: user toolbars (created, renamed, filled and deleted by the user),
// their pictures, the keyboard manager's shortcut table, and the saving and
// restoring of the bar state in the settings store.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QIcon>
#include <QKeySequence>
#include <QPointer>

#include "platform/CContextMenuManager.h"
#include "platform/CFrameWnd.h"
#include "platform/CUserTools.h"

class CSettingsStore;
class QMenu;
class QMenuBar;
class QObject;
class QToolBar;

// The kit's registered message that asks the frame for the toolbar context
// menu: wParam the window clicked, lParam the screen point (x low word, y high word).
constexpr UINT kMsgToolbarPopupMenu = 0xC0F0;

// One command of the menus, as the customisation lists show it.
struct SMenuCommand
{
    UINT id = 0;
    std::string text;     // without '&' and without the shortcut part
    std::string category; // the text of its top-level menu
};

// Every command of a menu bar, in menu order, each id once.
std::vector<SMenuCommand> CollectMenuCommands(QMenuBar* bar);

// The keyboard manager: one shortcut per menu command, applied to the
// command's menu action; the defaults are the shortcuts the menus came with.
class CKeyboardShortcuts
{
public:
    enum class Result { Ok, Used, Invalid, Unknown };

    // Takes the commands and default shortcuts of a menu bar.
    void Bind(QMenuBar* bar);
    const std::vector<SMenuCommand>& Commands() const { return mCommands; }
    bool HasCommand(UINT id) const { return mActions.count(id) != 0; }
    QKeySequence Get(UINT id) const;
    QKeySequence Default(UINT id) const;
    // The command that has this shortcut now (0 when none).
    UINT FindOwner(const QKeySequence& key) const;
    // Gives a command a shortcut (its first key combination only). A key that
    // another command has is refused (owner names that command).
    Result Assign(UINT id, const QKeySequence& key, UINT* owner = nullptr);
    void Remove(UINT id);
    void ResetAll();
    // The changes from the defaults as text ("id=key" lines, portable key
    // names, an empty key for a removed one), and its reader; a line that does
    // not parse or that would give a key to two commands is skipped.
    std::string Serialize() const;
    int Parse(const std::string& text);

private:
    void Apply(UINT id);

    std::vector<SMenuCommand> mCommands;
    std::map<UINT, QPointer<QAction>> mActions;
    std::map<UINT, QKeySequence> mDefaults;
    std::map<UINT, QKeySequence> mCurrent;
};

class CToolBarKit
{
public:
    static constexpr int kMaxUserImages = 1024;

    explicit CToolBarKit(CMDIFrameWnd* frame);
    ~CToolBarKit();
    CToolBarKit(const CToolBarKit&) = delete;
    CToolBarKit& operator=(const CToolBarKit&) = delete;

    CMDIFrameWnd* Frame() const { return mFrame; }
    // Stops the button updates (the frame's window is going).
    void Shutdown();

    // The toolbars the customisation dialog lists (name, bar id); each keeps
    // the dock area it has now as its home for a reset.
    void AddToolbar(const std::string& name, UINT barId);
    struct SListedBar
    {
        std::string name;
        UINT id;
        int homeArea;
    };
    const std::vector<SListedBar>& ListedToolbars() const { return mListed; }
    // The name the dialog shows for user toolbars' category ("User").
    void SetUserCategory(const std::string& name) { mUserCategory = name; }
    const std::string& UserCategory() const { return mUserCategory; }
    void EnableUserToolbars(bool on) { mUserEnabled = on; }
    bool UserToolbarsEnabled() const { return mUserEnabled; }

    // User toolbars: the ids firstId .. firstId + count - 1; user toolbar
    // number n has id firstId + n.
    void ReserveUserToolbars(UINT firstId, int count);
    int UserToolbarSlots() const { return int(mUser.size()); }
    UINT UserToolbarId(int number) const;
    int UserToolbarNumber(UINT id) const; // -1 when not a user toolbar id
    QToolBar* GetUserToolbar(int number) const;
    QToolBar* GetBar(UINT id) const; // a listed or a user toolbar
    std::vector<UINT> ExistingUserToolbars() const;
    // Creates a user toolbar in the first free slot, shown; 0 when the name
    // is blank or every slot is taken.
    UINT CreateUserToolbar(const std::string& name);
    bool DeleteUserToolbar(UINT id);
    bool RenameUserToolbar(UINT id, const std::string& name);
    std::string GetToolbarName(UINT id) const;
    // Shows a hidden user toolbar or hides a shown one; false when it does not exist.
    bool ToggleUserToolbar(int number);

    // Buttons of a toolbar: command ids (0 a separator) with a user image
    // index (-1: the command's own picture or its text). Only a user
    // toolbar's buttons can be changed.
    struct SButton
    {
        UINT command = 0;
        int image = -1;
    };
    std::vector<SButton> GetButtons(UINT barId) const;
    bool InsertButton(UINT barId, UINT command, int index = -1, int image = -1);
    bool RemoveButton(UINT barId, int index);
    bool SetButtonImage(UINT barId, int index, int image);
    // Empties a user toolbar, or shows a listed toolbar again at its home area.
    bool ResetToolbar(UINT barId);

    // The user images: a strip of square cells as high as the picture; a
    // missing or unreadable file gives none. Answers the number loaded.
    int LoadUserImages(const std::filesystem::path& file);
    const std::vector<QIcon>& UserImages() const { return mImages; }

    // Shows the entries of a menu whose command is a user-toolbar toggle
    // (firstCommand + number) for the user toolbars that exist, named after
    // them, and hides the others.
    void FillUserToolbarEntries(QMenu* menu, UINT firstCommand) const;

    // Enables, greys and checks the user toolbars' buttons through the
    // frame's command routing.
    void UpdateButtons();

    CKeyboardShortcuts& Shortcuts() { return mShortcuts; }

    // Tear-off menus: a popup given a tear-off id in first .. last can be
    // torn off into a window of its own. Torn-off windows are not kept
    // across runs.
    void EnableTearOffMenus(UINT firstId, UINT lastId);
    bool TearOffEnabled() const { return mTearOffFirst != 0; }
    // Marks a popup with its tear-off id; false (and no tear-off) when the
    // id is outside the enabled range.
    bool SetMenuTearOffId(QMenu* menu, UINT id);
    static UINT MenuTearOffId(const QMenu* menu);

    // The user tools (placeholder command and tool commands); saved and
    // restored with the rest of the state.
    CUserToolsManager& UserTools() { return mTools; }
    const CUserToolsManager& UserTools() const { return mTools; }
    // After the tools changed: the user toolbars' buttons are rebuilt and
    // the handler (the frame's menu refresh) runs.
    void SetUserToolsChangedHandler(std::function<void()> handler) { mToolsChanged = std::move(handler); }
    void UserToolsChanged();

    // The named context menus of the windows.
    CContextMenuManager& ContextMenus() { return mContextMenus; }

    // The bar state under a section: user toolbars, visibility of the listed
    // bars and the status bar, the dock layout, and the shortcuts. Values
    // that do not parse are ignored.
    void SaveState(CSettingsStore& store, const std::string& section) const;
    void LoadState(const CSettingsStore& store, const std::string& section);
    void SetStatusBarId(UINT id) { mStatusBarId = id; }

private:
    struct SUserBar
    {
        QPointer<QToolBar> bar;
        std::string name;
        std::vector<SButton> buttons;
    };
    SUserBar* FindUser(UINT id);
    const SUserBar* FindUser(UINT id) const;
    void Rebuild(UINT id);
    QToolBar* MakeBar(UINT id, const std::string& name);

    CMDIFrameWnd* mFrame;
    std::vector<SListedBar> mListed;
    std::string mUserCategory = "User";
    bool mUserEnabled = false;
    UINT mFirstUserId = 0;
    std::vector<SUserBar> mUser;
    std::vector<QIcon> mImages;
    CKeyboardShortcuts mShortcuts;
    CUserToolsManager mTools;
    CContextMenuManager mContextMenus;
    std::function<void()> mToolsChanged;
    UINT mTearOffFirst = 0;
    UINT mTearOffLast = 0;
    UINT mStatusBarId = 0;
    QPointer<QObject> mIdle; // lives while the user toolbars are updated
};
