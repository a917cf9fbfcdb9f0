#pragma once
// The picture writers live beside the metrics window, not below it: the
// application hands the preview export its file chooser and writer here.
#include <cstdint>
#include <filesystem>
#include <functional>

class CPixMap;
class CWnd;

struct SPreviewExportHooks
{
    // Asks for the picture's type and path; false when the user cancels.
    std::function<bool(uint32_t& typeCode, std::filesystem::path& path, int32_t& flag, CWnd* parent)> askFileName;
    // Writes the picture; 0 on success, else an error code.
    std::function<int16_t(const std::filesystem::path& path, uint32_t typeCode, const CPixMap& picture)> save;
    // The type code offered first.
    uint32_t defaultType = 0;

    bool Installed() const { return askFileName && save; }
};

SPreviewExportHooks& PreviewExportHooks();
