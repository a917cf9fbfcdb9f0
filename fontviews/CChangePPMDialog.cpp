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
CChangePPMAction* Checked(CChangePPMAction* action)
{
    if (!action)
        throw int32_t(kErrAssert);
    return action;
}
} // namespace

DimensionsChange DimensionsChangeFor(UINT id, UINT code)
{
    if (id == kIdProportional && code == BN_CLICKED)
        return &SFontDimensionsValues::ProportionalClicked;
    if (code != EN_CHANGE)
        return nullptr;
    switch (id)
    {
    case kIdPointSize: return &SFontDimensionsValues::PointSizeChanged;
    case kIdPixelSize: return &SFontDimensionsValues::PixelSizeChanged;
    case kIdResolutionX: return &SFontDimensionsValues::ResolutionXChanged;
    case kIdResolutionY: return &SFontDimensionsValues::ResolutionYChanged;
    default: return nullptr;
    }
}

CChangePPMDialog::CChangePPMDialog(CChangePPMAction* action)
    : CWholeFontDialog(Checked(action), 307, TRUE, nullptr), m_action(action)
{
    RegisterChangePPMTemplate();
    m_showWholeFontCheck = 0;
    const CFontDimensions& d = action->GetFont()->GetDimensions();
    m_values.Start(d.pointSize, int32_t(d.RESOLUTION_X), int32_t(d.RESOLUTION_Y));
    m_parameterEdit = gResampleParameter;
    KeepOnCancel(&gScaleMethod);
    KeepOnCancel(&gResampleParameter);
}

void CChangePPMDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    DDX_TextInt(pDX, kIdPointSize, m_values.pointSize);
    DDX_TextInt(pDX, kIdPixelSize, m_values.pixelSize);
    DDX_TextInt(pDX, kIdResolutionX, m_values.resolutionX);
    DDX_TextInt(pDX, kIdResolutionY, m_values.resolutionY);
    DDX_Check(pDX, kIdLinked, m_values.linked);
    DDX_Check(pDX, kIdProportional, m_values.proportional);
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
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdResampleMethod)))
    {
        combo->ResetContent();
        for (const char* t : {"Simple", "Nearest Neighbor", "Bilinear", "Gaussian", "Hamming", "Blackman"})
            combo->AddString(t);
    }
    CWholeFontDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(kIdResolutionY))
        edit->EnableWindow(m_values.proportional ? FALSE : TRUE);
    if (m_slider.GetSafeHwnd())
    {
        m_slider.SetRange(-100, 100, TRUE);
        m_slider.SetTicFreq(1);
        m_slider.SetBitmaps();
    }
    gResampleParameter = m_parameterEdit;
    ShowParameterControls();
    Exchange(FALSE);
    PassValues();
    return true;
}

void CChangePPMDialog::ShowParameterControls()
{
    const int show = gScaleMethod >= 2 ? SW_SHOW : SW_HIDE;
    for (UINT id : {kIdResampleSlider, kIdResampleEdit, kIdResampleLabel})
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(show);
}

void CChangePPMDialog::PassValues()
{
    m_action->pointSize = m_values.pointSize;
    m_action->resolutionX = m_values.resolutionX;
    m_action->resolutionY = m_values.resolutionY;
}

bool CChangePPMDialog::OnControlCommand(UINT id, UINT code)
{
    const DimensionsChange change = DimensionsChangeFor(id, code);
    if (change)
    {
        Exchange(TRUE);
        (m_values.*change)();
        if (CWnd* edit = GetDlgItem(kIdResolutionY))
            edit->EnableWindow(m_values.proportional ? FALSE : TRUE);
        Exchange(FALSE);
        PassValues();
        NoteChange();
        return true;
    }
    if (id == kIdLinked && code == BN_CLICKED)
    {
        Exchange(TRUE);
        return true;
    }
    if (id == kIdResampleMethod && code == CBN_SELCHANGE)
    {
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
        TakeEditedValue(m_parameterEdit, -100, 100, gResampleParameter);
        return true;
    }
    return false;
}

bool CChangePPMDialog::OnHScroll(HWND)
{
    Exchange(TRUE);
    ShowSliderValue(m_parameterEdit, gResampleParameter);
    return true;
}

void CChangePPMDialog::OnOK()
{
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
    std::vector<DLGITEMDEF> own{Label("&Point size:", 135, 12, 70),       Edit(kIdPointSize, 210, 10, 40),
                                Label("Pi&xel size:", 135, 28, 70),       Edit(kIdPixelSize, 210, 26, 40),
                                Check(kIdLinked, "&Linked", 258, 19, 50), Label("&Horizontal resolution:", 135, 46, 75),
                                Edit(kIdResolutionX, 210, 44, 40),        Label("&Vertical resolution:", 135, 62, 75),
                                Edit(kIdResolutionY, 210, 60, 40),        Check(kIdProportional, "Propor&tional", 258, 53, 60),
                                Label("Re&sample:", 135, 82, 50),         Combo(kIdResampleMethod, 190, 80, 90),
                                Label("Para&meter:", 135, 100, 50, kIdResampleLabel, DI_HIDDEN),
                                Slider(kIdResampleSlider, 185, 98, 95, DI_HIDDEN),
                                Edit(kIdResampleEdit, 285, 99, 34, DI_HIDDEN)};
    RegisterDialogTemplate(Frame(307, "Change Size/Resolution", own, false));
}

void InstallChangePPMDialog()
{
    RegisterChangePPMTemplate();
    RegisterActionDialog("CChangePPMDialog", [](const SActionDialogRequest& request) {
        auto* action = dynamic_cast<CChangePPMAction*>(request.fontAction);
        if (!action)
            return kNoActionDialog;
        CChangePPMDialog dialog(action);
        return static_cast<int>(dialog.DoModal());
    });
}
