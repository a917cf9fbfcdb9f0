/*
 * Keeps the bytes of one small file per thread so that repeated askers share a single read. Keeper
 * objects only count themselves in the thread-local tKept; KeptFileBytes fills it on the first ask
 * for a path, and the last keeper to end empties it.
 */
#include "core/KeptFileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace
{
struct SKeptFile
{
    int keepers = 0;
    bool known = false; // the path was asked for: bytes, or null for a file not kept
    std::string path;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

thread_local SKeptFile tKept;

std::shared_ptr<const std::vector<uint8_t>> ReadSmallFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the fstat check then
    // turns such a file away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uintmax_t>(info.st_size) > kMaxKeptFileBytes)
    {
        ::close(fd);
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes->size())
    {
        const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // A file that grew since is read by the askers themselves.
    uint8_t more = 0;
    // One extra read must report end of file, which shows the file did not grow after fstat; a
    // shrunken file fails the length comparison instead.
    const bool whole = got == bytes->size() && ::read(fd, &more, 1) == 0;
    ::close(fd);
    return whole ? bytes : nullptr;
}
} // namespace

StKeepFileBytes::StKeepFileBytes() { ++tKept.keepers; }

StKeepFileBytes::~StKeepFileBytes()
{
    if (--tKept.keepers == 0)
        ForgetKeptFileBytes();
}

std::shared_ptr<const std::vector<uint8_t>> KeptFileBytes(const std::filesystem::path& path)
{
    SKeptFile& kept = tKept;
    if (kept.keepers <= 0)
        return nullptr;
    // A failed read is remembered as well: known stays true with null bytes, so the same path is
    // not opened again.
    if (!kept.known || kept.path != path.native())
    {
        kept.bytes = ReadSmallFile(path.native());
        kept.path = path.native();
        kept.known = true;
    }
    return kept.bytes;
}

void ForgetKeptFileBytes()
{
    tKept.known = false;
    tKept.path.clear();
    tKept.bytes.reset();
}
