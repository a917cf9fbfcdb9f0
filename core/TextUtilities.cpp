/*
 * Reads text lines, parses integers, works out zoom codes and copies bounded text. The three
 * integer parsers share ParseDigits and add their own sign and width handling. State is kept only
 * for the string table: an installed loader and one shared text that is refilled on each load.
 * Until a loader is installed, each id loads as an empty text.
 */
#include "core/TextUtilities.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/Errors.h"
#include "core/LStream.h"

// Works in one fixed buffer: each round appends what the stream gives, ends the complete lines in
// place with a NUL and carries the unfinished rest into the next round. The bytes from lineStart
// to dataLength are those not yet handled. The callback gets a pointer into this buffer, so a line
// it wants to keep must be copied.
int32_t ReadStreamLines(LStream& stream, const ReadLinesCallback& callback, int32_t* lineCount)
{
    if (!callback)
        return -1;
    constexpr int32_t kSize = kReadLinesBufferSize;
    constexpr int32_t kStep = 8192;
    std::unique_ptr<char[]> buffer(new char[kSize]);
    char* buf = buffer.get();
    int32_t dataLength = 0;
    int32_t lineStart = 0;
    int32_t lineNumber = 1;
    int32_t result = 0;
    bool ended = false; // the stream is exhausted and the last line closed

    while (!ended) {
        int32_t got = stream.ReadAvailable(buf + dataLength, kSize - dataLength);
        dataLength += got;
        if (stream.GetRemaining() == 0) {
            // Close a last line without a line end.
            if (dataLength <= kSize - 2) {
                // The added pair is read as one line end, so an unfinished last line takes the
                // same path as the others. After a text that already ends in LF it makes one more
                // empty line, which is counted but not handed over: "a" leaves lineNumber at 2,
                // "a" with LF at 3.
                buf[dataLength++] = '\n';
                buf[dataLength++] = '\r';
                ended = true;
            } else if (got == 0) {
                ended = true;
            }
        } else if (got == 0) {
            ended = true;
        }

        for (;;) {
            char* from = buf + lineStart;
            char* stop = buf + dataLength;
            char* e = from;
            while (e < stop && *e != '\n' && *e != '\r')
                ++e;
            if (e == stop)
                break;
            const bool lf = *e == '\n';
            *e = 0;
            const int32_t length = static_cast<int32_t>(e - from);
            int32_t next = static_cast<int32_t>(e - buf) + 1;
            if (length > 0 && from[0] != '#' && from[0] != 0x1A) {
                result = callback(from, length, lineNumber);
                if (result != 0) {
                    // When the callback stops the reading, the caller gets the number of the line
                    // it stopped at.
                    if (lineCount)
                        *lineCount = lineNumber;
                    return result;
                }
            }
            // Lines that are passed over are numbered too.
            ++lineNumber;
            if (lf && next < dataLength && buf[next] == '\r')
                ++next;
            lineStart = next;
        }

        if (ended)
            break;
        // Keep the unfinished line: move the data down by whole 8 KB steps.
        const int32_t shift = lineStart / kStep * kStep;
        // Example: a lineStart of 20000 gives a shift of 16384 and becomes 3616. Below 8192
        // nothing moves.
        if (shift > 0) {
            std::memmove(buf, buf + shift, size_t(dataLength - shift));
            dataLength -= shift;
            lineStart -= shift;
        }
        // A full buffer that cannot be moved down has no room for another read.
        if (dataLength == kSize && shift == 0) {
            result = kErrRead; // a line longer than the buffer
            break;
        }
        if (dataLength == lineStart) { // nothing pending
            dataLength = 0;
            lineStart = 0;
        }
    }
    if (ended && lineStart < dataLength && result == 0)
        result = kErrRead; // a last line that could not be closed
    if (lineCount)
        *lineCount = lineNumber;
    return result;
}

// Zero comes back for an empty line and at the end of the stream alike.
int32_t ReadTextLine(std::istream& in, char* buffer, int32_t count)
{
    int32_t stored = 0;
    while (stored < count && in.good()) {
        int c = in.get();
        if (c == std::char_traits<char>::eof())
            break;
        if (c == '\r' || c == '\n') {
            const int follow = c == '\r' ? '\n' : '\r';
            while (in.peek() == follow)
                in.get();
            break;
        }
        buffer[stored++] = static_cast<char>(c);
    }
    buffer[stored] = 0;
    return stored;
}

namespace {

// Shared body: base, optional "0x", digits in unsigned arithmetic.
uint32_t ParseDigits(const char*& p, int32_t base)
{
    if (base != 8 && base != 16)
        base = 10;
    // The prefix wins over the base passed in: "0x1F" gives 31 with base 8 too. It is consumed
    // even when no digit follows.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint32_t value = 0;
    for (;; ++p) {
        // The terminating NUL has no digit value, so the loop cannot run past the text. In base 8
        // the digits 8 and 9 end the number as well.
        const int digit = HexDigit(*p);
        if (digit < 0 || digit >= base)
            break;
        // Unsigned arithmetic wraps at 32 bits, so "4294967297" gives 1.
        value = value * uint32_t(base) + uint32_t(digit);
    }
    return value;
}

} // namespace

uint32_t ParseInteger(const char* text, const char** end, int32_t base)
{
    if (!text || !*text)
        return 0;
    const char* p = text;
    uint32_t v = ParseDigits(p, base);
    if (end)
        *end = p;
    return v;
}

int32_t ParseSignedInteger(const char* text, const char** end, int32_t base)
{
    if (!text || !*text)
        return 0;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint32_t v = ParseDigits(p, base);
    if (end)
        *end = p;
    // Negating the unsigned value avoids signed overflow, so "-2147483648" gives the lowest
    // int32_t.
    return static_cast<int32_t>(negative ? 0u - v : v);
}

int16_t ParseShortInteger(const char* text, const char** end, int32_t base)
{
    if (!text || !*text)
        return 0;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint16_t v = static_cast<uint16_t>(ParseDigits(p, base)); // 16-bit wrap
    if (end)
        *end = p;
    // Example: "65535" gives -1 and "-32769" gives 32767.
    return static_cast<int16_t>(negative ? uint16_t(0u - v) : v);
}

namespace {

int32_t ZoomCode(int32_t content, int32_t target)
{
    if (target == 0 || content == 0 || target == content)
        return 1;
    if (target > content)
        return target / content;
    return static_cast<int32_t>(-(2 * int64_t(content)) / target);
}

} // namespace

int32_t FitZoomFactor(int32_t contentWidth, int32_t contentHeight, int32_t targetWidth, int32_t targetHeight)
{
    // The smaller code suits both sides: 100 by 100 in 350 by 220 gives 3 and 2, so 2 is taken. A
    // negative code on either side wins over an enlargement.
    const int32_t horizontal = ZoomCode(contentWidth, targetWidth);
    if (targetHeight != 0 && contentHeight != 0 && targetHeight != contentHeight)
        return std::min(horizontal, ZoomCode(contentHeight, targetHeight));
    // The height asks for no scaling here, so an enlargement that suits only the width is dropped
    // and a reduction is kept.
    return horizontal <= 0 ? horizontal : 1;
}

void CopyStringBounded(char* buffer, const char* text, int32_t size)
{
    if (!buffer || size < 1)
        return;
    // At most size - 1 bytes are looked at, so a longer text need not be terminated within that
    // range.
    size_t n = text ? strnlen(text, size_t(size - 1)) : 0;
    if (n)
        std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

void CopyPStringBounded(unsigned char* buffer, const unsigned char* text, int32_t maxBytes)
{
    if (!buffer || maxBytes < 1)
        return;
    if (!text) {
        buffer[0] = 0;
        return;
    }
    // The length is read before anything is written, and the length byte is stored after the move,
    // so the two buffers may overlap.
    const int32_t n = std::min<int32_t>(text[0], maxBytes - 1);
    std::memmove(buffer + 1, text + 1, size_t(n));
    buffer[0] = static_cast<unsigned char>(n);
}

void MoveBlock(const void* source, void* destination, uint32_t count)
{
    // memmove requires valid pointers even for a count of zero, so an empty block skips the call.
    if (count)
        std::memmove(destination, source, count);
}

namespace {
StringTableLoader gLoader;
std::string gShared;
} // namespace

void SetStringTableLoader(StringTableLoader loader) { gLoader = std::move(loader); }

const char* LoadStringIntoSharedCString(int32_t id)
{
    const char* s = (id != -1 && gLoader) ? gLoader(id) : nullptr;
    // The loader's text is copied at once, so it need not stay valid after this. A null answer
    // becomes an empty text.
    gShared = s ? s : "";
    return gShared.c_str();
}

std::string AsciiUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

bool EqualsAsciiNoCase(const std::string& a, const std::string& b)
{
    // Changing ASCII case never changes the length, so texts of different sizes cannot match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}
