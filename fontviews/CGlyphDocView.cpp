/*
 * Handles the keys, wheel, painting and commands of a view that shows one glyph inside a zoom
 * scroller. Typed characters gather in a short buffer that is searched in the document, and the
 * glyph found is shown through the surrounding glyph window, or by the view itself when there is
 * none. Painting goes through an off-screen canvas, and view options are split between the
 * broadcast handler and the background commands.
 */
#include "fontviews/CGlyphDocView.h"

#include <cstring>

#include "editing/zoom/CZoomScroller.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CGlyphViewWindow.h"
#include "platform/CDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/windows/UiMessages.h"

namespace
{
// View-option commands that go to the view's broadcast handler (the key
// lock, the colour well and the palette buttons).
bool IsPanelMessage(UINT id)
{
    return id == UINT(kCmdLockKeyboard) || id == UINT(kMsgColorWellChanged) ||
           (id >= UINT(kCmdPaletteFirst) && id <= UINT(kCmdPaletteLast));
}
} // namespace

IMPLEMENT_DYNCREATE(CGlyphDocView, CWnd)

BEGIN_MESSAGE_MAP(CGlyphDocView, CCurrGlyphView)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_MOUSEWHEEL()
    ON_COMMAND_RANGE(CGlyphDocView::kCmdZoomFirst, CGlyphDocView::kCmdZoomLast, OnZoomMenuRange)
    ON_COMMAND_RANGE(32959, 32965, OnViewOptionCommand)
    ON_COMMAND_RANGE(32968, 32972, OnViewOptionCommand)
    ON_COMMAND_RANGE(51501, 51501, OnViewOptionCommand)
    ON_COMMAND_RANGE(51494, 51494, OnViewOptionCommand)
    ON_COMMAND_RANGE(1035, 1035, OnViewOptionCommand)
    ON_COMMAND_RANGE(51480, 51485, OnViewOptionCommand)
    ON_UPDATE_COMMAND_UI_RANGE(32959, 32965, OnUpdateViewOption)
    ON_UPDATE_COMMAND_UI_RANGE(32968, 32972, OnUpdateViewOption)
    ON_MESSAGE(WM_GET_WINDOW_KIND, OnGetWindowKind)
END_MESSAGE_MAP()

CGlyphDocView::CGlyphDocView() { m_lastTyped = ::GetTickCount(); }

CGlyphDocView::~CGlyphDocView() = default;

// Normally the parent is the scroller and its parent the frame; if that chain gives nothing, the
// scroller's own parent is tried. The answer is null when the host is not a glyph window, and
// TypeToFind relies on that.
CGlyphViewWindow* CGlyphDocView::GetGlyphWindow() const
{
    CWnd* parent = GetParent();
    CWnd* frame = parent ? parent->GetParent() : nullptr;
    if (!frame)
        if (CZoomScroller* scroller = GetScroller())
            frame = scroller->GetParent();
    return dynamic_cast<CGlyphViewWindow*>(frame);
}

// ---------------------------------------------------------------- type-to-find

int CGlyphDocView::OnViewKey(UINT key, UINT, UINT flags)
{
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    WORD character = 0;
    // Only a result of exactly 1 is a finished character: 0 means no translation, a negative value
    // a dead key, and 2 two characters. The scan code is taken from bits 16 to 23 of the flags.
    if (::ToAsciiEx(key, (flags >> 16) & 0xFF, state, &character, 0, ::GetKeyboardLayout(0)) != 1)
        return 0;
    if (character <= 0x20 || character > 0xFF)
        return 0;
    return TypeToFind(static_cast<char>(character), ::GetTickCount());
}

int CGlyphDocView::TypeToFind(char character, uint32_t now)
{
    if (static_cast<unsigned char>(character) <= 0x20)
        return 0;
    // Unsigned difference: the tick count wraps.
    const size_t length = std::strlen(m_typedText);
    // With a last tick of 0xFFFFFFF0 and now at 0x10, the difference is 32 milliseconds, so the
    // text goes on across the wrap. The length test keeps room for both the new character and the
    // closing zero.
    if (now - m_lastTyped <= kTypeToFindPause && length + 1 < sizeof(m_typedText))
    {
        m_typedText[length] = character;
        m_typedText[length + 1] = 0;
    }
    else
    {
        // A pause restarts the text; so does a full buffer.
        m_typedText[0] = character;
        m_typedText[1] = 0;
    }
    m_lastTyped = now;
    // The key counts as used even without a document; the text and the time are already updated.
    if (!m_pDocument)
        return 1;
    GlyphIndexEx found = m_pDocument->FindGlyphByText(m_typedText);
    // If the whole text matches nothing, the newest character is tried alone: after "a" and "q", a
    // failed "aq" leads to a search for "q".
    if (found.glyph < 0)
        found = m_pDocument->FindGlyphByText(std::string(1, character));
    if (found.glyph >= 0)
    {
        // Hosted elsewhere (the font window's glyph pane) the view shows it.
        if (CGlyphViewWindow* window = GetGlyphWindow())
            window->ShowGlyph(found.glyph);
        else
            ShowGlyph(found.glyph, 0, false);
    }
    return 1;
}

// ---------------------------------------------------------------- messages

int CGlyphDocView::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CCurrGlyphView::OnCreate(createStruct) == -1)
        return -1;
    CopyPanelsFromScroller();
    return 0;
}

void CGlyphDocView::OnPaint()
{
    // Must come before the early return: constructing the paint DC validates the update region,
    // and without that WM_PAINT would keep coming.
    CPaintDC dc(this);
    CRect update;
    dc.GetClipBox(&update);
    const CRect client = GetClientRect();
    if (!update.IntersectRect(update, client))
        return;
    // The clipped rectangle goes into a copy, so the canvas works only on the visible part while
    // dc keeps its own structure for the end of painting.
    PAINTSTRUCT paint = dc.m_ps;
    paint.rcPaint = update;
    CDrawCanvas canvas;
    canvas.SetPaintStruct(paint);
    canvas.BeginOffscreen();
    PaintView(canvas);
    canvas.FlushOffscreen(1);
}

BOOL CGlyphDocView::OnEraseBkgnd(CDC*) { return TRUE; }

void CGlyphDocView::OnTimer(UINT id) { CCurrGlyphView::OnTimer(id); }

void CGlyphDocView::OnDestroy()
{
    OnDestroyView();
    StopTracking();
    ReleaseShownGlyph();
}

BOOL CGlyphDocView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const bool ctrl = (flags & MK_CONTROL) != 0;
    // The wheel message's flags do not include Alt, so the key state is asked; a negative value
    // means that it is down. Ctrl with Alt is left to the ordinary wheel handling.
    const bool alt = ::GetKeyState(VK_MENU) < 0;
    if (ctrl && !alt)
    {
        // Towards the user: the next glyph.
        if (delta <= 0)
            GoToNextGlyph();
        else
            GoToPreviousGlyph();
        return TRUE;
    }
    return HandleMouseWheel(flags, delta, point);
}

void CGlyphDocView::OnZoomMenuRange(UINT id)
{
    if (CZoomScroller* scroller = GetScroller())
        scroller->OnZoomMenuCommand(id);
}

void CGlyphDocView::OnViewOptionCommand(UINT id)
{
    if (IsPanelMessage(id))
        CEditableZoomView::ListenToMessage(int32_t(id), nullptr);
    else
        OnBackgroundCommand(id);
}

void CGlyphDocView::OnUpdateViewOption(CCmdUI* cmdUI) { OnUpdateBackgroundCommand(cmdUI); }

LRESULT CGlyphDocView::OnGetWindowKind(WPARAM, LPARAM) { return kWindowKind; }
