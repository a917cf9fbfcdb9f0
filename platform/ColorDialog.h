#pragma once
// Plays the role of the system colour dialog (ChooseColor): the one place
// the program asks the user for any colour.
#include <functional>

#include "platform/GDI.h"
#include "platform/PlatformTypes.h"

// Shows the colour dialog over the owner (or none) starting at the colour;
// true with the chosen colour on OK, false (colour unchanged) on Cancel.
bool RunColorDialog(HWND owner, COLORREF& color);

// Tests answer in place of the dialog: the hook gets the start colour and
// answers like the dialog. Null restores the dialog.
using ColorDialogHook = std::function<bool(COLORREF initial, COLORREF& chosen)>;
void SetColorDialogHook(ColorDialogHook hook);
