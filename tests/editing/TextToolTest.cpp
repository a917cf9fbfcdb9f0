// The text tool in a shown editable view: a click places the anchor and
// opens the floating text window, typing there reaches the view's deferred
// rendering, the rendered text floats as the selection in the drawing
// colour, and the window follows the tool's life.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "editing/tools/CTextTool.h"
#include "editing/tools/CTextToolDlg.h"
#include "tests/editing/ToolBaseTestSupport.h"

namespace {

class TextToolTest : public ToolViewTest
{
protected:
    void TearDown() override
    {
        ToolViewTest::TearDown();
        QCoreApplication::sendPostedEvents();
    }
    // Pixels of the floating layer that are not white.
    int InkPixels(uint32_t* colour = nullptr)
    {
        CPixMap* floating = view.GetSelection().FloatingLayer();
        if (!floating)
            return 0;
        int n = 0;
        const PixRect b = floating->Bounds();
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) {
                const uint32_t v = floating->GetPixel(x, y);
                if ((v >> 24) > 0x80 && (v & 0xFFFFFF) != 0xFFFFFF) {
                    ++n;
                    if (colour)
                        *colour = v & 0xFFFFFF;
                }
            }
        return n;
    }
};

} // namespace

TEST_F(TextToolTest, ClickOpensTheWindowAndTypingRendersAtTheAnchor)
{
    CTextTool* tool = Select<CTextTool>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetToolId(), kTextToolId);
    EXPECT_EQ(tool->GetOptionsWindow(), nullptr);   // made at the first press
    EXPECT_EQ(tool->GetOptionsWindowWidthHint(), 400);
    EXPECT_TRUE(tool->IsPlainTool());
    EXPECT_FALSE(tool->WantsSelectionUndo());

    Down(3, 6);
    EXPECT_EQ(tool->GetCursorId(), kTextToolActiveCursor);
    Up(3, 6);
    EXPECT_EQ(tool->GetTextAnchor().x, 3);
    EXPECT_EQ(tool->GetTextAnchor().y, 6);
    EXPECT_EQ(view.GetTextAnchor().x, 3);
    EXPECT_EQ(view.GetTextAnchor().y, 6);
    CWnd* window = tool->GetOptionsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(window->GetWindowText(), "Text Tool");
    ASSERT_NE(tool->GetEditControl(), nullptr);
    ASSERT_NE(tool->GetOptionsDialog(), nullptr);
    EXPECT_EQ(tool->GetOptionsDialog()->GetTool(), &view);
    EXPECT_EQ(view.GetText(), "");
    EXPECT_TRUE(view.IsTextTimerOn());

    // Typing goes to the view as a deferred render.
    tool->GetEditControl()->SetWindowText("Hi");
    EXPECT_EQ(view.GetText(), "Hi");
    EXPECT_TRUE(view.IsTextTimerOn());

    // Rendered now: the text floats as the selection in the drawing colour.
    view.RerenderText();
    EXPECT_FALSE(view.IsTextTimerOn());
    ASSERT_TRUE(view.GetSelection().HasSelection());
    uint32_t ink = 0;
    EXPECT_GT(InkPixels(&ink), 0);
    EXPECT_EQ(ink, 0u);
    // A colour change renders the pending text again in the new colour.
    view.SetCurrentColor(0xFFFF0000u, false);
    ink = 0;
    EXPECT_GT(InkPixels(&ink), 0);
    EXPECT_EQ(ink, 0xFF0000u);
}

TEST_F(TextToolTest, ANewClickDropsTheTextAndEmptiesTheField)
{
    CTextTool* tool = Select<CTextTool>();
    view.SetImage(new CPixMap(PixRect{0, 0, 40, 40}, 32, nullptr, 0, nullptr, false), 0, 0, 1, 1);
    view.GetImage()->EraseToWhite();
    tool->OnButtonDown(0, PixPoint{2, 30});
    tool->OnButtonUp(0, PixPoint{2, 30});
    ASSERT_NE(tool->GetEditControl(), nullptr);
    tool->GetEditControl()->SetWindowText("W");
    view.RerenderText();
    ASSERT_TRUE(view.GetSelection().HasSelection());
    const PixRect textBounds = view.GetSelection().GetBounds();

    // A press on the floating text moves it instead of starting a new text.
    tool->OnButtonDown(0, PixPoint{textBounds.left, textBounds.top});
    EXPECT_TRUE(tool->IsMovingSelection());
    tool->OnButtonUp(0, PixPoint{textBounds.left, textBounds.top});
    EXPECT_FALSE(tool->IsMovingSelection());

    // A press elsewhere puts the text into the image and starts afresh.
    int inkBefore = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            inkBefore += (view.GetImage()->GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(inkBefore, 0);
    tool->OnButtonDown(0, PixPoint{39, 39});
    tool->OnButtonUp(0, PixPoint{39, 39});
    EXPECT_FALSE(view.GetSelection().HasSelection());
    EXPECT_EQ(tool->GetEditControl()->GetWindowText(), "");
    EXPECT_EQ(view.GetText(), "");
    int inkAfter = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            inkAfter += (view.GetImage()->GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_EQ(inkAfter, inkBefore);
    EXPECT_EQ(tool->GetTextAnchor().x, 39);
}

TEST_F(TextToolTest, TheWindowFollowsTheTool)
{
    CTextTool* tool = Select<CTextTool>();
    Down(1, 1);
    Up(1, 1);
    ASSERT_NE(tool->GetOptionsWindow(), nullptr);
    // Deactivated: hidden; activated: shown again.
    tool->Deactivate();
    EXPECT_FALSE(tool->GetOptionsWindow()->IsWindowVisible());
    tool->Activate(0);
    EXPECT_TRUE(tool->GetOptionsWindow()->IsWindowVisible());
    // Destroyed by other means: the tool forgets it and makes a new one at
    // the next press.
    tool->GetOptionsWindow()->DestroyWindow();
    EXPECT_EQ(tool->GetOptionsWindow(), nullptr);
    EXPECT_EQ(tool->GetEditControl(), nullptr);
    Down(2, 2);
    Up(2, 2);
    ASSERT_NE(tool->GetOptionsWindow(), nullptr);
    EXPECT_NE(tool->GetEditControl(), nullptr);
    // Replacing the tool destroys its window.
    QPointer<QWidget> frame = tool->GetOptionsWindow()->GetSafeHwnd();
    view.ReleaseTool();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull() || !frame->isVisible());
}
