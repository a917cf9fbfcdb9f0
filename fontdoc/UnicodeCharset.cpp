#include "fontdoc/UnicodeCharset.h"

#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/GlyphNames.h"
#include "core/TextUtilities.h"

std::string UnicodeCharsetName(const CFormatSpecificInfo& format)
{
    if (!EqualsAsciiNoCase(format.CHARSET_REGISTRY, "ISO10646"))
        return std::string();
    return format.CHARSET_REGISTRY + (format.CHARSET_ENCODING.empty() ? "" : "-" + format.CHARSET_ENCODING);
}

std::string UnicodeInPlaceOfCodePage(const CFormatSpecificInfo& format, int32_t codePageIndex)
{
    const std::string name = UnicodeCharsetName(format);
    if (name.empty() || codePageIndex != CodePageDefaultIndex())
        return std::string();
    return "Unicode (" + name + ")";
}
