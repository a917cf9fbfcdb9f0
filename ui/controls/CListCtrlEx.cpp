/*
 * Keeps a report list, its separate column header and the stored column layouts in step. Columns
 * are added to or removed from the base list first and then from the header's records, so both
 * count columns alike, and saving and loading a layout work on those records by column index.
 * Painting and fitting both take their texts from GetCellText, and painting takes its column edges
 * from the header. Mouse and key input passes through DefWindowProc, which compares the selection
 * before and after to report newly selected rows. The in-place edit at the end only posts how the
 * editing ended and leaves closing it to its parent.
 */
#include "ui/controls/CListCtrlEx.h"

#include <algorithm>
#include <vector>

#include "app/ErrorLog.h"
#include "platform/CDC.h"
#include "platform/CWinApp.h"
#include "platform/GDI.h"

namespace
{
// The trailing space is part of the key: the names become "Metrics Mode Column Count" and "Kerning
// Mode Column Count", so the two layouts share one section without overwriting each other.
const char* ModePrefix(bool kerningMode) { return kerningMode ? "Kerning Mode " : "Metrics Mode "; }
} // namespace

// Only binds the header to the list. Its window is made later by GetHeaderCtrlEx, once the list
// has a window of its own.
CListCtrlEx::CListCtrlEx(const char* section)
{
    SetProfileSection(section);
    m_header.Bind(this);
}

CListCtrlEx::~CListCtrlEx() = default;

CHeaderCtrlEx& CListCtrlEx::GetHeaderCtrlEx()
{
    // Before the list has a window the header object is returned without one, so its records can
    // already be used. The rows move down only when the header was really created; after a failure
    // the next call tries again.
    if (IsWindow() && !m_header.IsWindow() && m_header.Create(this))
        SetRowsTop(CHeaderCtrlEx::kHeight);
    return m_header;
}

int CListCtrlEx::InsertColumn(int column, const std::string& heading, int format, int width)
{
    // The record goes in at the index the base answers, not the one asked for, and a negative
    // answer adds none. The default width of -1 is recorded as 0.
    const int index = CListCtrl::InsertColumn(column, heading, format, width);
    if (index >= 0)
        m_header.InsertRecord(index, std::max(0, width));
    return index;
}

bool CListCtrlEx::DeleteColumn(int column)
{
    // The record goes only after the base has dropped the column; a refused deletion must leave
    // both sides unchanged.
    if (!CListCtrl::DeleteColumn(column))
        return false;
    m_header.DeleteRecord(column);
    return true;
}

bool CListCtrlEx::SaveColumnLayout(bool kerningMode)
{
    CWinApp* app = AfxGetApp();
    if (m_section.empty() || !app)
        return false;
    const std::string prefix = ModePrefix(kerningMode);
    const int count = GetColumnCount();
    std::vector<int32_t> widths(size_t(count), 0), visible(size_t(count), 0);
    m_header.GetColumnWidths(widths.data(), count);
    m_header.GetColumnsVisibility(visible.data(), count);
    // The count is stored so that LoadColumnLayout can refuse a layout made for another set of
    // columns.
    app->WriteProfileInt(m_section, prefix + "Column Count", count);
    WriteProfileLongArray(m_section, prefix + "Column Width", widths);
    if (!kerningMode)
        WriteProfileLongArray(m_section, prefix + "Column Visible", visible);
    return true;
}

bool CListCtrlEx::LoadColumnLayout(bool kerningMode)
{
    CWinApp* app = AfxGetApp();
    if (m_section.empty() || !app)
        return false;
    const std::string prefix = ModePrefix(kerningMode);
    const int count = GetColumnCount();
    // A missing entry reads as -1, which no column count equals, so a layout that was never saved
    // is refused here too.
    if (app->GetProfileInt(m_section, prefix + "Column Count", -1) != count)
        return false;
    std::vector<int32_t> values;
    if (!GetProfileLongArray(m_section, prefix + "Column Width", values) || values.size() != size_t(count))
        return false;
    // Stored widths are limited to 0 to 32767 before the header gets them: -5 becomes 0 and 40000
    // becomes 32767.
    for (int32_t& width : values)
        width = std::clamp(width, 0, 0x7FFF);
    m_header.SetColumnWidths(count, values.data());
    if (kerningMode)
        return true;
    if (!GetProfileLongArray(m_section, prefix + "Column Visible", values) || values.size() != size_t(count))
        return false;
    // A column hidden by the load gets width 0 and goes to the end of the
    // order; shown later, it gets back the width it was inserted with.
    m_header.SetColumnsVisibility(count, values.data());
    return true;
}

std::string CListCtrlEx::GetCellText(int row, int column) const
{
    return column == 0 ? GetItemText(row) : std::string();
}

void CListCtrlEx::AutoFitColumn(int column)
{
    if (column < 0 || column >= GetColumnCount() || GetItemCount() == 0 || !IsWindow())
        return;
    // Text widths depend on the font, so the list's own font is selected before measuring, as
    // DrawItem does. A widest text of 40 pixels gives a column of 52; a column of empty texts
    // shrinks to 12.
    CClientDC dc(this);
    if (CFont* font = GetFont())
        dc.SelectObject(font);
    int widest = 0;
    for (int row = 0; row < GetItemCount(); ++row)
        widest = std::max(widest, int(dc.GetTextExtent(GetCellText(row, column)).cx));
    SetColumnWidth(column, widest + 12);
    m_header.Invalidate(FALSE);
}

void CListCtrlEx::OnDividerDoubleClick(int column)
{
    // The answer needs no check here, because AutoFitColumn ignores an index outside the columns.
    AutoFitColumn(m_header.NearestVisibleColumn(column));
}

bool CListCtrlEx::OnHeaderEndDrag(int)
{
    // Posted rather than sent, so the header rearranges its columns only after the handling of the
    // drop has returned.
    if (m_header.IsWindow())
        m_header.PostMessage(HeaderEndDragMessage(), 0, 0);
    return true;
}

bool CListCtrlEx::GetSubItemRect(int row, int column, CRect* rect) const
{
    // GetItemRect supplies the top and bottom of the row; left and right are replaced below. With
    // a left edge of -20 and a width of 100 the cell runs from -20 to 80.
    if (!rect || column < 0 || column >= GetColumnCount() || !GetItemRect(row, rect))
        return false;
    // The header's left edges already count the scrolling.
    const int left = m_header.LeftOf(column);
    rect->left = left;
    rect->right = left + GetColumnWidth(column);
    return true;
}

void CListCtrlEx::DrawItem(SListDrawItem* item)
{
    CDC* dc = item->pDC;
    const bool selected = (item->itemState & LVIS_SELECTED) != 0;
    CRect row = item->rcItem;
    // The background reaches the right end of the client area even when the columns end earlier,
    // so the highlight spans the whole line.
    row.right = std::max(row.right, GetClientRect().right);
    dc->FillSolidRect(&row, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (CFont* font = GetFont())
        dc->SelectObject(font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CPen grid(PS_SOLID, 1, GetSysColor(COLOR_3DLIGHT));
    CPen* old = dc->SelectObject(&grid);
    for (int column = 0; column < GetColumnCount(); ++column)
    {
        CRect cell;
        // Columns of width 0, such as hidden ones, get neither text nor a grid line.
        if (!GetSubItemRect(item->itemID, column, &cell) || cell.Width() <= 0)
            continue;
        // The margins keep the text off the grid line: a cell from 100 to 160 has its text in 103
        // to 158 and its line at 159.
        CRect text(cell.left + 3, cell.top, cell.right - 2, cell.bottom);
        dc->DrawText(GetCellText(item->itemID, column), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        dc->MoveTo(cell.right - 1, cell.top);
        dc->LineTo(cell.right - 1, cell.bottom);
    }
    dc->MoveTo(row.left, row.bottom - 1);
    dc->LineTo(row.right, row.bottom - 1);
    // The grid pen is destroyed when this method returns, so it must leave the device context
    // first.
    dc->SelectObject(old);
}

LRESULT CListCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The header is a window of its own over the top strip, so it has to follow the list's width.
    if (message == WM_SIZE && m_header.IsWindow())
        m_header.MoveWindow(0, 0, GetClientRect().Width(), CHeaderCtrlEx::kHeight);
    return CListCtrl::WindowProc(message, wParam, lParam);
}

LRESULT CListCtrlEx::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool input = message == kLButtonDown || message == kRButtonDown || message == kLButtonUp ||
                       message == kKeyDown;
    if (!input)
        return CListCtrl::DefWindowProc(message, wParam, lParam);
    // The selection is noted before the base handles the input, since afterwards nothing tells
    // which rows are new. A click on a row that is already selected therefore reports nothing, and
    // neither does losing the selection.
    std::vector<bool> before(static_cast<size_t>(GetItemCount()), false);
    for (int i = 0; i < GetItemCount(); ++i)
        before[size_t(i)] = GetItemState(i, LVIS_SELECTED) != 0;
    const LRESULT result = CListCtrl::DefWindowProc(message, wParam, lParam);
    // The rows the input selected, as the list's item-changed notices.
    for (int i = 0; i < GetItemCount() && size_t(i) < before.size(); ++i)
        if (!before[size_t(i)] && GetItemState(i, LVIS_SELECTED))
            OnRowSelected(i);
    return result;
}

// ---------------------------------------------------------------- in-place edit

CLCtrlEdit::~CLCtrlEdit()
{
    // Closed here, while messages sent by the closing still reach this class's WindowProc.
    if (IsWindow())
        DestroyWindow();
}

void CLCtrlEdit::PostEnd(WPARAM code)
{
    // Posted, so the parent acts after the edit's own handler has returned and may then destroy
    // the edit. One editing can post twice: Enter posts 13, and a loss of focus after it posts 0.
    if (CWnd* parent = GetParent(); parent && parent->IsWindow())
        parent->PostMessage(WM_INPLACE_EDIT_END, code, 0);
}

LRESULT CLCtrlEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_KEYDOWN:
        if (wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE)
            PostEnd(wParam);
        break;
    case WM_KILLFOCUS:
    {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        CWnd* parent = GetParent();
        // For a loss of focus wParam names the window that gets it. Focus going to the list itself
        // does not end the editing; focus going elsewhere, or to no known window, does.
        CWnd* next = wParam ? CWnd::FromHandle(reinterpret_cast<QWidget*>(wParam)) : nullptr;
        if (parent && next != parent)
            PostEnd(0);
        return result;
    }
    case WM_LBUTTONDOWN:
    {
        // The coordinates are signed 16-bit halves: 0xFFFB means -5, a point left of the edit, and
        // without the casts it would read as 65531.
        const CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        if (!GetClientRect().PtInRect(point))
        {
            PostEnd(VK_RETURN);
            return 0;
        }
        break;
    }
    case WM_RBUTTONDOWN:
        // Ends the editing as Enter does, and the base edit does not get the click.
        PostEnd(VK_RETURN);
        return 0;
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
