/*
 * Judges whether a font's codes are Unicode by the set that XCharsetInUse reports, which may
 * differ from the declared one. UnicodeCharsetName turns that set into a name or an empty string,
 * and the code page text builds on it. The re-encoding instead writes the set into the font's
 * properties for the length of one call.
 */
#include "fontdoc/UnicodeCharset.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/GlyphNames.h"
#include "core/TextUtilities.h"
#include "formats/XFontCodes.h"

std::string UnicodeCharsetName(const CFormatSpecificInfo& format)
{
    std::string registry, encoding;
    XCharsetInUse(format, registry, encoding);
    if (registry.empty() || !IsUnicodeXCharset(registry, encoding))
        return std::string();
    // Registry "ISO10646" with encoding "1" gives "ISO10646-1"; without an encoding the registry
    // stands alone.
    return registry + (encoding.empty() ? "" : "-" + encoding);
}

std::string UnicodeInPlaceOfCodePage(const CFormatSpecificInfo& format, int32_t codePageIndex)
{
    const std::string name = UnicodeCharsetName(format);
    if (name.empty() || codePageIndex != CodePageDefaultIndex())
        return std::string();
    return "Unicode (" + name + ")";
}

void ReencodeToCodePageBySet(CBmpFont& font, CFontNotifications* document, int32_t codePageIndex, bool byOrder,
                             bool fillGaps, int32_t source)
{
    // The re-encoding asks the font's properties whether its set is Unicode:
    // for the call they name the set the font is read in.
    struct SDeclared
    {
        CFormatSpecificInfo& format;
        std::string registry, encoding;
        // Restoring in a destructor puts the declared values back even when the re-encoding
        // throws.
        ~SDeclared()
        {
            format.CHARSET_REGISTRY = registry;
            format.CHARSET_ENCODING = encoding;
        }
    } declared{font.GetFormat(), font.GetFormat().CHARSET_REGISTRY, font.GetFormat().CHARSET_ENCODING};
    // The declared values must already be saved at this point, because this call overwrites both
    // fields.
    XCharsetInUse(declared.format, declared.format.CHARSET_REGISTRY, declared.format.CHARSET_ENCODING);
    font.ReencodeToCodePage(document, codePageIndex, byOrder, fillGaps, source);
}
