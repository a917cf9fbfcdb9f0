#pragma once
// A static text with its own colours and font that can act as a link: a
// click shows or hides a window, runs a dialog, opens the target (web and
// mail addresses) and shows it as visited, and sends a message. Without a
// target it is a plain coloured label.
#include <functional>
#include <memory>
#include <string>

#include "platform/CDC.h"
#include "platform/CStatic.h"
#include "platform/LOGFONT.h"

class CDialog;

class CStaticEx : public CStatic
{
public:
    CStaticEx();
    ~CStaticEx() override;
    // Copies the link's settings (not the window); nothing when both are
    // the same control.
    CStaticEx& operator=(const CStaticEx& other);

    void SetTarget(const std::string& target) { m_target = target; }
    const std::string& GetTarget() const { return m_target; }
    // Each answers the previous colour and repaints.
    COLORREF SetTextColour(COLORREF colour);
    COLORREF SetVisitedColour(COLORREF colour);
    COLORREF SetBackgroundColour(COLORREF colour);
    // Null answers 0; else the control gets its own font made from it.
    LRESULT SetLogFont(const LOGFONTA* font);
    LRESULT SetFontSpec(int height, int weight, uint8_t pitchAndFamily, const char* face);
    void SetNotify(BOOL on = TRUE);
    virtual void RecreateBrush();

    // The colours of the control (the reflected colour request): sets the
    // text and background colours and answers the background brush.
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    // The click: toggle, dialog, open, message; answers the message's answer.
    LRESULT OnClicked();
    void OnLButtonUp(UINT nFlags, CPoint point);

    // Opening a target; tests put their own here. Answers success.
    using OpenHook = std::function<bool(const std::string&)>;
    static void SetOpenHook(OpenHook hook);
    // The text colour now shown.
    COLORREF ShownTextColour() const;

    CWnd* m_toggleWindow = nullptr;
    CWnd* m_notifyWindow = nullptr;
    UINT m_notifyMessage = 0;
    uint32_t m_notifyWParam = 0;
    uint32_t m_notifyLParam = 0;
    CDialog* m_clickDialog = nullptr;
    int32_t m_handCursor = 0;
    CBrush m_backgroundBrush;
    int32_t m_visited = 0;
    std::string m_target;
    COLORREF m_backgroundColour;
    COLORREF m_textColour;
    COLORREF m_visitedColour = 0xC08000;
    std::unique_ptr<CFont> m_ownFont;

protected:
    void PreSubclassWindow() override;
    // Gives the widget the colours of CtlColor.
    void ApplyColours();

    DECLARE_MESSAGE_MAP()
};

// A static that shows a percentage as a bar in a sunken frame.
class CPercent : public CStatic
{
public:
    int32_t m_percent = 0;
    void OnPaint();

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;
    DECLARE_MESSAGE_MAP()
};

// A window that paints nothing.
class COwnDrawWnd : public CWnd
{
public:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// Whether a link target is an http, https or mailto address.
bool IsWebLink(const std::string& target);
// Opens a web or mail address with the desktop (or the open hook); any
// other target is refused. Answers success.
bool OpenWebLink(const std::string& target);
