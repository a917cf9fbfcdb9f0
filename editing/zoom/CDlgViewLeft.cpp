/*
 * Keeps the vertical ruler and its panel at the same size. Whether there is a ruler is settled
 * when the dialog is initialised; later size messages go through SetHeight.
 */
#include "editing/zoom/CDlgViewLeft.h"

#include "editing/zoom/CZoomScroller.h"

namespace {

void RegisterTemplate() { RegisterDialogTemplate({IDD_VIEW_LEFT, "", 12, 184, {}, WS_CHILD}); }

} // namespace

BEGIN_MESSAGE_MAP(CDlgViewLeft, CDlgViewPanel)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgViewLeft::CDlgViewLeft() : CDlgViewPanel(IDD_VIEW_LEFT) { RegisterTemplate(); }

CDlgViewLeft::~CDlgViewLeft() = default;

bool CDlgViewLeft::OnInitDialog()
{
    CDlgViewPanel::OnInitDialog();
    // SetRulersShown must be called before the panel is created, as no other place here creates
    // the ruler.
    if (m_rulersShown)
        m_ruler.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kRulerThickness, kRulerThickness), this,
                       IDC_ST_VRULER);
    else
        SetPanelSize(0, 0);
    return true;
}

void CDlgViewLeft::SetHeight(int height)
{
    if (!m_ruler.IsWindow())
        return;
    // With rulers, a height of 300 gives 18 x 300; once they are switched off, ruler and panel
    // both shrink to 0 x 0.
    const int width = m_rulersShown ? kRulerThickness : 0;
    if (!m_rulersShown)
        height = 0;
    m_ruler.MoveWindow(0, 0, width, height, TRUE);
    SetPanelSize(width, height);
}

int CDlgViewLeft::GetPanelWidth() const { return IsWindow() ? GetWindowRect().Width() : 0; }

int CDlgViewLeft::GetPanelHeight() const { return IsWindow() ? GetWindowRect().Height() : 0; }

void CDlgViewLeft::OnSize(UINT, int, int cy) { SetHeight(cy); }
