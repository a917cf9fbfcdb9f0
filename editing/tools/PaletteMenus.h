#pragma once
// The program's palettes as the editing windows reach them, the current
// palette setting, and the menus the palette lists fill.
#include <cstdint>

#include "platform/PlatformTypes.h"

class CBevelButton;
class CPaletteArray;
class CPixMapPalette;
class QMenu;

// Palette menu commands: 51480 + n chooses the palette at 1-based position n.
constexpr UINT kCmdPaletteBase = 51480;
constexpr UINT kCmdFirstPalette = 51481;
// The last command the palette panel and the colour strip answer (fifth palette).
constexpr UINT kCmdLastPaletteChoice = 51485;

// The palettes of the program: the installed list, else the application's
// catalogue list, else null.
CPaletteArray* GetAppPalettes();
// Installs a list (tests; null returns to the application's).
void SetAppPalettes(CPaletteArray* palettes);

// The palette at a 1-based position, or null.
const CPixMapPalette* PaletteAt(int32_t index);

// The options value "Wacom"/"Palette" (1-based; 1 without options).
int32_t GetCurrentPaletteIndex();
void SetCurrentPaletteIndex(int32_t index);

// Empties the button's drop-down menu, then adds one plain item per palette,
// commands 51481, 51482, ... in list order.
void AppendPaletteMenuItems(const CPaletteArray& palettes, CBevelButton& button);
// The same for a menu: every item is deleted, then the palette items added.
void RebuildPaletteMenu(const CPaletteArray& palettes, QMenu* menu);
