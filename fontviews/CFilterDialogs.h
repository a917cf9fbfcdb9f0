#pragma once
// The parameter dialogs of the filters and adjustments: each a slider and
// an edit per value, with the value clamped to its range when the edit
// changes; Threshold and Reduce Noise add a mode and a colour.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "fontviews/CActionDialogs.h"
#include "platform/CComboBox.h"
#include "platform/CSliderCtrl.h"
#include "ui/controls/CColorPickerButton.h"
#include "ui/controls/CZipSliderCtl.h"

class CPixMap;

struct ThresholdSettings;

// One value: its slider, its edit, the process-wide parameter, the slider's
// range and the edit's clamp.
struct SFilterValueDef
{
    UINT slider;
    UINT edit;
    int32_t* value;
    int32_t sliderMin, sliderMax;
    int32_t clampMin, clampMax;
};

class CSliderFilterDialog : public CWholeFontDialog
{
public:
    CSliderFilterDialog(CFontAction* action, UINT templateId, std::vector<SFilterValueDef> values);
    CSliderFilterDialog(CImageAction* action, UINT templateId, std::vector<SFilterValueDef> values);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    // The edit's own copy of value i.
    int32_t EditValue(size_t i) const { return m_items[i]->editValue; }

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    bool OnHScroll(HWND control) override;
    void RestoreParameters() override;

    struct Item
    {
        SFilterValueDef def;
        int32_t editValue = 0;
        int32_t saved = 0;
        CZipSliderCtl slider;
    };
    std::vector<std::unique_ptr<Item>> m_items;

private:
    void Init(std::vector<SFilterValueDef> values);
};

#define PM_FILTER_DIALOG(Name)                                                                                   \
    class Name : public CSliderFilterDialog                                                                      \
    {                                                                                                            \
    public:                                                                                                      \
        explicit Name(CFontAction* action);                                                                      \
        explicit Name(CImageAction* action);                                                                     \
    };

PM_FILTER_DIALOG(CContrastDialog)
PM_FILTER_DIALOG(CAdjustDialog)
PM_FILTER_DIALOG(CEmbossDialog)
PM_FILTER_DIALOG(CSmartBlurDialog)
PM_FILTER_DIALOG(CGaussianBlurDialog)
PM_FILTER_DIALOG(CSmartDeNoiseDialog)
PM_FILTER_DIALOG(CMedianFilterDialog)
PM_FILTER_DIALOG(CSharpenDialog)
PM_FILTER_DIALOG(CSoftenDialog)
#undef PM_FILTER_DIALOG

// A slider dialog with a "threshold by" combo and a colour shown only for
// mode 3 "Color": Threshold and Reduce Noise.
class CThresholdModeDialog : public CSliderFilterDialog
{
public:
    CThresholdModeDialog(CFontAction* action, UINT templateId, std::vector<SFilterValueDef> values,
                         ThresholdSettings* spec, UINT combo, UINT colorButton, UINT picker);
    CThresholdModeDialog(CImageAction* action, UINT templateId, std::vector<SFilterValueDef> values,
                         ThresholdSettings* spec, UINT combo, UINT colorButton, UINT picker);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    CKitColorButton m_colorButton;
    CColorPickerButton m_picker;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    void ShowColorControls();
    void RestoreParameters() override;

    ThresholdSettings* m_spec;
    UINT m_combo, m_colorId, m_pickerId;
    int32_t m_savedMode = 1;
    uint8_t m_savedColor[3] = {0, 0, 0};
};

class CTresholdDialog : public CThresholdModeDialog
{
public:
    explicit CTresholdDialog(CFontAction* action);
    explicit CTresholdDialog(CImageAction* action);
};

class CSquareFilterDialog : public CThresholdModeDialog
{
public:
    explicit CSquareFilterDialog(CFontAction* action);
    explicit CSquareFilterDialog(CImageAction* action);
};

// Templates of the filter dialogs.
void RegisterFilterDialogTemplates();

// Fill Outline: the fill colour with its opacity (the colour's alpha always
// follows the opacity slider) and the fill's shift.
class CFillContourDialog : public CSliderFilterDialog
{
public:
    explicit CFillContourDialog(CFontAction* action);
    explicit CFillContourDialog(CImageAction* action);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    CKitColorButton m_colorButton;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    void Keep();
};

// Colorize: a new colour (with noise on chosen channels) or a picture,
// assigned by luminosity, opacity, a colour or transparency.
class CColorizeDialog : public CSliderFilterDialog
{
public:
    explicit CColorizeDialog(CFontAction* action);
    explicit CColorizeDialog(CImageAction* action);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    // Tests: answers the Open dialog of "Browse..." (an empty path cancels).
    using FileChooser = std::function<std::filesystem::path()>;
    static void SetFileChooser(FileChooser chooser);
    // Reads the chosen picture (a new image the caller owns, or null after a
    // message); the application installs the picture converters' reader.
    using PictureLoader = std::function<CPixMap*(const std::filesystem::path&)>;
    static void SetPictureLoader(PictureLoader loader);
    static const PictureLoader& GetPictureLoader();

    CKitColorButton m_assignColor;
    CKitColorButton m_newColor;
    CColorPickerButton m_picker;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    void ShowModeControls();
    void ShowAssignColor();
    void Browse();
    void Keep();
};
