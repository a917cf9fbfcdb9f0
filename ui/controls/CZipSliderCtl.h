#pragma once
// The program's slider: a trackbar that paints its own channel and thumb
// from bitmaps (a background prepared once, a transparent thumb and an
// optional thumb shown while held), tracks the mouse itself (a click away
// from the thumb makes it jump there, the thumb follows a drag) and tells
// its parent WM_HSCROLL with TB_THUMBPOSITION after every change. It can
// write its position into a buddy window, show it in a tooltip while the
// thumb is held, and show its own cursor.
#include <memory>
#include <string>

#include <QImage>
#include <QPoint>

#include "platform/CSliderCtrl.h"
#include "platform/GDI.h"

class CZipBackGroundBitmap;
class CZipTransBitmap;

// The trackbar's position messages.
constexpr UINT TBM_GETPOS = 0x0400;
constexpr UINT TBM_SETPOS = 0x0405;

class CZipSliderCtl : public CSliderCtrl
{
public:
    // The thumb travels over the length less 27 pixels, 13 from each end.
    static constexpr int32_t kEndMargin = 13;

    // Flags of SetBitmaps (also those of the background's layout): the
    // channel centred (0x1), centred across on the thumb (0x2), stretched
    // along (0x4), starting at the thumb's travel (0x8), centred on the
    // thumb's width (0x40), stretched down (0x80), starting at the thumb's
    // vertical travel (0x100); a tooltip with the position while the thumb
    // is held (0x10), and one that also moves with the thumb (0x20).
    static constexpr UINT kCentre = 0x1;
    static constexpr UINT kCentreOnThumbHeight = 0x2;
    static constexpr UINT kStretch = 0x4;
    static constexpr UINT kStartAtTravel = 0x8;
    static constexpr UINT kTooltip = 0x10;
    static constexpr UINT kTooltipFollows = 0x20;
    static constexpr UINT kCentreOnThumbWidth = 0x40;
    static constexpr UINT kStretchDown = 0x80;
    static constexpr UINT kStartAtVerticalTravel = 0x100;
    // The program's pictures: the channel (383 x 7) and the thumb (15 x 11).
    static constexpr UINT kDefaultChannel = 375;
    static constexpr UINT kDefaultThumb = 376;

    CZipSliderCtl();
    ~CZipSliderCtl() override;

    // Pictures of the channel, the thumb and the thumb while held (0: the
    // defaults, no held picture) laid out by the flags over the client area;
    // the thumbs' top-left colour is transparent. Nothing before the window
    // exists.
    void SetBitmaps(UINT channel = 0, UINT thumb = 0, UINT pressedThumb = 0, UINT flags = kStretch | kStartAtTravel);
    // The position, clamped to the range; redrawn with the flag.
    void SetPos(int position, BOOL redraw = TRUE);
    // The text of the tooltip: the position in decimal.
    virtual std::string GetTooltipText() const;
    bool IsTooltipShown() const { return m_tooltipShown; }
    void SetBuddy(CWnd* buddy) { m_buddy = buddy; }
    void UpdateBuddyText();
    // The cursor shown over the slider: a cursor of the program's resources.
    void SetCursor(UINT resource);
    HCURSOR GetCursor() const { return m_cursor; }
    bool IsVertical() const { return (GetStyle() & TBS_VERT) != 0; }

    CRect GetThumbRect() const;
    int PosFromPoint(CPoint point) const;
    bool IsThumbHeld() const { return m_thumbHeld; }

    // The mouse, in client coordinates.
    void Press(CPoint point);
    void Drag(CPoint point);
    void Release();
    // The background and the thumb over the client area, as painted.
    QImage Render();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;
    void PreSubclassWindow() override;
    void Watch();
    // The position clamped into the range, kept by the trackbar.
    void Place(int position);
    void TellParent();
    // The tooltip at the thumb's lower left corner, with the present text.
    void ShowTooltip();
    // Paints the background and the thumb on the context (client coordinates);
    // the background is prepared first when there is none or the size changed.
    void PaintOn(HDC dc);
    void BuildBackground();
    // The background's face: the colour of the window the slider sits on.
    COLORREF FaceColour() const;
    int ThumbWidth() const;
    int ThumbHeight() const;

    CWnd* m_buddy = nullptr;
    std::unique_ptr<CZipTransBitmap> m_thumb;
    std::unique_ptr<CZipTransBitmap> m_pressedThumb;
    std::unique_ptr<CZipBackGroundBitmap> m_background;
    HCURSOR m_cursor = nullptr;
    UINT m_channelId = 0;
    UINT m_flags = 0;
    // The client rectangle the background was built over.
    CRect m_client;
    bool m_buttonDown = false;
    bool m_thumbHeld = false;
    bool m_watched = false;
    bool m_tooltip = false;
    bool m_tooltipFollows = false;
    bool m_tooltipShown = false;
    QPoint m_tooltipAt;
};
