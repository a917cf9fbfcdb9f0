/*
 * Implements a number field made of a text edit, a spin control, a button that opens a slider
 * popup, and a thin bar, all showing one value. Typing, arrow keys, the spin, the bar and the
 * popup all lead to SetValue, which clamps the value, refreshes the parts and tells the parent.
 * The edit, the button and the popup reach the field through registered window messages, the same
 * ones other code can use. Changing the text can come back as a change notice, so gSettingValue is
 * held while the text is written. The pixel scale depends on both the range and the bar's width
 * and is recomputed when either changes.
 */
#include "ui/controls/CNumericEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/CDC.h"
#include "ui/controls/ControlPictures.h"
#include "ui/controls/DialogUtilities.h"
#include "platform/CDataExchange.h"
#include "platform/GDI.h"

namespace
{
// Guards SetValue against reentry, for all numeric edits together.
bool gSettingValue = false;

constexpr COLORREF kOutOfRangeColor = RGB(255, 128, 128);
constexpr int32_t kBarHeight = 3;
constexpr UINT kBmSetStyle = 0x00F4; // BM_SETSTYLE

// Null when the part has no parent or the parent is another kind of window.
CNumericEdit* OwnerOf(CWnd* part) { return dynamic_cast<CNumericEdit*>(part ? part->GetParent() : nullptr); }

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The filled part of a bar: whole pixels of (value - minimum) * scale.
int32_t FilledWidth(int32_t value, int32_t minimum, double scale)
{
    // Subtracting as doubles keeps a range wider than 32 bits from overflowing. The result is cut,
    // not rounded: 3 above the minimum at 9.5 pixels per unit fills 28 pixels, not 28.5.
    return static_cast<int32_t>((double(value) - double(minimum)) * scale);
}

// A bar from left to right: the first f pixels in the caption colour, the
// rest from left + f + 1 in the button face.
void PaintBar(HDC dc, const CRect& bar, int32_t f)
{
    FillSolid(dc, CRect(bar.left, bar.top, bar.left + f, bar.bottom), GetSysColor(COLOR_ACTIVECAPTION));
    FillSolid(dc, CRect(bar.left + f + 1, bar.top, bar.left + f + 1 + (bar.Width() - f), bar.bottom),
              GetSysColor(COLOR_BTNFACE));
}
} // namespace

const SNumericEditMessages& NumericEditMessages()
{
    // The numbers are assigned at run time and kept for all numeric edits. Equal strings yield
    // equal numbers, so changing one cuts off any sender that registers the old string itself.
    static const SNumericEditMessages messages = {
        RegisterWindowMessage("NEM_GETPOS-{C513E47E-D128-4513-8460-B6C944A49131}"),
        RegisterWindowMessage("NEM_SETPOS-{D3BF042E-8E1E-403f-8644-CCCB8FDBD80C}"),
        RegisterWindowMessage("NEM_GETRANGE-{5474EEB4-6BDC-4a5d-9CCE-7FC29F2BA06E}"),
        RegisterWindowMessage("NEM_SETRANGE-{D837739D-9588-4747-AB2C-12BBFEF57138}"),
        RegisterWindowMessage("NEM_GETREADONLY-{7399E120-E305-48e0-9CF3-755483B79F87}"),
        RegisterWindowMessage("NEM_SETREADONLY-{12B8313F-44D6-4680-A208-19B61186BEC9}"),
        RegisterWindowMessage("NEN_CHANGED-{CD9B6FDC-F420-4956-91B0-AB882EC15A89}"),
        RegisterWindowMessage("NEM_POPUPSTATECHANGE-{B32E120B-ED89-420a-A757-19A978AFC2A9}"),
        RegisterWindowMessage("NEM_SHOWPOPUP-{84252E3C-DBD7-4fb6-A56A-160A0D00816A}"),
    };
    return messages;
}

// ---- CMyEdit ----

bool CMyEdit::TranslateEvent(QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
        {
            // Up and Down step the owner's value, and the edit itself does not see them.
            if (CWnd* owner = GetParent())
                owner->SendMessage(WM_KEYDOWN, key->key() == Qt::Key_Up ? VK_UP : VK_DOWN, 1);
            return true;
        }
        // Digits and the minus sign pass; other characters beep and go.
        const QString text = key->text();
        // Keys without text, such as Left, and control characters below 0x20, such as Backspace,
        // go through to the edit. Pasted text is not filtered here but judged in OnTextChanged.
        if (text.size() == 1 && text[0].unicode() >= 0x20 && !text[0].isDigit() && text[0] != QLatin1Char('-'))
        {
            QApplication::beep();
            return true;
        }
    }
    return CEdit::TranslateEvent(event);
}

// Called by the owner when the edit reports a change. It colours the edit and hands the number on;
// while SetValue itself is writing the text, the setPos sent from here has no effect.
void CMyEdit::OnTextChanged()
{
    CNumericEdit* owner = OwnerOf(this);
    if (!owner)
        return;
    // Only a whole number is a value: a text that is none (empty, a lone
    // minus, pasted letters) shows as out of range and keeps the value.
    int64_t parsed = 0;
    const bool number = ParseDialogInteger(GetWindowText(), "%d", parsed);
    const int32_t value = int32_t(parsed);
    const SNumericEditMessages& m = NumericEditMessages();
    int32_t minimum = 0, maximum = 0;
    owner->SendMessage(m.getRange, WPARAM(&minimum), LPARAM(&maximum));
    const int32_t outOfRange = !number || value < minimum || value > maximum ? 1 : 0;
    if (outOfRange != m_outOfRange)
    {
        m_outOfRange = outOfRange;
        if (QWidget* w = GetSafeHwnd())
        {
            // Starting from the application's palette each time means that a return into the range
            // needs no saved colour.
            QPalette palette = QApplication::palette(w);
            if (outOfRange)
                palette.setColor(QPalette::Base, QColor(GetRValue(kOutOfRangeColor), GetGValue(kOutOfRangeColor),
                                                        GetBValue(kOutOfRangeColor)));
            w->setPalette(palette);
            w->update();
        }
    }
    // Sent even for a number out of range, since the owner clamps it: typing 150 in a range of 0
    // to 100 colours the edit, leaves 150 in the text and makes the value 100.
    if (number)
        owner->SendMessage(m.setPos, 0, LPARAM(value));
}

// ---- CMyButton ----

LRESULT CMyButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without this bit a style change cannot turn the button into the dialog's default button.
    if (message == kBmSetStyle)
        wParam &= ~WPARAM(BS_DEFPUSHBUTTON);
    if (message == WM_LBUTTONDOWN)
    {
        // The base handles the press first, then the popup opens, and the button is set pressed
        // last. It stays down while the popup is open; the owner releases it when the popup
        // reports its end.
        const LRESULT result = CButton::WindowProc(message, wParam, lParam);
        if (CWnd* owner = GetParent())
            owner->SendMessage(NumericEditMessages().showPopup, 0, 0);
        SetState(TRUE);
        return result;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// ---- CMyTrackPopup ----

BEGIN_MESSAGE_MAP(CMyTrackPopup, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMyTrackPopup::CMyTrackPopup(int32_t minimum, int32_t maximum, int32_t value, CNumericEdit* owner)
    : m_minimum(minimum), m_maximum(maximum), m_value(value), m_owner(owner)
{
}

bool CMyTrackPopup::Open(CPoint screen)
{
    const CRect rect(screen.x, screen.y, screen.x + kWidth, screen.y + GetSystemMetrics(SM_CYHSCROLL));
    if (!CreateEx(0, "", "", WS_POPUP | WS_BORDER, rect, m_owner, 0))
        return false;
    const CRect client = GetClientRect();
    // Sets m_scale now, because ValueToX needs it just below to place the popup.
    OnSize(0, client.Width(), client.Height());
    // The current value lies under the mouse.
    const int32_t shift = GetSystemMetrics(SM_CXDLGFRAME) + ValueToX(m_value);
    SetWindowPos(nullptr, screen.x - shift, screen.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Converted after the move, so it is the opening position in the popup's final client
    // coordinates. OnLButtonUp compares the release with it.
    m_lastPoint = screen;
    ScreenToClient(&m_lastPoint);
    if (m_owner)
        m_owner->SendMessage(NumericEditMessages().popupStateChange, 0, 0);
    // The button is already down when the popup opens, so the capture brings the rest of that
    // drag, and its release, to the popup.
    SetCapture();
    return true;
}

int32_t CMyTrackPopup::ValueToX(int32_t value) const
{
    // Gives the nearest pixel: 25 above the minimum at 1.5 pixels per unit is 37.5, so 38.
    return static_cast<int32_t>(std::lround((double(value) - double(m_minimum)) * m_scale));
}

void CMyTrackPopup::OnSize(UINT, int cx, int)
{
    // Pixels per unit. The thumb's width is taken off so that the thumb still fits at the maximum.
    // An empty range gives 0, which OnMouseMove takes as nothing to drag.
    m_scale = m_maximum > m_minimum ? double(cx - kThumbWidth) / (double(m_maximum) - double(m_minimum)) : 0.0;
}

void CMyTrackPopup::OnPaint()
{
    CPaintDC dc(this);
    HDC hdc = dc.GetSafeHdc();
    const CRect client = GetClientRect();
    const int32_t f = FilledWidth(m_value, m_minimum, m_scale);
    PaintBar(hdc, client, f);
    // Painted after the bar, the thumb also covers the one pixel column at f that PaintBar leaves
    // out.
    CRect thumb(client.left + f, client.top, client.left + f + kThumbWidth, client.bottom);
    FillSolid(hdc, thumb, GetSysColor(COLOR_BTNFACE));
    DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT);
}

void CMyTrackPopup::OnMouseMove(UINT, CPoint point)
{
    m_lastPoint = point;
    if (m_scale <= 0.0)
        return;
    // A mouse outside the popup still arrives through the capture; the clamp holds it at the
    // nearer end. At 1.5 pixels per unit, x = 37 gives 24 above the minimum, as the fraction is
    // cut.
    const int32_t x = std::clamp<int32_t>(point.x, 0, GetClientRect().Width() - kThumbWidth);
    m_value = static_cast<int32_t>(x / m_scale) + m_minimum;
    Invalidate(FALSE);
    if (m_owner)
        m_owner->SendMessage(NumericEditMessages().setPos, 0, LPARAM(m_value));
}

void CMyTrackPopup::OnLButtonUp(UINT flags, CPoint point)
{
    // The value is the one where the button is let go; a release where the
    // popup opened, without a move, keeps the value.
    if (point != m_lastPoint)
        OnMouseMove(flags, point);
    ReleaseCapture();
    if (m_owner)
        m_owner->SendMessage(NumericEditMessages().popupStateChange, 1, 0);
    // Must come after the notice, during which the owner moves this object to m_closedPopup
    // instead of deleting it, so the object is still there for this call.
    DestroyWindow();
}

// ---- CNumericEdit ----

BEGIN_MESSAGE_MAP(CNumericEdit, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_VSCROLL()
    ON_WM_SETFOCUS()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CNumericEdit::CNumericEdit() { NumericEditMessages(); }

CNumericEdit::~CNumericEdit() = default;

BOOL CNumericEdit::Create(DWORD style, const RECT& rect, CWnd* parent)
{
    if (!CreateEx(0, "", "", style | WS_CHILD, rect, parent, 0))
        return FALSE;
    if (parent)
        SetFont(parent->GetFont());
    return TRUE;
}

int CNumericEdit::OnCreate(LPCREATESTRUCT)
{
    // The parts are made with empty rectangles; Layout gives them their places when the field gets
    // its size.
    m_button.Create("", WS_CHILD | WS_VISIBLE, CRect(), this, kButtonId);
    SetControlPicture(&m_button, kPopupPicture);
    m_edit.Create(WS_CHILD | WS_VISIBLE, CRect(), this, kEditId);
    m_edit.SetWindowText("0");
    if (CWnd* parent = GetParent())
        m_edit.SetFont(parent->GetFont());
    m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, CRect(), this, kSpinId);
    // The range goes in before the position, which the spin control judges against it.
    m_spin.SetRange32(m_minimum, m_maximum);
    m_spin.SetPos(m_value);
    return 0;
}

void CNumericEdit::Layout()
{
    const CRect client = GetClientRect();
    const int cx = client.Width(), cy = client.Height();
    const int w = GetSystemMetrics(SM_CXHSCROLL);
    const DWORD style = GetStyle();
    // Space is handed out from the right: button, spin, then the edit with what is left. In a
    // client of 120 x 22 with arrows 17 wide and all parts on, the button takes 102 to 119, the
    // spin 85 to 102 and the edit 3 to 85; the bar runs from 0 to 85 in the lowest 3 pixels.
    int right = cx - 1;
    if (style & NES_POPUP)
    {
        m_button.MoveWindow(CRect(right - w, 1, right, cy - 1));
        right -= w;
    }
    else
        m_button.MoveWindow(CRect());
    if (style & NES_SPIN)
    {
        m_spin.MoveWindow(CRect(right - w, 1, right, cy - 1));
        right -= w;
    }
    else
        m_spin.MoveWindow(CRect());
    m_button.ShowWindow(style & NES_POPUP ? SW_SHOW : SW_HIDE);
    m_spin.ShowWindow(style & NES_SPIN ? SW_SHOW : SW_HIDE);
    m_edit.MoveWindow(CRect(3, 3, right, 3 + cy - ((style & NES_BAR) ? 9 : 5)));
    m_barRect = CRect(0, cy - kBarHeight, right, cy);
    // Needs the new m_barRect: 85 pixels over a range of 0 to 100 give 0.85 pixels per unit.
    m_scale = m_maximum > m_minimum ? double(m_barRect.Width()) / (double(m_maximum) - double(m_minimum)) : 0.0;
}

void CNumericEdit::OnSize(UINT, int, int)
{
    Layout();
}

void CNumericEdit::InvalidateBar()
{
    if (GetStyle() & NES_BAR)
        InvalidateRect(&m_barRect, FALSE);
}

void CNumericEdit::OnPaint()
{
    CPaintDC dc(this);
    HDC hdc = dc.GetSafeHdc();
    CRect client = GetClientRect();
    DrawEdge(hdc, &client, EDGE_RAISED, BF_RECT | BF_FLAT);
    CRect inside = client;
    inside.DeflateRect(1, 1);
    FillSolid(hdc, inside, GetSysColor(COLOR_WINDOW));
    if (!(GetStyle() & NES_BAR))
        return;
    // A line just above the bar sets it off from the edit.
    MoveToEx(hdc, m_barRect.left, m_barRect.top - 1, nullptr);
    LineTo(hdc, m_barRect.right + 1, m_barRect.top - 1);
    PaintBar(hdc, m_barRect, FilledWidth(m_value, m_minimum, m_scale));
}

void CNumericEdit::WriteText(int32_t value)
{
    // Callers hold gSettingValue, or the change of text would lead back into SetValue. The cursor
    // ends up behind the last digit, so typing can go on.
    m_edit.SetWindowText(std::to_string(value));
    const int end = static_cast<int>(m_edit.GetWindowText().size());
    m_edit.SetSel(end, end);
}

void CNumericEdit::TellParent()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(NumericEditMessages().changed, 0, LPARAM(m_value));
}

void CNumericEdit::SetValue(int32_t value)
{
    // An unchanged value does nothing, not even a notice. The guard is shared and still on while
    // the parent handles the notice sent below, so a value set from there on any numeric edit is
    // ignored.
    if (gSettingValue || value == m_value)
        return;
    gSettingValue = true;
    // The text keeps the number unclamped; the value is clamped.
    WriteText(value);
    m_value = std::clamp(value, m_minimum, m_maximum);
    m_spin.SetPos(m_value);
    InvalidateBar();
    // During a drag the parent hears of each step only with NES_TRACKALL; otherwise the end of the
    // drag sends one notice.
    if (!m_dragging || (GetStyle() & NES_TRACKALL))
        TellParent();
    gSettingValue = false;
}

void CNumericEdit::SetRange(int32_t minimum, int32_t maximum)
{
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    m_spin.SetRange32(minimum, maximum);
    // The parent is not told when a new range moves the value: 80 in a new range of 0 to 50
    // silently becomes 50. The inner max keeps the bounds in order, which std::clamp requires.
    m_value = std::clamp(m_value, m_minimum, std::max(m_minimum, m_maximum));
    m_spin.SetPos(m_value);
    // The former state is put back rather than cleared, because a parent may change the range
    // while SetValue still holds the guard.
    const bool guard = gSettingValue;
    gSettingValue = true;
    WriteText(m_value);
    gSettingValue = guard;
    m_scale = m_maximum > m_minimum ? double(m_barRect.Width()) / (double(m_maximum) - double(m_minimum)) : 0.0;
    InvalidateBar();
}

// The edit's own style is the only record of this state, so there is no second flag to keep in
// step.
bool CNumericEdit::IsReadOnly() const { return (m_edit.GetStyle() & ES_READONLY) != 0; }

int32_t CNumericEdit::BarValue(int32_t x) const
{
    if (m_scale <= 0.0)
        return m_minimum;
    // The bar starts at x = 0, so client positions serve directly. At 0.85 pixels per unit x = 40
    // gives 47 above the minimum, and positions beyond the ends count as the ends.
    return static_cast<int32_t>(std::clamp(x, 0, m_barRect.Width()) / m_scale) + m_minimum;
}

void CNumericEdit::OnLButtonDown(UINT, CPoint point)
{
    if ((GetStyle() & NES_BAR) && m_barRect.PtInRect(point))
    {
        // Set before m_dragging goes on, so the jump to the pressed place is told to the parent at
        // once.
        SetValue(BarValue(point.x));
        SetCapture();
        m_barTracking = 1;
        m_dragging = 1;
    }
}

void CNumericEdit::OnMouseMove(UINT, CPoint point)
{
    if (m_barTracking)
        SetValue(BarValue(point.x));
}

void CNumericEdit::OnLButtonUp(UINT, CPoint point)
{
    if (m_barTracking)
    {
        // The value is the one where the button is let go.
        SetValue(BarValue(point.x));
        ReleaseCapture();
        m_barTracking = 0;
        m_dragging = 0;
        // Sent after m_dragging is cleared and even if the release changed nothing, so each drag
        // on the bar ends with a notice of the final value.
        TellParent();
    }
}

// The spin has already moved itself; its new position is taken over.
void CNumericEdit::OnVScroll(UINT, UINT, CScrollBar*) { SetValue(m_spin.GetPos()); }

void CNumericEdit::OnSetFocus(CWnd*) { m_edit.SetFocus(); }

void CNumericEdit::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_UP)
    {
        // The step starts from the clamped value, not from the text: with 150 typed in a range of
        // 0 to 100, Down gives 99 and Up does nothing. The check also keeps the sum from
        // overflowing at the largest integer.
        if (m_value < m_maximum)
            SetValue(m_value + 1);
        return;
    }
    if (key == VK_DOWN)
    {
        if (m_value > m_minimum)
            SetValue(m_value - 1);
        return;
    }
}

void CNumericEdit::ShowPopup(CPoint screen)
{
    // The popup closed last time is freed only here, long after its own mouse handler has
    // returned.
    m_closedPopup.reset();
    auto popup = std::make_unique<CMyTrackPopup>(m_minimum, m_maximum, m_value, this);
    m_popup = std::move(popup);
    if (!m_popup->Open(screen))
        m_popup.reset();
}

LRESULT CNumericEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // These numbers are known only at run time, so they are compared one by one instead of in a
    // switch.
    const SNumericEditMessages& m = NumericEditMessages();
    if (message == m.getPos)
        return m_value;
    if (message == m.setPos)
    {
        SetValue(static_cast<int32_t>(lParam));
        return 0;
    }
    if (message == m.getRange)
    {
        // Either pointer may be null when the caller wants only one end of the range.
        if (auto* minimum = reinterpret_cast<int32_t*>(wParam))
            *minimum = m_minimum;
        if (auto* maximum = reinterpret_cast<int32_t*>(lParam))
            *maximum = m_maximum;
        return 0;
    }
    if (message == m.setRange)
    {
        SetRange(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        return 0;
    }
    if (message == m.getReadOnly)
        return IsReadOnly() ? 1 : 0;
    if (message == m.setReadOnly)
    {
        m_edit.SetReadOnly(wParam != 0 ? TRUE : FALSE);
        return 0;
    }
    if (message == m.showPopup)
    {
        const CRect button = m_button.GetWindowRect();
        CPoint mouse;
        GetCursorPos(&mouse);
        // Opens 4 pixels below the button at the mouse's x; Open then shifts the popup so that the
        // current value lies there.
        ShowPopup(CPoint(mouse.x, button.bottom + 4));
        return 0;
    }
    if (message == m.popupStateChange)
    {
        // 0 means the popup has opened, another value that it is closing. While it is open
        // m_dragging holds back the notices of SetValue, so TellParent has to report the final
        // value at the close.
        if (wParam == 0)
            m_dragging = 1;
        else
        {
            m_dragging = 0;
            m_button.SetState(FALSE);
            TellParent();
            m_edit.SetFocus();
            // The popup is still inside its OnLButtonUp and has yet to destroy its window, so it
            // is kept here and not deleted.
            m_closedPopup = std::move(m_popup);
        }
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE)
    {
        m_edit.OnTextChanged();
        return 0;
    }
    if (message == WM_STYLECHANGED)
    {
        // The style decides which parts are shown, so a changed style needs a new layout. The
        // message still goes on to the base.
        Layout();
        InvalidateBar();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void DDX_NumericEditValue(CDataExchange* pDX, int nIDC, int32_t& value)
{
    // Without a dialog or the control nothing happens, and value keeps what it had.
    CWnd* control = pDX && pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    if (!control)
        return;
    const SNumericEditMessages& m = NumericEditMessages();
    // Saving reads the clamped value, not the typed text. Loading goes through SetValue, so a
    // value that differs from the current one also sends the parent a change notice.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int32_t>(control->SendMessage(m.getPos, 0, 0));
    else
        control->SendMessage(m.setPos, 1, LPARAM(value));
}
