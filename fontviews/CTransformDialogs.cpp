/*
 * Runs the parameter dialogs whose results live in global settings such as gShiftX, gScaleMethod
 * and gSlantAngle, so the values outlast a dialog. A constructor registers the templates and hands
 * the addresses of its globals to KeepOnCancel; DoDataExchange then moves values between the
 * controls and the globals or their edit copies. In the dialogs with a slider the edit has a
 * member variable of its own, so typed text can differ for a while from the limited value behind
 * the slider. Typing arrives through OnControlCommand and slider moves through OnHScroll. Commands
 * that a dialog does not handle go on to its base class.
 */
#include "fontviews/CTransformDialogs.h"

#include <algorithm>
#include <cmath>

#include "fontdoc/ActionParameters.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
constexpr UINT kShiftX = 1346, kShiftY = 1347;
constexpr UINT kScaleWidth = 1306, kScaleHeight = 1307, kScaleProportional = 1308, kScaleMethod = 245;
constexpr UINT kParamSlider = 1265, kParamEdit = 1378, kParamLabel = 1309;
constexpr UINT kAngleEdit = 1393, kAngleSlider = 1341, kStraighten = 1221;
constexpr UINT kBoldSlider = 1342, kBoldEdit = 1388;
} // namespace

// ---- Shift ----

CShiftGlyphsDialog::CShiftGlyphsDialog(CFontAction* action) : CWholeFontOutlineDialog(action, 312, TRUE, nullptr)
{
    // Done in the constructor, so that template 312 is registered before a window can be created
    // from it.
    RegisterTransformDialogTemplates();
    KeepOnCancel(&gShiftX);
    KeepOnCancel(&gShiftY);
}
CShiftGlyphsDialog::CShiftGlyphsDialog(CImageAction* action) : CWholeFontOutlineDialog(action, 312, TRUE, nullptr)
{
    RegisterTransformDialogTemplates();
    KeepOnCancel(&gShiftX);
    KeepOnCancel(&gShiftY);
}

void CShiftGlyphsDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontOutlineDialog::DoDataExchange(pDX);
    DDX_TextInt(pDX, kShiftX, gShiftX);
    DDX_TextInt(pDX, kShiftY, gShiftY);
}

bool CShiftGlyphsDialog::OnControlCommand(UINT id, UINT code)
{
    // The two distances do not depend on each other, so unlike in CScaleDialog no exchange is
    // needed here to bring one field into line with the other.
    if ((id == kShiftX || id == kShiftY) && code == EN_CHANGE) {
        NoteChange();
        return true;
    }
    return CWholeFontOutlineDialog::OnControlCommand(id, code);
}

// ---- Scale ----

CScaleDialog::CScaleDialog(CFontAction* action) : CWholeFontOutlineDialog(action, 289, TRUE, nullptr)
{
    RegisterTransformDialogTemplates();
    // The edit starts from the stored parameter. From here on m_parameterEdit and
    // gResampleParameter are two values that the handlers below have to keep in step.
    m_parameterEdit = gResampleParameter;
    KeepOnCancel(&gResampleParameter);
    KeepOnCancel(&gScaleWidth);
    KeepOnCancel(&gScaleHeight);
    KeepOnCancel(&gScaleProportional);
    KeepOnCancel(&gScaleMethod);
}
CScaleDialog::CScaleDialog(CImageAction* action) : CWholeFontOutlineDialog(action, 289, TRUE, nullptr)
{
    RegisterTransformDialogTemplates();
    m_parameterEdit = gResampleParameter;
    KeepOnCancel(&gResampleParameter);
    KeepOnCancel(&gScaleWidth);
    KeepOnCancel(&gScaleHeight);
    KeepOnCancel(&gScaleProportional);
    KeepOnCancel(&gScaleMethod);
}

void CScaleDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontOutlineDialog::DoDataExchange(pDX);
    DDX_TextULong(pDX, kScaleWidth, gScaleWidth);
    DDX_TextULong(pDX, kScaleHeight, gScaleHeight);
    // The check box goes through a local int, and the save branch below reduces it to 0 or 1
    // before it reaches the global.
    int proportional = gScaleProportional;
    DDX_Check(pDX, kScaleProportional, proportional);
    // gScaleMethod counts from 1 and the combo index from 0: method 3 is index 2, "Bilinear". The
    // order of the strings in OnInitDialog therefore defines the method numbers, and an entry may
    // not be moved on its own.
    int method = gScaleMethod - 1;
    DDX_CBIndex(pDX, kScaleMethod, method);
    DDX_Control(pDX, kParamSlider, m_parameterSlider);
    DDX_Slider(pDX, kParamSlider, gResampleParameter);
    DDX_TextInt(pDX, kParamEdit, m_parameterEdit);
    if (pDX->m_bSaveAndValidate) {
        gScaleProportional = proportional ? 1 : 0;
        // A combo without a selection gives index -1, which would become method 0. The previous
        // method is kept instead.
        if (method >= 0)
            gScaleMethod = method + 1;
    }
}

bool CScaleDialog::OnInitDialog()
{
    // Filled before the base class initialises, so that an exchange run there already finds the
    // entry it has to select.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kScaleMethod))) {
        combo->ResetContent();
        for (const char* text : {"Simple", "Nearest Neighbor", "Bilinear", "Gaussian", "Hamming", "Blackman"})
            combo->AddString(text);
    }
    // This copy carries the parameter past the base initialisation, during which the slider does
    // not have its own range yet.
    m_parameterEdit = gResampleParameter;
    CWholeFontOutlineDialog::OnInitDialog();
    ShowParameterControls();
    m_parameterSlider.SetRange(-100, 100, TRUE);
    m_parameterSlider.SetTicFreq(1);
    // The copy goes back only now that the slider accepts -100 to 100. A slider starts out with 0
    // to 100, where a parameter of -40 has no position, so the exchange that places the thumb must
    // come after SetRange.
    gResampleParameter = m_parameterEdit;
    Exchange(FALSE);
    return true;
}

void CScaleDialog::ShowParameterControls()
{
    // Method 1, "Simple", takes no parameter, so slider, edit and label are hidden together. From
    // method 2 on they are shown.
    const int show = gScaleMethod >= 2 ? SW_SHOW : SW_HIDE;
    for (UINT id : {kParamSlider, kParamEdit, kParamLabel})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show);
}

bool CScaleDialog::OnControlCommand(UINT id, UINT code)
{
    // With Proportional on, the field just typed in sets the other one. A click on the check box
    // itself falls into the else branch and lets the width win: 150 by 80 becomes 150 by 150.
    if (((id == kScaleWidth || id == kScaleHeight) && code == EN_CHANGE) ||
        (id == kScaleProportional && code == BN_CLICKED)) {
        // The controls are read first because the test below needs the new state of the check box
        // and the copying needs the new numbers.
        Exchange(TRUE);
        if (gScaleProportional) {
            if (id == kScaleHeight)
                gScaleWidth = gScaleHeight;
            else
                gScaleHeight = gScaleWidth;
            Exchange(FALSE);
        }
        NoteChange();
        return true;
    }
    // A parameter belongs to the method it was set for, so a change of method starts again from 0.
    // Reading the controls comes first, since ShowParameterControls decides by gScaleMethod; the
    // zeros come after it, since the same read also fetches the old slider and edit values.
    if (id == kScaleMethod && code == CBN_SELCHANGE) {
        Exchange(TRUE);
        gResampleParameter = 0;
        m_parameterEdit = 0;
        ShowParameterControls();
        Exchange(FALSE);
        NoteChange();
        return true;
    }
    if (id == kParamEdit && code == EN_CHANGE) {
        TakeEditedValue(m_parameterEdit, -100, 100, gResampleParameter);
        return true;
    }
    return CWholeFontOutlineDialog::OnControlCommand(id, code);
}

// The opposite direction to the kParamEdit case above, with the same two variables. No limits are
// passed, as the slider's range already holds the value within -100 to 100.
bool CScaleDialog::OnHScroll(HWND)
{
    ShowSliderValue(m_parameterEdit, gResampleParameter);
    return true;
}

// ---- Slant and Rotate ----

CAngleDialog::CAngleDialog(CFontAction* action, UINT templateId, double* angle, int32_t minimum, int32_t maximum)
    : CWholeFontOutlineDialog(action, templateId, TRUE, nullptr), m_editAngle(*angle), m_angle(angle),
      m_min(minimum), m_max(maximum)
{
    RegisterTransformDialogTemplates();
    // The pointer is kept in m_angle and written through while the user types or drags. It must
    // not be null, as the initialiser list already reads it, and its target must outlive the
    // dialog.
    KeepOnCancel(angle);
}
CAngleDialog::CAngleDialog(CImageAction* action, UINT templateId, double* angle, int32_t minimum, int32_t maximum)
    : CWholeFontOutlineDialog(action, templateId, TRUE, nullptr), m_editAngle(*angle), m_angle(angle),
      m_min(minimum), m_max(maximum)
{
    RegisterTransformDialogTemplates();
    KeepOnCancel(angle);
}

void CAngleDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontOutlineDialog::DoDataExchange(pDX);
    // The slider is only bound here, with no value exchange: it holds whole degrees while the
    // angle is a double, so its position is set by hand wherever the angle changes.
    DDX_Control(pDX, kAngleSlider, m_slider);
    DDX_TextDouble(pDX, kAngleEdit, m_editAngle);
}

bool CAngleDialog::OnInitDialog()
{
    m_editAngle = *m_angle;
    CWholeFontOutlineDialog::OnInitDialog();
    // The range must be set before SetPos below, because a slider's initial range of 0 to 100
    // would not take a negative angle.
    m_slider.SetRange(m_min, m_max, TRUE);
    m_slider.SetTicFreq(1);
    *m_angle = m_editAngle;
    // The thumb drops the fraction towards zero: both 12.75 and 12.2 sit at 12, and -12.75 sits at
    // -12. The edit still shows the full angle.
    m_slider.SetPos(static_cast<int>(std::trunc(*m_angle)));
    Exchange(FALSE);
    return true;
}

bool CAngleDialog::OnControlCommand(UINT id, UINT code)
{
    if (id == kAngleEdit && code == EN_CHANGE) {
        Exchange(TRUE);
        double value = m_editAngle;
        // A value that is not a number would pass both comparisons below unchanged, so the last
        // good angle is used in its place.
        if (std::isnan(value))
            value = *m_angle;
        // Only the stored angle and the thumb are limited. After 400 is typed in Rotate, *m_angle
        // is 180, and there is no exchange back into the edit that would disturb the typing.
        if (value >= m_max)
            value = m_max;
        else if (value < m_min)
            value = m_min;
        *m_angle = value;
        m_slider.SetPos(static_cast<int>(std::trunc(value)));
        Exchange(TRUE);
        NoteChange();
        return true;
    }
    return CWholeFontOutlineDialog::OnControlCommand(id, code);
}

bool CAngleDialog::OnHScroll(HWND)
{
    // Reads the other controls first, since Exchange(FALSE) below writes all of them and would
    // otherwise put back their older values. The slider then replaces the angle by whole degrees,
    // so a typed fraction is lost once the thumb is moved.
    Exchange(TRUE);
    *m_angle = m_editAngle = m_slider.GetPos();
    Exchange(FALSE);
    Exchange(TRUE);
    NoteChange();
    return true;
}

// The limits of 36 degrees either way match the scale labels in template 308 and have to be
// changed together with them.
CItalizeDialog::CItalizeDialog(CFontAction* action) : CAngleDialog(action, 308, &gSlantAngle, -36, 36) {}
CItalizeDialog::CItalizeDialog(CImageAction* action) : CAngleDialog(action, 308, &gSlantAngle, -36, 36) {}

CRotateDialog::CRotateDialog(CFontAction* action) : CAngleDialog(action, 310, &gRotateAngle, -180, 180) {}
CRotateDialog::CRotateDialog(CImageAction* action) : CAngleDialog(action, 310, &gRotateAngle, -180, 180) {}

void CRotateDialog::DoDataExchange(CDataExchange* pDX)
{
    CAngleDialog::DoDataExchange(pDX);
    if (GetDlgItem(kStraighten))
        DDX_Control(pDX, kStraighten, m_straighten);
}

void CRotateDialog::OnLineMeasured(double lineAngle)
{
    // Turns by the opposite of the line's angle, rounded to hundredths with halves going down: a
    // line at 12.346 gives ceil(-1234.6 - 0.5) = -1235, hence -12.35. The next line holds the
    // result within the dialog's limits.
    const double angle = std::ceil(-lineAngle * 100.0 - 0.5) * 0.01;
    *m_angle = m_editAngle = std::min<double>(std::max<double>(angle, m_min), m_max);
    m_slider.SetPos(static_cast<int>(std::trunc(*m_angle)));
    Exchange(FALSE);
    Exchange(TRUE);
    NoteChange();
}

bool CRotateDialog::OnControlCommand(UINT id, UINT code)
{
    // The button keeps the measured angle in its own m_angle, and its click is the signal to fetch
    // it.
    if (id == kStraighten && code == BN_CLICKED) {
        OnLineMeasured(m_straighten.m_angle);
        return true;
    }
    return CAngleDialog::OnControlCommand(id, code);
}

// ---- Make Bold ----

CMakeBoldDialog::CMakeBoldDialog(CFontAction* action) : CWholeFontOutlineDialog(action, 309, TRUE, nullptr)
{
    RegisterTransformDialogTemplates();
    m_boldEdit = gBoldShift;
    KeepOnCancel(&gBoldShift);
}
CMakeBoldDialog::CMakeBoldDialog(CImageAction* action) : CWholeFontOutlineDialog(action, 309, TRUE, nullptr)
{
    RegisterTransformDialogTemplates();
    m_boldEdit = gBoldShift;
    KeepOnCancel(&gBoldShift);
}

void CMakeBoldDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontOutlineDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kBoldSlider, m_slider);
    DDX_Slider(pDX, kBoldSlider, gBoldShift);
    DDX_TextInt(pDX, kBoldEdit, m_boldEdit);
}

bool CMakeBoldDialog::OnInitDialog()
{
    m_boldEdit = gBoldShift;
    CWholeFontOutlineDialog::OnInitDialog();
    m_slider.SetRange(1, 10, TRUE);
    m_slider.SetTicFreq(1);
    // Same order as in CScaleDialog::OnInitDialog: the value waits in m_boldEdit until the slider
    // has its range of 1 to 10, then the exchange places the thumb.
    gBoldShift = m_boldEdit;
    Exchange(FALSE);
    return true;
}

bool CMakeBoldDialog::OnControlCommand(UINT id, UINT code)
{
    if (id == kBoldEdit && code == EN_CHANGE) {
        // The lower limit is 1, so a shift of 0 lies outside both the edit and the slider.
        TakeEditedValue(m_boldEdit, 1, 10, gBoldShift);
        return true;
    }
    return CWholeFontOutlineDialog::OnControlCommand(id, code);
}

bool CMakeBoldDialog::OnHScroll(HWND)
{
    ShowSliderValue(m_boldEdit, gBoldShift);
    return true;
}

// ---- templates ----

void RegisterTransformDialogTemplates()
{
    // Every constructor above calls this function, so the flag lets only the first call register
    // the templates.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterDialogTemplate(Frame(312, "Shift", {Label("&Horizontal:", 135, 12, 60), Edit(kShiftX, 200, 10, 40),
                                                Label("&Vertical:", 135, 30, 60), Edit(kShiftY, 200, 28, 40),
                                                Label("pixels", 245, 12, 30), Label("pixels", 245, 30, 30)},
                                 true));
    // The parameter label gets an id, unlike the other labels, because ShowParameterControls has
    // to find and hide it.
    RegisterDialogTemplate(Frame(289, "Scale",
                                 {Label("&Width:", 135, 12, 50), Edit(kScaleWidth, 190, 10, 40),
                                  Label("%", 233, 12, 10), Label("&Height:", 135, 30, 50),
                                  Edit(kScaleHeight, 190, 28, 40), Label("%", 233, 30, 10),
                                  Check(kScaleProportional, "&Proportional", 135, 46, 100),
                                  Label("&Method:", 135, 62, 50), Combo(kScaleMethod, 190, 60, 90),
                                  Label("&Parameter:", 135, 80, 60, kParamLabel), Slider(kParamSlider, 131, 90, 150),
                                  Edit(kParamEdit, 285, 91, 34)},
                                 true));
    RegisterDialogTemplate(Frame(310, "Rotate",
                                 {Label("&Angle:", 135, 12, 40), Edit(kAngleEdit, 180, 10, 40),
                                  Label("degrees", 224, 12, 30), Button(kStraighten, "", 285, 9, 20, 14),
                                  Slider(kAngleSlider, 131, 30, 190)},
                                 true));
    // Uses the same edit and slider ids as template 310, which is what lets CAngleDialog serve
    // both. The bytes C2 B0 are the degree sign in UTF-8.
    RegisterDialogTemplate(Frame(308, "Slant",
                                 {Label("&Angle:", 135, 12, 40), Edit(kAngleEdit, 180, 10, 40),
                                  Label("degrees", 224, 12, 30), Slider(kAngleSlider, 131, 30, 190),
                                  Label("-36\xC2\xB0", 135, 46, 20), Label("0", 224, 46, 10),
                                  Label("36\xC2\xB0", 300, 46, 20)},
                                 true));
    // Built in a local variable so that its items can be altered before registration. The outline
    // check box is hidden rather than removed, so the control still exists under its id.
    DLGTEMPLATEDEF bold = Frame(309, "Make Bold", {}, true);
    for (DLGITEMDEF& item : bold.items)
        if (item.id == kIdOutlineCheck)
            item.flags |= DI_HIDDEN;
    SliderRow(bold.items, "&Width:", kBoldSlider, kBoldEdit, 10);
    RegisterDialogTemplate(bold);
}
