#pragma once
// Change Color Mode: the colour-mode choices with the black-and-white
// threshold, dithering, and the matte colour that partly transparent pixels
// are flattened onto, with a live preview of the colour change on a sample
// image (the font's sample glyph, or the image). Serves the font window's
// Color Mode (over the whole font) and the image window's. Every change goes
// to the colour-mode parameters at once, for the preview; Cancel puts back
// those it found.
#include <cstdint>

#include "fontviews/CActionDialogs.h"
#include "fontviews/CFontColorModeDialog.h"

constexpr UINT kIdChangeDepthTemplate = 291;
constexpr UINT kIdDithering = 1339;
constexpr UINT kIdMatteLabel = 1295;
constexpr UINT kIdMatteColor = 1294;
constexpr UINT kIdMattePicker = 1315;

class CChangeDepthDialog : public CSampledActionDialog<CFontColorModeDialog<CDialog>>
{
public:
    // The present depth, 1-based standard table index and grey flag; width
    // and height for the size check (0 for a font). The preview shows the
    // action's change of its target's bitmap (none without an action).
    CChangeDepthDialog(int32_t depth, int32_t tableIndex, bool gray, uint32_t width, uint32_t height,
                       CImageAction* preview = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool IsThresholdHidden() override { return m_dithering != 0; }
    // True when the source image's depth is neither 2 to 8 nor 32.
    virtual bool SourceNeedsNoMatte() const;

    CKitColorButton m_matte;
    CColorPickerButton m_mattePicker;

protected:
    bool IsWritingControls() const override;
    bool OnControlCommand(UINT id, UINT code) override;
    void OnColorChoiceChanged() override;
    void ShowMatte();
    // The dialog's choice into the colour-mode parameters.
    void StoreChoice();

    int32_t m_dithering;
    uint32_t m_width, m_height;

private:
    // The colour-mode parameters as the dialog found them, for Cancel.
    struct SSaved
    {
        int32_t depth, tableIndex, dithering, adaptive, quality;
        ThresholdSettings threshold;
        uint8_t matte[3];
    } m_saved{};
};

void RegisterChangeDepthTemplate();
void InstallChangeDepthDialog();
