/*
 * Keeps a toolbar as plain records, m_buttons and m_images, and mirrors them in a QToolBar. The
 * public methods pack their arguments into TB_ messages and DefWindowProc answers these from the
 * records; a change to buttons or images ends in Refresh, which fills the bar anew. A click sends
 * WM_COMMAND to the parent. Images come from a shared table filled by RegisterToolBarBitmap, so a
 * bitmap must be registered, and the image size set, before AddBitmap cuts it up.
 */
#include "ui/controls/CToolBarCtrl.h"

#include <map>

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>

#include "platform/CToolTipCtrl.h"

namespace {

// A function-local static is built on the first call, so registering from another file's static
// initialiser works whatever the initialisation order.
std::map<UINT, QImage>& Bitmaps()
{
    static std::map<UINT, QImage> bitmaps;
    return bitmaps;
}

} // namespace

void RegisterToolBarBitmap(UINT id, const QImage& image) { Bitmaps()[id] = image; }

// The pointer leads into the map, whose nodes stay put when other ids are added. Null means the id
// is not registered.
const QImage* FindToolBarBitmap(UINT id)
{
    auto it = Bitmaps().find(id);
    return it == Bitmaps().end() ? nullptr : &it->second;
}

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("ToolbarWindow32", "", style | WS_CHILD, rect, parent, id);
}

QWidget* CToolBarCtrl::CreateWidgetForWindow(const CREATESTRUCT&, QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    return bar;
}

// Separators are passed over even when their idCommand matches, and of buttons sharing an id the
// first wins. The index counts separators and hidden buttons, as m_buttons does.
int CToolBarCtrl::IndexOf(int id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (!(m_buttons[i].fsStyle & TBSTYLE_SEP) && m_buttons[i].idCommand == id)
            return int(i);
    return -1;
}

// For a separator iBitmap is a width, not an image index: 12 gives 12, while 0 or a negative value
// gives 8. An ordinary button or an index out of range gives 0.
int CToolBarCtrl::GetSeparatorWidth(int index) const
{
    if (index < 0 || index >= int(m_buttons.size()) || !(m_buttons[size_t(index)].fsStyle & TBSTYLE_SEP))
        return 0;
    const int width = m_buttons[size_t(index)].iBitmap;
    return width > 0 ? width : 8;
}

// Without a QToolBar widget the records keep their changes and nothing is drawn.
void CToolBarCtrl::Refresh()
{
    auto* bar = qobject_cast<QToolBar*>(GetSafeHwnd());
    if (!bar)
        return;
    bar->clear();
    bar->setIconSize(QSize(m_bitmapSize.cx, m_bitmapSize.cy));
    for (const TBBUTTON& b : m_buttons) {
        // Hidden buttons get no action but keep their record, so positions in the bar can differ
        // from indexes into m_buttons.
        if (b.fsState & TBSTATE_HIDDEN)
            continue;
        if (b.fsStyle & TBSTYLE_SEP) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(QString());
        if (b.iBitmap >= 0 && b.iBitmap < int(m_images.size()))
            action->setIcon(QIcon(QPixmap::fromImage(m_images[size_t(b.iBitmap)])));
        action->setEnabled((b.fsState & TBSTATE_ENABLED) != 0);
        // A checked state makes even a plain button checkable, because a QAction shows as checked
        // only when it is checkable.
        action->setCheckable((b.fsStyle & TBSTYLE_CHECK) || (b.fsState & TBSTATE_CHECKED));
        action->setChecked((b.fsState & TBSTATE_CHECKED) != 0);
        const UINT id = UINT(b.idCommand);
        // With tooltips, the owner gives each button's text (TTN_NEEDTEXT).
        if ((GetStyle() & TBSTYLE_TOOLTIPS) && GetParent())
            action->setToolTip(QString::fromStdString(RequestToolTipText(GetParent(), nullptr, id, 0, nullptr)));
        // The id is captured by value, as b refers to a record that may move or go before the
        // click; the parent is looked up when the click comes.
        QObject::connect(action, &QAction::triggered, Context(), [this, id]() {
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, WPARAM(id), LPARAM(GetSafeHwnd()));
        });
    }
}

LRESULT CToolBarCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Changes one state bit and leaves the others: enabling a button in state 0x01 (checked) gives
    // 0x05. An unknown id answers FALSE without a rebuild.
    auto setState = [&](int id, uint8_t bit, bool on) -> LRESULT {
        const int i = IndexOf(id);
        if (i < 0)
            return FALSE;
        uint8_t& state = m_buttons[size_t(i)].fsState;
        state = on ? uint8_t(state | bit) : uint8_t(state & ~bit);
        Refresh();
        return TRUE;
    };
    switch (message) {
    case TB_ENABLEBUTTON: return setState(int(wParam), TBSTATE_ENABLED, LOWORD(uint64_t(lParam)) != 0);
    case TB_CHECKBUTTON: return setState(int(wParam), TBSTATE_CHECKED, LOWORD(uint64_t(lParam)) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED: {
        const int i = IndexOf(int(wParam));
        if (i < 0)
            return 0;
        // The answer is the bit itself, 4 or 1, so callers compare it with 0 and not with TRUE.
        const uint8_t bit = message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED;
        return (m_buttons[size_t(i)].fsState & bit) ? bit : 0;
    }
    case TB_GETSTATE: {
        const int i = IndexOf(int(wParam));
        // -1 tells an unknown id from a button whose state is 0.
        return i < 0 ? -1 : m_buttons[size_t(i)].fsState;
    }
    case TB_SETSTATE: {
        const int i = IndexOf(int(wParam));
        if (i < 0)
            return FALSE;
        m_buttons[size_t(i)].fsState = uint8_t(LOWORD(uint64_t(lParam)));
        Refresh();
        return TRUE;
    }
    case TB_ADDBITMAP: {
        const auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
        const int n = int(wParam);
        const QImage* bitmap = add ? FindToolBarBitmap(UINT(add->nID)) : nullptr;
        if (!bitmap || n < 0 || m_bitmapSize.cx <= 0 || m_bitmapSize.cy <= 0)
            return -1;
        const int first = int(m_images.size());
        // Image k starts at k times the width: at 16 x 15 the third image is cut from x = 32.
        // Pieces already cut keep their size when TB_SETBITMAPSIZE comes later.
        for (int k = 0; k < n; ++k)
            m_images.push_back(bitmap->copy(k * m_bitmapSize.cx, 0, m_bitmapSize.cx, m_bitmapSize.cy));
        Refresh();
        // The caller needs this offset for iBitmap: with five images already there, the new ones
        // begin at 5.
        return first;
    }
    case TB_ADDBUTTONS: {
        const auto* add = reinterpret_cast<LPCTBBUTTON>(lParam);
        if (!add || int(wParam) < 0)
            return FALSE;
        // The records are copied, so the caller's array need not outlive the call.
        m_buttons.insert(m_buttons.end(), add, add + wParam);
        Refresh();
        return TRUE;
    }
    case TB_DELETEBUTTON:
        if (int(wParam) < 0 || int(wParam) >= int(m_buttons.size()))
            return FALSE;
        m_buttons.erase(m_buttons.begin() + std::ptrdiff_t(wParam));
        Refresh();
        return TRUE;
    case TB_GETBUTTON:
        if (int(wParam) < 0 || int(wParam) >= int(m_buttons.size()) || !lParam)
            return FALSE;
        *reinterpret_cast<LPTBBUTTON>(lParam) = m_buttons[size_t(wParam)];
        return TRUE;
    case TB_BUTTONCOUNT: return LRESULT(m_buttons.size());
    case TB_COMMANDTOINDEX: return IndexOf(int(wParam));
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_SETBITMAPSIZE:
        m_bitmapSize = CSize(LOWORD(uint64_t(lParam)), HIWORD(uint64_t(lParam)));
        Refresh();
        return TRUE;
    case TB_SETBUTTONSIZE:
        m_buttonSize = CSize(LOWORD(uint64_t(lParam)), HIWORD(uint64_t(lParam)));
        return TRUE;
    case TB_GETBUTTONSIZE: return MAKELRESULT(m_buttonSize.cx, m_buttonSize.cy);
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

BOOL CToolBarCtrl::EnableButton(int id, BOOL enable)
{
    return BOOL(SendMessage(TB_ENABLEBUTTON, WPARAM(id), MAKELPARAM(enable ? 1 : 0, 0)));
}
BOOL CToolBarCtrl::CheckButton(int id, BOOL check)
{
    return BOOL(SendMessage(TB_CHECKBUTTON, WPARAM(id), MAKELPARAM(check ? 1 : 0, 0)));
}
BOOL CToolBarCtrl::IsButtonEnabled(int id) const
{
    // SendMessage is not const, hence the cast; the query leaves the records as they are.
    return const_cast<CToolBarCtrl*>(this)->SendMessage(TB_ISBUTTONENABLED, WPARAM(id), 0) != 0;
}
BOOL CToolBarCtrl::IsButtonChecked(int id) const
{
    return const_cast<CToolBarCtrl*>(this)->SendMessage(TB_ISBUTTONCHECKED, WPARAM(id), 0) != 0;
}
int CToolBarCtrl::GetState(int id) const { return int(const_cast<CToolBarCtrl*>(this)->SendMessage(TB_GETSTATE, WPARAM(id), 0)); }
int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID)
{
    TBADDBITMAP add{nullptr, nBitmapID};
    return int(SendMessage(TB_ADDBITMAP, WPARAM(nNumButtons), LPARAM(&add)));
}
BOOL CToolBarCtrl::AddButtons(int nNumButtons, LPCTBBUTTON buttons)
{
    return BOOL(SendMessage(TB_ADDBUTTONS, WPARAM(nNumButtons), LPARAM(buttons)));
}
BOOL CToolBarCtrl::DeleteButton(int index) { return BOOL(SendMessage(TB_DELETEBUTTON, WPARAM(index), 0)); }
BOOL CToolBarCtrl::GetButton(int index, LPTBBUTTON button) const
{
    return BOOL(const_cast<CToolBarCtrl*>(this)->SendMessage(TB_GETBUTTON, WPARAM(index), LPARAM(button)));
}
int CToolBarCtrl::GetButtonCount() const { return int(const_cast<CToolBarCtrl*>(this)->SendMessage(TB_BUTTONCOUNT, 0, 0)); }
int CToolBarCtrl::CommandToIndex(UINT id) const
{
    return int(const_cast<CToolBarCtrl*>(this)->SendMessage(TB_COMMANDTOINDEX, WPARAM(id), 0));
}
BOOL CToolBarCtrl::SetBitmapSize(SIZE size)
{
    return BOOL(SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}
BOOL CToolBarCtrl::SetButtonSize(SIZE size)
{
    return BOOL(SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}
CSize CToolBarCtrl::GetButtonSize() const
{
    // Width and height travel in one value, 23 x 22 as low word 23 and high word 22, so each has
    // 16 bits.
    const LRESULT r = const_cast<CToolBarCtrl*>(this)->SendMessage(TB_GETBUTTONSIZE, 0, 0);
    return CSize(LOWORD(uint64_t(r)), HIWORD(uint64_t(r)));
}
