/*
 * Fills a dialog with one vertical scroll bar and relays its input to the parent CFontDocView.
 * Scroll messages are posted on to the chart window, and a button release is reported to the
 * parent so that a grip drag can end here too.
 */
#include "ui/windows/CFontRightDlg.h"

#include "ui/windows/CFontDocView.h"
#include "ui/windows/CFontViewLink.h"

BEGIN_MESSAGE_MAP(CFontRightDlg, CDialog)
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CFontRightDlg::CFontRightDlg(CWnd* parent) : CDialog(IDD, parent)
{
    // The template is built in code and registered once; later instances find it under the same
    // id.
    if (!FindDialogTemplate(IDD)) {
        DLGTEMPLATEDEF def{IDD, "", kWidthDU, kHeightDU, {}, WS_CHILD};
        def.items = {{DlgItemKind::ScrollBar, IDC_SCROLLBAR, "", 0, 0, kWidthDU, kHeightDU, 0, SBS_VERT}};
        RegisterDialogTemplate(def);
    }
}

CFontRightDlg::~CFontRightDlg() = default;

bool CFontRightDlg::OnInitDialog()
{
    // The base call comes first, then the control is attached.
    CDialog::OnInitDialog();
    m_scrollBar.SubclassDlgItem(IDC_SCROLLBAR, this);
    return true;
}

void CFontRightDlg::OnSize(UINT type, int cx, int cy)
{
    DefWindowProc(WM_SIZE, type, MAKELPARAM(cx, cy));
    // Size messages can arrive before OnInitDialog has attached the scroll bar.
    if (m_scrollBar.IsWindow())
        m_scrollBar.MoveWindow(0, 0, cx, cy);
}

void CFontRightDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // The chart scrolls itself from its scroll bar.
    if (auto* view = dynamic_cast<CFontDocView*>(GetParent()))
        if (CFontViewLink* fontView = view->GetFontView())
            if (CWnd* wnd = fontView->GetViewWnd(); wnd && wnd->IsWindow())
                wnd->PostMessage(WM_VSCROLL, MAKEWPARAM(code, pos), LPARAM(uintptr_t(m_scrollBar.GetSafeHwnd())));
    DefWindowProc(WM_VSCROLL, MAKEWPARAM(code, pos), LPARAM(uintptr_t(bar ? bar->GetSafeHwnd() : nullptr)));
}

void CFontRightDlg::OnLButtonUp(UINT flags, CPoint point)
{
    DefWindowProc(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
    if (auto* view = dynamic_cast<CFontDocView*>(GetParent())) {
        // EndGripDrag expects the parent's client coordinates and ignores the call when no drag is
        // running.
        MapWindowPoints(view, &point, 1);
        view->EndGripDrag(point);
    }
}
