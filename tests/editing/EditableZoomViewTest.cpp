// The editable zoom view: attaching images and glyph bitmaps, its own undo
// list bounded by the views' shared depth, committing changes once the
// button is up, what it does with the messages it listens to, release and
// re-attachment, keys, the state stream and the colour meter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <memory>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "core/CCmdUI.h"
#include "core/Errors.h"
#include "core/LBroadcaster.h"
#include "core/LHandleStream.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"
#include "pixmap/ColorTableMaking.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// An operation that counts what happens to it.
struct OpLog
{
    // The counters are written from the operation's destructor, so a log has to outlive every
    // operation that refers to it. Where a test declares the log after the view, the log goes
    // first at the end of the body; the closing OnDestroyView() has emptied the undo list by then.
    int undos = 0, redos = 0, deleted = 0;
};

// Records through a shared log instead of its own members, because the undo list owns the
// operation and may delete it at any addition. The test can then still read the counts when the
// object itself is gone.
class CountingOp : public TOperation<CEditableZoomView>
{
public:
    CountingOp(CEditableZoomView* view, OpLog& log, bool undoWorks = true)
        : TOperation(view), m_log(log), m_undoWorks(undoWorks)
    {
    }
    // The count of destructor calls is how the tests see that the list freed an operation, whether
    // by clearing, by trimming to the depth or by refusing it after tear-down.
    ~CountingOp() override { ++m_log.deleted; }
    bool Undo() override
    {
        // Counted before the result is returned, so an undo that reports failure still shows up as
        // attempted.
        ++m_log.undos;
        return m_undoWorks;
    }
    bool Redo() override
    {
        ++m_log.redos;
        return true;
    }

private:
    // A reference to the test's own counters; several operations may share one log, and their
    // counts then add up.
    OpLog& m_log;
    bool m_undoWorks;
};

// A view that records its hooks and links to a colour well broadcaster and
// a lock button of the test's own.
class TestEditView : public CEditableZoomView
{
public:
    void FillNewImage(const PixRect&) override {}
    // Only counts, so the number tells how often the view decided to commit, apart from what a
    // commit would do with the pixels.
    void CommitImage() override { ++commits; }
    void ResetSelection() override { ++selectionResets; }
    // Answers from a flag, so a test can switch a selection on or off without building one.
    int SelectionHasPixels() override { return hasSelection ? 1 : 0; }
    PixRect GetSelectionBounds() override { return selectionBounds; }
    // One marker byte stands in the stream for the floating layer's record. ReadSelectionState()
    // has to take exactly that one byte again, or whatever is read after it would be shifted.
    void WriteSelectionState(LStream& stream) override
    {
        const uint8_t marker = 0x5A;
        stream.WriteBlock(&marker, 1);
    }
    void ReadSelectionState(LStream& stream) override
    {
        // Starts at 0, which differs from the 0x5A written, so a read that delivers nothing cannot
        // pass for a good one.
        uint8_t marker = 0;
        stream.ReadBlock(&marker, 1);
        selectionReads.push_back(marker);
    }
    // Notes the request and then lets the base class carry it out, so the view ends up with a tool
    // selected as usual.
    void SelectTool(int32_t id) override
    {
        selectedTools.push_back(id);
        CEditableZoomView::SelectTool(id);
    }
    void ReleaseTool() override
    {
        ++toolReleases;
        CEditableZoomView::ReleaseTool();
    }
    int ToolWantsSelectionUndo() override { return wantsSelectionUndo ? 1 : 0; }
    // Goes into the same list as the presses, releases and double clicks, so a test can check that
    // the selection is saved before the tool sees the press.
    void SaveSelectionUndo() override { calls.push_back("saveSelection"); }
    // Stores the point exactly as the tool receives it, which shows the conversion from view to
    // image pixels. With changeOnDown the press also marks the image changed, as a painting tool
    // would, so a change arises while the button is still down.
    void ToolButtonDown(const PixPoint& p, uint16_t) override
    {
        calls.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y));
        if (changeOnDown)
            SetImageDirty(1);
    }
    void ToolButtonUp(const PixPoint& p, uint16_t) override
    {
        calls.push_back("up " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void ToolDoubleClick(const PixPoint& p, uint16_t) override
    {
        calls.push_back("dbl " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    // Takes just the one key set in toolHandlesKey. At its start value of 0 none of the keys sent
    // by these tests matches, so they all go on to the view's own handling.
    int ToolKeyDown(UINT key, UINT, uint16_t) override
    {
        toolKeys.push_back(key);
        return key == toolHandlesKey ? 1 : 0;
    }
    // Reached only when the tool has declined the key and the keyboard lock has not stopped it;
    // comparing this list with toolKeys shows where a key ended.
    int OnViewKey(UINT key, UINT repeat, UINT flags) override
    {
        viewKeys.push_back(key);
        return CEditableZoomView::OnViewKey(key, repeat, flags);
    }
    // Called when the view passes a colour to its tool, so the list length counts how many colour
    // changes got through. The optional echo sends the well's message again from inside that
    // handling.
    void ToolColorChanged(uint32_t color) override
    {
        toolColors.push_back(color);
        // An echo from the well while the view handles a message is not heard.
        if (echo && echoWell)
            echoWell->SendToListeners(kMsgColorWellChanged, nullptr);
    }
    // Null stands for a view without a colour well. The tests set the pointer before InitView(),
    // after which the view is listening to the broadcaster.
    LBroadcaster* ColorWellBroadcaster(CColorWnd*) override { return well; }
    uint32_t ColorWellColor() override { return wellColor; }
    void ColorWellSetImage(CPixMap* image) override { wellImages.push_back(image); }
    void ColorWellSetColor(uint32_t color) override { wellColors.push_back(color); }
    // Null until a test supplies a button, and without one the view treats its keys as locked.
    // Tests that need unlocked keys set the button and call InitView() afterwards.
    CWnd* GetKeyLockButton() override { return lockButton; }
    void SetKeyLockButtonImage(int bitmapId) override { lockImages.push_back(bitmapId); }
    int OnBackgroundCommand(UINT id) override
    {
        backgroundCommands.push_back(id);
        return 1;
    }
    // Keeps the deferred flag as a word after the text, so one string comparison checks both what
    // was rendered and which way.
    void RenderText(const std::string& text, bool deferred) override
    {
        rendered.push_back(text + (deferred ? " later" : " now"));
    }

    int commits = 0, selectionResets = 0, toolReleases = 0;
    // Switches read by the hooks above. They may be changed at any point in a test and take effect
    // at the next call of the hook.
    bool hasSelection = false, wantsSelectionUndo = false, changeOnDown = false, echo = false;
    PixRect selectionBounds{};
    UINT toolHandlesKey = 0;
    uint32_t wellColor = kOpaqueBlack;
    // Neither broadcaster is owned here. The one behind well must stay alive while the view is
    // linked to it, or announce its end by being destroyed, as one test does on purpose.
    LBroadcaster* well = nullptr;
    LBroadcaster* echoWell = nullptr;
    CWnd* lockButton = nullptr;
    std::vector<int32_t> selectedTools;
    // One ordered record of the mouse and selection hooks; kept together because the order between
    // them is part of what is checked.
    std::vector<std::string> calls;
    std::vector<UINT> toolKeys, viewKeys, backgroundCommands;
    std::vector<uint32_t> toolColors, wellColors;
    // Addresses for comparison only. The view may already have replaced and freed an image listed
    // here, so the entries must not be dereferenced.
    std::vector<CPixMap*> wellImages;
    std::vector<int> lockImages;
    std::vector<uint8_t> selectionReads;
    std::vector<std::string> rendered;
};

// Returns an image the caller has to place. SetImage() with a last argument of 1 hands it to the
// view, with 0 it stays the caller's; tests that never attach it hold it in a unique_ptr.
CPixMap* NewImage(int w, int h, int depth, PixColorTable* table = nullptr)
{
    return new CPixMap(PixRect{0, 0, w, h}, depth, table, 0, nullptr, false);
}

// Program-wide state back to its start values around every test.
class EditableZoomView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object comes first, since Qt widgets cannot exist without one and the
        // windows below need it.
        TestApp();
        InstallDrawResources(nullptr);
        CEditableZoomView::ResetProgramState();
        // Saved before the next line overwrites it. The depth is shared by the whole program, so
        // without the copy a test that lowers it would change the ones run after it.
        m_savedLevels = *UndoLimits::ViewLevels();
        *UndoLimits::ViewLevels() = UndoLimits::kInitialViewLevels;
        // The host is a real, shown top-level window, because the idle-time test looks up which
        // window lies under a screen position.
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        *UndoLimits::ViewLevels() = m_savedLevels;
        CEditableZoomView::ResetProgramState();
    }
    // Makes the view a 100 by 100 child at (10, 10) of the host. The host is a fixture member and
    // the views are locals of the test bodies, so the children go before their parent.
    void Create(TestEditView& view)
    {
        view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &host, 3);
        // Sent by hand so that the view has handled its size before the test goes on, without
        // waiting for the event loop.
        view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
    }

    // SAppOptions::Current() points to this object during a test, so changing a field here changes
    // the settings the view reads.
    SAppOptions options;
    CWnd host;

private:
    int32_t m_savedLevels = 0;
};

} // namespace

// Puts two operations in the list first, so that emptying it is visible in the count, the change
// counter and the number of deletions. The same list is then used to show that ReplaceImage()
// leaves undo and selection alone, while CreateImage() clears the list as SetImage() does.
TEST_F(EditableZoomView, AttachingAnImageResetsUndoAndSelectionReplacingKeepsThem)
{
    LBroadcaster well;
    TestEditView view;
    view.well = &well;
    Create(view);
    view.InitView();
    OpLog log;
    view.AddUndoOperation(new CountingOp(&view, log));
    view.AddUndoOperation(new CountingOp(&view, log));

    CPixMap* image = NewImage(8, 8, 32);
    // Earlier set-up may have reset the selection already, so only a rise above this number
    // counts, not an exact total.
    const int resets = view.selectionResets;
    view.SetImage(image, 0, 0, 1, 1);
    EXPECT_EQ(view.GetUndoList()->GetCount(), 0);
    EXPECT_EQ(view.GetUndoList()->GetChangeCounter(), 0);
    EXPECT_EQ(log.deleted, 2);
    EXPECT_GT(view.selectionResets, resets);
    EXPECT_EQ(view.GetImageDepth(), 32);
    // No tool yet: the last selected one (the select tool at start) is chosen.
    ASSERT_FALSE(view.selectedTools.empty());
    EXPECT_EQ(view.selectedTools.back(), kSelectToolId);
    ASSERT_FALSE(view.wellImages.empty());
    EXPECT_EQ(view.wellImages.back(), image);
    // The colour is forced onto the tool and the well even when unchanged.
    ASSERT_FALSE(view.toolColors.empty());
    EXPECT_EQ(view.toolColors.back(), uint32_t(kOpaqueBlack));
    EXPECT_FALSE(view.IsImageDirty());

    // Replacing keeps the list and the selection, and marks the image changed.
    view.AddUndoOperation(new CountingOp(&view, log));
    // Taken after the attachment, since the check for ReplaceImage() is that not one more reset
    // happens.
    const int resetsBefore = view.selectionResets;
    CPixMap* replacement = NewImage(8, 8, 32);
    view.ReplaceImage(replacement);
    EXPECT_EQ(view.GetImage(), replacement);
    EXPECT_EQ(view.GetUndoList()->GetCount(), 1);
    EXPECT_EQ(view.selectionResets, resetsBefore);
    EXPECT_TRUE(view.IsImageDirty());
    EXPECT_EQ(view.wellImages.back(), replacement);

    // A created image clears the list again.
    view.CreateImage(5, 7, 0, 0, 8, nullptr, 1);
    EXPECT_EQ(view.GetUndoList()->GetCount(), 0);
    EXPECT_EQ(view.GetImageDepth(), 8);
    EXPECT_EQ(view.GetImage()->Width(), 5);
    view.OnDestroyView();
}

// The current colour is kept per pixel kind, program-wide, not per view or image. The test
// alternates between a 1-bit and a 32-bit image to show that each change of image brings back the
// colour of its kind.
TEST_F(EditableZoomView, GlyphBitmapColoursSnapToItsTwoValuesAndEachKindKeepsItsColour)
{
    TestEditView view;
    Create(view);
    view.SetImage(NewImage(6, 10, 1), 0, 0, 1, 1);
    EXPECT_EQ(view.GetImageDepth(), 1);
    // A 1-bit bitmap knows opaque black and transparent white only.
    view.SetCurrentColor(0xFF123456u, true);
    // 0xFF123456 is neither of the two values; its opaque alpha leads to opaque black. The next
    // colour, 0x00FFFFFF, has alpha 0 and stays transparent white.
    EXPECT_EQ(view.GetCurrentColor(), uint32_t(kOpaqueBlack));
    view.SetCurrentColor(0x00FFFFFFu, false);
    const uint32_t white = view.GetCurrentColor();
    EXPECT_EQ(white & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(white >> 24, 0u);
    EXPECT_EQ(CEditableZoomView::GetKindColor(0), white);

    // A 32-bit image has its own colour, still black.
    view.SetImage(NewImage(4, 4, 32), 0, 0, 1, 1);
    EXPECT_EQ(view.GetCurrentColor(), uint32_t(kOpaqueBlack));
    view.SetCurrentColor(0x80102030u, false);
    // Kind 5 is the one for 32-bit images and kind 0 the one for 1-bit bitmaps, so setting the
    // first must leave the second as it was.
    EXPECT_EQ(CEditableZoomView::GetKindColor(5), 0x80102030u);
    EXPECT_EQ(CEditableZoomView::GetKindColor(0), white);
    // Back on a glyph bitmap its colour is the one left there.
    view.SetImage(NewImage(6, 10, 1), 0, 0, 1, 1);
    EXPECT_EQ(view.GetCurrentColor(), white);
    view.OnDestroyView();
}

TEST_F(EditableZoomView, PixelKindsOfEveryDepth)
{
    struct Case
    {
        int depth;
        int kind;
    };
    // Pairs of depth and kind for images without a colour table; the kind rises by one with each
    // doubling of the depth.
    const Case cases[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}};
    for (const Case& c : cases) {
        std::unique_ptr<CPixMap> image(NewImage(2, 2, c.depth));
        // An image of 2 to 8 bits that has a colour table gets a kind 5 higher, so 2 bits gives 1
        // + 5 = 6 and 8 bits gives 3 + 5 = 8. The image is asked for its table because it may have
        // one although none was passed in.
        const int expected = c.kind + (image->ColorTable() && c.depth >= 2 && c.depth <= 8 ? 5 : 0);
        EXPECT_EQ(CEditableZoomView::PixelKindOf(image.get()), expected) << c.depth;
    }
    EXPECT_EQ(CEditableZoomView::PixelKindOf(nullptr), 0);
    const uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF000000u};
    // Four colours are just what 2 bits can index, so this table suits the 2-bit image made below.
    PixColorTable* table = FindOrMakeColorTable(colours, 4, 2);
    ASSERT_NE(table, nullptr);
    std::unique_ptr<CPixMap> indexed(NewImage(2, 2, 2, table));
    EXPECT_EQ(CEditableZoomView::PixelKindOf(indexed.get()), 6);
    // Out-of-range kinds are refused.
    CEditableZoomView::SetKindColor(kPixelKindCount, 0x12345678u);
    // Kinds run from 0 to kPixelKindCount - 1. The count itself is already out of range: the store
    // is dropped and reading it gives opaque black.
    EXPECT_EQ(CEditableZoomView::GetKindColor(kPixelKindCount), uint32_t(kOpaqueBlack));
}

// With a depth of 3, five additions leave the newest three; the first two are deleted, while the
// change counter goes on to 5 because trimming does not take changes back.
TEST_F(EditableZoomView, UndoListFollowsTheSharedViewDepth)
{
    *UndoLimits::ViewLevels() = 3;
    TestEditView view;
    // The list holds a pointer to the shared number, not a copy, which is why a later change of
    // the depth reaches lists that already exist.
    EXPECT_EQ(view.GetUndoList()->GetLimitPointer(), UndoLimits::ViewLevels());
    OpLog log;
    for (int i = 0; i < 5; ++i)
        view.AddUndoOperation(new CountingOp(&view, log));
    EXPECT_EQ(view.GetUndoList()->GetCount(), 3);
    EXPECT_EQ(view.GetUndoList()->GetPosition(), 3);
    EXPECT_EQ(view.GetUndoList()->GetChangeCounter(), 5);
    EXPECT_EQ(log.deleted, 2);

    // A lower depth applies at the next addition only.
    *UndoLimits::ViewLevels() = 2;
    EXPECT_EQ(view.GetUndoList()->GetCount(), 3);
    view.AddUndoOperation(new CountingOp(&view, log));
    // The fourth operation is added to a list of three and the depth of 2 is applied then, so two
    // are trimmed and two remain.
    EXPECT_EQ(view.GetUndoList()->GetCount(), 2);

    // A second view shares the depth.
    *UndoLimits::ViewLevels() = 1;
    TestEditView other;
    other.AddUndoOperation(new CountingOp(&other, log));
    other.AddUndoOperation(new CountingOp(&other, log));
    EXPECT_EQ(other.GetUndoList()->GetCount(), 1);

    // Dropping the last operation with undo; a failing undo changes nothing.
    EXPECT_TRUE(view.DropLastUndo(true));
    // With true the newest operation is undone before it is removed, which takes the list from two
    // to one. With false, as used further down, no undo is asked for.
    EXPECT_EQ(log.undos, 1);
    EXPECT_EQ(view.GetUndoList()->GetCount(), 1);
    OpLog stuck;
    *UndoLimits::ViewLevels() = 10;
    // The depth was raised to 10 first, so this addition trims nothing and any change in the count
    // has to come from DropLastUndo().
    view.AddUndoOperation(new CountingOp(&view, stuck, false));
    const int32_t count = view.GetUndoList()->GetCount();
    EXPECT_FALSE(view.DropLastUndo(true));
    EXPECT_EQ(view.GetUndoList()->GetCount(), count);

    // After tear-down there is no list: nothing to drop, and a late operation is freed.
    view.OnDestroyView();
    EXPECT_EQ(view.GetUndoList(), nullptr);
    EXPECT_FALSE(view.DropLastUndo(false));
    OpLog late;
    view.AddUndoOperation(new CountingOp(&view, late));
    // AddUndoOperation() takes ownership in every case. With no list left it has to delete the
    // operation itself, otherwise the caller, who has already let go of it, would leak it.
    EXPECT_EQ(late.deleted, 1);
}

// Timer messages are sent by hand, so each step happens at a known moment. A deferred timer during
// tracking commits nothing, the release alone commits nothing either, and the first timer after
// the release does the commit and clears the dirty flag.
TEST_F(EditableZoomView, ChangesAreCommittedOnlyAfterTheButtonIsUp)
{
    TestEditView view;
    Create(view);
    view.SetImage(NewImage(10, 10, 32), 0, 0, 1, 1);
    view.changeOnDown = true;
    // Where image pixel (0, 0) lies in the view, so that the mouse positions below fall inside the
    // image however the view places it.
    const CPoint origin(view.ImageToViewPoint({0, 0}).x, view.ImageToViewPoint({0, 0}).y);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(origin.x + 2, origin.y + 3));
    ASSERT_TRUE(view.IsTracking());
    EXPECT_TRUE(view.IsImageDirty());
    view.SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
    EXPECT_EQ(view.commits, 0);
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(origin.x + 4, origin.y + 5));
    EXPECT_FALSE(view.IsTracking());
    EXPECT_EQ(view.commits, 0);
    view.SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
    EXPECT_EQ(view.commits, 1);
    EXPECT_FALSE(view.IsImageDirty());
    // One commit per burst.
    view.SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
    EXPECT_EQ(view.commits, 1);
    // Stopping the timers commits a pending change too.
    view.SetImageDirty(1);
    view.StopTimers();
    EXPECT_EQ(view.commits, 2);
    // Moving the image to the origin is a change.
    view.GetImage()->Offset(3, 2);
    // Offset() moved the image's bounds to (3, 2); a result of 1 says they had to be moved back,
    // and that marks the image as changed.
    EXPECT_EQ(view.NormalizeImageBounds(0), 1);
    EXPECT_TRUE(view.IsImageDirty());
    view.OnDestroyView();
}

// Calls the handlers directly with positions counted in view pixels from the image's corner. At
// zoom 4 they are divided by 4 and rounded down before the tool gets them.
TEST_F(EditableZoomView, PressesReachTheToolInImagePixels)
{
    TestEditView view;
    Create(view);
    // Without an image a press only tracks.
    view.OnImageMouseDown({8, 8}, 0, 0);
    EXPECT_TRUE(view.IsTracking());
    EXPECT_TRUE(view.calls.empty());
    // The release reports 1 and ends the tracking although no image was there, so a press on an
    // empty view does not leave it stuck in tracking.
    EXPECT_EQ(view.OnImageMouseUp({8, 8}, 0), 1);
    EXPECT_FALSE(view.IsTracking());

    view.SetZoomCode(4);
    view.SetImage(NewImage(10, 10, 32), 0, 0, 1, 1);
    view.wantsSelectionUndo = true;
    // 9 / 4 and 13 / 4 give (2, 3). The view saves the selection for undo first, because the tool
    // asks for it through ToolWantsSelectionUndo().
    view.OnImageMouseDown({9, 13}, 0, 0);
    // A second press while tracking is ignored.
    view.OnImageMouseDown({20, 20}, 0, 0);
    view.OnImageMouseUp({17, 5}, 0);
    // Nothing more for a release without a press.
    view.OnImageMouseUp({17, 5}, 0);
    // The last argument of 1 marks a double click, which goes to ToolDoubleClick() and not to
    // ToolButtonDown(); 21 / 4 and 1 / 4 give (5, 0).
    view.OnImageMouseDown({21, 1}, 0, 1);
    // The ignored second press would have appeared as "down 5,5" and the extra release as a second
    // "up 4,1"; neither may be in the list.
    const std::vector<std::string> expected = {"saveSelection", "down 2,3", "up 4,1", "dbl 5,0"};
    EXPECT_EQ(view.calls, expected);
    // Half of zoom 4 is 2, so 8 becomes 10. At zoom 1 the half rounds down to 0 and the point
    // stays where it is.
    EXPECT_EQ(view.OffsetByHalfZoom({8, 8}).x, 10);
    view.SetZoomCode(1);
    EXPECT_EQ(view.OffsetByHalfZoom({8, 8}).x, 8);
    view.OnDestroyView();
}

TEST_F(EditableZoomView, ListenedMessages)
{
    // Held by pointer so that the broadcaster can be destroyed in the middle of the test while the
    // view lives on.
    auto well = std::make_unique<LBroadcaster>();
    TestEditView view;
    view.well = well.get();
    Create(view);
    view.InitView();
    ASSERT_TRUE(well->IsListenedBy(&view));
    view.SetImage(NewImage(4, 4, 32), 0, 0, 1, 1);

    // 1035: the well's colour becomes the current colour, once.
    view.toolColors.clear();
    view.wellColor = 0xFF336699u;
    well->SendToListeners(kMsgColorWellChanged, nullptr);
    EXPECT_EQ(view.GetCurrentColor(), 0xFF336699u);
    ASSERT_EQ(view.toolColors.size(), 1u);
    well->SendToListeners(kMsgColorWellChanged, nullptr);
    // The same colour a second time is no change, so the tool is not told again.
    EXPECT_EQ(view.toolColors.size(), 1u);
    // While handling a message the view does not hear its own echo.
    view.echo = true;
    view.echoWell = well.get();
    view.wellColor = 0xFF000080u;
    well->SendToListeners(kMsgColorWellChanged, nullptr);
    // Only the outer message adds an entry. Listening is off while it is handled and has to be on
    // again afterwards, or the view would miss all later messages.
    EXPECT_EQ(view.toolColors.size(), 2u);
    EXPECT_TRUE(view.IsListening());
    view.echo = false;

    // Background and display commands.
    for (int32_t id : {32959, 32965, 32968, 32972, 51501})
        well->SendToListeners(id, nullptr);
    well->SendToListeners(32966, nullptr);
    // 32966 is sent as well but is missing here: it is not one of the ids passed to
    // OnBackgroundCommand().
    const std::vector<UINT> commands = {32959, 32965, 32968, 32972, 51501};
    EXPECT_EQ(view.backgroundCommands, commands);

    // 51494 toggles the keyboard lock, program-wide too.
    CWnd button;
    view.lockButton = &button;
    // InitView() runs again because the lock button was not there the first time; it also sets the
    // button's picture to match the lock state.
    view.InitView();
    EXPECT_EQ(view.lockImages.back(), kBitmapKeysUnlocked);
    well->SendToListeners(kCmdLockKeyboard, nullptr);
    EXPECT_TRUE(view.KeysLockedFlag());
    EXPECT_TRUE(CEditableZoomView::GetKeysLockedDefault());
    EXPECT_EQ(view.lockImages.back(), kBitmapKeysLocked);
    {
        // A view built while the lock is on starts locked, since its constructor takes the
        // program-wide default. The braces end its life before the lock is toggled back.
        TestEditView next;
        EXPECT_TRUE(next.KeysLockedFlag());
    }
    well->SendToListeners(kCmdLockKeyboard, nullptr);
    EXPECT_FALSE(view.KeysLockedFlag());
    EXPECT_EQ(view.lockImages.back(), kBitmapKeysUnlocked);

    // 202 from the well: the link goes, and images are no longer handed to it.
    EXPECT_TRUE(view.IsColorWellLinked());
    // Destroying the broadcaster sends its last message, and the view drops the link on it. From
    // then on SetImage() must not hand images to the well.
    well.reset();
    EXPECT_FALSE(view.IsColorWellLinked());
    const size_t images = view.wellImages.size();
    view.SetImage(NewImage(4, 4, 32), 0, 0, 1, 1);
    EXPECT_EQ(view.wellImages.size(), images);
    view.OnDestroyView();
}

TEST_F(EditableZoomView, ReleaseCommitsAndReattachStartsClean)
{
    // Declared before the view, so it is still there when the view is destroyed.
    LBroadcaster well;
    TestEditView view;
    view.well = &well;
    Create(view);
    view.InitView();
    view.SetImage(NewImage(6, 6, 32), 0, 0, 1, 1);
    OpLog log;
    view.AddUndoOperation(new CountingOp(&view, log));
    // Gives the release something to commit; the commit has to come before the image is let go.
    view.SetImageDirty(1);
    view.ReleaseImage();
    EXPECT_EQ(view.GetImage(), nullptr);
    EXPECT_EQ(view.commits, 1);
    // The operations refer to the image that is leaving, so the list is emptied with it.
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(view.wellImages.back(), nullptr);
    // Releasing with no image does nothing more.
    const int resets = view.selectionResets;
    view.ReleaseImage();
    EXPECT_EQ(view.commits, 1);
    EXPECT_EQ(view.selectionResets, resets);

    // A borrowed image comes back and the list works again.
    std::unique_ptr<CPixMap> borrowed(NewImage(3, 3, 32));
    // The last argument of 0 leaves ownership with the unique_ptr, so the view must let go of the
    // image without deleting it.
    view.SetImage(borrowed.get(), 0, 0, 1, 0);
    EXPECT_EQ(view.GetImage(), borrowed.get());
    view.AddUndoOperation(new CountingOp(&view, log));
    EXPECT_EQ(view.GetUndoList()->GetCount(), 1);
    EXPECT_TRUE(view.GetUndoList()->CanUndo());

    view.OnDestroyView();
    EXPECT_EQ(view.toolReleases, 1);
    EXPECT_EQ(view.GetImage(), nullptr);
    // One operation was freed by ReleaseImage() and the second by the tear-down.
    EXPECT_EQ(log.deleted, 2);
    EXPECT_FALSE(well.IsListenedBy(&view));
}

// Checks the order of key handling: the tool is asked first, then the lock holds back keys from 32
// up, and what is left reaches OnViewKey().
TEST_F(EditableZoomView, LockedKeysStopLettersAfterTheTool)
{
    TestEditView view;
    Create(view);
    view.SetImage(NewImage(4, 4, 32), 0, 0, 1, 1);
    // Without a lock button the keys count as locked.
    EXPECT_TRUE(view.AreKeysLocked());
    view.SendMessage(WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(view.toolKeys.size(), 1u);
    EXPECT_TRUE(view.viewKeys.empty());
    // Keys below 32 pass on.
    view.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_EQ(view.viewKeys.size(), 1u);
    EXPECT_EQ(view.viewKeys[0], UINT(VK_RETURN));

    CWnd button;
    view.lockButton = &button;
    view.InitView();
    EXPECT_FALSE(view.AreKeysLocked());
    view.SendMessage(WM_KEYDOWN, 'A', 1);
    // The two entries are Return from before and this 'A'; the first 'A' was stopped by the lock.
    EXPECT_EQ(view.viewKeys.size(), 2u);
    // A key the tool takes goes no further.
    view.toolHandlesKey = 'B';
    view.SendMessage(WM_KEYDOWN, 'B', 1);
    EXPECT_EQ(view.viewKeys.size(), 2u);
    // The tool has seen all four keys, A, Return, A and B, whether or not the view got them
    // afterwards.
    EXPECT_EQ(view.toolKeys.size(), 4u);
    view.OnDestroyView();
}

TEST_F(EditableZoomView, StateStreamAndTheSelectionByte)
{
    TestEditView view;
    Create(view);
    CPixMap* image = NewImage(4, 3, 32);
    image->SetPixel(1, 2, 0xFF112233u);
    view.SetImage(image, 0, 0, 1, 1);
    LHandleStream stream;
    view.WriteState(stream);
    // Spoils the pixel after it was written to the stream, so the old value can only come back
    // through ReadState().
    image->SetPixel(1, 2, 0xFF000000u);
    stream.SetPosition(0);
    view.ReadState(stream);
    // Asks the view for its image again, so the check holds whether ReadState() refills the image
    // or puts a new one in its place.
    EXPECT_EQ(view.GetImage()->GetPixel(1, 2), 0xFF112233u);
    EXPECT_EQ(view.commits, 1);

    // With a selection the floating layer's record follows the byte.
    view.hasSelection = true;
    LHandleStream withSelection;
    view.WriteState(withSelection);
    withSelection.SetPosition(0);
    view.ReadState(withSelection);
    ASSERT_EQ(view.selectionReads.size(), 1u);
    EXPECT_EQ(view.selectionReads[0], 0x5A);

    // A record that disagrees with the view's selection is refused.
    withSelection.SetPosition(0);
    view.hasSelection = false;
    try {
        // The stream's byte says there is a selection while the view now has none. Going on would
        // misread the rest of the record, so the mismatch is thrown as an error code of type
        // int32_t.
        view.ReadState(withSelection);
        FAIL() << "no exception";
    } catch (int32_t code) {
        EXPECT_EQ(code, kErrAssert);
    }
    view.OnDestroyView();
}

TEST_F(EditableZoomView, TextTimerRendersThePendingText)
{
    TestEditView view;
    Create(view);
    view.SetText("Ab");
    view.StartTextTimer();
    EXPECT_TRUE(view.IsTextTimerOn());
    // Stands for the timer running out. The timer stops after this one tick, and the text is
    // rendered at once, not deferred.
    view.SendMessage(WM_TIMER, kEditTextTimer, 0);
    EXPECT_FALSE(view.IsTextTimerOn());
    const std::vector<std::string> expected = {"Ab now"};
    EXPECT_EQ(view.rendered, expected);
    view.OnDestroyView();
}

// Measure() returns 0 without an image and 1 with one. The size fields count only while a
// selection exists; otherwise their hide bits tell the display to leave them out.
TEST_F(EditableZoomView, MeterReadsSelectionSizeOrHidesIt)
{
    TestEditView view;
    Create(view);
    SColorReading reading;
    // Without an image: the current colour, nothing shown.
    CEditableZoomView::SetKindColor(0, 0xFF445566u);
    EXPECT_EQ(view.Measure(reading), 0);
    // With no image the pixel kind is 0, so the colour set for kind 0 is the one reported.
    EXPECT_EQ(reading.color, 0xFF445566u);

    view.SetImage(NewImage(8, 8, 32), 0, 0, 1, 1);
    view.SetMeterPointer({2, 3});
    SColorReading plain;
    EXPECT_EQ(view.Measure(plain), 1);
    EXPECT_EQ(plain.hideMask & (kReadingHideWidth | kReadingHideHeight), kReadingHideWidth | kReadingHideHeight);
    view.hasSelection = true;
    view.selectionBounds = PixRect{1, 2, 6, 4};
    SColorReading sized;
    EXPECT_EQ(view.Measure(sized), 1);
    // The bounds are left, top, right and bottom: 6 - 1 = 5 wide and 4 - 2 = 2 high.
    EXPECT_EQ(sized.width, 5);
    EXPECT_EQ(sized.height, 2);
    EXPECT_EQ(sized.hideMask & kReadingHideWidth, 0);

    CCmdUI ui;
    view.OnUpdateSelectionCommand(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    view.hasSelection = false;
    view.OnUpdateSelectionCommand(&ui);
    EXPECT_FALSE(ui.IsEnabled());
    view.OnDestroyView();
    // The tear-down has released the image, so commands that need one are switched off.
    view.OnUpdateImagePresent(&ui);
    EXPECT_FALSE(ui.IsEnabled());
}

namespace {

// Counts each pointer update and still runs the base class, whose work on the meter pointer the
// tests read back.
class PointerCountingView : public TestEditView
{
public:
    void UpdatePointer(const PixPoint& point, uint16_t keyFlags) override
    {
        ++pointerUpdates;
        CEditableZoomView::UpdatePointer(point, keyFlags);
    }
    int pointerUpdates = 0;
};

// Sends a Qt key event straight to the window's widget, because the modifier state travels in the
// event. The call returns only after it has been handled, so the event can live on the stack.
void SendKey(CWnd& window, QEvent::Type type, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent event(type, key, mods);
    QApplication::sendEvent(window.GetSafeHwnd(), &event);
}

} // namespace

TEST_F(EditableZoomView, IdleTimeFollowsModifiersAndThePointerLeaving)
{
    PointerCountingView view;
    Create(view);
    view.SetImage(NewImage(10, 10, 32), 0, 0, 1, 1);
    CPoint screen(30, 40);
    view.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    // A precondition rather than a check of the view: if another window covers the point, the
    // pointer is not over the view and the rest would mean nothing.
    ASSERT_EQ(WindowFromPoint(screen), view.GetSafeHwnd()) << "no window under the pointer";
    view.SendMessage(WM_IDLEUPDATECMDUI, 0, 0);
    EXPECT_TRUE(view.IsPointerInside());

    // Shift goes down with the pointer still: the next idle time replays it once.
    SendKey(view, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    // Read after the key press, so an update made by the key event itself is not mistaken for the
    // one made at idle time.
    const int before = view.pointerUpdates;
    view.SendMessage(WM_IDLEUPDATECMDUI, 0, 0);
    EXPECT_EQ(view.pointerUpdates, before + 1);
    view.SendMessage(WM_IDLEUPDATECMDUI, 0, 0);
    EXPECT_EQ(view.pointerUpdates, before + 1);
    SendKey(view, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);

    // The pointer leaves: the ruler markers are reset.
    EXPECT_FALSE(IsNoPoint(view.GetMeterPointer()));
    // Inside the 300 by 300 host but outside the view, which covers 10 to 110 in both directions.
    CPoint outside(250, 250);
    host.ClientToScreen(&outside);
    SetCursorPos(outside.x, outside.y);
    view.SendMessage(WM_IDLEUPDATECMDUI, 0, 0);
    EXPECT_FALSE(view.IsPointerInside());
    EXPECT_TRUE(IsNoPoint(view.GetMeterPointer()));
    view.OnDestroyView();
}

TEST_F(EditableZoomView, ConstructionTakesTransparencyAndDrawModeSettings)
{
    ASSERT_EQ(SAppOptions::Current(), &options);
    options.Mode = 1;
    options.TransparencySize = 2;
    options.Background = 0x030201;
    // The draw mode is program-wide and read at construction. It is set just before the view is
    // built and put back right after, so the later check proves that the view kept its own copy.
    const int32_t savedMode = CZoomView::GetCurrentDrawMode();
    CZoomView::SetCurrentDrawMode(1);
    TestEditView view;
    CZoomView::SetCurrentDrawMode(savedMode);
    EXPECT_EQ(view.GetDrawMode(), 1);
    EXPECT_EQ(view.GetTransparencyKind(), 1);
    EXPECT_EQ(view.GetGridSize(), 2);
    EXPECT_NE(view.GetTextFont(), nullptr);
    Create(view);
    view.SetImage(NewImage(4, 4, 32), 0, 0, 1, 1);
    EXPECT_EQ(view.GetTransparencyStyle(), 1);
    // A COLORREF has red in its lowest byte, so 0x030201 is red 1, green 2, blue 3.
    EXPECT_EQ(view.GetTransparencyColor(), RGB(1, 2, 3));
    // Below 32 bits transparent pixels show in the option's current colour.
    options.Background = 0x0A0B0C;
    view.SetImage(NewImage(4, 4, 8), 0, 0, 1, 1);
    EXPECT_EQ(view.GetTransparencyStyle(), 0);
    // The option was changed after the view was built, so this colour is read when the image is
    // attached and not kept from construction.
    EXPECT_EQ(view.GetTransparencyColor(), COLORREF(0x0A0B0C));
    view.OnDestroyView();
}

// The palette starts at 3, a value other than the expected 1, so the switch is visible. It happens
// only when a 1-bit image is created while a colour well is linked.
TEST_F(EditableZoomView, GlyphBitmapCreatedWithAWellUsesItsOwnPaletteAndDragEndNamesThePartner)
{
    LBroadcaster well;
    TestEditView view;
    Create(view);
    options.Palette = 3;
    view.CreateImage(4, 4, 0, 0, 1, nullptr, 1);
    EXPECT_EQ(options.Palette, 3); // no well: the palette stays
    view.well = &well;
    view.InitView();
    view.CreateImage(4, 4, 0, 0, 1, nullptr, 1);
    EXPECT_EQ(options.Palette, 1);
    EXPECT_EQ(view.GetImageDepth(), 1);

    EXPECT_EQ(view.GetDragPartner(), nullptr);
    // The partner window travels in the message's last parameter as a CWnd pointer, and the view
    // keeps it for GetDragPartner().
    view.SendMessage(WM_DRAG_END, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(&host)));
    EXPECT_EQ(view.GetDragPartner(), &host);
    view.OnDestroyView();
}

TEST_F(EditableZoomView, UnlockedViewTakesLettersBeforeAccelerators)
{
    TestEditView view;
    Create(view);
    CWnd button;
    view.lockButton = &button;
    view.InitView();
    // Qt sends ShortcutOverride before it matches a shortcut; a widget that accepts it gets the
    // key as ordinary input. The event is set to ignored first, so an accepted state at the end
    // can only come from the view.
    auto overridden = [&](int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent event(QEvent::ShortcutOverride, key, mods, text);
        event.ignore();
        QApplication::sendEvent(view.GetSafeHwnd(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(overridden(Qt::Key_B, Qt::NoModifier, "b"));
    EXPECT_TRUE(overridden(Qt::Key_B, Qt::ShiftModifier, "B"));
    EXPECT_FALSE(overridden(Qt::Key_B, Qt::ControlModifier, "\x02"));
    EXPECT_FALSE(overridden(Qt::Key_F, Qt::AltModifier, "f")); // a menu's letter
    EXPECT_FALSE(overridden(Qt::Key_Space, Qt::NoModifier, " "));
    EXPECT_FALSE(overridden(Qt::Key_F2, Qt::NoModifier, ""));
    // Locked keys leave the letters to the accelerators.
    view.ListenToMessage(kCmdLockKeyboard, nullptr);
    // The lock was toggled by calling the view's message handler directly, without a broadcaster;
    // the same letter that was taken above is now left alone.
    EXPECT_FALSE(overridden(Qt::Key_B, Qt::NoModifier, "b"));
    view.OnDestroyView();
}

namespace {

// A view that accepts its own drags and counts the ticks.
class SelfDropView : public TestEditView
{
public:
    // Answers the two drag messages itself and leaves everything else to the view. Accepting the
    // query makes the view a target for its own drag, so a single window is enough to follow the
    // ticks.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DRAG_QUERY)
            return DRAG_ACCEPT;
        if (message == WM_DRAG_TICK) {
            ++ticks;
            return 0;
        }
        return TestEditView::WindowProc(message, wParam, lParam);
    }
    int ticks = 0;
};

} // namespace

TEST_F(EditableZoomView, DragStartRestoresIdleTimersAndTicksReachTheTarget)
{
    SelfDropView view;
    Create(view);
    view.SetImage(NewImage(10, 10, 32), 0, 0, 1, 1);
    view.hasSelection = true;
    // Capture turns the auto-scroll timer on and the deferred and selection timers off, the state
    // that BeginDrag() then has to undo.
    view.BeginCapture(0);
    EXPECT_TRUE(view.IsAutoScrollOn());
    EXPECT_FALSE(view.IsDeferredTimerOn());
    EXPECT_FALSE(view.IsSelectionTimerOn());
    view.SetDragKindField(2);
    EXPECT_EQ(view.GetDragKind(0, 0), 2);
    // A result other than 0 means the drag has started. It ends the auto-scroll and sets the idle
    // timers again, each only if there is work for it.
    EXPECT_NE(view.BeginDrag(5, 5), 0);
    EXPECT_FALSE(view.IsAutoScrollOn());
    // The selection's ants step again; no change waits for a commit.
    EXPECT_FALSE(view.IsDeferredTimerOn());
    EXPECT_TRUE(view.IsSelectionTimerOn());
    view.SendMessage(WM_TIMER, kDragTimerId, 0);
    EXPECT_EQ(view.ticks, 1);
    // The drag is cancelled and the capture ended before the tear-down, so neither is still active
    // when the view goes.
    view.CancelDrag();
    view.EndCapture();
    view.OnDestroyView();
}

TEST_F(EditableZoomView, PointerMovesAreStoredForTheScrollerAndReplayed)
{
    PointerCountingView view;
    Create(view);
    view.SetZoomCode(2);
    view.SetImage(NewImage(10, 10, 32), 0, 0, 1, 1);
    const PixPoint origin = view.ImageToViewPoint({0, 0});
    // The position is 7 and 4 view pixels from the image's corner. It is stored in that form, not
    // divided by the zoom, and the Shift flag of the message is kept as bit 0x0200.
    view.SendMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(origin.x + 7, origin.y + 4));
    const PixPoint stored = view.GetMeterPointer();
    EXPECT_EQ(stored.x, 7);
    EXPECT_EQ(stored.y, 4);
    EXPECT_EQ(view.GetPointerKeys() & 0x0200, 0x0200);
    const int updates = view.pointerUpdates;
    // Replays the stored position and keys without a mouse message: exactly one more update, and
    // the stored values stay the same.
    view.RefreshPointerFeedback();
    EXPECT_EQ(view.pointerUpdates, updates + 1);
    EXPECT_EQ(view.GetMeterPointer().x, 7);
    EXPECT_EQ(view.GetPointerKeys() & 0x0200, 0x0200);
    // The meter reads the pixel under the stored pointer: (3, 2) at zoom 2.
    view.GetImage()->SetPixel(3, 2, 0xFF0000FFu);
    SColorReading reading;
    EXPECT_EQ(view.Measure(reading), 1);
    // 7 / 2 rounds down to 3 and 4 / 2 is 2, so the meter converts to image pixels only when it
    // reads.
    EXPECT_EQ(reading.imageX, 3);
    EXPECT_EQ(reading.imageY, 2);
    EXPECT_EQ(reading.color, 0xFF0000FFu);
    view.OnDestroyView();
}
