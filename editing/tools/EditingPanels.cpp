/*
 * Maps a panel kind to a new dialog object and, when a parent is given, creates its window,
 * deleting the object if that fails.
 */
#include "editing/tools/EditingPanels.h"

#include "editing/tools/CColorInfoPalette.h"
#include "editing/tools/CPalettePanel.h"

CDialog* CreateEditingPanel(int panelKind, CWnd* parent)
{
    CDialog* panel = nullptr;
    if (panelKind == kEditingPanelPalette)
        panel = new CPalettePanel;
    else if (panelKind == kEditingPanelColorInfo)
        panel = new CColorInfoPalette;
    if (panel && parent && !panel->Create(parent)) {
        delete panel;
        panel = nullptr;
    }
    return panel;
}
