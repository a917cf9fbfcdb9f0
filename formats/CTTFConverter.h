#pragma once
// Bitmap-only TrueType and OpenType files ("OpenType SBIT (Bitmap) Font"): a
// family format whose every embedded strike is one bitmap font; writing puts
// the fonts of one style into one file, embedded into the style's outline
// font when it has one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "formats/CFamilyFileConverter.h"

class CBmpFont;

constexpr uint32_t kTypeSfnt = 0x73666E74; // 'sfnt'
constexpr int32_t kStrTTFName = 50270;
constexpr int32_t kStrTTFExtension = 50271;
constexpr int32_t kStrFontNotSaved = 50327;
constexpr int32_t kStrInappropriateFont = 141;
constexpr uint32_t kTTFExportConstraints = 0x27580;

// What a bitmap sfnt file holds for a project: the strikes as fonts, the
// family's naming and the style's fields, and the whole file as the outline
// font when it has outlines.
struct STTFamily
{
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    SFontNamingInfo naming;
    CStyleInfo style;
    std::vector<uint8_t> outlineFont; // empty without outlines
    std::vector<std::string> warnings;  // what was dropped to read the strikes
    std::string damage;                 // why an sfnt could not be read (its status is then -19)
    STTFamily();
    ~STTFamily();
};

class CTTFConverter : public CFamilyFileConverter
{
public:
    CTTFConverter();
    ~CTTFConverter() override;

    bool SupportsOutlineFonts() const override { return true; }
    bool HasOwnExportConstraints() const override { return true; }
    bool GetFormatOption() const override { return true; }
    bool IdentifyFile(const std::filesystem::path& path) override;
    // A gzip-compressed file is read as the plain one.
    bool ReadsCompressedFiles() const override { return true; }
    uint32_t GetOwnExportConstraints(const CBmpFont*, uint32_t) override { return kTTFExportConstraints; }
    // Every strike becomes a font of one family and style, at location kinds
    // 1, 2, ... in strike order; a file with outlines adds the whole file as
    // an outline font (kind 0x7FFFFFFE). 3519 when it is not an sfnt, -19
    // (with the reason noted) when its tables are damaged; the project is
    // then untouched. Every face of a font collection is read so, as a file
    // of its own, the face's number (from 0) being the location's index in
    // the file; faces that do not read are reported.
    int16_t ReadFamily(const std::filesystem::path& path, CProjectStorage& storage) override;
    // The bitmap fonts of the first style that holds fonts, as one file,
    // embedded into that style's outline font when it has one: 0, or -1.
    int16_t WriteFamily(const std::filesystem::path& path, CProjectStorage& storage) override;

    // The index in the file of the fonts of a file that is no collection.
    static constexpr int32_t kLocationWholeFile = 128;

    // Reads every strike of the file: 0, 3519 when it is not an sfnt, or -19
    // with the damaged tables named in the family's `damage` when it is an
    // sfnt whose tables cannot be read (the family is then untouched).
    static int16_t ReadFamilyFile(const std::filesystem::path& path, STTFamily& family);
    static int16_t ReadFamilyBytes(const uint8_t* bytes, size_t size, STTFamily& family);
    // Writes the strikes (pixel sizes and depths of one style) into one file,
    // embedded into the outline font when one is given; the naming and style
    // records are the family's. 0, or -1 after reporting the failure; the
    // old file stays as it was.
    static int16_t WriteFamilyFile(const std::filesystem::path& path, const std::vector<CBmpFont*>& strikes,
                                   const std::vector<uint8_t>* outlineFont, const SFontNamingInfo& naming,
                                   const CStyleInfo& style);
    // The same into memory; empty on failure.
    static std::vector<uint8_t> BuildFamilyBytes(const std::vector<CBmpFont*>& strikes,
                                                 const std::vector<uint8_t>* outlineFont,
                                                 const SFontNamingInfo& naming, const CStyleInfo& style);

private:
    int16_t ReadCollection(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                           CProjectStorage& storage);
    // The family's fonts and outline font as members at the index in the file.
    void AddFamilyMembers(const std::filesystem::path& path, int32_t fontIndex, STTFamily& family,
                          SFamilyContents& contents);
};
