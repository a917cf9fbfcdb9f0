/*
 * Reports which modifier keys are held and converts between Qt's modifiers, mouse-message flags
 * and the kMod bits. The tests without an argument query the keyboard now, while those with mouse
 * flags read just the bits they are given. GetModifierKeys() chains both steps: it collects the
 * held keys as mouse flags and converts these.
 */
#include "app/KeyboardState.h"

#include "core/LArrayIterator.h"

#include <QGuiApplication>

#include "platform/CWnd.h"

namespace {
Qt::KeyboardModifiers Mods() { return QGuiApplication::queryKeyboardModifiers(); }
} // namespace

bool IsControlDown() { return Mods() & Qt::ControlModifier; }
bool IsControlDown(uint32_t mouseFlags) { return mouseFlags & MK_CONTROL; }
bool IsShiftDown() { return Mods() & Qt::ShiftModifier; }
bool IsShiftDown(uint32_t mouseFlags) { return mouseFlags & MK_SHIFT; }
bool IsAltDown() { return Mods() & Qt::AltModifier; }

bool IsKeyDown(int virtualKey)
{
    switch (virtualKey) {
    case 0x10: return IsShiftDown();
    case 0x11: return IsControlDown();
    case 0x12: return IsAltDown();
    // Any other key (letters, digits, function keys, the mouse buttons): its
    // state as of the input messages already taken.
    default: return GetKeyState(virtualKey) < 0;
    }
}

uint32_t GetMouseKeyFlags()
{
    uint32_t f = 0;
    if (IsControlDown())
        f |= MK_CONTROL;
    if (IsShiftDown())
        f |= MK_SHIFT;
    if (IsAltDown())
        f |= MK_ALT;
    return f;
}

uint16_t GetModifierKeys() { return ModifierKeysFromMouseFlags(GetMouseKeyFlags()); }

uint16_t ModifierKeysFromMouseFlags(uint32_t mouseFlags)
{
    uint16_t m = 0;
    if (mouseFlags & MK_CONTROL)
        m |= kModCtrl;
    if (mouseFlags & MK_SHIFT)
        m |= kModShift;
    // Alt is also taken from the live keyboard, so flags without MK_ALT still give kModAlt while
    // the key is held. Ctrl and Shift come from the flags alone.
    if ((mouseFlags & MK_ALT) || IsAltDown())
        m |= kModAlt;
    return m;
}

// Codes 32 to 126 and those from 128 up pass; negative codes, control codes and 127 do not.
bool IsPrintableCharCode(int code) { return !(code < 32 || code == 127); }

void CallIteratorNext(LArrayIterator& iterator) { iterator.Detach(); }
