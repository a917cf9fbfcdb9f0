#pragma once
// Why a save failed, kept until the user is told. The safe-replace writer
// notes the system's reason with the file it could not write; a converter
// notes its own reason when the failure was not the system's. The end of a
// save that reaches the user (an StSaveReport) tells the note, or a writer
// adds it to its own message: the user hears of each failure once.
#include <filesystem>
#include <string>

struct SSaveFailure
{
    std::filesystem::path path; // the file that was not written
    int error = 0;              // the system's error number; 0 for a converter's own reason
    std::string detail;         // the converter's reason, or a note on the system's

    bool IsSet() const { return error != 0 || !detail.empty(); }
};

// Notes a failure of this thread's save, within an StSaveReport (outside one
// the note is dropped). The first note stays until it is told or cleared,
// except that a system error replaces a converter's reason (the system's is
// the cause the user can act on).
void NoteSaveFailure(const std::filesystem::path& path, int error, const std::string& detail = std::string());
bool HasSaveFailure();
const SSaveFailure& PeekSaveFailure();
// Forgets the note and whether the user was told.
void ClearSaveFailure();

// "Cannot save the file '<path>': <reason>."
std::string FormatSaveFailure(const SSaveFailure& failure);
// A writer's own failure message followed by the noted failure's line; the
// user counts as told (the caller shows the text).
std::string WithSaveFailure(const std::string& message);
// Shows the noted failure in a stop box; false when none is noted.
bool ShowSaveFailure();
// True when the user was told of a failure since the last clear.
bool SaveFailureTold();

// The span of a save that the user started. The outermost one starts and
// ends with nothing noted; Report tells the user why the save failed unless
// a writer or an inner save told already, with the reason given when
// nothing was noted.
class StSaveReport
{
public:
    StSaveReport();
    ~StSaveReport();
    StSaveReport(const StSaveReport&) = delete;
    StSaveReport& operator=(const StSaveReport&) = delete;

    void Report(const std::filesystem::path& target, const std::string& reason);
};
