#pragma once
// The program's slider: a trackbar that paints its own channel and thumb,
// tracks the mouse itself (a click away from the thumb makes it jump there,
// the thumb follows a drag) and tells its parent WM_HSCROLL with
// TB_THUMBPOSITION after every change. It can write its position into a
// buddy window, and show it in a tooltip below the thumb while the thumb is
// held.
#include <string>

#include <QImage>
#include <QPoint>

#include "platform/CSliderCtrl.h"

class CZipSliderCtl : public CSliderCtrl
{
public:
    // The thumb travels over the width less 27 pixels, 13 from each end.
    static constexpr int32_t kEndMargin = 13;
    static constexpr int32_t kThumbWidth = 15;
    static constexpr int32_t kThumbHeight = 11;

    CZipSliderCtl() = default;

    // Flags of SetBitmaps: a tooltip with the position while the thumb is
    // held, and one that also moves with the thumb.
    static constexpr UINT kTooltip = 0x10;
    static constexpr UINT kTooltipFollows = 0x20;

    // Pictures of the channel, the thumb and the thumb while held (0: the
    // program's defaults 375 and 376, no held picture; drawn when the
    // resources lack them). The thumbs' top-left pixel colour is transparent.
    void SetBitmaps(UINT channel = 0, UINT thumb = 0, UINT pressedThumb = 0, UINT flags = 12);
    // The text of the tooltip: the position in decimal.
    virtual std::string GetTooltipText() const;
    bool IsTooltipShown() const { return m_tooltipShown; }
    void SetBuddy(CWnd* buddy) { m_buddy = buddy; }
    void UpdateBuddyText();

    CRect GetThumbRect() const;
    int PosFromPoint(CPoint point) const;
    bool IsThumbHeld() const { return m_thumbHeld; }

    // The mouse, in client coordinates.
    void Press(CPoint point);
    void Drag(CPoint point);
    void Release();
    // The channel and the thumb over the client area.
    QImage Render() const;

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;
    void PreSubclassWindow() override;
    void Watch();
    // The position clamped into the range, kept by the trackbar.
    void Place(int position);
    void TellParent();
    // The tooltip at the thumb's lower left corner, with the present text.
    void ShowTooltip();

    CWnd* m_buddy = nullptr;
    QImage m_channel;
    QImage m_thumb;
    QImage m_pressedThumb;
    bool m_buttonDown = false;
    bool m_thumbHeld = false;
    bool m_watched = false;
    bool m_tooltip = false;
    bool m_tooltipFollows = false;
    bool m_tooltipShown = false;
    QPoint m_tooltipAt;
};
