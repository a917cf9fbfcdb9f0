#pragma once
// Color Mode: every glyph of the font converted to another depth and colour
// table at once (the selection is not asked), with one undo record of the
// whole font.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CColorTable;

class CChangeFontDepthAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50158; // "Change color mode"
    CChangeFontDepthAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    ~CChangeFontDepthAction() override;

    bool WantsProgress() override { return false; }
    bool RunDialog() override;
    bool ConfirmWholeFont() override { return true; }
    bool Prepare() override;
    void ProcessAllGlyphs() override;
    void BeginUndo() override;
    void EndUndo() override {}

private:
    const CColorTable* mTable = nullptr;
    // An adaptive table made for this run, until the font adopts it.
    CColorTable* mOwnTable = nullptr;
};
