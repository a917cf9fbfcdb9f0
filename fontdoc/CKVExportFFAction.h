#pragma once
// Export > Outline Pixelfont: an outline font in which every pixel is drawn
// as a primitive shape, sized so that the outline font shows the pixels one
// to one at a target size. The font is written as a ZNB file into memory and
// handed to the outline editor as one block, or saved as a file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "fontdoc/CFontTransformAction.h"
#include "fontdoc/KeroviaExport.h"

class CFontDocument;
class FONT;

constexpr int32_t kCmdExportOutlinePixelFont = 32899;
// More inked pixels than this in one glyph are refused.
constexpr int32_t kMaxPixelFontInk = 750;

// The dialog's settings, kept for the rest of the run.
struct SPixelFontExportSettings
{
    int32_t targetSize = 8;      // 1 to 2048
    int32_t overlap = 0;         // 0 editable pixels, 1 overlapping pixels
    int32_t kind = 1;            // primitive kind, 1 to 10
    int32_t horizontalScale = 100;
    int32_t verticalScale = 100;
    int32_t linked = 1;
    int32_t width = 10;          // primitive width in percent
};
SPixelFontExportSettings& PixelFontExportSettings();

class CKVExportFFAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50169; // "Exporting outline font..."
    CKVExportFFAction(bool detached, CBmpFont* font, int32_t pingFlag);
    // The same with a preset target: the link opens with its value.
    CKVExportFFAction(bool detached, CBmpFont* font, int32_t pingFlag, const SKVPresetTarget& preset);
    ~CKVExportFFAction() override;

    bool UsesWholeFont(bool) override { return true; }
    bool RecordsUndo() override { return false; }
    bool AsksOnBareFont() override { return true; }
    bool RunDialog() override;
    bool Prepare() override;
    void ProcessSample(CGlyph* glyph) override;
    int32_t ChangeGlyph(bool alreadyDone) override;
    void EndGlyphs() override;

    // Step, ratio and inset from the settings.
    void ComputeSteps();
    int32_t GetStep() const { return mStep; }
    double GetRatio() const { return mRatio; }
    int32_t GetInset() const { return mInset; }
    int32_t GetTarget() const { return mTargetFont; }
    FONT* GetOutlineFont() const { return mOutline.get(); }
    // The ZNB bytes of the last finish, the file saved and the link code shown.
    const std::vector<uint8_t>& GetBytes() const { return mBytes; }
    const std::filesystem::path& GetSavedPath() const { return mSavedPath; }
    int GetLinkResult() const { return mLinkResult; }
    std::string ProposedName() const;

private:
    bool TooManyPixels();
    bool WriteFontBytes();

    std::unique_ptr<FONT> mOutline;
    SPixelFontExportSettings mSettings;
    double mRotation = 0.0;
    int32_t mStep = 125;
    double mRatio = 1.0;
    int32_t mInset = 0;
    int32_t mTargetFont = 1;
    int32_t mPingFlag = 1;
    bool mHasPreset = false;
    SKVPresetTarget mPreset;
    std::vector<uint8_t> mBytes;
    std::filesystem::path mSavedPath;
    int mLinkResult = 0;
};

bool CanExportOutlinePixelFont(const CFontDocument& document);
void RunExportOutlinePixelFont(CFontDocument& document);
