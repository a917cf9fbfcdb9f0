#pragma once
// The style record of a font: weight, slant, set width, spacing, face and menu
// names, versions, code-page ranges and an optional own 256-slot encoding.
#include <algorithm>
#include <cstdint>
#include <string>

class ENCODING;
class LStream;
class CPropertiesList;
class CUnicodeMap;
struct SFontNamingInfo;

// The OpenType OS/2 code-page range masks.
class CCodepageRange
{
public:
    CCodepageRange() = default;
    CCodepageRange(const CCodepageRange&) = default;
    CCodepageRange& operator=(const CCodepageRange&) = default;
    virtual ~CCodepageRange() = default;

    bool IsBitSet(int32_t bit) const;
    void SetBit(int32_t bit, bool on);
    static int32_t GetOrderedBit(int32_t position);
    static std::string GetOrderedName(int32_t position);
    void ComputeFromUnicodes(const CUnicodeMap& set, double thresholdPercent);
    int32_t ParseProperty(const char* key, const char* value);
    void WriteProperties(CPropertiesList& list) const;
    void Write(LStream& stream) const;
    void Read(LStream& stream);

    uint32_t CP_RANGE_1 = 0;
    uint32_t CP_RANGE_2 = 0;
};

class CStyleInfo
{
public:
    CStyleInfo();
    CStyleInfo(const CStyleInfo& other);
    CStyleInfo& operator=(const CStyleInfo& other);
    virtual ~CStyleInfo();

    void Assign(const CStyleInfo& other);
    void Reset();
    // Keeps a deep copy of the encoding (null removes it).
    void SetEncoding(const ENCODING* encoding);
    const ENCODING* GetEncoding() const { return mEncoding; }
    void SetSpacing(bool fixed, bool cell) { SPACING = !fixed ? 8 : (cell ? 32 : 16); }
    bool IsFixedPitch() const { return SPACING == 16 || SPACING == 32; }
    bool IsItalic(bool useMacStyle) const;
    void SetMacFontStyle(int32_t value) { MAC_FONT_STYLE = static_cast<int16_t>(value); }
    void UpdateMacFontStyle();
    void SetMacFontStyleFromStyleName();
    void CompleteFromNaming(const SFontNamingInfo& naming);
    int32_t GetRelativeWeight() const;
    int32_t GetRelativeSetwidth() const { return RELATIVE_SETWIDTH ? RELATIVE_SETWIDTH : 50; }
    void SetRelativeWeight(int32_t v) { RELATIVE_WEIGHT = v; }
    // The relative weight of a weight class (400 normal, 700 bold, as
    // OpenType and Windows fonts give it): a tenth of it, at most 100.
    void SetWeightClass(int32_t weightClass) { RELATIVE_WEIGHT = std::clamp(weightClass / 10, 0, 100); }
    void SetRelativeSetwidth(int32_t v) { RELATIVE_SETWIDTH = v; }

    int32_t ParseProperty(const char* key, const char* value);
    void WriteProperties(CPropertiesList& list) const;
    void Write(LStream& stream) const;
    void Read(LStream& stream);

    int32_t MAC_FONT_STYLE = 0;
    std::string ADD_STYLE_NAME;
    std::string WEIGHT_NAME;
    std::string SETWIDTH_NAME;
    std::string FACE_NAME;
    std::string FONT_NAME;
    std::string MENU_NAME;
    std::string UNIQUE_FONT_ID;
    int32_t HI_VERSION = 1;
    int32_t LO_VERSION = 0;
    std::string VERSION;
    int32_t WEIGHT = 0;
    int32_t DESTINATION = 0;
    int32_t SLANT = 0;
    int32_t SPACING = 8;
    CCodepageRange codePageRanges;
    int32_t RELATIVE_SETWIDTH = 0;
    int32_t RELATIVE_WEIGHT = 0;

private:
    ENCODING* mEncoding = nullptr;
};
