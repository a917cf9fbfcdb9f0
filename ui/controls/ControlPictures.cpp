/*
 * Loads a picture from the program's resources as 32-bit ARGB and hands it to a check button,
 * button or static through the setter of that class. The overload that takes a parent only looks
 * up the control and passes it on.
 */
#include "ui/controls/ControlPictures.h"

#include <QWidget>

#include <string>

#include "platform/CButton.h"
#include "platform/CStatic.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CCheckButton.h"

QImage ProgramPicture(UINT pictureId)
{
    const QImage image = LoadProgramImage(int32_t(pictureId));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

bool SetControlPicture(CWnd* control, UINT pictureId, const char* tooltip)
{
    QWidget* widget = control ? control->GetSafeHwnd() : nullptr;
    if (!widget)
        return false;
    // The tooltip goes on before the picture is loaded, so it stays even when the picture is
    // missing and the result is false.
    if (tooltip)
        widget->setToolTip(QString::fromUtf8(tooltip));
    const QImage picture = ProgramPicture(pictureId);
    if (picture.isNull())
        return false;
    if (auto* check = dynamic_cast<CCheckButton*>(control))
        check->SetBitmapImage(picture);
    else if (auto* button = dynamic_cast<CButton*>(control))
        button->SetImage(picture);
    else if (auto* label = dynamic_cast<CStatic*>(control))
        label->SetImage(picture);
    else
        return false;
    return true;
}

bool SetControlPicture(CWnd* parent, UINT controlId, UINT pictureId, const char* tooltip)
{
    return parent && SetControlPicture(parent->GetDlgItem(int(controlId)), pictureId, tooltip);
}
