/*
 * Draws a trackbar from bitmaps and moves its thumb by mouse, while the base class keeps range and
 * position. An event filter on the widget takes over painting and the mouse: paint events go to
 * Render, which calls PaintOn, and mouse events go to Press, Drag and Release. Press and Drag turn
 * a point into a position with PosFromPoint, store it with Place and then report it with
 * TellParent. The background depends on the thumb's size and the client area, so it is built after
 * the thumb is loaded and again after a resize.
 */
#include "ui/controls/CZipSliderCtl.h"

#include <algorithm>
#include <cstdio>

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include "platform/GDI.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/canvas/CZipBitmap.h"

namespace
{
// The thumb's size when its picture is missing.
constexpr int kFallbackThumbWidth = 15;
constexpr int kFallbackThumbHeight = 11;

// Paints and tracks the mouse in place of the trackbar's own look.
class ZipSliderWatcher : public QObject
{
public:
    // The watcher is a child of the widget and can outlive the slider object, so mAlive follows
    // the owner's Context() and, once that is gone, events pass to the widget untouched.
    ZipSliderWatcher(CZipSliderCtl* owner, QObject* parent) : QObject(parent), mOwner(owner), mAlive(owner->Context())
    {
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!mAlive)
            return false;
        auto* widget = static_cast<QWidget*>(object);
        switch (event->type())
        {
        case QEvent::Paint: {
            QPainter painter(widget);
            painter.drawImage(0, 0, mOwner->Render());
            // Returning true keeps the event from the widget, which would otherwise paint its own
            // look over this one.
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const CPoint p(int(mouse->position().x()), int(mouse->position().y()));
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
                mOwner->Press(p);
            else if (event->type() == QEvent::MouseMove)
                mOwner->Drag(p);
            else if (event->type() == QEvent::MouseButtonRelease)
            {
                // The thumb ends where the button is let go.
                if (mouse->button() == Qt::LeftButton)
                    mOwner->Drag(p);
                // Comes after the last Drag, which does nothing once Release has cleared
                // m_buttonDown.
                mOwner->Release();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    CZipSliderCtl* mOwner;
    QPointer<QObject> mAlive;
};

// A transparent picture of the program's resources (its top-left colour).
std::unique_ptr<CZipTransBitmap> LoadThumb(UINT id)
{
    auto thumb = std::make_unique<CZipTransBitmap>();
    // A null result makes the slider fall back to the fixed thumb size, or to the ordinary thumb
    // for a missing held picture.
    if (!thumb->Load(int32_t(id), COLORREF(-1)))
        return nullptr;
    return thumb;
}

// Right and bottom edges lie outside, so neighbouring rectangles share no pixel and an empty one
// contains nothing.
bool Contains(const CRect& r, CPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
} // namespace

CZipSliderCtl::CZipSliderCtl() = default;

// Defined here, where the bitmap classes are complete: the header only declares them, and
// unique_ptr needs the full type to delete them.
CZipSliderCtl::~CZipSliderCtl() = default;

QWidget* CZipSliderCtl::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    QWidget* widget = CSliderCtrl::CreateWidgetForWindow(cs, parent);
    if (widget)
    {
        widget->installEventFilter(new ZipSliderWatcher(this, widget));
        // Keeps a later Watch from installing a second filter on the same widget.
        m_watched = true;
    }
    return widget;
}

void CZipSliderCtl::PreSubclassWindow() { Watch(); }

// Covers a window that was not made by CreateWidgetForWindow, such as one attached by subclassing.
// It does nothing until there is a window, so SetBitmaps calls it again.
void CZipSliderCtl::Watch()
{
    if (m_watched || !GetSafeHwnd())
        return;
    GetSafeHwnd()->installEventFilter(new ZipSliderWatcher(this, GetSafeHwnd()));
    m_watched = true;
}

void CZipSliderCtl::SetBitmaps(UINT channel, UINT thumb, UINT pressedThumb, UINT flags)
{
    if (!GetSafeHwnd())
        return;
    Watch();
    m_tooltipFollows = (flags & kTooltipFollows) != 0;
    m_tooltip = (flags & (kTooltip | kTooltipFollows)) != 0;
    m_pressedThumb = pressedThumb ? LoadThumb(pressedThumb) : nullptr;
    // The thumb has to be loaded before BuildBackground, which passes its width and height to the
    // layout.
    m_thumb = LoadThumb(thumb ? thumb : kDefaultThumb);
    m_channelId = channel ? channel : kDefaultChannel;
    m_flags = flags;
    BuildBackground();
    Invalidate(TRUE);
}

void CZipSliderCtl::BuildBackground()
{
    // Remembered so that PaintOn can tell when the client area has changed since.
    m_client = GetSafeHwnd() ? GetClientRect() : CRect();
    if (!m_background)
        m_background = std::make_unique<CZipBackGroundBitmap>();
    m_background->Build(m_client, int32_t(m_channelId), m_flags, ThumbWidth(), ThumbHeight(), FaceColour());
}

COLORREF CZipSliderCtl::FaceColour() const
{
    // The face of the dialog or panel the slider sits on.
    if (QWidget* w = GetSafeHwnd())
    {
        const QColor c = w->palette().color(QPalette::Window);
        return RGB(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
    }
    return GetSysColor(COLOR_BTNFACE);
}

int CZipSliderCtl::ThumbWidth() const { return m_thumb ? m_thumb->GetWidth() : kFallbackThumbWidth; }

int CZipSliderCtl::ThumbHeight() const { return m_thumb ? m_thumb->GetHeight() : kFallbackThumbHeight; }

// A change from code: unlike Press and Drag, it tells neither the parent nor the buddy.
void CZipSliderCtl::SetPos(int position, BOOL redraw)
{
    CSliderCtrl::SetPos(std::clamp(position, GetRangeMin(), GetRangeMax()));
    if (redraw)
        Invalidate(TRUE);
}

std::string CZipSliderCtl::GetTooltipText() const { return std::to_string(GetPos()); }

void CZipSliderCtl::SetCursor(UINT resource) { m_cursor = LoadProgramCursor(int32_t(resource)); }

void CZipSliderCtl::ShowTooltip()
{
    QWidget* w = GetSafeHwnd();
    if (!w)
        return;
    // It stays where it first showed unless it follows the thumb.
    if (!m_tooltipShown || m_tooltipFollows)
    {
        const CRect thumb = GetThumbRect();
        m_tooltipAt = w->mapToGlobal(QPoint(thumb.left, thumb.bottom));
    }
    QToolTip::showText(m_tooltipAt, QString::fromStdString(GetTooltipText()), w);
    m_tooltipShown = true;
}

void CZipSliderCtl::UpdateBuddyText()
{
    if (!m_buddy)
        return;
    // The longest int, -2147483648, takes 11 characters and the terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", GetPos());
    m_buddy->SetWindowText(text);
}

CRect CZipSliderCtl::GetThumbRect() const
{
    const CRect client = GetSafeHwnd() ? GetClientRect() : CRect();
    const int lo = GetRangeMin(), hi = GetRangeMax();
    // An empty range puts the thumb at the start and avoids dividing by zero.
    const double fraction = hi > lo ? double(GetPos() - lo) / double(hi - lo) : 0.0;
    const int w = ThumbWidth(), h = ThumbHeight();
    if (IsVertical())
    {
        const int top = int(fraction * (client.Height() - 2 * kEndMargin - 1)) + client.top - h / 2 + kEndMargin;
        return CRect(client.left, top, w, top + h);
    }
    // The thumb's centre travels from 13 pixels after the start to 13 before the last pixel. With
    // width 127, range 0 to 100, position 50 and a 15 pixel thumb: 0.5 * 100 - 7 + 13 gives left
    // 56, so the centre is pixel 63.
    const int left = int(fraction * (client.Width() - 2 * kEndMargin - 1)) + client.left - w / 2 + kEndMargin;
    return CRect(left, client.top, left + w, h);
}

// The inverse of GetThumbRect, rounded by adding 0.5. With width 127 and range 0 to 100, x = 63
// gives 100 * 50 / 101 + 0.5, about 50.005, so 50. Points beyond the travel give values outside
// the range (x = 0 gives -12), so callers have to clamp.
int CZipSliderCtl::PosFromPoint(CPoint point) const
{
    // A vertical slider measures along its height.
    const CRect client = GetSafeHwnd() ? GetClientRect() : CRect();
    const bool vertical = IsVertical();
    const int span = (vertical ? client.Height() : client.Width()) - 2 * kEndMargin;
    if (span <= 0)
        return GetRangeMin();
    const int along = vertical ? point.y - client.top : point.x - client.left;
    const double v = double(GetRangeMax() - GetRangeMin()) * (along - kEndMargin) / span + GetRangeMin() + 0.5;
    // Converting a double that does not fit into an int is undefined, hence the limits.
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

void CZipSliderCtl::Place(int position)
{
    CSliderCtrl::SetPos(std::clamp(position, GetRangeMin(), GetRangeMax()));
    UpdateBuddyText();
    Invalidate(TRUE);
}

void CZipSliderCtl::TellParent()
{
    // Vertical sliders send WM_HSCROLL too. The message has 16 bits for the position, so 70000
    // arrives as 4464; GetPos or TBM_GETPOS gives the full value.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, uint32_t(GetPos())), LPARAM(GetSafeHwnd()));
}

void CZipSliderCtl::Press(CPoint point)
{
    m_buttonDown = true;
    CRect reach = GetThumbRect();
    // The thumb is grabbed across the whole breadth of the control.
    if (IsVertical())
        reach.right = std::max(reach.right, GetClientRect().right);
    else
        reach.bottom = std::max(reach.bottom, GetClientRect().bottom);
    // Tested before Place moves the thumb under the pointer; afterwards a click beside the thumb
    // would count as a grab.
    const bool onThumb = Contains(reach, point);
    if (onThumb)
    {
        m_thumbHeld = true;
        SetCapture();
    }
    Place(PosFromPoint(point));
    if (onThumb && m_tooltip)
        ShowTooltip();
    TellParent();
}

void CZipSliderCtl::Drag(CPoint point)
{
    const int v = PosFromPoint(point);
    // Comparing the clamped value stops repeated messages while the pointer moves within one
    // position or beyond an end. m_buttonDown, not m_thumbHeld, is tested, so a press beside the
    // thumb can also go on as a drag.
    if (!m_buttonDown || std::clamp(v, GetRangeMin(), GetRangeMax()) == GetPos())
        return;
    Place(v);
    // Repaints at once, so the thumb has moved before the parent starts on the message.
    UpdateWindow();
    // The tooltip shows the new position; it moves along when it follows.
    if (m_thumbHeld && m_tooltip)
        ShowTooltip();
    TellParent();
}

void CZipSliderCtl::Release()
{
    if (m_tooltipShown)
    {
        QToolTip::hideText();
        m_tooltipShown = false;
    }
    // Press takes the capture only with the thumb, so it is given back only then; m_thumbHeld must
    // still be set here.
    if (m_thumbHeld)
        ReleaseCapture();
    m_buttonDown = false;
    m_thumbHeld = false;
    Invalidate(FALSE);
}

void CZipSliderCtl::PaintOn(HDC dc)
{
    const CRect client = GetSafeHwnd() ? GetClientRect() : CRect();
    // A slider that never had SetBitmaps called gets the default pictures at its first paint.
    if (!m_background)
        SetBitmaps(0, 0, 0, kStretch | kStartAtTravel);
    else if (!client.EqualRect(m_client))
        BuildBackground();
    if (m_background)
        m_background->Draw(dc, client);
    CZipTransBitmap* picture = m_thumbHeld && m_pressedThumb ? m_pressedThumb.get() : m_thumb.get();
    const CRect thumb = GetThumbRect();
    if (picture)
        picture->Draw(dc, thumb.left, thumb.top);
}

QImage CZipSliderCtl::Render()
{
    const CRect client = GetSafeHwnd() ? GetClientRect() : CRect();
    // At least one pixel each way, so that a bitmap can be made for an empty client area.
    const int w = std::max(1, int(client.Width())), h = std::max(1, int(client.Height()));
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateBitmap(w, h, 1, 32, nullptr);
    QImage image;
    if (dc && bitmap)
    {
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        PaintOn(dc);
        ::SelectObject(dc, old);
        // The bitmap is read and deleted only after the old object is back in the context, since
        // GDI does not delete a bitmap that is still selected.
        image = ImageFromBitmap(bitmap);
    }
    if (bitmap)
        ::DeleteObject(bitmap);
    if (dc)
        ::DeleteDC(dc);
    return image;
}

LRESULT CZipSliderCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case TBM_GETPOS:
        return GetPos();
    case TBM_SETPOS:
        SetPos(int(lParam), BOOL(wParam));
        return 0;
    case WM_SETCURSOR:
        if (m_cursor)
        {
            ::SetCursor(m_cursor);
            return TRUE;
        }
        break;
    case WM_KEYDOWN: {
        // The base class moves the position first; the repaint then shows the thumb at its new
        // place.
        const LRESULT result = CSliderCtrl::WindowProc(message, wParam, lParam);
        Invalidate(FALSE);
        return result;
    }
    default:
        break;
    }
    return CSliderCtrl::WindowProc(message, wParam, lParam);
}
