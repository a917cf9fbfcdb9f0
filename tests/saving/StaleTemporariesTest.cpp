// The hidden partial files that killed saves leave (".NAME.pqsave-" and 8
// hexadecimal digits) go when the program next opens a file in their
// folder; a save still running in another process keeps its file, and the
// user's files of other names stay.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/AppTestSupport.h"

namespace fs = std::filesystem;

namespace
{
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A save running in another process, as the lock on its temporary file
// shows it: flock(1) holds the lock while its command runs.
class CLiveSave
{
public:
    explicit CLiveSave(const fs::path& temp)
    {
        WriteText(temp, "partial");
        const std::string command = "flock -x '" + temp.string() + "' -c 'echo $$; exec sleep 600'";
        mPipe = popen(command.c_str(), "r");
        char line[32] = {};
        if (mPipe && std::fgets(line, sizeof line, mPipe))
            mPid = static_cast<pid_t>(std::atoi(line));
    }
    ~CLiveSave() { Kill(); }
    bool IsRunning() const { return mPid > 0; }
    // The save is killed midway: the system drops its lock.
    void Kill()
    {
        if (mPid > 0)
            ::kill(mPid, SIGKILL);
        mPid = 0;
        if (mPipe)
            pclose(mPipe);
        mPipe = nullptr;
    }

private:
    FILE* mPipe = nullptr;
    pid_t mPid = 0;
};

// True when a lock on the file can be taken, as no live save holds it.
bool Unlocked(const fs::path& p)
{
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}
} // namespace

TEST(StaleTemporaries, OpeningAFileRemovesWhatKilledSavesLeftInItsFolder)
{
    RunningApp app;
    ASSERT_TRUE(app.StartApp(kAsTheProgramHidden));
    const fs::path dir = app.t.Folder().Path() / "stale";
    fs::create_directories(dir);
    const fs::path font = dir / "three-glyphs.bdf";
    fs::copy_file(fs::path(PM_TEST_DATA) / "app" / "three-glyphs.bdf", font);

    // Killed saves of this file and of others in the folder.
    const fs::path stale[] = {dir / ".three-glyphs.bdf.pqsave-0123abcd", dir / ".project.pqp.pqsave-89abcdef",
                              dir / ".set.fon.pqsave-00000000"};
    for (const fs::path& p : stale)
        WriteText(p, std::string(4096, 'p'));
    // A save that another process is running, and files that only look alike.
    const fs::path live = dir / ".other.pdb.pqsave-feedbeef";
    CLiveSave running(live);
    ASSERT_TRUE(running.IsRunning()) << "flock (util-linux) is needed";
    ASSERT_FALSE(Unlocked(live));
    const std::string userFiles[] = {"notes.pqsave-0123abcd", ".notes.pqsave-0123ABCD", ".notes.pqsave-0123abc",
                                     ".notes.pqsave-0123abcd.bak", ".pqsave-0123abcd"};
    for (const std::string& name : userFiles)
        WriteText(dir / name, "the user's");

    ASSERT_EQ(app.t.App().OpenPath(font.string()), 1);
    PumpAppEvents();
    for (const fs::path& p : stale)
        EXPECT_FALSE(fs::exists(p)) << p.filename();
    EXPECT_TRUE(fs::exists(live));
    for (const std::string& name : userFiles)
        EXPECT_TRUE(fs::exists(dir / name)) << name;

    // Killed midway, the other save leaves its file; the next open takes it.
    running.Kill();
    ASSERT_TRUE(fs::exists(live));
    ASSERT_TRUE(Unlocked(live));
    const fs::path second = dir / "second.bdf";
    fs::copy_file(font, second);
    ASSERT_EQ(app.t.App().OpenPath(second.string()), 1);
    PumpAppEvents();
    EXPECT_FALSE(fs::exists(live));
    for (const std::string& name : userFiles)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
}
