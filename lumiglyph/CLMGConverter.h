#pragma once
// The Lumiglyph family converter: a file of layered photographic glyphs
// becomes one 32-bit font per size of a project, and the fonts of a project's
// style are written back as one file, one picture per glyph, inside it or
// beside it as the options say.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/CFamilyFileConverter.h"
#include "lumiglyph/LumiglyphFile.h"

constexpr uint32_t kTypeLMG = 0x4C4D4720; // 'LMG '
constexpr int32_t kStrLMGName = 50312;
constexpr int32_t kStrLMGExtension = 50313;

class CLMGConverter : public CFamilyFileConverter
{
public:
    CLMGConverter();

    bool IdentifyFile(const std::filesystem::path& path) override;
    bool CanShareFonts() const override { return true; }
    uint32_t GetOwnExportConstraints(const CBmpFont* font, uint32_t typeCode) override;
    // Every size of the file becomes a font of the project (3519 when the
    // file is not a readable Lumiglyph file; the project is then untouched).
    int16_t ReadFamily(const std::filesystem::path& path, CProjectStorage& storage) override;
    // The fonts of the first style that has fonts: 0, -50 with nothing to
    // write, -20 when the file cannot be written (the old one stays).
    int16_t WriteFamily(const std::filesystem::path& path, CProjectStorage& storage) override;

    const std::string& GetLastError() const { return mLastError; }

private:
    // The pictures stored beside the file (through the safe writer).
    int16_t WritePictureFiles(const std::filesystem::path& folder, const std::vector<SLumiglyphPictureFile>& pictures);

    std::string mLastError;
};
