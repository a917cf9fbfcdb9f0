/*
 * Builds toolbar buttons from resource bytes registered by id and refreshes their states through a
 * command target. RegisterToolBarResource must have run for an id before LoadToolBar can find it.
 */
#include "ui/controls/CMyToolBarCtrl.h"

#include <map>

namespace {

std::map<UINT, std::vector<uint8_t>>& ToolBarResources()
{
    // Created on first use, so resources can be registered even while other static objects are
    // being constructed.
    static std::map<UINT, std::vector<uint8_t>> resources;
    return resources;
}

uint16_t Word(const std::vector<uint8_t>& bytes, size_t offset)
{
    // The low byte comes first: 0x10, 0x01 gives 0x0110, or 272. The caller makes sure that offset
    // + 1 lies within the bytes.
    return uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

} // namespace

// Registering an id again replaces its earlier bytes.
void RegisterToolBarResource(UINT id, std::vector<uint8_t> bytes) { ToolBarResources()[id] = std::move(bytes); }

BOOL CMyToolBarCtrl::LoadToolBar(UINT nIDResource)
{
    auto it = ToolBarResources().find(nIDResource);
    if (it == ToolBarResources().end())
        return FALSE;
    const std::vector<uint8_t>& res = it->second;
    if (res.size() < 8)
        return FALSE;
    const int imageWidth = Word(res, 2);
    const int imageHeight = Word(res, 4);
    const size_t count = Word(res, 6);
    // Three items need 8 + 2 * 3 = 14 bytes.
    if (8 + 2 * count > res.size())
        return FALSE; // the ids would run past the resource
    std::vector<UINT> ids(count);
    for (size_t i = 0; i < count; ++i)
        ids[i] = Word(res, 8 + 2 * i);

    const QImage* bitmap = FindToolBarBitmap(nIDResource);
    const int bitmapWidth = bitmap ? bitmap->width() : 0;
    SetBitmapSize(CSize(imageWidth, imageHeight));
    SetButtonSize(CSize(imageWidth + 7, imageHeight + 7));
    // The check avoids a division by zero. A bitmap 64 wide with images of 16 holds 4; without a
    // bitmap the count is 0 and the buttons are still added.
    if (imageWidth > 0)
        AddBitmap(bitmapWidth / imageWidth, nIDResource);

    std::vector<TBBUTTON> buttons(count);
    int image = 0;
    const int separatorWidth = (GetStyle() & TBSTYLE_FLAT) ? 6 : 8;
    for (size_t i = 0; i < count; ++i) {
        TBBUTTON& b = buttons[i];
        b.fsState = TBSTATE_ENABLED;
        b.iString = -1;
        b.dwData = 0;
        b.idCommand = int(ids[i]);
        // Images are counted over real buttons only: the ids 5, 0, 7 use image 0, a gap and image
        // 1. For a separator iBitmap holds the width of the gap.
        if (ids[i] != 0) {
            b.iBitmap = image++;
            b.fsStyle = TBSTYLE_BUTTON;
        } else {
            b.iBitmap = separatorWidth;
            b.fsStyle = TBSTYLE_SEP;
        }
    }
    AddButtons(int(count), buttons.data());
    return TRUE;
}

void CMyToolBarCtrl::UpdateToolBarCmdUI(CCmdTarget* target)
{
    const int count = GetButtonCount();
    if (count <= 0 || !target)
        return;
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        if (!GetButton(i, &button) || (button.fsStyle & TBSTYLE_SEP))
            continue;
        CToolCtrlCmdUI ui(UINT(button.idCommand));
        ui.m_pOther = this;
        ui.m_nIndex = UINT(i);
        ui.m_nIndexMax = UINT(count);
        // DoUpdate steps in only for a command the target did not handle.
        if (!target->OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui))
            ui.DoUpdate(target, TRUE);
    }
}
