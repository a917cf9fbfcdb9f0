#pragma once
// The base of the actions that change glyph names and Unicode values: one
// block undo record of the names and values of every collected glyph,
// recorded before the first change, and no progress dialog.
#include <cstdint>
#include <string>
#include <unordered_set>

#include "fontdoc/CFontAction.h"

class CFontInfoAction : public CFontAction
{
public:
    static constexpr int32_t kTitle = 50196; // "Processing..."
    CFontInfoAction(bool detached, CBmpFont* font) : CFontAction(detached, font, kTitle) {}

    bool WantsProgress() override { return false; }
    void BeginUndo() override;
    int32_t Finish() override;

protected:
    // Names the current glyph so that no other glyph of the font has the
    // name: a taken name gets the first free suffix ".1", ".2", ...
    // BeginUniqueNames must run first (from BeginGlyphs).
    void BeginUniqueNames();
    void GiveUniqueName(const std::string& name);

private:
    std::unordered_set<std::string> mTakenNames;
};
