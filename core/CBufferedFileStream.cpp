/*
 * Turns many small stream reads and writes into few system calls by going through one in-memory
 * window of the file. Open builds an inner file object, either over a descriptor or over bytes
 * already held in memory, and position, length and data calls go to it until Close drops it; while
 * nothing is open, position and length fall back to the base class. Reads and writes share the
 * window and the position, so changed bytes are written back before the window moves. A failed
 * write is sticky: later writes are refused and Flush and Close report it until the next Open.
 */
#include "core/CBufferedFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/KeptFileBytes.h"
#include "core/SaveFailure.h"

// A file descriptor with one 64 KB window of the file kept in memory. The
// window holds [mStart, mStart + mValid); bytes in [mDirtyLo, mDirtyHi) are
// newer than the disk.
class CBufferedFileStream::BufferedFile
{
public:
    // The window is not cleared: only bytes read or written into it are used,
    // and a small file's read touches only the pages it fills.
    BufferedFile(int fd, int64_t size)
        : mFd(fd), mSize(size), mBuffer(std::make_unique_for_overwrite<char[]>(kBufferSize))
    {
    }
    // Reads the bytes kept for the file instead of the disk.
    explicit BufferedFile(std::shared_ptr<const std::vector<uint8_t>> kept)
        : mFd(-1), mSize(static_cast<int64_t>(kept->size())), mKept(std::move(kept))
    {
    }
    // Closes the descriptor without writing back the window, so the owner has to call Flush first,
    // as CBufferedFileStream::Close does.
    ~BufferedFile()
    {
        if (mFd >= 0)
            ::close(mFd);
    }

    bool Failed() const { return mFailed; }
    // The system's error of the first failed write-back or sync (0 when none).
    int Errno() const { return mErrno; }
    void FailWritesWith(int error) { mFault = error; }
    int64_t Tell() const { return mPos; }
    int64_t Size() const { return mSize; }
    // A position past the end is allowed here; reads there yield nothing, and a write there
    // extends the file.
    void Seek(int64_t pos) { mPos = std::max<int64_t>(pos, 0); }

    // Writes back the dirty part of the window.
    bool Flush()
    {
        if (mDirtyHi > mDirtyLo) {
            if (!WriteAt(mBuffer.get() + (mDirtyLo - mStart), mDirtyHi - mDirtyLo, mDirtyLo))
                mFailed = true;
            // The range is dropped even when the write failed, so it isn't retried; mFailed
            // carries the failure into this and every later answer.
            mDirtyLo = mDirtyHi = 0;
        }
        return !mFailed;
    }

    bool Sync()
    {
        if (!Flush())
            return false;
        // Kept bytes have no descriptor to sync, so reaching this point already counts as success.
        if (mKept || fsync(mFd) == 0)
            return true;
        NoteErrno(errno);
        return false;
    }

    int64_t Read(void* out, int64_t count)
    {
        char* dst = static_cast<char*>(out);
        if (mKept) {
            // The clamp covers a position past the end, where mSize - mPos is negative: with 100
            // bytes and position 120, n is 0.
            const int64_t n = std::clamp<int64_t>(mSize - mPos, 0, std::max<int64_t>(count, 0));
            if (n > 0)
                std::memcpy(dst, mKept->data() + mPos, size_t(n));
            mPos += n;
            return n;
        }
        int64_t done = 0;
        while (done < count && mPos < mSize) {
            if (mPos >= mStart && mPos < mStart + mValid) {
                int64_t n = std::min(count - done, mStart + mValid - mPos);
                std::memcpy(dst + done, mBuffer.get() + (mPos - mStart), size_t(n));
                done += n;
                mPos += n;
                continue;
            }
            // What follows reads from the disk, and may replace the window, so pending changes
            // have to reach the disk first or they would be missed or lost.
            if (!Flush())
                return -1;
            // A request of a full window or more goes straight into the caller's memory, saving a
            // copy; the window and its range stay as they were.
            if (count - done >= kBufferSize) {
                int64_t r = ReadAt(dst + done, count - done, mPos);
                if (r < 0)
                    return -1;
                if (r == 0)
                    break;
                done += r;
                mPos += r;
                continue;
            }
            int64_t r = ReadAt(mBuffer.get(), kBufferSize, mPos);
            if (r < 0)
                return -1;
            mStart = mPos;
            mValid = r;
            // The disk can hold fewer bytes than mSize says, for instance if the file was
            // shortened elsewhere; without this stop the loop would never end.
            if (r == 0)
                break;
        }
        return done;
    }

    int64_t Write(const void* in, int64_t count)
    {
        if (mFault != 0)
        {
            NoteErrno(mFault);
            mFailed = true;
        }
        if (mKept) {
            // A file opened for reading takes no writes.
            NoteErrno(EBADF);
            mFailed = true;
        }
        if (mFailed)
            return 0;
        const char* src = static_cast<const char*>(in);
        if (count > kBufferSize) {
            // Older changes go out before the large block, so a later write-back can't overwrite
            // the new bytes with old ones.
            if (!Flush())
                return 0;
            mValid = 0; // the window may be stale now
            if (!WriteAt(src, count, mPos)) {
                mFailed = true;
                return 0;
            }
            mPos += count;
            mSize = std::max(mSize, mPos);
            return count;
        }
        // The write must start inside the valid bytes or right at their end, and finish within the
        // buffer. With a window at 0 holding 100 bytes, a write at 100 extends it, but one at 101
        // would leave byte 100 undefined and so starts a new window.
        bool inWindow = mPos >= mStart && mPos <= mStart + mValid && mPos + count <= mStart + kBufferSize;
        if (!inWindow) {
            if (!Flush())
                return 0;
            // Start a new window at the position, holding what the disk has there.
            int64_t r = mPos < mSize ? ReadAt(mBuffer.get(), kBufferSize, mPos) : 0;
            if (r < 0) {
                mFailed = true;
                return 0;
            }
            mStart = mPos;
            mValid = r;
        }
        int64_t offset = mPos - mStart;
        std::memcpy(mBuffer.get() + offset, src, size_t(count));
        mValid = std::max(mValid, offset + count);
        // One span covers all changes: writes to [10, 20) and then [50, 60) give [10, 60). The
        // bytes between are valid window contents, so writing them back too does no harm.
        if (mDirtyHi > mDirtyLo) {
            mDirtyLo = std::min(mDirtyLo, mPos);
            mDirtyHi = std::max(mDirtyHi, mPos + count);
        } else {
            mDirtyLo = mPos;
            mDirtyHi = mPos + count;
        }
        mPos += count;
        mSize = std::max(mSize, mPos);
        return count;
    }

private:
    int64_t ReadAt(char* dst, int64_t count, int64_t offset)
    {
        int64_t done = 0;
        while (done < count) {
            // pread may return fewer bytes than asked, so the loop goes on until the count is met
            // or the file ends; a result below count therefore means end of file. The offset is
            // explicit, so the descriptor's own position plays no part.
            ssize_t r = pread(mFd, dst + done, size_t(count - done), off_t(offset + done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return -1;
            if (r == 0)
                break;
            done += r;
        }
        return done;
    }

    bool WriteAt(const char* src, int64_t count, int64_t offset)
    {
        int64_t done = 0;
        while (done < count) {
            ssize_t r = pwrite(mFd, src + done, size_t(count - done), off_t(offset + done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
            {
                // A write that takes nothing means the disk is full.
                NoteErrno(r < 0 ? errno : ENOSPC);
                return false;
            }
            done += r;
        }
        return true;
    }

    void NoteErrno(int error)
    {
        // Only the first error is kept, as later ones are often just consequences; a zero becomes
        // EIO so that a failure never looks like success.
        if (mErrno == 0)
            mErrno = error != 0 ? error : EIO;
    }

    int mFd;
    int64_t mPos = 0;
    int64_t mSize;
    std::unique_ptr<char[]> mBuffer;
    std::shared_ptr<const std::vector<uint8_t>> mKept;
    int64_t mStart = 0;
    int64_t mValid = 0;
    int64_t mDirtyLo = 0;
    int64_t mDirtyHi = 0;
    bool mFailed = false;
    int mErrno = 0;
    int mFault = 0;
};

CBufferedFileStream::CBufferedFileStream() = default;

CBufferedFileStream::CBufferedFileStream(const std::filesystem::path& path) : mPath(path) {}

CBufferedFileStream::~CBufferedFileStream()
{
    // In a destructor the virtual call resolves to this class's Close, not to an override in a
    // derived class.
    Close();
}

void CBufferedFileStream::SetPath(const std::filesystem::path& path)
{
    Close();
    mPath = path;
}

void CBufferedFileStream::CreateNewFile(int32_t, int32_t, int16_t) {}

void CBufferedFileStream::NoteSystemError(int error)
{
    mSystemError = error;
    // Noted at once, so that a writer that reports its own failure can name the reason.
    if (!mShownPath.empty())
        NoteSaveFailure(mShownPath, error);
}

void CBufferedFileStream::FailWritesWith(int error)
{
    // Remembered here as well as in the open file, because Open hands it to the next descriptor it
    // opens.
    mWriteFault = error;
    if (mFile)
        mFile->FailWritesWith(error);
}

int16_t CBufferedFileStream::Open(int16_t mode)
{
    Close();
    // Must come after Close, whose write-back can itself record an error belonging to the previous
    // file.
    ClearWriteError();
    mSystemError = 0;
    if (mode == kModeRead) {
        if (std::shared_ptr<const std::vector<uint8_t>> kept = KeptFileBytes(mPath)) {
            mFile = std::make_unique<BufferedFile>(std::move(kept));
            mMode = mode;
            return 1;
        }
    } else {
        ForgetKeptFileBytes();
    }
    int flags = mode == kModeRead ? O_RDONLY : (O_RDWR | O_CREAT | O_TRUNC);
    int fd = ::open(mPath.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    // Only regular files are accepted; directories, pipes and devices are turned away. For the
    // writing modes the size read here is 0, since O_TRUNC has just emptied the file.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    mFile = std::make_unique<BufferedFile>(fd, st.st_size);
    mFile->FailWritesWith(mWriteFault);
    mMode = mode;
    return 1;
}

int16_t CBufferedFileStream::Flush(bool sync)
{
    if (!mFile)
        return kErrNoFileOpen;
    bool ok = sync ? mFile->Sync() : mFile->Flush();
    if (!ok)
    {
        NoteWriteError(kErrWrite);
        // An error noted earlier, by PutBytes for example, stays, so the first cause is the one
        // reported.
        if (mSystemError == 0)
            NoteSystemError(mFile->Errno() != 0 ? mFile->Errno() : EIO);
    }
    return ok ? 0 : kErrWrite;
}

int16_t CBufferedFileStream::Close()
{
    if (!mFile)
        return 0;
    // The result is taken before the file object goes, since its error state goes with it.
    int16_t result = Flush(false);
    mFile.reset();
    mMode = -1;
    mPosition = 0;
    mLength = 0;
    return result;
}

void CBufferedFileStream::SetPosition(int32_t offset, int16_t origin)
{
    if (!mFile) {
        LStream::SetPosition(offset, origin);
        return;
    }
    int64_t target;
    // The sign of the offset doesn't matter from the end: with 100 bytes, both 10 and -10 lead to
    // position 90. Widening to 64 bits before negating keeps the smallest 32-bit value from
    // overflowing.
    if (origin == kFromEnd)
        target = mFile->Size() - (offset > 0 ? offset : -int64_t(offset));
    else if (origin == kFromMarker)
        target = mFile->Tell() + offset;
    else
        target = offset;
    mFile->Seek(std::clamp<int64_t>(target, 0, INT32_MAX));
}

int32_t CBufferedFileStream::GetPosition() const
{
    return mFile ? static_cast<int32_t>(std::min<int64_t>(mFile->Tell(), INT32_MAX)) : LStream::GetPosition();
}

void CBufferedFileStream::SetLength(int32_t) {}

int32_t CBufferedFileStream::GetLength() const
{
    return mFile ? static_cast<int32_t>(std::min<int64_t>(mFile->Size(), INT32_MAX)) : LStream::GetLength();
}

int16_t CBufferedFileStream::PutBytes(const void* buffer, int32_t& count)
{
    if (count <= 0) {
        count = 0;
        return 0;
    }
    if (!mFile) {
        count = 0;
        NoteWriteError(kErrNoFileOpen);
        return kErrNoFileOpen;
    }
    int32_t asked = count;
    // A write whose end would pass INT32_MAX is refused whole, because positions and lengths are
    // reported as 32-bit values.
    const bool tooLong = int64_t(mFile->Tell()) + asked > INT32_MAX;
    int64_t n = (mMode == kModeRead || tooLong) ? 0 : mFile->Write(buffer, asked);
    count = static_cast<int32_t>(n);
    int16_t result = (count < asked) ? kErrWrite : 0;
    // The file's own error comes first; without one the write was refused before reaching it,
    // either for size (EFBIG) or because the stream is open for reading (EBADF).
    if (result != 0 && mSystemError == 0)
        NoteSystemError(mFile->Errno() != 0 ? mFile->Errno() : (tooLong ? EFBIG : EBADF));
    NoteWriteError(result);
    return result;
}

int16_t CBufferedFileStream::GetBytes(void* buffer, int32_t& count)
{
    if (count <= 0) {
        count = 0;
        return 0;
    }
    if (!mFile) {
        count = 0;
        return kErrNoFileOpen;
    }
    int64_t n = mFile->Read(buffer, count);
    // End of file and a failed read both answer kErrRead. A short read succeeds: with 10 bytes
    // left and 16 asked, count becomes 10 and the answer is 0, and only the next call fails.
    if (n <= 0) {
        count = 0;
        return kErrRead;
    }
    count = static_cast<int32_t>(n);
    return 0;
}
