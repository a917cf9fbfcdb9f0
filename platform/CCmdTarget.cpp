/*
 * Finds the table entry for a message or command and calls its handler with this object as the
 * target. FindEntry walks from the most derived class's table towards the root, and within a table
 * from top to bottom, so the first match wins and a derived entry hides a base one.
 */
#include "platform/CCmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{MsgKind::End, 0, 0, nullptr}};
    // The null base link ends FindEntry's walk.
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(MsgKind kind, UINT id) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->entries; e->kind != MsgKind::End; ++e) {
            if (e->kind == kind && id >= e->id && id <= e->lastId)
                return e;
        }
    }
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (code == CN_UPDATE_COMMAND_UI) {
        const AFX_MSGMAP_ENTRY* e = FindEntry(MsgKind::UpdateUI, id);
        if (!e || !ui)
            return false;
        e->fn(this, id, reinterpret_cast<LPARAM>(ui));
        return true;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(MsgKind::Command, id);
    if (!e)
        return false;
    // CN_PROBE skips the call but still answers true, because an entry was found.
    if (code == CN_COMMAND)
        e->fn(this, id, 0);
    return true;
}

bool CCmdTarget::DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const AFX_MSGMAP_ENTRY* e = FindEntry(MsgKind::Message, message);
    if (!e)
        return false;
    result = e->fn(this, wParam, lParam);
    return true;
}
