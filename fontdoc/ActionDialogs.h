#pragma once
// Parameter dialogs of the font and image actions. The actions are plain code;
// the windowed dialogs register themselves here by class name ("CScaleDialog")
// and an action's dialog step asks for its dialog by that name.

#include <functional>
#include <string>

class CFontAction;
class CImageAction;

// Answer of RunActionDialog when no dialog of that name is installed; it
// never counts as OK (the command is grey while its dialog is missing).
constexpr int kNoActionDialog = -1;

struct SActionDialogRequest {
    const char* dialogName = nullptr;    // the dialog class, e.g. "CScaleDialog"
    CFontAction* fontAction = nullptr;   // exactly one of the two actions is set
    CImageAction* imageAction = nullptr;
    void* extra = nullptr;               // dialog-specific data, documented by the caller
};

// Runs the dialog modally; returns IDOK (1), IDCANCEL (2) or kNoActionDialog.
using ActionDialogRunner = std::function<int(const SActionDialogRequest&)>;

void RegisterActionDialog(const std::string& dialogName, ActionDialogRunner runner);
void UnregisterActionDialog(const std::string& dialogName);
bool HasActionDialog(const std::string& dialogName);
int RunActionDialog(const SActionDialogRequest& request);
