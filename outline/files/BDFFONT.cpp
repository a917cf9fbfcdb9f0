/*
 * Parses BDF bitmap font text into a BDFFONT and turns the result codes into messages.
 * ForEachTextLine cuts the bytes into lines and passes each to ReadBDFFont's handler, which moves
 * from header through properties to glyphs. The handler remembers in a flag word what it has seen,
 * so a line that needs an earlier one, as BITMAP needs BBX, is refused without it. The first
 * non-zero code stops the walk and reaches the caller, while GetUnicode works later on a finished
 * glyph's encoding and name.
 */
#include "outline/files/BDFFONT.h"

#include <algorithm>

#include "core/TextUtilities.h"

namespace
{
// Limits both the space reserved from the declared count and the glyphs really read; one STARTCHAR
// more ends the reading with -100.
constexpr uint32_t kMaxGlyphs = 1u << 20;

std::vector<std::string_view> Split(std::string_view line)
{
    // Runs of blanks count as one; a leading or trailing blank gives an empty token.
    std::vector<std::string_view> t;
    // "BBX  8 16 " gives BBX, 8, 16 and an empty token. The tokens are views into the line and
    // last no longer than its bytes.
    size_t k = 0;
    while (true)
    {
        size_t e = line.find(' ', k);
        if (e == std::string_view::npos)
        {
            t.push_back(line.substr(k));
            break;
        }
        t.push_back(line.substr(k, e - k));
        k = e;
        while (k < line.size() && line[k] == ' ')
            ++k;
        if (k == line.size())
        {
            t.push_back(std::string_view());
            break;
        }
    }
    return t;
}

// Reads decimal or 0x numbers up to the first character that is no digit of the base, so "12abc"
// gives 12 and unreadable text 0. With allowMinus false, a negative number gives 0.
int64_t ParseNumber(std::string_view s, bool allowMinus)
{
    size_t k = 0;
    bool neg = false;
    if (k < s.size() && s[k] == '-')
    {
        if (!allowMinus)
            return 0;
        neg = true;
        ++k;
    }
    int base = 10;
    if (k + 1 < s.size() && s[k] == '0' && (s[k + 1] == 'x' || s[k + 1] == 'X'))
    {
        base = 16;
        k += 2;
    }
    int64_t v = 0;
    for (; k < s.size(); ++k)
    {
        const int d = HexDigit(s[k]);
        if (d < 0 || d >= base)
            break;
        // Held at 32 bits after each digit, so the next multiplication cannot overflow 64 bits
        // however long the number is.
        v = v * base + d;
        if (v > 0xFFFFFFFFLL)
            v = 0xFFFFFFFFLL;
    }
    return neg ? -v : v;
}

int32_t ParseInt(const std::vector<std::string_view>& t, size_t i)
{
    // A missing token reads as 0. The step through 32 unsigned bits keeps the bit pattern: -5
    // stays -5, and 0xFFFFFFFF becomes -1.
    return i < t.size() ? static_cast<int32_t>(static_cast<uint32_t>(ParseNumber(t[i], true))) : 0;
}
uint32_t ParseUnsigned(const std::vector<std::string_view>& t, size_t i)
{
    return i < t.size() ? static_cast<uint32_t>(ParseNumber(t[i], false)) : 0;
}
int16_t ParseShort(const std::vector<std::string_view>& t, size_t i)
{
    // Keeps the low 16 bits and does not clamp: 65535 gives -1.
    return static_cast<int16_t>(static_cast<uint16_t>(ParseInt(t, i)));
}

std::string Join(const std::vector<std::string_view>& t, size_t from)
{
    std::string s;
    for (size_t i = from; i < t.size(); ++i)
    {
        if (i > from)
            s += ' ';
        s.append(t[i]);
    }
    return s;
}

// Compares a prefix without looking for the word's end, so "FONT" also matches "FONTBOUNDINGBOX".
// Callers must test the longer keyword first.
bool Starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

} // namespace

int32_t ForEachTextLine(std::string_view bytes, const std::function<int32_t(std::string_view, int32_t)>& handler)
{
    // Empty input shares the code of a missing header, so the reader reports it in the same way.
    if (bytes.empty() || !handler)
        return -1;
    int32_t lineNo = 1;
    size_t k = 0;
    while (k < bytes.size())
    {
        size_t e = k;
        while (e < bytes.size() && bytes[e] != '\r' && bytes[e] != '\n')
            ++e;
        std::string_view line = bytes.substr(k, e - k);
        // Skipped lines still count in lineNo, so the handler gets the line's real position in the
        // text.
        if (!line.empty() && line[0] != '#' && line[0] != 0x1A)
            if (int32_t r = handler(line, lineNo))
                return r;
        if (e >= bytes.size())
            break;
        // LF CR counts as one line end; CR LF gives an empty line between.
        if (bytes[e] == '\n' && e + 1 < bytes.size() && bytes[e + 1] == '\r')
            e += 2;
        else
            e += 1;
        ++lineNo;
        k = e;
    }
    return 0;
}

std::unique_ptr<BDFFONT> ReadBDFFont(std::string_view bytes, int32_t& code)
{
    // Stays null until STARTFONT is met. After a later error the caller gets the partly filled
    // font together with the code, so code has to be checked as well as the pointer.
    std::unique_ptr<BDFFONT> font;
    // What has been seen so far. The bits from 0x40 to 0x800 belong to the current glyph and
    // together make the mask 0xFC0, with which STARTCHAR and ENDCHAR clear them.
    enum
    {
        kStart = 1,
        kFont = 2,
        kSize = 4,
        kBox = 8,
        kProps = 0x10,
        kChars = 0x20,
        kGlyph = 0x40,
        kBBX = 0x400,
        kBitmap = 0x800
    };
    uint32_t flags = 0;
    int handler = 0; // 0 header, 1 properties, 2 glyphs
    uint32_t row = 0;
    auto onLine = [&](std::string_view line, int32_t) -> int32_t {
        // Tested ahead of every state, so a comment may stand before STARTFONT or between bitmap
        // rows without being counted as a row.
        if (Starts(line, "COMMENT"))
            return 0;
        auto t = Split(line);
        if (handler == 0)
        {
            // Nothing but STARTFONT passes here first, so the code below can use font without a
            // null test.
            if (!(flags & kStart))
            {
                if (!Starts(line, "STARTFONT"))
                    return -1;
                font = std::make_unique<BDFFONT>();
                flags |= kStart;
                return 0;
            }
            if (Starts(line, "STARTPROPERTIES"))
            {
                flags |= kProps;
                handler = 1;
                return 0;
            }
            // Stands before the FONT test, which would match this line too. With the checks on
            // kFont and kSize the header has to run FONT, SIZE, FONTBOUNDINGBOX.
            if (Starts(line, "FONTBOUNDINGBOX"))
            {
                if (!(flags & kSize))
                    return -3;
                font->bbWidth = ParseShort(t, 1);
                font->bbHeight = ParseShort(t, 2);
                font->bbX = ParseShort(t, 3);
                font->bbY = ParseShort(t, 4);
                // The box's lower edge with its sign turned: an offset of -4 gives a descent of 4.
                font->descent = -font->bbY;
                flags |= kBox;
                return 0;
            }
            if (Starts(line, "FONT"))
            {
                font->fontName = Join(t, 1).substr(0, 255);
                flags |= kFont;
                return 0;
            }
            if (Starts(line, "SIZE"))
            {
                if (!(flags & kFont))
                    return -2;
                font->pointSize = ParseInt(t, 1);
                font->resX = ParseInt(t, 2);
                font->resY = ParseInt(t, 3);
                // The depth is an optional fourth number and counts as 1 when left out. Any other
                // depth ends the reading with -13.
                font->bitsPerPixel = t.size() == 5 ? ParseInt(t, 4) : 1;
                flags |= kSize;
                return font->bitsPerPixel != 1 ? -13 : 0;
            }
            if (Starts(line, "CHARS"))
            {
                uint32_t n = ParseUnsigned(t, 1);
                // The declared count only reserves space and is bounded by the input's size: 1,600
                // bytes reserve at most 101 places. The real number of glyphs comes from the
                // STARTCHAR lines.
                font->glyphs.reserve(std::min<size_t>(std::min(n, kMaxGlyphs), bytes.size() / 16 + 1));
                flags |= kChars;
                handler = 2;
                return 0;
            }
            return -100;
        }
        if (handler == 1)
        {
            if (Starts(line, "ENDPROPERTIES"))
            {
                flags &= ~static_cast<uint32_t>(kProps);
                handler = 2;
            }
            return 0;
        }
        // Reached after a properties block, which switches to the glyph state before CHARS has
        // been seen. Without such a block the header state has already handled CHARS.
        if (!(flags & kChars))
        {
            if (!Starts(line, "CHARS"))
                return -5;
            uint32_t n = ParseUnsigned(t, 1);
            font->glyphs.reserve(std::min<size_t>(std::min(n, kMaxGlyphs), bytes.size() / 16 + 1));
            flags |= kChars;
            return 0;
        }
        if (Starts(line, "ENDFONT"))
        {
            flags &= ~static_cast<uint32_t>(kStart);
            return 0;
        }
        if (Starts(line, "ENDCHAR"))
        {
            flags &= ~0xFC0u;
            return 0;
        }
        if (Starts(line, "STARTCHAR"))
        {
            if (font->glyphs.size() >= kMaxGlyphs)
                return -100;
            auto g = std::make_unique<BDFGLYPH>();
            // STARTCHAR has nine letters, so only a longer line can hold a name. Join puts single
            // blanks between the words of the name.
            if (line.size() > 9)
            {
                g->name = Join(t, 1);
                g->hasName = true;
            }
            font->glyphs.push_back(std::move(g));
            flags = (flags & ~0xFC0u) | kGlyph;
            return 0;
        }
        if (Starts(line, "ENCODING"))
        {
            // The glyph bit is cleared by ENDCHAR, so an ENCODING between two glyphs is refused
            // instead of changing the finished one.
            if (!(flags & kGlyph) || font->glyphs.empty())
                return -6;
            font->glyphs.back()->encoding = ParseInt(t, 1);
            flags |= 0x80;
            return 0;
        }
        if (font->glyphs.empty())
            return -100;
        BDFGLYPH& g = *font->glyphs.back();
        // Tested before the keywords below, so that text between BITMAP and ENDCHAR is taken as a
        // row. Rows beyond the glyph's height are ignored, which keeps the writes inside the
        // bitmap.
        if (flags & kBitmap)
        {
            if (row >= g.height)
                return 0;
            uint8_t* dst = g.bitmap.data() + static_cast<size_t>(row) * g.rowBytes;
            std::fill(dst, dst + g.rowBytes, 0);
            // Two digits fill a byte, the first one the high half: at width 10 a row has 2 bytes,
            // and "FFC0" gives 0xFF and 0xC0. Extra digits are dropped, missing ones stay 0, and a
            // character that is no digit counts as 0.
            size_t digits = std::min<size_t>(line.size(), 2 * static_cast<size_t>(g.rowBytes));
            for (size_t i = 0; i < digits; ++i)
            {
                int v = std::max(0, HexDigit(line[i]));
                dst[i / 2] = static_cast<uint8_t>(dst[i / 2] | (i % 2 == 0 ? v << 4 : v));
            }
            ++row;
            return 0;
        }
        if (Starts(line, "SWIDTH"))
        {
            g.scalableWidth = ParseUnsigned(t, 1);
            flags |= 0x100;
            return 0;
        }
        if (Starts(line, "DWIDTH"))
        {
            g.deviceWidth = ParseUnsigned(t, 1);
            flags |= 0x200;
            return 0;
        }
        if (Starts(line, "BBX"))
        {
            g.width = static_cast<uint16_t>(ParseShort(t, 1));
            g.height = static_cast<uint16_t>(ParseShort(t, 2));
            g.xOffset = ParseShort(t, 3);
            g.yOffset = ParseShort(t, 4);
            // The box width stands in until a DWIDTH line is seen; one that follows later replaces
            // it.
            if (!(flags & 0x200))
                g.deviceWidth = g.width;
            flags |= kBBX;
            return 0;
        }
        if (Starts(line, "BITMAP"))
        {
            if (!(flags & kBBX))
                return -8;
            // Negative sizes (as 16-bit values) give no bitmap.
            int16_t w = static_cast<int16_t>(g.width), h = static_cast<int16_t>(g.height);
            if (w < 0 || h < 0)
                g.width = g.height = 0;
            // Each row is padded to whole bytes: 10 pixels at one bit each need (10 + 7) / 8 = 2
            // bytes.
            g.rowBytes = (static_cast<uint32_t>(g.width) * static_cast<uint32_t>(font->bitsPerPixel) + 7) / 8;
            // A size of 0 or one out of proportion to the input allocates nothing and sets the
            // height to 0, so the row lines that follow are read but not stored.
            size_t size = static_cast<size_t>(g.rowBytes) * g.height;
            // A bitmap needs one text line per row: bound it by what remains.
            if (size > 0 && size <= bytes.size() * 4 + 4096)
                g.bitmap.assign(size, 0);
            else
                g.height = 0, g.rowBytes = 0;
            flags |= kBitmap;
            row = 0;
            return 0;
        }
        return -100;
    };
    code = ForEachTextLine(bytes, onLine);
    return font;
}

// The texts are literals, so the caller must not free them; a code without its own text gets the
// last one.
const char* BDFResultText(int32_t code)
{
    switch (code)
    {
    case 0: return "BDF font imported properly";
    case -1: return "BDF Font Error: No font header";
    case -2: return "BDF Font Error: Missing font name";
    case -3: return "BDF Font Error: Missing font size";
    case -4: return "BDF Font Error: Missing font bounding box";
    case -5: return "BDF Font Error: No glyphs defined in the font";
    case -6: return "BDF Font Error: One of glyphs is missing the header";
    case -7: return "BDF Font Error: Missing encoding";
    case -8: return "BDF Font Error: One of glyphs is missing the bounding box";
    case -10: return "BDF Font Error: Not console font";
    case -11: return "BDF Font Error: Not MF font";
    case -12: return "BDF Font Error: Not PSF font";
    case -13: return "BDF Font Error: Font is not black-white which is not supported by Vectorion";
    case -99: return "BDF Font Error: Font is empty";
    case -100: return "BDF Font Error: Incorrect line in the font file";
    default: return "BDF Font Error: Unknown error";
    }
}

int32_t BDFGLYPH::GetUnicode() const
{
    int32_t code = encoding;
    if (encoding == 0 && name.empty())
        return 0;
    if (name.empty())
        return encoding;
    std::string cut = name;
    size_t dot = cut.rfind('.');
    // Accepts a string only if all of it is hexadecimal, and at most eight digits, so the value
    // fits the 64-bit sum.
    auto hexRun = [](std::string_view s, int64_t& v) {
        if (s.empty() || s.size() > 8)
            return false;
        v = 0;
        for (char c : s)
        {
            int d = HexDigit(c);
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        return true;
    };
    int64_t v;
    // A hexadecimal suffix gives the code: "foo.0041" gives 65. The suffix is then cut off and the
    // rest can still overrule it: "uni0042.alt" has no usable suffix but gives 66.
    if (dot != std::string::npos)
    {
        if (hexRun(std::string_view(cut).substr(dot + 1), v))
            code = static_cast<int32_t>(v);
        cut.resize(dot);
    }
    auto leadingHex = [](std::string_view s, int64_t& v) {
        v = 0;
        size_t k = 0;
        while (k < s.size() && k < 8 && HexDigit(s[k]) >= 0)
            v = v * 16 + HexDigit(s[k++]);
        return k > 0;
    };
    // The forms of the stem are tried in turn: 0x with hexadecimal digits, "uni" with exactly four
    // characters, and C with a decimal number, so "C65" gives 65. The C form is held to nine
    // digits, so std::stoll cannot throw and the value fits 32 bits.
    if (cut.size() >= 2 && cut[0] == '0' && (cut[1] == 'x' || cut[1] == 'X'))
    {
        if (leadingHex(std::string_view(cut).substr(2), v))
            code = static_cast<int32_t>(v);
    }
    else if (cut.size() == 7 && cut.compare(0, 3, "uni") == 0)
    {
        if (leadingHex(std::string_view(cut).substr(3), v))
            code = static_cast<int32_t>(v);
    }
    else if (cut.size() >= 2 && cut[0] == 'C' &&
             std::all_of(cut.begin() + 1, cut.end(), [](char c) { return c >= '0' && c <= '9'; }) && cut.size() <= 10)
        code = static_cast<int32_t>(std::stoll(cut.substr(1)));
    // When no form of the name matched, this is still the glyph's encoding.
    return code;
}
