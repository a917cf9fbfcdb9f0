// Notations: "@@" the at sign; "@" the current glyph; "\\" the backslash;
// "\n" a line break (wide form with flag 1); "\XXXX" or "\uXXXX" a Unicode
// value; "//" the slash; "/#XXXX" a Unicode value; "/123" a code of the
// font's code page; "/name" a glyph name. A notation after a backslash or
// slash ends at a space, line feed, carriage return, tab, backslash or slash
// and holds at most 39 characters; one space or control character ending it
// is consumed.
#include "outline/font/TextToGlyphs.h"

#include <string>

#include "core/TextUtilities.h"
#include "outline/font/FONT.h"

namespace
{

constexpr size_t kMaxNotation = 39;

bool EndsNotation(uint32_t c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\\' || c == '/'; }

int32_t HexValue(const std::string& s)
{
    if (s.empty() || s.size() > 8)
        return -1;
    uint32_t v = 0;
    for (char ch : s) {
        const int d = HexDigit(ch);
        if (d < 0)
            return -1;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return v > 0x7FFFFFFF ? -1 : static_cast<int32_t>(v);
}

int32_t DecimalValue(const std::string& s)
{
    if (s.empty() || s.size() > 9)
        return -1;
    int32_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9')
            return -1;
        v = v * 10 + (ch - '0');
    }
    return v;
}

template <typename C>
int32_t Convert(int32_t* out, int32_t max, const C* text, FONT& font, int32_t* positions, int32_t current,
                int32_t flags)
{
    size_t len = 0;
    if (text)
        while (text[len])
            ++len;
    auto ch = [&](size_t i) -> uint32_t {
        if (i >= len)
            return 0;
        return sizeof(C) == 1 ? static_cast<uint8_t>(text[i]) : static_cast<uint32_t>(text[i]);
    };
    // Reads a notation from i on; answers it as text and moves i past its end.
    auto notation = [&](size_t& i) {
        std::string s;
        while (i < len && !EndsNotation(ch(i)) && s.size() < kMaxNotation) {
            const uint32_t c = ch(i);
            s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            ++i;
        }
        if (i < len && (ch(i) == ' ' || ch(i) < 0x20))
            ++i;
        return s;
    };
    int32_t n = 0;
    size_t i = 0;
    while (i < len && n < max) {
        const size_t start = i;
        const uint32_t c = ch(i);
        int32_t glyph = -1;
        if (c == '@' && current >= 0) {
            if (ch(i + 1) == '@') {
                glyph = font.GlyphForCharCode('@');
                i += 2;
            } else {
                glyph = current;
                ++i;
            }
        } else if (c == '\\') {
            if (ch(i + 1) == '\\') {
                glyph = font.GlyphForCharCode('\\');
                i += 2;
            } else if ((flags & 1) && ch(i + 1) == 'n') {
                glyph = -2;
                i += 2;
            } else {
                ++i;
                std::string s = notation(i);
                if (!s.empty() && s[0] == 'u')
                    s.erase(0, 1);
                const int32_t u = HexValue(s);
                if (u >= 0)
                    glyph = font.FindGlyphByUnicode(u);
            }
        } else if (c == '/') {
            if (ch(i + 1) == '/') {
                glyph = font.GlyphForCharCode('/');
                i += 2;
            } else {
                ++i;
                std::string s = notation(i);
                if (!s.empty() && s[0] == '#') {
                    const int32_t u = HexValue(s.substr(1));
                    if (u >= 0)
                        glyph = font.FindGlyphByUnicode(u);
                } else if (const int32_t d = DecimalValue(s); d >= 0) {
                    if (d < 65536)
                        glyph = font.GlyphForCharCode(d);
                } else if (!s.empty()) {
                    int32_t g = -1;
                    if (font.FindGlyph(s.c_str(), g, 0))
                        glyph = g;
                }
            }
        } else {
            glyph = font.GlyphForCharCode(static_cast<int32_t>(c));
            ++i;
        }
        if (glyph == -2 || (glyph >= 0 && glyph != 0xFFFF)) {
            if (positions)
                positions[n] = static_cast<int32_t>(start);
            out[n++] = glyph;
        }
    }
    if (positions)
        positions[n] = static_cast<int32_t>(len);
    return n;
}

} // namespace

int32_t TextToGlyphs(int32_t* out, int32_t max, const char* text, FONT& font, int32_t* positions, int32_t current)
{
    return Convert(out, max, text, font, positions, current, 0);
}

int32_t TextToGlyphsWide(int32_t* out, int32_t max, const uint16_t* text, FONT& font, int32_t* positions,
                         int32_t current, int32_t flags)
{
    return Convert(out, max, text, font, positions, current, flags);
}
