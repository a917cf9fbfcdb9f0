#pragma once
// Plays the role of the tooltip control over Qt's tooltips: each tool is a
// window (or a rectangle of one) with a text, or with LPSTR_TEXTCALLBACK,
// which asks the tooltip's owner for the text with WM_NOTIFY TTN_NEEDTEXT
// when the tip is about to show.
#include <string>
#include <vector>

#include <QPointer>

#include "platform/ControlNotify.h"
#include "platform/CWnd.h"

inline LPSTR const LPSTR_TEXTCALLBACK = reinterpret_cast<LPSTR>(intptr_t(-1));

// Tool flags.
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;

// Tooltip styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

// Delay kinds of SetDelayTime.
constexpr DWORD TTDT_AUTOMATIC = 0;
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

// Notifications: the text request (ANSI text here is UTF-8; the wide form
// carries UTF-16).
constexpr UINT TTN_FIRST = 0u - 520;
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST - 0;
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFOW;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTA;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// The text request: the owner fills szText, or points lpszText at its text.
struct TOOLTIPTEXTA
{
    NMHDR hdr;
    LPSTR lpszText = nullptr;
    char szText[80] = {};
    HINSTANCE hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};
struct TOOLTIPTEXTW
{
    NMHDR hdr;
    char16_t* lpszText = nullptr;
    char16_t szText[80] = {};
    HINSTANCE hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};
using TOOLTIPTEXT = TOOLTIPTEXTA;
using NMTTDISPINFOA = TOOLTIPTEXTA;
using NMTTDISPINFO = TOOLTIPTEXTA;

// Asks owner for a tool's text with WM_NOTIFY TTN_NEEDTEXTA: idFrom is the
// tool id, or the tool window's handle with TTF_IDISHWND.
std::string RequestToolTipText(CWnd* owner, HWND tooltip, UINT_PTR idFrom, UINT flags, HWND toolWindow);

class CToolTipCtrl : public CWnd
{
public:
    using CWnd::Create;
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    // The tooltip of pParentWnd: text requests go to it.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // A tool: the whole window (rect null) or a rectangle of it (client
    // coordinates) with nIDTool; the text may be LPSTR_TEXTCALLBACK.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    // The text is the string-table string nIDText.
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    int GetToolCount() const { return int(m_tools.size()); }
    // Milliseconds before a tip shows (TTDT_INITIAL) or stays (TTDT_AUTOPOP).
    void SetDelayTime(UINT nDelay);
    void SetDelayTime(DWORD dwDuration, int iTime);
    int GetDelayTime(DWORD dwDuration) const;
    int SetMaxTipWidth(int iWidth);
    // Qt delivers the mouse to the tools itself: nothing to relay.
    void RelayEvent(void*) {}
    // An inactive tooltip shows no tips.
    void Activate(BOOL bActivate);
    bool IsActive() const { return m_active; }
    // The text a tool shows at a point of its window (client coordinates),
    // asking the owner for a callback text; empty for no tool or no tip.
    std::string GetTipText(CWnd* pWnd, POINT point);
    // Shows the tip of the tool under the point now; false when none.
    bool ShowTipAt(CWnd* pWnd, POINT point);

private:
    struct Tool
    {
        QPointer<QWidget> window;
        UINT_PTR id = 0;
        bool hasRect = false;
        RECT rect{};
        bool callback = false;
        std::string text;
        QObject* filter = nullptr;
    };
    const Tool* FindTool(QWidget* window, POINT point) const;
    void RemoveTool(size_t index);

    std::vector<Tool> m_tools;
    CWnd* m_owner = nullptr;
    bool m_active = true;
    int m_initialDelay = 500;
    int m_autoPop = 5000;
    int m_maxWidth = -1;
};
