#pragma once
// The colour-mode part shared by every dialog that picks a colour mode
// (black and white, grays, colours), a depth and a colour table, with the
// black-and-white threshold controls when a dialog asks for them. A class
// template over the dialog base; derived dialogs restrict the depths and
// react to a changed choice.
#include <cstdint>
#include <vector>

#include "pixmap/ThresholdSettings.h"
#include "platform/CDialog.h"
#include "ui/controls/CColorPickerButton.h"
#include "ui/controls/CZipSliderCtl.h"

constexpr UINT kIdColorModeCombo = 1233;
constexpr UINT kIdColorTableCombo = 1236;
constexpr UINT kIdColorDepthCombo = 1239;
constexpr UINT kIdColorDepthLabel = 1228;
constexpr UINT kIdColorTableLabel = 1231;
constexpr UINT kIdThresholdByCombo = 1243;
constexpr UINT kIdThresholdColor = 1296;
constexpr UINT kIdThresholdPicker = 1298;
constexpr UINT kIdThresholdByLabel = 1396;
constexpr UINT kIdThresholdSlider = 1340;
constexpr UINT kIdThresholdEdit = 1377;
constexpr UINT kIdThresholdLabel = 1395;

// The text of a depth in the depth combo boxes ("Black & White (1 bit)" ...).
const char* ColorDepthText(int32_t depth);
// The depths a colour mode lists (1 black and white, 2 grays, 3 colours).
const std::vector<int32_t>& ColorModeDepths(int32_t mode);

template <class Base>
class CFontColorModeDialog : public Base
{
public:
    // Starts from the colour mode, adaptive quality, depth and colour table
    // of the options.
    CFontColorModeDialog(UINT templateId, CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // Stores mode, quality, depth and table into the options and closes.
    void OnOK() override;

    virtual bool IsDepthAllowed(int depth, bool gray)
    {
        (void)depth;
        (void)gray;
        return true;
    }
    virtual bool IsThresholdHidden() { return false; }
    virtual void OnModeChanged();
    virtual void OnDepthChanged();
    virtual void OnTableChanged();
    virtual void OnThresholdModeChanged();
    virtual bool IsThresholdDisabled() { return false; }

    int32_t ColorMode() const { return m_colorMode; }
    int32_t Depth() const { return m_depth; }
    int32_t ColorTableIndex() const { return m_tableIndex; }
    int32_t Quality() const { return m_quality; }
    bool IsAdaptive() const { return m_adaptive != 0; }
    bool IsBlackAndWhiteOnly() const { return m_bwOnly; }
    const ThresholdSettings& Threshold() const { return m_thresholdSettings; }

    CKitColorButton m_thresholdColor;
    // Picks the threshold colour from the screen into m_thresholdColor.
    CColorPickerButton m_thresholdPicker;
    CZipSliderCtl m_slider;

    // The choice: colour mode (1 black and white, 2 grays, 3 colours), depth,
    // 1-based standard table of the depth (0 with an adaptive entry), the
    // adaptive quality (1 poor, 2 normal, 3 fine) and whether an adaptive
    // entry was chosen.
    int32_t m_colorMode = 1;
    int32_t m_depth = 1;
    int32_t m_tableIndex = 1;
    int32_t m_quality = 2;
    int32_t m_adaptive = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Told after every change of the choice the user made.
    virtual void OnColorChoiceChanged() {}
    // True while the dialog writes its controls (their notifications are its own).
    virtual bool IsWritingControls() const { return m_colorWriting > 0; }
    BOOL ShowColorData();
    void AdjustDepthToAllowed();
    void FillDepthCombo();
    void FillPaletteCombo();
    void UpdateModeControls();

    ThresholdSettings m_thresholdSettings;
    bool m_hasControls = true;
    bool m_bwOnly = false;
    bool m_extendedOptions = false;
    int32_t m_thresholdShown = 50;
    int32_t m_tablePosition = 0; // 1-based in the table combo; 0 none
    int32_t m_depthPosition = 0;
    std::vector<int32_t> m_tableIndexes;
    // The colour modes the mode combo lists, in its order.
    std::vector<int32_t> m_modes{1, 2, 3};
    bool m_colorReady = false;
    int32_t m_colorWriting = 0;
};

extern template class CFontColorModeDialog<CDialog>;
