#include "fontviews/CImageSizeDialogs.h"

#include <algorithm>
#include <cmath>

#include "editing/actions/CImageAction.h"
#include "editing/actions/CImageActions.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontviews/CActionDialogs.h"
#include "fontviews/ImageDimensionsCheck.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/ControlPictures.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
constexpr UINT kIdOutline = 1312;
constexpr UINT kIdBoldLabel = 1944;

uint32_t RoundHalfUp(double v) { return v <= 0 ? 0u : static_cast<uint32_t>(std::min(std::ceil(v - 0.5), 4e9)); }

// Percent of the old size shown for a size, and the size a typed percent means.
uint32_t ToPercent(uint32_t size, uint32_t old) { return old ? RoundHalfUp(size * 100.0 / old) : 100u; }
uint32_t FromPercent(uint32_t percent, uint32_t old) { return RoundHalfUp(old * double(percent) * 0.01); }

void FillCombo(CDialog& d, UINT id, std::initializer_list<const char*> texts)
{
    if (auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(id)))
    {
        combo->ResetContent();
        for (const char* t : texts)
            combo->AddString(t);
    }
}
} // namespace

// ---------------------------------------------------------------- shared

CSizeDialogBase::CSizeDialogBase(UINT templateId, CImageAction* action, SImageSizeDialogInfo* info,
                                 int32_t* widthUnit, int32_t* heightUnit, int32_t* proportional)
    : CDialog(templateId, nullptr), m_action(action), m_info(info), m_widthUnit(widthUnit), m_heightUnit(heightUnit),
      m_proportional(proportional), m_oldWidth(info ? info->oldWidth : 0), m_oldHeight(info ? info->oldHeight : 0),
      m_newWidth(m_oldWidth), m_newHeight(m_oldHeight),
      m_aspect(m_oldWidth ? double(m_oldHeight) / double(m_oldWidth) : 1.0)
{
    RegisterImageSizeDialogTemplates();
}

void CSizeDialogBase::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    int widthIndex = *m_widthUnit - 1, heightIndex = *m_heightUnit - 1;
    DDX_CBIndex(pDX, kIdSizeWidthUnit, widthIndex);
    DDX_CBIndex(pDX, kIdSizeHeightUnit, heightIndex);
    if (pDX->m_bSaveAndValidate)
    {
        *m_widthUnit = widthIndex >= 0 ? widthIndex + 1 : 1;
        *m_heightUnit = heightIndex >= 0 ? heightIndex + 1 : 1;
    }
    uint32_t width = *m_widthUnit == 2 ? ToPercent(m_newWidth, m_oldWidth) : m_newWidth;
    uint32_t height = *m_heightUnit == 2 ? ToPercent(m_newHeight, m_oldHeight) : m_newHeight;
    DDX_TextULong(pDX, kIdSizeWidth, width);
    DDX_TextULong(pDX, kIdSizeHeight, height);
    if (pDX->m_bSaveAndValidate)
    {
        m_newWidth = *m_widthUnit == 2 ? FromPercent(width, m_oldWidth) : width;
        m_newHeight = *m_heightUnit == 2 ? FromPercent(height, m_oldHeight) : height;
    }
    DDX_Check(pDX, kIdSizeProportional, *m_proportional);
}

BOOL CSizeDialogBase::Write()
{
    ++m_writing;
    const BOOL ok = UpdateData(FALSE);
    --m_writing;
    return ok;
}

void CSizeDialogBase::UnitChanged()
{
    const uint32_t width = m_newWidth, height = m_newHeight;
    UpdateData(TRUE);
    m_newWidth = width;
    m_newHeight = height;
    Write();
}

void CSizeDialogBase::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (!m_info || !CheckImageDimensions(m_info->depth, m_newWidth, m_newHeight, m_info->gray != 0))
        return;
    m_info->newWidth = m_newWidth;
    m_info->newHeight = m_newHeight;
    EndDialog(IDOK);
}

bool CSizeDialogBase::OnControlCommand(UINT id, UINT code)
{
    if ((id == kIdSizeWidthUnit || id == kIdSizeHeightUnit) && code == CBN_SELCHANGE)
    {
        UnitChanged();
        return true;
    }
    return false;
}

LRESULT CSizeDialogBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_ready && !m_writing)
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id != IDOK && id != IDCANCEL && OnControlCommand(id, code))
            return 1;
    }
    else if (message == WM_HSCROLL && m_ready && !m_writing && OnHScroll())
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- Image Size

CImageSizeDialog::CImageSizeDialog(CImageAction* action, SImageSizeDialogInfo* info)
    : CSizeDialogBase(318, action, info, &gImageSizeWidthUnit, &gImageSizeHeightUnit, &gImageSizeProportional)
{
}

void CImageSizeDialog::DoDataExchange(CDataExchange* pDX)
{
    CSizeDialogBase::DoDataExchange(pDX);
    int method = gImageSizeMethod - 1;
    DDX_CBIndex(pDX, kIdSizeMethod, method);
    if (pDX->m_bSaveAndValidate && method >= 0)
        gImageSizeMethod = method + 1;
    if (GetDlgItem(kIdSizeParameterSlider))
    {
        DDX_Control(pDX, kIdSizeParameterSlider, m_slider);
        DDX_Slider(pDX, kIdSizeParameterSlider, gImageSizeParameter);
    }
    DDX_TextInt(pDX, kIdSizeParameterEdit, m_parameterEdit);
    DDX_Check(pDX, kIdOutline, gImageSizeOutline);
}

bool CImageSizeDialog::OnInitDialog()
{
    m_parameterEdit = gImageSizeParameter;
    FillCombo(*this, kIdSizeWidthUnit, {"Pixels", "Percent"});
    FillCombo(*this, kIdSizeHeightUnit, {"Pixels", "Percent"});
    FillCombo(*this, kIdSizeMethod, {"Simple", "Nearest Neighbor", "Bilinear", "Gaussian", "Hamming", "Blackman"});
    CDialog::OnInitDialog();
    if (m_slider.GetSafeHwnd())
    {
        m_slider.SetRange(-100, 100, TRUE);
        m_slider.SetTicFreq(1);
        m_slider.SetBitmaps();
    }
    // The first read ran while the slider had its default range.
    gImageSizeParameter = m_parameterEdit;
    ShowParameterControls();
    if (CWnd* outline = GetDlgItem(kIdOutline))
        outline->ShowWindow(m_action && m_action->OffersOutlineOption() ? SW_SHOW : SW_HIDE);
    Write();
    m_ready = true;
    return true;
}

void CImageSizeDialog::ShowParameterControls()
{
    const int show = gImageSizeMethod >= 2 ? SW_SHOW : SW_HIDE;
    for (UINT id : {kIdSizeParameterSlider, kIdSizeParameterEdit, kIdSizeParameterLabel})
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(show);
}

bool CImageSizeDialog::OnControlCommand(UINT id, UINT code)
{
    if ((id == kIdSizeWidth && code == EN_CHANGE) || (id == kIdSizeProportional && code == BN_CLICKED))
    {
        UpdateData(TRUE);
        if (*m_proportional)
            m_newHeight = static_cast<uint32_t>(m_aspect * m_newWidth);
        Write();
        return true;
    }
    if (id == kIdSizeHeight && code == EN_CHANGE)
    {
        UpdateData(TRUE);
        if (*m_proportional && m_aspect > 0)
            m_newWidth = static_cast<uint32_t>(std::min(m_newHeight / m_aspect, 4e9));
        Write();
        return true;
    }
    if (id == kIdSizeMethod && code == CBN_SELCHANGE)
    {
        UpdateData(TRUE);
        gImageSizeParameter = 0;
        m_parameterEdit = 0;
        ShowParameterControls();
        Write();
        return true;
    }
    if (id == kIdSizeParameterEdit && code == EN_CHANGE)
    {
        UpdateData(TRUE);
        m_parameterEdit = std::clamp(m_parameterEdit, -100, 100);
        gImageSizeParameter = m_parameterEdit;
        Write();
        return true;
    }
    return CSizeDialogBase::OnControlCommand(id, code);
}

bool CImageSizeDialog::OnHScroll()
{
    UpdateData(TRUE);
    m_parameterEdit = gImageSizeParameter;
    Write();
    return true;
}

// ---------------------------------------------------------------- Canvas Size

CCanvasSizeDialog::CCanvasSizeDialog(CImageAction* action, SImageSizeDialogInfo* info)
    : CSizeDialogBase(319, action, info, &gCanvasWidthUnit, &gCanvasHeightUnit, &gCanvasProportional)
{
}

int32_t CCanvasSizeDialog::AnchorImage(int32_t anchor, int32_t button)
{
    const int32_t dr = button / 3 - anchor / 3, dc = button % 3 - anchor % 3;
    if (dr < -1 || dr > 1 || dc < -1 || dc > 1 || (dr == 0 && dc == 0))
        return 808;
    // Rows up, middle, down; columns left, middle, right.
    static const int32_t kArrows[3][3] = {{800, 806, 802}, {804, 808, 805}, {803, 807, 801}};
    return kArrows[dr + 1][dc + 1];
}

void CCanvasSizeDialog::ShowAnchor()
{
    for (int32_t j = 0; j < 9; ++j)
    {
        m_images[j] = AnchorImage(gCanvasAnchor, j);
        SetControlPicture(this, kIdFirstAnchor + UINT(j), UINT(m_images[j]));
    }
    if (GetSafeHwnd())
        UpdateWindow();
}

bool CCanvasSizeDialog::OnInitDialog()
{
    gCanvasAnchor = std::clamp(gCanvasAnchor, 0, 8);
    FillCombo(*this, kIdSizeWidthUnit, {"Pixels", "Percent"});
    FillCombo(*this, kIdSizeHeightUnit, {"Pixels", "Percent"});
    CDialog::OnInitDialog();
    ShowAnchor();
    Write();
    m_ready = true;
    return true;
}

bool CCanvasSizeDialog::OnControlCommand(UINT id, UINT code)
{
    if (id >= kIdFirstAnchor && id < kIdFirstAnchor + 9 && code == BN_CLICKED)
    {
        gCanvasAnchor = int32_t(id - kIdFirstAnchor);
        ShowAnchor();
        return true;
    }
    if ((id == kIdSizeWidth || id == kIdSizeHeight) && code == EN_CHANGE)
    {
        const uint32_t width = m_newWidth, height = m_newHeight;
        UpdateData(TRUE);
        bool rewrite = false;
        uint32_t& typed = id == kIdSizeWidth ? m_newWidth : m_newHeight;
        if (typed > kLargestCanvasSide)
        {
            typed = kLargestCanvasSide;
            rewrite = true;
        }
        if (*m_proportional)
        {
            if (id == kIdSizeWidth)
                m_newHeight = static_cast<uint32_t>(m_aspect * m_newWidth);
            else if (m_aspect > 0)
                m_newWidth = static_cast<uint32_t>(std::min(m_newHeight / m_aspect, 4e9));
        }
        if (rewrite || width != m_newWidth || height != m_newHeight)
            Write();
        return true;
    }
    if (id == kIdSizeProportional && code == BN_CLICKED)
    {
        UpdateData(TRUE);
        if (*m_proportional)
            m_newHeight = static_cast<uint32_t>(m_aspect * m_newWidth);
        Write();
        return true;
    }
    return CSizeDialogBase::OnControlCommand(id, code);
}

// ---------------------------------------------------------------- templates

namespace
{
using namespace ActionDialogLayout;

// The size rows shared by both templates.
std::vector<DLGITEMDEF> SizeRows(const char* title)
{
    return {Label(title, 10, 8, 150, kIdBoldLabel, DI_BOLD),
            Label("&Width:", 18, 24, 40),
            Edit(kIdSizeWidth, 62, 22, 50),
            Combo(kIdSizeWidthUnit, 118, 22, 60),
            Label("&Height:", 18, 42, 40),
            Edit(kIdSizeHeight, 62, 40, 50),
            Combo(kIdSizeHeightUnit, 118, 40, 60),
            Check(kIdSizeProportional, "P&roportional", 18, 60, 80),
            {DlgItemKind::DefButton, IDOK, "OK", 190, 8, 50, 14, 0},
            Button(IDCANCEL, "Cancel", 190, 26, 50, 14)};
}
} // namespace

void RegisterImageSizeDialogTemplates()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    {
        std::vector<DLGITEMDEF> items = SizeRows("New image dimensions:");
        for (const DLGITEMDEF& item :
             {Label("Re&sample:", 18, 82, 40), Combo(kIdSizeMethod, 62, 80, 116),
              Label("Para&meter:", 18, 100, 40, kIdSizeParameterLabel, DI_HIDDEN),
              Slider(kIdSizeParameterSlider, 60, 98, 84, DI_HIDDEN), Edit(kIdSizeParameterEdit, 148, 99, 30, DI_HIDDEN),
              Check(kIdOutline, "Apply to &outline layer too", 18, 118, 150)})
            items.push_back(item);
        RegisterDialogTemplate(DLGTEMPLATEDEF{318, "Image Size", 248, 136, std::move(items)});
    }
    {
        std::vector<DLGITEMDEF> items = SizeRows("New canvas size:");
        items.push_back(Label("Anchor:", 18, 80, 40));
        for (int16_t j = 0; j < 9; ++j)
            items.push_back(Button(kIdFirstAnchor + UINT(j), "", int16_t(62 + (j % 3) * 18),
                                   int16_t(78 + (j / 3) * 16), 16, 14));
        RegisterDialogTemplate(DLGTEMPLATEDEF{319, "Canvas Size", 248, 136, std::move(items)});
    }
}

// ---------------------------------------------------------------- install

namespace
{
template <class Dialog>
int RunSizeDialog(const SActionDialogRequest& request)
{
    auto* info = static_cast<SImageSizeDialogInfo*>(request.extra);
    if (!request.imageAction || !info)
        return kNoActionDialog;
    Dialog dialog(request.imageAction, info);
    return static_cast<int>(dialog.DoModal());
}
} // namespace

void InstallImageSizeDialogs()
{
    RegisterImageSizeDialogTemplates();
    RegisterActionDialog("CImageSizeDialog", &RunSizeDialog<CImageSizeDialog>);
    RegisterActionDialog("CCanvasSizeDialog", &RunSizeDialog<CCanvasSizeDialog>);
}
