/*
 * Keeps context menus by resource id and pops them up for a frame window. Menu data sits in one
 * table shared by the whole program, while each manager holds its own names and the menus it has
 * built. ShowForWindow finds the frame and goes through the current manager to ShowPopupMenu,
 * which takes the menu from GetPopupMenu. Data must be registered and a manager set before
 * ShowForWindow can show anything.
 */
#include "platform/CContextMenuManager.h"

#include <QMenu>

namespace {
std::map<UINT, const MENUITEMDEF*>& Resources()
{
    // Made on the first call, so other files may register menus during static initialisation.
    static std::map<UINT, const MENUITEMDEF*> resources;
    return resources;
}
} // namespace

namespace {
// Borrowed, not owned: clear it with SetCurrent(nullptr) before the manager is destroyed.
CContextMenuManager* gCurrent = nullptr;
} // namespace

CContextMenuManager* CContextMenuManager::Current() { return gCurrent; }

void CContextMenuManager::SetCurrent(CContextMenuManager* manager) { gCurrent = manager; }

bool CContextMenuManager::ShowForWindow(UINT resourceId, const QPoint& at, CWnd* window)
{
    CContextMenuManager* manager = Current();
    if (!manager || !window)
        return false;
    CFrameWnd* owner = window->GetParentFrame();
    if (!owner)
        owner = dynamic_cast<CFrameWnd*>(window);
    return manager->ShowPopupMenu(resourceId, at, owner) != nullptr;
}

// Null data removes the entry; menus already built from it stay in mBuilt.
void CContextMenuManager::RegisterMenuResource(UINT resourceId, const MENUITEMDEF* items)
{
    if (items)
        Resources()[resourceId] = items;
    else
        Resources().erase(resourceId);
}

const MENUITEMDEF* CContextMenuManager::FindMenuResource(UINT resourceId)
{
    auto it = Resources().find(resourceId);
    return it == Resources().end() ? nullptr : it->second;
}

bool CContextMenuManager::AddMenu(const std::string& name, UINT resourceId)
{
    // Id 0 is refused because GetMenuByName answers 0 for an unknown name.
    if (name.empty() || resourceId == 0 || GetMenuByName(name) != 0)
        return false;
    mMenus.emplace_back(name, resourceId);
    return true;
}

UINT CContextMenuManager::GetMenuByName(const std::string& name) const
{
    for (const auto& [n, id] : mMenus)
        if (n == name)
            return id;
    return 0;
}

QMenu* CContextMenuManager::GetPopupMenu(UINT resourceId, CFrameWnd* owner)
{
    if (!owner || !owner->GetSafeHwnd())
        return nullptr;
    auto key = std::make_pair(owner, resourceId);
    // The QPointer reads null once Qt has deleted the menu, and the menu is then built again.
    if (auto it = mBuilt.find(key); it != mBuilt.end() && it->second)
        return it->second;
    const MENUITEMDEF* items = FindMenuResource(resourceId);
    if (!items)
        return nullptr;
    // Built once: the frame keeps the actions for its command updates.
    std::vector<QMenu*> tops = owner->BuildMenus(items, owner->GetSafeHwnd());
    if (tops.empty())
        return nullptr;
    // The other popups become children of the first, so Qt deletes them with it.
    for (size_t i = 1; i < tops.size(); ++i)
        tops[i]->setParent(tops[0]);
    mBuilt[key] = tops[0];
    return tops[0];
}

QMenu* CContextMenuManager::ShowPopupMenu(UINT resourceId, const QPoint& at, CFrameWnd* owner)
{
    QMenu* menu = GetPopupMenu(resourceId, owner);
    if (!menu)
        return nullptr;
    // A menu was found, so owner is not null here. popup() returns at once without waiting for a
    // choice.
    owner->UpdateCmdUI();
    menu->popup(at);
    return menu;
}
