#pragma once
// The windowed services the application gives the plain libraries: the
// message dialog, the progress message to the main frame and the
// save-before-closing prompt.
#include "core/AppServices.h"

class CAppServices final : public IAppServices
{
public:
    int ShowMessageBox(int dialogId, const std::string& text, int captionId, int style) override;
    intptr_t SendProgressMessage(int code, intptr_t value) override;
    int RunSaveCloseDialog(int kind, const std::string& documentName) override;
};

// Installs (or removes) the application's services.
void InstallAppServices(bool install);
