/*
 * Traces glyph bitmaps into smooth outlines, in a run over the font or for a dialog's sample
 * glyph. RunTraceBitmap lends the action a copy of the document's always-use flag and stores it
 * back after the run. RunDialog settles the settings in mOptions, ChangeGlyph traces with them and
 * counts failures, and Finish reports those once.
 */
#include "fontdoc/CTraceContoursAction.h"

#include <algorithm>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/TraceFailure.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/TracerSettings.h"

namespace
{
// Both bits must be set for Ctrl to count as held; 0x0100 alone does not.
constexpr uint16_t kControlKey = 0x1100;
}

CTraceContoursAction::CTraceContoursAction(bool detached, CBmpFont* font, const STracingOptions* options,
                                           int32_t* alwaysUse)
    : CFontTransformAction(detached, font, kTitle), mAlwaysUse(alwaysUse),
      mOptions(options ? *options : CurrentTracerSettings())
{
    if (font)
    {
        // Without a pixel size a pixel is an em (the tracer needs a size).
        mPixelsX = std::max<int32_t>(1, font->GetDimensions().GetPixelSize(true));
        mPixelsY = std::max<int32_t>(1, font->GetDimensions().GetPixelSize(false));
    }
}

bool CTraceContoursAction::RunDialog()
{
    if (!mFont)
        return false;
    if (mAlwaysUse && *mAlwaysUse && (GetModifierKeys() & kControlKey) != kControlKey)
        return true;
    mDialogShown = 1;
    // The dialog edits a local copy, so cancelling leaves the caller's flag alone.
    int32_t alwaysUse = mAlwaysUse ? *mAlwaysUse : 0;
    SActionDialogRequest request;
    request.dialogName = "CTracingOptionsDialog";
    request.fontAction = this;
    request.extra = &alwaysUse;
    if (RunActionDialog(request) != kIdOk)
        return false;
    if (mAlwaysUse)
        *mAlwaysUse = alwaysUse;
    // OK stored the chosen settings as the tracer's.
    mOptions = CurrentTracerSettings();
    return true;
}

// Uses the global settings and preview threshold instead of mOptions, which RunDialog updates only
// after OK. A failed trace leaves the sample's outline as it is, but the black-and-white pixels
// are still produced.
void CTraceContoursAction::ProcessSample(CGlyph* glyph)
{
    mPreview = 1;
    if (!mFont || !glyph)
        return;
    mFont->SetupPixMap(mWork);
    glyph->GetPixMap(mWork, false);
    STracingOptions settings = gTracingOptions;
    settings.SetThreshold(gTracePreviewThreshold);
    auto outline = std::make_unique<COutlineContour>();
    if (outline->TraceSmooth(mWork, mPixelsX, mPixelsY, 1000.0, settings, true))
        glyph->SetOutline(outline.release());
    // The preview shows the pixels as the tracer sees them: black and white.
    if (!mWork.IsEmpty())
    {
        CPixMap blackWhite(mWork.Bounds(), 1, nullptr, 0, nullptr, false);
        mWork.CopyMappedFrom(blackWhite, gTracePreviewThreshold);
        mWork.CopyPixelsFrom(blackWhite, 0, 0);
    }
    ReleaseWork();
}

int32_t CTraceContoursAction::ChangeGlyph(bool)
{
    mCurrentGlyph->GetPixMap(mWork, false);
    auto outline = std::make_unique<COutlineContour>();
    if (!outline->TraceSmooth(mWork, mPixelsX, mPixelsY, 1000.0, mOptions, true))
    {
        // The glyph keeps the outline it had, and stays out of the undo record.
        ++mFailed;
        return 0;
    }
    // release() gives the outline to the glyph; on the failure path above, the unique_ptr deletes
    // it.
    mCurrentGlyph->SetOutline(outline.release());
    return 1;
}

int32_t CTraceContoursAction::Finish()
{
    const int32_t result = CFontTransformAction::Finish();
    if (mFailed > 0)
        ReportTraceFailure();
    return result;
}

void RunTraceBitmap(CFontDocument& document)
{
    CBmpFont* font = document.GetFont();
    if (!font)
        return;
    int32_t alwaysUse = document.GetTraceDialogSuppressed();
    CTraceContoursAction action(false, font, nullptr, &alwaysUse);
    // Clearing the copy before Run makes RunDialog show the dialog even if Ctrl is let go by then.
    // The copy is stored back after a cancel too, so the flag then stays cleared.
    if ((action.GetModifierKeys() & kControlKey) == kControlKey)
        alwaysUse = 0;
    action.Run();
    document.SetTraceDialogSuppressed(alwaysUse);
}
