/*
 * Helpers for font names and texts: shortening a name to a limit, converting between 8-bit text
 * and 16-bit units with or without backslash escapes, searching class definitions, and looking up
 * charsets, glyph names and bits. The functions keep no state between calls and read only constant
 * tables. Texts ending in zero come in as pointers, and results are returned by value, so the
 * caller has nothing to free.
 */
#include "outline/font/NameUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/TextUtilities.h"

namespace
{

bool CapOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Clears ok for an empty string or a character that is not a hexadecimal digit. Beyond eight
// digits the leading ones are shifted out and the low 32 bits remain.
int32_t HexValue(const std::string& s, bool& ok)
{
    ok = !s.empty();
    uint32_t v = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) {
            ok = false;
            return 0;
        }
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(v);
}

// Twenty rows. The functions at the end of the file repeat that number as a literal, so a new row
// means changing them as well.
const struct
{
    int32_t number;
    const char* description;
} kCharsets[] = {
    {0, "Western (Latin 1) CP1252 / ANSI"},
    {1, "Unknown"},
    {2, "Symbol"},
    {77, "Macintosh MacRoman"},
    {128, "Japanese ShiftJIS"},
    {129, "Korean EUC-KR or Unified Hangul Code *"},
    {130, "Korean Hangeul (Johab) *"},
    {134, "Simplified Chinese GB2312 (EUC-CN / GBK) *"},
    {136, "Chinese BIG5 *"},
    {161, "Greek CP1253"},
    {162, "Turkish (Latin 5) CP1254"},
    {163, "Vietnamese CP1258 *"},
    {177, "Hebrew CP1255"},
    {178, "Arabic CP1256"},
    {186, "Baltic CP1257"},
    {200, "Bitstream font set"},
    {204, "Cyrillic CP1251"},
    {222, "Thai"},
    {238, "Central (Eastern) European, (Latin 2) CP1250"},
    {255, "OEM/DOS"},
};

// Names for the codes 32 to 95 in order; the index is the code minus 32, so "A" (65) is at 33.
const char* const kAsciiNames[] = {
    "space",      "exclam",     "quotedbl", "numbersign",  "dollar",     "percent",    "ampersand", "quotesingle",
    "parenleft",  "parenright", "asterisk", "plus",        "comma",      "hyphen",     "period",    "slash",
    "zero",       "one",        "two",      "three",       "four",       "five",       "six",       "seven",
    "eight",      "nine",       "colon",    "semicolon",   "less",       "equal",      "greater",   "question",
    "at",         "A",          "B",        "C",           "D",          "E",          "F",         "G",
    "H",          "I",          "J",        "K",           "L",          "M",          "N",         "O",
    "P",          "Q",          "R",        "S",           "T",          "U",          "V",         "W",
    "X",          "Y",          "Z",        "bracketleft", "backslash",  "bracketright", "asciicircum", "underscore",
};

} // namespace

// Shortens a name in stages, stopping as soon as it fits: first blanks go, then lower-case letters
// inside words. The start of the name, its capitals and its digits are favoured. "AlphaBetaGamma"
// at 9 becomes "AlphaBeGa".
std::string ShortenName(const char* name, int32_t limit)
{
    std::string text = std::string(name ? name : "").substr(0, 254);
    if (limit < 0)
        limit = 0;
    if (static_cast<int32_t>(text.size()) <= limit)
        return text;
    // As signed values, bytes from 128 up are negative, so they are removed together with blanks
    // and control characters.
    std::erase_if(text, [](char c) { return static_cast<signed char>(c) <= 32; });
    if (static_cast<int32_t>(text.size()) <= limit)
        return text;
    std::string tail;
    // A closing "M" or "MM" is set aside and its length taken off the limit, so it survives the
    // shortening: "AlphaBetaGammaMM" at 11 is worked on as "AlphaBetaGamma" at 9 and ends as
    // "AlphaBeGaMM".
    if (!text.empty() && text.back() == 'M' && limit > 0) {
        tail = "M";
        text.pop_back();
        --limit;
        if (!text.empty() && text.back() == 'M' && limit > 0) {
            tail = "MM";
            text.pop_back();
            --limit;
        }
    }
    const int32_t n = static_cast<int32_t>(text.size());
    int32_t k = 0, b = 0;
    // k counts the capitals and digits after the first character, and b is the position of the
    // first of them. "AlphaBetaGamma" has k = 2 and b = 5.
    for (int32_t i = 1; i < n; ++i)
        if (CapOrDigit(text[static_cast<size_t>(i)])) {
            ++k;
            if (b == 0)
                b = i;
        }
    // Leaves room for at least one leading character when the limit is 1 or more.
    k = std::min(k, std::max(limit - 1, 0));
    int32_t c = limit - k;
    // The head stops before the first capital, which k already counts. At limit 9, c drops from 7
    // to 5 and the head is "Alpha".
    if (b != 0 && c >= b)
        c = b;
    if (c < 1)
        c = 0;
    std::string out = text.substr(0, static_cast<size_t>(std::min(c, n)));
    // Room left after the head and the capitals, to be filled with letters following them. Here 9
    // - 5 - 2 = 2, so "B" and "G" take one letter each.
    int32_t spare = limit - c - k;
    const int32_t share = k > 0 ? std::max(spare / k, 1) : 0;
    // The first capital gets the remainder of the division, but at least 1; later ones get the
    // even share.
    int32_t firstShare = k > 0 ? std::max(spare - k * (spare / k), 1) : 0;
    int32_t pos = c;
    while (pos < n && static_cast<int32_t>(out.size()) < limit) {
        const char ch = text[static_cast<size_t>(pos++)];
        if (!CapOrDigit(ch))
            continue;
        out.push_back(ch);
        int32_t take = 0;
        if (spare > 0) {
            take = std::min(firstShare ? firstShare : share, spare);
            firstShare = 0;
        }
        for (int32_t t = 0; t < take && pos < n && static_cast<int32_t>(out.size()) < limit; ++t) {
            out.push_back(text[static_cast<size_t>(pos++)]);
            --spare;
        }
    }
    if (static_cast<int32_t>(out.size()) < limit && pos < n)
        out += text.substr(static_cast<size_t>(pos), static_cast<size_t>(limit - static_cast<int32_t>(out.size())));
    return out + tail;
}

// Cuts a text that reaches the limit back to its last blank or period: "Alpha Beta Gamma" at 12 is
// first "Alpha Beta G", then "Alpha Beta". Without such a character the plain cut stands.
std::string TruncateAtWord(const char* text, int32_t limit)
{
    const std::string whole = text ? text : "";
    limit = std::max(limit, 0);
    std::string copy = whole.substr(0, static_cast<size_t>(std::min(limit, 1023)));
    if (static_cast<int32_t>(whole.size()) >= limit) {
        const size_t cut = copy.find_last_of(" .");
        if (cut != std::string::npos)
            copy.resize(cut);
    }
    return copy;
}

// Writes units below 128 as they are, doubles a backslash and gives the others as a backslash with
// four digits, so 0x00E9 becomes "\00E9". The input must end in zero; null gives an empty text.
std::string WideToEscapedText(const uint16_t* wide, int32_t size)
{
    std::string out;
    for (size_t i = 0; wide && wide[i]; ++i) {
        char piece[8];
        const uint16_t c = wide[i];
        if (c == '\\')
            std::strcpy(piece, "\\\\");
        else if (c >= 128)
            std::snprintf(piece, sizeof piece, "\\%.4X", static_cast<unsigned>(c));
        else {
            piece[0] = static_cast<char>(c);
            piece[1] = 0;
        }
        // Stops before a piece that would not fit whole, so an escape is not cut in the middle.
        if (static_cast<int32_t>(out.size() + std::strlen(piece)) > size)
            break;
        out += piece;
        if (static_cast<int32_t>(out.size()) >= size)
            break;
    }
    return out;
}

// Reads a doubled backslash as one and a single one as the start of a hexadecimal number. limit
// counts the resulting units, and no closing zero is added.
std::vector<uint16_t> EscapedTextToWide(const char* text, int32_t limit)
{
    std::vector<uint16_t> out;
    const size_t n = text ? std::strlen(text) : 0;
    for (size_t i = 0; i < n && static_cast<int32_t>(out.size()) < limit;) {
        if (text[i] != '\\') {
            out.push_back(static_cast<uint8_t>(text[i++]));
            continue;
        }
        if (i + 1 < n && text[i + 1] == '\\') {
            out.push_back('\\');
            i += 2;
            continue;
        }
        ++i;
        std::string digits;
        // The number runs to a blank, slash, backslash or the end. The character that stops it is
        // left for the next round: "\00E9/x" gives 0x00E9, "/" and "x".
        while (i < n && text[i] != ' ' && text[i] != '/' && text[i] != '\\' && digits.size() < 63)
            digits.push_back(text[i++]);
        bool ok = false;
        const int32_t v = HexValue(digits, ok);
        // An escape without valid digits yields nothing, and reading goes on after it.
        if (ok)
            out.push_back(static_cast<uint16_t>(v));
    }
    return out;
}

// Keeps the low byte of each unit, so 0x20AC becomes 0xAC. Stops at a zero unit or at the limit.
std::string NarrowFromWide(const uint16_t* wide, int32_t limit)
{
    std::string out;
    for (int32_t i = 0; wide && i < limit && wide[i]; ++i)
        out.push_back(static_cast<char>(wide[i] & 0xFF));
    return out;
}

std::vector<uint16_t> WideFromNarrow(const char* text, int32_t limit)
{
    std::vector<uint16_t> out;
    // The cast to an unsigned byte prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (int32_t i = 0; text && i < limit && text[i]; ++i)
        out.push_back(static_cast<uint8_t>(text[i]));
    return out;
}

int32_t IsDigitOrMinus(int32_t c) { return c == '-' || (c >= '0' && c <= '9') ? 1 : 0; }

// Looks for a whole word after the colon of a definition and answers its offset from the start of
// the definition. In "Vow: a e' i" the word "e" is found at 7, since the quote counts as a
// separator. Gives -1 without a colon or a match.
int32_t FindClassMember(const char* word, const char* definition, std::string* name)
{
    const char* colon = definition ? std::strchr(definition, ':') : nullptr;
    if (!colon)
        return -1;
    // Filled in before the search, so the caller gets the class name even when the word is not
    // found; without a colon it is untouched.
    if (name)
        *name = std::string(definition, static_cast<size_t>(colon - definition));
    static const char kSplit[] = "', ;:\t\n\r";
    const size_t wordLength = word ? std::strlen(word) : 0;
    for (const char* p = colon + 1; *p;) {
        p += std::strspn(p, kSplit);
        const size_t len = std::strcspn(p, kSplit);
        // Equal lengths are required, so "a" does not match "acute". A null word has length 0 and
        // is not passed to strncmp.
        if (len > 0 && len == wordLength && std::strncmp(p, word, len) == 0)
            return static_cast<int32_t>(p - definition);
        p += len;
    }
    return -1;
}

int32_t CharsetCount() { return 20; }

// Takes a row number of the table, not a charset number; -1 marks an index out of range.
int32_t CharsetAt(int32_t index) { return index >= 0 && index < 20 ? kCharsets[index].number : -1; }

const char* CharsetDescription(int32_t index) { return index >= 0 && index < 20 ? kCharsets[index].description : nullptr; }

// Answers null outside 0 to 63, so callers have to test the result before using it as text.
const char* StandardGlyphName(int32_t index) { return index >= 0 && index < 64 ? kAsciiNames[index] : nullptr; }

// A null set counts as having all bits set, and this is tested before the sign of the bit. Bit 37
// is bit 5 of word 1. The length is not known here, so the caller must keep the bit within the
// array.
int32_t BitSetTest(const uint32_t* words, int32_t bit)
{
    if (!words)
        return 1;
    if (bit < 0)
        return 0;
    return (words[bit / 32] >> (bit % 32)) & 1u;
}
