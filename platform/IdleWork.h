#pragma once
// Plays the role of the message loop's idle time: work (command states,
// panels) that runs once the event loop is about to wait after input or a
// message of the program arrived. Nothing runs on a clock: while nothing
// happens, the program waits.
#include <functional>

class QObject;

namespace IdleWork
{
// Registers work for idle time, for as long as the context object lives.
void Add(QObject* context, std::function<void()> work);
// Marks the idle work due: it runs when the event loop next waits.
// Requests made while the work runs are dropped (the work's own effects
// are no news).
void Request();
// Whether idle work is due.
bool Pending();
// Runs the registered work now and clears the request.
void Run();
} // namespace IdleWork
