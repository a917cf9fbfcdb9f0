#include "ui/controls/CZipSliderCtl.h"

#include <algorithm>
#include <cstdio>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QToolTip>

namespace
{
// Paints and tracks the mouse in place of the trackbar's own look.
class ZipSliderWatcher : public QObject
{
public:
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
                mOwner->Release();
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

QImage LoadPicture(UINT id)
{
    char name[32];
    std::snprintf(name, sizeof name, ":/bitmaps/%u.png", id);
    return QImage(QString::fromLatin1(name));
}

// A thumb picture: the colour of its top-left pixel is transparent.
QImage LoadThumbPicture(UINT id)
{
    QImage picture = LoadPicture(id);
    if (picture.isNull())
        return picture;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
    {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (row[x] == key)
                row[x] = 0;
    }
    return picture;
}
} // namespace

QWidget* CZipSliderCtl::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    QWidget* widget = CSliderCtrl::CreateWidgetForWindow(cs, parent);
    if (widget)
    {
        widget->installEventFilter(new ZipSliderWatcher(this, widget));
        m_watched = true;
    }
    return widget;
}

void CZipSliderCtl::PreSubclassWindow() { Watch(); }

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
    m_channel = LoadPicture(channel ? channel : 375);
    m_thumb = LoadThumbPicture(thumb ? thumb : 376);
    m_pressedThumb = pressedThumb ? LoadThumbPicture(pressedThumb) : QImage();
    Invalidate(TRUE);
}

std::string CZipSliderCtl::GetTooltipText() const { return std::to_string(GetPos()); }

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
    char text[16];
    std::snprintf(text, sizeof text, "%d", GetPos());
    m_buddy->SetWindowText(text);
}

CRect CZipSliderCtl::GetThumbRect() const
{
    const CRect client = GetSafeHwnd() ? GetClientRect() : CRect();
    const int lo = GetRangeMin(), hi = GetRangeMax();
    const double fraction = hi > lo ? double(GetPos() - lo) / double(hi - lo) : 0.0;
    const int thumbWidth = m_thumb.isNull() ? kThumbWidth : m_thumb.width();
    const int thumbHeight = m_thumb.isNull() ? kThumbHeight : m_thumb.height();
    const int left = int(fraction * (client.Width() - 2 * kEndMargin - 1)) + client.left - thumbWidth / 2 + kEndMargin;
    return CRect(left, client.top, left + thumbWidth, thumbHeight);
}

int CZipSliderCtl::PosFromPoint(CPoint point) const
{
    const CRect client = GetSafeHwnd() ? GetClientRect() : CRect();
    const int span = client.Width() - 2 * kEndMargin;
    if (span <= 0)
        return GetRangeMin();
    const double v = double(GetRangeMax() - GetRangeMin()) * (point.x - client.left - kEndMargin) / span +
                     GetRangeMin() + 0.5;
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
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, uint32_t(GetPos())), LPARAM(GetSafeHwnd()));
}

void CZipSliderCtl::Press(CPoint point)
{
    m_buttonDown = true;
    const CRect thumb = GetThumbRect();
    const bool onThumb = point.x >= thumb.left && point.x < thumb.right && point.y >= thumb.top &&
                         point.y < std::max(thumb.bottom, GetClientRect().bottom);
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
    if (!m_buttonDown || std::clamp(v, GetRangeMin(), GetRangeMax()) == GetPos())
        return;
    Place(v);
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
    if (m_thumbHeld)
        ReleaseCapture();
    m_buttonDown = false;
    m_thumbHeld = false;
    Invalidate(FALSE);
}

QImage CZipSliderCtl::Render() const
{
    const CRect client = GetSafeHwnd() ? GetClientRect() : CRect();
    QImage image(std::max(1, int(client.Width())), std::max(1, int(client.Height())), QImage::Format_ARGB32);
    image.fill(GetSafeHwnd() ? GetSafeHwnd()->palette().window().color() : QColor(240, 240, 240));
    QPainter painter(&image);
    const CRect thumb = GetThumbRect();
    const int thumbWidth = thumb.Width();
    // The channel from 13 - thumb width / 2 to as far from the right end,
    // centred on the thumb's height.
    const int channelLeft = kEndMargin - thumbWidth / 2;
    const QRect channel(channelLeft, std::max(0, (thumb.Height() - 7) / 2),
                        std::max(1, int(client.Width()) - 2 * channelLeft), 7);
    if (!m_channel.isNull())
        painter.drawImage(channel, m_channel);
    else
    {
        painter.fillRect(channel, QColor(255, 255, 255));
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(channel.topLeft(), channel.topRight());
        painter.drawLine(channel.topLeft(), channel.bottomLeft());
        painter.setPen(QColor(224, 224, 224));
        painter.drawLine(channel.bottomLeft(), channel.bottomRight());
        painter.drawLine(channel.topRight(), channel.bottomRight());
    }
    const QImage& picture = (m_thumbHeld && !m_pressedThumb.isNull()) ? m_pressedThumb : m_thumb;
    if (!picture.isNull())
        painter.drawImage(thumb.left, thumb.top, picture);
    else
    {
        // A pointer: a box with a point at the bottom.
        const QColor face = m_thumbHeld ? QColor(200, 200, 200) : QColor(230, 230, 230);
        const int l = thumb.left, t = thumb.top, w = thumbWidth, h = thumb.Height();
        const QPoint shape[] = {{l, t}, {l + w - 1, t}, {l + w - 1, t + h - 5}, {l + w / 2, t + h - 1},
                                {l, t + h - 5}};
        painter.setPen(QColor(64, 64, 64));
        painter.setBrush(face);
        painter.drawPolygon(shape, 5);
    }
    return image;
}
