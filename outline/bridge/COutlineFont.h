#pragma once
// A whole outline font file (an sfnt, or a Type 1 program) held in memory,
// kept with the bitmap fonts made from it. A held sfnt carries no embedded
// bitmap tables: they are removed on the way in.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class LStream;
class TTF;
class TTF_FILE;
class CBmpFont;
class CStyleInfo;
class StatusViewer;
struct SFontNamingInfo;

// Handler format codes of the outline kinds.
constexpr int32_t kOutlineKindSfnt = 0x7FFFFFFE;
constexpr int32_t kOutlineKindType1 = 0x7FFFFFFF;

class COutlineFont
{
public:
    enum : int16_t
    {
        kKindNone = 0,
        kKindSfnt = 1,
        kKindType1 = 2
    };

    // Reads the stream form: kind (16 bits), length (32 bits), the bytes.
    explicit COutlineFont(LStream& stream);
    COutlineFont(const COutlineFont& other);
    // Kind 0 guesses from the name: ".ttf", ".otf", ".ttc" or ".otc" in any
    // case is an sfnt, ".pfa" or ".pfb" a Type 1 program. Of a font
    // collection the face numbered face (from 0) is held, as a font file of
    // its own; no bytes are held when the collection has no such face.
    COutlineFont(const std::filesystem::path& path, int16_t kind, int32_t face = 0);
    COutlineFont(TTF_FILE& stream, int16_t kind);
    COutlineFont(const void* data, size_t size, int16_t kind);
    // The font of an sfnt resource, written whole (an sfnt); a write error
    // throws 'asrt'.
    explicit COutlineFont(TTF& font);
    virtual ~COutlineFont();
    COutlineFont& operator=(const COutlineFont&) = delete;
    void Assign(const COutlineFont& other);

    void Write(LStream& stream) const;

    int16_t GetKind() const { return mKind; }
    bool HasData() const { return !mBytes.empty(); }
    const std::vector<uint8_t>& GetBytes() const { return mBytes; }
    std::string GetExtension() const;
    uint32_t GetFileType() const;
    uint32_t GetCreator() const;
    int32_t GetKindFlags() const;

    // 0 done, -50 nothing held, -20 write failure; saved through the safe-replace writer.
    int16_t SaveToFile(const std::filesystem::path& path) const;
    // The names and style of the held font; false when they cannot be read.
    bool ReadNaming(SFontNamingInfo& naming, CStyleInfo& style) const;
    // Appends one glyph per outline glyph to the font, rendering each outline
    // into its bitmap when asked.
    bool LoadGlyphOutlines(CBmpFont* font, bool render, StatusViewer* progress) const;
    void RemoveBitmapTables();

private:
    std::vector<uint8_t> mBytes;
    int16_t mKind = kKindNone;
};

// True when the file name's extension is ".ttf", ".otf", ".ttc" or ".otc"
// in any case.
bool IsTrueTypePath(const std::filesystem::path& path);
// True when the file name's extension is ".pfa" or ".pfb" in any case.
bool IsType1Path(const std::filesystem::path& path);

// What the held font needs of the sfnt readers of the bitmap-font formats,
// which sit above this library: installed by the formats library.
class COutlineFontServices
{
public:
    virtual ~COutlineFontServices() = default;
    virtual bool ReadNaming(const COutlineFont& font, SFontNamingInfo& naming, CStyleInfo& style) = 0;
    virtual bool LoadGlyphOutlines(const COutlineFont& font, CBmpFont* target, bool render, StatusViewer* progress) = 0;
};
void SetOutlineFontServices(COutlineFontServices* services);
