// The cell tools of the image window (Cell Select and Cell Knife) driven
// through their pointer hooks, the cells through the clipboard, and cells
// placed into a font window from a drop cell on.
#include <gtest/gtest.h>

#include <cstring>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/LHandleStream.h"
#include "core/NameRange.h"
#include "core/MemoryHandle.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CFontView.h"
#include "editing/tools/CToolOptions.h"
#include "imageimport/CCellSelectTool.h"
#include "imageimport/CScaleTool.h"
#include "metrics/CFontDocFrame.h"
#include "imageimport/CShapesInfo.h"
#include "fontviews/CFontDimensionsDialog.h"
#include "imageimport/PlaceIntoFont.h"
#include "imageimport/separation/SeparationStream.h"
#include "platform/Clipboard.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace {

constexpr int32_t kPencilTool = 3305;
constexpr uint16_t kCtrl = 0x1100, kShift = 0x0200, kAlt = 0x0800;

std::vector<uint8_t> StreamOf(const CShapesList& list)
{
    LHandleStream s;
    list.Write(s);
    const MemoryHandle* h = s.GetDataHandle();
    return h && h->data ? std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength()) : std::vector<uint8_t>();
}

class ImageCellTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ok);
        document = new CImgImportDocument(MakeTestImage(60, 30), nullptr, 1, nullptr, 0);
        view = document->GetView();
        ASSERT_NE(view, nullptr);
        // Three cells with a black bar of ink each: x 2-16, 22-36, 42-56.
        for (int i = 0; i < 3; ++i) {
            const PixRect r{i * 20 + 2, 2, i * 20 + 16, 26};
            for (int32_t y = 6; y < 22; ++y)
                for (int32_t x = r.left + 4; x < r.right - 4; ++x)
                    view->GetImage()->SetPixel(x, y, 0xFF000000u);
            view->AddCellFromRect(r, false, false);
        }
        // At 8 x the handles of a cell reach one pixel past its edges.
        view->SetZoomCode(8);
        view->SelectTool(kCellSelectToolId);
        tool = dynamic_cast<CCellSelectTool*>(view->GetCurrentTool());
        ASSERT_NE(tool, nullptr);
    }
    void Click(uint16_t flags, PixPoint p)
    {
        tool->OnMouseMove(flags, p);
        tool->OnButtonDown(flags, p);
        tool->OnButtonUp(flags, p);
    }
    // Press at from, move through the steps, release at the last.
    void Drag(uint16_t flags, PixPoint from, std::vector<PixPoint> steps, bool release = true)
    {
        tool->OnMouseMove(flags, from);
        tool->OnButtonDown(flags, from);
        for (const PixPoint& p : steps)
            tool->OnMouseMove(flags, p);
        if (release)
            tool->OnButtonUp(flags, steps.empty() ? from : steps.back());
    }
    std::vector<int32_t> Selected()
    {
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= Shapes().GetCount(); ++i)
            if (Shapes().IsCellSelected(i))
                out.push_back(i);
        return out;
    }
    CShapesList& Shapes() { return view->GetShapesList(); }
    PixRect Rect(int32_t i) { return Shapes().GetCell(i)->GetRect(); }
    int32_t UndoPosition() { return view->GetUndoList()->GetPosition(); }

    ImageDocEnv env;
    CImgImportDocument* document = nullptr;
    CImgImportView* view = nullptr;
    CCellSelectTool* tool = nullptr;
};

} // namespace

TEST_F(ImageCellTools, ClicksAndBandsSelectCellsAndTheActiveCellFollows)
{
    Click(0, {9, 14});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    EXPECT_EQ(Shapes().activeCell, 1);
    Click(kShift, {29, 4});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Shapes().activeCell, 0);
    Click(kAlt, {9, 14});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    Click(kShift, {29, 4}); // Shift-click on a selected cell deselects it
    EXPECT_TRUE(Selected().empty());
    Click(0, {49, 10});
    Click(0, {19, 28}); // a plain click on empty space clears the selection
    EXPECT_TRUE(Selected().empty());
    Drag(0, {10, 28}, {{30, 20}}); // a band touching cells 1 and 2
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
}

TEST_F(ImageCellTools, CtrlBandMakesACellOnlyWhenMoreThanOnePixelEachWay)
{
    const std::vector<uint8_t> before = StreamOf(Shapes());
    Drag(kCtrl, {58, 5}, {{58, 24}}); // 1 x 20
    EXPECT_EQ(Shapes().GetCount(), 3);
    Drag(kCtrl, {17, 27}, {{18, 28}}); // 2 x 2
    ASSERT_EQ(Shapes().GetCount(), 4);
    EXPECT_EQ(Rect(4), (PixRect{17, 27, 19, 29}));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{4}));
    view->OnUndo();
    EXPECT_EQ(StreamOf(Shapes()), before);
}

TEST_F(ImageCellTools, SelectedCellsMoveOnlyPastThreePixelsAndOneUndoRestoresThem)
{
    Click(0, {9, 14});
    const std::vector<uint8_t> before = StreamOf(Shapes());
    const int32_t position = UndoPosition();
    Drag(0, {9, 14}, {{12, 14}}, false);
    EXPECT_EQ(Rect(1), (PixRect{2, 2, 16, 26}));
    tool->OnMouseMove(0, {13, 14});
    EXPECT_EQ(Rect(1), (PixRect{6, 2, 20, 26}));
    tool->OnMouseMove(0, {14, 15}); // then every step follows
    tool->OnButtonUp(0, {14, 15});
    EXPECT_EQ(Rect(1), (PixRect{7, 3, 21, 27}));
    EXPECT_EQ(UndoPosition(), position + 1);
    view->OnUndo();
    EXPECT_EQ(StreamOf(Shapes()), before);
}

TEST_F(ImageCellTools, CtrlAltMoveLeavesCopiesAtTheOldPlace)
{
    Click(0, {29, 14});
    Drag(kCtrl | kAlt, {29, 14}, {{29, 19}});
    ASSERT_EQ(Shapes().GetCount(), 4);
    EXPECT_EQ(Rect(2), (PixRect{22, 7, 36, 31}));
    EXPECT_EQ(Rect(4), (PixRect{22, 2, 36, 26}));
}

TEST_F(ImageCellTools, ResizeByACornerAndCancelLeavesNoRecord)
{
    Click(0, {9, 14});
    const std::vector<uint8_t> before = StreamOf(Shapes());
    const int32_t position = UndoPosition();
    Drag(0, {15, 25}, {{18, 27}}, false); // the bottom-right handle
    EXPECT_EQ(tool->GetHitPart(), kCellBottomRight);
    EXPECT_EQ(Rect(1), (PixRect{2, 2, 19, 28}));
    tool->Cancel();
    EXPECT_EQ(StreamOf(Shapes()), before);
    EXPECT_EQ(UndoPosition(), position);
}

TEST_F(ImageCellTools, KnifeLineAcrossTwoCellsSplitsBothAndUndoRestores)
{
    const std::vector<uint8_t> before = StreamOf(Shapes());
    Shapes().SetCellSelected(3, true);
    view->SelectTool(kCellKnifeToolId);
    EXPECT_EQ(Shapes().CountSelected(), 0); // choosing the knife clears the selection
    CStEditTool* knife = view->GetCurrentTool();
    ASSERT_NE(knife, nullptr);
    knife->OnButtonDown(0, {0, 14});
    knife->OnButtonUp(0, {0, 14});
    knife->OnButtonDown(0, {38, 14});
    knife->OnDoubleClick(0, {38, 14});
    ASSERT_EQ(Shapes().GetCount(), 5);
    int32_t above = 0, below = 0;
    for (int32_t i = 1; i <= 5; ++i) {
        const PixRect r = Rect(i);
        if (r.left >= 40)
            continue;
        above += r.bottom <= 15 ? 1 : 0;
        below += r.top >= 14 ? 1 : 0;
    }
    EXPECT_EQ(above, 2);
    EXPECT_EQ(below, 2);
    view->OnUndo();
    EXPECT_EQ(StreamOf(Shapes()), before);
    view->OnRedo();
    EXPECT_EQ(Shapes().GetCount(), 5);
}

TEST_F(ImageCellTools, CellsTravelThroughTheClipboardOnlyWithACellTool)
{
    const UINT format = RegisterClipboardFormat(kSeparatedCellsFormat);
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    CloseClipboard();
    view->OnCmdMsg(kCmdEditCopy, CN_COMMAND, nullptr); // nothing selected: nothing copied
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    Click(0, {29, 14});
    view->OnCmdMsg(kCmdEditCut, CN_COMMAND, nullptr);
    ASSERT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_EQ(Shapes().GetCount(), 2);

    // Paste works with any tool, into another image; cells keep their place.
    auto* second = new CImgImportDocument(MakeTestImage(60, 30), nullptr, 1, nullptr, 0);
    CImgImportView* other = second->GetView();
    other->SelectTool(kPencilTool);
    other->OnCmdMsg(kCmdEditPaste, CN_COMMAND, nullptr);
    ASSERT_EQ(other->GetShapesList().GetCount(), 1);
    EXPECT_EQ(other->GetShapesList().GetCell(1)->GetRect(), (PixRect{22, 2, 36, 26}));
    other->OnUndo();
    EXPECT_EQ(other->GetShapesList().GetCount(), 0);

    // With a pixel tool, Copy copies pixels, not cells.
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    CloseClipboard();
    view->SelectTool(kPencilTool);
    view->OnCmdMsg(kCmdEditCopy, CN_COMMAND, nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    view->OnUndo(); // the cut comes back
    EXPECT_EQ(Shapes().GetCount(), 3);
}

namespace {

// A new font window holding glyphs A and B made from the first two cells.
CFontDocument* FontOfTwoCells(CImgImportView& view)
{
    CShapesList placed(false);
    double meanScale = 0;
    CShapesList& shapes = view.GetShapesList();
    shapes.ClearSelection();
    shapes.SetCellSelected(1, true);
    shapes.SetCellSelected(2, true);
    const std::vector<SPlacedCell> records =
        shapes.GetPlacementRecords(*view.GetImage(), false, -1, placed, meanScale);
    bool cancelled = false;
    CDialog::SetModalHook([](CDialog& d) { d.OnOK(); }); // the New Font dialog's values
    CFontDocument* font = MakeNewFontDocument(*view.GetImage(), meanScale, cancelled);
    CDialog::SetModalHook(nullptr);
    if (font)
        PlaceRecordsIntoDocument(*font, records, *view.GetImage(), SGlyphImportOptions{});
    shapes.ClearSelection();
    return font;
}

} // namespace

TEST_F(ImageCellTools, CancelledNewFontDialogMakesNoFontAndKeepsTheDefaultPointSize)
{
    SAppOptions* options = SAppOptions::Current();
    ASSERT_NE(options, nullptr);
    options->BDFDefaults[5] = 23;
    const int32_t documents = LDocument::AllDocuments().GetCount();
    bool asked = false, cancelled = false;
    CDialog::SetModalHook([&](CDialog& d) {
        asked = true;
        EXPECT_EQ(d.GetDlgItemText(kIdPointSize), "9"); // the cells' scale, 9.4
        d.OnCancel();
    });
    EXPECT_EQ(MakeNewFontDocument(*view->GetImage(), 9.4, cancelled), nullptr);
    CDialog::SetModalHook(nullptr);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), documents);
    EXPECT_EQ(options->BDFDefaults[5], 23);
}

TEST_F(ImageCellTools, CellsDroppedOnAFontCellReplaceItsGlyphAsOneUndoStep)
{
    SGlyphImportOptions{}.Store();
    // With "Replace" on, the glyph shown in the cell is not kept under a new name.
    SAppOptions* options = SAppOptions::Current();
    ASSERT_NE(options, nullptr);
    const auto replaceBefore = options->Replace;
    options->Replace = 1;
    // Cell 3 gets a wider bar, so that its glyph differs from A's.
    for (int32_t y = 6; y < 22; ++y)
        for (int32_t x = 44; x < 55; ++x)
            view->GetImage()->SetPixel(x, y, 0xFF000000u);
    CFontDocument* font = FontOfTwoCells(*view);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->GetFont()->GetGlyphCount(), 2);
    const int32_t a = font->GetFont()->FindByUnicode(0x41).glyph;
    ASSERT_GE(a, 0);
    const int32_t widthBefore = font->GetFont()->GetGlyph(a)->GetWidth();
    const int32_t undoBefore = font->GetUndoList().GetPosition();
    const int32_t cellsBefore = font->GetIndex().GetCount();
    auto* frame = dynamic_cast<CFontDocFrame*>(static_cast<CWnd*>(font->GetDocumentWindow()));
    ASSERT_NE(frame, nullptr);
    CFontView* chart = frame->GetFontView();
    ASSERT_NE(chart, nullptr);
    const int32_t cell = font->GetIndex().FindGlyph(a);
    ASSERT_GE(cell, 0);

    // Dropped on A's cell, cell 3 replaces glyph A and keeps its code.
    Shapes().SetCellSelected(3, true);
    EXPECT_EQ(view->PlaceCellsIntoFont(*font, cell), 1);
    ASSERT_EQ(font->GetFont()->GetGlyphCount(), 2);
    const int32_t placed = font->GetFont()->FindByUnicode(0x41).glyph;
    ASSERT_GE(placed, 0);
    EXPECT_GT(font->GetFont()->GetGlyph(placed)->GetWidth(), widthBefore);
    EXPECT_EQ(font->GetUndoList().GetPosition(), undoBefore + 1);
    font->ExecuteCommand(kCmdEditUndo, 0);
    // Undo keeps the chart's arrangement: the cells come back.
    EXPECT_EQ(font->GetIndex().GetCount(), cellsBefore);
    EXPECT_EQ(font->GetFont()->GetGlyph(font->GetFont()->FindByUnicode(0x41).glyph)->GetWidth(), widthBefore);

    // Through the drop protocol: the chart asks the source of a cells drop
    // (query 1010) to place them at its drop cell, and selects them there.
    const int32_t drop = chart->GetDropFirst();
    const uint16_t dropCode = font->GetIndex().GetCellCode(drop);
    chart->SendMessage(WM_DRAG_END, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(view)));
    chart->DropDragged(kDragKindCells, false, false);
    ASSERT_EQ(font->GetFont()->GetGlyphCount(), 3);
    EXPECT_GE(font->GetFont()->FindByUnicode(dropCode).glyph, 0);
    EXPECT_TRUE(font->GetIndex().IsSelected(drop));

    // No drop cell: nothing is placed.
    EXPECT_EQ(view->PlaceCellsIntoFont(*font, -1), 0);
    options->Replace = replaceBefore;
    env.services.saveCloseAnswer = kIdOk;
    font->CloseDocument();
    PumpEvents();
}

TEST_F(ImageCellTools, ScaleBarEndSetsTheScaleToHundredthsAsOneUndoStep)
{
    SGlyphImportOptions{}.Store();
    view->SelectTool(kScaleToolId);
    auto* scale = dynamic_cast<CScaleTool*>(view->GetCurrentTool());
    ASSERT_NE(scale, nullptr);
    ASSERT_DOUBLE_EQ(Shapes().CommonScale(), 24); // 24 pixels from top to baseline
    scale->SetBarStart(30, 28, true);
    EXPECT_DOUBLE_EQ(scale->BarLength(), 24);
    EXPECT_EQ(scale->GetBarEnd().y, 4);
    const int32_t position = UndoPosition();

    // Escape during a drag of the end restores the scale and leaves no record.
    scale->OnMouseMove(0, {30, 4});
    scale->OnButtonDown(0, {30, 4});
    scale->OnMouseMove(0, {30, 0});
    EXPECT_DOUBLE_EQ(Shapes().GetCell(1)->scale, 28);
    scale->Cancel();
    EXPECT_DOUBLE_EQ(Shapes().GetCell(1)->scale, 24);
    EXPECT_EQ(UndoPosition(), position);

    // The end dragged aside: the length to hundredths is every cell's scale.
    scale->SetBarStart(30, 28, true);
    scale->OnMouseMove(0, {30, 4});
    scale->OnButtonDown(0, {30, 4});
    scale->OnMouseMove(0, {33, 0}); // length sqrt(9 + 784) = 28.1603...
    scale->OnButtonUp(0, {33, 0});
    for (int32_t i = 1; i <= 3; ++i)
        EXPECT_DOUBLE_EQ(Shapes().GetCell(i)->scale, 28.16) << i;
    EXPECT_DOUBLE_EQ(GetToolScale(), 28.16);
    EXPECT_EQ(UndoPosition(), position + 1);
    view->OnUndo();
    EXPECT_DOUBLE_EQ(Shapes().GetCell(2)->scale, 24);

    // Selecting cells puts the bar at their left on their lowest baseline.
    tool = scale;
    Click(0, {29, 14});
    EXPECT_EQ(scale->GetBarStart().x, 22);
    EXPECT_EQ(scale->GetBarStart().y, 26);
}

// "Names": each cell takes the entry of the chosen name range at its
// reading position, and the name table's code of that name.
TEST_F(ImageCellTools, NamesModeTakesTheNamesOfTheChosenRange)
{
    TheNameRangeList().LoadFolder(std::string(PM_TEST_DATA) + "/core");
    ASSERT_GE(TheNameRangeList().FindByName("Basic Latin"), 0);
    EXPECT_EQ(NameFromRange("Basic Latin", 1), "one");
    EXPECT_EQ(NameFromRange("Basic Latin", 99), "");
    EXPECT_EQ(NameFromRange("No such range", 0), "");

    CFontDocument* font = FontOfTwoCells(*view);
    ASSERT_NE(font, nullptr);
    SGlyphImportOptions options;
    options.assignMode = 1;
    options.nameRange = "Basic Latin";
    CShapesList placed(false);
    double meanScale = 0;
    Shapes().SetCellSelected(3, true);
    std::vector<SPlacedCell> records = Shapes().GetPlacementRecords(*view->GetImage(), false, -1, placed, meanScale);
    ASSERT_EQ(records.size(), 1u);
    records[0].index = 1;
    ASSERT_GE(PlaceRecordsIntoDocument(*font, records, *view->GetImage(), options), 0);
    const int32_t one = font->GetFont()->FindGlyphByName("one", false).glyph;
    ASSERT_GE(one, 0);
    EXPECT_EQ(font->GetFont()->GetGlyph(one)->GetFirstUnicode(), 0x31);
    TheNameRangeList().DeleteAll();
    env.services.saveCloseAnswer = kIdOk;
    font->CloseDocument();
    PumpEvents();
}
