/*
 * Turns the progress of a long operation into progress messages. Construction opens a level and
 * sends its range, Step and SetPosition then send positions, and destruction closes the opened
 * levels before it sends the end-of-wait message. OpenLevel counts what was opened, which is how
 * the destructor can balance it. The tick source and the beep hook are shared by the whole
 * process, not kept per reporter.
 */
#include "core/StatusViewer.h"

#include <chrono>

#include "core/AppServices.h"
#include "core/TextUtilities.h"

int32_t ProgressCancelFlag = 0;

namespace {
uint32_t SteadyTicks()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

StatusViewer::TickSource gTicks = &SteadyTicks;
StatusViewer::BeepHook gBeep = nullptr;
} // namespace

void StatusViewer::SetTickSource(TickSource source) { gTicks = source ? source : &SteadyTicks; }

void StatusViewer::SetBeepHook(BeepHook hook) { gBeep = hook; }

void StatusViewer::Beep()
{
    if (gBeep)
        gBeep();
}

StatusViewer::StatusViewer(int32_t start, int32_t end, const char* text) { Start(start, end, text); }

StatusViewer::StatusViewer(int32_t start, int32_t end, int32_t stringId)
{
    // Copied into a string of its own, because the next string-table load overwrites the shared
    // text.
    std::string caption = LoadStringIntoSharedCString(stringId == -1 ? kProcessingString : stringId);
    Start(start, end, caption.c_str());
}

StatusViewer::~StatusViewer()
{
    // Only the levels this reporter opened: an enclosing reporter keeps its own.
    for (; mOpenLevels > 0; --mOpenLevels)
        SendProgressMessage(kProgressClose, 0);
    SendProgressMessage(kProgressEndWait, 0);
}

void StatusViewer::OpenLevel(const char* text, int32_t id)
{
    SProgressOpen open;
    open.text = text;
    open.id = id;
    // The message carries the address of a local struct, which is valid only until this call
    // returns.
    SendProgressMessage(kProgressOpen, reinterpret_cast<intptr_t>(&open));
    ++mOpenLevels;
}

void StatusViewer::Start(int32_t start, int32_t end, const char* text)
{
    OpenLevel(text ? text : "", -1);
    SProgressRange range{start, end};
    SendProgressMessage(kProgressRangeOrText, reinterpret_cast<intptr_t>(&range));
    mPosition = start;
    mEnd = end;
    // Makes the next SetPosition report at once, however recent the last report was.
    mReported = false;
}

void StatusViewer::Restart(int32_t start, int32_t end, int32_t stringId)
{
    if (stringId != -1)
        OpenLevel(nullptr, stringId);
    SProgressRange range{start, end};
    SendProgressMessage(kProgressRangeOrText, reinterpret_cast<intptr_t>(&range));
    mPosition = start;
    mEnd = end;
    mReported = false;
}

int32_t StatusViewer::SetPosition(int32_t position)
{
    uint32_t now = gTicks();
    // Unsigned difference: keeps working when the tick counter wraps.
    bool due = !mReported || uint32_t(now - mLastTick) > kReportInterval || position >= mEnd;
    if (!due)
        return 0;
    // Only a sent report moves the tick, so skipped calls do not postpone the next one: after a
    // report at 1000, a call at 1500 is skipped and one at 1501 is sent.
    mLastTick = now;
    mReported = true;
    if (SendProgressMessage(kProgressStep, position) != 0) {
        Beep();
        return 1;
    }
    return 0;
}

int32_t StatusViewer::Step()
{
    // Wraps at the 32-bit limit instead of overflowing.
    mPosition = int32_t(uint32_t(mPosition) + 1u);
    return SetPosition(mPosition);
}
