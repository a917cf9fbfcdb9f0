#include "fontdoc/FontFilterCommands.h"

#include "bmpfont/CBmpFont.h"
#include "core/CCmdUI.h"
#include "fontdoc/CChangeFontDepthAction.h"
#include "fontdoc/CChangePPMAction.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontFilterActions.h"

namespace
{
using Runner = void (*)(CBmpFont* font);

template <class Action>
void RunAction(CBmpFont* font)
{
    Action action(false, font);
    action.Run();
}

// Photographic filters need grey levels: a 1-bit font greys them.
struct SFilterCommand
{
    uint32_t id;
    Runner run;
    bool needsGreyLevels;
};

const SFilterCommand kCommands[] = {
    {kCmdBrightnessContrast, &RunAction<CContrastAction>, true},
    {kCmdHueSaturation, &RunAction<CAdjustAction>, true},
    {kCmdThreshold, &RunAction<CTresholdAction>, true},
    {kCmdInvert, &RunAction<CInvertAction>, false},
    {kCmdColorize, &RunAction<CColorizeAction>, false},
    {kCmdRemoveBackground, &RunAction<CRemoveBackgroundAction>, true},
    {kCmdEmboss, &RunAction<CEmbossAction>, true},
    {kCmdSmartBlur, &RunAction<CSmartBlurAction>, true},
    {kCmdGaussianBlur, &RunAction<CGaussianBlurAction>, true},
    {kCmdEnhance, &RunAction<CSmartDeNoiseAction>, false},
    {kCmdReduceNoise, &RunAction<CSquareFilterAction>, false},
    {kCmdMedianNoise, &RunAction<CMedianFilterAction>, false},
    {kCmdSharpen, &RunAction<CSharpenAction>, false},
    {kCmdSoften, &RunAction<CSoftenAction>, false},
    {kCmdCustomFilter, &RunAction<CCustomFilterAction>, false},
    {kCmdFindEdges, &RunAction<CFindEdgesAction>, false},
    {kCmdColorMode, &RunAction<CChangeFontDepthAction>, false},
    {kCmdSizeResolution, &RunAction<CChangePPMAction>, false},
};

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
    ui.Enable(c->needsGreyLevels ? font && font->GetDepth() > 1 : true);
    return true;
}
