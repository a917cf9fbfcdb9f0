#pragma once
// The compressed glyph-template file ("KVNwTmpl"): a small big-endian bitmap
// font with packed glyph entries and bitmaps.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct STemplateGlyph
{
    int32_t code = -1;
    uint8_t rowBytes = 0;
    int8_t xOffset = 0;
    int8_t yOffset = 0; // of the bottom row from the baseline
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t advance = 0;
    size_t bitmap = 0; // offset of its rows in the bitmap block
};

class STemplateFont
{
public:
    STemplateFont() = default;
    virtual ~STemplateFont() = default;

    // 1 when the whole file was read, else 0.
    int32_t Read(const std::filesystem::path& path);
    int32_t ReadBytes(const uint8_t* data, size_t size);
    // 1 when the file was written completely (through a temporary file).
    int32_t Write(const std::filesystem::path& path) const;
    std::vector<uint8_t> ToBytes() const;

    static void SetText(std::string& target, const char* text) { target = text ? text : ""; }
    void AllocEntries() { entries.assign(glyphCount, STemplateGlyph{}); }
    const uint8_t* GlyphBits(const STemplateGlyph& g) const { return bitmapBlock.data() + g.bitmap; }

    uint32_t version = 0x01000000;
    std::string name, text2, text3;
    uint8_t sizeByte = 0;
    uint8_t depthByte = 0;
    std::vector<std::string> extraStrings;
    uint32_t glyphCount = 0;
    uint8_t fontBox[4] = {};
    std::vector<STemplateGlyph> entries;
    std::vector<uint8_t> bitmapBlock; // plain rows, entry after entry
};

// True when the file's first 8 bytes are "KVNwTmpl".
bool IsCompressedTemplateFile(const std::filesystem::path& path);
