#pragma once
// A toolbar control that a dialog can host: it loads its buttons and images
// from a toolbar resource and refreshes their enabled and checked states
// through the command-update handlers of a command target.
#include <cstdint>
#include <vector>

#include "ui/controls/CToolBarCtrl.h"
#include "ui/controls/CToolCtrlCmdUI.h"

// Toolbar resources: little-endian words (version, image width, image
// height, item count, then one command id per item, 0 for a separator). The
// bitmap of the same id holds the images side by side.
void RegisterToolBarResource(UINT id, std::vector<uint8_t> bytes);

class CMyToolBarCtrl : public CToolBarCtrl
{
public:
    // 1 when the buttons were added, 0 when the toolbar resource cannot be
    // found or is malformed.
    BOOL LoadToolBar(UINT nIDResource);
    // Refreshes every button that is not a separator against the target.
    void UpdateToolBarCmdUI(CCmdTarget* target);
};
