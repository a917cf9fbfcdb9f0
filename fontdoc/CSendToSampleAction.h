#pragma once
// Metrics Window: the glyphs of the selected cells (every cell without a
// selection) become the text of the metrics window's sample view.
#include <cstdint>

#include "fontdoc/CFontAction.h"

// What the action asks of the sample view it fills.
class CSampleTextReceiver
{
public:
    virtual ~CSampleTextReceiver() = default;
    virtual void ClearText() = 0;
    virtual void AppendGlyph(int32_t glyph) = 0;
    // The text is complete: the view lays it out and redraws.
    virtual void TextComplete() = 0;
};

class CSendToSampleAction : public CFontAction
{
public:
    CSendToSampleAction(bool detached, CBmpFont* font, CSampleTextReceiver* view);

    bool WantsProgress() override { return false; }
    bool VisitsEveryCell() override { return true; }
    bool RunDialog() override { return mView != nullptr; }
    // Never asks: without a selection every cell is sent.
    bool ConfirmWholeFont() override { return true; }
    void BeginGlyphs() override;
    int32_t ChangeGlyph(bool alreadyDone) override;
    void EndGlyphs() override;
    bool RecordsUndo() override { return false; }

private:
    CSampleTextReceiver* mView;
};
