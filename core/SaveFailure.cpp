/*
 * Holds at most one save failure per thread and turns it into text for the user. The outermost
 * StSaveReport opens the span in which NoteSaveFailure keeps anything; WithSaveFailure and
 * ShowSaveFailure take the note out and set tTold, which Report checks so that the user is not
 * told twice.
 */
#include "core/SaveFailure.h"

#include <system_error>

#include "core/AppServices.h"

namespace
{
thread_local SSaveFailure tFailure;
thread_local bool tTold = false;
// The number of StSaveReport objects alive on this thread.
thread_local int tDepth = 0;
} // namespace

void NoteSaveFailure(const std::filesystem::path& path, int error, const std::string& detail)
{
    // Outside a save that the user started nobody is told: nothing is kept
    // that a later save could take for its own.
    if (tDepth == 0 || (tFailure.IsSet() && (tFailure.error != 0 || error == 0)))
        return;
    tFailure.path = path;
    tFailure.error = error;
    tFailure.detail = detail;
    // With no error number and no detail the note would count as unset and be lost, so it gets a
    // general reason.
    if (!tFailure.IsSet())
        tFailure.detail = "the file could not be written";
}

bool HasSaveFailure() { return tFailure.IsSet(); }

const SSaveFailure& PeekSaveFailure() { return tFailure; }

void ClearSaveFailure()
{
    tFailure = SSaveFailure();
    tTold = false;
}

std::string FormatSaveFailure(const SSaveFailure& failure)
{
    std::string reason;
    if (failure.error != 0)
    {
        // The number is read as an errno value; the detail, if there is one, follows in brackets.
        reason = std::error_code(failure.error, std::generic_category()).message();
        if (!failure.detail.empty())
            reason += " (" + failure.detail + ")";
    }
    else
        reason = failure.detail;
    return "Cannot save the file '" + failure.path.string() + "': " + reason + ".";
}

std::string WithSaveFailure(const std::string& message)
{
    // Set even with nothing noted, since the message itself already tells of a failure.
    tTold = true;
    if (!tFailure.IsSet())
        return message;
    const std::string text = message + "\n" + FormatSaveFailure(tFailure);
    tFailure = SSaveFailure();
    return text;
}

bool ShowSaveFailure()
{
    if (!tFailure.IsSet())
        return false;
    const std::string text = FormatSaveFailure(tFailure);
    // The note is taken out before the box opens, so the same failure is not shown again.
    tFailure = SSaveFailure();
    tTold = true;
    ShowMessageBox(0, text, kStrCaption, kMbIconStop);
    return true;
}

bool SaveFailureTold() { return tTold; }

StSaveReport::StSaveReport()
{
    // An inner span leaves the outer one's note and told flag alone.
    if (tDepth++ == 0)
        ClearSaveFailure();
}

StSaveReport::~StSaveReport()
{
    if (--tDepth == 0)
        ClearSaveFailure();
}

void StSaveReport::Report(const std::filesystem::path& target, const std::string& reason)
{
    if (tTold)
        return;
    // The given reason only fills in for a missing note.
    if (!tFailure.IsSet())
        NoteSaveFailure(target, 0, reason);
    ShowSaveFailure();
}
