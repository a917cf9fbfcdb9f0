#pragma once
// The scoped progress reporter of long operations: opens a progress level
// through the progress message, reports positions at most every 500 ms (and
// always at the end), and closes what it opened when it goes.
#include <cstdint>
#include <string>

// Code 2 of the progress message: the range of positions (end is a position).
struct SProgressRange
{
    int32_t start = 0;
    int32_t end = 0;
};

// Code 5: a caption given as a text (id -1) or as a string-table id.
struct SProgressOpen
{
    int32_t reserved1 = 1;
    int32_t reserved2 = 1;
    const char* text = nullptr;
    int32_t id = -1;
};

// The process-wide cancel flag of the open progress dialog.
extern int32_t ProgressCancelFlag;

class StatusViewer
{
public:
    static constexpr int32_t kProcessingString = 50196;
    static constexpr uint32_t kReportInterval = 500;

    // Milliseconds of a tick counter (may wrap); tests install their own.
    using TickSource = uint32_t (*)();
    static void SetTickSource(TickSource source);
    // Sounded once when a report is answered with a cancel.
    using BeepHook = void (*)();
    static void SetBeepHook(BeepHook hook);
    // The program's beep (through the installed hook; silent without one).
    static void Beep();

    StatusViewer(int32_t start, int32_t end, const char* text);
    StatusViewer(int32_t start, int32_t end, int32_t stringId);
    StatusViewer(const StatusViewer&) = delete;
    StatusViewer& operator=(const StatusViewer&) = delete;
    virtual ~StatusViewer();

    void Start(int32_t start, int32_t end, const char* text);
    // Resets the range; with an id other than -1 first opens one more level
    // with that caption.
    void Restart(int32_t start, int32_t end, int32_t stringId);
    // 1 when the user cancelled, else 0 (the position is not stored).
    int32_t SetPosition(int32_t position);
    // Adds 1 to the position and reports it.
    int32_t Step();

    int32_t GetPosition() const { return mPosition; }
    int32_t GetEnd() const { return mEnd; }
    // Levels this reporter opened and has not closed.
    int32_t GetOpenLevels() const { return mOpenLevels; }

private:
    void OpenLevel(const char* text, int32_t id);

    uint32_t mLastTick = 0;
    bool mReported = false;
    int32_t mPosition = 0;
    int32_t mEnd = 0;
    int32_t mOpenLevels = 0;
};
