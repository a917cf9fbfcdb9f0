#pragma once
// How the image actions run their parameter dialogs (by class name through
// fontdoc/ActionDialogs.h).
class CImageAction;

// 1 to go ahead (IDOK), 0 when cancelled or when no dialog is installed.
int RunImageActionDialog(const char* dialogName, CImageAction* action, void* extra = nullptr);
// The dialog's own answer: IDOK, IDCANCEL or kNoActionDialog.
int RunImageActionDialogAnswer(const char* dialogName, CImageAction* action, void* extra = nullptr);

// Degrees to radians.
constexpr double kImageActionDegrees = 3.14159265358979323846 / 180.0;
