/*
 * Turns bytes into base64 text lines under two MIME headers, and such text back into bytes.
 * MakeMimeLines does the encoding; DecodeMimeText cuts a text into lines and feeds them in order
 * to one lgMimeDecoder, whose state moves from headers to body and whose leftover bits carry over
 * from line to line. A result of -1 merely ends the decoding, as the pad character does, and the
 * bytes gathered until then are still returned.
 */
#include "lumiglyph/LgMime.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A multiple of 4, so a line that needs padding is not full yet and the padding cannot push it
// past 72.
constexpr size_t kLineLength = 72;

bool IsAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsTokenChar(char c)
{
    return IsAlnum(c) || c == '-' || c == '.' || c == '/' || c == '\\' || c == '_' || c == '~';
}

// The tokens of a header line, lower-cased.
std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (!IsTokenChar(line[i])) {
            ++i;
            continue;
        }
        std::string t;
        while (i < line.size() && IsTokenChar(line[i]))
            t.push_back(Lower(line[i++]));
        out.push_back(t);
    }
    return out;
}
} // namespace

std::vector<std::string> MakeMimeLines(const std::vector<uint8_t>& bytes, const std::string& name)
{
    std::vector<std::string> lines;
    lines.push_back("Content-Type: image/png; charset=US-ASCII; name=" + (name.empty() ? std::string("default") : name));
    lines.push_back("Content-transfer-encoding: base64");
    lines.push_back("");
    std::string line;
    size_t total = 0;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](char c) {
        line.push_back(c);
        ++total;
        if (line.size() == kLineLength) {
            lines.push_back(line);
            line.clear();
        }
    };
    for (uint8_t b : bytes) {
        // Older bits run off the top of acc, which loses nothing: at most the 12 lowest are still
        // to be written.
        acc = (acc << 8) | b;
        bits += 8;
        while (bits >= 6) {
            put(kAlphabet[(acc >> (bits - 6)) & 63]);
            bits -= 6;
        }
    }
    if (bits > 0) {
        // A single byte 77 gives T (19) and leaves the two bits 01; two shifts make 010000, or 16,
        // so Q follows and the padding completes TQ==.
        while (bits < 6) {
            acc <<= 2;
            bits += 2;
        }
        put(kAlphabet[(acc >> (bits - 6)) & 63]);
    }
    // Padding stays on the line of the last characters.
    while (total % 4 != 0) {
        line.push_back('=');
        ++total;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return c == '=' ? -2 : -1;
}

void ClearNonTokenCharacters(std::string& text)
{
    // The text keeps its length, so positions in it stay valid.
    for (char& c : text)
        if (!IsTokenChar(c))
            c = '\0';
}

bool lgMimeDecoder::AppendByte(uint8_t byte)
{
    if (mOutput.size() >= kMaxBytes)
        return false;
    mOutput.push_back(byte);
    return true;
}

int lgMimeDecoder::DecodeBody(const std::string& line)
{
    for (char c : line) {
        if (c == '\0' || c == ' ')
            return 0;
        const int v = Base64Value(c);
        // The pad stops here as well: in TQ==, T and Q yield the byte 77 with four zero bits left
        // over, then the first = returns -1.
        if (v < 0)
            return -1;
        mBits = (mBits << 6) | static_cast<uint32_t>(v);
        mBitCount += 6;
        if (mBitCount >= 8) {
            if (!AppendByte(static_cast<uint8_t>(mBits >> (mBitCount - 8))))
                return -1;
            mBitCount -= 8;
        }
    }
    return 0;
}

int lgMimeDecoder::ParseLine(const std::string& line)
{
    if (mState == 1) {
        // A break in the body is accepted only on a byte boundary; with bits left over it stops
        // the decoding.
        if (line.empty() || static_cast<unsigned char>(line[0]) < '+')
            return mBitCount != 0 ? -1 : 0;
        return DecodeBody(line);
    }
    // A body line: base64 characters, perhaps followed by blanks and tabs
    // that start with a blank.
    size_t end = 0;
    // Content-Type stops this scan at its hyphen and so counts as a header, while a line of
    // letters and digits alone counts as body.
    while (end < line.size() && (IsAlnum(line[end]) || line[end] == '+' || line[end] == '/' || line[end] == '='))
        ++end;
    bool body = end == line.size() || line[end] == ' ';
    for (size_t k = end; body && k < line.size(); ++k)
        body = line[k] == ' ' || line[k] == '\t';
    if (body) {
        mState = 1;
        if (mSkip)
            return 0;
        return DecodeBody(line);
    }
    const std::vector<std::string> tokens = Tokens(line);
    if (!tokens.empty() && tokens[0] == "content-transfer-encoding") {
        mSkip = true;
        for (size_t i = 1; i < tokens.size(); ++i)
            if (tokens[i] == "base64")
                mSkip = false;
    }
    return 0;
}

std::vector<uint8_t> DecodeMimeText(const std::string& text)
{
    lgMimeDecoder decoder;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n')
            ++j;
        // CR LF leaves an empty piece between the two, dropped here because ParseLine would stop
        // on it when bits are left over.
        if (j > i && decoder.ParseLine(text.substr(i, j - i)) < 0)
            break;
        i = j + 1;
    }
    return decoder.Output();
}
