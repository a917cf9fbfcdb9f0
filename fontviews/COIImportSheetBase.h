#pragma once
// The base of the outline-font import dialogs that make bitmap fonts: OK
// runs the import, and the dialog closes only when the import agrees.
#include "platform/CDialog.h"

class COIImportSheetBase : public CDialog
{
public:
    COIImportSheetBase(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
    // Reads the choices and makes the fonts; false keeps the dialog open.
    virtual bool Import() = 0;
    // Reached once the layers above have read, checked and stored the choices.
    void OnOK() override
    {
        if (Import())
            EndDialog(IDOK);
    }
};

// The outline-editor import's own base: a separate class, so that its dialog
// keeps its size settings apart from Open Installed's.
class CKVImportSheetBase : public COIImportSheetBase
{
public:
    using COIImportSheetBase::COIImportSheetBase;
};
