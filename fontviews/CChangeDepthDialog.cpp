/*
 * Lets the user choose depth, colour table, dithering, threshold and matte, and shows the result
 * on a sample bitmap. The choices live in process-wide parameters: the constructor takes a
 * snapshot of them, each change writes them again through StoreChoice and asks for a new preview,
 * and Cancel puts the snapshot back. OK checks the image size before it keeps the choice. Callers
 * reach the dialog through the function registered under its class name, which sets up either a
 * copy of a font glyph or the image action's own bitmap as the preview source.
 */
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

namespace
{
// The first time a colour-mode change dialog is made the matte is white.
bool gMatteStarted = false;

// A copy of the bitmap of the action's sample glyph (the current glyph, or
// the first with a bitmap); a blank 10 x 10 image of the font's depth and
// table when the font has none.
std::unique_ptr<CPixMap> FontSamplePixMap(CFontAction& action)
{
    // GetSampleGlyph fills in both variables; the glyph may still be null afterwards, which the
    // test below covers.
    CBmpFont* font = action.GetFont();
    CGlyph* glyph = nullptr;
    action.GetSampleGlyph(font, glyph);
    CPixMap work;
    font->SetupPixMap(work);
    // The blank image takes its depth and colour table from work, so SetupPixMap has to run before
    // this test.
    if (!glyph || !glyph->HasBitmap())
        return std::make_unique<CPixMap>(PixRect{0, 0, 10, 10}, work.Depth(), work.ColorTable(), 0, nullptr, false);
    glyph->GetPixMap(work, false);
    // The copy is made while work still refers to the glyph's pixels. Work is then emptied, so
    // that it holds none of them when it goes out of scope.
    auto copy = std::make_unique<CPixMap>(work, true);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    return copy;
}
} // namespace

// Even a font is previewed through an image action here, so m_fontMode stays 0 in both uses.
// Without a preview action m_sourceImage stays null.
CChangeDepthDialog::CChangeDepthDialog(int32_t depth, int32_t tableIndex, bool gray, uint32_t width, uint32_t height,
                                       CImageAction* preview)
    : CSampledActionDialog<CFontColorModeDialog<CDialog>>(kIdChangeDepthTemplate, nullptr),
      m_dithering(gUseDithering), m_width(width), m_height(height)
{
    RegisterChangeDepthTemplate();
    // Depth 1 wins over the grey flag: depth 1 gives mode 1, a grey depth 8 gives mode 2, a
    // coloured depth 8 or any depth above 8 gives mode 3.
    m_colorMode = depth == 1 ? 1 : (depth <= 8 && gray) ? 2 : 3;
    m_depth = depth;
    m_tableIndex = tableIndex;
    m_quality = gColorModeQuality;
    m_extendedOptions = true;
    if (!gMatteStarted)
    {
        gMatteStarted = true;
        gMatteColor[0] = gMatteColor[1] = gMatteColor[2] = 255;
    }
    // Taken after the first-time matte has been set, so a cancelled first dialog leaves the matte
    // white. It must also come before OnInitDialog, which already writes the parameters.
    m_saved = SSaved{gColorModeDepth,    gColorModeTableIndex, gUseDithering, gColorModeAdaptive,
                     gColorModeQuality, gColorModeThreshold,  {gMatteColor[0], gMatteColor[1], gMatteColor[2]}};
    if (preview)
    {
        m_imageAction = preview;
        m_fontMode = 0;
        m_sourceImage = preview->GetTarget() ? preview->GetTarget()->GetPixMap() : nullptr;
    }
}

// With no source image the answer is false, so the chosen depth alone decides whether the matte
// controls show.
bool CChangeDepthDialog::SourceNeedsNoMatte() const
{
    if (!m_sourceImage)
        return false;
    const int32_t depth = m_sourceImage->Depth();
    return !((depth >= 2 && depth <= 8) || depth == 32);
}

// Joins the count that Exchange keeps with the base's own answer, so that a write started by
// either one is recognised.
bool CChangeDepthDialog::IsWritingControls() const
{
    return m_writing > 0 || CFontColorModeDialog<CDialog>::IsWritingControls();
}

void CChangeDepthDialog::DoDataExchange(CDataExchange* pDX)
{
    CSampledActionDialog<CFontColorModeDialog<CDialog>>::DoDataExchange(pDX);
    DDX_Check(pDX, kIdDithering, m_dithering);
    // The matte controls are optional: one that the template lacks is not attached, and its later
    // uses test for the window first.
    if (GetDlgItem(kIdMatteColor))
        DDX_Control(pDX, kIdMatteColor, m_matte);
    if (GetDlgItem(kIdMattePicker))
        DDX_Control(pDX, kIdMattePicker, m_mattePicker);
    // Done in the write direction, when m_depth is the value being shown. Dithering can be chosen
    // up to depth 8; at 16, for example, the box is greyed.
    if (!pDX->m_bSaveAndValidate)
        if (CWnd* dither = GetDlgItem(kIdDithering))
            dither->EnableWindow(m_depth <= 8 ? TRUE : FALSE);
}

void CChangeDepthDialog::ShowMatte()
{
    // Both sides count. A 32-bit source going to depth 8 shows the matte; going to 32 or to 1
    // hides it, and a 24-bit source hides it at every depth.
    const bool on = m_depth >= 2 && m_depth <= 31 && !SourceNeedsNoMatte();
    for (UINT id : {kIdMatteColor, kIdMattePicker, kIdMatteLabel})
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// The base runs first because the matte controls have no window until the data exchange attaches
// them. The closing OnColorChoiceChanged asks for the first preview and stores the opening choice,
// so the parameters may change before the user touches anything.
bool CChangeDepthDialog::OnInitDialog()
{
    CSampledActionDialog<CFontColorModeDialog<CDialog>>::OnInitDialog();
    if (m_matte.GetSafeHwnd())
        m_matte.SetColor(RGB(gMatteColor[0], gMatteColor[1], gMatteColor[2]));
    if (m_matte.GetSafeHwnd() && m_mattePicker.GetSafeHwnd())
        m_mattePicker.SetColorSource(&m_matte);
    ShowMatte();
    Exchange(FALSE);
    OnColorChoiceChanged();
    return true;
}

// NoteChange reads the controls into the members, so it comes before StoreChoice, which copies
// those members into the parameters.
void CChangeDepthDialog::OnColorChoiceChanged()
{
    ShowMatte();
    NoteChange();
    StoreChoice();
}

bool CChangeDepthDialog::OnControlCommand(UINT id, UINT code)
{
    if (id == kIdDithering && code == BN_CLICKED)
    {
        // The box is read first because IsThresholdHidden answers from m_dithering; updating the
        // mode controls earlier would go by the old state.
        UpdateData(TRUE);
        UpdateModeControls();
        OnColorChoiceChanged();
        return true;
    }
    if (id == kIdMatteColor && code == BN_CLICKED)
    {
        // The matte goes straight into its parameter here, since StoreChoice does not cover it.
        const COLORREF c = m_matte.GetColor();
        gMatteColor[0] = GetRValue(c), gMatteColor[1] = GetGValue(c), gMatteColor[2] = GetBValue(c);
        OnColorChoiceChanged();
        return true;
    }
    return false;
}

void CChangeDepthDialog::StoreChoice()
{
    gColorModeDepth = m_depth;
    gColorModeAdaptive = m_adaptive;
    // An adaptive choice uses no standard table and stores index 0. The quality is stored for
    // adaptive choices alone, so a fixed table leaves the last adaptive quality in place for the
    // next time.
    gColorModeTableIndex = m_adaptive ? 0 : m_tableIndex;
    if (m_adaptive)
        gColorModeQuality = m_quality;
    gUseDithering = m_dithering ? 1 : 0;
    gColorModeThreshold = m_thresholdSettings;
}

void CChangeDepthDialog::OnOK()
{
    // A failed read or a refused size returns without ending the dialog, so the user can correct
    // the choice. A width or height of 0, as passed for a font, skips the size check.
    if (!UpdateData(TRUE))
        return;
    if (m_width && m_height && !CheckImageDimensions(m_depth, m_width, m_height, m_colorMode == 2))
        return;
    // The colour-mode options stay as they were; the parameters take the choice.
    StoreChoice();
    EndDialog(IDOK);
}

void CChangeDepthDialog::OnCancel()
{
    // Everything StoreChoice and the matte button may have changed is put back before the base
    // closes the dialog.
    gColorModeDepth = m_saved.depth;
    gColorModeTableIndex = m_saved.tableIndex;
    gUseDithering = m_saved.dithering;
    gColorModeAdaptive = m_saved.adaptive;
    gColorModeQuality = m_saved.quality;
    gColorModeThreshold = m_saved.threshold;
    std::copy(std::begin(m_saved.matte), std::end(m_saved.matte), gMatteColor);
    CSampledActionDialog<CFontColorModeDialog<CDialog>>::OnCancel();
}

void RegisterChangeDepthTemplate()
{
    // Both the constructor and the installer call this, so the flag makes the second and later
    // calls do nothing.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The preview at the left, the choices right of it, OK and Cancel below.
    constexpr int16_t x = 130;
    // Labels start at x = 130 and their fields mostly at 190. The rightmost control, the threshold
    // picker, ends at 130 + 161 + 16 = 307, just inside the width of 310. The hidden frame marks
    // the place of the preview view.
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
                                  // In black and white the threshold row and its "by" choice
                                  // take the place of the depth and table rows.
                                  Label("By:", x, 48, 55, kIdThresholdByLabel),
                                  ActionDialogLayout::Combo(kIdThresholdByCombo, x + 60, 46, 80),
                                  Button(kIdThresholdColor, "", x + 143, 46, 16, 12),
                                  Button(kIdThresholdPicker, "", x + 161, 46, 16, 12),
                                  Label("&Threshold:", x, 68, 55, kIdThresholdLabel),
                                  Slider(kIdThresholdSlider, x + 55, 66, 80),
                                  Edit(kIdThresholdEdit, x + 140, 67, 30),
                                  Check(kIdDithering, "Use &dithering", x, 86, 100),
                                  Label("Matte:", x, 104, 50, kIdMatteLabel),
                                  Button(kIdMatteColor, "", x + 60, 102, 24, 12),
                                  Button(kIdMattePicker, "", x + 87, 102, 16, 12),
                                  {DlgItemKind::EtchedHorz, 0xFFFF, "", 7, 132, 296, 1, 0},
                                  {DlgItemKind::DefButton, IDOK, "OK", 198, 140, 50, 14, 0},
                                  Button(IDCANCEL, "Cancel", 253, 140, 50, 14)};
    RegisterDialogTemplate(DLGTEMPLATEDEF{kIdChangeDepthTemplate, "Change Color Mode", 310, 162, std::move(items)});
}

void InstallChangeDepthDialog()
{
    RegisterChangeDepthTemplate();
    // A font request comes first; one whose action has no font falls through to the image test,
    // and a request that fits neither gets kNoActionDialog.
    RegisterActionDialog("CChangeDepthDialog", [](const SActionDialogRequest& request) {
        if (request.fontAction && request.fontAction->GetFont())
        {
            CBmpFont* font = request.fontAction->GetFont();
            // The preview changes a copy of the sample glyph's bitmap.
            std::unique_ptr<CPixMap> sample = FontSamplePixMap(*request.fontAction);
            // The sample, target and preview action are declared before the dialog, so they are
            // destroyed after it and its pointers to them stay valid while it runs.
            CImageActionTarget target(sample.get(), nullptr, nullptr, font->GetDimensions().PIXEL_SIZE, 0, 0, 0);
            CImageChangeColorAction preview(&target);
            // The table index is 1-based, so a font index of 0 is raised to 1.
            CChangeDepthDialog dialog(font->GetDepth(), std::max<int32_t>(1, font->GetColorTableIndex()),
                                      font->IsGrayscale(), 0, 0, &preview);
            return static_cast<int>(dialog.DoModal());
        }
        if (request.imageAction && request.extra)
        {
            // The cast is unchecked: an image request must pass an SColorModeDialogInfo in extra.
            const auto* info = static_cast<const SColorModeDialogInfo*>(request.extra);
            // An action of another class becomes null in the cast, and the dialog then runs
            // without a preview. The grey flag is false here, so any depth but 1 opens in mode 3.
            CChangeDepthDialog dialog(info->depth, info->colorTableIndex, false, info->width, info->height,
                                      dynamic_cast<CImageChangeColorAction*>(request.imageAction));
            return static_cast<int>(dialog.DoModal());
        }
        return kNoActionDialog;
    });
}
