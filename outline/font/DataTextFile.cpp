/*
 * Loads a whole data file into memory, hands it out line by line and supplies the number, word and
 * field scanners for those lines. Open or OpenBytes fills the buffer and rewinds; ReadLine then
 * moves forward until the end. The number and word scanners take a pointer into zero-terminated
 * text and advance it only on success, so calls can be chained along a line.
 */
#include "outline/font/DataTextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/TextUtilities.h"

bool DataTextFile::Open(const std::filesystem::path& path) { return Open(path.c_str()); }

bool DataTextFile::Open(const char* path)
{
    data_.reset();
    size_ = pos_ = 0;
    // One open, one status and one read: the catalogues open many small files.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st{};
    // Only regular files pass. O_NONBLOCK made the open of a FIFO return at once instead of
    // waiting for a writer, and it is turned away here.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<uintmax_t>(st.st_size) <= kMaxSize;
    if (ok)
    {
        const size_t size = static_cast<size_t>(st.st_size);
        // The extra byte is never written, so the buffer must be read by its size, not as a C
        // string.
        data_.reset(new char[size + 1]); // not cleared first: the read fills it
        size_t got = 0;
        while (got < size)
        {
            const ssize_t n = ::read(fd, data_.get() + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            // A result of 0 means the file became shorter after fstat; got then stays below size
            // and Open fails instead of serving part of a file.
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        ok = got == size;
        size_ = ok ? size : 0;
    }
    ::close(fd);
    if (!ok)
        data_.reset();
    return ok;
}

void DataTextFile::OpenBytes(std::string_view bytes)
{
    data_.reset(new char[bytes.size() + 1]);
    if (!bytes.empty())
        std::memcpy(data_.get(), bytes.data(), bytes.size());
    size_ = bytes.size();
    pos_ = 0;
}

bool DataTextFile::ReadLine(std::string& line, size_t maxChars)
{
    std::string_view view;
    const bool read = ReadLine(view, maxChars);
    line.assign(view);
    return read;
}

// A line longer than maxChars loses its tail: the position moves to the real line end, so the rest
// does not turn up as another line. "a\r\n\nb" gives "a", "" and "b", and a line end at the very
// end of the file adds no extra empty line.
bool DataTextFile::ReadLine(std::string_view& line, size_t maxChars)
{
    line = {};
    if (pos_ >= size_)
        return false;
    const char* const all = data_.get();
    const char* const last = all + size_;
    const char* const start = all + pos_;
    const char* end = start;
    while (end != last && *end != '\r' && *end != '\n')
        ++end;
    line = std::string_view(start, std::min(static_cast<size_t>(end - start), maxChars));
    pos_ = static_cast<size_t>(end - all);
    if (pos_ < size_)
    {
        if (all[pos_] == '\r' && pos_ + 1 < size_ && all[pos_ + 1] == '\n')
            pos_ += 2;
        else
            ++pos_;
    }
    return true;
}

const char* SkipScanBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    return p;
}

namespace
{
// A digit's value; 99, above every base, for any other character.
int DigitValue(char c)
{
    const int d = HexDigit(c);
    return d < 0 ? 99 : d;
}

// Base 0 takes the base from the prefix: "0x1F" gives 31, "010" gives 8, and "08" gives 0 with p
// left on the 8. On failure p and value keep what they had.
bool ScanBase(const char*& p, int64_t& value, int base)
{
    const char* s = SkipScanBlanks(p);
    bool neg = false;
    if (*s == '+' || *s == '-')
    {
        neg = *s == '-';
        ++s;
    }
    if (base == 0)
    {
        // The digit after the x is checked first, so "0x" followed by anything else reads as a
        // plain 0 and stops at the x.
        if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && DigitValue(s[2]) < 16)
        {
            base = 16;
            s += 2;
        }
        else if (s[0] == '0')
            base = 8;
        else
            base = 10;
    }
    else if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && DigitValue(s[2]) < 16)
        s += 2;
    if (DigitValue(*s) >= base)
        return false;
    uint64_t v = 0;
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    while (DigitValue(*s) < base)
    {
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*s));
        if (v > limit)
            v = limit;
        ++s;
    }
    value = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    p = s;
    return true;
}
} // namespace

bool ScanCInt(const char*& p, int64_t& value) { return ScanBase(p, value, 0); }
bool ScanCDecimal(const char*& p, int64_t& value) { return ScanBase(p, value, 10); }
bool ScanCHex(const char*& p, int64_t& value) { return ScanBase(p, value, 16); }

bool ScanCWord(const char*& p, std::string& word)
{
    const char* s = SkipScanBlanks(p);
    const char* b = s;
    while (*s && *s != ' ' && *s != '\t' && *s != '\n' && *s != '\r' && *s != '\v' && *s != '\f')
        ++s;
    if (s == b)
        return false;
    word.assign(b, s);
    p = s;
    return true;
}

// Only A to Z are folded and bytes compare as unsigned, so the locale has no influence. When one
// text begins the other, the shorter sorts first.
int CompareNoCaseASCII(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// substr shortens the slice when the text is shorter than the prefix, so the comparison fails
// without reading past the end.
bool DataLineStartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Blanks are not trimmed: "a, b,,c" gives "a", " b" and "c".
std::vector<std::string> SplitDataFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t k = 0;
    while (k < line.size())
    {
        while (k < line.size() && line[k] == ',')
            ++k;
        if (k >= line.size())
            break;
        size_t e = line.find(',', k);
        if (e == std::string::npos)
            e = line.size();
        fields.push_back(line.substr(k, e - k));
        k = e;
    }
    return fields;
}
