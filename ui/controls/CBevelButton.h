#pragma once
// A menu button whose drop-down menu of commands (the zoom presets of a
// view's bottom panel, for example) its panel fills at run time.
#include <string>
#include <vector>

#include <QImage>

#include "core/LBroadcaster.h"
#include "core/LListener.h"
#include "ui/controls/CCheckButton.h"

// One entry of the drop-down menu.
struct SBevelMenuItem
{
    UINT flags = 0;
    UINT id = 0;
    std::string text;
};

class CBevelButton : public COwnerDrawButton, public LListener, public LBroadcaster
{
public:
    static constexpr UINT MF_STRING = 0x0000;
    static constexpr UINT MF_GRAYED = 0x0001;
    static constexpr UINT MF_CHECKED = 0x0008;
    static constexpr UINT MF_SEPARATOR = 0x0800;
    static constexpr UINT TPM_VCENTERALIGN = 0x0010;

    CBevelButton() = default;
    ~CBevelButton() override = default;

    // Takes the first popup of the menu resource (an empty menu for an id of
    // 0 or less); nothing when the button has a menu already. Answers 1.
    int32_t LoadDropDownMenu(int32_t menuId);
    void ClearMenu();
    BOOL AppendMenuA(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
    int GetMenuItemCount() const { return int(m_dropDownMenu.size()); }
    const std::vector<SBevelMenuItem>& GetMenuItems() const { return m_dropDownMenu; }
    bool HasMenu() const { return m_hasMenu; }

    // Item indexes skip the hidden positions.
    void SetCurrentMenuItem(int32_t index);
    int32_t GetCurrentMenuItem() const { return m_currentItem; }
    void GetMenuItemText(int32_t index, std::string& text) const;
    void GetCurrentMenuItemText(std::string& text) const;
    // The menu position of an item index.
    int32_t PositionOfIndex(int32_t index) const;

    void ListenToMessage(int32_t message, void* parameter) override;
    void DrawItem(SButtonDrawItem& item) override;
    // A picture shown at the left, before the text (none: a null image).
    void SetImage(const QImage& image);

    // Shows the menu with its left edge at x and its vertical centre at y
    // (screen) and answers the chosen command (0 for none).
    virtual UINT TrackDropDownMenu(int x, int y);

    std::vector<DWORD> m_hiddenPositions;
    int32_t m_currentItem = 0;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    // The button was clicked: the menu drops down, the parent gets the choice.
    void OnClicked();

    std::vector<SBevelMenuItem> m_dropDownMenu;
    bool m_hasMenu = false;
    bool m_menuLoaded = false;
    bool m_pressed = false;
    QImage m_image;

    DECLARE_MESSAGE_MAP()
};
