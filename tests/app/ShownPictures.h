#pragma once
// Whether a control shows one of the program's pictures, read from the
// control's rendering as the user sees it.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <string>

#include "ui/controls/ControlPictures.h"

// The picture's opaque pixels, each with its colour, somewhere in the image.
inline bool ImageHoldsPicture(const QImage& shown, const QImage& picture)
{
    const QImage s = shown.convertToFormat(QImage::Format_RGB32);
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            opaque += qAlpha(p.pixel(x, y)) >= 0x80 ? 1 : 0;
    if (opaque == 0)
        return false;
    for (int dy = 0; dy + p.height() <= s.height(); ++dy)
        for (int dx = 0; dx + p.width() <= s.width(); ++dx) {
            bool all = true;
            for (int y = 0; all && y < p.height(); ++y)
                for (int x = 0; all && x < p.width(); ++x) {
                    const QRgb c = p.pixel(x, y);
                    if (qAlpha(c) >= 0x80)
                        all = (s.pixel(dx + x, dy + y) & 0xFFFFFF) == (c & 0xFFFFFF);
                }
            if (all)
                return true;
        }
    return false;
}

// An empty text when the widget shows the picture, else what it lacks. A
// disabled control may show it in its disabled form: Qt's for a push
// button, half way to light grey for the program's own buttons.
inline std::string ShowsPicture(QWidget* widget, unsigned pictureId)
{
    if (!widget)
        return "no control";
    const QImage picture = ProgramPicture(pictureId);
    if (picture.isNull())
        return "picture " + std::to_string(pictureId) + " is not in the program";
    if (!widget->isVisible())
        return "control hidden";
    const QImage shown = widget->grab().toImage();
    if (ImageHoldsPicture(shown, picture))
        return "";
    if (!widget->isEnabled()) {
        const QPixmap pixmap = QPixmap::fromImage(picture);
        if (ImageHoldsPicture(shown, QIcon(pixmap).pixmap(picture.size(), QIcon::Disabled).toImage()))
            return "";
        QImage faded = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < faded.height(); ++y)
            for (int x = 0; x < faded.width(); ++x) {
                const QRgb c = faded.pixel(x, y);
                faded.setPixel(x, y, qRgba((qRed(c) + 0xC0) / 2, (qGreen(c) + 0xC0) / 2, (qBlue(c) + 0xC0) / 2,
                                           qAlpha(c)));
            }
        if (ImageHoldsPicture(shown, faded))
            return "";
    }
    return "picture " + std::to_string(pictureId) + " not shown";
}
