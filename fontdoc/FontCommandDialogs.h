#pragma once
// The parameter dialog behind each dialog-backed command of a font window,
// by class name (fontdoc/ActionDialogs.h). A command whose dialog is not
// installed is grey and is not run: without its dialog it cannot do its job.
#include <cstdint>

// The dialog the command runs; null for a command without one.
const char* FontCommandDialogName(uint32_t command);
// False only for a command whose dialog is not installed.
bool FontCommandDialogAvailable(uint32_t command);
