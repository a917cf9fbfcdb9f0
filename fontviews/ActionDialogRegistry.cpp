// Installs the action dialogs by class name and registers their templates.
#include "fontdoc/ActionDialogs.h"
#include "fontviews/CActionDialogs.h"
#include "fontviews/CChangeDepthDialog.h"
#include "fontviews/CChangePPMDialog.h"
#include "fontviews/CExportImagesDlg.h"
#include "fontviews/CKeroviaExportDialog.h"
#include "fontviews/CKeroviaExportFFDialog.h"
#include "fontviews/CKeroviaTargetDialog.h"
#include "fontviews/CMergeDialog.h"
#include "fontviews/CFilterDialog.h"
#include "fontviews/CFilterDialogs.h"
#include "fontviews/CGlyphInfoDialogs.h"
#include "fontviews/CImageSizeDialogs.h"
#include "fontviews/CRemoveBackgroundDialog.h"
#include "fontviews/CTransformDialogs.h"
#include "fontviews/CTracingOptionsDialog.h"

namespace
{
// One such function is made for each dialog class, so the class must be constructible from a font
// action and from an image action alike. The font action wins if a request holds both. With
// neither, no dialog is built and kNoActionDialog is the answer; otherwise it is DoModal's result.
template <class Dialog>
int RunDialog(const SActionDialogRequest& request)
{
    if (request.fontAction) {
        Dialog dialog(request.fontAction);
        return static_cast<int>(dialog.DoModal());
    }
    if (request.imageAction) {
        Dialog dialog(request.imageAction);
        return static_cast<int>(dialog.DoModal());
    }
    return kNoActionDialog;
}

template <class Dialog>
void Install(const char* name)
{
    // Only the function's address is stored, so no dialog object exists until a request runs it.
    RegisterActionDialog(name, &RunDialog<Dialog>);
}
} // namespace

void RegisterActionDialogTemplates()
{
    // The constructors of CWholeFontDialog call this too, so it may run many times. The flag is
    // set before the registrations, which also lets a nested call return at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The frame alone, for a dialog told it has no template of its own.
    DLGTEMPLATEDEF plain = ActionDialogLayout::Frame(kIdDefaultActionTemplate, "Dialog", {}, false);
    // Frame gives this box a different caption, meant for the dialogs with their own layout. The
    // item is found by its id, so the change does not depend on its place in the list.
    for (DLGITEMDEF& item : plain.items)
        if (item.id == kIdWholeFontCheck)
            item.text = "Apply to whole font";
    RegisterDialogTemplate(plain);
    RegisterFilterDialogTemplates();
    RegisterTransformDialogTemplates();
    RegisterImageSizeDialogTemplates();
    RegisterRemoveBackgroundTemplate();
    RegisterChangePPMTemplate();
    RegisterChangeDepthTemplate();
    RegisterFilterDialogTemplate();
}

void RegisterActionDialogs()
{
    // The templates come first, so that they are in place before any dialog can be requested by
    // name.
    RegisterActionDialogTemplates();
    // The string is the key the dialog is registered under, and the compiler does not check it
    // against the class. A class renamed here must keep its string, or the code asking for it must
    // change too.
    Install<CContrastDialog>("CContrastDialog");
    Install<CAdjustDialog>("CAdjustDialog");
    Install<CTresholdDialog>("CTresholdDialog");
    Install<CEmbossDialog>("CEmbossDialog");
    Install<CSmartBlurDialog>("CSmartBlurDialog");
    Install<CGaussianBlurDialog>("CGaussianBlurDialog");
    Install<CSmartDeNoiseDialog>("CSmartDeNoiseDialog");
    Install<CSquareFilterDialog>("CSquareFilterDialog");
    Install<CMedianFilterDialog>("CMedianFilterDialog");
    Install<CSharpenDialog>("CSharpenDialog");
    Install<CSoftenDialog>("CSoftenDialog");
    Install<CFillContourDialog>("CFillContourDialog");
    Install<CColorizeDialog>("CColorizeDialog");
    Install<CShiftGlyphsDialog>("CShiftGlyphsDialog");
    Install<CScaleDialog>("CScaleDialog");
    Install<CRotateDialog>("CRotateDialog");
    Install<CItalizeDialog>("CItalizeDialog");
    Install<CMakeBoldDialog>("CMakeBoldDialog");
    Install<CRemoveBackgroundDialog>("CRemoveBackgroundDialog");
    Install<CFilterDialog>("CFilterDialog");
    // From here on the dialogs register through functions of their own, so what RunDialog promises
    // about requests need not hold for them.
    RegisterTracingOptionsDialog();
    InstallImageSizeDialogs();
    InstallChangePPMDialog();
    InstallChangeDepthDialog();
    RegisterGlyphInfoDialogs();
    CExportImagesDlg::Install();
    CKeroviaExportDialog::Install();
    CKeroviaTargetDialog::Install();
    CKeroviaExportFFDialog::Install();
    CMergeDialog::Install();
}
