/*
 * Implements a coloured label that can act as a link, plus a percentage bar and an empty window.
 * The setters store a value and call ApplyColours, which carries the colours over to the Qt widget
 * and does nothing until there is one; PreSubclassWindow then applies what was set earlier. A
 * click passes from OnLButtonUp to OnClicked, which may open the target through OpenWebLink and
 * mark it visited.
 */
#include "ui/controls/CStaticEx.h"

#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

#include "core/AppServices.h"
#include "platform/CComboBox.h"
#include "platform/CDialog.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {
CStaticEx::OpenHook& Hook()
{
    static CStaticEx::OpenHook hook;
    return hook;
}

bool OpenTarget(const std::string& target) { return OpenWebLink(target); }

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
} // namespace

bool IsWebLink(const std::string& target)
{
    // Strict parsing rejects malformed addresses, and the lower-cased scheme lets "MAILTO:" pass
    // as mailto. A bare host name or a file path has none of the three schemes and is refused.
    const QUrl url(QString::fromStdString(target), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

bool OpenWebLink(const std::string& target)
{
    // Only web and mail addresses are handed on.
    if (!IsWebLink(target))
        return false;
    // An installed hook replaces the desktop call entirely, and it sees only targets that passed
    // the check above.
    if (Hook())
        return Hook()(target);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(target), QUrl::StrictMode));
}

BEGIN_MESSAGE_MAP(CStaticEx, CStatic)
ON_WM_SETCURSOR()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CStaticEx::SetOpenHook(OpenHook hook) { Hook() = std::move(hook); }

CStaticEx::CStaticEx() : m_backgroundColour(GetSysColor(COLOR_BTNFACE)), m_textColour(GetSysColor(COLOR_WINDOWTEXT))
{
    m_backgroundBrush.CreateSolidBrush(m_backgroundColour);
}

CStaticEx::~CStaticEx() = default;

CStaticEx& CStaticEx::operator=(const CStaticEx& other)
{
    if (this == &other || GetSafeHwnd() == other.GetSafeHwnd())
        return *this;
    m_target = other.m_target;
    m_visitedColour = other.m_visitedColour;
    m_backgroundColour = other.m_backgroundColour;
    // RecreateBrush only creates, so the old brush must be deleted first. The new colour is
    // already stored by then, as an override of RecreateBrush may need it.
    m_backgroundBrush.DeleteObject();
    RecreateBrush();
    m_textColour = other.m_textColour;
    LOGFONTA lf;
    // A source without a font of its own, or whose font cannot be read, gives this control a
    // default face at normal weight.
    if (!other.m_ownFont || !other.m_ownFont->GetLogFont(&lf)) {
        lf = LOGFONTA();
        lf.lfHeight = -8;
        lf.lfWeight = 400;
        lf.SetFace("MS Sans Serif");
    }
    SetLogFont(&lf);
    // The window and dialog pointers are copied as they are: both controls then refer to the same
    // objects and own none of them.
    m_toggleWindow = other.m_toggleWindow;
    m_notifyWindow = other.m_notifyWindow;
    m_notifyMessage = other.m_notifyMessage;
    m_notifyWParam = other.m_notifyWParam;
    m_notifyLParam = other.m_notifyLParam;
    m_clickDialog = other.m_clickDialog;
    m_visited = other.m_visited;
    m_handCursor = other.m_handCursor;
    ApplyColours();
    return *this;
}

void CStaticEx::PreSubclassWindow() { ApplyColours(); }

COLORREF CStaticEx::SetTextColour(COLORREF colour)
{
    const COLORREF old = m_textColour;
    m_textColour = colour;
    ApplyColours();
    return old;
}

COLORREF CStaticEx::SetVisitedColour(COLORREF colour)
{
    const COLORREF old = m_visitedColour;
    m_visitedColour = colour;
    ApplyColours();
    return old;
}

COLORREF CStaticEx::SetBackgroundColour(COLORREF colour)
{
    const COLORREF old = m_backgroundColour;
    m_backgroundColour = colour;
    m_backgroundBrush.DeleteObject();
    RecreateBrush();
    ApplyColours();
    return old;
}

void CStaticEx::RecreateBrush() { m_backgroundBrush.CreateSolidBrush(m_backgroundColour); }

LRESULT CStaticEx::SetLogFont(const LOGFONTA* font)
{
    if (!font)
        return 0;
    // The new font is made before the old one is replaced, so a failed creation leaves the present
    // font in place. The answer is 0 either way and does not tell success from failure.
    auto made = std::make_unique<CFont>();
    if (!made->CreateFontIndirect(font))
        return 0;
    m_ownFont = std::move(made);
    SetFont(m_ownFont.get(), TRUE);
    return 0;
}

LRESULT CStaticEx::SetFontSpec(int height, int weight, uint8_t pitchAndFamily, const char* face)
{
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitchAndFamily;
    lf.SetFace(face ? face : "");
    return SetLogFont(&lf);
}

void CStaticEx::SetNotify(BOOL on)
{
    if (on)
        ModifyStyle(0, SS_NOTIFY);
    else
        ModifyStyle(SS_NOTIFY, 0);
}

COLORREF CStaticEx::ShownTextColour() const
{
    // The visited colour needs a target as well: with the target emptied, the normal colour
    // returns even though m_visited stays 1.
    return (!m_target.empty() && m_visited) ? m_visitedColour : m_textColour;
}

// The context may be null; ApplyColours calls it that way just to switch on SS_NOTIFY for a link.
// For the same reason SetNotify(FALSE) on a link lasts only until the next call. The control keeps
// ownership of its own brush, so the caller must not delete it.
HBRUSH CStaticEx::CtlColor(CDC* pDC, UINT)
{
    // A link reports its clicks.
    if (!m_target.empty() && !(GetStyle() & SS_NOTIFY))
        ModifyStyle(0, SS_NOTIFY);
    if (pDC) {
        pDC->SetTextColor(ShownTextColour());
        pDC->SetBkColor(m_backgroundColour);
    }
    if (m_backgroundColour == GetSysColor(COLOR_BTNFACE))
        return GetSysColorBrush(COLOR_BTNFACE);
    return static_cast<HBRUSH>(m_backgroundBrush.m_hObject);
}

void CStaticEx::ApplyColours()
{
    QWidget* w = GetSafeHwnd();
    if (!w)
        return;
    CtlColor(nullptr, CTLCOLOR_STATIC);
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ToQColor(ShownTextColour()));
    p.setColor(QPalette::Window, ToQColor(m_backgroundColour));
    w->setPalette(p);
    // The face colour is the parent's own background: nothing to fill.
    w->setAutoFillBackground(m_backgroundColour != GetSysColor(COLOR_BTNFACE));
    w->update();
}

BOOL CStaticEx::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(LoadCursor(nullptr, m_handCursor ? IDC_HAND : IDC_ARROW));
    return TRUE;
}

void CStaticEx::OnLButtonUp(UINT, CPoint)
{
    // A control without a target gets SS_NOTIFY only from its creation style or SetNotify, so a
    // label that merely toggles a window needs it set.
    if (GetStyle() & SS_NOTIFY)
        OnClicked();
}

LRESULT CStaticEx::OnClicked()
{
    // The actions are independent and run in this order. DoModal returns only when its dialog
    // closes, so the target opens after that, and a target that fails to open still lets the
    // message go out.
    if (m_toggleWindow)
        m_toggleWindow->ShowWindow(m_toggleWindow->IsWindowVisible() ? SW_HIDE : SW_SHOW);
    if (m_clickDialog)
        m_clickDialog->DoModal();
    if (!m_target.empty()) {
        if (!OpenTarget(m_target)) {
            QApplication::beep();
            ShowMessageBox(0, "Unable to open " + m_target + ".", 0, kMbOk | kMbIconInformation);
        } else {
            m_visited = 1;
            ApplyColours();
        }
    }
    if (m_notifyMessage && m_notifyWindow)
        return m_notifyWindow->SendMessage(m_notifyMessage, WPARAM(m_notifyWParam), LPARAM(m_notifyLParam));
    return 0;
}

// ---- CPercent ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPercent, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

QWidget* CPercent::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    // Calls CWnd's version directly, passing over CStatic, because OnPaint draws the whole control
    // itself.
    return CWnd::CreateWidgetForWindow(cs, parent);
}

void CPercent::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.AttachDC(&dc);
    CRect r = GetClientRect();
    r.NormalizeRect();
    canvas.Draw3DFrameDouble(r);
    r.DeflateRect(2, 2);
    const int width = std::max(0, r.Width());
    // Clamped for drawing only; m_percent keeps its value. The division rounds down: 150 pixels at
    // 33 percent give 49 blue and 101 grey.
    const int filled = width * std::clamp(m_percent, 0, 100) / 100;
    // COLORREF stores blue in the high byte, so 0xFF0000 is blue, not red.
    CBrush blue(0xFF0000);
    CBrush grey(0x808080);
    CRect left(r.left, r.top, r.left + filled, r.bottom);
    CRect right(r.left + filled, r.top, r.right, r.bottom);
    if (filled > 0)
        dc.FillRect(&left, &blue);
    if (filled < width)
        dc.FillRect(&right, &grey);
}

// ---- COwnDrawWnd ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(COwnDrawWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

void COwnDrawWnd::OnPaint() { CPaintDC dc(this); }
