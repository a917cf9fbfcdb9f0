/*
 * Collects the size, resolutions, ascender and descender of a new font on top of the colour-mode
 * choice. Values start from the options, or from a built-in table without them, and the ascender
 * and descender are recomputed when the pixel size changes. Commands are offered to the dimension
 * controls first and then to the colour-mode part. OK reads and checks the values, stores them as
 * the next defaults and closes; a failed read or check leaves the dialog open.
 */
#include "fontviews/CFontDimensionsADDialog.h"

#include "app/SAppOptions.h"
#include "core/AppServices.h"
#include "platform/CDataExchange.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
// "BDF" "Defaults" when there is no options record.
constexpr int32_t kBDFDefaults[11] = {1, 1, 1, 0, 8, 12, 72, 72, 1, 1, 0};
// The ascender and descender a font can keep (16 bits, descender downwards).
constexpr int32_t kLargestMetric = 32767;

// Linked and Proportional of the New Font dialogs, kept while the program runs.
int32_t gNewFontLinked = 1;
int32_t gNewFontProportional = 1;
} // namespace

// The slot must lie between 0 and 10, the extent of the built-in table.
int32_t CFontDimensionsADDialog::BDFDefault(int slot)
{
    const SAppOptions* options = SAppOptions::Current();
    return options ? options->BDFDefaults[slot] : kBDFDefaults[slot];
}

CFontDimensionsADDialog::CFontDimensionsADDialog(UINT templateId, CWnd* parent)
    : CFontDimensionsDialog<CFontColorModeDialog<CDialog>>(templateId, parent)
{
    const int32_t resX = BDFDefault(kResXSlot);
    // While proportional is on, the vertical resolution copies the horizontal one and the stored
    // vertical value is not used.
    m_dims.Start(BDFDefault(kPointSlot), resX, gNewFontProportional ? resX : BDFDefault(kResYSlot));
    m_dims.linked = gNewFontLinked;
    m_dims.proportional = gNewFontProportional;
    OnPixelSizeChanged();
    if (!SAppOptions::Current())
        m_depth = kBDFDefaults[kDepthSlot];
}

// Changes members only and does not write the controls, so it belongs before the dialog is shown.
void CFontDimensionsADDialog::ProposePointSize(int32_t points)
{
    m_dims.Start(points, m_dims.resolutionX, m_dims.resolutionY);
    OnPixelSizeChanged();
    m_pointSizeProposed = true;
}

void CFontDimensionsADDialog::OnPixelSizeChanged()
{
    // Integer division drops fractions: 17 pixels give an ascender of 11 and a descender of -3.
    // Values typed earlier are overwritten.
    m_ascender = m_dims.pixelSize * 70 / 100;
    m_descender = -(m_dims.pixelSize * 20 / 100);
}

void CFontDimensionsADDialog::DoDataExchange(CDataExchange* pDX)
{
    CFontColorModeDialog<CDialog>::DoDataExchange(pDX);
    ExchangeDimensions(pDX);
    DDX_TextInt(pDX, kIdNewFontAscender, m_ascender);
    DDX_TextInt(pDX, kIdNewFontDescender, m_descender);
}

bool CFontDimensionsADDialog::OnInitDialog()
{
    CFontColorModeDialog<CDialog>::OnInitDialog();
    EnableVerticalResolution();
    return true;
}

// A command the dimension part accepts goes no further; the others reach the colour-mode handling
// through the base.
LRESULT CFontDimensionsADDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog's own writing of the controls changes nothing.
    if (message == WM_COMMAND && m_colorReady && !IsWritingControls() &&
        OnDimensionsCommand(LOWORD(wParam), HIWORD(wParam)))
        return 1;
    return CFontDimensionsDialog<CFontColorModeDialog<CDialog>>::WindowProc(message, wParam, lParam);
}

// Reports the first problem only, with the base's checks ahead of these. An empty text means that
// every value fits, and control is then not to be used.
std::string CFontDimensionsADDialog::CheckDimensions(UINT& control) const
{
    std::string problem = CFontDimensionsDialog<CFontColorModeDialog<CDialog>>::CheckDimensions(control);
    if (!problem.empty())
        return problem;
    if (m_ascender < 0 || m_ascender > kLargestMetric)
    {
        control = kIdNewFontAscender;
        return IntegerRangePrompt(0, kLargestMetric);
    }
    // The descender lies on or below the baseline.
    if (m_descender > 0 || m_descender < -kLargestMetric)
    {
        control = kIdNewFontDescender;
        return IntegerRangePrompt(-kLargestMetric, 0);
    }
    return {};
}

bool CFontDimensionsADDialog::AcceptValues()
{
    if (!UpdateData(TRUE))
        return false;
    UINT control = 0;
    const std::string problem = CheckDimensions(control);
    if (problem.empty())
        return true;
    ShowMessageBox(0, problem, kStrCaption, kMbOk | kMbIconExclamation);
    if (CWnd* field = GetDlgItem(control))
        field->SetFocus();
    return false;
}

void CFontDimensionsADDialog::StoreDefaults()
{
    // Reading the controls refreshed only the combo positions; this derives depth, table and
    // quality from them before they are stored.
    if (m_hasControls)
        UpdateModeControls();
    // Kept even without an options record, so the next dialog of this run starts with them.
    gNewFontLinked = m_dims.linked;
    gNewFontProportional = m_dims.proportional;
    SAppOptions* options = SAppOptions::Current();
    if (!options)
        return;
    // A proposed size applies to this font alone, so the stored default survives.
    if (!m_pointSizeProposed)
        options->BDFDefaults[kPointSlot] = m_dims.pointSize;
    options->BDFDefaults[kResXSlot] = m_dims.resolutionX;
    options->BDFDefaults[kResYSlot] = m_dims.resolutionY;
    // Without colour controls the user made no colour choice, so those options stay untouched.
    if (m_hasControls)
    {
        options->BDFDefaults[kDepthSlot] = m_depth;
        options->ColorMode = m_colorMode;
        options->GeneralQuality = m_quality;
        options->ColorTable = m_tableIndex;
    }
}

// Does not call the colour-mode OnOK: the values must pass the check before anything is stored,
// and StoreDefaults covers the colour options too.
void CFontDimensionsADDialog::OnOK()
{
    if (!AcceptValues())
        return;
    StoreDefaults();
    EndDialog(IDOK);
}
