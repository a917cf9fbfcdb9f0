#pragma once
// Windows font sets (".fon"): several raster fonts as FONT resources of a
// 16-bit Windows executable, with a font directory, module name and
// description. Fonts are read from NE, LE and PE files alike.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "formats/CFamilyFileConverter.h"


constexpr uint32_t kTypeFON = 0x464F4E20; // 'FON '
constexpr int32_t kStrFONName = 50262;
constexpr int32_t kStrFONExtension = 50263;
constexpr uint32_t kOutlineFontKind = 0x7FFFFFFE;

// One font of a set as read: its position among the FONT resources, the
// naming and style records its header gives, and the font (null for a
// resource that holds no readable raster font, such as a vector font).
struct SFonFont
{
    int32_t index = 0;
    bool vector = false;
    int32_t pixelSize = 0;
    SFontNamingInfo naming;
    CStyleInfo style;
    std::unique_ptr<CBmpFont> font;
};

// One font to write: the font with the records of its family and style
// (used in place of the font's own; the font is not changed).
struct SFonMember
{
    std::string name;            // for messages
    const CBmpFont* font = nullptr; // null: not loadable
    const SFontNamingInfo* naming = nullptr;
    const CStyleInfo* style = nullptr;
    bool outline = false; // outline fonts and items found not valid are skipped
};

class CFONConverter : public CFamilyFileConverter
{
public:
    CFONConverter();

    int16_t GetFormatNumber() const override { return 135; }
    bool IdentifyFile(const std::filesystem::path& path) override;
    // A gzip-compressed file is read as the plain one.
    bool ReadsCompressedFiles() const override { return true; }
    uint32_t GetMemberFontType() const override { return 0x464E5420; } // 'FNT '
    // Every FONT resource becomes a font of the project (3519 for a file
    // that is not a font set; the project is then untouched).
    int16_t ReadFamily(const std::filesystem::path& path, CProjectStorage& storage) override;
    // Every bitmap font of the project as one set: 0, -50 with nothing to
    // write, -20 when the file cannot be written (the old one stays).
    int16_t WriteFamily(const std::filesystem::path& path, CProjectStorage& storage) override;

    // Reads every FONT resource. 0, or kStatusNotThisFormat for an empty or
    // unreadable file. The project name is left as it was when the file has
    // no description.
    int16_t ReadFonts(const std::filesystem::path& path, std::string& projectName, std::vector<SFonFont>& fonts);
    int16_t ReadFontsFromMemory(const uint8_t* data, size_t size, std::string& projectName,
                                std::vector<SFonFont>& fonts);
    // Writes the members as one set through a temporary file; resources are
    // numbered 1..n in order. 0, -50 when nothing could be written, or
    // kStatusWriteFailed (the old file is unchanged).
    int16_t WriteFonts(const std::filesystem::path& path, const std::string& projectName,
                       const std::vector<SFonMember>& members);
    // The file's bytes without writing them (an empty block when nothing fits).
    std::vector<uint8_t> BuildFontSet(const std::string& projectName, const std::vector<SFonMember>& members);
    const std::string& GetLastError() const { return mLastError; }

private:
    std::string mLastError;
    bool mHadDescription = false;
    int16_t WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
};
