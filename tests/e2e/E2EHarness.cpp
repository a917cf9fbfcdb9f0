/*
 * Runs the program under test on an X server of its own, sends it keys and mouse input, and reads
 * the outcome from windows, screenshots and files. ChildProcess starts, watches and ends one
 * process; XServer uses it for Xvfb and learns the display number; Desktop owns a work folder and
 * starts server, optional window manager and program in that order. Its queries and input are
 * shell commands sent to that display through Run. Waiting is polling through WaitUntil, and
 * SettledScreenshot is the usual step between an input and the next look at the screen. Free
 * functions then find colours in a picture or read a BDF font through FreeType.
 */
#include "E2EHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fs = std::filesystem;

namespace e2e
{

namespace
{
// Makes one shell word of the text. A single quote inside closes the quoting, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// The lines of a command's output that are not empty (window ids).
std::vector<std::string> NonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Runs a shell command and returns its standard output. A command that cannot start, is killed or
// exits with a code other than 0 gives nullopt, and what it had written is dropped.
std::optional<std::vector<uint8_t>> ReadCommand(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t buffer[65536];
    size_t n;
    // The output is read to its end before pclose waits for the command, which could otherwise
    // block on a full pipe and not exit.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    const int status = ::pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

// Binary PPM (P6, 8 bits) into an image; false on anything else.
bool ParsePpm(const std::vector<uint8_t>& data, Image& image)
{
    size_t pos = 0;
    // The next word of the header, past white space and # comments. It is cut at 16 characters and
    // empty at the end of the data; atoi turns an empty word into 0, which the size check refuses.
    auto token = [&]() -> std::string {
        while (pos < data.size()) {
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n')
                    ++pos;
            } else if (std::isspace(data[pos])) {
                ++pos;
            } else {
                break;
            }
        }
        std::string t;
        while (pos < data.size() && !std::isspace(data[pos]) && t.size() < 16)
            t += char(data[pos++]);
        return t;
    };
    if (token() != "P6")
        return false;
    const int w = std::atoi(token().c_str());
    const int h = std::atoi(token().c_str());
    const int max = std::atoi(token().c_str());
    ++pos; // the one white-space byte before the pixels
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || max != 255)
        return false;
    const size_t bytes = size_t(w) * size_t(h) * 3;
    // The first comparison keeps the subtraction from wrapping around when the header ends at the
    // last byte and pos has moved past it.
    if (data.size() < pos || data.size() - pos < bytes)
        return false;
    image.width = w;
    image.height = h;
    image.rgb.assign(data.begin() + long(pos), data.begin() + long(pos + bytes));
    return true;
}

// Together with the process id this gives the desktops of one test process different work folders.
std::atomic<int> gDesktopCount{0};
} // namespace

// The condition is tried at least once, even with a timeout of 0, and once more after the last
// sleep. The deadline is looked at between tries, so a slow condition can make the wait longer
// than the timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(step);
    }
}

// ---- ChildProcess

ChildProcess::~ChildProcess() { Stop(); }

// Refuses an empty command and an object that still holds a process; Stop frees it for another
// start. True means that the fork worked: a program that cannot be executed shows up later as exit
// code 127. The child inherits this process's environment with env laid over it.
bool ChildProcess::Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const fs::path& logFile, int keepFd)
{
    if (argv.empty() || mPid > 0)
        return false;
    // The pointers lead into the strings of argv, which outlive the fork. The list ends with a
    // null pointer, as execvp requires.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string log = logFile.string();
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    // Child and parent both call setpgid, so the group exists whichever of them runs first; Stop
    // signals the whole group. If execvp returns, _exit leaves without running the exit handlers
    // or flushing the stream buffers copied from the parent.
    if (pid == 0) {
        ::setpgid(0, 0);
        for (const auto& [name, value] : env) {
            // An empty value removes the variable instead of setting it to an empty string.
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        // Output and errors share one log, which is appended to, so a second process started with
        // the same name keeps the text of the first.
        const int out = log.empty() ? ::open("/dev/null", O_WRONLY)
                                    : ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in >= 0)
            ::dup2(in, 0);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // Descriptors inherited from the test process are closed, or the child would hold pipes
        // and files open that are not its own. The one in keepFd stays, for a child that was told
        // its number on the command line.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                ::close(fd);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    mPid = pid;
    mReaped = false;
    return true;
}

// Also collects the exit status: waitpid answers 0 while the child lives and its id once, when it
// has ended. The status is kept for WaitExit, and mReaped prevents a second wait for an id that
// the system may have given away again.
bool ChildProcess::Running()
{
    if (mPid <= 0 || mReaped)
        return false;
    int status = 0;
    const pid_t r = ::waitpid(mPid, &status, WNOHANG);
    if (r == mPid) {
        mReaped = true;
        mStatus = status;
        return false;
    }
    return r == 0;
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout)
{
    if (mPid <= 0)
        return std::nullopt;
    if (!WaitUntil([this] { return !Running(); }, timeout, 20ms))
        return std::nullopt;
    // A death by signal is reported as shells do, as 128 plus the signal number: SIGKILL, 9, gives
    // 137.
    return WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : 128 + WTERMSIG(mStatus);
}

// Asks with SIGTERM first and uses SIGKILL when the grace period runs out. The group and the
// process are both signalled. After this the exit status can no longer be asked for, since
// WaitExit needs the process id.
void ChildProcess::Stop(std::chrono::milliseconds grace)
{
    if (mPid <= 0)
        return;
    if (Running()) {
        ::kill(-mPid, SIGTERM);
        ::kill(mPid, SIGTERM);
        if (!WaitUntil([this] { return !Running(); }, grace, 20ms)) {
            ::kill(-mPid, SIGKILL);
            ::kill(mPid, SIGKILL);
            // Running may have collected the process in its last poll; waiting is due only when it
            // has not. SIGKILL cannot be ignored, so this wait may block.
            if (!mReaped) {
                ::waitpid(mPid, &mStatus, 0);
                mReaped = true;
            }
        }
    }
    // Anything the process group left behind goes too.
    ::kill(-mPid, SIGKILL);
    // Makes a second Stop do nothing and lets Start be used again.
    mPid = -1;
}

// ---- XServer

bool XServer::Start(int width, int height, const fs::path& logFile)
{
    // Xvfb picks a free display itself and writes its number into this pipe. The descriptor keeps
    // its number through fork and exec, so the number on the command line is the one the server
    // finds open.
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without auto-repeat: a key whose release a busy machine delays stays one key.
    const bool started = mProcess.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                         "-nolisten", "tcp", "-noreset", "-r"},
                                        {}, logFile, fds[1]);
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now. If the server dies, the read below
    // therefore meets the end of the pipe and stops at once instead of waiting out the patience.
    if (!started) {
        ::close(fds[0]);
        return false;
    }
    // The server writes its display number and a line end once it accepts clients.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + kDefaultPatience;
    while (std::chrono::steady_clock::now() < end) {
        // Waits in slices of 100 ms, so that the deadline is looked at even when nothing arrives.
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char c;
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n <= 0)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    // Nothing, or something other than digits, means that the server gave no usable display.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        mProcess.Stop();
        return false;
    }
    mDisplay = ":" + number;
    // The first synthetic key moves the core keyboard onto xdotool's device,
    // which changes the keyboard map: a window manager then takes its key
    // bindings again, and a key pressed meanwhile misses them. One key now,
    // before any client, leaves no such change for the tests' keys.
    return ReadCommand("env DISPLAY=" + mDisplay + " xdotool key Shift_L").has_value();
}

// ---- Image

int Image::Count(int x0, int y0, int x1, int y1, const std::function<bool(uint32_t)>& test) const
{
    // x1 and y1 are exclusive. The rectangle is cut to the image first, so parts outside it count
    // nothing.
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
            if (test(At(x, y)))
                ++n;
    return n;
}

bool Image::Save(const fs::path& file) const
{
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return bool(out);
}

// ---- Desktop

Desktop::Desktop()
{
    // An unset or empty TMPDIR falls back to the system's folder for temporary files.
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path();
    mWork = base / ("pm-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(gDesktopCount++));
    std::error_code ec;
    // A folder of this name can be left from an earlier process that had the same id; its files
    // must not leak into this run.
    fs::remove_all(mWork, ec);
    for (const char* sub : {"config", "data", "tmp", "runtime", "files"})
        fs::create_directories(mWork / sub, ec);
    // XDG_RUNTIME_DIR has to be accessible to its owner alone.
    fs::permissions(mWork / "runtime", fs::perms::owner_all, ec);
}

Desktop::~Desktop()
{
    // The processes end before their folder is removed, since they write logs and settings into
    // it. The presence of PM_E2E_KEEP decides, not its value.
    Stop();
    if (!std::getenv("PM_E2E_KEEP")) {
        std::error_code ec;
        fs::remove_all(mWork, ec);
    }
}

std::map<std::string, std::string> Desktop::ProgramEnvironment(const std::map<std::string, std::string>& extra) const
{
    // Options already set are kept and these are put after them: abort_on_error=1 becomes
    // abort_on_error=1:strict_string_checks=0:detect_leaks=0.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    // The X keyboard library reads a string past its stated length, which
    // strict string checks flag; the program is killed, so leaks are moot.
    asan += std::string(asan.empty() ? "" : ":") + "strict_string_checks=0:detect_leaks=0";
    // The folders lead into the work folder, so the user's own settings are neither read nor
    // changed. The empty platform theme is removed from the child's environment by
    // ChildProcess::Start.
    std::map<std::string, std::string> env{
        {"DISPLAY", mServer.Display()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"QT_QPA_PLATFORMTHEME", ""},
        {"XDG_CONFIG_HOME", (mWork / "config").string()},
        {"XDG_DATA_HOME", (mWork / "data").string()},
        {"XDG_RUNTIME_DIR", (mWork / "runtime").string()},
        {"TMPDIR", (mWork / "tmp").string()},
        {"ASAN_OPTIONS", asan},
    };
    // Applied last, so a test can replace the entries above, or remove one with an empty value.
    for (const auto& [name, value] : extra)
        env[name] = value;
    return env;
}

bool Desktop::StartWindowManager()
{
    // Openbox with its stock settings; its own folders under Work().
    const std::map<std::string, std::string> env{{"DISPLAY", mServer.Display()},
                                                 {"XDG_CONFIG_HOME", (mWork / "config").string()},
                                                 {"XDG_CACHE_HOME", (mWork / "tmp").string()}};
    if (!mWindowManager.Start({"openbox", "--sm-disable"}, env, mWork / "openbox.log"))
        return false;
    // Running once it has named itself on the root window.
    return WaitUntil(
        [&] {
            // A manager that has ended does not count, even if the root window still carries the
            // property.
            if (!mWindowManager.Running())
                return false;
            const auto out = Run("xprop -root _NET_SUPPORTING_WM_CHECK");
            return out && out->find("window id #") != std::string::npos;
        },
        kDefaultPatience, 100ms);
}

// The server comes first because the others connect to its display, and the window manager is
// ready before the program maps a window. True says that the program's process was started, not
// that it shows anything yet; WaitForWindow is for that. After a failure, what did start runs on
// until Stop or the destructor.
bool Desktop::Start(const std::vector<std::string>& programArgs, int width, int height,
                    const std::map<std::string, std::string>& extraEnv, bool withWindowManager)
{
    if (!mServer.Start(width, height, mWork / "xvfb.log"))
        return false;
    if (withWindowManager && !StartWindowManager())
        return false;
    // Kept so that StartAnother gives further instances the same environment.
    mExtraEnv = extraEnv;
    std::vector<std::string> argv{ProgramPath().string()};
    argv.insert(argv.end(), programArgs.begin(), programArgs.end());
    return mProgram.Start(argv, ProgramEnvironment(extraEnv), mWork / "program.log");
}

bool Desktop::StartAnother(ChildProcess& process, const std::vector<std::string>& programArgs,
                           const std::string& logName) const
{
    std::vector<std::string> argv{ProgramPath().string()};
    argv.insert(argv.end(), programArgs.begin(), programArgs.end());
    return process.Start(argv, ProgramEnvironment(mExtraEnv), mWork / logName);
}

// For programs other than the one under test: DISPLAY is set and the rest of the environment is
// inherited, without the separate folders.
bool Desktop::StartClient(ChildProcess& process, const std::vector<std::string>& argv,
                          const std::string& logName) const
{
    return process.Start(argv, {{"DISPLAY", mServer.Display()}}, mWork / logName);
}

std::optional<int> Desktop::RunAnother(const std::vector<std::string>& programArgs,
                                       std::chrono::milliseconds timeout, const std::string& logName) const
{
    // Local on purpose: after a timeout its destructor stops the process, so no stray instance
    // outlives the call.
    ChildProcess process;
    if (!StartAnother(process, programArgs, logName))
        return std::nullopt;
    return process.WaitExit(timeout);
}

void Desktop::Stop()
{
    // Clients end before the server, so they receive SIGTERM rather than a lost display
    // connection.
    mProgram.Stop();
    mWindowManager.Stop();
    mServer.Stop();
}

// The name may contain subfolders, which are created. An existing file is replaced, and a failed
// copy throws.
std::filesystem::path Desktop::CopyIn(const std::filesystem::path& from, const std::string& name) const
{
    const std::filesystem::path target = mWork / "files" / name;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::string Desktop::ProgramLog() const
{
    std::ifstream in(mWork / "program.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Desktop::Log(const std::string& name) const
{
    std::ifstream in(mWork / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A report for failure messages: a line for each visible named window, then the keyboard focus and
// the popups. Window ids compare as text here, which works because ManagerActiveWindow returns
// them in decimal like xdotool.
std::string Desktop::DescribeWindows() const
{
    std::stringstream s;
    const std::optional<std::string> active = ManagerActiveWindow();
    const auto out = Run("xdotool search --onlyvisible --name .");
    for (const std::string& window : out ? NonEmptyLines(*out) : std::vector<std::string>{}) {
        const auto pid = Run("xdotool getwindowpid " + window);
        const std::vector<std::string> pids = pid ? NonEmptyLines(*pid) : std::vector<std::string>{};
        s << window << (active == window ? " (active)" : "") << " pid " << (pids.empty() ? "?" : pids.front())
          << " \"" << WindowName(window) << "\"\n";
    }
    s << "keyboard focus: " << ActiveWindow().value_or("?") << "\npopups:";
    for (const std::string& popup : Popups().value_or(std::vector<std::string>{}))
        s << " " << popup;
    s << "\n";
    return s.str();
}

// Signal 0 sends nothing and just tests that the process exists. The exit code is that of grep,
// the last command of the pipe, so output without a thread or frame line also ends in the message
// that gdb did not run.
std::string Desktop::StacksOf(pid_t pid) const
{
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return "(not running)\n";
    const auto out = ReadCommand("gdb -p " + std::to_string(pid) +
                                 " -batch -nx -ex 'set print frame-arguments none' -ex 'thread apply all bt 20' 2>&1 | grep -E '^(Thread|#)'");
    return out ? std::string(out->begin(), out->end()) : "(gdb did not run)\n";
}

// The command passes through a shell, so free text in it needs Quote. DISPLAY is set for the first
// command of a pipe alone; a longer script has to be wrapped in sh -c, as Popups does. Error
// output is discarded.
std::optional<std::string> Desktop::Run(const std::string& command) const
{
    auto out = ReadCommand("env DISPLAY=" + mServer.Display() + " " + command + " 2>/dev/null");
    if (!out)
        return std::nullopt;
    return std::string(out->begin(), out->end());
}

bool Desktop::Xdo(const std::string& args) const { return Run("xdotool " + args).has_value(); }

// A failed search and a search without a match both give an empty list.
std::vector<std::string> Desktop::FindWindows(const std::string& nameRegex) const
{
    std::vector<std::string> ids;
    if (auto out = Run("xdotool search --onlyvisible --name " + Quote(nameRegex)))
        ids = NonEmptyLines(*out);
    return ids;
}

std::vector<std::string> Desktop::WindowsOf(pid_t pid) const
{
    std::vector<std::string> ids;
    if (auto out = Run("xdotool search --onlyvisible --pid " + std::to_string(pid)))
        ids = NonEmptyLines(*out);
    return ids;
}

std::optional<std::string> Desktop::WaitForWindow(const std::string& nameRegex,
                                                  std::chrono::milliseconds timeout) const
{
    std::optional<std::string> found;
    WaitUntil(
        [&] {
            auto ids = FindWindows(nameRegex);
            // When several windows match, the last one that xdotool lists is taken.
            if (!ids.empty())
                found = ids.back();
            return found.has_value();
        },
        timeout, 100ms);
    return found;
}

bool Desktop::WaitForNoWindow(const std::string& nameRegex, std::chrono::milliseconds timeout) const
{
    return WaitUntil([&] { return FindWindows(nameRegex).empty(); }, timeout, 100ms);
}

// An empty list means that no popup is up, nullopt that the question failed. The closing true in
// the script matters: without it, a last window that is not a popup would make grep's exit code
// fail the whole command.
std::optional<std::vector<std::string>> Desktop::Popups() const
{
    // xdotool finds no popup by name, but by class; xwininfo tells which of
    // the program's windows bypass the (absent) window manager.
    auto out = Run("sh -c " + Quote("for w in $(xdotool search --onlyvisible --class .); do "
                                    "xwininfo -id \"$w\" | grep -q 'Override Redirect State: yes' && echo \"$w\"; "
                                    "done; true"));
    if (!out)
        return std::nullopt;
    return NonEmptyLines(*out);
}

bool Desktop::WaitForPopup(std::chrono::milliseconds timeout) const
{
    return WaitUntil(
        [&] {
            const auto popups = Popups();
            return popups && !popups->empty();
        },
        timeout, 50ms);
}

bool Desktop::WaitForNoPopup(std::chrono::milliseconds timeout) const
{
    return WaitUntil(
        [&] {
            // A failed query is not taken for a closed popup; the wait goes on until the list is
            // known to be empty.
            const auto popups = Popups();
            return popups && popups->empty();
        },
        timeout, 50ms);
}

std::optional<Rect> Desktop::Geometry(const std::string& window) const
{
    auto out = Run("xdotool getwindowgeometry --shell " + window);
    if (!out)
        return std::nullopt;
    Rect r;
    std::istringstream lines(*out);
    // The output has one KEY=value pair on a line, so X=12 sets x to 12. Keys other than the four
    // below are passed over.
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            r.x = value;
        else if (key == "Y")
            r.y = value;
        else if (key == "WIDTH")
            r.width = value;
        else if (key == "HEIGHT")
            r.height = value;
    }
    return r;
}

std::string Desktop::WindowName(const std::string& window) const
{
    auto out = Run("xdotool getwindowname " + window);
    std::string name = out ? *out : "";
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

// The X server's keyboard focus, which exists without a window manager. ManagerActiveWindow reads
// what the manager has announced, and the two can differ.
std::optional<std::string> Desktop::ActiveWindow() const
{
    auto out = Run("xdotool getwindowfocus");
    if (!out)
        return std::nullopt;
    std::string id = *out;
    while (!id.empty() && id.back() == '\n')
        id.pop_back();
    return id;
}

std::optional<std::string> Desktop::ManagerActiveWindow() const
{
    const auto out = Run("xprop -root _NET_ACTIVE_WINDOW");
    if (!out)
        return std::nullopt;
    const size_t at = out->find("window id # ");
    if (at == std::string::npos)
        return std::nullopt;
    // 12 is the length of the text searched for. xprop prints ids in hexadecimal and xdotool in
    // decimal, so 0x400007 becomes 4194311 and can be compared with ids from FindWindows. An id of
    // 0 stands for no active window.
    const unsigned long id = std::strtoul(out->c_str() + at + 12, nullptr, 16);
    if (id == 0)
        return std::nullopt;
    return std::to_string(id);
}

// The managed windows from the bottom to the top, as the window manager publishes them, with ids
// in decimal. Empty without a manager.
std::vector<std::string> Desktop::Stacking() const
{
    std::vector<std::string> ids;
    const auto out = Run("xprop -root _NET_CLIENT_LIST_STACKING");
    const size_t at = out ? out->find("window id # ") : std::string::npos;
    if (at == std::string::npos)
        return ids;
    // "window id # 0x400007, 0x600003"
    std::string list = out->substr(at + 12);
    // Cuts at the commas; strtoul skips the blank after a comma. The example gives 4194311 and
    // 6291459. After the last piece start lies past the end, which ends the loop.
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const unsigned long id = std::strtoul(list.c_str() + start, nullptr, 16);
        if (id != 0)
            ids.push_back(std::to_string(id));
        start = end + 1;
    }
    return ids;
}

// Either sign is enough: the iconic state or the hidden state. A failed query counts as not
// minimised.
bool Desktop::IsMinimised(const std::string& window) const
{
    const auto out = Run("xprop -id " + window + " WM_STATE _NET_WM_STATE");
    return out && (out->find("window state: Iconic") != std::string::npos ||
                   out->find("_NET_WM_STATE_HIDDEN") != std::string::npos);
}

// Viewable means that the window and its ancestors are mapped; a mapped window inside an unmapped
// one is not.
bool Desktop::IsViewable(const std::string& window) const
{
    const auto out = Run("xwininfo -id " + window);
    return out && out->find("Map State: IsViewable") != std::string::npos;
}

bool Desktop::Shows(const std::string& window) const
{
    // The pattern needs at least one character, so a window without a name does not count as
    // shown.
    const std::vector<std::string> windows = FindWindows(".");
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Sends the keys up to three times, waiting after each try for a third of the patience; true once
// the window is gone. With 45 s that is 15 s a try, besides the time the screen takes to settle.
bool Desktop::AnswerWindow(const std::string& window, const std::string& keys,
                           std::chrono::milliseconds patience) const
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Without a window manager to set the focus, X gives keys to the window under the pointer,
        // so the pointer is put inside first.
        if (const std::optional<Rect> geometry = Geometry(window))
            MoveMouse(geometry->x + 20, geometry->y + 20);
        SettledScreenshot(patience);
        // Keys of an earlier try may have taken effect late. Sending them again would reach
        // whatever window lies beneath.
        if (!Shows(window))
            return true;
        Key(keys);
        if (WaitUntil([&] { return !Shows(window); }, patience / 3, 100ms))
            return true;
    }
    return !Shows(window);
}

bool Desktop::TypeIntoFileDialog(const std::string& dialog, const std::string& text,
                                 const std::function<bool()>& done, std::chrono::milliseconds patience) const
{
    if (const std::optional<Rect> geometry = Geometry(dialog))
        MoveMouse(geometry->CenterX(), geometry->CenterY());
    const auto open = [&] { return Shows(dialog); };
    // Both are needed: the dialog can close before its work is done, and the work can be done
    // while the dialog is still up.
    const auto finished = [&] { return done() && !open(); };
    // A slow program maps the dialog before its name field takes keys:
    // type once it has drawn itself, and again while it stays open.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        SettledScreenshot(patience);
        if (!open())
            break;
        // Selects what an earlier try may have left in the field, so the new text replaces it
        // instead of being added to it.
        Key("ctrl+a");
        Type(text);
        Key("Return");
        if (WaitUntil(finished, patience / 3))
            return true;
        // The dialog took the text but the result is not there yet. Typing again would go
        // elsewhere, so the last wait below takes over.
        if (!open())
            break;
    }
    return WaitUntil(finished, patience);
}

void Desktop::MoveMouse(int x, int y) const
{
    // A synchronous move to where the pointer is already waits for a motion
    // that never comes: such a move is left out.
    if (auto at = Run("xdotool getmouselocation --shell")) {
        // Stays at -1 when the output lacks a position, so a target on the screen does not match
        // and the move is made.
        int px = -1, py = -1;
        std::istringstream lines(*at);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("X=", 0) == 0)
                px = std::atoi(line.c_str() + 2);
            else if (line.rfind("Y=", 0) == 0)
                py = std::atoi(line.c_str() + 2);
        }
        if (px == x && py == y)
            return;
    }
    Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

// A repeat of 2 makes a double click, with 60 ms between the clicks.
void Desktop::Click(int x, int y, int button, int repeat) const
{
    MoveMouse(x, y);
    Xdo("click --repeat " + std::to_string(repeat) + " --delay 60 " + std::to_string(button));
}

void Desktop::ClickWith(const std::string& key, int x, int y) const
{
    MoveMouse(x, y);
    Xdo("keydown " + key);
    Xdo("click 1");
    Xdo("keyup " + key);
}

void Desktop::Drag(int x0, int y0, int x1, int y1) const
{
    // The pointer is in place before the button goes down. The steps use whole numbers: from 0 to
    // 10 they stop at 2, 5, 7 and 10, and the last one lands exactly on the target.
    MoveMouse(x0, y0);
    Xdo("mousedown 1");
    // Through a few points, so the program sees a motion at each.
    for (int i = 1; i <= 4; ++i)
        MoveMouse(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
    Xdo("mouseup 1");
}

// The keys are not quoted, so a blank separates key names that are pressed one after the other.
// Type quotes its text and enters it literally.
void Desktop::Key(const std::string& keys) const { Xdo("key --delay 40 " + keys); }

void Desktop::Type(const std::string& text) const { Xdo("type --delay 40 " + Quote(text)); }

// The whole root window, as it is at this moment. When the capture or its parsing fails, the image
// is returned as it was constructed.
Image Desktop::Screenshot() const
{
    Image image;
    auto out = ReadCommand("import -display " + mServer.Display() + " -window root -depth 8 ppm:- 2>/dev/null");
    if (out)
        ParsePpm(*out, image);
    return image;
}

// The sum over the program's threads since their start; SettledScreenshot uses the difference of
// two readings. nullopt without a program or when neither source can be read.
std::optional<std::chrono::nanoseconds> Desktop::ProgramBusyTime() const
{
    const pid_t pid = mProgram.Pid();
    if (pid <= 0)
        return std::nullopt;
    // Each thread's time on a processor and waiting for one, in nanoseconds.
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    uint64_t total = 0;
    bool any = false;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "schedstat");
        uint64_t run = 0, wait = 0;
        if (in >> run >> wait) {
            total += run + wait;
            any = true;
        }
    }
    if (any)
        return std::chrono::nanoseconds(total);
    // Without scheduler statistics: processor time in clock ticks, after the
    // name in parentheses the 12th (user) and 13th (system) fields.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The name may itself contain blanks and parentheses, so the last closing one marks where the
    // numbered fields begin.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    uint64_t ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::strtoull(field.c_str(), nullptr, 10);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    // At 100 ticks a second one tick is 10,000,000 ns. If sysconf gives no rate, 100 is assumed.
    return std::chrono::nanoseconds(ticks * (1000000000ull / uint64_t(perSecond > 0 ? perSecond : 100)));
}

// True while at least one thread is running or ready to run at this instant. It complements
// ProgramBusyTime, which tells about a past stretch of time.
bool Desktop::ProgramRunnable() const
{
    const pid_t pid = mProgram.Pid();
    if (pid <= 0)
        return false;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // The state is the first field after the name in parentheses.
        const size_t close = stat.rfind(')');
        // A blank follows the parenthesis, so the state letter stands two places after it; R is
        // running or runnable.
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'R')
            return true;
    }
    return false;
}

Image Desktop::SettledScreenshot(std::chrono::milliseconds timeout, bool* settled) const
{
    // Settled: two screenshots in a row are equal and the program ran or
    // waited to run for less than half the time between them (a busy one
    // does all the time; an idle one updates its commands now and then),
    // and for less than half the time before that too: a busy X server may
    // take a screenshot before the drawing the program sent just earlier.
    // A busy program leaves on the screen what a closed menu or dialog
    // covered until it paints again, and that picture can stay for a while.
    auto busy = ProgramBusyTime();
    // The first time span begins before the first screenshot, so work done while that one is taken
    // is counted.
    auto at = std::chrono::steady_clock::now();
    Image last = Screenshot();
    // False at the start, so the first comparison cannot succeed: a settled result takes at least
    // three screenshots.
    bool idleBefore = false;
    const bool same = WaitUntil(
        [&] {
            Image next = Screenshot();
            const auto nowBusy = ProgramBusyTime();
            const auto now = std::chrono::steady_clock::now();
            // With 300 ms between two screenshots, the busy time has to stay below 150 ms. When it
            // cannot be read, as without a running program, the pictures decide alone.
            const bool idle = (!busy || !nowBusy || (*nowBusy - *busy) * 2 < now - at) && !ProgramRunnable();
            const bool equal = next.rgb == last.rgb && idle && idleBefore;
            idleBefore = idle;
            // The comparison moves on by one screenshot a round, whether it succeeded or not, so a
            // screen that changed once can still settle later.
            last = std::move(next);
            busy = nowBusy;
            at = now;
            return equal;
        },
        timeout, 150ms);
    // A caller that passes settled hears of a timeout there; otherwise a note goes to the error
    // output. The last screenshot is returned in both cases.
    if (settled)
        *settled = same;
    else if (!same)
        std::cerr << "the screen did not settle in " << timeout.count() << " ms\n";
    return last;
}

// Does not wait for the screen to settle, so it also works on a busy or stuck program. The picture
// lies in the work folder and is removed with it unless that is kept.
void Desktop::Record(const std::string& name) const { Screenshot().Save(mWork / (name + ".ppm")); }

// ---- Charts on the screen

std::optional<Rect> FindActiveCaption(const Image& shot, const Rect& within)
{
    // The active caption's blue, from its light top to its dark bottom
    // rows; the window manager's lighter title bars are not it.
    const auto blue = [](uint32_t c) {
        const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
        // 0x0A5FD6 passes: red 10, green 95, blue 214, and blue exceeds red by 204. 0x99B4D1 fails
        // because its red is 153.
        return b >= 150 && r <= 90 && g >= 90 && b - r >= 100;
    };
    constexpr int kShortestCaption = 100;
    std::optional<Rect> caption;
    for (int y = within.y; y < within.Bottom(); ++y) {
        int best = 0, bestX = 0;
        for (int x = within.x; x < within.Right();) {
            int run = 0;
            while (x + run < within.Right() && shot.Inside(x + run, y) && blue(shot.At(x + run, y)))
                ++run;
            if (run > best) {
                best = run;
                bestX = x;
            }
            // Jumps behind the run just measured, or by one pixel where there was none, so the
            // loop moves on in both cases.
            x += std::max(run, 1);
        }
        if (best < kShortestCaption)
            continue;
        if (!caption) {
            caption = Rect{bestX, y, best, 1};
        } else {
            const int left = std::min(caption->x, bestX), right = std::max(caption->Right(), bestX + best);
            // Title text and icons interrupt the blue, so the longest run differs from row to row
            // and the result is the union. A run of 200 at x 10 in row 5 and one of 250 at x 60 in
            // row 6 give x 10, y 5, width 300, height 2.
            caption = Rect{left, caption->y, right - left, y - caption->y + 1};
        }
    }
    return caption;
}

bool IsChartHeading(uint32_t c)
{
    const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    // A pale yellow: 0xFFFFC0 with blue 192 passes, white with blue 255 does not.
    return r > 230 && g > 230 && b > 120 && b < 215;
}

bool FindChartHeadings(const Image& shot, const Rect& within, Rect& extent)
{
    constexpr int kShortestHeading = 20;
    // Starts with the edges swapped, so the first run sets them. Without a run the extent keeps a
    // size of 0 or less: -99 wide for an area 100 wide. It is written even when the answer is
    // false.
    int left = within.Right(), top = within.Bottom(), right = within.x, bottom = within.y, count = 0;
    for (int y = within.y; y < within.Bottom(); ++y)
        for (int x = within.x; x < within.Right();) {
            int run = 0;
            while (x + run < within.Right() && shot.Inside(x + run, y) && IsChartHeading(shot.At(x + run, y)))
                ++run;
            // Shorter runs, such as scattered pixels of a similar colour, neither widen the extent
            // nor count towards the 1000 pixels needed.
            if (run >= kShortestHeading) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + run - 1);
                bottom = std::max(bottom, y);
                count += run;
            }
            x += std::max(run, 1);
        }
    extent = Rect{left, top, right - left + 1, bottom - top + 1};
    return count > 1000;
}

std::vector<uint32_t> PixelsIn(const Image& shot, const Rect& r)
{
    std::vector<uint32_t> pixels;
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right(); ++x)
            pixels.push_back(shot.Inside(x, y) ? shot.At(x, y) : 0);
    return pixels;
}

// ---- BDF through FreeType

std::map<uint32_t, GlyphBits> ReadBdfWithFreeType(const fs::path& file, std::string* error)
{
    std::map<uint32_t, GlyphBits> glyphs;
    // Clears what was read so far, so a failure is an empty map and not part of a font.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what;
        glyphs.clear();
        return glyphs;
    };
    // The names, from the text: FreeType keeps none for BDF.
    std::map<uint32_t, std::string> names;
    {
        std::ifstream in(file);
        // The name is carried from the STARTCHAR line to the ENCODING line that follows it. Glyphs
        // with a negative code have no place in a map by code and are left out.
        std::string line, name;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("STARTCHAR ", 0) == 0)
                name = line.substr(10);
            else if (line.rfind("ENCODING ", 0) == 0) {
                const long code = std::strtol(line.c_str() + 9, nullptr, 10);
                if (code >= 0)
                    names[uint32_t(code)] = name;
            }
        }
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return fail("FreeType does not start");
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        return fail("FreeType cannot read " + file.string());
    }
    // A size has to be selected before glyphs can be loaded. On this and the later ways out the
    // face is released before the library that owns it.
    if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0)) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return fail("no bitmap strike");
    }
    FT_UInt index = 0;
    // Walks the font's character map in the order of the codes; a glyph index of 0 marks its end.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
        // A glyph that is not a bitmap already is rendered to one bit a pixel. One that fails to
        // load or render is skipped, which shows as a smaller number of glyphs in the result.
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) ||
            (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO)))
            continue;
        const FT_Bitmap& b = face->glyph->bitmap;
        GlyphBits g;
        g.name = names.count(uint32_t(code)) ? names[uint32_t(code)] : "";
        g.width = int(b.width);
        g.rows = int(b.rows);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        // FreeType gives the advance in 1/64 pixel: 640 becomes 10.
        g.advance = int(face->glyph->advance.x >> 6);
        for (unsigned y = 0; y < b.rows; ++y) {
            std::string row;
            // The pitch is the distance between rows in bytes, padding included, and can be
            // negative. The cast keeps the product signed.
            const unsigned char* line = b.buffer + long(y) * b.pitch;
            for (unsigned x = 0; x < b.width; ++x) {
                // In one-bit bitmaps the leftmost pixel is the highest bit: x = 10 is bit 5 of
                // byte 1. Otherwise a pixel has a byte of its own and counts as set above 127.
                const bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (line[x / 8] >> (7 - x % 8)) & 1 : line[x] > 127;
                row += on ? '#' : '.';
            }
            g.pixels.push_back(row);
        }
        glyphs[uint32_t(code)] = std::move(g);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (glyphs.empty())
        return fail("no glyphs");
    return glyphs;
}

// Reads the file again and again, since the program may still be writing it; the expected number
// of glyphs tells that it is complete. After success, error can still hold the message of an
// earlier try.
std::optional<std::map<uint32_t, GlyphBits>> WaitForBdf(const fs::path& file, size_t glyphs, std::string* error,
                                                        std::chrono::milliseconds timeout)
{
    std::map<uint32_t, GlyphBits> read;
    if (!WaitUntil(
            [&] {
                read = ReadBdfWithFreeType(file, error);
                return read.size() == glyphs;
            },
            timeout))
        return std::nullopt;
    return read;
}

fs::path ProgramPath() { return fs::path(PM_PIXMARQUE_EXE); }

} // namespace e2e
