#include "platform/CWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QTimer>

namespace {
constexpr const char* kWndProperty = "pm_cwnd";
}

class CWndEventFilter : public QObject
{
public:
    explicit CWndEventFilter(CWnd* wnd) : mWnd(wnd) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mWnd->m_hWnd.data())
            return mWnd->TranslateEvent(event);
        return false;
    }

private:
    CWnd* mWnd;
};

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    for (auto& [id, timer] : m_timers)
        delete timer;
    m_timers.clear();
    if (QWidget* w = m_hWnd.data()) {
        w->removeEventFilter(m_filter);
        w->setProperty(kWndProperty, QVariant());
        delete w;
    }
    delete m_filter;
}

QObject* CWnd::Context()
{
    if (!m_filter)
        m_filter = new CWndEventFilter(this);
    return m_filter;
}

void CWnd::Attach(QWidget* widget)
{
    m_hWnd = widget;
    if (!widget)
        return;
    widget->setProperty(kWndProperty, QVariant::fromValue<void*>(this));
    widget->installEventFilter(Context());
}

QWidget* CWnd::Detach()
{
    QWidget* w = m_hWnd.data();
    if (w) {
        w->removeEventFilter(m_filter);
        w->setProperty(kWndProperty, QVariant());
    }
    m_hWnd.clear();
    return w;
}

CWnd* CWnd::FromHandle(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kWndProperty);
        if (v.isValid())
            return static_cast<CWnd*>(v.value<void*>());
    }
    return nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return false;
    QPointer<QWidget> guard(w);
    QTimer::singleShot(0, Context(), [this, guard, message, wParam, lParam]() {
        if (guard)
            SendMessage(message, wParam, lParam);
    });
    return true;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        return OnCommand(UINT(wParam & 0xFFFF)) ? 1 : 0;
    LRESULT result = 0;
    if (DispatchMapMessage(message, wParam, lParam, result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow();
    return 0;
}

bool CWnd::OnCommand(UINT id)
{
    return OnCmdMsg(id, CN_COMMAND, nullptr);
}

UINT CWnd::SetTimer(UINT id, UINT elapse)
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return 0;
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, Context(), [this, id]() { SendMessage(WM_TIMER, id, 0); });
    }
    timer->start(int(elapse));
    return id;
}

bool CWnd::KillTimer(UINT id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    it->second->stop();
    return true;
}

void CWnd::ShowWindow(int showCommand)
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return;
    if (showCommand == SW_HIDE)
        w->hide();
    else if (showCommand == SW_SHOWMAXIMIZED)
        w->showMaximized();
    else
        w->show();
}

bool CWnd::IsWindowVisible() const { return m_hWnd && m_hWnd->isVisible(); }

void CWnd::EnableWindow(bool enable)
{
    if (m_hWnd)
        m_hWnd->setEnabled(enable);
}

bool CWnd::IsWindowEnabled() const { return m_hWnd && m_hWnd->isEnabled(); }

bool CWnd::DestroyWindow()
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return false;
    SendMessage(WM_DESTROY, 0, 0);
    for (auto& [id, timer] : m_timers)
        timer->stop();
    Detach();
    w->hide();
    w->deleteLater();
    return true;
}

void CWnd::SetWindowText(const std::string& text)
{
    if (m_hWnd)
        m_hWnd->setWindowTitle(QString::fromStdString(text));
}

std::string CWnd::GetWindowText() const
{
    return m_hWnd ? m_hWnd->windowTitle().toStdString() : std::string();
}

CRect CWnd::GetWindowRect() const
{
    if (!m_hWnd)
        return {};
    QRect r = m_hWnd->isWindow() ? m_hWnd->frameGeometry()
                                 : QRect(m_hWnd->mapToGlobal(QPoint(0, 0)), m_hWnd->size());
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

CRect CWnd::GetClientRect() const
{
    if (!m_hWnd)
        return {};
    return {0, 0, m_hWnd->width(), m_hWnd->height()};
}

void CWnd::MoveWindow(const CRect& rect)
{
    if (!m_hWnd)
        return;
    if (m_hWnd->isWindow()) {
        // The rectangle includes the frame; Qt places the frame at move().
        m_hWnd->move(rect.left, rect.top);
        QSize frameExtra = m_hWnd->frameGeometry().size() - m_hWnd->size();
        m_hWnd->resize(std::max(0, rect.Width() - frameExtra.width()), std::max(0, rect.Height() - frameExtra.height()));
    } else {
        m_hWnd->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    }
}

CWnd* CWnd::GetParent() const
{
    if (!m_hWnd || !m_hWnd->parentWidget())
        return nullptr;
    return FromHandle(m_hWnd->parentWidget());
}

void CWnd::SetFocus()
{
    if (m_hWnd)
        m_hWnd->setFocus();
}

void CWnd::BringWindowToTop()
{
    if (m_hWnd) {
        m_hWnd->raise();
        m_hWnd->activateWindow();
    }
}

void CWnd::Invalidate()
{
    if (m_hWnd)
        m_hWnd->update();
}

bool CWnd::TranslateEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close: {
        LRESULT result = 0;
        // A window that handles WM_CLOSE decides itself whether it goes.
        if (DispatchMapMessage(WM_CLOSE, 0, 0, result)) {
            event->ignore();
            return true;
        }
        return false;
    }
    case QEvent::Resize: {
        auto* re = static_cast<QResizeEvent*>(event);
        WPARAM type = (m_hWnd && m_hWnd->isMaximized()) ? SIZE_MAXIMIZED
                      : (m_hWnd && m_hWnd->isMinimized()) ? SIZE_MINIMIZED
                                                          : SIZE_RESTORED;
        LPARAM packed = LPARAM(re->size().width() & 0xFFFF) | (LPARAM(re->size().height() & 0xFFFF) << 16);
        SendMessage(WM_SIZE, type, packed);
        return false;
    }
    case QEvent::WindowActivate:
        SendMessage(WM_ACTIVATE, 1, 0);
        return false;
    case QEvent::WindowDeactivate:
        SendMessage(WM_ACTIVATE, 0, 0);
        return false;
    default:
        return false;
    }
}
