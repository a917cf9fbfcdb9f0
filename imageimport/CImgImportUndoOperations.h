#pragma once
// The undo records of the cells of an image-import view. Each is made right
// before a change, holds the state before it, and swaps that state with the
// present one on Undo and again on Redo.
#include <cstdint>
#include <memory>
#include <vector>

#include "editing/actions/CImageUndoOperations.h"
#include "imageimport/CShapesList.h"

class CImgImportView;
class CShapesInfo;

// The whole cell list.
class CShapesOperation : public CViewOperation
{
public:
    explicit CShapesOperation(CImgImportView* view);
    ~CShapesOperation() override;
    bool Undo() override { return Swap(); }
    bool Redo() override { return Swap(); }
    const CShapesList& GetStoredList() const { return m_list; }

private:
    bool Swap();
    CShapesList m_list{false};
};

// One cell (1-based index).
class CShapeOperation : public CViewOperation
{
public:
    CShapeOperation(CImgImportView* view, int32_t index);
    ~CShapeOperation() override;
    bool Undo() override { return Swap(); }
    bool Redo() override { return Swap(); }
    int32_t GetIndex() const { return m_index; }

private:
    bool Swap();
    CShapesInfo* m_cell = nullptr;
    int32_t m_index = 0;
};

// The list's settings and the per-cell values (baseline, width, scale, row).
class CShapesInfoOperation : public CViewOperation
{
public:
    explicit CShapesInfoOperation(CImgImportView* view);
    bool Undo() override { return Swap(); }
    bool Redo() override { return Swap(); }

    struct SCellValues
    {
        double baseline = 0;
        double width = 0;
        double scale = 0;
        int32_t row = 0;
    };
    struct SInfo
    {
        double defaultScale = 100.0;
        SThresholdSettings threshold;
        int32_t inverted = 0;
        std::vector<int32_t> rows;
        std::vector<SCellValues> cells;
    };
    static SInfo Capture(const CShapesList& list);
    // Values of cells beyond the list's count are ignored.
    static void Apply(const SInfo& info, CShapesList& list);

private:
    bool Swap();
    SInfo m_info;
};

// The whole image together with the cells.
class CImgImportFullImageOperation : public CViewOperation
{
public:
    explicit CImgImportFullImageOperation(CImgImportView* view);
    bool Undo() override;
    bool Redo() override;

private:
    CShapesOperation m_cells;
    CFullImageOperation m_image;
};
