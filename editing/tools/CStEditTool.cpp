/*
 * Turns the view's pointer points into image pixel events and keeps the press state that concrete
 * tools build on. SetPoint drops moves that stay on one pixel and passes the rest to OnMouseMove,
 * which refreshes the cursor. OnButtonDown sets m_pressed, and OnButtonUp or Cancel clears it;
 * feedback, modifier handling and Escape all depend on it. The options window is created or shown
 * by Activate, hidden by Deactivate and destroyed with the tool.
 */
#include "editing/tools/CStEditTool.h"

#include "editing/view/CEditableZoomView.h"
#include "platform/CWnd.h"

namespace {

constexpr UINT kKeyEscape = 27;
constexpr UINT kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
// Covers both Ctrl bits as well as Alt, so it is wider than kToolCtrl, which is 0x1000 alone.
constexpr uint16_t kAnyCtrlOrAlt = 0x0100 | 0x0800 | 0x1000;

} // namespace

CStEditTool::CStEditTool(CEditableZoomView* editView, int32_t flags)
    : CXorViewTool(editView, -1), m_editView(editView), m_downFlags(flags), m_currentFlags(flags)
{
    // Loaded directly because SetToolCursor returns early for an id that is already current, as
    // the default id is here.
    m_cursor = LoadViewCursor(m_cursorId);
    if (PointerOverView())
        ::SetCursor(m_cursor);
}

// Virtual calls made from a destructor stop at this class, so a subclass's OnOptionsWindowClosed
// does not run from here.
CStEditTool::~CStEditTool() { DestroyOptionsWindow(); }

bool CStEditTool::PointerOverView() const
{
    if (!m_editView || !m_editView->IsWindow())
        return false;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // Comparing handles means that another window covering the view at this point gives false.
    return ::WindowFromPoint(cursor) == m_editView->GetSafeHwnd();
}

void CStEditTool::SetToolCursor(int32_t cursorId, bool onlyIfOver)
{
    if (cursorId == m_cursorId)
        return;
    m_cursorId = cursorId;
    m_cursor = LoadViewCursor(cursorId);
    if (!onlyIfOver || PointerOverView())
        ::SetCursor(m_cursor);
}

// ---------------------------------------------------------------- view tool

bool CStEditTool::IsFeedbackVisible()
{
    const bool shown = (m_pressed && !IsNoPoint(GetLastPoint())) || ShowsHoverFeedback();
    return shown && m_editView && m_editView->GetCurrentTool() == this;
}

bool CStEditTool::SetPoint(const PixPoint& point, uint16_t flags)
{
    const bool none = IsNoPoint(point);
    m_currentViewPoint = none ? PixPoint{0, 0} : point;
    // Read before the base call, which may replace m_keyFlags.
    const uint16_t oldFlags = m_keyFlags;
    const bool changed = CViewTool::SetPoint(point, flags);
    if (none || !changed || !m_editView) {
        // Forgetting the pixel lets the next changed point through even if it falls on the same
        // pixel as before.
        m_lastImageX = m_lastImageY = -1;
        return false;
    }
    const PixPoint pixel = m_editView->ViewToImageSize(point);
    // If view x 80 and 84 both map to pixel 10 in the same row, the second point is swallowed
    // unless the modifiers changed or the tool steps on every move.
    if (StepsOnEveryMove() || flags != oldFlags || pixel.x != m_lastImageX || pixel.y != m_lastImageY) {
        m_lastImageX = pixel.x;
        m_lastImageY = pixel.y;
        OnMouseMove(flags, pixel);
        return changed;
    }
    return false;
}

// ---------------------------------------------------------------- hooks

void CStEditTool::UpdateForModifiers(uint16_t) {}
bool CStEditTool::ShowsHoverFeedback() { return false; }
bool CStEditTool::StepsOnEveryMove() { return false; }

void CStEditTool::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kToolMsgGoingAway) {
        // The window is already going away, so the pointer is only dropped and DestroyWindow is
        // not called.
        m_optionsWindow = nullptr;
        OnOptionsWindowClosed();
        return;
    }
    OnToolMessage(message, parameter);
}

void CStEditTool::OnToolMessage(int32_t, void*) {}
bool CStEditTool::HasOptionsWindow() { return false; }
int16_t CStEditTool::GetOptionsWindowWidthHint() { return 0; }
void CStEditTool::CreateOptionsWindow() {}

void CStEditTool::DestroyOptionsWindow()
{
    if (!m_optionsWindow)
        return;
    CWnd* window = m_optionsWindow;
    // Cleared before the window is destroyed, so a nested call finds null and returns.
    m_optionsWindow = nullptr;
    window->DestroyWindow();
    OnOptionsWindowClosed();
}

void CStEditTool::OnOptionsWindowCreated() {}
void CStEditTool::OnOptionsWindowClosed() {}
CPoint CStEditTool::GetOptionsWindowPos() { return CPoint(200, 100); }
void CStEditTool::ApplyCursor() { ::SetCursor(m_cursor); }
bool CStEditTool::HandlesModifiers() { return false; }

void CStEditTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    m_downPoint = m_currentPoint = point;
    // Kept in client pixels, since CSelectionHelper measures its 3 pixel dead zone there and not
    // in image pixels.
    if (m_editView)
        m_pressViewPosition = m_editView->GetLastMousePoint();
    m_downFlags = m_currentFlags = flags;
    if (!m_pressed) {
        TrackTo(NO_POINT, 0);
        m_pressed = 1;
    }
}

void CStEditTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    // A release after Cancel finds no press and changes nothing.
    if (!m_pressed)
        return;
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
    m_upPoint = point;
    m_currentFlags = flags;
    // Ctrl pressed only by the release still counts: down flags 0 and release flags 0x1200 give
    // 0x1000, leaving Shift out.
    m_downFlags |= flags & kToolCtrl;
}

void CStEditTool::OnDoubleClick(uint16_t, const PixPoint&) {}

void CStEditTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    m_currentPoint = point;
    m_currentFlags = flags;
    // During a press the modifiers of the press stay in force, whatever is held now.
    UpdateForModifiers(m_pressed ? uint16_t(m_downFlags) : flags);
    ApplyCursor();
}

void CStEditTool::Cancel()
{
    if (m_editView)
        m_editView->EndCapture();
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
}

void CStEditTool::OnFlagsHook(uint16_t) {}
void CStEditTool::SetCurrentFlags(uint16_t flags) { m_currentFlags = flags; }

void CStEditTool::Activate(uint16_t flags)
{
    UpdateForModifiers(flags);
    if (m_optionsWindow)
        m_optionsWindow->ShowWindow(SW_SHOW);
    else if (HasOptionsWindow())
        CreateOptionsWindow();
}

void CStEditTool::Deactivate()
{
    // Hidden and not destroyed, so the next Activate shows the same window again.
    if (m_optionsWindow)
        m_optionsWindow->ShowWindow(SW_HIDE);
}

void CStEditTool::OnColorChanged() {}
bool CStEditTool::IsPressed() { return m_pressed != 0; }
bool CStEditTool::IsPlainTool() { return true; }
int32_t CStEditTool::GetCurrentFlags() { return m_currentFlags; }
bool CStEditTool::WantsSelectionUndo() { return false; }

int CStEditTool::OnKeyDown(UINT key, UINT, uint16_t flags)
{
    // Without a press Escape is not consumed and ends in the 0 answer below.
    if (key == kKeyEscape && m_pressed) {
        Cancel();
        return 1;
    }
    if (!m_editView || !m_editView->HasSelection() || (flags & kAnyCtrlOrAlt) != 0)
        return 0;
    // Shift with the left arrow gives dx = -5, dy = 0.
    const int32_t step = (flags & kToolShift) ? 5 : 1;
    int32_t dx = 0, dy = 0;
    switch (key) {
    case kKeyLeft: dx = -step; break;
    case kKeyUp: dy = -step; break;
    case kKeyRight: dx = step; break;
    case kKeyDown: dy = step; break;
    default: return 0;
    }
    // Passes false where the drag steps of CSelectionHelper pass true, because those leave the
    // undo record to the release.
    m_editView->MoveSelection(dx, dy, false);
    return 1;
}

void CStEditTool::OnIdleHook() {}
int32_t CStEditTool::GetStatusTextId() { return 0; }
