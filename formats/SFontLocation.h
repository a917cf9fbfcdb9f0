#pragma once
// Where a font is stored: its file, its number inside the file, a second
// number and its kind, with a cached answer to whether the file exists.
#include <cstdint>
#include <filesystem>

// Kinds at or above this value mark outline fonts.
constexpr int32_t kLocationOutlineSfnt = 0x7FFFFFFE;
constexpr int32_t kLocationOutlineType1 = 0x7FFFFFFF;

struct SFontFileLocation
{
    SFontFileLocation() = default;
    SFontFileLocation(const std::filesystem::path& p, int32_t secondary, int32_t font, int32_t k)
    {
        Set(p, secondary, font, k);
    }

    void Set(const std::filesystem::path& p, int32_t secondary, int32_t font, int32_t k)
    {
        path = p;
        secondaryId = secondary;
        fontId = font;
        kind = k;
        cached = 0;
        missing = 0;
    }
    // Tests the path once (an empty path counts as missing) and keeps the answer.
    bool FileExists()
    {
        if (!cached)
        {
            std::error_code ec;
            missing = (path.empty() || !std::filesystem::is_regular_file(path, ec)) ? 1 : 0;
            cached = 1;
        }
        return missing == 0;
    }
    void ClearCache() { cached = 0; }
    bool IsOutline() const { return kind >= kLocationOutlineSfnt; }

    std::filesystem::path path;
    int32_t fontId = -1;
    int32_t secondaryId = -1;
    int32_t kind = 0;
    uint8_t missing = 0;
    uint8_t cached = 0;
};

// The converters' name of the record. The font model keeps a record of the
// same name for projects; until the two are one, this one has its own
// class name so that the program never holds two classes of one name.
using SFontLocation = SFontFileLocation;
