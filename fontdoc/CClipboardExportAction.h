#pragma once
// Copy of the font window: the glyphs of the selected cells go to the
// clipboard as a glyph stream, and the first glyph with a bitmap also as a
// pixmap record, a PNG image and its offset from the glyph origin.
#include <cstdint>
#include <memory>

#include "fontdoc/CFontTransformAction.h"

class LHandleStream;

constexpr int32_t kClipboardCopyTitle = 50181; // "Copy"

class CClipboardExportAction : public CFontTransformAction
{
public:
    CClipboardExportAction(bool detached, CBmpFont* font);
    ~CClipboardExportAction() override;

    bool WantsProgress() override { return false; }
    bool VisitsEveryCell() override { return true; }
    // Copy takes the selection only and never asks.
    bool ConfirmWholeFont() override;
    bool RecordsUndo() override { return false; }
    void BeginGlyphs() override;
    int32_t ChangeGlyph(bool alreadyDone) override;
    // The glyph is only read: nothing to trim.
    void AfterGlyphChange() override {}
    void EndGlyphs() override;

    // Whether the clipboard took the blocks (tests).
    bool WasPut() const { return mPut; }

private:
    std::unique_ptr<LHandleStream> mGlyphStream;
    std::unique_ptr<LHandleStream> mPixMapStream;
    std::unique_ptr<LHandleStream> mPngStream;
    int32_t mOffsetLeft = 0;
    int32_t mOffsetTop = 0;
    bool mPixMapTaken = false;
    bool mPut = false;
    bool mFailed = false;
};
