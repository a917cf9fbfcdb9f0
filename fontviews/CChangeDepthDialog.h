#pragma once
// Change Color Mode: black and white (through a threshold), grays or
// colours, the depth and the standard colour table of the depth, dithering,
// and the matte colour that partly transparent pixels are flattened onto,
// with a live preview of the colour change on a sample image (the font's
// sample glyph, or the image). Serves the font window's Color Mode (over the
// whole font) and the image window's. Every change goes to the colour-mode
// parameters at once, for the preview; Cancel puts back those it found.
#include <cstdint>
#include <vector>

#include "fontviews/CActionDialogs.h"
#include "platform/CDialog.h"
#include "ui/controls/CZipSliderCtl.h"
#include "ui/controls/CColorPickerButton.h"

struct SColorModeDialogInfo;

constexpr UINT kIdColorModeCombo = 1233;
constexpr UINT kIdColorTableCombo = 1236;
constexpr UINT kIdColorDepthCombo = 1239;
constexpr UINT kIdColorDepthLabel = 1228;
constexpr UINT kIdColorTableLabel = 1231;
constexpr UINT kIdDithering = 1339;
constexpr UINT kIdThresholdSlider = 1340;
constexpr UINT kIdThresholdEdit = 1377;
constexpr UINT kIdThresholdLabel = 1395;
constexpr UINT kIdMatteLabel = 1295;
constexpr UINT kIdMatteColor = 1294;

// The text of a depth in the depth combo boxes ("Black & White (1 bit)" ...).
const char* ColorDepthText(int32_t depth);

class CChangeDepthDialog : public CSampledActionDialog<CDialog>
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

    int32_t Mode() const { return m_mode; }
    int32_t Depth() const;
    // The depths the mode offers.
    static const std::vector<int32_t>& DepthsOf(int32_t mode);

    CKitColorButton m_matte;
    CZipSliderCtl m_slider;

protected:
    // A dialog of another template that shares the colour-mode controls
    // (mode 1 black and white, 2 grays, 3 colours).
    CChangeDepthDialog(UINT templateId, int32_t mode, int32_t depth, int32_t tableIndex);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FillDepths();
    void FillTables();
    void ShowControls();
    BOOL Write();
    // The dialog's choice into the colour-mode parameters.
    void StoreChoice();
    // A control changed: the choice is stored and the preview follows.
    void Changed();

    int32_t m_mode;
    int32_t m_depthPosition = 0;
    int32_t m_tablePosition = 0;
    int32_t m_tableIndex;
    std::vector<int32_t> m_tableIndexes;
    int32_t m_threshold;
    int32_t m_dithering;
    uint32_t m_width, m_height;

private:
    // The colour-mode parameters as the dialog found them, for Cancel.
    struct SSaved
    {
        int32_t depth, tableIndex, dithering, adaptive, quality, threshold;
        uint8_t matte[3];
    } m_saved{};
};

void RegisterChangeDepthTemplate();
void InstallChangeDepthDialog();
