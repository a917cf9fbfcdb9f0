// The image view's cell edits as undo steps (Cut, baseline presses, the
// Scale tool's bar following undo and scale changes), the bar kept in view,
// and the bar's look by its length.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/SAppOptions.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "editing/tools/CToolOptions.h"
#include "imageimport/CCellSelectTool.h"
#include "imageimport/CImgImportView.h"
#include "imageimport/CScaleTool.h"
#include "imageimport/CShapesInfo.h"
#include "imageimport/ScaleBarArt.h"
#include "imageimport/separation/SeparationStream.h"
#include "pixmap/CPixMap.h"
#include "platform/Clipboard.h"
#include "platform/CWnd.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/imageimport/ThreeCellView.h"
#include "ui/canvas/CDrawResources.h"

namespace
{

std::vector<uint8_t> StreamOf(const CShapesList& list)
{
    LHandleStream s;
    list.Write(s);
    const MemoryHandle* h = s.GetDataHandle();
    return h && h->data ? std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength()) : std::vector<uint8_t>();
}

// Cell edits on the three cells of MakeThreeCellView.
class CellToolsUndo : public ThreeCellViewTest
{
protected:
    void SetUp() override
    {
        ThreeCellViewTest::SetUp();
        MakeView();
    }
    void TearDown() override
    {
        if (OpenClipboard()) {
            EmptyClipboard();
            CloseClipboard();
        }
        ThreeCellViewTest::TearDown();
    }
    int32_t UndoPosition() { return view->GetUndoList()->GetPosition(); }
    CCellSelectTool* UseTool(int32_t id)
    {
        view->SelectTool(id);
        return dynamic_cast<CCellSelectTool*>(view->GetCurrentTool());
    }
};

} // namespace

// Cut puts the cells on the clipboard and then deletes them as one step,
// which Undo takes back to the byte.
TEST_F(CellToolsUndo, CutIsOneStepAfterTheClipboardTookTheCells)
{
    ASSERT_NE(UseTool(kCellSelectToolId), nullptr);
    Shapes().SelectCell(2, true, nullptr);
    const std::vector<uint8_t> before = StreamOf(Shapes());
    const int32_t position = UndoPosition();
    view->Cut();
    EXPECT_EQ(Shapes().GetCount(), 2);
    EXPECT_EQ(UndoPosition(), position + 1);
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormat(kSeparatedCellsFormat)));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(GetClipboardData(RegisterClipboardFormat(kSeparatedCellsFormat), bytes));
    CShapesList cut(false);
    ASSERT_EQ(SeparatedCellsFromBytes(bytes.data(), bytes.size(), cut), 0);
    ASSERT_EQ(cut.GetCount(), 1);
    EXPECT_EQ(cut.GetCell(1)->GetRect().left, 22);
    view->OnUndo();
    EXPECT_EQ(StreamOf(Shapes()), before);
    EXPECT_TRUE(services.texts.empty());
}

// A press on a baseline that moves nothing leaves no undo step; a drag
// leaves one, which restores the baseline; Escape leaves none.
TEST_F(CellToolsUndo, BaselineGesturesAreOneStepOnlyWhenTheyMoveIt)
{
    view->OnLayerCommand(kCmdShowBaseline);
    ASSERT_TRUE(view->GetShowBaselines());
    CCellSelectTool* tool = UseTool(kCellSelectToolId);
    ASSERT_NE(tool, nullptr);
    Shapes().SelectCell(1, true, nullptr);
    const double baseline = Shapes().GetCell(1)->baseline;
    const PixPoint on{9, int32_t(baseline)};
    ASSERT_EQ(view->FindBaselineAt(on), 1);
    const int32_t position = UndoPosition();

    tool->OnMouseMove(0, on);
    tool->OnButtonDown(0, on);
    tool->OnButtonUp(0, on);
    EXPECT_EQ(UndoPosition(), position);

    tool->OnMouseMove(0, on);
    tool->OnButtonDown(0, on);
    tool->OnMouseMove(0, {on.x, on.y - 3});
    tool->Cancel();
    EXPECT_EQ(UndoPosition(), position);
    EXPECT_DOUBLE_EQ(Shapes().GetCell(1)->baseline, baseline);

    tool->OnMouseMove(0, on);
    tool->OnButtonDown(0, on);
    tool->OnMouseMove(0, {on.x, on.y - 3});
    tool->OnButtonUp(0, {on.x, on.y - 3});
    EXPECT_EQ(UndoPosition(), position + 1);
    EXPECT_DOUBLE_EQ(Shapes().GetCell(1)->baseline, baseline - 3);
    view->OnUndo();
    EXPECT_DOUBLE_EQ(Shapes().GetCell(1)->baseline, baseline);
}

// The bar follows every change of the cells' scale, also through Undo.
TEST_F(CellToolsUndo, ScaleBarFollowsScaleChangesAndTheirUndo)
{
    auto* scale = dynamic_cast<CScaleTool*>(UseTool(kScaleToolId));
    ASSERT_NE(scale, nullptr);
    const double common = Shapes().CommonScale();
    EXPECT_DOUBLE_EQ(scale->BarLength(), common);

    SetToolScale(40);
    view->SetScaleFromToolOptions();
    EXPECT_DOUBLE_EQ(Shapes().CommonScale(), 40);
    EXPECT_DOUBLE_EQ(scale->BarLength(), 40);

    view->ResetCellScales();
    const double reset = Shapes().CommonScale();
    EXPECT_DOUBLE_EQ(scale->BarLength(), reset);
    view->OnUndo();
    EXPECT_DOUBLE_EQ(Shapes().CommonScale(), 40);
    EXPECT_DOUBLE_EQ(scale->BarLength(), 40);

    // Undoing a merge brings the selection back, and the bar to it.
    Shapes().SelectCell(2, true, nullptr);
    Shapes().SelectCell(3, true, nullptr);
    view->MergeSelectedCells(true);
    ASSERT_EQ(Shapes().GetCount(), 2);
    view->SelectCellAt({9, 10}, 0);
    EXPECT_EQ(scale->GetBarStart().x, 2);
    view->OnUndo();
    EXPECT_EQ(scale->GetBarStart().x, 22);
}

// Zoomed in so far that the bar leaves the view's inner part, it comes back
// to start at that part's bottom-left corner.
TEST_F(CellToolsUndo, ScaleBarIsBroughtBackIntoView)
{
    auto* scale = dynamic_cast<CScaleTool*>(UseTool(kScaleToolId));
    ASSERT_NE(scale, nullptr);
    scale->SetBarStart(58, 28, true);
    view->SetZoomCode(16);
    view->OnZoomChanged(16);
    const PixPoint corner = view->ViewToImagePoint(PixPoint{40, 150 - 40});
    EXPECT_NEAR(scale->GetBarStart().x, corner.x, 1);
    EXPECT_NEAR(scale->GetBarStart().y, corner.y, 1);
    EXPECT_NEAR(scale->BarLength(), Shapes().CommonScale(), 1e-9);

    // Once brought back it is brought back again at the next change of view,
    view->SetZoomCode(1);
    view->OnZoomChanged(1);
    const PixPoint corner1 = view->ViewToImagePoint(PixPoint{40, 150 - 40});
    EXPECT_NEAR(scale->GetBarStart().x, corner1.x, 1);
    EXPECT_NEAR(scale->GetBarStart().y, corner1.y, 1);

    // until the user moves it: then, still inside, it stays where it is.
    const SBarPoint at = scale->GetBarStart();
    const PixPoint middle{int32_t(at.x), int32_t(at.y) - 5};
    scale->OnMouseMove(0, middle);
    scale->OnButtonDown(0, middle);
    scale->OnMouseMove(0, {middle.x + 3, middle.y});
    scale->OnButtonUp(0, {middle.x + 3, middle.y});
    const SBarPoint moved = scale->GetBarStart();
    EXPECT_DOUBLE_EQ(moved.x, at.x + 3);
    view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 140));
    EXPECT_DOUBLE_EQ(scale->GetBarStart().x, moved.x);
    EXPECT_DOUBLE_EQ(scale->GetBarStart().y, moved.y);
}

TEST(ScaleBarArt, StyleFollowsTheBarsLength)
{
    struct Case
    {
        double d;
        int32_t markSize;
        int marks;
        int32_t bands;
        int ticks;
    };
    const Case cases[] = {
        {8, 0, 0, 0, 2},    {9, 8, 2, 0, 2},     {23.3, 8, 2, 0, 2},   {23.4, 8, 2, 0, 3},
        {26.7, 8, 3, 0, 3}, {56, 8, 3, 0, 3},    {57, 8, 3, 10, 11},   {80, 8, 3, 10, 11},
        {81, 8, 11, 10, 11}, {130, 8, 11, 10, 11}, {131, 12, 11, 10, 11}, {201, 12, 11, 20, 11},
        {401, 12, 11, 40, 11},
    };
    for (const Case& c : cases) {
        const SBarStyle style = BarStyleFor(c.d);
        int marks = 0, ticks = 0;
        for (int i = 0; i <= 10; ++i) {
            marks += style.markAt[i] && style.markSize > 0;
            ticks += style.tickAt[i];
        }
        EXPECT_EQ(style.markSize, c.markSize) << c.d;
        EXPECT_EQ(marks, c.marks) << c.d;
        EXPECT_EQ(style.bands, c.bands) << c.d;
        EXPECT_EQ(ticks, c.ticks) << c.d;
        if (c.marks == 3)
        {
            EXPECT_TRUE(style.markAt[7]) << c.d;
        }
    }
    EXPECT_DOUBLE_EQ(BarHalfWidth(BarStyleFor(200)), 15.5);
    EXPECT_DOUBLE_EQ(BarHalfWidth(BarStyleFor(5)), 9.5);
}

TEST(ScaleBarArt, RegionMeetsRectanglesItOverlaps)
{
    // A slanted bar from (0, 0) to (100, 100), 10 pixels each side.
    const auto quad = BarQuad({0, 0}, {100, 100}, 10);
    EXPECT_TRUE(QuadMeetsRect(quad, RECT{40, 40, 60, 60}));
    EXPECT_TRUE(QuadMeetsRect(quad, RECT{95, 95, 200, 200}));
    EXPECT_FALSE(QuadMeetsRect(quad, RECT{80, 0, 100, 20}));   // beside the bar's middle
    EXPECT_FALSE(QuadMeetsRect(quad, RECT{120, 120, 130, 130})); // past its end
    EXPECT_FALSE(QuadMeetsRect(quad, RECT{40, 40, 40, 60}));   // empty
}
