/*
 * Translates X charset names, a registry and an encoding joined by a dash, into code pages of the
 * catalogue and back. One table serves both directions and is searched from the top: names are
 * matched without regard to ASCII case, page names exactly. The lookup for a format gets its two
 * strings from XCharsetInUse and goes on through the lookup by strings, which asks the global
 * CodePageArray for the page. What is not found comes back as null or false.
 */
#include "formats/XCharsetTable.h"
#include "core/TextUtilities.h"

#include "bmpfont/CCodePage.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CodePageArray.h"
#include "formats/XFontCodes.h"

namespace
{

struct SXCharset
{
    const char* name; // REGISTRY-ENCODING
    // Must be spelled just as the catalogue spells it, oddities included, since XCharsetOfCodePage
    // compares the text exactly.
    const char* page; // the catalogue's code-page name
};

// Several names may share a page, and then their order matters: the first row is the one
// XCharsetOfCodePage gives back. The Thai page yields ISO8859-11 and not TIS620-0, so further
// aliases belong below the preferred name.
constexpr SXCharset kCharsets[] = {
    {"ISO8859-1", "ISO 8859-1 Latin 1 (Western European)"},
    {"ISO8859-2", "ISO 8859-2 Latin 2 (Central European)"},
    {"ISO8859-3", "ISO 8859-3 Latin 3 (South European)"},
    {"ISO8859-4", "ISO 8859-4 Latin 4 (North European)"},
    {"ISO8859-5", "ISO 8859-5 Cyrillic"},
    {"ISO8859-6", "ISO 8859-6 Arabic"},
    {"ISO8859-7", "ISO 8859-7 Greek"},
    {"ISO8859-8", "ISO 8859-8 Hebrew"},
    {"ISO8859-9", "ISO 8859-9 Latin 5 (Turkish)"},
    {"ISO8859-10", "ISO 8859-10 Latin 6 (Nordic)"},
    {"ISO8859-11", "ISO 8859-11 Thai"},
    // TIS-620 is ISO 8859-11 without the no-break space at 0xA0.
    {"TIS620-0", "ISO 8859-11 Thai"},
    {"TIS620.2529-0", "ISO 8859-11 Thai"},
    {"TIS620.2529-1", "ISO 8859-11 Thai"},
    {"TIS620.2533-0", "ISO 8859-11 Thai"},
    {"TIS620.2533-1", "ISO 8859-11 Thai"},
    {"ISO8859-13", "ISO 8859-13 Latin 7 (Baltic Rim)"},
    {"ISO8859-14", "ISO 8859-14 Latin 8 (Celtic)"},
    {"ISO8859-15", "ISO 8859-15 Latin 9"},
    {"ISO8859-16", "ISO 8859-16 Latin 10 (South-Eastern European)"},
    // ASCII: the 128 codes, control codes included.
    {"US-ASCII", "US-ASCII"},
    {"ISO646.1991-IRV", "US-ASCII"},
    {"ASCII-0", "US-ASCII"},
    {"KOI8-R", "KOI8-R Cyrillic (Russian)"},
    {"KOI8-U", "KOI8-U Cyrillic (Ukrainian)"},
    {"Microsoft-CP1250", "MS Windows 1250 Eastern European"},
    {"Microsoft-CP1251", "MS Windows 1251 Cyrillic"},
    {"Microsoft-CP1252", "MS Windows 1252 Latin 1"},
    {"Microsoft-CP1253", "MS Windows 1253 Greek"},
    {"Microsoft-CP1254", "MS Windows 1254 Turkish"},
    {"Microsoft-CP1255", "MS Windows 1255 Hebrew"},
    {"Microsoft-CP1256", "MS Windows 1256 Arabic"},
    {"Microsoft-CP1257", "MS Windows 1257 Baltic"},
    {"Microsoft-CP1258", "MS Windows/DOS 1258 Vietnamese"},
    {"Microsoft-CP874", "MS Windows/DOS 874 Thai"},
    {"Paratype-PT154", "ParaType PT154 Cyrillic Asian"},
    {"IBM-CP437", "MS DOS 437 Latin US"},
    {"IBM-CP737", "MS DOS 737 Greek (437G)"},
    {"IBM-CP775", "MS DOS 775 Baltic"},
    {"IBM-CP850", "MS DOS 850 Latin 1"},
    {"IBM-CP852", "MS DOS 852 Latin 2"},
    {"IBM-CP855", "MS DOS 855 Cyrilic"},
    {"IBM-CP857", "MS DOS 857 Turkish"},
    {"IBM-CP860", "MS DOS 860 Portuguese"},
    {"IBM-CP861", "MS DOS 861 Icelandic"},
    {"IBM-CP862", "MS DOS 862 Hebrew"},
    {"IBM-CP863", "MS DOS 863 Canadian-French"},
    {"IBM-CP864", "MS DOS 864 Arabic"},
    {"IBM-CP865", "MS DOS 865 Nordic"},
    {"IBM-CP866", "MS DOS 866 Cyrillic"},
    {"IBM-CP869", "MS DOS 869 Greek Modern"},
    {"Ukrainian-RUSCII", "MS DOS 1125 Cyrillic (Ukrainian)"},
    {"IBM-CP1125", "MS DOS 1125 Cyrillic (Ukrainian)"},
    {"Bulgarian-MIK", "MIK Cyrillic (Bulgarian)"},
    {"JISX0201.1976-0", "JIS X 0201 Japanese Roman and Katakana"},
    // The same eight-bit set (Roman and katakana) under another encoding number.
    {"JISX0201.1976-1", "JIS X 0201 Japanese Roman and Katakana"},
    {"Apple-Roman", "MacOS Roman"},
    {"VISCII1.1-1", "VISCII Vietnamese"},
    {"VISCII1-1", "VISCII Vietnamese"},
    {"ARMSCII-8", "ARMSCII-8 Armenian"},
    {"GEORGIAN-PS", "Georgian PS"},
    {"GEORGIAN-ACADEMY", "Georgian Academy"},
    {"GOST19768.74-1", "GOST 19768-74 Cyrillic"},
};

} // namespace

// Compares only the joined name, so "iso8859" and "1" become "iso8859-1" and match the first row.
// The result points at static text and needs no freeing; null means that the table lacks the
// charset.
const char* XCharsetCodePageName(const std::string& registry, const std::string& encoding)
{
    const std::string name = registry + "-" + encoding;
    for (const SXCharset& c : kCharsets)
        if (EqualsAsciiNoCase(name, c.name))
            return c.page;
    return nullptr;
}

const CCodePage* XCharsetCodePage(const CFormatSpecificInfo& format)
{
    std::string registry, encoding;
    XCharsetInUse(format, registry, encoding);
    return XCharsetCodePage(registry, encoding);
}

// Null has three causes here: a charset outside the table, no global catalogue, or a catalogue
// without the page.
const CCodePage* XCharsetCodePage(const std::string& registry, const std::string& encoding)
{
    const char* name = XCharsetCodePageName(registry, encoding);
    const CodePageArray* pages = CodePageArray::Global();
    if (!name || !pages)
        return nullptr;
    const int32_t index = pages->FindIndexByName(name, true);
    // Index 0 is treated as not found, just like a negative one.
    return index > 0 ? pages->GetCodePage(index) : nullptr;
}

// Writes registry and encoding only on success; after false they hold what the caller had in them.
bool XCharsetOfCodePage(const CCodePage* page, std::string& registry, std::string& encoding)
{
    if (!page)
        return false;
    for (const SXCharset& c : kCharsets)
        if (std::string_view(page->Name()) == c.page)
        {
            // The registry ends at the last dash ("ISO8859-1", "TIS620.2529-0").
            const std::string name = c.name;
            // Every name in the table has a dash, so rfind always finds one; a new row without it
            // would break the split. "US-ASCII" gives "US" and "ASCII", and joining the two again
            // gives a name that XCharsetCodePageName finds.
            const size_t dash = name.rfind('-');
            registry = name.substr(0, dash);
            encoding = name.substr(dash + 1);
            return true;
        }
    return false;
}
