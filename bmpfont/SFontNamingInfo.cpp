/*
 * Keeps a font's naming data: names and notices, code page, charset, Macintosh family id and named
 * encoding. Changes of code page go through SelectCodePage, which sets pointer and index together;
 * with reassign set, the setters then fit the family id or charset to the new choice. The record
 * is stored in two forms, as key and value pairs by WriteProperties and ParseProperty, and as a
 * fixed-order stream by Write and Read. Both keep the code page by name and find its index again
 * on reading.
 */
#include "bmpfont/SFontNamingInfo.h"

#include <cstring>

#include "bmpfont/CPropertiesList.h"
#include "bmpfont/FontStreamFormat.h"
#include "bmpfont/GlyphNames.h"
#include "core/BitSet.h"
#include "core/Errors.h"
#include "core/LStream.h"

#include "bmpfont/CBmpFont.h"

SFontNamingInfo::SFontNamingInfo()
{
    Reset();
}

void SFontNamingInfo::SelectCodePage(int32_t index)
{
    const CCodePage* page = CodePageAt(index);
    // An unknown index is refused before either field changes, so the former page stays selected.
    if (!page)
        ThrowAssert();
    codePage = page;
    codePageIndex = CodePageIndexOf(page);
}

void SFontNamingInfo::Reset()
{
    codePageIndex = 0;
    macFamilyId = 0;
    MS_CHARSET = 0;
    codePage = nullptr;
    namedEncoding = nullptr;
    FAMILY_NAME.clear();
    PCL_CHARSET.clear();
    // The default page must be selected before the next lines, which derive the family id and
    // charset from it.
    SelectCodePage(CodePageDefaultIndex());
    int32_t s = CodePageScript(codePage);
    macFamilyId = FontRandomFondIdForScript(s);
    MS_CHARSET = FontCharsetForCodePage(codePage);
    DEFAULT_CHAR = 0xFFFF;
    CREATION_YEAR = 2001;
    NO_UNICODES = 0;
    PCL_TYPEFACE_FAMILY = 0;
    COPYRIGHT.clear();
    FOUNDRY.clear();
    NOTICE.clear();
    TRADEMARK.clear();
    VENDOR.clear();
    VENDOR_URL.clear();
    DESIGNER.clear();
    DESIGNER_URL.clear();
    // The encoding number is set without a lookup, so namedEncoding stays null until SetEncoding
    // is called.
    ENC_ID = 0;
    ENC_MODE = 2;
}

void SFontNamingInfo::AssignShared(const SFontNamingInfo& other)
{
    // Family name, family id and code page are this font's own and are put back after the
    // whole-record copy. Everything else, MS_CHARSET and the encoding included, comes from the
    // other record.
    std::string family = FAMILY_NAME;
    int32_t fond = macFamilyId;
    int32_t index = codePageIndex;
    const CCodePage* page = codePage;
    *this = other;
    FAMILY_NAME = family;
    macFamilyId = fond;
    codePageIndex = index;
    codePage = page;
}

void SFontNamingInfo::SetCodePage(int32_t index, bool reassign)
{
    SelectCodePage(index);
    if (reassign)
    {
        int32_t s = CodePageScript(codePage);
        // Draws a new family id even when the old one already suits the page's script, unlike
        // SetCodePageByName.
        macFamilyId = FontRandomFondIdForScript(s);
        MS_CHARSET = FontCharsetForCodePage(codePage);
    }
}

void SFontNamingInfo::SetCodePageByName(const char* name, bool reassign)
{
    SelectCodePage(CodePageIndexByName(name));
    if (reassign)
    {
        int32_t s = CodePageScript(codePage);
        // A family id that already lies in the page's script is kept, so choosing the same page
        // again doesn't renumber the family.
        if (FontScriptFromFondId(macFamilyId) != s)
            macFamilyId = FontRandomFondIdForScript(s);
        MS_CHARSET = FontCharsetForCodePage(codePage);
    }
}

void SFontNamingInfo::SetMacScript(int32_t script, bool reassign)
{
    std::string name = FontMacScriptName(script);
    SelectCodePage(CodePageIndexByName(name.c_str()));
    if (reassign)
    {
        // Id and charset follow the script asked for, not the script of the page found by its
        // name.
        if (FontScriptFromFondId(macFamilyId) != script)
            macFamilyId = FontRandomFondIdForScript(script);
        MS_CHARSET = FontCharsetForScript(script);
    }
}

void SFontNamingInfo::UpdateCodePageFromFondId(bool reassign)
{
    // The page is chosen to suit the id, so with reassign the id changes only if the page found
    // has another script.
    SetCodePageByName(FontMacScriptName(FontScriptFromFondId(macFamilyId)).c_str(), reassign);
}

void SFontNamingInfo::SetMsCharset(int32_t charset, bool reassign, int32_t defaultCode)
{
    MS_CHARSET = charset;
    SelectCodePage(CodePageIndexByName(FontCodePageNameForCharset(charset)));
    if (reassign)
        macFamilyId = FontRandomFondIdForScript(FontScriptForCharset(charset));
    // The code is translated through the page just selected, so this must come after
    // SelectCodePage. A code outside 0 to 255, such as -1, leaves DEFAULT_CHAR as it was.
    if (defaultCode >= 0 && defaultCode <= 255)
        DEFAULT_CHAR = CodePageToUnicode(codePage, defaultCode);
}

void SFontNamingInfo::SetPclCharsetAndCodePage(const char* text)
{
    PCL_CHARSET = text ? text : "";
    SelectCodePage(CodePageIndexByPclSet(text));
}

// Takes the id if it is free, otherwise the first free one in the same script's range, and marks
// it in the set. Returns 1 on success; 0 means the range is full and the id was kept although it
// is in use. Without a set nothing can be checked, and the id is taken as it is.
int32_t SFontNamingInfo::SetUniqueFondId(uint16_t id, BitSet* used)
{
    if (!used)
    {
        macFamilyId = static_cast<int16_t>(id);
        return 1;
    }
    int32_t size = used->GetSize();
    // Bits are indexed by the unsigned id. An id beyond the set's size counts as free, and take
    // doesn't record it.
    auto isUsed = [&](int32_t v) { return v >= 0 && v < size && used->TestBit(v); };
    auto take = [&](int32_t v) {
        if (v >= 0 && v < size)
            used->SetBit(v);
        macFamilyId = static_cast<int16_t>(static_cast<uint16_t>(v));
        return 1;
    };
    if (!isUsed(id))
        return take(id);
    int32_t lo = 0, hi = 0;
    FontFondIdRange(FontScriptFromFondId(static_cast<int16_t>(id)), lo, hi);
    int32_t span = hi - lo;
    // In a range of more than 256 ids the search skips the first 128: a span of 512 tries offsets
    // 128 to 511. The upper bound hi is itself not tried.
    int32_t start = span > 256 ? 128 : 0;
    for (int32_t k = start; k < span; ++k)
    {
        // Ranges may be negative, while bits are not: -32768 becomes bit 32768 here, and take
        // turns it back into -32768.
        int32_t candidate = static_cast<uint16_t>(lo + k);
        if (!isUsed(candidate))
            return take(candidate);
    }
    macFamilyId = static_cast<int16_t>(id);
    return 0;
}

void SFontNamingInfo::SetEncoding(int32_t index)
{
    // The number and the pointer are set together; assigning ENC_ID alone would leave
    // namedEncoding at the former encoding.
    ENC_ID = index;
    namedEncoding = EncodingAt(index);
}

void SFontNamingInfo::SetEncodingByName(const char* name)
{
    SetEncoding(EncodingIndexByName(name));
}

uint16_t SFontNamingInfo::CodeToUnicode(int32_t code) const
{
    if (code >= 0 && code <= 255 && codePage)
        return CodePageToUnicode(codePage, code);
    // A code outside one byte, or a record without a page, gives the default character.
    return DEFAULT_CHAR;
}

int32_t SFontNamingInfo::UnicodeToCode(uint16_t value) const
{
    // 0xFFFF stands for no character, so it is turned away before the lookup.
    if (!codePage || value == 0xFFFF)
        return -1;
    return CodePageFromUnicode(codePage, value);
}

std::string SFontNamingInfo::GetCodePageName() const
{
    return codePage ? CodePageName(codePage) : std::string();
}

std::string SFontNamingInfo::GetEncodingName() const
{
    return namedEncoding ? EncodingName(namedEncoding) : std::string();
}

// Returns 1 when the key is known and 0 otherwise, so the caller can offer the pair elsewhere. The
// tables cover fields that are stored as they come; keys that need a conversion or a lookup are
// handled one by one below.
int32_t SFontNamingInfo::ParseProperty(const char* key, const char* value)
{
    static const PropertyField<SFontNamingInfo, std::string> kStrings[] = {
        {"FAMILY_NAME", &SFontNamingInfo::FAMILY_NAME}, {"FOUNDRY", &SFontNamingInfo::FOUNDRY},
        {"COPYRIGHT", &SFontNamingInfo::COPYRIGHT},     {"NOTICE", &SFontNamingInfo::NOTICE},
        {"TRADEMARK", &SFontNamingInfo::TRADEMARK},     {"DESIGNER", &SFontNamingInfo::DESIGNER},
        {"DESIGNER_URL", &SFontNamingInfo::DESIGNER_URL}, {"VENDOR", &SFontNamingInfo::VENDOR},
        {"VENDOR_URL", &SFontNamingInfo::VENDOR_URL},   {"PCL_CHARSET", &SFontNamingInfo::PCL_CHARSET},
    };
    static const PropertyField<SFontNamingInfo, int32_t> kInts[] = {
        {"NO_UNICODES", &SFontNamingInfo::NO_UNICODES},     {"ENC_MODE", &SFontNamingInfo::ENC_MODE},
        {"CREATION_YEAR", &SFontNamingInfo::CREATION_YEAR}, {"MS_CHARSET", &SFontNamingInfo::MS_CHARSET},
        {"PCL_TYPEFACE_FAMILY", &SFontNamingInfo::PCL_TYPEFACE_FAMILY},
    };
    if (!key)
        return 0;
    if (SetPropertyField(*this, key, value, kStrings, kInts))
        return 1;
    if (std::strcmp(key, "DEFAULT_CHAR") == 0)
    {
        // The cast turns the -1 that WriteProperties puts out for no default character back into
        // 0xFFFF.
        DEFAULT_CHAR = static_cast<uint16_t>(ParseIntValue(value));
        return 1;
    }
    if (std::strcmp(key, "CODEPAGE") == 0)
    {
        // Reassigning also sets MS_CHARSET from the page, so an MS_CHARSET key has to come after
        // this one to keep its own value.
        SetCodePageByName(SetQuotedString(value).c_str(), true);
        return 1;
    }
    if (std::strcmp(key, "ENC_ID") == 0)
    {
        SetEncoding(ParseIntValue(value));
        return 1;
    }
    return 0;
}

void SFontNamingInfo::WriteProperties(CPropertiesList& list) const
{
    WriteStringProperty(list, "FAMILY_NAME", FAMILY_NAME.c_str());
    WriteIntProperty(list, "DEFAULT_CHAR", DEFAULT_CHAR == 0xFFFF ? -1 : DEFAULT_CHAR, true);
    WriteStringProperty(list, "FOUNDRY", FOUNDRY.c_str());
    WriteStringProperty(list, "COPYRIGHT", COPYRIGHT.c_str());
    WriteStringProperty(list, "NOTICE", NOTICE.c_str());
    WriteStringProperty(list, "CODEPAGE", GetCodePageName().c_str());
    WriteIntProperty(list, "NO_UNICODES", FontGenerateEncodingOption(), true);
    WriteIntProperty(list, "ENC_MODE", ENC_MODE, true);
    WriteIntProperty(list, "ENC_ID", ENC_ID, true);
    WriteStringProperty(list, "TRADEMARK", TRADEMARK.c_str());
    WriteStringProperty(list, "DESIGNER", DESIGNER.c_str());
    WriteStringProperty(list, "DESIGNER_URL", DESIGNER_URL.c_str());
    WriteStringProperty(list, "VENDOR", VENDOR.c_str());
    WriteStringProperty(list, "VENDOR_URL", VENDOR_URL.c_str());
    WriteIntProperty(list, "CREATION_YEAR", CREATION_YEAR, true);
    // Written after CODEPAGE on purpose of order: read back in sequence, the stored charset
    // replaces the one derived from the page.
    WriteIntProperty(list, "MS_CHARSET", MS_CHARSET, true);
    WriteStringProperty(list, "PCL_CHARSET", PCL_CHARSET.c_str());
    WriteIntProperty(list, "PCL_TYPEFACE_FAMILY", PCL_TYPEFACE_FAMILY, true);
}

void SFontNamingInfo::Write(LStream& s) const
{
    PutString(s, FAMILY_NAME);
    PutString(s, PCL_CHARSET);
    // The name is stored because an index holds only for the present list of pages.
    PutString(s, GetCodePageName());
    // Signed numbers pass through as their 32-bit pattern: -1 is written as 0xFFFFFFFF and Read
    // casts it back to -1.
    PutU32(s, static_cast<uint32_t>(macFamilyId));
    PutU32(s, static_cast<uint32_t>(MS_CHARSET));
    PutU16(s, DEFAULT_CHAR);
    PutString(s, COPYRIGHT);
    PutString(s, FOUNDRY);
    PutString(s, NOTICE);
    PutString(s, TRADEMARK);
    PutString(s, VENDOR);
    PutString(s, VENDOR_URL);
    PutString(s, DESIGNER);
    PutString(s, DESIGNER_URL);
    PutU32(s, static_cast<uint32_t>(CREATION_YEAR));
    PutU32(s, static_cast<uint32_t>(NO_UNICODES));
    PutU32(s, static_cast<uint32_t>(PCL_TYPEFACE_FAMILY));
    PutU32(s, static_cast<uint32_t>(ENC_MODE));
    PutU32(s, static_cast<uint32_t>(ENC_ID));
}

// Takes the fields in exactly the order Write puts them; the stream has no keys, so a field added
// to one must be added at the same place in the other.
void SFontNamingInfo::Read(LStream& s)
{
    FAMILY_NAME = GetString(s);
    PCL_CHARSET = GetString(s);
    std::string page = GetString(s);
    // Selects without reassigning, as the stored family id and charset follow in the stream.
    SelectCodePage(CodePageIndexByName(page.c_str()));
    macFamilyId = static_cast<int32_t>(GetU32(s));
    MS_CHARSET = static_cast<int32_t>(GetU32(s));
    DEFAULT_CHAR = GetU16(s);
    COPYRIGHT = GetString(s);
    FOUNDRY = GetString(s);
    NOTICE = GetString(s);
    TRADEMARK = GetString(s);
    VENDOR = GetString(s);
    VENDOR_URL = GetString(s);
    DESIGNER = GetString(s);
    DESIGNER_URL = GetString(s);
    CREATION_YEAR = static_cast<int32_t>(GetU32(s));
    NO_UNICODES = static_cast<int32_t>(GetU32(s));
    PCL_TYPEFACE_FAMILY = static_cast<int32_t>(GetU32(s));
    ENC_MODE = static_cast<int32_t>(GetU32(s));
    // Goes through SetEncoding so that namedEncoding is looked up again from the number.
    SetEncoding(static_cast<int32_t>(GetU32(s)));
}
