/*
 * Keeps one process-wide map from dialog name to runner and starts the runner a request names,
 * answering kNoActionDialog for a null or unregistered name.
 */
#include "fontdoc/ActionDialogs.h"

#include <map>
#include <utility>

namespace {
std::map<std::string, ActionDialogRunner>& Runners()
{
    // Built on first use, so static initialisers in other source files can register in whatever
    // order they run.
    static std::map<std::string, ActionDialogRunner> runners;
    return runners;
}
}  // namespace

void RegisterActionDialog(const std::string& dialogName, ActionDialogRunner runner)
{
    // An empty runner removes the entry, so a stored one can be called without a check.
    if (runner)
        Runners()[dialogName] = std::move(runner);
    else
        Runners().erase(dialogName);
}

void UnregisterActionDialog(const std::string& dialogName)
{
    Runners().erase(dialogName);
}

bool HasActionDialog(const std::string& dialogName)
{
    return Runners().count(dialogName) != 0;
}

int RunActionDialog(const SActionDialogRequest& request)
{
    if (!request.dialogName)
        return kNoActionDialog;
    auto it = Runners().find(request.dialogName);
    if (it == Runners().end())
        return kNoActionDialog;
    // Copy: a dialog may register or unregister runners while it runs.
    ActionDialogRunner runner = it->second;
    return runner(request);
}
