#pragma once
// The naming record of a font: family name, copyright texts, designer and
// vendor, code page, Macintosh family id, Windows and PCL character sets,
// default character and encoding mode. Members are named like the BDF
// properties that carry them.
#include <cstdint>
#include <string>

class CCodePage;
class CEncoding;
class LStream;
class CPropertiesList;
class BitSet;

struct SFontNamingInfo
{
    SFontNamingInfo();
    SFontNamingInfo(const SFontNamingInfo& other) = default;
    SFontNamingInfo& operator=(const SFontNamingInfo& other) = default;

    void Reset();
    void Assign(const SFontNamingInfo& other) { *this = other; }
    // Everything but the family name, the family id and the code page.
    void AssignShared(const SFontNamingInfo& other);

    void SetFamilyName(const char* text) { FAMILY_NAME = text ? text : ""; }
    void SetPclCharset(const char* text) { PCL_CHARSET = text ? text : ""; }
    void SetCodePage(int32_t index, bool reassign);
    void SetCodePageByName(const char* name, bool reassign);
    void SetMacScript(int32_t script, bool reassign);
    void UpdateCodePageFromFondId(bool reassign);
    void SetMsCharset(int32_t charset, bool reassign, int32_t defaultCode);
    void SetPclCharsetAndCodePage(const char* text);
    int32_t SetUniqueFondId(uint16_t id, BitSet* used);
    void SetEncoding(int32_t index);
    void SetEncodingByName(const char* name);

    uint16_t CodeToUnicode(int32_t code) const;
    int32_t UnicodeToCode(uint16_t value) const;
    std::string GetCodePageName() const;
    std::string GetEncodingName() const;
    bool IsSymbolCharset() const { return MS_CHARSET == 2; }

    int32_t ParseProperty(const char* key, const char* value);
    void WriteProperties(CPropertiesList& list) const;
    void Write(LStream& stream) const;
    void Read(LStream& stream);

    int32_t codePageIndex = 0;
    int32_t ENC_ID = 0;
    const CCodePage* codePage = nullptr;
    const CEncoding* namedEncoding = nullptr;
    int32_t macFamilyId = 0;
    int32_t MS_CHARSET = 0;
    std::string PCL_CHARSET;
    uint16_t DEFAULT_CHAR = 0xFFFF;
    std::string FAMILY_NAME;
    std::string COPYRIGHT;
    std::string FOUNDRY;
    std::string NOTICE;
    std::string TRADEMARK;
    std::string DESIGNER;
    std::string DESIGNER_URL;
    std::string VENDOR;
    std::string VENDOR_URL;
    int32_t CREATION_YEAR = 2001;
    int32_t NO_UNICODES = 0;
    int32_t PCL_TYPEFACE_FAMILY = 0;
    int32_t ENC_MODE = 2;

private:
    void SelectCodePage(int32_t index);
};
