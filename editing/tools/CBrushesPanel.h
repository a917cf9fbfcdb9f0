#pragma once
// The Brushes panel: a chart of the saved brushes with Add, Remove and
// Accept Changes buttons, and a collapsible part with the parameters of the
// current brush (diameter, angle, roundness, hardness) and two samples.
#include <cstdint>

#include "editing/tools/BRUSHPARAMS.h"
#include "editing/tools/CBrushChartView.h"
#include "editing/tools/CBrushRunningSampleWnd.h"
#include "editing/tools/CBrushSampleWnd.h"
#include "platform/CDialog.h"
#include "ui/controls/CZipSliderCtl.h"

constexpr UINT IDD_BRUSHES_PANEL = 27430;
constexpr UINT IDC_BRUSH_CHART = 1238;
constexpr UINT IDC_BRUSH_ADD = 1235;
constexpr UINT IDC_BRUSH_LABEL = 1237;
constexpr UINT IDC_BRUSH_EXPAND = 1309;
constexpr UINT IDC_BRUSH_SEPARATOR = 1310;
constexpr UINT IDC_BRUSH_BOTTOM = 1311;
constexpr UINT IDC_BRUSH_DIAMETER = 1315;
constexpr UINT IDC_BRUSH_DIAMETER_SLIDER = 1264;
constexpr UINT IDC_BRUSH_ANGLE = 1319;
constexpr UINT IDC_BRUSH_ROUNDNESS = 1318;
constexpr UINT IDC_BRUSH_SAMPLE = 1312;
constexpr UINT IDC_BRUSH_HARDNESS = 1316;
constexpr UINT IDC_BRUSH_HARDNESS_SLIDER = 1265;
constexpr UINT IDC_BRUSH_RUNNING_SAMPLE = 1313;
// Window id of the panel's floating frame.
constexpr UINT kBrushesPanelFrameId = 1003;

void RegisterBrushesPanelTemplate();

class CBrushesPanel : public CDialog
{
public:
    explicit CBrushesPanel(CWnd* parent = nullptr);
    ~CBrushesPanel() override;

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter and Escape never close the panel.
    void OnOK() override {}
    void OnCancel() override {}

    void ShowBrush(const BRUSHPARAMS& params);
    void ShowCurrentBrush();
    void UpdateSamples();
    void ApplyToCurrentBrush();
    void SetExpanded(bool expanded);
    void LayoutControls(int width, int height);

    bool IsExpanded() const { return m_expanded != 0; }
    int32_t GetExpandHeight() const { return m_expandHeight; }
    int32_t GetDiameter() const { return m_diameter; }
    int32_t GetHardness() const { return m_hardness; }
    int32_t GetAngle() const { return m_angle; }
    int32_t GetRoundness() const { return m_roundness; }
    CBrushChartView& GetChart() { return m_chart; }
    CBrushSampleWnd& GetSample() { return m_sample; }
    CBrushRunningSampleWnd& GetRunningSample() { return m_runningSample; }

    // ---- messages ----
    void OnSize(UINT type, int cx, int cy);
    void OnAdd();
    void OnRemove();
    void OnAccept();
    void OnExpand();
    void OnDiameterChanged();
    void OnHardnessChanged();
    void OnAngleChanged();
    void OnRoundnessChanged();
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);

    DECLARE_MESSAGE_MAP()

private:
    // The top of a child in client coordinates (0 when missing).
    int ChildTop(UINT id);
    // Shows and enables, or hides and disables, the controls below the
    // separator (the parameter part).
    void ShowParameters(bool shown);

    int32_t m_initialised = 0;
    int32_t m_expanded = 0;
    int32_t m_diameter = 70;
    int32_t m_hardness = 70;
    int32_t m_angle = 20;
    int32_t m_roundness = 80;
    int32_t m_expandHeight = 0;
    // Set while ShowBrush writes the edits: their change handlers then leave
    // the values alone (each would read the edits not yet written).
    int32_t m_showing = 0;
    CBrushChartView m_chart;
    CBrushSampleWnd m_sample;
    CBrushRunningSampleWnd m_runningSample;
    CZipSliderCtl m_diameterSlider;
    CZipSliderCtl m_hardnessSlider;
};

// The panel the main frame hosts in its Brushes frame.
CDialog* CreateBrushesPanel(CWnd* parent);
