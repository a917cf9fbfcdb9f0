/*
 * Passes the enabled and checked states that an update handler sets on to the toolbar button with
 * the same command id, once m_pOther points to its toolbar.
 */
#include "ui/controls/CToolCtrlCmdUI.h"

#include "ui/controls/CToolBarCtrl.h"

void CToolCtrlCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_bStateChanged = TRUE;
    if (m_pOther)
        m_pOther->EnableButton(int(m_nID), on ? TRUE : FALSE);
}

void CToolCtrlCmdUI::SetCheck(int check)
{
    CCmdUI::SetCheck(check);
    m_bStateChanged = TRUE;
    if (m_pOther)
        m_pOther->CheckButton(int(m_nID), check > 0 ? TRUE : FALSE);
}

void CToolCtrlCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        return;
    target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
    // The probe comes last, so a target whose handler already set the enable state is not asked
    // again.
    if (disableIfNoHandler && !EnableChanged() && !target->OnCmdMsg(m_nID, CN_PROBE, nullptr))
        Enable(false);
}
