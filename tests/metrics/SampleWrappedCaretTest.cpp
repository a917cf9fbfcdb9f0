// The text caret at the end of a wrapped line: End, the caret rectangle and
// line, Up and Down, Left and Right, typing, Select All and a click past the
// end of the line.
#include <gtest/gtest.h>

#include <string>

#include "tests/metrics/SampleViewFixture.h"

using namespace metricstest;

namespace
{
class SampleWrappedCaretTest : public SampleViewTest
{
protected:
    // Enough glyphs for three wrapped lines; mWrap is the first item of line 1.
    void OpenWrapped()
    {
        Open(MakeFont(7), 300, 200);
        mView->m_wrapping = true;
        mView->SetTextFromString(std::string(120, 'A'));
        mView->SetCurrentItem(0);
        const auto& items = mView->GetItems();
        for (size_t i = 0; i < items.size() && mWrap < 0; ++i)
            if (items[i].line == 1)
                mWrap = int32_t(i);
        ASSERT_GT(mWrap, 1);
        ASSERT_GE(items.back().line, 2);
    }
    const RECT& Cell(int32_t item) const { return mView->GetItems()[size_t(item)].cell; }
    RECT CaretRect() const
    {
        RECT r{};
        EXPECT_TRUE(mView->GetCaretRect(r));
        return r;
    }
    int32_t mWrap = -1;
};

TEST_F(SampleWrappedCaretTest, EndStopsAfterTheLastItemOfAWrappedLine)
{
    OpenWrapped();
    SendKey(*mView, Qt::Key_End);
    EXPECT_EQ(mView->GetCaret(), mWrap);
    EXPECT_TRUE(mView->IsCaretAtLineEnd());
    EXPECT_EQ(mView->GetCaretLine(), 0);
    // Drawn after the line's last item, on that line's rows.
    RECT r = CaretRect();
    EXPECT_EQ(r.left, Cell(mWrap - 1).right - 1);
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_EQ(r.top, Cell(mWrap - 1).top);
    EXPECT_EQ(r.bottom, Cell(mWrap - 1).bottom);
    // A second End stays there.
    SendKey(*mView, Qt::Key_End);
    EXPECT_EQ(mView->GetCaret(), mWrap);
    EXPECT_TRUE(mView->IsCaretAtLineEnd());
    // Down keeps the column: the end of the next wrapped line.
    SendKey(*mView, Qt::Key_Down);
    EXPECT_EQ(mView->GetCaret(), 2 * mWrap);
    EXPECT_TRUE(mView->IsCaretAtLineEnd());
    EXPECT_EQ(mView->GetCaretLine(), 1);
    SendKey(*mView, Qt::Key_Up);
    EXPECT_EQ(mView->GetCaret(), mWrap);
    EXPECT_EQ(mView->GetCaretLine(), 0);
    // Home goes to the start of the caret's line, not of the next one.
    SendKey(*mView, Qt::Key_Home);
    EXPECT_EQ(mView->GetCaret(), 0);
    EXPECT_FALSE(mView->IsCaretAtLineEnd());
    // Right from the line's end steps over the next line's first item.
    SendKey(*mView, Qt::Key_End);
    SendKey(*mView, Qt::Key_Right);
    EXPECT_EQ(mView->GetCaret(), mWrap + 1);
    EXPECT_FALSE(mView->IsCaretAtLineEnd());
    EXPECT_EQ(mView->GetCaretLine(), 1);
    // Left from it: the start of line 1, drawn before its first item.
    SendKey(*mView, Qt::Key_Left);
    EXPECT_EQ(mView->GetCaret(), mWrap);
    EXPECT_FALSE(mView->IsCaretAtLineEnd());
    EXPECT_EQ(mView->GetCaretLine(), 1);
    EXPECT_EQ(CaretRect().left, Cell(mWrap).left);
    // Home on line 1 from its start stays on line 1.
    SendKey(*mView, Qt::Key_Home);
    EXPECT_EQ(mView->GetCaret(), mWrap);
}

TEST_F(SampleWrappedCaretTest, ShiftEndSelectsToTheLineEndAndTypingThereClearsIt)
{
    OpenWrapped();
    SendKey(*mView, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(mView->GetSelStart(), 0);
    EXPECT_EQ(mView->GetSelEnd(), mWrap);
    EXPECT_TRUE(mView->IsCaretAtLineEnd());
    SendKey(*mView, Qt::Key_Right);
    SendKey(*mView, Qt::Key_Left);
    SendKey(*mView, Qt::Key_Left);
    SendKey(*mView, Qt::Key_End);
    ASSERT_TRUE(mView->IsCaretAtLineEnd());
    const size_t count = mView->GetItems().size();
    mView->SendMessage(WM_CHAR, 'B', 1);
    EXPECT_EQ(mView->GetItems().size(), count + 1);
    EXPECT_EQ(mView->GetItems()[size_t(mWrap)].glyph, 1);
    EXPECT_EQ(mView->GetCaret(), mWrap + 1);
    EXPECT_FALSE(mView->IsCaretAtLineEnd());
    // The typed glyph went to the next line and the caret after it.
    EXPECT_EQ(mView->GetCaretLine(), 1);
    EXPECT_EQ(CaretRect().left, Cell(mWrap + 1).left);
}

TEST_F(SampleWrappedCaretTest, AClickPastTheEndOfAWrappedLinePutsTheCaretThere)
{
    OpenWrapped();
    const RECT last = Cell(mWrap - 1);
    const int y = (last.top + last.bottom) / 2;
    for (int x : {int(last.right) - 2, int(last.right) + 4})
    {
        SCOPED_TRACE(x);
        mView->SetCurrentItem(3);
        mView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        mView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        EXPECT_EQ(mView->GetCaret(), mWrap);
        EXPECT_TRUE(mView->IsCaretAtLineEnd());
        EXPECT_EQ(mView->GetCaretLine(), 0);
        EXPECT_EQ(CaretRect().left, last.right - 1);
    }
    // The left half of the next line's first item is its start instead.
    const RECT next = Cell(mWrap);
    mView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(next.left + 1, (next.top + next.bottom) / 2));
    mView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(next.left + 1, (next.top + next.bottom) / 2));
    EXPECT_EQ(mView->GetCaret(), mWrap);
    EXPECT_FALSE(mView->IsCaretAtLineEnd());
    EXPECT_EQ(mView->GetCaretLine(), 1);
    EXPECT_EQ(CaretRect().left, next.left);
}

TEST_F(SampleWrappedCaretTest, SelectAllPutsTheCaretAfterTheLastItem)
{
    OpenWrapped();
    mView->OnCommand(ID_SAMPLE_SELECT_ALL);
    const int32_t count = int32_t(mView->GetItems().size());
    EXPECT_EQ(mView->GetCaret(), count);
    EXPECT_EQ(CaretRect().left, Cell(count - 1).right - 1);
    EXPECT_EQ(mView->GetCaretLine(), mView->GetItems().back().line);
}

TEST_F(SampleWrappedCaretTest, OutsideTextModeEndNamesTheLinesLastGlyph)
{
    OpenWrapped();
    mView->SetMode(kSampleModeMetrics, false, true);
    mView->SetCurrentItem(0);
    SendKey(*mView, Qt::Key_End);
    EXPECT_EQ(mView->GetCaret(), mWrap - 1);
    EXPECT_FALSE(mView->IsCaretAtLineEnd());
    EXPECT_EQ(mView->GetCaretLine(), 0);
}
} // namespace
