#include "formats/XFontCodes.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/GlyphNames.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/TextUtilities.h"
#include "formats/XCharsetTable.h"
#include "formats/XTwoByteCharset.h"

bool IsUnicodeXCharset(const std::string& registry, const std::string& encoding)
{
    return (registry.empty() && encoding.empty()) || EqualsAsciiNoCase(registry, "ISO10646");
}

CXFontCodes::CXFontCodes(const CBmpFont& font) : mFont(&font)
{
    const CFormatSpecificInfo& format = font.GetFormat();
    std::string registry = format.CHARSET_REGISTRY, encoding = format.CHARSET_ENCODING;
    if (registry.empty() && encoding.empty())
        XCharsetOfXlfd(format.xlfdName, registry, encoding);
    mPage = XCharsetCodePage(registry, encoding);
    mTwoByte = mPage ? nullptr : CXTwoByteCharset::Find(registry, encoding);
    mUnicode = !mPage && !mTwoByte && IsUnicodeXCharset(registry, encoding);
}

CXFontCodes::CXFontCodes(const CBmpFont* font, const CCodePage* page, const CXTwoByteCharset* twoByte, bool unicode)
    : mFont(font), mPage(page), mTwoByte(page ? nullptr : twoByte), mUnicode(!page && !twoByte && unicode)
{
}

uint32_t CXFontCodes::CodeToUnicode(int64_t code) const
{
    if (code < 0)
        return kNone;
    if (mFont && mFont->GetNaming().ENC_MODE == 1 && mFont->GetNaming().namedEncoding)
    {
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
    // A set the program does not know: a code stands for the value of its number.
    return code <= 0xFFFE ? static_cast<uint32_t>(code) : kNone;
}

uint16_t CXFontCodes::CodeToModelValue(int64_t code) const
{
    const uint32_t u = CodeToUnicode(code);
    return u < 0xFFFF ? static_cast<uint16_t>(u) : 0xFFFF;
}

int64_t CXFontCodes::ValueToCode(uint16_t value) const
{
    if (value == 0xFFFF)
        return -1;
    if (mPage)
        return CodePageFromUnicode(mPage, value);
    if (mTwoByte)
        return mTwoByte->UnicodeToCode(value);
    return value;
}

int64_t CXFontCodes::CodeOf(const CGlyph& glyph) const
{
    if (glyph.HasCode())
    {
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
    if (mFont && mFont->GetNaming().ENC_MODE == 1 && mFont->GetNaming().namedEncoding)
        return kNone;
    const uint32_t u = CodeToUnicode(glyph.GetCode());
    return u != kNone && u > 0xFFFF && u <= 0x10FFFF ? u : kNone;
}
