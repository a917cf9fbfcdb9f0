#pragma once
// CDlgViewPanel: the common part of the four side panels around a zoom view:
// a modeless child dialog of the scroller that holds controls and forwards
// what they report to the view. Enter and Esc do nothing in a panel.
#include "platform/CDialog.h"

class CZoomView;

class CDlgViewPanel : public CDialog
{
public:
    explicit CDlgViewPanel(UINT templateId);
    ~CDlgViewPanel() override;

    // Creates the panel from its template as a child window of the parent
    // (the scroller).
    bool Create(CWnd* parent);

    void SetView(CZoomView* view) { m_view = view; }
    CZoomView* GetView() const { return m_view; }

    // Makes the dialog a child of its parent that any layout may size.
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    // Posts a message to the view (nothing without one).
    void PostToView(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Resizes the panel itself, keeping its place.
    void SetPanelSize(int width, int height);

    CZoomView* m_view = nullptr;
};
