#pragma once
// The pair and metrics table as the Metrics window uses it: a click on a
// selected row's editable cell opens the in-place edit, the edit's end is
// stored or dropped, and Next and Previous walk the rows.
#include "metrics/CKerningView.h"

class CKerningViewMM : public CKerningView
{
public:
    static constexpr UINT ID_NEXT_ROW = 40551;
    static constexpr UINT ID_PREVIOUS_ROW = 40552;

    // The cell a client point lies in; false outside the rows.
    bool CellAt(CPoint point, int& row, int& column) const;
    void StepRow(int step);

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
