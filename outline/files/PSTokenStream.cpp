/*
 * Splits PostScript text into tokens and offers searches built on them. Single characters come
 * from Get; NextToken looks at the first non-blank one, handles strings, names, comments and
 * brackets by that character, and otherwise reads a whole word and tries it as integer, real, then
 * radix number before calling it an executable name. The kind is returned, the text goes to the
 * caller's buffer, and a number's value stays in intValue_ and realValue_ until a later number
 * replaces it, so it must be fetched before reading on. SkipToKeyword and SkipToKey loop over
 * NextToken, while SkipTo compares raw characters.
 */
#include "outline/files/PSTokenStream.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/Rounding.h"
#include "core/TextUtilities.h"
#include "outline/engine/NumberText.h"

namespace {

// Characters at most 0x20 taken as signed: controls, space and 0x80-0xFF.
bool IsPSSpace(int c) { return static_cast<signed char>(c) <= 0x20; }

// The test for 0 is needed because strchr also finds the terminating null of its list.
bool IsDelimiter(int c) { return c != 0 && std::strchr("()<>[]{}/%", c) != nullptr; }

// Appends one character while there is room; the rest is dropped.
struct TextSink
{
    char* text;
    size_t size;
    size_t n = 0;
    // keep: continue the text already in the buffer.
    TextSink(char* t, size_t s, bool keep = false) : text(t), size(s)
    {
        // With no buffer n stays 0 and Put does nothing, so text can be read past without being
        // stored.
        if (text == nullptr || size == 0)
            return;
        if (keep)
            n = strnlen(text, size - 1);
        text[n] = 0;
    }
    void Put(char c)
    {
        // One place is kept for the terminator, which is rewritten after each character; the text
        // is valid at every moment.
        if (text != nullptr && n + 1 < size) {
            text[n++] = c;
            text[n] = 0;
        }
    }
};

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Both must have ended together, so a word does not match its own prefix.
    return *a == *b;
}

// Parses an optional minus and digits that must fill the whole view. Values beyond 32 bits are
// clamped instead of refused: 3000000000 gives INT32_MAX.
bool ParseDecimal(std::string_view s, int32_t& value)
{
    int64_t v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    const bool negative = first != last && *first == '-';
    if (negative)
        ++first;
    auto r = std::from_chars(first, last, v, 10);
    if (r.ec == std::errc::result_out_of_range)
        v = INT32_MAX;
    else if (r.ec != std::errc() || r.ptr != last)
        return false;
    if (negative)
        v = -v;
    value = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    return true;
}

} // namespace

ipsstream::ipsstream(std::streambuf* buffer) : std::istream(buffer) {}

// The base class is constructed before ownBuffer_ exists, so the stream starts without a buffer
// and gets it once the file is open. On failure the stream is left in a failed state, which makes
// Get return EOF at once.
ipsstream::ipsstream(const std::filesystem::path& path, std::ios_base::openmode mode)
    : std::istream(nullptr), ownBuffer_(std::make_unique<std::filebuf>())
{
    if (ownBuffer_->open(path, mode | std::ios_base::in) == nullptr) {
        setstate(std::ios_base::failbit);
        return;
    }
    rdbuf(ownBuffer_.get());
    clear();
}

ipsstream::~ipsstream() = default;

// Maps every word to -1, so with this version SkipToKey finds no other id, and asking for -1 stops
// at the first name.
int32_t ipsstream::KeywordId(const char*) { return -1; }

// Returns 0 to 255 or EOF. Callers cast back to signed char where they want 0x80-0xFF to count as
// blank.
int ipsstream::Get()
{
    if (!good())
        return EOF;
    const int c = get();
    return c == std::char_traits<char>::eof() ? EOF : (c & 0xFF);
}

// Skips leading blanks, then reads up to a blank, a delimiter or a colon. The blank that ends a
// name is consumed. An empty name still counts as success; 0 is returned just for a stream gone
// bad.
int32_t ipsstream::ReadName(char* text, size_t size)
{
    TextSink out(text, size);
    int c = Get();
    while (c != EOF && static_cast<signed char>(c) < '!')
        c = Get();
    for (; c != EOF; c = Get()) {
        if (static_cast<signed char>(c) < '!')
            break;
        if (IsDelimiter(c)) {
            // The delimiter starts the next token, so it goes back into the stream.
            unget();
            break;
        }
        out.Put(static_cast<char>(c));
        // A colon ends the name and is kept in it: "BoundingBox: 0 0" yields "BoundingBox:" and
        // leaves the values to be read as tokens.
        if (c == ':')
            break;
    }
    return bad() ? 0 : 1;
}

// Expects the opening parenthesis to be consumed already, hence the depth of 1. Inner pairs stay
// in the text and the final one is dropped: from "a(b)c)" comes "a(b)c". Returns 0 if the stream
// ends first.
int32_t ipsstream::ReadString(char* text, size_t size)
{
    TextSink out(text, size);
    int depth = 1;
    for (int c = Get(); c != EOF; c = Get()) {
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return 1;
        // Line ends are stored as two characters, a backslash and a letter, which keeps the result
        // on one line.
        if (c == '\n') {
            out.Put('\\');
            out.Put('n');
        } else if (c == '\r') {
            out.Put('\\');
            out.Put('r');
        } else {
            out.Put(static_cast<char>(c));
        }
    }
    return 0;
}

int32_t ipsstream::ReadCommentLine(char* text, size_t size)
{
    // Continues a text already begun in the buffer; leading blanks are
    // skipped only before the first character.
    TextSink out(text, size, true);
    int c = Get();
    while (out.n == 0 && c != EOF && static_cast<signed char>(c) <= 0x20 && c != '\n' && c != '\r')
        c = Get();
    for (; c != EOF; c = Get()) {
        if (static_cast<signed char>(c) < 0x20)
            break;
        out.Put(static_cast<char>(c));
    }
    return 1;
}

// Returns kPSEnd at the end of the stream, but also for an unclosed string or a number that cannot
// be converted, so loops that stop on it may stop before the end.
int32_t ipsstream::NextToken(char* text, size_t size)
{
    TextSink out(text, size);
    int c = Get();
    while (c != EOF && IsPSSpace(c))
        c = Get();
    if (c == EOF)
        return kPSEnd;
    switch (c) {
    case '%': {
        const int d = Get();
        if (d == '%') {
            ReadName(text, size);
            return kPSStructComment;
        }
        if (d == EOF)
            return kPSComment;
        if (static_cast<signed char>(d) < 0x20)
            return kPSComment; // an empty comment: its line ends here
        // This character was already taken to tell the two comment kinds apart; it is stored first
        // and ReadCommentLine appends the rest after it.
        out.Put(static_cast<char>(d));
        ReadCommentLine(text, size);
        return kPSComment;
    }
    case '(':
        return ReadString(text, size) != 0 ? kPSString : kPSEnd;
    case '/':
        return ReadName(text, size) != 0 ? kPSLiteralName : kPSEnd;
    case '<':
        // Characters that are not hex digits, such as line breaks, are dropped. The digits are
        // passed on as text, not decoded.
        for (int h = Get(); h != EOF && h != '>'; h = Get())
            if (HexDigit(static_cast<char>(h)) >= 0)
                out.Put(static_cast<char>(h));
        return kPSHexString;
    case ')':
        // An unmatched closing parenthesis is passed on as a name of its
        // own; left in the stream it would be found again by every call.
        out.Put(')');
        return kPSExecName;
    case '>':
    case ']': return kPSArrayEnd;
    case '[': return kPSArrayStart;
    case '{': return kPSProcStart;
    case '}': return kPSProcEnd;
    default: break;
    }
    // Puts back the first character so that ReadName sees the whole word. The switch has dealt
    // with every delimiter, so the name has at least one character.
    unget();
    // The name is read whole into a buffer of its own, so that a number is
    // classified from all of its text even when the caller's buffer is short.
    char own[kPSTokenBuffer];
    if (ReadName(own, sizeof own) == 0)
        return kPSEnd;
    for (const char* p = own; *p != 0; ++p)
        out.Put(*p);
    if (IsIntegerToken(own)) {
        if (!ParseDecimal(own, intValue_))
            return kPSEnd;
        // Both values are set for each number, so a caller may read either one whatever the kind.
        realValue_ = intValue_;
        return kPSInteger;
    }
    if (IsRealToken(own)) {
        double v = 0;
        const auto r = std::from_chars(own, own + std::strlen(own), v);
        if (r.ec != std::errc() || !std::isfinite(v))
            return kPSEnd;
        realValue_ = v;
        intValue_ = static_cast<int32_t>(TruncClamped(v, INT32_MIN, INT32_MAX));
        return kPSReal;
    }
    if (IsRadixToken(own)) {
        if (ParseRadixNumber(own, intValue_) == 0)
            return kPSEnd;
        realValue_ = intValue_;
        return kPSInteger;
    }
    return kPSExecName;
}

// Leaves the stream at the start of the found text, so the next read returns it again. A positive
// limit counts all characters read, including the match itself; zero or less means no limit. Null
// or empty text succeeds without reading.
int32_t ipsstream::SkipTo(const char* text, int32_t limit)
{
    if (text == nullptr)
        return 1;
    const size_t n = std::strlen(text);
    if (n == 0)
        return 1;
    // The last n characters read, as a ring.
    std::string ring(n, '\0');
    size_t read = 0;
    for (int c = Get(); c != EOF; c = Get()) {
        ring[read % n] = static_cast<char>(c);
        ++read;
        if (limit > 0 && read > static_cast<size_t>(limit))
            return 0;
        if (read < n || static_cast<char>(c) != text[n - 1])
            continue;
        bool match = true;
        // Compares from the oldest character. With n = 3 and read = 5 the ring is checked at 2, 0,
        // 1.
        for (size_t k = 0; k < n && match; ++k)
            match = ring[(read - n + k) % n] == text[k];
        if (match) {
            clear();
            // Stepping back needs a seekable buffer; if it fails, the search reports 0 although
            // the text was found.
            seekg(-static_cast<std::streamoff>(n), std::ios_base::cur);
            return fail() ? 0 : 1;
        }
    }
    return 0;
}

int32_t ipsstream::SkipToKeyword(int32_t kinds, const char* word)
{
    char text[kPSTokenBuffer];
    while (!fail()) {
        const int32_t kind = NextToken(text, sizeof text);
        if (kind == kPSEnd)
            return 0;
        // A kinds of 0 asks for executable names; otherwise it is a mask of the token kinds to
        // accept.
        const bool wanted = kind == kPSExecName ? kinds == 0 : (kind & kinds) != 0;
        if (wanted && word != nullptr && EqualNoCase(text, word))
            return 1;
    }
    return 0;
}

int32_t ipsstream::SkipToKey(int32_t id)
{
    char text[kPSTokenBuffer];
    while (!fail()) {
        const int32_t kind = NextToken(text, sizeof text);
        if (kind == kPSEnd)
            return 0;
        if ((kind == kPSExecName || kind == kPSLiteralName) && KeywordId(text) == id)
            return 1;
    }
    return 0;
}

// Accepts digits with an optional leading minus. A lone "-", an empty text and a leading plus are
// refused.
int32_t IsIntegerToken(const char* text)
{
    if (text == nullptr)
        return 0;
    if (*text == '-')
        ++text;
    if (*text == 0)
        return 0;
    for (; *text != 0; ++text)
        if (*text < '0' || *text > '9')
            return 0;
    return 1;
}

int32_t IsRealToken(const char* text) { return IsNumberString(text); }

int32_t IsRadixToken(const char* text)
{
    if (text == nullptr || *text == 0)
        return 0;
    for (; *text != 0; ++text)
        if ((*text < '0' || *text > '9') && *text != '#')
            return 0;
    return 1;
}

// Reads "base#digits", or a plain decimal when there is no '#'. For "8#17" the sum is 1*8 + 7*1 =
// 15. Nothing after the '#' gives 0 and counts as success; a second '#' fails.
int32_t ParseRadixNumber(const char* text, int32_t& value)
{
    if (text == nullptr)
        return 0;
    const char* hash = std::strchr(text, '#');
    if (hash == nullptr)
        return ParseDecimal(text, value) ? 1 : 0;
    int32_t base = 0;
    if (!ParseDecimal(std::string_view(text, static_cast<size_t>(hash - text)), base) || base < 2 || base > 26)
        return 0;
    const char* digits = hash + 1;
    const size_t n = std::strlen(digits);
    // The sum is unsigned so that an oversized number wraps modulo 2^32 instead of overflowing a
    // signed integer, which would be undefined.
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = digits[i];
        int32_t d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            d = c - 'A' + 10;
        else
            return 0;
        const int32_t position = static_cast<int32_t>(n - 1 - i);
        sum += static_cast<uint32_t>(d) * static_cast<uint32_t>(IntPower(base, position));
    }
    value = static_cast<int32_t>(sum);
    return 1;
}
