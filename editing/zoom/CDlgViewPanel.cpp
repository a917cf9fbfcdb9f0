/*
 * Creates a side panel as a dialog, embeds its widget in the parent's client area and gives
 * derived panels helpers for posting and resizing.
 */
#include "editing/zoom/CDlgViewPanel.h"

#include <algorithm>

#include <QWidget>

#include "editing/zoom/CZoomView.h"

CDlgViewPanel::CDlgViewPanel(UINT templateId) : CDialog(templateId) {}

CDlgViewPanel::~CDlgViewPanel() = default;

bool CDlgViewPanel::Create(CWnd* parent)
{
    if (!CDialog::Create(GetTemplateId(), parent))
        return false;
    return IsWindow();
}

bool CDlgViewPanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    QWidget* widget = GetSafeHwnd();
    if (!widget)
        return false;
    // A panel lives inside its parent and takes whatever size the layout
    // gives it.
    widget->setMinimumSize(0, 0);
    // Lifts any fixed size from the dialog, which would otherwise limit the layout.
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Only a top-level widget is moved into the parent. Qt hides a widget when it is reparented,
    // so it has to be shown afterwards.
    if (widget->isWindow() && m_pParentWnd && m_pParentWnd->GetClientWidget())
        widget->setParent(m_pParentWnd->GetClientWidget(), Qt::Widget);
    return true;
}

void CDlgViewPanel::PostToView(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages are dropped while no view is set or its window does not exist.
    if (m_view && m_view->IsWindow())
        m_view->PostMessage(message, wParam, lParam);
}

void CDlgViewPanel::SetPanelSize(int width, int height)
{
    if (IsWindow())
        SetWindowPos(nullptr, 0, 0, std::max(width, 0), std::max(height, 0), SWP_NOMOVE | SWP_NOZORDER);
}
