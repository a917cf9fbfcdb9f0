// The safe-replace service under failures of the system at each step of a
// save (made through its test hook), read-only files and folders, the note
// that tells the user once why a save failed, and the temporary files that
// killed saves leave behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/AppServices.h"
#include "core/CSafeFileWriter.h"
#include "core/SaveFailure.h"

namespace fs = std::filesystem;

namespace {

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "pmsafe-XXXXXX").string();
        mPath = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::permissions(mPath, fs::perms::owner_all, ec);
        fs::remove_all(mPath, ec);
    }
    const fs::path& Path() const { return mPath; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(mPath))
            out.push_back(e.path().filename().string());
        return out;
    }

private:
    fs::path mPath;
};

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// Message boxes recorded while the object lives.
class Recorder : public IAppServices
{
public:
    Recorder() : mOld(SetAppServices(this)) {}
    ~Recorder() override { SetAppServices(mOld); }
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        texts.push_back(text);
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    std::vector<std::string> texts;

private:
    IAppServices* mOld;
};

struct StFault
{
    StFault(CSafeFileWriter::EStep step, int error) { CSafeFileWriter::InjectFault(step, error); }
    ~StFault() { CSafeFileWriter::InjectFault(CSafeFileWriter::EStep::kNone, 0); }
};

} // namespace

TEST(SafeReplace, EveryStepThatFailsKeepsTheOldFileAndSaysWhy)
{
    using Step = CSafeFileWriter::EStep;
    TempDir dir;
    const fs::path target = dir.Path() / "font.bdf";
    const std::string old = "the old file, which must survive";
    // Over 64 KB, so that the new bytes also reach the disk before the commit.
    const std::string fresh(200000, 'n');
    for (Step step : {Step::kCreate, Step::kWrite, Step::kFlush, Step::kRename})
        for (int error : {ENOSPC, EROFS, EACCES, EIO})
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(step)) + " " + Reason(error));
            WriteText(target, old);
            StSaveReport report;
            {
                StFault fault(step, error);
                CSafeFileWriter writer(target);
                EXPECT_EQ(writer.IsOpen(), step != Step::kCreate);
                writer.Stream().WriteBlock(fresh.data(), static_cast<int32_t>(fresh.size()));
                EXPECT_FALSE(writer.Commit());
                EXPECT_EQ(writer.GetErrno(), error);
                EXPECT_EQ(writer.GetError(), "Cannot save the file '" + target.string() + "': " + Reason(error) + ".");
            }
            EXPECT_EQ(ReadText(target), old);
            EXPECT_EQ(dir.Names(), std::vector<std::string>{"font.bdf"});
            ASSERT_TRUE(HasSaveFailure());
            EXPECT_EQ(PeekSaveFailure().path, target);
            EXPECT_EQ(PeekSaveFailure().error, error);
        }
    // The whole-file form says the same, and works again without the fault.
    {
        StFault fault(Step::kWrite, ENOSPC);
        StSaveReport report;
        EXPECT_FALSE(CSafeFileWriter::WriteFile(target, "x", 1));
        EXPECT_EQ(PeekSaveFailure().error, ENOSPC);
    }
    EXPECT_TRUE(CSafeFileWriter::WriteFile(target, "new", 3));
    EXPECT_EQ(ReadText(target), "new");
    // Outside a save the user started nothing is kept for a later one.
    EXPECT_FALSE(CSafeFileWriter::WriteFile(dir.Path() / "none" / "x", "x", 1));
    EXPECT_FALSE(HasSaveFailure());
}

TEST(SafeReplace, AReadOnlyFileIsRefusedWhoeverRunsTheProgram)
{
    TempDir dir;
    const fs::path target = dir.Path() / "locked.pqb";
    WriteText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    int error = 0;
    EXPECT_TRUE(CSafeFileWriter::IsReadOnlyFile(target, error));
    EXPECT_EQ(error, EACCES);
    StSaveReport report;
    {
        CSafeFileWriter writer(target);
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_FALSE(writer.Commit());
        EXPECT_EQ(writer.GetError(),
                  "Cannot save the file '" + target.string() + "': " + Reason(EACCES) + " (the file is read-only).");
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"locked.pqb"});
    EXPECT_EQ(PeekSaveFailure().error, EACCES);
    EXPECT_EQ(PeekSaveFailure().detail, "the file is read-only");
    // Through a symbolic link too; a writable file and a new one are saved.
    fs::create_symlink(target, dir.Path() / "link.pqb");
    EXPECT_FALSE(CSafeFileWriter::WriteFile(dir.Path() / "link.pqb", "x", 1));
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    EXPECT_FALSE(CSafeFileWriter::IsReadOnlyFile(target, error));
    EXPECT_FALSE(CSafeFileWriter::IsReadOnlyFile(dir.Path() / "none", error));
    EXPECT_TRUE(CSafeFileWriter::WriteFile(dir.Path() / "link.pqb", "x", 1));
    EXPECT_EQ(ReadText(target), "x");
}

TEST(SafeReplace, AReadOnlyFolderTakesNoFile)
{
    TempDir dir;
    const fs::path folder = dir.Path() / "ro";
    fs::create_directory(folder);
    const fs::path target = folder / "font.fnt";
    WriteText(target, "old");
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    StSaveReport report;
    // The superuser's writes are not stopped by the folder's permissions: the
    // system's refusal is then made through the hook.
    StFault fault(CSafeFileWriter::EStep::kCreate, ::geteuid() == 0 ? EACCES : 0);
    EXPECT_FALSE(CSafeFileWriter::WriteFile(target, "new", 3));
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(PeekSaveFailure().error, EACCES);
    EXPECT_EQ(FormatSaveFailure(PeekSaveFailure()),
              "Cannot save the file '" + target.string() + "': " + Reason(EACCES) + ".");
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(SafeReplace, TheUserIsToldOnceAndTheSystemsReasonWins)
{
    Recorder recorder;
    {
        StSaveReport outer;
        NoteSaveFailure("/f/a.bdf", 0, "the font could not be written");
        NoteSaveFailure("/f/a.bdf", ENOSPC);
        NoteSaveFailure("/f/b.bdf", 0, "later");
        NoteSaveFailure("/f/c.bdf", EROFS);
        EXPECT_EQ(FormatSaveFailure(PeekSaveFailure()), "Cannot save the file '/f/a.bdf': " + Reason(ENOSPC) + ".");
        {
            // An inner save tells; the outer one then says nothing more.
            StSaveReport inner;
            inner.Report("/f/a.bdf", "unused");
        }
        EXPECT_TRUE(SaveFailureTold());
        outer.Report("/f/project.fnp", "it could not be written");
    }
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0], "Cannot save the file '/f/a.bdf': " + Reason(ENOSPC) + ".");
    // The span ends with nothing noted; a failure without a note gets the given reason.
    EXPECT_FALSE(HasSaveFailure());
    EXPECT_FALSE(SaveFailureTold());
    {
        StSaveReport report;
        report.Report("/f/x.fon", "it could not be written as Windows Font Set");
    }
    ASSERT_EQ(recorder.texts.size(), 2u);
    EXPECT_EQ(recorder.texts[1], "Cannot save the file '/f/x.fon': it could not be written as Windows Font Set.");
    // A writer's own message takes the note.
    {
        StSaveReport report;
        NoteSaveFailure("/f/y.ttf", EACCES, "the file is read-only");
        EXPECT_EQ(WithSaveFailure("Font was not saved."),
                  "Font was not saved.\nCannot save the file '/f/y.ttf': " + Reason(EACCES) + " (the file is read-only).");
        report.Report("/f/y.ttf", "unused");
    }
    EXPECT_EQ(recorder.texts.size(), 2u);
}

TEST(SafeReplace, TheNextSaveRemovesWhatAKilledSaveLeftAndNothingElse)
{
    TempDir dir;
    const fs::path target = dir.Path() / "font.bdf";
    WriteText(target, "old");
    // A save in another process, alive until it is killed mid-write.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(pipeFds[0]);
        CSafeFileWriter writer(target);
        const std::string part(100000, 'p');
        writer.Stream().WriteBlock(part.data(), static_cast<int32_t>(part.size()));
        writer.Stream().Flush(false);
        const std::string temp = writer.GetTempPath().string();
        if (write(pipeFds[1], temp.data(), temp.size()) != static_cast<ssize_t>(temp.size()))
            _exit(2);
        close(pipeFds[1]);
        for (;;)
            pause();
    }
    close(pipeFds[1]);
    char buffer[4096];
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    close(pipeFds[0]);
    ASSERT_GT(got, 0);
    const fs::path otherProcessTemp(std::string(buffer, static_cast<size_t>(got)));
    ASSERT_TRUE(fs::exists(otherProcessTemp));
    // Left by a power loss (no process holds it), of this file and of
    // another in the folder, and names a save must not touch.
    const std::string prefix = ".font.bdf.pqsave-";
    WriteText(dir.Path() / (prefix + "0123abcd"), "stale");
    WriteText(dir.Path() / ".other.bdf.pqsave-0123abcd", "stale");
    const std::vector<std::string> kept = {prefix + "0123abc", prefix + "0123ABCD", prefix + "0123abcd0",
                                           "font.bdf.pqsave-0123abcd", ".pqsave-0123abcd", "..pqsave-0123abc"};
    for (const std::string& name : kept)
        WriteText(dir.Path() / name, "not a stale save of font.bdf");
    fs::create_symlink(target, dir.Path() / (prefix + "feedbeef"));

    // A save while the other process is still saving: its file stays.
    EXPECT_TRUE(CSafeFileWriter::WriteFile(target, "first", 5));
    EXPECT_EQ(ReadText(target), "first");
    EXPECT_TRUE(fs::exists(otherProcessTemp));
    EXPECT_FALSE(fs::exists(dir.Path() / (prefix + "0123abcd")));
    EXPECT_FALSE(fs::exists(dir.Path() / ".other.bdf.pqsave-0123abcd"));

    // Two saves of the file at once in this process: neither removes the other's.
    {
        CSafeFileWriter a(target);
        ASSERT_TRUE(a.IsOpen());
        a.Stream().WriteBlock("from a", 6);
        CSafeFileWriter b(target);
        ASSERT_TRUE(b.IsOpen());
        EXPECT_TRUE(fs::exists(a.GetTempPath()));
        b.Stream().WriteBlock("from b", 6);
        EXPECT_TRUE(b.Commit());
        EXPECT_TRUE(a.Commit());
        EXPECT_EQ(ReadText(target), "from a");
    }

    // The other process is killed: the next save removes its file.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(fs::exists(otherProcessTemp));
    EXPECT_TRUE(CSafeFileWriter::WriteFile(target, "second", 6));
    EXPECT_EQ(ReadText(target), "second");
    EXPECT_FALSE(fs::exists(otherProcessTemp));

    std::vector<std::string> expected = kept;
    expected.push_back("font.bdf");
    expected.push_back(prefix + "feedbeef");
    std::vector<std::string> names = dir.Names();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

namespace {
// True when the bytes are whole UTF-8 characters.
bool IsWholeUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 6    ? 2
                              : (lead >> 4) == 14   ? 3
                              : (lead >> 3) == 30   ? 4
                                                    : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// A name of exactly `bytes` bytes: the character repeated, then ".bdf".
std::string NameOf(const std::string& character, size_t bytes)
{
    std::string name;
    while (name.size() + character.size() + 4 <= bytes)
        name += character;
    name += std::string(bytes - 4 - name.size(), 'x');
    return name + ".bdf";
}
} // namespace

// Every name the file system takes is saved, up to the longest: the
// temporary file of a name too long to carry whole keeps its start, in
// whole characters, and a hash of it; a killed save's temporary of such a
// name goes with the next save of that name and of no other.
TEST(SafeReplace, EveryNameTheFileSystemTakesIsSaved)
{
    TempDir dir;
    const long most = pathconf(dir.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(most, 64);
    const auto nameMax = static_cast<size_t>(most);
    struct Case
    {
        std::string character;
        size_t bytes;
    } cases[] = {
        {"a", nameMax - 17},
        {"a", nameMax - 16},
        {"a", nameMax - 1},
        {"a", nameMax},
        {"\xC3\xA9", nameMax},              // two bytes a character
        {"\xE5\xAD\x97", nameMax},          // three
        {"\xF0\x9F\x98\x80", nameMax - 1}, // four
    };
    for (const Case& c : cases)
    {
        const std::string name = NameOf(c.character, c.bytes);
        SCOPED_TRACE(std::to_string(name.size()) + " bytes of " + c.character);
        ASSERT_EQ(name.size(), c.bytes);
        const fs::path target = dir.Path() / name;
        WriteText(target, "old");
        ASSERT_EQ(ReadText(target), "old") << "the file system takes the name";
        {
            CSafeFileWriter writer(target);
            ASSERT_TRUE(writer.IsOpen()) << writer.GetError();
            const std::string temp = writer.GetTempPath().filename().string();
            EXPECT_LE(temp.size(), nameMax);
            EXPECT_TRUE(IsWholeUtf8(temp)) << temp;
            writer.Stream().WriteBlock(name.data(), static_cast<int32_t>(name.size()));
            EXPECT_TRUE(writer.Commit()) << writer.GetError();
        }
        EXPECT_EQ(ReadText(target), name);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
        fs::remove(target);
    }

    // Two long names alike but for their ends: their saves' temporary
    // files are named apart, and what killed saves of them left goes with
    // the next save in the folder.
    const std::string first = NameOf("a", nameMax);
    std::string second = first;
    second[second.size() - 5] = 'y';
    std::vector<fs::path> left;
    for (const std::string& name : {first, second})
    {
        CSafeFileWriter writer(dir.Path() / name);
        ASSERT_TRUE(writer.IsOpen());
        left.push_back(writer.GetTempPath());
    }
    auto prefixOf = [](const fs::path& temp) {
        const std::string name = temp.filename().string();
        return name.substr(0, name.size() - 8);
    };
    EXPECT_NE(prefixOf(left[0]), prefixOf(left[1]));
    // As a killed save leaves them: there, and locked by no one.
    for (const fs::path& temp : left)
        WriteText(temp, "stale");
    EXPECT_TRUE(CSafeFileWriter::WriteFile(dir.Path() / first, "new", 3));
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_FALSE(fs::exists(left[1]));
    EXPECT_TRUE(CSafeFileWriter::WriteFile(dir.Path() / second, "new", 3));
    std::vector<std::string> names = dir.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{first, second}));
}
