#pragma once
// CNumericEdit: an integer within a range, typed into an edit box that takes
// digits and the minus sign only, with optional spin arrows, a button that
// opens a slider popup under the mouse and a thin slider bar along the bottom
// edge. A typed number outside the range stays visible on a light-red
// background while the value is clamped. The control talks to its parent and
// its parts through nine registered messages (NumericEditMessages).
#include <cstdint>
#include <memory>

#include "platform/CButton.h"
#include "platform/CEdit.h"
#include "platform/CSpinButtonCtrl.h"
#include "platform/CWnd.h"

// Control styles (the low bits of the window style).
constexpr DWORD NES_SPIN = 0x1;     // spin arrows
constexpr DWORD NES_POPUP = 0x2;    // the slider popup's button
constexpr DWORD NES_BAR = 0x4;      // a 3-pixel slider bar along the bottom edge
constexpr DWORD NES_TRACKALL = 0x8; // every change of a slider drag reaches the parent

struct SNumericEditMessages
{
    UINT getPos, setPos, getRange, setRange, getReadOnly, setReadOnly, changed, popupStateChange, showPopup;
};
// The registered messages, registered on first use.
const SNumericEditMessages& NumericEditMessages();

class CNumericEdit;

// The inner edit box.
class CMyEdit : public CEdit
{
public:
    bool IsOutOfRange() const { return m_outOfRange != 0; }
    // Reflected EN_CHANGE: the text's number goes to the numeric edit.
    void OnTextChanged();

protected:
    bool TranslateEvent(QEvent* event) override;

private:
    int32_t m_outOfRange = 0;
};

// The popup button; never the default button.
class CMyButton : public CButton
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The slider popup: a bordered popup window under the mouse whose thumb
// follows the mouse until the button is released.
class CMyTrackPopup : public CWnd
{
public:
    static constexpr int32_t kThumbWidth = 6;
    static constexpr int32_t kWidth = 200;

    CMyTrackPopup(int32_t minimum, int32_t maximum, int32_t value, CNumericEdit* owner);
    // Creates the window at the screen point, the value under it; false
    // when the window cannot be made.
    bool Open(CPoint screen);
    int32_t GetValue() const { return m_value; }
    double GetScale() const { return m_scale; }
    // The pixel of a value and back (client x).
    int32_t ValueToX(int32_t value) const;

    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_minimum, m_maximum, m_value;
    CNumericEdit* m_owner;
    double m_scale = 0.0;
    // The client point of the opening press or of the last move.
    CPoint m_lastPoint;
};

class CNumericEdit : public CWnd
{
public:
    using CWnd::Create;
    static constexpr UINT kButtonId = 1, kEditId = 2, kSpinId = 3;
    // The popup button's picture (a triangle down).
    static constexpr UINT kPopupPicture = 374;

    CNumericEdit();
    ~CNumericEdit() override;

    // A child window with the style's parts; FALSE when it cannot be made.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent);

    void SetValue(int32_t value);
    void SetRange(int32_t minimum, int32_t maximum);
    int32_t GetValue() const { return m_value; }
    void GetRange(int32_t& minimum, int32_t& maximum) const
    {
        minimum = m_minimum;
        maximum = m_maximum;
    }
    bool IsReadOnly() const;

    CMyEdit& GetEdit() { return m_edit; }
    CSpinButtonCtrl& GetSpin() { return m_spin; }
    CMyButton& GetPopupButton() { return m_button; }
    CMyTrackPopup* GetPopup() const { return m_popup.get(); }
    CRect GetBarRect() const { return m_barRect; }
    bool IsDragging() const { return m_dragging != 0; }
    // Opens the slider popup at a screen point (the button's press does it
    // at the mouse).
    void ShowPopup(CPoint screen);

    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnSetFocus(CWnd* old);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    void WriteText(int32_t value);
    void TellParent();
    int32_t BarValue(int32_t x) const;
    void InvalidateBar();

    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_value = 0;
    int32_t m_barTracking = 0;
    CRect m_barRect;
    double m_scale = 0.0;
    int32_t m_dragging = 0;
    CMyButton m_button;
    CSpinButtonCtrl m_spin;
    CMyEdit m_edit;
    std::unique_ptr<CMyTrackPopup> m_popup;
    // A closed popup, deleted once its own message has returned.
    std::unique_ptr<CMyTrackPopup> m_closedPopup;
};

// Data exchange with a numeric edit of a dialog.
class CDataExchange;
void DDX_NumericEditValue(CDataExchange* pDX, int nIDC, int32_t& value);
