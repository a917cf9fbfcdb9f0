/*
 * Gives the action dialogs their shared behaviour: check boxes tied to program-wide flags, a zoom
 * label, and layouts put together from item lists. The constructor chosen fixes whether a dialog
 * serves a font or an image action, and m_fontMode later picks the matching outline flag. Data
 * exchange fills the boxes and, when saving, writes the flags at once; the constructors therefore
 * keep the old values, and RestoreParameters puts them back on Cancel. The layout helpers at the
 * end are separate from the dialogs and produce plain template data.
 */
#include "fontviews/CActionDialogs.h"

#include <cstdio>
#include <tuple>

#include "core/Errors.h"
#include "editing/actions/CImageActionTarget.h"
#include "platform/CDataExchange.h"
#include "ui/controls/ControlPictures.h"

std::string ActionDialogZoomText(int32_t zoom)
{
    char text[32];
    // A zoom above 1 is a magnification and one below -1 a divisor: 3 gives "3x", -4 gives "25%"
    // and -3 gives "33%", rounded down. Taking 0 out here also prevents a division by zero.
    if (zoom == 1 || zoom == 0 || zoom == -1)
        return "100%";
    // The divisor is widened to 64 bits before the sign changes, since the lowest 32-bit value has
    // no positive counterpart.
    if (zoom > 1)
        std::snprintf(text, sizeof text, "%ldx", static_cast<long>(zoom));
    else
        std::snprintf(text, sizeof text, "%ld%%", static_cast<long>(100 / -static_cast<int64_t>(zoom)));
    return text;
}

void SetZoomButtonPictures(CWnd* dialog, UINT zoomIn, UINT zoomOut)
{
    if (!dialog)
        return;
    // A template may lack either button; that one is skipped and the other still gets its picture.
    for (const auto& [id, picture, tip] : {std::tuple{zoomIn, kZoomInPicture, "Zoom In"},
                                           std::tuple{zoomOut, kZoomOutPicture, "Zoom Out"}})
        if (CWnd* button = dialog->GetDlgItem(int(id))) {
            button->SetWindowText("");
            SetControlPicture(button, picture, tip);
        }
}

// ---- CSimpleWholeFontDialog ----

CSimpleWholeFontDialog::CSimpleWholeFontDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_wholeFontCheckEnabled(gWholeFontChoiceEnabled)
{
}

void CSimpleWholeFontDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // In a template without the box, the flag keeps its value through both loading and saving.
    if (GetDlgItem(kIdWholeFontCheck)) {
        DDX_Control(pDX, kIdWholeFontCheck, m_wholeFontCheck);
        int value = gApplyToWholeFont;
        DDX_Check(pDX, kIdWholeFontCheck, value);
        // The flag changes on every save, not just when the dialog closes with OK, which is why
        // CWholeFontDialog keeps the earlier value.
        if (pDX->m_bSaveAndValidate)
            gApplyToWholeFont = value ? 1 : 0;
    }
}

bool CSimpleWholeFontDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* check = GetDlgItem(kIdWholeFontCheck)) {
        // Showing and enabling are independent: the derived constructors decide the first, while
        // the second follows gWholeFontChoiceEnabled as it stood at construction.
        check->ShowWindow(m_showWholeFontCheck ? SW_SHOW : SW_HIDE);
        check->EnableWindow(m_wholeFontCheckEnabled ? TRUE : FALSE);
    }
    return true;
}

void CSimpleWholeFontDialog::UpdateZoomLabel(CPixMapView* view)
{
    if (view && GetDlgItem(kIdZoomLabel))
        SetDlgItemText(kIdZoomLabel, ActionDialogZoomText(view->GetZoom()));
}

// ---- CWholeFontDialog ----

CWholeFontDialog::CWholeFontDialog(CFontAction* action, UINT templateId, BOOL ownTemplate, CWnd* parent)
    : CSampledActionDialog<CSimpleWholeFontDialog>(ownTemplate ? templateId : kIdDefaultActionTemplate, parent)
{
    // The base class has only received the template's number so far; the definition must be
    // registered before the dialog is opened. Without a template of its own, the dialog uses the
    // plain frame.
    RegisterActionDialogTemplates();
    SetAction(action);
    m_showWholeFontCheck = 1;
    m_savedWholeFont = gApplyToWholeFont;
}

CWholeFontDialog::CWholeFontDialog(CImageAction* action, UINT templateId, BOOL ownTemplate, CWnd* parent)
    : CSampledActionDialog<CSimpleWholeFontDialog>(ownTemplate ? templateId : kIdDefaultActionTemplate, parent)
{
    RegisterActionDialogTemplates();
    // A null action is refused here because its target is read just below. A missing target is
    // accepted and leaves the source image null.
    if (!action)
        throw int32_t(kErrAssert);
    m_imageAction = action;
    m_fontMode = 0;
    m_sourceImage = action->GetTarget() ? action->GetTarget()->GetPixMap() : nullptr;
    m_showWholeFontCheck = 0;
    m_savedWholeFont = gApplyToWholeFont;
}

void CWholeFontDialog::OnCancel()
{
    // The flags go back before the base class closes the dialog.
    RestoreParameters();
    CDialog::OnCancel();
}

void CWholeFontDialog::RestoreParameters()
{
    gApplyToWholeFont = m_savedWholeFont;
    // The further restore steps run in the order they were added, after the whole-font flag is
    // back.
    for (auto& restore : m_restore)
        restore();
}

void CWholeFontDialog::DoDataExchange(CDataExchange* pDX)
{
    CSimpleWholeFontDialog::DoDataExchange(pDX);
    // The zoom-out button is bound only if zoom-in exists as well, so a template should carry both
    // or neither.
    if (GetDlgItem(kIdZoomIn)) {
        DDX_Control(pDX, kIdZoomIn, m_zoomIn);
        if (GetDlgItem(kIdZoomOut))
            DDX_Control(pDX, kIdZoomOut, m_zoomOut);
    }
}

bool CWholeFontDialog::OnInitDialog()
{
    CSampledActionDialog<CSimpleWholeFontDialog>::OnInitDialog();
    // This waits for the base class, so the controls are set up when the change is noted.
    NoteChange();
    return true;
}

// ---- CWholeFontOutlineDialog ----

CWholeFontOutlineDialog::CWholeFontOutlineDialog(CFontAction* action, UINT templateId, BOOL ownTemplate,
                                                 CWnd* parent)
    : CWholeFontDialog(action, templateId, ownTemplate, parent), m_applyToOutline(gApplyToOutlineLayer),
      m_savedOutline(gApplyToOutlineLayer)
{
}

// Image actions keep their outline flag behind a getter and setter, so the starting and saved
// values come from there and not from gApplyToOutlineLayer.
CWholeFontOutlineDialog::CWholeFontOutlineDialog(CImageAction* action, UINT templateId, BOOL ownTemplate,
                                                 CWnd* parent)
    : CWholeFontDialog(action, templateId, ownTemplate, parent), m_applyToOutline(GetApplyToOutlineLayer()),
      m_savedOutline(GetApplyToOutlineLayer())
{
}

void CWholeFontOutlineDialog::RestoreParameters()
{
    CWholeFontDialog::RestoreParameters();
    // Both the dialog's own copy and the shared flag are reset; otherwise a later exchange would
    // show the cancelled choice again.
    m_applyToOutline = m_savedOutline;
    if (m_fontMode)
        gApplyToOutlineLayer = m_savedOutline;
    else
        SetApplyToOutlineLayer(m_savedOutline);
}

void CWholeFontOutlineDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    if (!GetDlgItem(kIdOutlineCheck))
        return;
    DDX_Control(pDX, kIdOutlineCheck, m_outlineCheck);
    // The box is loaded from the dialog's own copy, and only a save passes the choice on to the
    // shared flag.
    int value = m_applyToOutline;
    DDX_Check(pDX, kIdOutlineCheck, value);
    if (pDX->m_bSaveAndValidate) {
        // The font and the image actions keep the flag apart; the box sets
        // the one of its kind of action.
        m_applyToOutline = value ? 1 : 0;
        if (m_fontMode)
            gApplyToOutlineLayer = m_applyToOutline;
        else
            SetApplyToOutlineLayer(m_applyToOutline);
    }
}

bool CWholeFontOutlineDialog::OnInitDialog()
{
    CWholeFontDialog::OnInitDialog();
    // The box is offered only if the action can make use of it; a null action counts as no. When
    // hidden it still exists, so the data exchange goes on reading and writing its value.
    bool offered = false;
    if (m_fontMode)
        offered = m_fontAction && m_fontAction->EditsOutlines();
    else
        offered = m_imageAction && m_imageAction->OffersOutlineOption();
    if (CWnd* check = GetDlgItem(kIdOutlineCheck))
        check->ShowWindow(offered ? SW_SHOW : SW_HIDE);
    NoteChange();
    return true;
}

bool CWholeFontOutlineDialog::OnControlCommand(UINT id, UINT code)
{
    // Only a click on the outline box is consumed; for anything else false tells the caller that
    // the command was not handled here.
    if (id == kIdOutlineCheck && code == BN_CLICKED) {
        NoteChange();
        return true;
    }
    return false;
}

// ---- template helpers ----

namespace ActionDialogLayout
{
DLGITEMDEF Label(const char* text, int16_t x, int16_t y, int16_t cx, UINT id, uint32_t flags)
{
    return {DlgItemKind::Static, id, text, x, y, cx, 8, flags};
}
DLGITEMDEF Slider(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags)
{
    return {DlgItemKind::Slider, id, "", x, y, cx, 14, flags, WS_TABSTOP};
}
DLGITEMDEF Edit(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags)
{
    return {DlgItemKind::Edit, id, "", x, y, cx, 12, flags | DI_GROUP};
}
DLGITEMDEF Combo(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags)
{
    return {DlgItemKind::ComboDropList, id, "", x, y, cx, 60, flags | DI_GROUP};
}
DLGITEMDEF Check(UINT id, const char* text, int16_t x, int16_t y, int16_t cx, uint32_t flags)
{
    return {DlgItemKind::CheckBox, id, text, x, y, cx, 10, flags};
}
DLGITEMDEF Button(UINT id, const char* text, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t flags)
{
    return {DlgItemKind::Button, id, text, x, y, cx, cy, flags};
}
void SliderRow(std::vector<DLGITEMDEF>& items, const char* label, UINT slider, UINT edit, int16_t y, UINT labelId)
{
    // With y at 20 the label sits at 20, the slider at 30 and the edit field at 31. The extra unit
    // centres the field, 12 high, on the slider, 14 high: both have their middle at 37.
    items.push_back(Label(label, 135, y, 140, labelId));
    items.push_back(Slider(slider, 131, int16_t(y + 10), 150));
    items.push_back(Edit(edit, 285, int16_t(y + 11), 34));
}

DLGTEMPLATEDEF Frame(UINT id, const char* caption, std::vector<DLGITEMDEF> own, bool outlineCheck, int16_t cx,
                     int16_t cy)
{
    // The lower controls are measured from the right and bottom edges, so they follow the dialog's
    // size. For 300 by 160 the dividing line lies at y 130 and is 286 wide, OK spans x 188 to 238
    // and Cancel 243 to 293.
    std::vector<DLGITEMDEF> items{
        {DlgItemKind::Frame, kIdPreviewFrame, "", 12, 10, 110, 100, DI_HIDDEN | DI_DISABLED},
        Button(kIdZoomOut, "", 40, 114, 14, 12),
        Button(kIdZoomLabel, "100%", 55, 114, 26, 12),
        Button(kIdZoomIn, "", 82, 114, 14, 12),
        {DlgItemKind::EtchedHorz, 0xFFFF, "", 7, int16_t(cy - 30), int16_t(cx - 14), 1, 0},
        Check(kIdWholeFontCheck, "Apply to all glyphs in the &font", 12, int16_t(cy - 22), 150),
        {DlgItemKind::DefButton, IDOK, "OK", int16_t(cx - 112), int16_t(cy - 22), 50, 14, 0},
        Button(IDCANCEL, "Cancel", int16_t(cx - 57), int16_t(cy - 22), 50, 14),
    };
    // Ten units high, the box ends at cy - 34, just above the dividing line at cy - 30. A dialog's
    // own controls must leave this strip free when they ask for it.
    if (outlineCheck)
        items.push_back(Check(kIdOutlineCheck, "Apply to &outline layer too", 135, int16_t(cy - 44), 150));
    items.insert(items.end(), own.begin(), own.end());
    return DLGTEMPLATEDEF{id, caption, cx, cy, std::move(items)};
}
} // namespace ActionDialogLayout
