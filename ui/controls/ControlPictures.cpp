#include "ui/controls/ControlPictures.h"

#include <QWidget>

#include <string>

#include "app/CommandPictures.h"
#include "platform/CButton.h"
#include "platform/CStatic.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CCheckButton.h"

QImage ProgramPicture(UINT pictureId)
{
    // The pictures drawn for the program keep their transparency; the
    // canvas bitmaps come as bitmaps.
    const QImage own = EmbeddedPicture(("bitmap-" + std::to_string(pictureId)).c_str());
    if (!own.isNull())
        return own.convertToFormat(QImage::Format_ARGB32);
    HBITMAP bitmap = LoadProgramBitmap(int32_t(pictureId));
    if (!bitmap)
        return {};
    QImage image = ImageFromBitmap(bitmap);
    DeleteObject(bitmap);
    return image;
}

bool SetControlPicture(CWnd* control, UINT pictureId, const char* tooltip)
{
    QWidget* widget = control ? control->GetSafeHwnd() : nullptr;
    if (!widget)
        return false;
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
