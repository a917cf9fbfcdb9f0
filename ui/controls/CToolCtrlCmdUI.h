#pragma once
// The command-update state of one toolbar-control button: enabling and
// checking apply to the button with the command id.
#include "core/CCmdUI.h"
#include "platform/CCmdTarget.h"

class CToolBarCtrl;

class CToolCtrlCmdUI : public CCmdUI
{
public:
    explicit CToolCtrlCmdUI(UINT id = 0) : CCmdUI(id) {}

    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const std::string&) override {}

    // Asks the target's update handler; without one that set the enable
    // state, disables the button when the target has no command handler
    // either (when disableIfNoHandler).
    void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CToolBarCtrl* m_pOther = nullptr;
    // Set by Enable and SetCheck.
    BOOL m_bStateChanged = FALSE;
};
