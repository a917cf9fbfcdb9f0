#pragma once
// The pictures of the commands on toolbars and tool palettes, at 1x and 2x:
// standard commands take the icon theme's picture (embedded when the program
// is built), the others our own from resources/icons. Also the tool cursors.
#include <QCursor>
#include <QIcon>
#include <QImage>

#include "platform/PlatformTypes.h"

// The picture of a command, or a null icon when it has none; its disabled
// form is grey and faint.
QIcon CommandPicture(UINT id);
// A picture's disabled form: grey at kDisabledOpacity percent of its opacity.
constexpr int kDisabledOpacity = 35;
QImage DisabledPicture(const QImage& picture);
// An embedded picture by name ("tool-pencil", "theme/edit-undo"; "@2x" for
// the double size); a null image when there is none.
QImage EmbeddedPicture(const char* name);
// The cursor of a tool (the view's cursor ids); false when it has no picture.
bool ToolCursorPicture(int cursorId, QImage& image, int& hotX, int& hotY);
