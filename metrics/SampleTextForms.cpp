/*
 * Turns the bytes of a sample text into UTF-16 and cuts them into lines. DecodeSampleText tries
 * strict UTF-8 on the whole text and falls back to a code page function, a role
 * AnsiCodePageCharacter fits. SplitSampleLines and SampleLinesPrefix follow the same rules for
 * line breaks, one on characters and one on raw bytes, and have to change together.
 */
#include "metrics/SampleTextForms.h"

#include <algorithm>

#include "bmpfont/GlyphNames.h"

namespace
{
// The code points of well-formed UTF-8 (no overlong forms, no surrogates);
// false for any other byte sequence.
bool DecodeUtf8(std::string_view text, std::u32string& out)
{
    // On failure out keeps the points decoded so far, so the caller must not use it.
    out.clear();
    for (size_t i = 0; i < text.size();)
    {
        const auto c = static_cast<uint8_t>(text[i]);
        size_t n = 0;
        uint32_t u = 0, lowest = 0;
        // n is the length of the sequence and lowest the smallest value that needs that length.
        // Continuation bytes, 0xC0, 0xC1 and bytes from 0xF5 up cannot start a character and end
        // in the last branch.
        if (c < 0x80)
            n = 1, u = c;
        else if (c >= 0xC2 && c < 0xE0)
            n = 2, u = c & 0x1Fu, lowest = 0x80;
        else if (c >= 0xE0 && c < 0xF0)
            n = 3, u = c & 0x0Fu, lowest = 0x800;
        else if (c >= 0xF0 && c < 0xF5)
            n = 4, u = c & 0x07u, lowest = 0x10000;
        else
            return false;
        // A sequence cut off by the end of the text is refused before its bytes are read.
        if (n > text.size() - i)
            return false;
        for (size_t k = 1; k < n; ++k)
        {
            const auto b = static_cast<uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
            u = (u << 6) | (b & 0x3Fu);
        }
        // The test against lowest catches overlong forms: E0 80 80 decodes to 0, below 0x800.
        if (u < lowest || u > 0x10FFFF || (u >= 0xD800 && u < 0xE000))
            return false;
        out.push_back(u);
        i += n;
    }
    return true;
}
} // namespace

std::u16string DecodeSampleText(std::string_view text, uint16_t (*codePage)(int32_t code))
{
    std::u16string out;
    std::u32string points;
    // One malformed sequence makes the whole text single-byte; the two readings are not mixed.
    if (DecodeUtf8(text, points))
    {
        // Points from 0xFFFF up are dropped; no surrogate pairs are made.
        for (char32_t u : points)
            if (u < 0xFFFF)
                out += static_cast<char16_t>(u);
        return out;
    }
    for (char c : text)
    {
        // Through unsigned char, so byte 0xE9 is code 233 and not negative.
        const int32_t code = static_cast<unsigned char>(c);
        const uint16_t u = codePage ? codePage(code) : static_cast<uint16_t>(code);
        if (u != 0xFFFF)
            out += static_cast<char16_t>(u);
    }
    return out;
}

std::vector<std::u16string> SplitSampleLines(const std::u16string& text, size_t maxLine)
{
    std::vector<std::u16string> lines;
    if (text.empty())
        return lines;
    // "a\r\nb\n" gives "a", "b" and "": after the last break start equals the size, and one more,
    // empty line is added.
    for (size_t start = 0;;)
    {
        size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // Characters past maxLine are lost, not moved to the next line.
        lines.push_back(text.substr(start, std::min(end - start, maxLine)));
        if (end == text.size())
            return lines;
        if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

size_t SampleLinesPrefix(std::string_view text, size_t maxLines)
{
    if (maxLines == 0)
        return 0;
    size_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        // With maxLines 1, "a\r\nb" gives 1, the position of the break, while "a\r\n" gives 3,
        // since its break ends the text.
        const size_t breakEnd = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
        // A break that ends the text ends the last line; no line follows it.
        if (lines == maxLines)
            return breakEnd == text.size() ? text.size() : i;
        ++lines;
        // One less, because the loop's ++i steps onto the next line's first byte.
        i = breakEnd - 1;
    }
    return text.size();
}

std::u16string SampleLineBreaks(const std::u16string& line)
{
    std::u16string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i)
    {
        // 0 past the end, so a lone backslash at the end is copied as it is.
        const char16_t next = i + 1 < line.size() ? line[i + 1] : 0;
        if (line[i] == u'\\' && next == u'n')
        {
            out += u'\r';
            ++i;
        }
        else if (line[i] == u'\\' && next == u'\\')
        {
            // Both backslashes are consumed together; otherwise the second one and a following "n"
            // would be taken for a line break.
            out += u"\\\\";
            ++i;
        }
        else
            out += line[i];
    }
    return out;
}

uint16_t AnsiCodePageCharacter(int32_t code)
{
    const CCodePage* page = CodePageAt(CodePageDefaultIndex());
    return page ? CodePageToUnicode(page, code & 0xFF) : static_cast<uint16_t>(code & 0xFF);
}
