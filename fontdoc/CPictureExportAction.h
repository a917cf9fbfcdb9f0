#pragma once
// Export > Image: the glyphs of the selected cells composed into one picture
// (the grid of CMakePixMapAction) and saved in a picture format the user
// picks.
#include <cstdint>
#include <filesystem>

#include "fontdoc/CMakePixMapAction.h"
#include "fontdoc/PictureFileHooks.h"

class CFontDocument;

class CPictureExportAction : public CMakePixMapAction
{
public:
    CPictureExportAction(bool detached, CBmpFont* font);

    bool WantsProgress() override { return true; }
    bool AsksOnBareFont() override { return true; }
    // The Save dialog; false when it is cancelled or no writer is installed.
    bool RunDialog() override;
    // Saves the picture when one was built.
    void EndGlyphs() override;

    const std::filesystem::path& GetPath() const { return mPath; }
    uint32_t GetTypeCode() const { return mTypeCode; }
    // 0 after a successful save; the writer's error, or -1 when nothing was saved.
    int16_t GetSaveResult() const { return mSaveResult; }

private:
    std::filesystem::path mPath;
    uint32_t mTypeCode = kPictureTypeBMP;
    int16_t mSaveResult = -1;
};

// Export > Image (32896) of the font window, and its enabling rule.
void RunExportImage(CFontDocument& document);
bool CanExportImage(const CFontDocument& document);
