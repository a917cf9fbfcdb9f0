#pragma once
// The state of the modifier keys, from a mouse message's key flags or from
// the keyboard state of the calling thread.
#include <cstdint>

#include "platform/PlatformTypes.h"

class LArrayIterator;

// The program's own Alt flag in mouse-message key flags.
constexpr uint32_t MK_ALT = 0x20;

constexpr uint16_t kModCtrl = 0x1100;
constexpr uint16_t kModShift = 0x0200;
constexpr uint16_t kModAlt = 0x0800;

bool IsControlDown();
bool IsControlDown(uint32_t mouseFlags);
bool IsShiftDown();
bool IsShiftDown(uint32_t mouseFlags);
bool IsAltDown();
// Whether the key of a virtual key code is down: the modifiers (0x10 Shift,
// 0x11 Ctrl, 0x12 Alt) now, any other key as of the input messages taken.
bool IsKeyDown(int virtualKey);
uint32_t GetMouseKeyFlags();
uint16_t GetModifierKeys();
uint16_t ModifierKeysFromMouseFlags(uint32_t mouseFlags);
bool IsPrintableCharCode(int code);
// Ends an iteration: the iterator leaves its array, unless the array is gone.
void CallIteratorNext(LArrayIterator& iterator);
