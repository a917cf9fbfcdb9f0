#pragma once
// A drag run three ways: with motions all the way to its end, with one
// motion part of the way and the release at the end, and with the release
// where that motion stopped. A drag ends where the button is let go: the
// second gives what the first gives, and the third (the case the release
// point decides) something else.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/CWnd.h"

namespace draggesture
{
constexpr int kAllTheWay = 0, kReleaseBeyond = 1, kShortRelease = 2;

inline LPARAM At(CPoint p) { return MAKELPARAM(uint16_t(int16_t(p.x)), uint16_t(int16_t(p.y))); }

// The gesture as mouse messages to a window, with the key flags given.
inline void Send(CWnd& wnd, int gesture, CPoint press, CPoint part, CPoint end, UINT flags = 0)
{
    wnd.SendMessage(WM_LBUTTONDOWN, flags | MK_LBUTTON, At(press));
    wnd.SendMessage(WM_MOUSEMOVE, flags | MK_LBUTTON, At(part));
    if (gesture == kAllTheWay)
        wnd.SendMessage(WM_MOUSEMOVE, flags | MK_LBUTTON, At(end));
    wnd.SendMessage(WM_LBUTTONUP, flags, At(gesture == kShortRelease ? part : end));
}

// One row: run(gesture) makes the window afresh, drives the gesture and
// answers the state it left (the document, the selection, the window's).
struct SCase
{
    const char* what;
    std::function<std::string(int gesture)> run;
};

inline void ExpectEndsWhereLetGo(const SCase& c)
{
    SCOPED_TRACE(c.what);
    const std::string all = c.run(kAllTheWay);
    const std::string beyond = c.run(kReleaseBeyond);
    const std::string shortRelease = c.run(kShortRelease);
    EXPECT_EQ(beyond, all);
    // The release point makes a difference here.
    EXPECT_NE(shortRelease, all);
}
} // namespace draggesture
