// The running shell: start-up to a main window with menus, toolbars and
// status bar (offscreen and under a real X server), panels, clipboard
// formats, queued paths and the temporary-file clean-up.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/application/CMainFrame.h"
#include "app/CSplashWnd.h"
#include <QKeyEvent>
#include <QMimeData>
#include <QDropEvent>
#include "app/SEnginePreferences.h"
#include "app/CTTFrame.h"
#include "app/Resources.h"
#include "core/AppServices.h"
#include "platform/CSingleInstance.h"
#include "platform/Clipboard.h"
#include "tests/common/RunCommand.h"

namespace fs = std::filesystem;

namespace {
// A document frame that answers the window-kind query.
class KindFrame : public CMDIChildWnd
{
public:
    // The kind is fixed for the frame's life. The tests pass 5003 for the window that gets the
    // glyph panels and 5001 for the one that hides them.
    explicit KindFrame(LRESULT kind) : mKind(kind) {}
    LRESULT Kind(WPARAM, LPARAM) { return mKind; }

private:
    LRESULT mKind;
    DECLARE_MESSAGE_MAP()
};

// Message 2063 is the window-kind query. With this entry it ends in Kind, and messages without an
// entry here go on to CMDIChildWnd.
BEGIN_MESSAGE_MAP(KindFrame, CMDIChildWnd)
ON_MESSAGE(2063, Kind)
END_MESSAGE_MAP()
} // namespace

TEST(Shell, StartsWithMenusToolbarsAndStatusBar)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start(true));
    CMainFrame* frame = t.App().m_pMainFrame;
    ASSERT_NE(frame, nullptr);
    QMainWindow* w = frame->MainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Pixmarque 3");
    // Five menus show; those of the document windows wait for their windows.
    ASSERT_EQ(w->menuBar()->actions().size(), 5 + kWindowMenuCount);
    // Hidden menus stay among the menu bar's actions, so the size checked above counts them too
    // and only isVisible tells which ones show.
    int shown = 0;
    for (QAction* top : w->menuBar()->actions())
        shown += top->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(w->menuBar()->actions()[0]->text(), "&File");
    EXPECT_EQ(frame->ToolBars().size(), 4u);
    EXPECT_EQ(w->toolBarArea(frame->GetToolBar(ID_VIEW_TOOLS)), Qt::LeftToolBarArea);
    EXPECT_EQ(w->toolBarArea(frame->GetToolBar(ID_VIEW_STANDARD)), Qt::TopToolBarArea);
    EXPECT_TRUE(w->statusBar()->isVisible());
    EXPECT_TRUE(t.App().m_startupFinished);

    // Commands with a handler are enabled, the others grey.
    frame->UpdateCmdUI();
    EXPECT_TRUE(frame->FindAction(ID_FILE_OPEN)->isEnabled());
    EXPECT_TRUE(frame->FindAction(ID_HELP_ABOUT)->isEnabled());
    EXPECT_FALSE(frame->FindAction(ID_FILE_SAVE)->isEnabled());
    EXPECT_FALSE(frame->FindAction(ID_PALETTE_PANEL)->isEnabled()); // no glyph window
    EXPECT_TRUE(frame->FindAction(ID_VIEW_STATUS_BAR)->isChecked());
    // The command toggles the bar, which starts visible and checked. The check mark is brought up
    // to date by UpdateCmdUI, so that has to run again before the mark is read.
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    frame->UpdateCmdUI();
    EXPECT_FALSE(w->statusBar()->isVisible());
    EXPECT_FALSE(frame->FindAction(ID_VIEW_STATUS_BAR)->isChecked());

    // A screenshot of the window, saved for inspection, is not blank.
    QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QString::fromStdString((std::filesystem::temp_directory_path() / "pixmarque_main_window.png").string()));
    // Every third pixel in both directions is sampled. An evenly filled window would give a single
    // colour, so more than eight different ones mean that something was drawn.
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8u);
}

TEST(Shell, ClipboardFormatsAndDataFolders)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    const struct
    {
        UINT id;
        const char* name;
        const char* mime;
    } formats[] = {
        {cfPixMapData, "CPixMap Data", "application/x-pixmarque-cpixmap-data"},
        {cfGlyphsStream, "Pixmarque Glyphs Stream", "application/x-pixmarque-pixmarque-glyphs-stream"},
        {cfSeparatedCells, "Pixmarque Separated Cells", "application/x-pixmarque-pixmarque-separated-cells"},
        {cfAI3, "Adobe AI3", "application/x-pixmarque-adobe-ai3"},
    };
    for (const auto& f : formats) {
        EXPECT_GE(f.id, kFirstRegisteredFormat);
        EXPECT_EQ(GetClipboardFormatName(f.id), f.name);
        // The expected type is the name in lower case with hyphens for spaces, behind
        // "application/x-pixmarque-". A name that begins with Pixmarque therefore carries the word
        // twice: "Pixmarque Glyphs Stream" becomes
        // application/x-pixmarque-pixmarque-glyphs-stream.
        EXPECT_EQ(ClipboardFormatMime(f.id), f.mime);
    }
    // The two ids lie exactly seven apart. Registering another format between them, or changing
    // the order, would alter this distance.
    EXPECT_EQ(cfSeparatedCells - cfPixMapData, 7u);
    // Each of the four must end in a slash, so that a file name can be appended directly. The
    // emptiness check comes first because back() on an empty string is undefined.
    for (const std::string* p : {&ApplicationPathPC, &ApplicationPathUser, &SharedPathPC, &SharedPathUser}) {
        ASSERT_FALSE(p->empty());
        EXPECT_EQ(p->back(), '/');
    }
    EXPECT_NE(ApplicationPathUser.find((t.Folder().Path() / "data" / "pixmarque").string()), std::string::npos);
}

// The folder variables are shared by the whole process, and the second program's start sets them
// anew. What the first start made of them must therefore be checked before t2 starts.
TEST(Shell, StoredFoldersGetASeparatorAndAMissingUserFolderResetsBoth)
{
    TestPixmarque t;
    auto user = t.Folder().Path() / "user";
    std::filesystem::create_directories(user);
    t.App().WriteProfileString("Options", "ApplicationPathUser", user.string());
    // This folder is not created here, and it is still expected back with just the slash added.
    // Only the missing ApplicationPathUser below brings the defaults back.
    t.App().WriteProfileString("Options", "SharedPathUser", "/somewhere/shared");
    ASSERT_TRUE(t.Start());
    EXPECT_EQ(ApplicationPathUser, user.string() + "/");
    EXPECT_EQ(SharedPathUser, "/somewhere/shared/");

    TestPixmarque t2;
    t2.App().WriteProfileString("Options", "ApplicationPathUser", "/no/such/folder");
    // Stored as well, but expected to be dropped: the missing user folder makes the start discard
    // this value along with its own.
    t2.App().WriteProfileString("Options", "ApplicationPathPC", "/also/not/used");
    ASSERT_TRUE(t2.Start());
    EXPECT_EQ(ApplicationPathUser, (t2.Folder().Path() / "data" / "pixmarque").string() + "/");
    EXPECT_NE(ApplicationPathPC, "/also/not/used/");
}

// The opener is set before the start and records paths instead of loading them. OpenPath answers 1
// for a path that is merely queued, so the empty list before Start is what shows that nothing was
// opened early.
TEST(Shell, PathsQueuedDuringStartUpAreOpenedAfterwards)
{
    TestPixmarque t;
    std::vector<std::string> opened;
    t.App().SetPathOpener([&](const std::filesystem::path& p) {
        opened.push_back(p.string());
        return true;
    });
    EXPECT_EQ(t.App().OpenPath("/fonts/a.pqb"), 1);
    EXPECT_EQ(t.App().OpenPath("/fonts/b.pqb"), 1);
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(t.Start());
    // Queued paths may need the event loop to be opened. The limit of five rounds makes a lost
    // path fail the comparison below instead of hanging the test.
    for (int i = 0; i < 5 && opened.size() < 2; ++i)
        QApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::string>{"/fonts/a.pqb", "/fonts/b.pqb"}));
}

TEST(Shell, UnreadablePathIsReportedAndDDEOpenParsed)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    // Takes the place of the message boxes: it keeps each text and answers OK at once, so no
    // dialog waits for a user.
    struct Recorder : IAppServices
    {
        std::vector<std::string> texts;
        int ShowMessageBox(int, const std::string& text, int, int) override
        {
            texts.push_back(text);
            return kIdOk;
        }
        intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
        int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    } rec;
    IAppServices* prev = SetAppServices(&rec);
    // No path opener is set yet, so this goes through the program's own opening code. The result 0
    // stands for failure, where a queued or opened path gives 1.
    EXPECT_EQ(t.App().OpenPath("/no/such/file.xyz"), 0);
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_EQ(rec.texts[0], "Cannot read from the file '/no/such/file.xyz'.\nThere is no such file.");
    std::vector<std::string> opened;
    t.App().SetPathOpener([&](const std::filesystem::path& p) {
        opened.push_back(p.string());
        return true;
    });
    EXPECT_TRUE(t.App().OnDDECommand("[open(\"/x/y.pqb\")]"));
    // An open command with an empty path counts as understood, yet it opens nothing: the list
    // below holds just the path of the first command. Another verb, such as print, is refused with
    // false.
    EXPECT_TRUE(t.App().OnDDECommand("[open(\"\")]"));
    EXPECT_FALSE(t.App().OnDDECommand("[print(\"/x/y.pqb\")]"));
    EXPECT_EQ(opened, std::vector<std::string>{"/x/y.pqb"});
    // The recorder is a local that is destroyed before t, so the earlier services go back in
    // before the program shuts down.
    SetAppServices(prev);
}

TEST(Shell, AFailedOpenShowsOneMessage)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    struct Recorder : IAppServices
    {
        std::vector<std::string> texts;
        int ShowMessageBox(int, const std::string& text, int, int) override
        {
            texts.push_back(text);
            return kIdOk;
        }
        intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
        int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    } rec;
    IAppServices* prev = SetAppServices(&rec);
    // The process id in the folder name keeps test runs that go on at the same time out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("pm_shell_open_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // A BDF cut short after its fifth line: the reader's message with the line, alone.
    {
        // The stream is a temporary that ends with this statement, which flushes and closes the
        // file before OpenPath reads it.
        std::ofstream(dir / "cut.bdf") << "STARTFONT 2.1\nFONT x\nSIZE 10 75 75\nFONTBOUNDINGBOX 4 6 0 -1\n"
                                          "CHARS 1\nSTARTCHAR A\nENCODING 65\n";
    }
    EXPECT_EQ(t.App().OpenPath((dir / "cut.bdf").string()), 0);
    ASSERT_EQ(rec.texts.size(), 1u);
    // The text written above has seven lines, ENCODING 65 being the last, and the message names
    // that line. A second, general message after it would make the count above two.
    EXPECT_EQ(rec.texts[0], "An error occured during loading (line 7).");
    // A file no converter knows (a unifont .hex line): not supported, not damaged.
    rec.texts.clear();
    {
        std::ofstream(dir / "font.hex") << "0041:0000000018242442427E424242420000\n";
    }
    EXPECT_EQ(t.App().OpenPath((dir / "font.hex").string()), 0);
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_EQ(rec.texts[0], "Unknown file format.\nPixmarque doesn't know how to handle it.\nFile: '" +
                                (dir / "font.hex").string() + "'");
    std::filesystem::remove_all(dir);
    SetAppServices(prev);
}

// A recorded file is deleted only if both its folder and its name fit: it lies in the system's
// temporary folder and is named like ~pq...tmp. One file meets both conditions, one fails on name
// and folder, and one fails on the folder alone.
TEST(Shell, StartUpDeletesOnlyOurOwnTemporaryFiles)
{
    TestPixmarque t;
    auto tmp = std::filesystem::temp_directory_path();
    auto own = tmp / ("~pq" + std::to_string(getpid()) + "x.tmp");
    auto foreign = t.Folder().Path() / "precious.txt";
    auto lookalike = t.Folder().Path() / "~pqabc.tmp"; // right name, wrong folder
    for (const auto& p : {own, foreign, lookalike})
        std::ofstream(p) << "x";
    t.App().WriteProfileString("TmpFiles", "a", own.string());
    t.App().WriteProfileString("TmpFiles", "b", foreign.string());
    t.App().WriteProfileString("TmpFiles", "c", lookalike.string());
    // A number where a path is expected. The clean-up has to get past it and remove this record
    // too.
    t.App().WriteProfileInt("TmpFiles", "d", 7);
    ASSERT_TRUE(t.Start());
    EXPECT_FALSE(std::filesystem::exists(own));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    EXPECT_TRUE(std::filesystem::exists(lookalike));
    // All four records go, also those whose files were left alone, so the next start does not look
    // at them again.
    EXPECT_TRUE(t.App().GetSettingsStore()->ValueNames("TmpFiles").empty());
}

TEST(Shell, StartUpKeepsTheTemporaryFilesOfAnotherInstanceThatRuns)
{
    // The other instance: a process that waits; a gone one: a number no
    // process can have.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    // The child sleeps until the kill below. Should pause ever return, _exit ends it without
    // running the exit handlers or flushing the buffers it copied from the parent, and it never
    // goes on into the test.
    if (other == 0) {
        ::pause();
        ::_exit(0);
    }
    TestPixmarque t;
    const auto tmp = std::filesystem::temp_directory_path();
    // The number after ~pq is the id of the process that owns the file. The clean-up goes by it to
    // tell an owner that still runs from one that is gone.
    const auto kept = tmp / ("~pq" + std::to_string(other) + "-a1b2c3.tmp");
    const auto stale = tmp / "~pq999999999-d4e5f6.tmp";
    for (const auto& p : {kept, stale})
        std::ofstream(p) << "undo";
    t.App().WriteProfileString("TmpFiles", kept.filename().string(), kept.string());
    t.App().WriteProfileString("TmpFiles", stale.filename().string(), stale.string());
    // From here on the results are only collected. A failing ASSERT returns at once, so the checks
    // wait until the child is killed and reaped and both files are removed.
    const bool started = t.Start();
    const bool keptThere = std::filesystem::exists(kept), staleThere = std::filesystem::exists(stale);
    const std::vector<std::string> records = t.App().GetSettingsStore()->ValueNames("TmpFiles");
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    std::filesystem::remove(kept);
    std::filesystem::remove(stale);
    ASSERT_TRUE(started);
    EXPECT_TRUE(keptThere) << "a start deleted the undo of an instance that still runs";
    EXPECT_FALSE(staleThere);
    // Its record stays, for the start after it has ended.
    EXPECT_EQ(records, std::vector<std::string>{kept.filename().string()});
}

// A panel is visible only if its stored state is 1 and the active window is of the glyph kind. The
// test changes one of the two at a time and checks that hiding for another window kind leaves the
// state as it was.
TEST(Shell, PanelsFollowTheActiveWindowKind)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start(true));
    CMainFrame* frame = t.App().m_pMainFrame;
    ASSERT_EQ(frame->FloatingPanels().size(), 4u);
    // With 1008, message 2078 answers the number of panels. With 1009 it answers the panel at the
    // index in the last argument, and 0 for an index out of range, such as 7 when there are four.
    EXPECT_EQ(frame->SendMessage(2078, 1008, 0), 4);
    EXPECT_EQ(frame->SendMessage(2078, 1009, 7), 0);
    // The frame is converted to CWnd* before it becomes a number, since a pointer to a derived
    // class may differ from the one to its base. The comparison needs the same conversion that the
    // answer went through.
    EXPECT_EQ(frame->SendMessage(2078, 1009, 0),
              reinterpret_cast<LRESULT>(static_cast<CWnd*>(frame->GetPanelFrame(CMainFrame::kPalette))));

    KindFrame glyph(5003), font(5001);
    ASSERT_TRUE(glyph.Create(frame, "glyph"));
    // Message 2062 with 0 names the window that is now active. The two KindFrames differ in the
    // kind they answer, so that decides which panels and status bar indicators follow.
    frame->SendMessage(2062, 0, reinterpret_cast<LPARAM>(&glyph));
    frame->UpdateCmdUI();
    EXPECT_TRUE(frame->FindAction(ID_PALETTE_PANEL)->isEnabled());
    EXPECT_EQ(frame->GetIndicators(), (std::vector<UINT>{35002, 35003}));
    // Show Palette and Tool Options.
    frame->SendMessage(WM_COMMAND, ID_PALETTE_PANEL, 0);
    frame->SendMessage(WM_COMMAND, ID_TOOLOPTIONS_PANEL, 0);
    EXPECT_TRUE(frame->GetPanelFrame(CMainFrame::kPalette)->IsWindowVisible());
    // Closing Tool Options by its close box hides it and records state 0.
    frame->GetPanelFrame(CMainFrame::kToolOptions)->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(frame->GetPanelFrame(CMainFrame::kToolOptions)->IsWindowVisible());
    EXPECT_EQ(frame->GetPanelState(CMainFrame::kToolOptions), 0);
    EXPECT_EQ(frame->GetPanelState(CMainFrame::kPalette), 1);
    EXPECT_EQ(frame->GetPanelState(CMainFrame::kBrushes), 0);

    // A font window hides every panel; a glyph window brings back those with state 1.
    ASSERT_TRUE(font.Create(frame, "font"));
    frame->SendMessage(2062, 0, reinterpret_cast<LPARAM>(&font));
    EXPECT_FALSE(frame->GetPanelFrame(CMainFrame::kPalette)->IsWindowVisible());
    EXPECT_EQ(frame->GetIndicators(), (std::vector<UINT>{22023, 22022, 22036}));
    frame->SendMessage(2062, 0, reinterpret_cast<LPARAM>(&glyph));
    EXPECT_TRUE(frame->GetPanelFrame(CMainFrame::kPalette)->IsWindowVisible());
    EXPECT_FALSE(frame->GetPanelFrame(CMainFrame::kToolOptions)->IsWindowVisible());
    // With 1 and no window, message 2062 says that no document window is active any more: the
    // panels hide and the indicators are emptied.
    frame->SendMessage(2062, 1, 0);
    EXPECT_FALSE(frame->GetPanelFrame(CMainFrame::kPalette)->IsWindowVisible());
    EXPECT_TRUE(frame->GetIndicators().empty());

    // The Palette cannot be made smaller than 70 by 80.
    QWidget* palette = frame->GetPanelFrame(CMainFrame::kPalette)->GetSafeHwnd();
    EXPECT_EQ(palette->minimumWidth(), 70);
    EXPECT_EQ(palette->minimumHeight(), 80);

    // Closing the program saves the panel states.
    glyph.DestroyWindow();
    font.DestroyWindow();
    frame->SendMessage(WM_CLOSE, 0, 0);
    // The default of -1 is no panel state, so a value that was not saved cannot pass for 0 or 1.
    // The qualified call reads through CWinApp's own method, even if the program's class has one
    // of the same name.
    EXPECT_EQ(t.App().CWinApp::GetProfileInt("General", "PalettePanelState", -1), 1);
    EXPECT_EQ(t.App().CWinApp::GetProfileInt("General", "ToolOptionsPanelState", -1), 0);
}

TEST(PanelFrames, SnappingAndPositionClamp)
{
    // The two areas differ only in the top 60 pixels. The third case snaps to 60 and not to 0, so
    // the free MDI area sets the upper limit there.
    const CRect a{0, 60, 800, 560}; // free MDI area
    const CRect c{0, 0, 800, 600};  // client
    struct Case
    {
        // The frame as it is dragged, the other panel frames it may snap to, and where it should
        // end up. A hidden frame is given as an empty rectangle and attracts nothing.
        CRect r;
        std::vector<CRect> others;
        CRect expected;
    };
    const Case cases[] = {
        {{600, 200, 797, 300}, {}, {603, 200, 800, 300}},   // 3 px from the right edge: snaps
        {{600, 200, 796, 300}, {}, {600, 200, 796, 300}},   // 4 px: stays
        {{10, 62, 110, 162}, {}, {10, 60, 110, 160}},       // top to the MDI area's top
        {{10, 200, 110, 557}, {}, {10, 203, 110, 560}},     // bottom
        {{302, 402, 402, 450}, {{300, 300, 420, 400}}, {300, 400, 400, 448}}, // below another, lined up left
        {{302, 402, 402, 450}, {{400, 300, 500, 400}}, {302, 402, 402, 450}}, // middle outside: no snap
        {{302, 402, 402, 450}, {{0, 0, 0, 0}}, {302, 402, 402, 450}},         // hidden frame
    };
    // Snapping moves the whole frame and keeps its size: a right edge at 797 is 3 from 800, so
    // left goes from 600 to 603 as well. Next to another frame, the middle must lie within that
    // frame's width: 352 lies in 300 to 420 and snaps, but not in 400 to 500, although the top is
    // just 2 away.
    for (const Case& k : cases)
        EXPECT_EQ(CMiniFrameBase::SnapRect(k.r, a, c, k.others), k.expected) << k.r.left << "," << k.r.top;

    const CRect work{0, 0, 1024, 768};
    struct Clamp
    {
        int x, y;
        int ex, ey;
    };
    // In the 1024 by 768 work area at least 50 pixels stay on it at the right and the bottom, so
    // 2000 becomes 974 and 900 becomes 718. The top may go up to 10 above the edge, so -50 becomes
    // -10. The left has no limit here: -300 stays.
    for (Clamp k : {Clamp{2000, 100, 974, 100}, {100, -50, 100, -10}, {-300, 900, -300, 718}, {10, 10, 10, 10}}) {
        CPoint p = CMainFrame::ClampPanelPosition(k.x, k.y, work);
        EXPECT_EQ(p.x, k.ex);
        EXPECT_EQ(p.y, k.ey);
    }
}

// Runs the built program in a process of its own, with a settings folder apart from the user's. It
// leaves by itself after the start, and any exit status other than 0 fails the test.
TEST(Shell, RealProgramStartsAndQuitsOffscreen)
{
    std::string cmd = std::string("LSAN_OPTIONS=suppressions=") + PM_SOURCE_DIR + "/tests/app/lsan.supp " +
                      "QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=" +
                      (std::filesystem::temp_directory_path() / "pm_shell_cfg").string() + " " + PM_PIXMARQUE_EXE +
                      " --quit-after-start --no-splash > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(Shell, RealProgramStartsUnderXvfb)
{
    // A missing xvfb-run fails the test instead of skipping it, so a machine without it cannot
    // seem to have covered the X start.
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_FAIL() << "xvfb-run is not installed";
    // The X keyboard library's strndup reads a buffer that is not
    // terminated within its stated length, which strict string checks flag.
    std::string cmd = std::string("env -u QT_QPA_PLATFORM ASAN_OPTIONS=\"${ASAN_OPTIONS}:strict_string_checks=0\" "
                                  "LSAN_OPTIONS=suppressions=") +
                      PM_SOURCE_DIR + "/tests/app/lsan.supp XDG_CONFIG_HOME=" +
                      (std::filesystem::temp_directory_path() / "pm_shell_cfg_x").string() +
                      " QT_QPA_PLATFORM=xcb xvfb-run -a " + PM_PIXMARQUE_EXE +
                      " --quit-after-start > /dev/null 2>&1";
    // The extra sanitizer option is appended to the caller's ASAN_OPTIONS, which stay in force.
    // With -a, xvfb-run looks for a free display number, so a server that runs already is not in
    // the way.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// A start with files hands them to the running instance and ends before it
// builds an application: it needs no window system (a platform that cannot
// start does not stop it) and reads no fonts. Several files, a folder and
// paths relative to the start's own folder reach the instance as they are
// meant, in order; the toolkit's options are no paths.
TEST(Shell, AStartWithFilesHandsThemOverBeforeItBuildsTheApplication)
{
    TestApp();
    TempFolder folder;
    const fs::path runtime = folder.Path() / "run", work = folder.Path() / "work";
    fs::create_directories(runtime);
    fs::create_directories(work / "fonts");
    // The server's name is made from the user id, the runtime folder and the display. The command
    // below sets XDG_RUNTIME_DIR and DISPLAY to these same values, and a change to only one side
    // would leave the two unable to find each other.
    CSingleInstance running(CSingleInstance::ServerNameFor(uint32_t(getuid()), runtime.string(), ":97"));
    std::vector<std::string> got;
    // Listening has to begin before the program is started, or the start would find no running
    // instance to hand its files to.
    ASSERT_TRUE(running.Listen([&](const std::string& p) { got.push_back(p); }));

    // Five of the arguments are paths. The value after -platform has to be skipped with its
    // option, while -reverse takes none. Building the application would fail on the platform
    // none-such, so an exit status of 0 shows that the program ended before that.
    const std::string command =
        "cd '" + work.string() + "' && env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE XDG_RUNTIME_DIR='" +
        runtime.string() + "' DISPLAY=:97 QT_QPA_PLATFORM=none-such FONTCONFIG_FILE=/nonexistent/fonts.conf " +
        "LSAN_OPTIONS=suppressions=" + PM_SOURCE_DIR + "/tests/app/lsan.supp '" + PM_PIXMARQUE_EXE +
        "' --no-splash one.bdf -platform none-such sub/two.pqb ./three.fnp fonts /elsewhere/four.bdf -reverse 2>&1";
    std::string output;
    EXPECT_EQ(pmtest::RunCommand(command, &output), 0) << output;
    QElapsedTimer waited;
    waited.start();
    // The paths arrive through this process's event loop, so it is turned until all five are in.
    // The time limit ends the wait if one never comes.
    while (got.size() < 5 && waited.elapsed() < 45000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const std::string at = work.string();
    // Relative paths are joined to the folder the command changed into and a leading ./
    // disappears, while the absolute path passes unchanged. Only the folder fonts exists, so files
    // that are not there are handed over too.
    EXPECT_EQ(got, (std::vector<std::string>{at + "/one.bdf", at + "/sub/two.pqb", at + "/three.fnp", at + "/fonts",
                                             "/elsewhere/four.bdf"}));
}

TEST(Shell, ZoomFrameWithoutScrollerFailsOnlyThatWindow)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    struct Recorder : IAppServices
    {
        int boxes = 0;
        // The comma counts the box first and then answers OK.
        int ShowMessageBox(int, const std::string&, int, int) override { return ++boxes, kIdOk; }
        intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
        int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    } rec;
    IAppServices* prev = SetAppServices(&rec);
    CMDIChildWnd frame;
    ASSERT_TRUE(t.App().CreateFrameWindow(&frame, 244));
    EXPECT_EQ(frame.GetWindowText(), "GlyphDoc");
    // Without a scroller the frame is given up: the result is null, its window is destroyed and
    // one message is shown. The main frame has to survive this.
    EXPECT_EQ(t.App().FinishZoomWindow(&frame, nullptr), nullptr);
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_EQ(rec.boxes, 1);
    EXPECT_TRUE(t.App().m_pMainFrame->IsWindow()); // the program goes on

    CMDIChildWnd frame2;
    ASSERT_TRUE(t.App().CreateFrameWindow(&frame2, 245));
    CWnd scroller;
    scroller.Attach(new QWidget(frame2.Content()));
    // With a scroller inside the frame's content, the same call gives that scroller back as its
    // result.
    EXPECT_EQ(t.App().FinishZoomWindow(&frame2, &scroller), &scroller);
    SetAppServices(prev);
}

TEST(Shell, SplashShowsOnceAndInputClosesIt)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start(true));
    CMainFrame* frame = t.App().m_pMainFrame;
    // A switch shared by the whole process. While it is off, the About command creates no splash
    // window, and at the end it is turned off again for the tests that follow.
    CSplashWnd::EnableSplashScreen(false);
    frame->SendMessage(WM_COMMAND, ID_HELP_ABOUT, 0);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    CSplashWnd::EnableSplashScreen(true);
    frame->SendMessage(WM_COMMAND, ID_HELP_ABOUT, 0);
    CSplashWnd* first = CSplashWnd::Current();
    ASSERT_NE(first, nullptr);
    frame->SendMessage(WM_COMMAND, ID_HELP_ABOUT, 0);
    EXPECT_EQ(CSplashWnd::Current(), first);
    // A key press anywhere closes it; it is consumed only when meant for the splash.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The key is addressed to the main frame, so the answer is false and the frame still gets it,
    // though the splash closes all the same.
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(frame->GetSafeHwnd(), &key));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    CSplashWnd::EnableSplashScreen(false);
}

TEST(Shell, LongDDECommandsAreIgnored)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    std::vector<std::string> opened;
    t.App().SetPathOpener([&](const std::filesystem::path& p) {
        opened.push_back(p.string());
        return true;
    });
    std::string shortCmd = "[open(\"/a.pqb\")]";
    // This command is 531 characters long, the short one 16. It is sent first, so the short one
    // that follows also shows that the frame still takes commands after ignoring one.
    std::string longCmd = "[open(\"/" + std::string(520, 'x') + "\")]";
    t.App().m_pMainFrame->SendMessage(1000, 0, reinterpret_cast<LPARAM>(longCmd.c_str()));
    t.App().m_pMainFrame->SendMessage(1000, 0, reinterpret_cast<LPARAM>(shortCmd.c_str()));
    EXPECT_EQ(opened, std::vector<std::string>{"/a.pqb"});
}

TEST(Shell, FontConvertersAreRegisteredNativeFirst)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    CStorageManager& fonts = t.App().m_fontStorage;
    // Stops the test here if nothing is registered, since the next line asks for the first entry.
    ASSERT_GT(fonts.GetCount(), 0);
    EXPECT_EQ(fonts.GetStorage(0)->GetTypeCode(), 0x50514220u); // 'PQB '
}

namespace {
// Counts how often message 1036 reaches a document window, which is how the windows hear of
// changed options.
class OptionsListener : public CMDIChildWnd
{
public:
    int changes = 0;
    LRESULT OnOptionsChanged(WPARAM, LPARAM)
    {
        ++changes;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OptionsListener, CMDIChildWnd)
ON_MESSAGE(1036, OnOptionsChanged)
END_MESSAGE_MAP()
} // namespace

TEST(Shell, DroppedFilesAreOpenedAndOptionsChangesReachTheWindows)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start(true));
    std::vector<std::string> opened;
    t.App().SetPathOpener([&](const std::filesystem::path& p) {
        opened.push_back(p.string());
        return true;
    });
    t.App().m_pMainFrame->OnDropFiles({"/f/one.pqb", "/f/two.bdf"});
    EXPECT_EQ(opened, (std::vector<std::string>{"/f/one.pqb", "/f/two.bdf"}));

    // Applying the options saves them, updates the engine preferences and
    // tells the windows inside the main frame.
    OptionsListener listener;
    // The listener has to be created inside the main frame, because the message goes to the
    // windows there.
    ASSERT_TRUE(listener.Create(t.App().m_pMainFrame, "doc"));
    t.App().m_options.FitAscender = 80;
    t.App().m_options.UndoLevels = 12;
    t.App().ApplyOptions();
    EXPECT_EQ(listener.changes, 1);
    // The option is scaled by ten on its way to the engine: 80 becomes 800.
    EXPECT_EQ(EnginePreferences()->visualAscender, 800);
    // A new store is opened on the profile's path, so the value must have been written out and not
    // just kept in the running program's memory.
    EXPECT_EQ(CSettingsStore(t.ProfilePath()).GetInt("General", "UndoLevels"), 12);
}
