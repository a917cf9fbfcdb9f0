#pragma once
// Makes the floating panels of the editing side for the main frame's slots.
class CDialog;
class CWnd;

// Slot kinds, as the main frame numbers its panels.
constexpr int kEditingPanelPalette = 0;
constexpr int kEditingPanelColorInfo = 1;

// A new palette panel (kind 0) or colour info panel (kind 1), null for
// other kinds. With a parent the panel is created in it; without one only
// the object is made, for a panel frame to create.
CDialog* CreateEditingPanel(int panelKind, CWnd* parent);
