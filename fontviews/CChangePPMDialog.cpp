/*
 * Edits a font's point size, resolutions and resampling, and previews the rescaled sample glyph.
 * The sizes are kept in m_dims and handed to the action by PassValues after each change, while the
 * resampling method and parameter are process-wide values that the controls write directly. The
 * slider is tied to the process-wide parameter and the edit to m_parameterEdit, so the handlers
 * have to bring the two into step after either one moves.
 */
#include "fontviews/CChangePPMDialog.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/Errors.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CChangePPMAction.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
// Called in the initializer list, so a null action throws before the base classes or the
// constructor body can use it.
CChangePPMAction* Checked(CChangePPMAction* action)
{
    if (!action)
        throw int32_t(kErrAssert);
    return action;
}
} // namespace

CChangePPMDialog::CChangePPMDialog(CChangePPMAction* action)
    : CFontDimensionsDialog<CWholeFontDialog>(Checked(action), 307, TRUE, nullptr), m_action(action)
{
    RegisterChangePPMTemplate();
    m_showWholeFontCheck = 0;
    const CFontDimensions& d = action->GetFont()->GetDimensions();
    m_dims.Start(d.pointSize, int32_t(d.RESOLUTION_X), int32_t(d.RESOLUTION_Y));
    // The font's own pixel size, not one worked out again from its point
    // size (12 points at 75 dpi would give 12 for a 13-pixel font).
    if (const int32_t own = d.GetPixelSize(false); own > 0)
    {
        // The horizontal size follows the font's own size when both resolutions agree: at 75 by 75
        // a 13-pixel font gets 13 for both. At 100 by 75 it keeps the value Start gave it.
        if (m_dims.resolutionX == m_dims.resolutionY)
            m_dims.pixelSizeX = own;
        m_dims.pixelSize = own;
    }
    m_parameterEdit = gResampleParameter;
    // Registered here, before any control exchange can overwrite the two values.
    KeepOnCancel(&gScaleMethod);
    KeepOnCancel(&gResampleParameter);
}

void CChangePPMDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    ExchangeDimensions(pDX);
    // Methods count from 1 and list entries from 0: Bilinear is entry 2 and method 3. With nothing
    // selected the index is negative and the method stays as it was.
    int method = gScaleMethod - 1;
    DDX_CBIndex(pDX, kIdResampleMethod, method);
    if (pDX->m_bSaveAndValidate && method >= 0)
        gScaleMethod = method + 1;
    if (GetDlgItem(kIdResampleSlider))
    {
        DDX_Control(pDX, kIdResampleSlider, m_slider);
        DDX_Slider(pDX, kIdResampleSlider, gResampleParameter);
    }
    DDX_TextInt(pDX, kIdResampleEdit, m_parameterEdit);
}

bool CChangePPMDialog::OnInitDialog()
{
    // The list is filled before the base initialises the controls, so that the exchange has
    // entries to select from.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdResampleMethod)))
    {
        combo->ResetContent();
        for (const char* t : {"Simple", "Nearest Neighbor", "Bilinear", "Gaussian", "Hamming", "Blackman"})
            combo->AddString(t);
    }
    CWholeFontDialog::OnInitDialog();
    EnableVerticalResolution();
    if (m_slider.GetSafeHwnd())
    {
        m_slider.SetRange(-100, 100, TRUE);
        m_slider.SetTicFreq(1);
        m_slider.SetBitmaps();
    }
    // Taken again from the edit's copy now that the slider has its range of -100 to 100; the
    // Exchange below then places the slider on it, negative values included.
    gResampleParameter = m_parameterEdit;
    ShowParameterControls();
    Exchange(FALSE);
    PassValues();
    return true;
}

void CChangePPMDialog::ShowParameterControls()
{
    // Method 1, Simple, shows no parameter; the methods from 2 up do.
    const int show = gScaleMethod >= 2 ? SW_SHOW : SW_HIDE;
    for (UINT id : {kIdResampleSlider, kIdResampleEdit, kIdResampleLabel})
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(show);
}

void CChangePPMDialog::PassValues()
{
    m_action->pointSize = m_dims.pointSize;
    m_action->resolutionX = m_dims.resolutionX;
    m_action->resolutionY = m_dims.resolutionY;
}

void CChangePPMDialog::OnDimensionsChanged()
{
    // The action gets the new sizes before the preview is asked for, so the preview is worked out
    // from them.
    PassValues();
    NoteChange();
}

bool CChangePPMDialog::OnControlCommand(UINT id, UINT code)
{
    if (OnDimensionsCommand(id, code))
        return true;
    if (id == kIdResampleMethod && code == CBN_SELCHANGE)
    {
        // The read must come before the reset. It fetches the new method but also the slider's old
        // position, which would overwrite a zero set earlier.
        Exchange(TRUE);
        gResampleParameter = 0;
        m_parameterEdit = 0;
        ShowParameterControls();
        Exchange(FALSE);
        NoteChange();
        return true;
    }
    if (id == kIdResampleEdit && code == EN_CHANGE)
    {
        // An entry outside the range is clamped and written back: 150 becomes 100 in the edit, the
        // parameter and the slider.
        TakeEditedValue(m_parameterEdit, -100, 100, gResampleParameter);
        return true;
    }
    return false;
}

bool CChangePPMDialog::OnHScroll(HWND)
{
    // This read brings the slider's position into gResampleParameter, which is then passed by
    // value, so the second read inside ShowSliderValue cannot disturb it.
    Exchange(TRUE);
    ShowSliderValue(m_parameterEdit, gResampleParameter);
    return true;
}

void CChangePPMDialog::OnOK()
{
    // If the controls cannot be read the dialog stays open and the action keeps the values it had.
    if (!Exchange(TRUE))
        return;
    PassValues();
    CWholeFontDialog::OnOK();
}

void RegisterChangePPMTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The parameter row starts hidden; ShowParameterControls reveals it when the method uses it.
    std::vector<DLGITEMDEF> own{Label("&Point size:", 135, 12, 70),       Edit(kIdPointSize, 210, 10, 40),
                                Label("Pi&xel size:", 135, 28, 70),       Edit(kIdPixelSize, 210, 26, 40),
                                Check(kIdLinked, "&Linked", 258, 19, 50), Label("&Horizontal resolution:", 135, 46, 75),
                                Edit(kIdResolutionX, 210, 44, 40),        Label("&Vertical resolution:", 135, 62, 75),
                                Edit(kIdResolutionY, 210, 60, 40),        Check(kIdProportional, "Propor&tional", 258, 53, 60),
                                Label("Re&sample:", 135, 82, 50),         Combo(kIdResampleMethod, 190, 80, 90),
                                Label("Para&meter:", 135, 100, 50, kIdResampleLabel, DI_HIDDEN),
                                Slider(kIdResampleSlider, 185, 98, 95, DI_HIDDEN),
                                Edit(kIdResampleEdit, 285, 99, 34, DI_HIDDEN)};
    // The number must match the template id the constructor passes to its base. The last argument
    // leaves out the outline box.
    RegisterDialogTemplate(Frame(307, "Change Size/Resolution", own, false));
}

void InstallChangePPMDialog()
{
    RegisterChangePPMTemplate();
    RegisterActionDialog("CChangePPMDialog", [](const SActionDialogRequest& request) {
        // A null action or one of another class gives null here, and the caller is told that no
        // dialog was run.
        auto* action = dynamic_cast<CChangePPMAction*>(request.fontAction);
        if (!action)
            return kNoActionDialog;
        CChangePPMDialog dialog(action);
        return static_cast<int>(dialog.DoModal());
    });
}
