#pragma once
// Plays the role of the platform window: one QWidget per window, whose Qt
// events become window messages (WM_*), dispatched through the message map.
#include <map>
#include <memory>
#include <string>

#include <QImage>
#include <QRegion>
#include <QPointer>
#include <QWidget>

#include "platform/CCmdTarget.h"

class QScrollBar;
class QTimer;
class CFrameWnd;
class CScrollBar;
class CFont;

class CWnd : public CCmdTarget
{
public:
    CWnd();
    ~CWnd() override;

    QWidget* GetSafeHwnd() const { return m_hWnd.data(); }
    operator HWND() const { return m_hWnd.data(); }
    bool IsWindow() const { return !m_hWnd.isNull(); }
    // Binds a widget to this window object (the widget is owned: it goes
    // with DestroyWindow or the object).
    void Attach(QWidget* widget);
    QWidget* Detach();
    // The window object of a widget (or of its nearest ancestor that has one).
    static CWnd* FromHandle(QWidget* widget);
    // The window object bound to exactly this widget, or null.
    static CWnd* FromHandlePermanent(QWidget* widget);
    // Takes over an existing widget that has no window object yet (its
    // messages come to this object's map); false when it has one.
    BOOL SubclassWindow(HWND hWnd);
    // The same for a dialog's control by its id; a control made from a
    // dialog template is replaced: this object creates its own window with
    // the control's rectangle, id, text, style and state.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    // Called when the object takes over a window (SubclassDlgItem).
    virtual void PreSubclassWindow() {}

    // ---- Creation of child windows -------------------------------------------
    // Creates the window as a child of the parent's client area (a window
    // without parent becomes a top-level widget). PreCreateWindow sees the
    // creation data first (false stops), then WM_CREATE (-1 destroys the
    // window and fails) and WM_SIZE are sent. WS_VISIBLE shows the window;
    // WS_BORDER draws a 1-pixel frame and WS_EX_CLIENTEDGE a 2-pixel sunken
    // one around the client area; WS_HSCROLL/WS_VSCROLL give it scroll bars
    // when it draws its client area itself (HasWindowScrollBars).
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called last when the window is gone (after WM_DESTROY); a window object
    // that owns itself deletes itself here.
    virtual void PostNcDestroy();
    // The widget child windows are placed in and client coordinates count
    // from (the window's own widget; frames answer their content widget).
    virtual QWidget* GetClientWidget() const;

    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }
    // Changes style bits; WM_STYLECHANGED follows when they changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    int GetDlgCtrlID() const { return int(m_nID); }
    int SetDlgCtrlID(int nID);
    // The child window (any depth below the client widget, nearest first)
    // with the control id.
    CWnd* GetDlgItem(int nID) const;

    // ---- Messages --------------------------------------------------------------
    // SendMessage is a direct call; PostMessage queues it for the event loop
    // (dropped when the window is gone by then).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Sends the message to every child window below this one (all depths
    // when bDeep).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A command from a menu, toolbar or button: routed through OnCmdMsg.
    virtual bool OnCommand(UINT id);

    // Timers keyed by the caller's ids; each tick sends WM_TIMER. A tick is
    // news for the idle work (command states, panels) unless news is false:
    // a timer that only redraws, such as an animation, leaves them be.
    UINT SetTimer(UINT id, UINT elapse, bool news = true);
    bool KillTimer(UINT id);
    // How many of the window's timers run now.
    int RunningTimerCount() const;

    // ---- State and geometry -----------------------------------------------------
    // Answers whether the window was visible before.
    BOOL ShowWindow(int showCommand);
    bool IsWindowVisible() const;
    // Answers whether the window was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    bool IsWindowEnabled() const;
    virtual bool DestroyWindow();
    // A control's text (button, label, edit, editable combo box), else the
    // window title.
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // The font of the window's widget (null: the UI font).
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const { return m_font; }
    // Window rectangle in screen coordinates (frame included), client
    // rectangle from 0,0.
    CRect GetWindowRect() const;
    void GetWindowRect(LPRECT lpRect) const;
    CRect GetClientRect() const;
    void GetClientRect(LPRECT lpRect) const;
    // Child windows: parent client coordinates; top-level windows: screen.
    void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    // SWP_NOMOVE, SWP_NOSIZE, SWP_NOZORDER (else pWndInsertAfter: &wndTop or
    // &wndBottom style null = top), SWP_SHOWWINDOW, SWP_HIDEWINDOW.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    // Maps points from this window's client coordinates to pWndTo's (screen when null).
    void MapWindowPoints(CWnd* pWndTo, LPPOINT lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pWndTo, LPRECT lpRect) const;
    CWnd* GetParent() const;
    // The nearest frame window above this one (an MDI child before the main frame).
    CFrameWnd* GetParentFrame() const;
    CWnd* GetTopLevelParent() const;
    // Answers the window that had the focus.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void BringWindowToTop();
    // Whether pWnd lies below this window.
    BOOL IsChild(const CWnd* pWnd) const;

    // ---- Input ---------------------------------------------------------------
    // The window gets every mouse message until ReleaseCapture; the window
    // losing the capture gets WM_CAPTURECHANGED. Answers the previous one.
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // ---- Painting --------------------------------------------------------------
    // The retained back buffer: ARGB32, client size, kept between paints and
    // grown on resize with its content kept. Drawing outside a paint changes
    // it; a paint copies it to the screen.
    QImage& GetSurface();
    // The update rectangle of the paint being dispatched (client coordinates).
    CRect GetPaintRect() const { return m_paintRect; }
    // Whether the pending paint asked for the background to be erased.
    BOOL GetPaintErase() const { return m_paintErase ? TRUE : FALSE; }
    // Marks the whole client area (or lpRect) for painting.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    // The pending update rectangle; false when nothing is pending.
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    // Paints the pending update area now.
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Moves the surface pixels of lpRect (whole client when null) by dx, dy,
    // clipped to lpClipRect, and invalidates the uncovered strips. Child
    // windows move along when lpRect is null.
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);
    // Turns repainting off (false) and on again.
    void SetRedraw(BOOL bRedraw = TRUE);

    // ---- Scroll bars of the window (SB_HORZ, SB_VERT) -------------------------
    // Values are kept by Win32's rules: page clamped to [0, max - min + 1],
    // position to [min, max - max(page - 1, 0)]. A bar shows while the
    // range exceeds the page (or stays disabled with SIF_DISABLENOSCROLL);
    // showing or hiding one resizes the client area (WM_SIZE).
    BOOL SetScrollInfo(int nBar, LPCSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const;
    int GetScrollLimit(int nBar) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
    BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH);
    // Separate scroll-bar controls are not looked for: always null.
    virtual CScrollBar* GetScrollBarCtrl(int nBar) const;
    // The widget showing a window scroll bar (null while it has none).
    QScrollBar* GetScrollBarWidget(int nBar) const;
    // Whether WS_HSCROLL and WS_VSCROLL mean scroll bars around the client
    // area: only for a window that draws its client area itself. A control
    // whose widget scrolls by itself (combo box, list box, edit, tree) reads
    // them as its own: a combo box's drop-down list scrolls, for one.
    bool HasWindowScrollBars() const { return m_created && m_ownSurface; }

    // A Qt object that lives exactly as long as this window object: the
    // context of every connection that calls back into it.
    QObject* Context();

protected:
    // Translates the widget's Qt events into messages.
    virtual bool TranslateEvent(QEvent* event);
    // The widget Create makes for the window (a plain widget by default).
    virtual QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent);
    // Client-area origin inside the widget and the client size.
    QPoint ClientOrigin() const;
    QSize ClientSize() const;
    // Places the scroll bars and border after a resize or style change.
    void LayoutNonClient();
    // WM_SIZE with the client size, when it changed since the last one.
    void SendSizeMessage();

    QPointer<QWidget> m_hWnd;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    UINT m_nID = 0;
    // Made by Create/CreateEx (input, painting and borders are translated);
    // attached widgets only get the basic messages.
    bool m_created = false;

private:
    friend class CWndEventFilter;
    friend class WndInput;
    struct ScrollBarState;
    bool TranslateCreatedEvent(QEvent* event);
    void DestroyTree(bool self);
    void PaintEvent(QEvent* event);
    // Sends WM_PAINT for the pending update area; false when the window went.
    bool DispatchPaint(QRect* painted);
    ScrollBarState* Bar(int nBar) const;
    // The bar's style bit is set and its widget exists.
    bool ShowsScrollBar(int nBar) const;
    void ApplyScrollBar(int nBar);
    void UpdateScrollBarVisibility();

    std::map<UINT, QTimer*> m_timers;
    CFont* m_font = nullptr;
    QObject* m_filter = nullptr;
    QImage m_surface;
    CRect m_paintRect;
    bool m_paintErase = false;
    bool m_eraseRequested = false;
    std::unique_ptr<ScrollBarState> m_bars[3]; // SB_HORZ, SB_VERT, SB_CTL
    int m_sizeDepth = 0;
    QSize m_lastSize{-1, -1};
    WPARAM m_lastSizeType = 0;
    QRegion m_updateRegion;
    bool m_trackLeave = false;
    bool m_ownSurface = false;
};

// ---- Window functions on handles ---------------------------------------------
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetFocus();
HWND SetFocus(HWND hWnd);
int GetDlgCtrlID(HWND hWnd);
HWND GetDlgItem(HWND hWnd, int nID);
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// The window of the program under a screen point (the deepest one), or null.
HWND WindowFromPoint(POINT point);

// Mouse capture: the window that gets every mouse message.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
// WM_MOUSELEAVE (TME_LEAVE) when the pointer leaves the window.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);

// Pointer position in screen coordinates (the last mouse message's point
// while no display is attached).
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int x, int y);
// Key state as of the last input message: the high bit (negative) while
// down, the low bit for toggled keys. VK_SHIFT, VK_CONTROL, VK_MENU, the
// mouse buttons and keys seen pressed.
SHORT GetKeyState(int nVirtKey);
// The live state (the modifiers and buttons of the system).
SHORT GetAsyncKeyState(int vKey);
// The states of all keys as GetKeyState answers them (high bit down).
BOOL GetKeyboardState(BYTE* lpKeyState);
using HKL = void*;
HKL GetKeyboardLayout(DWORD idThread);
// The character a key gives under the key states: the text of the key press
// being delivered when it is that key, else the US layout (Ctrl gives the
// control characters). Answers 1 with the character, or 0.
int ToAsciiEx(UINT uVirtKey, UINT uScanCode, const BYTE* lpKeyState, WORD* lpChar, UINT uFlags, HKL dwhkl);
// Milliseconds of a steady clock, wrapping at 2^32.
DWORD GetTickCount();
// The virtual-key code of a Qt key (0 when it has none).
UINT VirtualKeyFromQtKey(int qtKey, bool keypad = false);

// Cursors: the standard ids (IDC_ARROW, ...) or one made from an image. The
// cursor set is shown over the window under the pointer (or the capture
// window) until the next WM_SETCURSOR changes it.
HCURSOR LoadCursor(HINSTANCE hInstance, UINT nIDCursor);
HCURSOR CreateImageCursor(const QImage& image, int xHotSpot, int yHotSpot);
// A shared cursor of a picture, kept under its id for the program's life
// (the first call's picture counts); GetCursorId answers the id.
HCURSOR LoadImageCursor(UINT id, const QImage& image, int xHotSpot, int yHotSpot);
BOOL DestroyCursor(HCURSOR hCursor);
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// The standard id of a cursor (0 for an image cursor or none).
UINT GetCursorId(HCURSOR hCursor);

// Message numbers made at run time: the same name answers the same number
// (0xC000 to 0xFFFF).
UINT RegisterWindowMessage(LPCSTR lpString);
