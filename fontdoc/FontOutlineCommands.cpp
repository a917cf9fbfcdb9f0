#include "fontdoc/FontOutlineCommands.h"

#include "core/CCmdUI.h"
#include "fontdoc/CClearBitmapAction.h"
#include "fontdoc/CClearOutlineAction.h"
#include "fontdoc/CFillContourAction.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CMergeAction.h"
#include "fontdoc/CRasterizeAction.h"

bool IsFontOutlineCommand(uint32_t command)
{
    switch (command)
    {
    case kCmdClearBitmap:
    case kCmdRasterizeOutline:
    case kCmdFillOutline:
    case kCmdClearOutline:
    case kCmdBlendFonts:
        return true;
    default:
        return false;
    }
}

bool FontSelectionHasOutline(CFontDocument& document)
{
    CBmpFont* font = document.GetFont();
    if (!font)
        return false;
    // Asked while menus update: the dialogs' whole-font choice stays as it is.
    const int32_t whole = gApplyToWholeFont, choice = gWholeFontChoiceEnabled;
    bool found = false;
    {
        CFontAction probe(false, font, -1);
        found = probe.SelectionHasOutline();
    }
    gApplyToWholeFont = whole;
    gWholeFontChoiceEnabled = choice;
    return found;
}

bool RunFontOutlineCommand(CFontDocument& document, uint32_t command)
{
    if (!IsFontOutlineCommand(command))
        return false;
    CBmpFont* font = document.GetFont();
    if (!font)
        return true;
    switch (command)
    {
    case kCmdClearBitmap:
        RunFontAction<CClearBitmapAction>(font);
        break;
    case kCmdRasterizeOutline:
        if (FontSelectionHasOutline(document))
            RunFontAction<CRasterizeAction>(font);
        break;
    case kCmdFillOutline:
        if (FontSelectionHasOutline(document))
            RunFontAction<CFillContourAction>(font);
        break;
    case kCmdClearOutline:
        if (FontSelectionHasOutline(document))
            RunFontAction<CClearOutlineAction>(font);
        break;
    case kCmdBlendFonts:
        BlendFonts(document);
        break;
    default:
        return false;
    }
    return true;
}

bool UpdateFontOutlineCommand(CFontDocument& document, CCmdUI& ui)
{
    switch (ui.m_nID)
    {
    case kCmdClearBitmap:
    case kCmdBlendFonts:
        ui.Enable(document.GetFont() != nullptr);
        return true;
    case kCmdRasterizeOutline:
    case kCmdFillOutline:
    case kCmdClearOutline:
        ui.Enable(FontSelectionHasOutline(document));
        return true;
    default:
        return false;
    }
}
