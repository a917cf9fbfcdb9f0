#pragma once
// The picture converters live above the font document: the application hands
// the picture exports their Save dialog and writer here.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class CPixMap;

// The type code of the BMP converter, which the Save dialog offers first.
constexpr uint32_t kPictureTypeBMP = 2;

struct SPictureFileHooks
{
    // The Save dialog over the formats that can be written, preset to
    // typeCode and proposing a name; false when the user cancels.
    std::function<bool(uint32_t& typeCode, std::filesystem::path& path, int32_t& flag,
                       const std::string& proposedName)>
        askFileName;
    // Writes the picture in the format of typeCode through the safe-replace
    // writer; 0, or an error code after the writer showed its message.
    std::function<int16_t(const std::filesystem::path& path, uint32_t typeCode, const CPixMap& picture)> save;

    bool Installed() const { return askFileName && save; }
};

SPictureFileHooks& PictureFileHooks();
