/*
 * Converts strings between Windows-1252, UTF-16, UTF-8 and code points, and escapes the characters
 * that XML reserves. Each function makes one pass and returns a new string. None reports an error:
 * Utf16ToAnsi and Utf16ToUtf8 put a substitute for what they cannot convert.
 */
#include "lumiglyph/xml/XmlText.h"

namespace {
// Windows-1252 0x80 to 0x9F.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

// Bytes outside 0x80 to 0x9F equal their code points, the others go through the table: 0x80
// becomes U+20AC, 0xE9 becomes U+00E9.
std::u16string AnsiToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Plain char may be signed, and a negative value would miss the table and widen to a wrong
        // unit.
        const auto b = static_cast<unsigned char>(ch);
        out.push_back(b >= 0x80 && b < 0xA0 ? kAnsiHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

// Restores every byte that AnsiToUtf16 widened, as the table also holds the undefined ones. A
// surrogate pair is two units and gives two question marks.
std::string Utf16ToAnsi(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t u : text) {
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char c = '?';
        for (int i = 0; i < 32; ++i)
            if (kAnsiHigh[i] == u)
                c = static_cast<char>(0x80 + i);
        out.push_back(c);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, written below as F0 9F 98
            // 80.
            c = 0x10000 + (c - 0xD800) * 0x400 + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string CodePointsToUtf16(std::u32string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c >= 0x10000) {
            // Splits the 20 bits left after the subtraction: 0x1F600 leaves 0xF600, thus 0x3D and
            // 0x200, or D83D DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Entities go only to the output, so their ampersands are not escaped again; input that is already
// escaped gets escaped twice.
std::u16string EscapeXmlText(std::u16string_view text, XmlEscape mode)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t u : text) {
        switch (u) {
        case u'"': out += u"&quot;"; break;
        case u'&': out += u"&amp;"; break;
        case u'\'': out += u"&apos;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        // A parser turns a literal carriage return into a line feed, so only a reference preserves
        // it, in both modes.
        case u'\r': out += u"&#13;"; break;
        case u'\t':
            if (mode == XmlEscape::Attribute)
                out += u"&#9;";
            else
                out.push_back(u);
            break;
        case u'\n':
            if (mode == XmlEscape::Attribute)
                out += u"&#10;";
            else
                out.push_back(u);
            break;
        default: out.push_back(u); break;
        }
    }
    return out;
}
