#pragma once
// Change Size/Resolution: the font's new point size and resolutions (with
// the pixel size they give), the resampling method and its parameter, and
// a preview of the sample glyph rescaled.
#include "fontviews/CActionDialogs.h"
#include "fontviews/CFontDimensionsDialog.h"
#include "ui/controls/CZipSliderCtl.h"

class CChangePPMAction;

constexpr UINT kIdResampleMethod = 245;
constexpr UINT kIdResampleSlider = 1265;
constexpr UINT kIdResampleEdit = 1378;
constexpr UINT kIdResampleLabel = 1309;

class CChangePPMDialog : public CFontDimensionsDialog<CWholeFontDialog>
{
public:
    // A null action is refused ('asrt').
    explicit CChangePPMDialog(CChangePPMAction* action);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;


protected:
    bool OnControlCommand(UINT id, UINT code) override;
    bool OnHScroll(HWND control) override;
    bool ReadDimensionControls() override { return Exchange(TRUE) != FALSE; }
    void WriteDimensionControls() override { Exchange(FALSE); }
    void OnDimensionsChanged() override;
    void ShowParameterControls();
    // The action previews and finally takes the values.
    void PassValues();

    CChangePPMAction* m_action;
    int32_t m_parameterEdit = 0;
    CZipSliderCtl m_slider;
};

void RegisterChangePPMTemplate();
void InstallChangePPMDialog();
