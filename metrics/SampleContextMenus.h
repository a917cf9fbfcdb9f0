#pragma once
// The context menus of the sample view, one per mode: the Metrics window's
// (which also offer its table) and those of the font window's sample pane.
#include "platform/PlatformTypes.h"

// The menu resource of a mode (0 Preview to 3 Kerning): 676 to 679 in the
// Metrics window, else 316, 672, 673, 674; 0 for another mode.
UINT SampleContextMenuId(int mode, bool metricsWindow);
// Makes the eight menus known to the context-menu manager (once).
void RegisterSampleContextMenus();
