// A harness that runs the real program on its own X server and drives it as
// a person would: synthetic keys and mouse clicks (xdotool over XTEST), with
// results read from screenshots and saved files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e
{

using namespace std::chrono_literals;

// How long a step waits for the program's answer by default: long enough
// that only a program that never answers exhausts it, on a busy machine with
// sanitizer builds. A step that works ends its wait at once.
constexpr std::chrono::milliseconds kDefaultPatience = 45s;

// Polls the condition every few milliseconds until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step = 40ms);

// One child process, killed (its whole process group) when the object goes.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] with the given environment additions (name → value; an
    // empty value removes the variable). Output goes to logFile when given.
    // keepFd stays open in the child (for -displayfd).
    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::filesystem::path& logFile = {}, int keepFd = -1);
    bool Running();
    // SIGTERM, then SIGKILL when it does not end within the grace time.
    void Stop(std::chrono::milliseconds grace = 2000ms);
    // Waits for the process to end by itself; its exit status, or nullopt.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);
    pid_t Pid() const { return mPid; }

private:
    pid_t mPid = -1;
    int mStatus = 0;
    bool mReaped = false;
};

// An Xvfb server on a free display, chosen by the server itself.
class XServer
{
public:
    bool Start(int width, int height, const std::filesystem::path& logFile);
    void Stop() { mProcess.Stop(); }
    const std::string& Display() const { return mDisplay; }
    pid_t Pid() const { return mProcess.Pid(); }

private:
    ChildProcess mProcess;
    std::string mDisplay;
};

// An RGB screenshot.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    uint32_t At(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Pixels within the rectangle whose colour satisfies the test.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(uint32_t)>& test) const;
    bool Save(const std::filesystem::path& file) const; // as PPM, for a failing test's record
};

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    int CenterX() const { return x + width / 2; }
    int CenterY() const { return y + height / 2; }
};

// The running desktop: the X server, the program and the input tools.
class Desktop
{
public:
    Desktop();
    ~Desktop();

    // Starts the server and the program with the arguments; the program gets
    // its own settings, data, temporary and runtime folders under Work(),
    // unless env names others (name → value, as for ChildProcess::Start).
    // With withWindowManager, a window manager (openbox) runs on the server
    // before the program starts: windows get frames, activation follows
    // the manager, and windows can be minimised.
    bool Start(const std::vector<std::string>& programArgs, int width = 1280, int height = 960,
               const std::map<std::string, std::string>& env = {}, bool withWindowManager = false);
    void Stop();
    // Starts one more instance of the program on this display, with the
    // environment of the first; its output goes to Work()/logName.
    bool StartAnother(ChildProcess& process, const std::vector<std::string>& programArgs,
                      const std::string& logName) const;
    // Runs the program once more on this display, as a file manager starts
    // it, and waits for it to end; its exit status, nullopt when it did not
    // end in time.
    std::optional<int> RunAnother(const std::vector<std::string>& programArgs, std::chrono::milliseconds timeout,
                                  const std::string& logName) const;
    // Starts another X client on this display (a window of another program
    // beside the one under test); its output goes to Work()/logName.
    bool StartClient(ChildProcess& process, const std::vector<std::string>& argv, const std::string& logName) const;
    const std::filesystem::path& Work() const { return mWork; }
    // Copies the file into Work()/files under the name, replacing one there.
    std::filesystem::path CopyIn(const std::filesystem::path& from, const std::string& name) const;
    bool ProgramRunning() { return mProgram.Running(); }
    pid_t ProgramPid() const { return mProgram.Pid(); }
    std::string ProgramLog() const;
    // The text of a log in Work() (as StartAnother names it).
    std::string Log(const std::string& name) const;
    // For the reader of a failure: every visible named window (its number,
    // process and name, the active one marked), the keyboard focus and the
    // popups; and the threads' stacks of a process still running (by gdb).
    std::string DescribeWindows() const;
    std::string StacksOf(pid_t pid) const;

    // Runs a shell command on this display; its standard output, nullopt on failure.
    std::optional<std::string> Run(const std::string& command) const;
    // xdotool with the arguments; true when it succeeded.
    bool Xdo(const std::string& args) const;

    // Visible top-level windows whose name matches the regular expression.
    std::vector<std::string> FindWindows(const std::string& nameRegex) const;
    // Visible top-level windows of one process.
    std::vector<std::string> WindowsOf(pid_t pid) const;
    std::optional<std::string> WaitForWindow(const std::string& nameRegex,
                                             std::chrono::milliseconds timeout = kDefaultPatience) const;
    bool WaitForNoWindow(const std::string& nameRegex, std::chrono::milliseconds timeout = kDefaultPatience) const;
    // Menus and other popups on the screen (override-redirect windows).
    // A key sent while one shows goes to it, so a test that chose a menu
    // item waits for none before its next key; nullopt when X cannot say.
    std::optional<std::vector<std::string>> Popups() const;
    bool WaitForPopup(std::chrono::milliseconds timeout) const;
    bool WaitForNoPopup(std::chrono::milliseconds timeout) const;
    std::optional<Rect> Geometry(const std::string& window) const;
    std::string WindowName(const std::string& window) const;
    std::optional<std::string> ActiveWindow() const;
    // The window the window manager calls active (_NET_ACTIVE_WINDOW), as
    // xdotool numbers windows; nullopt when none is.
    std::optional<std::string> ManagerActiveWindow() const;
    // The managed windows from the bottom to the top of the stack
    // (_NET_CLIENT_LIST_STACKING), as xdotool numbers windows.
    std::vector<std::string> Stacking() const;
    // Whether the window manager shows the window minimised (iconic).
    bool IsMinimised(const std::string& window) const;
    // Whether the window is mapped and shown on the screen.
    bool IsViewable(const std::string& window) const;

    void Click(int x, int y, int button = 1, int repeat = 1) const;
    // A click with a key held down (xdotool key name, e.g. "shift").
    void ClickWith(const std::string& key, int x, int y) const;
    void DoubleClick(int x, int y) const { Click(x, y, 1, 2); }
    void Drag(int x0, int y0, int x1, int y1) const;
    void Key(const std::string& keys) const;   // xdotool key names, e.g. "ctrl+z"
    void Type(const std::string& text) const;  // literal text
    void MoveMouse(int x, int y) const;

    // Types text into the name field of a file dialog (a window of
    // FindWindows) and presses Return, again while the dialog stays open,
    // until done() holds and the dialog has closed. The pointer is put on the
    // dialog first: without a window manager the keys go where it is.
    // Presses the keys in the window (a dialog or message box, as
    // FindWindows numbers it) once the program is idle, the pointer on the
    // window first; again while the idle program still shows it (the keys
    // went elsewhere). True once the window has closed.
    bool AnswerWindow(const std::string& window, const std::string& keys, std::chrono::milliseconds patience) const;
    // Whether the window (as FindWindows numbers it) is shown.
    bool Shows(const std::string& window) const;

    bool TypeIntoFileDialog(const std::string& dialog, const std::string& text, const std::function<bool()>& done,
                            std::chrono::milliseconds patience) const;

    Image Screenshot() const;
    // Waits until two screenshots in a row are equal and the program was idle
    // between them; after the timeout, the last screenshot (*settled false).
    Image SettledScreenshot(std::chrono::milliseconds timeout = kDefaultPatience, bool* settled = nullptr) const;
    // The time the program's threads have run or waited to run, so far.
    std::optional<std::chrono::nanoseconds> ProgramBusyTime() const;
    // Whether a thread of the program is running or waiting for a processor
    // now: a thread held off a busy machine's processors has its waiting
    // counted in the busy time only once it runs.
    bool ProgramRunnable() const;
    // Keeps a screenshot next to the program log for the reader of a failure.
    void Record(const std::string& name) const;

private:
    std::map<std::string, std::string> ProgramEnvironment(const std::map<std::string, std::string>& extra) const;
    bool StartWindowManager();

    std::filesystem::path mWork;
    XServer mServer;
    ChildProcess mWindowManager;
    ChildProcess mProgram;
    std::map<std::string, std::string> mExtraEnv;
};

// One glyph of a BDF as FreeType renders it.
struct GlyphBits
{
    std::string name;          // the STARTCHAR name from the file's text
    int width = 0, rows = 0;   // bitmap size
    int left = 0, top = 0;     // bitmap offset from the origin
    int advance = 0;           // advance width in pixels
    std::vector<std::string> pixels; // rows of '#' and '.'
};

// The caption of the active document window inside the rectangle: the only
// one drawn in the active blue (rows with a run of 100 pixels and more);
// nullopt when none shows (no window active, or the active one covered).
std::optional<Rect> FindActiveCaption(const Image& shot, const Rect& within);

// The pale yellow of the cell charts' headings, as drawn.
bool IsChartHeading(uint32_t c);
// The extent of the cell charts' headings inside the rectangle (only runs
// of 20 pixels and more count: a heading is a bar some 30 pixels wide, an
// icon of the same colour much narrower); false when there are hardly any.
bool FindChartHeadings(const Image& shot, const Rect& within, Rect& extent);
// The pixels of a rectangle of the screenshot, row by row (0 outside it).
std::vector<uint32_t> PixelsIn(const Image& shot, const Rect& r);

// Reads a BDF with FreeType: character code → glyph; names from the file.
// Empty with the error in *error when FreeType refuses the file.
std::map<uint32_t, GlyphBits> ReadBdfWithFreeType(const std::filesystem::path& file, std::string* error);
// Waits until FreeType reads the BDF with the number of glyphs (a save may
// still be writing it): its glyphs, or nullopt when it never does, with
// FreeType's last error in *error.
std::optional<std::map<uint32_t, GlyphBits>> WaitForBdf(const std::filesystem::path& file, size_t glyphs,
                                                        std::string* error,
                                                        std::chrono::milliseconds timeout = kDefaultPatience);

// Where the first program under test is.
std::filesystem::path ProgramPath();

} // namespace e2e
