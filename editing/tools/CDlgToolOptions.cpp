/*
 * Presents the options of the current drawing tool and keeps them in step with the shared tool
 * settings. SetTool hides the controls that depend on the tool, then shows the ones its table
 * names. LoadOptions copies settings into the controls, and StoreOptions and OnScaleChanged copy
 * them back. Writing a control raises its change notice, so these methods hold m_storing above
 * zero meanwhile, which silences the handlers and the forwarding of commands to the main window.
 * Pictures, tips and spinner ranges are set up late, by InitControls on the first show or tool
 * change.
 */
#include "editing/tools/CDlgToolOptions.h"

#include <cstdio>
#include <cstdlib>

#include <QWidget>

#include "editing/tools/CToolOptions.h"
#include "editing/zoom/CZoomView.h"
#include "platform/CButton.h"
#include "platform/CDataExchange.h"
#include "platform/CSpinButtonCtrl.h"
#include "platform/CWinApp.h"

namespace {

struct SButtonInfo
{
    UINT id;
    UINT bitmap;
    const char* tip;
};

// The image buttons, their pictures and tips: the six check buttons first,
// then the push buttons.
constexpr SButtonInfo kModeButtons[6] = {
    {IDC_TOOL_TRANSPARENT, 781, "Transparent"},     {IDC_TOOL_OPAQUE, 780, "Opaque"},
    {IDC_SELECT_NEW, 810, "New selection"},         {IDC_SELECT_ADD, 811, "Add to selection"},
    {IDC_SELECT_SUBTRACT, 813, "Subtract from selection"},
    {IDC_SELECT_INTERSECT, 812, "Intersect with selection"},
};
// The position in this table is also the index into m_kitButtons, as it is for kModeButtons and
// m_modeButtons. The loops count to 6 for both.
constexpr SButtonInfo kKitButtons[6] = {
    {IDC_TOOL_ZOOM_IN, 814, "Zoom In"},          {IDC_TOOL_ZOOM_OUT, 815, "Zoom Out"},
    {IDC_TOOL_FIT_WINDOW, 816, "Fit to Window"}, {IDC_TOOL_ACTUAL_PIXELS, 817, "Actual Pixels"},
    {IDC_TOOL_TABLET, 818, "Tablet Options"},    {IDC_TOOL_AUTO_SCALE, 476, "Auto Scale"},
};

// The controls that only some tools show.
constexpr UINT kToolControls[] = {IDC_SELECT_NEW,       IDC_SELECT_ADD,         IDC_SELECT_SUBTRACT,
                                  IDC_SELECT_INTERSECT, IDC_TOOL_ZOOM_IN,       IDC_TOOL_ZOOM_OUT,
                                  IDC_TOOL_FIT_WINDOW,  IDC_TOOL_ACTUAL_PIXELS, IDC_TOOL_AUTO_SCALE,
                                  IDC_TOOL_SCALE_LABEL, IDC_TOOL_SCALE,         IDC_TOOL_SCALE_SPIN,
                                  IDC_TOOL_TABLET,      IDC_TOOL_TOLERANCE_LABEL, IDC_TOOL_TOLERANCE,
                                  IDC_TOOL_TOLERANCE_SPIN, IDC_TOOL_ANTIALIASED, IDC_TOOL_FILL_INTERIOR};

// Runs parallel to kCombineValues: the button at an index stands for the value at the same index,
// so the two must be reordered together.
constexpr UINT kCombineButtons[4] = {IDC_SELECT_NEW, IDC_SELECT_ADD, IDC_SELECT_SUBTRACT, IDC_SELECT_INTERSECT};
// The values are not indexes: the fourth button has 4, not 3. Hence m_combineMode is matched
// against this table and not used as a subscript.
constexpr int32_t kCombineValues[4] = {0, 1, 2, 4};

struct SToolInfo
{
    int32_t id;
    const char* title;
    // Unused places are zero, which SetTool skips. A tool that needs more than four controls gets
    // the others by a special case there, as the Magic Wand does.
    UINT shown[4];
};

// Tools with an empty list show just the two draw mode buttons, which SetTool turns on for any
// tool.
constexpr SToolInfo kTools[] = {
    {1435, "Zoom tool", {IDC_TOOL_ZOOM_IN, IDC_TOOL_ZOOM_OUT, IDC_TOOL_FIT_WINDOW, IDC_TOOL_ACTUAL_PIXELS}},
    {1436, "Select tool", {IDC_SELECT_NEW, IDC_SELECT_ADD, IDC_SELECT_SUBTRACT, IDC_SELECT_INTERSECT}},
    {1437, "Select Region tool", {IDC_SELECT_NEW, IDC_SELECT_ADD, IDC_SELECT_SUBTRACT, IDC_SELECT_INTERSECT}},
    {1438, "Magic Wand tool", {IDC_SELECT_NEW, IDC_SELECT_ADD, IDC_SELECT_SUBTRACT, IDC_SELECT_INTERSECT}},
    {3305, "Pencil tool", {IDC_TOOL_ANTIALIASED}},
    {3306, "Brush tool", {IDC_TOOL_TABLET}},
    {3307, "Eraser tool", {IDC_TOOL_TABLET}},
    {3308, "Fill tool", {IDC_TOOL_TOLERANCE_LABEL, IDC_TOOL_TOLERANCE, IDC_TOOL_TOLERANCE_SPIN}},
    {3309, "Line tool", {IDC_TOOL_TABLET}},
    {3310, "Polygon tool", {IDC_TOOL_FILL_INTERIOR}},
    {3311, "Rectangle tool", {IDC_TOOL_FILL_INTERIOR}},
    {3312, "Ellipse tool", {IDC_TOOL_FILL_INTERIOR}},
    {3313, "Text tool", {}},
    {3315, "Scale tool", {IDC_TOOL_SCALE_LABEL, IDC_TOOL_SCALE, IDC_TOOL_SCALE_SPIN, IDC_TOOL_AUTO_SCALE}},
    {3347, "Metrics tool", {}},
    {3348, "Eye Dropper tool", {}},
    {3361, "Cell tool", {}},
    {3365, "Knife tool", {}},
};
constexpr int32_t kMagicWandTool = 1438;
constexpr int32_t kScaleTool = 3315;

std::string FormatTolerance(int32_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return text;
}

// Two decimals are shown, so 1.5 appears as "1.50" and 0.333 as "0.33".
std::string FormatScale(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

void RegisterToolOptionsTemplate()
{
    // The main frame's empty stand-in for the slot gives way to the panel's own.
    if (const DLGTEMPLATEDEF* existing = FindDialogTemplate(IDD_TOOL_OPTIONS); existing && !existing->items.empty())
        return;
    using K = DlgItemKind;
    const uint32_t H = DI_HIDDEN;
    // The tool controls overlap in the lower row and start hidden. With UDS_AUTOBUDDY a spinner
    // adopts the control just before it, so each spinner must stay directly behind its edit in
    // this list.
    RegisterDialogTemplate({IDD_TOOL_OPTIONS,
                            "",
                            106,
                            36,
                            {{K::CheckBox, IDC_TOOL_TRANSPARENT, "", 2, 2, 15, 14, 0, BS_PUSHLIKE},
                             {K::CheckBox, IDC_TOOL_OPAQUE, "", 17, 2, 15, 14, 0, BS_PUSHLIKE},
                             {K::CheckBox, IDC_SELECT_NEW, "", 42, 2, 15, 14, 0, BS_PUSHLIKE},
                             {K::CheckBox, IDC_SELECT_ADD, "", 58, 2, 15, 14, 0, BS_PUSHLIKE},
                             {K::CheckBox, IDC_SELECT_SUBTRACT, "", 74, 2, 15, 14, 0, BS_PUSHLIKE},
                             {K::CheckBox, IDC_SELECT_INTERSECT, "", 89, 2, 15, 14, 0, BS_PUSHLIKE},
                             {K::Button, IDC_TOOL_ZOOM_IN, "", 1, 20, 16, 14, H},
                             {K::Button, IDC_TOOL_ZOOM_OUT, "", 17, 20, 16, 14, H},
                             {K::Button, IDC_TOOL_FIT_WINDOW, "", 34, 20, 16, 14, H},
                             {K::Button, IDC_TOOL_ACTUAL_PIXELS, "", 50, 20, 16, 14, H},
                             {K::Button, IDC_TOOL_AUTO_SCALE, "", 84, 19, 16, 14, H},
                             {K::Static, IDC_TOOL_SCALE_LABEL, "Scale:", 4, 23, 30, 8, H},
                             {K::Edit, IDC_TOOL_SCALE, "", 36, 20, 46, 12, H},
                             {K::Spin, IDC_TOOL_SCALE_SPIN, "", 79, 20, 10, 12, H, UDS_AUTOBUDDY | UDS_SETBUDDYINT},
                             {K::Button, IDC_TOOL_TABLET, "Tablet", 2, 20, 43, 14, H},
                             {K::Static, IDC_TOOL_TOLERANCE_LABEL, "Tolerance:", 2, 23, 36, 8, H},
                             {K::Edit, IDC_TOOL_TOLERANCE, "", 39, 21, 38, 12, H},
                             {K::Spin, IDC_TOOL_TOLERANCE_SPIN, "", 69, 20, 10, 12, H,
                              UDS_AUTOBUDDY | UDS_SETBUDDYINT},
                             {K::CheckBox, IDC_TOOL_ANTIALIASED, "Antialiased", 3, 22, 60, 10, H},
                             {K::CheckBox, IDC_TOOL_FILL_INTERIOR, "Fill interior", 3, 22, 60, 10, H},
                             {K::EtchedHorz, UINT(-1), "", 2, 18, 110, 1, 0}},
                            WS_CHILD});
}

// A command range takes in every id between its two ends, so an id placed inside one of them would
// reach that handler as well.
BEGIN_MESSAGE_MAP(CDlgToolOptions, CDialog)
    ON_COMMAND_RANGE(IDC_TOOL_TRANSPARENT, IDC_TOOL_OPAQUE, OnDrawMode)
    ON_COMMAND_RANGE(IDC_SELECT_NEW, IDC_SELECT_INTERSECT, OnCombineMode)
    ON_BN_CLICKED(IDC_TOOL_FILL_INTERIOR, OnOptionChanged)
    ON_BN_CLICKED(IDC_TOOL_ANTIALIASED, OnOptionChanged)
    ON_EN_CHANGE(IDC_TOOL_TOLERANCE, OnOptionChanged)
    ON_EN_CHANGE(IDC_TOOL_SCALE, OnScaleChanged)
    ON_BN_CLICKED(IDC_TOOL_AUTO_SCALE, OnAutoScale)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgToolOptions::CDlgToolOptions(CWnd* parent) : CDialog(IDD_TOOL_OPTIONS, parent)
{
    RegisterToolOptionsTemplate();
    // The views' draw mode: 1 transparent, 0 opaque.
    m_drawMode = CZoomView::GetCurrentDrawMode() == 0 ? 1 : 0;
}

CDlgToolOptions::~CDlgToolOptions() = default;

// An unknown id is not an error; it gets the general title.
const char* CDlgToolOptions::TitleOfTool(int32_t toolId)
{
    for (const SToolInfo& tool : kTools)
        if (tool.id == toolId)
            return tool.title;
    return "Tool Options";
}

bool CDlgToolOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    // False tells the framework not to set the keyboard focus itself.
    return false;
}

void CDlgToolOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Attaching the button objects to their controls is needed once, while the exchange runs again
    // for each load and store.
    if (!m_bound) {
        for (int i = 0; i < 6; ++i)
            DDX_Control(pDX, int(kModeButtons[i].id), m_modeButtons[i]);
        for (int i = 0; i < 6; ++i)
            DDX_Control(pDX, int(kKitButtons[i].id), m_kitButtons[i]);
        m_bound = 1;
    }
    DDX_Text(pDX, IDC_TOOL_TOLERANCE, m_toleranceText);
    DDX_Text(pDX, IDC_TOOL_SCALE, m_scaleText);
    ShowDrawMode(pDX->m_bSaveAndValidate ? 1 : 0);
    ShowCombineMode(pDX->m_bSaveAndValidate ? 1 : 0);
}

// The mode is the index of the checked button: 0 transparent, 1 opaque. When storing, the first
// checked button wins and -1 means that neither is checked; when showing, -1 clears both.
void CDlgToolOptions::ShowDrawMode(int store)
{
    const UINT ids[2] = {IDC_TOOL_TRANSPARENT, IDC_TOOL_OPAQUE};
    if (store) {
        m_drawMode = -1;
        for (int i = 0; i < 2; ++i)
            if (IsDlgButtonChecked(ids[i])) {
                m_drawMode = i;
                break;
            }
    } else {
        for (int i = 0; i < 2; ++i)
            CheckDlgButton(ids[i], m_drawMode == i ? 1 : 0);
    }
}

// Works like ShowDrawMode, but goes through kCombineValues: with the Intersect button checked the
// mode becomes 4, and a mode of 4 checks that button again.
void CDlgToolOptions::ShowCombineMode(int store)
{
    if (store) {
        m_combineMode = -1;
        for (int i = 0; i < 4; ++i)
            if (IsDlgButtonChecked(kCombineButtons[i])) {
                m_combineMode = kCombineValues[i];
                break;
            }
    } else {
        for (int i = 0; i < 4; ++i)
            CheckDlgButton(kCombineButtons[i], m_combineMode == kCombineValues[i] ? 1 : 0);
    }
}

void CDlgToolOptions::InitControls()
{
    // Needs the window, because the controls must exist. A call made too early changes nothing and
    // can be repeated later.
    if (m_initialized || !IsWindow())
        return;
    // The buttons are bound to their controls by the first exchange.
    UpdateData(FALSE);
    m_toolTip.Create(this);
    for (int i = 0; i < 6; ++i) {
        m_modeButtons[i].SetBitmap(kModeButtons[i].bitmap);
        m_toolTip.AddTool(&m_modeButtons[i], kModeButtons[i].tip);
        if (QWidget* w = m_modeButtons[i].GetSafeHwnd())
            w->setToolTip(QString::fromUtf8(kModeButtons[i].tip));
        m_kitButtons[i].SetBitmap(kKitButtons[i].bitmap);
        m_toolTip.AddTool(&m_kitButtons[i], kKitButtons[i].tip);
        if (QWidget* w = m_kitButtons[i].GetSafeHwnd())
            w->setToolTip(QString::fromUtf8(kKitButtons[i].tip));
    }
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_TOOL_SCALE_SPIN)))
        spin->SetRange32(1, 1000);
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_TOOL_TOLERANCE_SPIN)))
        spin->SetRange32(1, 100);
    // Set after the spinner ranges on purpose. The ranges rewrite the edits, and with the flag
    // already set those change notices would store the rewritten numbers as the user's tolerance
    // and scale.
    m_initialized = 1;
    // Makes sure that one button is on. If Transparent is checked too, the read-back in
    // LoadOptions takes the first checked one, so Transparent stays and Opaque is cleared.
    CheckDlgButton(IDC_TOOL_OPAQUE, 1);
    // The spinners' ranges rewrote their buddies: show the values again.
    LoadOptions();
}

void CDlgToolOptions::LoadOptions()
{
    if (!IsWindow())
        return;
    // A counter and not a flag, so that a nested call cannot lift the block before the outer one
    // has ended.
    ++m_storing;
    // Reads the mode buttons into the fields first; otherwise the write-back below would put older
    // modes over what the buttons show. The two texts read here are replaced from the settings.
    UpdateData(TRUE);
    m_toleranceText = FormatTolerance(GetToolTolerance());
    // The two check boxes are not part of the data exchange, so they are set directly here and
    // read directly in StoreOptions.
    CheckDlgButton(IDC_TOOL_FILL_INTERIOR, GetToolFillInterior() ? 1 : 0);
    CheckDlgButton(IDC_TOOL_ANTIALIASED, GetToolAntialiased() ? 1 : 0);
    m_scaleText = FormatScale(GetToolScale());
    UpdateData(FALSE);
    --m_storing;
}

void CDlgToolOptions::StoreOptions()
{
    // Writing the fields back raises their change notifications again.
    if (!m_initialized || m_storing)
        return;
    ++m_storing;
    UpdateData(TRUE);
    SetToolFillInterior(IsDlgButtonChecked(IDC_TOOL_FILL_INTERIOR) ? 1 : 0);
    SetToolAntialiased(IsDlgButtonChecked(IDC_TOOL_ANTIALIASED) ? 1 : 0);
    // Text that is no number counts as 0, as atoi gives for "" or "abc".
    SetToolTolerance(std::atoi(m_toleranceText.c_str()));
    // Reads the setting back, so the edit shows the value that was kept, which need not be the one
    // typed.
    m_toleranceText = FormatTolerance(GetToolTolerance());
    m_scaleText = FormatScale(GetToolScale());
    UpdateData(FALSE);
    --m_storing;
}

void CDlgToolOptions::ShowControl(UINT id, bool show)
{
    // An id without a control is passed over.
    if (CWnd* control = GetDlgItem(int(id)))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDlgToolOptions::HideToolControls()
{
    for (UINT id : kToolControls)
        ShowControl(id, false);
}

void CDlgToolOptions::SetTool(int32_t toolId)
{
    // Runs even when the tool stays the same, so choosing it again refreshes values that were
    // changed elsewhere.
    LoadOptions();
    if (toolId == m_currentTool)
        return;
    if (!m_initialized)
        InitControls();
    // Clears what the former tool showed, since the controls of different tools lie on top of each
    // other.
    HideToolControls();
    ShowControl(IDC_TOOL_TRANSPARENT, true);
    ShowControl(IDC_TOOL_OPAQUE, true);
    m_currentTool = toolId;
    // The title goes to the window that hosts the panel, not to the panel itself.
    if (CWnd* parent = GetParent())
        parent->SetWindowText(TitleOfTool(toolId));
    for (const SToolInfo& tool : kTools) {
        if (tool.id != toolId)
            continue;
        for (UINT id : tool.shown)
            if (id != 0)
                ShowControl(id, true);
        // The wand fills its four places with the selection buttons, so its three tolerance
        // controls are added here.
        if (toolId == kMagicWandTool)
            for (UINT id : {IDC_TOOL_TOLERANCE_LABEL, IDC_TOOL_TOLERANCE, IDC_TOOL_TOLERANCE_SPIN})
                ShowControl(id, true);
        if (toolId == kScaleTool)
            SetWindowText("Scale Options");
        break;
    }
}

// Besides the panel's own handling, a command is sent on to the main window, and that happens
// first. Commands raised by the panel's own writes are held back while m_storing is set.
LRESULT CDlgToolOptions::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The active view executes the panel's commands through the main window.
    if (message == WM_COMMAND && !m_storing)
        if (CWnd* main = AfxGetMainWnd(); main && main != this)
            main->SendMessage(WM_COMMAND, wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgToolOptions::OnDrawMode(UINT id)
{
    // The button has already toggled when this runs. Clicking an unchecked Transparent gives mode
    // 0; clicking it while checked clears it and gives 1, so Opaque comes on. Either way one of
    // the two ends up chosen.
    if (id == IDC_TOOL_TRANSPARENT)
        m_drawMode = IsDlgButtonChecked(IDC_TOOL_TRANSPARENT) ? 0 : 1;
    else
        m_drawMode = IsDlgButtonChecked(IDC_TOOL_OPAQUE) ? 1 : 0;
    ShowDrawMode(0);
}

void CDlgToolOptions::OnCombineMode(UINT id)
{
    // Clicking the button that is already on unchecks it, so nothing matches here and the mode
    // stays.
    for (int i = 0; i < 4; ++i)
        if (kCombineButtons[i] == id && IsDlgButtonChecked(id))
            m_combineMode = kCombineValues[i];
    // Redraws the four from the mode: it clears the former choice after a new one, and checks a
    // button again that was clicked off.
    ShowCombineMode(0);
}

void CDlgToolOptions::OnOptionChanged() { StoreOptions(); }

void CDlgToolOptions::OnScaleChanged()
{
    if (!m_initialized || m_storing)
        return;
    // Unlike StoreOptions, this handler does not write the edit back. Doing so would turn a
    // half-typed "1." into "1.00" under the caret.
    ++m_storing;
    UpdateData(TRUE);
    double value = 0.0;
    // Empty or unreadable text leaves the scale as it was, while a number at the start is enough:
    // "1.5x" sets 1.5.
    if (std::sscanf(m_scaleText.c_str(), "%lf", &value) == 1)
        SetToolScale(value);
    --m_storing;
    // Sent after the store, so the main window's handlers run with the new scale in place. The
    // command that WindowProc forwarded came before it.
    if (CWnd* main = AfxGetMainWnd(); main && main != this)
        main->SendMessage(WM_COMMAND, IDC_TOOL_SCALE, 0);
}

void CDlgToolOptions::OnAutoScale()
{
    if (CWnd* main = AfxGetMainWnd(); main && main != this)
        main->SendMessage(WM_COMMAND, IDC_TOOL_AUTO_SCALE, 0);
    // SendMessage returns after the command has been handled, so this write-back shows a scale
    // that the command has set.
    StoreOptions();
}

void CDlgToolOptions::OnShowWindow(BOOL bShow, UINT)
{
    if (!bShow)
        return;
    if (!m_initialized)
        InitControls();
    // The tool passed is the current one, so SetTool stops after LoadOptions: showing the panel
    // refreshes its values and leaves the choice of controls alone.
    SetTool(m_currentTool);
}
