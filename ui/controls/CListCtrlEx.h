#pragma once
// A report-style list with a column header (CHeaderCtrlEx) whose columns the
// user can hide, show and fit, and whose column layout (widths and
// visibility) is stored in a profile section chosen by the owner, in two
// sets: metrics mode and kerning mode. Rows are drawn as cell texts, which
// the owner answers (GetCellText). CLCtrlEdit is the edit placed over a cell
// to change it in place; it tells its list how the editing ended.
#include <cstdint>
#include <string>

#include "platform/CEdit.h"
#include "platform/CListCtrl.h"
#include "ui/controls/CHeaderCtrlEx.h"

// Posted by the in-place edit to its list: wParam 0 (the edit lost the
// focus), 9 (Tab), 13 (Enter, a click outside the edit or a right click) or
// 27 (Esc).
constexpr UINT WM_INPLACE_EDIT_END = 0x0419;

class CListCtrlEx : public CListCtrl
{
public:
    explicit CListCtrlEx(const char* section = nullptr);
    ~CListCtrlEx() override;

    void SetProfileSection(const char* section) { m_section = section ? section : ""; }
    const std::string& GetProfileSection() const { return m_section; }
    // The header, created over the list's top strip the first time.
    CHeaderCtrlEx& GetHeaderCtrlEx();

    // Columns get a header record (saved width, can hide, visible).
    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1);
    bool DeleteColumn(int column);

    // The layout of a mode under "Metrics Mode " or "Kerning Mode ": column
    // count, widths and (metrics mode only) visibility. Load answers false and
    // leaves the list as it is when the stored count differs or a value has
    // the wrong size.
    bool SaveColumnLayout(bool kerningMode);
    bool LoadColumnLayout(bool kerningMode);

    // Whether a right click on the header offers the column menu.
    virtual bool AllowColumnMenu() { return true; }
    // The text of a cell; the base answers the row's text in column 0.
    virtual std::string GetCellText(int row, int column) const;
    // A click on a column's header button.
    virtual void OnColumnClick(int column) { (void)column; }
    // A double click on a divider of the header: the column (or the nearest
    // visible one before it) fits its texts.
    void OnDividerDoubleClick(int column);
    // A column was dropped at a new place of the header: accepted, and the
    // header puts the hidden columns back at the end afterwards.
    bool OnHeaderEndDrag(int column);
    // A row became selected by the user (mouse or keys).
    virtual void OnRowSelected(int row) { (void)row; }
    // Sets the column to its widest text over all rows plus 12; nothing
    // without rows.
    void AutoFitColumn(int column);
    // The cell's rectangle in client coordinates (columns in the header's
    // display order).
    bool GetSubItemRect(int row, int column, CRect* rect) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawItem(SListDrawItem* item) override;

private:
    std::string m_section;
    CHeaderCtrlEx m_header;
};

class CLCtrlEdit : public CEdit
{
public:
    ~CLCtrlEdit() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PostEnd(WPARAM code);
};
