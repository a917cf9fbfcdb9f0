/*
 * Implements a push button that opens a drop-down menu and reports the choice to its parent. The
 * menu is a plain list of items, filled from a resource or by appending, from which a Qt menu is
 * built each time the button is clicked. A press captures the mouse, moves update the pushed look,
 * and a release inside the button opens the menu. Callers count items by an index that skips
 * hidden ones, while the list and m_currentItem use full menu positions.
 */
#include "ui/controls/CBevelButton.h"

#include <QAction>
#include <QMenu>

#include "platform/CContextMenuManager.h"
#include "platform/CFrameWnd.h"

BEGIN_MESSAGE_MAP(CBevelButton, COwnerDrawButton)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

int32_t CBevelButton::LoadDropDownMenu(int32_t menuId)
{
    // The first call wins: later ones change nothing, even with another id. OnCreate sets the same
    // flag, so a resource menu has to be loaded before the window is created.
    if (m_hasMenu)
        return 1;
    m_dropDownMenu.clear();
    if (menuId > 0) {
        // The items of the resource's first popup.
        const MENUITEMDEF* items = CContextMenuManager::FindMenuResource(UINT(menuId));
        bool inFirst = false;
        // The table is flat and ends at a negative level. A level 0 entry opens a popup, so the
        // second one ends the walk; entries deeper than level 1 are skipped.
        for (const MENUITEMDEF* it = items; it && it->level >= 0; ++it) {
            if (it->level == 0) {
                if (inFirst)
                    break;
                inFirst = true;
                continue;
            }
            if (inFirst && it->level == 1) {
                SBevelMenuItem item;
                item.id = it->id;
                item.text = it->text ? it->text : "";
                // An entry with neither id nor text stands for a separator.
                item.flags = (it->id == 0 && !it->text) ? MF_SEPARATOR : MF_STRING;
                m_dropDownMenu.push_back(item);
            }
        }
        m_menuLoaded = true;
    }
    m_hasMenu = true;
    return 1;
}

// Leaves m_hasMenu set, so the list can be refilled with AppendMenuA but not from a resource.
void CBevelButton::ClearMenu()
{
    m_dropDownMenu.clear();
}

BOOL CBevelButton::AppendMenuA(UINT flags, UINT_PTR id, LPCSTR text)
{
    SBevelMenuItem item;
    item.flags = flags;
    item.id = UINT(id);
    if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    m_dropDownMenu.push_back(item);
    return TRUE;
}

// Hidden positions must come in ascending order. With 1 and 3 hidden, index 2 moves to 3 past the
// first and to 4 past the second.
int32_t CBevelButton::PositionOfIndex(int32_t index) const
{
    // Each hidden position not above the (growing) index pushes it one on.
    uint32_t position = uint32_t(index);
    for (DWORD hidden : m_hiddenPositions)
        if (uint32_t(hidden) <= position)
            ++position;
    return int32_t(position);
}

void CBevelButton::SetCurrentMenuItem(int32_t index)
{
    int32_t position = PositionOfIndex(index);
    if (position < 0)
        position = 0;
    // The upper limit is applied last, so an empty menu gives -1, which GetCurrentMenuItemText
    // turns into an empty text.
    if (position >= GetMenuItemCount())
        position = GetMenuItemCount() - 1;
    m_currentItem = position;
}

void CBevelButton::GetMenuItemText(int32_t index, std::string& text) const
{
    const int32_t position = PositionOfIndex(index);
    text.clear();
    if (position >= 0 && position < GetMenuItemCount())
        text = m_dropDownMenu[size_t(position)].text;
}

void CBevelButton::GetCurrentMenuItemText(std::string& text) const
{
    // The current item is a menu position already.
    text.clear();
    if (m_currentItem >= 0 && m_currentItem < GetMenuItemCount())
        text = m_dropDownMenu[size_t(m_currentItem)].text;
}

void CBevelButton::ListenToMessage(int32_t, void*) {}

int CBevelButton::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Default processing comes first, and its -1 is passed on to cancel the creation.
    if (DefWindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(lpCreateStruct)) == -1)
        return -1;
    // Without a loaded menu the button starts with an empty one that counts as present.
    if (!m_hasMenu) {
        m_dropDownMenu.clear();
        m_hasMenu = true;
    }
    return 0;
}

void CBevelButton::OnLButtonDown(UINT, CPoint)
{
    if (!IsWindowEnabled())
        return;
    m_pressed = true;
    // Capture keeps move and release messages coming when the pointer leaves the button.
    SetCapture();
    SetPushedState(true);
}

void CBevelButton::OnMouseMove(UINT, CPoint point)
{
    // Only the look follows the pointer. m_pressed stays set, so dragging back in pushes the
    // button again.
    if (m_pressed)
        SetPushedState(GetClientRect().PtInRect(point));
}

void CBevelButton::OnLButtonUp(UINT, CPoint point)
{
    if (!m_pressed)
        return;
    // The press is fully ended before OnClicked, because the menu runs its own event loop and
    // messages can arrive meanwhile.
    m_pressed = false;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    SetPushedState(false);
    if (GetClientRect().PtInRect(point))
        OnClicked();
}

void CBevelButton::OnClicked()
{
    CRect rect = GetWindowRect();
    // The menu is placed in screen coordinates, at the button's left edge and around its vertical
    // middle.
    const UINT chosen = TrackDropDownMenu(rect.left, rect.bottom / 2 + rect.top / 2);
    CWnd* parent = GetParent();
    // 0 means that nothing was chosen, so an item with id 0 sends no command.
    if (chosen && parent)
        parent->SendMessage(WM_COMMAND, chosen, 0);
}

UINT CBevelButton::TrackDropDownMenu(int x, int y)
{
    if (m_dropDownMenu.empty())
        return 0;
    QMenu menu;
    for (const SBevelMenuItem& item : m_dropDownMenu) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        action->setEnabled(!(item.flags & MF_GRAYED));
        // Qt ignores setChecked on an action that is not checkable, so this has to come first.
        action->setCheckable((item.flags & MF_CHECKED) != 0);
        action->setChecked((item.flags & MF_CHECKED) != 0);
    }
    const int height = menu.sizeHint().height();
    // Centres the menu on y: a height of 100 at y = 300 starts at 250. The call blocks until the
    // menu closes and returns null when it is dismissed.
    QAction* chosen = menu.exec(QPoint(x, y - height / 2));
    return chosen ? chosen->data().toUInt() : 0;
}

// A null image stays null through the conversion and so removes the picture. The image may be set
// before the window exists; a repaint is requested only once there is one.
void CBevelButton::SetImage(const QImage& image)
{
    m_image = image.convertToFormat(QImage::Format_ARGB32);
    if (IsWindow())
        Invalidate(FALSE);
}

void CBevelButton::DrawItem(SButtonDrawItem& item)
{
    CDC* dc = item.pDC;
    CRect rect = item.rcItem;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    DrawPushButtonFrame(dc, rect, (item.itemState & ODS_SELECTED) != 0, disabled);
    // The drop-down arrow at the right edge.
    const COLORREF mark = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    // Three rows of 5, 3 and 1 pixels form a triangle pointing down.
    const int ax = rect.right - 10, ay = rect.top + rect.Height() / 2 - 1;
    for (int i = 0; i < 3; ++i)
        for (int x = ax + i; x < ax + 5 - i; ++x)
            dc->SetPixel(x, ay + i, mark);
    int left = rect.left + 4;
    if (!m_image.isNull()) {
        DrawButtonPicture(dc, m_image, left - 1, rect.top + (rect.Height() - m_image.height()) / 2, disabled);
        // A picture 16 pixels wide moves the text start from 4 to 22 pixels from the left edge.
        left += m_image.width() + 2;
    }
    const std::string text = GetWindowText();
    if (text.empty())
        return;
    // Ending 12 pixels before the right edge keeps the text clear of the arrow, which starts at
    // 10.
    RECT textRect{left, rect.top, rect.right - 12, rect.bottom};
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(mark);
    DrawTextA(dc->GetSafeHdc(), text.c_str(), int(text.size()), &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}
