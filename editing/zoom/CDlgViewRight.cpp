/*
 * Fills the panel with one vertical scroll bar and posts its scroll messages to the view. The bar
 * comes from the dialog template or, failing that, is created directly.
 */
#include "editing/zoom/CDlgViewRight.h"

#include "editing/zoom/CZoomScroller.h"
#include "editing/zoom/CZoomView.h"

namespace {

void RegisterTemplate()
{
    RegisterDialogTemplate(
        {IDD_VIEW_RIGHT, "", 12, 194, {{DlgItemKind::ScrollBar, IDC_VIEW_VSCROLL, "", 0, 0, 12, 106, 0, SBS_VERT}}, WS_CHILD});
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgViewRight, CDlgViewPanel)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CDlgViewRight::CDlgViewRight() : CDlgViewPanel(IDD_VIEW_RIGHT) { RegisterTemplate(); }

CDlgViewRight::~CDlgViewRight() = default;

bool CDlgViewRight::OnInitDialog()
{
    CDlgViewPanel::OnInitDialog();
    if (!m_vertScrollBar.SubclassDlgItem(IDC_VIEW_VSCROLL, this)) {
        // Repeats the template's place and size in dialog units, which must become pixels before
        // Create.
        int x = 0, y = 0, cx = 12, cy = 106;
        DialogUnitsToPixels(x, y);
        DialogUnitsToPixels(cx, cy);
        m_vertScrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(x, y, x + cx, y + cy), this, IDC_VIEW_VSCROLL);
    }
    return true;
}

void CDlgViewRight::OnSize(UINT, int cx, int cy)
{
    // The check covers size messages that arrive before the bar is attached.
    if (m_vertScrollBar.IsWindow())
        m_vertScrollBar.MoveWindow(0, 0, cx, cy, TRUE);
}

void CDlgViewRight::OnVScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar)
{
    // Code and position share wParam; lParam carries the bar's handle, or null without a bar.
    PostToView(WM_VSCROLL, MAKEWPARAM(sbCode, pos),
               LPARAM(reinterpret_cast<uintptr_t>(scrollBar ? scrollBar->GetSafeHwnd() : nullptr)));
}
