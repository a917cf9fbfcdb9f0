#pragma once
// The tables of an X11 portable compiled font (PCF), parsed from memory into
// plain records. Every count, offset and length is checked against the bytes
// of its table; a malformed file gives an error text and no data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// PCF table types.
constexpr uint32_t kPcfProperties = 1;
constexpr uint32_t kPcfAccelerators = 2;
constexpr uint32_t kPcfMetrics = 4;
constexpr uint32_t kPcfBitmaps = 8;
constexpr uint32_t kPcfInkMetrics = 16;
constexpr uint32_t kPcfEncodings = 32;
constexpr uint32_t kPcfSWidths = 64;
constexpr uint32_t kPcfGlyphNames = 128;
constexpr uint32_t kPcfBDFAccelerators = 256;

constexpr uint32_t kPcfMagic = 0x70636601;

struct SPCFMetric
{
    int16_t leftSideBearing = 0;
    int16_t rightSideBearing = 0;
    int16_t characterWidth = 0;
    int16_t ascent = 0;
    int16_t descent = 0;
    int16_t attributes = 0;
    uint32_t bitmapOffset = 0;
    int32_t code = -1; // -1 until the encodings give one
};

struct SPCFProperty
{
    std::string name;
    uint32_t nameOffset = 0;
    bool isString = false;
    std::string text;
    int32_t value = 0;
};

struct SPCFGlyphImage
{
    int32_t width = 0;   // right - left side bearing; below 1 means no bitmap
    int32_t height = 0;  // ascent + descent; below 1 means no bitmap
    uint32_t rowBytes = 0;
    std::span<const uint8_t> rows; // in the font's bitmap block; most significant bit leftmost, rows padded to rowBytes
};

// The images and names point into the blocks the font owns: it moves but
// never copies.
struct SPCFFont
{
    SPCFFont() = default;
    SPCFFont(const SPCFFont&) = delete;
    SPCFFont& operator=(const SPCFFont&) = delete;
    SPCFFont(SPCFFont&&) = default;
    SPCFFont& operator=(SPCFFont&&) = default;

    std::vector<SPCFProperty> properties;
    std::vector<SPCFMetric> metrics;
    std::vector<SPCFGlyphImage> images;  // one per metric
    std::vector<std::string_view> names; // one per metric (empty when the pool gives none)
    std::vector<uint8_t> bitmapBlock;    // holds the bitmap data, bits and bytes in order
    std::vector<char> namePool;          // the glyph-name texts; a zero byte follows each name
    uint16_t defaultChar = 0xFFFF;
    bool constantWidth = false;
    int32_t fontAscent = 0;
    int32_t fontDescent = 0;

    const SPCFProperty* FindProperty(const char* name) const;
};

// True when the data begins with the PCF magic (little-endian 0x70636601).
bool IsPCFData(const uint8_t* data, size_t size);

// Parses a whole file. Answers true with the font, or false with a short
// reason in error.
bool ParsePCF(const uint8_t* data, size_t size, SPCFFont& font, std::string& error);
// The same over a file the font takes in: its bitmap data is put in order in
// place rather than copied (the file is left empty once the font has it).
bool ParsePCF(std::vector<uint8_t>&& file, SPCFFont& font, std::string& error);
