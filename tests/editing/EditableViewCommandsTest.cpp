// The editable view's commands: the tool factory and its temporary tools,
// undo and redo, draw and combine modes, the transparency display, the brush
// size, the tool after a paste, the update rules of the image commands and
// the invert, fill and image-action commands with their undo records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/KeyboardState.h"
#include "app/SAppOptions.h"
#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "core/Errors.h"
#include "editing/actions/CImageActions.h"
#include "editing/tools/CBrushTool.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/CEllipseDrawTool.h"
#include "editing/tools/CEraserTool.h"
#include "editing/tools/CFillTool.h"
#include "editing/tools/CLineDrawTool.h"
#include "editing/tools/CPenTool.h"
#include "editing/tools/CPolyDrawTool.h"
#include "editing/tools/CPolySelectTool.h"
#include "editing/tools/CRectDrawTool.h"
#include "editing/tools/CSelectTool.h"
#include "editing/tools/CTextTool.h"
#include "editing/tools/CThermometerTool.h"
#include "editing/tools/CWandTool.h"
#include "editing/tools/CZoomTool.h"
#include "editing/view/CEditableZoomView.h"
#include "editing/view/CWacomSetupDialog.h"
#include "fontdoc/ActionDialogs.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// A tool of the test: pressed or taking the modifiers when asked.
class StubTool : public CStEditTool
{
public:
    // The base class gets id 0 here, yet a test later reads 3347 from GetToolId(), so the id is
    // given to the tool by SelectTool and not by this constructor. Both flags are copied, so
    // changing the caller's variables later does not affect a tool already made.
    StubTool(CEditableZoomView* view, bool pressed, bool modifiers)
        : CStEditTool(view, 0), m_stubPressed(pressed), m_modifiers(modifiers)
    {
    }
    bool IsPressed() override { return m_stubPressed; }
    bool HandlesModifiers() override { return m_modifiers; }

private:
    bool m_stubPressed;
    bool m_modifiers;
};

// The view under test. It answers the outline questions from public flags, so a test can change
// the situation between two update requests, and it logs what the base class asks of it. The flags
// start as a view that supports no outline and has none, but would allow editing.
class CmdView : public CEditableZoomView
{
public:
    void FillNewImage(const PixRect&) override {}
    void CommitImage() override { ++commits; }
    int SupportsOutline() override { return supportsOutline ? 1 : 0; }
    int HasOutline() override { return hasOutline ? 1 : 0; }
    bool CanEditOutline() override { return canEditOutline; }
    CStEditTool* CreateCustomTool(int32_t id) override
    {
        // The id is logged before the maker is asked, so a refused request is recorded too.
        // Without a maker the answer is null, which is the case that makes the view fall back to
        // the pencil.
        customIds.push_back(id);
        return maker ? maker(this, id) : nullptr;
    }
    void SetOutline(const COutlineContour* contour, int32_t pixelsPerEm) override
    {
        // Keeps its own copy, so a test can examine the traced outline after the command has
        // returned. A null contour empties the copy. The base class still gets the call, so the
        // view behaves as usual.
        given = contour ? std::make_unique<COutlineContour>(*contour) : nullptr;
        CEditableZoomView::SetOutline(contour, pixelsPerEm);
    }
    std::unique_ptr<COutlineContour> given;

    // Left empty by default; an empty std::function tests as false, which CreateCustomTool turns
    // into a null tool.
    std::function<CStEditTool*(CEditableZoomView*, int32_t)> maker;
    std::vector<int32_t> customIds;
    bool supportsOutline = false, hasOutline = false, canEditOutline = true;
    int commits = 0;
};

// Does its work in the constructor so that, as the first member of the fixture, it runs before the
// options and the windows are constructed. SetUp would be too late for that, since it runs after
// the members exist.
struct AppFirst
{
    AppFirst()
    {
        TestApp();
        InstallDrawResources(nullptr);
    }
};

// Makes an image whose pixels reveal a wrong move. At 32 bits red grows with x and green with y,
// so pixel (3, 2) is 0xFF4B3233 and no two pixels are alike within 10 columns and rows. At other
// depths the values are a checkerboard of 0 and 1, since (x * 3 + y) % 2 has the parity of x + y.
CPixMap* NewImage(int w, int h, int depth)
{
    auto* image = new CPixMap(PixRect{0, 0, w, h}, depth, nullptr, 0, nullptr, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // From x = 11 on, x * 25 exceeds 255 and the extra bit runs into the alpha byte, which
            // is already 0xFF; red then starts again at a low value. The 12-pixel-wide image of
            // the trace test overwrites this pattern.
            if (depth == 32)
                image->SetPixel(x, y, 0xFF000000u | uint32_t(x * 25) << 16 | uint32_t(y * 25) << 8 | 0x33);
            else
                image->SetPixel(x, y, uint32_t((x * 3 + y) % 2));
        }
    return image;
}

// Reads the pixels row by row from the top left of the bounds. With an origin of (0, 0) pixel (x,
// y) is therefore element y * width + x, which the flip and fill tests rely on. Being a copy, the
// result stays valid as a snapshot while commands change the image.
std::vector<uint32_t> Pixels(const CPixMap& p)
{
    std::vector<uint32_t> out;
    for (int32_t y = p.Bounds().top; y < p.Bounds().bottom; ++y)
        for (int32_t x = p.Bounds().left; x < p.Bounds().right; ++x)
            out.push_back(p.GetPixel(x, y));
    return out;
}

// Gives each test a shown host window with the view as its child, and puts the program-wide state
// back afterwards. Draw mode, space key, last tool, undo depth and brush are shared beyond one
// view, so a value left behind would reach the next test.
class EditableViewCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared state is reset before the view is created as well as in TearDown, so a test
        // does not depend on what ran earlier.
        CEditableZoomView::ResetProgramState();
        CZoomView::SetCurrentDrawMode(0);
        CZoomView::SetSpaceKeyDown(false);
        // The undo depth is reached through a pointer to the shared setting. It is saved and then
        // fixed at 50, far more than the records a test here makes, so the counts checked do not
        // depend on the user's setting.
        m_savedLevels = *UndoLimits::ViewLevels();
        *UndoLimits::ViewLevels() = 50;
        // The brush is one object shared by the program; the size and hardness tests change it, so
        // its parameters are kept for TearDown.
        m_savedBrush = CurrentDrawBrush().GetParams();
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &host, 3);
        // Sends the size message directly with the 100 x 100 of the child's rectangle, so the view
        // has handled a size before the first image is attached.
        view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
    }
    void TearDown() override
    {
        CZoomView::SetSpaceKeyDown(false);
        // Tracking is ended and the view's own clean-up runs while the host window and the options
        // still exist; the members are destroyed only after TearDown.
        view.StopTracking();
        view.OnDestroyView();
        *UndoLimits::ViewLevels() = m_savedLevels;
        CurrentDrawBrush().SetParams(m_savedBrush);
        CEditableZoomView::ResetProgramState();
        CZoomView::SetCurrentDrawMode(0);
    }
    // Attaches a freshly made image. Calling it again swaps the image, which is how a test moves
    // one view through several depths.
    void Attach(int w = 8, int h = 8, int depth = 32) { view.SetImage(NewImage(w, h, depth), 0, 0, 1, 1); }
    // Yields 0 when there is no current tool, so a missing tool shows up as a failed comparison
    // instead of a null access.
    int32_t CurrentToolId() { return view.GetCurrentTool() ? view.GetCurrentTool()->GetToolId() : 0; }
    bool Run(UINT id) { return view.OnCmdMsg(id, CN_COMMAND, nullptr); }
    // Sends an update request through the command routing and returns the resulting state by
    // value. An id that nobody handles fails the test here, so a disabled result means the handler
    // said so. The request can have side effects: the brush buttons adjust the hardness.
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(view.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) << id;
        return ui;
    }
    int UndoCount() { return view.GetUndoList()->GetCount(); }

    // The order of these members matters. They are constructed from top to bottom, so the
    // application comes first and the options exist before the view; destruction runs the other
    // way and the view goes before its host.
    AppFirst app;
    SAppOptions options;
    CWnd host;
    CmdView view;

private:
    int32_t m_savedLevels = 0;
    BRUSHPARAMS m_savedBrush{};
};

} // namespace

TEST_F(EditableViewCommands, ToolCommandsMakeTheToolsOfTheTable)
{
    Attach();
    struct Row
    {
        UINT id;
        const std::type_info& type;
    };
    const Row rows[] = {
        {1435, typeid(CZoomTool)},      {1436, typeid(CSelectTool)},     {1437, typeid(CPolySelectTool)},
        {1438, typeid(CWandTool)},      {3305, typeid(CPenTool)},        {3306, typeid(CBrushTool)},
        {3307, typeid(CEraserTool)},    {3308, typeid(CFillTool)},       {3309, typeid(CLineDrawTool)},
        {3310, typeid(CPolyDrawTool)},  {3311, typeid(CRectDrawTool)},   {3312, typeid(CEllipseDrawTool)},
        {3313, typeid(CTextTool)},      {3348, typeid(CThermometerTool)},
    };
    for (const Row& row : rows) {
        // The probe asks whether the id is routed to this view, separately from running it; the
        // same probe returns false for 3347 at the end.
        EXPECT_TRUE(view.OnCmdMsg(row.id, CN_PROBE, nullptr)) << row.id;
        EXPECT_TRUE(Run(row.id)) << row.id;
        CStEditTool* tool = view.GetCurrentTool();
        ASSERT_NE(tool, nullptr) << row.id;
        // typeid on the dereferenced pointer gives the dynamic type, so the exact class is
        // required; a class derived from it would not pass.
        EXPECT_EQ(typeid(*tool), row.type) << row.id;
        EXPECT_EQ(tool->GetToolId(), int32_t(row.id));
        EXPECT_EQ(CEditableZoomView::GetLastToolId(), int32_t(row.id));
        // Only the current tool's button is checked, every one is enabled.
        EXPECT_EQ(Update(row.id).GetCheck(), 1) << row.id;
        // Needs a button other than the current one: 3305 serves for the other rows, and 3306 when
        // 3305 itself is current.
        EXPECT_EQ(Update(row.id == 3305 ? 3306 : 3305).GetCheck(), 0) << row.id;
        EXPECT_TRUE(Update(row.id).IsEnabled());
        // The table never asks the derived view.
        EXPECT_TRUE(view.customIds.empty()) << row.id;
        // The previous tool left the view's tool list.
        EXPECT_EQ(view.GetViewToolCount(), 1) << row.id;
    }
    // The metrics tool is the glyph view's: the view routes it on.
    EXPECT_FALSE(view.OnCmdMsg(3347, CN_PROBE, nullptr));
}

TEST_F(EditableViewCommands, OtherIdsAskTheDerivedViewAndFallBackToThePencil)
{
    Attach();
    StubTool* made = nullptr;
    // The captured pointer lets the test compare the very object the view installed. The view, not
    // the lambda, sets its id, as the check for 3347 shows.
    view.maker = [&made](CEditableZoomView* v, int32_t) {
        made = new StubTool(v, false, false);
        return made;
    };
    view.SelectTool(3347);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(view.GetCurrentTool(), made);
    EXPECT_EQ(made->GetToolId(), 3347);

    // Selecting the current tool again changes only the last selected id.
    view.customIds.clear();
    // 1 is a marker that differs from the current tool's id. Reading 3347 afterwards proves that
    // selecting the same tool still writes the last id, even though no new tool is asked for.
    CEditableZoomView::SetLastToolId(1);
    view.SelectTool(3347);
    EXPECT_EQ(view.GetCurrentTool(), made);
    EXPECT_TRUE(view.customIds.empty());
    EXPECT_EQ(CEditableZoomView::GetLastToolId(), 3347);

    view.maker = nullptr;
    // With no maker the derived view returns null for 4242. The view then installs the pencil, yet
    // the last selected id stays the one requested, not 3305.
    view.SelectTool(4242);
    ASSERT_NE(view.GetCurrentTool(), nullptr);
    const auto* tool = view.GetCurrentTool();
    EXPECT_EQ(typeid(*tool), typeid(CPenTool));
    EXPECT_EQ(CEditableZoomView::GetLastToolId(), 4242);
}

TEST_F(EditableViewCommands, HotKeyLettersOfTheToolTable)
{
    Attach();
    // The rows run in order on one view, so the tool column is cumulative. 0x1200 | 'b' is 0x1262,
    // whose low byte 0x62 is 'b', giving 3306. The three unhandled keys after it expect 3306
    // because they must leave that tool alone; capital 'P' is among them, so case matters.
    const struct
    {
        UINT key;
        bool handled;
        int32_t tool;
    } rows[] = {
        {'p', true, 3305}, {'z', true, 1435}, {'i', true, 3348}, {'t', true, 3313},
        {0x1200 | 'b', true, 3306}, // only the low byte counts
        {'P', false, 3306},         {'q', false, 3306},          {'1', false, 3306},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(view.OnToolHotKey(row.key), row.handled) << row.key;
        EXPECT_EQ(CurrentToolId(), row.tool) << row.key;
    }
}

TEST_F(EditableViewCommands, ModifierKeysChooseTemporaryTools)
{
    Attach();
    view.SelectTool(3305);
    const PixPoint p{1, 1};
    // Each step starts from the tool the previous one left, so their order cannot be changed. The
    // saved id is the tool to return to, and 0 means that no temporary tool is active.
    struct Step
    {
        uint16_t keys;
        bool space;
        int32_t tool;
        int32_t saved;
    };
    const Step steps[] = {
        {0, false, 3305, 0},
        {kModCtrl, false, 1436, 3305},           // Ctrl: select tool
        {kModCtrl, false, 1436, 3305},           // held: nothing changes
        {kModCtrl | kModAlt, false, 1436, 3305}, // Ctrl wins over Alt
        {0, false, 3305, 0},                     // released: back to the pencil
        {kModAlt, false, 3348, 3305},            // Alt: eye dropper
        {kModCtrl, false, 1436, 3305},           // another modifier keeps the saved tool
        {0, false, 3305, 0},
        {0, true, 3305, 0},                  // space alone: no tool change
        {kModCtrl, true, 1435, 3305},        // space with Ctrl: zoom
        {kModAlt, true, 1435, 3305},         // space with Alt: zoom too
        {kModShift, false, 3305, 0},         // Shift alone wants no tool
    };
    int n = 0;
    for (const Step& s : steps) {
        // The space bar is shared state of the view class, not part of the key flags, so it must
        // be set before UpdatePointer makes its choice.
        CZoomView::SetSpaceKeyDown(s.space);
        view.UpdatePointer(p, s.keys);
        EXPECT_EQ(CurrentToolId(), s.tool) << "step " << n;
        // Going from Alt to Ctrl replaces 3348 by 1436 but keeps 3305 as saved. If the temporary
        // tool were saved instead, releasing the keys would return to the eye dropper.
        EXPECT_EQ(view.GetSavedToolId(), s.saved) << "step " << n;
        ++n;
    }
}

TEST_F(EditableViewCommands, PressedToolsAndModifierToolsKeepControl)
{
    Attach();
    // The lambda captures these by reference while StubTool copies them, so a change takes effect
    // with the next tool made and leaves the current one as it is.
    bool pressed = true, modifiers = false;
    view.maker = [&](CEditableZoomView* v, int32_t) { return new StubTool(v, pressed, modifiers); };
    view.SelectTool(7001);
    // Ctrl would normally bring the select tool. A tool in the middle of a press must not be
    // replaced, so both the current tool and the empty saved id stay as they were.
    view.UpdatePointer(PixPoint{0, 0}, kModCtrl);
    EXPECT_EQ(CurrentToolId(), 7001);
    EXPECT_EQ(view.GetSavedToolId(), 0);

    pressed = false;
    modifiers = true;
    // A second id is needed: selecting 7001 again would keep the old stub, which still reports
    // itself as pressed.
    view.SelectTool(7002);
    view.UpdatePointer(PixPoint{0, 0}, kModAlt);
    EXPECT_EQ(CurrentToolId(), 7002);
    // Unless the space bar is down.
    CZoomView::SetSpaceKeyDown(true);
    view.UpdatePointer(PixPoint{0, 0}, kModAlt);
    EXPECT_EQ(CurrentToolId(), 1435);
    // The tool that handles modifiers itself gives way to zoom and becomes the saved one, so it
    // can return once the keys are released.
    EXPECT_EQ(view.GetSavedToolId(), 7002);
}

TEST_F(EditableViewCommands, ToolAfterPasteFollowsThePastingOption)
{
    // Options 1 to 3 name a tool. The expected 0 means that no tool is to be chosen, and values
    // outside the range, such as 4 and -1, give the same answer as option 0.
    const struct
    {
        int32_t option;
        int32_t tool;
    } rows[] = {{0, 0}, {1, 1436}, {2, 1437}, {3, 3347}, {4, 0}, {-1, 0}};
    for (const auto& row : rows) {
        options.Tool = row.option;
        EXPECT_EQ(view.GetToolAfterPaste(), row.tool) << row.option;
    }

    Attach();
    view.SelectTool(3305);
    options.Tool = 2;
    // The flag only requests the change; the next UpdatePointer carries it out and clears the
    // flag, so the tool is expected to differ only after that call.
    view.SetToolAfterPastePending(true);
    view.UpdatePointer(PixPoint{0, 0}, 0);
    EXPECT_FALSE(view.IsToolAfterPastePending());
    EXPECT_EQ(CurrentToolId(), 1437);

    // With a temporary tool active the paste tool is where releasing returns.
    view.SelectTool(3305);
    view.UpdatePointer(PixPoint{0, 0}, kModAlt);
    ASSERT_EQ(view.GetSavedToolId(), 3305);
    options.Tool = 1;
    view.SetToolAfterPastePending(true);
    view.UpdatePointer(PixPoint{0, 0}, kModAlt);
    // Alt is still held, so the eye dropper stays current and the paste tool goes into the saved
    // id, replacing 3305. Releasing Alt then leads to 1436 rather than to the pencil.
    EXPECT_EQ(CurrentToolId(), 3348);
    EXPECT_EQ(view.GetSavedToolId(), 1436);
    view.UpdatePointer(PixPoint{0, 0}, 0);
    EXPECT_EQ(CurrentToolId(), 1436);

    // The select tool reads the modifiers itself: Alt changes no tool.
    view.UpdatePointer(PixPoint{0, 0}, kModAlt);
    EXPECT_EQ(CurrentToolId(), 1436);

    // Option 0: the pending flag is cleared and the modifiers decide.
    view.SelectTool(3305);
    options.Tool = 0;
    view.SetToolAfterPastePending(true);
    view.UpdatePointer(PixPoint{0, 0}, kModAlt);
    EXPECT_FALSE(view.IsToolAfterPastePending());
    EXPECT_EQ(CurrentToolId(), 3348);
}

// Mode changes go into the same undo list as image edits. The test walks through one record: made
// by a real change, undone, redone, and then a redo at the end of the list.
TEST_F(EditableViewCommands, DrawModeCommandsRecordTheOldModeAndUndoRedoFollowTheList)
{
    Attach();
    EXPECT_FALSE(Update(kEditCmdUndo).IsEnabled());
    EXPECT_FALSE(Update(kEditCmdRedo).IsEnabled());
    EXPECT_EQ(Update(kEditCmdDrawOpaque).GetCheck(), 1);
    EXPECT_EQ(Update(kEditCmdDrawTransparent).GetCheck(), 0);

    EXPECT_TRUE(Run(kEditCmdDrawTransparent));
    EXPECT_EQ(view.GetDrawMode(), 1);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(Update(kEditCmdDrawTransparent).GetCheck(), 1);
    EXPECT_EQ(Update(kEditCmdDrawOpaque).GetCheck(), 0);
    // The same mode again records nothing.
    Run(kEditCmdDrawTransparent);
    EXPECT_EQ(UndoCount(), 1);

    EXPECT_TRUE(Update(kEditCmdUndo).IsEnabled());
    // Changing the mode through its command does not mark the image as dirty, whereas the undo
    // that follows does. Checking before the undo separates the two.
    EXPECT_FALSE(view.IsImageDirty());
    Run(kEditCmdUndo);
    EXPECT_EQ(view.GetDrawMode(), 0);
    EXPECT_TRUE(view.IsImageDirty());
    EXPECT_FALSE(Update(kEditCmdUndo).IsEnabled());
    EXPECT_TRUE(Update(kEditCmdRedo).IsEnabled());
    Run(kEditCmdRedo);
    EXPECT_EQ(view.GetDrawMode(), 1);
    EXPECT_FALSE(Update(kEditCmdRedo).IsEnabled());
    // Nothing to undo or redo: the flag stays clear.
    view.SetImageDirty(0);
    // The flag was cleared just before, because the undo and redo above had set it. It would come
    // back if an empty redo were treated as a real one.
    Run(kEditCmdRedo);
    EXPECT_FALSE(view.IsImageDirty());
}

TEST_F(EditableViewCommands, CombineModeCommandsSetTheModeInEffectAndTheDefault)
{
    // The last row is 1296 on purpose: it leaves the default at 0, which the check after the Shift
    // update relies on.
    const struct
    {
        UINT id;
        int32_t mode;
    } rows[] = {{1297, 1}, {1298, 2}, {1299, 4}, {1296, 0}};
    for (const auto& row : rows) {
        EXPECT_TRUE(Run(row.id));
        EXPECT_EQ(view.GetCombineMode(), row.mode);
        EXPECT_EQ(view.GetDefaultCombineMode(), row.mode);
        // Asks the four buttons after each command, so a button that stayed checked from the
        // previous row is caught as well.
        for (UINT other = 1296; other <= 1299; ++other) {
            const CCmdUI ui = Update(other);
            EXPECT_TRUE(ui.IsEnabled());
            EXPECT_EQ(ui.GetCheck(), other == row.id ? 1 : 0) << row.id << " " << other;
        }
    }
    // The modifiers change the mode in effect only; the radio follows it.
    view.UpdateCombineMode(kModShift);
    // Shift puts mode 1 into effect, the mode of button 1297, while the default stays at the 0 set
    // last.
    EXPECT_EQ(Update(1297).GetCheck(), 1);
    EXPECT_EQ(view.GetDefaultCombineMode(), 0);
}

// The step depends on the size before the change: 1 up to 10, 10 up to 99, 25 from 100, 50 from
// 200 and 100 from 300. It is chosen once and multiplied by the delta, even when the result
// crosses a limit: 199 becomes 224, and 150 with delta -2 becomes 150 - 2 * 25 = 100. The result
// is kept within 1 to 1000, so 950 gives 1000 and 5 with delta -10 gives 1.
TEST_F(EditableViewCommands, BrushSizeStepsAndClamps)
{
    const struct
    {
        int32_t size, delta, expected;
    } rows[] = {
        {1, 1, 2},     {10, 1, 11},    {10, -1, 9},     {11, 1, 21},   {99, 1, 109},   {100, 1, 125},
        {199, 1, 224}, {200, 1, 250},  {299, 1, 349},   {300, 1, 400}, {950, 1, 1000}, {1000, 1, 1000},
        {1, -1, 1},    {5, -10, 1},    {150, -2, 100},  {30, 3, 60},
    };
    for (const auto& row : rows) {
        CurrentDrawBrush().SetSize(row.size);
        view.ChangeBrushSize(row.delta);
        EXPECT_EQ(CurrentDrawBrush().GetSize(), row.expected) << row.size << " " << row.delta;
    }
}

// The hardness is changed by the update request of a button, not by selecting the tool. On a 1-bit
// image the requests for 3306, 3307 and 3309 raise it to 100; the request for 3305 leaves it
// alone.
TEST_F(EditableViewCommands, HardBrushesOnOneBitImages)
{
    Attach(8, 8, 32);
    for (UINT id : {3306u, 3307u, 3309u, 3305u}) {
        // Set again for each id, since the previous request may already have raised it to 100 and
        // would hide a button that does nothing.
        CurrentDrawBrush().SetHardness(40);
        Update(id);
        EXPECT_EQ(CurrentDrawBrush().GetHardness(), 40) << id;
    }
    Attach(8, 8, 1);
    for (UINT id : {3306u, 3307u, 3309u}) {
        CurrentDrawBrush().SetHardness(40);
        Update(id);
        EXPECT_EQ(CurrentDrawBrush().GetHardness(), 100) << id;
    }
    CurrentDrawBrush().SetHardness(40);
    Update(3305);
    EXPECT_EQ(CurrentDrawBrush().GetHardness(), 40);
}

TEST_F(EditableViewCommands, TransparencyCommandsAndTheirUpdateRules)
{
    // The options are filled in first and then read by ReadBackgroundSettings; the view keeps its
    // own kind, grid size and colour from them.
    options.ShowGrid = 1;
    options.Mode = 1;
    options.TransparencySize = 2;
    options.Background = 0x332211;
    view.ReadBackgroundSettings();
    EXPECT_TRUE(view.GetShowGrid());
    EXPECT_EQ(view.GetTransparencyKind(), 1);
    EXPECT_EQ(view.GetGridSize(), 2);

    // No image: nothing is enabled.
    for (UINT id : {32968u, 32969u, 32970u, 32971u, 32972u})
        EXPECT_FALSE(Update(id).IsEnabled()) << id;

    Attach(8, 8, 32);
    // A COLORREF holds red in its lowest byte, so the stored 0x332211 is red 0x11, green 0x22 and
    // blue 0x33. The same layout turns RGB(1, 2, 3) into 0x030201 further down.
    EXPECT_EQ(view.GetTransparencyColor(), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(Update(32970).GetCheck(), 1);
    EXPECT_EQ(Update(32968).GetCheck(), 0);
    EXPECT_EQ(Update(32971).GetCheck(), 0);
    Run(32968);
    EXPECT_EQ(view.GetTransparencyKind(), 1);
    EXPECT_EQ(view.GetGridSize(), 0);
    // The command writes its choice back to the options as well as to the view, so the two stay in
    // step.
    EXPECT_EQ(options.TransparencySize, 0);
    EXPECT_EQ(Update(32968).GetCheck(), 1);
    Run(32971);
    // Switching to the colour changes the kind but not the grid size; the size 0 chosen before is
    // still there when the grids come back.
    EXPECT_EQ(view.GetTransparencyKind(), 0);
    EXPECT_EQ(options.Mode, 0);
    EXPECT_EQ(Update(32971).GetCheck(), 1);
    EXPECT_EQ(Update(32968).GetCheck(), 0);
    // "As grids" keeps the grid size.
    Run(kEditCmdTransparencyAsGrids);
    EXPECT_EQ(view.GetTransparencyKind(), 1);
    EXPECT_EQ(view.GetGridSize(), 0);
    EXPECT_EQ(options.Mode, 1);
    for (UINT id : {32968u, 32969u, 32970u, 32971u, 32972u})
        EXPECT_TRUE(Update(id).IsEnabled()) << id;
    // Other ids change nothing.
    EXPECT_EQ(view.OnBackgroundCommand(12345), 1);
    EXPECT_EQ(view.GetTransparencyKind(), 1);

    // The colour dialog: Cancel changes nothing, OK stores the colour.
    CEditableZoomView::SetColorChooser([](CWnd*, COLORREF&) { return false; });
    Run(32972);
    EXPECT_EQ(view.GetTransparencyKind(), 1);
    EXPECT_EQ(view.GetTransparencyColor(), RGB(0x11, 0x22, 0x33));
    // The chooser receives the colour by reference, both as its starting value and as its result,
    // and the returned bool stands for OK or Cancel.
    CEditableZoomView::SetColorChooser([](CWnd*, COLORREF& c) {
        EXPECT_EQ(c, RGB(0x11, 0x22, 0x33)); // starts from the current colour
        c = RGB(1, 2, 3);
        return true;
    });
    Run(32972);
    // The chooser is set on the class and would outlive this test, so it is removed as soon as the
    // command has run.
    CEditableZoomView::SetColorChooser(nullptr);
    // Accepting a colour also switches the display from grids to the colour; the kind was still 1
    // after the cancelled dialog.
    EXPECT_EQ(view.GetTransparencyKind(), 0);
    EXPECT_EQ(view.GetTransparencyColor(), RGB(1, 2, 3));
    EXPECT_EQ(options.Background, 0x030201);
    EXPECT_EQ(options.Mode, 0);

    // Below 32 bits the grids are off and the colour is always shown.
    Run(32969);
    // The grid chosen on the 32-bit image stays checked at 8 bits though its button is disabled.
    // The colour button is checked at the same time, so the two checks do not exclude each other
    // here.
    Attach(8, 8, 8);
    EXPECT_FALSE(Update(32969).IsEnabled());
    EXPECT_EQ(Update(32969).GetCheck(), 1);
    EXPECT_EQ(Update(32971).GetCheck(), 1);
    EXPECT_TRUE(Update(32971).IsEnabled());
    EXPECT_TRUE(Update(32972).IsEnabled());
    EXPECT_EQ(view.GetTransparencyStyle(), 0);
}

TEST_F(EditableViewCommands, ImageCommandUpdateRulesByDepthAndOutline)
{
    const UINT deepOnly[] = {40517, 40518, 40519, 40522, 40523, 40524, 40525};
    const UINT always[] = {40501, 40502, 40503, 40504, 40505, 40506, 40507, 40508, 40509, 40510,
                           40511, 40520, 40521, 40526, 40527, 40528, 40529, 40530, 40531, 40532};
    struct Case
    {
        int depth;
        // The situation to set up: what the view says about its outline, and whether part of the
        // image is selected.
        bool supports, has, canEdit, selection;
        // The expected states follow from the inputs. Rasterize needs supports, has and canEdit
        // together; clear needs the same and no selection; Trace Bitmap needs supports and
        // canEdit; Trace Pixels needs these and depth 1. The row with a selection at 32 bits thus
        // allows rasterize and Trace Bitmap but not clear.
        bool rasterize, clear, traceBitmap, tracePixels;
    };
    // Trace Bitmap wants an editable outline at any depth, Trace Pixels a 1-bit image too.
    const Case cases[] = {
        {32, false, false, true, false, false, false, false, false},
        {32, true, false, true, false, false, false, true, false},
        {32, true, true, true, false, true, true, true, false},
        {32, true, true, true, true, true, false, true, false},
        {32, true, true, false, false, false, false, false, false},
        {1, true, true, true, false, true, true, true, true},
        {1, true, false, true, false, false, false, true, true},
        {1, false, true, true, false, false, false, false, false},
        {8, true, true, true, false, true, true, true, false},
    };
    // The parameter dialogs the commands ask for are there.
    std::vector<std::string> installed;
    for (UINT id : always)
        if (const char* dialog = ImageActionDialogName(id); dialog && !HasActionDialog(dialog)) {
            RegisterActionDialog(dialog, [](const SActionDialogRequest&) { return IDCANCEL; });
            installed.push_back(dialog);
        }
    for (UINT id : {40513u, 40517u, 40518u, 40519u, 40522u, 40523u, 40524u, 40525u})
        if (const char* dialog = ImageActionDialogName(id); dialog && !HasActionDialog(dialog)) {
            RegisterActionDialog(dialog, [](const SActionDialogRequest&) { return IDCANCEL; });
            installed.push_back(dialog);
        }
    // Removes the dialogs in its destructor, so they go away however the test is left. It holds a
    // reference to the list, which is declared earlier and therefore outlives it.
    struct Unregister
    {
        std::vector<std::string>& names;
        ~Unregister()
        {
            for (const std::string& n : names)
                UnregisterActionDialog(n);
        }
    } unregister{installed};
    for (const Case& c : cases) {
        // A new image also has to arrive without a selection: the fourth case selects a rectangle,
        // and the sixth expects clear to be enabled again.
        Attach(8, 8, c.depth);
        view.supportsOutline = c.supports;
        view.hasOutline = c.has;
        view.canEditOutline = c.canEdit;
        if (c.selection)
            view.SelectRect(PixRect{1, 1, 4, 4}, kCombineReplace);
        // The limit is one bit, not 32: the 8-bit case expects these commands to be enabled too.
        for (UINT id : deepOnly)
            EXPECT_EQ(Update(id).IsEnabled(), c.depth > 1) << id << " depth " << c.depth;
        for (UINT id : always)
            EXPECT_TRUE(Update(id).IsEnabled()) << id;
        EXPECT_EQ(Update(40512).IsEnabled(), c.rasterize);
        EXPECT_EQ(Update(40513).IsEnabled(), c.rasterize);
        EXPECT_EQ(Update(40516).IsEnabled(), c.clear);
        EXPECT_EQ(Update(40514).IsEnabled(), c.traceBitmap);
        EXPECT_EQ(Update(40515).IsEnabled(), c.tracePixels);
    }
}

// Without an image, or without the parameter dialog a command asks for, the
// command is grey: it would do nothing.
TEST_F(EditableViewCommands, ImageCommandsAreGreyWithoutImageOrDialog)
{
    const struct
    {
        UINT id;
        const char* dialog;
    } cases[] = {{40503, "CScaleDialog"},       {40531, "CFilterDialog"},      {40509, "CMakeBoldDialog"},
                 {40522, "CRemoveBackgroundDialog"}, {40501, nullptr},      {40520, nullptr}};
    // Asked before an image is attached. 40501 needs no dialog, so the missing image alone makes
    // it grey.
    EXPECT_FALSE(Update(40501).IsEnabled());
    Attach(8, 8, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The name is null for a command without a dialog. Both sides turn null into an empty
        // string first, because a std::string must not be built from a null pointer.
        EXPECT_EQ(ImageActionDialogName(c.id) ? std::string(ImageActionDialogName(c.id)) : std::string(),
                  c.dialog ? std::string(c.dialog) : std::string());
        if (!c.dialog) {
            EXPECT_TRUE(Update(c.id).IsEnabled());
            continue;
        }
        const bool had = HasActionDialog(c.dialog);
        UnregisterActionDialog(c.dialog);
        EXPECT_FALSE(Update(c.id).IsEnabled());
        // The dialog answers Cancel and is not opened here; the update rule looks only at whether
        // one is registered under the name.
        RegisterActionDialog(c.dialog, [](const SActionDialogRequest&) { return IDCANCEL; });
        EXPECT_TRUE(Update(c.id).IsEnabled());
        if (!had)
            UnregisterActionDialog(c.dialog);
    }
}

// Trace Pixels gives the view an outline along the pixel edges of its 1-bit
// image: a 2 x 3 block of ink traces to one rectangle of 4 corners.
TEST_F(EditableViewCommands, TracePixelsOutlinesThePixelEdges)
{
    view.SetImage(NewImage(8, 8, 1), 0, 0, 1, 1);
    view.supportsOutline = true;
    view.hasOutline = false;
    // Set bits are ink; rows from the top, the leftmost pixel in the high bit.
    CPixMap& image = *view.GetImage();
    uint8_t* data = image.Data();
    const int32_t rowBytes = image.RowBytes();
    // Clears whole rows, padding included, because NewImage left a checkerboard that would trace
    // to many contours.
    std::fill(data, data + rowBytes * 8, uint8_t(0));
    // Rows 2, 3 and 4 get the byte 0x18, binary 00011000. Counted from the high bit, bits 3 and 4
    // are set, which makes the block 2 pixels wide and 3 high.
    for (int y = 2; y < 5; ++y)
        data[y * rowBytes] = 0x18; // pixels 3 and 4
    ASSERT_TRUE(Update(40515).IsEnabled());
    EXPECT_TRUE(Run(40515));
    ASSERT_TRUE(view.given);
    int32_t contours = 0, points = 0;
    ASSERT_TRUE(view.given->CountContours(contours, points));
    EXPECT_EQ(contours, 1);
    PixRect bounds;
    ASSERT_TRUE(view.given->GetBounds(bounds));
    // One em is one pixel here: the rectangle spans 2 x 3 units.
    EXPECT_EQ(bounds.right - bounds.left, 2);
    EXPECT_EQ(bounds.bottom - bounds.top, 3);
    // The set drops repeated points, so a contour that lists its start again at the end still
    // counts four. An extra point along an edge would make it five.
    std::set<std::pair<int32_t, int32_t>> corners;
    for (const SOutlinePoint& p : view.given->Points())
        corners.insert({p.x, p.y});
    EXPECT_EQ(corners.size(), 4u);
}

// Trace Bitmap gives the view smooth outlines of its image at any depth: a
// dark 6 x 4 block on a light 32-bit picture traces to one contour around
// the block's pixel edges (one unit per pixel here, y down as the view's).
TEST_F(EditableViewCommands, TraceBitmapOutlinesTheImageSmoothly)
{
    view.SetImage(NewImage(12, 10, 32), 0, 0, 1, 1);
    view.supportsOutline = true;
    view.hasOutline = false;
    CPixMap& image = *view.GetImage();
    // Paints over the gradient of NewImage so that the picture has just two greys, far apart, and
    // the block is the one dark shape.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            image.SetPixel(x, y, x >= 3 && x < 9 && y >= 2 && y < 6 ? 0xFF101010u : 0xFFF0F0F0u);
    ASSERT_TRUE(Update(40514).IsEnabled());
    EXPECT_TRUE(Run(40514));
    ASSERT_TRUE(view.given);
    int32_t contours = 0, points = 0;
    ASSERT_TRUE(view.given->CountContours(contours, points));
    EXPECT_EQ(contours, 1);
    PixRect bounds;
    ASSERT_TRUE(view.given->GetBounds(bounds));
    // Right and bottom lie just past the last dark pixel, as in the loop's conditions: columns 3
    // to 8 and rows 2 to 5 give the edges 9 and 6.
    EXPECT_EQ(bounds, (PixRect{3, 2, 9, 6}));
    EXPECT_EQ(UndoCount(), 1);
}

TEST_F(EditableViewCommands, ImageActionCommandsRunOnTheSelectionOrTheWholeImage)
{
    // OnImageCommand returns false for ids it does not deal with itself, even for 40514 and 40520,
    // which the update tests find enabled: their commands are handled elsewhere in the view.
    EXPECT_FALSE(view.OnImageCommand(40514));
    EXPECT_FALSE(view.OnImageCommand(40520));
    EXPECT_FALSE(view.OnImageCommand(3305));
    EXPECT_TRUE(view.OnImageCommand(40501)); // no image: handled, nothing done

    Attach(8, 6, 32);
    const std::vector<uint32_t> before = Pixels(*view.GetImage());
    EXPECT_TRUE(Run(40501)); // flip horizontal
    const CPixMap& image = *view.GetImage();
    // Column x must now hold the old pixel of column 7 - x in the same row, so column 0 has what
    // was in column 7. The gradient makes a wrong column visible.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(image.GetPixel(x, y), before[size_t(y * 8 + (7 - x))]) << x << "," << y;
    EXPECT_EQ(UndoCount(), 1);
    Run(kEditCmdUndo);
    EXPECT_EQ(Pixels(*view.GetImage()), before);

    // With a selection only the selected pixels flip, inside the selection.
    view.SelectRect(PixRect{2, 1, 5, 3}, kCombineReplace);
    Run(40502); // flip vertical
    // The selection is ended before the pixels are compared. In the fill test this same call adds
    // a record of its own, the deselection.
    view.SaveSelectionUndo();
    const CPixMap& after = *view.GetImage();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            // The selection covers rows 1 and 2, so 1 + 2 - y swaps them: row 1 takes its pixels
            // from row 2 and the reverse. Outside the selection a pixel must still equal its own
            // old value.
            const int sy = inside ? 1 + 2 - y : y;
            ASSERT_EQ(after.GetPixel(x, y), before[size_t(sy * 8 + x)]) << x << "," << y;
        }
}

TEST_F(EditableViewCommands, InvertWithUndo)
{
    // A width of 7 does not fill a byte at one bit per pixel, so the comparison also covers rows
    // that end in the middle of a byte.
    Attach(7, 5, 1);
    const std::vector<uint32_t> before = Pixels(*view.GetImage());
    EXPECT_TRUE(Update(kEditCmdInvert).IsEnabled());
    Run(kEditCmdInvert);
    const std::vector<uint32_t> inverted = Pixels(*view.GetImage());
    ASSERT_EQ(inverted.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(inverted[i], before[i] ? 0u : 1u) << i;
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_TRUE(view.IsImageDirty());
    Run(kEditCmdUndo);
    EXPECT_EQ(Pixels(*view.GetImage()), before);
    // Redo must give exactly the inverted pixels again, so the record has to work in both
    // directions.
    Run(kEditCmdRedo);
    EXPECT_EQ(Pixels(*view.GetImage()), inverted);
}

TEST_F(EditableViewCommands, FillSelectionPaintsUnderTheMaskWithUndo)
{
    Attach(8, 8, 32);
    const std::vector<uint32_t> before = Pixels(*view.GetImage());
    // Without a selection: disabled and nothing happens.
    EXPECT_FALSE(Update(kEditCmdFillSelection).IsEnabled());
    // Run sends the command without asking for its update state first, so the handler itself must
    // cope with a missing selection. It does so without adding a record.
    Run(kEditCmdFillSelection);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(Pixels(*view.GetImage()), before);

    view.SetCurrentColor(0xFF10E020, true);
    view.SelectRect(PixRect{2, 3, 6, 5}, kCombineReplace);
    // Counted after the selection is made, so the test does not depend on whether selecting adds
    // records; only the one from the fill is measured.
    const int records = UndoCount();
    EXPECT_TRUE(Update(kEditCmdFillSelection).IsEnabled());
    Run(kEditCmdFillSelection);
    EXPECT_EQ(UndoCount(), records + 1);
    view.SaveSelectionUndo();
    const CPixMap& image = *view.GetImage();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
            ASSERT_EQ(image.GetPixel(x, y), inside ? 0xFF10E020u : before[size_t(y * 8 + x)]) << x << "," << y;
        }
    // Two steps are needed because SaveSelectionUndo above put the deselection on top of the fill,
    // and records are undone from the newest back.
    Run(kEditCmdUndo); // the deselection
    Run(kEditCmdUndo); // the fill
    // Undoing the deselection brings the selection back, so it is ended once more before the image
    // is compared with the snapshot.
    view.SaveSelectionUndo();
    EXPECT_EQ(Pixels(*view.GetImage()), before);
}

TEST_F(EditableViewCommands, SelectionCommandsAndTheirUpdateRules)
{
    // Select All is always enabled; the selection commands need a selection.
    EXPECT_TRUE(Update(kEditCmdSelectAll).IsEnabled());
    EXPECT_TRUE(Update(kEditCmdErase).IsEnabled());
    EXPECT_FALSE(Update(kEditCmdCopy).IsEnabled());
    Attach(6, 6, 32);
    // Copy and Cut need just an image; with no selection yet they are enabled, while Deselect
    // right below is not.
    EXPECT_TRUE(Update(kEditCmdCopy).IsEnabled());
    EXPECT_TRUE(Update(kEditCmdCut).IsEnabled());
    EXPECT_FALSE(Update(kEditCmdDeselect).IsEnabled());
    Run(kEditCmdSelectAll);
    // The bounds cover the whole 6 x 6 image, with right and bottom one past the last pixel.
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{0, 0, 6, 6}));
    EXPECT_TRUE(Update(kEditCmdDeselect).IsEnabled());
    EXPECT_TRUE(Update(kEditCmdSelectInverse).IsEnabled());
    Run(kEditCmdDeselect);
    EXPECT_FALSE(view.HasSelection());
    EXPECT_FALSE(Update(kEditCmdSelectInverse).IsEnabled());
}

TEST_F(EditableViewCommands, MeterPanesNeedAPointUnderThePointer)
{
    CCmdUI x = Update(kEditPaneMeterX);
    EXPECT_FALSE(x.IsEnabled());
    Attach(8, 8, 32);
    // NO_POINT stands for a pointer that is not over the image: the pane stays disabled even
    // though an image is attached.
    view.SetMeterPointer(NO_POINT);
    EXPECT_FALSE(Update(kEditPaneMeterY).IsEnabled());
    // The meter takes a point in view coordinates. Converting image pixel (3, 5) first makes the
    // test independent of zoom and scrolling, and the panes must convert it back to 3 and 5.
    view.SetMeterPointer(view.ImageToViewSize(PixPoint{3, 5}));
    const CCmdUI px = Update(kEditPaneMeterX), py = Update(kEditPaneMeterY);
    EXPECT_TRUE(px.IsEnabled());
    EXPECT_EQ(px.GetText(), "X: 3");
    EXPECT_TRUE(py.IsEnabled());
    EXPECT_EQ(py.GetText(), "Y: 5");
}

TEST_F(EditableViewCommands, TabletCommandEditsThePenPressureOptions)
{
    options.Transparency = 1;
    options.Hardness = 1;
    options.Diameter = 0;
    // The cancelled run comes first and must leave the options at 1, 1, 0, so the second run finds
    // the same starting boxes. With OK, opacity is cleared and size is set while hardness keeps
    // its value, giving 0, 1, 1.
    struct TabletRun
    {
        bool ok;
        int32_t transparency, hardness, diameter;
    } const runs[] = {{false, 1, 1, 0}, {true, 0, 1, 1}};
    for (const TabletRun& run : runs) {
        bool shown = false;
        // The hook takes the place of the user: it checks the boxes, changes two of them and
        // closes the dialog. It captures locals of this loop by reference, so it must be removed
        // before they go out of scope.
        CDialog::SetModalHook([&](CDialog& d) {
            shown = true;
            auto* dialog = dynamic_cast<CWacomSetupDialog*>(&d);
            ASSERT_NE(dialog, nullptr);
            // The boxes start from the options.
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_TABLET_OPACITY), 1);
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_TABLET_HARDNESS), 1);
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_TABLET_SIZE), 0);
            d.CheckDlgButton(IDC_TABLET_OPACITY, 0);
            d.CheckDlgButton(IDC_TABLET_SIZE, 1);
            if (run.ok)
                d.OnOK();
            else
                d.OnCancel();
        });
        EXPECT_TRUE(view.OnCmdMsg(kEditCmdTablet, CN_COMMAND, nullptr));
        CDialog::SetModalHook(nullptr);
        // The checks on the boxes are inside the hook and would be skipped silently if the dialog
        // did not open; this flag catches that.
        EXPECT_TRUE(shown);
        EXPECT_EQ(options.Transparency, run.transparency) << run.ok;
        EXPECT_EQ(options.Hardness, run.hardness) << run.ok;
        EXPECT_EQ(options.Diameter, run.diameter) << run.ok;
    }
}

namespace {
// Records the messages shown; answers OK.
class MessageTap : public IAppServices
{
public:
    MessageTap() : m_previous(SetAppServices(this)) {}
    ~MessageTap() override { SetAppServices(m_previous); }
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        messages.push_back(text);
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    std::vector<std::string> messages;

private:
    IAppServices* m_previous;
};

// An undo step that runs out of memory. It throws instead of returning false, so the view has to
// catch the exception and turn it into a message.
class ThrowingUndo : public TOperation<CEditableZoomView>
{
public:
    explicit ThrowingUndo(CEditableZoomView* view) : TOperation<CEditableZoomView>(view) {}
    bool Undo() override { throw std::bad_alloc(); }
};
} // namespace

TEST_F(EditableViewCommands, AnUndoThatFailsSaysSoOnceAndKeepsTheListWhereItWas)
{
    Attach();
    MessageTap tap;
    EXPECT_TRUE(Run(kEditCmdDrawTransparent));
    // Placed on top of the draw mode record, so the failing step is the next one to be undone and
    // the record below shows whether the undo went on past it.
    view.AddUndoOperation(new ThrowingUndo(&view));
    // Cleared so that the later check tells whether the failed undo marked the image; a successful
    // undo sets this flag.
    view.SetImageDirty(0);
    const int32_t position = view.GetUndoList()->GetPosition();
    Run(kEditCmdUndo);
    ASSERT_EQ(tap.messages.size(), 1u);
    EXPECT_NE(tap.messages[0].find("could not be undone"), std::string::npos) << tap.messages[0];
    EXPECT_NE(tap.messages[0].find("not enough memory"), std::string::npos) << tap.messages[0];
    EXPECT_EQ(view.GetUndoList()->GetPosition(), position);
    EXPECT_FALSE(view.IsImageDirty());
    // The step below was not reached: the draw mode is still the one set.
    EXPECT_EQ(view.GetDrawMode(), 1);
    // As the position did not move, the failed step is still the next to undo and the command
    // stays available for another try.
    EXPECT_TRUE(Update(kEditCmdUndo).IsEnabled());
}
