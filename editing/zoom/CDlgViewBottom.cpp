/*
 * Builds and lays out the strip under a zoom view, and passes on what its controls report. The
 * dialog template creates the controls, and OnInitDialog then attaches the member objects to them.
 * After that OnSize stretches the controls to the panel's height and the scroll bar to nearly its
 * full width. Zoom clicks go to the parent window, while menu choices, the key lock and scrolling
 * are posted to the view.
 */
#include "editing/zoom/CDlgViewBottom.h"

#include <QWidget>

#include "editing/zoom/CZoomScroller.h"
#include "editing/zoom/CZoomView.h"
#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawResources.h"

namespace {

constexpr int kZoomButtonFont = 4;

void RegisterTemplate()
{
    using K = DlgItemKind;
    RegisterDialogTemplate({IDD_VIEW_BOTTOM,
                            "",
                            253,
                            12,
                            {{K::Button, ID_ZOOM_VIEW_BUT, "Size", 0, 0, 38, 12, 0},
                             {K::Button, IDC_BUTTON_ZOOM_OUT, "", 38, 0, 12, 12, 0},
                             {K::Button, IDC_BUTTON_ZOOM_IN, "", 50, 0, 12, 12, 0},
                             {K::Button, IDC_BUTTON_ACC_LOCKER, "", 62, 0, 12, 12, 0},
                             {K::ScrollBar, IDC_VIEW_HSCROLL, "", 74, 0, 116, 12, 0}},
                            WS_CHILD});
}

// A control's rectangle in its parent's client coordinates.
CRect ChildRect(CWnd& child, CWnd& parent)
{
    // Window rectangles are in screen coordinates, but MoveWindow on a child expects those of the
    // parent, hence the conversion.
    CRect r = child.GetWindowRect();
    parent.ScreenToClient(&r);
    return r;
}

void SetToolTip(CWnd& control, const char* text)
{
    if (QWidget* w = control.GetSafeHwnd())
        w->setToolTip(QString::fromUtf8(text));
}

} // namespace

// ---------------------------------------------------------------- zoom menu button

void CZoomMenuButton::SetTextColor(COLORREF colour)
{
    // An unchanged colour returns early and saves a repaint. A new one is stored even before the
    // window exists, so the first drawing already uses it.
    if (m_textColor == colour)
        return;
    m_textColor = colour;
    if (IsWindow())
        Invalidate(TRUE);
}

// Draws the frame, a small down arrow at the right and then the text left of it. A disabled button
// uses the grey system colour for both arrow and text, overriding the chosen text colour.
void CZoomMenuButton::DrawItem(SButtonDrawItem& item)
{
    CDC* dc = item.pDC;
    const CRect rect = item.rcItem;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    DrawPushButtonFrame(dc, rect, (item.itemState & ODS_SELECTED) != 0, disabled);
    const COLORREF mark = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    // The arrow has three rows of 5, 3 and 1 pixels. With right = 100, top = 0 and height 20, they
    // cover x 90 to 94 at y = 9, 91 to 93 at y = 10, and 92 at y = 11.
    const int ax = rect.right - 10, ay = rect.top + rect.Height() / 2 - 1;
    for (int i = 0; i < 3; ++i)
        for (int x = ax + i; x < ax + 5 - i; ++x)
            dc->SetPixel(x, ay + i, mark);
    const std::string text = GetWindowText();
    if (text.empty())
        return;
    // The text stops 12 pixels before the right edge, and the arrow begins 10 before it, so the
    // two never overlap.
    RECT textRect{rect.left + 4, rect.top, rect.right - 12, rect.bottom};
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(disabled ? mark : m_textColor);
    DrawTextA(dc->GetSafeHdc(), text.c_str(), int(text.size()), &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // The device context belongs to the caller, so its text colour and background mode are put
    // back.
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}

// ---------------------------------------------------------------- panel

BEGIN_MESSAGE_MAP(CDlgViewBottom, CDlgViewPanel)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_BUTTON_ZOOM_IN, OnZoomInClicked)
    ON_BN_DOUBLECLICKED(IDC_BUTTON_ZOOM_IN, OnZoomInClicked)
    ON_BN_CLICKED(IDC_BUTTON_ZOOM_OUT, OnZoomOutClicked)
    ON_BN_DOUBLECLICKED(IDC_BUTTON_ZOOM_OUT, OnZoomOutClicked)
    ON_COMMAND_RANGE(ID_ZOOM_MENU_FIT, ID_ZOOM_MENU_LAST, OnZoomMenu)
    ON_COMMAND(IDC_BUTTON_ACC_LOCKER, OnKeyLock)
    ON_COMMAND(ID_ZOOM_VIEW_BUT, OnZoomButton)
END_MESSAGE_MAP()

CDlgViewBottom::CDlgViewBottom() : CDlgViewPanel(IDD_VIEW_BOTTOM) { RegisterTemplate(); }

CDlgViewBottom::~CDlgViewBottom() = default;

bool CDlgViewBottom::OnInitDialog()
{
    CDlgViewPanel::OnInitDialog();
    // Subclassing attaches the member to the control made from the template. If that fails, the
    // setup of this button is skipped and the panel still opens.
    if (m_zoomButton.SubclassDlgItem(ID_ZOOM_VIEW_BUT, this)) {
        m_zoomButton.LoadDropDownMenu(0);
        m_zoomButton.AppendMenuA(CBevelButton::MF_STRING, ID_ZOOM_MENU_FIT, "Fit to window");
        // Without shared drawing resources the button keeps the font it already has.
        if (DrawResources())
            m_zoomButton.SendMessage(WM_SETFONT, WPARAM(DrawResources()->GetFont(kZoomButtonFont)), TRUE);
    }
    if (m_zoomInButton.SubclassDlgItem(IDC_BUTTON_ZOOM_IN, this)) {
        m_zoomInButton.SetBitmap(IDB_ZOOM_IN);
        SetToolTip(m_zoomInButton, "Zoom in");
    }
    if (m_zoomOutButton.SubclassDlgItem(IDC_BUTTON_ZOOM_OUT, this)) {
        m_zoomOutButton.SetBitmap(IDB_ZOOM_OUT);
        SetToolTip(m_zoomOutButton, "Zoom out");
    }
    if (m_keyLockButton.SubclassDlgItem(IDC_BUTTON_ACC_LOCKER, this))
        SetToolTip(m_keyLockButton, "Lock keyboard");
    // The buttons keep the keyboard focus away from themselves.
    for (CWnd* button : {static_cast<CWnd*>(&m_zoomButton), static_cast<CWnd*>(&m_zoomInButton),
                         static_cast<CWnd*>(&m_zoomOutButton), static_cast<CWnd*>(&m_keyLockButton)})
        if (QWidget* w = button->GetSafeHwnd())
            w->setFocusPolicy(Qt::NoFocus);
    // Fallback when the template's scroll bar cannot be attached: one is created with the same id
    // and the same place in dialog units. Position and size are converted separately, since the
    // conversion works on pairs.
    if (!m_horzScrollBar.SubclassDlgItem(IDC_VIEW_HSCROLL, this)) {
        int x = 74, y = 0, cx = 116, cy = 12;
        DialogUnitsToPixels(x, y);
        DialogUnitsToPixels(cx, cy);
        m_horzScrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(x, y, x + cx, y + cy), this, IDC_VIEW_HSCROLL);
    }
    return true;
}

void CDlgViewBottom::SetKeyLockImage(UINT bitmapId)
{
    // Has no effect until the panel has been created, so the picture must be set after that.
    if (!m_keyLockButton.IsWindow())
        return;
    m_keyLockButton.SetBitmap(bitmapId);
}

void CDlgViewBottom::HideKeyLockButton()
{
    if (!m_keyLockButton.IsWindow())
        return;
    // The width has to be read before the button is collapsed, because it is the room handed to
    // the scroll bar.
    const CRect button = ChildRect(m_keyLockButton, *this);
    m_keyLockButton.MoveWindow(0, 0, 0, 0, TRUE);
    if (m_horzScrollBar.IsWindow()) {
        CRect bar = ChildRect(m_horzScrollBar, *this);
        // Only the left edge moves, so the bar grows towards the zoom buttons: a button 24 pixels
        // wide moves it from 148 to 124. On a second call the width is already 0 and nothing
        // shifts.
        bar.left -= button.Width();
        m_horzScrollBar.MoveWindow(&bar, TRUE);
    }
}

void CDlgViewBottom::OnSize(UINT, int cx, int cy)
{
    if (m_horzScrollBar.IsWindow()) {
        CRect bar = ChildRect(m_horzScrollBar, *this);
        // Leaves room at the right for one system scroll arrow. With cx = 300 and a metric of 17,
        // the bar ends at 283; in a panel too narrow for that it ends at its own left edge, giving
        // width 0, not a negative one.
        bar.right = std::max<LONG>(bar.left, cx - GetSystemMetrics(SM_CYVSCROLL));
        m_horzScrollBar.MoveWindow(&bar, TRUE);
    }
    // Each control keeps its left edge and width and takes the full panel height. A hidden key
    // lock button therefore stays at width 0, and the bar keeps the width set just above.
    for (UINT id : {ID_ZOOM_VIEW_BUT, IDC_BUTTON_ZOOM_OUT, IDC_BUTTON_ZOOM_IN, IDC_VIEW_HSCROLL, IDC_BUTTON_ACC_LOCKER}) {
        CWnd* control = CWnd::GetDlgItem(int(id));
        if (!control || !control->IsWindow())
            continue;
        const CRect r = ChildRect(*control, *this);
        control->MoveWindow(r.left, 0, r.Width(), cy, TRUE);
    }
}

void CDlgViewBottom::OnHScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar)
{
    // The message is rebuilt in the usual scroll layout: code and position packed in wParam, the
    // bar's handle or null in lParam.
    PostToView(WM_HSCROLL, MAKEWPARAM(sbCode, pos),
               LPARAM(reinterpret_cast<uintptr_t>(scrollBar ? scrollBar->GetSafeHwnd() : nullptr)));
}

// Also mapped to double clicks, so the second of two quick clicks still counts as a zoom step. The
// command is posted to the parent, not to the view.
void CDlgViewBottom::OnZoomInClicked()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, IDC_BUTTON_ZOOM_IN, 0);
}

void CDlgViewBottom::OnZoomOutClicked()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, IDC_BUTTON_ZOOM_OUT, 0);
}

// The menu id travels unchanged, so the view can tell from it which item was chosen.
void CDlgViewBottom::OnZoomMenu(UINT id) { PostToView(WM_COMMAND, id, 0); }

void CDlgViewBottom::OnKeyLock() { PostToView(WM_COMMAND, IDC_BUTTON_ACC_LOCKER, 0); }

// The button shows its drop-down menu itself.
void CDlgViewBottom::OnZoomButton() {}
