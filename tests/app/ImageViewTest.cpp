// The image-import view: the layer switches kept in the options, the enabling
// of the cell commands, cell selection by point and by region, a cell made
// from the image selection, cells dropped when the image is replaced, and
// the drawing of the cell masks and of the marked cell.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include <QApplication>
#include <QImage>

#include "core/CCmdUI.h"
#include "editing/tools/CToolOptions.h"
#include "imageimport/CShapesInfo.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace {

class RecordingCmdUI : public CCmdUI
{
public:
    explicit RecordingCmdUI(UINT id) : CCmdUI(id) {}
    void Enable(bool on = true) override { enabled = on ? 1 : 0; }
    void SetCheck(int check = 1) override { checked = check; }
    int enabled = -1;
    int checked = -1;
};

class ImageView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ok);
        document = new CImgImportDocument(MakeTestImage(50, 30), nullptr, 1, nullptr, 0);
        view = document->GetView();
        ASSERT_NE(view, nullptr);
    }
    void AddCells(int n)
    {
        for (int i = 0; i < n; ++i)
            view->AddCellFromRect(PixRect{i * 10, 0, i * 10 + 8, 10}, false, false);
    }
    int Enabled(UINT id)
    {
        RecordingCmdUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.enabled;
    }
    std::vector<int32_t> Selected()
    {
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= view->GetShapesList().GetCount(); ++i)
            if (view->GetShapesList().IsCellSelected(i))
                out.push_back(i);
        return out;
    }

    ImageDocEnv env;
    CImgImportDocument* document = nullptr;
    CImgImportView* view = nullptr;
};

TEST_F(ImageView, ImageCellsSwitchIsStoredAtOnceAndReadByANewView)
{
    ASSERT_TRUE(view->GetShowCells());
    EXPECT_EQ(view->OnBackgroundCommand(kCmdShowCells), 1);
    EXPECT_FALSE(view->GetShowCells());
    EXPECT_EQ(env.App().GetProfileInt("ImageImport", "ShowCells", 1), 0);
    auto* second = new CImgImportDocument(MakeTestImage(5, 5), nullptr, 1, nullptr, 0);
    EXPECT_FALSE(second->GetView()->GetShowCells());
    // The masks switch likewise; grid, outline and baseline go to "Editor".
    view->OnBackgroundCommand(kCmdShowMasks);
    EXPECT_EQ(env.App().GetProfileInt("ImageImport", "ShowMask", 1), 0);
    const bool baseline = view->GetShowBaselines();
    view->OnBackgroundCommand(kCmdShowBaseline);
    EXPECT_EQ(env.App().GetProfileInt("Editor", "GlyphBaseline", -1), baseline ? 0 : 1);
    RecordingCmdUI ui(kCmdShowBaseline);
    view->OnUpdateBackgroundCommand(&ui);
    EXPECT_EQ(ui.enabled, 1);
    EXPECT_EQ(ui.checked, baseline ? 0 : 1);
}

TEST_F(ImageView, CellCommandsAreEnabledByCellsSelectionAndImageSelection)
{
    struct Case
    {
        UINT id;
        int none;     // no cells
        int cells;    // cells, none selected
        int selected; // a cell selected
    } cases[] = {
        {kCmdMergeCells, 0, 0, 1},       {kCmdDetectBoxes, 0, 1, 1},  {kCmdAutoBaselines, 0, 1, 1},
        {kCmdBaselinesToBottom, 0, 1, 1}, {kCmdAlignTop, 0, 1, 1},     {kCmdAlignAuto, 0, 1, 1},
        {kCmdRemoveMasks, 0, 1, 1},      {kCmdResetCellScales, 0, 1, 1}, {kCmdCellFromSelection, 0, 0, 0},
        {kCmdUpdateMasks, 0, 0, 0},      {kCmdScaleFromToolOptions, 1, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(c.id), c.none) << c.id;
    AddCells(3);
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(c.id), c.cells) << c.id;
    view->GetShapesList().SetCellSelected(2, true);
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(c.id), c.selected) << c.id;
    // An image selection enables the commands that take it.
    view->SelectRect(PixRect{1, 1, 6, 6}, kCombineReplace);
    EXPECT_EQ(Enabled(kCmdCellFromSelection), 1);
    EXPECT_EQ(Enabled(kCmdUpdateMasks), 1);
    EXPECT_EQ(Enabled(kCmdCropBySelection), 1);
}

TEST_F(ImageView, SelectingCellsByPointAndRegion)
{
    AddCells(4); // x ranges 0-8, 10-18, 20-28, 30-38
    view->SelectCellAt(PixPoint{12, 5}, 0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    view->SelectCellAt(PixPoint{33, 5}, 1);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 4}));
    view->SelectCellAt(PixPoint{33, 5}, 1);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    view->SelectCellAt(PixPoint{12, 5}, 2);
    EXPECT_TRUE(Selected().empty());
    // A point on no cell clears the selection in mode 0.
    view->SelectCellAt(PixPoint{3, 3}, 0);
    view->SelectCellAt(PixPoint{45, 25}, 0);
    EXPECT_TRUE(Selected().empty());

    // Region modes compare with the snapshot taken when the band starts.
    view->GetShapesList().SetCellSelected(1, true);
    view->GetShapesList().SetCellSelected(2, true);
    view->TakeSelectionSnapshot();
    const PixRect band{15, 2, 25, 4}; // touches cells 2 and 3
    view->SelectCellsInRegion(band, 0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3}));
    view->SelectCellsInRegion(band, 1); // toggles against the snapshot
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 3}));
    view->SelectCellsInRegion(band, 2); // the snapshot's cells outside the band
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
}

TEST_F(ImageView, CellFromSelectionKeepsTheSelectionsMaskAndBounds)
{
    view->SelectRect(PixRect{4, 5, 14, 9}, kCombineReplace);
    view->MakeCellFromSelection();
    ASSERT_EQ(view->GetShapesList().GetCount(), 1);
    const CShapesInfo* cell = view->GetShapesList().GetCell(1);
    EXPECT_EQ(cell->GetRect(), (PixRect{4, 5, 14, 9}));
    EXPECT_TRUE(cell->HasMask());
    EXPECT_FALSE(view->HasSelection());
    EXPECT_TRUE(document->IsModified());
    // One undo takes the cell away again.
    ASSERT_TRUE(view->GetUndoList()->Undo());
    EXPECT_EQ(view->GetShapesList().GetCount(), 0);
}

TEST_F(ImageView, SelectionFromTheSelectedCells)
{
    AddCells(3);
    view->GetShapesList().SetCellSelected(1, true);
    view->GetShapesList().SetCellSelected(3, true);
    view->OnCellCommand(kCmdSelectionFromCell);
    ASSERT_TRUE(view->HasSelection());
    // Cells 1 and 3 (x 0-8 and 20-28) are selected, the gap between them is not.
    EXPECT_EQ(view->GetSelection().GetBounds(), (PixRect{0, 0, 28, 10}));
    EXPECT_EQ(view->GetSelection().HitTest(PixPoint{4, 5}) != 0, true);
    EXPECT_EQ(view->GetSelection().GetMask().GetPixel(4, 5) != 0, true);
    EXPECT_EQ(view->GetSelection().GetMask().GetPixel(14, 5), 0u);
    EXPECT_EQ(view->GetSelection().GetMask().GetPixel(24, 5) != 0, true);
    // The selection change is undoable.
    ASSERT_TRUE(view->GetUndoList()->Undo());
    EXPECT_FALSE(view->HasSelection());
}

TEST_F(ImageView, NewImageDropsTheCells)
{
    AddCells(2);
    view->SetImage(MakeTestImage(10, 10), 0, 0, 1, 1);
    EXPECT_EQ(view->GetShapesList().GetCount(), 0);
    // Without cells nothing is asked before they would be lost.
    EXPECT_TRUE(view->ConfirmLosingCells(true));
    EXPECT_TRUE(env.services.texts.empty());
}

} // namespace

// Align To Center takes ceil(mean - 0.5) of the selected baselines (10, 11
// and 13 give 11), top and bottom the smallest and largest; unselected cells
// keep theirs.
TEST_F(ImageView, AlignBaselinesTopCenterAndBottom)
{
    AddCells(4);
    const double baselines[] = {10, 11, 13, 4};
    for (int32_t i = 1; i <= 4; ++i)
        view->GetShapesList().GetCellForChange(i)->baseline = baselines[i - 1];
    struct Case {
        UINT id;
        double expected;
    } cases[] = {{kCmdAlignTop, 10}, {kCmdAlignTop + 1, 11}, {kCmdAlignTop + 2, 13}};
    for (const Case& c : cases) {
        for (int32_t i = 1; i <= 4; ++i) {
            view->GetShapesList().GetCellForChange(i)->baseline = baselines[i - 1];
            view->GetShapesList().SetCellSelected(i, i <= 3);
        }
        view->OnCmdMsg(c.id, CN_COMMAND, nullptr);
        for (int32_t i = 1; i <= 3; ++i)
            EXPECT_EQ(view->GetShapesList().GetCell(i)->baseline, c.expected) << c.id << " cell " << i;
        EXPECT_EQ(view->GetShapesList().GetCell(4)->baseline, 4) << c.id;
    }
    std::vector<double> two{10, 11};
    EXPECT_EQ(CImgImportView::AlignedBaseline(1, two, nullptr, PixRect{}), 10); // 10.5 rounds down
    // Without a selection every cell takes the baseline found among all of them.
    for (int32_t i = 1; i <= 4; ++i) {
        view->GetShapesList().GetCellForChange(i)->baseline = baselines[i - 1];
        view->GetShapesList().SetCellSelected(i, false);
    }
    RecordingCmdUI ui(kCmdAlignTop + 2);
    view->OnCmdMsg(kCmdAlignTop + 2, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_EQ(ui.enabled, 1);
    view->OnCmdMsg(kCmdAlignTop + 2, CN_COMMAND, nullptr);
    for (int32_t i = 1; i <= 4; ++i)
        EXPECT_EQ(view->GetShapesList().GetCell(i)->baseline, 13) << "cell " << i;
}

// Auto Align finds the baseline in the image: below the body of the ink,
// where a thin descender goes on.
TEST(ImageViewAlign, AutoAlignDetectsTheBaselineFromTheImage)
{
    CPixMap image(PixRect{0, 0, 20, 20}, 1, nullptr, 0, nullptr, false);
    for (int y = 4; y < 14; ++y)
        for (int x = 2; x < 18; ++x)
            image.SetPixel(x, y, 1);
    for (int y = 14; y < 17; ++y)
        image.SetPixel(9, y, 1);
    const std::vector<double> baselines{3, 19};
    EXPECT_EQ(CImgImportView::AlignedBaseline(3, baselines, &image, PixRect{0, 0, 20, 20}), 14);
}

// The older cell commands act as the shapes list's operations: on the
// selected cells (all without a selection), scales from the height above
// the baseline times 10/7 made common, scales kept to hundredths.
TEST_F(ImageView, CellCommandsActOnTheSelectionAndScalesFollowTheBaselines)
{
    // Ink from row 2 to row 15 in the first two cells.
    for (int32_t y = 2; y < 16; ++y)
        for (int32_t x = 2; x < 6; ++x) {
            view->GetImage()->SetPixel(x, y, 0xFF000000u);
            view->GetImage()->SetPixel(x + 10, y, 0xFF000000u);
        }
    for (int i = 0; i < 3; ++i)
        view->AddCellFromRect(PixRect{i * 10, 0, i * 10 + 8, 20}, false, false);
    CShapesList& shapes = view->GetShapesList();
    shapes.SetCellSelected(1, true);
    view->OnCmdMsg(kCmdDetectBoxes, CN_COMMAND, nullptr);
    EXPECT_EQ(shapes.GetCell(1)->GetRect(), (PixRect{2, 2, 6, 16}));
    EXPECT_EQ(shapes.GetCell(2)->GetRect(), (PixRect{10, 0, 18, 20})) << "unselected cells keep their box";
    view->OnCmdMsg(kCmdBaselinesToBottom, CN_COMMAND, nullptr);
    EXPECT_EQ(shapes.GetCell(1)->baseline, 16);
    EXPECT_EQ(shapes.GetCell(2)->baseline, 20) << "unselected cells keep their baseline";

    // 14 pixels above the baseline make a scale of 20.
    shapes.ClearSelection();
    shapes.GetCellForChange(2)->baseline = 14;
    shapes.GetCellForChange(2)->top = 0;
    shapes.GetCellForChange(3)->baseline = 14;
    view->OnCmdMsg(kCmdResetCellScales, CN_COMMAND, nullptr);
    for (int32_t i = 1; i <= 3; ++i)
        EXPECT_DOUBLE_EQ(shapes.GetCell(i)->scale, 20) << i;
    EXPECT_DOUBLE_EQ(GetToolScale(), 20);
    view->SetScale(12.345, true);
    EXPECT_DOUBLE_EQ(shapes.GetCell(3)->scale, 12.34);
    view->OnUndo();
    EXPECT_DOUBLE_EQ(shapes.GetCell(3)->scale, 20);
}

namespace {
// Paints the view and answers its surface.
QImage Painted(CImgImportView& view)
{
    view.RedrawWindow();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    return view.GetSurface().copy();
}
} // namespace

// With masks shown, every cell's mask is outlined in the "CellMask" colour:
// that colour lies exactly on the mask's edges, between its ink and the
// rest, and nowhere else.
TEST_F(ImageView, CellMasksAreOutlinedInTheirColourExactlyOnTheirEdges)
{
    CPixMap& image = *view->GetImage();
    // An L and a ring, each in a cell of its own.
    for (int32_t y = 3; y < 12; ++y)
        image.SetPixel(4, y, 0xFF000000u);
    for (int32_t x = 4; x < 9; ++x)
        image.SetPixel(x, 11, 0xFF000000u);
    for (int32_t y = 4; y < 13; ++y)
        for (int32_t x = 20; x < 29; ++x)
            if (y == 4 || y == 12 || x == 20 || x == 28)
                image.SetPixel(x, y, 0xFF000000u);
    view->AddCellFromRect(PixRect{2, 2, 12, 15}, false, false);
    view->AddCellFromRect(PixRect{18, 2, 31, 15}, false, false);
    CShapesList& shapes = view->GetShapesList();
    shapes.MakeCellMasks(image, view);
    ASSERT_TRUE(shapes.GetCell(1)->HasMask());
    ASSERT_TRUE(shapes.GetCell(2)->HasMask());
    ASSERT_TRUE(view->GetShowMasks());

    const QImage surface = Painted(*view);
    const QRgb maskColour = qRgb(0x00, 0xAF, 0x00); // "CellMask" 0x0000AF00
    // The view pixels on the edges between a mask's ink and the rest.
    std::set<std::pair<int, int>> edges;
    for (int32_t i = 1; i <= shapes.GetCount(); ++i) {
        const CPixMap& mask = *shapes.GetCell(i)->mask;
        const PixRect b = mask.Bounds();
        auto ink = [&](int32_t x, int32_t y) { return mask.ContainsPoint(x, y) && mask.GetPixel(x, y) != 0; };
        for (int32_t y = b.top; y <= b.bottom; ++y)
            for (int32_t x = b.left; x <= b.right; ++x) {
                // Between rows y - 1 and y at column x, and columns x - 1 and x at row y.
                if (ink(x, y - 1) != ink(x, y)) {
                    const PixPoint a = view->ImageToViewPoint(PixPoint{x, y});
                    const PixPoint z = view->ImageToViewPoint(PixPoint{x + 1, y});
                    for (int32_t vx = a.x; vx < z.x; ++vx)
                        edges.insert({vx, a.y});
                }
                if (ink(x - 1, y) != ink(x, y)) {
                    const PixPoint a = view->ImageToViewPoint(PixPoint{x, y});
                    const PixPoint z = view->ImageToViewPoint(PixPoint{x, y + 1});
                    for (int32_t vy = a.y; vy < z.y; ++vy)
                        edges.insert({a.x, vy});
                }
            }
    }
    ASSERT_FALSE(edges.empty());
    std::set<std::pair<int, int>> coloured;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if ((surface.pixel(x, y) & 0xFFFFFFu) == (maskColour & 0xFFFFFFu))
                coloured.insert({x, y});
    std::set<std::pair<int, int>> onScreen;
    for (const auto& p : edges)
        if (p.first >= 0 && p.second >= 0 && p.first < surface.width() && p.second < surface.height())
            onScreen.insert(p);
    ASSERT_GT(onScreen.size(), 40u);
    EXPECT_EQ(coloured, onScreen);

    // Hidden, the outlines go.
    view->OnBackgroundCommand(kCmdShowMasks);
    const QImage hidden = Painted(*view);
    for (const auto& p : onScreen)
        EXPECT_NE(hidden.pixel(p.first, p.second) & 0xFFFFFFu, maskColour & 0xFFFFFFu);
    view->OnBackgroundCommand(kCmdShowMasks);
}

// The marked cell shows a grey square inverted over its centre; moving the
// mark leaves nothing behind on the old cell.
TEST_F(ImageView, MarkedCellMarkerMovesWithoutATrace)
{
    AddCells(5);
    const QImage plain = Painted(*view);
    auto centre = [&](int32_t index) {
        const CRect r = view->ImageToViewRect(view->GetShapesList().GetCell(index)->GetRect());
        return std::make_pair(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
    };
    auto same = [](const QImage& a, const QImage& b, std::pair<int, int> c) {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (a.pixel(c.first + dx, c.second + dy) != b.pixel(c.first + dx, c.second + dy))
                    return false;
        return true;
    };
    view->SetMarkedCell(3);
    EXPECT_EQ(view->GetMarkedCell(), 3);
    const QImage marked = Painted(*view);
    EXPECT_FALSE(same(plain, marked, centre(3)));
    // The marker inverts with grey: white becomes 0x7F7F7F.
    EXPECT_EQ(marked.pixel(centre(3).first, centre(3).second) & 0xFFFFFFu,
              (plain.pixel(centre(3).first, centre(3).second) ^ 0x808080u) & 0xFFFFFFu);
    view->SetMarkedCell(5);
    const QImage moved = Painted(*view);
    EXPECT_TRUE(same(plain, moved, centre(3)));
    EXPECT_FALSE(same(plain, moved, centre(5)));
    view->SetMarkedCell(0);
    EXPECT_TRUE(same(plain, Painted(*view), centre(5)));
}
