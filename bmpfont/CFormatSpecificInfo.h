#pragma once
// Format-specific values of a font: X11 registry and encoding, the X11 font
// name, Windows pitch and family, break character.
#include <cstdint>
#include <string>
#include <vector>

class LStream;
class CPropertiesList;
class CStyleInfo;
class CFontDimensions;
struct SFontNamingInfo;

class CFormatSpecificInfo
{
public:
    CFormatSpecificInfo() = default;
    CFormatSpecificInfo(const CFormatSpecificInfo&) = default;
    CFormatSpecificInfo& operator=(const CFormatSpecificInfo&) = default;
    virtual ~CFormatSpecificInfo() = default;

    void Assign(const CFormatSpecificInfo& other) { *this = other; }
    void SetCharsetFromCodePage(const SFontNamingInfo& naming);
    // Builds the XLFD name; into out when given, else into the X11 font name.
    void BuildXlfdName(const SFontNamingInfo& naming, const CStyleInfo& style, const CFontDimensions& dimensions,
                       std::string* out = nullptr);

    int32_t ParseProperty(const char* key, const char* value);
    void WriteProperties(CPropertiesList& list) const;
    void Write(LStream& stream) const;
    void Read(LStream& stream);

    int32_t PITCH_AND_FAMILY = 0;
    int32_t BREAK_CHAR = 32;
    std::string xlfdName;
    std::string CHARSET_REGISTRY;
    std::string CHARSET_ENCODING;
    std::string FONTNAME_REGISTRY;
    std::string FCS_NAME;
};

// Comment lines of a font, one item per line.
class CCommentsList
{
public:
    void AddLine(const char* text, int32_t length = -1);
    // Line i, 1-based; "" outside 1 .. count.
    const char* GetLine(int32_t i) const;
    int32_t GetCount() const { return static_cast<int32_t>(mLines.size()); }
    void Clear() { mLines.clear(); }

private:
    std::vector<std::string> mLines;
};

// Cleans a name in place: without the PostScript flag keeps bytes above 32;
// with it keeps 33..126 except "'[](){}<>/%\ .
void StripNameChars(std::string& text, bool postScript);
// Splits at runs of '-', CR and LF into the first two tokens.
void SplitAtDash(const char* text, std::string& first, std::string& second);
