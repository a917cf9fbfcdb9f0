/*
 * Moves exact byte counts to and from memory or a POSIX file descriptor, and throws when a
 * transfer falls short. A file stream has to be opened before bytes can move; opening it again
 * closes the old descriptor and resets position and size. File reads and writes share one loop
 * that carries on after partial transfers.
 */
#include "lumiglyph/xml/XmlStreams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lumiglyph/xml/XmlError.h"

void MemoryInputStream::Read(void* buffer, int32_t count)
{
    // The subtraction cannot wrap, because the position never passes the size. A refused read
    // copies nothing and moves to the end, so AtEnd then holds.
    if (count < 0 || static_cast<size_t>(count) > mSize - mPosition) {
        mPosition = mSize;
        throw lg::error(kXmlErrShortTransfer);
    }
    if (count > 0)
        std::memcpy(buffer, mData + mPosition, static_cast<size_t>(count));
    mPosition += static_cast<size_t>(count);
}

void MemoryOutputStream::Write(const void* buffer, int32_t count)
{
    if (count < 0)
        throw lg::error(kXmlErrShortTransfer);
    const auto* in = static_cast<const uint8_t*>(buffer);
    mBytes.insert(mBytes.end(), in, in + count);
}

// ---- FileStream

FileStream::~FileStream()
{
    Close();
}

void FileStream::Close()
{
    if (mDescriptor >= 0 && !mBorrowed)
        ::close(mDescriptor);
    mDescriptor = -1;
    mBorrowed = false;
}

void FileStream::OpenForReading(const std::string& path)
{
    Close();
    mPosition = 0;
    mSize = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw lg::error(kXmlErrCannotOpen);
    struct stat st {};
    // A directory can be opened read-only, so it has to be refused here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw lg::error(kXmlErrCannotOpen);
    }
    // The end offset becomes the size; input that cannot seek, such as a pipe, is refused.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        throw lg::error(kXmlErrCannotOpen);
    }
    mDescriptor = fd;
    mSize = static_cast<int64_t>(end);
}

void FileStream::OpenForWriting(const std::string& path)
{
    Close();
    mPosition = 0;
    mSize = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw lg::error(kXmlErrCannotOpen);
    mDescriptor = fd;
}

namespace {
// Moves count bytes through read or write, again after an interruption;
// 258 when fewer moved.
template <typename Transfer>
void TransferAll(int descriptor, int32_t count, Transfer transfer)
{
    if (count < 0)
        throw lg::error(kXmlErrShortTransfer);
    size_t done = 0;
    // One call may move only a part: for 10 bytes, a return of 4 leads to a request for 6 more at
    // offset 4. A closed stream skips the loop, so only a count of 0 passes.
    while (descriptor >= 0 && done < static_cast<size_t>(count)) {
        const ssize_t n = transfer(done, static_cast<size_t>(count) - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (done != static_cast<size_t>(count))
        throw lg::error(kXmlErrShortTransfer);
}
} // namespace

void FileStream::Read(void* buffer, int32_t count)
{
    // Counted before the transfer, so a throw leaves the position advanced by the whole request.
    mPosition += std::max(count, 0);
    auto* out = static_cast<uint8_t*>(buffer);
    TransferAll(mDescriptor, count, [&](size_t done, size_t n) { return ::read(mDescriptor, out + done, n); });
}

void FileStream::Write(const void* buffer, int32_t count)
{
    mPosition += std::max(count, 0);
    const auto* in = static_cast<const uint8_t*>(buffer);
    TransferAll(mDescriptor, count, [&](size_t done, size_t n) { return ::write(mDescriptor, in + done, n); });
}
