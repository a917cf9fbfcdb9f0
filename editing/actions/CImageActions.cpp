/*
 * Turns a menu command id into an image action and, through a second switch over the same ids,
 * into the name of a parameter dialog. MakeImageAction builds the action on a target; the
 * RunDialog of an action such as Image Size then comes back here with its dialog name, and the
 * request goes on to RunActionDialog. The answer says only whether to go ahead, while chosen
 * values travel through extra or the shared parameters. A dialog name stands both here and in the
 * action's RunDialog, so the two must agree.
 */
#include "editing/actions/CImageActions.h"

#include "editing/actions/ImageActionDialogs.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontAction.h"

// Folds the answer to go or stop: IDCANCEL and kNoActionDialog both become 0, so a missing dialog
// acts like a cancel.
int RunImageActionDialog(const char* dialogName, CImageAction* action, void* extra)
{
    const int answer = RunImageActionDialogAnswer(dialogName, action, extra);
    return answer == IDOK ? 1 : 0;
}

// Hands back the raw answer for callers that compare it themselves, as CImageSizeAction does. The
// request is a local, and extra often points to one of the caller's, so neither may be used after
// the dialog returns.
int RunImageActionDialogAnswer(const char* dialogName, CImageAction* action, void* extra)
{
    SActionDialogRequest request;
    request.dialogName = dialogName;
    request.imageAction = action;
    request.extra = extra;
    return RunActionDialog(request);
}

namespace {

// Gives the switch cases one common return type. The action receives the bare address of the
// target, so the target must outlive it.
template <class T>
std::unique_ptr<CImageAction> Make(CImageActionTarget& target)
{
    return std::make_unique<T>(&target);
}

} // namespace

const char* ImageActionDialogName(UINT commandId)
{
    switch (commandId) {
    case 40503: return "CScaleDialog";
    case 40504: return "CRotateDialog";
    case 40508: return "CItalizeDialog";
    case 40509: return "CMakeBoldDialog";
    case 40510: return "CShiftGlyphsDialog";
    case 40513: return "CFillContourDialog";
    case 40517: return "CContrastDialog";
    case 40518: return "CAdjustDialog";
    case 40519: return "CTresholdDialog";
    case 40521: return "CColorizeDialog";
    case 40522: return "CRemoveBackgroundDialog";
    case 40523: return "CEmbossDialog";
    case 40524: return "CSmartBlurDialog";
    case 40525: return "CGaussianBlurDialog";
    case 40526: return "CSmartDeNoiseDialog";
    case 40527: return "CSquareFilterDialog";
    case 40528: return "CMedianFilterDialog";
    case 40529: return "CSharpenDialog";
    case 40530: return "CSoftenDialog";
    case 40531: return "CFilterDialog";
    case 32994: return "CChangeDepthDialog";
    case 32992: return "CImageSizeDialog";
    case 32993: return "CCanvasSizeDialog";
    default: return nullptr;
    }
}

// A null name passes: 40502 is available without a lookup, and so is an id that no switch knows.
// Only the null from MakeImageAction tells that case apart.
bool ImageActionDialogAvailable(UINT commandId)
{
    const char* dialog = ImageActionDialogName(commandId);
    return !dialog || HasActionDialog(dialog);
}

std::unique_ptr<CImageAction> MakeImageAction(UINT commandId, CImageActionTarget& target)
{
    switch (commandId) {
    case 40501: return Make<CImageFlipHorizontalAction>(target);
    case 40502: return Make<CImageFlipVerticalAction>(target);
    case 40503: return Make<CImageScaleAction>(target);
    case 40504: return Make<CImageFreeRotateAction>(target);
    case 40505: return Make<CImageRotate180Action>(target);
    case 40506: return Make<CImageRotate90Action>(target);
    case 40507: return Make<CImageRotateMinus90Action>(target);
    case 40508: return Make<CImageItalizeAction>(target);
    case 40509: return Make<CImageBoldAction>(target);
    case 40510: return Make<CImageShiftAction>(target);
    case 40511: return Make<CImageClearBitmapAction>(target);
    case 40512: return Make<CImageRasterizeAction>(target);
    case 40513: return Make<CImageFillContourAction>(target);
    case 40514: return Make<CImageTraceAction>(target);
    case 40515: return Make<CImagePixelsTraceAction>(target);
    case 40516: return Make<CImageClearOutlineAction>(target);
    case 40517: return Make<CImageContrastAction>(target);
    case 40518: return Make<CImageAdjustAction>(target);
    case 40519: return Make<CImageTresholdAction>(target);
    case 40521: return Make<CImageColorizeAction>(target);
    case 40522: return Make<CImageRemoveBackgroundAction>(target);
    case 40523: return Make<CImageEmbossAction>(target);
    case 40524: return Make<CImageSmartBlurAction>(target);
    case 40525: return Make<CImageGaussianBlurAction>(target);
    case 40526: return Make<CImageSmartDeNoiseAction>(target);
    case 40527: return Make<CImageSquareFilterAction>(target);
    case 40528: return Make<CImageMedianFilterAction>(target);
    case 40529: return Make<CImageSharpenAction>(target);
    case 40530: return Make<CImageSoftenAction>(target);
    case 40531: return Make<CImageCustomFilterAction>(target);
    case 40532: return Make<CImageFindEdgesAction>(target);
    case 32994: return Make<CImageChangeColorAction>(target);
    case 32992: return Make<CImageSizeAction>(target);
    case 32993: return Make<CCanvasSizeAction>(target);
    // Ids without a case, such as 40520, end here, so the caller has to test the result.
    default: return nullptr;
    }
}
