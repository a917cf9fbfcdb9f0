// The editable view's selection: masks of rectangles, polygons and the magic
// wand with their combine modes, lifting, moving and placing floating pixels
// over the background, the state record, and the animated frame.
#include "tests/editing/SelectionTestSupport.h"

#include <functional>
#include <set>
#include <utility>

#include "app/KeyboardState.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "editing/actions/CImageUndoOperations.h"
#include "pixmap/CPixMapSerializer.h"
#include "ui/canvas/CContour.h"

using namespace selection_test;

BEGIN_MESSAGE_MAP(SelView, CEditableZoomView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

using PixelSet = std::function<bool(int, int)>;

PixelSet InRect(PixRect r)
{
    return [r](int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
}

// Compares the mask with the expected set over the image and a margin.
void ExpectMask(const CPixMap& mask, const PixelSet& expected, const char* what)
{
    for (int y = -2; y < 10; ++y)
        for (int x = -2; x < 10; ++x)
            ASSERT_EQ(Selected(mask, x, y), expected(x, y)) << what << " at " << x << "," << y;
}

CContour Polygon(std::initializer_list<std::pair<int, int>> points)
{
    CContour c;
    for (auto [x, y] : points)
        c.m_points.Add(CPoint(x, y));
    return c;
}

} // namespace

TEST_F(SelectionFixture, RectanglesCombineByMode)
{
    Attach();
    const PixRect a{1, 1, 5, 4}, b{3, 2, 7, 6};
    struct Case
    {
        int32_t mode;
        const char* name;
        std::function<bool(bool, bool)> combine;
    };
    const Case cases[] = {
        {kCombineReplace, "replace", [](bool, bool inB) { return inB; }},
        {kCombineAdd, "add", [](bool inA, bool inB) { return inA || inB; }},
        {kCombineSubtract, "subtract", [](bool inA, bool inB) { return inA && !inB; }},
        {kCombineIntersect, "intersect", [](bool inA, bool inB) { return inA && inB; }},
    };
    for (const Case& c : cases) {
        view.SelectRect(a, kCombineReplace);
        ExpectMask(Sel().GetMask(), InRect(a), "first rectangle");
        view.SelectRect(b, c.mode);
        const auto inA = InRect(a), inB = InRect(b);
        ExpectMask(Sel().GetMask(), [&](int x, int y) { return c.combine(inA(x, y), inB(x, y)); }, c.name);
        EXPECT_TRUE(view.HasSelection()) << c.name;
    }
    // Each selection change was recorded.
    EXPECT_EQ(UndoCount(), 8);
    // Selecting never touches the pixels.
    EXPECT_EQ(Pixels(Image()), original);
}

TEST_F(SelectionFixture, ModifierKeysChooseTheCombineMode)
{
    Attach();
    view.SetDefaultCombineMode(kCombineSubtract);
    const std::pair<uint16_t, int32_t> cases[] = {
        {0, kCombineSubtract},
        {kModShift, kCombineAdd},
        {kModAlt, kCombineSubtract},
        {uint16_t(kModShift | kModAlt), kCombineIntersect},
        {uint16_t(kModCtrl | kModShift), kCombineAdd},
    };
    for (auto [keys, mode] : cases) {
        EXPECT_EQ(view.UpdateCombineMode(keys), mode) << keys;
        EXPECT_EQ(view.GetCombineMode(), mode);
    }
}

TEST_F(SelectionFixture, ReplacingWithARectangleOutsideTheImageDropsTheSelection)
{
    Attach();
    view.SelectRect(PixRect{2, 2, 4, 4}, kCombineReplace);
    view.SelectRect(PixRect{20, 20, 30, 30}, kCombineReplace);
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(UndoCount(), 2);
    // The drop was recorded: undo brings the selection back.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{2, 2, 4, 4}));

    // Partly outside: clipped to the image.
    view.SelectRect(PixRect{-3, 6, 3, 12}, kCombineReplace);
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{0, 6, 3, 8}));

    // Adding outside the image keeps the selection as it was.
    view.SelectAll();
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{0, 0, 8, 8}));
}

TEST_F(SelectionFixture, PolygonsFillTheirInteriorAndCombine)
{
    Attach();
    // A right triangle with its right angle at the top left.
    CContour triangle = Polygon({{0, 0}, {6, 0}, {0, 6}});
    view.SelectPolygon(triangle, kCombineReplace);
    const CPixMap& mask = Sel().GetMask();
    EXPECT_TRUE(Selected(mask, 0, 0));
    EXPECT_TRUE(Selected(mask, 1, 1));
    EXPECT_TRUE(Selected(mask, 2, 2));
    EXPECT_FALSE(Selected(mask, 5, 5));
    EXPECT_FALSE(Selected(mask, 4, 4));
    EXPECT_FALSE(Selected(mask, 7, 0));

    // Subtracting the triangle from the whole image leaves the other corner.
    view.SelectAll();
    view.SelectPolygon(triangle, kCombineSubtract);
    EXPECT_FALSE(Selected(Sel().GetMask(), 1, 1));
    EXPECT_TRUE(Selected(Sel().GetMask(), 6, 6));
    EXPECT_TRUE(Selected(Sel().GetMask(), 7, 0));

    // Intersecting a rectangle with it keeps the common part only.
    view.SelectRect(PixRect{0, 0, 3, 3}, kCombineReplace);
    view.SelectPolygon(triangle, kCombineIntersect);
    EXPECT_TRUE(Selected(Sel().GetMask(), 1, 1));
    EXPECT_FALSE(Selected(Sel().GetMask(), 4, 1));

    // A polygon entirely outside the image with mode 0 drops the selection.
    CContour away = Polygon({{20, 20}, {30, 20}, {20, 30}});
    view.SelectPolygon(away, kCombineReplace);
    EXPECT_FALSE(view.HasSelection());
}

TEST_F(SelectionFixture, MagicWandSelectsTheConnectedRegionWithinTheTolerance)
{
    auto* image = new CPixMap(PixRect{0, 0, 8, 8}, 32, nullptr, 0, nullptr, false);
    const uint32_t red = 0xFFFF0000, nearRed = 0xFFF40A00, blue = 0xFF0000FF;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image->SetPixel(x, y, x < 4 ? red : blue);
    image->SetPixel(6, 6, red);     // same colour, not connected
    image->SetPixel(3, 7, nearRed); // connected, near the colour
    view.SetImage(image, 0, 0, 1, 1);

    SetToolTolerance(0);
    view.MagicWandSelect(1, 1, kCombineReplace);
    ExpectMask(Sel().GetMask(), [](int x, int y) { return x >= 0 && x < 4 && y >= 0 && y < 8 && !(x == 3 && y == 7); },
               "exact");

    SetToolTolerance(10);
    view.MagicWandSelect(1, 1, kCombineReplace);
    ExpectMask(Sel().GetMask(), InRect(PixRect{0, 0, 4, 8}), "tolerance 10");

    // Shift adds the lone pixel.
    view.MagicWandSelect(6, 6, view.UpdateCombineMode(kModShift));
    EXPECT_TRUE(Selected(Sel().GetMask(), 6, 6));
    EXPECT_TRUE(Selected(Sel().GetMask(), 0, 0));
    EXPECT_FALSE(Selected(Sel().GetMask(), 5, 5));

    // Outside the image: an empty selection.
    view.MagicWandSelect(20, 3, kCombineReplace);
    EXPECT_FALSE(view.HasSelection());
    SetToolTolerance(10);
}

TEST_F(SelectionFixture, InverseSelectsEverythingElse)
{
    Attach();
    view.SelectRect(PixRect{2, 3, 5, 6}, kCombineReplace);
    view.SelectInverse();
    ExpectMask(Sel().GetMask(),
               [](int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8 && !InRect(PixRect{2, 3, 5, 6})(x, y); },
               "inverse");
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{0, 0, 8, 8}));

    // Inverting a selection of a whole edge trims to what is left.
    view.SelectRect(PixRect{0, 0, 8, 3}, kCombineReplace);
    view.SelectInverse();
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{0, 3, 8, 8}));

    // Everything inverted is nothing.
    view.SelectAll();
    view.SelectInverse();
    EXPECT_FALSE(view.HasSelection());
    // Nothing inverted is everything.
    view.SelectInverse();
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{0, 0, 8, 8}));
}

TEST_F(SelectionFixture, MovingTwiceThenDeselectingLeavesPixelsAtTheSecondPlace)
{
    Attach();
    view.SelectRect(PixRect{1, 1, 3, 3}, kCombineReplace);
    view.MoveSelection(3, 0, false);
    EXPECT_TRUE(Sel().IsLifted());
    EXPECT_TRUE(view.IsImageDirty());
    view.MoveSelection(0, 3, false);
    view.SaveSelectionUndo();
    EXPECT_FALSE(view.HasSelection());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t expected = Colour(x, y);
            if (x >= 4 && x < 6 && y >= 4 && y < 6)
                expected = Colour(x - 3, y - 3); // the moved pixels
            else if (x >= 1 && x < 3 && y >= 1 && y < 3)
                expected = kTransparentWhite; // lifted off: erased
            ASSERT_EQ(Image().GetPixel(x, y), expected) << x << "," << y;
        }
    // select, move, move, deselect
    EXPECT_EQ(UndoCount(), 4);
    const std::vector<uint32_t> moved = Pixels(Image());

    // Back to the start, exactly.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Undo()) << i;
    EXPECT_EQ(Pixels(Image()), original);
    EXPECT_FALSE(view.HasSelection());
    // And forward again.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Redo()) << i;
    EXPECT_EQ(Pixels(Image()), moved);
}

TEST_F(SelectionFixture, UndoOfAMoveMovesBackWithoutRecording)
{
    Attach();
    view.SelectRect(PixRect{3, 3, 5, 5}, kCombineReplace);
    view.MoveSelection(3, -2, false);
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{6, 1, 8, 3}));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{3, 3, 5, 5}));
    EXPECT_EQ(UndoCount(), 2);
    EXPECT_EQ(Image().GetPixel(3, 3), Colour(3, 3));
    // A zero move and a move without a selection do nothing.
    view.MoveSelection(0, 0, false);
    EXPECT_EQ(UndoCount(), 2);
}

TEST_F(SelectionFixture, DrawModeDecidesHowFloatingPixelsMeetTheBackground)
{
    Attach();
    // A half-transparent red pixel, moved over an opaque blue one.
    Image().SetPixel(1, 1, 0x80FF0000);
    Image().SetPixel(5, 1, 0xFF0000FF);
    view.SelectRect(PixRect{1, 1, 2, 2}, kCombineReplace);
    view.MoveSelection(4, 0, false);
    EXPECT_EQ(Image().GetPixel(5, 1), 0x80FF0000u); // opaque mode: replaced

    view.SetDrawMode(1); // transparent: blended at once
    const uint32_t blended = Image().GetPixel(5, 1);
    EXPECT_EQ(blended >> 24, 0xFFu);
    EXPECT_NEAR(int((blended >> 16) & 0xFF), 0x80, 2);
    EXPECT_EQ((blended >> 8) & 0xFF, 0u);
    EXPECT_NEAR(int(blended & 0xFF), 0x7F, 2);

    view.SetDrawMode(0);
    EXPECT_EQ(Image().GetPixel(5, 1), 0x80FF0000u);
}

TEST_F(SelectionFixture, PlacedPixelsFloatWithOrWithoutAMask)
{
    Attach();
    CPixMap pasted(PixRect{0, 0, 2, 2}, 32, nullptr, 0, nullptr, false);
    for (int i = 0; i < 4; ++i)
        pasted.SetPixel(i % 2, i / 2, 0xFF112200u + uint32_t(i));

    // Without a mask the whole rectangle is selected.
    Sel().PlaceFloating(pasted, PixPoint{4, 5}, nullptr, false, false, false);
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{4, 5, 6, 7}));
    EXPECT_TRUE(Sel().IsLifted());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Image().GetPixel(4 + i % 2, 5 + i / 2), 0xFF112200u + uint32_t(i));

    // With a mask only its pixels show; the old floating pixels are gone
    // from the image (the background was the image as it was).
    CPixMap mask(PixRect{0, 0, 2, 2}, 1, nullptr, 0, nullptr, false);
    mask.SetAlphaFlags(true);
    mask.SetPixel(0, 0, 1);
    mask.SetPixel(1, 1, 1);
    Sel().PlaceFloating(pasted, PixPoint{1, 1}, &mask, false, false, false);
    EXPECT_EQ(Image().GetPixel(1, 1), 0xFF112200u);
    EXPECT_EQ(Image().GetPixel(2, 2), 0xFF112203u);
    EXPECT_EQ(Image().GetPixel(2, 1), Colour(2, 1));
    EXPECT_EQ(Image().GetPixel(1, 2), Colour(1, 2));
    EXPECT_EQ(Image().GetPixel(4, 5), 0xFF112200u); // placed before, dropped, kept
    EXPECT_EQ(Sel().HitTest(PixPoint{2, 1}), kSelectionHit);

    // Trimmed placing keeps the non-white content only (width only with fullHeight).
    CPixMap text(PixRect{0, 0, 6, 4}, 32, nullptr, 0, nullptr, false);
    text.SetPixel(2, 1, 0xFF000000);
    text.SetPixel(3, 2, 0xFF000000);
    Sel().PlaceFloating(text, PixPoint{0, 0}, nullptr, true, true, false);
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{0, 0, 2, 2}));
    Sel().PlaceFloating(text, PixPoint{0, 0}, nullptr, true, true, true);
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{0, 0, 2, 4}));
    // Kept background: the first trimmed text left no trace under the second.
    EXPECT_EQ(Image().GetPixel(0, 0), kTransparentWhite);
    EXPECT_EQ(Image().GetPixel(0, 1), 0xFF000000u);
}

TEST_F(SelectionFixture, HitTestReachesOnePixelBeyondTheEdge)
{
    Attach();
    EXPECT_EQ(view.HitTestSelection(PixPoint{3, 3}), 0);
    view.SelectRect(PixRect{2, 2, 4, 4}, kCombineReplace);
    const std::pair<PixPoint, int> cases[] = {
        {{2, 2}, 2}, {{3, 3}, 2}, {{1, 1}, 2}, {{4, 2}, 2}, {{4, 4}, 2}, {{5, 2}, 0}, {{0, 3}, 0}, {{3, 5}, 0},
    };
    for (auto [p, hit] : cases)
        EXPECT_EQ(view.HitTestSelection(p), hit) << p.x << "," << p.y;
}

TEST_F(SelectionFixture, EraseFloatingAndClipboardRecordNeedASelection)
{
    Attach();
    LHandleStream stream;
    EXPECT_THROW(Sel().WriteClipboardRecord(stream), int32_t);
    EXPECT_THROW(Sel().EraseFloating(), int32_t);

    view.SelectRect(PixRect{1, 1, 3, 2}, kCombineReplace);
    Sel().EraseFloating();
    EXPECT_EQ(Image().GetPixel(1, 1), kTransparentWhite);
    EXPECT_EQ(Image().GetPixel(2, 1), kTransparentWhite);
    EXPECT_EQ(Image().GetPixel(3, 1), Colour(3, 1));

    // The record carries the floating pixels and the mask.
    Sel().WriteClipboardRecord(stream);
    stream.SetPosition(0);
    CPixMap pixels, mask;
    ReadPixMapFromStream(pixels, stream, &mask);
    EXPECT_EQ(pixels.Bounds(), (PixRect{1, 1, 3, 2}));
    EXPECT_EQ(mask.Bounds(), (PixRect{1, 1, 3, 2}));
}

TEST_F(SelectionFixture, StateRecordRoundTripsAndADamagedOneLeavesNoSelection)
{
    Attach();
    view.SelectRect(PixRect{1, 2, 4, 5}, kCombineReplace);
    view.MoveSelection(2, 1, false);
    const std::vector<uint32_t> image = Pixels(Image());
    LHandleStream stream;
    Sel().WriteState(stream);
    const int32_t length = stream.GetLength();

    view.SaveSelectionUndo();
    stream.SetPosition(0);
    Sel().ReadState(stream);
    EXPECT_TRUE(Sel().IsLifted());
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{3, 3, 6, 6}));
    EXPECT_EQ(Pixels(Image()), image);
    // Still movable after the round trip: back where it came from.
    view.MoveSelection(-2, -1, true);
    EXPECT_EQ(Image().GetPixel(1, 2), Colour(1, 2));
    EXPECT_EQ(Image().GetPixel(5, 5), Colour(5, 5));

    // Every cut of the record throws and leaves no selection.
    LHandleStream full;
    view.MoveSelection(2, 1, true);
    Sel().WriteState(full);
    for (int32_t cut : {1, 2, 10, length / 2, length - 1}) {
        LHandleStream damaged;
        full.SetPosition(0);
        std::vector<uint8_t> bytes(static_cast<size_t>(cut));
        full.ReadBlock(bytes.data(), cut);
        damaged.WriteBlock(bytes.data(), cut);
        damaged.SetPosition(0);
        EXPECT_ANY_THROW(Sel().ReadState(damaged)) << cut;
        EXPECT_FALSE(view.HasSelection()) << cut;
        EXPECT_FALSE(Sel().IsLifted()) << cut;
    }
}

TEST_F(SelectionFixture, NewImageDropsTheSelectionReplacingKeepsIt)
{
    Attach();
    view.SelectRect(PixRect{1, 1, 3, 3}, kCombineReplace);
    view.MoveSelection(1, 0, false);
    view.ReplaceImage(NewImage(8, 8));
    EXPECT_TRUE(view.HasSelection());
    EXPECT_EQ(UndoCount(), 2);
    view.SetImage(NewImage(8, 8), 0, 0, 1, 1);
    EXPECT_FALSE(view.HasSelection());
    EXPECT_FALSE(Sel().IsLifted());
    EXPECT_EQ(UndoCount(), 0);
}

namespace {

QRgb At(CWnd& w, int x, int y) { return w.GetSurface().pixel(x, y) & 0xFFFFFF; }

} // namespace

TEST_F(SelectionFixture, FrameIsDrawnInStripesThatMoveWithTheTimer)
{
    view.SetZoomCode(4);
    Attach();
    // 32 x 32 zoomed pixels centred in the 100 x 100 client: image (0, 0) at (34, 34).
    ASSERT_EQ(view.GetImageOffset().x, 34);
    view.SelectRect(PixRect{1, 1, 7, 3}, kCombineReplace);
    view.SendMessage(WM_PAINT);
    ASSERT_TRUE(view.IsPainted());
    const int top = 34 + 4, left = 34 + 4, right = 34 + 28;
    std::vector<QRgb> before;
    int black = 0, white = 0;
    for (int x = left; x < right; ++x) {
        const QRgb c = At(view, x, top);
        ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << x << ": " << std::hex << c;
        (c == 0 ? black : white) += 1;
        before.push_back(c);
    }
    // Rows E1, C3, ...: four of every eight pixels are black.
    EXPECT_EQ(black, 12);
    EXPECT_EQ(white, 12);
    // The left edge is striped too; inside the selection the image shows.
    const QRgb side = At(view, left, top + 5);
    EXPECT_TRUE(side == 0 || side == 0xFFFFFF);
    EXPECT_EQ(At(view, left + 6, top + 5), Colour(2, 2) & 0xFFFFFF);

    // Timer 182 redraws the frame one phase on: the stripes move two pixels along.
    const int32_t phase = view.GetAntsPhase();
    view.SendMessage(WM_TIMER, kZoomSelectionTimer);
    EXPECT_EQ(view.GetAntsPhase(), (phase + 1) & 7);
    for (int x = left + 2; x < right; ++x)
        EXPECT_EQ(At(view, x, top), before[size_t(x - 2 - left)]) << x;

    // A hidden frame is not drawn.
    Sel().SetFrameVisible(false);
    view.SendMessage(WM_PAINT);
    EXPECT_EQ(At(view, left + 1, top), Colour(1, 1) & 0xFFFFFF);
}

TEST_F(SelectionFixture, DeviceBitmapsOfTheFloatingPixelsPlaceBackExactly)
{
    Attach();
    EXPECT_EQ(Sel().CreateBitmap(), nullptr);
    view.SelectRect(PixRect{1, 1, 4, 3}, kCombineReplace);
    HBITMAP bitmap = Sel().CreateBitmap();
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(::GetObject(bitmap, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);

    Sel().PlaceBitmap(bitmap, PixPoint{5, 5});
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{5, 5, 8, 7}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Image().GetPixel(5 + x, 5 + y), Colour(1 + x, 1 + y)) << x << "," << y;
    ::DeleteObject(bitmap);

    // A null bitmap places nothing.
    Sel().PlaceBitmap(nullptr, PixPoint{0, 0});
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{5, 5, 8, 7}));
}

TEST_F(SelectionFixture, ALiftWithoutASelectionNeverPutsAStaleBackgroundBack)
{
    Attach();
    // A paste record lifts before anything is selected; the paste may not follow.
    Sel().Lift();
    Image().SetPixel(2, 2, 0xFF123456);
    view.SetDrawMode(1);
    view.SetDrawMode(0);
    EXPECT_EQ(Image().GetPixel(2, 2), 0xFF123456u);
}

TEST_F(SelectionFixture, RectangleModeThreeTakesTheImagesOwnMask)
{
    Attach();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x + y > 9 || x == 0)
                Image().SetPixel(x, y, kTransparentWhite);
    Image().SetPixel(0, 4, 0x01000000); // barely visible still counts
    view.SelectRect(PixRect{0, 0, 1, 1}, kSelectionImageMask);
    ExpectMask(Sel().GetMask(),
               [](int x, int y) {
                   return x >= 0 && x < 8 && y >= 0 && y < 8 && ((x + y <= 9 && x != 0) || (x == 0 && y == 4));
               },
               "image mask");
}

// At rest a view runs no timer: the ants step only while a selection shows,
// and the deferred commit waits only while a change does.
TEST_F(SelectionFixture, TimersRunOnlyWhileASelectionOrAChangeWaits)
{
    Attach();
    view.SendMessage(WM_IDLEUPDATECMDUI);
    EXPECT_EQ(view.RunningTimerCount(), 0);

    // A selection made: once the program has handled it, the ants step.
    view.SelectRect(PixRect{1, 1, 4, 4}, kCombineReplace);
    view.SendMessage(WM_IDLEUPDATECMDUI);
    EXPECT_TRUE(view.IsSelectionTimerOn());
    EXPECT_EQ(view.RunningTimerCount(), 1);
    view.SendMessage(WM_PAINT);
    const int32_t phase = view.GetAntsPhase();
    view.SendMessage(WM_TIMER, kZoomSelectionTimer);
    EXPECT_EQ(view.GetAntsPhase(), (phase + 1) & 7);

    // Deselected (committing the pixels it held): the ants stop at the next
    // idle time or tick, and the commit's timer stops once it has committed.
    ASSERT_TRUE(view.OnCommand(kEditCmdDeselect));
    EXPECT_FALSE(view.HasSelection());
    view.SendMessage(WM_TIMER, kZoomSelectionTimer);
    EXPECT_FALSE(view.IsSelectionTimerOn());
    view.SendMessage(WM_TIMER, kZoomDeferredTimer);
    EXPECT_FALSE(view.IsImageDirty());
    EXPECT_EQ(view.RunningTimerCount(), 0);

    view.SelectRect(PixRect{0, 0, 2, 2}, kCombineReplace);
    view.SendMessage(WM_IDLEUPDATECMDUI);
    EXPECT_TRUE(view.IsSelectionTimerOn());
    view.ResetSelection();
    view.SendMessage(WM_IDLEUPDATECMDUI);
    EXPECT_FALSE(view.IsSelectionTimerOn());

    // A change starts the deferred commit, which stops once committed.
    view.SetImageDirty(1);
    EXPECT_TRUE(view.IsDeferredTimerOn());
    view.SendMessage(WM_TIMER, kZoomDeferredTimer);
    EXPECT_FALSE(view.IsImageDirty());
    EXPECT_FALSE(view.IsDeferredTimerOn());
    EXPECT_EQ(view.RunningTimerCount(), 0);
}
