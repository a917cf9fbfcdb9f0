/*
 * Holds the bytes of a stream in a 64 KB memory block and, at the first write or length beyond it,
 * moves them to a temporary file that the destructor deletes. mInFile tells which of the two is in
 * use. The base's mPosition and mLength serve both modes and outlast CloseFile; reads, writes and
 * length changes then reopen the file through ReopenFile, which restores the position.
 */
#include "core/CTmpFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Shared by all streams of the process; a null hook is simply not called.
CTmpFileStream::TempFileHook gRecord = nullptr;
CTmpFileStream::TempFileHook gForget = nullptr;

const fs::path& TempFolder()
{
    // The static is set on the first call, so later changes to the environment do not move the
    // folder.
    static const fs::path folder = [] {
        std::error_code ec;
        fs::path p = fs::temp_directory_path(ec);
        if (ec || p.empty())
            p = "/tmp";
        return p;
    }();
    return folder;
}

} // namespace

fs::path MakeTempFileName()
{
    std::string pattern = (TempFolder() / ("~pq" + std::to_string(::getpid()) + "-XXXXXX.tmp")).string();
    // mkstemps fills in the six X in place and creates the file, which reserves the name; 4 is the
    // length of the ".tmp" it leaves alone. The caller has to delete the file.
    int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return {};
    ::close(fd);
    return fs::path(pattern);
}

pid_t TempFileOwner(const fs::path& path)
{
    // "~pq", the decimal process number, "-", six characters, ".tmp".
    const std::string name = path.filename().string();
    constexpr size_t kTail = 11; // "-XXXXXX.tmp"
    if (name.size() <= 3 + kTail || name.compare(0, 3, "~pq") != 0 || name[name.size() - kTail] != '-' ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
        return 0;
    // "~pq123-abcdef.tmp" has 17 characters: 17 - 3 - 11 leaves 3 digits, "123". The size test
    // above ensures at least one, so front() is valid.
    const std::string digits = name.substr(3, name.size() - 3 - kTail);
    // At most nine digits keep the number within 32 bits, and a decimal process number has no
    // leading zero.
    if (digits.size() > 9 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return static_cast<pid_t>(std::stol(digits));
}

void CTmpFileStream::SetTempFileHooks(TempFileHook record, TempFileHook forget)
{
    gRecord = record;
    gForget = forget;
}

CTmpFileStream::CTmpFileStream() = default;

CTmpFileStream::~CTmpFileStream()
{
    if (mInFile) {
        // The path is forgotten only after the unlink, so a process that ends in between still
        // leaves it recorded for cleanup.
        fs::path path = mFile.GetPath();
        mFile.Close();
        ::unlink(path.c_str());
        if (gForget)
            gForget(path);
    }
}

// The block is given up only once the file holds everything. On failure the file is closed and
// deleted, and the stream goes on in memory unchanged.
bool CTmpFileStream::SwitchToFile()
{
    fs::path path = MakeTempFileName();
    if (path.empty())
        return false;
    try {
        mFile.SetPath(path);
        mFile.OpenNew(0, FourCC("tmpr"), 0);
        mFile.Open(LFile::kReadWritePermission);
        if (mBlock && mLength > 0) {
            if (mFile.WriteBlock(mBlock.get(), mLength) != 0) {
                mFile.Close();
                ::unlink(path.c_str());
                return false;
            }
        }
        mFile.SetLength(mLength);
        mFile.SetPosition(mPosition);
    } catch (...) {
        mFile.Close();
        ::unlink(path.c_str());
        return false;
    }
    mBlock.reset();
    mBlockFilled = 0;
    if (gRecord)
        gRecord(path);
    mInFile = true;
    mFileClosed = false;
    return true;
}

bool CTmpFileStream::ReopenFile()
{
    // Memory mode and an open file need nothing. After a failed open mFileClosed stays true, so
    // the next call tries again.
    if (!mInFile || !mFileClosed)
        return true;
    try {
        mFile.Open(LFile::kReadWritePermission);
        mFile.SetPosition(mPosition); // a new open starts at 0
    } catch (...) {
        mFile.Close();
        return false;
    }
    mFileClosed = false;
    return true;
}

void CTmpFileStream::SetPosition(int32_t offset, int16_t origin)
{
    LStream::SetPosition(offset, origin);
    // A closed file stays closed here; ReopenFile applies mPosition later.
    if (mInFile && !mFileClosed)
        mFile.SetPosition(mPosition);
}

void CTmpFileStream::SetLength(int32_t length)
{
    if (length < 0)
        length = 0;
    // Exactly 65536 bytes still stay in memory; 65537 move. The switch comes before the length
    // changes, so it copies the old mLength bytes.
    if (!mInFile && length > kMemoryLimit && !SwitchToFile())
        ThrowReadError();
    if (!mInFile && length > 0)
        ZeroBlockUpTo(length); // a longer stream reads zeros
    LStream::SetLength(length);
    if (mInFile) {
        if (!ReopenFile())
            ThrowReadError();
        mFile.SetLength(length);
        mFile.SetPosition(mPosition);
    }
}

void CTmpFileStream::ZeroBlockUpTo(int32_t to)
{
    // Many streams stay small: the block is not cleared whole up front.
    if (!mBlock) {
        mBlock = std::make_unique_for_overwrite<uint8_t[]>(kMemoryLimit);
        mBlockFilled = 0;
    }
    // Bytes from mBlockFilled on are uninitialized. With 100 filled and to = 300, bytes 100 to 299
    // are cleared; a smaller value changes nothing. Callers keep to within kMemoryLimit.
    if (to > mBlockFilled) {
        std::memset(mBlock.get() + mBlockFilled, 0, size_t(to - mBlockFilled));
        mBlockFilled = to;
    }
}

int16_t CTmpFileStream::PutBytes(const void* buffer, int32_t& count)
{
    if (count <= 0) {
        count = 0;
        return 0;
    }
    // The sum is taken in 64 bits, as a position near INT32_MAX plus count would overflow.
    if (!mInFile && int64_t(mPosition) + count > kMemoryLimit && !SwitchToFile()) {
        count = 0;
        NoteWriteError(kErrWrite);
        return kErrWrite;
    }
    if (mInFile) {
        if (!ReopenFile()) {
            count = 0;
            NoteWriteError(kErrWrite);
            return kErrWrite;
        }
        if (int64_t(mPosition) + count > INT32_MAX)
            count = INT32_MAX - mPosition;
        int16_t result = mFile.PutBytes(buffer, count);
        // count goes to mFile by reference, so length and position follow the number it hands
        // back, even with an error result.
        if (mPosition + count > mLength)
            mLength = mPosition + count;
        mPosition += count;
        NoteWriteError(result);
        return result;
    }
    // Writing at 500 with 200 bytes filled first clears 200 to 499, so the gap holds no
    // uninitialized memory.
    ZeroBlockUpTo(mPosition);
    std::memcpy(mBlock.get() + mPosition, buffer, size_t(count));
    mPosition += count;
    mBlockFilled = std::max(mBlockFilled, mPosition);
    if (mPosition > mLength)
        mLength = mPosition;
    return 0;
}

int16_t CTmpFileStream::GetBytes(void* buffer, int32_t& count)
{
    if (count <= 0) {
        count = 0;
        return 0;
    }
    int16_t result = 0;
    if (mInFile) {
        if (!ReopenFile()) {
            count = 0;
            return kErrRead;
        }
        if (int64_t(mPosition) + count > mLength)
            count = mLength - mPosition;
        result = mFile.GetBytes(buffer, count);
    } else {
        // A read past the end gives what is there and an error: length 10, position 8 and count 5
        // give 2 bytes and kErrRead.
        if (int64_t(mPosition) + count > mLength) {
            count = mLength - mPosition;
            result = kErrRead;
        }
        if (mBlock && count > 0)
            std::memcpy(buffer, mBlock.get() + mPosition, size_t(count));
        else if (!mBlock)
            count = 0;
    }
    mPosition += count;
    return result;
}

void CTmpFileStream::CloseFile(bool truncate)
{
    // The cut comes before the close, because SetLength would reopen a closed file.
    if (truncate)
        SetLength(mPosition);
    if (mInFile && !mFileClosed) {
        mFile.Close();
        mFileClosed = true;
    }
}

void CTmpFileStream::Rewind()
{
    if (mInFile) {
        if (!ReopenFile())
            ThrowReadError();
        mLength = mFile.GetLength();
    }
    SetPosition(0);
}

// The storage mode stays: a stream in a file keeps its emptied file, and one in memory keeps its
// block for reuse.
void CTmpFileStream::Reset()
{
    if (mInFile && !ReopenFile())
        ThrowReadError();
    SetLength(0);
    SetPosition(0);
}
