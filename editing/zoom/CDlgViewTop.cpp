/*
 * Stacks a colour well over an optional horizontal ruler and posts colour and palette commands to
 * the view. Layout places both children and derives the panel's height from them. OnSize calls it
 * again when the size differs from the one last laid out.
 */
#include "editing/zoom/CDlgViewTop.h"

#include "editing/tools/CSelectColorView.h"
#include "editing/zoom/CZoomScroller.h"
#include "platform/CDC.h"
#include "platform/GDI.h"

namespace {

void RegisterTemplate() { RegisterDialogTemplate({IDD_VIEW_TOP, "", 219, 26, {}, WS_CHILD}); }

} // namespace

BEGIN_MESSAGE_MAP(CDlgViewTop, CDlgViewPanel)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_COMMAND(IDC_COLOR_WELL_CHANGED, OnColorWellChanged)
    ON_COMMAND_RANGE(IDC_BUTTON_PALETTE_FIRST, IDC_BUTTON_PALETTE_LAST, OnPaletteButton)
END_MESSAGE_MAP()

CDlgViewTop::CDlgViewTop() : CDlgViewPanel(IDD_VIEW_TOP) { RegisterTemplate(); }

CDlgViewTop::~CDlgViewTop()
{
    // The panel owns the colour well, which is created with new in OnInitDialog.
    delete m_colorWell;
    m_colorWell = nullptr;
}

CColorWnd* CDlgViewTop::GetColorWell() { return m_colorWell && m_colorWell->IsWindow() ? m_colorWell : nullptr; }

bool CDlgViewTop::OnInitDialog()
{
    CDlgViewPanel::OnInitDialog();
    // The size is only a placeholder until Layout runs. A ruler exists only if rulers were
    // switched on before this point.
    if (m_rulersShown)
        m_ruler.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kRulerThickness, kRulerThickness), this,
                       IDC_ST_HRULER);
    m_colorWell = new CColorWnd;
    if (!m_colorWell->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kRulerThickness, kRulerThickness), this,
                             IDC_COLOR_WELL)) {
        // A failed well leaves a null pointer, which Layout and GetColorWell both check for.
        delete m_colorWell;
        m_colorWell = nullptr;
    }
    return true;
}

int CDlgViewTop::Layout(int width)
{
    width = std::max(width, 0);
    if (m_colorWell && m_colorWell->IsWindow())
        m_colorWell->MoveWindow(0, 0, width, kRulerThickness, TRUE);
    // With rulers and width 300, the well takes 300 x 18 and the ruler 282 x 18 at (18, 18), for a
    // height of 36. Without rulers the height is 18.
    int height = kRulerThickness;
    if (m_ruler.IsWindow()) {
        if (m_rulersShown) {
            m_ruler.MoveWindow(kRulerThickness, kRulerThickness, std::max(width - kRulerThickness, 0), kRulerThickness,
                               TRUE);
            height = 2 * kRulerThickness;
        } else {
            m_ruler.MoveWindow(0, 0, 0, 0, TRUE);
        }
    }
    // Recorded before the panel is resized, so that the size message this causes matches in OnSize
    // and does not start another layout.
    m_laidOutSize = CSize(width, height);
    m_lastSize = m_laidOutSize;
    SetPanelSize(width, height);
    return height;
}

void CDlgViewTop::OnSize(UINT, int cx, int cy)
{
    m_lastSize = CSize(cx, cy);
    if (m_lastSize != m_laidOutSize) {
        m_laidOutSize = m_lastSize;
        // Only the width is passed on; Layout sets the height itself.
        Layout(cx);
    }
}

void CDlgViewTop::OnPaint()
{
    // Constructed even when nothing is drawn, since it marks the area as painted; otherwise paint
    // messages would keep coming. LineTo omits its end point, so the bottom line runs to -1 to
    // include column 0.
    CPaintDC dc(this);
    if (!m_rulersShown)
        return;
    // The right and bottom edges of the corner square left of the ruler.
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), GetStockObject(BLACK_PEN));
    ::MoveToEx(dc.GetSafeHdc(), kRulerThickness - 1, kRulerThickness, nullptr);
    ::LineTo(dc.GetSafeHdc(), kRulerThickness - 1, 2 * kRulerThickness - 1);
    ::LineTo(dc.GetSafeHdc(), -1, 2 * kRulerThickness - 1);
    ::SelectObject(dc.GetSafeHdc(), old);
}

void CDlgViewTop::OnColorWellChanged() { PostToView(WM_COMMAND, IDC_COLOR_WELL_CHANGED, 0); }

void CDlgViewTop::OnPaletteButton(UINT id) { PostToView(WM_COMMAND, id, 0); }
