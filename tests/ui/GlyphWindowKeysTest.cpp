// The key-to-character conversion that type-to-find relies on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "platform/CWnd.h"
#include "tests/common/WindowTestSupport.h"

namespace
{
// Converts each key it gets.
class KeySeen : public CWnd
{
public:
    // Converts while the key is still being delivered, with the keyboard state of that moment, and
    // keeps the result for the test to read afterwards.
    void OnKeyDown(UINT key, UINT, UINT)
    {
        BYTE state[256] = {};
        GetKeyboardState(state);
        count = ToAsciiEx(key, 0, state, &character, 0, GetKeyboardLayout(0));
    }
    // Stays at -1 if no key arrives, which differs from the 0 of a key without text.
    int count = -1;
    WORD character = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeySeen, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()
} // namespace

TEST(GlyphWindowKeys, KeysGiveTheCharactersOfTheUsLayout)
{
    TestApp();
    struct Case
    {
        UINT key;
        bool shift, ctrl;
        // The number of characters the key gives: 1 for text, 0 for none. Control with a letter
        // gives its place in the alphabet, C being 3.
        int count;
        WORD character;
    } cases[] = {
        {'A', false, false, 1, 'a'}, {'A', true, false, 1, 'A'},  {'Z', false, false, 1, 'z'},
        {'1', false, false, 1, '1'}, {'1', true, false, 1, '!'},  {'0', true, false, 1, ')'},
        {VK_SPACE, false, false, 1, ' '}, {'A', false, true, 1, 1}, {'C', false, true, 1, 3},
        {'1', false, true, 0, 0},    {VK_F1, false, false, 0, 0}, {VK_SHIFT, true, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // All keys start as up; the high bit of an entry marks its key as held down.
        BYTE state[256] = {};
        if (c.shift)
            state[VK_SHIFT] = 0x80;
        if (c.ctrl)
            state[VK_CONTROL] = 0x80;
        WORD character = 0;
        EXPECT_EQ(ToAsciiEx(c.key, 0, state, &character, 0, GetKeyboardLayout(0)), c.count) << c.key;
        EXPECT_EQ(character, c.count == 1 ? c.character : WORD(0)) << c.key;
    }
    WORD unused = 0;
    // Null pointers for the state and the result must be accepted.
    EXPECT_EQ(ToAsciiEx('A', 0, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(ToAsciiEx(VK_F2, 0, nullptr, &unused, 0, nullptr), 0);
}

TEST(GlyphWindowKeys, TheKeyBeingDeliveredGivesItsOwnText)
{
    TestApp();
    // A layout whose key 2 types a quote (as on a French keyboard).
    KeySeen window;
    ASSERT_TRUE(window.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    // The US layout has no quote on key 2, so the expected character can come only from the
    // event's own text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "\"");
    QApplication::sendEvent(window.GetSafeHwnd(), &press);
    // KeySeen handles only key down, so the release leaves the recorded result as it was.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, "\"");
    QApplication::sendEvent(window.GetSafeHwnd(), &release);
    EXPECT_EQ(window.count, 1);
    EXPECT_EQ(window.character, WORD('"'));
    window.DestroyWindow();
}
