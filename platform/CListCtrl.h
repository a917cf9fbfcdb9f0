#pragma once
// Plays the role of the report-view list control: rows with item data and
// state bits, columns of given widths, a fixed row height, selection, focus,
// scrolling by rows, and the click, double-click and begin-drag
// notifications, which reach the control itself (reflected). Rows are drawn
// by the control's owner-draw operation, or, with the standard drawing, as
// an image from the small-image strip and the columns' texts under a header
// whose column clicks are notified; rows can be sorted by their item data.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/CWnd.h"
#include "platform/GDI.h"

class CDC;

// List styles.
constexpr uint32_t LVS_ICON = 0x0000;
constexpr uint32_t LVS_REPORT = 0x0001;
constexpr uint32_t LVS_SMALLICON = 0x0002;
constexpr uint32_t LVS_LIST = 0x0003;
constexpr uint32_t LVS_TYPEMASK = 0x0003;
constexpr uint32_t LVS_SINGLESEL = 0x0004;
constexpr uint32_t LVS_SHOWSELALWAYS = 0x0008;
constexpr uint32_t LVS_ALIGNLEFT = 0x0800;
constexpr uint32_t LVS_OWNERDRAWFIXED = 0x0400;
constexpr uint32_t LVS_NOCOLUMNHEADER = 0x4000;
constexpr uint32_t LVS_NOSORTHEADER = 0x8000;
constexpr uint32_t LVS_EX_GRIDLINES = 0x0001;
constexpr uint32_t LVS_EX_FULLROWSELECT = 0x0020;
// No colour: the list's background and its texts' background take the
// window colour.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

// Item states and the next-item flags.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr int LVNI_ALL = 0x0000;
constexpr int LVNI_FOCUSED = 0x0001;
constexpr int LVNI_SELECTED = 0x0002;
constexpr int LVCFMT_LEFT = 0;

// Notification codes (NM_CLICK and NM_DBLCLK with the common ones).
constexpr UINT LVN_BEGINDRAG = UINT(-109);
constexpr UINT LVN_ITEMCHANGED = UINT(-101);
constexpr UINT LVN_COLUMNCLICK = UINT(-108);

struct NMLISTVIEW
{
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    CPoint ptAction;
};

// What the owner-draw operation gets for one row.
struct SListDrawItem
{
    CDC* pDC = nullptr;
    int itemID = -1;
    UINT itemState = 0; // LVIS_SELECTED
    CRect rcItem;       // the row in client coordinates
};

class CListCtrl : public CWnd
{
public:
    using CWnd::Create;
    CListCtrl();
    ~CListCtrl() override;

    // Makes the control as a child window of the parent (WM_CREATE goes to
    // the control; an answer of -1 fails it).
    bool Create(uint32_t style, const CRect& rect, CWnd* parent, UINT id);
    uint32_t GetListStyle() const { return GetStyle() & 0xFFFF; }
    void ModifyListStyle(uint32_t remove, uint32_t add) { ModifyStyle(remove & 0xFFFF, add & 0xFFFF); }
    uint32_t GetExtendedStyle() const { return m_exStyle; }
    void SetExtendedStyle(uint32_t style) { m_exStyle = style; }
    // The background of the list and of its rows' texts (CLR_NONE: the
    // window colour).
    bool SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_bkColor; }
    bool SetTextBkColor(COLORREF colour);
    COLORREF GetTextBkColor() const { return m_textBkColor; }

    // Columns.
    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1);
    bool DeleteColumn(int column);
    int GetColumnCount() const { return int(m_columns.size()); }
    std::string GetColumnHeading(int column) const;
    int GetColumnWidth(int column) const;
    bool SetColumnWidth(int column, int width);

    // Rows.
    int GetItemCount() const { return int(m_items.size()); }
    // Inserts a row before the index (appends past the end); its index.
    int InsertItem(int index, const std::string& text);
    bool DeleteItem(int index);
    bool DeleteAllItems();
    bool SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;
    std::string GetItemText(int index) const;
    UINT GetItemState(int index, UINT mask) const;
    bool SetItemState(int index, UINT state, UINT mask);
    // The next row after start (from the first when start is -1) with the flags.
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;
    // The row whose item data equals the value, from start + 1; -1 when none.
    int FindItemByData(uintptr_t data, int start = -1) const;
    // The text of a column of a row (column 0 is the row's own text).
    bool SetItemText(int index, int column, const std::string& text);
    std::string GetItemText(int index, int column) const;
    // The picture of a row from the small-image strip (-1 none).
    bool SetItemImage(int index, int image);
    int GetItemImage(int index) const;
    // Sorts the rows by comparing their item data (less than 0: a goes first);
    // rows that compare equal keep their order.
    void SortItems(const std::function<int(uintptr_t a, uintptr_t b)>& compare);

    // Standard drawing: the small images (a strip of square-less pictures of
    // the width, the colour transparent; owned) and a header of the column
    // titles, whose clicks are notified as LVN_COLUMNCLICK.
    void SetSmallImages(HBITMAP strip, int imageWidth, COLORREF transparent);
    void UseStandardDrawing(bool withHeader);
    // The header of the column titles above the rows, with either drawing.
    void ShowHeader(bool show);
    // Notifications also go to this handler (after the reflected ones).
    void SetNotifyHandler(std::function<void(UINT code, const NMLISTVIEW& info)> handler)
    {
        m_notify = std::move(handler);
    }

    // Geometry.
    void SetRowHeight(int height) { m_rowHeight = height > 0 ? height : 1; }
    int GetRowHeight() const { return m_rowHeight; }
    int GetTopIndex() const { return m_top; }
    int GetCountPerPage() const;
    bool EnsureVisible(int index, bool partialOk);
    // The row under a client point (-1 for none), with its column.
    int HitTest(CPoint point, int* column = nullptr) const;
    bool GetItemRect(int index, CRect* rect) const;
    int GetScrollX() const { return m_scrollX; }
    // Pixels above the first row kept free for a header strip.
    void SetRowsTop(int top) { m_rowsTop = top > 0 ? top : 0; }
    int GetRowsTop() const { return m_rowsTop; }
    // The widths of all columns together.
    int GetTotalWidth() const;

    bool HasFocus() const;
    // Repaints the control (owner-drawn rows).
    void RedrawItems(int first, int last);

    // Standard behaviour of the list for the mouse and keyboard messages;
    // derived handlers call it as their default handling.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Message numbers of the input the list handles.
    static constexpr UINT kMouseMove = 0x0200, kLButtonDown = 0x0201, kLButtonUp = 0x0202, kLButtonDblClk = 0x0203,
                          kRButtonDown = 0x0204, kKeyDown = 0x0100, kKeyUp = 0x0101, kMouseWheel = 0x020A;
    static LPARAM PointParam(int x, int y) { return LPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); }
    static CPoint ParamPoint(LPARAM l) { return CPoint{int16_t(l & 0xFFFF), int16_t((l >> 16) & 0xFFFF)}; }

protected:
    // The notifications of the list, reflected to the control itself.
    virtual void OnReflectedNotify(UINT code, NMLISTVIEW* info) { (void)code, (void)info; }
    // Draws one row; the owner-drawn list's rows do not draw themselves.
    virtual void DrawItem(SListDrawItem* item) { (void)item; }
    // Runs the owner draw of every visible row.
    void PaintRows(CDC* dc);
    // The standard row: its image in column 0, the texts, the selection.
    void DrawStandardRow(SListDrawItem* item);
    void DrawHeader(CDC* dc);
    // Fills the client area with the window colour, then draws the rows.
    void OnPaint();

private:
    struct SItem
    {
        std::string text;
        uintptr_t data = 0;
        UINT state = 0;
        int image = -1;
        std::vector<std::string> more; // the texts of columns 1 on
    };
    struct SColumn
    {
        std::string heading;
        int width = 0;
    };
    void SelectOnly(int index);
    void SelectRange(int from, int to);
    // The vertical bar shows the rows' range, the rows that fit and the top row.
    void UpdateScrollBar();
    void ScrollTo(int top);
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void SetFocusRow(int index);
    void Notify(UINT code, int item, int column, CPoint point);

    std::vector<SItem> m_items;
    std::vector<SColumn> m_columns;
    uint32_t m_exStyle = 0;
    COLORREF m_bkColor = CLR_NONE;
    COLORREF m_textBkColor = CLR_NONE;
    int m_rowHeight = 16;
    int m_rowsTop = 0;
    int m_top = 0;
    int m_scrollX = 0;
    int m_anchor = -1;
    // Press tracking for clicks and the begin-drag gesture.
    bool m_pressed = false;
    bool m_dragNotified = false;
    int m_pressRow = -1;
    int m_pressColumn = 0;
    CPoint m_pressPoint;
    // Standard drawing.
    bool m_standard = false;
    bool m_header = false;
    HBITMAP m_images = nullptr;
    int m_imageWidth = 16;
    COLORREF m_transparent = 0;
    std::function<void(UINT, const NMLISTVIEW&)> m_notify;

    DECLARE_MESSAGE_MAP()
};
