/*
 * Answers Qt tooltip events with the texts of registered tools, each a whole window or a rectangle
 * of one. An event filter on each tool window turns the mouse position into client coordinates and
 * calls ShowTipAt, which gets the text through GetTipText and hands it to QToolTip. A fixed text
 * comes from the tool itself; a callback text is requested from the owner by a WM_NOTIFY message
 * at that moment. Create has to set the owner before callback tools can give a text. The tools of
 * one window share a single filter, which goes when the last of them is removed.
 */
#include "platform/CToolTipCtrl.h"

#include <cstring>

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

namespace {
std::string TextOfRequest(const TOOLTIPTEXTA& ttt)
{
    const char* text = ttt.lpszText;
    // Values below 0x10000 are resource ids by Win32 convention, not addresses, so they must not
    // be read as text.
    if (!text || text == LPSTR_TEXTCALLBACK || uintptr_t(text) < 0x10000)
        return {};
    // The owner may fill all 80 bytes and leave no terminator, so the read stops at the array's
    // end.
    if (text == ttt.szText)
        return std::string(ttt.szText, strnlen(ttt.szText, sizeof ttt.szText));
    return text;
}
} // namespace

// Shows the tips of one tool window.
class CToolTipFilter : public QObject
{
public:
    // The window is the filter's QObject parent, so the filter dies with it. mAlive turns null
    // once the owner's context object is destroyed, which stops eventFilter from using mOwner
    // after that.
    CToolTipFilter(CToolTipCtrl* owner, QWidget* window) : QObject(window), mOwner(owner), mAlive(owner->Context()) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !mAlive)
            return false;
        auto* he = static_cast<QHelpEvent*>(event);
        CWnd* wnd = CWnd::FromHandle(qobject_cast<QWidget*>(watched));
        if (!wnd)
            return false;
        POINT p{he->globalPos().x(), he->globalPos().y()};
        wnd->ScreenToClient(&p);
        // Moving to a spot without a text takes down the tip of the previous spot. Returning true
        // afterwards keeps Qt from handling the event with the widget's own tooltip.
        if (!mOwner->ShowTipAt(wnd, p))
            QToolTip::hideText();
        return true;
    }

private:
    CToolTipCtrl* mOwner;
    QPointer<QObject> mAlive;
};

std::string RequestToolTipText(CWnd* owner, HWND tooltip, UINT_PTR idFrom, UINT flags, HWND toolWindow)
{
    if (!owner)
        return {};
    TOOLTIPTEXTA ttt;
    ttt.hdr.hwndFrom = tooltip;
    ttt.hdr.idFrom = idFrom;
    ttt.hdr.code = TTN_NEEDTEXTA;
    ttt.uFlags = flags;
    // An owner that only fills szText need not set the pointer. If it does nothing, the zeroed
    // buffer reads back as an empty text, meaning no tip.
    ttt.lpszText = ttt.szText;
    (void)toolWindow;
    owner->SendMessage(WM_NOTIFY, WPARAM(idFrom), reinterpret_cast<LPARAM>(&ttt));
    return TextOfRequest(ttt);
}

CToolTipCtrl::CToolTipCtrl() = default;

// Tool windows can outlive this control, so their filters are taken off here.
CToolTipCtrl::~CToolTipCtrl()
{
    while (!m_tools.empty())
        RemoveTool(m_tools.size() - 1);
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    if (!pParentWnd || !pParentWnd->IsWindow())
        return FALSE;
    m_owner = pParentWnd;
    return CWnd::CreateEx(0, "tooltips_class32", nullptr, (dwStyle & ~WS_VISIBLE) | WS_CHILD, CRect(0, 0, 0, 0),
                          pParentWnd, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    Tool tool;
    tool.window = pWnd->GetSafeHwnd();
    tool.id = nIDTool;
    tool.hasRect = lpRectTool != nullptr;
    if (lpRectTool)
        tool.rect = *lpRectTool;
    tool.callback = lpszText == LPSTR_TEXTCALLBACK;
    if (!tool.callback && lpszText)
        tool.text = lpszText;
    // One filter per window, shared by its tools.
    for (const Tool& t : m_tools)
        if (t.window == tool.window)
            tool.filter = t.filter;
    if (!tool.filter) {
        tool.filter = new CToolTipFilter(this, tool.window.data());
        tool.window->installEventFilter(tool.filter);
    }
    m_tools.push_back(tool);
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    // String-table texts come through the owner's text request.
    if (!AddTool(pWnd, LPSTR_TEXTCALLBACK, lpRectTool, nIDTool ? nIDTool : UINT_PTR(nIDText)))
        return FALSE;
    return TRUE;
}

void CToolTipCtrl::RemoveTool(size_t index)
{
    // Copied because the erase destroys the entry, and erased first so that the search for other
    // users of the filter does not find the tool itself.
    Tool tool = m_tools[index];
    m_tools.erase(m_tools.begin() + std::ptrdiff_t(index));
    bool shared = false;
    for (const Tool& t : m_tools)
        shared = shared || t.filter == tool.filter;
    // When the window has gone, it has already deleted its child filter and tool.filter dangles;
    // the window test guards against that.
    if (!shared && tool.window && tool.filter) {
        tool.window->removeEventFilter(tool.filter);
        delete tool.filter;
    }
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    QWidget* w = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    // Runs backwards because RemoveTool shifts the later entries down.
    for (size_t i = m_tools.size(); i-- > 0;)
        if (m_tools[i].window == w && m_tools[i].id == nIDTool)
            RemoveTool(i);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    QWidget* w = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    for (Tool& t : m_tools)
        if (t.window == w && t.id == nIDTool) {
            t.callback = lpszText == LPSTR_TEXTCALLBACK;
            t.text = (!t.callback && lpszText) ? lpszText : "";
        }
}

void CToolTipCtrl::SetDelayTime(UINT nDelay)
{
    // Keeps the ratio of the defaults: 500 gives a stay of 5000 ms.
    m_initialDelay = int(nDelay);
    m_autoPop = int(nDelay) * 10;
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime)
{
    if (dwDuration == TTDT_AUTOPOP)
        m_autoPop = iTime;
    else if (dwDuration == TTDT_INITIAL)
        m_initialDelay = iTime;
    else if (dwDuration == TTDT_AUTOMATIC)
        SetDelayTime(UINT(std::max(iTime, 0)));
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const
{
    return dwDuration == TTDT_AUTOPOP ? m_autoPop : m_initialDelay;
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    const int old = m_maxWidth;
    m_maxWidth = iWidth;
    return old;
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_active = bActivate != FALSE;
    if (!m_active)
        QToolTip::hideText();
}

// A rectangle containing the point wins over a whole-window tool, whichever was added first. Right
// and bottom edges are outside: a rectangle from 0 to 10 takes x = 9 but not x = 10.
const CToolTipCtrl::Tool* CToolTipCtrl::FindTool(QWidget* window, POINT point) const
{
    const Tool* whole = nullptr;
    for (const Tool& t : m_tools) {
        if (t.window != window)
            continue;
        if (t.hasRect) {
            if (point.x >= t.rect.left && point.x < t.rect.right && point.y >= t.rect.top && point.y < t.rect.bottom)
                return &t;
        } else if (!whole) {
            whole = &t;
        }
    }
    return whole;
}

std::string CToolTipCtrl::GetTipText(CWnd* pWnd, POINT point)
{
    if (!pWnd || !m_active)
        return {};
    const Tool* tool = FindTool(pWnd->GetSafeHwnd(), point);
    if (!tool)
        return {};
    if (!tool->callback)
        return tool->text;
    // A whole-window tool without its own id is named by its window.
    const bool byWindow = !tool->hasRect && tool->id == 0;
    const UINT_PTR idFrom = byWindow ? UINT_PTR(tool->window.data()) : tool->id;
    return RequestToolTipText(m_owner, GetSafeHwnd(), idFrom, byWindow ? TTF_IDISHWND : 0, tool->window.data());
}

bool CToolTipCtrl::ShowTipAt(CWnd* pWnd, POINT point)
{
    const std::string text = GetTipText(pWnd, point);
    if (text.empty())
        return false;
    POINT screen = point;
    pWnd->ClientToScreen(&screen);
    QToolTip::showText(QPoint(screen.x, screen.y), QString::fromStdString(text), pWnd->GetSafeHwnd(), QRect(),
                       m_autoPop);
    return true;
}
