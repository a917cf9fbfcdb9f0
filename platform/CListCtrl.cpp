/*
 * Draws and runs a report-style list by itself: rows, column titles, selection, scrolling and
 * mouse and keyboard input, all on a plain window. Rows live in m_items together with their
 * selected and focused bits, and m_top is the first row shown; painting, hit testing and scrolling
 * all calculate from m_top, m_rowHeight and m_rowsTop. Input reaches DefWindowProc, which changes
 * the state and then reports through Notify or SelectOnly, first to OnReflectedNotify and then to
 * the m_notify callback. Methods that add or remove rows must keep m_anchor and m_top valid and
 * refresh the scroll bar.
 */
#include "platform/CListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <QWidget>

#include "platform/CDC.h"

namespace
{
// Modifier bits in the wParam of mouse messages.
constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkControl = 0x0008;
constexpr WPARAM kVkHome = 0x24, kVkEnd = 0x23, kVkUp = 0x26, kVkDown = 0x28, kVkPrior = 0x21, kVkNext = 0x22;
// Pixels the pointer moves with the button down before a drag begins.
constexpr int kDragThreshold = 4;
} // namespace

CListCtrl::CListCtrl() = default;

// The list owns the image strip handed to SetSmallImages.
CListCtrl::~CListCtrl()
{
    if (m_images)
        DeleteObject(m_images);
}

BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_VSCROLL()
// A list control takes double clicks as such (its class asks for them).
PM_MSG_ENTRY(kLButtonDblClk, return self->DefWindowProc(kLButtonDblClk, w, l);)
END_MESSAGE_MAP()

bool CListCtrl::Create(uint32_t style, const CRect& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, "", style | WS_CHILD, rect, parent, id))
        return false;
    if (QWidget* w = GetSafeHwnd())
        w->setFocusPolicy(Qt::StrongFocus);
    return true;
}

bool CListCtrl::SetBkColor(COLORREF colour)
{
    m_bkColor = colour;
    Invalidate();
    return true;
}

bool CListCtrl::SetTextBkColor(COLORREF colour)
{
    m_textBkColor = colour;
    Invalidate();
    return true;
}

// The background goes first, since an unselected row without a text background colour paints none
// of its own.
void CListCtrl::OnPaint()
{
    CPaintDC dc(this);
    const CRect client = GetClientRect();
    CBrush window(m_bkColor == CLR_NONE ? GetSysColor(COLOR_WINDOW) : m_bkColor);
    dc.FillRect(&client, &window);
    if (m_header)
        DrawHeader(&dc);
    PaintRows(&dc);
}

// Takes ownership of the strip and deletes the previous one, unless the same handle is set again.
// A width of zero or less becomes 16. The transparent colour is cut to 24 bits because the drawing
// code masks each pixel it reads in the same way.
void CListCtrl::SetSmallImages(HBITMAP strip, int imageWidth, COLORREF transparent)
{
    if (m_images && m_images != strip)
        DeleteObject(m_images);
    m_images = strip;
    m_imageWidth = imageWidth > 0 ? imageWidth : 16;
    m_transparent = transparent & 0xFFFFFF;
    Invalidate();
}

// Makes PaintRows use DrawStandardRow instead of calling DrawItem for each row.
void CListCtrl::UseStandardDrawing(bool withHeader)
{
    m_standard = true;
    ShowHeader(withHeader);
}

void CListCtrl::ShowHeader(bool show)
{
    // The title strip is one row height plus 4 pixels, and rows start below it. Without a header
    // they start at 0.
    m_header = show;
    SetRowsTop(show ? m_rowHeight + 4 : 0);
    Invalidate();
}

bool CListCtrl::SetItemText(int index, int column, const std::string& text)
{
    if (index < 0 || index >= int(m_items.size()) || column < 0)
        return false;
    SItem& item = m_items[size_t(index)];
    if (column == 0)
        item.text = text;
    else
    {
        // Column 0 is kept in text and column n in more[n - 1], grown on demand. Setting column 3
        // of a new row resizes more to 3 and fills more[2], leaving columns 1 and 2 empty.
        if (item.more.size() < size_t(column))
            item.more.resize(size_t(column));
        item.more[size_t(column) - 1] = text;
    }
    Invalidate();
    return true;
}

std::string CListCtrl::GetItemText(int index, int column) const
{
    if (index < 0 || index >= int(m_items.size()) || column < 0)
        return std::string();
    const SItem& item = m_items[size_t(index)];
    if (column == 0)
        return item.text;
    return size_t(column) <= item.more.size() ? item.more[size_t(column) - 1] : std::string();
}

bool CListCtrl::SetItemImage(int index, int image)
{
    if (index < 0 || index >= int(m_items.size()))
        return false;
    m_items[size_t(index)].image = image;
    Invalidate();
    return true;
}

int CListCtrl::GetItemImage(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].image : -1;
}

// The comparison gets the items' data values, not row numbers. Selection and focus move along
// because they are stored in the items, but the anchor is a row number, so its data is remembered
// and looked up again after sorting. If several items share that data, the first of them becomes
// the anchor.
void CListCtrl::SortItems(const std::function<int(uintptr_t a, uintptr_t b)>& compare)
{
    if (!compare)
        return;
    const uintptr_t anchor = m_anchor >= 0 && m_anchor < int(m_items.size()) ? m_items[size_t(m_anchor)].data : 0;
    const bool hadAnchor = m_anchor >= 0 && m_anchor < int(m_items.size());
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&compare](const SItem& a, const SItem& b) { return compare(a.data, b.data) < 0; });
    m_anchor = hadAnchor ? FindItemByData(anchor) : -1;
    Invalidate();
}

void CListCtrl::DrawHeader(CDC* dc)
{
    HDC hdc = dc->GetSafeHdc();
    const CRect client = GetClientRect();
    RECT strip{client.left, client.top, client.right, client.top + m_rowsTop};
    ::FillRect(hdc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    // Starts left of the window when scrolled sideways, as HitTest and GetItemRect do, so titles,
    // cells and clicks stay aligned.
    int left = -m_scrollX;
    for (const SColumn& c : m_columns)
    {
        RECT cell{left, strip.top, left + c.width, strip.bottom};
        ::DrawEdge(hdc, &cell, EDGE_RAISED, BF_RECT);
        RECT text{cell.left + 6, cell.top, cell.right - 4, cell.bottom};
        ::DrawTextA(hdc, c.heading.c_str(), int(c.heading.size()), &text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += c.width;
    }
}

void CListCtrl::DrawStandardRow(SListDrawItem* item)
{
    HDC hdc = item->pDC->GetSafeHdc();
    const bool selected = (item->itemState & LVIS_SELECTED) != 0;
    RECT row{item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom};
    // The highlight wins over the text background colour. With neither, the background painted by
    // OnPaint shows through.
    if (selected)
        ::FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    else if (m_textBkColor != CLR_NONE)
    {
        HBRUSH back = ::CreateSolidBrush(m_textBkColor);
        ::FillRect(hdc, &row, back);
        ::DeleteObject(back);
    }
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const SItem& data = m_items[size_t(item->itemID)];
    int left = item->rcItem.left;
    for (int c = 0; c < int(m_columns.size()); ++c)
    {
        const int width = m_columns[size_t(c)].width;
        // In column 0 a row with an image shows the picture in place of its text.
        if (c == 0 && m_images && data.image >= 0)
        {
            // The picture, its transparent colour left out, centred in the column.
            HDC source = ::CreateCompatibleDC(hdc);
            HGDIOBJ old = ::SelectObject(source, m_images);
            // Images are square and lie side by side in the strip: with size 16, image 2 starts at
            // x 32. In a column 24 wide the picture begins 4 pixels in; in one narrower than the
            // picture it starts at the left edge and is cut at the right one.
            const int size = m_imageWidth;
            const int x0 = left + std::max(0, (width - size) / 2);
            const int y0 = row.top + std::max(0, (row.bottom - row.top - size) / 2);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size && x0 + x < left + width; ++x)
                {
                    const COLORREF pixel = ::GetPixel(source, data.image * size + x, y) & 0xFFFFFF;
                    if (pixel != m_transparent)
                        ::SetPixel(hdc, x0 + x, y0 + y, pixel);
                }
            ::SelectObject(source, old);
            ::DeleteDC(source);
        }
        else
        {
            const std::string text = c == 0 ? data.text : GetItemText(item->itemID, c);
            RECT cell{left + 4, row.top, left + width - 2, row.bottom};
            ::DrawTextA(hdc, text.c_str(), int(text.size()), &cell,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        left += width;
        if (m_exStyle & LVS_EX_GRIDLINES)
        {
            // Grid lines take the last pixel column of the cell and the last pixel row of the
            // item, so the neighbour drawn next does not paint over them.
            RECT line{left - 1, row.top, left, row.bottom};
            ::FillRect(hdc, &line, GetSysColorBrush(COLOR_3DLIGHT));
        }
    }
    if (m_exStyle & LVS_EX_GRIDLINES)
    {
        RECT line{row.left, row.bottom - 1, row.right, row.bottom};
        ::FillRect(hdc, &line, GetSysColorBrush(COLOR_3DLIGHT));
    }
}

// An index out of range is moved to the nearest end, and the position really used is returned. The
// third parameter is ignored.
int CListCtrl::InsertColumn(int column, const std::string& heading, int, int width)
{
    column = std::clamp(column, 0, int(m_columns.size()));
    m_columns.insert(m_columns.begin() + column, SColumn{heading, width < 0 ? 0 : width});
    return column;
}

bool CListCtrl::DeleteColumn(int column)
{
    if (column < 0 || column >= int(m_columns.size()))
        return false;
    m_columns.erase(m_columns.begin() + column);
    Invalidate();
    return true;
}

std::string CListCtrl::GetColumnHeading(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)].heading : std::string();
}

int CListCtrl::GetColumnWidth(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)].width : 0;
}

bool CListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= int(m_columns.size()))
        return false;
    m_columns[size_t(column)].width = std::max(0, width);
    Invalidate();
    return true;
}

int CListCtrl::GetTotalWidth() const
{
    int total = 0;
    for (const SColumn& c : m_columns)
        total += c.width;
    return total;
}

int CListCtrl::InsertItem(int index, const std::string& text)
{
    index = std::clamp(index, 0, int(m_items.size()));
    SItem item;
    item.text = text;
    m_items.insert(m_items.begin() + index, std::move(item));
    // The anchor stays on the same item: with anchor 3, inserting at row 1 makes it 4. No anchor,
    // -1, is never moved because index is at least 0 here.
    if (m_anchor >= index)
        ++m_anchor;
    UpdateScrollBar();
    Invalidate();
    return index;
}

bool CListCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return false;
    m_items.erase(m_items.begin() + index);
    // Deleting the anchor row leaves no anchor; deleting a row above it shifts it up by one.
    if (m_anchor == index)
        m_anchor = -1;
    else if (m_anchor > index)
        --m_anchor;
    // Keeps the top row inside the list when the last rows go; an empty list gives 0.
    m_top = std::clamp(m_top, 0, std::max(0, int(m_items.size()) - 1));
    UpdateScrollBar();
    Invalidate();
    return true;
}

bool CListCtrl::DeleteAllItems()
{
    m_items.clear();
    m_top = 0;
    m_anchor = -1;
    // If the button is still down, a later move must not report a drag of a row that is gone.
    m_pressRow = -1;
    UpdateScrollBar();
    Invalidate();
    return true;
}

bool CListCtrl::SetItemData(int index, uintptr_t data)
{
    if (index < 0 || index >= int(m_items.size()))
        return false;
    m_items[size_t(index)].data = data;
    return true;
}

uintptr_t CListCtrl::GetItemData(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].data : 0;
}

std::string CListCtrl::GetItemText(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].text : std::string();
}

UINT CListCtrl::GetItemState(int index, UINT mask) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].state & mask : 0;
}

bool CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    // Index -1 changes every row.
    if (index == -1)
    {
        // With LVIS_FOCUSED set, each call takes the focus from the row before, so the last row
        // ends up with it.
        for (int i = 0; i < int(m_items.size()); ++i)
            SetItemState(i, state, mask);
        return true;
    }
    if (index < 0 || index >= int(m_items.size()))
        return false;
    // At most one row has the focus, so it is taken from all rows before being given to this one.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        for (SItem& item : m_items)
            item.state &= ~LVIS_FOCUSED;
    UINT& s = m_items[size_t(index)].state;
    // Bits outside the mask keep their value; bits inside it are taken from state.
    s = (s & ~mask) | (state & mask);
    Invalidate();
    return true;
}

// The search begins after start, so -1 includes row 0. A row must meet both conditions when both
// flags are given, and with no flags the next row is returned. The answer is -1 when none is left.
int CListCtrl::GetNextItem(int start, int flags) const
{
    for (int i = std::max(0, start + 1); i < int(m_items.size()); ++i)
    {
        const UINT s = m_items[size_t(i)].state;
        if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED))
            continue;
        if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED))
            continue;
        return i;
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    return UINT(std::count_if(m_items.begin(), m_items.end(),
                              [](const SItem& i) { return (i.state & LVIS_SELECTED) != 0; }));
}

int CListCtrl::FindItemByData(uintptr_t data, int start) const
{
    for (int i = std::max(0, start + 1); i < int(m_items.size()); ++i)
        if (m_items[size_t(i)].data == data)
            return i;
    return -1;
}

// Counts rows that fit completely: 110 pixels with a 20 pixel header and 20 pixel rows leave 90,
// which makes 4. The minimum of 1 keeps paging moving even in a tiny window or before there is
// one. m_rowHeight must not be 0.
int CListCtrl::GetCountPerPage() const
{
    const int height = GetSafeHwnd() ? GetSafeHwnd()->height() - m_rowsTop : 0;
    return std::max(1, height / m_rowHeight);
}

bool CListCtrl::EnsureVisible(int index, bool partialOk)
{
    if (index < 0 || index >= int(m_items.size()))
        return false;
    const int page = GetCountPerPage();
    const int height = GetSafeHwnd() ? GetSafeHwnd()->height() - m_rowsTop : page * m_rowHeight;
    // With 90 pixels for rows of 20, a page of 4 and top row 0, row 3 ends at 80 and fits. Row 4
    // ends at 100 but starts at 80, so it is partly shown: partialOk leaves the list alone,
    // otherwise the top becomes 4 - 4 + 1 = 1.
    if (index < m_top)
        m_top = index;
    else if ((index - m_top + 1) * m_rowHeight > height)
    {
        const bool partlyShown = (index - m_top) * m_rowHeight < height;
        if (!(partialOk && partlyShown))
            m_top = std::max(0, index - page + 1);
    }
    UpdateScrollBar();
    Invalidate();
    return true;
}

void CListCtrl::UpdateScrollBar()
{
    if (!GetSafeHwnd())
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range includes both ends. With 20 rows and a page of 4, nMax is 19 and the bar stops at
    // 19 - 4 + 1 = 16, the same limit that ScrollTo applies.
    info.nMax = std::max(0, int(m_items.size()) - 1);
    info.nPage = UINT(GetCountPerPage());
    info.nPos = m_top;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void CListCtrl::ScrollTo(int top)
{
    // The last page stays filled, and a list shorter than a page stays at 0. Callers can therefore
    // pass positions outside the range.
    const int last = std::max(0, int(m_items.size()) - GetCountPerPage());
    top = std::clamp(top, 0, last);
    if (top == m_top)
        return;
    m_top = top;
    UpdateScrollBar();
    Invalidate();
}

void CListCtrl::OnSize(UINT, int, int)
{
    // A taller list may show rows above the top one.
    const int last = std::max(0, int(m_items.size()) - GetCountPerPage());
    if (m_top > last)
    {
        m_top = last;
        Invalidate();
    }
    // Needed even if the top row stays, because the page size depends on the window's height.
    UpdateScrollBar();
}

void CListCtrl::OnVScroll(UINT code, UINT, CScrollBar*)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    GetScrollInfo(SB_VERT, &info, SIF_ALL);
    const int page = GetCountPerPage();
    switch (code)
    {
    case SB_LINEUP:
        ScrollTo(m_top - 1);
        break;
    case SB_LINEDOWN:
        ScrollTo(m_top + 1);
        break;
    case SB_PAGEUP:
        ScrollTo(m_top - page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(m_top + page);
        break;
    case SB_THUMBTRACK:
        // While the thumb is being dragged the wanted position is in nTrackPos; nPos is used once
        // it is released.
        ScrollTo(info.nTrackPos);
        break;
    case SB_THUMBPOSITION:
        ScrollTo(info.nPos);
        break;
    case SB_TOP:
        ScrollTo(0);
        break;
    case SB_BOTTOM:
        // One past the last row; ScrollTo brings it back to the start of the last page.
        ScrollTo(int(m_items.size()));
        break;
    default:
        break;
    }
}

int CListCtrl::HitTest(CPoint point, int* column) const
{
    // Points above the rows must be refused before the division, which rounds towards zero and
    // would take a point just above the first row for that row.
    if (point.y < m_rowsTop || point.x < 0)
        return -1;
    // With top row 5, rows starting at 20 and a height of 20, y 47 gives 5 + 27 / 20 = row 6.
    const int row = m_top + (point.y - m_rowsTop) / m_rowHeight;
    if (row >= int(m_items.size()))
        return -1;
    int left = -m_scrollX;
    int col = -1;
    for (int c = 0; c < int(m_columns.size()); ++c)
    {
        const int right = left + m_columns[size_t(c)].width;
        if (point.x >= left && point.x < right)
        {
            col = c;
            break;
        }
        left = right;
    }
    // Right of the last column a point hits the row only with full-row selection, and is then
    // reported as column 0. On a miss the caller's column is left unchanged.
    if (col < 0 && !(m_exStyle & LVS_EX_FULLROWSELECT))
        return -1;
    if (column)
        *column = col < 0 ? 0 : col;
    return row;
}

bool CListCtrl::GetItemRect(int index, CRect* rect) const
{
    if (index < 0 || index >= int(m_items.size()) || !rect)
        return false;
    // Rows scrolled out of view get a rectangle too, above the first row or below the window. The
    // width is that of the columns, not of the window.
    const int top = m_rowsTop + (index - m_top) * m_rowHeight;
    *rect = CRect{-m_scrollX, top, GetTotalWidth() - m_scrollX, top + m_rowHeight};
    return true;
}

bool CListCtrl::HasFocus() const { return GetSafeHwnd() && GetSafeHwnd()->hasFocus(); }

// The row range is ignored and the whole window is repainted.
void CListCtrl::RedrawItems(int, int) { Invalidate(); }

void CListCtrl::PaintRows(CDC* dc)
{
    // Goes beyond the complete rows so that a partly visible one at the bottom is drawn as well.
    const int page = GetCountPerPage() + 1;
    for (int i = m_top; i < int(m_items.size()) && i <= m_top + page; ++i)
    {
        SListDrawItem item;
        item.pDC = dc;
        item.itemID = i;
        // Only the selected bit is passed on, so drawing code cannot tell the focused row from
        // this field.
        item.itemState = m_items[size_t(i)].state & LVIS_SELECTED;
        GetItemRect(i, &item.rcItem);
        if (m_standard)
            DrawStandardRow(&item);
        else
            DrawItem(&item);
    }
}

// Selects one row and clears the others; -1 clears them all. LVN_ITEMCHANGED is sent only if the
// row was not selected before, which has to be found out before the loop sets the bit. Handlers
// run after the loop and see the finished selection. Rows losing their selection are not reported.
void CListCtrl::SelectOnly(int index)
{
    const bool newlySelected =
        index >= 0 && index < int(m_items.size()) && !(m_items[size_t(index)].state & LVIS_SELECTED);
    for (int i = 0; i < int(m_items.size()); ++i)
    {
        UINT& s = m_items[size_t(i)].state;
        s = i == index ? (s | LVIS_SELECTED) : (s & ~LVIS_SELECTED);
    }
    Invalidate();
    if (newlySelected)
    {
        NMLISTVIEW info;
        info.iItem = index;
        info.uNewState = LVIS_SELECTED;
        OnReflectedNotify(LVN_ITEMCHANGED, &info);
        if (m_notify)
            m_notify(LVN_ITEMCHANGED, info);
    }
}

// Both ends are included and may come in either order; rows outside lose their selection. No
// notification is sent.
void CListCtrl::SelectRange(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    for (int i = 0; i < int(m_items.size()); ++i)
    {
        UINT& s = m_items[size_t(i)].state;
        s = i >= from && i <= to ? (s | LVIS_SELECTED) : (s & ~LVIS_SELECTED);
    }
    Invalidate();
}

void CListCtrl::SetFocusRow(int index)
{
    if (index >= 0)
        SetItemState(index, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CListCtrl::Notify(UINT code, int item, int column, CPoint point)
{
    NMLISTVIEW info;
    info.iItem = item;
    info.iSubItem = column;
    info.ptAction = point;
    OnReflectedNotify(code, &info);
    if (m_notify)
        m_notify(code, info);
}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kLButtonDown:
    case kRButtonDown:
    {
        const CPoint p = ParamPoint(lParam);
        // A press on the titles returns before any press is recorded, so it starts neither a row
        // click nor a drag.
        if (m_header && p.y >= 0 && p.y < m_rowsTop)
        {
            // A click on a column title.
            int left = -m_scrollX;
            for (int c = 0; c < int(m_columns.size()); ++c)
            {
                const int right = left + m_columns[size_t(c)].width;
                if (message == kLButtonDown && p.x >= left && p.x < right && !(GetListStyle() & LVS_NOSORTHEADER))
                    Notify(LVN_COLUMNCLICK, -1, c, p);
                left = right;
            }
            return 0;
        }
        // A single-selection list takes every click as a plain one.
        if (GetListStyle() & LVS_SINGLESEL)
            wParam &= ~(kMkControl | kMkShift);
        int column = 0;
        const int row = HitTest(p, &column);
        if (QWidget* w = GetSafeHwnd())
            w->setFocus();
        if (message == kLButtonDown)
        {
            // Remembers the press for the later move and release, which decide between a drag and
            // a click.
            m_pressed = true;
            m_dragNotified = false;
            m_pressRow = row;
            m_pressColumn = column;
            m_pressPoint = p;
        }
        if (row < 0)
        {
            if (message == kLButtonDown && !(wParam & (kMkControl | kMkShift)))
                SelectOnly(-1);
            return 0;
        }
        if (message == kRButtonDown)
        {
            // A right press on a selected row keeps the whole selection, so that a command can
            // apply to all of it.
            if (!GetItemState(row, LVIS_SELECTED))
                SelectOnly(row);
        }
        else if (wParam & kMkControl)
            SetItemState(row, GetItemState(row, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
        else if ((wParam & kMkShift) && m_anchor >= 0)
            SelectRange(m_anchor, row);
        else if (!GetItemState(row, LVIS_SELECTED))
            SelectOnly(row);
        // Shift keeps the anchor, so ranges grow from the same row: a click on 2, then Shift on 5
        // selects 2 to 5, and Shift on 1 then selects 1 to 2. A plain press on an already selected
        // row changes nothing yet, so several rows can be dragged; the release reduces the
        // selection.
        if (!(wParam & kMkShift) || m_anchor < 0)
            m_anchor = row;
        SetFocusRow(row);
        return 0;
    }
    case kMouseMove:
        // Only a press on a row can begin a drag, and only once per press.
        if (m_pressed && !m_dragNotified && m_pressRow >= 0)
        {
            const CPoint p = ParamPoint(lParam);
            if (std::abs(p.x - m_pressPoint.x) > kDragThreshold || std::abs(p.y - m_pressPoint.y) > kDragThreshold)
            {
                // Set before notifying, so that moves arriving while the handler runs do not
                // report the drag again. The position reported is that of the press; a distance of
                // 4 pixels is still a click, 5 is a drag.
                m_dragNotified = true;
                Notify(LVN_BEGINDRAG, m_pressRow, m_pressColumn, m_pressPoint);
            }
        }
        return 0;
    case kLButtonUp:
    {
        // A release past the threshold is a drag, whatever motion came before.
        if (m_pressed)
            CListCtrl::DefWindowProc(kMouseMove, wParam, lParam);
        const bool wasPressed = m_pressed;
        m_pressed = false;
        // After a drag neither the selection is reduced nor a click reported. A click on empty
        // space is still reported, with item -1.
        if (!wasPressed || m_dragNotified)
            return 0;
        // A plain click on a row of a multiple selection keeps that row only.
        if (m_pressRow >= 0 && !(wParam & (kMkControl | kMkShift)) && GetSelectedCount() > 1)
            SelectOnly(m_pressRow);
        Notify(NM_CLICK, m_pressRow, m_pressColumn, ParamPoint(lParam));
        return 0;
    }
    case kLButtonDblClk:
    {
        const CPoint p = ParamPoint(lParam);
        int column = 0;
        const int row = HitTest(p, &column);
        Notify(NM_DBLCLK, row, column, p);
        return 0;
    }
    case kKeyDown:
    {
        const int count = int(m_items.size());
        if (count == 0)
            return 0;
        // This is -1 when no row has the focus; Up, Down, Home and Page Up then lead to row 0.
        int focus = GetNextItem(-1, LVNI_FOCUSED);
        int next = focus;
        switch (wParam)
        {
        case kVkUp:
            next = focus <= 0 ? 0 : focus - 1;
            break;
        case kVkDown:
            next = focus < 0 ? 0 : std::min(count - 1, focus + 1);
            break;
        case kVkHome:
            next = 0;
            break;
        case kVkEnd:
            next = count - 1;
            break;
        case kVkPrior:
            next = std::max(0, focus - GetCountPerPage());
            break;
        case kVkNext:
            // With 10 rows, a page of 4 and the focus on 7, this gives 9 rather than 11.
            next = std::min(count - 1, std::max(0, focus) + GetCountPerPage());
            break;
        default:
            return 0;
        }
        // Moving by key always leaves one selected row, and makes it the anchor for a following
        // Shift click.
        SelectOnly(next);
        m_anchor = next;
        SetFocusRow(next);
        EnsureVisible(next, false);
        return 0;
    }
    case kMouseWheel:
    {
        // Three rows per notch.
        const int notches = int(int16_t((wParam >> 16) & 0xFFFF)) / 120;
        ScrollTo(m_top - 3 * notches);
        return 1;
    }
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
