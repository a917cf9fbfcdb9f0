/*
 * Gathers pointers to a font's records, together with its handler and project position, into one
 * set and hands that set to the Font Info dialog. ShowFontInfo checks that there is a font and an
 * installed dialog, asks FontInfoSetFor for the set, wraps it in a request and runs the dialog.
 */
#include "fontdoc/FontInfoCommand.h"

#include "bmpfont/CBmpFont.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"

// The set receives addresses inside the font, not copies, so the font must outlive it. At depth 1
// the threshold pointer is not written and keeps what the set held before.
void SetFontOwnRecords(SFontInfoSet& set, CBmpFont& font)
{
    set.format = &font.GetFormat();
    set.dimensions = &font.GetDimensions();
    set.comments = &font.GetComments();
    set.properties = &font.GetProperties();
    if (font.GetDepth() > 1)
        set.threshold = &font.GetThreshold();
}

SFontInfoSet FontInfoSetFor(CFontDocument& document, bool withProjectNames)
{
    SFontInfoSet set;
    CBmpFont* font = document.GetFont();
    if (!font)
        return set;
    set.naming = &font->GetNaming();
    set.style = &font->GetStyle();
    SetFontOwnRecords(set, *font);
    CFontHandler* handler = document.GetHandler();
    set.handler = handler;
    if (handler)
        set.resourceName = handler->GetName();
    // A project font is identified by its family, style and item position and by the handler's
    // current project; any other font, including one without a handler, is marked stand-alone.
    if (handler && handler->IsInProject())
    {
        const SProjectPosition& position = handler->GetProjectPosition();
        set.familyId = position.family;
        set.styleId = position.style;
        set.fontId = position.item;
        set.owner = handler->GetCurrentProject();
        set.flags = kFontInfoStyleEdited | kFontInfoProjectFont;
        // Both pointers were filled in above for every font, so a project font has to have them
        // cleared again here.
        if (!withProjectNames)
        {
            set.naming = nullptr;
            set.style = nullptr;
        }
    }
    else
        set.standAlone = 1;
    return set;
}

bool CanShowFontInfo() { return HasActionDialog(kFontInfoDialogName); }

void ShowFontInfo(CFontDocument& document, int32_t page)
{
    if (!document.GetFont() || !CanShowFontInfo())
        return;
    // Recorded before the dialog runs, since the dialog may be given a pointer to this same naming
    // record.
    document.SetSavedCodePage(document.GetFont()->GetNaming().codePageIndex);
    const auto& hooks = CFontDocument::EditingHooks();
    // An uninstalled hook counts as Control not held; holding Control keeps a project font's
    // naming and style in the set.
    SFontInfoSet set = FontInfoSetFor(document, hooks.isControlDown && hooks.isControlDown());
    SFontInfoRequest request;
    request.set = &set;
    request.receiver = &document;
    request.page = page;
    SActionDialogRequest dialog;
    dialog.dialogName = kFontInfoDialogName;
    // The set and the request are locals passed by address, so these pointers are good only until
    // this function returns.
    dialog.extra = &request;
    RunActionDialog(dialog);
}
