#pragma once
// Owner-drawn buttons of the control kit: the button window base they share
// and the image push button that stays down while checked.
#include <QImage>

#include "platform/CDC.h"
#include "platform/CWnd.h"
#include "platform/GDI.h"

// What a button's DrawItem paints with.
struct SButtonDrawItem
{
    CDC* pDC = nullptr;
    CRect rcItem;
    UINT itemState = 0;
};

// Plays the platform push button for buttons that draw themselves: a child
// window that paints through DrawItem and tells its parent of clicks with
// WM_COMMAND (the control id, BN_CLICKED) and its window.
class COwnerDrawButton : public CWnd
{
public:
    static constexpr DWORD BS_PUSHBUTTON = 0x0;
    static constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
    static constexpr DWORD BS_CHECKBOX = 0x2;
    static constexpr DWORD BS_AUTOCHECKBOX = 0x3;
    static constexpr DWORD BS_OWNERDRAW = 0xB;
    static constexpr DWORD BS_TYPEMASK = 0xF;
    static constexpr UINT BM_GETCHECK = 0x00F0;
    static constexpr UINT BM_SETCHECK = 0x00F1;
    static constexpr UINT BN_CLICKED = 0;
    static constexpr UINT ODS_SELECTED = 0x0001;
    static constexpr UINT ODS_DISABLED = 0x0004;
    static constexpr UINT ODS_FOCUS = 0x0010;

    using CWnd::Create;
    // Creates the button as a child window, then lets the class adjust it.
    virtual BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Called once the window exists.
    void PreSubclassWindow() override {}
    // Binds the button to a dialog's control: the button takes the control's
    // place (rectangle, id, text, state; a check box gives BS_AUTOCHECKBOX)
    // and the control is hidden.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    virtual void DrawItem(SButtonDrawItem& item);

    // The pushed look of the platform button (ODS_SELECTED while drawing).
    bool GetPushedState() const { return m_pushedState; }
    void SetPushedState(bool pushed);
    // WM_COMMAND with the control id and BN_CLICKED to the parent.
    void NotifyClicked();
    // Paints at once.
    void RepaintNow();

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnEnable(BOOL enabled);
    UINT ItemState() const;

    bool m_pushedState = false;

    DECLARE_MESSAGE_MAP()
};

// An image push button that stays down while checked; flat it draws as a
// toolbar button.
class CCheckButton : public COwnerDrawButton
{
public:
    CCheckButton() = default;
    ~CCheckButton() override = default;

    int GetCheck() const { return m_checked; }
    void SetCheck(int check);
    // Loads the picture from the program's resources; its transparent
    // pixels and light grey (0xC0C0C0) show the button. A second call
    // replaces the first picture.
    BOOL SetBitmap(UINT nIDResource);
    // The same with the bitmap already loaded.
    void SetBitmapImage(const QImage& image);
    bool HasImage() const { return !m_image.isNull(); }

    void PreSubclassWindow() override;
    void DrawItem(SButtonDrawItem& item) override;

    int32_t m_pressed = 0;
    int32_t m_hot = 0;
    int32_t m_checked = 0;
    int32_t m_autoToggle = 0;
    int32_t m_flat = 0;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);

    // The first image of the list (ARGB; masked pixels transparent).
    QImage m_image;

    DECLARE_MESSAGE_MAP()
};

// The classic push-button frame with face: raised, or sunken when pushed.
void DrawPushButtonFrame(CDC* pDC, CRect rect, bool pushed, bool disabled);
// A button's picture with its top-left corner at (x0, y0): its opaque
// pixels, faded half way to light grey for a disabled button.
void DrawButtonPicture(CDC* pDC, const QImage& picture, int x0, int y0, bool faded);
