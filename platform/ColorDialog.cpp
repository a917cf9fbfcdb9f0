/*
 * Asks for a colour through the installed hook if there is one, otherwise through Qt's dialog, and
 * writes the caller's colour only on acceptance.
 */
#include "platform/ColorDialog.h"

#include <QColorDialog>

namespace
{
ColorDialogHook& Hook()
{
    static ColorDialogHook hook;
    return hook;
}
} // namespace

void SetColorDialogHook(ColorDialogHook hook) { Hook() = std::move(hook); }

bool RunColorDialog(HWND owner, COLORREF& color)
{
    if (Hook())
    {
        COLORREF chosen = color;
        if (!Hook()(color, chosen))
            return false;
        // The top byte is cleared, so 0xFF112233 comes back as 0x00112233.
        color = chosen & 0x00FFFFFFu;
        return true;
    }
    const QColor start(int(GetRValue(color)), int(GetGValue(color)), int(GetBValue(color)));
    const QColor picked = QColorDialog::getColor(start, owner, QString());
    if (!picked.isValid())
        return false;
    color = RGB(unsigned(picked.red()), unsigned(picked.green()), unsigned(picked.blue()));
    return true;
}
