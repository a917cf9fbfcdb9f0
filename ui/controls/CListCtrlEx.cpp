#include "ui/controls/CListCtrlEx.h"

#include <algorithm>
#include <vector>

#include "platform/CDC.h"
#include "platform/CWinApp.h"
#include "platform/GDI.h"

namespace
{
const char* ModePrefix(bool kerningMode) { return kerningMode ? "Kerning Mode " : "Metrics Mode "; }

std::vector<uint8_t> PackInts(const std::vector<int32_t>& values)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(values.size() * 4);
    for (int32_t v : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(v) >> shift));
    return bytes;
}

// The stored value as count 32-bit integers; false when its size differs.
bool UnpackInts(const std::vector<uint8_t>& bytes, int count, std::vector<int32_t>& values)
{
    if (count < 0 || bytes.size() != size_t(count) * 4)
        return false;
    values.assign(size_t(count), 0);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int32_t(uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                            uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24);
    return true;
}
} // namespace

CListCtrlEx::CListCtrlEx(const char* section) { SetProfileSection(section); }

CListCtrlEx::~CListCtrlEx() = default;

CHeaderCtrlEx& CListCtrlEx::GetHeaderCtrlEx()
{
    if (IsWindow() && !m_header.IsWindow() && m_header.Create(this))
        SetRowsTop(CHeaderCtrlEx::kHeight);
    return m_header;
}

int CListCtrlEx::InsertColumn(int column, const std::string& heading, int format, int width)
{
    const int index = CListCtrl::InsertColumn(column, heading, format, width);
    if (index >= 0)
        m_header.InsertRecord(index, std::max(0, width));
    return index;
}

bool CListCtrlEx::DeleteColumn(int column)
{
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
    app->WriteProfileInt(m_section, prefix + "Column Count", count);
    const std::vector<uint8_t> widthBytes = PackInts(widths);
    app->WriteProfileBinary(m_section, prefix + "Column Width", widthBytes.data(), widthBytes.size());
    if (!kerningMode)
    {
        const std::vector<uint8_t> visibleBytes = PackInts(visible);
        app->WriteProfileBinary(m_section, prefix + "Column Visible", visibleBytes.data(), visibleBytes.size());
    }
    return true;
}

bool CListCtrlEx::LoadColumnLayout(bool kerningMode)
{
    CWinApp* app = AfxGetApp();
    if (m_section.empty() || !app)
        return false;
    const std::string prefix = ModePrefix(kerningMode);
    const int count = GetColumnCount();
    if (app->GetProfileInt(m_section, prefix + "Column Count", -1) != count)
        return false;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> values;
    if (!app->GetProfileBinary(m_section, prefix + "Column Width", bytes) || !UnpackInts(bytes, count, values))
        return false;
    for (int32_t& width : values)
        width = std::clamp(width, 0, 0x7FFF);
    m_header.SetColumnWidths(count, values.data());
    if (kerningMode)
        return true;
    if (!app->GetProfileBinary(m_section, prefix + "Column Visible", bytes) || !UnpackInts(bytes, count, values))
        return false;
    for (int i = 0; i < count; ++i)
    {
        // A column hidden by the load keeps width 0; shown later, it gets back
        // the width it was inserted with.
        if (CHeaderCtrlEx::SColumnRecord* record = m_header.GetColumnRecord(i); record && !values[size_t(i)])
        {
            record->visible = 0;
            m_header.SetColumnWidth(i, 0);
        }
        else if (record)
            record->visible = 1;
    }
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
    CClientDC dc(this);
    if (CFont* font = GetFont())
        dc.SelectObject(font);
    int widest = 0;
    for (int row = 0; row < GetItemCount(); ++row)
        widest = std::max(widest, int(dc.GetTextExtent(GetCellText(row, column)).cx));
    SetColumnWidth(column, widest + 12);
    m_header.Invalidate(FALSE);
}

bool CListCtrlEx::GetSubItemRect(int row, int column, CRect* rect) const
{
    if (!rect || column < 0 || column >= GetColumnCount() || !GetItemRect(row, rect))
        return false;
    int left = rect->left;
    for (int i = 0; i < column; ++i)
        left += GetColumnWidth(i);
    rect->left = left;
    rect->right = left + GetColumnWidth(column);
    return true;
}

void CListCtrlEx::DrawItem(SListDrawItem* item)
{
    CDC* dc = item->pDC;
    const bool selected = (item->itemState & LVIS_SELECTED) != 0;
    CRect row = item->rcItem;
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
        if (!GetSubItemRect(item->itemID, column, &cell) || cell.Width() <= 0)
            continue;
        CRect text(cell.left + 3, cell.top, cell.right - 2, cell.bottom);
        dc->DrawText(GetCellText(item->itemID, column), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        dc->MoveTo(cell.right - 1, cell.top);
        dc->LineTo(cell.right - 1, cell.bottom);
    }
    dc->MoveTo(row.left, row.bottom - 1);
    dc->LineTo(row.right, row.bottom - 1);
    dc->SelectObject(old);
}

LRESULT CListCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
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
    if (IsWindow())
        DestroyWindow();
}

void CLCtrlEdit::PostEnd(WPARAM code)
{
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
        CWnd* next = wParam ? CWnd::FromHandle(reinterpret_cast<QWidget*>(wParam)) : nullptr;
        if (parent && next != parent)
            PostEnd(0);
        return result;
    }
    case WM_LBUTTONDOWN:
    {
        const CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        if (!GetClientRect().PtInRect(point))
        {
            PostEnd(VK_RETURN);
            return 0;
        }
        break;
    }
    case WM_RBUTTONDOWN:
        PostEnd(VK_RETURN);
        return 0;
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
