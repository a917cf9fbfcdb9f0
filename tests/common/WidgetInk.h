#pragma once
// The dark pixels of a widget as it paints itself, a pixel in from its edges.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace pmtest
{
inline int WidgetInk(QWidget* widget)
{
    const QImage shot = widget ? widget->grab().toImage() : QImage();
    int ink = 0;
    for (int y = 1; y < shot.height() - 1; ++y)
        for (int x = 1; x < shot.width() - 1; ++x)
            ink += qGray(shot.pixel(x, y)) < 128;
    return ink;
}
} // namespace pmtest
