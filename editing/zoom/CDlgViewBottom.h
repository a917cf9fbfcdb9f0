#pragma once
// CDlgViewBottom: the panel below a zoom view: the zoom menu button, the
// zoom-out and zoom-in buttons, the "Lock keyboard" button and the
// horizontal scroll bar. It forwards what they report to the scroller or
// the view.
#include "editing/zoom/CDlgViewPanel.h"
#include "platform/CScrollBar.h"
#include "ui/controls/CBevelButton.h"
#include "ui/controls/CCheckButton.h"

// Controls of the bottom panel.
constexpr UINT ID_ZOOM_VIEW_BUT = 51491;
constexpr UINT IDC_BUTTON_ACC_LOCKER = 51494;
constexpr UINT IDC_VIEW_HSCROLL = 1272;
// Bitmaps of the zoom buttons.
constexpr UINT IDB_ZOOM_IN = 667;
constexpr UINT IDB_ZOOM_OUT = 304;

// The zoom menu button: a menu button whose text colour tells whether the
// view fits its window (grey) or shows a chosen zoom.
class CZoomMenuButton : public CBevelButton
{
public:
    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_textColor; }
    void DrawItem(SButtonDrawItem& item) override;

private:
    COLORREF m_textColor = 0;
};

class CDlgViewBottom : public CDlgViewPanel
{
public:
    CDlgViewBottom();
    ~CDlgViewBottom() override;

    bool OnInitDialog() override;
    // Takes the "Lock keyboard" button out and gives its room to the
    // scroll bar (views without a keyboard lock).
    void HideKeyLockButton();
    // The picture of the "Lock keyboard" button (a bitmap resource).
    void SetKeyLockImage(UINT bitmapId);

    CZoomMenuButton* GetZoomButton() { return m_zoomButton.IsWindow() ? &m_zoomButton : nullptr; }
    CCheckButton* GetZoomInButton() { return m_zoomInButton.IsWindow() ? &m_zoomInButton : nullptr; }
    CCheckButton* GetZoomOutButton() { return m_zoomOutButton.IsWindow() ? &m_zoomOutButton : nullptr; }
    CCheckButton* GetKeyLockButton() { return m_keyLockButton.IsWindow() ? &m_keyLockButton : nullptr; }
    CScrollBar* GetScrollBar() { return m_horzScrollBar.IsWindow() ? &m_horzScrollBar : nullptr; }

    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar);
    void OnZoomInClicked();
    void OnZoomOutClicked();
    void OnZoomMenu(UINT id);
    void OnKeyLock();
    void OnZoomButton();

    DECLARE_MESSAGE_MAP()

protected:
    CCheckButton m_zoomInButton;
    CCheckButton m_zoomOutButton;
    CCheckButton m_keyLockButton;
    CScrollBar m_horzScrollBar;
    CZoomMenuButton m_zoomButton;
};
