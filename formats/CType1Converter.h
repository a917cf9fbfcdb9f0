#pragma once
// Type 1 font programs (".pfb" segmented binary, ".pfa" text): opened as a
// project holding the program as its outline font, from which bitmap fonts
// are made at any size. Reading only: a held Type 1 font is saved through
// its project.
#include <cstdint>
#include <filesystem>

#include "formats/CFamilyFileConverter.h"

constexpr uint32_t kTypeType1Binary = 0x4C57464E; // 'LWFN'
constexpr uint32_t kTypeType1Text = 0x54315041;   // 'T1PA'
constexpr int16_t kStatusNotType1 = 3519;

class CType1Converter : public CFamilyFileConverter
{
public:
    // The binary form's converter (".pfb") or the text form's (".pfa").
    explicit CType1Converter(bool binary);

    bool SupportsOutlineFonts() const override { return true; }
    // A gzip-compressed program is read as the plain one.
    bool ReadsCompressedFiles() const override { return true; }
    // A PFB file (segment marker 0x80 0x01) for the binary converter, a text
    // program ("%!PS-AdobeFont" or "%!FontType1") for the other; the program
    // must read whole.
    bool IdentifyFile(const std::filesystem::path& path) override;
    // One outline item of the program's family and style; 3519 when the file
    // is not a whole Type 1 program (the project is then untouched).
    int16_t ReadFamily(const std::filesystem::path& path, CProjectStorage& storage) override;

private:
    bool mBinary;
};
