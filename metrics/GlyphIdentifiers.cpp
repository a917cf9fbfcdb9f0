/*
 * Turns glyphs into ASCII identifiers and back, and carries kerning pairs as lines of text built
 * from them. GlyphIdentifier writes the form that FindGlyphByIdentifier reads; FormatKerningPairs
 * and ParseKerningPairs rest on these two and convert values through the font's dimensions. Pairs
 * and lines that name no glyph are dropped without a report, so a round trip can return fewer
 * pairs than went in.
 */
#include "metrics/GlyphIdentifiers.h"

#include <charconv>
#include <cstdio>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/TextUtilities.h"

namespace
{
// Fixed ASCII ranges, so the result does not depend on the locale. '%' is outside them and gets
// escaped itself, which keeps decoding unambiguous.
bool IsNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

constexpr size_t kMaxIdentifier = 242;
constexpr size_t kMaxPairLine = 728;
} // namespace

std::string GlyphIdentifier(const CGlyph& glyph)
{
    char buffer[16];
    const uint16_t u = glyph.GetFirstUnicode();
    // 0xFFFF stands for "no Unicode value"; such a glyph goes by its raw name.
    if (u != 0xFFFF)
    {
        // Padded to four digits: 0x41 gives "U0041".
        std::snprintf(buffer, sizeof buffer, "%c%.4X", 'U', unsigned(u));
        return buffer;
    }
    const char* raw = glyph.GetRawName();
    if (!raw || !*raw)
        return "XUnknown";
    std::string out = "N";
    for (const char* p = raw; *p; ++p)
    {
        if (IsNameChar(*p))
            out += *p;
        else
        {
            // The cast to uint8_t prevents sign extension where char is signed: byte 0xE9 gives
            // "%E9", not "%FFFFFFE9".
            std::snprintf(buffer, sizeof buffer, "%%%.2X", unsigned(uint8_t(*p)));
            out += buffer;
        }
    }
    return out;
}

int32_t FindGlyphByIdentifier(const CBmpFont& font, std::string_view piece)
{
    if (piece.size() > kMaxIdentifier)
        piece = piece.substr(0, kMaxIdentifier);
    // A prefix letter alone names nothing.
    if (piece.size() < 2)
        return -1;
    GlyphIndexEx found{-1, 0};
    if (piece[0] == 'U')
    {
        unsigned v = 0;
        const char* end = piece.data() + piece.size();
        const auto [p, ec] = std::from_chars(piece.data() + 1, end, v, 16);
        // The digits must reach the end of the piece, so "U0041x" finds nothing, while "U41" is
        // read like "U0041". 0xFFFF is refused because it marks a glyph without a value.
        if (ec == std::errc() && p == end && v < 0xFFFF)
            found = font.FindByUnicode(static_cast<uint16_t>(v));
    }
    else if (piece[0] == 'N')
    {
        std::string name;
        for (size_t i = 1; i < piece.size(); ++i)
        {
            // An escape needs both hex digits inside the piece: "N%2E" gives ".", but "N%2" keeps
            // "%2" as plain characters.
            if (piece[i] == '%' && i + 2 < piece.size() + 0 && HexDigit(piece[i + 1]) >= 0 && HexDigit(piece[i + 2]) >= 0)
            {
                name += char(HexDigit(piece[i + 1]) * 16 + HexDigit(piece[i + 2]));
                i += 2;
            }
            else
                name += piece[i];
        }
        found = const_cast<CBmpFont&>(font).GetGlyphs().FindByName(name.c_str());
    }
    // "XUnknown" and other prefixes reach neither branch and leave found at -1.
    return found.glyph >= 0 && found.glyph < font.GetGlyphCount() ? found.glyph : -1;
}

std::string FormatKerningPairs(const CBmpFont& font, const std::vector<SPixelKerningPair>& pairs)
{
    std::string text;
    const CFontDimensions& d = font.GetDimensions();
    for (const SPixelKerningPair& pair : pairs)
    {
        const CGlyph* left = font.GetGlyph(pair.left);
        const CGlyph* right = font.GetGlyph(pair.right);
        if (!left || !right)
            continue;
        text += GlyphIdentifier(*left) + ' ' + GlyphIdentifier(*right) + ' ' +
                std::to_string(d.PixelsToScalable(pair.value, true)) + '\n';
    }
    return text;
}

std::vector<SPixelKerningPair> ParseKerningPairs(const CBmpFont& font, std::string_view text)
{
    std::vector<SPixelKerningPair> pairs;
    const CFontDimensions& d = font.GetDimensions();
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a further line feed the rest of the text is the last line, and the empty view
        // ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.size() > kMaxPairLine)
            line = line.substr(0, kMaxPairLine);
        // Three fields separated by blanks; the value a decimal integer.
        std::string_view fields[3];
        int count = 0;
        size_t at = 0;
        while (count < 3)
        {
            // CR counts as a blank, so CR LF text parses too. After a field that ran to the end of
            // the line, at is npos and this search ends the loop.
            at = line.find_first_not_of(" \t\r", at);
            if (at == std::string_view::npos)
                break;
            const size_t stop = line.find_first_of(" \t\r", at);
            fields[count++] = line.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at);
            at = stop;
        }
        if (count < 3)
            continue;
        int32_t value = 0;
        const char* vEnd = fields[2].data() + fields[2].size();
        const auto [p, ec] = std::from_chars(fields[2].data(), vEnd, value);
        // A value that does not start with a number, or does not fit int32_t, drops the line.
        if (ec != std::errc() || p == fields[2].data())
            continue;
        const int32_t left = FindGlyphByIdentifier(font, fields[0]);
        const int32_t right = FindGlyphByIdentifier(font, fields[1]);
        if (left < 0 || right < 0)
            continue;
        pairs.push_back({left, right, d.ScalableToPixels(value, true)});
    }
    return pairs;
}
