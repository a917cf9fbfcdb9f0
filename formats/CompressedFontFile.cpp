/*
 * Reads font files into memory and unpacks gzip-compressed ones under a size limit.
 * ReadFontFileBytes is the broadest way in: it returns plain bytes as they are and passes gzip
 * data on to SharedUnpackedGzipFile, which goes through UnpackGzipFile to UnpackGzipData. One
 * process-wide entry behind a mutex remembers the last file unpacked, or why it failed, and
 * CompressedFontFailure reads the reason from there. Whole-file and head reads first ask
 * KeptFileBytes and open the file only when it has nothing they can use.
 */
#include "formats/CompressedFontFile.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <mutex>
#include <system_error>

#include "core/KeptFileBytes.h"

namespace fs = std::filesystem;

namespace
{
constexpr uint8_t kGzip0 = 0x1F;
constexpr uint8_t kGzip1 = 0x8B;

// ASCII only, so the result does not depend on the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The whole file into `out`; false, with a reason, when it cannot be read or
// holds more than `limit` bytes. One opening of the file, one read for it.
bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out, std::string& error, size_t limit)
{
    out.clear();
    // Kept bytes above the limit are not used; the file is then opened and measured like any
    // other.
    if (const std::shared_ptr<const std::vector<uint8_t>> kept = KeptFileBytes(path); kept && kept->size() <= limit)
    {
        out = *kept;
        return true;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info{};
    // Only a regular file has a size that can be relied on to make the buffer before reading.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (fd >= 0)
            ::close(fd);
        error = "cannot read the file";
        return false;
    }
    const uintmax_t size = static_cast<uintmax_t>(info.st_size);
    if (size > limit)
    {
        ::close(fd);
        error = "the file is too large";
        return false;
    }
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the buffer is full. A
    // signal before any data only repeats the call, while an error or an early end leaves `got`
    // short and fails below.
    while (got < out.size())
    {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != out.size())
    {
        error = "cannot read the file";
        out.clear();
        return false;
    }
    return true;
}
} // namespace

// May return fewer bytes than asked for, from a short file or after a read error, so callers must
// compare the count before using `head`.
size_t ReadFileHead(const fs::path& path, uint8_t* head, size_t size)
{
    if (const std::shared_ptr<const std::vector<uint8_t>> kept = KeptFileBytes(path))
    {
        const size_t n = std::min(size, kept->size());
        std::copy_n(kept->data(), n, head);
        return n;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t got = 0;
    while (got < size)
    {
        const ssize_t n = ::read(fd, head + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return got;
}

bool IsGzipFile(const fs::path& path)
{
    uint8_t head[2] = {0, 0};
    // The count is tested first, so a file of one byte is not taken for gzip.
    return ReadFileHead(path, head, 2) == 2 && head[0] == kGzip0 && head[1] == kGzip1;
}

bool HasCompressedFontName(const fs::path& path)
{
    const std::string name = path.filename().string();
    if (name.size() < 3)
        return false;
    const std::string tail = name.substr(name.size() - 3);
    return tail[0] == '.' && Lower(tail[1]) == 'g' && Lower(tail[2]) == 'z';
}

fs::path UncompressedFontName(const fs::path& path)
{
    if (!HasCompressedFontName(path))
        return path;
    fs::path out = path;
    // Only the last path component changes, and the case of the rest is kept: "fonts/A.PCF.GZ"
    // becomes "fonts/A.PCF".
    out.replace_filename(path.filename().string().substr(0, path.filename().string().size() - 3));
    return out;
}

bool UnpackGzipData(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& error, size_t limit)
{
    out.clear();
    error.clear();
    if (size < 2 || data[0] != kGzip0 || data[1] != kGzip1)
    {
        error = "not a gzip stream";
        return false;
    }
    // The last member's trailer gives its unpacked size (modulo 2^32): room
    // for it is made at once, bounded by what deflate can expand to.
    if (size >= 18)
    {
        // Little-endian, unlike the sfnt tables. It is only a hint for the reservation: a wrong
        // value cannot change the result, and 100 bytes of input reserve at most 103,200.
        const uint32_t last = static_cast<uint32_t>(data[size - 4]) | (static_cast<uint32_t>(data[size - 3]) << 8) |
                              (static_cast<uint32_t>(data[size - 2]) << 16) |
                              (static_cast<uint32_t>(data[size - 1]) << 24);
        out.reserve(std::min<size_t>({last, limit, size * 1032}));
    }
    size_t used = 0;
    // Output passes through 64 KB pieces, so the limit is checked before each piece is added to
    // `out`.
    std::vector<uint8_t> chunk(size_t{1} << 16);
    // One pass per gzip member; members follow each other.
    while (used < size)
    {
        if (size - used < 2 || data[used] != kGzip0 || data[used + 1] != kGzip1)
        {
            // Trailing bytes after a member are ignored as gzip does with padding.
            break;
        }
        z_stream z{};
        // Adding 16 to the window bits makes zlib expect a gzip header and check the trailer's
        // checksum and length.
        if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        {
            error = "out of memory";
            return false;
        }
        int status = Z_OK;
        size_t memberUsed = 0;
        while (status != Z_STREAM_END)
        {
            const size_t left = size - used - memberUsed;
            z.next_in = const_cast<Bytef*>(data + used + memberUsed);
            // avail_in is narrower than size_t on 64-bit systems, so larger input is handed over
            // in pieces of at most 2^30 bytes.
            z.avail_in = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
            const uInt availBefore = z.avail_in;
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            status = inflate(&z, Z_NO_FLUSH);
            // Counts what zlib really took, which can be less than what was offered when the
            // output piece fills first or the member ends.
            memberUsed += availBefore - z.avail_in;
            const size_t produced = chunk.size() - z.avail_out;
            // Z_BUF_ERROR means that zlib could make no progress. As each call gets an empty
            // output piece, that points to input that has run out.
            if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && produced > 0))
            {
                inflateEnd(&z);
                error = status == Z_BUF_ERROR ? "the compressed data ends early" : "damaged compressed data";
                out.clear();
                return false;
            }
            // `out` never grows past the limit, so the subtraction cannot wrap. The limit covers
            // all members together, and output of exactly `limit` bytes is accepted.
            if (produced > limit - out.size())
            {
                inflateEnd(&z);
                error = "the unpacked font is too large";
                // Below 1 MB the shift would give 0, so the figure is left off.
                if (limit >= (size_t{1} << 20))
                    error += " (more than " + std::to_string(limit >> 20) + " MB)";
                out.clear();
                return false;
            }
            out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
            // Catches input that ends inside a member while zlib still reports Z_OK.
            if (status != Z_STREAM_END && produced == 0 && z.avail_in == 0)
            {
                inflateEnd(&z);
                error = "the compressed data ends early";
                out.clear();
                return false;
            }
        }
        inflateEnd(&z);
        // Moves past the member with its trailer, to where another member's signature may stand.
        used += memberUsed;
    }
    return true;
}

bool UnpackGzipFile(const fs::path& path, std::vector<uint8_t>& out, std::string& error, size_t limit)
{
    out.clear();
    // The packed bytes are held in memory too: they are bounded by the same limit.
    std::vector<uint8_t> packed;
    if (!ReadWholeFile(path, packed, error, limit))
        return false;
    return UnpackGzipData(packed.data(), packed.size(), out, error, limit);
}

namespace
{
// Holds one file, known by path, size and time together; `lock` guards the other fields. A filled
// entry has either bytes or a non-empty error.
struct SUnpackedCache
{
    std::mutex lock;
    fs::path path;
    uintmax_t size = 0;
    fs::file_time_type time;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // A file that could not be unpacked is not unpacked again by the next reader.
    std::string error;
};

SUnpackedCache& UnpackedCache()
{
    static SUnpackedCache cache;
    return cache;
}
} // namespace

std::shared_ptr<const std::vector<uint8_t>> SharedUnpackedGzipFile(const fs::path& path, std::string& error)
{
    // Size and time are taken before the file is read. If it changes during unpacking, the entry
    // carries the old values and normally does not match at the next request.
    std::error_code sizeError, timeError;
    const uintmax_t size = fs::file_size(path, sizeError);
    const fs::file_time_type time = fs::last_write_time(path, timeError);
    SUnpackedCache& cache = UnpackedCache();
    if (!sizeError && !timeError)
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        // The last test skips an entry with neither bytes nor a reason, which would otherwise give
        // null without an explanation.
        if (cache.path == path && cache.size == size && cache.time == time && (cache.bytes || !cache.error.empty()))
        {
            if (!cache.bytes)
                error = cache.error;
            return cache.bytes;
        }
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    // Runs without the lock, so a long unpacking does not hold up other callers. Two threads
    // asking for the same new file may both unpack it, and the later one to finish fills the
    // entry.
    const bool unpacked = UnpackGzipFile(path, *bytes, error);
    if (!unpacked)
        bytes.reset();
    if (!sizeError && !timeError)
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        cache.path = path;
        cache.size = size;
        cache.time = time;
        cache.bytes = bytes;
        // A failure is always stored with some text, since the lookup above recognises a failed
        // entry by its non-empty error.
        cache.error = unpacked ? std::string() : (error.empty() ? std::string("the file cannot be unpacked") : error);
    }
    return bytes;
}

void ReleaseUnpackedGzipFiles()
{
    SUnpackedCache& cache = UnpackedCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    // Drops only the cache's own share: callers that still hold the pointer keep their bytes.
    // After a success the path goes too, so the next request unpacks the file again.
    cache.bytes.reset();
    // A file that failed keeps its reason (a few bytes), so that the caller
    // that found no reader for it can still say why.
    if (cache.error.empty())
        cache.path.clear();
}

std::string CompressedFontFailure(const fs::path& path)
{
    if (!IsGzipFile(path))
        return {};
    std::error_code sizeError, timeError;
    const uintmax_t size = fs::file_size(path, sizeError);
    const fs::file_time_type time = fs::last_write_time(path, timeError);
    if (!sizeError && !timeError)
    {
        SUnpackedCache& cache = UnpackedCache();
        std::lock_guard<std::mutex> hold(cache.lock);
        // An entry with bytes means that the file unpacked, so the answer is empty; otherwise the
        // stored reason is returned without unpacking again.
        if (cache.path == path && cache.size == size && cache.time == time)
            return cache.bytes ? std::string() : cache.error;
    }
    // Not probed yet: unpacked once more, and let go.
    std::string error;
    // Goes through the shared entry so that a failure is remembered there and the next question
    // about this file is answered from it.
    const bool unpacked = SharedUnpackedGzipFile(path, error) != nullptr;
    ReleaseUnpackedGzipFiles();
    return unpacked ? std::string() : error;
}

std::shared_ptr<const std::vector<uint8_t>> ReadFontFileBytes(const fs::path& path, std::string& error, size_t limit)
{
    std::shared_ptr<const std::vector<uint8_t>> kept = KeptFileBytes(path);
    // Fewer than two bytes cannot hold the signature, so such a file counts as plain.
    const bool plain = kept && (kept->size() < 2 || (*kept)[0] != kGzip0 || (*kept)[1] != kGzip1);
    // Plain kept bytes are shared without a copy. Above the limit they go on to ReadWholeFile,
    // which gives the reason.
    if (plain && kept->size() <= limit)
        return kept;
    kept.reset();
    auto out = std::make_shared<std::vector<uint8_t>>();
    // For a compressed file the caller's limit applies twice: here to the packed bytes, and below
    // to the unpacked ones.
    if (!ReadWholeFile(path, *out, error, limit))
        return nullptr;
    if (out->size() < 2 || (*out)[0] != kGzip0 || (*out)[1] != kGzip1)
        return out;
    // A file that every reader probes is unpacked once: a bomb is refused once.
    out.reset();
    std::shared_ptr<const std::vector<uint8_t>> bytes = SharedUnpackedGzipFile(path, error);
    if (!bytes)
        return nullptr;
    // The shared entry is unpacked under kMaxUnpackedFontSize, whatever this caller's limit is, so
    // the limit is tested afterwards. With a limit of 10 MB, a file that unpacks to 30 MB gives
    // null here but stays cached for a caller that accepts more.
    if (bytes->size() > limit)
    {
        error = "the unpacked file is too large";
        return nullptr;
    }
    return bytes;
}
