// The image action catalogue: the command table, the parameters' start
// values, the exact pixels and outline points each action leaves, the
// dialogs' answers, and one undo record per run on the editable view.
#include "tests/editing/SelectionTestSupport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "bmpfont/ColorTableArray.h"
#include "core/AppServices.h"
#include "editing/actions/CImageActions.h"
#include "outline/bridge/TracerSettings.h"
#include "editing/view/CEZVFullImageTarget.h"
#include "editing/view/CImageReplaceTarget.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontAction.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "tests/common/WindowTestSupport.h"

using namespace selection_test;

namespace {

// ---------------------------------------------------------------- helpers

// A pixmap from rows of '#' (ink) and '.' (white), bounds from (left, top).
CPixMap* Bits(const std::vector<std::string>& rows, int depth, int left = 0, int top = 0)
{
    // The width comes from the first row, so there must be at least one row and the others must
    // not be shorter.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    auto* p = new CPixMap(PixRect{left, top, left + w, top + h}, depth, nullptr, 0, nullptr, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ink = rows[size_t(y)][size_t(x)] == '#';
            // At 1 bit a pixel is an index, with 1 for ink. At other depths the value passed is a
            // colour, opaque black or transparent white, with alpha in the top byte.
            p->SetPixel(left + x, top + y, depth == 1 ? (ink ? 1u : 0u) : (ink ? 0xFF000000u : kTransparentWhite));
        }
    return p;
}

// Colours count as ink when alpha is at least 128 and red is below 128. Green and blue are not
// looked at: 0xFF303030 is ink, 0xFFD0D0D0 is not, and pure red is not ink while pure blue is.
bool IsInk(const CPixMap& p, int x, int y)
{
    const uint32_t v = p.GetPixel(x, y);
    if (p.Depth() == 1)
        return v != 0;
    // A 32 bit pixel is its own colour; the other depths are asked for the colour that belongs to
    // the stored value.
    const uint32_t c = p.Depth() == 32 ? v : uint32_t(p.GetPixelColor(x, y));
    return (c >> 24) >= 128 && ((c >> 16) & 0xFF) < 128;
}

std::vector<std::string> Rows(const CPixMap& p)
{
    std::vector<std::string> rows;
    // The walk follows the bitmap's own bounds, so the first string is the top row even when the
    // bitmap starts at a negative or shifted position. Expected pictures therefore say nothing
    // about position, which needs a check of Bounds.
    for (int y = p.Bounds().top; y < p.Bounds().bottom; ++y) {
        std::string row;
        for (int x = p.Bounds().left; x < p.Bounds().right; ++x)
            row += IsInk(p, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<uint32_t> Values(const CPixMap& p) { return Pixels(p); }

// A plain target that records what the actions tell it.
class PlainTarget : public CImageActionTarget
{
public:
    // The defaults describe a target with one pixel per em, y down, no outline, no mask and its
    // origin at (0, 0), which is enough for the actions that work on pixels alone.
    PlainTarget(CPixMap* pixmap, const COutlineContour* outline = nullptr, int32_t ppem = 1, int32_t yFlipped = 0,
                CPixMap* mask = nullptr, int32_t originX = 0, int32_t originY = 0)
        : CImageActionTarget(pixmap, mask, outline, ppem, yFlipped, originX, originY)
    {
    }
    void BeginAction(int) override { ++begun; }
    void CommitAction(int) override { ++committed; }
    // Counts the calls besides keeping the factors, so a test can tell one notice from several.
    void OnImageScaled(double sx, double sy) override
    {
        ++scaled;
        scaledX = sx;
        scaledY = sy;
    }
    int begun = 0, committed = 0, scaled = 0;
    double scaledX = 0, scaledY = 0;
};

// A square outline (left, top)-(right, bottom) in units, one contour.
COutlineContour Square(int32_t l, int32_t t, int32_t r, int32_t b, double upm = 1000)
{
    COutlineContour c(upm);
    // The corners go round from (l, t) by way of (r, t). The closing edge is not added as a
    // segment, so PointsOf gives back four pairs in this order, and a flip or turn can be read
    // from how they move.
    const SIntPoint pts[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    c.AddSegment(kOutlineMove, &pts[0]);
    for (int i = 1; i < 4; ++i)
        c.AddSegment(kOutlineLine, &pts[i]);
    return c;
}

// The segment types are dropped here; a test that cares about curves or lines has to look at
// Points itself.
std::vector<std::pair<int32_t, int32_t>> PointsOf(const COutlineContour& c)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& p : c.Points())
        out.emplace_back(p.x, p.y);
    return out;
}

// Installs a dialog runner for the length of a test.
class ScopedDialog
{
public:
    ScopedDialog(const std::string& name, ActionDialogRunner runner) : m_name(name)
    {
        RegisterActionDialog(name, std::move(runner));
    }
    // This removes the entry for the name. It does not itself put back a runner that was there
    // earlier.
    ~ScopedDialog() { UnregisterActionDialog(m_name); }

private:
    std::string m_name;
};

ActionDialogRunner Answer(int answer, std::function<void(const SActionDialogRequest&)> edit = {})
{
    // The runner keeps its own copies of the answer and the edit function. The edit runs before
    // the answer is returned, which is how a test fills in dialog fields or sets global parameters
    // just as a user would before pressing OK.
    return [answer, edit](const SActionDialogRequest& r) {
        if (edit)
            edit(r);
        return answer;
    };
}

// Every image action's dialog answers OK with the parameters as they stand,
// while the object lives: a command whose dialog is not installed does not
// run. Dialogs installed before are left as they are.
class StAcceptedImageDialogs
{
public:
    StAcceptedImageDialogs()
    {
        std::vector<std::string> names{"CTracingOptionsDialog"};
        // The id range spans the image commands used in this program, 32992 to 40532. Ids in it
        // that have no dialog give a null name and are skipped.
        for (UINT id = 32990; id <= 40540; ++id)
            if (const char* name = ImageActionDialogName(id))
                names.push_back(name);
        for (const std::string& name : names)
            if (!HasActionDialog(name)) {
                RegisterActionDialog(name, Answer(IDOK));
                m_names.push_back(name);
            }
    }
    ~StAcceptedImageDialogs()
    {
        // Only names this object registered are removed, so a dialog that was installed before it
        // stays.
        for (const std::string& name : m_names)
            UnregisterActionDialog(name);
    }

private:
    std::vector<std::string> m_names;
};

class ImageActions : public ::testing::Test
{
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so the accepting dialogs
    // are there for the full length of a test.
    StAcceptedImageDialogs dialogs;
    void SetUp() override
    {
        TestApp();
        // The parameters are global variables. They are reset before a test and again after it, so
        // a value set in one test cannot reach the next, in this fixture or another.
        ResetActionParameters();
        SetApplyToOutlineLayer(1);
    }
    void TearDown() override
    {
        ResetActionParameters();
        SetApplyToOutlineLayer(1);
    }
};

// Runs the catalogue's action for a command on a plain target.
int RunCommand(UINT command, CImageActionTarget& target)
{
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
    std::unique_ptr<CImageAction> action = MakeImageAction(command, target);
    EXPECT_TRUE(action) << command;
    // The -1 for a missing action differs from both answers of Execute used here, 0 for a run that
    // ended early and 1 for one that went through.
    return action ? action->Execute() : -1;
}

void ExpectStartValues()
{
    EXPECT_EQ(gSmartBlurLevel, 50);
    EXPECT_EQ(gEnhanceLevel, 700);
    EXPECT_EQ(gEnhanceLimit, 8);
    EXPECT_EQ(gReduceNoiseThreshold, 50);
    EXPECT_EQ(gReduceNoiseSpec.mode, kThresholdLuminosity);
    EXPECT_EQ(gReduceNoiseArea, 10);
    EXPECT_EQ(gGaussianRadius, 50);
    EXPECT_EQ(gMedianRadius, 1);
    EXPECT_EQ(gSharpenLevel, 50);
    EXPECT_EQ(gSoftenLevel, 50);
    EXPECT_EQ(gThresholdSpec.level, 50);
    EXPECT_EQ(gThresholdSpec.mode, kThresholdLuminosity);
    EXPECT_EQ(gHue, 0);
    EXPECT_EQ(gSaturation, 0);
    EXPECT_EQ(gLightness, 0);
    EXPECT_EQ(gBrightness, 0);
    EXPECT_EQ(gContrast, 0);
    EXPECT_EQ(gTransparency, 0);
    EXPECT_EQ(gColorizeMode, 1);
    EXPECT_EQ(gColorizeAssignBy, 1);
    EXPECT_EQ(gColorizeAddNoise, 0);
    // The three channel switches start at 1 each, hence 3.
    EXPECT_EQ(gColorizeRed + gColorizeGreen + gColorizeBlue, 3);
    EXPECT_EQ(gColorizeAmount, 10);
    EXPECT_EQ(gColorizePicture, nullptr);
    EXPECT_EQ(gColorizeAlignment, 3);
    // The kernel is copied into a vector so that its nine values are compared in one step and
    // printed when they differ.
    const std::vector<int16_t> kernel(gCustomFilterKernel, gCustomFilterKernel + 9);
    EXPECT_EQ(kernel, (std::vector<int16_t>{0, 1, 0, 1, 4, 1, 0, 1, 0}));
    EXPECT_EQ(gCustomFilterScale, 0);
    EXPECT_EQ(gEmbossAngle, 145);
    EXPECT_EQ(gEmbossHeight, 2);
    EXPECT_EQ(gEmbossAmount, 50);
    EXPECT_EQ(gScaleWidth, 100u);
    EXPECT_EQ(gScaleHeight, 100u);
    EXPECT_EQ(gScaleMethod, 1);
    EXPECT_EQ(gResampleParameter, 0);
    EXPECT_EQ(gSlantAngle, 12.0);
    EXPECT_EQ(gRotateAngle, 0.0);
    EXPECT_EQ(gBoldShift, 1);
    EXPECT_EQ(gShiftX, 1);
    EXPECT_EQ(gShiftY, 1);
    EXPECT_EQ(gTracePreviewThreshold.level, 50);
    EXPECT_EQ(gTracePreviewThreshold.mode, kThresholdLuminosity);
    EXPECT_EQ(gImageSizeMethod, 1);
    EXPECT_EQ(gImageSizeParameter, 0);
    EXPECT_EQ(gCanvasAnchor, 4);
    EXPECT_EQ(gColorModeDepth, 1);
    EXPECT_EQ(gColorModeTableIndex, 1);
    EXPECT_EQ(gUseDithering, 0);
    EXPECT_EQ(gColorModeAdaptive, 0);
    EXPECT_EQ(gColorModeQuality, 2);
    EXPECT_EQ(MatteColorOpaque(), RGBAColor(0xFFFFFFFFu));
    EXPECT_EQ(gColorModeThreshold.level, 50);
    EXPECT_EQ(gColorModeThreshold.mode, kThresholdLuminosity);
}

} // namespace

// ---------------------------------------------------------------- parameters and the command table

// Runs first in this program's order: nothing has touched the values yet.
TEST(ImageActionParameters, StartValuesAndResetBringsThemBack)
{
    ExpectStartValues();
    // A sample of the parameters is changed, including single elements of the kernel and of the
    // matte colour, so the reset has to restore array contents as well as plain numbers.
    gSmartBlurLevel = 3;
    gScaleWidth = 7;
    gSlantAngle = -3;
    gCustomFilterKernel[4] = 9;
    gMatteColor[1] = 0;
    gCanvasAnchor = 0;
    gColorizeAddNoise = 1;
    // The switches for red, green and blue are packed into bits: 1 + 2 + 4 = 7. With green off the
    // 2 is missing, which leaves 5. When noise itself is off the answer is 0, as after the reset
    // below, although the three switches are on again.
    EXPECT_EQ(ColorizeNoiseFlags(), 7);
    gColorizeGreen = 0;
    EXPECT_EQ(ColorizeNoiseFlags(), 5);
    ResetActionParameters();
    ExpectStartValues();
    EXPECT_EQ(ColorizeNoiseFlags(), 0);
}

TEST_F(ImageActions, CommandTableGivesEachCommandItsClassKindAndPreviewScope)
{
    struct Case {
        UINT command;
        const std::type_info& type;
        int kind;
        int wholeImage;
    };
    // Kind and preview scope are separate facts. Most rows pair kind 1 with a preview of the full
    // image, but Bold has kind 0 and still needs the full image, while Canvas Size has kind 1 and
    // does not.
    const Case cases[] = {
        {40501, typeid(CImageFlipHorizontalAction), 1, 1}, {40502, typeid(CImageFlipVerticalAction), 1, 1},
        {40503, typeid(CImageScaleAction), 1, 1},          {40504, typeid(CImageFreeRotateAction), 1, 1},
        {40505, typeid(CImageRotate180Action), 1, 1},      {40506, typeid(CImageRotate90Action), 1, 1},
        {40507, typeid(CImageRotateMinus90Action), 1, 1},  {40508, typeid(CImageItalizeAction), 1, 1},
        {40509, typeid(CImageBoldAction), 0, 1},           {40510, typeid(CImageShiftAction), 1, 1},
        {40511, typeid(CImageClearBitmapAction), 0, 0},    {40512, typeid(CImageRasterizeAction), 0, 0},
        {40513, typeid(CImageFillContourAction), 0, 0},    {40516, typeid(CImageClearOutlineAction), 0, 0},
        {40517, typeid(CImageContrastAction), 0, 0},       {40518, typeid(CImageAdjustAction), 0, 0},
        {40519, typeid(CImageTresholdAction), 0, 0},       {40521, typeid(CImageColorizeAction), 0, 0},
        {40522, typeid(CImageRemoveBackgroundAction), 0, 0}, {40523, typeid(CImageEmbossAction), 0, 0},
        {40524, typeid(CImageSmartBlurAction), 0, 0},      {40525, typeid(CImageGaussianBlurAction), 0, 0},
        {40526, typeid(CImageSmartDeNoiseAction), 0, 0},   {40527, typeid(CImageSquareFilterAction), 0, 0},
        {40528, typeid(CImageMedianFilterAction), 0, 0},   {40529, typeid(CImageSharpenAction), 0, 0},
        {40530, typeid(CImageSoftenAction), 0, 0},         {40531, typeid(CImageCustomFilterAction), 0, 0},
        {40532, typeid(CImageFindEdgesAction), 0, 0},      {32994, typeid(CImageChangeColorAction), 0, 0},
        {32992, typeid(CImageSizeAction), 1, 1},           {32993, typeid(CCanvasSizeAction), 1, 0},
        {40514, typeid(CImageTraceAction), 0, 0},          {40515, typeid(CImagePixelsTraceAction), 0, 0},
    };
    std::unique_ptr<CPixMap> image(Bits({"#."}, 32));
    for (const Case& c : cases) {
        PlainTarget target(image.get());
        std::unique_ptr<CImageAction> action = MakeImageAction(c.command, target);
        ASSERT_TRUE(action) << c.command;
        CImageAction& a = *action;
        // On a reference to a polymorphic object typeid gives the class of the object itself, so
        // an action made as a base or neighbouring class fails here.
        EXPECT_EQ(typeid(a), c.type) << c.command;
        EXPECT_EQ(action->GetKind(), c.kind) << c.command;
        EXPECT_EQ(action->PreviewNeedsWholeImage(), c.wholeImage) << c.command;
        // Colour mode, 32994, is the single command in the table that hands over a new image
        // rather than changing the one it was given.
        EXPECT_EQ(action->ReplacesImage(), c.command == 32994 ? 1 : 0) << c.command;
    }
    // Invert is the view's own; others are unknown.
    for (UINT unknown : {40520u, 40533u, 0u, 32995u}) {
        PlainTarget target(image.get());
        EXPECT_FALSE(MakeImageAction(unknown, target)) << unknown;
    }
}

TEST_F(ImageActions, OutlineOptionIsOfferedByTheActionsThatMayEditTheOutline)
{
    std::unique_ptr<CPixMap> image(Bits({"#."}, 32));
    const COutlineContour square = Square(0, 0, 100, 100);
    PlainTarget withOutline(image.get(), &square, 16, 1);
    PlainTarget without(image.get());
    // These move or reshape the glyph, or draw from or clear its outline. The same command offers
    // the option or not depending on whether its target has an outline.
    for (UINT command : {40501u, 40502u, 40503u, 40504u, 40505u, 40506u, 40507u, 40508u, 40509u, 40510u, 40512u,
                         40513u, 40516u, 32992u, 32993u}) {
        EXPECT_EQ(MakeImageAction(command, withOutline)->OffersOutlineOption(), 1) << command;
        EXPECT_EQ(MakeImageAction(command, without)->OffersOutlineOption(), 0) << command;
    }
    for (UINT command : {40511u, 40517u, 40519u, 40525u, 40532u, 32994u})
        EXPECT_EQ(MakeImageAction(command, withOutline)->OffersOutlineOption(), 0) << command;
    // The tracer always edits the outline, even without one.
    CImageTraceAction trace(&without);
    EXPECT_EQ(trace.OffersOutlineOption(), 1);
}

// ---------------------------------------------------------------- geometry: exact pixels

TEST_F(ImageActions, GeometricActionsMovePixelsExactlyAt1And32Bits)
{
    // The picture has no symmetry, so the flips and turns below each give a different result and
    // cannot be mistaken for one another.
    const std::vector<std::string> source = {
        "##..",
        "#...",
        "#..#",
    };
    struct Case {
        UINT command;
        int yFlipped;
        std::vector<std::string> expected;
    };
    // For the clockwise turn, the left column "###" read from the bottom up becomes the top row,
    // and 4 x 3 becomes 3 x 4. The shift rows use the start values 1 and 1: with y down the ink at
    // (0, 0) goes to (1, 1), while with y up the top row leaves the bitmap and the second row
    // takes its place.
    const Case cases[] = {
        {40501, 0, {"..##", "...#", "#..#"}},
        {40502, 0, {"#..#", "#...", "##.."}},
        {40505, 0, {"#..#", "...#", "..##"}},
        {40506, 0, {"###", "..#", "...", "#.."}}, // clockwise
        {40507, 0, {"..#", "...", "#..", "###"}}, // counter-clockwise
        {40510, 0, {"....", ".##.", ".#.."}},     // right and down
        {40510, 1, {".#..", ".#..", "...."}},     // right and up
        {40511, 0, {"....", "....", "...."}},
    };
    // At 1 bit pixels are indexes and at 32 bits colours. The same pictures must come out of both.
    for (int depth : {1, 32}) {
        for (const Case& c : cases) {
            std::unique_ptr<CPixMap> image(Bits(source, depth));
            PlainTarget target(image.get(), nullptr, 1, c.yFlipped);
            EXPECT_EQ(RunCommand(c.command, target), 1);
            EXPECT_EQ(Rows(*image), c.expected) << c.command << " y flipped " << c.yFlipped << " depth " << depth;
            EXPECT_EQ(target.begun, 1);
            EXPECT_EQ(target.committed, 1);
        }
    }
}

TEST_F(ImageActions, QuarterTurnsKeepTheirBoundsAndTheHalfTurnDoesNot)
{
    std::unique_ptr<CPixMap> image(Bits({"#."}, 1));
    for (UINT command : {40505u, 40506u, 40507u, 40501u}) {
        // KeepsBounds is read from the target though the action is never executed, so making the
        // action is what sets it. A new target in each round keeps one command's setting away from
        // the next.
        PlainTarget target(image.get());
        std::unique_ptr<CImageAction> action = MakeImageAction(command, target);
        EXPECT_EQ(target.KeepsBounds(), command == 40506u || command == 40507u) << command;
    }
}

TEST_F(ImageActions, ShiftMovesByTheParametersAndDropsWhatLeavesTheBounds)
{
    gShiftX = -2;
    gShiftY = 1;
    // With y down, the ink at (3, 0) goes to (1, 1). The ink at (0, 0) would land at x = -2 and
    // the ink in the last row at y = 3, both outside, so they are lost.
    std::unique_ptr<CPixMap> image(Bits({"#..#", "....", ".##."}, 1));
    PlainTarget target(image.get());
    ASSERT_EQ(RunCommand(40510, target), 1);
    EXPECT_EQ(Rows(*image), (std::vector<std::string>{"....", ".#..", "...."}));
    // A shift past the whole image leaves it white.
    gShiftX = 40;
    std::unique_ptr<CPixMap> other(Bits({"##", "##"}, 32));
    PlainTarget far(other.get());
    ASSERT_EQ(RunCommand(40510, far), 1);
    EXPECT_EQ(Rows(*other), (std::vector<std::string>{"..", ".."}));
}

TEST_F(ImageActions, CanvasSizePlacesTheOldPixelsByTheAnchor)
{
    // The anchor counts the nine positions row by row from the top left. The column, anchor % 3,
    // moves the left edge by none, half or all of old width minus new width; the row, anchor / 3,
    // does the same for the top. Anchor 5 with 7 x 3: left 4 - 7 = -3, top (4 - 3) / 2 = 0. Anchor
    // 4 with 6 x 6: (4 - 6) / 2 = -1 both ways.
    struct Case {
        int anchor;
        int width, height;
        PixRect bounds;
    };
    // Old bounds (0, 0, 4, 4).
    const Case cases[] = {
        {4, 6, 6, {-1, -1, 5, 5}}, // centre: one pixel on every side
        {0, 6, 5, {0, 0, 6, 5}},   // top left stays
        {8, 6, 5, {-2, -1, 4, 4}}, // bottom right stays
        {2, 5, 6, {-1, 0, 4, 6}},  // top right
        {6, 5, 6, {0, -2, 5, 4}},  // bottom left
        {4, 2, 2, {1, 1, 3, 3}},   // smaller, centred
        {5, 7, 3, {-3, 0, 4, 3}},  // right, middle: (4 - 3) / 2 = 0
        {3, 7, 1, {0, 1, 7, 2}},   // left, middle
    };
    for (const Case& c : cases) {
        std::unique_ptr<CPixMap> image(Bits({"#..#", "....", "....", "#..#"}, 1));
        gCanvasAnchor = c.anchor;
        ScopedDialog dialog("CCanvasSizeDialog", Answer(IDOK, [&](const SActionDialogRequest& r) {
                                // The request's extra pointer works both ways: the action puts the
                                // old size and depth there for the dialog and reads the new size
                                // from it after OK.
                                auto* info = static_cast<SImageSizeDialogInfo*>(r.extra);
                                ASSERT_TRUE(info);
                                EXPECT_EQ(info->oldWidth, 4u);
                                EXPECT_EQ(info->oldHeight, 4u);
                                EXPECT_EQ(info->depth, 1);
                                info->newWidth = uint32_t(c.width);
                                info->newHeight = uint32_t(c.height);
                            }));
        PlainTarget target(image.get());
        ASSERT_EQ(RunCommand(32993, target), 1);
        EXPECT_EQ(image->Bounds(), c.bounds) << "anchor " << c.anchor;
        // The pixels stay where they were.
        for (PixPoint p : {PixPoint{0, 0}, PixPoint{3, 0}, PixPoint{0, 3}, PixPoint{3, 3}}) {
            // A smaller canvas cuts corners away, so only corners still inside are checked. For
            // the 2 x 2 canvas at 1..3 none of the four is left, and just the two inner points
            // below are tested.
            if (image->ContainsPoint(p.x, p.y)) {
                EXPECT_TRUE(IsInk(*image, p.x, p.y)) << "anchor " << c.anchor;
            }
        }
        for (PixPoint p : {PixPoint{1, 1}, PixPoint{2, 2}}) {
            if (image->ContainsPoint(p.x, p.y)) {
                EXPECT_FALSE(IsInk(*image, p.x, p.y));
            }
        }
    }
}

TEST_F(ImageActions, ImageSizeScalesByNewOverOldAndTellsTheTarget)
{
    std::unique_ptr<CPixMap> image(Bits({"#.", ".#"}, 1));
    const COutlineContour square = Square(0, 0, 100, 50);
    ScopedDialog dialog("CImageSizeDialog", Answer(IDOK, [](const SActionDialogRequest& r) {
                            // The old size is 2 x 2, so 4 x 6 means factors of 2 and 3. The
                            // expected picture, the factors told to the target and the outline all
                            // follow from these two numbers.
                            auto* info = static_cast<SImageSizeDialogInfo*>(r.extra);
                            info->newWidth = 4;
                            info->newHeight = 6;
                        }));
    PlainTarget target(image.get(), &square, 16, 1);
    ASSERT_EQ(RunCommand(32992, target), 1);
    EXPECT_EQ(image->Width(), 4);
    EXPECT_EQ(image->Height(), 6);
    // Each old pixel turns into a block 2 wide and 3 high, with no mixed values at the edges.
    EXPECT_EQ(Rows(*image), (std::vector<std::string>{"##..", "##..", "##..", "..##", "..##", "..##"}));
    EXPECT_EQ(target.scaled, 1);
    EXPECT_DOUBLE_EQ(target.scaledX, 2.0);
    EXPECT_DOUBLE_EQ(target.scaledY, 3.0);
    EXPECT_TRUE(target.IsOutlineChanged());
    // The outline is scaled about its origin by the same factors: x 100 * 2 = 200, y 50 * 3 = 150.
    EXPECT_EQ(PointsOf(*target.GetOutline()),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {200, 0}, {200, 150}, {0, 150}}));
}

// ---------------------------------------------------------------- outline steps

TEST_F(ImageActions, OutlineStepsOfTheTransforms)
{
    // A 16 pixel em with 1000 units: one pixel is 62.5 units.
    using Points = std::vector<std::pair<int32_t, int32_t>>;
    // Worked examples for the rows: a shift by one pixel is 62.5 units and gives 62. Bold adds
    // that 62 to the em of 1000, so 100 becomes 100 * 1062 / 1000 = 106. A flip about x = 500 maps
    // x to 1000 - x, and one about y = -500 maps y to -1000 - y, so 100 becomes -1100.
    struct Case {
        UINT command;
        int yFlipped;
        Points expected;
    };
    // The bitmap is 16 x 16 at (0, 0): its centre in units is (500, 500), or
    // (500, -500) with y up.
    const Case cases[] = {
        {40509, 1, {{0, 0}, {106, 0}, {106, 100}, {0, 100}}},          // 1062 / 1000
        {40510, 1, {{62, 62}, {162, 62}, {162, 162}, {62, 162}}},      // (1, 1) pixels
        {40510, 0, {{62, 62}, {162, 62}, {162, 162}, {62, 162}}},
        {40501, 0, {{1000, 0}, {900, 0}, {900, 100}, {1000, 100}}},    // about x = 500
        {40502, 0, {{0, 1000}, {100, 1000}, {100, 900}, {0, 900}}},    // about y = 500
        {40502, 1, {{0, -1000}, {100, -1000}, {100, -1100}, {0, -1100}}}, // about y = -500
        {40505, 0, {{1000, 1000}, {900, 1000}, {900, 900}, {1000, 900}}},
    };
    for (const Case& c : cases) {
        // The bitmap has no ink set, but its bounds matter: the flips and the half turn take their
        // centre from them.
        std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, 16, 16}, 1, nullptr, 0, nullptr, false));
        const COutlineContour square = Square(0, 0, 100, 100);
        PlainTarget target(image.get(), &square, 16, c.yFlipped);
        ASSERT_EQ(RunCommand(c.command, target), 1);
        EXPECT_TRUE(target.IsOutlineChanged()) << c.command;
        EXPECT_EQ(PointsOf(*target.GetOutline()), c.expected) << c.command << " y flipped " << c.yFlipped;
    }
}

TEST_F(ImageActions, TheOutlineFlagDecidesForDialogActionsAndActionsWithoutDialogSetItBack)
{
    std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, 16, 16}, 1, nullptr, 0, nullptr, false));
    const COutlineContour square = Square(0, 0, 100, 100);
    // A quarter turn would clearly move the square, so unchanged points below mean that the
    // outline step was left out.
    gRotateAngle = 90;
    SetApplyToOutlineLayer(0);
    {
        PlainTarget target(image.get(), &square, 16, 1);
        ASSERT_EQ(RunCommand(40504, target), 1);
        EXPECT_FALSE(target.IsOutlineChanged());
        EXPECT_EQ(PointsOf(*target.GetOutline()), PointsOf(square));
    }
    // The accepting dialog does not touch the flag, so a command with a dialog leaves it as it
    // found it.
    EXPECT_EQ(GetApplyToOutlineLayer(), 0);
    {
        PlainTarget target(image.get(), &square, 16, 1);
        // Horizontal flip asks no dialog, so the default one runs and turns the flag back on
        // before the steps are chosen. The outline is therefore changed although the flag was 0.
        ASSERT_EQ(RunCommand(40501, target), 1);
        EXPECT_TRUE(target.IsOutlineChanged());
        EXPECT_EQ(GetApplyToOutlineLayer(), 1);
    }
    // The clear-outline command has no dialog either.
    SetApplyToOutlineLayer(0);
    PlainTarget target(image.get(), &square, 16, 1);
    ASSERT_EQ(RunCommand(40516, target), 1);
    EXPECT_TRUE(target.GetOutline()->IsEmpty());
    EXPECT_TRUE(target.IsOutlineChanged());
}

TEST_F(ImageActions, RasterizeRendersTheOutlineAndFillCompositesIt)
{
    // A 10 x 10 em, 1000 units: the square covers pixels 2..5 both ways.
    const COutlineContour square = Square(200, 200, 600, 600);
    for (int depth : {1, 32}) {
        // The two corner dots lie outside the square. They have to be gone afterwards, which shows
        // that Rasterize replaces the old picture and does not draw over it.
        std::unique_ptr<CPixMap> image(Bits({"#.........", "..........", "..........", "..........", "..........",
                                             "..........", "..........", "..........", "..........", ".........#"},
                                            depth));
        PlainTarget target(image.get(), &square, 10, 0);
        ASSERT_EQ(RunCommand(40512, target), 1);
        EXPECT_FALSE(target.IsOutlineChanged());
        const std::vector<std::string> rows = Rows(*image);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(rows[size_t(y)][size_t(x)] == '#', x >= 2 && x < 6 && y >= 2 && y < 6)
                    << depth << " " << x << "," << y;
    }
    // Without an outline the bitmap is cleared.
    std::unique_ptr<CPixMap> plain(Bits({"##", "##"}, 32));
    PlainTarget none(plain.get());
    ASSERT_EQ(RunCommand(40512, none), 1);
    EXPECT_EQ(Rows(*plain), (std::vector<std::string>{"..", ".."}));

    // Fill: the fill colour over the square, moved by the fill shift (y up).
    gFillColor = 0xFFFF0000u;
    gFillShiftX = 1;
    gFillShiftY = 1;
    std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, 10, 10}, 32, nullptr, 0, nullptr, false));
    image->EraseToWhite();
    image->SetPixel(0, 0, 0xFF0000FFu);
    PlainTarget target(image.get(), &square, 10, 0);
    ASSERT_EQ(RunCommand(40513, target), 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // One pixel right turns 2..5 into 3..6. One pixel up, in a bitmap whose rows run
            // downwards, turns rows 2..5 into 1..4.
            const bool inside = x >= 3 && x < 7 && y >= 1 && y < 5;
            if (inside) {
                EXPECT_EQ(image->GetPixel(x, y), 0xFFFF0000u) << x << "," << y;
            } else if (x || y) {
                // The pixel at (0, 0) was painted blue beforehand and is checked by itself after
                // the loop. It has to survive, since Fill lays its colour over the picture without
                // clearing it.
                EXPECT_EQ(image->GetPixel(x, y) >> 24, 0u) << x << "," << y;
            }
        }
    EXPECT_EQ(image->GetPixel(0, 0), 0xFF0000FFu);
    // Fill without an outline leaves the bitmap as it was.
    std::unique_ptr<CPixMap> kept(Bits({"#."}, 32));
    const std::vector<uint32_t> before = Values(*kept);
    PlainTarget bare(kept.get());
    // The run still counts as done and answers 1; there is simply nothing to fill.
    ASSERT_EQ(RunCommand(40513, bare), 1);
    EXPECT_EQ(Values(*kept), before);
}

// ---------------------------------------------------------------- filters

TEST_F(ImageActions, FiltersPassTheirParametersToTheRasterLibrary)
{
    // An image with some structure: a dark diagonal, a grey block, colour.
    auto make = [] {
        auto* p = new CPixMap(PixRect{0, 0, 9, 7}, 32, nullptr, 0, nullptr, false);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                p->SetPixel(x, y, x == y ? 0xFF101010u : (x > 5 ? 0xFF808080u : 0xFF20A0E0u + uint32_t(x * 3)));
        return p;
    };
    // "set" changes the global parameters as a dialog would, and "expected" calls the bitmap's own
    // method with the numbers the action should pass on. The table thus pins down the conversions:
    // hue, saturation and lightness get 100 added (10, -20, 5 become 110, 80, 105), a Gaussian
    // radius of 50 becomes 5.0, a median radius of 2 becomes a window of 2 * 2 + 1 = 5, and 90
    // degrees become pi / 2.
    struct Case {
        UINT command;
        std::function<void()> set;
        std::function<void(CPixMap&)> expected;
    };
    const Case cases[] = {
        {40517, [] { gBrightness = 20; gContrast = -30; gTransparency = 10; },
         [](CPixMap& p) { p.AdjustBrightnessContrast(-30, 20, 10); }},
        {40518, [] { gHue = 10; gSaturation = -20; gLightness = 5; },
         [](CPixMap& p) { p.AdjustHueSaturation(110, 80, 105); }},
        {40519, [] { gThresholdSpec.level = 30; }, [](CPixMap& p) {
             ThresholdSettings t;
             t.level = 30;
             p.ApplyThreshold(t);
         }},
        {40521, [] { gColorizeAssignBy = 2; }, [](CPixMap& p) {
             // The rest are start values: mode 1 picks the plain colour red, which is not a
             // parameter set here, and the amount is 10.
             const uint8_t red[3] = {255, 0, 0}, black[3] = {0, 0, 0};
             p.Colorize(red, 0, 10, 2, black);
         }},
        {40523, [] { gEmbossAngle = 90; gEmbossHeight = 3; gEmbossAmount = 70; },
         [](CPixMap& p) { p.Emboss(3.14159265358979323846 / 2, 3, 70); }},
        {40524, [] { gSmartBlurLevel = 200; }, [](CPixMap& p) { p.SmartBlur(200); }},
        {40525, [] {}, [](CPixMap& p) { p.GaussianBlur(5.0); }},
        {40526, [] { gEnhanceLevel = 300; }, [](CPixMap& p) { p.SmartDeNoise(300, 8); }},
        {40527, [] { gReduceNoiseThreshold = 40; gReduceNoiseArea = 3; }, [](CPixMap& p) {
             ThresholdSettings t;
             t.level = 40;
             p.ReduceNoise(t, 3);
         }},
        {40528, [] { gMedianRadius = 2; }, [](CPixMap& p) { p.MedianFilter(5); }},
        {40529, [] { gSharpenLevel = 80; }, [](CPixMap& p) { p.Sharpen(80); }},
        {40530, [] { gSoftenLevel = 20; }, [](CPixMap& p) { p.Soften(20); }},
        {40531, [] { gCustomFilterKernel[0] = -2; gCustomFilterScale = 5; }, [](CPixMap& p) {
             // The first element is the one set above; the other eight are the start values of the
             // kernel.
             const int16_t k[9] = {-2, 1, 0, 1, 4, 1, 0, 1, 0};
             p.ApplyCustomFilter(p, k, 5, 3);
         }},
        {40532, [] {}, [](CPixMap& p) { p.FindEdges(); }},
    };
    for (const Case& c : cases) {
        // The parameters one case sets would otherwise still be there for the next, whose expected
        // call counts on start values for those it does not name.
        ResetActionParameters();
        c.set();
        // Two separate bitmaps with the same pixels: the action changes one, the direct call the
        // other.
        std::unique_ptr<CPixMap> image(make()), expected(make());
        c.expected(*expected);
        PlainTarget target(image.get());
        ASSERT_EQ(RunCommand(c.command, target), 1) << c.command;
        EXPECT_EQ(Values(*image), Values(*expected)) << c.command;
        // Reduce Noise finds no specks here: it has its own case below.
        if (c.command != 40527) {
            // If action and direct call both did nothing, the comparison above would still pass. A
            // fresh copy of the picture rules that out.
            EXPECT_NE(Values(*image), Values(*std::unique_ptr<CPixMap>(make()))) << c.command << " changed nothing";
        }
    }
}

TEST_F(ImageActions, FilterEdgeCasesWithKnownPixels)
{
    // Brightness alone lifts mid grey to white; contrast alone would not move it.
    gBrightness = 50;
    std::unique_ptr<CPixMap> grey(new CPixMap(PixRect{0, 0, 1, 1}, 32, nullptr, 0, nullptr, false));
    grey->SetPixel(0, 0, 0xFF808080u);
    PlainTarget t1(grey.get());
    ASSERT_EQ(RunCommand(40517, t1), 1);
    EXPECT_EQ(grey->GetPixel(0, 0), 0xFFFFFFFFu);

    // Median with radius 1 (a 3 x 3 window) removes a lone dot but keeps a
    // 3 x 3 block's centre.
    ResetActionParameters();
    // Around (1, 1) one pixel in nine is dark, so the median is white and the dot goes. Around (4,
    // 4) all nine are dark, so the centre of the block stays.
    std::unique_ptr<CPixMap> dots(Bits({".......", ".#.....", ".......", "...###.", "...###.", "...###.", "......."}, 32));
    PlainTarget t2(dots.get());
    ASSERT_EQ(RunCommand(40528, t2), 1);
    EXPECT_FALSE(IsInk(*dots, 1, 1));
    EXPECT_TRUE(IsInk(*dots, 4, 4));

    // Reduce Noise takes away ink specks smaller than its area.
    std::unique_ptr<CPixMap> specks(Bits({"......", ".#....", "......", "..####", "..####", "..####"}, 32));
    // The start value of the area is 10. The single dot covers 1 pixel and is removed; the block
    // covers 4 * 3 = 12 and stays.
    PlainTarget t4(specks.get());
    ASSERT_EQ(RunCommand(40527, t4), 1);
    EXPECT_FALSE(IsInk(*specks, 1, 1));
    EXPECT_TRUE(IsInk(*specks, 3, 4));

    // Threshold at the start values: dark grey to black, light grey to white.
    std::unique_ptr<CPixMap> greys(new CPixMap(PixRect{0, 0, 2, 1}, 32, nullptr, 0, nullptr, false));
    greys->SetPixel(0, 0, 0xFF303030u);
    greys->SetPixel(1, 0, 0xFFD0D0D0u);
    PlainTarget t3(greys.get());
    ASSERT_EQ(RunCommand(40519, t3), 1);
    EXPECT_TRUE(IsInk(*greys, 0, 0));
    EXPECT_FALSE(IsInk(*greys, 1, 0));
}

// ---------------------------------------------------------------- dialogs

TEST_F(ImageActions, DialogsAreAskedByNameAndTheirRefusalsChangeNothing)
{
    // A case with a "set" function has its dialog answer OK, and the parameters themselves must
    // stop the run. A null "set" stands for a plain cancel. Both have to end alike, with 0 and an
    // untouched target.
    struct Case {
        UINT command;
        const char* dialog;
        std::function<void()> set; // parameters that end the run like a cancel
    };
    // The scale row needs no change, because the start values are already 100 x 100 percent, but
    // its function has to be there so that the dialog answers OK. The slant rows lie just outside
    // the range of -45 to 45 degrees.
    const Case cases[] = {
        {40503, "CScaleDialog", [] {}},                       // 100 x 100 percent
        {40508, "CItalizeDialog", [] { gSlantAngle = 45.5; }},
        {40508, "CItalizeDialog", [] { gSlantAngle = -46; }},
        {40521, "CColorizeDialog", [] { gColorizeMode = 2; }}, // no picture
        {40504, "CRotateDialog", nullptr},
        {40509, "CMakeBoldDialog", nullptr},
        {40510, "CShiftGlyphsDialog", nullptr},
        {40513, "CFillContourDialog", nullptr},
        {40517, "CContrastDialog", nullptr},
        {40518, "CAdjustDialog", nullptr},
        {40519, "CTresholdDialog", nullptr},
        {40522, "CRemoveBackgroundDialog", nullptr},
        {40523, "CEmbossDialog", nullptr},
        {40524, "CSmartBlurDialog", nullptr},
        {40525, "CGaussianBlurDialog", nullptr},
        {40526, "CSmartDeNoiseDialog", nullptr},
        {40527, "CSquareFilterDialog", nullptr},
        {40528, "CMedianFilterDialog", nullptr},
        {40529, "CSharpenDialog", nullptr},
        {40530, "CSoftenDialog", nullptr},
        {40531, "CFilterDialog", nullptr},
        {32994, "CChangeDepthDialog", nullptr},
        {32992, "CImageSizeDialog", nullptr},
        {32993, "CCanvasSizeDialog", nullptr},
    };
    const COutlineContour square = Square(0, 0, 100, 100);
    for (const Case& c : cases) {
        ResetActionParameters();
        if (c.set)
            c.set();
        std::unique_ptr<CPixMap> image(Bits({"#..", ".#.", "..#"}, 32));
        const std::vector<uint32_t> before = Values(*image);
        int asked = 0;
        CImageAction* seen = nullptr;
        ScopedDialog dialog(c.dialog, [&](const SActionDialogRequest& r) {
            ++asked;
            // The request names the action that asks. It is compared with the action made below,
            // and the font action must be null, since the same request type also serves font
            // actions.
            seen = r.imageAction;
            EXPECT_EQ(r.fontAction, nullptr);
            return c.set ? IDOK : IDCANCEL;
        });
        PlainTarget target(image.get(), &square, 16, 1);
        // The action is made here and not through RunCommand because its address is needed for the
        // comparison with the request.
        std::unique_ptr<CImageAction> action = MakeImageAction(c.command, target);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->Execute(), 0) << c.command;
        EXPECT_EQ(asked, 1) << c.command;
        EXPECT_EQ(seen, action.get());
        // The refusal must come before BeginAction, so a target that would open an undo step there
        // is never started for nothing.
        EXPECT_EQ(target.begun, 0) << c.command;
        EXPECT_EQ(Values(*image), before) << c.command;
        EXPECT_FALSE(target.IsOutlineChanged());
    }
}

TEST_F(ImageActions, DialogParametersReachTheRunAndSlantUpTo45Runs)
{
    // The dialog's OK with its values: a 200 x 100 percent scale.
    {
        // The edit changes the globals while the dialog is up. The action has to read them after
        // the answer; had it read them earlier, it would still see 100 x 100 and stop.
        ScopedDialog dialog("CScaleDialog", Answer(IDOK, [](const SActionDialogRequest&) {
                                gScaleWidth = 200;
                                gScaleHeight = 100;
                            }));
        std::unique_ptr<CPixMap> image(Bits({"#.", ".#"}, 1));
        PlainTarget target(image.get());
        ASSERT_EQ(RunCommand(40503, target), 1);
        EXPECT_EQ(Rows(*image), (std::vector<std::string>{"##..", "..##"}));
    }
    // Slant at exactly 45 degrees and at -45 runs (no dialog installed).
    for (double angle : {45.0, -45.0}) {
        // Both ends of the slant range are included: 45 runs, whereas 45.5 is refused in the test
        // above.
        gSlantAngle = angle;
        std::unique_ptr<CPixMap> image(Bits({"#...", "#...", "#..."}, 1));
        PlainTarget target(image.get(), nullptr, 1, 1);
        ASSERT_EQ(RunCommand(40508, target), 1) << angle;
        EXPECT_EQ(target.committed, 1);
    }
}

TEST_F(ImageActions, SlantLeansTheTopOverTheBottomLine)
{
    gSlantAngle = 45;
    // A vertical bar: with y up and y down alike the top moves right of the bottom.
    for (int yFlipped : {0, 1}) {
        // With y up the bitmap is placed at rows -4 to -1, so it stands on the line y = 0 in both
        // rounds.
        std::unique_ptr<CPixMap> image(Bits({"#...", "#...", "#...", "#..."}, 1, 0, yFlipped ? -4 : 0));
        PlainTarget target(image.get(), nullptr, 1, yFlipped);
        ASSERT_EQ(RunCommand(40508, target), 1);
        // These hold the first ink column in the top and bottom rows. They stay -1 when a row has
        // no ink, and the two ASSERT_GE checks catch that before the columns are compared.
        int topX = -1, bottomX = -1;
        const PixRect b = image->Bounds();
        for (int x = b.left; x < b.right; ++x) {
            if (IsInk(*image, x, b.top) && topX < 0)
                topX = x;
            if (IsInk(*image, x, b.bottom - 1) && bottomX < 0)
                bottomX = x;
        }
        ASSERT_GE(topX, 0);
        ASSERT_GE(bottomX, 0);
        EXPECT_GT(topX, bottomX) << "y flipped " << yFlipped;
    }
}

// ---------------------------------------------------------------- colour mode

TEST_F(ImageActions, ColorModeBuildsANewImageOfTheChosenDepth)
{
    // Declared before the images, so it is destroyed after them. The 8 bit image made below uses
    // this array's table entries, which have to live as long as it does.
    ColorTableArray tables;
    tables.AddStandardTables();
    std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false));
    image->SetPixel(0, 0, 0xFF000000u);
    image->SetPixel(1, 0, 0xFFF0F0F0u);
    image->SetPixel(2, 0, 0xFF202020u);
    SColorModeDialogInfo told;
    ScopedDialog dialog("CChangeDepthDialog", Answer(IDOK, [&](const SActionDialogRequest& r) {
                            // The dialog info is copied while the dialog runs, and the checks
                            // after the run read the copy, not the request's pointer.
                            told = *static_cast<SColorModeDialogInfo*>(r.extra);
                        }));
    PlainTarget target(image.get());
    ASSERT_EQ(RunCommand(32994, target), 1);
    EXPECT_EQ(told.depth, 32);
    EXPECT_EQ(told.width, 3u);
    EXPECT_EQ(told.height, 1u);
    // TakeNewImage hands the new bitmap over to the caller, which is why it goes straight into a
    // unique_ptr.
    std::unique_ptr<CPixMap> made(target.TakeNewImage());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Depth(), 1);
    EXPECT_EQ(made->Bounds(), image->Bounds());
    // The start values ask for 1 bit with a luminosity threshold at level 50: black and 0x202020
    // fall to ink, 0xF0F0F0 to white.
    EXPECT_EQ(Rows(*made), (std::vector<std::string>{"#.#"}));
    EXPECT_EQ(image->Depth(), 32); // the old image is the target's to replace

    // To 8 bits with the first standard table: colours come close.
    gColorModeDepth = 8;
    // The source is still the 32 bit image from the first run, because that run left it as it was.
    PlainTarget eight(image.get());
    ASSERT_EQ(RunCommand(32994, eight), 1);
    made.reset(eight.TakeNewImage());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Depth(), 8);
    // The image uses the entries of the standard table for 8 bits with index 1, not a copy of its
    // own.
    EXPECT_EQ(made->ColorTable(), tables.FindTable(8, 1)->entries);
    EXPECT_TRUE(IsInk(*made, 0, 0));
    EXPECT_FALSE(IsInk(*made, 1, 0));
}

TEST_F(ImageActions, ColorModeAdaptivePaletteOutlivesTheAction)
{
    ColorTableArray tables;
    tables.AddStandardTables();
    // Four bits leave room for 16 colours and the picture has two, so a palette made from the
    // picture can come close to both.
    gColorModeDepth = 4;
    gColorModeAdaptive = 1;
    std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, 8, 8}, 32, nullptr, 0, nullptr, false));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image->SetPixel(x, y, x < 4 ? 0xFFFF0000u : 0xFF0000FFu);
    // Declared outside the inner block, so the new image is still there when the target in that
    // block is gone.
    std::unique_ptr<CPixMap> made;
    {
        PlainTarget target(image.get());
        ASSERT_EQ(RunCommand(32994, target), 1);
        made.reset(target.TakeNewImage());
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Depth(), 4);
    ASSERT_TRUE(made->ColorTable());
    // The action and its target are gone; the new image's colours are still read.
    const uint32_t red = made->GetPixelColor(1, 1), blue = made->GetPixelColor(6, 6);
    EXPECT_GT(int((red >> 16) & 0xFF), 200);
    EXPECT_LT(int(red & 0xFF), 60);
    EXPECT_GT(int(blue & 0xFF), 200);
    EXPECT_LT(int((blue >> 16) & 0xFF), 60);
}

// ---------------------------------------------------------------- previews

TEST_F(ImageActions, PreviewsOfTraceShowTheThresholdAndLeaveTheOutline)
{
    std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, 4, 1}, 32, nullptr, 0, nullptr, false));
    image->SetPixel(0, 0, 0xFF202020u);
    image->SetPixel(1, 0, 0xFFE0E0E0u);
    image->SetPixel(2, 0, 0xFF101010u);
    image->SetPixel(3, 0, 0xFFF0F0F0u);
    const COutlineContour square = Square(0, 0, 100, 100);
    PlainTarget target(image.get(), &square, 16, 1);
    CImageTraceAction trace(&target);
    // A preview goes past Execute, so no outline is traced. It shows which pixels the threshold
    // takes as ink: the two dark greys do, the two light ones do not.
    std::unique_ptr<CPixMap> preview(trace.MakePreview(*image, image->Bounds()));
    ASSERT_TRUE(preview);
    EXPECT_EQ(Rows(*preview), (std::vector<std::string>{"#.#."}));
    EXPECT_EQ(PointsOf(*target.GetOutline()), PointsOf(square));
    EXPECT_FALSE(target.IsOutlineChanged());
}

// The run traces with the options' Tracer settings: with "Curves" on a dot
// of ink becomes curves, with it off straight lines; either replaces the
// target's outline.
TEST_F(ImageActions, TraceRunFollowsTheTracerSettings)
{
    std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, 16, 16}, 32, nullptr, 0, nullptr, false));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image->SetPixel(x, y, (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 36 ? 0xFF202020u : 0xFFF0F0F0u);
    for (int32_t curves : {1, 0}) {
        STracingOptions settings;
        settings.curves = curves;
        // The settings are stored globally, where the action looks them up, and the defaults are
        // put back after the loop.
        StoreTracerSettings(settings);
        const COutlineContour square = Square(0, 0, 100, 100);
        PlainTarget target(image.get(), &square, 16, 1);
        CImageTraceAction trace(&target);
        trace.Execute();
        EXPECT_TRUE(target.IsOutlineChanged());
        bool anyCurve = false;
        for (const SOutlinePoint& p : target.GetOutline()->Points())
            anyCurve = anyCurve || p.type == kOutlineCurve;
        // One curve point anywhere is enough for the first round; the second round allows none.
        // The starting square has only lines, so curves can come from the tracer alone.
        EXPECT_EQ(anyCurve, curves != 0);
        PixRect b;
        ASSERT_TRUE(target.GetOutline()->GetBounds(b));
        // About pixels 2 to 14 of 16 per em, y up.
        EXPECT_NEAR(b.left, 2 * 62.5, 40);
        // One pixel is 1000 / 16 = 62.5 units, so the edges should lie near 125 and 875. The
        // margin of 40 units is less than a pixel. With y up, rows further down get negative y,
        // and the lowest of them is the "top" of the bounds.
        EXPECT_NEAR(b.right, 14 * 62.5, 40);
        EXPECT_NEAR(b.top, -14 * 62.5, 40);
    }
    StoreTracerSettings(STracingOptions());
}

// An image the tracer cannot take says so and leaves the outline as it was.
TEST_F(ImageActions, ATraceThatCannotRunSaysSoAndKeepsTheOutline)
{
    // One pixel wider than the largest extent the tracer takes, and one row high so that the
    // bitmap stays small.
    std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, kMaxSmoothTraceExtent + 1, 1}, 1, nullptr, 0, nullptr,
                                               false));
    image->SetPixel(5, 0, 1);
    const COutlineContour square = Square(0, 0, 100, 100);
    PlainTarget target(image.get(), &square, 16, 1);
    RecordingServices services;
    IAppServices* previous = SetAppServices(&services);
    CImageTraceAction trace(&target);
    trace.Execute();
    // The earlier services are put back before the checks: a failing ASSERT leaves the test at
    // once, and the global pointer would then still lead to the local object.
    SetAppServices(previous);
    EXPECT_FALSE(target.IsOutlineChanged());
    EXPECT_EQ(PointsOf(*target.GetOutline()), PointsOf(square));
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_NE(services.texts[0].find("cannot be traced"), std::string::npos) << services.texts[0];
}

TEST_F(ImageActions, ScalePreviewStaysCentredOnThePartItWasMadeFrom)
{
    gScaleWidth = 200;
    gScaleHeight = 200;
    std::unique_ptr<CPixMap> image(Bits({"#...", ".#..", "..#.", "...#"}, 1));
    PlainTarget target(image.get());
    CImageScaleAction scale(&target);
    // The part asked for is a single pixel, but scaling needs the full image, so all 4 x 4 pixels
    // are worked on. At 200 percent that makes 8 x 8, and the 4 extra pixels are split evenly:
    // 0..4 becomes -2..6.
    std::unique_ptr<CPixMap> preview(scale.MakePreview(*image, PixRect{1, 1, 2, 2}));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Width(), 8);
    EXPECT_EQ(preview->Bounds(), (PixRect{-2, -2, 6, 6}));
    EXPECT_EQ(Rows(*image)[0], "#..."); // the source is untouched
}

// ---------------------------------------------------------------- on the editable view, with undo

class ImageActionsOnView : public SelectionFixture
{
protected:
    StAcceptedImageDialogs dialogs;
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the parameters are reset while
        // its view exists.
        SelectionFixture::SetUp();
        ResetActionParameters();
        SetApplyToOutlineLayer(1);
    }
    void TearDown() override
    {
        ResetActionParameters();
        SetApplyToOutlineLayer(1);
        SelectionFixture::TearDown();
    }
};

TEST_F(ImageActionsOnView, EachActionLeavesOneUndoRecordThatRestoresTheImage)
{
    ColorTableArray tables;
    tables.AddStandardTables();
    // Values that make a difference are needed here: at the start values the scale of 100 x 100
    // would end like a cancel, and a rotation by 0 or a brightness of 0 would leave nothing to
    // undo.
    gShiftX = 2;
    gRotateAngle = 30;
    gScaleWidth = 150;
    gSlantAngle = 20;
    gBrightness = 30;
    gHue = 40;
    // Commands that draw from, trace or clear the outline, 40512 to 40516, are not in this list,
    // nor are the image size, canvas and colour mode commands.
    const UINT commands[] = {40501, 40502, 40503, 40504, 40505, 40506, 40507, 40508, 40509, 40510, 40511, 40517,
                             40518, 40519, 40521, 40522, 40523, 40524, 40525, 40526, 40527, 40528, 40529, 40530,
                             40531, 40532};
    for (UINT command : commands) {
        // Each command starts from a newly attached picture, so an earlier command cannot hide or
        // cause a difference. The undo count is read after this, since attaching comes before the
        // run being measured.
        Attach(8, 6);
        const PixRect bounds = Image().Bounds();
        const int before = UndoCount();
        {
            // The inner block ends the life of the action first and then of the target it refers
            // to, so the checks below see the view after both are gone.
            CEZVFullImageTarget target(&view, true);
            std::unique_ptr<CImageAction> action = MakeImageAction(command, target);
            ASSERT_TRUE(action) << command;
            ASSERT_EQ(action->Execute(), 1) << command;
        }
        EXPECT_EQ(UndoCount(), before + 1) << command;
        if (command != 40526 && command != 40527) { // nothing to enhance or clean in this picture
            // Some actions may show their effect in the bounds, so a change of either pixels or
            // bounds counts.
            EXPECT_TRUE(Pixels(Image()) != original || !(Image().Bounds() == bounds)) << command << " changed nothing";
        }
        ASSERT_TRUE(Undo()) << command;
        // Bounds are compared as well as pixels, because a turn or scale changes the size and undo
        // has to bring that back too.
        EXPECT_EQ(Image().Bounds(), bounds) << command;
        EXPECT_EQ(Pixels(Image()), original) << command;
    }
}

TEST_F(ImageActionsOnView, ColorModeReplacesTheImageAndUndoBringsTheOldOneBack)
{
    Attach(6, 4);
    const int before = UndoCount();
    {
        // This command builds a new bitmap and does not draw into the old one, so it runs on the
        // target that swaps the view's image.
        CImageReplaceTarget target(&view);
        std::unique_ptr<CImageAction> action = MakeImageAction(32994, target);
        ASSERT_EQ(action->Execute(), 1);
    }
    // No colour mode was chosen here, so the depth is the start value of 1 bit.
    EXPECT_EQ(Image().Depth(), 1);
    EXPECT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Image().Depth(), 32);
    EXPECT_EQ(Pixels(Image()), original);
}

TEST_F(ImageActionsOnView, QuarterTurnOfAWideImageKeepsItsTurnedBounds)
{
    Attach(8, 4);
    {
        CEZVFullImageTarget target(&view, true);
        // The picture is 8 wide and 4 high, so a result forced back into the old bounds would fail
        // the width and height checks.
        ASSERT_EQ(MakeImageAction(40506, target)->Execute(), 1);
    }
    EXPECT_EQ(Image().Width(), 4);
    EXPECT_EQ(Image().Height(), 8);
    // The old top-left pixel is now at the top right.
    EXPECT_EQ(Image().GetPixel(Image().Bounds().right - 1, Image().Bounds().top), Colour(0, 0));
}

TEST_F(ImageActionsOnView, FlipOfASelectionTurnsTheFloatingPixelsAndTheMaskButAFilterOnlyThePixels)
{
    // An L-shaped selection: the row 1..3 at y 1 and the pixel (1, 2).
    const auto selectL = [&] {
        // Attaching anew gives both halves of the test the same picture and no floating pixels
        // from the flip. The first rectangle replaces any selection and the second adds to it.
        Attach(8, 8);
        view.SelectRect(PixRect{1, 1, 4, 2}, kCombineReplace);
        view.SelectRect(PixRect{1, 2, 2, 3}, kCombineAdd);
        ASSERT_TRUE(view.HasSelection());
    };
    selectL();
    {
        // With false as the second argument and a selection in the view, the target works on the
        // selected pixels; the check of UsesSelection makes sure of that before the flip.
        CEZVFullImageTarget target(&view, false);
        ASSERT_TRUE(target.UsesSelection());
        ASSERT_EQ(MakeImageAction(40501, target)->Execute(), 1);
    }
    ASSERT_TRUE(Sel().GetFloating());
    const CPixMap& mask = Sel().GetMask();
    // The selection spans x 1 to 3, so the flip maps x to 4 - x. The foot of the L moves from (1,
    // 2) to (3, 2), and on row 1 the pixels at 1 and 3 change places.
    EXPECT_TRUE(Selected(mask, 3, 2));
    EXPECT_FALSE(Selected(mask, 1, 2));
    EXPECT_EQ(Sel().GetFloating()->GetPixel(1, 1), Colour(3, 1));
    EXPECT_EQ(Sel().GetFloating()->GetPixel(3, 1), Colour(1, 1));

    // A filter leaves the mask alone.
    selectL();
    // Taken after the second selection is made, as the first one's mask was flipped and would not
    // match.
    const std::vector<uint32_t> maskBefore = Pixels(Sel().GetMask());
    {
        CEZVFullImageTarget target(&view, false);
        ASSERT_EQ(MakeImageAction(40532, target)->Execute(), 1);
    }
    EXPECT_EQ(Pixels(Sel().GetMask()), maskBefore);
}

TEST_F(ImageActions, FillPreviewRendersTheOutlineAtTheTargetsOrigin)
{
    // The same square as the run, placed with the outline origin at (2, 1).
    const COutlineContour square = Square(200, 200, 600, 600);
    std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, 10, 10}, 32, nullptr, 0, nullptr, false));
    image->EraseToWhite();
    gFillColor = 0xFF00FF00u;
    PlainTarget target(image.get(), &square, 10, 0, nullptr, 2, 1);
    CImageFillContourAction fill(&target);
    std::unique_ptr<CPixMap> preview(fill.MakePreview(*image, image->Bounds()));
    ASSERT_TRUE(preview);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The square covers pixels 2 to 5 both ways when the origin is (0, 0). An origin of
            // (2, 1) moves it to x 4 to 7 and y 3 to 6.
            const bool inside = x >= 4 && x < 8 && y >= 3 && y < 7;
            EXPECT_EQ(preview->GetPixel(x, y) == 0xFF00FF00u, inside) << x << "," << y;
        }
    // The bitmap itself is left alone by the preview.
    EXPECT_EQ(image->GetPixel(5, 5) >> 24, 0u);
}

TEST_F(ImageActions, TheDialogsOutlineBoxDecidesWhetherTheOutlineTurns)
{
    std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, 16, 16}, 1, nullptr, 0, nullptr, false));
    const COutlineContour square = Square(0, 0, 100, 100);
    gRotateAngle = 90;
    // The order 0, 1 matters. SetUp leaves the flag at 1, so the first dialog sees 1 and sets 0;
    // the second sees that 0 and sets 1. This is why the value shown is 1 - box.
    for (int box : {0, 1}) {
        int shown = -1;
        ScopedDialog dialog("CRotateDialog", Answer(IDOK, [&](const SActionDialogRequest&) {
                                // The old state is noted before it is overwritten. Were the dialog
                                // never asked, "shown" would stay -1 and fail the check.
                                shown = gApplyToOutlineLayer;
                                gApplyToOutlineLayer = box;
                            }));
        PlainTarget target(image.get(), &square, 16, 1);
        ASSERT_EQ(RunCommand(40504, target), 1);
        EXPECT_EQ(shown, 1 - box); // the state the previous run left
        // The flag has to be read after the dialog closes: in the first round it was 1 on opening,
        // yet the outline must stay as it is.
        EXPECT_EQ(target.IsOutlineChanged(), box == 1);
        EXPECT_EQ(GetApplyToOutlineLayer(), box);
    }
}
