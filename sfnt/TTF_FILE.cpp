/*
 * Gives the sfnt code byte streams over a descriptor used directly, over a block of memory, and
 * over a descriptor seen through a 64 KB window. The two descriptor streams turn their open flags
 * into POSIX ones the same way and share loops that carry on after partial transfers. Failed opens
 * and allocations show in the status word, while reads and writes answer with the bytes moved, so
 * a caller has to compare that count with the one asked for. The windowed stream holds small
 * writes back until Flush, which moving the window and closing both call.
 */
#include "sfnt/TTF_FILE.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read-write wins when both access bits are set, and neither bit means read only. For example,
// 0x0302 becomes O_RDWR, O_CREAT and O_TRUNC, plus O_CLOEXEC so that a program started by exec
// does not inherit the descriptor.
int PosixFlags(uint16_t flags)
{
    int f = 0;
    if (flags & kTTFileReadWrite)
        f = O_RDWR;
    else if (flags & kTTFileWriteOnly)
        f = O_WRONLY;
    else
        f = O_RDONLY;
    if (flags & kTTFileCreate)
        f |= O_CREAT;
    if (flags & kTTFileTruncate)
        f |= O_TRUNC;
    return f | O_CLOEXEC;
}

// One read may stop short, so the loop goes on from done until n bytes are in, the file ends or an
// error other than EINTR comes. The last two look the same to the caller: a short count.
int64_t FullRead(int fd, void* p, int64_t n)
{
    int64_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd, static_cast<uint8_t*>(p) + done, static_cast<size_t>(n - done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += r;
    }
    return done;
}

int64_t FullWrite(int fd, const void* p, int64_t n)
{
    int64_t done = 0;
    while (done < n) {
        ssize_t r = ::write(fd, static_cast<const uint8_t*>(p) + done, static_cast<size_t>(n - done));
        // EINTR means the signal came before any byte was written, so the same bytes are tried
        // again with done unchanged.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += r;
    }
    return done;
}

} // namespace

// ---------------------------------------------------------------- file
TTF_FILE_PC::TTF_FILE_PC(const std::filesystem::path& path, uint16_t openFlags, int permission)
{
    handle = ::open(path.c_str(), PosixFlags(openFlags), permission);
    if (handle < 0)
        status = -1;
}

TTF_FILE_PC::~TTF_FILE_PC() { Close(); }

int64_t TTF_FILE_PC::Write(const void* buffer, int64_t count)
{
    if (handle < 0 || count <= 0)
        return 0;
    return FullWrite(handle, buffer, count);
}

int64_t TTF_FILE_PC::Read(void* buffer, int64_t count)
{
    if (handle < 0 || count <= 0)
        return 0;
    return FullRead(handle, buffer, count);
}

int64_t TTF_FILE_PC::Seek(int64_t offset, int origin)
{
    if (handle < 0)
        return 0;
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(handle, static_cast<off_t>(offset), whence);
    // A refused lseek leaves the offset where it was, so Tell gives the position still in force.
    return r < 0 ? Tell() : static_cast<int64_t>(r);
}

int64_t TTF_FILE_PC::Tell()
{
    if (handle < 0)
        return 0;
    off_t r = ::lseek(handle, 0, SEEK_CUR);
    return r < 0 ? 0 : static_cast<int64_t>(r);
}

int64_t TTF_FILE_PC::Size()
{
    if (handle < 0)
        return 0;
    struct stat st;
    if (::fstat(handle, &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

void TTF_FILE_PC::Close()
{
    if (handle >= 0) {
        ::close(handle);
        // The -1 turns later calls into no-ops and keeps the destructor from closing a descriptor
        // number the system may have handed out again.
        handle = -1;
    }
}

// ---------------------------------------------------------------- memory
TTF_FILE_RAM::TTF_FILE_RAM() = default;

TTF_FILE_RAM::TTF_FILE_RAM(int64_t cap)
{
    if (cap < 0)
        cap = 0;
    // malloc(0) may return null, which would pass for a failure, so at least one byte is
    // requested. The capacity still records 0, and the first Write grows the block.
    block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(cap > 0 ? cap : 1)));
    if (!block) {
        status = -1;
        return;
    }
    capacity = cap;
    owns = true;
}

TTF_FILE_RAM::TTF_FILE_RAM(const void* buffer, int64_t size)
    : TTF_FILE_RAM(const_cast<void*>(buffer), size)
{
    // The const is cast away only to share the other constructor; this flag makes Write refuse
    // before it touches the caller's bytes.
    readOnly = true;
}

// The buffer stays the caller's and must outlive the stream. Its whole content is readable at
// once, and writes may replace bytes but not extend past size.
TTF_FILE_RAM::TTF_FILE_RAM(void* buffer, int64_t size)
{
    if (!buffer || size < 0) {
        status = -1;
        return;
    }
    block = static_cast<uint8_t*>(buffer);
    capacity = length = size;
}

TTF_FILE_RAM::~TTF_FILE_RAM()
{
    if (owns)
        std::free(block);
}

// A block already owned keeps its present size whatever newCapacity says, since Write can grow it.
// A wrapped buffer is let go without being freed, and a new writable block takes its place.
bool TTF_FILE_RAM::Reset(int64_t newCapacity)
{
    if (!owns || !block) {
        if (owns)
            std::free(block);
        block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(newCapacity > 0 ? newCapacity : 1)));
        if (!block) {
            status = -1;
            capacity = 0;
            owns = false;
            return false;
        }
        capacity = newCapacity;
        owns = true;
        readOnly = false;
    }
    status = 0;
    position = length = 0;
    return true;
}

int64_t TTF_FILE_RAM::Write(const void* p, int64_t n)
{
    if (!block || n <= 0)
        return 0;
    if (readOnly) {
        status = -1;
        return 0;
    }
    if (position + n > capacity) {
        // Only an owned block may go to realloc. A wrapped one refuses the whole write, leaving
        // position and length as they were.
        if (!owns) {
            status = -1;
            return 0;
        }
        // Grows by at least half: a large table written piece by piece is
        // copied a few times, not once per step.
        int64_t grown = capacity + std::max({growth, n, capacity / 2});
        if (grown < position + n)
            grown = position + n;
        // With capacity and position at 10000 and n at 100, the largest step is capacity / 2, so
        // the block becomes 15000 bytes. The result goes to q first because a failed realloc
        // leaves the old block allocated and still needed.
        auto* q = static_cast<uint8_t*>(std::realloc(block, static_cast<size_t>(grown)));
        if (!q) {
            status = -1;
            return 0;
        }
        block = q;
        capacity = grown;
    }
    std::memcpy(block + position, p, static_cast<size_t>(n));
    position += n;
    if (position > length)
        length = position;
    return n;
}

int64_t TTF_FILE_RAM::Read(void* p, int64_t n)
{
    if (!block || n <= 0)
        return 0;
    int64_t k = std::min(n, length - position);
    if (k <= 0)
        return 0;
    // The numbers and glyph headers most reads take, copied in place.
    const uint8_t* from = block + position;
    switch (k) {
    case 1: *static_cast<uint8_t*>(p) = *from; break;
    case 2: std::memcpy(p, from, 2); break;
    case 4: std::memcpy(p, from, 4); break;
    case 10: std::memcpy(p, from, 10); break;
    default: std::memcpy(p, from, static_cast<size_t>(k)); break;
    }
    position += k;
    return k;
}

// Unlike Read, this gives all n bytes or none, and a null answer leaves the position alone. The
// pointer aims into the block itself, so it holds only until a Write has to grow the block.
const uint8_t* TTF_FILE_RAM::ReadInPlace(int64_t n)
{
    if (!block || n < 0 || n > length - position)
        return nullptr;
    const uint8_t* at = block + position;
    position += n;
    return at;
}

int64_t TTF_FILE_RAM::Seek(int64_t offset, int origin)
{
    if (!block)
        return 0;
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = position + offset; break;
    case 2: target = length - offset; break;
    default: return position;
    }
    // With length 100, origin 2 and offset 12 lead to 88. The clamp keeps the position within the
    // bytes present, so a later Write cannot leave an unset gap.
    position = std::clamp<int64_t>(target, 0, length);
    return position;
}

int64_t TTF_FILE_RAM::Tell() { return block ? position : 0; }
int64_t TTF_FILE_RAM::Size() { return block ? length : 0; }

// ---------------------------------------------------------------- buffered file
TTF_FILE_BUFFERED::TTF_FILE_BUFFERED(const std::filesystem::path& path, uint16_t openFlags)
    : flags(openFlags)
{
    int f = PosixFlags(openFlags);
    handle = ::open(path.c_str(), f, 0644);
    if (handle < 0) {
        status = 1;
        return;
    }
    buffer = new (std::nothrow) uint8_t[kBufferSize];
    if (!buffer) {
        ::close(handle);
        handle = -1;
        status = 1;
        return;
    }
    position = 0;
    if (flags & kTTFileWriteOnly && !(flags & kTTFileReadWrite)) {
        length = 0;
    } else {
        struct stat st;
        length = ::fstat(handle, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
        fill = FullRead(handle, buffer, kBufferSize);
        inBuffer = 0;
    }
}

TTF_FILE_BUFFERED::~TTF_FILE_BUFFERED()
{
    Close();
}

bool TTF_FILE_BUFFERED::Flush()
{
    if (handle < 0 || !dirty)
        return true;
    // The window goes back whole from its first byte, so bytes that were only read are rewritten
    // unchanged.
    bool ok = ::lseek(handle, static_cast<off_t>(WindowStart()), SEEK_SET) >= 0 &&
              FullWrite(handle, buffer, fill) == fill;
    if (!ok)
        status = 1;
    ::lseek(handle, static_cast<off_t>(position), SEEK_SET);
    dirty = false;
    return ok;
}

void TTF_FILE_BUFFERED::Reload(int64_t target, bool forced)
{
    bool writeOnly = (flags & kTTFileWriteOnly) && !(flags & kTTFileReadWrite);
    if (writeOnly) {
        Flush();
        position = target;
        inBuffer = 0;
        fill = 0;
        return;
    }
    int64_t start = WindowStart();
    // An unforced move keeps the window if at least 512 filled bytes remain after target. A full
    // window starting at 0 serves targets up to 65024; one holding fewer than 512 bytes is never
    // kept.
    if (!forced && target >= start && target <= start + fill - 512) {
        inBuffer = target - start;
        position = target;
        return;
    }
    // Flush works out the window start from position and inBuffer, so it must run before they
    // change, and before the read below so that the file already holds the pending bytes.
    Flush();
    position = target;
    inBuffer = 0;
    fill = 0;
    if (::lseek(handle, static_cast<off_t>(target), SEEK_SET) >= 0)
        fill = FullRead(handle, buffer, kBufferSize);
}

int64_t TTF_FILE_BUFFERED::Write(const void* p, int64_t n)
{
    if (handle < 0 || n <= 0)
        return 0;
    if (n <= kBufferSize) {
        if (inBuffer + n > kBufferSize)
            Reload(position, true);
        std::memcpy(buffer + inBuffer, p, static_cast<size_t>(n));
        position += n;
        inBuffer += n;
        dirty = true;
        if (inBuffer > fill)
            fill = inBuffer;
        if (position > length)
            length = position;
        return n;
    }
    Flush();
    int64_t written = 0;
    if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) >= 0)
        written = FullWrite(handle, p, n);
    if (written <= 0) {
        status = 1;
        return 0;
    }
    int64_t target = position + written;
    // the window no longer mirrors the file where the bytes went
    fill = 0;
    inBuffer = 0;
    Reload(target, true);
    // Reload has already moved position past the written bytes, so this sees the new end.
    if (position > length)
        length = position;
    return written;
}

int64_t TTF_FILE_BUFFERED::Read(void* p, int64_t n)
{
    if (handle < 0 || n <= 0)
        return 0;
    if ((flags & kTTFileWriteOnly) && !(flags & kTTFileReadWrite))
        return 0;
    if (n <= kBufferSize) {
        // The reload is forced because an unforced one could keep a window that is too short: at
        // inBuffer 64536 of 65536, a read of 2000 would get only 1000 bytes.
        if (fill - inBuffer < n)
            Reload(position, true);
        int64_t k = std::min(n, fill - inBuffer);
        if (k <= 0)
            return 0;
        std::memcpy(p, buffer + inBuffer, static_cast<size_t>(k));
        inBuffer += k;
        position += k;
        return k;
    }
    // A large read bypasses the window, so pending writes must reach the file first or it would
    // return old bytes.
    Flush();
    int64_t got = 0;
    if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) >= 0)
        got = FullRead(handle, p, n);
    if (got <= 0) {
        status = 1;
        return 0;
    }
    Reload(position + got, false);
    return got;
}

int64_t TTF_FILE_BUFFERED::Seek(int64_t offset, int origin)
{
    if (handle < 0)
        return 0;
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = position + offset; break;
    case 2: target = length - offset; break;
    // An unknown origin counts from the start here, whereas the memory stream stays where it is.
    default: target = offset; break;
    }
    target = std::clamp<int64_t>(target, 0, length);
    Reload(target, false);
    position = target;
    return position;
}

int64_t TTF_FILE_BUFFERED::Tell() { return handle < 0 ? 0 : position; }
int64_t TTF_FILE_BUFFERED::Size() { return handle < 0 ? 0 : length; }

void TTF_FILE_BUFFERED::Close()
{
    if (handle >= 0) {
        // Pending bytes need the open handle, so they are written before it closes. A second Close
        // finds handle at -1 and a null buffer, and does nothing.
        Flush();
        ::close(handle);
        handle = -1;
    }
    delete[] buffer;
    buffer = nullptr;
}
