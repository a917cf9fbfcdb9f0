/*
 * Holds the undo records for cell editing, which work by exchange: a record copies the present
 * state when it is made, and each later swap trades the stored state for the one in the view. Undo
 * and Redo can therefore be the same step, run in alternation. A record must be made before the
 * change it covers. The records differ in reach: the full cell list, a single cell, the list
 * settings with four values per cell, or the image together with the cells. A swap that finds no
 * import view returns false and changes nothing.
 */
#include "imageimport/CImgImportUndoOperations.h"

#include <algorithm>

#include "imageimport/CImgImportView.h"
#include "imageimport/CShapesInfo.h"

namespace {
CImgImportView* ImportView(CEditableZoomView* view) { return dynamic_cast<CImgImportView*>(view); }
} // namespace

// ---------------------------------------------------------------- the whole list

CShapesOperation::CShapesOperation(CImgImportView* view) : CViewOperation(view)
{
    if (view)
        m_list.Assign(view->GetShapesList());
}

CShapesOperation::~CShapesOperation() = default;

bool CShapesOperation::Swap()
{
    CImgImportView* view = ImportView(mOwner);
    if (!view)
        return false;
    CShapesList& current = view->GetShapesList();
    // The cells go round in three moves, list to temporary, record to list, temporary to record.
    // Without the temporary, the first move would mix the two sets of cells.
    CShapesList temporary(false);
    temporary.TakeAllCells(current);
    current.TakeAllCells(m_list);
    m_list.TakeAllCells(temporary);
    // The rows, selection and settings go with the cells: they describe them.
    current.rows.Swap(m_list.rows);
    std::swap(current.selection, m_list.selection);
    std::swap(current.defaultScale, m_list.defaultScale);
    std::swap(current.threshold, m_list.threshold);
    std::swap(current.inverted, m_list.inverted);
    std::swap(current.activeCell, m_list.activeCell);
    current.SetModified();
    view->InvalidateView();
    view->RefreshScaleTool();
    view->SetModified(true);
    return true;
}

// ---------------------------------------------------------------- one cell

CShapeOperation::CShapeOperation(CImgImportView* view, int32_t index) : CViewOperation(view), m_index(index)
{
    // Indexes start at 1. An index outside the list leaves m_cell null, and Swap then returns
    // false.
    if (view && index >= 1 && index <= view->GetShapesList().GetCount())
        m_cell = new CShapesInfo(*view->GetShapesList().GetCell(index));
}

CShapeOperation::~CShapeOperation() { delete m_cell; }

bool CShapeOperation::Swap()
{
    CImgImportView* view = ImportView(mOwner);
    if (!view || !m_cell)
        return false;
    CShapesList& list = view->GetShapesList();
    // A record that outlived its cell has nothing to swap with.
    if (m_index < 1 || m_index > list.GetCount())
        return false;
    CShapesInfo* current = list.GetCellForChange(m_index);
    // The present cell is copied before Assign overwrites it. With A in the list and B in the
    // record, the list ends with B and the record with A, ready for the opposite step.
    auto* copy = new CShapesInfo(*current);
    current->Assign(*m_cell);
    delete m_cell;
    m_cell = copy;
    view->InvalidateView();
    view->RefreshScaleTool();
    view->SetModified(true);
    return true;
}

// ---------------------------------------------------------------- settings and values

CShapesInfoOperation::CShapesInfoOperation(CImgImportView* view) : CViewOperation(view)
{
    if (view)
        m_info = Capture(view->GetShapesList());
}

CShapesInfoOperation::SInfo CShapesInfoOperation::Capture(const CShapesList& list)
{
    SInfo info;
    info.defaultScale = list.defaultScale;
    info.threshold = list.threshold;
    info.inverted = list.inverted;
    for (int32_t i = 0; i < list.rows.GetCount(); ++i)
        info.rows.push_back(list.rows[i]);
    info.cells.reserve(size_t(list.GetCount()));
    // List cells count from 1 and the vector from 0, so the values of cell i land at position i -
    // 1; Apply reads them back the same way.
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        const CShapesInfo* cell = list.GetCell(i);
        info.cells.push_back({cell->baseline, cell->width, cell->scale, cell->row});
    }
    return info;
}

void CShapesInfoOperation::Apply(const SInfo& info, CShapesList& list)
{
    list.defaultScale = info.defaultScale;
    list.threshold = info.threshold;
    list.inverted = info.inverted;
    list.rows.RemoveAll();
    for (int32_t value : info.rows)
        list.rows.Add(value);
    // Values are matched by position only. With 5 cells in the list and 3 stored entries, cells 1
    // to 3 are set and 4 and 5 keep what they have.
    const int32_t count = std::min<int32_t>(list.GetCount(), int32_t(info.cells.size()));
    for (int32_t i = 1; i <= count; ++i) {
        CShapesInfo* cell = list.GetCellForChange(i);
        const SCellValues& v = info.cells[size_t(i - 1)];
        cell->baseline = v.baseline;
        cell->width = v.width;
        cell->scale = v.scale;
        cell->row = v.row;
    }
    list.SetModified();
}

bool CShapesInfoOperation::Swap()
{
    CImgImportView* view = ImportView(mOwner);
    if (!view)
        return false;
    // The present values must be read before Apply replaces them, or there would be nothing to go
    // back to on the next swap.
    SInfo now = Capture(view->GetShapesList());
    Apply(m_info, view->GetShapesList());
    m_info = std::move(now);
    view->InvalidateView();
    view->RefreshScaleTool();
    return true;
}

// ---------------------------------------------------------------- image and cells

CImgImportFullImageOperation::CImgImportFullImageOperation(CImgImportView* view)
    : CViewOperation(view), m_cells(view), m_image(view)
{
}

// The cells come last because the view empties its cell list when it gets a new image or a new
// size. Restored first, they could be lost again to the image step.
bool CImgImportFullImageOperation::Undo()
{
    m_image.Undo();
    m_cells.Undo();
    return true;
}

// The order is the reverse of Undo: the cells are exchanged while the list still holds them, so
// the record keeps them even if the image step then empties the list.
bool CImgImportFullImageOperation::Redo()
{
    m_cells.Redo();
    m_image.Redo();
    return true;
}
