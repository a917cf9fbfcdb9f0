#include "bmpfont/XlfdCharset.h"

#include <utility>

#include "bmpfont/CFormatSpecificInfo.h"
#include "core/TextUtilities.h"

bool XCharsetOfXlfd(const std::string& name, std::string& registry, std::string& encoding)
{
    // "-FOUNDRY-FAMILY-...-REGISTRY-ENCODING": fourteen dashes.
    size_t dashes = 0;
    for (char c : name)
        dashes += c == '-' ? 1 : 0;
    if (dashes != 14)
        return false;
    const size_t last = name.rfind('-');
    const size_t before = name.rfind('-', last - 1);
    std::string r = name.substr(before + 1, last - before - 1);
    std::string e = name.substr(last + 1);
    if (r.empty() || e.empty() || r == "*" || e == "*")
        return false;
    registry = std::move(r);
    encoding = std::move(e);
    return true;
}

bool IsIso10646Registry(const std::string& registry)
{
    const std::string kFamily = "ISO10646";
    return registry.size() >= kFamily.size() && EqualsAsciiNoCase(registry.substr(0, kFamily.size()), kFamily) &&
           (registry.size() == kFamily.size() || registry[kFamily.size()] == '.');
}

bool SameXCharsetNames(const CFormatSpecificInfo& a, const CFormatSpecificInfo& b)
{
    std::string ra, ea, rb, eb;
    const bool na = XCharsetOfXlfd(a.xlfdName, ra, ea), nb = XCharsetOfXlfd(b.xlfdName, rb, eb);
    return EqualsAsciiNoCase(a.CHARSET_REGISTRY, b.CHARSET_REGISTRY) &&
           EqualsAsciiNoCase(a.CHARSET_ENCODING, b.CHARSET_ENCODING) && na == nb && EqualsAsciiNoCase(ra, rb) &&
           EqualsAsciiNoCase(ea, eb);
}
