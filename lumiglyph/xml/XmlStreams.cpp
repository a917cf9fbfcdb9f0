#include "lumiglyph/xml/XmlStreams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lumiglyph/xml/XmlError.h"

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

void FileStream::OpenForReading(const std::filesystem::path& path)
{
    Close();
    mPosition = 0;
    mSize = 0;
    mDescriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (mDescriptor < 0)
        throw lg::error(kXmlErrCannotOpen);
    struct stat st {};
    if (::fstat(mDescriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        throw lg::error(kXmlErrCannotOpen);
    }
    mSize = st.st_size;
}

void FileStream::OpenForWriting(const std::filesystem::path& path)
{
    Close();
    mPosition = 0;
    mSize = 0;
    mDescriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (mDescriptor < 0)
        throw lg::error(kXmlErrCannotOpen);
}

void FileStream::Read(void* buffer, int32_t count)
{
    if (count < 0 || mDescriptor < 0)
        throw lg::error(kXmlErrShortTransfer);
    mPosition += count;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(mDescriptor, out + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw lg::error(kXmlErrShortTransfer);
        done += static_cast<int32_t>(n);
    }
}

void FileStream::Write(const void* buffer, int32_t count)
{
    if (count < 0 || mDescriptor < 0)
        throw lg::error(kXmlErrShortTransfer);
    mPosition += count;
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(mDescriptor, in + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw lg::error(kXmlErrShortTransfer);
        done += static_cast<int32_t>(n);
    }
}

void MemoryInputStream::Read(void* buffer, int32_t count)
{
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
