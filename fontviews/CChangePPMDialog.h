#pragma once
// Change Size/Resolution: the font's new point size and resolutions (with
// the pixel size they give), the resampling method and its parameter, and
// a preview of the sample glyph rescaled.
#include "fontviews/CActionDialogs.h"
#include "fontviews/CFontDimensionsLogic.h"
#include "ui/controls/CZipSliderCtl.h"

class CChangePPMAction;

constexpr UINT kIdPointSize = 1041;
constexpr UINT kIdPixelSize = 1044;
constexpr UINT kIdLinked = 1047;
constexpr UINT kIdResolutionX = 1050;
constexpr UINT kIdResolutionY = 1053;
constexpr UINT kIdProportional = 1056;
constexpr UINT kIdResampleMethod = 245;
constexpr UINT kIdResampleSlider = 1265;
constexpr UINT kIdResampleEdit = 1378;
constexpr UINT kIdResampleLabel = 1309;

// The step of the dimensions logic that a control notification asks for, or null.
using DimensionsChange = void (SFontDimensionsValues::*)();
DimensionsChange DimensionsChangeFor(UINT id, UINT code);

class CChangePPMDialog : public CWholeFontDialog
{
public:
    // A null action is refused ('asrt').
    explicit CChangePPMDialog(CChangePPMAction* action);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    const SFontDimensionsValues& Values() const { return m_values; }

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    bool OnHScroll(HWND control) override;
    void ShowParameterControls();
    // The action previews and finally takes the values.
    void PassValues();

    CChangePPMAction* m_action;
    SFontDimensionsValues m_values;
    int32_t m_parameterEdit = 0;
    CZipSliderCtl m_slider;
};

void RegisterChangePPMTemplate();
void InstallChangePPMDialog();
