/*
 * Dispatches the outline and bitmap-layer commands by switch statements on the command id.
 * Rasterize and Clear Outline depend on FontSelectionHasOutline, which both the update and the run
 * function ask; the remaining commands need no more than a font. Most commands build an action
 * over the font, while Blend and Trace Bitmap are passed the whole document.
 */
#include "fontdoc/FontOutlineCommands.h"

#include "core/CCmdUI.h"
#include "fontdoc/CClearBitmapAction.h"
#include "fontdoc/CClearOutlineAction.h"
#include "fontdoc/CFillContourAction.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CMergeAction.h"
#include "fontdoc/CRasterizeAction.h"
#include "fontdoc/CTraceContoursAction.h"

// The ids are listed one by one because they do not form a single run: 40513 is followed by 40516.
// A new command needs a case here as well as in the run and update switches.
bool IsFontOutlineCommand(uint32_t command)
{
    switch (command)
    {
    case kCmdClearBitmap:
    case kCmdRasterizeOutline:
    case kCmdFillOutline:
    case kCmdClearOutline:
    case kCmdBlendFonts:
    case kCmdTraceBitmap:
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
        // A temporary action is built only to ask about the selection and is never run. The inner
        // block destroys it before the two globals are put back, so changes made by its
        // constructor or its destructor are both undone.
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
    // A known command without a font is reported as handled, so false keeps meaning only that the
    // id is not recognised.
    if (!font)
        return true;
    switch (command)
    {
    case kCmdClearBitmap:
        RunFontAction<CClearBitmapAction>(font);
        break;
    case kCmdRasterizeOutline:
        // Tested again at run time, so the command does nothing on a selection without outlines
        // even if its menu state was not updated first.
        if (FontSelectionHasOutline(document))
            RunFontAction<CRasterizeAction>(font);
        break;
    case kCmdFillOutline:
        // Its dialog comes first; glyphs without an outline stay as they are.
        RunFontAction<CFillContourAction>(font);
        break;
    case kCmdClearOutline:
        if (FontSelectionHasOutline(document))
            RunFontAction<CClearOutlineAction>(font);
        break;
    case kCmdBlendFonts:
        BlendFonts(document);
        break;
    case kCmdTraceBitmap:
        RunTraceBitmap(document);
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
    case kCmdTraceBitmap:
    case kCmdFillOutline:
        ui.Enable(document.GetFont() != nullptr);
        return true;
    case kCmdRasterizeOutline:
    case kCmdClearOutline:
        // Each update of these two items builds and destroys a probe action, whereas the items
        // above need only a null test.
        ui.Enable(FontSelectionHasOutline(document));
        return true;
    default:
        return false;
    }
}
