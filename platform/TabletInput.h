#pragma once
// Pen tablets through Qt's tablet events, in place of Wintab: whether a
// tablet is there, whether its pen is near, and the pen's pressure as the
// last tablet event gave it. Without a tablet the answers are those of a
// system without one: not present, pressure untouched.
#include <cstdint>
#include <functional>

class QTabletEvent;

struct STabletSample
{
    bool present = false;     // a tablet is known to the window system
    bool inProximity = false; // the pen is near the tablet (or touching it)
    int32_t pressure = 0;     // normal pressure, 0..255
};

using TabletListener = std::function<void(const STabletSample&)>;

// Hands every change of the pen to the listener (null: nobody listens).
// Installing one also watches the pen's proximity events of the application.
void SetTabletListener(TabletListener listener);
// True when the window system lists a pen, eraser or airbrush device.
bool IsTabletPresent();
// The pen as last seen.
const STabletSample& CurrentTabletSample();
// Notes a tablet event that reached a window (the window layer calls this
// before it turns the event into mouse messages).
void NoteTabletEvent(const QTabletEvent& event);
