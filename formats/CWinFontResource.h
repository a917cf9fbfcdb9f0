#pragma once
// A Windows raster font resource (FNT versions 2.0 and 3.0): the header as
// the file holds it, the glyph table, the bit image and the names; built from
// a font, written, read, and turned back into a font.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/CWinResource.h"
#include "formats/SaveLosses.h"

class CBmpFont;
class CDocumentStorage;
struct SFontNamingInfo;
class CStyleInfo;

struct SWinGlyphEntry
{
    uint16_t width = 0;
    uint32_t offset = 0; // from the resource when read, from the bit image when built
    uint32_t height = 0;
    uint32_t a = 0, b = 0, c = 0;
};

class CWinFontResource : public CWinResource, public SWinFontHeader
{
public:
    CWinFontResource() = default;
    // Reads the resource of size bytes at offset; IsValid tells whether it was whole.
    CWinFontResource(SWinResReader& in, uint32_t offset, uint32_t size);

    // The offsets of a resource about to be written; answers its total size.
    uint32_t ComputeLayout(uint32_t& bitsOffset, uint32_t& faceOffset, uint32_t& deviceOffset) const;
    uint32_t GetSize() const override;
    void Write(std::vector<uint8_t>& out) const override;
    bool IsValid() const { return mValid; }
    uint32_t EntrySize() const;

    uint32_t bitsPointer = 0, bitsOffset = 0;
    uint8_t reserved = 0;
    uint32_t flags = 0;
    uint16_t aSpace = 0, bSpace = 0, cSpace = 0;
    uint32_t colorTableOffset = 0;
    uint8_t reserved1[16] = {};

    std::vector<SWinGlyphEntry> glyphs;
    std::string faceName;
    std::string deviceName;
    std::vector<uint8_t> bits;

private:
    bool mValid = true;
};

// The resource of a font. The naming and style records, when given, stand in
// for the font's own; the font is not changed. Throws kErrAssert when the font
// has no encoded code or does not fit the format.
// losses, when given, receives what the resource cannot hold: the glyphs
// that no code of it reaches (not in its character set, or beyond its 256
// codes), those of no width and those with ink outside their cells.
std::unique_ptr<CWinFontResource> BuildFntResource(const CBmpFont& font, const SFontNamingInfo* naming = nullptr,
                                                   const CStyleInfo* style = nullptr, SSaveLosses* losses = nullptr);
// The Windows character set of fonts written in it, for the save's message
// (-1 for several sets; with an own encoding, the encoding is named instead).
std::string WindowsSetName(int32_t charset, bool ownEncoding);
// A new font from a valid resource, or null; warnings go to the converter.
std::unique_ptr<CBmpFont> ReadFntResource(const CWinFontResource& resource, CDocumentStorage* converter);

// Copies at most n characters, cut at the last blank or period when too long.
void CopyTrimmedText(uint8_t* destination, const std::string& text, size_t n);
// The text of a fixed field: up to its first NUL or all n bytes.
std::string CopyFixedText(const uint8_t* field, size_t n);
