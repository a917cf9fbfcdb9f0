#include "core/LFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CSafeFileWriter.h"
#include "core/MemoryHandle.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Full read at an offset; answers the bytes read or -1.
int64_t ReadFullyAt(int fd, void* buffer, int64_t count, int64_t offset)
{
    int64_t done = 0;
    while (done < count) {
        ssize_t r = pread(fd, static_cast<char*>(buffer) + done, size_t(count - done), off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += r;
    }
    return done;
}

bool WriteFullyAt(int fd, const void* buffer, int64_t count, int64_t offset)
{
    int64_t done = 0;
    while (done < count) {
        ssize_t r = pwrite(fd, static_cast<const char*>(buffer) + done, size_t(count - done), off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0) {
            errno = ENOSPC;
            return false;
        }
        done += r;
    }
    return true;
}

} // namespace

bool ComparePaths(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const std::string& sa = a.native();
    const std::string& sb = b.native();
    if (sa.size() != sb.size())
        return false;
    for (size_t i = 0; i < sa.size(); ++i)
        if (LowerAscii(sa[i]) != LowerAscii(sb[i]))
            return false;
    return true;
}

int32_t LFile::CauseFromErrno(int err)
{
    switch (err) {
    case 0: return kCauseNone;
    case ENOENT: return kCauseFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return kCauseBadPath;
    case EMFILE:
    case ENFILE: return kCauseTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kCauseAccessDenied;
    case EWOULDBLOCK: return kCauseSharingViolation;
    case ENOSPC:
    case EDQUOT: return kCauseDiskFull;
    case EIO: return kCauseHardIO;
    default: return kCauseGeneric;
    }
}

LFile::LFile() = default;

LFile::LFile(const std::filesystem::path& path) : mPath(path) {}

LFile::~LFile()
{
    if (mFd >= 0)
        ::close(mFd);
}

void LFile::SetPath(const std::filesystem::path& path)
{
    Close();
    mPath = path;
}

void LFile::OpenNew(int32_t, int32_t, int16_t)
{
    Close();
    int fd = ::open(mPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        mLastErrno = errno;
        mLastCause = CauseFromErrno(mLastErrno);
        throw static_cast<int32_t>(mLastCause);
    }
    ::close(fd);
}

void LFile::Open(int16_t permission)
{
    Close();
    int flags = O_CLOEXEC;
    switch (permission & 3) {
    case 3: flags |= O_RDWR; break;
    case 2: flags |= O_WRONLY | O_CREAT; break;
    default: flags |= O_RDONLY; break;
    }
    int fd = ::open(mPath.c_str(), flags, 0666);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            err = EISDIR;
        } else {
            // Other openers: readers share, everything else is exclusive.
            int lock = ((permission & 3) == 1) ? LOCK_SH : LOCK_EX;
            if (flock(fd, lock | LOCK_NB) != 0)
                err = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
            else if ((permission & 3) == 2 && ftruncate(fd, 0) != 0)
                err = errno;
        }
        if (err) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        mLastErrno = err;
        mLastCause = CauseFromErrno(err);
        throw static_cast<int32_t>(mLastCause);
    }
    mFd = fd;
}

void LFile::Close()
{
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
}

MemoryHandle* LFile::ReadAll()
{
    struct stat st;
    if (mFd < 0 || fstat(mFd, &st) != 0 || st.st_size < 0 || uint64_t(st.st_size) > 0x7FFFFFFF)
        ThrowReadError();
    StHandleHolder holder;
    try {
        holder.Adopt(AllocMemoryHandle(static_cast<uint32_t>(st.st_size)));
    } catch (...) {
        ThrowReadError();
    }
    if (ReadFullyAt(mFd, holder->data, st.st_size, 0) != st.st_size)
        ThrowReadError();
    return holder.Release();
}

int32_t LFile::WriteAll(const void* data, int32_t count)
{
    if (count < 0)
        ThrowReadError();
    if (mFd < 0) {
        if (!CSafeFileWriter::WriteFile(mPath, data, static_cast<size_t>(count)))
            ThrowReadError();
        return count;
    }
    if (!WriteFullyAt(mFd, data, count, 0) || ftruncate(mFd, count) != 0 || lseek(mFd, count, SEEK_SET) < 0)
        ThrowReadError();
    return count;
}

bool LFile::PathEquals(const std::filesystem::path& path) const { return ComparePaths(mPath, path); }

// ---- LFileStream

void LFileStream::SetPosition(int32_t offset, int16_t origin)
{
    if (mFd < 0)
        ThrowReadError();
    off_t r;
    if (origin == kFromEnd)
        r = lseek(mFd, offset > 0 ? -off_t(offset) : off_t(offset), SEEK_END);
    else if (origin == kFromMarker)
        r = lseek(mFd, offset, SEEK_CUR);
    else
        r = lseek(mFd, offset, SEEK_SET);
    if (r < 0 || r > INT32_MAX)
        ThrowReadError();
    mPosition = static_cast<int32_t>(r);
}

int32_t LFileStream::GetPosition() const
{
    off_t r = mFd >= 0 ? lseek(mFd, 0, SEEK_CUR) : -1;
    if (r < 0 || r > INT32_MAX)
        ThrowReadError();
    return static_cast<int32_t>(r);
}

void LFileStream::SetLength(int32_t length)
{
    if (mFd < 0 || length < 0 || ftruncate(mFd, length) != 0)
        ThrowReadError();
    LStream::SetLength(length);
    if (GetPosition() > length && lseek(mFd, length, SEEK_SET) < 0)
        ThrowReadError();
}

int32_t LFileStream::GetLength() const
{
    struct stat st;
    if (mFd < 0 || fstat(mFd, &st) != 0 || st.st_size > INT32_MAX)
        ThrowReadError();
    return static_cast<int32_t>(st.st_size);
}

int16_t LFileStream::PutBytes(const void* buffer, int32_t& count)
{
    if (count <= 0) {
        count = 0;
        return 0;
    }
    if (mFd < 0) {
        count = 0;
        NoteWriteError(kErrNoFileOpen);
        return kErrNoFileOpen;
    }
    int32_t done = 0;
    int16_t result = 0;
    while (done < count) {
        ssize_t r = ::write(mFd, static_cast<const char*>(buffer) + done, size_t(count - done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            result = kErrWrite;
            break;
        }
        done += static_cast<int32_t>(r);
    }
    count = done;
    NoteWriteError(result);
    return result;
}

int16_t LFileStream::GetBytes(void* buffer, int32_t& count)
{
    if (count <= 0) {
        count = 0;
        return 0;
    }
    if (mFd < 0) {
        count = 0;
        return kErrRead;
    }
    int32_t done = 0;
    while (done < count) {
        ssize_t r = ::read(mFd, static_cast<char*>(buffer) + done, size_t(count - done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            count = done;
            return kErrRead;
        }
        if (r == 0)
            break;
        done += static_cast<int32_t>(r);
    }
    count = done;
    return 0;
}
