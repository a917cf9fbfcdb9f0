/*
 * Shows a font project as rows of families, styles and fonts, and turns clicks, keys and drags on
 * them into changes to the project. Rebuild is the centre: it sorts the project, drops the old
 * rows and makes new ones from the expanded flags stored in the project, so a handler alters the
 * project first and then rebuilds. A drag can end in another list, so its rows and source are
 * file-level state, filled by StartDrag and read by OnDragDrop on the receiving list. CFamilyView
 * ties a list to a document and rebuilds it on the document's messages.
 */
#include "ui/windows/CFamilyListView.h"

#include <algorithm>

#include <QPoint>
#include <QWidget>

#include "app/AppShell.h"
#include "app/KeyboardState.h"
#include "platform/LOGFONT.h"
#include "core/CommandFailure.h"
#include "core/Errors.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CProjectConverter.h"
#include "platform/CContextMenuManager.h"
#include "platform/CDC.h"
#include "platform/CToolBarKit.h"

namespace
{
constexpr UINT kWmKillFocus = 0x0008;
constexpr UINT kWmContextMenu = 0x007B;
constexpr UINT kWmSysKeyDown = 0x0104;
constexpr UINT kWmSysKeyUp = 0x0105;
constexpr UINT kWmCommand = 0x0111;
constexpr WPARAM kVkLeft = 0x25, kVkRight = 0x27, kVkDelete = 0x2E;

// The project context menu (resource 321).
const MENUITEMDEF kProjectContextMenu[] = {
    {0, 0, "Project"},
    {1, 32955, "Create &New Family"},
    {1, 32956, "Create New Project &Font..."},
    {1, 0, nullptr},
    {1, 40553, "Font &Info..."},
    {1, 32889, "&Verify Project..."},
    {1, 0, nullptr},
    {1, 57632, "&Delete"},
    {-1, 0, nullptr},
};

// The drag that runs now: its rows and what the source project allows.
std::vector<CFamilyListView::SDragRecord> gDragList;
// Not owned. GetDropMode only compares it with the receiving list's storage, to tell a drop within
// one project from a drop between two.
CProjectStorage* gSourceStorage = nullptr;
// Worked out once when the drag starts, so a receiving list can decide about linking without
// asking the source storage.
bool gSourceMayLinkOut = false;
// One handler for all lists; while it is empty, OnDragDrop sends the requests through the source
// storage itself.
CFamilyListView::DropHandler gDropHandler;
// A value from 0 up replaces the keyboard state, and 0 then means that no modifier is held.
int gModifierOverride = -1;

// The item data of a row is a pointer to a heap SProjectPosition that the row owns. Its numbers
// count from 1, and 0 means "not at this level": {2,0,0} is a family, {2,1,0} a style, {2,1,3} a
// font.
SProjectPosition* PositionOf(uintptr_t data) { return reinterpret_cast<SProjectPosition*>(data); }

// A storage's link capabilities, from its project format.
bool MayLinkIn(const CProjectStorage& s) { return s.KeepsFontReferences(); }
bool MayLinkOut(const CProjectStorage& s) { return s.FontsStayInOwnFiles(); }
bool MayLinkWithin(const CProjectStorage& s) { return s.SharesItemsInProject(); }

} // namespace

BEGIN_MESSAGE_MAP(CFamilyListView, CListCtrl)
ON_MESSAGE(WM_CREATE, OnCreateList)
ON_MESSAGE(CListCtrl::kMouseMove, OnMouseMoveMsg)
ON_MESSAGE(CListCtrl::kLButtonUp, OnLButtonUpMsg)
ON_MESSAGE(CListCtrl::kRButtonDown, OnRButtonDownMsg)
ON_MESSAGE(kWmContextMenu, OnContextMenuMsg)
ON_MESSAGE(CListCtrl::kKeyDown, OnKeyDownMsg)
ON_MESSAGE(CListCtrl::kKeyUp, OnKeyUpMsg)
ON_MESSAGE(kWmSysKeyDown, OnSysKeyMsg)
ON_MESSAGE(kWmSysKeyUp, OnSysKeyMsg)
ON_MESSAGE(kWmKillFocus, OnKillFocusMsg)
ON_MESSAGE(WM_DESTROY, OnDestroyMsg)
ON_MESSAGE(WM_TIMER, OnTimerMsg)
ON_MESSAGE(WM_DRAG_QUERY, OnDragQuery)
ON_MESSAGE(WM_DRAG_MOVE, OnDragMove)
ON_MESSAGE(WM_DRAG_DROP, OnDragDrop)
ON_MESSAGE(WM_GET_WINDOW_KIND, OnGetWindowKind)
ON_MESSAGE(WM_WINDOW_QUERY, OnWindowQuery)
END_MESSAGE_MAP()

CFamilyListView::CFamilyListView()
{
    CContextMenuManager::RegisterMenuResource(kContextMenuId, kProjectContextMenu);
}

CFamilyListView::~CFamilyListView()
{
    // The drag records hold raw storage pointers, so they must not outlive the list whose project
    // they name. The second test also covers a drag that is over, because its records stay in
    // gDragList after the drop.
    if (IsDragging() || gSourceStorage == m_pStorage)
    {
        gDragList.clear();
        gSourceStorage = nullptr;
    }
    // Frees the positions still attached to rows. After OnDestroyMsg has run there are no rows
    // left and this does nothing.
    ClearRows();
}

void CFamilyListView::SetDropHandler(DropHandler handler) { gDropHandler = std::move(handler); }

// The records stay readable after a drop, until the next StartDrag in any list or until a list on
// the source project is destroyed.
const std::vector<CFamilyListView::SDragRecord>& CFamilyListView::DragList() { return gDragList; }

void CFamilyListView::SetModifierOverride(int modifiers) { gModifierOverride = modifiers; }

uint16_t CFamilyListView::Modifiers()
{
    return gModifierOverride >= 0 ? uint16_t(gModifierOverride) : GetModifierKeys();
}

LRESULT CFamilyListView::OnCreateList(WPARAM, LPARAM)
{
    // The owner-draw style is what makes the control call DrawItem for its rows; nothing here
    // relies on the control's own painting.
    ModifyListStyle(0, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    SetRowHeight(kRowHeight);
    // Column 0 holds the tree, with expand box, picture and text. Column 1 holds only the embedded
    // mark, which a double-click toggles.
    InsertColumn(0, "", LVCFMT_LEFT, 200);
    InsertColumn(1, "", LVCFMT_LEFT, 30);
    // Normal, bold, italic and bold italic copies of the list's font.
    LOGFONTA lf{};
    // Without a stock font lf stays zeroed, and the four fonts then differ only in weight and
    // slant on the system's default face.
    if (CFont* base = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))))
        base->GetLogFont(&lf);
    for (int i = 0; i < 4; ++i)
    {
        // The index is a bit set, 1 for bold and 2 for italic, so m_fonts[3] is weight 700 and
        // italic. DrawRow builds its index the same way, so the two must change together.
        LOGFONTA f = lf;
        f.lfWeight = (i & 1) ? 700 : 400;
        f.lfItalic = (i & 2) ? 1 : 0;
        m_fonts[i].CreateFontIndirect(&f);
    }
    return 0;
}

// ---- rows

void CFamilyListView::ClearRows()
{
    // The positions go first, because the item data holds the only pointers to them and
    // DeleteAllItems would lose those.
    for (int i = 0; i < GetItemCount(); ++i)
        delete PositionOf(GetItemData(i));
    DeleteAllItems();
}

// Inserts below the row "after" and returns the new row's index. Callers pass that result back in
// as the next "after", so -1 starts at the top and a run of calls lays out rows in reading order.
int CFamilyListView::InsertRow(int after, const SProjectPosition& position, const std::string& text)
{
    auto* p = new SProjectPosition(position);
    const int row = InsertItem(after + 1, text);
    SetItemData(row, reinterpret_cast<uintptr_t>(p));
    return row;
}

// Returns the 1-based style numbers in display order and leaves the project's own order alone. The
// family must exist, as its pointer is used unchecked.
std::vector<int32_t> CFamilyListView::StyleOrder(int32_t family) const
{
    const CFamily* f = m_pStorage->GetFamily(family);
    std::vector<int32_t> order;
    for (int32_t s = 1; s <= f->GetCount(); ++s)
        order.push_back(s);
    // Regular, bold, italic, bold italic.
    auto rank = [f](int32_t s) {
        // Only the bold (1) and italic (2) bits count. Flags 0, 1, 2 and 3 give ranks 1, 2, 3 and
        // 4.
        const int32_t flags = f->GetStyle(s)->GetFlags() & 3;
        return flags == 2 ? 3 : flags == 3 ? 4 : flags + 1;
    };
    // The sort is stable so that styles with equal flags keep their project order. Styles 1 to 3
    // with flags 2, 0, 0 come out as 2, 3, 1.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return rank(a) < rank(b); });
    return order;
}

// Returns the last row inserted, or the given row when the style has no fonts, so the caller can
// go on from there in both cases.
int CFamilyListView::InsertStyleChildren(int row, int32_t family, int32_t style)
{
    const CStyle* s = m_pStorage->GetStyle(family, style);
    for (int32_t i = 1; i <= s->GetCount(); ++i)
    {
        const SProjectPosition p{family, style, i};
        row = InsertRow(row, p, GetStorage()->GetFontHandler(p)->FormatSizeText());
    }
    return row;
}

int CFamilyListView::InsertFamilyChildren(int row, int32_t family)
{
    for (int32_t style : StyleOrder(family))
    {
        const CStyle* s = m_pStorage->GetStyle(family, style);
        row = InsertRow(row, SProjectPosition{family, style, 0}, s->GetName());
        // The fonts go in directly below their style, before the next style is added; OnDragMove
        // and DeselectChildren find parents and children by this adjacency.
        if (s->expanded)
            row = InsertStyleChildren(row, family, style);
    }
    return row;
}

void CFamilyListView::Rebuild()
{
    // New rows match the project again, so the selection queries may answer once more.
    m_suspended = 0;
    // Focus and scroll place are kept as plain row numbers and must be read before ClearRows
    // empties the list. They are not tied to an item, so after rows come or go the same number may
    // be another item.
    m_focusRow = GetNextItem(-1, LVNI_FOCUSED);
    m_lastVisibleRow = GetTopIndex() + GetCountPerPage() - 1;
    ClearRows();
    if (!m_pStorage)
        return;
    m_pStorage->AddStandardStyles();
    // Sorting renumbers families, so it has to come before any position is stored in a row.
    m_pStorage->Sort();
    const int32_t n = m_pStorage->GetCount();
    int row = -1;
    for (int32_t f = 1; f <= n; ++f)
    {
        const CFamily* family = m_pStorage->GetFamily(f);
        row = InsertRow(row, SProjectPosition{f, 0, 0}, family->GetNaming().FAMILY_NAME);
        if (family->expanded)
            row = InsertFamilyChildren(row, f);
    }
    // An empty project leaves m_firstBuild set, so the automatic opening waits for the first build
    // that has families.
    if (n > 0 && m_firstBuild)
    {
        // The first family with fonts opens, and in it the first style with
        // fonts; the rows follow at once, so that an open family never shows
        // without its children.
        bool opened = false;
        for (int32_t f = 1; f <= n; ++f)
        {
            CFamily* family = m_pStorage->GetFamily(f);
            if (!family->HasItems())
                continue;
            // Stays false when everything was open already, since the rows just made are then
            // right and need no second build.
            opened = opened || !family->expanded;
            family->expanded = 1;
            for (int32_t style : StyleOrder(f))
                if (family->GetStyle(style)->GetCount() > 0)
                {
                    opened = opened || !family->GetStyle(style)->expanded;
                    family->GetStyle(style)->expanded = 1;
                    break;
                }
            break;
        }
        // Cleared before the nested Rebuild below, which would otherwise enter this block again.
        m_firstBuild = 0;
        if (opened)
        {
            Rebuild();
            return;
        }
    }
    // Scrolls back to about the old place. If row 14 was the last visible one and only 8 rows
    // remain, the clamp gives row 7.
    if (GetItemCount() > 0)
        EnsureVisible(std::clamp(m_lastVisibleRow, 0, GetItemCount() - 1), false);
    if (m_focusRow >= 0 && m_focusRow < GetItemCount())
        SetItemState(m_focusRow, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Returns a copy, so the result survives a Rebuild that deletes the row. A row without data yields
// {0,0,0}, which GetRowKind reports as kRowNone.
SProjectPosition CFamilyListView::GetRowPosition(int row) const
{
    const SProjectPosition* p = PositionOf(GetItemData(row));
    return p ? *p : SProjectPosition{};
}

CFamilyListView::ERowKind CFamilyListView::GetRowKind(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return kRowNone;
    const SProjectPosition p = GetRowPosition(row);
    // The deepest level that is set decides, because a font's position carries its style and
    // family numbers too.
    return p.item ? kRowFont : p.style ? kRowStyle : p.family ? kRowFamily : kRowNone;
}

std::string CFamilyListView::GetRowText(int row) const { return GetItemText(row); }

int CFamilyListView::GetRowIndent(ERowKind kind)
{
    return kind == kRowFamily ? 32 : kind == kRowStyle ? 48 : kind == kRowFont ? 64 : 0;
}

int CFamilyListView::GetRowIcon(int row) const
{
    const SProjectPosition p = GetRowPosition(row);
    switch (GetRowKind(row))
    {
    case kRowFamily:
        return kImgFamily;
    case kRowStyle:
    {
        const CStyle* s = m_pStorage->GetStyle(p.family, p.style);
        const int32_t flags = s->GetFlags() & 3;
        const int base = flags == 0 ? kImgStyleRegular
                         : flags == 1 ? kImgStyleBold
                         : flags == 3 ? kImgStyleBoldItalic
                                      : kImgStyleItalic;
        // A style without fonts uses the number 14 above its normal picture, which gives 17 to 20.
        // DrawImage draws that range hollow.
        return s->GetCount() == 0 ? base + 14 : base;
    }
    case kRowFont:
    {
        CFontHandler* h = m_pStorage->GetFontHandler(p);
        // Checked before kind and depth, so a font that is not available shows as missing whatever
        // else it is.
        if (!h->IsAvailable())
            return kImgMissing;
        if (h->GetLocation().IsOutline())
            return kImgOutline;
        switch (h->GetDepth())
        {
        case 2:
        case 4:
        case 8:
            return h->IsGray() ? kImgGrays : kImgColors;
        case 16:
            return kImgColors;
        case 32:
            return kImgMillions;
        default:
            return kImgOneBit;
        }
    }
    default:
        return -1;
    }
}

// Marks repeated uses of a shared font. The first use gets no overlay; GetRowFontStyle sets it in
// bold and the later ones in italic.
int CFamilyListView::GetRowOverlay(int row) const
{
    if (GetRowKind(row) != kRowFont)
        return -1;
    const SProjectPosition p = GetRowPosition(row);
    int32_t shared = 0, first = 0;
    m_pStorage->IsHandlerShared(m_pStorage->GetFontHandler(p), p, shared, first);
    return shared && !first ? kImgReused : -1;
}

void CFamilyListView::GetRowFontStyle(int row, bool& bold, bool& italic, bool& grayed) const
{
    bold = italic = grayed = false;
    const SProjectPosition p = GetRowPosition(row);
    switch (GetRowKind(row))
    {
    case kRowFamily:
        bold = true;
        break;
    case kRowStyle:
    {
        const CStyle* s = m_pStorage->GetStyle(p.family, p.style);
        bold = (s->GetFlags() & 1) != 0;
        italic = (s->GetFlags() & 2) != 0;
        grayed = s->GetCount() == 0;
        break;
    }
    case kRowFont:
    {
        int32_t shared = 0, first = 0;
        m_pStorage->IsHandlerShared(m_pStorage->GetFontHandler(p), p, shared, first);
        bold = shared && first;
        italic = shared && !first;
        break;
    }
    default:
        break;
    }
}

// ---- expansion

void CFamilyListView::SetExpanded(int row, bool expanded)
{
    if (!m_pStorage)
        return;
    if (row == -1)
    {
        // Collapsing clears only the family flags, so a family opened again shows its styles as
        // they were. Expanding opens at most the first four styles in project order.
        for (int32_t f = 1; f <= m_pStorage->GetCount(); ++f)
        {
            CFamily* family = m_pStorage->GetFamily(f);
            family->expanded = expanded ? 1 : 0;
            if (expanded)
                for (int32_t s = 1; s <= std::min<int32_t>(4, family->GetCount()); ++s)
                    family->GetStyle(s)->expanded = 1;
        }
        Rebuild();
        return;
    }
    if (row < 0 || row >= GetItemCount())
        return;
    const SProjectPosition p = GetRowPosition(row);
    if (GetRowKind(row) == kRowFamily)
        m_pStorage->GetFamily(p.family)->expanded = expanded ? 1 : 0;
    else if (GetRowKind(row) == kRowStyle)
        m_pStorage->SetStyleExpanded(p.family, p.style, expanded ? 1 : 0);
    Rebuild();
}

// Flips the flag in the project and rebuilds, so row numbers held by the caller may be stale
// afterwards. A font row has nothing to open and returns without a rebuild.
void CFamilyListView::ToggleExpansion(int row)
{
    const SProjectPosition p = GetRowPosition(row);
    if (GetRowKind(row) == kRowFamily)
    {
        CFamily* f = m_pStorage->GetFamily(p.family);
        f->expanded = f->expanded ? 0 : 1;
    }
    else if (GetRowKind(row) == kRowStyle)
    {
        CStyle* s = m_pStorage->GetStyle(p.family, p.style);
        m_pStorage->SetStyleExpanded(p.family, p.style, s->expanded ? 0 : 1);
    }
    else
        return;
    Rebuild();
}

// ---- selection

bool CFamilyListView::HasSelection() const { return !m_suspended && GetSelectedCount() > 0; }

// Starts a walk over the selected rows that GetNextSelected continues. The list has a single
// cursor, so two walks cannot be nested.
bool CFamilyListView::GetFirstSelected(SProjectPosition& position, int& row)
{
    m_selectionCursor = 0;
    return GetNextSelected(position, row);
}

bool CFamilyListView::GetNextSelected(SProjectPosition& position, int& row)
{
    if (m_suspended)
        return false;
    // The search begins after the row it is given, hence the -1. After a hit in row 3 the cursor
    // is 4 and the next search looks from row 4 on; a cursor of 0 passes -1, which starts at the
    // top.
    const int next = GetNextItem(m_selectionCursor - 1, LVNI_SELECTED);
    if (next < 0)
        return false;
    position = GetRowPosition(next);
    row = next;
    m_selectionCursor = next + 1;
    return true;
}

bool CFamilyListView::AnySelectedEmbedded() const
{
    if (m_suspended || !m_pStorage)
        return false;
    for (int r = GetNextItem(-1, LVNI_SELECTED); r >= 0; r = GetNextItem(r, LVNI_SELECTED))
        if (m_pStorage->IsEmbedded(GetRowPosition(r)))
            return true;
    return false;
}

bool CFamilyListView::AnySelectedNotEmbedded() const
{
    if (m_suspended || !m_pStorage)
        return false;
    for (int r = GetNextItem(-1, LVNI_SELECTED); r >= 0; r = GetNextItem(r, LVNI_SELECTED))
        if (!m_pStorage->IsEmbedded(GetRowPosition(r)))
            return true;
    return false;
}

// Selects the row at this position and deselects the others; the state mask leaves the focus
// alone. If the item sits under a collapsed parent, no row matches and the selection ends up
// empty.
void CFamilyListView::SelectItem(const SProjectPosition& position)
{
    for (int r = 0; r < GetItemCount(); ++r)
        SetItemState(r, GetRowPosition(r) == position ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

// ---- clicks and keys

void CFamilyListView::OpenRow(int row)
{
    if (!m_pStorage)
        return;
    if (CFamilyDocument* document = m_pStorage->GetOwner())
        document->OpenItem(GetRowPosition(row));
    if (QWidget* w = GetSafeHwnd())
        w->activateWindow();
}

void CFamilyListView::OnReflectedNotify(UINT code, NMLISTVIEW* info)
{
    if (!m_pStorage)
        return;
    // A position the project no longer has ends the click quietly.
    try
    {
        HandleNotify(code, info);
    }
    catch (...)
    {
        // The rows are made anew, so they agree with the project again.
        Rebuild();
    }
}

void CFamilyListView::HandleNotify(UINT code, NMLISTVIEW* info)
{
    const int row = info->iItem;
    if (code == NM_CLICK)
    {
        // The first 16 pixels of column 0 are the place of the expand box, which DrawRow puts left
        // of the pictures.
        if (row >= 0 && info->iSubItem == 0 && info->ptAction.x <= 16)
            ToggleExpansion(row);
    }
    else if (code == NM_DBLCLK)
    {
        if (row < 0)
            return;
        if (info->iSubItem == 1)
        {
            const SProjectPosition p = GetRowPosition(row);
            m_pStorage->SetEmbedded(p, !m_pStorage->IsEmbedded(p));
            // The project changed: it must be saved again.
            if (CFamilyDocument* document = m_pStorage->GetOwner())
                document->SetModified(true);
            Invalidate();
        }
        else if (GetRowKind(row) == kRowFont)
            OpenRow(row);
        else
            ToggleExpansion(row);
    }
    else if (code == LVN_BEGINDRAG)
    {
        // Only notes the wish to drag. The next mouse move or the button release calls StartDrag,
        // as those messages carry the point it needs.
        if (!m_suspended && GetSelectedCount() > 0)
            m_beginPending = 1;
    }
}

// Takes the rows below an open family or style out of the selection, up to the next row of the
// same level or higher. A collapsed parent has no child rows to clear.
void CFamilyListView::DeselectChildren(int row)
{
    const SProjectPosition p = GetRowPosition(row);
    const ERowKind kind = GetRowKind(row);
    if (kind == kRowFamily && m_pStorage->GetFamily(p.family)->expanded)
    {
        for (int r = row + 1; r < GetItemCount() && GetRowKind(r) != kRowFamily; ++r)
            SetItemState(r, 0, LVIS_SELECTED);
    }
    else if (kind == kRowStyle && m_pStorage->GetStyle(p.family, p.style)->expanded)
    {
        for (int r = row + 1; r < GetItemCount() && GetRowKind(r) == kRowFont; ++r)
            SetItemState(r, 0, LVIS_SELECTED);
    }
}

void CFamilyListView::StartDrag(CPoint point)
{
    gSourceStorage = m_pStorage;
    gSourceMayLinkOut = m_pStorage && MayLinkOut(*m_pStorage);
    gDragList.clear();
    for (int r = GetNextItem(-1, LVNI_SELECTED); r >= 0; r = GetNextItem(r, LVNI_SELECTED))
    {
        // Must run before the loop looks for the next selected row. With a family, its style and a
        // font all selected, only the family is recorded, so the font is not sent twice.
        DeselectChildren(r);
        const SProjectPosition p = GetRowPosition(r);
        gDragList.push_back(SDragRecord{m_pStorage, p.family, p.style, p.item});
    }
    m_beginPending = 0;
    BeginDrag(point.x, point.y);
}

LRESULT CFamilyListView::OnMouseMoveMsg(WPARAM flags, LPARAM point)
{
    // A pending drag starts on the first move after LVN_BEGINDRAG; later moves only carry it on.
    if (m_beginPending)
        StartDrag(ParamPoint(point));
    else if (IsDragging())
    {
        const CPoint p = ParamPoint(point);
        DragMove(p.x, p.y);
    }
    else
        return DefWindowProc(kMouseMove, flags, point);
    return 0;
}

LRESULT CFamilyListView::OnLButtonUpMsg(WPARAM flags, LPARAM point)
{
    // The default handling goes first because it can deliver LVN_BEGINDRAG and so set
    // m_beginPending, which is tested next.
    DefWindowProc(kLButtonUp, flags, point);
    // A drag the release started (past the threshold) drops where the
    // button is let go.
    if (m_beginPending)
        StartDrag(ParamPoint(point));
    if (IsDragging())
    {
        const CPoint p = ParamPoint(point);
        EndDrag(p.x, p.y, 0);
    }
    return 0;
}

LRESULT CFamilyListView::OnRButtonDownMsg(WPARAM flags, LPARAM point)
{
    const CPoint p = ParamPoint(point);
    ShowContextMenu(p.x, p.y);
    return DefWindowProc(kRButtonDown, flags, point);
}

LRESULT CFamilyListView::OnContextMenuMsg(WPARAM, LPARAM)
{
    const CPoint p = CDragPlatform::Get().ScreenToClient(this, CDragPlatform::Get().GetCursorPos());
    ShowContextMenu(p.x, p.y);
    return 0;
}

void CFamilyListView::ShowContextMenu(int x, int y)
{
    IAppShell* app = IAppShell::Get();
    CMDIFrameWnd* main = app ? app->MainFrame() : nullptr;
    if (!main || !app->ToolBarKit())
        return;
    // The commands travel the routing of the project frame.
    auto* frame = dynamic_cast<CFrameWnd*>(GetParent());
    const CPoint s = CDragPlatform::Get().ClientToScreen(this, CPoint{x, y});
    app->ToolBarKit()->ContextMenus().ShowPopupMenu(kContextMenuId, QPoint(s.x, s.y), frame ? frame : main);
}

LRESULT CFamilyListView::OnKeyDownMsg(WPARAM key, LPARAM flags)
{
    if (IsDragging())
    {
        DefWindowProc(kKeyDown, key, flags);
        // A key press may have changed the modifiers and with them the drop mode, so the cursor is
        // chosen again without waiting for the mouse to move.
        SetDragCursor(TargetAccepts());
        return 0;
    }
    const bool ctrl = (Modifiers() & 0x0100) != 0;
    if (key == kVkLeft || key == kVkRight)
    {
        const int row = ctrl ? -1 : GetNextItem(-1, LVNI_FOCUSED);
        // GetNextItem returns -1 when no row has the focus, and SetExpanded takes -1 as "every
        // family". The test lets -1 through only when Ctrl asked for it.
        if (row != -1 || ctrl)
            SetExpanded(row, key == kVkRight);
        return DefWindowProc(kKeyDown, key, flags);
    }
    if (key == kVkDelete)
    {
        IAppShell* app = IAppShell::Get();
        // Sends the same command number as the Delete entry of the context menu, so key and menu
        // lead to one command.
        if (app && app->MainFrame())
            app->MainFrame()->SendMessage(kWmCommand, kCmdDelete, 0);
    }
    return DefWindowProc(kKeyDown, key, flags);
}

LRESULT CFamilyListView::OnKeyUpMsg(WPARAM key, LPARAM flags)
{
    DefWindowProc(kKeyUp, key, flags);
    if (IsDragging())
        SetDragCursor(TargetAccepts());
    return 0;
}

// Alt arrives as a system key, and it decides between move and copy. During a drag the key only
// updates the cursor and goes no further.
LRESULT CFamilyListView::OnSysKeyMsg(WPARAM key, LPARAM flags)
{
    if (IsDragging())
    {
        SetDragCursor(TargetAccepts());
        return 0;
    }
    return DefWindowProc(kWmSysKeyDown, key, flags);
}

LRESULT CFamilyListView::OnKillFocusMsg(WPARAM, LPARAM)
{
    // Takes the drop mark away; -1 means that no row is marked.
    if (m_dropRow >= 0)
    {
        m_dropRow = -1;
        Invalidate();
    }
    return 0;
}

// The drag's tick lets the target under the cursor scroll.
LRESULT CFamilyListView::OnTimerMsg(WPARAM id, LPARAM)
{
    if (id == kDragTimerId && IsDragging())
        OnDragTimer();
    return 0;
}

LRESULT CFamilyListView::OnDestroyMsg(WPARAM, LPARAM)
{
    // Frees the row positions while the list control still exists and can be asked for them.
    ClearRows();
    return 0;
}

// ---- the drag

int CFamilyListView::GetDropMode(uint16_t modifiers) const
{
    const bool alt = (modifiers & 0x0800) != 0;
    const bool ctrl = (modifiers & 0x0100) != 0;
    if (!m_pStorage)
        return 1;
    // Within one project, no Alt means move, even with Ctrl held. Alt copies, and Alt with Ctrl
    // (0x0900) links if the project format shares items, otherwise it copies too.
    if (m_pStorage == gSourceStorage)
    {
        if (!alt)
            return 0;
        return ctrl && MayLinkWithin(*m_pStorage) ? 2 : 1;
    }
    // Between projects the result is never 0, so fonts do not leave their source. A link needs Alt
    // and Ctrl, a source that allows linking out and a target that keeps references; failing one
    // of these, it is a copy.
    return gSourceMayLinkOut && alt && ctrl && MayLinkIn(*m_pStorage) ? 2 : 1;
}

void CFamilyListView::SetDragCursor(int accepted)
{
    if (!accepted)
    {
        ShowCursor(m_refuseCursor);
        return;
    }
    const int mode = GetDropMode(Modifiers());
    CWnd* target = GetDragTarget();
    // The target is asked for its kind by message, as it may be any window. The copy and link
    // cursors appear only over a project list; a move or another target gets the plain accept
    // cursor.
    if (target && target->SendMessage(WM_GET_WINDOW_KIND, 0, 0) == kWindowKindProjectList)
    {
        if (mode == 1)
        {
            ShowCursor(m_copyCursor);
            return;
        }
        if (mode == 2)
        {
            ShowCursor(m_linkCursor);
            return;
        }
    }
    ShowCursor(m_acceptCursor);
}

LRESULT CFamilyListView::OnDragQuery(WPARAM kind, LPARAM)
{
    if (int(kind) != kDragKindProjectRows)
        return 0;
    // A list that is not dragging itself must be the target of another list's drag. OnWindowQuery
    // reports this flag for kQueryDropCopies.
    m_outsideDrag = IsDragging() ? 0 : 1;
    return DRAG_ACCEPT;
}

LRESULT CFamilyListView::OnDragMove(WPARAM, LPARAM point)
{
    // The parameter is a pointer to a CPoint, not a packed point as in the mouse messages.
    const CPoint p = *reinterpret_cast<const CPoint*>(point);
    int row = HitTest(p);
    // A point below or beside the rows keeps the last marked row, and that row is still the target
    // if the drop comes there.
    if (row < 0 || row == m_dropRow)
        return 0;
    // Fonts are dropped into a style, so a font row stands for the style above it. With a family
    // in row 0, a style in row 1 and fonts in rows 2 and 3, pointing at row 3 marks row 1.
    if (GetRowKind(row) == kRowFont)
    {
        int r = row - 1;
        while (r > 0 && GetRowKind(r) != kRowStyle)
            --r;
        if (r > 0)
            row = r;
    }
    Invalidate();
    m_dropRow = row;
    return 0;
}

// Runs on the receiving list, so m_pStorage is the destination, while gDragList names the source.
// Both may be the same project.
LRESULT CFamilyListView::OnDragDrop(WPARAM, LPARAM)
{
    m_outsideDrag = 0;
    if (QWidget* w = GetSafeHwnd())
        if (!w->hasFocus())
            w->setFocus();
    // Copied before anything is sent, since a transfer can change the project and the rows. With
    // no marked row, family and style are 0.
    const SProjectPosition target = m_dropRow >= 0 ? GetRowPosition(m_dropRow) : SProjectPosition{};
    const int16_t mode = int16_t(GetDropMode(Modifiers()));
    std::vector<SProjectItemRequest> requests;
    for (const SDragRecord& r : gDragList)
        requests.push_back(SProjectItemRequest{m_pStorage, r.family, r.style, r.item, mode, target.family, target.style});
    if (!requests.empty() && gDragList.front().storage)
    {
        // StartDrag fills all records from one list, so the first record's storage speaks for them
        // all.
        CProjectStorage& source = *gDragList.front().storage;
        try
        {
            if (gDropHandler)
                gDropHandler(source, requests);
            else
            {
                // Each row becomes a send event of the source project, which
                // delivers them at once.
                for (const SProjectItemRequest& r : requests)
                    source.SendFont(r, false);
                if (CFamilyDocument* document = source.GetOwner())
                    document->ProcessPendingEvents();
            }
        }
        catch (...)
        {
            ReportCommandFailure("The fonts could not be moved", std::current_exception());
        }
    }
    // Reached after a failure as well, so the mark disappears and the rows show whatever part of
    // the transfer took place.
    m_dropRow = -1;
    Rebuild();
    return 0;
}

LRESULT CFamilyListView::OnWindowQuery(WPARAM code, LPARAM)
{
    return code == kQueryDropCopies ? m_outsideDrag : 0;
}

// ---- painting

namespace
{
// The small pictures of the rows, drawn in place of the icon images.
void DrawExpandBox(CDC& dc, int x, int y, bool expanded)
{
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    CBrush white(GetSysColor(COLOR_WINDOW));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&white);
    // Rectangle leaves out its right and bottom edge, so the box covers 9 pixels, from 4 to 12,
    // with its centre at 8. The 5-pixel strokes from 6 to 10 cross there: a minus when open, a
    // plus when closed.
    dc.Rectangle(x + 4, y + 4, x + 13, y + 13);
    dc.MoveTo(x + 6, y + 8);
    dc.LineTo(x + 11, y + 8);
    if (!expanded)
    {
        dc.MoveTo(x + 8, y + 6);
        dc.LineTo(x + 8, y + 11);
    }
    // The old objects go back before pen and brush are destroyed, because GDI objects must not be
    // deleted while selected into a device context.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

// Colours of the kind pictures by image number.
COLORREF ImageColour(int image)
{
    switch (image)
    {
    case CFamilyListView::kImgEmbedded:
        return RGB(0, 128, 0);
    case CFamilyListView::kImgFamily:
        return RGB(0, 0, 160);
    case CFamilyListView::kImgOutline:
        return RGB(160, 0, 160);
    case CFamilyListView::kImgGrays:
        return RGB(96, 96, 96);
    case CFamilyListView::kImgColors:
    case CFamilyListView::kImgMillions:
        return RGB(200, 80, 0);
    case CFamilyListView::kImgMissing:
        return RGB(200, 0, 0);
    case CFamilyListView::kImgDropFamily:
    case CFamilyListView::kImgDropStyle:
        return RGB(255, 0, 0);
    default:
        return RGB(0, 0, 0);
    }
}

// Draws a 10-pixel square, hollow for "not embedded", "reused" and empty styles, filled for the
// rest. A negative number draws nothing, so the -1 of GetRowOverlay can be passed in unchecked.
void DrawImage(CDC& dc, int image, int x, int y)
{
    if (image < 0)
        return;
    const COLORREF c = ImageColour(image);
    CPen pen(PS_SOLID, 1, c);
    CPen* oldPen = dc.SelectObject(&pen);
    if (image == CFamilyListView::kImgNotEmbedded || image == CFamilyListView::kImgReused ||
        (image >= CFamilyListView::kImgStyleRegular + 14 && image <= CFamilyListView::kImgStyleItalic + 14))
    {
        CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(x + 3, y + 3, x + 13, y + 13);
        dc.SelectObject(oldBrush);
    }
    else
    {
        CBrush brush(c);
        CBrush* oldBrush = dc.SelectObject(&brush);
        dc.Rectangle(x + 3, y + 3, x + 13, y + 13);
        dc.SelectObject(oldBrush);
    }
    dc.SelectObject(oldPen);
}
} // namespace

void CFamilyListView::DrawItem(SListDrawItem* item)
{
    if (!item || !item->pDC || !m_pStorage)
        return;
    // Rows left over from a project that changed under them draw nothing;
    // the rebuild that follows the change repaints them.
    try
    {
        DrawRow(*item);
    }
    catch (...)
    {
    }
}

void CFamilyListView::DrawRow(SListDrawItem& drawn)
{
    SListDrawItem* item = &drawn;
    CDC& dc = *item->pDC;
    const int row = item->itemID;
    const ERowKind kind = GetRowKind(row);
    if (kind == kRowNone)
        return;
    const SProjectPosition p = GetRowPosition(row);
    const bool selected = (item->itemState & LVIS_SELECTED) != 0;
    int background = kind == kRowFamily ? COLOR_BTNFACE : kind == kRowStyle ? COLOR_SCROLLBAR : COLOR_WINDOW;
    if (selected)
        background = HasFocus() ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
    // The line closes a block: it goes under the last row, a collapsed family, and a style that
    // shows no fonts because it is collapsed or empty.
    bool underline = row == GetItemCount() - 1;
    if (kind == kRowFamily)
        underline = underline || !m_pStorage->GetFamily(p.family)->expanded;
    else if (kind == kRowStyle)
    {
        const CStyle* s = m_pStorage->GetStyle(p.family, p.style);
        underline = underline || !s->expanded || s->GetCount() == 0;
    }
    bool bold, italic, grayed;
    GetRowFontStyle(row, bold, italic, grayed);

    CPen fill(PS_SOLID, 1, GetSysColor(background));
    CBrush brush(GetSysColor(background));
    CPen line(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    // With a row height of 20 this is 2 pixels below the top of the row.
    const int iconTop = item->rcItem.top + (kRowHeight - 18) / 2 + 1;
    int left = -GetScrollX() + 1;
    for (int column = 0; column < 2; ++column)
    {
        const CRect cell(left, item->rcItem.top, left + GetColumnWidth(column), item->rcItem.bottom);
        left = cell.right;
        CPen* oldPen = dc.SelectObject(&fill);
        CBrush* oldBrush = dc.SelectObject(&brush);
        dc.Rectangle(&cell);
        // The pen to restore is already in oldPen from the first selection, so this result is not
        // needed.
        dc.SelectObject(&line);
        if (underline)
        {
            dc.MoveTo(cell.left, cell.bottom - 1);
            dc.LineTo(cell.right, cell.bottom - 1);
        }
        if (column == 1)
        {
            dc.MoveTo(cell.right - 1, cell.top);
            dc.LineTo(cell.right - 1, cell.bottom);
            DrawImage(dc, m_pStorage->IsEmbedded(p) ? kImgEmbedded : kImgNotEmbedded, cell.left, iconTop);
        }
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        if (column != 0)
            continue;
        // The text.
        CRect text(cell.left + GetRowIndent(kind) + 3, cell.top, cell.right - 2, cell.bottom);
        CFont* oldFont = dc.SelectObject(&m_fonts[(bold ? 1 : 0) | (italic ? 2 : 0)]);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : grayed ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        dc.DrawText(GetRowText(row), &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        dc.SelectObject(oldFont);
        // The pictures at their fixed places.
        const int x0 = cell.left - 1;
        if (kind == kRowFamily)
        {
            DrawExpandBox(dc, x0, iconTop, m_pStorage->GetFamily(p.family)->expanded != 0);
            DrawImage(dc, row == m_dropRow ? kImgDropFamily : kImgFamily, x0 + 16, iconTop);
        }
        else if (kind == kRowStyle)
        {
            DrawExpandBox(dc, x0, iconTop, m_pStorage->GetStyle(p.family, p.style)->expanded != 0);
            DrawImage(dc, GetRowIcon(row), x0 + 32, iconTop);
            // The drop picture is drawn over the style's own one, while a marked family gets its
            // drop picture instead.
            if (row == m_dropRow)
                DrawImage(dc, kImgDropStyle, x0 + 32, iconTop);
        }
        else
        {
            DrawImage(dc, GetRowIcon(row), x0 + 48, iconTop);
            DrawImage(dc, GetRowOverlay(row), x0 + 48, iconTop);
        }
    }
}

// ---- the project window's list

CFamilyView::CFamilyView() = default;

CFamilyView::~CFamilyView() { SetDocument(nullptr); }

// Only changes whose messages are heard; the rows stay as they are until AttachStorage sets the
// project. Null just detaches, which the destructor uses so that the document keeps no pointer to
// a dead list.
void CFamilyView::SetDocument(CFamilyDocument* document)
{
    if (m_pDocument)
        m_pDocument->DetachListener(this);
    m_pDocument = document;
    if (m_pDocument)
        m_pDocument->AttachListener(this);
}

void CFamilyView::AttachStorage(CFamilyDocument* document)
{
    SetStorage(document ? &document->GetStorage() : nullptr);
    Invalidate();
    Rebuild();
}

// Gives for example "Families: 3, fonts: 12", and leaves the second part out when the count is 0.
std::string CFamilyView::GetStatusText() const
{
    const CProjectStorage* storage = GetStorage();
    if (!storage)
        return "Families: 0";
    std::string text = "Families: " + std::to_string(storage->GetCount());
    const int32_t fonts = storage->CountFonts(false);
    if (fonts > 0)
        text += ", fonts: " + std::to_string(fonts);
    return text;
}

void CFamilyView::OnProjectChanged(bool)
{
    if (m_pStatus)
        m_pStatus->SetWindowText(GetStatusText());
    Rebuild();
}

void CFamilyView::OnProjectReloaded()
{
    // The rows still hold positions of the old contents, so the selection queries answer "nothing"
    // until Rebuild has replaced them and lifted the suspension.
    SetSuspended(true);
    // Lets the coming Rebuild open the first family with fonts again, as for a newly shown
    // project.
    SetFirstBuild(true);
    OnProjectChanged(true);
    Invalidate();
    if (CWnd* parent = GetParent())
        parent->Invalidate();
}

void CFamilyView::HideFrame()
{
    if (CWnd* parent = GetParent())
        parent->ShowWindow(SW_HIDE);
}

void CFamilyView::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kMsgBroadcasterDied)
    {
        // The cast matters: the address of the LBroadcaster part can differ from that of the
        // document, and the parameter is compared as a bare pointer.
        if (parameter == static_cast<LBroadcaster*>(m_pDocument))
        {
            // The pointer is simply dropped, since a dying document must not be called to detach.
            // Its storage was reached through it, so the list lets go of that and of its rows too.
            m_pDocument = nullptr;
            SetStorage(nullptr);
            ClearRows();
        }
        return;
    }
    StListeningStopper stop(this);
    if (message == kMsgProjectReloaded)
        OnProjectReloaded();
    else if (message == kMsgProjectChanged)
        OnProjectChanged(reinterpret_cast<intptr_t>(parameter) != 0);
}
