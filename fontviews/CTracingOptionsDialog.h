#pragma once
// "Trace Options" (template 285): how a bitmap becomes black and white
// (with its preview) and the smooth tracer's settings, with the outline
// that tracing with them gives drawn in the lower pane.
#include <cstdint>

#include "fontdoc/ActionParameters.h"
#include "fontviews/CFilterDialogs.h"
#include "outline/bridge/STracingOptions.h"

#include <memory>

class CSampleGlyphWnd;
class GLYPH;

// The dialog edits gTracingOptions (fontdoc/ActionParameters.h).

class CTracingOptionsDialog : public CThresholdModeDialog
{
public:
    static constexpr UINT kTemplateId = 285;
    static constexpr UINT kIdThresholdSlider = 1440, kIdThresholdEdit = 1443, kIdThresholdMode = 1243;
    static constexpr UINT kIdColor = 1296, kIdPicker = 1298;
    static constexpr UINT kIdPreset = 1444;
    static constexpr UINT kIdToleranceSlider = 1464, kIdToleranceEdit = 1465;
    static constexpr UINT kIdCurveFitSlider = 1466, kIdCurveFitEdit = 1467;
    static constexpr UINT kIdStraightenSlider = 1468, kIdStraightenEdit = 1469;
    static constexpr UINT kIdCurves = 1470, kIdExtremePoints = 1471, kIdAlwaysUse = 1449;
    static constexpr UINT kIdSeparator = 1472, kIdConvertLabel = 1944, kIdTracingLabel = 1945;
    static constexpr UINT kIdSample = 1460, kIdSampleZoomOut = 1461, kIdSampleZoomLabel = 1462,
                          kIdSampleZoomIn = 1463;

    CTracingOptionsDialog(STracingOptions* options, CFontAction* action, BOOL withConversion, CWnd* parent);
    CTracingOptionsDialog(STracingOptions* options, CImageAction* action, BOOL withConversion, CWnd* parent);
    ~CTracingOptionsDialog() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void UpdatePreview() override;

    // The traced outline of the sample, shown in the lower pane.
    const GLYPH* GetTracedPreview() const { return m_traced.get(); }
    CSampleGlyphWnd* GetSampleWindow() const { return m_sampleWnd.get(); }
    int32_t m_alwaysUse = 0;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    bool OnHScroll(HWND control) override;
    void RestoreParameters() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Setup(STracingOptions* options, BOOL withConversion);
    void RefreshEdits();
    void DropConversionSection();
    // The outline glyph of the font's sample: traced, with its black-and-white
    // image and metrics in thousandths of an em.
    void TraceSampleGlyph(const STracingOptions& settings, GLYPH& glyph);

    STracingOptions* m_options;
    STracingOptions m_saved;
    int32_t m_withConversion = 1;
    int32_t m_shown = 0;
    std::unique_ptr<CSampleGlyphWnd> m_sampleWnd;
    std::unique_ptr<GLYPH> m_traced;
};

// The preset whose tolerance, straighten angle and curve fit (tenths) are
// exactly these; -1 "Custom" when none is.
int32_t TracingPresetOf(int32_t tolerance, int32_t straightenAngle, int32_t curveFitTenths);
// Sets the three values of a preset 0..4; -1 leaves them.
void ApplyTracingPreset(int32_t preset, STracingOptions& options);

void RegisterTracingOptionsDialog();
