#pragma once
// Remove Background: by luminosity (optionally inverse) or by a colour, the
// quality of the level steps, and the range control that maps levels to
// opacity. On an image the colour can be taken from its dominant colour.
#include "fontviews/CFilterDialogs.h"
#include "fontviews/LHiLoControl.h"

constexpr UINT kIdRemoveMode = 245;
constexpr UINT kIdRemoveInverse = 1314;
constexpr UINT kIdRemoveColor = 1297;
constexpr UINT kIdRemovePicker = 1298;
constexpr UINT kIdRemoveDominant = 1316;
constexpr UINT kRemoveDominantPicture = 476;
constexpr UINT kIdRemoveQuality = 1336;
constexpr UINT kIdRemoveQualityEdit = 1390;

class CRemoveBackgroundDialog : public CSliderFilterDialog
{
public:
    explicit CRemoveBackgroundDialog(CFontAction* action);
    explicit CRemoveBackgroundDialog(CImageAction* action);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    CKitColorButton m_colorButton;
    CColorPickerButton m_picker;
    LHiLoControl m_range;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    void ShowModeControls();
    // The dominant colour of the image the dialog works on, into the
    // colour button and the settings; false in the font window.
    bool TakeDominantColor();
    void Keep();
};

void RegisterRemoveBackgroundTemplate();
