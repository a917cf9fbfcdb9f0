// The undo records of the image-import view: the whole cell list, one cell,
// the list's settings and per-cell values, and the image with the cells; the
// bounded depth of the view's undo list.
#include <gtest/gtest.h>

#include "fontdoc/TOperationList.h"
#include "imageimport/CImgImportUndoOperations.h"
#include "imageimport/CShapesInfo.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace {

struct Rects
{
    std::vector<PixRect> rects;
    bool operator==(const Rects& o) const
    {
        if (rects.size() != o.rects.size())
            return false;
        for (size_t i = 0; i < rects.size(); ++i)
            if (!(rects[i] == o.rects[i]))
                return false;
        return true;
    }
};

Rects CellRects(const CShapesList& list)
{
    Rects r;
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        r.rects.push_back(list.GetCell(i)->GetRect());
    return r;
}

class ImageUndo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ok);
        document = new CImgImportDocument(MakeTestImage(60, 40), nullptr, 1, nullptr, 0);
        view = document->GetView();
        ASSERT_NE(view, nullptr);
        // Five cells in a row: (0,0)-(8,10), (10,0)-(18,10), ...
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(view->AddCellFromRect(PixRect{i * 10, 0, i * 10 + 8, 10}, false, false), i + 1);
        // Nothing so far is undoable and the document is modified.
        view->GetUndoList()->Clear();
        document->SetModified(false);
    }
    CShapesList& Cells() { return view->GetShapesList(); }
    bool Undo() { return view->GetUndoList()->Undo(); }
    bool Redo() { return view->GetUndoList()->Redo(); }

    ImageDocEnv env;
    CImgImportDocument* document = nullptr;
    CImgImportView* view = nullptr;
};

TEST_F(ImageUndo, MergeIsUndoneRedoneAndUndoneAgain)
{
    const Rects before = CellRects(Cells());
    Cells().SetCellSelected(2, true);
    Cells().SetCellSelected(3, true);
    view->MergeSelectedCells(true);
    ASSERT_EQ(Cells().GetCount(), 4);
    const Rects merged = CellRects(Cells());
    // The union of cells 2 and 3 is the last cell now.
    EXPECT_EQ(Cells().GetCell(4)->GetRect(), (PixRect{10, 0, 28, 10}));
    EXPECT_TRUE(document->IsModified());
    document->SetModified(false);

    ASSERT_TRUE(Undo());
    EXPECT_EQ(CellRects(Cells()), before);
    EXPECT_TRUE(document->IsModified());
    ASSERT_TRUE(Redo());
    EXPECT_EQ(CellRects(Cells()), merged);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(CellRects(Cells()), before);
}

TEST_F(ImageUndo, OneCellRecordRestoresOnlyThatCell)
{
    view->SetCellBaseline(2, 7, true);
    EXPECT_EQ(Cells().GetCell(2)->baseline, 7);
    // A later change of another cell, without a record.
    view->SetCellBaseline(3, 4, false);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Cells().GetCell(2)->baseline, 10); // the bottom, as made
    EXPECT_EQ(Cells().GetCell(3)->baseline, 4);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Cells().GetCell(2)->baseline, 7);
}

TEST_F(ImageUndo, CellRectRecordKeepsTheMaskAndTheCtrlAltCopy)
{
    view->SetCellRect(1, 0, PixRect{5, 6, 1, 2}, false, true);
    // The rectangle is normalised.
    EXPECT_EQ(Cells().GetCell(1)->GetRect(), (PixRect{1, 2, 5, 6}));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Cells().GetCell(1)->GetRect(), (PixRect{0, 0, 8, 10}));
    // With Ctrl and Alt the old cell stays as a copy, and the whole list is recorded.
    view->SetCellRect(1, kKeysCtrlAlt, PixRect{1, 1, 4, 4}, false, true);
    ASSERT_EQ(Cells().GetCount(), 6);
    EXPECT_EQ(Cells().GetCell(6)->GetRect(), (PixRect{0, 0, 8, 10}));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Cells().GetCount(), 5);
}

TEST_F(ImageUndo, SettingsRecordRestoresBaselinesAndListSettings)
{
    for (int32_t i = 1; i <= 5; ++i) {
        CShapesInfo* cell = Cells().GetCellForChange(i);
        cell->baseline = 3 + i;
        cell->scale = 11 * i;
        cell->row = i % 2;
    }
    Cells().defaultScale = 42;
    Cells().threshold.level = 70;
    view->PushCellsInfoUndo();
    view->BaselinesToCellBottom();
    view->SetScale(9, false);
    Cells().threshold.level = 20;
    for (int32_t i = 1; i <= 5; ++i)
        EXPECT_EQ(Cells().GetCell(i)->baseline, 10);
    // Two records: the explicit one and the one of Set to Cell Bottom.
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(Undo());
    for (int32_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(Cells().GetCell(i)->baseline, 3 + i) << i;
        EXPECT_EQ(Cells().GetCell(i)->scale, 11 * i) << i;
        EXPECT_EQ(Cells().GetCell(i)->row, i % 2) << i;
    }
    EXPECT_EQ(Cells().defaultScale, 42);
    EXPECT_EQ(Cells().threshold.level, 70);
}

TEST_F(ImageUndo, CropBringsImageAndCellsBackTogether)
{
    view->SelectRect(PixRect{5, 5, 25, 15}, kCombineReplace);
    ASSERT_TRUE(view->HasSelection());
    // With cells the crop asks first; No cancels it.
    env.services.answer = kIdNo;
    view->CropBySelection();
    EXPECT_EQ(view->GetImage()->Width(), 60);
    ASSERT_EQ(env.services.texts.size(), 1u);
    EXPECT_EQ(env.services.texts[0], kTextLoseCells);

    env.services.answer = kIdYes;
    view->CropBySelection();
    EXPECT_EQ(view->GetImage()->Width(), 20);
    EXPECT_EQ(view->GetImage()->Height(), 10);
    EXPECT_EQ(view->GetImage()->Bounds().left, 0);
    EXPECT_EQ(Cells().GetCount(), 0);
    EXPECT_TRUE(document->IsModified());
    // Undo goes back over the crop record (and the selection commit before it).
    ASSERT_TRUE(Undo());
    EXPECT_EQ(view->GetImage()->Width(), 60);
    EXPECT_EQ(view->GetImage()->Height(), 40);
    EXPECT_EQ(Cells().GetCount(), 5);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(view->GetImage()->Width(), 20);
    EXPECT_EQ(Cells().GetCount(), 0);
}

TEST_F(ImageUndo, CropWithoutCellsDoesNotAsk)
{
    view->GetShapesList().Clear();
    view->SelectRect(PixRect{0, 0, 10, 10}, kCombineReplace);
    view->CropBySelection();
    EXPECT_TRUE(env.services.texts.empty());
    EXPECT_EQ(view->GetImage()->Width(), 10);
}

TEST_F(ImageUndo, ResizingActionsDropTheCellsAndTheirRecordBringsThemBack)
{
    // An image action of a non-zero kind takes the record of image and cells.
    std::unique_ptr<CViewOperation> record(view->MakeImageUndoOperation(1));
    ASSERT_NE(dynamic_cast<CImgImportFullImageOperation*>(record.get()), nullptr);
    std::unique_ptr<CViewOperation> plain(view->MakeImageUndoOperation(0));
    EXPECT_EQ(dynamic_cast<CImgImportFullImageOperation*>(plain.get()), nullptr);
    ASSERT_TRUE(view->GetImage()->ResizeCanvas(0, 0, 30, 20, 0, 1));
    view->NormalizeImageBounds(0);
    view->RefreshOverlays();
    EXPECT_EQ(Cells().GetCount(), 0);
    view->AddUndoOperation(record.release());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(view->GetImage()->Width(), 60);
    EXPECT_EQ(Cells().GetCount(), 5);
}

TEST_F(ImageUndo, DepthLimitDropsTheOldestRecord)
{
    int32_t* limit = UndoLimits::ViewLevels();
    const int32_t saved = *limit;
    *limit = 3;
    for (int32_t i = 1; i <= 4; ++i)
        view->SetCellBaseline(i, 2, true);
    EXPECT_EQ(view->GetUndoList()->GetCount(), 3);
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(Undo());
    EXPECT_FALSE(Undo());
    // Cells 2 to 4 are back; cell 1 keeps its change.
    EXPECT_EQ(Cells().GetCell(1)->baseline, 2);
    for (int32_t i = 2; i <= 4; ++i)
        EXPECT_EQ(Cells().GetCell(i)->baseline, 10) << i;
    *limit = saved;
}

TEST_F(ImageUndo, DeleteAndMoveOfSelectedCells)
{
    Cells().SetCellSelected(1, true);
    Cells().SetCellSelected(5, true);
    view->MoveSelectedCells(0, 3, 4, false, true);
    EXPECT_EQ(Cells().GetCell(1)->GetRect(), (PixRect{3, 4, 11, 14}));
    EXPECT_EQ(Cells().GetCell(2)->GetRect(), (PixRect{10, 0, 18, 10}));
    view->DeleteSelectedCells(true);
    EXPECT_EQ(Cells().GetCount(), 3);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Cells().GetCount(), 5);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Cells().GetCell(1)->GetRect(), (PixRect{0, 0, 8, 10}));
}

} // namespace
