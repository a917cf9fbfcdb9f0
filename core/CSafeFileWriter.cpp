#include "core/CSafeFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/SaveFailure.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int> gFaultStep{0};
std::atomic<int> gFaultError{0};

// The error a test asked for at this step, or 0.
int FaultAt(CSafeFileWriter::EStep step)
{
    return gFaultStep.load() == static_cast<int>(step) ? gFaultError.load() : 0;
}

// The file a save really replaces: the end of a chain of symbolic links.
fs::path ResolveTarget(const fs::path& target)
{
    std::error_code ec;
    fs::path p = target;
    for (int i = 0; i < 32 && fs::is_symlink(fs::symlink_status(p, ec)); ++i) {
        fs::path link = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p;
}

// Bytes of a temporary name besides the target's name: "." before it,
// ".pqsave-" and 8 hexadecimal digits after it.
constexpr size_t kTempNameExtra = 1 + 8 + 8;
// A shortened name keeps a "~" and 16 hexadecimal digits of a hash of the whole.
constexpr size_t kHashText = 1 + 16;

// The longest file name the folder's file system takes.
size_t NameMax(const fs::path& folder)
{
    const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? static_cast<size_t>(most) : 255;
}

// FNV-1a: the same digits for the same name in every run.
std::string HashText(const std::string& name)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The prefix of the temporary files of a save of the file named `name`, in
// a folder whose names hold at most nameMax bytes; a full name adds 8
// lower-case hexadecimal digits. A name too long for that keeps as much of
// its start as fits (whole characters) and a hash of the whole name.
std::string TempPrefix(const std::string& name, size_t nameMax)
{
    if (name.size() + kTempNameExtra <= nameMax)
        return "." + name + ".pqsave-";
    size_t keep = nameMax > kTempNameExtra + kHashText ? nameMax - kTempNameExtra - kHashText : 0;
    keep = std::min(keep, name.size());
    while (keep > 0 && (static_cast<uint8_t>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + name.substr(0, keep) + "~" + HashText(name) + ".pqsave-";
}

// True for the name of a temporary file of a save of any file: "." and a
// name, ".pqsave-" and 8 lower-case hexadecimal digits.
bool IsTempName(const std::string& entry)
{
    static const std::string kMark = ".pqsave-";
    if (entry.size() < 1 + 1 + kMark.size() + 8 || entry[0] != '.' ||
        entry.compare(entry.size() - 8 - kMark.size(), kMark.size(), kMark) != 0)
        return false;
    for (size_t i = entry.size() - 8; i < entry.size(); ++i)
        if (!((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'a' && entry[i] <= 'f')))
            return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

} // namespace

void CSafeFileWriter::RemoveStaleTemporaries(const fs::path& folder)
{
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!IsTempName(entry))
            continue;
        const fs::path path = it->path();
        struct stat before;
        if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, now;
        // Unlinked while the lock is held, and only the file that was locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &now) == 0 &&
            SameFile(held, now) && SameFile(held, before))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

void CSafeFileWriter::InjectFault(EStep step, int error)
{
    gFaultError = error;
    gFaultStep = error != 0 ? static_cast<int>(step) : 0;
}

bool CSafeFileWriter::IsReadOnlyFile(const fs::path& path, int& error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // The permissions alone decide for the superuser too, whom they do not stop.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        error = EACCES;
        return true;
    }
    if (::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        error = errno == EROFS ? EROFS : EACCES;
        return true;
    }
    return false;
}

CSafeFileWriter::CSafeFileWriter(const fs::path& target) : mShownPath(target), mTarget(ResolveTarget(target))
{
    int readOnly = 0;
    if (IsReadOnlyFile(mTarget, readOnly)) {
        Fail(readOnly, readOnly == EACCES ? "the file is read-only" : std::string());
        return;
    }
    if (const int fault = FaultAt(EStep::kCreate)) {
        Fail(fault);
        return;
    }
    fs::path folder = mTarget.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string prefix = TempPrefix(mTarget.filename().string(), NameMax(folder));
    RemoveStaleTemporaries(folder);
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        fs::path candidate = folder / (prefix + suffix);
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            Fail(errno);
            return;
        }
        // The lock marks the file as the temporary of a live save. Between
        // its making and the lock another save may have taken it for stale
        // and removed it: then another name is tried.
        // (A file system without locks keeps the file unmarked; no save
        // there takes it for stale either.)
        struct stat held, now;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
        } else if (::fstat(fd, &held) != 0 || ::lstat(candidate.c_str(), &now) != 0 || !SameFile(held, now)) {
            ::close(fd);
            continue;
        }
        mLockFd = fd;
        mTempPath = candidate;
        break;
    }
    if (mTempPath.empty()) {
        Fail(EEXIST, "no free name for a temporary file");
        return;
    }
    mStream.SetPath(mTempPath);
    if (mStream.Open(CBufferedFileStream::kModeReadWrite) < 0) {
        Fail(errno);
        ::unlink(mTempPath.c_str());
        mTempPath.clear();
        ReleaseLock();
        return;
    }
    mStream.FailWritesWith(FaultAt(EStep::kWrite));
    mStream.NoteFailuresAs(mShownPath);
}

CSafeFileWriter::~CSafeFileWriter()
{
    if (!mCommitted)
        Abandon();
}

void CSafeFileWriter::Fail(int error, const std::string& detail)
{
    SSaveFailure failure;
    failure.path = mShownPath;
    failure.error = error != 0 ? error : EIO;
    failure.detail = detail;
    mErrno = failure.error;
    mError = FormatSaveFailure(failure);
    NoteSaveFailure(failure.path, failure.error, failure.detail);
}

void CSafeFileWriter::Abandon()
{
    if (mError.empty() && mStream.GetWriteError() != 0)
        Fail(mStream.GetSystemError());
    mStream.Close();
    if (!mTempPath.empty()) {
        ::unlink(mTempPath.c_str());
        mTempPath.clear();
    }
    ReleaseLock();
}

void CSafeFileWriter::ReleaseLock()
{
    if (mLockFd >= 0) {
        ::close(mLockFd);
        mLockFd = -1;
    }
}

bool CSafeFileWriter::Commit()
{
    if (mCommitted)
        return true;
    if (!mStream.IsOpen() || mTempPath.empty()) {
        if (mError.empty())
            Fail(EBADF, "no file to save");
        Abandon();
        return false;
    }
    if (mStream.GetWriteError() != 0) {
        Fail(mStream.GetSystemError());
        Abandon();
        return false;
    }
    if (mStream.Flush(true) != 0 || mStream.GetWriteError() != 0) {
        Fail(mStream.GetSystemError());
        Abandon();
        return false;
    }
    if (const int fault = FaultAt(EStep::kFlush)) {
        Fail(fault);
        Abandon();
        return false;
    }
    if (mStream.Close() != 0) {
        Fail(mStream.GetSystemError());
        Abandon();
        return false;
    }
    // Keep the permissions of the file being replaced.
    struct stat st;
    if (::stat(mTarget.c_str(), &st) == 0)
        ::chmod(mTempPath.c_str(), st.st_mode & 07777);
    const int fault = FaultAt(EStep::kRename);
    if (fault != 0 || ::rename(mTempPath.c_str(), mTarget.c_str()) != 0) {
        Fail(fault != 0 ? fault : errno);
        Abandon();
        return false;
    }
    mTempPath.clear();
    mCommitted = true;
    ReleaseLock();
    // Make the rename itself durable.
    fs::path folder = mTarget.parent_path();
    int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool CSafeFileWriter::WriteFile(const fs::path& target, const void* data, size_t size)
{
    if (size > 0x7FFFFFFF) {
        NoteSaveFailure(target, EFBIG);
        return false;
    }
    CSafeFileWriter writer(target);
    if (!writer.IsOpen())
        return false;
    writer.Stream().WriteBlock(data, static_cast<int32_t>(size));
    return writer.Commit();
}
