#pragma once
// Plays the role of the platform window: one QWidget per window, whose Qt
// events become the design's messages, dispatched through the message map.
#include <map>
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/CCmdTarget.h"

class QTimer;

class CWnd : public CCmdTarget
{
public:
    CWnd();
    ~CWnd() override;

    QWidget* GetSafeHwnd() const { return m_hWnd.data(); }
    bool IsWindow() const { return !m_hWnd.isNull(); }
    // Binds a widget to this window object (the widget is owned: it goes
    // with DestroyWindow or the object).
    void Attach(QWidget* widget);
    QWidget* Detach();
    // The window object of a widget (or of its nearest ancestor that has one).
    static CWnd* FromHandle(QWidget* widget);

    // SendMessage is a direct call; PostMessage queues it for the event loop
    // (dropped when the window is gone by then).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A command from a menu, toolbar or button: routed through OnCmdMsg.
    virtual bool OnCommand(UINT id);

    // Timers keyed by the design's ids; each tick sends WM_TIMER.
    UINT SetTimer(UINT id, UINT elapse);
    bool KillTimer(UINT id);

    void ShowWindow(int showCommand);
    bool IsWindowVisible() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    virtual bool DestroyWindow();
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // Window rectangle in screen coordinates (frame included), client
    // rectangle from 0,0.
    CRect GetWindowRect() const;
    CRect GetClientRect() const;
    void MoveWindow(const CRect& rect);
    CWnd* GetParent() const;
    void SetFocus();
    void BringWindowToTop();
    void Invalidate();

    // A Qt object that lives exactly as long as this window object: the
    // context of every connection that calls back into it.
    QObject* Context();

protected:
    // Translates the widget's Qt events into messages.
    virtual bool TranslateEvent(QEvent* event);

    QPointer<QWidget> m_hWnd;

private:
    friend class CWndEventFilter;
    std::map<UINT, QTimer*> m_timers;
    QObject* m_filter = nullptr;
};
