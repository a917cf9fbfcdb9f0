#pragma once
// HP PCL bitmap soft fonts (".sfp"): a font header escape and one character
// code and character data escape per glyph.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/CFontFileConverter.h"

class CGlyph;

constexpr uint32_t kTypeSFP = 0x53465020; // 'SFP '
constexpr int32_t kStrSFPName = 50125;
constexpr int32_t kStrSFPExtension = 50126;
constexpr int32_t kStrSFPReadError = 50127;
constexpr int32_t kStrSFPWriteError = 50128;
constexpr int32_t kSFPMaxPiece = 32700;
constexpr int32_t kSFPMaxComment = 799;

// The font header.
struct SPCLFontDescriptor
{
    uint16_t size = 0;
    uint8_t headerFormat = 0;
    uint8_t fontType = 0;
    uint8_t styleHigh = 0;
    uint8_t reserved = 0;
    uint16_t baseline = 0;
    uint16_t cellWidth = 0;
    uint16_t cellHeight = 0;
    uint8_t orientation = 0;
    uint8_t spacing = 0;
    uint16_t symbolSet = 0;
    uint16_t pitch = 0;
    uint16_t height = 0;
    uint16_t xHeight = 0;
    int8_t widthType = 0;
    uint8_t styleLow = 0;
    int8_t strokeWeight = 0;
    uint8_t typefaceLow = 0;
    uint8_t typefaceHigh = 0;
    uint8_t serifStyle = 0;
    uint8_t quality = 0;
    uint8_t placement = 0;
    int8_t underlineDistance = 0;
    uint8_t underlineHeight = 0;
    uint16_t textHeight = 0;
    uint16_t textWidth = 0;
    uint16_t firstCode = 0;
    uint16_t lastCode = 0;
    uint8_t pitchExtended = 0;
    uint8_t heightExtended = 0;
    uint16_t capHeight = 0;
    uint16_t fontNumber[2] = {0, 0};
    char name[16] = {};
    uint16_t xResolution = 0;
    uint16_t yResolution = 0;
    std::string comment;
};

// One character's data.
struct SPCLCharDescriptor
{
    uint8_t format = 0;
    uint8_t continuation = 0;
    uint8_t descriptorSize = 0;
    uint8_t charClass = 0;
    uint8_t orientation = 0;
    uint8_t reserved = 0;
    int16_t leftOffset = 0;
    int16_t topOffset = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t deltaX = 0;
    std::vector<uint8_t> data;
    bool started = false;
};

class CSFPConverter : public CFontFileConverter
{
public:
    CSFPConverter();

    int16_t GetFormatNumber() const override { return 130; }
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return 0x4262; }
    CBmpFont* ReadFont(LStream& stream) override;
    void WriteFont(LStream& stream, CBmpFont& font, int32_t saveValue) override;
    bool IdentifyStream(LStream& stream) override;

    // The header defaults of the writer (descriptor size, header format,
    // font type, orientation and two unused values).
    static void SetHeaderDefaults(const int32_t values[6]);
    static const int32_t* GetHeaderDefaults();
};

// Escape sequences.
bool ReadPCLEscape(LStream& stream, std::string& prefix, int32_t& number, char& terminator);
bool FindPCLEscape(LStream& stream, const char* prefix, char terminator, int32_t& number, int32_t limit);
bool MatchPCLEscape(LStream& stream, const char* prefix, char terminator, int32_t& number);
void WritePCLEscape(LStream& stream, const char* prefix, char terminator, int32_t number);

void ReadPCLFontDescriptor(LStream& stream, SPCLFontDescriptor& descriptor, int32_t n);
void ReadPCLCharDescriptor(LStream& stream, SPCLCharDescriptor& descriptor, int32_t n);
// Brings sizes that the font cannot hold (a height above 13107 quarter dots,
// a baseline or resolution above 32767) down to the largest it can; true when
// one was changed.
bool LimitPCLFontSizes(SPCLFontDescriptor& d);
void ApplyPCLFontDescriptor(CBmpFont& font, const SPCLFontDescriptor& descriptor, const std::string& fileName);
CGlyph* MakeGlyphFromPCLChar(CBmpFont& font, const SPCLCharDescriptor& descriptor, int32_t code);
void BuildPCLFontDescriptor(CBmpFont& font, SPCLFontDescriptor& descriptor, int32_t& size);
void BuildPCLCharDescriptor(CBmpFont& font, const CGlyph& glyph, SPCLCharDescriptor& descriptor);
void WritePCLFontDescriptor(LStream& stream, const SPCLFontDescriptor& descriptor);
void WritePCLCharacter(LStream& stream, const SPCLCharDescriptor& descriptor, int32_t length, int32_t offset);

uint16_t ParsePCLSymbolSet(const char* text);
std::string FormatPCLSymbolSet(uint16_t value);
int32_t PCLWidthTypeIndex(const std::string& name);
int32_t PCLStrokeWeightIndex(const std::string& name);
int32_t PCLSerifStyleIndex(const std::string& name);
// Names of the tables; "" outside their ranges.
const char* PCLWidthTypeName(int32_t value);
const char* PCLStrokeWeightName(int32_t value);
const char* PCLSerifStyleName(int32_t value);
const char* PCLTypefaceName(int32_t number);
// The typeface table in its order: its size, and entry i's number and name.
int32_t PCLTypefaceCount();
int32_t PCLTypefaceNumberAt(int32_t i);
const char* PCLTypefaceNameAt(int32_t i);
// The table position of a typeface number, -1 when it is not there.
int32_t PCLTypefacePosition(int32_t number);
