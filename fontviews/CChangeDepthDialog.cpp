#include "fontviews/CChangeDepthDialog.h"

#include <algorithm>

#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "editing/actions/CImageActionTarget.h"
#include "bmpfont/ColorTableArray.h"
#include "editing/actions/CImageActions.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontAction.h"
#include "fontviews/CActionDialogs.h"
#include "fontviews/ImageDimensionsCheck.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

const char* ColorDepthText(int32_t depth)
{
    switch (depth)
    {
    case 1: return "Black & White (1 bit)";
    case 2: return "4 (2 bits)";
    case 4: return "16 (4 bits)";
    case 8: return "256 (8 bits)";
    case 16: return "Thousands (16 bits)";
    default: return "Millions (32 bits)";
    }
}

namespace
{
CComboBox* Combo(CDialog& d, UINT id) { return dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }

// The first time a colour-mode change dialog is made the matte is white.
bool gMatteStarted = false;

// A copy of the bitmap of the action's sample glyph (the current glyph, or
// the first with a bitmap); a blank 10 x 10 image of the font's depth and
// table when the font has none.
std::unique_ptr<CPixMap> FontSamplePixMap(CFontAction& action)
{
    CBmpFont* font = action.GetFont();
    CGlyph* glyph = nullptr;
    action.GetSampleGlyph(font, glyph);
    CPixMap work;
    font->SetupPixMap(work);
    if (!glyph || !glyph->HasBitmap())
        return std::make_unique<CPixMap>(PixRect{0, 0, 10, 10}, work.Depth(), work.ColorTable(), 0, nullptr, false);
    glyph->GetPixMap(work, false);
    auto copy = std::make_unique<CPixMap>(work, true);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    return copy;
}
} // namespace

const std::vector<int32_t>& CChangeDepthDialog::DepthsOf(int32_t mode)
{
    static const std::vector<int32_t> kOne{1}, kGrays{2, 4, 8}, kColors{2, 4, 8, 16, 32};
    return mode == 1 ? kOne : mode == 2 ? kGrays : kColors;
}

CChangeDepthDialog::CChangeDepthDialog(int32_t depth, int32_t tableIndex, bool gray, uint32_t width, uint32_t height,
                                       CImageAction* preview)
    : CSampledActionDialog<CDialog>(291, nullptr), m_mode(depth == 1 ? 1 : (depth <= 8 && gray) ? 2 : 3),
      m_tableIndex(tableIndex), m_threshold(gColorModeThreshold.level), m_dithering(gUseDithering), m_width(width),
      m_height(height)
{
    RegisterChangeDepthTemplate();
    if (!gMatteStarted)
    {
        gMatteStarted = true;
        gMatteColor[0] = gMatteColor[1] = gMatteColor[2] = 255;
    }
    m_saved = SSaved{gColorModeDepth, gColorModeTableIndex, gUseDithering, gColorModeAdaptive, gColorModeQuality,
                     gColorModeThreshold.level, {gMatteColor[0], gMatteColor[1], gMatteColor[2]}};
    if (preview)
    {
        m_imageAction = preview;
        m_fontMode = 0;
        m_sourceImage = preview->GetTarget() ? preview->GetTarget()->GetPixMap() : nullptr;
    }
    const std::vector<int32_t>& depths = DepthsOf(m_mode);
    const auto at = std::find(depths.begin(), depths.end(), depth);
    m_depthPosition = at == depths.end() ? 0 : int32_t(at - depths.begin());
}

CChangeDepthDialog::CChangeDepthDialog(UINT templateId, int32_t mode, int32_t depth, int32_t tableIndex)
    : CSampledActionDialog<CDialog>(templateId, nullptr), m_mode(std::clamp(mode, 1, 3)), m_tableIndex(tableIndex),
      m_threshold(gColorModeThreshold.level), m_dithering(0), m_width(0), m_height(0)
{
    m_saved = SSaved{gColorModeDepth, gColorModeTableIndex, gUseDithering, gColorModeAdaptive, gColorModeQuality,
                     gColorModeThreshold.level, {gMatteColor[0], gMatteColor[1], gMatteColor[2]}};
    // Grays offer no depth above 8: they start at 256 grays.
    if (m_mode == 2 && depth > 8)
        depth = 8;
    const std::vector<int32_t>& depths = DepthsOf(m_mode);
    const auto at = std::find(depths.begin(), depths.end(), depth);
    m_depthPosition = at == depths.end() ? 0 : int32_t(at - depths.begin());
}

int32_t CChangeDepthDialog::Depth() const
{
    const std::vector<int32_t>& depths = DepthsOf(m_mode);
    return depths[size_t(std::clamp<int32_t>(m_depthPosition, 0, int32_t(depths.size()) - 1))];
}

void CChangeDepthDialog::DoDataExchange(CDataExchange* pDX)
{
    CSampledActionDialog<CDialog>::DoDataExchange(pDX);
    int mode = m_mode - 1;
    DDX_CBIndex(pDX, kIdColorModeCombo, mode);
    DDX_CBIndex(pDX, kIdColorDepthCombo, m_depthPosition);
    DDX_CBIndex(pDX, kIdColorTableCombo, m_tablePosition);
    if (pDX->m_bSaveAndValidate && mode >= 0)
        m_mode = mode + 1;
    if (GetDlgItem(kIdThresholdSlider))
    {
        DDX_Control(pDX, kIdThresholdSlider, m_slider);
        DDX_Slider(pDX, kIdThresholdSlider, m_threshold);
    }
    DDX_TextInt(pDX, kIdThresholdEdit, m_threshold);
    DDX_Check(pDX, kIdDithering, m_dithering);
    if (GetDlgItem(kIdMatteColor))
        DDX_Control(pDX, kIdMatteColor, m_matte);
}

BOOL CChangeDepthDialog::Write()
{
    ++m_writing;
    const BOOL ok = UpdateData(FALSE);
    --m_writing;
    return ok;
}

void CChangeDepthDialog::FillDepths()
{
    const std::vector<int32_t>& depths = DepthsOf(m_mode);
    m_depthPosition = std::clamp<int32_t>(m_depthPosition, 0, int32_t(depths.size()) - 1);
    if (CComboBox* combo = Combo(*this, kIdColorDepthCombo))
    {
        combo->ResetContent();
        for (int32_t d : depths)
            combo->AddString(ColorDepthText(d));
    }
    FillTables();
}

void CChangeDepthDialog::FillTables()
{
    m_tableIndexes.clear();
    std::vector<std::string> names;
    const int32_t depth = Depth();
    // Colours may also be learnt from the glyphs or the image.
    static const std::vector<std::string> kAdaptive{"Adaptive (poor quality)", "Adaptive (normal quality)",
                                                    "Adaptive (fine quality)"};
    if (ColorTableArray* tables = ColorTableArray::Global(); tables && depth >= 2 && depth <= 8)
        names = tables->FillComboBox(depth, m_mode == 2, m_mode == 3, kAdaptive, m_tableIndexes);
    if (CComboBox* combo = Combo(*this, kIdColorTableCombo))
    {
        combo->ResetContent();
        for (const std::string& n : names)
            combo->AddString(n.c_str());
    }
    const auto at = std::find(m_tableIndexes.begin(), m_tableIndexes.end(), m_tableIndex);
    m_tablePosition = at == m_tableIndexes.end() ? 0 : int32_t(at - m_tableIndexes.begin());
    if (m_mode == 3 && gColorModeAdaptive && m_tableIndex == 0 && !names.empty())
        m_tablePosition = int32_t(m_tableIndexes.size()) + std::clamp(gColorModeQuality, 1, 3) - 1;
}

void CChangeDepthDialog::ShowControls()
{
    const int32_t depth = Depth();
    auto show = [&](UINT id, bool on) {
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(kIdColorDepthCombo, m_mode != 1);
    show(kIdColorDepthLabel, m_mode != 1);
    show(kIdColorTableCombo, depth >= 2 && depth <= 8);
    show(kIdColorTableLabel, depth >= 2 && depth <= 8);
    for (UINT id : {kIdThresholdSlider, kIdThresholdEdit, kIdThresholdLabel})
        show(id, m_mode == 1 && !m_dithering);
    show(kIdMatteColor, depth >= 2 && depth <= 31);
    show(kIdMatteLabel, depth >= 2 && depth <= 31);
    if (CWnd* dither = GetDlgItem(kIdDithering))
        dither->EnableWindow(depth <= 8 ? TRUE : FALSE);
    SetDlgItemText(kIdColorDepthLabel, m_mode == 2 ? "Grays:" : "Colors:");
    SetDlgItemText(kIdColorTableLabel, m_mode == 2 ? "Grays table:" : "Color table:");
}

bool CChangeDepthDialog::OnInitDialog()
{
    if (CComboBox* combo = Combo(*this, kIdColorModeCombo))
        for (const char* t : {"Black & White", "Grayscale", "Color"})
            combo->AddString(t);
    FillDepths();
    const int32_t threshold = m_threshold;
    CSampledActionDialog<CDialog>::OnInitDialog();
    if (m_slider.GetSafeHwnd())
    {
        m_slider.SetRange(0, 100, TRUE);
        m_slider.SetTicFreq(1);
        m_slider.SetBitmaps();
    }
    m_threshold = threshold;
    if (m_matte.GetSafeHwnd())
        m_matte.SetColor(RGB(gMatteColor[0], gMatteColor[1], gMatteColor[2]));
    ShowControls();
    Write();
    Changed();
    return true;
}

void CChangeDepthDialog::Changed()
{
    NoteChange();
    StoreChoice();
}

LRESULT CChangeDepthDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_ready && !m_writing)
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if ((id == kIdColorModeCombo || id == kIdColorDepthCombo || id == kIdColorTableCombo) &&
            code == CBN_SELCHANGE)
        {
            UpdateData(TRUE);
            if (id == kIdColorModeCombo)
                FillDepths();
            else if (id == kIdColorDepthCombo)
                FillTables();
            if (m_tablePosition >= 0 && size_t(m_tablePosition) < m_tableIndexes.size())
                m_tableIndex = m_tableIndexes[size_t(m_tablePosition)];
            ShowControls();
            Write();
            Changed();
            return 1;
        }
        if (id == kIdThresholdEdit && code == EN_CHANGE)
        {
            UpdateData(TRUE);
            m_threshold = std::clamp(m_threshold, 0, 100);
            Write();
            Changed();
            return 1;
        }
        if (id == kIdDithering && code == BN_CLICKED)
        {
            UpdateData(TRUE);
            ShowControls();
            Changed();
            return 1;
        }
        if (id == kIdMatteColor && code == BN_CLICKED)
        {
            const COLORREF c = m_matte.GetColor();
            gMatteColor[0] = GetRValue(c), gMatteColor[1] = GetGValue(c), gMatteColor[2] = GetBValue(c);
            Changed();
            return 1;
        }
    }
    else if (message == WM_HSCROLL && m_ready && !m_writing)
    {
        UpdateData(TRUE);
        Write();
        Changed();
        return 0;
    }
    return CSampledActionDialog<CDialog>::WindowProc(message, wParam, lParam);
}

void CChangeDepthDialog::StoreChoice()
{
    const int32_t depth = Depth();
    gColorModeDepth = depth;
    gColorModeAdaptive = 0;
    const bool table = depth >= 2 && depth <= 8 && m_tablePosition >= 0;
    if (table && size_t(m_tablePosition) < m_tableIndexes.size())
        gColorModeTableIndex = m_tableIndexes[size_t(m_tablePosition)];
    else if (table && m_mode == 3 && size_t(m_tablePosition) < m_tableIndexes.size() + 3)
    {
        // An adaptive entry: no standard table, the quality of the entry.
        gColorModeTableIndex = 0;
        gColorModeAdaptive = 1;
        gColorModeQuality = m_tablePosition - int32_t(m_tableIndexes.size()) + 1;
    }
    else
        gColorModeTableIndex = 1;
    gUseDithering = m_dithering ? 1 : 0;
    gColorModeThreshold.level = std::clamp(m_threshold, 0, 100);
}

void CChangeDepthDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_width && m_height && !CheckImageDimensions(Depth(), m_width, m_height, m_mode == 2))
        return;
    StoreChoice();
    EndDialog(IDOK);
}

void CChangeDepthDialog::OnCancel()
{
    gColorModeDepth = m_saved.depth;
    gColorModeTableIndex = m_saved.tableIndex;
    gUseDithering = m_saved.dithering;
    gColorModeAdaptive = m_saved.adaptive;
    gColorModeQuality = m_saved.quality;
    gColorModeThreshold.level = m_saved.threshold;
    std::copy(std::begin(m_saved.matte), std::end(m_saved.matte), gMatteColor);
    CSampledActionDialog<CDialog>::OnCancel();
}

void RegisterChangeDepthTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The preview at the left, the choices right of it, OK and Cancel below.
    constexpr int16_t x = 130;
    std::vector<DLGITEMDEF> items{{DlgItemKind::Frame, kIdPreviewFrame, "", 10, 10, 110, 100, DI_HIDDEN | DI_DISABLED},
                                  Button(kIdZoomOut, "", 38, 114, 14, 12),
                                  Button(kIdZoomLabel, "100%", 53, 114, 26, 12),
                                  Button(kIdZoomIn, "", 80, 114, 14, 12),
                                  Label("&Mode:", x, 12, 50),
                                  ActionDialogLayout::Combo(kIdColorModeCombo, x + 60, 10, 110),
                                  Label("Colors:", x, 30, 55, kIdColorDepthLabel),
                                  ActionDialogLayout::Combo(kIdColorDepthCombo, x + 60, 28, 110),
                                  Label("Color table:", x, 48, 55, kIdColorTableLabel),
                                  ActionDialogLayout::Combo(kIdColorTableCombo, x + 60, 46, 110),
                                  Label("&Threshold:", x, 68, 55, kIdThresholdLabel),
                                  Slider(kIdThresholdSlider, x + 55, 66, 80),
                                  Edit(kIdThresholdEdit, x + 140, 67, 30),
                                  Check(kIdDithering, "Use &dithering", x, 86, 100),
                                  Label("Matte:", x, 104, 50, kIdMatteLabel),
                                  Button(kIdMatteColor, "", x + 60, 102, 24, 12),
                                  {DlgItemKind::EtchedHorz, 0xFFFF, "", 7, 132, 296, 1, 0},
                                  {DlgItemKind::DefButton, IDOK, "OK", 198, 140, 50, 14, 0},
                                  Button(IDCANCEL, "Cancel", 253, 140, 50, 14)};
    RegisterDialogTemplate(DLGTEMPLATEDEF{291, "Change Color Mode", 310, 162, std::move(items)});
}

void InstallChangeDepthDialog()
{
    RegisterChangeDepthTemplate();
    RegisterActionDialog("CChangeDepthDialog", [](const SActionDialogRequest& request) {
        if (request.fontAction && request.fontAction->GetFont())
        {
            CBmpFont* font = request.fontAction->GetFont();
            // The preview changes a copy of the sample glyph's bitmap.
            std::unique_ptr<CPixMap> sample = FontSamplePixMap(*request.fontAction);
            CImageActionTarget target(sample.get(), nullptr, nullptr, font->GetDimensions().PIXEL_SIZE, 0, 0, 0);
            CImageChangeColorAction preview(&target);
            CChangeDepthDialog dialog(font->GetDepth(), std::max<int32_t>(1, font->GetColorTableIndex()),
                                      font->IsGrayscale(), 0, 0, &preview);
            return static_cast<int>(dialog.DoModal());
        }
        if (request.imageAction && request.extra)
        {
            const auto* info = static_cast<const SColorModeDialogInfo*>(request.extra);
            CChangeDepthDialog dialog(info->depth, info->colorTableIndex, false, info->width, info->height,
                                      dynamic_cast<CImageChangeColorAction*>(request.imageAction));
            return static_cast<int>(dialog.DoModal());
        }
        return kNoActionDialog;
    });
}
