#pragma once
// Plays the role of the frame windows: the MDI main frame (QMainWindow with a
// QMdiArea), its MDI children (QMdiSubWindow) and the small tool frames
// (a tool window). Menus and toolbars carry command ids on QActions; update
// handlers run before menus show and at idle time (IdleWork).
#include <map>
#include <vector>

#include <QIcon>
#include <QRect>
#include <QSize>

#include "platform/CWnd.h"

class QAction;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QLabel;
class CMDIChildWnd;

// A menu as data: level 0 entries are the menu bar's popups, deeper levels
// their items; id 0 with a text is a sub-popup, id 0 without text a separator.
struct MENUITEMDEF
{
    int8_t level;
    UINT id;
    const char* text;
};

// Applies an update handler's answer to a QAction.
class CActionCmdUI : public CCmdUI
{
public:
    explicit CActionCmdUI(QAction* action, UINT id) : CCmdUI(id), mAction(action) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const std::string& text) override;

private:
    QAction* mAction;
};

class CFrameWnd : public CWnd
{
public:
    // Runs the update handlers of every command action of the frame: an
    // action without update handler is enabled exactly when a command
    // handler exists along the routing chain.
    void UpdateCmdUI();
    QAction* FindAction(UINT id) const;
    // Builds a QMenu tree from menu data (the popups of level 0).
    std::vector<QMenu*> BuildMenus(const MENUITEMDEF* items, QWidget* parent);
    // Command images (drawn by the application).
    static void SetCommandIconProvider(QIcon (*provider)(UINT id));
    // Forgets the frame's actions (they go with the window).
    bool DestroyWindow() override;

protected:
    QAction* MakeAction(UINT id, const QString& text, QObject* parent);
    void UpdateAction(QAction* action);

    std::multimap<UINT, QAction*> m_actions;
};

class CMDIFrameWnd : public CFrameWnd
{
public:
    using CWnd::Create;
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // Creates the main window; WM_CREATE goes to the message map then
    // (an answer of -1 fails the creation and destroys the window).
    bool Create(const std::string& title);
    QMainWindow* MainWindow() const;
    QMdiArea* MDIClient() const { return m_mdiArea; }
    CMDIChildWnd* MDIGetActive() const;
    std::vector<CMDIChildWnd*> MDIChildren() const;
    // Whether the focus may go back to the widget without taking the
    // activation from the active child: false for a widget inside another
    // child, which the focus would make the active one.
    bool KeepsActiveChild(const QWidget* widget) const;

    bool LoadMenuBar(const MENUITEMDEF* items);
    QToolBar* CreateToolBar(UINT id, const std::string& name, const UINT* ids, int count, int area);
    QToolBar* GetToolBar(UINT id) const;
    std::vector<QToolBar*> ToolBars() const;
    // Status bar panes: the message pane plus one per indicator id, sized by
    // the width of the given texts.
    void SetIndicators(const std::vector<std::pair<UINT, std::string>>& panes);
    std::vector<UINT> GetIndicators() const;
    void SetMessageText(const std::string& text);
    QStatusBar* StatusBar() const;
    void SetStatusBarId(UINT id) { m_statusBarId = id; }

    // Shows or hides a bar by its id (status bar or toolbar); false when none.
    bool ShowControlBar(UINT id, bool show);
    bool IsControlBarVisible(UINT id) const;

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    bool DestroyWindow() override;
    // Called when the active MDI child changes (after the children got
    // WM_MDIACTIVATE); null when none is active.
    virtual void OnMDIActivate(CMDIChildWnd* child);
    // Child windows of the main frame go into the MDI area.
    QWidget* GetClientWidget() const override;

protected:
    bool TranslateEvent(QEvent* event) override;
    // WM_MDIACTIVATE to the child losing and the child gaining activation.
    void NotifyMDIActivation(CMDIChildWnd* child);

    QMdiArea* m_mdiArea = nullptr;
    std::map<UINT, QToolBar*> m_toolbars;
    UINT m_statusBarId = 0;
    std::vector<std::pair<UINT, QLabel*>> m_panes;
    QLabel* m_messagePane = nullptr;
    QPointer<QWidget> m_activeChild;
};

class CMDIChildWnd : public CFrameWnd
{
public:
    using CWnd::Create;
    CMDIChildWnd();
    ~CMDIChildWnd() override;
    // Creates the child inside the main frame's MDI area around content
    // (a plain widget when null). PreCreateWindow sees the creation data
    // first (false stops), WM_CREATE follows (-1 fails; child windows made
    // in OnCreate go into the content widget), then WM_SIZE with the
    // content's size. Without WS_MAXIMIZEBOX the child has no maximise
    // button; WS_MAXIMIZE (or a maximised active child) shows it maximised.
    bool Create(CMDIFrameWnd* parent, const std::string& title, QWidget* content = nullptr,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW);
    QMdiSubWindow* SubWindow() const;
    QWidget* Content() const { return m_content.data(); }
    // Where a new child opens in an area of the given size when nothing is
    // stored: staggered by the number of children already there.
    static QRect DefaultChildRect(const QSize& area, int siblings, int border, int caption);
    CMDIFrameWnd* GetMDIFrame() const { return m_frame; }
    bool DestroyWindow() override;
    // The content widget: child windows and client coordinates.
    QWidget* GetClientWidget() const override;
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();

protected:
    bool TranslateEvent(QEvent* event) override;
    CMDIFrameWnd* m_frame = nullptr;
    QPointer<QWidget> m_content;
};

// A small tool window that floats over the main frame.
class CMiniFrameWnd : public CFrameWnd
{
public:
    using CWnd::Create;
    bool Create(const std::string& caption, uint32_t style, const CRect& rect, CWnd* parent);

protected:
    bool TranslateEvent(QEvent* event) override;
};
