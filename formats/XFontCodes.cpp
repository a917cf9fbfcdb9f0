/*
 * Turns the codes of an X font into Unicode values and back, for whichever kind of character set
 * the font has. XCharsetInUse first settles which set counts, from the XLFD name and the two
 * CHARSET properties. LookUp then resolves that name once, and at most one of mPage, mTwoByte and
 * mUnicode is set. The conversions branch on those three and on the font's named encoding, which
 * is asked for afresh on each call. CodeToModelValue, GlyphModelValue, CodeOf and WideValueOf are
 * built on CodeToUnicode and so share its idea of "none". The font is held by plain pointer and
 * must outlive the object.
 */
#include "formats/XFontCodes.h"

#include <charconv>
#include <utility>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/GlyphNames.h"
#include "bmpfont/SFontNamingInfo.h"
#include "bmpfont/XlfdCharset.h"
#include "core/TextUtilities.h"
#include "formats/XCharsetTable.h"
#include "formats/XTwoByteCharset.h"

namespace
{

// Upper-case hexadecimal digits only, as glyph names write them.
bool ParseUpperHex(std::string_view digits, uint32_t& value)
{
    // from_chars would also take lower-case digits, so they are refused here; a name such as
    // "uface" then goes to the name table instead of being read as a number.
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

} // namespace

bool IsUnicodeXCharset(const std::string& registry, const std::string& encoding)
{
    if (registry.empty() && encoding.empty())
        return true;
    // The whole ISO10646 family, whatever the encoding.
    return IsIso10646Registry(registry);
}

uint16_t StandardGlyphNameValue(std::string_view name)
{
    if (name.empty())
        return 0xFFFF;
    // "uniXXXX" and "uXXXX"; any other name ("union", "upsilon") is looked up.
    uint32_t value = 0xFFFF;
    // "uni" takes exactly four digits, "u" four to six: "uni0041" and "u0041" both give 0x41,
    // while "u1F600" parses but ends as 0xFFFF because it does not fit in 16 bits.
    if (!(name.size() == 7 && name.starts_with("uni") && ParseUpperHex(name.substr(3), value)) &&
        !(name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && ParseUpperHex(name.substr(1), value)))
        value = UnicodeOfGlyphName(std::string(name).c_str(), false);
    if (value >= 0xD800 && value <= 0xDFFF)
        return 0xFFFF;
    return value < 0xFFFF ? static_cast<uint16_t>(value) : 0xFFFF;
}

bool IsKnownXCharset(const std::string& registry, const std::string& encoding)
{
    // IsUnicodeXCharset answers true for an undeclared set, so that case must be turned away
    // before it is asked.
    if (registry.empty() && encoding.empty())
        return false;
    return XCharsetCodePage(registry, encoding) || CXTwoByteCharset::Find(registry, encoding) ||
           IsUnicodeXCharset(registry, encoding);
}

void XCharsetInUse(const CFormatSpecificInfo& format, std::string& registry, std::string& encoding)
{
    std::string r, e;
    const bool named = XCharsetOfXlfd(format.xlfdName, r, e);
    // The same set in both is named as the properties spell it.
    const bool same = EqualsAsciiNoCase(r, format.CHARSET_REGISTRY) && EqualsAsciiNoCase(e, format.CHARSET_ENCODING);
    // The properties win when they name the XLFD's set or when the XLFD's set is not known, but
    // only if at least one of them is filled. An XLFD set "FOO-1" gives way to properties
    // "ISO10646-1", yet stays when both properties are empty.
    if ((same || !(named && IsKnownXCharset(r, e))) &&
        !(format.CHARSET_REGISTRY.empty() && format.CHARSET_ENCODING.empty()))
    {
        r = format.CHARSET_REGISTRY;
        e = format.CHARSET_ENCODING;
    }
    registry = std::move(r);
    encoding = std::move(e);
}

CXFontCodes::CXFontCodes(const CBmpFont& font) : mFont(&font)
{
    std::string registry, encoding;
    XCharsetInUse(font.GetFormat(), registry, encoding);
    LookUp(registry, encoding);
}

CXFontCodes::CXFontCodes(const CBmpFont* font, const std::string& registry, const std::string& encoding)
    : mFont(font)
{
    LookUp(registry, encoding);
}

void CXFontCodes::LookUp(const std::string& registry, const std::string& encoding)
{
    mRegistry = registry;
    mEncoding = encoding;
    mPage = XCharsetCodePage(registry, encoding);
    // The order gives a code page precedence over a two-byte set, and both over Unicode.
    mTwoByte = mPage ? nullptr : CXTwoByteCharset::Find(registry, encoding);
    mUnicode = !mPage && !mTwoByte && IsUnicodeXCharset(registry, encoding);
}

bool CXFontCodes::UsesNamedEncoding() const
{
    return mFont && mFont->GetNaming().ENC_MODE == 1 && mFont->GetNaming().namedEncoding;
}

bool CXFontCodes::IsKnown() const
{
    return mPage || mTwoByte || mUnicode || UsesNamedEncoding();
}

uint32_t CXFontCodes::CodeToUnicode(int64_t code) const
{
    if (code < 0)
        return kNone;
    if (UsesNamedEncoding())
    {
        // The bound comes before the cast, so a large 64-bit code cannot wrap into a valid one.
        if (code > 0xFFFE)
            return kNone;
        const uint16_t v = mFont->CodeToUnicode(static_cast<int32_t>(code));
        return v == 0xFFFF ? kNone : v;
    }
    if (mPage)
    {
        const uint16_t v = code <= 255 ? CodePageToUnicode(mPage, static_cast<int32_t>(code)) : 0xFFFF;
        return v == 0xFFFF ? kNone : v;
    }
    if (mTwoByte)
        return mTwoByte->CodeToUnicode(code);
    if (mUnicode)
        return code <= 0x10FFFF ? static_cast<uint32_t>(code) : kNone;
    // A set the program does not know: no code says which character it is.
    return kNone;
}

uint16_t CXFontCodes::CodeToModelValue(int64_t code) const
{
    const uint32_t u = CodeToUnicode(code);
    // One comparison covers both kNone and values beyond 16 bits, as kNone is the largest
    // uint32_t.
    return u < 0xFFFF ? static_cast<uint16_t>(u) : 0xFFFF;
}

uint16_t CXFontCodes::GlyphModelValue(int64_t code, std::string_view name) const
{
    if (!IsKnown())
        if (const uint16_t named = StandardGlyphNameValue(name); named != 0xFFFF)
            return named;
    return CodeToModelValue(code);
}

int64_t CXFontCodes::ValueToCode(uint16_t value) const
{
    if (value == 0xFFFF)
        return -1;
    if (mPage)
        return CodePageFromUnicode(mPage, value);
    if (mTwoByte)
        return mTwoByte->UnicodeToCode(value);
    if (mUnicode || UsesNamedEncoding())
        return value;
    return -1;
}

int64_t CXFontCodes::CodeOf(const CGlyph& glyph) const
{
    if (glyph.HasCode())
    {
        // In a set the program does not know, the code is the only record of
        // the glyph's place.
        if (!IsKnown())
            return glyph.GetCode();
        // A code is kept only while it agrees with the glyph's values. In a Unicode font, code
        // 0x41 on a glyph that now holds just U+0042 is dropped and 0x42 is written; code 0x1F600
        // on a glyph without values is kept, since the model cannot hold that value.
        const uint16_t v = CodeToModelValue(glyph.GetCode());
        if (v == 0xFFFF ? !glyph.HasUnicode() : glyph.FindUnicode(v) >= 0)
            return glyph.GetCode();
    }
    return glyph.HasUnicode() ? ValueToCode(glyph.GetFirstUnicode()) : -1;
}

uint32_t CXFontCodes::WideValueOf(const CGlyph& glyph) const
{
    if (!glyph.HasCode() || glyph.HasUnicode() || !(mUnicode || mTwoByte))
        return kNone;
    // A named encoding yields 16-bit values only, so it can never give a wide one.
    if (UsesNamedEncoding())
        return kNone;
    const uint32_t u = CodeToUnicode(glyph.GetCode());
    return u != kNone && u > 0xFFFF && u <= 0x10FFFF ? u : kNone;
}

std::string XCharsetShownName(const std::string& registry, const std::string& encoding)
{
    constexpr size_t kShown = 64;
    std::string name = registry + "-" + encoding;
    if (name.size() <= kShown)
        return name;
    // Cut at a character's start, so that a UTF-8 name stays whole characters.
    size_t cut = kShown;
    // name[cut] is the first byte dropped. If a three-byte character fills bytes 63 to 65, byte 64
    // is a continuation byte, so the cut moves back to 63 and the whole character goes.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name + "\u2026";
}

std::string UnknownXCharsetMessage(const CXFontCodes& codes)
{
    if (codes.IsKnown())
        return std::string();
    return "The character set \"" + XCharsetShownName(codes.Registry(), codes.Encoding()) +
           "\" is not known: each glyph keeps its code, and only standard glyph names give Unicode values.";
}
