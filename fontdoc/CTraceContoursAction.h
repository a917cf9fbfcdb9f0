#pragma once
// Trace Bitmap of a font window: gives each selected glyph smooth outlines
// traced from its bitmap with the tracer's settings, which the Trace Options
// dialog shows first unless the document's "Always use these settings" is
// on (Ctrl held shows it again).
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"
#include "outline/bridge/STracingOptions.h"

class CFontDocument;

constexpr uint32_t kCmdTraceBitmap = 40514;

class CTraceContoursAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50424; // "Make Outline"
    // options: the tracer's settings (the options' "Tracer" record when
    // null); alwaysUse: the document's always-use flag, or null.
    CTraceContoursAction(bool detached, CBmpFont* font, const STracingOptions* options = nullptr,
                         int32_t* alwaysUse = nullptr);

    bool RunDialog() override;
    void ProcessSample(CGlyph* glyph) override;
    // A glyph whose trace cannot run keeps its outline; it is counted.
    int32_t ChangeGlyph(bool alreadyDone) override;
    // After the run: one message for the glyphs whose trace could not run.
    int32_t Finish() override;

    bool DialogShown() const { return mDialogShown != 0; }
    int32_t GetFailedCount() const { return mFailed; }
    const STracingOptions& GetOptions() const { return mOptions; }

private:
    int32_t* mAlwaysUse;
    int32_t mPixelsX = 1;
    int32_t mPixelsY = 1;
    int32_t mDialogShown = 0;
    int32_t mFailed = 0;
    STracingOptions mOptions;
};

// Trace Bitmap of a font window: Ctrl held clears the document's always-use
// flag first.
void RunTraceBitmap(CFontDocument& document);
