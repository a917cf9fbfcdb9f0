// The byte source of a Type 1 program, its decryption, the token scanner and
// the readers of single values, arrays and strings.
#include "outline/files/TYPE1PARSER.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>

#include "core/TextUtilities.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/files/Type1KeyTable.h"

namespace
{

// A byte's value as a hexadecimal digit; 0 for any other byte.
int32_t HexValue(uint8_t c) { return std::max(0, HexDigit(static_cast<char>(c))); }

bool IsHexDigit(uint8_t c) { return HexDigit(static_cast<char>(c)) >= 0; }

// strchr also finds the terminating NUL of its search string, so a zero byte would count as a
// delimiter without the second test. '/' and '%' are left out because NextToken treats them
// separately.
bool IsDelimiter(char c) { return std::strchr("{}[]()<>", c) != nullptr && c != 0; }

// Leading optionally signed decimal digits; 0 without any.
int32_t LeadingDecimal(const char* s)
{
    int64_t v = 0;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + (*s++ - '0');
        // Clamping after each digit keeps v small enough that the next multiplication by ten
        // cannot overflow 64 bits. Any longer run of digits stays at 2147483647, or at -2147483647
        // with a minus sign.
        if (v > 0x7FFFFFFF)
            v = 0x7FFFFFFF;
    }
    return static_cast<int32_t>(negative ? -v : v);
}

} // namespace

// The key is passed by reference and advances with each byte, so a long run may be decrypted in
// several calls as long as the same key variable is handed on in stream order.
void Type1Decrypt(uint8_t* buffer, int32_t n, uint16_t& key)
{
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = TYPE1PARSER::DecryptByte(buffer[i], key);
}

uint8_t TYPE1PARSER::DecryptByte(uint8_t c, uint16_t& key)
{
    // The plain byte needs the key as it was before the update, and the update needs the cipher
    // byte, not the plain one. Swapping either would garble the bytes that follow.
    const auto plain = static_cast<uint8_t>(c ^ (key >> 8));
    key = static_cast<uint16_t>((uint32_t(c) + key) * kC1 + kC2);
    return plain;
}

// Starts from a fresh local key on each call, so charstrings can be decrypted in any order and r_,
// the key of the surrounding stream, is untouched. All n bytes are converted in place; no leading
// bytes are removed.
void TYPE1PARSER::DecryptCharstring(uint8_t* buffer, int32_t n) const
{
    uint16_t key = kCharstringKey;
    Type1Decrypt(buffer, n, key);
}

TYPE1PARSER::TYPE1PARSER(const uint8_t* data, size_t size)
{
    InitType1KeyTable();
    // Null or oversized input leaves bytes_ empty. Construction still succeeds, and the first read
    // then clears good_.
    if (data != nullptr && static_cast<int64_t>(size) <= kMaxProgramBytes)
        bytes_.assign(data, data + size);
    SetOutlineBudget(FontOutlineBudget(bytes_.size()));
    Reset();
}

TYPE1PARSER::TYPE1PARSER(const std::filesystem::path& path) : fileName_(path.string())
{
    InitType1KeyTable();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size <= static_cast<uintmax_t>(kMaxProgramBytes)) {
        std::ifstream in(path, std::ios::binary);
        bytes_.resize(static_cast<size_t>(size));
        // A short read drops everything, so a partly loaded program is never parsed.
        if (!in.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(size)))
            bytes_.clear();
    }
    SetOutlineBudget(FontOutlineBudget(bytes_.size()));
    Reset();
}

TYPE1PARSER::~TYPE1PARSER() { FreeSubrs(); }

// Rewinds to the start while keeping bytes_. The constructors must load the data first, because
// the last line inspects its first two bytes. It also clears progress_, so a callback has to be
// set again after a call.
void TYPE1PARSER::Reset()
{
    error_ = 0;
    seacByGlyphIndex_ = 0;
    segmentEnd_ = 0;
    encrypted_ = hexadecimal_ = binarySegment_ = 0;
    masters_ = 1;
    r_ = kEexecKey;
    progress_ = nullptr;
    lenIV_ = 4;
    procedureName_ = "ND";
    braceDepth_ = 0;
    pending_ = 0;
    pos_ = 0;
    good_ = true;
    // With segmented data, segmentEnd_ and pos_ are both 0 here. The first ReadChar takes the 0x80
    // marker, sees it has passed segmentEnd_, and has ReadSegmentHeader go back to 0 and read the
    // whole header. NextToken then skips the returned 0x80 as if it were white space.
    plainText_ = !(bytes_.size() >= 2 && bytes_[0] == 0x80 && bytes_[1] == 0x01);
}

int32_t TYPE1PARSER::RawByte()
{
    if (pos_ >= bytes_.size()) {
        good_ = false;
        return -1;
    }
    return bytes_[pos_++];
}

// Copies what is left even when that is less than n, and clears good_ in that case.
size_t TYPE1PARSER::RawRead(uint8_t* out, size_t n)
{
    const size_t available = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
    const size_t k = n < available ? n : available;
    if (k > 0)
        std::memcpy(out, bytes_.data() + pos_, k);
    pos_ += k;
    if (k < n)
        good_ = false;
    return k;
}

void TYPE1PARSER::RawSeek(size_t position) { pos_ = position < bytes_.size() ? position : bytes_.size(); }

void TYPE1PARSER::ReadSegmentHeader()
{
    // The header is located from segmentEnd_, not from the current position, so it is found even
    // if pos_ has already moved into it.
    RawSeek(static_cast<size_t>(segmentEnd_ < bytes_.size() ? segmentEnd_ : bytes_.size()));
    uint8_t h[6] = {};
    RawRead(h, 6);
    binarySegment_ = h[0] == 0x80 && h[1] == 2;
    const uint32_t length = h[2] | (h[3] << 8) | (h[4] << 16) | (static_cast<uint32_t>(h[5]) << 24);
    // The length is little-endian and excludes the six header bytes. A first segment of 4096 bytes
    // gives 0 + 4096 + 6 = 4102, which is where the next header starts.
    segmentEnd_ += static_cast<uint64_t>(length) + 6;
}

// Returns 0 both for a real zero byte and at the end of input, so callers have to check good_ to
// tell them apart.
uint8_t TYPE1PARSER::ReadChar()
{
    if (!good_)
        return 0;
    const size_t p = pos_;
    if (progress_ && p % 1024 == 0 && progress_(1, &p) != 0)
        error_ = kT1Stopped;
    int32_t c = RawByte();
    if (c < 0)
        return 0;
    // The next header is consumed together with the last byte of a segment, which leaves pos_ on a
    // data byte for the following read.
    if (!plainText_ && p + 1 >= segmentEnd_)
        ReadSegmentHeader();
    if (encrypted_) {
        if (hexadecimal_) {
            int32_t digits[2];
            for (int32_t k = 0; k < 2; ++k) {
                if (k == 1)
                    c = RawByte();
                // White space may stand before either digit, so "6 F" still yields 6 * 16 + 15 =
                // 111 before decryption.
                while (c >= 0 && c <= 0x20)
                    c = RawByte();
                if (c < 0)
                    return 0;
                if (c >= 0x80) {
                    error_ = kT1BadHexDigit;
                    return 0;
                }
                digits[k] = HexValue(static_cast<uint8_t>(c));
            }
            c = DecryptByte(static_cast<uint8_t>(digits[0] * 16 + digits[1]), r_);
        } else {
            c = DecryptByte(static_cast<uint8_t>(c), r_);
        }
    }
    // Set only after the current byte has been handled: the last byte of the text segment is
    // returned as it is, and decryption begins with the first byte of the binary segment.
    if (binarySegment_)
        encrypted_ = 1;
    return static_cast<uint8_t>(c);
}

int32_t TYPE1PARSER::ReadBytes(uint8_t* buffer, int32_t n)
{
    if (!good_ || n < 0)
        return 0;
    // Each output byte takes two or more source bytes here, so a block copy is impossible and
    // ReadChar does the pairing.
    if (encrypted_ && hexadecimal_) {
        for (int32_t i = 0; i < n; ++i) {
            buffer[i] = ReadChar();
            if (!good_ || error_ != 0)
                return 0;
        }
        return 1;
    }
    int32_t done = 0;
    while (done < n) {
        size_t want = static_cast<size_t>(n - done);
        // A block is cut at the segment boundary so that header bytes never land in the buffer.
        if (!plainText_ && segmentEnd_ > pos_ && segmentEnd_ - pos_ < want)
            want = static_cast<size_t>(segmentEnd_ - pos_);
        const size_t got = RawRead(buffer + done, want);
        done += static_cast<int32_t>(got);
        if (!good_)
            return 0;
        if (!plainText_ && pos_ >= segmentEnd_)
            ReadSegmentHeader();
        // Reading the next header can run off the end of the data. That is a failure only if bytes
        // are still owed; otherwise the call returns 1 with good_ already cleared.
        if (!good_ && done < n)
            return 0;
    }
    // Decryption waits until the pieces are joined, so the key runs over data bytes alone, in
    // stream order.
    if (encrypted_)
        Type1Decrypt(buffer, n, r_);
    if (binarySegment_)
        encrypted_ = 1;
    return 1;
}

// Call it once the eexec token has been read. It settles how the following bytes are encoded and
// consumes the four lead bytes, which carry no program text but must pass through the cipher to
// advance the key.
void TYPE1PARSER::StartEexec()
{
    if (plainText_) {
        int32_t c;
        do
            c = RawByte();
        while (c == '\n' || c == '\r');
        if (c < 0)
            return;
        uint8_t more[3] = {};
        const size_t got = RawRead(more, 3);
        // Four bytes are examined in advance; the portion counts as hexadecimal only if all of
        // them are hex digits.
        hexadecimal_ = got == 3 && IsHexDigit(static_cast<uint8_t>(c)) && IsHexDigit(more[0]) &&
                       IsHexDigit(more[1]) && IsHexDigit(more[2]);
        // Steps back over the probe, c plus the bytes actually got. good_ is then restored because
        // probing near the end may have cleared it.
        RawSeek(pos_ - got - 1);
        good_ = true;
        encrypted_ = 1;
        r_ = kEexecKey;
        char lead[4];
        for (char& l : lead)
            l = static_cast<char>(ReadChar());
        if (strncasecmp(lead, "adbe", 4) == 0) {
            int32_t b;
            do
                b = RawByte();
            while (b >= 0x20);
            encrypted_ = hexadecimal_ = 0;
        }
        return;
    }
    // In segmented data encrypted_ is switched on by ReadChar when it crosses into the binary
    // segment, so this loop eats the white space up to that point.
    while (!encrypted_ && good_)
        if (ReadChar() > 0x20)
            break;
    uint8_t lead[4];
    ReadBytes(lead, 4);
}

void TYPE1PARSER::EndEexec()
{
    if (plainText_ && encrypted_)
        encrypted_ = hexadecimal_ = 0;
}

// Returns 1 with a non-empty token, or 0 at the end of input. A character that both ends one token
// and begins another is held in pending_: "/FontName/Foo" gives "/FontName", then "/Foo".
int32_t TYPE1PARSER::NextToken(std::string& out)
{
    out.clear();
    if (!good_)
        return 0;
    if (pending_) {
        pending_ = 0;
        if (pendingChar_ != '/') {
            out.push_back(pendingChar_);
            return 1;
        }
        out.push_back('/');
    }
    char c;
    do {
        c = static_cast<char>(ReadChar());
        if (!good_)
            return out.empty() ? 0 : 1;
    } while (static_cast<signed char>(c) <= 0x20);
    if (IsDelimiter(c)) {
        if (!out.empty()) { // a pending '/' before a delimiter
            pending_ = 1;
            pendingChar_ = c;
            return 1;
        }
        out.push_back(c);
        return 1;
    }
    // A comment becomes one token running to the end of its line, with spaces and delimiters kept.
    const bool comment = out.empty() && c == '%';
    out.push_back(c);
    while (static_cast<int32_t>(out.size()) < kTokenRoom - 1) {
        c = static_cast<char>(ReadChar());
        if (!good_)
            return 1;
        if (c == '\r' || c == '\n')
            return 1;
        if (comment) {
            out.push_back(c);
            continue;
        }
        if (c == ' ' || c == '\t')
            return 1;
        if (IsDelimiter(c) || c == '/') {
            pending_ = 1;
            pendingChar_ = c;
            return 1;
        }
        out.push_back(c);
    }
    ReadChar(); // the character at the limit is dropped
    return 1;
}

// Accepts radix notation: "16#FF" gives 255 and "8#0017" gives 15. Bases other than 8 and 16 are
// read as decimal.
int32_t TYPE1PARSER::ReadInt()
{
    std::string t;
    if (!NextToken(t))
        return 0;
    const size_t hash = t.find('#');
    if (hash == std::string::npos)
        return LeadingDecimal(t.c_str());
    const int32_t base = LeadingDecimal(t.c_str());
    std::string digits = t.substr(hash + 1);
    const size_t nz = digits.find_first_not_of('0');
    if (nz == std::string::npos)
        return 0;
    digits = digits.substr(nz);
    const int32_t radix = base == 8 ? 8 : base == 16 ? 16 : 10;
    return static_cast<int32_t>(std::strtoll(digits.c_str(), nullptr, radix));
}

double TYPE1PARSER::ReadReal()
{
    std::string t;
    if (!NextToken(t))
        return 0;
    return std::strtod(t.c_str(), nullptr);
}

int32_t TYPE1PARSER::ReadBool()
{
    std::string t;
    NextToken(t);
    if (strcasecmp(t.c_str(), "TRUE") == 0)
        return 1;
    // The end of input leaves t empty and so also reports kT1BadBoolean.
    if (strcasecmp(t.c_str(), "FALSE") != 0)
        error_ = kT1BadBoolean;
    return 0;
}

// Skips tokens up to the opening parenthesis, then reads raw characters, since tokenizing would
// lose the spaces. Balanced inner parentheses are kept: "(a(b)c)" gives "a(b)c".
int32_t TYPE1PARSER::ReadString(std::string& out)
{
    out.clear();
    std::string t;
    do {
        if (!NextToken(t))
            return 0;
    } while (t.empty() || t[0] != '(');
    int32_t depth = 1;
    while (good_ && static_cast<int32_t>(out.size()) < kTokenRoom - 1) {
        char c = static_cast<char>(ReadChar());
        if (!good_)
            break;
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            break;
        out.push_back(static_cast<signed char>(c) < 0x20 ? ' ' : c);
    }
    return good_ ? 1 : 0;
}

template <typename T>
int32_t TYPE1PARSER::ReadNumberArray(std::vector<T>& values, std::array<uint16_t, 16>& shape, size_t room, bool real)
{
    values.clear();
    shape.fill(0);
    std::string t;
    if (!NextToken(t) || (t != "[" && t != "{"))
        return 0;
    // Level 0 is the outer array; brackets deeper than the counters are followed but not counted.
    std::array<int32_t, 16> sinceBracket{};
    // For "[[1 2 3][4 5 6]]" each inner '[' raises shape[0], ending at 2, and each inner ']'
    // offers its count of 3 to shape[1]. The final ']' takes level to -1 and ends the loop. A flat
    // "[1 2 3]" gives shape[0] = 3.
    int32_t level = 0;
    while (good_ && level >= 0) {
        if (!NextToken(t))
            break;
        const bool counted = level < 16;
        if (t == "[" || t == "{") {
            if (counted) {
                ++shape[static_cast<size_t>(level)];
                sinceBracket[static_cast<size_t>(level)] = 0;
            }
            ++level;
            if (level < 16)
                sinceBracket[static_cast<size_t>(level)] = 0;
            continue;
        }
        if (t == "]" || t == "}") {
            if (counted) {
                const auto n = static_cast<uint16_t>(sinceBracket[static_cast<size_t>(level)]);
                if (n > shape[static_cast<size_t>(level)])
                    shape[static_cast<size_t>(level)] = n;
                sinceBracket[static_cast<size_t>(level)] = 0;
            }
            --level;
            continue;
        }
        // Numbers beyond room are dropped but still counted below, so shape can describe more
        // elements than values holds.
        if (values.size() < room)
            values.push_back(real ? static_cast<T>(std::strtod(t.c_str(), nullptr))
                                  : static_cast<T>(std::strtol(t.c_str(), nullptr, 0)));
        if (counted)
            ++sinceBracket[static_cast<size_t>(level)];
    }
    return good_ ? 1 : 0;
}

int32_t TYPE1PARSER::ReadIntArray(std::vector<int32_t>& values, std::array<uint16_t, 16>& shape, size_t room)
{
    return ReadNumberArray(values, shape, room, false);
}

int32_t TYPE1PARSER::ReadRealArray(std::vector<double>& values, std::array<uint16_t, 16>& shape, size_t room)
{
    return ReadNumberArray(values, shape, room, true);
}

template <typename Stop>
int32_t TYPE1PARSER::SkipUntil(Stop stop)
{
    std::string t;
    int32_t depth = 0;
    while (NextToken(t)) {
        // Depth changes before stop is asked, so a stop test already sees the level outside a
        // closing brace.
        if (t[0] == '{')
            ++depth;
        else if (t[0] == '}')
            --depth;
        if (stop(t, depth))
            break;
    }
    return good_ ? 1 : 0;
}

int32_t TYPE1PARSER::SkipTo(const char* word)
{
    return SkipUntil([word](const std::string& t, int32_t depth) { return depth == 0 && t == word; });
}

// Ends at a "def" outside braces, or at the word in procedureName_ at any depth, both regardless
// of case.
int32_t TYPE1PARSER::SkipDef()
{
    return SkipUntil([this](const std::string& t, int32_t depth) {
        return (depth == 0 && strcasecmp(t.c_str(), "def") == 0) || strcasecmp(t.c_str(), procedureName_.c_str()) == 0;
    });
}

int32_t TYPE1PARSER::SkipArray()
{
    std::string t;
    if (!NextToken(t) || t != "[")
        return 0;
    int32_t brackets = 1;
    int32_t braces = 0;
    while ((brackets != 0 || braces != 0) && NextToken(t)) {
        if (t[0] == '[')
            ++brackets;
        else if (t[0] == ']')
            --brackets;
        else if (t[0] == '{')
            ++braces;
        else if (t[0] == '}')
            --braces;
    }
    if (!good_)
        return 0;
    // Consumes the one token that follows the array as well.
    NextToken(t);
    return 1;
}

int32_t TYPE1PARSER::ReadFontName(char* out, int32_t size)
{
    std::string t;
    if (!NextToken(t) || strncasecmp(t.c_str(), "%!PS-Adobe", 10) != 0)
        return 0;
    int32_t depth = 0;
    std::string name;
    while (NextToken(t)) {
        if (t[0] == '%')
            continue;
        if (t[0] == '{')
            ++depth;
        else if (t[0] == '}' && depth > 0)
            --depth;
        if (depth != 0)
            continue;
        const int32_t key = FindType1Key(t.c_str());
        if (key == kT1FontInfo) {
            SkipTo("begin");
        } else if (key == kT1FontName || key == kT1CIDFontName) {
            NextToken(t);
            // Drops the leading '/' of the name, so "/Foo" becomes "Foo".
            name = t.size() > 1 ? t.substr(1) : std::string();
            SkipTo("def");
            break;
        } else if (key == kT1Private || key == kT1CharStrings || key == kT1OtherSubrs || key == kT1FDArray) {
            break;
        }
    }
    if (name.empty() || out == nullptr || size <= 0)
        return 0;
    std::strncpy(out, name.c_str(), static_cast<size_t>(size - 1));
    // strncpy writes no terminator when the name fills the space, so a long name is cut to size -
    // 1 characters and closed here.
    out[size - 1] = 0;
    return 1;
}
