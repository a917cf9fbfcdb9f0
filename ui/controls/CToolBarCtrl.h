#pragma once
// Plays the role of the common-control toolbar: a row of buttons, each with a
// command id, an image, a state (enabled, checked) and a style (button or
// separator), kept by the control and answered through the TB_ messages. A
// pressed button sends its command to the parent window.
#include <cstdint>
#include <vector>

#include <QImage>

#include "platform/CWnd.h"

// Button states.
constexpr uint8_t TBSTATE_CHECKED = 0x01;
constexpr uint8_t TBSTATE_PRESSED = 0x02;
constexpr uint8_t TBSTATE_ENABLED = 0x04;
constexpr uint8_t TBSTATE_HIDDEN = 0x08;

// Button styles; TBSTYLE_FLAT and TBSTYLE_TOOLTIPS are window styles.
constexpr uint8_t TBSTYLE_BUTTON = 0x00;
constexpr uint8_t TBSTYLE_SEP = 0x01;
constexpr uint8_t TBSTYLE_CHECK = 0x02;
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_FLAT = 0x0800;

// Toolbar messages.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
constexpr UINT TB_ADDBITMAP = WM_USER + 19;
constexpr UINT TB_ADDBUTTONS = WM_USER + 20;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;

struct TBBUTTON
{
    int iBitmap;
    int idCommand;
    uint8_t fsState;
    uint8_t fsStyle;
    DWORD_PTR dwData;
    INT_PTR iString;
};
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;

struct TBADDBITMAP
{
    HINSTANCE hInst;
    UINT_PTR nID; // a bitmap resource id
};

// Bitmap resources of toolbars, by id (the images side by side).
void RegisterToolBarBitmap(UINT id, const QImage& image);
const QImage* FindToolBarBitmap(UINT id);

class CToolBarCtrl : public CWnd
{
public:
    using CWnd::Create;
    CToolBarCtrl() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL EnableButton(int id, BOOL enable = TRUE);
    BOOL CheckButton(int id, BOOL check = TRUE);
    BOOL IsButtonEnabled(int id) const;
    BOOL IsButtonChecked(int id) const;
    int GetState(int id) const;
    // Adds n images cut from a bitmap resource; answers the first image's index or -1.
    int AddBitmap(int nNumButtons, UINT nBitmapID);
    BOOL AddButtons(int nNumButtons, LPCTBBUTTON buttons);
    BOOL DeleteButton(int index);
    BOOL GetButton(int index, LPTBBUTTON button) const;
    int GetButtonCount() const;
    int CommandToIndex(UINT id) const;
    BOOL SetBitmapSize(SIZE size);
    BOOL SetButtonSize(SIZE size);
    CSize GetButtonSize() const;
    CSize GetBitmapSize() const { return m_bitmapSize; }
    // Separator width in pixels (iBitmap of a separator; 0 gives the default).
    int GetSeparatorWidth(int index) const;
    int GetImageCount() const { return int(m_images.size()); }
    const QImage& GetImage(int index) const { return m_images.at(size_t(index)); }

    // The toolbar's standard behaviour of the TB_ messages.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;

private:
    int IndexOf(int id) const;
    // Rebuilds the widget's buttons from the records.
    void Refresh();

    std::vector<TBBUTTON> m_buttons;
    std::vector<QImage> m_images;
    CSize m_bitmapSize{16, 15};
    CSize m_buttonSize{23, 22};
};
