/*
 * Maps a command id to the action it runs on the document's font through one constant table. Find
 * turns an id into its row, and the query, run and update functions all start from that lookup, so
 * an id is either recognised by all three or refused by all three. Running calls the row's
 * function pointer with the font. Updating reads the row's grey-level flag and the font's depth.
 */
#include "fontdoc/FontFilterCommands.h"

#include "bmpfont/CBmpFont.h"
#include "fontdoc/CFontAction.h"
#include "core/CCmdUI.h"
#include "fontdoc/CChangeFontDepthAction.h"
#include "fontdoc/CChangePPMAction.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontFilterActions.h"

namespace
{
using Runner = void (*)(CBmpFont* font);


// Photographic filters need grey levels: a 1-bit font greys them.
struct SFilterCommand
{
    uint32_t id;
    // A plain function pointer lets one table hold RunFontAction instantiations for unrelated
    // action types.
    Runner run;
    // Tested when the menu item is updated: with true, a font of depth 1 gets a disabled item and
    // one of depth 8 an enabled item.
    bool needsGreyLevels;
};

// A row here is what makes a command exist for this module; an id without one gets false from all
// three public functions.
const SFilterCommand kCommands[] = {
    {kCmdBrightnessContrast, &RunFontAction<CContrastAction>, true},
    {kCmdHueSaturation, &RunFontAction<CAdjustAction>, true},
    {kCmdThreshold, &RunFontAction<CTresholdAction>, true},
    {kCmdInvert, &RunFontAction<CInvertAction>, false},
    {kCmdColorize, &RunFontAction<CColorizeAction>, false},
    {kCmdRemoveBackground, &RunFontAction<CRemoveBackgroundAction>, true},
    {kCmdEmboss, &RunFontAction<CEmbossAction>, true},
    {kCmdSmartBlur, &RunFontAction<CSmartBlurAction>, true},
    {kCmdGaussianBlur, &RunFontAction<CGaussianBlurAction>, true},
    {kCmdEnhance, &RunFontAction<CSmartDeNoiseAction>, false},
    {kCmdReduceNoise, &RunFontAction<CSquareFilterAction>, false},
    {kCmdMedianNoise, &RunFontAction<CMedianFilterAction>, false},
    {kCmdSharpen, &RunFontAction<CSharpenAction>, false},
    {kCmdSoften, &RunFontAction<CSoftenAction>, false},
    {kCmdCustomFilter, &RunFontAction<CCustomFilterAction>, false},
    {kCmdFindEdges, &RunFontAction<CFindEdgesAction>, false},
    {kCmdColorMode, &RunFontAction<CChangeFontDepthAction>, false},
    {kCmdSizeResolution, &RunFontAction<CChangePPMAction>, false},
};

// The result points into the constant table, so it stays valid for the whole run; null means the
// id has no row.
const SFilterCommand* Find(uint32_t id)
{
    for (const SFilterCommand& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}
} // namespace

bool IsFontFilterCommand(uint32_t command) { return Find(command) != nullptr; }

bool RunFontFilterCommand(CFontDocument& document, uint32_t command)
{
    const SFilterCommand* c = Find(command);
    if (!c)
        return false;
    // A known id counts as handled even when there is no font to work on, so the result below is
    // still true.
    if (CBmpFont* font = document.GetFont())
        c->run(font);
    return true;
}

bool UpdateFontFilterCommand(CFontDocument& document, CCmdUI& ui)
{
    const SFilterCommand* c = Find(ui.m_nID);
    if (!c)
        return false;
    const CBmpFont* font = document.GetFont();
    // The conditional covers the whole && chain: the font is tested for null before its depth is
    // read, and rows without the flag are enabled whatever the font.
    ui.Enable(c->needsGreyLevels ? font && font->GetDepth() > 1 : true);
    return true;
}
