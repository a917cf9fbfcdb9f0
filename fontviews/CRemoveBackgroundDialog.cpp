/*
 * Edits the shared gRemoveBackgroundSettings in place while the dialog is open. User actions reach
 * OnControlCommand, which writes the new value to the settings, either directly or through
 * Exchange(TRUE) and DoDataExchange, and then calls NoteChange. The mode decides which controls
 * are visible: the Inverse box for luminosity, the colour buttons for colour. Font and image
 * actions share one template, but the dominant colour can be taken in image mode only.
 */
#include "fontviews/CRemoveBackgroundDialog.h"

#include "fontdoc/ActionParameters.h"
#include "pixmap/CPixMap.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/ControlPictures.h"

using namespace ActionDialogLayout;

namespace
{
// The quality is bound by the address of its settings field; the rest of this class never copies
// it.
std::vector<SFilterValueDef> QualityValues()
{
    return {{kIdRemoveQuality, kIdRemoveQualityEdit, &gRemoveBackgroundSettings.bits, 0, 7, 0, 7}};
}

COLORREF SettingsColor() { return RGB(gRemoveBackgroundSettings.color[0], gRemoveBackgroundSettings.color[1],
                                      gRemoveBackgroundSettings.color[2]); }

// Bytes 0, 1 and 2 are red, green and blue, the order SettingsColor reads: RGB(255, 128, 0) is
// stored as 255, 128, 0.
void StoreSettingsColor(COLORREF color)
{
    gRemoveBackgroundSettings.color[0] = GetRValue(color);
    gRemoveBackgroundSettings.color[1] = GetGValue(color);
    gRemoveBackgroundSettings.color[2] = GetBValue(color);
}
} // namespace

CRemoveBackgroundDialog::CRemoveBackgroundDialog(CFontAction* action)
    : CSliderFilterDialog(action, 301, QualityValues())
{
    Keep();
}

CRemoveBackgroundDialog::CRemoveBackgroundDialog(CImageAction* action)
    : CSliderFilterDialog(action, 301, QualityValues())
{
    Keep();
}

// Shared by both constructors, so that the template is registered before the dialog's window is
// created from it.
void CRemoveBackgroundDialog::Keep()
{
    RegisterRemoveBackgroundTemplate();
    KeepOnCancel(&gRemoveBackgroundSettings);
}

void CRemoveBackgroundDialog::DoDataExchange(CDataExchange* pDX)
{
    CSliderFilterDialog::DoDataExchange(pDX);
    if (GetDlgItem(kIdRemoveColor))
        DDX_Control(pDX, kIdRemoveColor, m_colorButton);
    if (GetDlgItem(kIdRemovePicker))
        DDX_Control(pDX, kIdRemovePicker, m_picker);
    // Row 0 is luminosity and row 1 colour, saved as mode 1 and 2, so the round trip relies on
    // kLevelByColor being 2. Any other mode loads as row 0.
    int index = gRemoveBackgroundSettings.mode == kLevelByColor ? 1 : 0;
    DDX_CBIndex(pDX, kIdRemoveMode, index);
    int inverse = gRemoveBackgroundSettings.inverse;
    DDX_Check(pDX, kIdRemoveInverse, inverse);
    if (pDX->m_bSaveAndValidate)
    {
        // An index of -1 means that no row is selected; the mode then stays as it was instead of
        // becoming 0.
        if (index >= 0)
            gRemoveBackgroundSettings.mode = index + 1;
        gRemoveBackgroundSettings.inverse = inverse ? 1 : 0;
    }
}

bool CRemoveBackgroundDialog::OnInitDialog()
{
    // The rows must exist before an exchange selects one by index, and their order must match the
    // mapping in DoDataExchange.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdRemoveMode)))
    {
        combo->ResetContent();
        combo->AddString("By luminosity");
        combo->AddString("By color");
    }
    CSliderFilterDialog::OnInitDialog();
    // Comes after the base's initialisation, since the button has a window only once DDX_Control
    // has attached it.
    if (m_colorButton.GetSafeHwnd())
    {
        m_colorButton.EnableOtherButton("Other...");
        m_colorButton.SetColor(SettingsColor());
    }
    if (m_picker.GetSafeHwnd() && m_colorButton.GetSafeHwnd())
        m_picker.SetColorSource(&m_colorButton);
    // The button that takes the image's dominant colour.
    SetControlPicture(this, kIdRemoveDominant, kRemoveDominantPicture);
    // The range control takes the placeholder's place, 263 pixels wide so
    // that its band has one pixel per value.
    if (CWnd* placeholder = GetDlgItem(LHiLoControl::kId))
    {
        // The rectangle is in screen coordinates, but a child window is placed in its parent's
        // client coordinates. It must be read before the placeholder is destroyed.
        CRect r = placeholder->GetWindowRect();
        ScreenToClient(&r);
        // Removed first because the new control takes over the same id, by which GetDlgItem and
        // the commands find it.
        placeholder->DestroyWindow();
        m_range.Create(nullptr, "", WS_CHILD | WS_VISIBLE,
                       CRect(r.left, r.top, r.left + 255 + LHiLoControl::kFrameWidth, r.bottom), this,
                       LHiLoControl::kId);
    }
    m_range.SetValues(gRemoveBackgroundSettings.lowCut, gRemoveBackgroundSettings.highCut);
    ShowModeControls();
    Exchange(FALSE);
    return true;
}

// The Inverse box and the colour buttons overlap in the template, so one set must be hidden
// whenever the other is shown.
void CRemoveBackgroundDialog::ShowModeControls()
{
    const bool byColor = gRemoveBackgroundSettings.mode == kLevelByColor;
    if (CWnd* c = GetDlgItem(kIdRemoveInverse))
        c->ShowWindow(byColor ? SW_HIDE : SW_SHOW);
    for (UINT id : {kIdRemoveColor, kIdRemovePicker, kIdRemoveDominant})
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(byColor ? SW_SHOW : SW_HIDE);
}

// An absent or empty image also gives false and leaves the settings alone. The caller has to call
// NoteChange itself.
bool CRemoveBackgroundDialog::TakeDominantColor()
{
    if (m_fontMode || !m_sourceImage || m_sourceImage->IsEmpty())
        return false;
    uint8_t r = 0, g = 0, b = 0;
    m_sourceImage->DominantColor(r, g, b);
    StoreSettingsColor(RGB(r, g, b));
    if (m_colorButton.GetSafeHwnd())
        m_colorButton.SetColor(SettingsColor());
    return true;
}

bool CRemoveBackgroundDialog::OnControlCommand(UINT id, UINT code)
{
    if (id == kIdRemoveMode && code == CBN_SELCHANGE)
    {
        // Brings the newly chosen row into the settings first, as the test below and
        // ShowModeControls read the mode from there.
        Exchange(TRUE);
        const uint8_t* c = gRemoveBackgroundSettings.color;
        // Black counts as no colour chosen yet, so a switch to colour mode starts from the image's
        // dominant colour, while a stored colour such as 0, 0, 1 is kept.
        if (gRemoveBackgroundSettings.mode == kLevelByColor && c[0] == 0 && c[1] == 0 && c[2] == 0)
            TakeDominantColor();
        NoteChange();
        ShowModeControls();
        return true;
    }
    if (id == kIdRemoveDominant && code == BN_CLICKED)
    {
        // Without an image nothing has changed, so no change is noted, but the click still counts
        // as handled.
        if (TakeDominantColor())
            NoteChange();
        return true;
    }
    if (id == kIdRemoveColor && code == BN_CLICKED)
    {
        StoreSettingsColor(m_colorButton.GetColor());
        NoteChange();
        return true;
    }
    // The code is not tested: any command from the range control stores both ends again.
    if (id == LHiLoControl::kId)
    {
        gRemoveBackgroundSettings.lowCut = m_range.m_low;
        gRemoveBackgroundSettings.highCut = m_range.m_highMargin;
        NoteChange();
        return true;
    }
    if (id == kIdRemoveInverse && code == BN_CLICKED)
    {
        Exchange(TRUE);
        NoteChange();
        return true;
    }
    return CSliderFilterDialog::OnControlCommand(id, code);
}

void RegisterRemoveBackgroundTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The colour buttons lie over the Inverse box and start hidden; ShowModeControls then shows
    // the set that fits the mode.
    std::vector<DLGITEMDEF> own{Label("&Mode:", 135, 12, 40),
                                Combo(kIdRemoveMode, 180, 10, 80),
                                Check(kIdRemoveInverse, "Inverse", 265, 11, 50),
                                Button(kIdRemoveColor, "", 265, 10, 20, 12, DI_HIDDEN),
                                Button(kIdRemovePicker, "", 287, 10, 16, 12, DI_HIDDEN),
                                Button(kIdRemoveDominant, "", 305, 10, 16, 12, DI_HIDDEN),
                                Label("&Quality:", 135, 32, 40),
                                Label("Fine", 180, 32, 20),
                                Slider(kIdRemoveQuality, 200, 30, 90),
                                Label("Poor", 292, 32, 20),
                                Edit(kIdRemoveQualityEdit, 292, 44, 20, DI_HIDDEN),
                                Label("&Treshold background removal mapping:", 135, 56, 180),
                                {DlgItemKind::Static, LHiLoControl::kId, "", 135, 68, 180, 24, 0}};
    RegisterDialogTemplate(Frame(301, "Remove Background", own, false, 330, 161));
}
