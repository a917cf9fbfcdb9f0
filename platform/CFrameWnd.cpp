#include "platform/CFrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "platform/CWinApp.h"
#include "platform/IdleWork.h"

namespace {
QIcon (*gIconProvider)(UINT) = nullptr;

// The commands that arrange the document windows: their popup is the window menu.
constexpr UINT kFirstWindowCommand = 0xE130;
constexpr UINT kLastWindowCommand = 0xE13F;
// The window menu lists this many children at most ("Windows..." lists all).
constexpr int kWindowMenuChildren = 9;
// Marks the window menu's entries of children (they carry no command id,
// so the customisation lists do not take them for commands).
constexpr const char* kChildEntry = "pmChildEntry";

bool IsWindowMenu(const QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        const UINT id = a->data().toUInt();
        if (id >= kFirstWindowCommand && id <= kLastWindowCommand)
            return true;
    }
    return false;
}

// Below the window menu's own items: a separator and "&1 title" and on for
// the open children in the order they were made, the active one checked;
// choosing one shows it (from minimised) and makes it the active one.
void ListChildrenInWindowMenu(QMenu* menu, QMdiArea* area)
{
    for (QAction* a : menu->actions())
        if (a->property(kChildEntry).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    if (!area)
        return;
    const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    menu->addSeparator()->setProperty(kChildEntry, true);
    QMdiSubWindow* current = area->currentSubWindow();
    for (int i = 0; i < subs.size() && i < kWindowMenuChildren; ++i) {
        QString title = subs[i]->windowTitle();
        title.replace('&', "&&");
        auto* a = new QAction(QString("&%1 %2").arg(i + 1).arg(title), menu);
        a->setProperty(kChildEntry, true);
        a->setCheckable(true);
        a->setChecked(subs[i] == current);
        QObject::connect(a, &QAction::triggered, area, [area, target = QPointer<QMdiSubWindow>(subs[i])]() {
            if (!target || !area->subWindowList().contains(target.data()))
                return;
            if (target->isMinimized())
                target->showNormal();
            area->setActiveSubWindow(target);
        });
        menu->addAction(a);
    }
}

// The frame becomes active again: its active child keeps the activation, as
// in Windows' MDI. Qt would give the focus, and with it the activation, to
// whichever child the frame's focus went to meanwhile: the next one in the
// focus chain when the children were disabled for a long operation under a
// modal dialog, or the first one when the focus went altogether. A focus
// the user put outside the children (a bar's field) stays.
void FocusActiveChild(QMdiArea* area, QWidget* frame)
{
    QMdiSubWindow* current = area->currentSubWindow();
    if (!current || !frame || !current->isVisible() || !current->isEnabled())
        return;
    QWidget* focus = frame->focusWidget();
    if (focus && (focus == current || current->isAncestorOf(focus) || !area->isAncestorOf(focus)))
        return;
    QWidget* last = current->focusWidget();
    if (last && last != current && current->isAncestorOf(last) && last->isEnabled() && last->isVisible())
        last->setFocus(Qt::ActiveWindowFocusReason);
    else
        current->setFocus(Qt::ActiveWindowFocusReason);
}

// The content of a child frame: its preferred size is the child's default
// size, so that Cascade and Restore give a usable window, never a title bar.
class ChildContent : public QWidget
{
public:
    QSize m_defaultSize;
    QSize sizeHint() const override { return m_defaultSize.isValid() ? m_defaultSize : QWidget::sizeHint(); }
};

// The frame decoration around a child's content: side border and caption.
void ChildDecoration(const QWidget* sub, int& border, int& caption)
{
    QStyle* style = sub->style();
    border = std::max(0, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub));
    caption = std::max(0, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
}

// An open menu keeps its plain letters for its own mnemonics: a window's
// one-letter shortcuts (the tool keys of a glyph window) would take them.
class FrameMenu : public QMenu
{
public:
    FrameMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(e);
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (plain && !key->text().isEmpty() && key->text().at(0).isLetterOrNumber()) {
                e->accept();
                return true;
            }
        }
        return QMenu::event(e);
    }
};

QString MenuText(const char* text)
{
    // "&Open...\tCtrl+O": the part after the tab is the shortcut.
    return QString::fromUtf8(text);
}
} // namespace

void CActionCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    mAction->setEnabled(on);
}

void CActionCmdUI::SetCheck(int check)
{
    CCmdUI::SetCheck(check);
    // As a menu item: a mark when checked, nothing at all when not (a
    // checkable action would show an empty box).
    mAction->setCheckable(check != 0);
    mAction->setChecked(check != 0);
}

void CActionCmdUI::SetText(const std::string& text)
{
    CCmdUI::SetText(text);
    mAction->setText(QString::fromStdString(text));
}

void CFrameWnd::SetCommandIconProvider(QIcon (*provider)(UINT id)) { gIconProvider = provider; }

QAction* CFrameWnd::MakeAction(UINT id, const QString& text, QObject* parent)
{
    QString label = text;
    QString shortcut;
    int tab = text.indexOf('\t');
    if (tab >= 0) {
        label = text.left(tab);
        shortcut = text.mid(tab + 1);
    }
    auto* action = new QAction(label, parent);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    action->setData(id);
    if (gIconProvider) {
        QIcon icon = gIconProvider(id);
        if (!icon.isNull())
            action->setIcon(icon);
    }
    QObject::connect(action, &QAction::triggered, Context(), [this, id]() {
        OnCommand(id);
    });
    m_actions.emplace(id, action);
    return action;
}

QAction* CFrameWnd::FindAction(UINT id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CFrameWnd::UpdateAction(QAction* action)
{
    UINT id = action->data().toUInt();
    CActionCmdUI ui(action, id);
    if (!OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui))
        action->setEnabled(OnCmdMsg(id, CN_PROBE, nullptr));
}

void CFrameWnd::UpdateCmdUI()
{
    for (auto& [id, action] : m_actions)
        UpdateAction(action);
}

std::vector<QMenu*> CFrameWnd::BuildMenus(const MENUITEMDEF* items, QWidget* parent)
{
    std::vector<QMenu*> tops;
    std::vector<QMenu*> stack;
    for (const MENUITEMDEF* it = items; it->level >= 0; ++it) {
        size_t level = size_t(it->level);
        if (stack.size() > level)
            stack.resize(level);
        if (level == 0) {
            auto* menu = new FrameMenu(MenuText(it->text), parent);
            tops.push_back(menu);
            stack.push_back(menu);
            QObject::connect(menu, &QMenu::aboutToShow, Context(), [this]() { UpdateCmdUI(); });
            continue;
        }
        if (stack.size() < level)
            continue; // malformed data: an item without its popup
        QMenu* owner = stack[level - 1];
        if (it->id == 0 && !it->text) {
            owner->addSeparator();
        } else if (it->id == 0) {
            QMenu* sub = new FrameMenu(MenuText(it->text), owner);
            owner->addMenu(sub);
            QObject::connect(sub, &QMenu::aboutToShow, Context(), [this]() { UpdateCmdUI(); });
            stack.push_back(sub);
        } else {
            owner->addAction(MakeAction(it->id, MenuText(it->text), owner));
        }
    }
    return tops;
}

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

bool CFrameWnd::DestroyWindow()
{
    m_actions.clear();
    return CWnd::DestroyWindow();
}

bool CMDIFrameWnd::DestroyWindow()
{
    if (m_mdiArea)
        QObject::disconnect(m_mdiArea, nullptr, Context(), nullptr);
    m_mdiArea = nullptr;
    m_toolbars.clear();
    m_panes.clear();
    m_messagePane = nullptr;
    return CFrameWnd::DestroyWindow();
}

QMainWindow* CMDIFrameWnd::MainWindow() const { return qobject_cast<QMainWindow*>(m_hWnd.data()); }

bool CMDIFrameWnd::Create(const std::string& title)
{
    auto* window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QString::fromStdString(title));
    m_mdiArea = new QMdiArea(window);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // When the active child closes, the child active before it takes over
    // (not the first one made).
    m_mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    window->setCentralWidget(m_mdiArea);
    Attach(window);
    QObject::connect(m_mdiArea, &QMdiArea::subWindowActivated, Context(), [this](QMdiSubWindow* sub) {
        CMDIChildWnd* child = sub ? dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(sub)) : nullptr;
        NotifyMDIActivation(child);
        OnMDIActivate(child);
    });
    if (SendMessage(WM_CREATE, 0, 0) == -1) {
        Detach();
        delete window;
        m_mdiArea = nullptr;
        return false;
    }
    // The bars and the windows inside the frame take their states once the
    // program has handled input or a message, when it is about to wait.
    IdleWork::Add(Context(), [this]() {
        if (!m_hWnd)
            return;
        UpdateCmdUI();
        SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    });
    return true;
}

void CMDIFrameWnd::OnMDIActivate(CMDIChildWnd*) {}

QWidget* CMDIFrameWnd::GetClientWidget() const { return m_mdiArea ? static_cast<QWidget*>(m_mdiArea) : m_hWnd.data(); }

void CMDIFrameWnd::NotifyMDIActivation(CMDIChildWnd* child)
{
    QWidget* now = child ? child->GetSafeHwnd() : nullptr;
    QWidget* before = m_activeChild.data();
    CMDIChildWnd* old = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(before));
    if (!now && old && old->IsWindowVisible())
        return; // the area lost the focus only: the child stays the active one
    if (now == before)
        return;
    m_activeChild = now;
    const WPARAM wParam = WPARAM(old ? before : nullptr);
    const LPARAM lParam = LPARAM(now);
    QPointer<QWidget> guard(now);
    if (old)
        old->SendMessage(WM_MDIACTIVATE, wParam, lParam);
    if (child && guard && CWnd::FromHandlePermanent(now) == child)
        child->SendMessage(WM_MDIACTIVATE, wParam, lParam);
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    if (!m_mdiArea)
        return nullptr;
    // The current child stays the active one while the program's window is
    // not the focused one (a menu or a panel has the focus, or no window
    // manager activates windows).
    QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
    return sub ? dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(sub)) : nullptr;
}

bool CMDIFrameWnd::KeepsActiveChild(const QWidget* widget) const
{
    if (!widget || !m_mdiArea)
        return true;
    CMDIChildWnd* active = MDIGetActive();
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(w); sub && sub->mdiArea() == m_mdiArea)
            return !active || active->SubWindow() == sub;
    return true;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::MDIChildren() const
{
    std::vector<CMDIChildWnd*> out;
    if (!m_mdiArea)
        return out;
    CMDIChildWnd* active = MDIGetActive();
    if (active)
        out.push_back(active);
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::StackingOrder)) {
        auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(sub));
        if (child && child != active)
            out.push_back(child);
    }
    return out;
}

bool CMDIFrameWnd::LoadMenuBar(const MENUITEMDEF* items)
{
    QMainWindow* window = MainWindow();
    if (!window)
        return false;
    QMenuBar* bar = window->menuBar();
    bool windowMenu = false;
    for (QMenu* menu : BuildMenus(items, bar)) {
        bar->addMenu(menu);
        // The first popup with a window-arranging command lists the children.
        if (!windowMenu && IsWindowMenu(menu)) {
            windowMenu = true;
            QObject::connect(menu, &QMenu::aboutToShow, Context(),
                             [this, menu]() { ListChildrenInWindowMenu(menu, m_mdiArea); });
        }
    }
    return true;
}

QToolBar* CMDIFrameWnd::CreateToolBar(UINT id, const std::string& name, const UINT* ids, int count, int area)
{
    QMainWindow* window = MainWindow();
    if (!window)
        return nullptr;
    auto* bar = new QToolBar(QString::fromStdString(name), window);
    bar->setObjectName(QString::fromStdString(name));
    bar->setIconSize(QSize(16, 16));
    for (int i = 0; i < count; ++i) {
        if (ids[i] == 0) {
            bar->addSeparator();
        } else {
            QAction* a = MakeAction(ids[i], QString(), bar);
            if (QAction* menuAction = FindAction(ids[i]); menuAction && menuAction != a) {
                QString t = menuAction->text();
                a->setText(t);
                a->setToolTip(t.remove('&'));
            }
            bar->addAction(a);
        }
    }
    window->addToolBar(Qt::ToolBarArea(area), bar);
    bar->setVisible(true);
    m_toolbars[id] = bar;
    return bar;
}

QToolBar* CMDIFrameWnd::GetToolBar(UINT id) const
{
    auto it = m_toolbars.find(id);
    return it == m_toolbars.end() ? nullptr : it->second;
}

std::vector<QToolBar*> CMDIFrameWnd::ToolBars() const
{
    std::vector<QToolBar*> out;
    for (auto& [id, bar] : m_toolbars)
        out.push_back(bar);
    return out;
}

QStatusBar* CMDIFrameWnd::StatusBar() const
{
    QMainWindow* window = MainWindow();
    return window ? window->statusBar() : nullptr;
}

void CMDIFrameWnd::SetIndicators(const std::vector<std::pair<UINT, std::string>>& panes)
{
    QStatusBar* bar = StatusBar();
    if (!bar)
        return;
    if (!m_messagePane) {
        m_messagePane = new QLabel(bar);
        bar->addWidget(m_messagePane, 1);
    }
    for (auto& [id, label] : m_panes) {
        bar->removeWidget(label);
        delete label;
    }
    m_panes.clear();
    for (const auto& [id, sizing] : panes) {
        auto* label = new QLabel(bar);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromStdString(sizing)));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(label);
        m_panes.emplace_back(id, label);
    }
}

std::vector<UINT> CMDIFrameWnd::GetIndicators() const
{
    std::vector<UINT> ids;
    for (auto& [id, label] : m_panes)
        ids.push_back(id);
    return ids;
}

void CMDIFrameWnd::SetMessageText(const std::string& text)
{
    if (m_messagePane)
        m_messagePane->setText(QString::fromStdString(text));
}

bool CMDIFrameWnd::ShowControlBar(UINT id, bool show)
{
    if (id == m_statusBarId && StatusBar()) {
        StatusBar()->setVisible(show);
        return true;
    }
    if (QToolBar* bar = GetToolBar(id)) {
        bar->setVisible(show);
        return true;
    }
    return false;
}

bool CMDIFrameWnd::IsControlBarVisible(UINT id) const
{
    if (id == m_statusBarId && StatusBar())
        return !StatusBar()->isHidden();
    if (QToolBar* bar = GetToolBar(id))
        return !bar->isHidden();
    return false;
}

bool CMDIFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // The active child (and through it its view and document) first.
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->OnCmdMsg(id, code, ui))
            return true;
    if (CFrameWnd::OnCmdMsg(id, code, ui))
        return true;
    // The framework's bar toggles: a command named after a bar shows or hides it.
    if (id == m_statusBarId || GetToolBar(id)) {
        if (code == CN_COMMAND)
            ShowControlBar(id, !IsControlBarVisible(id));
        else if (code == CN_UPDATE_COMMAND_UI && ui)
            ui->SetCheck(IsControlBarVisible(id) ? 1 : 0);
        return true;
    }
    if (CWinApp* app = CWinApp::Current())
        return app->OnCmdMsg(id, code, ui);
    return false;
}

bool CMDIFrameWnd::TranslateEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_mdiArea)
        FocusActiveChild(m_mdiArea, m_hWnd.data());
    if (event->type() == QEvent::Close) {
        LRESULT result = 0;
        event->ignore();
        if (!DispatchMapMessage(WM_CLOSE, 0, 0, result))
            DestroyWindow();
        return true;
    }
    return CFrameWnd::TranslateEvent(event);
}

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd() = default;

QMdiSubWindow* CMDIChildWnd::SubWindow() const { return qobject_cast<QMdiSubWindow*>(m_hWnd.data()); }

bool CMDIChildWnd::Create(CMDIFrameWnd* parent, const std::string& title, QWidget* content, DWORD style)
{
    if (!parent || !parent->MDIClient() || IsWindow())
        return false;
    CREATESTRUCT cs{};
    cs.hwndParent = parent->GetSafeHwnd();
    cs.style = LONG(style);
    cs.lpszName = title.c_str();
    cs.dwExStyle = WS_EX_MDICHILD;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return false;
    }
    style = DWORD(cs.style);
    m_frame = parent;
    m_style = style;
    m_exStyle = cs.dwExStyle;
    bool maximised = (style & WS_MAXIMIZE) != 0;
    if (CMDIChildWnd* active = parent->MDIGetActive())
        maximised = maximised || (active->SubWindow() && active->SubWindow()->isMaximized());
    auto* sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!(style & WS_MAXIMIZEBOX) || !(style & WS_MINIMIZEBOX)) {
        Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
        sub->setWindowFlags(flags);
        if (!(style & WS_MAXIMIZEBOX))
            maximised = false;
    }
    m_content = content ? content : new ChildContent;
    sub->setWidget(m_content);
    sub->setWindowTitle(QString::fromStdString(cs.lpszName ? std::string(cs.lpszName) : title));
    Attach(sub);
    m_content->installEventFilter(Context());
    const int siblings = int(parent->MDIClient()->subWindowList().size());
    parent->MDIClient()->addSubWindow(sub);
    {
        int border = 0, caption = 0;
        ChildDecoration(sub, border, caption);
        const QRect placed = DefaultChildRect(parent->MDIClient()->viewport()->size(), siblings, border, caption);
        if (auto* c = dynamic_cast<ChildContent*>(m_content.data()))
            c->m_defaultSize = QSize(std::max(1, placed.width() - 2 * border),
                                     std::max(1, placed.height() - caption - border));
        sub->setGeometry(placed);
    }
    QPointer<QMdiSubWindow> guard(sub);
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (guard) {
            DestroyWindow();
        }
        return false;
    }
    if (!guard || m_hWnd != sub)
        return false;
    if (maximised)
        sub->showMaximized();
    else if (style & WS_VISIBLE)
        sub->show();
    parent->MDIClient()->setActiveSubWindow(sub);
    SendSizeMessage();
    return guard && m_hWnd == sub;
}

QRect CMDIChildWnd::DefaultChildRect(const QSize& area, int siblings, int border, int caption)
{
    // Each new child is staggered by one caption step from the last; the
    // size leaves room for as many steps as a third of the height holds.
    const int spacing = std::max(1, caption + border - 1);
    const int width = std::max(area.width(), 1);
    const int height = std::max(area.height(), 1);
    const int steps = height / (3 * spacing);
    const int offset = spacing * (std::max(siblings, 0) % (steps + 1));
    return QRect(offset, offset, std::max(width - steps * spacing, 1), std::max(height - steps * spacing, 1));
}

QWidget* CMDIChildWnd::GetClientWidget() const { return m_content ? m_content.data() : m_hWnd.data(); }

bool CMDIChildWnd::TranslateEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        return false; // the content widget reports the client size
    return CFrameWnd::TranslateEvent(event);
}

void CMDIChildWnd::MDIActivate()
{
    if (QMdiSubWindow* sub = SubWindow(); sub && m_frame && m_frame->MDIClient())
        m_frame->MDIClient()->setActiveSubWindow(sub);
}

void CMDIChildWnd::MDIMaximize()
{
    if (QMdiSubWindow* sub = SubWindow())
        sub->showMaximized();
}

void CMDIChildWnd::MDIRestore()
{
    if (QMdiSubWindow* sub = SubWindow())
        sub->showNormal();
}

bool CMDIChildWnd::DestroyWindow()
{
    QMdiSubWindow* sub = SubWindow();
    if (!sub)
        return false;
    QPointer<QMdiArea> area = m_frame ? m_frame->MDIClient() : nullptr;
    QPointer<QMdiSubWindow> guard(sub);
    if (m_content)
        m_content->removeEventFilter(Context());
    m_content = nullptr;
    // The frame and its windows get WM_DESTROY while still in the area;
    // the object may be gone after the base call.
    bool done = CFrameWnd::DestroyWindow();
    if (guard && area)
        area->removeSubWindow(guard.data());
    return done;
}

bool CMiniFrameWnd::Create(const std::string& caption, uint32_t style, const CRect& rect, CWnd* parent)
{
    QWidget* owner = parent ? parent->GetSafeHwnd() : nullptr;
    auto* w = new QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    w->setWindowTitle(QString::fromStdString(caption));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    (void)style;
    Attach(w);
    if (rect.Width() > 0 && rect.Height() > 0)
        w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    if (SendMessage(WM_CREATE, 0, 0) == -1) {
        Detach();
        delete w;
        return false;
    }
    return true;
}

bool CMiniFrameWnd::TranslateEvent(QEvent* event)
{
    if (event->type() == QEvent::Move) {
        // The window has moved already; the snapping adjusts it afterwards.
        CRect r = GetWindowRect();
        CRect proposed = r;
        SendMessage(WM_MOVING, 0, reinterpret_cast<LPARAM>(&proposed));
        if (!(proposed == r) && m_hWnd)
            m_hWnd->move(proposed.left, proposed.top);
        return false;
    }
    return CFrameWnd::TranslateEvent(event);
}
