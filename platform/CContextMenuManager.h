#pragma once
// Plays the role of the toolbar kit's context-menu manager: named context
// menus, each a menu resource whose first popup is shown at a screen point
// for a frame (its commands go through the frame's command routing).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QPoint>
#include <QPointer>

#include "platform/CFrameWnd.h"

class QMenu;

class CContextMenuManager
{
public:
    // Menu data by resource id; the windows that have context menus bring
    // theirs. The data must live as long as the program.
    static void RegisterMenuResource(UINT resourceId, const MENUITEMDEF* items);
    static const MENUITEMDEF* FindMenuResource(UINT resourceId);

    // The manager of the running main frame's kit (null when none); windows
    // show their context menus through it.
    static CContextMenuManager* Current();
    static void SetCurrent(CContextMenuManager* manager);
    // Shows a menu resource at a screen point for the frame that holds a
    // window (the window's own frame, else the window itself); false when
    // there is no manager or nothing to show.
    static bool ShowForWindow(UINT resourceId, const QPoint& at, CWnd* window);

    // Names a context menu. A name already taken keeps its first resource
    // (answers false); the later resource can still be shown by its id.
    bool AddMenu(const std::string& name, UINT resourceId);
    // The resource of a name (0 when none).
    UINT GetMenuByName(const std::string& name) const;
    const std::vector<std::pair<std::string, UINT>>& Menus() const { return mMenus; }

    // The first popup of a resource, built once per frame and kept; null
    // when the resource has no data or no popup.
    QMenu* GetPopupMenu(UINT resourceId, CFrameWnd* owner);
    // Shows it at a screen point; null when there is nothing to show.
    QMenu* ShowPopupMenu(UINT resourceId, const QPoint& at, CFrameWnd* owner);

private:
    std::vector<std::pair<std::string, UINT>> mMenus;
    std::map<std::pair<CFrameWnd*, UINT>, QPointer<QMenu>> mBuilt;
};
