// The glyph text of the metrics window's sample and of the kerning pair
// lists: characters, escapes and glyph names to glyph numbers.
#include <cstdio>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphNames.h"
#include "fontdoc/CFontDocument.h"

namespace
{
constexpr size_t kTokenLimit = 39;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; }

// The token after an escape: up to a blank (consumed), a slash or a
// backslash (left for the next piece), or the end; at most 39 characters
// are kept, by their low 8 bits.
std::string ReadToken(std::u16string_view text, size_t& cursor)
{
    std::string token;
    while (cursor < text.size() && !IsBlank(text[cursor]) && text[cursor] != u'/' && text[cursor] != u'\\')
    {
        if (token.size() < kTokenLimit)
            token += static_cast<char>(text[cursor] & 0xFF);
        // The cursor moves on even when the token is full, so the characters past the limit are
        // dropped and not read again as text.
        ++cursor;
    }
    // Just one blank is consumed as the end of the token. In "/a  b" the second blank is text and
    // is looked up as a character.
    if (cursor < text.size() && IsBlank(text[cursor]))
        ++cursor;
    return token;
}

// A hexadecimal token as "%4x" reads it: up to four digits; -1 for none.
int32_t HexToken(const std::string& token)
{
    unsigned value = 0;
    // Reading stops at the first character that is no hex digit: "41G" gives 0x41, and "20AC1"
    // gives 0x20AC with the fifth digit ignored.
    return std::sscanf(token.c_str(), "%4x", &value) == 1 ? static_cast<int32_t>(value) : -1;
}
} // namespace

// Turns text into at most maxCount glyph numbers and returns how many were written. If positions
// is given, it gets the text offset where each glyph's piece begins and then the text length as a
// closing entry, so it needs room for maxCount + 1 numbers. The early return for empty text writes
// nothing, not even that entry.
int32_t CFontDocument::ParseGlyphText(int32_t* values, int32_t maxCount, std::u16string_view text,
                                      int32_t* positions, int32_t currentGlyph, uint32_t flags) const
{
    CBmpFont* font = GetFont();
    if (!values || maxCount <= 0 || text.empty())
        return 0;
    const CCodePage* page = CodePageAt(CodePageDefaultIndex());
    // Plain characters are looked up in the document's index, together with the code page's
    // Unicode value of their low byte. Hexadecimal values go directly to the font by Unicode, and
    // without a font they find nothing.
    auto glyphOfCharacter = [&](char16_t c) {
        return mIndex.FindEntryForCharacter(c, CodePageToUnicode(page, c & 0xFF)).glyph;
    };
    auto glyphOfValue = [&](int32_t value) {
        return font && value >= 0 && value < 0x10000 ? font->FindByUnicode(static_cast<uint16_t>(value)).glyph : -1;
    };
    int32_t n = 0;
    size_t cursor = 0;
    // Glyphs that were not found, -1 or 0xFFFF, are left out unless always is set. Both arrays are
    // written at the same n, so they stay aligned when a piece is dropped.
    auto put = [&](size_t offset, int32_t glyph, bool always) {
        if (!always && (glyph < 0 || glyph == 0xFFFF))
            return;
        if (positions)
            positions[n] = static_cast<int32_t>(offset);
        values[n++] = glyph;
    };
    while (n < maxCount && cursor < text.size())
    {
        const size_t offset = cursor;
        const char16_t c = text[cursor];
        const char16_t next = cursor + 1 < text.size() ? text[cursor + 1] : 0;
        // '@' stands for the current glyph only when there is one; "@@" then gives the '@'
        // character itself.
        if (c == u'@' && currentGlyph >= 0)
        {
            if (next == u'@')
            {
                put(offset, glyphOfCharacter(u'@'), false);
                cursor += 2;
            }
            else
            {
                put(offset, currentGlyph, true);
                cursor += 1;
            }
        }
        else if (c == u'\\')
        {
            if (next == u'\\')
            {
                put(offset, glyphOfCharacter(u'\\'), false);
                cursor += 2;
            }
            else if (next == u'n' && (flags & 1))
            {
                // -2 marks a line break in the result. It is negative, so it must be put with
                // always set or it would be dropped as missing.
                put(offset, -2, true);
                cursor += 2;
            }
            else
            {
                cursor += (next == u'u') ? 2 : 1;
                put(offset, glyphOfValue(HexToken(ReadToken(text, cursor))), false);
            }
        }
        else if (c == u'/')
        {
            if (next == u'/')
            {
                put(offset, glyphOfCharacter(u'/'), false);
                cursor += 2;
            }
            else if (next == u'#')
            {
                cursor += 2;
                put(offset, glyphOfValue(HexToken(ReadToken(text, cursor))), false);
            }
            else
            {
                cursor += 1;
                const std::string token = ReadToken(text, cursor);
                // A token that begins with a digit is a decimal character code, so "/65" means
                // character 65 and not a glyph name. Anything else is searched in the font as a
                // name.
                if (!token.empty() && token[0] >= '0' && token[0] <= '9')
                {
                    unsigned short code = 0;
                    if (std::sscanf(token.c_str(), "%hu", &code) == 1)
                        put(offset, mIndex.FindEntryForCharacter(code, CodePageToUnicode(page, code & 0xFF)).glyph,
                            false);
                }
                else if (font && !token.empty())
                    put(offset, font->FindGlyphByName(token.c_str(), false).glyph, false);
            }
        }
        else
        {
            put(offset, glyphOfCharacter(c), false);
            cursor += 1;
        }
    }
    if (positions)
        positions[n] = static_cast<int32_t>(text.size());
    return n;
}

int32_t CFontDocument::ParseGlyphTextNarrow(int32_t* values, int32_t maxCount, std::string_view text,
                                            int32_t* positions, int32_t currentGlyph, uint32_t flags) const
{
    if (text.empty())
        return 0;
    std::u16string wide;
    wide.reserve(text.size());
    // Each byte becomes one character, so positions are also byte offsets in the narrow text. The
    // step through unsigned char keeps byte 0xE9 at 0x00E9; a signed char would be extended to
    // 0xFFE9.
    for (char c : text)
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return ParseGlyphText(values, maxCount, wide, positions, currentGlyph, flags);
}
