/*
 * Lets the user edit the tracing settings and shows at once what outline they give. The
 * constructor loads the caller's options into process-wide values, and the slider rows point
 * straight at these. A control change is read with Exchange, shown again by RefreshEdits where
 * values depend on each other, and passed on with NoteChange; UpdatePreview traces the sample into
 * a new GLYPH for the lower pane. OnOK copies the values to the caller and stores them, while
 * RestoreParameters goes back to those the dialog opened with. The curve fit exists twice, as a
 * float in gTracingOptions and in gCurveFitTenths, and both must be kept in step.
 */
#include "fontviews/CTracingOptionsDialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <QWidget>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/Rounding.h"
#include "editing/actions/CImageActions.h"
#include "fontviews/CSampleGlyphWnd.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontAction.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/GLYPH.h"
#include "outline/bridge/TracerSettings.h"
#include "pixmap/CPixMap.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

using namespace ActionDialogLayout;

namespace
{
// The curve fit as the slider and the edit hold it, in tenths.
int32_t gCurveFitTenths = 10;
constexpr UINT kIdBottomLine = 1473, kIdModeLabel = 1946, kIdThresholdLabel = 1947;
// The conversion section's controls, above the separator.
const UINT kConversionIds[] = {kIdPreviewFrame, kIdZoomOut, kIdZoomLabel, kIdZoomIn,
                               CTracingOptionsDialog::kIdConvertLabel, kIdModeLabel,
                               CTracingOptionsDialog::kIdThresholdMode, CTracingOptionsDialog::kIdColor,
                               CTracingOptionsDialog::kIdPicker, kIdThresholdLabel,
                               CTracingOptionsDialog::kIdThresholdSlider, CTracingOptionsDialog::kIdThresholdEdit};

// The position in kPresets is the number kept in gTracingOptions.preset. The curve fit is in
// tenths, so presets are compared as whole numbers and not as floats.
struct SPreset
{
    int32_t tolerance, straighten, curveFitTenths;
};
// "Very tight", "Tight", "Normal", "Loose", "Very loose".
constexpr SPreset kPresets[] = {{1, 1, 0}, {1, 2, 5}, {1, 3, 10}, {2, 5, 20}, {4, 10, 50}};

// Rounding matters here: 0.7 as a float times ten is slightly under 7, and cutting it off would
// give 6.
int32_t Tenths(float v) { return RoundHalfDownToInt(static_cast<double>(v) * 10.0); }

// Loads the settings into the process-wide values the controls edit.
std::vector<SFilterValueDef> TracingValues(const STracingOptions* options)
{
    // This runs while the base class is still being constructed, so it may touch only the
    // process-wide values, no members of the dialog. Null options keep the settings already there.
    if (options)
        gTracingOptions = *options;
    // The slider ends at 50, so a stored curve fit of 7.0 is taken as 5.0.
    gCurveFitTenths = std::clamp(Tenths(gTracingOptions.curveFit), 0, 50);
    gTracePreviewThreshold = gTracingOptions.Threshold();
    // Each row holds a pointer to the value it edits. The values outlive the dialog, but two of
    // these dialogs open at once would edit the same ones.
    return {{CTracingOptionsDialog::kIdThresholdSlider, CTracingOptionsDialog::kIdThresholdEdit,
             &gTracePreviewThreshold.level, 0, 100, 0, 100},
            {CTracingOptionsDialog::kIdToleranceSlider, CTracingOptionsDialog::kIdToleranceEdit,
             &gTracingOptions.tolerance, 1, 4, 1, 4},
            {CTracingOptionsDialog::kIdCurveFitSlider, CTracingOptionsDialog::kIdCurveFitEdit, &gCurveFitTenths, 0, 50,
             0, 50},
            {CTracingOptionsDialog::kIdStraightenSlider, CTracingOptionsDialog::kIdStraightenEdit,
             &gTracingOptions.straightenAngle, 0, 10, 0, 10}};
}

void RegisterTemplate()
{
    static bool done = false;
    // Both Setup and RegisterTracingOptionsDialog come here; the template is built only the first
    // time.
    if (done)
        return;
    done = true;
    using D = CTracingOptionsDialog;
    std::vector<DLGITEMDEF> own{
        Label("Convert to black-white picture:", 135, 10, 180, D::kIdConvertLabel),
        Label("&Threshold by:", 135, 28, 55, kIdModeLabel),
        Combo(D::kIdThresholdMode, 192, 26, 80),
        Button(D::kIdColor, "", 276, 26, 20, 12, DI_HIDDEN),
        Button(D::kIdPicker, "", 299, 26, 16, 12, DI_HIDDEN),
        {DlgItemKind::EtchedHorz, D::kIdSeparator, "", 7, 132, 316, 1, 0},
        Label("Tracing options:", 12, 138, 180, D::kIdTracingLabel),
        {DlgItemKind::Frame, D::kIdSample, "", 12, 152, 110, 100, DI_HIDDEN | DI_DISABLED},
        Button(D::kIdSampleZoomOut, "-", 40, 256, 14, 12),
        Button(D::kIdSampleZoomLabel, "100%", 55, 256, 26, 12),
        Button(D::kIdSampleZoomIn, "+", 82, 256, 14, 12),
        Label("&Preset:", 135, 154, 40),
        Combo(D::kIdPreset, 192, 152, 100),
        Check(D::kIdCurves, "May &generate curves while tracing", 135, 252, 180),
        Check(D::kIdExtremePoints, "Must generate e&xtreme points on curves", 135, 264, 180),
        Check(D::kIdAlwaysUse, "Always &use these settings for current document", 12, 278, 300),
    };
    // This row gets a label id, unlike the three below, so that the label can be hidden with the
    // conversion section.
    SliderRow(own, "&Level:", D::kIdThresholdSlider, D::kIdThresholdEdit, 50, kIdThresholdLabel);
    SliderRow(own, "T&olerance:", D::kIdToleranceSlider, D::kIdToleranceEdit, 170);
    SliderRow(own, "&Curve fit:", D::kIdCurveFitSlider, D::kIdCurveFitEdit, 196);
    SliderRow(own, "&Straighten angle:", D::kIdStraightenSlider, D::kIdStraightenEdit, 222);
    DLGTEMPLATEDEF def = Frame(D::kTemplateId, "Trace Options", own, false, 330, 322);
    // The dialog has no whole-font choice.
    std::erase_if(def.items, [](const DLGITEMDEF& item) { return item.id == kIdWholeFontCheck; });
    // The etched line still carrying the id 0xFFFF gets one of its own; the separator in the
    // middle has kIdSeparator and is passed over.
    for (DLGITEMDEF& item : def.items)
        if (item.kind == DlgItemKind::EtchedHorz && item.id == 0xFFFF)
            item.id = kIdBottomLine;
    RegisterDialogTemplate(def);
}

// What request.extra points to depends on the action: an STraceDialogInfo for an image, the
// int32_t "always use" flag for a font. Either may be null.
int RunTracingOptionsDialog(const SActionDialogRequest& request)
{
    STracingOptions options = CurrentTracerSettings();
    if (request.imageAction) {
        const auto* info = static_cast<const STraceDialogInfo*>(request.extra);
        // Without the info the conversion section is shown, as for a picture whose depth is not
        // one.
        CTracingOptionsDialog dialog(&options, request.imageAction, info ? info->depthIsNotOne : TRUE, nullptr);
        return static_cast<int>(dialog.DoModal());
    }
    if (!request.fontAction)
        return kNoActionDialog;
    const CBmpFont* font = request.fontAction->GetFont();
    // A font of depth 1 is already black and white and needs no conversion section; with no font
    // the section stays.
    CTracingOptionsDialog dialog(&options, request.fontAction, !font || font->GetDepth() != 1, nullptr);
    auto* dontAsk = static_cast<int32_t*>(request.extra);
    dialog.m_alwaysUse = dontAsk ? *dontAsk : 0;
    const int answer = static_cast<int>(dialog.DoModal());
    // The flag goes back to the caller only on OK, so a cancelled dialog leaves it as it was.
    if (answer == IDOK && dontAsk)
        *dontAsk = dialog.m_alwaysUse;
    return answer;
}
} // namespace

int32_t TracingPresetOf(int32_t tolerance, int32_t straightenAngle, int32_t curveFitTenths)
{
    // The rows all differ, so at most one matches. Tolerance 2, angle 5 and 20 tenths give 3,
    // "Loose"; with 21 tenths the answer is -1.
    for (int32_t i = 0; i < 5; ++i)
        if (kPresets[i].tolerance == tolerance && kPresets[i].straighten == straightenAngle &&
            kPresets[i].curveFitTenths == curveFitTenths)
            return i;
    return -1;
}

void ApplyTracingPreset(int32_t preset, STracingOptions& options)
{
    if (preset < 0 || preset > 4)
        return;
    // Only these three fields change; the curve and extreme point choices and the threshold stay.
    // Preset 4 gives tolerance 4, angle 10 and a curve fit of 5.0.
    options.tolerance = kPresets[preset].tolerance;
    options.straightenAngle = kPresets[preset].straighten;
    options.curveFit = static_cast<float>(kPresets[preset].curveFitTenths * 0.1);
}

void RegisterTracingOptionsDialog()
{
    RegisterTemplate();
    RegisterActionDialog("CTracingOptionsDialog", &RunTracingOptionsDialog);
}

CTracingOptionsDialog::CTracingOptionsDialog(STracingOptions* options, CFontAction* action, BOOL withConversion,
                                             CWnd* parent)
    : CThresholdModeDialog(action, kTemplateId, TracingValues(options), &gTracePreviewThreshold, kIdThresholdMode,
                           kIdColor, kIdPicker)
{
    (void)parent;
    Setup(options, withConversion);
}

CTracingOptionsDialog::CTracingOptionsDialog(STracingOptions* options, CImageAction* action, BOOL withConversion,
                                             CWnd* parent)
    : CThresholdModeDialog(action, kTemplateId, TracingValues(options), &gTracePreviewThreshold, kIdThresholdMode,
                           kIdColor, kIdPicker)
{
    (void)parent;
    Setup(options, withConversion);
}

void CTracingOptionsDialog::Setup(STracingOptions* options, BOOL withConversion)
{
    RegisterTemplate();
    m_options = options;
    // By now TracingValues has loaded the caller's options, so these are the values
    // RestoreParameters returns to, not what gTracingOptions held before the dialog.
    m_saved = gTracingOptions;
    m_withConversion = withConversion ? 1 : 0;
    m_showWholeFontCheck = 0;
}

CTracingOptionsDialog::~CTracingOptionsDialog() = default;

void CTracingOptionsDialog::DoDataExchange(CDataExchange* pDX)
{
    CThresholdModeDialog::DoDataExchange(pDX);
    // The list starts with "Custom", so its index is the preset plus one: -1 is entry 0 and
    // "Normal", preset 2, is entry 3.
    int preset = gTracingOptions.preset + 1;
    DDX_CBIndex(pDX, kIdPreset, preset);
    // A list with no selection gives a negative index, and the preset then stays as it is.
    if (pDX->m_bSaveAndValidate && preset >= 0)
        gTracingOptions.preset = preset - 1;
    int curves = gTracingOptions.curves != 0, extremes = gTracingOptions.extremePoints != 0, always = m_alwaysUse;
    DDX_Check(pDX, kIdCurves, curves);
    DDX_Check(pDX, kIdExtremePoints, extremes);
    DDX_Check(pDX, kIdAlwaysUse, always);
    gTracingOptions.curves = curves;
    gTracingOptions.extremePoints = extremes;
    m_alwaysUse = always;
    // Done after the base class has exchanged the slider rows, so the float follows the tenths
    // just read.
    gTracingOptions.curveFit = static_cast<float>(gCurveFitTenths * 0.1);
}

bool CTracingOptionsDialog::OnInitDialog()
{
    // The list is filled before the base class initialises, so that the entries exist when an
    // index is selected.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdPreset))) {
        combo->ResetContent();
        for (const char* text : {"Custom", "Very tight", "Tight", "Normal", "Loose", "Very loose"})
            combo->AddString(text);
    }
    CThresholdModeDialog::OnInitDialog();
    // This has to come before the sample window is created, because it moves the placeholder that
    // the window is laid over.
    if (!m_withConversion)
        DropConversionSection();
    m_sampleWnd = CSampleGlyphWnd::CreateOver(*this, kIdSample, kIdSampleZoomIn, kIdSampleZoomOut);
    // Until this is set UpdatePreview returns at once, so calls during the set-up trace nothing.
    m_shown = 1;
    UpdatePreview();
    Exchange(FALSE);
    return true;
}

void CTracingOptionsDialog::DropConversionSection()
{
    // Controls are disabled as well as hidden, which keeps them out of reach of the keyboard.
    for (UINT id : kConversionIds)
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(FALSE);
            control->ShowWindow(SW_HIDE);
        }
    if (m_previewView) {
        m_previewView->EnableWindow(FALSE);
        m_previewView->ShowWindow(SW_HIDE);
    }
    CWnd* separator = GetDlgItem(kIdSeparator);
    QWidget* self = GetSafeHwnd();
    if (!separator || !self)
        return;
    CRect line = separator->GetWindowRect();
    ScreenToClient(&line);
    // The separator's top in client coordinates is the height that goes. With a top of 200, a
    // label at 210 lands at 10 and the dialog becomes 200 lower.
    const int shift = line.top;
    // Every window above the separator goes; every one below it (labels
    // without an id too) moves up by the separator's top, the separator first.
    for (QWidget* child : self->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Children that are top-level windows have screen positions and are not part of the
        // layout.
        if (child->isWindow())
            continue;
        // The separator's own top equals the shift, so it is not hidden but moves to 0.
        if (child->geometry().top() < shift) {
            child->setEnabled(false);
            child->hide();
            continue;
        }
        child->move(child->x(), child->y() - shift);
    }
    // The dialog's size is fixed: it is fixed again, lower.
    self->setFixedSize(self->width(), std::max(1, self->height() - shift));
}

void CTracingOptionsDialog::RefreshEdits()
{
    // The edits show editValue, a copy, so a value changed in code must be copied here before
    // Exchange writes to the controls.
    for (auto& item : m_items)
        item->editValue = *item->def.value;
    gTracingOptions.curveFit = static_cast<float>(gCurveFitTenths * 0.1);
    Exchange(FALSE);
}

bool CTracingOptionsDialog::OnControlCommand(UINT id, UINT code)
{
    if (id == kIdPreset && code == CBN_SELCHANGE) {
        // Reads the chosen entry into gTracingOptions.preset, which the next line uses. "Custom"
        // gives -1 and leaves the three values alone.
        Exchange(TRUE);
        ApplyTracingPreset(gTracingOptions.preset, gTracingOptions);
        // The tenths must follow the preset before RefreshEdits, which computes the float from
        // them; otherwise the preset's curve fit would be overwritten with the old one.
        gCurveFitTenths = Tenths(gTracingOptions.curveFit);
        RefreshEdits();
        NoteChange();
        return true;
    }
    if ((id == kIdCurves || id == kIdExtremePoints) && code == BN_CLICKED) {
        NoteChange();
        return true;
    }
    // Typed values are clamped by the base; they leave the preset alone.
    return CThresholdModeDialog::OnControlCommand(id, code);
}

bool CTracingOptionsDialog::OnHScroll(HWND control)
{
    Exchange(TRUE);
    bool tracing = false;
    // Only the three tracing sliders decide the preset; moving the threshold slider leaves it.
    for (UINT id : {kIdToleranceSlider, kIdCurveFitSlider, kIdStraightenSlider})
        if (CWnd* slider = GetDlgItem(id); slider && slider->GetSafeHwnd() == control)
            tracing = true;
    // Moving a slider can leave a preset or land on one. Tolerance 1, angle 3 and 10 tenths select
    // "Normal"; 11 tenths select "Custom". RefreshEdits then shows it in the list.
    if (tracing)
        gTracingOptions.preset =
            TracingPresetOf(gTracingOptions.tolerance, gTracingOptions.straightenAngle, gCurveFitTenths);
    RefreshEdits();
    NoteChange();
    return true;
}

void CTracingOptionsDialog::RestoreParameters()
{
    CThresholdModeDialog::RestoreParameters();
    gTracingOptions = m_saved;
    // The tenths are derived again from the restored float, since later steps compute the float
    // from them.
    gCurveFitTenths = std::clamp(Tenths(gTracingOptions.curveFit), 0, 50);
}

void CTracingOptionsDialog::OnOK()
{
    // Picks up what was typed last, before anything is copied out.
    Exchange(TRUE);
    gTracingOptions.curveFit = static_cast<float>(gCurveFitTenths * 0.1);
    // The threshold is edited apart from the other settings and has to be put back into them
    // before the two copies below.
    gTracingOptions.SetThreshold(gTracePreviewThreshold);
    if (m_options)
        *m_options = gTracingOptions;
    StoreTracerSettings(gTracingOptions);
    CThresholdModeDialog::OnOK();
}

void CTracingOptionsDialog::UpdatePreview()
{
    if (!m_shown)
        return;
    CThresholdModeDialog::UpdatePreview();
    try {
        // The preview works on a copy, with the curve fit and threshold as they stand now, so
        // tracing leaves gTracingOptions unchanged.
        STracingOptions settings = gTracingOptions;
        settings.curveFit = static_cast<float>(gCurveFitTenths * 0.1);
        settings.SetThreshold(gTracePreviewThreshold);
        // A new glyph is made for each preview. Without a sample or picture it stays untraced and
        // is shown like that.
        auto traced = std::make_unique<GLYPH>(1);
        if (m_fontMode) {
            if (m_sampleFont && m_sampleGlyph)
                TraceSampleGlyph(settings, *traced);
        } else if (m_sourceImage && !m_sourceImage->IsEmpty()) {
            COutlineContour outline;
            // The picture's height serves as the em in both directions, which keeps the
            // proportions: 20 by 40 pixels give an advance of 500 units.
            const int32_t size = m_sourceImage->Height();
            outline.TraceSmooth(*m_sourceImage, size, size, 1000.0, settings, true);
            outline.ToCONTOUR(traced.get(), 1000.0, true);
            traced->advances[0].x = static_cast<int16_t>(
                RoundHalfDownClamped(m_sourceImage->Width() * 1000.0 / size, INT16_MIN, INT16_MAX));
        }
        // The window shows the new glyph before the old one goes.
        if (m_sampleWnd)
            m_sampleWnd->SetGlyph(traced.get(), 1000);
        m_traced = std::move(traced);
    } catch (...) {
        // A failed preview leaves the pane as it was.
    }
}

void CTracingOptionsDialog::TraceSampleGlyph(const STracingOptions& settings, GLYPH& glyph)
{
    const CFontDimensions& d = m_sampleFont->GetDimensions();
    // Pixels per em are taken separately across and down, as they may differ. Both are divisors
    // below, so a value of zero or less ends the work with the glyph untouched.
    const int32_t px = static_cast<int32_t>(d.GetPixelSize(true));
    const int32_t py = static_cast<int32_t>(d.GetPixelSize(false));
    if (px <= 0 || py <= 0)
        return;
    CPixMap work;
    m_sampleFont->SetupPixMap(work);
    m_sampleGlyph->GetPixMap(work, false);
    // The tracer gets this second pixmap, because work is cleared and then used again for the
    // mask.
    const CPixMap bitmap(work, true);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    COutlineContour outline;
    outline.TraceSmooth(bitmap, px, py, 1000.0, settings, true);
    outline.ToCONTOUR(&glyph, 1000.0, true);
    // The black and white image uses the same threshold as the trace, so picture and outline
    // agree.
    m_sampleGlyph->DrawMask(work, gTracePreviewThreshold, &glyph.image, false);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    // Pixels to thousandths of an em, halves down.
    auto h = [px](int32_t v) { return static_cast<int16_t>(RoundHalfDownClamped(v * 1000.0 / px, INT16_MIN, INT16_MAX)); };
    // With 20 pixels per em, a height of 12 becomes 600. Results are held within the 16-bit range
    // of the glyph's coordinates.
    auto v = [py](int32_t v) { return static_cast<int16_t>(RoundHalfDownClamped(v * 1000.0 / py, INT16_MIN, INT16_MAX)); };
    const CGlyph& g = *m_sampleGlyph;
    glyph.advances[0].x = h(g.GetAdvance());
    // The far edges are scaled from offset plus size, so they are rounded once. At 16 pixels per
    // em, offset 1 and width 9 end at 625; scaled one by one they would add up to 62 + 562 = 624.
    glyph.imageBox = SRECT{h(g.GetXOffset()), v(g.GetYOffset()), h(g.GetXOffset() + g.GetWidth()),
                           v(g.GetYOffset() + g.GetHeight())};
}

LRESULT CTracingOptionsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The zoom buttons are handled here, ahead of the base class, and only once the sample window
    // exists.
    if (message == WM_COMMAND && m_sampleWnd) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // The second of two quick clicks can arrive as a double click; counting it too makes each
        // press zoom.
        if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) &&
            (id == kIdSampleZoomIn || id == kIdSampleZoomOut || id == kIdSampleZoomLabel)) {
            if (id == kIdSampleZoomIn)
                m_sampleWnd->ZoomIn();
            else if (id == kIdSampleZoomOut)
                m_sampleWnd->ZoomOut();
            else
                m_sampleWnd->Fit();
            // The label is refreshed after the zoom or fit, as its percentage is taken from the
            // new scale.
            SetDlgItemText(kIdSampleZoomLabel, m_sampleWnd->FormatScalePercent());
            NoteChange();
            return 1;
        }
    }
    return CThresholdModeDialog::WindowProc(message, wParam, lParam);
}
