// The platform layer: settings store, message maps and command routing,
// dialogs from templates, file filters, clipboard formats, single instance.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QGuiApplication>
#include <QDialog>
#include <QTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/MemoryHandle.h"
#include "core/SaveFailure.h"
#include "platform/CDialog.h"
#include "platform/CFrameWnd.h"
#include "platform/CSettingsStore.h"
#include "platform/CSingleInstance.h"
#include "platform/ToolkitOptions.h"
#include "tests/common/FileSizeLimit.h"

#include <thread>
#include "platform/CWinApp.h"
#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"

// Under LeakSanitizer: allocations the system's font and message-bus
// libraries keep for the life of the process (the same list as lsan.supp),
// and the read buffer SANE's test backend drops when a scan is cancelled.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libsane-test.so\n";
}

namespace {
QApplication& App()
{
    static int argc = 1;
    static char arg0[] = "test_platform";
    static char* argv[] = {arg0, nullptr};
    // Another test of this program may have made the application already.
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::filesystem::path TempPath(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("pm_platform_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// A window with handlers of every kind.
class CTestWnd : public CWnd
{
public:
    int commands = 0;
    UINT lastRange = 0;
    LRESULT OnPrivate(WPARAM w, LPARAM l) { return LRESULT(w) * 10 + l; }
    void OnCmd() { ++commands; }
    void OnRange(UINT id) { lastRange = id; }
    void OnUpdate(CCmdUI* ui) { ui->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestWnd, CWnd)
ON_MESSAGE(0x802, OnPrivate)
ON_COMMAND(100, OnCmd)
ON_COMMAND_RANGE(200, 209, OnRange)
ON_UPDATE_COMMAND_UI(100, OnUpdate)
END_MESSAGE_MAP()

// A derived class inherits its base's map and can add to it.
class CDerivedWnd : public CTestWnd
{
public:
    LRESULT OnOther(WPARAM, LPARAM) { return 7; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CTestWnd)
ON_MESSAGE(0x80F, OnOther)
END_MESSAGE_MAP()
} // namespace

TEST(SettingsStore, RoundTripThroughTheFile)
{
    auto path = TempPath("store.conf");
    std::filesystem::remove(path);
    {
        CSettingsStore s(path);
        s.WriteInt("General", "UndoLevels", -32);
        s.WriteString("Options", "Path", "C:\\a=b [x]\nnext\tline");
        s.WriteString("Weird=[Section]", "name=with\\escapes", "");
        uint8_t bin[44] = {44, 0, 0, 0, 0xFF};
        s.WriteBinary("WindowPos", "CFontDocFrame", bin, sizeof bin);
        ASSERT_TRUE(s.Save());
    }
    CSettingsStore r(path);
    EXPECT_EQ(r.GetInt("General", "UndoLevels"), -32);
    EXPECT_EQ(r.GetString("Options", "Path"), "C:\\a=b [x]\nnext\tline");
    EXPECT_EQ(r.GetString("Weird=[Section]", "name=with\\escapes"), "");
    auto b = r.GetBinary("WindowPos", "CFontDocFrame");
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->size(), 44u);
    EXPECT_EQ((*b)[4], 0xFF);
    // Typed reads: a string is no integer.
    EXPECT_FALSE(r.GetInt("Options", "Path").has_value());
    EXPECT_TRUE(r.DeleteValue("General", "UndoLevels"));
    EXPECT_FALSE(r.DeleteValue("General", "UndoLevels"));
    EXPECT_TRUE(r.ValueNames("General").empty());
}

TEST(SettingsStore, HostileTextIsSkippedLineByLine)
{
    CSettingsStore s;
    s.Parse("value=i:1\n[A]\nn=i:12x\nm=i:99999999999\nk=b:abc\nj=b:zz\ni=q:1\nnoequals\n=i:5\ngood=i:3\n[B\n"
            "s=s:\\x4\\x41\\\n[C]\nt=s:end\\");
    EXPECT_FALSE(s.Find("", "value"));
    EXPECT_FALSE(s.GetInt("A", "n"));
    EXPECT_FALSE(s.GetInt("A", "m"));
    EXPECT_FALSE(s.GetBinary("A", "k"));
    EXPECT_FALSE(s.GetBinary("A", "j"));
    EXPECT_FALSE(s.Find("A", "i"));
    EXPECT_EQ(s.GetInt("A", ""), 5);
    EXPECT_EQ(s.GetInt("A", "good"), 3);
    EXPECT_TRUE(s.GetString("A", "s").has_value()); // "[B" is no section line
    EXPECT_EQ(s.GetString("C", "t"), "end\\");
}

namespace {
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::set<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
} // namespace

// Two instances of the program share one settings file, each with the store
// it loaded at its start: each save keeps the values the other wrote or
// removed meanwhile, as a registry keeps each value apart.
TEST(SettingsStore, TwoStoresOnOneFileKeepEachOthersValues)
{
    const auto path = TempPath("shared.conf");
    std::filesystem::remove(path);
    {
        CSettingsStore first(path);
        first.WriteInt("Options", "Quality", 1);
        first.WriteString("Recent", "File1", "a.bdf");
        first.WriteString("TmpFiles", "old", "/tmp/~pq1-aaaaaa.tmp");
        ASSERT_TRUE(first.Save());
    }
    CSettingsStore a(path), b(path);
    // A changes an option and removes a record; B, started before, adds one.
    a.WriteInt("Options", "Quality", 3);
    ASSERT_TRUE(a.DeleteValue("TmpFiles", "old"));
    ASSERT_TRUE(a.Save());
    b.WriteString("TmpFiles", "mine", "/tmp/~pq2-bbbbbb.tmp");
    // B writes back what it loaded, as an exit writes every option: no change.
    b.WriteInt("Options", "Quality", 1);
    b.WriteString("Recent", "File1", "a.bdf");
    ASSERT_TRUE(b.Save());
    CSettingsStore read(path);
    EXPECT_EQ(read.GetInt("Options", "Quality"), 3);
    EXPECT_EQ(read.ValueNames("TmpFiles"), std::vector<std::string>{"mine"});
    EXPECT_EQ(read.GetString("Recent", "File1"), "a.bdf");
    // B now holds what it wrote: A's values among them.
    EXPECT_EQ(b.GetInt("Options", "Quality"), 3);
    // A's next save keeps B's record and writes A's own change of it.
    a.WriteString("Recent", "File1", "b.bdf");
    ASSERT_TRUE(a.Save());
    CSettingsStore again(path);
    EXPECT_EQ(again.ValueNames("TmpFiles"), std::vector<std::string>{"mine"});
    EXPECT_EQ(again.GetString("Recent", "File1"), "b.bdf");
    // A value B changes to what it was before still counts as B's change.
    b.WriteInt("Options", "Quality", 5);
    b.WriteInt("Options", "Quality", 3);
    a.WriteInt("Options", "Quality", 4);
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(b.Save());
    EXPECT_EQ(CSettingsStore(path).GetInt("Options", "Quality"), 3);
}

TEST(SettingsStore, FailedSaveKeepsTheOldFile)
{
    auto path = TempPath("full.conf");
    std::filesystem::remove(path);
    {
        CSettingsStore s(path);
        s.WriteInt("A", "x", 1);
        ASSERT_TRUE(s.Save());
    }
    const std::string before = FileBytes(path);
    ASSERT_FALSE(before.empty());
    const std::set<std::string> namesBefore = FolderNames(path.parent_path());
    CSettingsStore s(path);
    s.WriteInt("A", "x", 2);
    s.WriteString("A", "long", std::string(4096, 'y'));
    bool saved = true;
    SSaveFailure failure;
    {
        StSaveReport report;
        {
            FileSizeLimit limit(64);
            ASSERT_TRUE(limit.IsSet());
            saved = s.Save();
        }
        failure = PeekSaveFailure();
    }
    EXPECT_FALSE(saved);
    // The failure names the file and the system's reason.
    EXPECT_EQ(failure.error, EFBIG);
    EXPECT_EQ(std::filesystem::weakly_canonical(failure.path), std::filesystem::weakly_canonical(path));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(CSettingsStore(path).GetInt("A", "x"), 1);
    // No temporary file is left beside it.
    EXPECT_EQ(FolderNames(path.parent_path()), namesBefore);
    // Once the limit is gone the same store saves.
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(CSettingsStore(path).GetInt("A", "x"), 2);
}

TEST(MessageMaps, DispatchInheritanceAndCommands)
{
    App();
    CDerivedWnd w;
    EXPECT_EQ(w.SendMessage(0x802, 3, 4), 34);
    EXPECT_EQ(w.SendMessage(0x80F, 0, 0), 7);
    EXPECT_EQ(w.SendMessage(0x1234, 0, 0), 0); // unhandled: default answer
    EXPECT_EQ(w.SendMessage(WM_COMMAND, 100, 0), 1);
    EXPECT_EQ(w.commands, 1);
    EXPECT_EQ(w.SendMessage(WM_COMMAND, 205, 0), 1);
    EXPECT_EQ(w.lastRange, 205u);
    EXPECT_EQ(w.SendMessage(WM_COMMAND, 210, 0), 0);
    EXPECT_TRUE(w.OnCmdMsg(100, CN_PROBE, nullptr));
    EXPECT_EQ(w.commands, 1); // probing runs nothing
    CCmdUI ui(100);
    EXPECT_TRUE(w.OnCmdMsg(100, CN_UPDATE_COMMAND_UI, &ui));
    EXPECT_EQ(ui.GetCheck(), 1);
    EXPECT_FALSE(w.OnCmdMsg(205, CN_UPDATE_COMMAND_UI, &ui));
}

TEST(MessageMaps, PostedMessagesArriveLaterAndNotAfterTheWindow)
{
    App();
    auto* w = new CTestWnd;
    w->Attach(new QWidget);
    EXPECT_TRUE(w->PostMessage(WM_COMMAND, 100, 0));
    EXPECT_EQ(w->commands, 0);
    QApplication::processEvents();
    EXPECT_EQ(w->commands, 1);
    EXPECT_TRUE(w->PostMessage(WM_COMMAND, 100, 0));
    delete w; // the queued message dies with the window
    QApplication::processEvents();
    CTestWnd none;
    EXPECT_FALSE(none.PostMessage(WM_COMMAND, 100, 0));
}

namespace {
class CTestFrame : public CMDIFrameWnd
{
public:
    int opened = 0;
    void OnOpen() { ++opened; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestFrame, CMDIFrameWnd)
ON_COMMAND(57601, OnOpen)
END_MESSAGE_MAP()

class CTestChild : public CMDIChildWnd
{
public:
    int saved = 0;
    void OnSave() { ++saved; }
    void OnUpdateSave(CCmdUI* ui) { ui->Enable(false); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestChild, CMDIChildWnd)
ON_COMMAND(57603, OnSave)
ON_COMMAND(57601, OnSave)
ON_UPDATE_COMMAND_UI(57603, OnUpdateSave)
END_MESSAGE_MAP()

const MENUITEMDEF kMenu[] = {
    {0, 0, "&File"}, {1, 57601, "&Open...\tCtrl+O"}, {1, 0, nullptr}, {1, 0, "&More"}, {2, 57603, "&Save"},
    {2, 999, "Nobody"}, {0, 0, "&View"}, {1, 7, "Bar"}, {-1, 0, nullptr},
};
const UINT kBar[] = {57601, 0, 57603};
} // namespace

TEST(CommandRouting, ActiveChildThenFrameThenApplication)
{
    App();
    CTestFrame frame;
    ASSERT_TRUE(frame.Create("Frame"));
    frame.ShowWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(frame.LoadMenuBar(kMenu));
    ASSERT_NE(frame.CreateToolBar(7, "Bar", kBar, 3, int(Qt::TopToolBarArea)), nullptr);
    frame.UpdateCmdUI();
    EXPECT_TRUE(frame.FindAction(57601)->isEnabled());
    EXPECT_FALSE(frame.FindAction(57603)->isEnabled()); // no handler without a child
    EXPECT_FALSE(frame.FindAction(999)->isEnabled());
    EXPECT_EQ(frame.FindAction(57601)->shortcut(), QKeySequence("Ctrl+O"));
    // The bar toggle: a command named after a bar.
    EXPECT_TRUE(frame.FindAction(7)->isChecked());
    frame.SendMessage(WM_COMMAND, 7, 0);
    EXPECT_FALSE(frame.IsControlBarVisible(7));

    frame.FindAction(57601)->trigger();
    EXPECT_EQ(frame.opened, 1);

    CTestChild child;
    ASSERT_TRUE(child.Create(&frame, "Doc"));
    QApplication::processEvents();
    ASSERT_EQ(frame.MDIGetActive(), &child);
    frame.FindAction(57601)->trigger(); // the child takes it first
    EXPECT_EQ(frame.opened, 1);
    EXPECT_EQ(child.saved, 1);
    frame.UpdateCmdUI();
    EXPECT_FALSE(frame.FindAction(57603)->isEnabled()); // its update handler says so
    child.DestroyWindow();
    frame.DestroyWindow();
    QApplication::processEvents();
}

TEST(CommandRouting, ADestroyedChildFrameForgetsItsActions)
{
    App();
    CTestFrame frame;
    ASSERT_TRUE(frame.Create("Frame"));
    CTestChild child;
    ASSERT_TRUE(child.Create(&frame, "Doc"));
    ASSERT_EQ(child.BuildMenus(kMenu, child.GetSafeHwnd()).size(), 2u);
    ASSERT_NE(child.FindAction(57603), nullptr);
    child.DestroyWindow();
    QApplication::processEvents();
    EXPECT_EQ(child.FindAction(57603), nullptr);
    child.UpdateCmdUI(); // nothing left to touch
    frame.DestroyWindow();
    QApplication::processEvents();
}

TEST(Dialogs, TemplatesInDialogUnitsAndButtons)
{
    App();
    RegisterDialogTemplate({4242,
                            "Test",
                            100,
                            50,
                            {{DlgItemKind::Static, 10, "Hello", 4, 4, 92, 8, 0},
                             {DlgItemKind::CheckBox, 11, "Check", 4, 16, 60, 10, DI_HIDDEN},
                             {DlgItemKind::DefButton, IDOK, "OK", 4, 30, 40, 14, 0},
                             {DlgItemKind::Button, IDCANCEL, "Cancel", 50, 30, 40, 14, DI_DISABLED}}});
    CDialog dlg(4242);
    ASSERT_TRUE(dlg.Create());
    int x = 100, y = 50;
    CDialog::DialogUnitsToPixels(x, y);
    EXPECT_EQ(dlg.Dialog()->width(), x);
    EXPECT_EQ(dlg.Dialog()->height(), y);
    EXPECT_GT(x, 100); // a dialog unit is more than a pixel with any usual font
    EXPECT_EQ(dlg.GetDlgItemText(10), "Hello");
    EXPECT_TRUE(dlg.GetDlgItemWidget(11)->isHidden());
    EXPECT_FALSE(dlg.GetDlgItemWidget(IDCANCEL)->isEnabled());
    EXPECT_EQ(dlg.GetDlgItemWidget(99), nullptr);
    qobject_cast<QPushButton*>(dlg.GetDlgItemWidget(IDOK))->click();
    EXPECT_EQ(dlg.GetResult(), IDOK);
    dlg.DestroyWindow();

    CDialog missing(4343);
    EXPECT_EQ(missing.DoModal(), -1);

    CDialog escaped(4242);
    CDialog::SetModalHook([](CDialog& d) { d.Dialog()->reject(); });
    EXPECT_EQ(escaped.DoModal(), IDCANCEL);
    CDialog::SetModalHook(nullptr);
}

TEST(Dialogs, LabelMnemonicsFocusTheFollowingControl)
{
    App();
    RegisterDialogTemplate({4244,
                            "Mnemonics",
                            120,
                            60,
                            {{DlgItemKind::Static, 10, "&Name:", 4, 4, 60, 8, 0},
                             {DlgItemKind::Static, 11, "Fish && Chips", 4, 14, 60, 8, 0},
                             {DlgItemKind::Edit, 12, "", 4, 24, 60, 12, 0},
                             {DlgItemKind::Static, 13, "Plain:", 4, 40, 60, 8, 0},
                             {DlgItemKind::Static, 14, "Name:", 64, 4, 50, 8, 0},
                             {DlgItemKind::DefButton, IDOK, "OK", 70, 40, 40, 14, 0},
                             {DlgItemKind::Static, 15, "&Range:", 4, 48, 30, 8, 0},
                             {DlgItemKind::Static, 16, "", 40, 48, 30, 8, 0},
                             {DlgItemKind::Static, 17, "Range:", 74, 48, 30, 8, 0}}});
    CDialog dlg(4244);
    ASSERT_TRUE(dlg.Create());
    auto* name = qobject_cast<QLabel*>(dlg.GetDlgItemWidget(10));
    ASSERT_NE(name, nullptr);
    // The mnemonic label points at the next control that is not a label.
    EXPECT_EQ(name->buddy(), dlg.GetDlgItemWidget(12));
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItemWidget(11))->buddy(), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItemWidget(13))->buddy(), nullptr);
    EXPECT_EQ(dlg.GetDlgItemText(10), "&Name:");
    // The '&' is not drawn: the label needs the room of its text without it.
    auto* plain = qobject_cast<QLabel*>(dlg.GetDlgItemWidget(14));
    EXPECT_EQ(name->sizeHint().width(), plain->sizeHint().width());
    // A mnemonic label that only labels follow does not draw its '&' either.
    auto* range = qobject_cast<QLabel*>(dlg.GetDlgItemWidget(15));
    EXPECT_NE(range->buddy(), nullptr);
    EXPECT_EQ(range->sizeHint().width(), qobject_cast<QLabel*>(dlg.GetDlgItemWidget(17))->sizeHint().width());
    EXPECT_EQ(dlg.GetDlgItemText(15), "&Range:");
    dlg.DestroyWindow();
}

TEST(FileDialogs, FilterConversion)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Reg files (*.reg)|*.reg|All files (*.*)|*.*||", "Reg files (*.reg);;All files (*)"},
        {"Fonts|*.pqb;*.bdf|", "Fonts (*.pqb *.bdf)"},
        {"", ""},
        {"Name only", ""},
        {"|*.x||", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertFileFilter(c.in), c.out) << c.in;
}

TEST(Clipboard, RegisteredFormatsAndRoundTrip)
{
    App();
    UINT a = RegisterClipboardFormat("Pixmarque Glyphs Stream");
    UINT b = RegisterClipboardFormat("CPixMap Data");
    EXPECT_EQ(RegisterClipboardFormat("Pixmarque Glyphs Stream"), a);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(ClipboardFormatMime(a), "application/x-pixmarque-pixmarque-glyphs-stream");
    EXPECT_EQ(ClipboardFormatMime(b), "application/x-pixmarque-cpixmap-data");
    EXPECT_EQ(ClipboardFormatMime(CF_BITMAP), "image/png");
    EXPECT_EQ(ClipboardFormatMime(0xC999), "");

    ASSERT_TRUE(OpenClipboard());
    ASSERT_TRUE(EmptyClipboard());
    MemoryHandle* h = AllocMemoryHandle(3);
    h->Bytes()[0] = 1;
    h->Bytes()[1] = 0;
    h->Bytes()[2] = 255;
    EXPECT_TRUE(PutHandleOnClipboard(a, h));
    EXPECT_FALSE(PutHandleOnClipboard(a, nullptr));
    EXPECT_TRUE(PutTextOnClipboard("abc", b));
    EXPECT_FALSE(PutTextOnClipboard("", b));
    ASSERT_TRUE(CloseClipboard());
    DisposeMemoryHandle(h);
    std::vector<uint8_t> out;
    ASSERT_TRUE(GetClipboardData(a, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 0, 255}));
    ASSERT_TRUE(GetClipboardData(b, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("Adobe AI3")));

    // Opening only to read leaves the clipboard as it was; emptying clears it.
    ASSERT_TRUE(OpenClipboard());
    ASSERT_TRUE(GetClipboardData(a, out));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(a));
    EXPECT_TRUE(IsClipboardFormatAvailable(b));
    ASSERT_TRUE(OpenClipboard());
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(a));
}

// Text another program put there is read up to its first zero byte (some
// end their text with a terminator); text without one is read whole.
TEST(Clipboard, TextFromOtherProgramsEndsAtItsFirstZero)
{
    const struct
    {
        QByteArray put;
        std::string read;
    } cases[] = {
        {QByteArray("plain text", 10), "plain text"},
        {QByteArray("ends\0", 5), "ends"},
        {QByteArray("ab\0cd\0", 6), "ab"},
        {QByteArray("\0rest", 5), ""},
        {QByteArray("line\r\nnext\xC3\xA9", 12), "line\r\nnext\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), c.put);
        QGuiApplication::clipboard()->setMimeData(data);
        ASSERT_TRUE(OpenClipboard());
        std::string text = "stale";
        EXPECT_TRUE(GetClipboardText(CF_TEXT, text));
        ASSERT_TRUE(CloseClipboard());
        EXPECT_EQ(text, c.read) << c.put.toStdString();
    }
    QGuiApplication::clipboard()->clear();
    std::string text = "stale";
    EXPECT_FALSE(GetClipboardText(CF_TEXT, text));
    EXPECT_EQ(text, "");
}

TEST(SingleInstance, PathsReachTheRunningInstance)
{
    App();
    std::string name = "pm-test-" + std::to_string(getpid());
    CSingleInstance server(name);
    std::vector<std::string> got;
    ASSERT_TRUE(server.Listen([&](const std::string& p) { got.push_back(p); }));
    CSingleInstance client(name);
    // The client blocks while writing; the server answers from the event loop.
    bool sent = false;
    QTimer::singleShot(0, [&] { sent = client.HandOff({"/a/b.pqb", "/c d/e.fnp", "bad\nname"}); });
    QElapsedTimer timer;
    timer.start();
    while (got.size() < 2 && timer.elapsed() < 45000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(sent);
    EXPECT_EQ(got, (std::vector<std::string>{"/a/b.pqb", "/c d/e.fnp"}));
    CSingleInstance nobody("pm-test-nobody-" + std::to_string(getpid()));
    EXPECT_FALSE(nobody.HandOff({"/x"}, 200));
}

// Two sessions of one user (another display, another runtime folder) never
// share a server; one display, whatever its screen, has one.
TEST(SingleInstance, ServerNamesAreScopedToTheSession)
{
    const std::string run = "/run/user/1000";
    const struct
    {
        std::string runtimeDir, display, name;
    } cases[] = {
        {run, ":0", "/run/user/1000/pixmarque-_0"},
        {run + "/", ":0.1", "/run/user/1000/pixmarque-_0"},
        {run, ":1", "/run/user/1000/pixmarque-_1"},
        {run, "wayland-0", "/run/user/1000/pixmarque-wayland-0"},
        {run, "", "/run/user/1000/pixmarque"},
        {"", ":0", "pixmarque-1000-_0"},
        {"", "localhost:10.0", "pixmarque-1000-localhost_10"},
        {"", "", "pixmarque-1000"},
        {"relative/dir", ":0", "pixmarque-1000-_0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSingleInstance::ServerNameFor(1000, c.runtimeDir, c.display), c.name)
            << "'" << c.runtimeDir << "' '" << c.display << "'";
    // A folder too deep for a socket's address: a name in the temporary
    // folder that still tells the folders apart.
    const std::string deep = "/tmp/" + std::string(120, 'd');
    const std::string a = CSingleInstance::ServerNameFor(1000, deep + "a", ":0");
    const std::string b = CSingleInstance::ServerNameFor(1000, deep + "b", ":0");
    EXPECT_EQ(a.find('/'), std::string::npos) << a;
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.starts_with("pixmarque-1000-")) << a;
    // A display name of any length stays a short file name.
    EXPECT_LE(CSingleInstance::ServerNameFor(1000, run, std::string(300, 'w')).size(), 100u);
}

// A start with files looks for the running instance before the toolkit has
// chosen its platform: among the names it tries is the one the instance
// took, whatever platform that instance runs on; the likeliest comes first.
TEST(SingleInstance, AStartLooksWhereTheRunningInstanceListensBeforeItHasAToolkit)
{
    const std::string run = "/run/user/1000";
    const std::string x0 = run + "/pixmarque-_0", x1 = run + "/pixmarque-_1", none = run + "/pixmarque";
    const std::string w0 = run + "/pixmarque-wayland-0", w1 = run + "/pixmarque-wayland-1";
    const struct
    {
        std::string platform, display, wayland, sessionType;
        std::vector<std::string> names;
    } cases[] = {
        {"", ":0", "", "", {x0}},
        {"", ":0", "wayland-1", "wayland", {w1, x0}},
        {"", ":0", "", "wayland", {w0, x0}},
        {"", "", "", "", {none}},
        {"offscreen", "", "wayland-1", "wayland", {none}},
        {"offscreen", ":1", "", "", {x1}},
        {"wayland", ":0", "wayland-1", "", {w1}},
        {"xcb", ":0", "wayland-1", "wayland", {x0}},
        {"xcb:nograb", ":0.1", "", "", {x0}},
        {"wayland-egl;xcb", ":1", "wayland-1", "", {w1, x1}},
        {"xcb;offscreen", ":1", "", "", {x1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSingleInstance::ServerNamesFor(1000, {run, c.platform, c.display, c.wayland, c.sessionType}), c.names)
            << "'" << c.platform << "' '" << c.display << "' '" << c.wayland << "' '" << c.sessionType << "'";

    // This program's own platform: the name it takes is the first one tried.
    App();
    EXPECT_EQ(CSingleInstance::ServerNamesBeforeStart(QGuiApplication::platformName().toStdString()).front(),
              CSingleInstance::DefaultServerName());
    EXPECT_EQ(CSingleInstance::ServerNamesBeforeStart("").front(), CSingleInstance::DefaultServerName())
        << "QT_QPA_PLATFORM '" << qgetenv("QT_QPA_PLATFORM").toStdString() << "'";
}

// The toolkit's own options and their values are no paths to open; the
// platform asked for is known before the toolkit reads it.
TEST(ToolkitOptions, TheToolkitsOptionsAreToldApartFromTheProgramsArguments)
{
    const struct
    {
        std::vector<std::string> args, program;
        std::string platform;
    } cases[] = {
        {{"-platform", "offscreen", "a.bdf"}, {"a.bdf"}, "offscreen"},
        {{"--platform", "xcb", "b.bdf"}, {"b.bdf"}, "xcb"},
        {{"-style=fusion", "-reverse", "c.bdf", "--no-splash"}, {"c.bdf", "--no-splash"}, ""},
        {{"-display", ":1", "-name", "pm", "d.bdf"}, {"d.bdf"}, ""},
        {{"e.bdf", "-qwindowgeometry", "100x100", "--stylesheet", "x.qss", "f.bdf"}, {"e.bdf", "f.bdf"}, ""},
        {{"-platformtheme", "gtk3", "--quit-after-start", "-style", "fusion"}, {"--quit-after-start"}, ""},
        {{"-platform=wayland", "g.bdf"}, {"g.bdf"}, ""},
        {{"--hidden", "h.bdf", "-platform"}, {"--hidden", "h.bdf"}, ""},
        {{"-qmljsdebugger=port:1234", "i.bdf"}, {"i.bdf"}, ""},
    };
    for (const auto& c : cases) {
        const SToolkitSplit split = SplitToolkitOptions(c.args);
        EXPECT_EQ(split.program, c.program) << c.args.front();
        EXPECT_EQ(split.platform, c.platform) << c.args.front();
    }
}

TEST(SingleInstance, TheDefaultServerFollowsTheDisplayAndTheRuntimeFolder)
{
    App();
    const char* oldDisplay = std::getenv("DISPLAY");
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string keepDisplay = oldDisplay ? oldDisplay : "", keepRuntime = oldRuntime ? oldRuntime : "";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pm-runtime-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::setenv("DISPLAY", ":7", 1);
    const std::string first = CSingleInstance::DefaultServerName();
    ::setenv("DISPLAY", ":8", 1);
    const std::string second = CSingleInstance::DefaultServerName();
    // A runtime folder that does not exist is not used.
    ::setenv("XDG_RUNTIME_DIR", (folder / "missing").c_str(), 1);
    const std::string third = CSingleInstance::DefaultServerName();
    if (oldDisplay)
        ::setenv("DISPLAY", keepDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    if (oldRuntime)
        ::setenv("XDG_RUNTIME_DIR", keepRuntime.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(first, (folder / "pixmarque-_7").string());
    EXPECT_EQ(second, (folder / "pixmarque-_8").string());
    EXPECT_EQ(third, "pixmarque-" + std::to_string(getuid()) + "-_8");
}

// Opening a handed path can show a modal message (a nested event loop) while
// the second start disconnects: the running instance must survive it and
// take the next hand-off.
TEST(SingleInstance, APathWhoseOpeningRunsAModalLoopLeavesTheServerRunning)
{
    App();
    std::string name = "pm-test-modal-" + std::to_string(getpid());
    CSingleInstance server(name);
    std::vector<std::string> got;
    ASSERT_TRUE(server.Listen([&](const std::string& p) {
        got.push_back(p);
        // The error box: a nested loop long enough for the client to go away.
        QEventLoop modal;
        QTimer::singleShot(300, &modal, &QEventLoop::quit);
        modal.exec();
    }));
    for (const char* path : {"/broken/one.bdf", "/broken/two.bdf"})
    {
        const size_t before = got.size();
        bool sent = false;
        std::thread client([&] { sent = CSingleInstance(name).HandOff({path}); });
        QElapsedTimer timer;
        timer.start();
        while ((got.size() == before || timer.elapsed() < 600) && timer.elapsed() < 45000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        client.join();
        EXPECT_TRUE(sent);
        ASSERT_EQ(got.size(), before + 1);
        EXPECT_EQ(got.back(), path);
    }
}
