/*
 * Holds a font's character set names, assembles its X logical font description (XLFD) from the
 * naming, style and dimension records, and keeps a list of comment lines. The character set pair
 * can come from a code page name, from property lines or from a stream, and it ends up as the last
 * two fields of the XLFD name. It therefore has to be set before the name is built.
 */
#include "bmpfont/CFormatSpecificInfo.h"

#include <cstdio>
#include <cstring>

#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CPropertiesList.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/FontStreamFormat.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/LStream.h"

// Takes the first two runs of characters between dashes and line breaks: "ISO8859-1" gives
// "ISO8859" and "1". Further parts are ignored and missing ones are left empty. The text must not
// point into either output, because both are cleared before it is copied.
void SplitAtDash(const char* text, std::string& first, std::string& second)
{
    first.clear();
    second.clear();
    std::string copy(text ? text : "");
    if (copy.size() > 1023)
        copy.resize(1023);
    std::string* outs[2] = {&first, &second};
    int token = 0;
    size_t i = 0;
    while (i < copy.size() && token < 2)
    {
        while (i < copy.size() && std::strchr("-\r\n", copy[i]))
            ++i;
        size_t start = i;
        while (i < copy.size() && !std::strchr("-\r\n", copy[i]))
            ++i;
        // Separators at the end leave an empty run, which must not count as a part.
        if (i > start)
            outs[token++]->assign(copy, start, i - start);
    }
}

// Removes characters rather than replacing them. PostScript names lose spaces, quotes and
// delimiters, so "My Font (1)" becomes "MyFont1"; the other mode gives "MyFont(1)".
void StripNameChars(std::string& text, bool postScript)
{
    if (text.empty())
        return;
    std::string out;
    for (char c : text)
    {
        // As a signed value, a byte of 128 or more is negative and fails both tests, also where
        // plain char is unsigned.
        signed char sc = static_cast<signed char>(c);
        bool keep = postScript ? (sc >= 33 && sc <= 126 && !std::strchr("\"'[](){}<>/%\\", c)) : sc > 32;
        if (keep)
            out.push_back(c);
    }
    text = out;
}

// A code page name without a dash leaves the encoding empty.
void CFormatSpecificInfo::SetCharsetFromCodePage(const SFontNamingInfo& naming)
{
    SplitAtDash(naming.GetCodePageName().c_str(), CHARSET_REGISTRY, CHARSET_ENCODING);
}

// Joins the fourteen XLFD fields, each led by a dash. Empty fields keep their dash, so that the
// position of the others does not shift.
void CFormatSpecificInfo::BuildXlfdName(const SFontNamingInfo& naming, const CStyleInfo& style,
                                        const CFontDimensions& d, std::string* out)
{
    static const char* const kSlants[] = {"R", "I", "O", "RI", "RO", "OT"};
    // A slant outside 0 to 5 becomes "P" instead of indexing past the table.
    const char* slant = style.SLANT >= 0 && style.SLANT <= 5 ? kSlants[style.SLANT] : "P";
    char spacing = style.SPACING == 16 ? 'M' : style.SPACING == 32 ? 'C' : 'P';
    std::string name = "-" + naming.FOUNDRY + "-" + naming.FAMILY_NAME + "-" + style.WEIGHT_NAME + "-" + slant + "-" +
                       style.SETWIDTH_NAME + "-" + style.ADD_STYLE_NAME + "-" + std::to_string(d.PIXEL_SIZE) + "-" +
                       std::to_string(d.POINT_SIZE) + "-" + std::to_string(d.RESOLUTION_X) + "-" +
                       std::to_string(d.RESOLUTION_Y) + "-" + spacing + "-" + std::to_string(d.AVERAGE_WIDTH) + "-" +
                       CHARSET_REGISTRY + "-" + CHARSET_ENCODING;
    if (name.size() > 1023)
        name.resize(1023);
    if (!FONTNAME_REGISTRY.empty())
        name = "+" + FONTNAME_REGISTRY + name;
    // With an output string given, the stored xlfdName is left unchanged.
    if (out)
        *out = name;
    else
        xlfdName = name;
}

// Returns 1 when the key belongs to this record and 0 when it does not.
int32_t CFormatSpecificInfo::ParseProperty(const char* key, const char* value)
{
    if (!key)
        return 0;
    if (std::strcmp(key, "FONTNAME_REGISTRY") == 0)
    {
        std::string v = SetQuotedString(value);
        // Keeps only the text between the signs, since BuildXlfdName adds its own plus and dash:
        // "+abc-def" is stored as "abc". A value of signs alone gives an empty registry.
        size_t start = v.find_first_not_of("+-");
        FONTNAME_REGISTRY.clear();
        if (start != std::string::npos)
        {
            size_t end = v.find_first_of("+-", start);
            FONTNAME_REGISTRY = v.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        return 1;
    }
    if (std::strcmp(key, "CHARSET_REGISTRY") == 0)
        return CHARSET_REGISTRY = SetQuotedString(value), 1;
    if (std::strcmp(key, "CHARSET_ENCODING") == 0)
        return CHARSET_ENCODING = SetQuotedString(value), 1;
    if (std::strcmp(key, "FCS_NAME") == 0)
        return FCS_NAME = SetQuotedString(value), 1;
    if (std::strcmp(key, "PITCH_AND_FAMILY") == 0)
        return PITCH_AND_FAMILY = ParseIntValue(value), 1;
    if (std::strcmp(key, "BREAK_CHAR") == 0)
        return BREAK_CHAR = ParseIntValue(value), 1;
    return 0;
}

void CFormatSpecificInfo::WriteProperties(CPropertiesList& list) const
{
    // An empty registry is the XLFD default: a font without one gains no line.
    if (!FONTNAME_REGISTRY.empty())
        WriteRegistryProperty(list, "FONTNAME_REGISTRY", FONTNAME_REGISTRY.c_str());
    WriteStringProperty(list, "CHARSET_REGISTRY", CHARSET_REGISTRY.c_str());
    WriteStringProperty(list, "CHARSET_ENCODING", CHARSET_ENCODING.c_str());
    WriteIntProperty(list, "PITCH_AND_FAMILY", PITCH_AND_FAMILY, true);
    WriteIntProperty(list, "BREAK_CHAR", BREAK_CHAR, true);
    WriteStringProperty(list, "FCS_NAME", FCS_NAME.c_str());
}

// The order of the fields is the format, and Read must follow it. The integers travel as unsigned
// 32-bit values; the casts on both sides bring negative ones back unchanged.
void CFormatSpecificInfo::Write(LStream& s) const
{
    PutU32(s, static_cast<uint32_t>(PITCH_AND_FAMILY));
    PutU32(s, static_cast<uint32_t>(BREAK_CHAR));
    PutString(s, xlfdName);
    PutString(s, CHARSET_REGISTRY);
    PutString(s, CHARSET_ENCODING);
    PutString(s, FONTNAME_REGISTRY);
    PutString(s, FCS_NAME);
}

void CFormatSpecificInfo::Read(LStream& s)
{
    PITCH_AND_FAMILY = static_cast<int32_t>(GetU32(s));
    BREAK_CHAR = static_cast<int32_t>(GetU32(s));
    xlfdName = GetString(s);
    CHARSET_REGISTRY = GetString(s);
    CHARSET_ENCODING = GetString(s);
    FONTNAME_REGISTRY = GetString(s);
    FCS_NAME = GetString(s);
}

void CCommentsList::AddLine(const char* text, int32_t length)
{
    if (!text)
        text = "";
    // A negative length means the text ends at its null character; otherwise exactly that many
    // bytes are copied, and no terminator is needed.
    size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    mLines.emplace_back(text, n);
}

// Lines are counted from 1. A number outside the list gives an empty string, never null, and the
// returned pointer belongs to the stored line.
const char* CCommentsList::GetLine(int32_t i) const
{
    if (i < 1 || i > GetCount())
        return "";
    return mLines[static_cast<size_t>(i - 1)].c_str();
}
