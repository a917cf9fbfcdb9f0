#pragma once
// CDlgToolOptions: the content of the floating "Tool Options" panel. It shows
// the options of the current editing tool: the draw mode and, depending on the
// tool, the selection combine mode, the fill tolerance, anti-aliasing, shape
// filling, the tablet button, the zoom buttons or the scale. Tolerance,
// anti-aliasing, shape filling and scale are the process-wide tool values
// (editing/tools/CToolOptions.h); draw and combine modes belong to the views,
// which receive every command of the panel through the main window.
#include <cstdint>
#include <string>

#include "platform/CDialog.h"
#include "platform/CToolTipCtrl.h"
#include "ui/controls/CCheckButton.h"

class CDataExchange;

// Template and controls of the panel.
constexpr UINT IDD_TOOL_OPTIONS = 27476;
constexpr UINT IDC_TOOL_TRANSPARENT = 3500;
constexpr UINT IDC_TOOL_OPAQUE = 3501;
constexpr UINT IDC_SELECT_NEW = 1296;
constexpr UINT IDC_SELECT_ADD = 1297;
constexpr UINT IDC_SELECT_SUBTRACT = 1298;
constexpr UINT IDC_SELECT_INTERSECT = 1299;
constexpr UINT IDC_TOOL_ZOOM_IN = 32869;
constexpr UINT IDC_TOOL_ZOOM_OUT = 32870;
constexpr UINT IDC_TOOL_FIT_WINDOW = 32871;
constexpr UINT IDC_TOOL_ACTUAL_PIXELS = 32872;
constexpr UINT IDC_TOOL_AUTO_SCALE = 1227;
constexpr UINT IDC_TOOL_SCALE_LABEL = 1291;
constexpr UINT IDC_TOOL_SCALE = 1292;
constexpr UINT IDC_TOOL_SCALE_SPIN = 1304;
constexpr UINT IDC_TOOL_TABLET = 32865;
constexpr UINT IDC_TOOL_TOLERANCE_LABEL = 1287;
constexpr UINT IDC_TOOL_TOLERANCE = 1288;
constexpr UINT IDC_TOOL_TOLERANCE_SPIN = 1305;
constexpr UINT IDC_TOOL_ANTIALIASED = 1290;
constexpr UINT IDC_TOOL_FILL_INTERIOR = 1289;

// Registers the panel's template (done by the constructor too).
void RegisterToolOptionsTemplate();

class CDlgToolOptions : public CDialog
{
public:
    explicit CDlgToolOptions(CWnd* parent = nullptr);
    ~CDlgToolOptions() override;

    // Shows the options of the tool (reloading the values every time).
    void SetTool(int32_t toolId);
    void InitControls();
    // The tool values into the controls.
    void LoadOptions();
    // The controls into the tool values.
    void StoreOptions();
    // Data exchange of the draw-mode and combine-mode buttons (store: from
    // the buttons into the field).
    void ShowDrawMode(int store);
    void ShowCombineMode(int store);

    int32_t GetCurrentTool() const { return m_currentTool; }
    int32_t GetDrawModeField() const { return m_drawMode; }
    void SetDrawModeField(int32_t mode) { m_drawMode = mode; }
    int32_t GetCombineModeField() const { return m_combineMode; }
    void SetCombineModeField(int32_t mode) { m_combineMode = mode; }
    bool IsInitialized() const { return m_initialized != 0; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

    // The panel title of a tool.
    static const char* TitleOfTool(int32_t toolId);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // A panel is not ended by Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnDrawMode(UINT id);
    void OnCombineMode(UINT id);
    void OnOptionChanged();
    void OnScaleChanged();
    void OnAutoScale();
    void OnShowWindow(BOOL bShow, UINT nStatus);

    DECLARE_MESSAGE_MAP()

private:
    void HideToolControls();
    void ShowControl(UINT id, bool show);

    int32_t m_currentTool = 0;
    int32_t m_drawMode = 0;
    int32_t m_combineMode = 0;
    CCheckButton m_modeButtons[6];
    CToolTipCtrl m_toolTip;
    CCheckButton m_kitButtons[6];
    std::string m_toleranceText;
    std::string m_scaleText;
    int32_t m_initialized = 0;
    int32_t m_bound = 0;
    int32_t m_storing = 0;
};
