#pragma once
// The program's pictures on dialog controls: image buttons (push buttons and
// the kit's check buttons) and icon or bitmap statics, each with its tooltip.
#include <QImage>

#include "platform/CWnd.h"

// A picture of the program's resources by number (null when there is none),
// with its transparency where it has one.
QImage ProgramPicture(UINT pictureId);
// Shows the picture on the parent's control (and the tooltip when one is
// given); false when the control or the picture is missing.
bool SetControlPicture(CWnd* parent, UINT controlId, UINT pictureId, const char* tooltip = nullptr);
// The same on a control object.
bool SetControlPicture(CWnd* control, UINT pictureId, const char* tooltip = nullptr);
