#pragma once
// Input of the window layer: mouse, keys, focus, capture and cursor state
// shared by every window, and the translation of Qt input events into the
// window messages.
#include "platform/CWnd.h"

class QAbstractSlider;
class QEvent;
class QScrollBar;

class WndInput
{
public:
    // Translates an input event of the window's widget; true when consumed.
    static bool TranslateInput(CWnd* wnd, QEvent* event);
    // Turns a scroll bar's user actions into WM_HSCROLL/WM_VSCROLL.
    static void HookScrollBar(CWnd* wnd, int nBar, QScrollBar* bar);
    // Makes a release of the dragged thumb where the last move did not
    // reach that move first: the thumb ends where the button is let go.
    static void ReleaseMovesThumb(QAbstractSlider* slider);
    static QWidget* CaptureWidget();
    // Drops the capture without notification (the window goes).
    static void ClearCapture();
    // Forgets every reference to a widget that goes.
    static void Forget(QWidget* widget);
    static BOOL TrackMouse(LPTRACKMOUSEEVENT tme);
};
