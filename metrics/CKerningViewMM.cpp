/*
 * Turns mouse presses and the two row commands into actions on the table of the base class.
 * WindowProc opens the editor when a press hits an editable cell of a row that is already
 * selected, and hands the editor's end message to EndCellEdit. OnCmdMsg runs StepRow or sets
 * whether the commands are enabled; other commands go to CKerningView.
 */
#include "metrics/CKerningViewMM.h"

#include <algorithm>

#include "core/CCmdUI.h"

bool CKerningViewMM::CellAt(CPoint point, int& row, int& column) const
{
    row = HitTest(point, &column);
    if (row < 0)
        return false;
    // The column is found again from the cell rectangles by x alone, so columns of zero width are
    // passed over.
    column = -1;
    for (int c = 0; c < GetColumnCount(); ++c)
    {
        CRect cell;
        if (GetSubItemRect(row, c, &cell) && cell.Width() > 0 && point.x >= cell.left && point.x < cell.right)
        {
            column = c;
            break;
        }
    }
    return column >= 0;
}

void CKerningViewMM::StepRow(int step)
{
    const int mark = GetNextItem(-1, LVNI_FOCUSED);
    // With no focused row mark is -1: a step of 1 gives row 0, and a step of -1 is clamped from -2
    // to 0. The inner max keeps the clamp range valid for an empty table.
    const int row = std::clamp(mark + step, 0, std::max(0, GetItemCount() - 1));
    if (GetItemCount() == 0)
        return;
    // Index -1 addresses all rows, so the row set next is the only one selected.
    SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(std::min(row, GetItemCount() - 1), false);
    OnRowSelected(row);
}

bool CKerningViewMM::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (id == ID_NEXT_ROW || id == ID_PREVIOUS_ROW)
    {
        const int mark = GetNextItem(-1, LVNI_FOCUSED);
        if (code == CN_COMMAND)
        {
            StepRow(id == ID_NEXT_ROW ? 1 : -1);
            return true;
        }
        if (code == CN_UPDATE_COMMAND_UI && ui)
        {
            ui->Enable(id == ID_NEXT_ROW ? mark < GetItemCount() - 1 : mark > 0);
            return true;
        }
    }
    return CKerningView::OnCmdMsg(id, code, ui);
}

LRESULT CKerningViewMM::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INPLACE_EDIT_END:
        EndCellEdit(wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        // The second press of a double click selected its row with the
        // first: it edits as a press on a selected row does.
        int row = -1, column = -1;
        // The halves are signed: a point left of or above the client area has negative
        // coordinates.
        const CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        if (!(wParam & (MK_SHIFT | MK_CONTROL)) && CellAt(point, row, column) && IsCellEditable(column) &&
            GetItemState(row, LVIS_SELECTED) && GetSelectedCount() >= 1)
        {
            BeginCellEdit(row, column);
            return 0;
        }
        CloseCellEdit();
        break;
    }
    default:
        break;
    }
    return CKerningView::WindowProc(message, wParam, lParam);
}
