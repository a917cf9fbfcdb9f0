/*
 * Draws and drives a band with two handles that select a range of levels from 0 to 255. The low
 * end is stored as a level, the high end as its distance from 255, and their sum stays within 255
 * so the handles cannot cross. A mouse press picks a part through HitTest, moves go through
 * DragTo, and the parent hears of the result once, when the button is released.
 */
#include "fontviews/LHiLoControl.h"

#include <algorithm>
#include <cstdlib>

#include "editing/tools/CBrushSampleWnd.h"
#include "platform/CDC.h"
#include "platform/GDI.h"

namespace
{
constexpr uint8_t kHandleLine = 0xA0;
constexpr int32_t kHandleReach = 3;

int32_t Clamp255(int32_t v) { return std::clamp(v, 0, 255); }

uint8_t FaceGrey()
{
    const DWORD c = GetSysColor(COLOR_BTNFACE);
    // The weights add up to 255, so a neutral grey keeps its value and white stays 255.
    return uint8_t((GetRValue(c) * 77 + GetGValue(c) * 150 + GetBValue(c) * 28) / 255);
}
} // namespace

BEGIN_MESSAGE_MAP(LHiLoControl, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void LHiLoControl::SetValues(int32_t low, int32_t highMargin)
{
    m_low = Clamp255(low);
    m_highMargin = Clamp255(highMargin);
    // The low value wins: 200 with a margin of 100 leaves a margin of 55.
    if (m_low + m_highMargin > 255)
        m_highMargin = 255 - m_low;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

CRect LHiLoControl::BandRect(const CRect& client)
{
    // Inset by 3 across and 6 down, then 1 more on every side.
    return CRect(client.left + 4, client.top + 7, client.right - 4, client.bottom - 7);
}

// Scales a level to the band: in a band 510 wide, level 100 lies 200 pixels from the left.
int32_t LHiLoControl::LowX(const CRect& band) const { return band.left + m_low * band.Width() / 255; }

int32_t LHiLoControl::HighX(const CRect& band) const { return band.right - m_highMargin * band.Width() / 255; }

LHiLoControl::Hit LHiLoControl::HitTest(CPoint p) const
{
    const CRect band = BandRect(GetSafeHwnd() ? GetClientRect() : CRect());
    const int32_t lowX = LowX(band), highX = HighX(band);
    // The low handle is tested first and so wins where both are within reach. Height does not
    // matter for the handles, only for the band between them.
    if (std::abs(p.x - (lowX + 1)) <= kHandleReach)
        return kHitLow;
    if (std::abs(p.x - (highX - 1)) <= kHandleReach)
        return kHitHigh;
    if (p.x >= lowX + 1 && p.x < highX - 1 && p.y >= band.top - 3 && p.y < band.bottom + 3)
        return kHitBand;
    return kHitNone;
}

std::vector<uint8_t> LHiLoControl::Render(int32_t width, int32_t height) const
{
    std::vector<uint8_t> grey(size_t(std::max(0, width)) * size_t(std::max(0, height)), FaceGrey());
    const CRect band = BandRect(CRect(0, 0, width, height));
    // A control too small to hold a band is plain face grey.
    if (band.Width() <= 0 || band.Height() <= 0)
        return grey;
    const int32_t lowX = LowX(band), highX = HighX(band);
    auto put = [&](int32_t x, int32_t y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            grey[size_t(y) * size_t(width) + size_t(x)] = v;
    };
    for (int32_t x = band.left; x < band.right; ++x)
    {
        // The last case runs only for lowX <= x < highX, so its divisor is at least 1. With lowX
        // 10 and highX 110, x = 60 gives -127 + 255 = 128.
        uint8_t v;
        if (x < lowX)
            v = 255;
        else if (x >= highX)
            v = 0;
        else
            // White at the low handle to black at the high one.
            v = uint8_t(((lowX - x) * 255 / (highX - lowX) + 255) & 0xFF);
        for (int32_t y = band.top; y < band.bottom; ++y)
            put(x, y, v);
    }
    // The high handle is drawn at highX - 1, the last column before the black part. The triangles
    // are 1, 3 and 5 pixels wide, growing towards the band.
    for (int32_t x : {lowX, highX - 1})
    {
        for (int32_t y = band.top; y < band.bottom; ++y)
            put(x, y, kHandleLine);
        // The triangles above and below the band.
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t dx = -i; dx <= i; ++dx)
            {
                put(x + dx, band.top - 3 + i, 0);
                put(x + dx, band.bottom + 2 - i, 0);
            }
    }
    return grey;
}

void LHiLoControl::BeginDrag(CPoint point)
{
    m_drag = HitTest(point);
    const CRect band = BandRect(GetClientRect());
    // Kept for a drag of the whole band, whose width must not change while it moves.
    m_startSum = m_low + m_highMargin;
    switch (m_drag)
    {
    // The grab offset makes the value follow the distance moved since the press, one level per
    // pixel, so the handle does not jump to the pointer.
    case kHitLow: m_grab = (band.left + m_low) - point.x; break;
    case kHitHigh: m_grab = point.x - (band.right - m_highMargin); break;
    case kHitBand: m_grab = point.x - band.left - m_low; break;
    default: break;
    }
}

void LHiLoControl::DragTo(CPoint point)
{
    const CRect band = BandRect(GetClientRect());
    switch (m_drag)
    {
    case kHitLow:
        m_low = Clamp255(point.x + m_grab - band.left);
        // The dragged handle pushes the other along: low 210 against a margin of 50 cuts the
        // margin to 45.
        if (m_low + m_highMargin >= 256)
            m_highMargin = 255 - m_low;
        break;
    case kHitHigh:
        m_highMargin = Clamp255(band.right + m_grab - point.x);
        if (m_low + m_highMargin >= 256)
            m_low = 255 - m_highMargin;
        break;
    case kHitBand:
        m_low = Clamp255(point.x - band.left - m_grab);
        m_highMargin = m_startSum - m_low;
        // The band stops at the right end with its width kept: low 100 and margin 50 dragged by 70
        // would give 170 and -20, and become 150 and 0.
        if (m_highMargin < 0)
        {
            m_highMargin = 0;
            m_low = m_startSum;
        }
        break;
    default: return;
    }
    Invalidate(FALSE);
    UpdateWindow();
}

void LHiLoControl::EndDrag()
{
    if (m_drag == kHitNone)
        return;
    // Cleared before the message, so the control is no longer dragging when the parent handles it.
    m_drag = kHitNone;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(kId, 0), LPARAM(GetSafeHwnd()));
}

void LHiLoControl::OnPaint()
{
    PaintGreyLevels(*this, [this](int32_t width, int32_t height) { return Render(width, height); });
}

void LHiLoControl::OnLButtonDown(UINT, CPoint point)
{
    BeginDrag(point);
    if (m_drag != kHitNone)
        SetCapture();
}

void LHiLoControl::OnMouseMove(UINT, CPoint point)
{
    if (m_drag != kHitNone)
        DragTo(point);
}

void LHiLoControl::OnLButtonUp(UINT, CPoint point)
{
    if (m_drag == kHitNone)
        return;
    // The handle ends where the button is let go.
    DragTo(point);
    // The mouse is released before EndDrag, so the parent's handler does not run while this
    // control holds the capture.
    ReleaseCapture();
    EndDrag();
}
