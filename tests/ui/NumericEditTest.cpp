// The numeric edit: typed numbers clamped into the range with the text kept
// (and shown on light red when outside), characters other than digits and the
// minus sign refused, the arrow keys and spin arrows stopping at the ends, a
// range change that clamps without telling the parent, the slider bar and the
// slider popup with their change messages, and the registered messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/CSpinButtonCtrl.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/controls/CNumericEdit.h"
#include "tests/app/ShownPictures.h"

namespace
{
// Records the values the numeric edit tells it.
class Parent : public CWnd
{
public:
    // The changed message has a registered number rather than a compile-time constant, so it is
    // compared at run time. Its lParam carries the new value, and every message still goes on to
    // the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == NumericEditMessages().changed)
            told.push_back(int32_t(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Values in order of arrival, repeats included, so a test can tell a second message with the
    // same value from no message. Tests clear it after their own setup calls so that it holds only
    // what the step under test sent.
    std::vector<int32_t> told;
};

// There is no SetUp, because each test picks its own style bits and calls Make itself. Tests that
// loop over styles pair each Make with a TearDown by hand.
class NumericEditTest : public ::testing::Test
{
protected:
    void Make(DWORD style)
    {
        TestApp();
        mEdit = std::make_unique<CNumericEdit>();
        mParent.CreateEx(0, "", "", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0);
        ASSERT_TRUE(mEdit->Create(style | WS_VISIBLE, CRect(10, 10, 210, 34), &mParent));
        // Cleared last so that a message sent while the control is being created is not counted.
        mParent.told.clear();
    }
    void TearDown() override
    {
        // This may run twice: the looping tests call it themselves and the framework calls it once
        // more at the end. The null and IsWindow checks make the second call do nothing. The edit
        // goes before its parent window.
        if (mEdit && mEdit->IsWindow())
            mEdit->DestroyWindow();
        mEdit.reset();
        if (mParent.IsWindow())
            mParent.DestroyWindow();
    }
    // The user types into the inner box (its whole text replaced).
    void Type(const std::string& text) { mEdit->GetEdit().SetWindowText(text); }
    // A key press on the inner box as the keyboard gives it.
    void Key(int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(mEdit->GetEdit().GetSafeHwnd(), &press);
    }
    // The text of the inner box, which can differ from the value: after typing 150 into a range of
    // 0 to 100 the text is "150" and the value 100.
    std::string Text() { return mEdit->GetEdit().GetWindowText(); }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) { return mEdit->SendMessage(message, w, l); }

    Parent mParent;
    std::unique_ptr<CNumericEdit> mEdit;
};
} // namespace

TEST_F(NumericEditTest, TypedNumbersFollowTheRangeRules)
{
    Make(NES_SPIN);
    struct SCase
    {
        int32_t minimum, maximum, start;
        const char* typed;
        const char* text;   // the box afterwards
        int32_t value;      // the value (and the spin) afterwards
        bool red;
        // Empty when the value did not change, as when "100" is typed over a value of 100.
        std::vector<int32_t> told;
    } cases[] = {
        {0, 100, 0, "42", "42", 42, false, {42}},
        {0, 100, 0, "150", "150", 100, true, {100}},
        {0, 100, 50, "-7", "-7", 0, true, {0}},
        {-50, 50, 10, "-7", "-7", -7, false, {-7}},
        // A text that is no whole number keeps the value and shows red.
        {0, 100, 5, "-", "-", 5, true, {}},
        {0, 100, 0, "-", "-", 0, true, {}},
        {0, 100, 100, "100", "100", 100, false, {}},
        {10, 20, 15, "", "", 15, true, {}},
        {0, 100, 30, "12abc", "12abc", 30, true, {}},
        {0, 100, 30, "1-2", "1-2", 30, true, {}},
        // Beyond 32 bits the number saturates (and shows so).
        {0, 100, 30, "99999999999", "2147483647", 100, true, {100}},
    };
    for (const SCase& c : cases)
    {
        // The range goes first so that the start value is set within its own range: one case
        // starts at 30 right after a case whose range ended at 20. The minimum of -50 also has to
        // survive the trip through the unsigned WPARAM.
        Send(NumericEditMessages().setRange, WPARAM(c.minimum), LPARAM(c.maximum));
        mEdit->SetValue(c.start);
        mParent.told.clear();
        Type(c.typed);
        EXPECT_EQ(c.text, Text()) << c.typed;
        EXPECT_EQ(c.value, mEdit->GetValue()) << c.typed;
        // The value is read three ways, by method, by message and from the spin, because all three
        // must agree after the text has changed.
        EXPECT_EQ(c.value, Send(NumericEditMessages().getPos)) << c.typed;
        EXPECT_EQ(c.value, mEdit->GetSpin().GetPos()) << c.typed;
        EXPECT_EQ(c.red, mEdit->GetEdit().IsOutOfRange()) << c.typed;
        EXPECT_EQ(c.told, mParent.told) << c.typed;
    }
    // The out-of-range colour is the light red of the box's background.
    Send(NumericEditMessages().setRange, 0, 100);
    Type("150");
    EXPECT_EQ(QColor(255, 128, 128), mEdit->GetEdit().GetSafeHwnd()->palette().color(QPalette::Base));
    Type("15");
    EXPECT_NE(QColor(255, 128, 128), mEdit->GetEdit().GetSafeHwnd()->palette().color(QPalette::Base));
}

TEST_F(NumericEditTest, KeysAndSpinStopAtTheEnds)
{
    Make(NES_SPIN);
    Send(NumericEditMessages().setRange, 0, 3);
    mEdit->SetValue(2);
    mParent.told.clear();
    struct SStep
    {
        int key;
        int32_t value;
    } steps[] = {{Qt::Key_Up, 3}, {Qt::Key_Up, 3}, {Qt::Key_Down, 2}, {Qt::Key_Down, 1},
                 {Qt::Key_Down, 0}, {Qt::Key_Down, 0}};
    for (const SStep& s : steps)
    {
        Key(s.key);
        EXPECT_EQ(s.value, mEdit->GetValue());
        EXPECT_EQ(std::to_string(s.value), Text());
    }
    // Six presses give four messages: the second Up at 3 and the last Down at 0 change nothing and
    // so tell nothing.
    EXPECT_EQ((std::vector<int32_t>{3, 2, 1, 0}), mParent.told) << "no message where nothing changed";
    // The spin's arrows.
    mEdit->GetSpin().Step(1);
    // The keys left the value at 0, so one step up gives 1. From 3, the maximum, the same step
    // leaves 3.
    EXPECT_EQ(1, mEdit->GetValue());
    mEdit->SetValue(3);
    mEdit->GetSpin().Step(1);
    EXPECT_EQ(3, mEdit->GetValue());
    EXPECT_EQ("3", Text());
}

TEST_F(NumericEditTest, OnlyDigitsAndTheMinusSignAreTyped)
{
    Make(0);
    // The characters are typed into the line edit itself, since setting the whole text would not
    // go through key presses.
    QLineEdit* line = qobject_cast<QLineEdit*>(mEdit->GetEdit().GetSafeHwnd());
    ASSERT_NE(nullptr, line);
    line->setText("");
    for (const char* c : {"1", "a", "2", " ", ".", "-", "x"})
        Key(0, QString::fromLatin1(c));
    // The filter judges single characters, not the number they form: the minus sign is taken even
    // after digits, although "12-" is no whole number.
    EXPECT_EQ("12-", line->text().toStdString());
}

TEST_F(NumericEditTest, RangeChangeClampsWithoutTellingTheParent)
{
    Make(NES_SPIN | NES_BAR);
    mEdit->SetValue(80);
    mParent.told.clear();
    // 80 lies above the new maximum, so the value and the text must both move to 50 while the
    // parent hears nothing.
    Send(NumericEditMessages().setRange, 0, 50);
    EXPECT_EQ(50, mEdit->GetValue());
    EXPECT_EQ("50", Text());
    // Both start at -1 so that the 0 read back as minimum proves that the message wrote through
    // the address.
    int32_t lo = -1, hi = -1;
    Send(NumericEditMessages().getRange, WPARAM(&lo), LPARAM(&hi));
    EXPECT_EQ(0, lo);
    EXPECT_EQ(50, hi);
    Send(NumericEditMessages().getRange, 0, 0); // null addresses are allowed
    EXPECT_TRUE(mParent.told.empty());
    // Read-only goes to the inner box.
    EXPECT_EQ(0, Send(NumericEditMessages().getReadOnly));
    Send(NumericEditMessages().setReadOnly, 1);
    EXPECT_EQ(1, Send(NumericEditMessages().getReadOnly));
}

TEST_F(NumericEditTest, SliderBarTellsEveryChangeOrTheLast)
{
    for (DWORD track : {DWORD(0), NES_TRACKALL})
    {
        Make(NES_BAR | track);
        Send(NumericEditMessages().setRange, 0, 100);
        const CRect bar = mEdit->GetBarRect();
        // With more than one pixel per unit, each value from 0 to 100 has a pixel of its own.
        ASSERT_GT(bar.Width(), 100);
        const int y = bar.top + 1;
        // The first whole pixel at or past the value's place. On a bar 199 wide, 20 lies at 39.8,
        // so pixel 40 is used; turned back with truncation it gives 20, where pixel 39 would give
        // 19.
        auto x = [&](int32_t value) { return int(std::ceil(value * bar.Width() / 100.0)); };
        mEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x(20), y));
        EXPECT_TRUE(mEdit->IsDragging());
        mEdit->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x(40), y));
        mEdit->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(bar.right + 50, y)); // past the end: the maximum
        mEdit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(bar.right + 50, y));
        EXPECT_FALSE(mEdit->IsDragging());
        EXPECT_EQ(100, mEdit->GetValue());
        // With NES_TRACKALL the press, both moves and the release each tell, so 100 comes twice:
        // the release tells even though the last move already reached it. Without the style the
        // moves are silent.
        if (track)
            EXPECT_EQ((std::vector<int32_t>{20, 40, 100, 100}), mParent.told);
        else
            EXPECT_EQ((std::vector<int32_t>{20, 100}), mParent.told) << "the press, then the end";
        // Ends this round's windows so that the next Make starts from a fresh edit and parent.
        TearDown();
    }
}

TEST_F(NumericEditTest, PopupPutsTheValueUnderTheMouseAndFollowsIt)
{
    for (DWORD track : {DWORD(0), NES_TRACKALL})
    {
        Make(NES_POPUP | track);
        // A minimum other than 0 shows that positions count from the minimum: pixel 0 must mean
        // 10.
        Send(NumericEditMessages().setRange, 10, 60);
        mEdit->SetValue(35);
        mParent.told.clear();
        mEdit->ShowPopup(CPoint(400, 300));
        CMyTrackPopup* popup = mEdit->GetPopup();
        ASSERT_NE(nullptr, popup);
        EXPECT_TRUE(mEdit->IsDragging());
        // 200 pixels wide less the thumb over 50 units.
        const CRect client = popup->GetClientRect();
        EXPECT_DOUBLE_EQ(double(client.Width() - CMyTrackPopup::kThumbWidth) / 50.0, popup->GetScale());
        const CRect window = popup->GetWindowRect();
        // The popup opens with its current value, 35, under the mouse at x = 400. ValueToX counts
        // from the client area, so the frame's width is taken off as well to get the window's left
        // edge.
        EXPECT_EQ(400 - GetSystemMetrics(SM_CXDLGFRAME) - popup->ValueToX(35), window.left);
        struct SMove
        {
            // Client x of the mouse. 0 and -30 both give the minimum 10, the full client width
            // gives the maximum 60, and 12 units from the left, rounded up to a whole pixel, give
            // 10 + 12 = 22.
            int x;
            int32_t value;
        } moves[] = {{0, 10}, {-30, 10}, {client.Width(), 60}, {int(std::ceil(12 * popup->GetScale())), 22}};
        std::vector<int32_t> expected;
        for (const SMove& m : moves)
        {
            popup->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x, 3));
            EXPECT_EQ(m.value, popup->GetValue()) << m.x;
            EXPECT_EQ(m.value, mEdit->GetValue()) << m.x;
            // A move tells only when the value differs from the one before, starting from 35. The
            // values 10, 10, 60, 22 therefore add 10, 60 and 22.
            if (track && (expected.empty() ? 35 : expected.back()) != m.value)
                expected.push_back(m.value);
        }
        // Let go where the last move was.
        popup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(moves[3].x, 3));
        // The release tells the final value in either style, so the whole list is 10, 60, 22, 22
        // with NES_TRACKALL and just 22 without.
        expected.push_back(22);
        EXPECT_FALSE(mEdit->IsDragging());
        // The release also closes the popup, so the pointer taken above is not used from here on.
        EXPECT_EQ(nullptr, mEdit->GetPopup());
        EXPECT_EQ(expected, mParent.told);
        EXPECT_EQ("22", Text());
        TearDown();
    }
}

TEST_F(NumericEditTest, PartsFollowTheStyle)
{
    Make(NES_SPIN | NES_POPUP | NES_BAR);
    const int w = GetSystemMetrics(SM_CXHSCROLL);
    const CRect client = mEdit->GetClientRect();
    // The parts are laid out from the right, one pixel short of the client's edge: first the popup
    // button, then the spin, each as wide as a scroll bar arrow. Subtracting the edit's own left
    // edge turns screen positions into positions within the edit.
    EXPECT_EQ(client.Width() - 1 - w, mEdit->GetPopupButton().GetWindowRect().left - mEdit->GetWindowRect().left);
    EXPECT_EQ(client.Width() - 1 - 2 * w, mEdit->GetSpin().GetWindowRect().left - mEdit->GetWindowRect().left);
    // The bar is the bottom three pixel rows and ends where the spin begins, so it never runs
    // under the buttons.
    EXPECT_EQ(CRect(0, client.Height() - 3, client.Width() - 1 - 2 * w, client.Height()), mEdit->GetBarRect());
}

TEST_F(NumericEditTest, NoPartsWithoutTheirStyles)
{
    Make(0);
    EXPECT_FALSE(mEdit->GetSpin().IsWindowVisible());
    EXPECT_FALSE(mEdit->GetPopupButton().IsWindowVisible());
    // With neither button the bar's rectangle reaches to one pixel before the right edge. It is
    // reported even though NES_BAR is not set.
    EXPECT_EQ(mEdit->GetClientRect().Width() - 1, mEdit->GetBarRect().right);
}

// The popup button shows its picture, never a sign in its place.
TEST_F(NumericEditTest, ThePopupButtonShowsItsPicture)
{
    Make(NES_POPUP | NES_SPIN);
    CWnd& button = mEdit->GetPopupButton();
    EXPECT_EQ(button.GetWindowText(), "");
    EXPECT_EQ(ShowsPicture(button.GetSafeHwnd(), CNumericEdit::kPopupPicture), "");
}
