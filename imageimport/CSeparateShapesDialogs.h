#pragma once
// The parameter dialogs of Separate Shapes: the full dialog of a colour or
// grey image (threshold, inversion, algorithm, spots, baselines), the short
// one of a 1-bit image, and the smart-split options both open. They edit the
// "Autosplit" options directly; the separation reads them from there.
#include <cstdint>

#include "fontviews/CActionDialogs.h"
#include "imageimport/separation/AutosplitOptions.h"
#include "platform/CDialog.h"
#include "ui/controls/CColorPickerButton.h"
#include "ui/controls/CZipSliderCtl.h"

constexpr UINT kSeparateShapesTemplate = 27423;
constexpr UINT kSeparateShapesOptionsTemplate = 27424;
constexpr UINT kSeparateShapesBWTemplate = 27425;

constexpr UINT kIdSepMaskLabel = 1944;
constexpr UINT kIdSepThresholdBy = 1243;
constexpr UINT kIdSepColor = 1297;
constexpr UINT kIdSepPicker = 1298;
constexpr UINT kIdSepSlider = 1332;
constexpr UINT kIdSepThreshold = 1312;
constexpr UINT kIdSepInverted = 1354;
constexpr UINT kIdSepAlgorithmLabel = 1945;
constexpr UINT kIdSepMethod = 1244;
constexpr UINT kIdSepSkipSpots = 1355;
constexpr UINT kIdSepSpotSize = 1390;
constexpr UINT kIdSepBaselines = 1356;
constexpr UINT kIdSepMoreOptions = 1175;

constexpr UINT kIdSepSmartSplit = 1175;
constexpr UINT kIdSepMergeCells = 1176;
constexpr UINT kIdSepMergeLabel = 1177;
constexpr UINT kIdSepIntersection = 1178;
constexpr UINT kIdSepMergePercent = 1182;
constexpr UINT kIdSepMergeStacked = 1179;
constexpr UINT kIdSepStackedLabel = 1180;
constexpr UINT kIdSepUnderlaying = 1181;
constexpr UINT kIdSepStackedPercent = 1183;

// The "Autosplit" options of the running program and back.
AutosplitOptions LoadAutosplitOptions();
void StoreAutosplitOptions(const AutosplitOptions& options);

// The full dialog (dialog 27423), with the live preview of the separation
// mask that the action draws.
class CSeparateShapesDialog : public CWholeFontDialog
{
public:
    CSeparateShapesDialog(CImageAction* action, CWnd* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    AutosplitOptions m_values;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ParametersChanged();
    void ShowColorControls();
    void Write();

    AutosplitOptions m_saved;
    int32_t m_editValue = 0;
    int m_updating = 0;
    // Set once the controls are filled; their notifications count from then.
    bool m_controlsReady = false;
    CZipSliderCtl m_slider;
    CKitColorButton m_color;
    // Picks the threshold colour from the screen into m_color.
    CColorPickerButton m_picker;
};

// The short dialog of a 1-bit image (dialog 27425).
class CSeparateShapesDialogBW : public CDialog
{
public:
    CSeparateShapesDialogBW();
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    AutosplitOptions m_values;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool m_ready = false;
};

// The smart-split options (dialog 27424).
class CSeparateShapesOptionsDialog : public CDialog
{
public:
    CSeparateShapesOptionsDialog();
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    AutosplitOptions m_values;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EnableGroups();
    bool m_ready = false;
};


void RegisterSeparateShapesTemplates();
