// The toolbar kit: user toolbars and their buttons, the shortcut table, the
// saved bar state (also when damaged), the user images, and the two dialogs
// driven through their controls.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/AppServices.h"
#include "platform/CFrameWnd.h"
#include "platform/CKeyboardShortcutsDlg.h"
#include "platform/CSettingsStore.h"
#include "platform/CToolBarKit.h"
#include "platform/CToolbarCustomizeDlg.h"

// The shortcut path of a key press, as the window system takes it (exported by Qt GUI).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace {
// Qt allows one application object per process, so an existing QApplication is reused and
// otherwise one is made on the first call. It has to exist before any widget is created.
QApplication& KitApp()
{
    // Static because QApplication keeps a reference to argc and the argv pointers for its whole
    // life; plain locals would dangle after the return.
    static int argc = 1;
    static char arg0[] = "test_platform";
    static char* argv[] = {arg0, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    // Never deleted, so it outlives every fixture and is there for each later test in the process.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// kGrey and kNoHandler both end up disabled, but for different reasons: kGrey has a handler and is
// switched off by its update handler, while kNoHandler has no message map entry at all.
enum : UINT
{
    kOpen = 57601,
    kSave = 57603,
    kGrey = 40001,  // update handler disables it
    kNoHandler = 40002,
    kCount = 40003,
    kBar = 32876,
    kStatus = 32880,
};

// Each row holds the nesting depth, the command id and the text. Id 0 with a text opens a submenu,
// id 0 without one is a separator, and depth -1 ends the table. The five rows with an id are the
// five commands that the tests count, with kCount at index 3, so a new row changes those
// expectations.
const MENUITEMDEF kMenu[] = {
    {0, 0, "&File"},
    {1, kOpen, "&Open...\tCtrl+O"},
    {1, kSave, "&Save\tCtrl+S"},
    {1, 0, nullptr},
    {1, kGrey, "&Grey"},
    {0, 0, "&Tools"},
    {1, 0, "&More"},
    {2, kCount, "&Count && more"},
    {2, kNoHandler, "&Nothing"},
    {-1, 0, nullptr},
};
const UINT kBarIds[] = {kOpen, kSave, 0, kCount};

// The counters show that a menu entry, button or key really reached its handler through the
// message map.
class CKitFrame : public CMDIFrameWnd
{
public:
    int opened = 0, saved = 0, counted = 0;
    // Runs on WM_CREATE, inside Create(), so the menu, the status bar and the standard bar are
    // there before KitFixture builds a kit that refers to them.
    LRESULT OnCreateFrame(WPARAM, LPARAM)
    {
        SetStatusBarId(kStatus);
        SetIndicators({});
        LoadMenuBar(kMenu);
        CreateToolBar(kBar, "Standard", kBarIds, int(std::size(kBarIds)), int(Qt::TopToolBarArea));
        return 0;
    }
    void OnOpen() { ++opened; }
    void OnSave() { ++saved; }
    void OnCount() { ++counted; }
    // Empty but needed: with a handler present, kGrey can be disabled only through OnUpdateGrey.
    void OnGrey() {}
    void OnUpdateGrey(CCmdUI* ui) { ui->Enable(false); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKitFrame, CMDIFrameWnd)
ON_MESSAGE(WM_CREATE, OnCreateFrame)
ON_COMMAND(kOpen, OnOpen)
ON_COMMAND(kSave, OnSave)
ON_COMMAND(kCount, OnCount)
ON_COMMAND(kGrey, OnGrey)
ON_UPDATE_COMMAND_UI(kGrey, OnUpdateGrey)
END_MESSAGE_MAP()

// A frame with its kit, set up the way the main frame sets it up.
struct KitFixture
{
    // Constructed before the constructor body calls KitApp(), so the frame may create its widgets
    // only in Create(). It is declared ahead of the kit because the kit is given a pointer to it.
    CKitFrame frame;
    std::unique_ptr<CToolBarKit> kit;
    KitFixture()
    {
        KitApp();
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a constructor;
        // after a failure the set-up carries on.
        EXPECT_TRUE(frame.Create("Kit"));
        kit = std::make_unique<CToolBarKit>(&frame);
        kit->SetStatusBarId(kStatus);
        // Ten consecutive ids, 59432 to 59441, one for each user toolbar slot. Slot n has id 59432
        // + n, and 59442 is the first id outside the range.
        kit->ReserveUserToolbars(59432, 10);
        kit->AddToolbar("Standard Bar", kBar);
        kit->EnableUserToolbars(true);
        // The default keys come from the menu texts, for example Ctrl+O from "&Open...\tCtrl+O",
        // so the menu bar must be filled by now.
        kit->Shortcuts().Bind(frame.MainWindow()->menuBar());
    }
    ~KitFixture()
    {
        // The kit goes first, while the frame it points to still has its window. The events still
        // pending are then handled before the next test builds its own frame.
        kit.reset();
        frame.DestroyWindow();
        QApplication::processEvents();
    }
};

// Reduces the kit's own button records to their command ids, with 0 for a separator. BarCommands
// does the same for the visible toolbar, so a test can check the record and the widget separately.
std::vector<UINT> Commands(const std::vector<CToolBarKit::SButton>& buttons)
{
    std::vector<UINT> out;
    for (const auto& b : buttons)
        out.push_back(b.command);
    return out;
}

// Relies on each button's action carrying its command id in data(). A separator becomes 0 so that
// positions match those in the kit's list.
std::vector<UINT> BarCommands(QToolBar* bar)
{
    std::vector<UINT> out;
    for (QAction* a : bar->actions())
        out.push_back(a->isSeparator() ? 0 : a->data().toUInt());
    return out;
}

// Stands in for the message boxes: the text is kept and the preset answer comes back at once, so a
// dialog under test never waits for a user.
class RecordingServices : public IAppServices
{
public:
    std::vector<std::string> texts;
    int answer = kIdOk;
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        texts.push_back(text);
        return answer;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
};

// Installs the recorder for the life of the object. The services member must stay declared before
// previous, because the initializer of previous passes its address on; the destructor puts the old
// services back before the recorder is destroyed.
struct ServicesScope
{
    RecordingServices services;
    IAppServices* previous;
    ServicesScope() : previous(SetAppServices(&services)) {}
    ~ServicesScope() { SetAppServices(previous); }
};

// The process id in the directory name keeps test processes running at the same time from
// overwriting each other's files. Within one process the directory is shared, so tests need
// different file names.
std::filesystem::path KitTempPath(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("pm_kit_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}
} // namespace

TEST(ToolbarKit, MenuCommandsInMenuOrderWithoutMnemonics)
{
    KitFixture f;
    std::vector<SMenuCommand> cmds = CollectMenuCommands(f.frame.MainWindow()->menuBar());
    // Submenu titles and the separator are not counted. ASSERT stops the test here, before the
    // indexing below could run past the end.
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0].id, kOpen);
    EXPECT_EQ(cmds[0].text, "Open...");
    EXPECT_EQ(cmds[0].category, "File");
    EXPECT_EQ(cmds[3].id, kCount);
    // A single & marks the mnemonic and is dropped, while && stands for one real ampersand.
    EXPECT_EQ(cmds[3].text, "Count & more");
    // The category is the top-level menu: this command sits in Tools > More but is filed under
    // Tools.
    EXPECT_EQ(cmds[3].category, "Tools");
}

TEST(ToolbarKit, UserToolbarsRunAndGreyTheirCommands)
{
    KitFixture f;
    CToolBarKit& kit = *f.kit;
    // Names are trimmed before the check, so one made of blanks counts as empty and gives id 0,
    // the failure value.
    EXPECT_EQ(kit.CreateUserToolbar("   "), 0u);
    UINT id = kit.CreateUserToolbar("  Mine\n ");
    ASSERT_EQ(id, 59432u);
    EXPECT_EQ(kit.GetToolbarName(id), "Mine");
    QToolBar* bar = kit.GetUserToolbar(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->windowTitle(), "Mine");

    // Without a position the button is appended; command 0 adds a separator.
    ASSERT_TRUE(kit.InsertButton(id, kCount));
    ASSERT_TRUE(kit.InsertButton(id, 0));
    ASSERT_TRUE(kit.InsertButton(id, kGrey));
    ASSERT_TRUE(kit.InsertButton(id, kNoHandler));
    // Position 0 shifts the others by one, so the actions are now Open 0, Count 1, separator 2,
    // Grey 3 and Nothing 4. The indexes below rely on this.
    ASSERT_TRUE(kit.InsertButton(id, kOpen, 0)); // in front
    EXPECT_EQ(BarCommands(bar), (std::vector<UINT>{kOpen, kCount, 0, kGrey, kNoHandler}));
    EXPECT_EQ(bar->actions()[1]->text(), "Count & more");

    // Buttons go through the frame's routing.
    bar->actions()[1]->trigger();
    bar->actions()[0]->trigger();
    EXPECT_EQ(f.frame.counted, 1);
    EXPECT_EQ(f.frame.opened, 1);
    // Brings the buttons in line with the frame's command state, which the three checks below then
    // read from the actions.
    kit.UpdateButtons();
    EXPECT_TRUE(bar->actions()[0]->isEnabled());
    EXPECT_FALSE(bar->actions()[3]->isEnabled()); // its update handler says so
    EXPECT_FALSE(bar->actions()[4]->isEnabled()); // no handler anywhere

    // Takes out the separator at index 2. Four buttons remain, at 0 to 3, so index 4, valid a
    // moment ago, is now refused.
    EXPECT_TRUE(kit.RemoveButton(id, 2));
    EXPECT_FALSE(kit.RemoveButton(id, 4));
    EXPECT_FALSE(kit.RemoveButton(id, -1));
    EXPECT_EQ(Commands(kit.GetButtons(id)), (std::vector<UINT>{kOpen, kCount, kGrey, kNoHandler}));
    EXPECT_FALSE(kit.InsertButton(59433, kOpen)); // no such toolbar
    EXPECT_FALSE(kit.InsertButton(kBar, kOpen));  // listed bars keep their buttons

    // Toggling.
    EXPECT_TRUE(kit.ToggleUserToolbar(0));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(kit.ToggleUserToolbar(0));
    EXPECT_FALSE(bar->isHidden());
    // Slot 1 holds no toolbar, and 10 is past the last slot, 9.
    EXPECT_FALSE(kit.ToggleUserToolbar(1));
    EXPECT_FALSE(kit.ToggleUserToolbar(10));

    // Reset empties a user toolbar and brings a listed one back.
    EXPECT_TRUE(kit.ResetToolbar(id));
    EXPECT_TRUE(bar->actions().isEmpty());
    // The bar is both hidden and moved to the bottom, so the reset has to restore its visibility
    // as well as its place.
    f.frame.ShowControlBar(kBar, false);
    f.frame.MainWindow()->addToolBar(Qt::BottomToolBarArea, f.frame.GetToolBar(kBar));
    EXPECT_TRUE(kit.ResetToolbar(kBar));
    EXPECT_TRUE(f.frame.IsControlBarVisible(kBar));
    EXPECT_EQ(f.frame.MainWindow()->toolBarArea(f.frame.GetToolBar(kBar)), Qt::TopToolBarArea);
}

TEST(ToolbarKit, TenSlotsAreReusedAfterDeletion)
{
    KitFixture f;
    CToolBarKit& kit = *f.kit;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(kit.CreateUserToolbar("T" + std::to_string(i)), 59432u + UINT(i));
    EXPECT_EQ(kit.CreateUserToolbar("eleventh"), 0u);
    // 59435 is slot 3, counted from 59432. The second deletion finds the slot empty and fails.
    EXPECT_TRUE(kit.DeleteUserToolbar(59435));
    EXPECT_FALSE(kit.DeleteUserToolbar(59435));
    EXPECT_EQ(kit.GetUserToolbar(3), nullptr);
    // The freed slot is the only one open, so the new toolbar gets the same id back.
    EXPECT_EQ(kit.CreateUserToolbar("again"), 59435u);
    EXPECT_TRUE(kit.RenameUserToolbar(59435, "renamed"));
    EXPECT_FALSE(kit.RenameUserToolbar(59435, ""));
    EXPECT_FALSE(kit.RenameUserToolbar(59442, "x"));
    EXPECT_EQ(kit.GetToolbarName(59435), "renamed");
    EXPECT_EQ(kit.ExistingUserToolbars().size(), 10u);
    // A long name is cut, never inside a UTF-8 sequence.
    EXPECT_TRUE(kit.DeleteUserToolbar(59441));
    // The name is 1 + 40 * 2 = 81 bytes long. The leading one-byte letter makes every two-byte
    // character start at an odd offset: the expected 63 bytes are "a" and 31 whole characters, and
    // a 64th byte would be half of the next one.
    std::string longName = "a";
    for (int i = 0; i < 40; ++i)
        longName += "\xC3\xA9";
    ASSERT_EQ(kit.CreateUserToolbar(longName), 59441u);
    EXPECT_EQ(kit.GetToolbarName(59441), longName.substr(0, 63));

    // The context menu shows only the user toolbars that exist.
    QMenu menu;
    // One entry per slot, so 32501 belongs to slot 0 and 32510 to slot 9.
    for (UINT c = 32501; c <= 32510; ++c) {
        auto* a = menu.addAction("user toolbar");
        a->setData(c);
    }
    kit.DeleteUserToolbar(59433);
    // Entries are matched to slots by command id. The entry of the deleted slot 1 is hidden, not
    // removed, so slot 3 still shows at index 3.
    kit.FillUserToolbarEntries(&menu, 32501);
    EXPECT_TRUE(menu.actions()[0]->isVisible());
    EXPECT_EQ(menu.actions()[0]->text(), "T0");
    EXPECT_FALSE(menu.actions()[1]->isVisible());
    EXPECT_EQ(menu.actions()[3]->text(), "renamed");
}

TEST(KeyboardShortcuts, AssignRefuseRemoveReset)
{
    KitFixture f;
    CKeyboardShortcuts& keys = f.kit->Shortcuts();
    EXPECT_EQ(keys.Default(kOpen), QKeySequence("Ctrl+O"));
    EXPECT_EQ(keys.FindOwner(QKeySequence("Ctrl+S")), kSave);
    UINT owner = 0;
    // A key that belongs to another command is refused, its owner is reported through the pointer,
    // and the asking command keeps what it had.
    EXPECT_EQ(keys.Assign(kCount, QKeySequence("Ctrl+O"), &owner), CKeyboardShortcuts::Result::Used);
    EXPECT_EQ(owner, kOpen);
    EXPECT_TRUE(keys.Get(kCount).isEmpty());
    EXPECT_EQ(keys.Assign(kCount, QKeySequence(), &owner), CKeyboardShortcuts::Result::Invalid);
    // 99 is not a command of the bound menu. The owner pointer may be left out.
    EXPECT_EQ(keys.Assign(99, QKeySequence("Ctrl+J")), CKeyboardShortcuts::Result::Unknown);
    // Only the first key combination counts.
    EXPECT_EQ(keys.Assign(kCount, QKeySequence("Ctrl+K, Ctrl+L")), CKeyboardShortcuts::Result::Ok);
    EXPECT_EQ(keys.Get(kCount), QKeySequence("Ctrl+K"));
    // The menu's own action, kept to show that changes in the table reach it, here and again after
    // ResetAll.
    QAction* count = f.frame.FindAction(kCount);
    EXPECT_EQ(count->shortcut(), QKeySequence("Ctrl+K"));
    // Giving the same key again to its own command is fine.
    EXPECT_EQ(keys.Assign(kCount, QKeySequence("Ctrl+K")), CKeyboardShortcuts::Result::Ok);

    // Moving Ctrl+O from Open to Count: remove first, then assign.
    keys.Remove(kOpen);
    // Removing a key clears it on the menu action at once, without a separate update call.
    EXPECT_TRUE(f.frame.FindAction(kOpen)->shortcut().isEmpty());
    EXPECT_EQ(keys.Assign(kCount, QKeySequence("Ctrl+O")), CKeyboardShortcuts::Result::Ok);

    // The changes survive text, whatever order the commands come in.
    std::string text = keys.Serialize();
    KitFixture g;
    // Two changes are read: Open without a key and Count with Ctrl+O. The table has to be judged
    // as a whole, because a Count line taken alone would clash with Open's default Ctrl+O.
    EXPECT_EQ(g.kit->Shortcuts().Parse(text), 2);
    EXPECT_TRUE(g.kit->Shortcuts().Get(kOpen).isEmpty());
    EXPECT_EQ(g.kit->Shortcuts().Get(kCount), QKeySequence("Ctrl+O"));
    EXPECT_EQ(g.frame.FindAction(kCount)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(g.kit->Shortcuts().Get(kSave), QKeySequence("Ctrl+S"));

    keys.ResetAll();
    EXPECT_EQ(keys.Get(kOpen), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(keys.Get(kCount).isEmpty());
    EXPECT_TRUE(count->shortcut().isEmpty());
    // Only differences from the defaults are written, so a table that has been reset gives empty
    // text.
    EXPECT_EQ(keys.Serialize(), "");
}

TEST(KeyboardShortcuts, DamagedTablesKeepTheDefaults)
{
    // The number is what Parse should return: how many lines were taken, 0 when none was usable,
    // or -1 when a key conflict rejects the whole table. In the last case the bad line is skipped
    // and the two around it count, with the carriage return tolerated.
    const struct
    {
        const char* text;
        int read;
    } cases[] = {
        {"", 0},
        {"garbage", 0},
        {"=Ctrl+K", 0},
        {"40003", 0},
        {"x=Ctrl+K", 0},
        {"99999999999=Ctrl+K", 0},
        {"12345=Ctrl+K", 0},                // not a command
        {"40003=Ctrl+Nonsense", 0},         // no such key
        {"40003=Ctrl+K\n40002=Ctrl+K", -1}, // one key for two commands: none of it
        {"40003=Ctrl+S", -1},               // still Save's
        {"40003=Ctrl+K\r\nbad\n40002=Ctrl+J", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new fixture per case, so that no key accepted in one case is still set in the next.
        KitFixture f;
        CKeyboardShortcuts& keys = f.kit->Shortcuts();
        EXPECT_EQ(keys.Parse(c.text), c.read);
        EXPECT_EQ(keys.Get(kOpen), QKeySequence("Ctrl+O"));
        EXPECT_EQ(keys.Get(kSave), QKeySequence("Ctrl+S"));
        // For both 0 and -1 nothing may have been applied, not even the first line of a
        // conflicting pair.
        if (c.read <= 0)
            EXPECT_TRUE(keys.Get(kCount).isEmpty());
        else
            EXPECT_EQ(keys.Get(kNoHandler), QKeySequence("Ctrl+J"));
    }
}

TEST(KeyboardShortcuts, AnAssignedKeyTriggersItsCommand)
{
    KitFixture f;
    QMainWindow* w = f.frame.MainWindow();
    // Qt matches a window's shortcuts only while that window is active, so it has to be shown and
    // activated, and the resulting events handled, before the key is sent.
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    // An action that is disabled ignores its shortcut, so the command states are refreshed first.
    f.frame.UpdateCmdUI();
    ASSERT_EQ(f.kit->Shortcuts().Assign(kCount, QKeySequence("Ctrl+Shift+K")), CKeyboardShortcuts::Result::Ok);
    // True means that a shortcut took the key; the counter then proves it was the right command.
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(w, 0, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(f.frame.counted, 1);
    // Removed, the key does nothing more.
    f.kit->Shortcuts().Remove(kCount);
    qt_sendShortcutOverrideEvent(w, 0, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.frame.counted, 1);
    w->hide();
}

TEST(ToolbarKit, StateSurvivesANewFrame)
{
    CSettingsStore store;
    {
        KitFixture f;
        UINT a = f.kit->CreateUserToolbar("First");
        UINT b = f.kit->CreateUserToolbar("Second");
        f.kit->CreateUserToolbar("Gone");
        // Frees the third slot, 59434, so that saving has an empty slot to deal with.
        f.kit->DeleteUserToolbar(59434);
        f.kit->InsertButton(a, kOpen);
        f.kit->InsertButton(a, 0);
        // Position -1 appends, and 2 is the user image index. No images are loaded here, yet the
        // index is stored and must come back at the end of the test.
        f.kit->InsertButton(a, kCount, -1, 2);
        f.kit->InsertButton(b, kSave);
        f.kit->ToggleUserToolbar(1); // Second hidden
        f.frame.ShowControlBar(kBar, false);
        f.frame.ShowControlBar(kStatus, false);
        f.kit->Shortcuts().Assign(kCount, QKeySequence("Alt+F7"));
        store.WriteString("Settings", "UserToolbar-59434", "stale\n1\n57601"); // overwritten: the slot is free
        f.kit->SaveState(store, "Settings");
    }
    // Saving must clear the entry of a free slot; otherwise the deleted toolbar would reappear on
    // the next load.
    EXPECT_FALSE(store.Find("Settings", "UserToolbar-59434"));
    CSettingsStore reread;
    // Goes through the text form, so the test covers the store's writing and reading as well as
    // the kit's.
    reread.Parse(store.Serialize());
    KitFixture g;
    g.kit->LoadState(reread, "Settings");
    EXPECT_EQ(g.kit->ExistingUserToolbars(), (std::vector<UINT>{59432, 59433}));
    EXPECT_EQ(g.kit->GetToolbarName(59432), "First");
    std::vector<CToolBarKit::SButton> buttons = g.kit->GetButtons(59432);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(Commands(buttons), (std::vector<UINT>{kOpen, 0, kCount}));
    EXPECT_EQ(buttons[2].image, 2);
    EXPECT_EQ(BarCommands(g.kit->GetUserToolbar(0)), (std::vector<UINT>{kOpen, 0, kCount}));
    EXPECT_FALSE(g.kit->GetUserToolbar(0)->isHidden());
    EXPECT_TRUE(g.kit->GetUserToolbar(1)->isHidden());
    EXPECT_FALSE(g.frame.IsControlBarVisible(kBar));
    EXPECT_FALSE(g.frame.IsControlBarVisible(kStatus));
    EXPECT_EQ(g.kit->Shortcuts().Get(kCount), QKeySequence("Alt+F7"));
    EXPECT_EQ(g.frame.FindAction(kCount)->shortcut(), QKeySequence("Alt+F7"));
    // Its buttons work in the new frame.
    g.kit->GetUserToolbar(0)->actions()[2]->trigger();
    EXPECT_EQ(g.frame.counted, 1);
}

TEST(ToolbarKit, DamagedStateValuesAreIgnored)
{
    // 201 buttons, each valid on its own, so only their number can be the reason for refusal.
    std::string tooMany = "many\n1\n";
    for (int i = 0; i < 201; ++i)
        tooMany += i ? ",57601" : "57601";
    // A good value has three lines: a name, 0 or 1 for visible, and a comma-separated list of ids,
    // each with an optional ":image". Every entry here breaks one part of that, such as a missing
    // line, a blank name, an empty list item, an id or image out of range, or a picture on a
    // separator.
    const char* damaged[] = {
        "",
        "name",
        "name\n1",
        "name\n2\n57601",
        "name\n1\n57601\nextra",
        "\n1\n57601",
        "  \n1\n57601",
        "name\n1\nabc",
        "name\n1\n57601,,57603",
        "name\n1\n-5",
        "name\n1\n70000",
        "name\n1\n57601:",
        "name\n1\n57601:-1",
        "name\n1\n57601:1024",
        "name\n1\n0:3",
        "name\nx\n57601",
        "name\n 1\n57601",
    };
    std::vector<std::string> values(std::begin(damaged), std::end(damaged));
    values.push_back(tooMany);
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        CSettingsStore store;
        // The damaged value sits next to a good one in slot 59432, so the checks also show that
        // one bad toolbar does not stop the others from loading.
        store.WriteString("Settings", "UserToolbar-59433", v);
        store.WriteInt("Settings", "UserToolbar-59434", 5);                 // wrong kind
        store.WriteString("Settings", "UserToolbar-59442", "out\n1\n57601"); // beyond the slots
        store.WriteString("Settings", "UserToolbar-59432", "good\n1\n57601:7,0,57603");
        // Neither 0 nor 1, and the next value has the wrong kind; both bars must simply stay
        // visible.
        store.WriteInt("Settings", "BarVisible-32876", 7);
        store.WriteString("Settings", "BarVisible-32880", "0");
        // An array with sizeof, because the data starts with zero bytes and a length taken as for
        // a C string would be 0.
        const char junk[] = "\x00\x00\x00\xff\xfe garbage layout";
        store.WriteBinary("Settings", "BarLayout", junk, sizeof junk);
        // Ctrl+S is still Save's key, so the whole table is refused and both commands keep their
        // defaults.
        store.WriteString("Settings", "Shortcuts", "40003=Ctrl+S");
        KitFixture f;
        f.kit->LoadState(store, "Settings");
        EXPECT_EQ(f.kit->ExistingUserToolbars(), std::vector<UINT>{59432});
        EXPECT_EQ(Commands(f.kit->GetButtons(59432)), (std::vector<UINT>{kOpen, 0, kSave}));
        EXPECT_TRUE(f.frame.IsControlBarVisible(kBar));
        EXPECT_TRUE(f.frame.IsControlBarVisible(kStatus));
        EXPECT_EQ(f.kit->Shortcuts().Get(kSave), QKeySequence("Ctrl+S"));
        EXPECT_TRUE(f.kit->Shortcuts().Get(kCount).isEmpty());
    }
}

TEST(ToolbarKit, UserImagesFromAStrip)
{
    KitFixture f;
    auto path = KitTempPath("UserImages.bmp");
    // Three pictures of 16 pixels side by side, 15 high, which gives the count 48 / 16 = 3 below.
    QImage strip(48, 15, QImage::Format_RGB32);
    strip.fill(QColor(0xC0, 0xC0, 0xC0));
    strip.setPixel(5, 5, qRgb(255, 0, 0));
    // Column 23 of the strip is column 7 of the second picture, where the checks below look for
    // the blue pixel.
    strip.setPixel(16 + 7, 3, qRgb(0, 0, 255));
    ASSERT_TRUE(strip.save(QString::fromStdString(path.string()), "BMP"));
    ASSERT_EQ(f.kit->LoadUserImages(path), 3);
    // Converted to ARGB32 so that transparency can be read and pixels compare directly with qRgb,
    // whose alpha is 255.
    QImage second = f.kit->UserImages()[1].pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(second.size(), QSize(16, 15));
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0); // the grey background is transparent
    EXPECT_EQ(second.pixel(7, 3), qRgb(0, 0, 255));

    // A button shows its user image.
    UINT id = f.kit->CreateUserToolbar("Pictures");
    f.kit->InsertButton(id, kNoHandler, -1, 1);
    QImage shown = f.kit->GetUserToolbar(0)->actions()[0]->icon().pixmap(QSize(16, 15)).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32).pixel(7, 3), qRgb(0, 0, 255));
    // -1 takes the user image off the button again, while an index beyond the allowed range is
    // refused.
    EXPECT_TRUE(f.kit->SetButtonImage(id, 0, -1));
    EXPECT_FALSE(f.kit->SetButtonImage(id, 0, 5000));

    // Missing, unreadable and oversized files give no images.
    EXPECT_EQ(f.kit->LoadUserImages(KitTempPath("missing.bmp")), 0);
    auto junk = KitTempPath("junk.bmp");
    {
        // The inner block closes the stream, so the bytes are on disk before the file is loaded.
        std::ofstream out(junk, std::ios::binary);
        out << "BM this is no bitmap";
    }
    EXPECT_EQ(f.kit->LoadUserImages(junk), 0);
    // The width would make one valid picture; only the height of 300 is wrong. Saving over the
    // first strip also means the same path gave three images before.
    QImage tall(16, 300, QImage::Format_RGB32);
    tall.fill(Qt::white);
    ASSERT_TRUE(tall.save(QString::fromStdString(path.string()), "BMP"));
    EXPECT_EQ(f.kit->LoadUserImages(path), 0);
    // A failed load does not keep the three pictures loaded earlier.
    EXPECT_TRUE(f.kit->UserImages().empty());
}

TEST(ToolbarCustomizeDialog, DrivenThroughItsControls)
{
    KitFixture f;
    ServicesScope scope;
    CToolbarCustomizeDlg dlg(*f.kit);
    ASSERT_TRUE(dlg.Create(&f.frame));
    ASSERT_EQ(dlg.ToolbarList()->count(), 1); // the listed bar
    EXPECT_EQ(dlg.ToolbarList()->item(0)->text(), "Standard Bar");
    EXPECT_EQ(dlg.CommandList()->count(), 5);

    // A blank name is refused with a message.
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_NEW);
    // The message goes to the recorder, so the refusal can be counted without a box on the screen.
    EXPECT_EQ(scope.services.texts.size(), 1u);
    EXPECT_TRUE(f.kit->ExistingUserToolbars().empty());

    dlg.SetDlgItemText(CToolbarCustomizeDlg::IDC_NAME, "Favourites");
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_NEW);
    ASSERT_EQ(f.kit->ExistingUserToolbars(), std::vector<UINT>{59432});
    // The new toolbar is selected at once, which is why the Add commands below act on it without a
    // call to SelectToolbar.
    EXPECT_EQ(dlg.SelectedToolbar(), 59432u);
    EXPECT_EQ(dlg.ToolbarList()->count(), 2);
    ASSERT_TRUE(dlg.SelectCommand(kSave));
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_ADD);
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_SEPARATOR);
    ASSERT_TRUE(dlg.SelectCommand(kCount));
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_ADD);
    EXPECT_EQ(Commands(f.kit->GetButtons(59432)), (std::vector<UINT>{kSave, 0, kCount}));
    EXPECT_EQ(dlg.ButtonList()->count(), 3);
    // Row 1 is the separator between Save and Count; rows in this list match the button positions
    // in the kit.
    dlg.ButtonList()->setCurrentRow(1);
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_REMOVE);
    EXPECT_EQ(Commands(f.kit->GetButtons(59432)), (std::vector<UINT>{kSave, kCount}));

    // Rename, hide through the check box, reset.
    dlg.SetDlgItemText(CToolbarCustomizeDlg::IDC_NAME, "Renamed");
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_RENAME);
    EXPECT_EQ(f.kit->GetToolbarName(59432), "Renamed");
    // Changing the check state from code sends the same signal as a click, so the bar is hidden
    // immediately, before the dialog is closed.
    dlg.ToolbarList()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(f.frame.IsControlBarVisible(kBar));
    dlg.ToolbarList()->setCurrentRow(0);
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_RESET);
    EXPECT_TRUE(f.frame.IsControlBarVisible(kBar));
    EXPECT_EQ(dlg.ToolbarList()->item(0)->checkState(), Qt::Checked);
    // Listed bars take no buttons and cannot be deleted.
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_ADD);
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_DELETE);
    // Row 0 is still selected, so both commands were aimed at the standard bar, which must still
    // be the frame's own.
    EXPECT_EQ(f.kit->GetBar(kBar), f.frame.GetToolBar(kBar));

    ASSERT_TRUE(dlg.SelectToolbar(59432));
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_RESET);
    EXPECT_TRUE(f.kit->GetButtons(59432).empty());
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_DELETE);
    EXPECT_TRUE(f.kit->ExistingUserToolbars().empty());
    EXPECT_EQ(dlg.ToolbarList()->count(), 1);

    // All ten slots taken: the eleventh is refused with a message.
    for (int i = 0; i < 10; ++i)
        f.kit->CreateUserToolbar("x");
    // Forgets the message from the blank name, so that the count below is for this refusal alone.
    scope.services.texts.clear();
    dlg.SetDlgItemText(CToolbarCustomizeDlg::IDC_NAME, "eleventh");
    dlg.OnCommand(CToolbarCustomizeDlg::IDC_NEW);
    EXPECT_EQ(scope.services.texts.size(), 1u);

    dlg.OnCommand(IDOK);
    EXPECT_FALSE(dlg.IsWindow());
}

TEST(ToolbarCustomizeDialog, ButtonTakesAUserImage)
{
    KitFixture f;
    auto path = KitTempPath("Images2.bmp");
    // Two pictures, this time 16 pixels high where the other test uses 15; both heights are
    // accepted.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    ASSERT_TRUE(strip.save(QString::fromStdString(path.string()), "BMP"));
    ASSERT_EQ(f.kit->LoadUserImages(path), 2);
    UINT id = f.kit->CreateUserToolbar("Pictures");
    f.kit->InsertButton(id, kOpen);
    f.kit->InsertButton(id, 0);
    CToolbarCustomizeDlg dlg(*f.kit);
    ASSERT_TRUE(dlg.Create(&f.frame));
    ASSERT_TRUE(dlg.SelectToolbar(id));
    ASSERT_EQ(dlg.ImageChoice()->count(), 3); // the command's own picture, then the two images
    dlg.ButtonList()->setCurrentRow(0);
    EXPECT_TRUE(dlg.ImageChoice()->isEnabled());
    // Sent by hand because activated is emitted only for a user's choice, not when the index is
    // set from code. Entry 0 is the command's own picture, so entry 2 means image 1.
    emit dlg.ImageChoice()->activated(2);
    EXPECT_EQ(f.kit->GetButtons(id)[0].image, 1);
    // A separator takes no picture.
    dlg.ButtonList()->setCurrentRow(1);
    EXPECT_FALSE(dlg.ImageChoice()->isEnabled());
    dlg.ButtonList()->setCurrentRow(0);
    // Going back to the first button shows its stored image 1 as entry 2 again, so the box follows
    // the selected button.
    EXPECT_EQ(dlg.ImageChoice()->currentIndex(), 2);
    dlg.OnCommand(IDCANCEL);
    EXPECT_FALSE(dlg.IsWindow());
}

TEST(KeyboardShortcutsDialog, AssignRefuseRemoveAndReset)
{
    KitFixture f;
    ServicesScope scope;
    CKeyboardShortcuts& keys = f.kit->Shortcuts();
    // The hook drives the dialog during DoModal, in place of a user. A failed ASSERT in it leaves
    // only the lambda, and the test body goes on after it.
    CDialog::SetModalHook([&](CDialog& d) {
        auto& dlg = static_cast<CKeyboardShortcutsDlg&>(d);
        ASSERT_EQ(dlg.CommandList()->topLevelItemCount(), 5);
        // Compared in native text because the list shows keys the way the platform writes them.
        EXPECT_EQ(dlg.CommandList()->topLevelItem(0)->text(1), QKeySequence("Ctrl+O").toString(QKeySequence::NativeText));
        ASSERT_TRUE(dlg.SelectCommand(kCount));
        dlg.KeyEdit()->setKeySequence(QKeySequence("Ctrl+Alt+C"));
        dlg.OnCommand(CKeyboardShortcutsDlg::IDC_ASSIGN);
        EXPECT_EQ(keys.Get(kCount), QKeySequence("Ctrl+Alt+C"));
        EXPECT_TRUE(scope.services.texts.empty());
        // Already Save's: refused, with the other command named.
        ASSERT_TRUE(dlg.SelectCommand(kNoHandler));
        dlg.KeyEdit()->setKeySequence(QKeySequence("Ctrl+S"));
        dlg.OnCommand(CKeyboardShortcutsDlg::IDC_ASSIGN);
        // Exactly one message: the successful assignment above gave none.
        ASSERT_EQ(scope.services.texts.size(), 1u);
        EXPECT_NE(scope.services.texts[0].find("Save"), std::string::npos);
        EXPECT_TRUE(keys.Get(kNoHandler).isEmpty());
        EXPECT_EQ(keys.Get(kSave), QKeySequence("Ctrl+S"));
        // Nothing pressed.
        dlg.KeyEdit()->clear();
        dlg.OnCommand(CKeyboardShortcutsDlg::IDC_ASSIGN);
        // An empty key field is answered with a second message and changes no key.
        EXPECT_EQ(scope.services.texts.size(), 2u);
        ASSERT_TRUE(dlg.SelectCommand(kOpen));
        dlg.OnCommand(CKeyboardShortcutsDlg::IDC_REMOVE);
        EXPECT_TRUE(keys.Get(kOpen).isEmpty());
        EXPECT_TRUE(dlg.CommandList()->topLevelItem(0)->text(1).isEmpty());
        // Reset asks first; No keeps the changes.
        scope.services.answer = kIdCancel;
        dlg.OnCommand(CKeyboardShortcutsDlg::IDC_RESET_ALL);
        EXPECT_TRUE(keys.Get(kOpen).isEmpty());
        scope.services.answer = kIdOk;
        dlg.OnCommand(CKeyboardShortcutsDlg::IDC_RESET_ALL);
        EXPECT_EQ(keys.Get(kOpen), QKeySequence("Ctrl+O"));
        EXPECT_TRUE(keys.Get(kCount).isEmpty());
        // Closes the dialog with the result that DoModal returns below.
        dlg.OnCommand(IDOK);
    });
    CKeyboardShortcutsDlg dlg(keys, &f.frame);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The hook is shared by all dialogs and captures locals of this test by reference, so it must
    // be removed before they go out of scope.
    CDialog::SetModalHook(nullptr);
}

// An update handler's check state on a menu or toolbar action: a mark when
// checked, and an unchecked item is a plain one (no empty box).
TEST(CommandUI, UncheckedItemsStayPlain)
{
    QAction action("Close");
    CActionCmdUI ui(&action, 57602);
    // Clearing the mark on an action that never had one must not make it checkable.
    ui.SetCheck(0);
    EXPECT_FALSE(action.isCheckable());
    ui.SetCheck(1);
    EXPECT_TRUE(action.isCheckable());
    EXPECT_TRUE(action.isChecked());
    // Both flags are read afterwards: going back to a plain item has to drop the mark as well as
    // the checkable state.
    ui.SetCheck(0);
    EXPECT_FALSE(action.isCheckable());
    EXPECT_FALSE(action.isChecked());
}
