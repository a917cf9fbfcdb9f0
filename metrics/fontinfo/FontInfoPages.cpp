/*
 * Registers the dialog templates of the Font Info pages through one call and supplies the builders
 * that describe such templates. The FontInfoLayout functions each turn a position, with an id or a
 * text, into one item record. FontInfoPageTemplate puts the records, in the order given, behind a
 * hidden caption and returns the finished child template. The builders keep no state and return
 * plain values.
 */
#include "metrics/fontinfo/FontInfoPages.h"

#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "platform/CSpinButtonCtrl.h"

// Declared here rather than in the header: a new page needs both a declaration here and a call
// below, or RegisterFontInfoPageTemplates leaves its template out.
void RegisterKeyNamesTemplate();
void RegisterCopyrightTemplate();
void RegisterDesignerTemplate();
void RegisterVersionTemplate();
void RegisterUPMTemplate();
void RegisterSuperscriptTemplate();
void RegisterWidthsTemplate();
void RegisterOTNamesTemplate();
void RegisterAFPTemplate();
void RegisterNoteTemplate();
void RegisterBlackWhiteTemplate();
void RegisterFormatTemplate();
void RegisterIdentTemplate();
void RegisterCodepagesTemplate();
void RegisterFONFNTTemplate();
void RegisterEncodingMoreTemplate();
void RegisterPropertiesTemplate();
void RegisterCmapTemplate();
void RegisterHPSFTemplate();
void RegisterDimensionsTemplate();
void RegisterFileLocationTemplate();
void RegisterRangesTemplate();

void RegisterFontInfoPageTemplates()
{
    RegisterKeyNamesTemplate();
    RegisterCopyrightTemplate();
    RegisterDesignerTemplate();
    RegisterVersionTemplate();
    RegisterUPMTemplate();
    RegisterSuperscriptTemplate();
    RegisterWidthsTemplate();
    RegisterOTNamesTemplate();
    RegisterAFPTemplate();
    RegisterNoteTemplate();
    RegisterBlackWhiteTemplate();
    RegisterFormatTemplate();
    RegisterIdentTemplate();
    RegisterCodepagesTemplate();
    RegisterFONFNTTemplate();
    RegisterEncodingMoreTemplate();
    RegisterPropertiesTemplate();
    RegisterCmapTemplate();
    RegisterHPSFTemplate();
    RegisterDimensionsTemplate();
    RegisterFileLocationTemplate();
    RegisterRangesTemplate();
}

DLGTEMPLATEDEF FontInfoPageTemplate(UINT id, const char* caption, int16_t cy, std::vector<DLGITEMDEF> items)
{
    DLGTEMPLATEDEF def{id, "", 280, cy, {}};
    def.style = WS_CHILD;
    // The caption goes in before the caller's items, which therefore start at index 1; code finds
    // it by kIdPageCaption.
    def.items.push_back({DlgItemKind::Static, kIdPageCaption, caption, 0, 0, 10, 8, DI_HIDDEN});
    for (DLGITEMDEF& item : items)
        def.items.push_back(item);
    return def;
}

namespace FontInfoLayout
{
DLGITEMDEF Label(const char* text, int16_t x, int16_t y, int16_t cx, int16_t cy)
{
    // Labels and group boxes share the id 0xFFFF, so one of them cannot be picked out by id.
    return {DlgItemKind::Static, 0xFFFF, text, x, y, cx, cy, 0};
}
DLGITEMDEF Edit(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags)
{
    return {DlgItemKind::Edit, id, "", x, y, cx, 12, flags};
}
DLGITEMDEF MultiEdit(UINT id, int16_t x, int16_t y, int16_t cx, int16_t cy)
{
    return {DlgItemKind::MultiEdit, id, "", x, y, cx, cy, 0};
}
DLGITEMDEF Check(UINT id, const char* text, int16_t x, int16_t y, int16_t cx)
{
    return {DlgItemKind::CheckBox, id, text, x, y, cx, 10, 0};
}
DLGITEMDEF Button(UINT id, const char* text, int16_t x, int16_t y, int16_t cx)
{
    return {DlgItemKind::Button, id, text, x, y, cx, 14, 0};
}
DLGITEMDEF AutoButton(UINT id, int16_t x, int16_t y) { return {DlgItemKind::Button, id, "", x, y, 26, 13, 0}; }
DLGITEMDEF DropList(UINT id, int16_t x, int16_t y, int16_t cx)
{
    // As usual for Windows combo boxes, the height of 120 includes the opened list, not just the
    // closed field.
    return {DlgItemKind::ComboDropList, id, "", x, y, cx, 120, 0};
}
DLGITEMDEF DropDown(UINT id, int16_t x, int16_t y, int16_t cx)
{
    return {DlgItemKind::ComboDropDown, id, "", x, y, cx, 120, 0};
}
DLGITEMDEF Group(const char* text, int16_t x, int16_t y, int16_t cx, int16_t cy)
{
    return {DlgItemKind::GroupBox, 0xFFFF, text, x, y, cx, cy, 0};
}
DLGITEMDEF Spin(UINT id, int16_t x, int16_t y)
{
    // UDS_AUTOBUDDY takes the previous control in z-order as the buddy, so a Spin must directly
    // follow its edit field in the item list.
    return {DlgItemKind::Spin, id, "", x, y, 10, 12, 0, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS};
}
} // namespace FontInfoLayout
