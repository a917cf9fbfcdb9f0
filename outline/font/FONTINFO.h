#pragma once
// The naming and style record of an outline font and of a metrics file.
// Texts are owned strings; an empty string stands for "none".
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "outline/engine/MMWEIGHTS.h"

struct FONTINFO
{
    static constexpr int32_t kMaxXuid = 20;

    MMWEIGHTS weights;
    uint16_t unitsPerEm = 1000;
    int32_t uniqueId = -1;
    std::array<int32_t, kMaxXuid> xuid{};
    int16_t xuidCount = 0;
    uint16_t versionMajor = 1;
    uint16_t versionMinor = 0;
    std::string versionText;
    std::string notice;
    std::string fontName;
    std::string fullName;
    std::string menuName;
    std::string macName;
    std::string familyName;
    std::string styleName;
    std::string weightName;
    std::string widthName = "Normal";
    std::string copyright;
    std::string manufacturer;
    std::string preferredFamily;
    std::string preferredStyle;
    std::string compatibleFullName;
    std::string sampleText;
    std::string license;
    std::string licenseUrl;
    std::string trademark;
    std::string designer;
    std::string designerUrl;
    std::string vendorUrl;
    std::string versionString;
    std::string uniqueFontId;
    std::array<char, 4> vendorId{};
    uint16_t styleFlags = 64;
    int16_t copyrightYear = 0;
    int32_t weightClass = -1;
    int32_t fixedPitch = 0;
    double italicAngle = 0.0;
    double slantAngle = 0.0;
    int16_t underlinePosition = -100;
    int16_t underlineThickness = 50;
    int32_t extraValue = 0;
    int16_t macFondId = 128;
    std::array<int32_t, 6> blueCounts{};
    int16_t windowsCharset = 0;
    int32_t optionalValue1 = -1;
    int32_t optionalValue2 = -1;
    int32_t windowsFamily = 0;
    std::string extraText = " 9U";
    std::array<uint8_t, 10> panose{};

    void Init() { *this = FONTINFO(); }
    // Every field but the style name.
    void CopyFrom(const FONTINFO& source);
    // Every field but the style name; 1 or 0.
    int32_t Equals(const FONTINFO& other) const;
    void SetUnitsPerEm(uint16_t units);
    void UpdateStyleFlags();
    // Year and manufacturer from the copyright text, or from another text
    // of the same kind (nothing for an empty text).
    void ParseCopyright();
    void ParseCopyrightOf(const std::string& text);
    // The key-value text file that accompanies some Type 1 fonts; 1 when the
    // file cannot be opened (the record unchanged), else 0.
    int32_t ReadInfoFile(const std::filesystem::path& path);
};

int32_t WeightClassToNameIndex(int32_t weightClass);
const char* WeightName(int32_t weightClass);
int32_t WeightClassAt(int32_t index);
int32_t WeightClassFromName(const char* name);
const char* WidthName(int32_t widthClass);
int32_t WidthClassFromName(const char* name);
// Index of a metrics-file keyword (case ignored), -1 when absent.
int32_t KeywordIndex(const char* word);
