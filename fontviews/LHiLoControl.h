#pragma once
// The range control of the Remove Background dialog: a band from white to
// black on a 0..255 scale with two handles, the low value from the left and
// the high margin from the right. Dragging a handle or the band between them
// changes the values; on release the parent gets WM_COMMAND with id 1300.
#include <cstdint>
#include <vector>

#include "platform/CWnd.h"

class LHiLoControl : public CWnd
{
public:
    static constexpr UINT kId = 1300;
    // The control is as wide as its band plus this: 263 pixels give one pixel a value.
    static constexpr int32_t kFrameWidth = 8;

    enum Hit
    {
        kHitNone,
        kHitLow,
        kHitHigh,
        kHitBand
    };

    LHiLoControl() = default;

    // The owner sets and reads these; low + highMargin never exceeds 255.
    int32_t m_highMargin = 10;
    int32_t m_low = 10;
    int32_t m_maximum = 255;

    void SetValues(int32_t low, int32_t highMargin);
    // The band of a client area and the handles' columns.
    static CRect BandRect(const CRect& client);
    int32_t LowX(const CRect& band) const;
    int32_t HighX(const CRect& band) const;
    Hit HitTest(CPoint point) const;
    // Grey levels (255 white) of the control over a client area.
    std::vector<uint8_t> Render(int32_t width, int32_t height) const;

    // A drag from the press to the point (client coordinates): the values follow.
    void BeginDrag(CPoint point);
    void DragTo(CPoint point);
    void EndDrag();

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    Hit m_drag = kHitNone;
    int32_t m_grab = 0;
    int32_t m_startSum = 0;
};
