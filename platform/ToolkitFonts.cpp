#include "platform/ToolkitFonts.h"

#include <QApplication>
#include <QFontInfo>

#include "platform/InstalledFonts.h"

void KeepToOwnFace(QFont& font)
{
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
}

QFont ToolkitFontOfFamily(const std::string& family)
{
    QFont font;
    if (const std::string drawn = DrawableFamily(family); !drawn.empty())
        font.setFamily(QString::fromStdString(drawn));
    KeepToOwnFace(font);
    return font;
}

void KeepApplicationFontToOwnFace()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Set for every widget class, and so in place of any font the desktop
    // gave a class of its own.
    QFont font = QApplication::font();
    // The family the toolkit took for it must pass too.
    const std::string taken = QFontInfo(font).family().toStdString();
    if (DrawableFamily(taken) != taken)
        if (const std::string drawn = DrawableFamily("sans-serif"); !drawn.empty())
            font.setFamily(QString::fromStdString(drawn));
    KeepToOwnFace(font);
    QApplication::setFont(font);
}
